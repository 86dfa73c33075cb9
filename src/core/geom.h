#pragma once
// Geometry, distance and UTM helpers of the core module. Procedures that yield a point or several
// values leave them in VELMM1 (IsectX/IsectY, MeshLat/MeshLon, UtmNorth/UtmEast/UtmZone).
#include <QString>

struct AppContext;
struct VELMM1;

namespace core {

// Whether segment P1P2 crosses segment P3P4, decided by the parameters of the crossing on both
// segments (each in [0, 1], ends included); parallel and collinear segments never cross. IsectX,
// IsectY receive the point at parameter t on P1P2 (t := num when the lines are parallel). A crossing
// too far away to represent raises Overflow.
bool Line_Cross(VELMM1& m1, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);

// Bearing from point 1 to point 2 in degrees [0, 360), clockwise from +Y; identical points give 180.
double Azimuth(double x1, double y1, double x2, double y2);

// Distance in kilometres between two points in decimal degrees on the Bessel ellipsoid (Gauss
// mid-latitude formula; good to about 1e-4 relative up to a few hundred kilometres).
double Bessel_Dist(double lat1, double lon1, double lat2, double lon2);

double Plane_Dist(double x1, double y1, double x2, double y2);

// The closed ring of the third-level (1 km) standard grid square of an 8-digit code into
// MeshLat(1..5)/MeshLon(1..5): NW, NE, SE, SW, NW. Computed in 32-bit floating point like the
// grid-square tables it is matched against.
void Mesh_Rect(VELMM1& m1, const QString& code);

// Latitude and longitude to UTM through a new "VelmGeo.Velm" object per call. A False result shows
// "VelmGeo Err " and gives zeros; when the object cannot be created or the call fails, nothing is
// shown and UtmNorth/UtmEast/UtmZone keep their values.
void Ido_To_Utm(AppContext& cx, double lat, double lon);

}  // namespace core
