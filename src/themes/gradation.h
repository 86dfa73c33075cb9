#pragma once
// Graduated colours: the computations behind the gradation panel. The panel's members read their
// controls, call these and put the results back: the classifiable fields of a theme's table, the
// class count rules, equal-step break values over a field's minimum and maximum, the class colours
// of a ramp, applying a gradation to the current theme (checked before anything is written), and
// the class-breaks renderer of the theme's layer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

struct AppContext;
struct ThemeRecord;
struct VELMM1;
namespace gis {
class MapLayer;
}
namespace vb {
class Io;
}

namespace themes {

// VELMCL: one colour (red in the low byte) split into its channels.
class VELMCL {
public:
    void setColor(int32_t color) { color_ = color; }
    int32_t Color() const { return color_; }
    uint8_t Red() const { return static_cast<uint8_t>(color_ & 255); }
    uint8_t Green() const { return static_cast<uint8_t>((color_ / 256) & 255); }
    uint8_t Blue() const { return static_cast<uint8_t>((color_ / 65536) & 255); }

private:
    int32_t color_ = 0;
};

inline constexpr int MaxClasses = 100;
inline constexpr auto TooFewClassesMessage = u"グラデーション階層は２以上必要です";

// The names of the double-precision fields (engine type 7) of a theme's table (core::themeTable), in
// field order. Raises the engine's error when the table cannot be opened.
QStringList gradationFields(vb::Io& io, const QString& dbfPath);

// ClassCount_Change: the count box's text after a change ("100" for a value above 100).
QString capClassCount(const QString& text);

// Grad_Expand's count: the box's value rounded to a whole number (halves to even). Below 2 the
// message is set and the box goes back to "2".
struct ClassCount {
    int count = 0;
    QString message;  // empty when the count serves
    bool ok() const { return message.isEmpty(); }
};
ClassCount expandCount(const QString& countText);

// The widths of the grid's two columns (twips) for a grid of the given width.
std::pair<int, int> gridColumnWidths(int gridWidth);

// The minimum and maximum of a field over every record of the theme's table. The table is the
// file of filePath with ".dbf" for its last four characters; the field is the first whose name
// equals fieldName without regard to case, else the table's first field. Null values are passed
// over; other values count by their leading number, as their text shows them (15 significant
// digits). Without any value the range stays (1e18, -1e18).
struct FieldRange {
    double minimum = 1e18;
    double maximum = -1e18;
    int64_t values = 0;  // the values that counted
};
FieldRange fieldRange(vb::Io& io, const QString& filePath, const QString& fieldName);

// Equal-step break texts for count classes (count >= 2): minimum + (i - 1) * step for i = 1..count,
// where step is (maximum - minimum) / (count - 1) rounded to a whole number (halves to even). The
// list ends early where the step or a product (i - 1) * step leaves the 32-bit range, and is empty
// without any value.
QStringList equalStepBreaks(const FieldRange& range, int count);

// Grid_DataSet: the break texts of rows 1..count of the grid for the theme's file and the field.
QStringList Grid_DataSet(vb::Io& io, const QString& filePath, const QString& fieldName, int count);

// The class colours of a ramp over `count` breaks: class k (0..count-1) steps from the top colour by
// k times (bottom - top) / count per channel (rounded, halves to even), each channel held within
// 0..255; element `count` is the bottom colour itself. They are the colours the map control's
// class-breaks renderer gives the same ramp (gis::rampColor), so the legend's chips are the colours
// of the map.
std::vector<int32_t> classColors(int32_t topColor, int32_t bottomColor, int count);

// What the panel holds when its apply button is pressed.
struct GradationInput {
    QString field;          // the field list's selected item
    int32_t topColor = 0;   // ClsCol(0)
    int32_t bottomColor = 0;  // ClsCol(1)
    QString countText;      // Text3
    QString ginPath;        // GRDPATH
    QStringList breaks;     // column 1 of the grid's rows 1..
    bool outline = true;    // OUTL: a polygon theme's classes drawn with their outline
};

// What the renderer is given: BreakValues, RampColorTop, RampColorBottom and the class count.
struct GradationRamp {
    QString field;
    int count = 0;
    std::vector<double> breakValues;  // elements 0..count
    int32_t topColor = 0;
    int32_t bottomColor = 0;
};

enum class ApplyResult {
    Applied,
    Nothing,       // the count is 0, or the view has no current theme: nothing happens
    BadCount,      // the count, rounded, is outside 1..100
    RowsMismatch,  // the grid's break rows are not as many as the count
};
struct ApplyOutcome {
    ApplyResult result = ApplyResult::Nothing;
    QString message;  // for BadCount and RowsMismatch
    GradationRamp ramp;
};

// Grad_Apply on the view's current theme, from what the panel holds: the count and the rows are
// checked first, and a refused gradation writes nothing. Applied: GradField, TopColor,
// BottomColor, GradCount, GradFile and GradOn := 1 in the record, with GradClassesKnown and the
// outline; the classes of the theme's slot in ClassBreakTable get the break values and the class
// colours, and the class after the last the bottom colour.
ApplyOutcome Grad_Apply(VELMM1& m1, int16_t v, const GradationInput& in);

// Class_black: gives the theme's layer a class-breaks renderer: the layer's symbol type, the field,
// the break count and breaks, the ramp's colours; a polygon theme drawn without outline (outline
// false) gets class symbols without outline. The caller refreshes the map.
void Class_black(gis::MapLayer& layer, const ThemeRecord& rec, bool outline, const GradationRamp& ramp);

// Whether the theme of slot `slot` of view v is drawn in classes: its gradation is on (GradOn 1) and
// its classes are had. They are those the gradation panel applied in this run; else, for a theme
// whose gradation came from a project, those of its break file (GradFile) when the file holds its
// GradCount breaks, else the equal steps that 展開 gives for GradCount classes over its field
// GradField (a double field of its table). Classes had from the files stand in ClassBreakTable from
// then on, as applied ones (GradClassesKnown). A theme whose classes cannot be had (its field or table
// gone, no values) is drawn in its symbol, and its sheet says so.
bool Grad_Known(AppContext& cx, int16_t v, int slot);

// The theme's layer in its classes when Grad_Known: their class-breaks renderer, in the ramp of its
// record's colours, which the legend's chips (ClassBreakTable) take too. The one step that gives a
// layer its classes, whatever built it (the panel's apply, its scale range, the theme shown again, a
// rewrite, a shape digitised, a project opened). True when it did.
bool Grad_Restore(AppContext& cx, int16_t v, int slot, gis::MapLayer& layer);

}  // namespace themes
