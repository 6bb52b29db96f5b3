// Path lines: particles traced through the flow field of the finite volumes
// and recorded at a list of times, forward from start points ("#stroml",
// path-line mode 1) or backward against the flow ("#schutz", protection
// zones, mode 2, steady runs only).
//
// The named arrays (register: arrays_particles.inc):
//   walpoint  DOUBLE ncol x npts x ntimes: the record of every point at every
//             time of waltim: location code (magnifier x 100 + layer of the
//             volume that holds it; the model layer MG before it is
//             located; 0 for a point outside the model), x, y (m), z (m
//             above datum; -1e38: no elevation, the point stays in its
//             layer) and, with ncol 5, the start time (model time, s).
//             Slice k holds the records at time waltim(k, 1).
//   waltim    REAL ntimes x 2: the times (model time, s), ascending;
//             column 2 the same time where it is an isochrone time (and
//             for the first row), else -1e38.
//   walind    INTEGER npts: the finite volume that holds each point now; 0
//             when none does (outside the model, or ended at an edge of the
//             model through which its water leaves).
// The current time index (PARTICLE_COUNTS.timeMark, stepresults.h) is the
// slice up to which the particles have been moved; the result output saves
// slices 1 to it at its save times ("wa"/"wt" + time label).
//
// Every routine returns status 0 on success and a positive status after its
// message, with its own lower-case name added to the traceback.
#pragma once

#include <cstdint>
#include <span>

namespace PARTICLES {

// The step of the run loop (timed step "walk"): on the first output-time row
// of a run it builds the time list (WALTIM), reads back the path lines of a
// restart dump and sets up the start state (WALKSET); on every call it
// computes the face velocities of the current flow solution (WALKV) and
// moves the particles (WALKING): in a transient run over the row, in a
// steady run over every interval of the time list. Without start points
// ("geoxyz") it does nothing.
void WALK(int32_t& status);

// The start state of the path lines: defines walpoint (ncol x npts x ntimes),
// fills slices 1 to current - 1 from the restart dump "walpoin" when it is
// there and continues these points (column 5 of a calendar run converted
// back to model time), else zeros them and copies the start points of
// "geoxyz" into slice current; then deletes "walpoin" and defines walind. A
// dump that cannot continue these path lines (too few columns or slices, or
// not a path-line dump) is set aside with the warning WALK 95 and the
// points start afresh. "walkset" on the traceback.
void WALKSET(int32_t ncol, int32_t npts, int32_t current, int32_t ntimes, int32_t& status);

// The time list: waltim from the start time t0, the isochrone times
// "geoisoc" (defined as t0 and the end of the run when missing), the times
// of a restart ("waltimer", shifted to end at 0, deleted afterwards) and,
// in a transient run, the output times "contim". Sorted; a steady run
// divides every interval after t0 longer than the path-line interval limit
// ("#dtpath") into p = nint(length / limit) (at least 2) equal parts; a
// transient run lists every time once, so that the slice after each row is
// the row's end. The list holds as many times as the run has (a run of
// steps of 0.02 days keeps every step): WALK 10 with the missing kilobytes
// when the work area cannot hold a record of the points at each of them,
// WALK 80 only for more times than a dimension of the store holds. Sets
// ntimes and the current time index (the first time within the time
// tolerance of t0). The list is built in double from the times its
// sources' single reals stand for (meantTime; the start as the run keeps
// it), its parts and its isochrone marks included, and kept so in
// PATH_LINES.times; waltim holds each as its single real. "waltim" on the
// traceback.
void WALTIM(int32_t& ntimes, int32_t& current, int32_t& status);

// Plan geometry of the finite volumes: centre coordinates and widths.
struct VolumeGeometry {
    std::span<const double> xc, yc;
    std::span<const float> dx, dy;
};

// Face velocities (1/s: the particle velocity divided by the volume's width
// or thickness), two per volume and axis: element 2 (v - 1) the low face
// (-x, -y, bottom), 2 (v - 1) + 1 the high face, with the sign of the
// tracking direction.
struct FaceVelocities {
    std::span<float> x, y, z;
};

// The grid of the finite volumes as the path lines and the random walk
// read it.
// The rise from the bottom of volume i to that of its neighbour j (m) that
// a point follows along a sloping layer: the difference of their bottoms,
// or none where the two are unlike parts of one layer, one of them holding
// the other's range with a thickness half as large again or more (a layer
// divided into sub-layers by a magnifier beside its undivided part: the
// bottom of an upper sub-layer lies above the layer's bottom, which is no
// slope).
inline double bottomRise(double zbI, double mI, double zbJ, double mJ) {
    const double db = zbJ - zbI, dt = (zbJ + mJ) - (zbI + mI);
    const double ratio = mI > 0.0 && mJ > 0.0 ? mJ / mI : 1.0;
    const bool unlike = ratio >= 1.5 || ratio <= 1.0 / 1.5;
    const bool holds = (db < -0.1 && dt >= -0.1) || (db > 0.1 && dt <= 0.1);
    return unlike && holds ? 0.0 : db;
}

struct VolumeGrid {
    VolumeGeometry geometry;            // centres and widths
    std::span<const float> zb, m;       // "divz", "divdz"
    std::span<const int32_t> divindst;  // 8 per volume
    std::span<const int32_t> divindex;
    size_t volumes() const { return zb.size(); }
    // The neighbour entries of volume i (0-based) towards d (0 +x, 1 +y, 2
    // upward, 3 -x, 4 -y, 5 downward); empty where it has none.
    std::span<const int32_t> neighbours(size_t i, int32_t d) const {
        const int32_t* rec = &divindst[8 * i];
        const int32_t count = rec[1 + d];
        if (count <= 0) return {};
        int64_t p = rec[0];
        for (int32_t e = 0; e < d; ++e) p += rec[1 + e] > 0 ? rec[1 + e] : 0;
        if (p < 1 || static_cast<size_t>(p - 1) + static_cast<size_t>(count) > divindex.size()) return {};
        return divindex.subspan(static_cast<size_t>(p - 1), static_cast<size_t>(count));
    }
};

// Whether a volume of the head and bottom holds water: its head above its
// bottom. A dry volume takes no particle, neither at the start nor by the
// moves, and passes none.
inline bool holdsWater(double head, float bottom) { return head > static_cast<double>(bottom); }

// The slope of the bottoms (rise per metre) that a point in volume i
// (0-based) follows along one axis: towards the first neighbour on the
// side of the middle it is on (relative, its coordinate across the volume
// from 0 to 1; plus and minus the directions along the axis, width the
// widths along it). None at the middle, without a neighbour, or towards a
// dry neighbour (head h at or below its bottom), which holds none of the
// water's layer.
inline double bottomSlope(const VolumeGrid& g, std::span<const float> h, size_t i, double relative, int32_t plus,
                          int32_t minus, std::span<const float> width) {
    const int32_t d = relative > 0.5 ? plus : (relative < 0.5 ? minus : -1);
    if (d < 0) return 0.0;
    const std::span<const int32_t> e = g.neighbours(i, d);
    if (e.empty() || e[0] < 1 || static_cast<size_t>(e[0]) > g.volumes() || static_cast<size_t>(e[0]) > h.size())
        return 0.0;
    const size_t j = static_cast<size_t>(e[0] - 1);
    if (!holdsWater(h[j], g.zb[j])) return 0.0;
    const double sum = static_cast<double>(width[i]) + width[j];
    if (!(sum > 0.0)) return 0.0;
    const double rise = bottomRise(g.zb[i], g.m[i], g.zb[j], g.m[j]);
    return 2.0 * (d == plus ? rise : -rise) / sum;
}

// The share of the thickness of volume x's face towards d (0 +x, 1 +y, 3
// -x, 4 -y) that its link to volume j (0-based) covers: j's thickness over
// that of the wet neighbours (head h above the bottom) stacked with j in
// the same band across the face; 1 where j is alone in its band (a face of
// one link, or links that divide only its width). A face whose links
// divide its thickness (a magnifier of layers) so passes the water and
// the particles of each link through the part of its height beside it.
inline double stackedShare(const VolumeGrid& g, std::span<const float> h, size_t x, int32_t d, size_t j) {
    const bool alongX = d % 3 == 0;
    const std::span<const float> across = alongX ? g.geometry.dy : g.geometry.dx;
    const std::span<const double> centre = alongX ? g.geometry.yc : g.geometry.xc;
    double band = 0.0;
    for (int32_t f : g.neighbours(x, d)) {
        if (f < 1 || static_cast<size_t>(f) > h.size()) continue;
        const size_t k = static_cast<size_t>(f - 1);
        if (!(h[k] > g.zb[k])) continue;
        if (across[k] == across[j] && centre[k] - centre[j] < 1e-6 * across[j] &&
            centre[j] - centre[k] < 1e-6 * across[j])
            band += g.m[k];
    }
    return band > 0.0 ? g.m[j] / band : 1.0;
}

// Scratch of two integers per volume for each axis.
struct LinkCounts {
    std::span<int32_t> x, y, z;
};

// The face velocities of the current flow solution. kf, ne: conductivity
// and effective porosity ("sovkf"/"pavkf", "sovne"/"pavne"); h heads; zb,
// m bottom and thickness; F the fault factor of each forward link (one per
// +x, +y and upward entry of every volume, counted over all entries);
// Q the flow of each active forward link ("sovrat", from "divindst" field
// 8 on, one per +x, +y and upward entry that names a volume; m3/s, positive
// towards the neighbour); rho the densities (empty: no density term);
// counts: scratch of two integers per volume for each axis; sigma +1
// forward, -1 backward. Horizontal links: v = F (h_i - h_n) C with the
// harmonic mean C = 2 r_i r_n / (r_i dx_n + r_n dx_i), r = kf / ne, added
// to the +x face of i and the -x face of n, each face the mean of its links
// divided by the width; a face without a link takes the opposite face's
// value. Vertical links of a fully saturated volume: v = Q / (0.5 (ne_i +
// ne_n) min(area_i, area_n)), divided by the thickness. A dry volume (head
// at or below its bottom) has no velocity; a porosity, width, area or
// thickness of 0 gives no velocity rather than a division by 0, and a
// value that is not finite becomes 0. "walkv" on the traceback.
//
// With sides set to kEachSide (the random walk), a link's Darcy flux is
// divided on each side by that side's own porosity instead: the horizontal
// flux F (h_i - h_n) 2 kf_i kf_n / (kf_i dx_n + kf_n dx_i) by ne_i at the
// face of i and by ne_n at the face of n, the vertical flow Q / min(area)
// likewise. A particle then crosses a face between porosities as the
// water's solute does (its count on each side in proportion to the water
// held there); the mean porosity at the face would carry too many
// particles into the side of the smaller porosity and too few out of it.
// With water given as well (per volume, m3: the random walk's water of the
// volume over the step), each side of a link between wet volumes moves at
// the link's own flow Q over that side's water: Q / (W / (dx dy) w) for a
// horizontal link, w the narrower of the two widths across it, and Q / (W
// / (dx dy m) min(area)) for a vertical one, so that the particles carry
// what the flow passes whatever thickness the flow's conductance took; a
// volume without water keeps the velocity from its heads.
enum class FacePorosity { kMeanAtFace, kEachSide };
void WALKV(std::span<const float> kf, std::span<const float> ne, std::span<const float> h,
           const VolumeGrid& grid, std::span<const float> F, std::span<const float> Q,
           std::span<const float> rho, FaceVelocities velocities, LinkCounts counts, float sigma,
           int32_t& status, FacePorosity sides = FacePorosity::kMeanAtFace, std::span<const double> water = {});

// The working values of a point during one interval: the volume that holds
// it (0: it does not move in this interval) and its position relative to
// that volume: U = (x - (xc - dx/2)) / dx, V the same in y, S = (z -
// bottom) / thickness (-1e38 without elevation).
struct PointState {
    int32_t volume = 0;
    float u = 0.0f, v = 0.0f, s = 0.0f;
};

// The model data of the particle step, bound by the driver.
struct WalkModel {
    std::span<const float> head;         // "sovh"
    std::span<const int32_t> divindst;   // 8 per volume
    std::span<const int32_t> divindex;   // neighbour entries
    std::span<const int32_t> divizu;     // packed cell index per volume
    std::span<const float> zb, m;        // "divz", "divdz"
    VolumeGeometry geometry;
};

// The path-line arrays of the step.
struct WalkArrays {
    std::span<double> walpoint;     // ncol x npts x ntimes
    std::span<const float> waltim;  // ntimes x 2
    std::span<int32_t> walind;      // npts
    // The times of waltim's column 1 in double (PATH_LINES.times); where
    // it holds fewer, a time is the one its single real stands for
    // (meantTime).
    std::span<const double> times;
    double time(int32_t k) const;  // slice k, 1-based
};

// Moves every point over dt seconds from slice k to slice k + 1 of walpoint
// (1-based). records: scratch of ncol x npts doubles; points: scratch of
// npts working values. The first call after WALKSET locates the start
// points in their finite volumes (WALK 20 for a point that no volume
// holds); later calls take the volumes from walind. A point steps at most
// min(Courant number, 0.01) of its volume (at least 3600 s), passes into
// the neighbour volume across a face, stays on the bottom or the top when
// there is no neighbour below or above (or the gap to it exceeds 0.1 m),
// rests above the water table of a partly saturated volume, and ends at an
// edge of the model through which its water leaves (walind 0, its record
// kept from then on). "walking" on the traceback.
void WALKING(const WalkModel& model, FaceVelocities velocities, WalkArrays arrays, std::span<double> records,
             std::span<PointState> points, int32_t ncol, int32_t npts, double dt, int32_t k, int32_t ntimes,
             int32_t& status);

// The first of the listed neighbour volumes that contains the point: in x
// and y with a tolerance of 0.5 m, and for a point with elevation z (above
// -5e37) also between its bottom and top; failing that, the last that
// contains it in x and y; 0 when none does. Entries of 0 or less are no
// volumes.
int32_t WALKXYZ(double x, double y, double z, std::span<const int32_t> entries, const VolumeGeometry& geometry,
                std::span<const float> zb, std::span<const float> m);

// The location code of a finite volume from its packed cell index: the
// packed place (PLACECODE::pack) of its layer in its grid and its grid (0
// the global grid, else the magnifier), magnifier x 100 + layer for a layer
// up to 99; a sub-volume of a subdivided cell takes its cell's.
int32_t locationCode(int32_t packed);

}  // namespace PARTICLES
