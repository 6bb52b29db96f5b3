/*
 * Converts points between grid and geographic coordinates by series expansions and moves them
 * between two datums with shifts from a grid file. The ellipsoids and zones are module-wide
 * records that start at zero, so INIT_RECORDS or INIT_VARS must run before they are used; HR2BL,
 * for one, divides by the zone's scale. GK2UTM and UTM2GK also need the grid data that INIT_VARS
 * loads into NTV2_METHODS.
 */
#include "kootrans.h"

#include <cmath>

#include "foundation/base/caterror.h"
#include "ntv2_methods.h"

namespace KOOTRANS {

ELLIPSOID bessel, grs80;
ZONE gk3, gk4, gk5, utm32, utm33;

namespace {

constexpr double kRho = 57.29577951308232;

}  // namespace

void INIT(ELLIPSOID& e, int32_t& status) {
    status = 0;
    if (e.a == 0.0 || e.f == 0.0) {
        status = 1;
        return;
    }
    e.b = (1.0 - e.f) * e.a;
    e.c = e.a * e.a / e.b;
    e.e2 = 1.0 - e.b / e.c;
    e.es2 = e.c / e.b - 1.0;
    // The local e2 is the second eccentricity squared (es2), not the field e.e2; the series below
    // stop at its fifth power.
    const double e2 = e.es2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2;
    e.alpha = 1.0 - 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 - 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 -
              43659.0 / 65536.0 * e10;
    e.beta = -3.0 / 8.0 * e2 + 15.0 / 32.0 * e4 - 525.0 / 1024.0 * e6 + 2205.0 / 4096.0 * e8 -
             72765.0 / 131072.0 * e10;
    e.gamma = 15.0 / 256.0 * e4 - 105.0 / 1024.0 * e6 + 2205.0 / 16384.0 * e8 - 10395.0 / 65536.0 * e10;
    e.delta = -35.0 / 3072.0 * e6 + 315.0 / 12288.0 * e8 - 31185.0 / 786432.0 * e10;
    e.epsilon = 315.0 / 131072.0 * e8 - 3465.0 / 524288.0 * e10;
    e.zeta = -693.0 / 1310720.0 * e10;
}

// At the pole (phi = pi / 2) the sine terms vanish and the arc is c * alpha * pi / 2.
double meridianArc(const ELLIPSOID& e, double phi) {
    return e.c * (e.alpha * phi + e.beta * std::sin(2.0 * phi) + e.gamma * std::sin(4.0 * phi) +
                  e.delta * std::sin(6.0 * phi) + e.epsilon * std::sin(8.0 * phi) + e.zeta * std::sin(10.0 * phi));
}

void INIT_RECORDS(int32_t& status) {
    status = 0;
    grs80 = ELLIPSOID{};
    grs80.a = 6378137.0;
    grs80.f = 1.0 / 298.257222101;
    bessel = ELLIPSOID{};
    bessel.a = 6377397.155;
    bessel.f = 1.0 / 299.15281285;
    INIT(grs80, status);
    if (status == 0) INIT(bessel, status);
    if (status != 0) {
        CATERR("init_vars");
        return;
    }
    // Central meridians are w * z + o: 3 * 3 + 0 = 9 degrees for gk3, 6 * 32 - 183 = 9 for utm32.
    gk3 = ZONE{3.0, 3.0, 500000.0, 0.0, 1.0};
    gk4 = ZONE{3.0, 4.0, 500000.0, 0.0, 1.0};
    gk5 = ZONE{3.0, 5.0, 500000.0, 0.0, 1.0};
    utm32 = ZONE{6.0, 32.0, 500000.0, -183.0, 0.9996};
    utm33 = ZONE{6.0, 33.0, 500000.0, -183.0, 0.9996};
}

void INIT_VARS(std::string_view gridFile, int32_t& status) {
    INIT_RECORDS(status);
    if (status != 0) return;
    NTV2_METHODS::READ_GSB_HDR(gridFile, status);
    if (status == 0) NTV2_METHODS::READ_DATA(status);
    if (status != 0) CATERR("init_vars");
}

// The prefix comes off by the zone passed in, not by the digits of r: for utm32 both 32500000 and
// 2500000 become 500000. A value up to 1000000 is taken as having no prefix.
void HR2BL(double h, double r, const ELLIPSOID& e, const ZONE& z, double& b, double& l) {
    // 1. The zone prefix.
    if (r > 10000000.0)
        r -= z.z * 1000000.0;
    else if (r > 1000000.0)
        r -= (z.z >= 30.0 ? z.z - 30.0 : z.z) * 1000000.0;
    // 2.
    const double x = h / z.k0;
    const double y = (r - z.fe) / z.k0;
    // 3. The footpoint latitude; a bounded number of passes, whatever the
    // input.
    double phi = x / e.a;
    // Newton steps: d is the arc still missing in metres and m the meridian's radius of curvature
    // at phi, so d / m is the correction in radians. It is applied before the test, so the last
    // small d counts too.
    for (int pass = 0; pass < 100; ++pass) {
        const double d = x - meridianArc(e, phi);
        const double cs = std::cos(phi);
        const double v2 = 1.0 + e.es2 * cs * cs;
        const double m = e.c / (v2 * std::sqrt(v2));
        phi += d / m;
        if (std::fabs(d) <= 1e-7) break;
    }
    // 4.
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double cs = std::cos(phi);
    const double n2 = e.es2 * cs * cs, n4 = n2 * n2;
    const double v = std::sqrt(1.0 + n2);
    const double nn = e.c / v;
    const double m = e.c / (v * v * v);
    // The series of steps 5 and 6 are nested in powers of q. On the central meridian y and q are
    // 0, which leaves b at the footpoint latitude and l at w * z + o.
    const double q = (y / nn) * (y / nn);
    // 5.
    const double inner = 1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6;
    const double mid = 61.0 + 90.0 * t2 + 46.0 * n2 + 45.0 * t4 - 252.0 * n2 * t2 - (q / 56.0) * inner;
    const double outer = 5.0 + 3.0 * t2 + n2 - 4.0 * n4 - 9.0 * n2 * t2 - (q / 30.0) * mid;
    b = (phi - (t * nn * q / (2.0 * m)) * (1.0 - (q / 12.0) * outer)) * kRho;
    // 6.
    const double linner = 61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6;
    const double lmid = 5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * n2 + 8.0 * n2 * t2 - (q / 42.0) * linner;
    const double louter = 1.0 + 2.0 * t2 + n2 - (q / 20.0) * lmid;
    l = z.w * z.z + z.o + kRho * (y / nn) / cs * (1.0 - (q / 6.0) * louter);
}

void BL2HR(double b, double l, const ELLIPSOID& e, const ZONE& z, double& h, double& r) {
    const double phi = b / kRho;
    const double dl = (l - z.w * z.z - z.o) / kRho;
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double n2 = e.es2 * cs * cs, n4 = n2 * n2;
    const double v = std::sqrt(1.0 + n2);
    const double nn = e.c / v;
    const double p = dl * dl * cs * cs;
    const double hinner = 1385.0 - 3111.0 * t2 + 543.0 * t4 - t6;
    const double hmid = 61.0 - 58.0 * t2 + t4 + 270.0 * n2 - 330.0 * n2 * t2 + (p / 56.0) * hinner;
    const double houter = 5.0 - t2 + 9.0 * n2 + 4.0 * n4 + (p / 30.0) * hmid;
    h = z.k0 * (meridianArc(e, phi) + (nn * sn * cs * dl * dl / 2.0) * (1.0 + (p / 12.0) * houter));
    const double rinner = 61.0 - 479.0 * t2 + 179.0 * t4 - t6;
    const double rmid = 5.0 - 18.0 * t2 + t4 + 14.0 * n2 - 58.0 * n2 * t2 + (p / 42.0) * rinner;
    const double router = 1.0 - t2 + n2 + (p / 20.0) * rmid;
    r = z.fe + z.k0 * nn * dl * cs * (1.0 + (p / 6.0) * router);
    // Puts back a prefix that HR2BL can take off: 500000 becomes 3500000 for gk3 and 2500000 for
    // utm32.
    if (r < 1000000.0) {
        if (z.z < 10.0)
            r += z.z * 1000000.0;
        else if (z.z > 30.0)
            r += (z.z - 30.0) * 1000000.0;
    }
}

void GK2UTM(double& b, double& l, int32_t& status) {
    int32_t cls = 6;
    const int32_t grid = NTV2_METHODS::FIND_REC(b, l, cls);
    status = cls;
    if (grid == 0) {
        status = 6;
        CATERR("init_vars");
        return;
    }
    // Outside every grid there is no shift to apply: the point keeps its
    // coordinates and the caller learns it.
    if (cls == 6) {
        status = kOutsideGrid;
        return;
    }
    // Both shifts are read at the unshifted point, so b and l may change only after the second
    // one.
    const NTV2_METHODS::CellPosition p = NTV2_METHODS::cellPosition(grid, cls, b, l);
    const double dlon = NTV2_METHODS::CALC_ONESHIFT(grid, cls, p, 1);
    const double dlat = NTV2_METHODS::CALC_ONESHIFT(grid, cls, p, 2);
    l -= dlon;
    b += dlat;
    status = 0;
}

void UTM2GK(double& b, double& l, int32_t& status) {
    const double bt = b, lt = l;
    double be = b, le = l;
    for (int32_t i = 1;; ++i) {
        int32_t cls = 6;
        const int32_t grid = NTV2_METHODS::FIND_REC(bt, lt, cls);
        status = cls;
        if (grid == 0) {
            status = 1;
            return;
        }
        if (cls == 6) {
            status = kOutsideGrid;
            return;
        }
        // The grid was chosen by the given point, but the shift is taken at the moving estimate
        // be, le.
        const NTV2_METHODS::CellPosition p = NTV2_METHODS::cellPosition(grid, cls, be, le);
        const double dlon = NTV2_METHODS::CALC_ONESHIFT(grid, cls, p, 1);
        const double dlat = NTV2_METHODS::CALC_ONESHIFT(grid, cls, p, 2);
        const double rb = be + dlat - bt;
        const double rl = le - dlon - lt;
        // From 8 degrees upwards neighbouring doubles lie more than 1e-15 apart, so there the test
        // asks for a residual of exactly 0. Passing it in the first pass means that the shift does
        // not move the point.
        if (std::fabs(rb) < 1e-15 && std::fabs(rl) < 1e-15) {
            if (i > 1) {
                b = be, l = le;
                status = 0;
            } else {
                status = 1;
            }
            return;
        }
        // This sets be to bt - dlat and le to lt + dlon, with the shifts of the old estimate.
        be -= rb;
        le -= rl;
        // An estimate that still changes in its last digit after 50 passes is accepted with status
        // 0, like a converged one.
        if (i + 1 > 50) {
            b = be, l = le;
            status = 0;
            return;
        }
    }
}

void DEL_VARS(int32_t& status) {
    status = 0;
}

}  // namespace KOOTRANS
