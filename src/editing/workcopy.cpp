#include "editing/workcopy.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/appcontext.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "core/selflags.h"
#include "core/shprec.h"
#include "core/themefiles.h"
#include "editing/clipboard.h"
#include "editing/companions.h"
#include "editing/delete.h"
#include "editing/editbase.h"
#include "editing/endedit.h"
#include "editing/linkedsets.h"
#include "editing/newtheme.h"
#include "editing/save/ask.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "platform/vb/readwindow.h"
#include "selection/sellayer.h"
#include "shpwrite/convert.h"

namespace editing {

namespace {

constexpr int64_t kHeaderBytes = 100;
constexpr int32_t kFileCode = 9994;
// The walks read the records in file order through a window of this many bytes.
constexpr int64_t kWindowBytes = int64_t(1) << 20;

int32_t le32(const char* p) { return qFromLittleEndian<int32_t>(p); }
int32_t be32(const char* p) { return qFromBigEndian<int32_t>(p); }

bool readExactly(vb::IoFile& f, char* buffer, int64_t n) { return f.read(buffer, n) == n; }

}  // namespace

QString workBase(const AppContext& cx, const ThemeRecord& t) { return core::workCopyBase(cx.programFolder, t); }

QString workCopyToSave(AppContext& cx, const ThemeRecord& t) {
    const QString base = workBase(cx, t);
    if (!t.OrgPath.isEmpty() || anyOfTriple(cx.io, base)) return base;
    if (t.ShapeKind < 0 || t.ShapeKind > 2) vb::raise(vb::err::InvalidProcedureCall);
    const auto kind = static_cast<shpwrite::GenKind>(t.ShapeKind + 1);
    const bool memo = isMemoTheme(cx, t);
    // The table the map window's converter starts for the first shape, without rows.
    shpwrite::TableStep table = shpwrite::createTableStep(cx, shpwrite::Window::Map, {});
    table.columns = memo ? shpwrite::Columns::Memo : shpwrite::Columns::Plain;
    table.memo = {};
    table.appendRows = nullptr;
    const QString gen = base + QStringLiteral(".gen");
    shpwrite::printGen(cx.io, gen, kind, nullptr, nullptr, 0);
    shpwrite::convertGen(cx.io, kind, gen, base, table, shpwrite::Window::Map);
    return base;
}

bool workCopyTaken(const VELMM1& m1, int16_t v, int slot) {
    const QString name = core::WorkCopyName(m1.ThemeTable(slot, v));
    for (int view = 1; view <= 100; ++view)
        for (int s = 0; s <= 120; ++s) {
            if (view == v && s == slot) continue;
            const ThemeRecord& t = m1.ThemeTable(s, view);
            if (t.ThemeName.isEmpty() || t.EditState == 0) continue;
            if (core::WorkCopyName(t).compare(name, Qt::CaseInsensitive) == 0) return true;
        }
    return false;
}

namespace {

// The type codes of the shapefile format (as gis::shp names them) whose records a rewrite writes
// back: the writers write the theme's kind with X and Y only.
bool writable(int32_t type) { return type == gis::shp::kPoint || type == gis::shp::kPolyLine || type == gis::shp::kPolygon; }
bool carriesZOrM(int32_t type) {
    const int plain = gis::shp::baseType(type);
    return plain != 0 && plain != type;
}

const QString kValuesLost = QStringLiteral("Z値またはM値を持つシェープファイルは、値が失われるため編集できません。");
const QString kNotWritable = QStringLiteral("この種類のシェープファイルは編集できません。");
const QString kOtherKind = QStringLiteral("シェープファイルの図形の種類がテーマの種類と違うため、編集できません。");
const QString kTableUnreadable = QStringLiteral("属性テーブルを読めないため、編集できません。");
const QString kTableCutShort = QStringLiteral("属性テーブルが壊れているため、編集できません。");

// Why the theme's table keeps it from an edit: every rewrite writes the table's rows again, row k
// beside record k of the shapefile. The engine cannot read the table (a field type or a version it
// does not know), or reads it but writes nothing to it (cut short: its header counts more rows than
// it holds), and the engine's reason, which names the table, follows; or the table has other rows
// than the shapefile's index has records. "" when none of these holds, or when there is no table to
// read.
QString tableRefusal(vb::Io& io, const QString& shpPath, const QString& dbfPath) {
    std::shared_ptr<dbf::TableData> table;
    try {
        table = dbf::readTable(io, dbfPath);
    } catch (const vb::Error& e) {
        return kTableUnreadable + u'\n' + e.Description();
    }
    if (!table) return {};
    if (!table->damage().isEmpty()) return kTableCutShort + u'\n' + table->damage();
    const std::optional<int64_t> records = selection::IndexedRecords(io, shpPath);
    if (records && *records != table->rowCount())
        return QStringLiteral("属性テーブル（%1）の行数 %2 がシェープファイルの図形数 %3 と一致しないため、編集できません。")
            .arg(table->name())
            .arg(table->rowCount())
            .arg(*records);
    return {};
}

// Whether every coordinate of a record's content (from its shape type on) of a point, line or
// polygon type is a finite number, which the writers can write. Counts that do not fit the content
// are left to the edit's own reading.
bool finiteCoordinates(const char* content, int64_t length, int32_t type) {
    auto sound = [](const char* xy) {
        return std::isfinite(qFromLittleEndian<double>(xy)) && std::isfinite(qFromLittleEndian<double>(xy + 8));
    };
    if (type == gis::shp::kPoint) return length < 20 || sound(content + 4);
    if (length < 44) return true;
    const int64_t parts = le32(content + 36), points = le32(content + 40);
    const int64_t first = 44 + 4 * parts;
    if (parts < 0 || points < 0 || first + 16 * points > length) return true;
    for (int64_t k = 0; k < points; ++k)
        if (!sound(content + first + 16 * k)) return false;
    return true;
}

// Why the shapefile at shpPath cannot be written back as it is by a rewrite of a theme of
// shapeKind; "" when it can: it has no records, or its header's type is a point, line or polygon
// type of the theme's kind and each of its records is of that type or without shape (the rewrite
// writes a record without shape as one), its coordinates finite numbers. Every other file would
// come back changed: Z and M values lost, multipoints split into points, records of another type
// written as the header's; and a coordinate that is no number or infinite is written by no writer.
// The records are walked in file order. A file that is not a shapefile, or whose records cannot be
// walked to the end, is judged as far as it reads: the edit meets its own error reading it. A
// working copy that the program's writer has just put in place (noted in `known`, noteWritten) and
// that nothing changed since is not walked again: each press of an edit tool passes here.
QString writeBackRefusal(vb::Io& io, const QString& shpPath, int16_t shapeKind, const KnownShapefile& known) {
    const QString shp = io.resolve(shpPath);
    if (known.written && known.shpPath == shp && known.version.same(io.stat(shp).version)) return {};
    const auto f = io.open(shp, "rb");
    if (!f) return {};
    vb::ReadWindow file(f.get(), kWindowBytes);
    const char* header = file.at(0, kHeaderBytes);
    if (!header || be32(header) != kFileCode) return {};
    const int64_t fileBytes =
        std::min(static_cast<int64_t>(static_cast<uint32_t>(be32(header + 24))) * 2, file.size());
    // Without records there is nothing that a rewrite could change.
    if (fileBytes < kHeaderBytes + 12) return {};
    const int32_t type = le32(header + 32);
    if (!writable(type)) return carriesZOrM(type) ? kValuesLost : kNotWritable;
    if (gis::shp::kindOf(type) != shapeKind) return kOtherKind;
    int64_t recordNumber = 1;
    for (int64_t at = kHeaderBytes; at + 12 <= fileBytes;) {
        const char* head = file.at(at, 12);
        if (!head) break;
        const int32_t recordType = le32(head + 8);
        if (recordType != gis::shp::kNull && recordType != type)
            return gis::shp::baseType(recordType) == type ? kValuesLost : kOtherKind;
        const int64_t content = static_cast<int64_t>(be32(head + 4)) * 2;
        if (content < 4) break;
        if (recordType == type && at + 8 + content <= fileBytes) {
            const char* record = file.at(at + 8, content);
            if (record && !finiteCoordinates(record, content, type))
                return QStringLiteral("シェープファイルのレコード %1 の座標が数でないか無限大のため、編集できません。").arg(recordNumber);
        }
        ++recordNumber;
        at += 8 + content;
    }
    return {};
}

// The most that a write adds to the base name of a working copy's file in SPTEMP: shpwrite's
// converter writes the table under a temporary name beside it ("." before, "." and an 8-digit tag
// and ".dbf" after), and the table's copy goes there through a temporary name of its own ("."
// before, "." and a tag of up to 6 digits and ".tmp" after, vb::tempNameBeside).
constexpr qsizetype kWorkCopyNameExtra = 26;

// Why a theme cannot be edited: its working copy's name, with what the writes add to it, is longer
// than a file name may be, so its files could not be written in SPTEMP. Names the theme's own file,
// which is the user's to rename.
QString workNameRefusal(const ThemeRecord& t) {
    if (vb::nativeName(core::WorkCopyName(t)).size() + kWorkCopyNameExtra <= NAME_MAX) return {};
    return QStringLiteral("%1 はファイル名が長すぎるため、図形の編集は出来ません。\n"
                          "編集用のコピーを %2 フォルダに作れません。ファイル名を短くしてからお使いください。")
        .arg(vb::displayPath(core::ownFile(t)), QString::fromUtf16(core::WorkFolderName));
}

// The refusal of a shape edit for what the theme is (refusesShapeEdit), told; false for a theme that
// may be edited.
bool refusesTheme(AppContext& cx, const ThemeRecord& t) {
    if (t.EditState == 2) {
        cx.dialogs->MsgBox(QStringLiteral("テーブル編集中のテーマです、図形の編集は出来ません"), ui::vbOKOnly);
        return true;
    }
    const QString shp = core::themeShapefile(cx.programFolder, t);
    QString refusal = workNameRefusal(t);
    if (refusal.isEmpty()) refusal = writeBackRefusal(cx.io, shp, t.ShapeKind, cx.m1.WorkCopyKnown);
    if (refusal.isEmpty()) refusal = tableRefusal(cx.io, shp, core::themeTable(cx.programFolder, t));
    if (refusal.isEmpty()) return false;
    cx.dialogs->MsgBox(refusal, ui::vbOKOnly | ui::vbExclamation);
    return true;
}

}  // namespace

bool refusesHeldWorkFolder(AppContext& cx) {
    // The working folder, made after the start and held by another run by now, takes no working copy.
    const QString held = cx.folder.holdWorkFolder();
    if (held.isEmpty()) return false;
    cx.dialogs->MsgBox(held, ui::vbOKOnly | ui::vbExclamation);
    return true;
}

bool refusesShapeEdit(AppContext& cx, const ThemeRecord& t) {
    if (!refusesHeldWorkFolder(cx) && !refusesTheme(cx, t)) return false;
    // What was listed or queued for the edit is not left for a later rewrite of any theme.
    clearDelList(cx.m1);
    clearPaste(cx.m1);
    return true;
}

void switchToWorkCopy(const AppContext& cx, ThemeRecord& t, const EditBase& from) {
    if (t.EditState != 0) return;
    t.EditFrom = from;
    t.OrgPath = t.FilePath;
    t.FilePath = workBase(cx, t) + QStringLiteral(".shp");
    t.EditState = 1;
    core::selFlagsWritten(cx.io, t, t.FilePath);
}

void startByCopy(AppContext& cx, int16_t v, int slot) {
    ThemeRecord& t = cx.m1.ThemeTable(slot, v);
    if (t.EditState == 1) return;
    if (!core::PlainFileName(core::WorkCopyName(t))) vb::raise(vb::err::BadFileNameOrNumber);
    if (workCopyTaken(cx.m1, v, slot)) vb::raise(vb::err::PermissionDenied);
    const QString source = core::File_Base(t.FilePath);
    const QString target = workBase(cx, t);
    // The files as the copies read them.
    if (t.EditState == 0) noteEditFrom(cx.io, t, t.FilePath);
    for (const char* ext : {".shp", ".shx"})
        vb::copyFile(source + QLatin1String(ext), target + QLatin1String(ext), cx.io);
    dbf::copyTable(cx.io, source + QStringLiteral(".dbf"), target + QStringLiteral(".dbf"));
    if (t.EditState == 0) {
        t.OrgPath = t.FilePath;
        t.FilePath = target + QStringLiteral(".shp");
        // The index holds a 100-byte header and 8 bytes a record.
        const vb::Io::Stat shx = cx.io.stat(cx.io.resolve(target + QStringLiteral(".shx")));
        const bool whole = shx.kind == vb::Io::Kind::File && shx.size >= 100 && (shx.size - 100) % 8 == 0;
        t.OwnRecordsKept = whole ? (shx.size - 100) / 8 : -1;
    }
    t.EditState = 1;
    core::selFlagsWritten(cx.io, t, target + QStringLiteral(".shp"));
}

std::optional<int64_t> loadedEntries(vb::Io& io, const QString& shpPath, int16_t shapeKind, int32_t rows) {
    auto f = io.open(io.resolve(shpPath), "rb");
    if (!f) return std::nullopt;
    vb::ReadWindow file(f.get(), kWindowBytes);
    const char* header = file.at(0, kHeaderBytes);
    if (!header) return std::nullopt;
    const int64_t fileBytes = static_cast<int64_t>(static_cast<uint32_t>(be32(header + 24))) * 2;
    const bool pointFile = le32(header + 32) == 1;
    if (fileBytes > file.size()) return std::nullopt;
    int64_t at = kHeaderBytes, records = 0, entries = 0, marked = 0;
    while (at + 8 <= fileBytes) {
        const char* head = file.at(at, 12);
        if (!head) return std::nullopt;
        const int64_t content = static_cast<int64_t>(be32(head + 4)) * 2;
        if (content < 4 || at + 8 + content > fileBytes) return std::nullopt;
        ++records;
        const int32_t type = le32(head + 8);
        if (type == 0) {
            ++entries;  // a record without shape: the PartMark that keeps its place
        } else if (shapeKind == 0) {
            if (content < 20) return std::nullopt;
            ++entries;
        } else {
            if (content < 44) return std::nullopt;
            const char* shape = file.at(at + 8, 44);
            if (!shape) return std::nullopt;
            const int64_t parts = le32(shape + 36), points = le32(shape + 40);
            if (parts < 0 || points < 0 || 44 + 4 * parts + 16 * points > content) return std::nullopt;
            entries += points + (parts > 1 ? parts - 1 : 0);
        }
        if (!pointFile) {
            ++entries;
            marked = 1;
        }
        at += 8 + content;
    }
    if (at != fileBytes || records != rows) return std::nullopt;
    return entries - marked;  // the last feature's mark is taken back
}

bool needsClosingMark(const VELMM1& m1) {
    if (m1.VertexCount <= 0) return false;
    const int32_t last = m1.VertexCount - 1;
    const double x = m1.VertexX(last), y = m1.VertexY(last);
    // A PartMark alone after the last FeatureMark is a record without shape, not a ring break: the
    // next shape drawn is a feature of its own, not a ring of that record.
    if (isNullRecordEntry(x, y))
        return last == 0 || (m1.VertexX(last - 1) == FeatureMarkX && m1.VertexY(last - 1) == 0);
    const bool mark = y == 0 && (x == FeatureMarkX || x == PartMarkX);
    return !mark;
}

std::optional<std::vector<SettledSave>> exportSelLayer(AppContext& cx, const ThemeRecord& t, const QString& targetBase,
                                                       const Agreed& agreed) {
    const QString source = vb::joinPath(cx.programFolder, t.SelLayer);
    // The selection table's code page, and the coordinate system of the theme's own shapefile.
    const QString own = t.EditState == 1 ? t.OrgPath : t.FilePath;
    const Companions companions =
        companionsFor(cx.io, source, own.isEmpty() ? QString() : core::File_Base(own), targetBase);
    std::vector<SettledSave> unfinished;
    if (!saveAsAgreed(cx, agreed, [&](const Agreed& a) {
            unfinished = replaceFiles(cx.io, cx.folder.journal(),
                                      withCompanions(shapefileTriple(source, targetBase), companions), themeFolders(cx.m1),
                                      a, cx.saveWait);
        }))
        return std::nullopt;
    afterReplace(cx.io, companions);
    return unfinished;
}

bool anyOfTriple(vb::Io& io, const QString& base) {
    for (const char* ext : {".shp", ".shx", ".dbf"})
        if (core::File_Chk(base + QLatin1String(ext), io) == 1) return true;
    return false;
}

}  // namespace editing

namespace editing {

namespace {

std::optional<int64_t> recordCount(vb::Io& io, const QString& shpPath) {
    auto f = io.open(io.resolve(shpPath), "rb");
    if (!f) return std::nullopt;
    vb::ReadWindow file(f.get(), kWindowBytes);
    const char* header = file.at(0, kHeaderBytes);
    if (!header) return std::nullopt;
    const int64_t fileBytes = static_cast<int64_t>(static_cast<uint32_t>(be32(header + 24))) * 2;
    if (fileBytes != file.size()) return std::nullopt;
    int64_t at = kHeaderBytes, records = 0;
    while (at + 8 <= fileBytes) {
        const char* head = file.at(at, 8);
        if (!head) return std::nullopt;
        const int64_t content = static_cast<int64_t>(be32(head + 4)) * 2;
        if (content < 4 || at + 8 + content > fileBytes) return std::nullopt;
        ++records;
        at += 8 + content;
    }
    if (at != fileBytes) return std::nullopt;
    return records;
}

// The .shx has an entry for each of `features` records, and the table as many rows.
bool companionsHold(vb::Io& io, const QString& base, int64_t features) {
    const auto shx = io.stat(io.resolve(base + QStringLiteral(".shx")));
    const auto rows = tableRows(io, base + QStringLiteral(".dbf"));
    return rows && *rows == features && shx.kind == vb::Io::Kind::File && shx.size == kHeaderBytes + 8 * features;
}

}  // namespace

std::optional<int64_t> tableRows(vb::Io& io, const QString& dbfPath) {
    auto f = io.open(io.resolve(dbfPath), "rb");
    if (!f) return std::nullopt;
    char header[12];
    if (!readExactly(*f, header, 12)) return std::nullopt;
    return static_cast<int64_t>(qFromLittleEndian<uint32_t>(header + 4));
}

bool workCopyHolds(vb::Io& io, const QString& base, int64_t features) {
    KnownShapefile unknown;
    return workCopyHolds(io, base, features, unknown);
}

bool workCopyHolds(vb::Io& io, const QString& base, int64_t features, KnownShapefile& known) {
    const QString shp = io.resolve(base + QStringLiteral(".shp"));
    const vb::Io::Stat shpNow = io.stat(shp);
    std::optional<int64_t> records;
    if (shpNow.kind == vb::Io::Kind::File && known.shpPath == shp && known.version.same(shpNow.version)) {
        records = known.records;
    } else {
        records = recordCount(io, shp);
        // Walked whole and not changed meanwhile: the count holds for this version of the file.
        const vb::Io::Stat after = io.stat(shp);
        if (records && after.version.same(shpNow.version)) known = {shp, shpNow.version, *records};
    }
    return records && *records == features && companionsHold(io, base, features);
}

WorkCopyWrite::WorkCopyWrite(VELMM1& m1, int16_t v) : m1_(m1) {
    m1.WorkCopyKnown = {};
    const VELMM1& state = m1;
    if (v < state.CurTheme.LBound() || v > state.CurTheme.UBound()) return;
    theme_ = core::ThemeHold(m1, v, state.CurTheme(v) - 1);
    ThemeRecord* t = theme_.record(m1);
    if (!t) return;
    fromOwnFile_ = t->EditState == 0;
    ownRecords_ = t->OwnRecordsKept;
    t->OwnRecordsKept = -1;
}

void WorkCopyWrite::written(vb::Io& io, const QString& shpPath, int64_t records, Records what) {
    noteWritten(io, shpPath, records, m1_.WorkCopyKnown);
    ThemeRecord* t = theme_.record(m1_);
    if (!t) return;
    // A write that begins the edit leaves the flags numbering the theme's own files until the theme
    // goes onto its working copy (switchToWorkCopy).
    if (t->EditState == 1) core::selFlagsWritten(io, *t, shpPath);
    if (what != Records::InPlace) return;
    if (fromOwnFile_ || (ownRecords_ >= 0 && ownRecords_ == records)) t->OwnRecordsKept = records;
}

void noteWritten(vb::Io& io, const QString& shpPath, int64_t records, KnownShapefile& known) {
    const QString shp = io.resolve(shpPath);
    const vb::Io::Stat now = io.stat(shp);
    if (now.kind == vb::Io::Kind::File && now.version.known()) known = {shp, now.version, records, true};
    else known = {};
}

bool workCopyWritten(vb::Io& io, const QString& base, int64_t features, const KnownShapefile& known) {
    const QString shp = io.resolve(base + QStringLiteral(".shp"));
    const vb::Io::Stat now = io.stat(shp);
    return now.kind == vb::Io::Kind::File && known.shpPath == shp && known.version.same(now.version) &&
           known.records == features && companionsHold(io, base, features);
}

}  // namespace editing
