/*
 * Gives each digital-map kind code a readable name and a default symbol, and renames and restyles
 * a theme from the code in its name. DigitalMapStyle searches the fixed table row by row and falls
 * back to an empty default row. SMLOAD_SHP_CHG reads the code after the first "_" of the theme's
 * name, looks it up, and writes the name, colours, size and style into the theme record.
 */
#include "themes/digitalmap.h"

#include "core/velmm1.h"
#include "platform/vb/text.h"
#include "themes/themetable.h"

namespace themes {
namespace {

// Packs the colour with red in the low byte, e.g. rgb(150, 150, 150) = 150 + 38400 + 9830400 =
// 9868950.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

constexpr DigitalMapKind kKinds[] = {
    {1, u"道路線", rgb(150, 150, 150), rgb(150, 150, 150), 2, 0},
    {4, u"行政界", rgb(0, 0, 0), rgb(0, 0, 0), 1, 0},
    {5, u"市区町村", rgb(240, 240, 220), rgb(50, 50, 50), 1, 1},
    {7, u"大字・町丁目", rgb(240, 240, 220), rgb(50, 50, 50), 1, 0},
    {9, u"街区", rgb(240, 240, 220), rgb(50, 50, 50), 1, 1},
    {11, u"公共建物", rgb(180, 10, 10), rgb(180, 0, 0), 1, 9},
    {12, u"内水面", rgb(160, 230, 250), rgb(60, 130, 150), 1, 0},
    {13, u"鉄道", rgb(0, 0, 0), rgb(0, 0, 0), 3, 0},
    {14, u"公園等場地", rgb(200, 250, 190), rgb(100, 250, 100), 1, 0},
    {15, u"駅", rgb(200, 150, 0), rgb(200, 150, 0), 5, 1},
    {17, u"直轄国道中心線", rgb(0, 0, 0), rgb(0, 0, 0), 1, 2},
    {21, u"直轄河川中心線", rgb(0, 0, 200), rgb(0, 0, 200), 1, 2},
    {22, u"直轄河川区域", rgb(100, 150, 250), rgb(0, 0, 200), 1, 0},
    {23, u"鉄道D", rgb(255, 255, 255), rgb(255, 255, 255), 1, 2},
};
constexpr DigitalMapKind kOther{0, u"", 0, 0, 0, 0};

}  // namespace

const DigitalMapKind& DigitalMapStyle(int code) {
    for (const DigitalMapKind& k : kKinds)
        if (k.code == code) return k;
    return kOther;
}

void SMLOAD_SHP_CHG(VELMM1& m1, int16_t v, int16_t slot) {
    ThemeRecord& rec = m1.ThemeTable(slot, v);
    // old refers to the record's own name, so the new name is built from it before ThemeName is
    // overwritten.
    const QString& old = rec.ThemeName;
    int16_t code = 0;
    const qsizetype bar = old.indexOf(u'_');
    // E.g. "DGM01_05": the text after "_" is "05", giving code 5, so the name becomes 市区町村
    // followed by old.mid(3, 2) = "01".
    if (bar >= 0) code = vb::CInt(vb::Val(old.mid(bar + 1)));
    const DigitalMapKind& kind = DigitalMapStyle(code);

    // A theme whose name is empty would count as a free slot while ThemeCount still counts it.
    const QString name = QString::fromUtf16(kind.name) + old.mid(3, 2);
    if (!name.isEmpty()) rec.ThemeName = uniqueThemeName(m1, v, name, slot);
    rec.SymColor = kind.fill;
    rec.OutColor = kind.outline;
    rec.SymSize = kind.size;
    rec.SymStyle = kind.style;
}

}  // namespace themes
