#pragma once
// What a map layer draws besides its single symbol: classes that colour its features instead of the
// symbol (ClassBreaksRenderer), and labels over its features, whatever colours them (LabelRenderer);
// a layer carries each in a place of its own. A layer holds them by shared reference, so a renderer
// changed after it was set on the layer changes the layer's look.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/map/symbol.h"

namespace gis {

class Renderer {
public:
    enum class Kind { Label, ClassBreaks };
    virtual ~Renderer() = default;
    virtual Kind kind() const = 0;
};

// Labels every feature with the text of one attribute field.
class LabelRenderer : public Renderer {
public:
    Kind kind() const override { return Kind::Label; }
    const QString& Field() const { return field_; }
    void setField(const QString& f) { field_ = f; }
    // A field holding each label's height in map units; "" for the symbol's own size.
    const QString& HeightField() const { return heightField_; }
    void setHeightField(const QString& f) { heightField_ = f; }
    bool DrawBackground() const { return drawBackground_; }
    void setDrawBackground(bool b) { drawBackground_ = b; }
    int SymbolCount() const { return 1; }
    // The one text symbol (index 0); raises SubscriptOutOfRange (9) for another index.
    TextSymbol& Symbol(int index = 0);
    const TextSymbol& Symbol(int index = 0) const;

private:
    QString field_;
    QString heightField_;
    bool drawBackground_ = true;
    TextSymbol symbol_;
};

// The colour of class k of a ramp from start to end over `breaks` breaks (breaks + 1 classes):
// each channel steps by (end - start) / breaks, rounded to a whole number with halves to the even
// neighbour; class k < breaks is start + k steps, each channel held in 0..255; the last class is the
// end colour itself. The gradation legend colours its chips by the same rule, so the map and the
// legend show one colour for each class.
ColorRef rampColor(ColorRef start, ColorRef end, int breaks, int k);

// Classes the features by a numeric field: BreakCount breaks give BreakCount + 1 classes; class 0
// holds the values below Break(0), class k the values from Break(k-1) up to below Break(k), the last
// class the values from Break(BreakCount-1) up, as the gradation legend words the classes.
class ClassBreaksRenderer : public Renderer {
public:
    Kind kind() const override { return Kind::ClassBreaks; }
    int SymbolType() const { return symbolType_; }
    void setSymbolType(int t);  // also sets the type of every class symbol
    const QString& Field() const { return field_; }
    void setField(const QString& f) { field_ = f; }
    int BreakCount() const { return static_cast<int>(breaks_.size()); }
    // Resizes the break and symbol lists, keeping what was there; raises InvalidPropertyValue (380)
    // for a negative count.
    void setBreakCount(int n);
    // k in 0..BreakCount-1, else SubscriptOutOfRange (9).
    double Break(int k) const;
    void setBreak(int k, double value);
    // k in 0..BreakCount, else SubscriptOutOfRange (9).
    gis::Symbol& Symbol(int k);
    const gis::Symbol& Symbol(int k) const;
    // Colours the class symbols from start to end by rampColor.
    void RampColors(ColorRef start, ColorRef end);
    // The class of a value (0..BreakCount).
    int classOf(double value) const;

private:
    int symbolType_ = FillSymbol;
    QString field_;
    std::vector<double> breaks_;
    std::vector<gis::Symbol> symbols_{gis::Symbol(FillSymbol)};
};

}  // namespace gis
