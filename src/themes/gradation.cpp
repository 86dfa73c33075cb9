#include "themes/gradation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "core/appcontext.h"
#include "core/themefiles.h"
#include "core/velmm1.h"
#include "platform/dbf/dao.h"
#include "platform/map/layers.h"
#include "platform/map/maplayer.h"
#include "platform/map/renderers.h"
#include "platform/vb/error.h"
#include "platform/vb/text.h"
#include "themes/ginfile.h"

namespace themes {
namespace {

// The runtime's rounding to a whole number, halves to the even neighbour (the default rounding
// mode).
double roundHalfEven(double x) { return std::nearbyint(x); }

// CLng without the error: empty when the value does not fit 32 bits.
std::optional<int32_t> toLong(double x) {
    const double r = roundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// A number as its text shows it: 15 significant digits.
double asShown(double x) { return vb::Val(vb::numToText(x)); }

}  // namespace

QStringList gradationFields(vb::Io& io, const QString& dbfPath) {
    auto rs = dbf::openTable(io, dbfPath);
    QStringList names;
    const int n = rs->Fields().Count();
    for (int i = 0; i < n; ++i)
        if (rs->Fields(i).Type() == dbf::dbDouble) names << rs->Fields(i).Name();
    rs->Close();
    return names;
}

QString capClassCount(const QString& text) { return vb::Val(text) > MaxClasses ? QStringLiteral("100") : text; }

ClassCount expandCount(const QString& countText) {
    const double n = roundHalfEven(vb::Val(countText));
    if (n < 2) return ClassCount{2, QString::fromUtf16(TooFewClassesMessage)};
    return ClassCount{static_cast<int>(std::min<double>(n, MaxClasses)), {}};
}

std::pair<int, int> gridColumnWidths(int gridWidth) {
    const int first = static_cast<int>(roundHalfEven((gridWidth - 255) * 0.2));
    return {first, gridWidth - first - 420};
}

FieldRange fieldRange(vb::Io& io, const QString& filePath, const QString& fieldName) {
    // The table's name is the file's name without its last four characters (".shp").
    const qsizetype slash = filePath.lastIndexOf(u'/');
    const QString file = slash < 0 ? QString() : filePath.mid(slash + 1);
    const QString table = file.chopped(std::min<qsizetype>(4, file.size()));
    auto db = dbf::DBEngine::OpenDatabase(io, folderOf(filePath));
    auto rs = db->OpenRecordset(table, dbf::dbOpenSnapshot);

    int field = std::max(rs->Fields().indexOf(fieldName), 0);
    if (rs->Fields().Count() == 0) field = -1;
    FieldRange r;
    if (field >= 0) {
        const bool numeric = rs->Fields(field).Type() == dbf::dbDouble;
        // Rounding to the shown digits keeps the order of values, so the extremes are rounded once
        // at the end instead of every value on the way.
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (; !rs->Eof(); rs->MoveNext()) {
            const QVariant value = rs->Fields(field).Value();
            if (!value.isValid()) continue;
            double x;
            if (numeric) {
                x = value.toDouble();
            } else {
                const QString text = value.toString();
                if (text.isEmpty()) continue;
                x = vb::Val(text);
            }
            if (!std::isfinite(x)) continue;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            ++r.values;
        }
        if (r.values > 0) {
            r.minimum = asShown(lo);
            r.maximum = asShown(hi);
        }
    }
    rs->Close();
    db->Close();
    return r;
}

QStringList equalStepBreaks(const FieldRange& range, int count) {
    QStringList out;
    if (count < 2) return out;
    const std::optional<int32_t> step = toLong((range.maximum - range.minimum) / (count - 1));
    if (!step) return out;
    for (int i = 1; i <= count; ++i) {
        const int64_t product = int64_t(i - 1) * *step;
        if (product < INT32_MIN || product > INT32_MAX) break;
        out << vb::numToText(range.minimum + static_cast<double>(product));
    }
    return out;
}

QStringList Grid_DataSet(vb::Io& io, const QString& filePath, const QString& fieldName, int count) {
    return equalStepBreaks(fieldRange(io, filePath, fieldName), count);
}

std::vector<int32_t> classColors(int32_t topColor, int32_t bottomColor, int count) {
    std::vector<int32_t> colors;
    colors.reserve(static_cast<size_t>(std::max(count, 0)) + 1);
    for (int k = 0; k <= count; ++k)
        colors.push_back(static_cast<int32_t>(gis::rampColor(static_cast<gis::ColorRef>(topColor),
                                                             static_cast<gis::ColorRef>(bottomColor), count, k)));
    return colors;
}

ApplyOutcome Grad_Apply(VELMM1& m1, int16_t v, const GradationInput& in) {
    ApplyOutcome out;
    const double n = vb::Val(in.countText);
    const int16_t c = m1.CurTheme(v);
    if (n == 0 || c < 1 || c > m1.ThemeCount(v)) return out;

    // Everything is checked before the record changes, so a refused gradation leaves the theme
    // as it was. One break (a break file of one item) is enough: it gives two classes, below it
    // and from it on.
    const double rounded = roundHalfEven(n);
    if (rounded < 1) {
        out.result = ApplyResult::BadCount;
        out.message = QStringLiteral("グラデーション階層は１以上にしてください");
        return out;
    }
    if (rounded > MaxClasses) {
        out.result = ApplyResult::BadCount;
        out.message = QStringLiteral("グラデーション階層は１００以下にしてください");
        return out;
    }
    const int count = static_cast<int>(rounded);
    const int rows = static_cast<int>(in.breaks.size());
    if (rows != count) {
        out.result = ApplyResult::RowsMismatch;
        out.message = QStringLiteral("グラデーション階層と設定値の数が合いません。展開し直してください");
        return out;
    }

    const int slot = c - 1;
    ThemeRecord& rec = m1.ThemeTable(slot, v);
    rec.GradField = in.field;
    rec.TopColor = in.topColor;
    rec.BottomColor = in.bottomColor;
    rec.GradCount = static_cast<int16_t>(count);
    rec.GradFile = in.ginPath;
    rec.GradOn = 1;
    rec.GradClassesKnown = true;
    rec.GradOutline = in.outline;

    GradationRamp& ramp = out.ramp;
    ramp.field = in.field;
    ramp.count = count;
    ramp.breakValues.assign(static_cast<size_t>(count) + 1, 0.0);
    ramp.topColor = in.topColor;
    ramp.bottomColor = in.bottomColor;
    // The channel step divides by the class count the renderer is given (the count box's value
    // rounded), so a count typed with a fraction still gives the map's colours.
    const std::vector<int32_t> colors = classColors(in.topColor, in.bottomColor, count);
    for (int k = 0; k < rows; ++k) {
        const double value = vb::Val(in.breaks[k]);
        ramp.breakValues[static_cast<size_t>(k)] = value;
        ClassBreakRecord& entry = m1.ClassBreakTable(slot, v, k);
        entry.BreakValue = value;
        entry.BreakColor = colors[static_cast<size_t>(k)];
    }
    m1.ClassBreakTable(slot, v, rows).BreakColor = colors.back();
    out.result = ApplyResult::Applied;
    return out;
}

void Class_black(gis::MapLayer& layer, const ThemeRecord& rec, bool outline, const GradationRamp& ramp) {
    auto renderer = std::make_shared<gis::ClassBreaksRenderer>();
    renderer->setSymbolType(layer.Symbol().SymbolType());
    renderer->setField(ramp.field);
    renderer->setBreakCount(ramp.count);
    if (rec.ShapeKind == 2 && !outline)
        for (int k = 0; k <= ramp.count; ++k) renderer->Symbol(k).setOutline(false);
    for (int k = 0; k < ramp.count && k < static_cast<int>(ramp.breakValues.size()); ++k)
        renderer->setBreak(k, ramp.breakValues[static_cast<size_t>(k)]);
    renderer->RampColors(static_cast<gis::ColorRef>(ramp.topColor), static_cast<gis::ColorRef>(ramp.bottomColor));
    layer.setRenderer(renderer);
}

namespace {

// The break values of a theme whose classes were not applied in this run, from its break file or
// its field; empty when neither gives GradCount of them.
std::vector<double> storedBreaks(AppContext& cx, const ThemeRecord& rec) {
    std::vector<double> values;
    auto take = [&](const QStringList& texts) {
        if (texts.size() != rec.GradCount) return false;
        for (const QString& t : texts) values.push_back(vb::Val(t));
        return true;
    };
    if (!rec.GradFile.isEmpty()) {
        try {
            const GinContents gin = Gin_Read(cx.io, rec.GradFile);
            if (gin.count == rec.GradCount && take(gin.items)) return values;
        } catch (const vb::Error&) {
            // A break file that is gone or broken: the classes are expanded from the field.
        }
    }
    if (rec.GradCount < 2) return values;  // 展開 gives no fewer than 2 classes
    try {
        const QStringList fields = gradationFields(cx.io, core::themeTable(cx.programFolder, rec));
        if (!fields.contains(rec.GradField, Qt::CaseInsensitive)) return values;
        take(Grid_DataSet(cx.io, core::themeShapefile(cx.programFolder, rec), rec.GradField, rec.GradCount));
    } catch (const vb::Error&) {
        // A table that cannot be read gives no classes.
    }
    return values;
}

}  // namespace

bool Grad_Known(AppContext& cx, int16_t v, int slot) {
    VELMM1& m1 = cx.m1;
    ThemeRecord& rec = m1.ThemeTable(slot, v);
    if (rec.GradOn != 1 || rec.GradCount < 1 || rec.GradCount > MaxClasses) return false;
    if (rec.GradClassesKnown) return true;
    const std::vector<double> values = storedBreaks(cx, rec);
    if (values.empty()) return false;
    for (int k = 0; k < rec.GradCount; ++k) m1.ClassBreakTable(slot, v, k).BreakValue = values[static_cast<size_t>(k)];
    rec.GradClassesKnown = true;
    return true;
}

bool Grad_Restore(AppContext& cx, int16_t v, int slot, gis::MapLayer& layer) {
    if (!Grad_Known(cx, v, slot)) return false;
    VELMM1& m1 = cx.m1;
    const ThemeRecord& rec = m1.ThemeTable(slot, v);
    GradationRamp ramp;
    ramp.field = rec.GradField;
    ramp.count = rec.GradCount;
    ramp.topColor = rec.TopColor;
    ramp.bottomColor = rec.BottomColor;
    ramp.breakValues.assign(static_cast<size_t>(ramp.count) + 1, 0.0);
    const std::vector<int32_t> colors = classColors(rec.TopColor, rec.BottomColor, ramp.count);
    for (int k = 0; k <= ramp.count; ++k) {
        ClassBreakRecord& entry = m1.ClassBreakTable(slot, v, k);
        if (k < ramp.count) ramp.breakValues[static_cast<size_t>(k)] = entry.BreakValue;
        entry.BreakColor = colors[static_cast<size_t>(k)];
    }
    Class_black(layer, rec, rec.GradOutline, ramp);
    return true;
}

}  // namespace themes
