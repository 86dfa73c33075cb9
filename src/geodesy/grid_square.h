#pragma once
// The standard regional grid squares of Japanese statistics: first level 40′ × 1°, second level
// one eighth of that (5′ × 7′30″), third level one tenth of the second (30″ × 45″). This library
// writes and reads the second- and third-level digits longitude first.
#include <QString>
#include <optional>

#include "geodesy/export.h"

namespace velmgeo {

class VELMGEO_API GridSquare {
public:
    struct Codes {
        QString level1, level2, level3;
    };
    // The codes of the squares holding a point (degrees); none when the longitude is below 100.
    // A point on an edge, or within 1e-9° of it, belongs to the square to its north and east.
    static std::optional<Codes> encode(double lat, double lon);

    // One of the nine anchors of a third-level square: "UL", "CL", "LL", "UC", "CC", "LC", "UR",
    // "CR", "LR" (latitude position upper, centre, lower; longitude position left, centre, right).
    struct Offset {
        double lat, lon;  // degrees north and east of the square's south-west corner
    };
    static std::optional<Offset> anchor(const QString& name);

    struct LatLon {
        double lat, lon;
    };
    // The anchor point of an eight-character code; none for a code of another length or an
    // unknown anchor. A position that is not a number raises type mismatch.
    static std::optional<LatLon> decode(const QString& code, const QString& anchorName);
};

}  // namespace velmgeo
