#pragma once
// Velm: the geodesy and grid-square class of libVelmGeo. Every argument is by reference, as the
// class is called late-bound with by-reference variants; a Boolean method returns true unless its
// own refusal applies, and an arithmetic fault raises the runtime error (vb::Error) instead, with
// what was written before the fault left in the arguments. Latitudes are "ido", longitudes "kei"
// or "keido"; X is the northing and Y the easting of the planar coordinates.
#include <QString>
#include <cstdint>

#include "geodesy/export.h"

namespace velmgeo {

class VELMGEO_API Velm {
public:
    using I2 = int16_t;

    // Ellipsoidal azimuth on the Bessel ellipsoid from point 1 to point 2 (longitude first).
    bool GetHoui1(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                  I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                  double& Houikaku);
    // Spherical azimuth and distance (sphere of 6 370 000 m).
    bool GetHoui(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                 I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                 double& Houikaku);
    bool GetLeng(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                 I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do, I2& ido2_hun, double& ido2_byo,
                 double& Leng);
    // The point reached on the sphere along Houikaku over Leng metres.
    bool GetKansoku(I2& kei1_do, I2& kei1_hun, double& kei1_byo, I2& ido1_do, I2& ido1_hun, double& ido1_byo,
                    double& Houikaku, double& Leng, I2& kei2_do, I2& kei2_hun, double& kei2_byo, I2& ido2_do,
                    I2& ido2_hun, double& ido2_byo);

    bool UtmToHei(double& Utm_X, double& Utm_Y, I2& Utm_Kei, I2& Hei_kei, double& Hei_X, double& Hei_Y);
    bool HeiToUtm(double& Hei_X, double& Hei_Y, I2& Hei_kei, double& Utm_X, double& Utm_Y, I2& Utm_Kei);
    bool IdoToUtm(double& D_X, double& D_Y, double& Utm_X, double& Utm_Y, I2& Utm_Kei);
    // Leaves the caller's Utm_X divided by 0.9996 and Utm_Y less 500000 divided by 0.9996.
    bool UtmToIdo(double& Utm_X, double& Utm_Y, I2& Utm_Kei, double& D_X, double& D_Y);
    bool IdotoHei(double& Dido, double& Dkeido, I2& Hei_kei, double& Hei_X, double& Hei_Y);
    bool HeitoIdo(double& Hei_X, double& Hei_Y, I2& Hei_kei, double& Dido, double& Dkeido);

    void ConvIdoD(I2& ido_do, I2& ido_min, double& ido_sec, I2& keido_do, I2& keido_min, double& keido_sec,
                  double& Dido, double& Dkeido);
    void ConvIdo(double& Dido, double& Dkeido, I2& ido_do, I2& ido_min, double& ido_sec, I2& keido_do,
                 I2& keido_min, double& keido_sec);

    bool Get3MeshCode(double& ido, double& keido, QString& mesh_cd1, QString& mesh_cd2, QString& mesh_cd3);
    bool GetMeshPos(QString& Mesh_NO, QString& OFF_SET, double& ido, double& keido);

    bool GetNPos(QString& NS, double& ido, QString& EW, double& keido, double& Keta, QString& Block, QString& Mesh,
                 QString& Zahyou);
    bool GetNConv(QString& Block, QString& Mesh, QString& Zahyou, QString& NS, double& ido, QString& EW,
                  double& keido);
};

}  // namespace velmgeo
