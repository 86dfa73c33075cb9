#include "themes/themetable.h"

#include <utility>

#include "core/appcontext.h"
#include "core/names.h"
#include "editing/endedit.h"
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

bool nameTaken(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot) {
    return slotNamed(m1, v, name, exceptSlot) >= 0;
}

// The first free name of the form name + number, from the given number up.
QString numberedFrom(const VELMM1& m1, int16_t v, const QString& name, int number, int exceptSlot) {
    for (;; ++number) {
        const QString candidate = name + QString::number(number);
        if (!nameTaken(m1, v, candidate, exceptSlot)) return candidate;
    }
}

// The position of the first layer at or below `from` whose name equals the name without regard
// to case; -1 when there is none.
int layerPosition(const gis::Layers& layers, const QString& name, int from = 0) {
    for (int i = from; i < layers.Count(); ++i)
        if (layers.Item(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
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
    if (const auto data = layer.data(); data && data->attributes()) p.damage = data->attributes()->damage();
    return p;
}

}  // namespace

int16_t findTheme(const VELMM1& m1, int16_t v, const QString& name) { return slotNamed(m1, v, name, -1); }

QString newThemeName(const VELMM1& m1, int16_t v, const QString& base) {
    int n = 1;
    const int count = m1.ThemeCount(v);
    for (int s = 0; s < count && s < ThemeSlots; ++s)
        if (m1.ThemeTable(s, v).ThemeName.startsWith(base, Qt::CaseInsensitive)) ++n;
    if (n == 1) return base;
    return numberedFrom(m1, v, base, n, -1);
}

QString uniqueThemeName(const VELMM1& m1, int16_t v, const QString& name, int exceptSlot) {
    if (!nameTaken(m1, v, name, exceptSlot)) return name;
    return numberedFrom(m1, v, name, 2, exceptSlot);
}

void swapRecords(VELMM1& m1, int16_t v, int slotA, int slotB) {
    std::swap(m1.ThemeTable(slotA, v), m1.ThemeTable(slotB, v));
    m1.ClassBreakTable.SwapSlots(slotA, slotB, v);
}

void clearRecord(VELMM1& m1, int16_t v, int slot) {
    m1.ThemeTable(slot, v) = ThemeRecord{};
    m1.ClassBreakTable.ClearSlot(slot, v);
}

Insertion Read_Layer2(AppContext& cx, int16_t v, const QString& path) {
    VELMM1& m1 = cx.m1;
    if (!isView(v)) return refused(InsertResult::NoView);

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
        // A save of these files that a crash cut off is settled before they are read.
        editing::recoverPending(cx);
        Probe p;
        try {
            p = probeShapefile(cx.io, path, rec.ThemeName);
        } catch (const vb::Error&) {
            return refused(InsertResult::Unreadable, QStringLiteral("%1 をテーマに追加できません").arg(path));
        }
        damage = p.damage;
        rec.ShapeKind = p.kind;
        rec.SymStyle = p.style;
        rec.SymColor = p.color;
        rec.SymSize = p.size;
        rec.LabelFont = QString::fromUtf16(DefaultLabelFont);
        rec.LabelSize = 8;
        rec.SelLayer = QStringLiteral("TMPS") + QString::number(m1.TmpsNo + 1);
    } else {
        if (!vb::fileExists(path, cx.io))
            return refused(InsertResult::Unreadable, QStringLiteral("%1 が見つかりません").arg(path));
        rec.ThemeName = uniqueThemeName(m1, v, imageName);
        rec.ShapeKind = 4;
    }

    // Slot `count` is free; it rises to the top while every theme moves down one place.
    clearRecord(m1, v, count);
    for (int s = count - 1; s >= 0; --s) swapRecords(m1, v, s, s + 1);
    m1.ThemeTable(0, v) = std::move(rec);
    if (shapefile) ++m1.TmpsNo;
    m1.ThemeCount(v) = static_cast<int16_t>(count + 1);
    return Insertion{InsertResult::Added, {}, damage};
}

bool CHGLayLst(VELMM1& m1, int16_t v, int16_t from, int16_t to, gis::Layers* mapLayers) {
    const int16_t count = m1.ThemeCount(v);
    if (from < 0 || from > count) return false;
    m1.CurTheme(v) = from;
    if (from == 0 || to < 1 || to > count) return false;

    const int a = from - 1, b = to - 1;
    for (int i = a; i < b; ++i) swapRecords(m1, v, i, i + 1);
    for (int i = a; i > b; --i) swapRecords(m1, v, i, i - 1);

    if (!mapLayers || m1.ThemeTable(b, v).Shown != 1) return false;
    orderThemeLayers(m1, v, *mapLayers);
    return true;
}

void orderThemeLayers(const VELMM1& m1, int16_t v, gis::Layers& layers) {
    int j = 0;
    const int count = m1.ThemeCount(v);
    for (int s = 0; s < count; ++s) {
        const ThemeRecord& rec = m1.ThemeTable(s, v);
        if (rec.Shown != 1) continue;
        // Layers above j are already in place; a name met again further down is another layer.
        const int k = layerPosition(layers, rec.ThemeName, j);
        if (k < 0) continue;
        layers.MoveTo(k, j);
        ++j;
    }
}

bool Del_Theme(VELMM1& m1, int16_t v, gis::Layers* mapLayers, const std::function<void(bool)>& yield) {
    const int16_t c = m1.CurTheme(v);
    if (c < 1 || c > m1.ThemeCount(v)) return false;
    const QString name = m1.ThemeTable(c - 1, v).ThemeName;

    bool removed = false;
    if (mapLayers && m1.ThemeTable(c - 1, v).Shown == 1) {
        const int k = layerPosition(*mapLayers, name);
        if (k >= 0) {
            mapLayers->Remove(k);
            removed = true;
        }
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

QueueOutcome Tree_AddQueued(AppContext& cx, int16_t v) {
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
            if (!r.damage.isEmpty()) out.damaged << path + QStringLiteral(": ") + r.damage;
        }
        else if (!r.message.isEmpty()) out.refused << r.message;
    }
    if (out.mode == 2) {
        for (int16_t s = 0; s < out.added; ++s) {
            try {
                SMLOAD_SHP_CHG(cx.m1, v, s);
            } catch (const vb::Error&) {
                // A kind code beyond the 16-bit range: the theme keeps its file's name and symbol.
            }
        }
    }
    return out;
}

}  // namespace themes
