#pragma once
// Meridian arc length from the equator, by the series in e² to the eighth power of the
// Japanese survey formulas:
//   S(φ) = a (1 − e²) (A φ − B/2 sin 2φ + C/4 sin 4φ − D/6 sin 6φ + E/8 sin 8φ).
#include <cmath>

namespace velmgeo {

class MeridianArc {
public:
    MeridianArc(double a, double e2) : a_(a) {
        const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
        A_ = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8;
        B_ = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8;
        C_ = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8;
        D_ = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8;
        E_ = 315.0 / 16384.0 * e8;
        scale_ = a * (1.0 - e2);
    }

    // S(φ) for a latitude in radians.
    double operator()(double phi) const { return (*this)(phi, std::sin(phi), std::cos(phi)); }

    // S(φ) when sin φ and cos φ are at hand: the multiple angles come from the double-angle
    // identities instead of four more sines.
    double operator()(double phi, double s, double c) const {
        const double s2 = 2.0 * s * c, c2 = c * c - s * s;
        const double s4 = 2.0 * s2 * c2, c4 = c2 * c2 - s2 * s2;
        const double s6 = s4 * c2 + c4 * s2;
        const double s8 = 2.0 * s4 * c4;
        return scale_ * (A_ * phi - B_ / 2.0 * s2 + C_ / 4.0 * s4 - D_ / 6.0 * s6 + E_ / 8.0 * s8);
    }

    // a (1 − e²) A: the arc per radian of the series' first term.
    double firstTerm() const { return scale_ * A_; }
    double semiMajorAxis() const { return a_; }

private:
    double a_, scale_;
    double A_, B_, C_, D_, E_;
};

}  // namespace velmgeo
