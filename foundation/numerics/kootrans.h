// Datum transformation between the Gauss-Krueger zones 3, 4 and 5 on the
// Bessel ellipsoid and the UTM zones 32 and 33 on the GRS80 ellipsoid. A
// point goes from grid to geographic coordinates on its ellipsoid (HR2BL),
// is moved to the other datum by the NTv2 grid shift (GK2UTM, UTM2GK;
// ntv2_methods.h) and goes back to grid coordinates on the other ellipsoid
// (BL2HR). Both programs compile this module.
//
// Coordinates: latitude B and longitude L in decimal degrees (north, east);
// northing H in metres from the equator; easting R in metres with the false
// easting and, where present, the zone prefix in the millions (zone x 1e6
// for Gauss-Krueger, (zone - 30) x 1e6 for UTM).
#pragma once

#include <cstdint>
#include <string_view>

namespace KOOTRANS {

// Semi-major axis a and flattening f are given; INIT derives the rest.
struct ELLIPSOID {
    double a = 0.0, f = 0.0, b = 0.0, c = 0.0, e2 = 0.0, es2 = 0.0;
    double alpha = 0.0, beta = 0.0, gamma = 0.0, delta = 0.0, epsilon = 0.0, zeta = 0.0;
};

// Zone width w (degrees), zone number z, false easting, meridian offset o
// (degrees) and scale factor; the central meridian is w * z + o.
struct ZONE {
    double w = 0.0, z = 0.0, fe = 0.0, o = 0.0, k0 = 0.0;
};

// The module-wide records, filled by INIT_VARS (or INIT_RECORDS).
extern ELLIPSOID bessel, grs80;
extern ZONE gk3, gk4, gk5, utm32, utm33;

// Fills the ellipsoids and zones and loads the grid file; status 0 or the
// failing step's status with "init_vars" on the traceback.
void INIT_VARS(std::string_view gridFile, int32_t& status);
// Fills the ellipsoids and zones only (a transformation between zones of
// one datum needs no grid).
void INIT_RECORDS(int32_t& status);
// Derives b, c, e2, e'2 and the meridian-arc coefficients; status 1 when a
// or f is 0.
void INIT(ELLIPSOID& e, int32_t& status);
// Meridian arc from the equator to latitude phi (radians).
double meridianArc(const ELLIPSOID& e, double phi);

// Grid to geographic coordinates.
void HR2BL(double h, double r, const ELLIPSOID& e, const ZONE& z, double& b, double& l);
// Geographic to grid coordinates.
void BL2HR(double b, double l, const ELLIPSOID& e, const ZONE& z, double& h, double& r);

// The status of GK2UTM and UTM2GK for a point outside every grid of a
// loaded grid file: B, L keep their values (no traceback; the caller
// counts and reports such points).
constexpr int32_t kOutsideGrid = 2;

// Shifts B, L from the Gauss-Krueger datum to the UTM datum. Status 0,
// kOutsideGrid for a point outside every grid (unchanged), 6 with
// "init_vars" when no grid was ever selected.
void GK2UTM(double& b, double& l, int32_t& status);
// The inverse shift by fixed-point iteration (at most 50 passes). Status 1
// with B, L unchanged when no grid was ever selected or the shift at the
// point is zero, kOutsideGrid (unchanged) outside every grid.
void UTM2GK(double& b, double& l, int32_t& status);
// Releases nothing; status 0.
void DEL_VARS(int32_t& status);

}  // namespace KOOTRANS
