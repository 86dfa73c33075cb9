#include "themes/themetable.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/appcontext.h"
#include "core/names.h"
#include "core/selfiles.h"
#include "editing/endedit.h"
#include "mapview/themelayer.h"
#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "platform/map/shapefile.h"
#include "platform/vb/error.h"
#include "platform/vb/paths.h"
#include "themes/digitalmap.h"

namespace themes {
namespace {

bool isView(int16_t v) { return v >= 1 && v <= 100; }

// The first slot of the view but exceptSlot whose theme carries the name (without regard to
// case); -1 when none does.
int16_t slotNamed(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot) {
    const int n = m1.ThemeCount(v);
    for (int s = 0; s < n && s < ThemeSlots; ++s)
        if (s != exceptSlot && m1.ThemeTable(s, v).ThemeName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int16_t>(s);
    return -1;
}

// Another theme of the view bears the name, or the program keeps it for a layer of its own.
bool nameTaken(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot) {
    return slotNamed(m1, v, name, exceptSlot) >= 0 || core::ProgramLayerName(m1, name);
}

// The first free name of the form name + number (core::NumberedThemeName), from the given number up.
QString numberedFrom(const VELMM1& m1, int16_t v, const QString& name, int number, int exceptSlot) {
    for (;; ++number) {
        const QString candidate = core::NumberedThemeName(name, number);
        if (!nameTaken(m1, v, candidate, exceptSlot)) return candidate;
    }
}

Insertion refused(InsertResult result, QString message = {}) { return Insertion{result, std::move(message), {}}; }

// What the map engine tells of a shapefile: the shape kind and default symbol of a fresh layer.
struct Probe {
    int16_t kind = 0;
    int16_t style = 0;
    int32_t color = 0;
    int16_t size = 0;
    QString damage;
};

// What the user is told of a shapefile that is not whole, one paragraph a fault: its attribute
// table missing, unreadable or cut short, fewer rows than shapes, records of the main file that do
// not read (of another type than the file's header gives, or broken: a file cut short). Empty for
// a sound file. Loads the geometry to count the records that do not read.
QString addedDamage(const gis::LayerData& data, const QString& path) {
    QStringList faults;
    const QString base = QFileInfo(vb::displayPath(path)).completeBaseName();
    const gis::AttributeTable* table = data.attributes();
    const int shapes = data.count();
    if (!table) {
        faults << QStringLiteral("属性テーブル（%1.dbf）が見つかりません。図形だけを表示します。属性の表示・検索・"
                                 "集計とラベル表示はできません。")
                      .arg(base);
    } else if (const QString why = table->damage(); !why.isEmpty() && table->fieldCount() == 0) {
        // The engine could not read the table at all: no row of it is shown anywhere.
        faults << QStringLiteral("属性テーブル（%1.dbf）を読めません。図形だけを表示します。属性の表示・検索・集計と"
                                 "ラベル表示はできません。\n")
                          .arg(base) +
                      why;
    } else if (!why.isEmpty()) {
        faults << QStringLiteral("属性テーブル（.dbf）が壊れています。読めた行だけを表示します。\n") + why;
    } else if (table->recordCount() < shapes) {
        faults << QStringLiteral("属性テーブル（%1.dbf）の行は %2 行で、図形の %3 個より少なくなっています。"
                                 "%4 番目から後の図形には属性がありません。")
                      .arg(base)
                      .arg(table->recordCount())
                      .arg(shapes)
                      .arg(table->recordCount() + 1);
    }
    const gis::SkippedRecords& skipped = data.skipped();
    if (skipped.total() > 0) {
        // Records of another type than the header's, and those with a coordinate that is no number
        // or out of range, are whole; only the others may be cut short.
        const int otherType = skipped.count(gis::SkippedRecords::OtherType);
        const int badCoordinates = skipped.count(gis::SkippedRecords::BadCoordinates);
        const int broken = skipped.total() - otherType - badCoordinates;
        QString said;
        auto tell = [&](int count, const QString& what) {
            if (count == 0) return;
            said += said.isEmpty() ? QStringLiteral("シェープファイル（%1.shp）の図形 %2 個のうち ").arg(base).arg(shapes)
                                   : QStringLiteral("ほかに ");
            said += what.arg(count);
        };
        tell(otherType, QStringLiteral("%1 個は、ファイルの見出しにある種類とは違う種類の図形のため表示できません。"));
        tell(badCoordinates, QStringLiteral("%1 個は、座標が数でないか範囲を超えているため表示できません。"));
        tell(broken, QStringLiteral("%1 個が壊れていて読めません（ファイルが途中で切れている可能性があります）。"));
        faults << said + QStringLiteral("読めた図形だけを表示します。\n") + skipped.text();
    }
    if (faults.isEmpty()) return {};
    return QStringLiteral("%1 をテーマに追加しましたが、次の問題があります。\n\n").arg(vb::displayPath(path)) +
           faults.join(QStringLiteral("\n\n"));
}

Probe probeShapefile(vb::Io& io, const QString& path, const QString& name) {
    gis::MapLayer layer(io);
    layer.setFile(path);
    layer.setName(name);
    const gis::Symbol& sym = layer.Symbol();
    Probe p;
    p.kind = sym.SymbolType() == gis::FillSymbol ? int16_t(2) : static_cast<int16_t>(sym.SymbolType());
    p.style = static_cast<int16_t>(sym.Style());
    p.color = static_cast<int32_t>(sym.Color());
    p.size = p.kind == 2 ? int16_t(sym.Outline() ? 1 : 0) : static_cast<int16_t>(sym.Size());
    if (const auto data = layer.data()) p.damage = addedDamage(*data, path);
    return p;
}

}  // namespace

int16_t findTheme(const VELMM1& m1, int16_t v, const QString& name) { return slotNamed(m1, v, name, -1); }

QString newThemeName(const VELMM1& m1, int16_t v, const QString& base) {
    int n = 1;
    const int count = m1.ThemeCount(v);
    for (int s = 0; s < count && s < ThemeSlots; ++s)
        if (m1.ThemeTable(s, v).ThemeName.startsWith(base, Qt::CaseInsensitive)) ++n;
    if (n == 1 && !core::ProgramLayerName(m1, base)) return base;
    return numberedFrom(m1, v, base, std::max(n, 2), -1);
}

QString uniqueThemeName(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot) {
    if (!nameTaken(m1, v, name, exceptSlot)) return name;
    return numberedFrom(m1, v, name, 2, exceptSlot);
}

void backOnOwnFile(VELMM1& m1, int16_t v, int slot) {
    ThemeRecord& t = m1.ThemeTable(slot, v);
    if (!t.OrgPath.isEmpty()) t.FilePath = t.OrgPath;
    t.ThemeName = uniqueThemeName(m1, v, t.WorkName, slot);
}

void swapRecords(VELMM1& m1, int16_t v, int slotA, int slotB) {
    std::swap(m1.ThemeTable(slotA, v), m1.ThemeTable(slotB, v));
    m1.ClassBreakTable.SwapSlots(slotA, slotB, v);
}

void clearRecord(VELMM1& m1, int16_t v, int slot) {
    m1.ThemeTable(slot, v) = ThemeRecord{};
    m1.ClassBreakTable.ClearSlot(slot, v);
}

Insertion Read_Layer2(AppContext& cx, int16_t v, const QString& path, bool programOutput) {
    VELMM1& m1 = cx.m1;
    if (!isView(v)) return refused(InsertResult::NoView);
    if (!programOutput)
        if (QString why = cx.folder.workFolderRefusal(path); !why.isEmpty())
            return refused(InsertResult::InWorkFolder, std::move(why));

    // The base name lies between the last "/" and the last "."; a path whose last "." stands in a
    // folder name has no extension.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < slash) return refused(InsertResult::NoName);
    const QString base = path.mid(slash + 1, dot - slash - 1);
    const bool shapefile = core::File_Ext(path).compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0;
    // An empty name would mark the slot free.
    const QString imageName = core::File_Name(path);
    if (base.isEmpty() || (!shapefile && imageName.isEmpty())) return refused(InsertResult::NoName);

    const int16_t count = m1.ThemeCount(v);
    if (count >= ThemeSlots)
        return refused(InsertResult::ViewFull,
                       QStringLiteral("このビューのテーマは%1です。これ以上追加できません").arg(ThemeSlots));

    // The file is examined before anything moves, so a file that cannot be a theme leaves the list
    // as it was.
    ThemeRecord rec;
    rec.WorkName = base;
    rec.FilePath = path;
    QString damage;
    if (shapefile) {
        rec.ThemeName = newThemeName(m1, v, base);
        // A save of these files that a crash cut off is settled before they are read, or told while
        // it waits; files another run is saving now are not read (told).
        if (editing::recoverPending(cx, path).saving) return refused(InsertResult::Unreadable);
        Probe p;
        try {
            p = probeShapefile(cx.io, path, rec.ThemeName);
        } catch (const vb::Error& e) {
            return refused(InsertResult::Unreadable,
                           QStringLiteral("%1 をテーマに追加できません\n").arg(path) + e.Description());
        }
        damage = p.damage;
        rec.ShapeKind = p.kind;
        rec.SymStyle = p.style;
        rec.SymColor = p.color;
        rec.SymSize = p.size;
        rec.LabelFont = QString::fromUtf16(DefaultLabelFont);
        rec.LabelSize = 8;
    } else {
        // An image is added without being opened: a missing or broken one shows only when the
        // theme is shown.
        rec.ThemeName = uniqueThemeName(m1, v, imageName);
        rec.ShapeKind = 4;
    }

    // Slot `count` is free; it rises to the top while every theme moves down one place.
    clearRecord(m1, v, count);
    for (int s = count - 1; s >= 0; --s) swapRecords(m1, v, s, s + 1);
    m1.ThemeTable(0, v) = std::move(rec);
    m1.ThemeCount(v) = static_cast<int16_t>(count + 1);
    // Named once the theme is listed: never after its own file, nor after a file in the folder.
    if (shapefile) m1.ThemeTable(0, v).SelLayer = core::NewSelLayer(m1, cx.io, cx.programFolder);
    core::ThemeListed(m1, cx.io, cx.programFolder, v, 0);
    return Insertion{InsertResult::Added, {}, std::move(damage)};
}

bool CHGLayLst(VELMM1& m1, int16_t v, int16_t from, int16_t to, gis::Layers* mapLayers) {
    const int16_t count = m1.ThemeCount(v);
    if (from < 0 || from > count) return false;
    m1.CurTheme(v) = from;
    if (from == 0 || to < 1 || to > count) return false;

    const int a = from - 1, b = to - 1;
    for (int i = a; i < b; ++i) swapRecords(m1, v, i, i + 1);
    for (int i = a; i > b; --i) swapRecords(m1, v, i, i - 1);
    // The theme the user dragged is the current one at its new place, as the tree highlights it.
    m1.CurTheme(v) = to;

    if (!mapLayers || m1.ThemeTable(b, v).Shown != 1) return false;
    mapview::ThemeLayers(m1, v, *mapLayers).order();
    return true;
}

bool Del_Theme(VELMM1& m1, int16_t v, gis::Layers* mapLayers, const std::function<void(bool)>& yield) {
    const int16_t c = m1.CurTheme(v);
    if (c < 1 || c > m1.ThemeCount(v)) return false;
    const QString name = m1.ThemeTable(c - 1, v).ThemeName;

    bool removed = false;
    if (mapLayers && m1.ThemeTable(c - 1, v).Shown == 1) {
        // Hidden first: a draw while the theme goes would put a shown theme's layer back.
        m1.ThemeTable(c - 1, v).Shown = 0;
        removed = mapview::ThemeLayers(m1, v, *mapLayers).removeTheme(name);
    }
    if (yield) yield(removed);

    // Pending events may have moved the list meanwhile: then the theme is found again by its name.
    int16_t s = static_cast<int16_t>(c - 1);
    if (s >= m1.ThemeCount(v) || m1.ThemeTable(s, v).ThemeName != name) s = findTheme(m1, v, name);
    if (s < 0) return true;
    const int16_t count = m1.ThemeCount(v);
    for (int d = s; d < count - 1; ++d) swapRecords(m1, v, d, d + 1);
    clearRecord(m1, v, count - 1);
    m1.ThemeCount(v) = static_cast<int16_t>(count - 1);
    if (m1.CurTheme(v) > m1.ThemeCount(v)) m1.CurTheme(v) = m1.ThemeCount(v);
    return true;
}

bool Copy_Theme(VELMM1& m1, int16_t v) {
    const int16_t c = m1.CurTheme(v);
    if (c < 1 || c > m1.ThemeCount(v)) return false;
    const ThemeRecord& rec = m1.ThemeTable(c - 1, v);
    m1.ThemeClip.FilePath = rec.EditState == 1 && !rec.OrgPath.isEmpty() ? rec.OrgPath : rec.FilePath;
    return true;
}

Insertion Past_Theme(AppContext& cx, int16_t v) {
    if (cx.m1.ThemeClip.FilePath.isEmpty()) return refused(InsertResult::NothingCopied);
    return Read_Layer2(cx, v, cx.m1.ThemeClip.FilePath);
}

QueueOutcome Tree_AddQueued(AppContext& cx, int16_t v, gis::Layers* mapLayers) {
    ThemeAddQueueType& queue = cx.m1.ThemeAddQueue;
    QueueOutcome out;
    if ((queue.Mode != 1 && queue.Mode != 2) || queue.Count <= 0) return out;
    out.mode = queue.Mode;
    QStringList paths;
    for (int i = 0; i < queue.Count && queue.Paths.allocated() && i <= queue.Paths.UBound(); ++i)
        paths << queue.Paths(i);
    queue.Mode = 0;
    queue.Count = 0;

    for (const QString& path : paths) {
        const Insertion r = Read_Layer2(cx, v, path);
        if (r.added()) {
            ++out.added;
            if (!r.damage.isEmpty()) out.damaged << r.damage;
        }
        else if (!r.message.isEmpty()) out.refused << r.message;
    }
    if (out.mode == 2) {
        // Every theme of the view takes the name and symbol of its kind code, those it held before
        // the load included. A shown theme keeps its map layer and that layer's symbol, but the
        // layer takes the new name: the map finds a theme's layer by its name, and a layer under
        // the old one could never be hidden or removed again. The layers are found before any
        // theme is renamed, so that one theme's new name never leads to another theme's layer.
        VELMM1& m1 = cx.m1;
        const int16_t count = m1.ThemeCount(v);
        std::vector<gis::LayerPtr> shownLayers(static_cast<size_t>(std::max<int16_t>(count, 0)));
        if (mapLayers) {
            const mapview::ThemeLayers owner(m1, v, *mapLayers);
            for (int16_t s = 0; s < count; ++s)
                if (m1.ThemeTable(s, v).Shown == 1) shownLayers[size_t(s)] = owner.layerOf(m1.ThemeTable(s, v).ThemeName);
        }
        // The themes found in the view stand below the new ones and are restyled first, so that a
        // name of an earlier load goes before a new theme of the same kind needs it (otherwise the
        // new theme would be numbered). Each slot's result depends on its own name only.
        for (int16_t s = static_cast<int16_t>(count - 1); s >= 0; --s) {
            try {
                SMLOAD_SHP_CHG(m1, v, s);
            } catch (const vb::Error&) {
                // A kind code beyond the 16-bit range: the theme keeps its name and symbol, and the
                // other themes are still restyled.
                continue;
            }
            if (const gis::LayerPtr& layer = shownLayers[size_t(s)]) layer->setName(m1.ThemeTable(s, v).ThemeName);
        }
    }
    return out;
}

}  // namespace themes
