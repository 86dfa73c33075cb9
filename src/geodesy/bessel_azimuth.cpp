#include "geodesy/bessel_azimuth.h"

#include <algorithm>
#include <cmath>

#include "geodesy/constants.h"
#include "geodesy/runtime.h"

namespace velmgeo {
namespace {

constexpr double f = 1.0 / Bessel1841::inverseFlattening;
thread_local int tRegion = 0;

double sq(double v) { return v * v; }

}  // namespace

int BesselGeodesicAzimuth::lastRegion() { return tRegion; }

double BesselGeodesicAzimuth::azimuth(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = lat1 * kRadPerDeg, phi2 = lat2 * kRadPerDeg;
    // The longitude difference taken the short way round; the computation runs eastward and a
    // westward pair is mirrored at the end.
    double Ldeg = std::fmod(lon2 - lon1, 360.0);
    if (Ldeg > 180.0) Ldeg -= 360.0;
    if (Ldeg <= -180.0) Ldeg += 360.0;
    const bool westward = Ldeg < 0.0;
    const double L = std::fabs(Ldeg) * kRadPerDeg;
    const double L1 = kRadPerDeg * 180.0 - L;  // L′ = π − L
    const double Sigma = phi1 + phi2, Delta = phi2 - phi1;

    // Sum and difference of the reduced latitudes, tan u = (1 − f) tan φ, in a form that stays
    // finite at the poles; both arctangents keep their quadrant.
    const double k = (2.0 - f) * f * std::sin(phi1) * std::sin(phi2);
    const double SigmaR = std::atan2((1.0 - f) * std::sin(Sigma), std::cos(Sigma) + k);
    const double DeltaR = std::atan2((1.0 - f) * std::sin(Delta), std::cos(Delta) - k);
    const double u1 = (SigmaR - DeltaR) / 2.0, u2 = (SigmaR + DeltaR) / 2.0;
    const double S2 = u1 + u2, D2 = u2 - u1;  // Σ″, Δ″
    const double xi = std::cos(S2 / 2.0), xi1 = std::sin(S2 / 2.0);
    const double eta = std::sin(D2 / 2.0), eta1 = std::cos(D2 / 2.0);
    const double su1 = std::sin(u1), cu1 = std::cos(u1), su2 = std::sin(u2), cu2 = std::cos(u2);

    const double x = std::cos(L) * cu1 * cu2 + su1 * su2;
    const bool near = x >= 0.0;  // the auxiliary-sphere distance is below a quarter circle

    double theta = 0.0;
    bool refine = true;
    double closedAzimuth = -1.0;  // set when the azimuth follows without refinement
    if (near) {
        tRegion = 1;
        theta = L * (1.0 + f * cu1 * cu2);
    } else if (x >= -std::cos(3.0 * kRadPerDeg * cu1)) {
        // Region 2: more than a quarter circle apart but more than about 3° from antipodal.
        tRegion = 2;
        theta = L1;
    } else {
        // Region 3: nearly antipodal points.
        tRegion = 3;
        const double R = f * kPi * sq(cu1) * (1.0 - f * (1.0 + f) * sq(su1) / 4.0 + 3.0 / 16.0 * f * f * sq(sq(su1)));
        const double d1 = L1 * cu1 - R;
        const double d2 = std::fabs(S2) + R;
        const double q = L1 / (f * kPi);
        const double f1 = f * (1.0 + f / 2.0) / 4.0;
        const double gamma0 = q + f1 * q - f1 * q * q * q;
        if (Sigma != 0.0) {
            const double A0 = std::atan(d1 / d2);
            const double B0 = std::asin(R / std::sqrt(d1 * d1 + d2 * d2));
            const double psi = A0 + B0;
            const double j = gamma0 / cu1;
            const double kk = std::fabs(S2) * (1.0 - f) / (f * kPi * cu1 * cu2) + 1.0 + f1;
            const double j1 = j / (1.0 + kk / std::cos(psi));
            const double psi1 = std::asin(j1);
            const double psi2 = std::asin(j1 * cu1 / cu2);
            theta = 2.0 * std::atan(std::sin(std::fabs(S2) / 2.0) * std::tan((psi1 + psi2) / 2.0) / std::cos(D2 / 2.0));
        } else if (d1 > 0.0) {
            // Symmetric about the equator but not antipodal enough to leave it: start from L′.
            theta = L1;
        } else {
            // Symmetric and antipodal beyond the equatorial path: the sine of the azimuth at the
            // equator follows from γ = q / (1 − D Γ), Γ = 1 − γ², by fixed-point iteration.
            refine = false;
            double gamma = gamma0, D = 0.0, G2 = 0.0;
            for (int i = 0; i < maxPasses; ++i) {
                G2 = 1.0 - gamma * gamma;
                D = f * (1.0 + f) / 4.0 - 3.0 / 16.0 * f * f * G2;
                const double next = q / (1.0 - D * G2);
                const bool settled = std::fabs(next - gamma) <= 1e-16;
                gamma = next;
                if (settled) break;
            }
            G2 = 1.0 - gamma * gamma;
            D = f * (1.0 + f) / 4.0 - 3.0 / 16.0 * f * f * G2;
            const double m = 1.0 - q / cu1;
            const double n = D * G2 / (1.0 - D * G2);
            const double w = std::max(0.0, m - n + m * n);  // 1 − sin α1
            closedAzimuth = kPi / 2.0 - 2.0 * std::asin(std::sqrt(w / 2.0));
        }
    }

    // One pass of the refinement for a given θ: E (the excess of θ over the longitude difference)
    // and G (its rate of change, which scales the Newton step).
    double E = 0.0, G = 0.0;
    auto pass = [&](double th) {
        const double ch = std::cos(th / 2.0), sh = std::sin(th / 2.0);
        double g, h;
        if (near) {
            g = std::sqrt(sq(eta) * sq(ch) + sq(xi) * sq(sh));
            h = std::sqrt(sq(eta1) * sq(ch) + sq(xi1) * sq(sh));
        } else {
            g = std::sqrt(sq(eta) * sq(sh) + sq(xi) * sq(ch));
            h = std::sqrt(sq(eta1) * sq(sh) + sq(xi1) * sq(ch));
        }
        const double sigma = 2.0 * std::atan2(g, h);
        const double J = 2.0 * g * h;
        const double K = h * h - g * g;
        const double gamma = rt::divide(std::sin(th) * cu1 * cu2, J);
        const double Gam = 1.0 - gamma * gamma;
        const double zeta = Gam * K - 2.0 * su1 * su2;
        const double D = f * (1.0 + f) / 4.0 - 3.0 / 16.0 * f * f * Gam;
        E = (1.0 - D * Gam) * f * gamma * (sigma + D * J * (zeta + D * K * (2.0 * zeta * zeta - Gam * Gam)));
        G = f * gamma * gamma * (1.0 - 2.0 * D * Gam) + f * zeta * (sigma / J) * (1.0 - D * Gam + f * gamma * gamma / 2.0);
    };

    double omega = 0.0;  // longitude difference on the auxiliary sphere
    if (refine) {
        // θ is the auxiliary longitude difference itself (near) or its supplement (far); the
        // difference exceeds L by E, so F vanishes at the solution.
        auto F = [&](double th) { return near ? (th - L) - E : (th - L1) + E; };
        // Newton steps kept inside a bracket of the root. For the far side F(0) = −L′ ≤ 0 and
        // F(L′) = E ≥ 0, so [0, L′] holds a root; a step that leaves the bracket is replaced by
        // bisection, which keeps nearly antipodal points, where the step is unreliable, converging.
        double lo = near ? L : 0.0;
        double hi = near ? kPi : L1;
        if (!near) theta = std::clamp(theta, lo, hi);
        pass(theta);
        double Fv = F(theta);
        bool bisect = false;
        for (int passes = 0; std::fabs(Fv) > 1e-15 && passes < maxPasses; ++passes) {
            if (Fv < 0.0) lo = std::max(lo, theta);
            else hi = std::min(hi, theta);
            double next = theta - Fv / (1.0 - G);
            if (!near && (bisect || !(next > lo && next < hi))) next = (lo + hi) / 2.0;
            if (next == theta) break;
            theta = next;
            if (!std::isfinite(theta)) vb::raise(vb::err::InvalidProcedureCall);
            const double previous = Fv;
            pass(theta);
            Fv = F(theta);
            bisect = std::fabs(Fv) > 0.5 * std::fabs(previous);  // Newton is not converging here
        }
        omega = near ? theta : kPi - theta;
    }

    double az;
    if (closedAzimuth >= 0.0) {
        az = closedAzimuth;
    } else {
        // Azimuth on the auxiliary sphere, its quadrant from the signs of its sine and cosine.
        az = std::atan2(cu2 * std::sin(omega), cu1 * su2 - su1 * cu2 * std::cos(omega));
    }
    double deg = rt::finite(az * kDegPerRad);
    if (westward) deg = 360.0 - deg;
    if (deg >= 360.0) deg -= 360.0;
    if (deg < 0.0) deg += 360.0;
    return deg;
}

}  // namespace velmgeo
