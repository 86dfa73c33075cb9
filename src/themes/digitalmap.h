#pragma once
// Default names and symbols of the layer kinds of the 1:2500 digital map ("数値地図"). A
// digital-map load names its shapefiles "DGM", the view number in two digits, "_" and the kind
// code in two digits; the kind code picks a readable name and a symbol.
#include <QString>
#include <cstdint>

struct VELMM1;

namespace themes {

struct DigitalMapKind {
    int16_t code;
    const char16_t* name;  // "" for a code outside the table
    int32_t fill;          // SymColor (red in the low byte)
    int32_t outline;       // OutColor
    int16_t size;          // SymSize
    int16_t style;         // SymStyle
};

// The row of the kind code; the default row (empty name, black, size 0, style 0) for any other code.
const DigitalMapKind& DigitalMapStyle(int code);

// SMLOAD_SHP_CHG: gives the theme in the slot the name and symbol of the kind code that follows the
// first "_" of its name (its leading number; 0 without "_"): the kind's name followed by the 4th
// and 5th characters of the old name (the view's two digits), and the kind's colours, size and
// style. A name that would be empty keeps the old name; a name another theme of the view carries
// gets the next free number. A code beyond the 16-bit range raises Overflow (6) and changes nothing.
void SMLOAD_SHP_CHG(VELMM1& m1, int16_t v, int16_t slot);

}  // namespace themes
