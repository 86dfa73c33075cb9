#pragma once
// How a layer, a class or a drawn shape looks: plain values the renderer reads.
// Colours are 32-bit RGB values with red in the low byte (255 red, &HFFFF yellow, &HFF0000 blue).
#include <QColor>
#include <QFont>
#include <cstdint>

namespace gis {

using ColorRef = uint32_t;

inline constexpr ColorRef rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor toQColor(ColorRef c);
ColorRef fromQColor(const QColor& c);

namespace color {
inline constexpr ColorRef Black = 0x000000;
inline constexpr ColorRef White = 0xFFFFFF;
inline constexpr ColorRef Red = 0x0000FF;
inline constexpr ColorRef Green = 0x00FF00;
inline constexpr ColorRef Blue = 0xFF0000;
inline constexpr ColorRef Yellow = 0x00FFFF;
inline constexpr ColorRef Gray = 0x808080;
}  // namespace color

enum SymbolType { PointSymbol = 0, LineSymbol = 1, FillSymbol = 2 };

// Style codes, meaning per symbol type.
enum MarkerStyle { MarkerCircle = 0, MarkerSquare = 1, MarkerTriangle = 2, MarkerCross = 3,
                   MarkerTrueType = 4 };
enum LineStyle { LineSolid = 0, LineDash = 1, LineDot = 2, LineDashDot = 3, LineDashDotDot = 4 };
enum FillStyle { FillSolid = 0, FillTransparent = 1, FillHorizontal = 2, FillVertical = 3,
                 FillUpwardDiagonal = 4, FillDownwardDiagonal = 5, FillCross = 6,
                 FillDiagonalCross = 7, FillLightGray = 8, FillGray = 9, FillDarkGray = 10 };

class Symbol {
public:
    Symbol() = default;
    explicit Symbol(int symbolType) : symbolType_(symbolType) {}

    int SymbolType() const { return symbolType_; }
    void setSymbolType(int t) { symbolType_ = t; }
    int Style() const { return style_; }
    void setStyle(int s) { style_ = s; }
    ColorRef Color() const { return color_; }
    void setColor(ColorRef c) { color_ = c; }
    // Marker size in points, line width in pixels; outline width of fills.
    int Size() const { return size_; }
    void setSize(int s) { size_ = s; }
    bool Outline() const { return outline_; }
    void setOutline(bool o) { outline_ = o; }
    ColorRef OutlineColor() const { return outlineColor_; }
    void setOutlineColor(ColorRef c) { outlineColor_ = c; }
    // TrueType markers (Style 4): the font and the character drawn.
    const QFont& Font() const { return font_; }
    QFont& Font() { return font_; }
    void setFont(const QFont& f) { font_ = f; }
    int CharacterIndex() const { return characterIndex_; }
    void setCharacterIndex(int c) { characterIndex_ = c; }
    // Degrees, counter-clockwise; markers only.
    double Rotation() const { return rotation_; }
    void setRotation(double r) { rotation_ = r; }

    bool operator==(const Symbol&) const = default;

private:
    int symbolType_ = FillSymbol;
    int style_ = 0;
    ColorRef color_ = color::Gray;
    int size_ = 1;
    bool outline_ = true;
    ColorRef outlineColor_ = color::Black;
    QFont font_;
    int characterIndex_ = 33;
    double rotation_ = 0;
};

// Pixels across a marker of the symbol on a surface of dpi dots per inch (its Size is in points);
// at least one.
double markerPixels(const Symbol& s, double dpi);

// Text drawn on the map: font, colour and a height in map units (0: the font's own point size).
class TextSymbol {
public:
    const QFont& Font() const { return font_; }
    QFont& Font() { return font_; }
    void setFont(const QFont& f) { font_ = f; }
    ColorRef Color() const { return color_; }
    void setColor(ColorRef c) { color_ = c; }
    double Height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    // 0 left, 1 right, 2 centre (of the text about its point).
    int HorizontalAlignment() const { return hAlign_; }
    void setHorizontalAlignment(int a) { hAlign_ = a; }
    // 0 top, 1 bottom, 2 centre, 3 baseline.
    int VerticalAlignment() const { return vAlign_; }
    void setVerticalAlignment(int a) { vAlign_ = a; }
    double Rotation() const { return rotation_; }
    void setRotation(double r) { rotation_ = r; }
    bool operator==(const TextSymbol&) const = default;

private:
    QFont font_;
    ColorRef color_ = color::Black;
    double height_ = 0;
    int hAlign_ = 2;
    int vAlign_ = 2;
    double rotation_ = 0;
};

}  // namespace gis
