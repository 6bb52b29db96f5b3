#include "liangbarsky_mod.h"

#include <algorithm>
#include <cmath>

namespace LIANGBARSKY_MOD {

namespace {
double snapZero(double v) {
    return std::fabs(v) < 1e-8 ? 0.0 : v;
}
}  // namespace

void LIANGBARSKYCLIPPER(double xmin, double ymin, double xmax, double ymax, double& x1, double& y1,
                        double& x2, double& y2, int32_t& code) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // For each border: p < 0 where the segment enters across it, p > 0 where
    // it leaves; q is the distance of the start point inside that border.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // Parallel to this border: outside its range means not visible.
            if (q[i] < 0.0) {
                code = 3;
                return;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (!(t0 < t1)) {
        code = 3;
        return;
    }
    code = (t0 == 0.0 && t1 == 1.0) ? 1 : 2;
    // A visible segment is always written back from its start point and
    // direction, also when it lies wholly inside.
    const double sx = x1;
    const double sy = y1;
    x1 = snapZero(sx + t0 * dx);
    y1 = snapZero(sy + t0 * dy);
    x2 = snapZero(sx + t1 * dx);
    y2 = snapZero(sy + t1 * dy);
}

}  // namespace LIANGBARSKY_MOD
