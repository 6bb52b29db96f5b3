// Path lines: the particle step. Every point moves through the finite
// volumes over one interval with the velocity interpolated linearly between
// the face velocities of its volume, in steps that cover a small part of the
// volume, and passes from volume to volume across the faces through the
// neighbour lists of the discretisation. On the first step after the start
// state was set up, the start points are located in their volumes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/placecode.h"
#include "foundation/register/model_time.h"
#include "path_lines.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "walk.h"

namespace PARTICLES {

namespace {

constexpr double kAbsent = -5.0e37;         // an elevation or relative z below this is none
constexpr double kNoElevation = -1.0e38;    // the mark of a point without elevation
constexpr double kLowBeyond = -0.001;       // a step is shortened to end just beyond a face
constexpr double kHighBeyond = 1.001;
constexpr double kShortestStep = 3600.0;    // s, unless less time remains
constexpr double kVelocityFloor = 1e-20;    // added before dividing by the largest velocity
constexpr double kGap = 0.1;                // m: largest vertical gap crossed; distance kept below the head
constexpr double kWaterTableMargin = 0.1;   // m: head above the bottom for a start at the water table
// m: the boxes of neighbouring volumes, from double centres and single-
// precision widths, leave gaps of some micrometres between them; a start
// point on a shared face lies in both within this tolerance.
constexpr double kBoxTolerance = 1e-4;

// The neighbour groups of a volume in the order of its "divindst" record:
// +x, +y, upward, -x, -y, downward.
enum Group { kPlusX = 0, kPlusY = 1, kUp = 2, kMinusX = 3, kMinusY = 4, kDown = 5 };

struct Neighbours {
    std::span<const int32_t> divindst, divindex;

    // The entries of group g of volume w (1-based).
    std::span<const int32_t> group(int32_t w, int32_t g) const {
        const int32_t* rec = &divindst[8 * static_cast<size_t>(w - 1)];
        int64_t first = rec[0];
        for (int32_t d = 0; d < g; ++d) first += std::max(rec[1 + d], 0);
        const int64_t count = std::max(rec[1 + g], 0);
        if (first < 1 || static_cast<size_t>(first - 1) >= divindex.size()) return {};
        return divindex.subspan(static_cast<size_t>(first - 1),
                                static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(divindex.size()) - first + 1)));
    }
    int32_t count(int32_t w, int32_t g) const { return divindst[8 * static_cast<size_t>(w - 1) + 1 + g]; }
};

double ratio(double a, double b, double otherwise) {
    return b > 0.0 ? a / b : otherwise;
}

// ---------------------------------------------------------------------------
// Location of the start points: a grid of buckets over the plan of the
// volumes lists in each bucket every volume whose box touches it, highest
// volume number first, so that the first volume of a point's bucket that
// holds the point is the highest-numbered one that does.
struct Buckets {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0, size = 1.0;
    int32_t nx = 0, ny = 0;
    std::span<int32_t> starts;   // nx ny + 1
    std::span<int32_t> entries;  // volume numbers

    int32_t column(double x) const {
        return static_cast<int32_t>(std::clamp(std::floor((x - x0) / size), 0.0, static_cast<double>(nx - 1)));
    }
    int32_t row(double y) const {
        return static_cast<int32_t>(std::clamp(std::floor((y - y0) / size), 0.0, static_cast<double>(ny - 1)));
    }
    bool inside(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Builds the buckets in chunks of the open block; false after WALK 10.
bool buildBuckets(const VolumeGeometry& g, size_t nvol, Buckets& b, int32_t& status) {
    if (nvol == 0) return true;
    b.x0 = b.y0 = 1e300;
    b.x1 = b.y1 = -1e300;
    double area = 0.0;
    for (size_t v = 0; v < nvol; ++v) {
        const double hx = 0.5 * g.dx[v] + kBoxTolerance, hy = 0.5 * g.dy[v] + kBoxTolerance;
        b.x0 = std::min(b.x0, g.xc[v] - hx);
        b.x1 = std::max(b.x1, g.xc[v] + hx);
        b.y0 = std::min(b.y0, g.yc[v] - hy);
        b.y1 = std::max(b.y1, g.yc[v] + hy);
        area += std::fabs(static_cast<double>(g.dx[v]) * g.dy[v]);
    }
    if (!(b.x1 >= b.x0) || !(b.y1 >= b.y0)) return true;
    // Buckets of the mean plan area of a volume: a column of volumes over
    // one cell touches about four of them.
    b.size = std::sqrt(area / static_cast<double>(nvol));
    if (!(b.size > 0.0) || !std::isfinite(b.size)) b.size = std::max({b.x1 - b.x0, b.y1 - b.y0, 1.0});
    const double limit = 4.0 * static_cast<double>(nvol) + 16.0;
    for (;;) {
        const double nx = std::floor((b.x1 - b.x0) / b.size) + 1.0, ny = std::floor((b.y1 - b.y0) / b.size) + 1.0;
        if (nx * ny <= limit) {
            b.nx = static_cast<int32_t>(nx);
            b.ny = static_cast<int32_t>(ny);
            break;
        }
        b.size *= 2.0;
    }
    const int64_t cells = int64_t{b.nx} * b.ny;
    b.starts = SUBBLDWORK::chunk<int32_t>(cells + 1);
    if (!SUBBLDWORK::enoughSpace("WALK", status)) return false;
    std::fill(b.starts.begin(), b.starts.end(), 0);
    auto forBuckets = [&](size_t v, auto take) {
        const double hx = 0.5 * g.dx[v] + kBoxTolerance, hy = 0.5 * g.dy[v] + kBoxTolerance;
        const int32_t c0 = b.column(g.xc[v] - hx), c1 = b.column(g.xc[v] + hx);
        const int32_t r0 = b.row(g.yc[v] - hy), r1 = b.row(g.yc[v] + hy);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) take(static_cast<size_t>(c + int64_t{r} * b.nx));
    };
    int64_t total = 0;
    for (size_t v = 0; v < nvol; ++v)
        forBuckets(v, [&](size_t cell) {
            ++b.starts[cell];
            ++total;
        });
    if (total > INT32_MAX) {
        CatValues values;
        values.i(static_cast<int32_t>(std::min<int64_t>(total / 256, INT32_MAX)));
        CATMESS("WALK", 10, values, status);
        if (status == 0) status = 4;
        return false;
    }
    b.entries = SUBBLDWORK::chunk<int32_t>(total);
    if (!SUBBLDWORK::enoughSpace("WALK", status)) return false;
    for (int64_t c = 1; c <= cells; ++c) b.starts[static_cast<size_t>(c)] += b.starts[static_cast<size_t>(c - 1)];
    // starts[c] is the end of bucket c now; filled backwards in ascending
    // volume order, bucket c then lists its volumes descending from
    // starts[c] to starts[c + 1] (the last start stays the total).
    for (size_t v = 0; v < nvol; ++v)
        forBuckets(v, [&](size_t cell) { b.entries[static_cast<size_t>(--b.starts[cell])] = static_cast<int32_t>(v + 1); });
    return true;
}

// The layer of a position code, whatever its grid.
int32_t layerOf(int32_t code) {
    int32_t layer = 0, grid = 0, further = 0;
    PLACECODE::unpack(code, layer, grid, further);
    return layer;
}

// The highest-numbered volume that takes the point (code, x, y, z), 0 when
// none does. A point given by its layer (code, without elevation) lies in
// that layer of the model: in its cell of the main grid, or, where a
// magnifier divides the cell, in the highest of the cell's sub-layers,
// whichever layer the magnifier's block begins with.
int32_t takingVolume(const Buckets& b, const WalkModel& model, double code, double x, double y, double z) {
    if (b.nx == 0 || !b.inside(x, y)) return 0;
    const auto& g = model.geometry;
    const size_t cell = static_cast<size_t>(b.column(x) + int64_t{b.row(y)} * b.nx);
    const int32_t layer = layerOf(static_cast<int32_t>(std::lround(code)));
    int32_t inLayer = 0;
    double highestTop = 0.0;
    for (int32_t e = b.starts[cell]; e < b.starts[cell + 1]; ++e) {
        const int32_t j = b.entries[static_cast<size_t>(e)];
        const size_t v = static_cast<size_t>(j - 1);
        const double hx = 0.5 * g.dx[v] + kBoxTolerance, hy = 0.5 * g.dy[v] + kBoxTolerance;
        if (x < g.xc[v] - hx || x > g.xc[v] + hx || y < g.yc[v] - hy || y > g.yc[v] + hy) continue;
        const double bottom = model.zb[v];
        if (z <= kAbsent) {
            if (SUBBLDWORK::unpackVolume(model.divizu[v]).k != layer) continue;
            const double top = bottom + model.m[v];
            if (inLayer == 0 || top > highestTop) {
                inLayer = j;
                highestTop = top;
            }
        } else if (z == 0.0) {
            if (model.head[v] > bottom + kWaterTableMargin) return j;
        } else if (z >= bottom - kBoxTolerance && z <= bottom + model.m[v] + kBoxTolerance) {
            return j;
        }
    }
    return inLayer;
}

// Record element (column c, point i, slice k), all 1-based.
double& at(std::span<double> walpoint, int32_t ncol, int32_t npts, int32_t c, int32_t i, int32_t k) {
    return walpoint[static_cast<size_t>(c - 1) +
                    static_cast<size_t>(ncol) * (static_cast<size_t>(i - 1) + static_cast<size_t>(npts) * (k - 1))];
}

// The time after which a path line's start lets it wait through the
// interval from slice current: in a transient run the interval's end (a
// start inside the interval moves over the rest of it), in a steady run,
// whose tracking starts at once, the start of the tracking; within the
// time tolerance.
double waitingAfter(WalkArrays arrays, int32_t current) {
    const double tolerance = MODEL_TIME.tolerance;
    const size_t n = arrays.waltim.size() / 2;
    if (RUN.control.flowRegime != 1 && static_cast<size_t>(current) < n)
        return arrays.time(current + 1) - tolerance;
    return arrays.time(current) + tolerance;
}

// The first call's location of the start points (from the records of the
// current slice, which the records chunk holds).
bool locate(const WalkModel& model, WalkArrays arrays, std::span<double> records, std::span<PointState> points,
            int32_t ncol, int32_t npts, int32_t current, int32_t& status) {
    const size_t nvol = model.divizu.size();
    const auto& g = model.geometry;
    Buckets buckets;
    if (!buildBuckets(g, nvol, buckets, status)) return false;
    for (int32_t i = 1; i <= npts; ++i) {
        double* r = &records[static_cast<size_t>(ncol) * static_cast<size_t>(i - 1)];
        PointState& p = points[static_cast<size_t>(i - 1)];
        p = PointState{};
        if (r[0] == 0.0 && r[1] == 0.0 && r[2] == 0.0 && r[3] == 0.0) {
            p.volume = -1;  // an empty record
            continue;
        }
        const int32_t j = takingVolume(buckets, model, r[0], r[1], r[2], r[3]);
        if (j == 0) continue;
        const size_t v = static_cast<size_t>(j - 1);
        const double bottom = model.zb[v], thickness = model.m[v];
        if (r[3] == 0.0) {
            // A start at the water table; in a confined volume at its top.
            r[3] = std::min(static_cast<double>(model.head[v]), bottom + thickness);
        }
        r[0] = locationCode(model.divizu[v]);
        p.volume = j;
        p.u = static_cast<float>(std::clamp(ratio(r[1] - (g.xc[v] - 0.5 * g.dx[v]), g.dx[v], 0.5), 0.0, 1.0));
        p.v = static_cast<float>(std::clamp(ratio(r[2] - (g.yc[v] - 0.5 * g.dy[v]), g.dy[v], 0.5), 0.0, 1.0));
        p.s = r[3] <= kAbsent ? static_cast<float>(kNoElevation)
                              : static_cast<float>(std::clamp(ratio(r[3] - bottom, thickness, 0.5), 0.0, 1.0));
        // The located record goes into the slice of the start, unless the
        // point had a record already (a restart continues it).
        if (current == 1 || at(arrays.walpoint, ncol, npts, 1, i, current - 1) == 0.0)
            for (int32_t c = 1; c <= 4; ++c) at(arrays.walpoint, ncol, npts, c, i, current) = r[c - 1];
    }
    const double start = waitingAfter(arrays, current);
    int32_t outside = 0;
    for (int32_t i = 1; i <= npts; ++i) {
        PointState& p = points[static_cast<size_t>(i - 1)];
        double* r = &records[static_cast<size_t>(ncol) * static_cast<size_t>(i - 1)];
        if (p.volume == 0) {
            ++outside;
            const bool elevation = r[3] > kAbsent;
            // The place as it was given, in fields that grow for it.
            CatValues values;
            values.i(i)
                .r(static_cast<float>(r[1]))
                .r(static_cast<float>(r[2]))
                .r(static_cast<float>(elevation ? r[3] : layerOf(static_cast<int32_t>(std::lround(r[0])))));
            int32_t messageStatus = 0;
            CATMESS("WALK", 20, values, messageStatus);
            at(arrays.walpoint, ncol, npts, 1, i, current) = 0.0;
        }
        if (p.volume < 0) p.volume = 0;
        arrays.walind[static_cast<size_t>(i - 1)] = p.volume;
        if (ncol == 5 && p.volume != 0 && r[4] > start) p.volume = 0;  // it waits for its start
    }
    // With every point outside the model there are no path lines: the run
    // ends after the warnings (WALK 30), not as a run that drew some.
    if (npts > 0 && outside == npts) {
        CATMESS("WALK", 30, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    // The records of the start as they stand now.
    const size_t width = static_cast<size_t>(ncol) * static_cast<size_t>(npts);
    std::copy_n(arrays.walpoint.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(current - 1)), width,
                records.begin());
    return true;
}

// The working values of the points from their records and volumes.
void activate(const WalkModel& model, WalkArrays arrays, std::span<const double> records,
              std::span<PointState> points, int32_t ncol, int32_t npts, int32_t current) {
    const auto& g = model.geometry;
    const size_t nvol = model.divizu.size();
    const double start = waitingAfter(arrays, current);
    for (int32_t i = 1; i <= npts; ++i) {
        const double* r = &records[static_cast<size_t>(ncol) * static_cast<size_t>(i - 1)];
        PointState& p = points[static_cast<size_t>(i - 1)];
        const int32_t w = arrays.walind[static_cast<size_t>(i - 1)];
        p = PointState{};
        if (w < 1 || static_cast<size_t>(w) > nvol || (ncol == 5 && r[4] > start)) continue;
        const size_t v = static_cast<size_t>(w - 1);
        p.volume = w;
        p.u = static_cast<float>(ratio(r[1] - (g.xc[v] - 0.5 * g.dx[v]), g.dx[v], 0.5));
        p.v = static_cast<float>(ratio(r[2] - (g.yc[v] - 0.5 * g.dy[v]), g.dy[v], 0.5));
        p.s = r[3] > kAbsent ? static_cast<float>(ratio(r[3] - model.zb[v], model.m[v], 0.5))
                             : static_cast<float>(kNoElevation);
    }
}

// ---------------------------------------------------------------------------
// The movement of one point over the interval.
class Mover {
  public:
    Mover(const WalkModel& model, FaceVelocities velocities, std::span<int32_t> walind, double courant)
        : model_(model),
          g_(model.geometry),
          faces_(velocities),
          walind_(walind),
          near_{model.divindst, model.divindex},
          grid_{model.geometry, model.zb, model.m, model.divindst, model.divindex},
          nvol_(model.divizu.size()),
          q_(std::min(courant, 0.01)) {}

    // Moves point i (1-based) whose record is r (code, x, y, z) over dt;
    // the count of steps taken is added to steps.
    void move(int32_t i, double* r, PointState state, double dt, int64_t& steps) {
        int32_t w = state.volume;
        double x = r[1], y = r[2], z = r[3], code = r[0];
        double U = state.u, V = state.v, S = state.s;
        const bool elevation = S > kAbsent;
        double left = dt;
        bool resting = false;  // above the water table of a partly saturated volume
        while (left > 0.0) {
            ++steps;
            const size_t v = static_cast<size_t>(w - 1);
            const float* fx = &faces_.x[2 * v];
            const float* fy = &faces_.y[2 * v];
            const float* fz = &faces_.z[2 * v];
            const double dx = g_.dx[v], dy = g_.dy[v], bottom = model_.zb[v], thickness = model_.m[v];
            double vx = fx[0] + (static_cast<double>(fx[1]) - fx[0]) * U;
            double vy = fy[0] + (static_cast<double>(fy[1]) - fy[0]) * V;
            double vz = 0.0;
            const double f = ratio(model_.head[v] - bottom, thickness, 1.0);
            if (elevation) {
                vz = fz[0] + (static_cast<double>(fz[1]) - fz[0]) * S;
                if (f < 1.0 && S > f) {
                    resting = true;
                    vx = vy = vz = 0.0;
                }
                if (!resting) {
                    // Along the slope of the volume bottoms towards the
                    // neighbour ahead: the rise over the step's run, as a
                    // part of the thickness.
                    vz += (bottomSlope(grid_, model_.head, v, V, kPlusY, kMinusY, g_.dy) * vy * dy +
                           bottomSlope(grid_, model_.head, v, U, kPlusX, kMinusX, g_.dx) * vx * dx) /
                          (thickness > 0.0 ? thickness : 1.0);
                }
            }
            if (!std::isfinite(vx)) vx = 0.0;
            if (!std::isfinite(vy)) vy = 0.0;
            if (!std::isfinite(vz)) vz = 0.0;
            // Step length.
            const auto courantStep = [&]() {
                return std::min(left, q_ / (std::max({std::fabs(vx), std::fabs(vy), std::fabs(vz)}) + kVelocityFloor));
            };
            double t = courantStep();
            // Face limits in x, y and z.
            const auto faceLimits = [&]() {
                limit(U, vx, t, closed(w, kMinusX), closed(w, kPlusX));
                limit(V, vy, t, closed(w, kMinusY), closed(w, kPlusY));
                if (vz == 0.0) return;
                double s = S + vz * t;
                if (s < 0.0) {
                    if (S <= 0.0 && near_.count(w, kDown) == 0)
                        vz = 0.0;
                    else
                        t = std::min(t, (kLowBeyond - S) / vz);
                } else {
                    if (f < 1.0 && s > f) {
                        vz = 0.0;
                        S = f;
                        s = S;
                    }
                    if (s > 1.0) {
                        if (S <= 1.0 && near_.count(w, kUp) == 0)
                            vz = 0.0;
                        else
                            t = std::min(t, (kHighBeyond - S) / vz);
                    }
                }
            };
            const double heldX = vx, heldY = vy, heldZ = vz;
            faceLimits();
            // A point held against a face (a velocity set to 0: no
            // neighbour behind it, or the water table) moves on with its
            // other velocities only, in the step they allow: one that a
            // velocity it cannot follow would allow is as short as if it
            // moved, and a point at rest at the edge of the model would
            // take the rest of the interval in a hundred steps a volume.
            if ((vx == 0.0 && heldX != 0.0) || (vy == 0.0 && heldY != 0.0) || (vz == 0.0 && heldZ != 0.0)) {
                t = courantStep();
                faceLimits();
            }
            // Time step and advance.
            const double step = std::min(left, std::max(t, kShortestStep));
            y += dy * vy * step;
            if (elevation) {
                S += vz * step;
                z += thickness * vz * step;
            }
            U += vx * step;
            x += vx * step * dx;
            V += vy * step;
            // Crossings in x and y.
            if (U < 0.0 || U > 1.0) crossHorizontal(i, w, code, x, y, z, U, V, S, elevation, U < 0.0 ? kMinusX : kPlusX, true);
            if (V < 0.0 || V > 1.0) crossHorizontal(i, w, code, x, y, z, U, V, S, elevation, V < 0.0 ? kMinusY : kPlusY, false);
            // Vertical crossing and the distance kept below the head.
            if (elevation) {
                const bool below = S >= 0.0;
                if (S < 0.0 || S > 1.0) crossVertical(i, w, code, x, y, z, U, V, S);
                const size_t now = static_cast<size_t>(w - 1);
                if (below && !resting && z >= model_.head[now] - kGap) {
                    z = model_.head[now] - kGap;
                    S = ratio(z - model_.zb[now], model_.m[now], 0.5);
                }
            }
            left = std::max(0.0, left - step);
        }
        r[0] = code;
        r[1] = x;
        r[2] = y;
        r[3] = elevation ? z : kNoElevation;
    }

  private:
    // Whether the point stays in volume w at the x or y face of the group:
    // no volume lies behind it (the edge of the model), or the face's
    // velocity carries no water out of the volume (a face towards a dry
    // volume, whose velocity is 0). In the linear velocities a point comes
    // to such a face at most; the explicit steps would carry it across.
    bool closed(int32_t w, int32_t group) const {
        if (near_.count(w, group) <= 0) return true;
        const size_t v = static_cast<size_t>(w - 1);
        switch (group) {
            case kPlusX: return !(faces_.x[2 * v + 1] > 0.0f);
            case kMinusX: return !(faces_.x[2 * v] < 0.0f);
            case kPlusY: return !(faces_.y[2 * v + 1] > 0.0f);
            case kMinusY: return !(faces_.y[2 * v] < 0.0f);
            default: return false;
        }
    }

    // Shortens the step t so that the relative coordinate a ends just beyond
    // the face it runs towards; against a face that keeps the point
    // (closedLow, closedHigh) it stops.
    static void limit(double a, double& v, double& t, bool closedLow, bool closedHigh) {
        if (a + v * t < 0.0) {
            if (a <= 0.0 && closedLow)
                v = 0.0;
            else if (v != 0.0)
                t = std::min(t, (kLowBeyond - a) / v);
        }
        if (a + v * t > 1.0) {
            if (a >= 1.0 && closedHigh)
                v = 0.0;
            else if (v != 0.0)
                t = std::min(t, (kHighBeyond - a) / v);
        }
    }

    // Enters volume n: the point's volume, relative position and code.
    void enter(int32_t i, int32_t n, int32_t& w, double& code, double x, double y, double z, double& U, double& V,
               double& S, bool elevation) {
        const size_t nv = static_cast<size_t>(n - 1);
        w = n;
        walind_[static_cast<size_t>(i - 1)] = n;
        U = 0.5 + ratio(x - g_.xc[nv], g_.dx[nv], 0.0);
        V = 0.5 + ratio(y - g_.yc[nv], g_.dy[nv], 0.0);
        if (elevation) S = ratio(z - model_.zb[nv], model_.m[nv], 0.5);
        code = locationCode(model_.divizu[nv]);
    }

    // The neighbour of a group that takes the point: a single entry without
    // a test, else the search; 0 for none.
    int32_t neighbour(int32_t w, int32_t group, double x, double y, double z) const {
        const std::span<const int32_t> entries = near_.group(w, group);
        int32_t n = 0;
        if (entries.size() == 1)
            n = entries[0];
        else if (entries.size() > 1)
            n = WALKXYZ(x, y, z, entries, g_, model_.zb, model_.m);
        return n >= 1 && static_cast<size_t>(n) <= nvol_ ? n : 0;
    }

    // Crossing of an x face (xAxis) or a y face. Without a volume behind
    // the face (also at an edge of the model), or at a face that passes no
    // water out (towards a dry volume), the point stays on the face and
    // moves on along it with the velocity parallel to it; its path ends
    // only where the water leaves, in a volume whose inflowing faces bring
    // it to rest (a well, a given head, a river).
    void crossHorizontal(int32_t i, int32_t& w, double& code, double& x, double& y, double z, double& U, double& V,
                         double& S, bool elevation, int32_t group, bool xAxis) {
        const int32_t n = closed(w, group) ? 0 : neighbour(w, group, x, y, z);
        if (n != 0) {
            enter(i, n, w, code, x, y, z, U, V, S, elevation);
            return;
        }
        const size_t v = static_cast<size_t>(w - 1);
        const bool low = group == kMinusX || group == kMinusY;
        if (xAxis) {
            x = g_.xc[v] + (low ? -0.5 : 0.5) * g_.dx[v];
            U = low ? 0.0 : 1.0;
        } else {
            y = g_.yc[v] + (low ? -0.5 : 0.5) * g_.dy[v];
            V = low ? 0.0 : 1.0;
        }
    }

    // Crossing of the bottom or the top: into the volume below or above,
    // unless there is none or the gap to it exceeds 0.1 m.
    void crossVertical(int32_t i, int32_t& w, double& code, double x, double y, double& z, double& U, double& V,
                       double& S) {
        const size_t v = static_cast<size_t>(w - 1);
        const double bottom = model_.zb[v], top = bottom + model_.m[v];
        const bool down = S < 0.0;
        const int32_t n = neighbour(w, down ? kDown : kUp, x, y, z);
        bool pass = n != 0;
        if (pass) {
            const size_t nv = static_cast<size_t>(n - 1);
            pass = down ? !(bottom - kGap > static_cast<double>(model_.zb[nv]) + model_.m[nv])
                        : !(top < static_cast<double>(model_.zb[nv]) - kGap);
        }
        if (pass) {
            enter(i, n, w, code, x, y, z, U, V, S, true);
        } else if (down) {
            z = bottom;
            S = 0.0;
        } else {
            z = top;
            S = 1.0;
        }
    }

    const WalkModel& model_;
    const VolumeGeometry& g_;
    FaceVelocities faces_;
    std::span<int32_t> walind_;
    Neighbours near_;
    VolumeGrid grid_;
    size_t nvol_;
    double q_;
};

}  // namespace

int32_t locationCode(int32_t packed) {
    const SUBBLDWORK::VolumeCell cell = SUBBLDWORK::unpackVolume(packed);
    return PLACECODE::pack(cell.s, cell.magnifier);
}

int32_t WALKXYZ(double x, double y, double z, std::span<const int32_t> entries, const VolumeGeometry& g,
                std::span<const float> zb, std::span<const float> m) {
    constexpr double kTolerance = 0.5;
    int32_t inPlan = 0;
    for (int32_t n : entries) {
        if (n < 1 || static_cast<size_t>(n) > g.dx.size()) continue;
        const size_t v = static_cast<size_t>(n - 1);
        const double hx = kTolerance + 0.5 * g.dx[v], hy = kTolerance + 0.5 * g.dy[v];
        if (x < g.xc[v] - hx || x > g.xc[v] + hx || y < g.yc[v] - hy || y > g.yc[v] + hy) continue;
        if (z <= kAbsent) return n;
        if (z >= zb[v] && z <= static_cast<double>(zb[v]) + m[v]) return n;
        inPlan = n;
    }
    return inPlan;
}

double WalkArrays::time(int32_t k) const {
    const size_t i = static_cast<size_t>(k - 1);
    return i < times.size() ? times[i] : meantTime(waltim[i]);
}

void WALKING(const WalkModel& model, FaceVelocities velocities, WalkArrays arrays, std::span<double> records,
             std::span<PointState> points, int32_t ncol, int32_t npts, double dt, int32_t k, int32_t ntimes,
             int32_t& status) {
    status = 0;
    const size_t width = static_cast<size_t>(ncol) * static_cast<size_t>(npts);
    if (k < 1 || k >= ntimes || arrays.walpoint.size() < width * static_cast<size_t>(ntimes)) {
        CATMESS("WALK", 100, CatValues{}, status);
        if (status == 0) status = 4;
        return CATERR("walking");
    }
    // 1. The records of slice k.
    std::copy_n(arrays.walpoint.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(k - 1)), width,
                records.begin());
    // 2. - 5. Location (first step of the tracking) or the working values.
    const int32_t current = std::clamp(PARTICLE_COUNTS.timeMark, 1, ntimes);
    if (PATH_LINES.locatePending) {
        const bool ok = SUBBLDWORK::inBlock("wtoi", status, [&]() {
            return locate(model, arrays, records, points, ncol, npts, current, status);
        });
        if (!ok) {
            CATERR("walkwtoi");
            return CATERR("walking");
        }
        PATH_LINES.locatePending = false;
    } else {
        activate(model, arrays, records, points, ncol, npts, current);
    }
    // 6. The movement.
    int64_t steps = 0;
    if (dt > 0.0) {
        Mover mover(model, velocities, arrays.walind, RUN.control.courant);
        // A path line that starts inside the interval moves from its start
        // to the interval's end.
        const double from = arrays.time(k), to = from + dt;
        const double tolerance = MODEL_TIME.tolerance;
        for (int32_t i = 1; i <= npts; ++i) {
            const PointState& p = points[static_cast<size_t>(i - 1)];
            if (p.volume == 0) continue;
            double* r = &records[static_cast<size_t>(ncol) * static_cast<size_t>(i - 1)];
            const double own = ncol == 5 && r[4] > from + tolerance && r[4] < to ? to - r[4] : dt;
            mover.move(i, r, p, own, steps);
        }
    }
    PATH_LINES.steps += steps;
    // 7. The records of slice k + 1.
    std::copy_n(records.begin(), width,
                arrays.walpoint.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(k)));
}

}  // namespace PARTICLES
