#include "shpwrite/convert.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "core/appcontext.h"
#include "core/selfiles.h"
#include "core/shprec.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tablefiles.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "shpwrite/shpfile.h"

namespace shpwrite {
namespace {

// The memo file goes with a table that has one (a copied table with memo fields takes its source's);
// the generate file with a layer that keeps its generate text beside it.
enum File { Shp, Shx, Dbf, Dbt, Gen, kFiles };
constexpr std::array<const char*, kFiles> kExt{".shp", ".shx", ".dbf", ".dbt", ".gen"};

// The new files under temporary names beside their targets, removed again unless they were renamed
// into place. The generate file, when it goes too, is the caller's, printed under its own scratch
// name (genScratch), which the caller removes. The user's files (throughLinks) are written where a
// symbolic link under their names leads, and the link stays (vb::saveTarget: one that leads nowhere
// is told); a link under one of the program's own names is replaced.
class NewFiles {
public:
    NewFiles(vb::Io& io, const QString& shpBase, const QString& genScratch, const QString& genTarget, bool throughLinks)
        : io_(io) {
        for (int f = 0; f < Gen; ++f) {
            named_[f] = io.resolve(shpBase + QLatin1String(kExt[f]));
            target_[f] = throughLinks ? vb::saveTarget(named_[f], io) : named_[f];
        }
        if (!genTarget.isEmpty()) {
            temp_[Gen] = genScratch;
            target_[Gen] = io.resolve(genTarget);
        }
        // Beside each target, in its folder as it is spelled on disk; "#" would read as "." in the
        // engine's table names.
        const QString name = dbf::fileNameOf(shpBase).replace(u'#', u'_');
        for (;;) {
            const QString tag = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            bool free = true;
            for (int f = 0; f < Gen; ++f) {
                temp_[f] = vb::joinPath(dbf::folderOf(target_[f]), u'.' + name + u'.' + tag + QLatin1String(kExt[f]));
                free = free && io.stat(temp_[f]).kind == vb::Io::Kind::None;
            }
            if (free) break;
        }
    }
    ~NewFiles() {
        for (int f = 0; f < Gen; ++f)
            if (!renamed_[f] && !kept_[f]) io_.remove(temp_[f]);
    }
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    const QString& temp(File f) const { return temp_[f]; }
    const QString& target(File f) const { return target_[f]; }
    // The target as the caller named it (a symbolic link the write goes through).
    const QString& named(File f) const { return named_[f]; }
    // The target stays as it is: nothing is written under the temporary name.
    void keepTarget(File f) { kept_[f] = true; }
    bool kept(File f) const { return kept_[f]; }

    // A memo file is written only for a table that has one, a generate file only for a layer that
    // keeps it.
    bool written(File f) const {
        if (f == Gen) return !target_[Gen].isEmpty();
        return !kept_[f] && (f != Dbt || io_.stat(temp_[f]).kind == vb::Io::Kind::File);
    }
    // The target goes together with the old files it belonged to, and nothing takes its place.
    void dropTarget(File f) { dropped_[f] = true; }

    // The files change together or not at all: the old ones first go aside under the temporary
    // names, so that a rename failing half-way (the .shp new, the .shx still old) puts every old
    // file back before the error is raised.
    void renameIntoPlace() {
        std::array<QString, kFiles> aside;
        std::array<bool, kFiles> movedAside{}, skip{};
        for (int f = 0; f < kFiles; ++f) skip[f] = !written(static_cast<File>(f)) && !dropped_[f];
        auto fail = [&](const QString& path) {
            const int error = errno;
            for (int f = kFiles - 1; f >= 0; --f) {
                if (renamed_[f]) {
                    io_.remove(target_[f]);
                    renamed_[f] = false;
                }
                if (movedAside[f]) io_.rename(aside[f], target_[f]);
            }
            raiseFileError(error, vb::err::PathFileAccess, path);
        };
        // A folder where a file is to go is no old file to set aside (and would be removed with them):
        // nothing moves.
        for (int f = 0; f < kFiles; ++f) {
            if (skip[f] || io_.stat(target_[f]).kind != vb::Io::Kind::Folder) continue;
            errno = EISDIR;
            fail(target_[f]);
        }
        for (int f = 0; f < kFiles; ++f) {
            if (skip[f]) continue;
            const vb::Io::Stat st = io_.stat(target_[f]);
            if (st.kind == vb::Io::Kind::None && !st.link) continue;
            aside[f] = temp_[f] + QStringLiteral(".old");
            errno = 0;
            if (!io_.rename(target_[f], aside[f])) fail(target_[f]);
            movedAside[f] = true;
        }
        for (int f = 0; f < kFiles; ++f) {
            if (skip[f] || dropped_[f]) continue;
            errno = 0;
            if (!io_.rename(temp_[f], target_[f])) fail(target_[f]);
            renamed_[f] = true;
        }
        for (int f = 0; f < kFiles; ++f)
            if (movedAside[f]) io_.remove(aside[f]);
    }

private:
    vb::Io& io_;
    std::array<QString, kFiles> temp_, target_, named_;
    std::array<bool, kFiles> renamed_{}, kept_{}, dropped_{};
};

// Where the converter takes its events: the generate file, or the buffer printed into it while its
// numbers all read back.
struct Source {
    vb::Io& io;
    GenKind kind;
    const QString& genPath;
    Window window;
    PrintedGen* printed;
    const QString& genTarget;  // where genPath goes with the new files; "" it stays
    bool throughLinks = false;  // the user's files: written where a link under their names leads
    std::unique_ptr<GenEvents> open() const {
        if (printed && printed->readsBack()) return printed->events();
        return std::make_unique<GenReader>(io, genPath, kind, window);
    }
};

// The Io the table is written through, under its temporary name: the engine's flushes of its files
// wait for nothing (the bytes reach the system as each file closes), and the table goes to the device
// once, beside the pair (TableSync), before it takes the place of the old one.
class UnsyncedIo : public vb::ForwardingIo {
public:
    using ForwardingIo::ForwardingIo;
    std::unique_ptr<vb::IoFile> open(const QString& path, const char* mode) override {
        auto f = inner_.open(path, mode);
        return f ? std::make_unique<File>(std::move(f)) : nullptr;
    }

private:
    class File : public vb::ForwardingFile {
    public:
        using ForwardingFile::ForwardingFile;
        bool flush() override { return true; }
    };
};

// A file written through UnsyncedIo on its way to the device: on another thread where the Io allows
// it, so that the pair's flushes run at the same time; wait() raises DiskFull (61) when its bytes
// did not get there.
class TableSync {
public:
    TableSync(vb::Io& io, const QString& path) : path_(path) {
        errno = 0;
        file_ = io.open(path, "rb");
        if (!file_) {
            error_ = errno ? errno : EIO;
            return;
        }
        if (!io.flushesConcurrently()) return;
        try {
            flushing_ = std::async(std::launch::async, [file = file_.get()] { return flushed(*file); });
        } catch (const std::system_error&) {  // no thread to spare: wait() flushes here
        }
    }
    ~TableSync() {
        if (flushing_.valid()) flushing_.wait();
    }
    TableSync(const TableSync&) = delete;
    TableSync& operator=(const TableSync&) = delete;

    void wait() {
        int error = error_;
        if (!error) error = flushing_.valid() ? flushing_.get() : flushed(*file_);
        if (error) raiseFileError(error, vb::err::DiskFull, path_);
    }

private:
    // errno of a failed flush, else 0.
    static int flushed(vb::IoFile& file) {
        errno = 0;
        return file.flush() ? 0 : (errno ? errno : EIO);
    }

    QString path_;
    std::unique_ptr<vb::IoFile> file_;
    std::future<int> flushing_;
    int error_ = 0;
};

int32_t shapeType(GenKind kind) {
    switch (kind) {
    case GenKind::Point: return shp::kPoint;
    case GenKind::Line: return shp::kPolyLine;
    case GenKind::Polygon: return shp::kPolygon;
    }
    return 0;
}

// The pair under its temporary names, on its way to the device when this returns (finish() waits).
std::unique_ptr<PairWriter> writePair(vb::Io& io, const GenScan& scan, const Source& source, const NewFiles& files) {
    auto writer = std::make_unique<PairWriter>(io, files.temp(Shp), files.temp(Shx), shapeType(scan.kind),
                                               scan.shpWords, scan.features,
                                               Box{scan.xmin, scan.ymin, scan.xmax, scan.ymax});
    PairWriter& pair = *writer;
    if (scan.features > 0) {  // else an empty pair
        const std::unique_ptr<GenEvents> events = source.open();
        GenEvents& reader = *events;
        FeatureParts feature(true);
        feature.reserve(scan.largestFeature);
        for (GenEvents::Event e; (e = reader.next()) != GenEvents::End;) {
            switch (e) {
            case GenEvents::Vertex:
                if (scan.kind != GenKind::Point) feature.add(reader.xy.x, reader.xy.y);
                else if (isNullRecordEntry(reader.xy.x, reader.xy.y)) pair.null();
                else pair.point(reader.xy.x, reader.xy.y);
                break;
            case GenEvents::PartBreak: feature.breakPart(); break;
            case GenEvents::FeatureEnd:
                if (feature.isNull()) pair.null();
                else pair.feature(feature.xy().data(), feature.vertices(), feature.starts().data(), feature.parts());
                feature.clear();
                break;
            case GenEvents::End: break;
            }
        }
    }
    pair.startFinish();
    return writer;
}

// A table copied onto itself with no row to drop, none to add and its code page named in its header
// already: the copy would hold its very bytes, so it stays as it is. (A table that names none may
// get the Japanese byte in the copy: dbf::markCodePage.)
bool tableStays(vb::Io& io, const QString& source, const QString& target, int64_t rows) {
    if (!vb::sameFile(source, target, io)) return false;
    constexpr int kDriverAt = 29;
    char head[32];
    {
        const auto f = io.open(target, "rb");
        if (!f || f->read(head, sizeof head) != int64_t(sizeof head) || head[kDriverAt] == 0) return false;
    }
    try {
        OpenTable table(io, target);
        const int64_t count = table.rs().RecordCount();
        table.close();
        return count >= rows;
    } catch (const vb::Error&) {  // the copy meets the fault and reports it
        return false;
    }
}

// The table at sourceDbf copied under the new table's temporary name, with its memo file, if it has
// one (dbf::memoMoveFor), beside it: the memo fields of the rows copied name its blocks. A table that
// the engine cannot read is refused before the copy, naming itself rather than the temporary.
void copyTableRows(vb::Io& io, const QString& sourceDbf, const NewFiles& files) {
    dbf::requireReadable(io, sourceDbf);
    vb::copyFile(sourceDbf, files.temp(Dbf), io);
    const dbf::MemoMove memo = dbf::memoMoveFor(io, sourceDbf, files.temp(Dbf));
    if (!memo.source.isEmpty()) vb::copyFile(memo.source, files.temp(Dbt), io);
}

void writeTable(vb::Io& io, const GenScan& scan, const TableStep& step, NewFiles& files,
                const std::function<void()>& letEventsRun) {
    const QString& dbfPath = files.temp(Dbf);
    auto eventsRun = [&] {
        if (letEventsRun) letEventsRun();
    };
    switch (step.kind) {
    case TableStep::Create:
        CreateTabl(io, dbfPath, step.columns, step.fields);
        eventsRun();
        AddData(io, dbfPath, scan.features, step.memo, step.appendRows && *step.appendRows != 0, step.fields);
        break;
    case TableStep::Append:
        copyTableRows(io, files.target(Dbf), files);
        if (step.appendRows) *step.appendRows = 1;
        AddData2(io, dbfPath, scan.features, scan.kind, step.memo, step.fields);
        if (step.appendRows) *step.appendRows = 0;
        // A kept table keeps its .cpg; its header names CP932 when its texts are (dbf::markCodePage).
        dbf::markCodePage(io, dbfPath, dbf::readCpg(io, dbf::cpgBeside(io, files.target(Dbf))));
        break;
    case TableStep::CopyFrom:
        if (!step.keepRows && tableStays(io, step.source, files.target(Dbf), scan.features)) {
            files.keepTarget(Dbf);
            files.keepTarget(Dbt);
            break;
        }
        copyTableRows(io, step.source, files);
        if (step.keepRows) step.keepRows(io, dbfPath);
        AddData2(io, dbfPath, scan.features, scan.kind, {}, step.fields);
        // A copied table takes its source's .cpg along (dbf::carryCpg); its header names CP932 when
        // its texts are (dbf::markCodePage).
        dbf::markCodePage(io, dbfPath, dbf::readCpg(io, dbf::cpgBeside(io, step.source)));
        break;
    case TableStep::Restore: {
        copyTableRows(io, step.source, files);
        // BaseCopyFlag notes the point count of this restore; the rows are made up all the same, so
        // that the table keeps a row for every point.
        if (step.baseCopyFlag && *step.baseCopyFlag == 1) {
            if (step.baseRowCount) *step.baseRowCount = static_cast<int16_t>(std::min<int64_t>(scan.features, INT16_MAX));
            *step.baseCopyFlag = 0;
        }
        // Blank rows up to one row per point: the rows of the copy are the first points' own.
        int64_t copied = 0;
        {
            OpenTable copy(io, dbfPath);
            copied = copy.rs().RecordCount();
            copy.close();
        }
        AddData(io, dbfPath, std::max<int64_t>(0, scan.features - copied), {}, true, step.fields);
        dbf::markCodePage(io, dbfPath, dbf::readCpg(io, dbf::cpgBeside(io, step.source)));
        break;
    }
    }
    eventsRun();
}

// Files beside the target that would no longer describe it: spatial indexes of the old geometry,
// and the code page of an old table when the table is a new one of ours (ours name CP932 in their
// header; a kept table keeps its own, a copied one takes its source's).
void removeStaleCompanions(vb::Io& io, const QString& shpBase, bool newTable) {
    for (const char* ext : {".qix", ".sbn", ".sbx", ".cpg"}) {
        if (!newTable && QLatin1String(ext) == QLatin1String(".cpg")) continue;
        vb::removeFileIfExists(shpBase + QLatin1String(ext), io);
    }
}

// A conversion that fails changes no file: an append it began did not happen, and the view's
// AppendRows is put back as it was (left at 1, the next point conversion would take the table
// restore and blank every earlier row).
class AppendRowsKept {
public:
    explicit AppendRowsKept(int16_t* flag) : flag_(flag), was_(flag ? *flag : 0) {}
    ~AppendRowsKept() {
        if (flag_ && !done_) *flag_ = was_;
    }
    AppendRowsKept(const AppendRowsKept&) = delete;
    AppendRowsKept& operator=(const AppendRowsKept&) = delete;
    void done() { done_ = true; }

private:
    int16_t* flag_;
    int16_t was_;
    bool done_ = false;
};

Converted convertFrom(const Source& source, const QString& shpBase, const TableStep& table,
                      const std::function<void()>& letEventsRun) {
    vb::Io& io = source.io;
    AppendRowsKept appendRows(table.appendRows);
    const GenScan scan = scanGen(*source.open(), source.kind);
    if (scan.features > kMaxRows)
        vb::raise(vb::err::Overflow, QStringLiteral("図形が %1 個あり、属性テーブルの行数の上限（%2）を超えています。")
                                         .arg(scan.features)
                                         .arg(kMaxRows));
    NewFiles files(io, shpBase, source.genPath, source.genTarget, source.throughLinks);
    // The table is written while the pair goes to the device, and follows it there.
    const std::unique_ptr<PairWriter> pair = writePair(io, scan, source, files);
    UnsyncedIo tableIo(io);
    writeTable(tableIo, scan, table, files, letEventsRun);
    // The memo file goes with its table: a new one names the table it is to lie beside, not the
    // temporary name it was written under; an old one that the new table has no use for goes with
    // the old table.
    if (!files.kept(Dbf)) {
        const dbf::MemoMove memo = dbf::memoMoveFor(io, files.temp(Dbf), files.target(Dbf));
        if (!memo.source.isEmpty()) dbf::nameMemoFile(io, memo.source, files.target(Dbf));
        else if (!memo.stale.isEmpty()) files.dropTarget(Dbt);
    }
    std::optional<TableSync> tableSync, memoSync;
    if (!files.kept(Dbf)) tableSync.emplace(io, files.temp(Dbf));
    if (files.written(Dbt)) memoSync.emplace(io, files.temp(Dbt));
    pair->finish();
    if (tableSync) tableSync->wait();
    if (memoSync) memoSync->wait();
    // A printed generate file is complete on the device before any file changes.
    if (source.printed) source.printed->finishPrint();
    files.renameIntoPlace();
    appendRows.done();
    removeStaleCompanions(io, shpBase, table.kind == TableStep::Create);
    if (table.kind == TableStep::CopyFrom || table.kind == TableStep::Restore)
        dbf::carryCpg(io, table.source, files.target(Dbf));
    return Converted{scan, files.named(Shp), files.named(Shx), files.named(Dbf)};
}

}  // namespace

Converted convertGen(vb::Io& io, GenKind kind, const QString& genPath, const QString& shpBase,
                     const TableStep& table, Window window, const std::function<void()>& letEventsRun,
                     const QString& genTarget) {
    return convertFrom(Source{io, kind, genPath, window, nullptr, genTarget}, shpBase, table, letEventsRun);
}

Converted convertGen(vb::Io& io, PrintedGen& printed, const QString& genPath, const QString& shpBase,
                     const TableStep& table, Window window, const std::function<void()>& letEventsRun,
                     const QString& genTarget, bool throughLinks) {
    return convertFrom(Source{io, printed.kind(), genPath, window, &printed, genTarget, throughLinks}, shpBase, table,
                       letEventsRun);
}

namespace {

// The table a point conversion restores its table from: the one beside the view's NewThemePath
// when that path names the current theme's own file and the table is there; "" otherwise.
QString restoreSource(AppContext& cx, int16_t view) {
    VELMM1& m1 = cx.m1;
    const QString& newest = m1.NewThemePath(view);
    if (newest.size() < 4 || view < 1 || m1.CurTheme(view) < 1) return {};
    const ThemeRecord& t = m1.ThemeTable(m1.CurTheme(view) - 1, view);
    if (!vb::sameFile(newest, t.FilePath, cx.io) && !vb::sameFile(newest, t.OrgPath, cx.io)) return {};
    const QString table = newest.left(newest.size() - 4) + QStringLiteral(".dbf");
    return core::File_Chk(table, cx.io) == 1 ? cx.io.resolve(table) : QString();
}

}  // namespace

namespace {

int16_t writtenView(AppContext& cx, const ConvertHooks& hooks) { return hooks.view != 0 ? hooks.view : cx.ActiveView(); }

}  // namespace

TableStep createTableStep(AppContext& cx, Window window, const ConvertHooks& hooks) {
    const int16_t view = writtenView(cx, hooks);
    TableStep step;
    step.appendRows = &cx.m1.AppendRows(view);
    step.fields = FieldList{cx.m1.FieldDefPath, cx.m1.FieldValPath, &cx.m1.FieldDefCount, [&cx](const QString& text) {
                                if (cx.dialogs) cx.dialogs->MsgBox(text);
                            }};
    if (window == Window::Main) {
        if (hooks.reliefColumns) step.columns = Columns::Relief;
    } else if (cx.m1.MapEditMode(view) == 1 && cx.m1.MemoTheme == 1) {
        step.columns = Columns::Memo;
        step.memo = hooks.askMemo;
    }
    return step;
}

TableStep tableStepFor(AppContext& cx, Window window, GenKind kind, const QString& dbfPath, const ConvertHooks& hooks) {
    const int16_t view = writtenView(cx, hooks);
    const int16_t mode = cx.m1.MapEditMode(view);
    // The columns and memo rows of a new table count only for the steps that write rows of their own.
    TableStep step = createTableStep(cx, window, hooks);
    if (kind == GenKind::Polygon && cx.m1.DrwAllFlag(view) == 1) {
        step.kind = TableStep::CopyFrom;
        step.source = cx.path(core::ScratchName(cx.m1, cx.io, cx.programFolder, QString::fromUtf16(core::AllPointsName)) +
                              QStringLiteral(".dbf"));
        return step;
    }
    if (kind == GenKind::Point && cx.m1.AppendRows(view) != 0) {
        const QString source = restoreSource(cx, view);
        if (!source.isEmpty()) {
            step.kind = TableStep::Restore;
            step.source = source;
            step.baseCopyFlag = &cx.m1.BaseCopyFlag(view);
            step.baseRowCount = &cx.m1.BaseRowCount(view);
            return step;
        }
    }
    if (window == Window::Main) return step;
    const bool digitisingKind = kind == GenKind::Point     ? mode == 1
                                : kind == GenKind::Line    ? mode == 2
                                                           : mode >= 3 && mode <= 5;
    if (digitisingKind && core::File_Chk(dbfPath, cx.io) == 1) step.kind = TableStep::Append;
    return step;
}

Converted convertGen(AppContext& cx, Window window, GenKind kind, const QString& genPath, const QString& shpBase,
                     const ConvertHooks& hooks) {
    const TableStep step = tableStepFor(cx, window, kind, shpBase + QStringLiteral(".dbf"), hooks);
    Converted done = hooks.printed ? convertGen(cx.io, *hooks.printed, genPath, shpBase, step, window, hooks.letEventsRun,
                                                hooks.genTarget)
                                   : convertGen(cx.io, kind, genPath, shpBase, step, window, hooks.letEventsRun,
                                                hooks.genTarget);
    if (step.kind == TableStep::CopyFrom) cx.m1.DrwAllFlag(writtenView(cx, hooks)) = 0;
    if (window == Window::Main) cx.m1.LastDbfPath = done.dbfPath;
    return done;
}

}  // namespace shpwrite
