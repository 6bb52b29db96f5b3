// Random walk: the face velocities, the movement of the particles through
// an interval (advection with the face velocities, random dispersive jumps,
// face crossings, the drop from dry volumes) and the creation and removal of
// particles for the mass that enters, leaves or decays.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "engine/flow/subrun_balances.h"
#include "random_walk.h"
#include "rwalk.h"

namespace PARTICLES {

namespace {

// Directions of the neighbour records.
enum Direction : int32_t { kXp = 0, kYp = 1, kZp = 2, kXm = 3, kYm = 4, kZm = 5 };

// The neighbour entries of volume i (0-based) towards direction d.
inline std::span<const int32_t> neighbours(const VolumeGrid& g, size_t i, int32_t d) {
    return g.neighbours(i, d);
}

// 1 / w, or 0 for a width that is not positive (such a volume moves
// nothing across it).
inline double inverse(double w) {
    return w > 0.0 ? 1.0 / w : 0.0;
}

// The particles grouped by their volume: bucket v (1-based) holds the
// particle numbers list[start[v] .. start[v + 1] - 1] (to total for the last
// volume), in the order of the records.
struct Buckets {
    std::span<int32_t> list, start;
    void build(ParticleList particles, int32_t count, size_t n) {
        std::fill(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(n + 1), 0);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t v = particles.volume(static_cast<size_t>(k));
            if (v >= 1 && static_cast<size_t>(v) <= n) ++start[static_cast<size_t>(v)];
        }
        for (size_t v = 1; v <= n; ++v) start[v] += start[v - 1];
        total = start[n];
        // Fill from the back so that every bucket keeps the order of the
        // records.
        for (int32_t k = count - 1; k >= 0; --k) {
            const int32_t v = particles.volume(static_cast<size_t>(k));
            if (v >= 1 && static_cast<size_t>(v) <= n) list[static_cast<size_t>(--start[static_cast<size_t>(v)])] = k;
        }
        // start[v] is now the first entry of bucket v.
    }
    size_t first(size_t v) const { return static_cast<size_t>(start[v]); }
    size_t size(size_t v, size_t n) const {
        const size_t end = v < n ? static_cast<size_t>(start[v + 1]) : static_cast<size_t>(total);
        return end - first(v);
    }
    int32_t total = 0;
};

// Marks m of the particles of bucket v at random (word 1 set to 0).
void markRandom(const Buckets& b, size_t v, size_t n, int64_t m, ParticleList particles) {
    const size_t first = b.first(v), k = b.size(v, n);
    const size_t take = static_cast<size_t>(std::min<int64_t>(m, static_cast<int64_t>(k)));
    for (size_t s = 0; s < take; ++s) {
        size_t j = s + static_cast<size_t>(static_cast<float>(k - s) * RANGL());
        if (j >= k) j = k - 1;
        std::swap(b.list[first + s], b.list[first + j]);
        particles.setVolume(static_cast<size_t>(b.list[first + s]), 0);
    }
}

// Removes the marked particles: each is replaced by the last record in use.
void removeMarked(ParticleList particles, int32_t& count) {
    for (int32_t k = count - 1; k >= 0; --k) {
        if (particles.volume(static_cast<size_t>(k)) != 0) continue;
        if (k != count - 1) particles.copy(static_cast<size_t>(count - 1), static_cast<size_t>(k));
        --count;
    }
}

// The buckets in the work list: the particle numbers first, the n + 1
// starts at its end.
Buckets bucketsOf(std::span<int32_t> list, size_t n) {
    Buckets b;
    b.list = list.first(list.size() - (n + 1));
    b.start = list.last(n + 1);
    return b;
}

// The edge faces (x-, x+, y-, y+ beyond which no volume lies) of volume
// j (0-based) that pass water into it, each with its velocity's size, and
// their sum.
struct EdgeInflow {
    float share[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float total = 0.0f;
};
EdgeInflow edgeInflow(const VolumeGrid& grid, FaceVelocities faces, size_t j) {
    EdgeInflow e;
    if (8 * j + 8 > grid.divindst.size() || 2 * j + 2 > faces.x.size() || 2 * j + 2 > faces.y.size()) return e;
    const int32_t* rec = &grid.divindst[8 * j];
    const int32_t side[4] = {kXm, kXp, kYm, kYp};
    const float u[4] = {faces.x[2 * j], faces.x[2 * j + 1], faces.y[2 * j], faces.y[2 * j + 1]};
    for (int32_t f = 0; f < 4; ++f) {
        const float into = f % 2 == 0 ? u[f] : -u[f];
        if (rec[1 + side[f]] < 1 && into > 0.0f) e.share[f] = into;
        e.total += e.share[f];
    }
    return e;
}

void massChanged(double from, double to, int32_t count, int32_t& status) {
    CatValues v;
    v.r(static_cast<float>(from)).r(static_cast<float>(to)).i(count);
    CATMESS("RWALK", 20, v, status);
}

// The faces of the model's edge (x and y faces beyond which no volume
// lies), which WALKV gives the velocity of their opposite faces, carry the
// water of the volume's boundary conditions, wells and waters, and nothing
// else: the volume's boundary water enters (or leaves) through those of
// its edge faces whose opposite face passes water the same way, in
// proportion to that face's velocity, so that the faces of the volume pass
// the water that its links and its boundaries give it. An edge face of a
// volume without boundary water, or one that its opposite face would have
// pass water the other way, passes none: water flowing along a closed
// edge slows down towards it, where it flowed out through it. A boundary
// water that no edge face takes enters over the whole volume (the velocity
// between its linked faces changes by that water).
void edgeFaces(std::span<const float> h, const VolumeGrid& grid, std::span<const float> porosity,
               std::span<const double> stepWater, std::span<const float> boundaryWater, FaceVelocities faces) {
    const auto& g = grid.geometry;
    for (size_t i = 0; i < h.size(); ++i) {
        const int32_t* rec = &grid.divindst[8 * i];
        const bool edge[4] = {rec[1 + kXm] < 1, rec[1 + kXp] < 1, rec[1 + kYm] < 1, rec[1 + kYp] < 1};
        if (!edge[0] && !edge[1] && !edge[2] && !edge[3]) continue;
        float* u[4] = {&faces.x[2 * i], &faces.x[2 * i + 1], &faces.y[2 * i], &faces.y[2 * i + 1]};
        const double q = i < boundaryWater.size() ? boundaryWater[i] : 0.0;
        // The water per second that a velocity of 1 (a width per second)
        // passes through a face: the volume's water over the step (that of
        // its saturated height at its end where none is given).
        const double b = std::clamp(static_cast<double>(h[i]) - grid.zb[i], 0.0, static_cast<double>(grid.m[i]));
        const double water = i < stepWater.size() && stepWater[i] > 0.0
                                 ? stepWater[i]
                                 : static_cast<double>(g.dx[i]) * g.dy[i] * b * porosity[i];
        // Water into the volume through the lower face of an axis moves
        // towards +, through the upper towards -.
        double sum = 0.0;
        bool takes[4] = {false, false, false, false};
        for (int32_t f = 0; f < 4; ++f) {
            if (!edge[f]) continue;
            const double into = (f % 2 == 0 ? 1.0 : -1.0) * *u[f];
            takes[f] = q != 0.0 && into * q > 0.0;
            if (takes[f]) sum += std::fabs(*u[f]);
        }
        for (int32_t f = 0; f < 4; ++f) {
            if (!edge[f]) continue;
            if (!takes[f] || !(sum > 0.0) || !(water > 0.0)) {
                *u[f] = 0.0f;
                continue;
            }
            const double speed = std::fabs(q) / water * std::fabs(*u[f]) / sum;
            *u[f] = static_cast<float>(*u[f] > 0.0f ? speed : -speed);
        }
    }
}

}  // namespace

void RWALKV(std::span<const float> kf, std::span<const float> ne, std::span<const float> ns,
            std::span<const float> h, const VolumeGrid& grid, std::span<const float> F,
            std::span<const float> Q, FaceVelocities faces, std::span<float> porosity, LinkCounts counts,
            std::span<const float> boundaryWater, std::span<const float> s0, std::span<const double> water,
            int32_t& status) {
    status = 0;
    const size_t n = std::min({kf.size(), ne.size(), h.size(), grid.volumes(), porosity.size()});
    // The walk's water of each volume over the step: the mean of its water
    // at the step's start and at its end. A volume's particles spread over
    // its water as it fills or drains, so that its solute passes a face at
    // the concentration times the flow only where the particles move at
    // the flow over that mean (over its end water a draining strip lost 2 %
    // more of its solute than the flow carried out).
    std::vector<double> stepWater;
    if (water.size() >= 2 * n) {
        stepWater.resize(n);
        for (size_t i = 0; i < n; ++i) stepWater[i] = 0.5 * (water[i] + water[n + i]);
    }
    for (size_t i = 0; i < n; ++i) {
        porosity[i] = ne[i] + (i < ns.size() ? ns[i] : 0.0f);
        // The storage porosity of the saturated height gained since the
        // run's start holds none of the walk's water (that of the height
        // lost stays): the particles move at the flux over the volume's
        // water.
        const double zb = grid.zb[i];
        const double saturated = std::clamp(static_cast<double>(h[i]) - zb, 0.0, double{grid.m[i]});
        if (i < ns.size() && ns[i] > 0.0f && saturated > 0.0) {
            const double gained = saturatedHeightChange(i, h[i], zb, grid.m[i]);
            if (gained != 0.0)
                porosity[i] = static_cast<float>(std::max(porosity[i] - ns[i] * gained / saturated, 0.0));
        }
        // A saturated volume's pores hold the water its elastic storage
        // took in since the run's start as well (the transport's water of
        // the volume), so that the particles move at the flux over the
        // volume's water.
        const double top = static_cast<double>(grid.zb[i]) + grid.m[i];
        if (i < s0.size() && s0[i] > 0.0f && h[i] >= top) {
            const double change = static_cast<double>(s0[i]) * elasticHeadChange(i, h[i], top);
            if (change != 0.0) porosity[i] = static_cast<float>(std::max(porosity[i] + change, 0.0));
        }
    }
    WALKV(kf.first(n), porosity.first(n), h.first(n), grid, F, Q, {}, faces, counts, 1.0f, status,
          FacePorosity::kEachSide, stepWater);
    if (status != 0) return CATERR("rwalkv");
    edgeFaces(h.first(n), grid, porosity.first(n), stepWater, boundaryWater, faces);
}

int32_t RWALKXYZ(double x, double y, double z, std::span<const int32_t> entries, const VolumeGrid& g) {
    int32_t inPlan = 0;
    for (int32_t v : entries) {
        if (v < 1 || static_cast<size_t>(v) > g.volumes()) continue;
        const size_t i = static_cast<size_t>(v - 1);
        const double hx = 0.5 * g.geometry.dx[i], hy = 0.5 * g.geometry.dy[i];
        if (x < g.geometry.xc[i] - hx || x > g.geometry.xc[i] + hx || y < g.geometry.yc[i] - hy ||
            y > g.geometry.yc[i] + hy)
            continue;
        if (z >= g.zb[i] && z <= static_cast<double>(g.zb[i]) + g.m[i]) return v;
        inPlan = v;
    }
    return inPlan;
}

void RWAREORG(ParticleList particles, int32_t& count, std::span<int32_t> counts, std::span<int32_t> list,
              double& mass, int32_t& status) {
    status = 0;
    const size_t n = counts.size();
    const int32_t before = count;
    const double old = mass;
    if (before > 0) {
        Buckets b = bucketsOf(list, n);
        b.build(particles, count, n);
        for (size_t v = 1; v <= n; ++v) {
            const int32_t d = counts[v - 1];
            if (d < 1) continue;
            // d (mass / 0.75 - mass) / mass, a third of d.
            const int64_t m = std::min<int64_t>(d, nearest(d / 3.0));
            if (m < 1) continue;
            markRandom(b, v, n, m, particles);
            counts[v - 1] -= static_cast<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(b.size(v, n))));
        }
        removeMarked(particles, count);
    }
    // The particles left carry the mass of all before; with none before the
    // mass per particle grows as a thinning by a third would make it.
    mass = before > 0 && count > 0 ? before * old / count : old * 1.5;
    massChanged(old, mass, count, status);
    if (status != 0) CATERR("rwareorg");
}

void RWASET(std::span<double> pending, ParticleList particles, int32_t& count, std::span<int32_t> counts,
            std::span<int32_t> list, double& mass, int32_t capacity, const VolumeGrid& grid,
            FaceVelocities faces, float dt, Placement placement, std::span<const float> held,
            int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwaset");
    };
    const size_t n = std::min(pending.size(), counts.size());
    // 1. Removal.
    if (count > 0 && mass > 0.0) {
        bool any = false;
        for (size_t i = 0; i < n && !any; ++i)
            any = pending[i] < 0.0 && counts[i] > 0 && nearest(-pending[i] / mass) >= 1;
        if (any) {
            Buckets b = bucketsOf(list, n);
            b.build(particles, count, n);
            for (size_t i = 0; i < n; ++i) {
                if (!(pending[i] < 0.0) || counts[i] < 1) continue;
                const int64_t m = std::min<int64_t>(counts[i], nearest(-pending[i] / mass));
                const size_t k = b.size(i + 1, n);
                if (m < 1 || k < 1) continue;
                const int64_t taken = std::min<int64_t>(m, static_cast<int64_t>(k));
                markRandom(b, i + 1, n, taken, particles);
                counts[i] -= static_cast<int32_t>(taken);
                pending[i] += static_cast<double>(taken) * mass;
            }
            removeMarked(particles, count);
        }
    }
    // 2. The mass per particle while there is none.
    if (count == 0 || !(mass > 0.0)) {
        double E = 0.0;
        for (size_t i = 0; i < n; ++i)
            if (pending[i] > 0.0) E += pending[i];
        if (E == 0.0) return;
        if (mass > 0.0 && E > mass * capacity) {
            const double changed = E / capacity;
            massChanged(mass, changed, capacity, status);
            if (status != 0) return fail();
            mass = changed;
        }
        if (!(mass > 0.0)) mass = E / (capacity * 0.75);
    }
    // 3. Creation.
    const auto& g = grid.geometry;
    for (size_t j = 0; j < n; ++j) {
        if (!(pending[j] > 0.0)) continue;
        int64_t m = nearest(pending[j] / mass);
        if (m < 1) continue;
        if (count + m > capacity) {
            bool fits = false;
            for (int32_t pass = 0; pass < 10 && !fits; ++pass) {
                RWAREORG(particles, count, counts, list, mass, status);
                if (status != 0) return fail();
                m = nearest(pending[j] / mass);
                if (count + m <= capacity) {
                    fits = true;
                    break;
                }
                RWAREORG(particles, count, counts, list, mass, status);
                if (status != 0) return fail();
                m = nearest(pending[j] / mass);
                fits = count + m <= capacity;
            }
            if (!fits) {
                CATMESS("RWALK", 100, CatValues{}, status);
                return fail();
            }
            if (m < 1) continue;
        }
        // Where the inflow enters: the axes along which it covers 0.005 of
        // the width or more in a sub-step, each with its mean relative
        // velocity (the water that enters through a face per second is
        // that velocity times the volume).
        float lo[3], hi[3], u[3];
        bool along[3];
        const std::span<float> axes[3] = {faces.x, faces.y, faces.z};
        for (int32_t a = 0; a < 3; ++a) {
            u[a] = 0.5f * (axes[a][2 * j] + axes[a][2 * j + 1]);
            const float w = u[a] * dt;
            along[a] = std::fabs(w) >= 0.005f;
            lo[a] = 0.0f;
            hi[a] = 1.0f;
            if (along[a]) {
                if (u[a] > 0.0f) hi[a] = std::min(1.0f, w);
                else lo[a] = std::max(0.0f, 1.0f + w);
            }
        }
        const EdgeInflow entry = edgeInflow(grid, faces, j);
        const int32_t volume = static_cast<int32_t>(j + 1);
        for (int64_t p = 0; p < m; ++p) {
            const size_t k = static_cast<size_t>(count + p);
            float r[3];
            for (float& x : r) x = std::clamp(RANGL(), 1e-5f, 0.9999f);
            double l[3] = {lo[0] + (hi[0] - lo[0]) * r[0], lo[1] + (hi[1] - lo[1]) * r[1],
                           lo[2] + (hi[2] - lo[2]) * r[2]};
            float age = 0.0f;
            if ((j < held.size() && held[j] != 0.0f) || placement == Placement::kAnywhere) {
                // A volume held at its concentration holds it throughout;
                // the solute of a volume's own water is spread through it.
                for (int32_t a = 0; a < 3; ++a) l[a] = r[a];
            } else if (placement == Placement::kAtEntry) {
                // The particle enters at a random time of the sub-step
                // through one of the volume's edge faces that pass water
                // into it (chosen by the share of that water), anywhere
                // across it, or anywhere in the volume when no edge face
                // passes water into it (a source inside the model); it
                // waits there until then (its age is minus that time).
                for (int32_t a = 0; a < 3; ++a) l[a] = r[a];
                if (entry.total > 0.0f) {
                    float pick = RANGL() * entry.total;
                    int32_t face = -1;
                    for (int32_t f = 0; f < 4; ++f) {
                        if (!(entry.share[f] > 0.0f)) continue;
                        face = f;
                        if (pick < entry.share[f]) break;
                        pick -= entry.share[f];
                    }
                    if (face >= 0) l[face / 2] = face % 2 == 0 ? 1e-5 : 1.0 - 1e-5;
                }
                age = -std::clamp(RANGL(), 0.0f, 1.0f) * dt;
            }
            particles.setVolume(k, volume);
            particles.setOrigin(k, volume);
            particles.setX(k, (l[0] - 0.5) * g.dx[j] + g.xc[j]);
            particles.setY(k, (l[1] - 0.5) * g.dy[j] + g.yc[j]);
            particles.setZ(k, l[2] * grid.m[j] + grid.zb[j]);
            particles.setPath(k, 0.0f);
            particles.setAge(k, age);
        }
        counts[j] += static_cast<int32_t>(m);
        count += static_cast<int32_t>(m);
        pending[j] -= static_cast<double>(m) * mass;
    }
}

namespace {

// What the steps of the movement share: the grid, the inputs, the
// particles and their counts per volume, the working arrays and the
// settings of the interval.
struct Walk {
    const VolumeGrid& grid;
    const MoveInputs& in;
    ParticleList particles;
    const MoveWork& work;
    size_t n = 0;
    float dt = 0.0f;
    double courant = 0.0, fT = 0.0, sqrtFV = 0.0;
    // The molecular diffusion coefficient of the component in the pore
    // water (m2/s), the same in every direction (no vertical factor).
    double diffusion = 0.0;
    double mass = 0.0;  // the mass per particle
    int64_t moves = 0;  // the moves made, over all particles
    int32_t left = 0;   // the particles that left with the outflow in this sub-step
    int32_t substep = 1, substeps = 1;  // the sub-step moving and their number
    // Volumes held at a concentration: the particles that took the places
    // of those their water carried out in the sub-step, each with the time
    // of the sub-step left (moved once the particles of the sub-step are),
    // the particle count with them and the store's size; the mass each
    // held volume gave so, for its records.
    std::vector<std::pair<size_t, double>>* renewed = nullptr;
    int32_t* count = nullptr;
    int32_t capacity = 0;
    std::vector<double>* heldMass = nullptr;
    // The places in the store of the particles that left in the sub-step,
    // which the particles a held volume gives take first: most of those it
    // gives beside its face return into it on their next move, and kept
    // until the sub-step's end their places filled the store.
    std::vector<size_t> freed{};
    TRANSPORT::Accumulators* balance = nullptr;
    // Per volume: whether a face of it parts a held volume from one not
    // held (empty without held volumes).
    std::vector<uint8_t> heldSide{};
};

// The record of a particle that left with the outflow until the sub-step's
// end, when it is removed.
constexpr int32_t kLeft = -1;

// The longest move a changing dispersion's drift allows, as a share of B /
// d^2 (B the jump's dispersion along an axis, m2/s, d the drift along it,
// m/s): along the flow 0.02, where the drift carries the particle a tenth
// of its jump's spread at most (d t <= 0.1 sqrt(2 B t)), across it 0.002,
// 3 % of the spread (d t <= 0.032 sqrt(2 B t)), and between them by the
// share of the axis in the flow's direction, (v_a / v)^2. Where the water
// turns between rows, the dispersion across the rows (mostly the
// transverse one) changes with the water turning across them while the
// particle moves along them: held at 0.02 on every axis, a well-mixed strip
// read up to 2.8 % off its concentration in the rows the water turns
// towards and from (twelve seeds), at 0.005 still 1.7 %; with these shares
// 1.4 % at most (3.1 of its particles' standard errors), in 1.16 times the
// moves. Along the flow 0.02 keeps a strip draining to both ends well mixed
// where its water parts (the drift d Dxx / dx along the strip), and 0.002
// there took 2.5 times its moves.
constexpr double kAlongDriftTimeShare = 0.02;
constexpr double kAcrossDriftTimeShare = 0.002;

// A moving particle: its volume (0-based), place and path length.
struct Walker {
    size_t i = 0;
    double x = 0.0, y = 0.0, z = 0.0, path = 0.0;
};

// One move within a volume: the volume's neighbour record and size, the
// particle's local coordinates (fractions of the widths), its velocities,
// its dispersive jump and the time of the move.
struct Move {
    const int32_t* rec = nullptr;
    double dx = 0.0, dy = 0.0, dz = 0.0, zb = 0.0;
    double xi = 0.0, eta = 0.0, zp = 0.0, w = 0.0, zeta = 0.0;
    double ux = 0.0, uy = 0.0, uz = 0.0;
    // How the velocity along each axis changes across the volume (its
    // faces' difference over the retardation, 1/s): the rate at which the
    // water carrying the particle speeds up or slows down as it moves.
    double gx = 0.0, gy = 0.0, gz = 0.0;
    double sx = 0.0, sy = 0.0;  // the bottom slopes towards the neighbour it moves to
    double t = 0.0;
    double Jx = 0.0, Jy = 0.0, Jz = 0.0;
    std::array<double, 3> B{};            // half the variance per second of each jump, m2/s
    double aL = 0.0;                      // the dispersivity and velocity (m/s) the jump was drawn at
    std::array<double, 3> drawnAt{};
    double Dm = 0.0;                      // the molecular diffusion of the jump, m2/s (over the retardation)
    double xn = 0.0, en = 0.0, zn = 0.0;  // the local coordinates after the move
    std::array<double, 3> jump{};         // the dispersive part of the move, local
    // The drift of a changing dispersion (fractions of the widths per
    // second): part of the dispersive move, reflected with its jump.
    std::array<double, 3> drift{};
    std::array<double, 3> advection{};    // the advective part of the move, local
};

// The way a particle travels in tau seconds along an axis whose velocity
// is u where it starts and changes by g per unit of the axis's fraction
// (1/s) as it moves: u tau (e^(g tau) - 1) / (g tau), the exact path in a
// velocity that runs linearly across the volume. Taking u tau alone fell
// short where the water speeds up on its way (out of a volume whose table
// falls, towards the face that drains it) and overshot where it slows down,
// so that a volume at a divide kept 2 to 3 % too many particles after its
// table fell back.
double travel(double u, double g, double tau) {
    const double z = g * tau;
    const double grow = std::fabs(z) < 1e-8 ? 1.0 + 0.5 * z : std::expm1(z) / z;
    return u * tau * grow;
}

// The time a particle starting at s with the velocity u there takes to
// reach the fraction target of the axis whose velocity changes by g (as in
// travel); infinity where it slows down to a stop before it.
double reachTime(double s, double u, double g, double target) {
    const double distance = target - s;
    if (u == 0.0) return std::numeric_limits<double>::infinity();
    const double z = g * distance / u;
    if (std::fabs(z) < 1e-8) return distance / u * (1.0 - 0.5 * z);
    if (!(z > -1.0)) return std::numeric_limits<double>::infinity();
    return std::log1p(z) / g;
}

// The dispersivity of volume i for a particle that travelled path: a value
// below 0.1 is a factor of the path.
double dispersivityAt(const Walk& walk, size_t i, double path) {
    const double aL = walk.in.dispersivity[i];
    if (!(aL > 0.0)) return 0.0;
    return aL < 0.1 ? aL * path : aL;
}

// The directions of a jump drawn at the velocity (ax, ay, az) m/s: along
// the flow (e) and the two across it, the horizontal one (t1) and the one
// in the vertical plane of the flow (t2), each unit long and each drawn by
// its own number, so that the spread across the flow is the same in every
// direction across it and uncorrelated between them. Along a vertical flow
// the two across it are x and y. Drawn by one number for both, the jump
// across a horizontal flow along x moved y and z together (their
// correlation 1), and a cloud in a flow rising by half its speed along x
// spread with covariances xy and yz of -aT vz 2t and aT vx 2t where there
// are none.
struct FlowFrame {
    double v = 0.0;  // the speed, m/s
    std::array<double, 3> e{}, t1{}, t2{};
};
FlowFrame flowFrame(double ax, double ay, double az) {
    FlowFrame f;
    const double vh = std::sqrt(ax * ax + ay * ay);
    f.v = std::sqrt(vh * vh + az * az);
    if (!(f.v > 0.0)) return f;
    if (vh > 1e-20) {
        f.e = {ax / f.v, ay / f.v, az / f.v};
        f.t1 = {-ay / vh, ax / vh, 0.0};
        f.t2 = {-ax * az / (vh * f.v), -ay * az / (vh * f.v), vh / f.v};
    } else {
        f.e = {0.0, 0.0, 1.0};
        f.t1 = {1.0, 0.0, 0.0};
        f.t2 = {0.0, 1.0, 0.0};
    }
    return f;
}

// The molecular diffusion of volume i (0-based) as the particles feel it
// (m2/s): the pore water's coefficient over the volume's retardation, as
// the velocities are, so that a sorbing solute spreads by D / R as it moves
// at v / R. 0 without "#diffus".
double diffusionIn(const Walk& walk, size_t i) {
    if (!(walk.diffusion > 0.0)) return 0.0;
    const double R = walk.in.retardation[i] >= 1.0f ? walk.in.retardation[i] : 1.0;
    return walk.diffusion / R;
}

// Half the variance per second of the jumps along x, y and z (m2/s) at the
// velocity (ax, ay, az) m/s, as the jumps of the move draw them: the
// diagonal of the dispersion tensor (below), with the molecular diffusion
// Dm (m2/s) on each axis.
std::array<double, 3> jumpRates(const Walk& walk, double aL, double ax, double ay, double az, double Dm) {
    std::array<double, 3> rates{};
    const FlowFrame f = flowFrame(ax, ay, az);
    if (aL > 0.0 && f.v > 0.0) {
        const double s2[3] = {1.0, 1.0, walk.sqrtFV * walk.sqrtFV};
        for (size_t r = 0; r < 3; ++r)
            rates[r] = aL * f.v * (f.e[r] * f.e[r] + walk.fT * (f.t1[r] * f.t1[r] + f.t2[r] * f.t2[r])) * s2[r];
    }
    if (Dm > 0.0)
        for (double& rate : rates) rate += Dm;
    return rates;
}

// 1. - 4. The particle's local coordinates, the bottom slopes towards the
// neighbour it moves to, its velocities (fractions of the widths per
// second) and the time the Courant bound allows of T.
Move velocities(const Walk& walk, const Walker& p, double T) {
    const VolumeGrid& grid = walk.grid;
    const auto& g = grid.geometry;
    const auto& vx = walk.in.faces.x;
    const auto& vy = walk.in.faces.y;
    const auto& vz = walk.in.faces.z;
    const size_t i = p.i;
    Move m;
    m.rec = &grid.divindst[8 * i];
    m.dx = g.dx[i], m.dy = g.dy[i], m.dz = grid.m[i], m.zb = grid.zb[i];
    m.xi = 0.5 + (p.x - g.xc[i]) * inverse(m.dx), m.eta = 0.5 + (p.y - g.yc[i]) * inverse(m.dy);
    m.zp = (p.z - m.zb) * inverse(m.dz);
    m.w = (static_cast<double>(walk.in.head[i]) - m.zb) * inverse(m.dz);
    // The vertical place is the particle's share of the volume's water over
    // its whole thickness, as the vertical faces carry the flow over that
    // water (its placing spreads the particles over the thickness): a
    // particle above the table of a partly saturated volume keeps its
    // place. Set just below the table, the particles of a layer draining
    // into the one below crowded into its saturated height, where the
    // velocity of the thickness's share left it up to five times faster
    // than its water: three cells falling from 106 m to 102 m over a bottom
    // at 100 m (ne 0.2, ns 0.05) lost every particle in one step of 10 days, where
    // 70 of their 150 m3 stayed.
    m.zeta = m.zp;
    // 2. Bottom slopes towards the neighbour the particle moves to (none
    // towards a dry one).
    const double sx = bottomSlope(grid, walk.in.head, i, m.xi, kXp, kXm, g.dx);
    const double sy = bottomSlope(grid, walk.in.head, i, m.eta, kYp, kYm, g.dy);
    m.sx = sx;
    m.sy = sy;
    // 3. Velocities (fractions of the widths per second).
    m.ux = vx[2 * i] + m.xi * (vx[2 * i + 1] - vx[2 * i]);
    m.uy = vy[2 * i] + m.eta * (vy[2 * i + 1] - vy[2 * i]);
    // The rise along a sloping bottom: the horizontal movement in metres
    // times the slope, as a fraction of the thickness.
    m.uz = vz[2 * i] + m.zp * (vz[2 * i + 1] - vz[2 * i]) + (m.ux * m.dx * sx + m.uy * m.dy * sy) * inverse(m.dz);
    const double R = walk.in.retardation[i] >= 1.0f ? walk.in.retardation[i] : 1.0;
    m.ux /= R;
    m.uy /= R;
    m.uz /= R;
    m.gx = (static_cast<double>(vx[2 * i + 1]) - vx[2 * i]) / R;
    m.gy = (static_cast<double>(vy[2 * i + 1]) - vy[2 * i]) / R;
    m.gz = (static_cast<double>(vz[2 * i + 1]) - vz[2 * i]) / R;
    // 4. Courant bound.
    m.t = std::min(T, walk.courant / (std::max({std::fabs(m.ux), std::fabs(m.uy), std::fabs(m.uz)}) + 1e-20));
    return m;
}

// 5. Dispersive jump per square root of time. The move's time is held so
// that the spread of each jump, sqrt(2 B t), B half its variance a second,
// is a quarter at most of the narrowest width along its axis among the
// volume and its neighbours (t <= w^2 / (32 B)), and the jump drawn is no
// longer than that width. Where the drawn jump alone held the time, a move
// that the Courant bound let run long (a dispersivity far above the cells'
// width) jumped one width in a time the shorter the larger its draw, and
// the solute spread at 0.4 of its dispersion: a column of 1 m cells (0.01
// m/d, a dispersivity of 100 m) took up to 12 % more solute from a held
// cell than its face passes by diffusion, the cells behind the one beside
// the face gathering what the dispersion should have carried on. Beside a
// held face the bound keeps the held volume's solute within reach of the
// face in it, as a held volume reaching far beyond its face would hold it
// (longer moves passed the face less than its dispersive flux, 4 % at a
// spread of two thirds of a cell), and a move of a volume behind the one
// beside it touches the held face on its way hardly ever, so that only the
// moves beside the face are asked whether their path touched it.
// The molecular diffusion ("#diffus") adds a jump of its own, drawn by
// three numbers more (only where it is given, so that a model without it
// draws as before), the same along every axis: the tensor's diagonal
// grows by it, and where the water stands still it spreads the solute
// alone, 2 D t per axis in a time t.
void dispersiveJump(const Walk& walk, const Walker& p, Move& m) {
    const double aL = dispersivityAt(walk, p.i, p.path);
    const double Dm = diffusionIn(walk, p.i);
    const bool dispersive = walk.in.dispersivity[p.i] > 0.0;
    if (!dispersive && !(Dm > 0.0)) return;
    const double ax = m.ux * m.dx, ay = m.uy * m.dy, az = m.uz * m.dz;
    const std::array<double, 3> rates = jumpRates(walk, aL, ax, ay, az, Dm);
    if (!walk.in.porosity.empty()) m.B = rates;
    m.aL = aL;
    m.Dm = Dm;
    m.drawnAt = {ax, ay, az};
    if (dispersive) {
        const FlowFrame f = flowFrame(ax, ay, az);
        const double N1 = RANNOR(), N2 = RANNOR(), N3 = RANNOR();
        const double a = N1 * std::sqrt(2.0 * aL * f.v), b1 = N2 * std::sqrt(2.0 * aL * f.v * walk.fT),
                     b2 = N3 * std::sqrt(2.0 * aL * f.v * walk.fT);
        double J[3];
        for (size_t r = 0; r < 3; ++r) J[r] = a * f.e[r] + b1 * f.t1[r] + b2 * f.t2[r];
        m.Jx = J[0];
        m.Jy = J[1];
        m.Jz = J[2] * walk.sqrtFV;
    }
    if (Dm > 0.0) {
        const double spread = std::sqrt(2.0 * Dm);
        m.Jx += RANNOR() * spread;
        m.Jy += RANNOR() * spread;
        m.Jz += RANNOR() * spread;
    }
    const float* smax = &walk.in.smin[3 * p.i];
    double& t = m.t;
    for (size_t axis = 0; axis < 3; ++axis)
        if (rates[axis] > 0.0)
            t = std::min(t, static_cast<double>(smax[axis]) * smax[axis] / (32.0 * rates[axis]));
    if (t * m.Jx * m.Jx > static_cast<double>(smax[0]) * smax[0]) t = (smax[0] / m.Jx) * (smax[0] / m.Jx);
    if (t * m.Jy * m.Jy > static_cast<double>(smax[1]) * smax[1]) t = (smax[1] / m.Jy) * (smax[1] / m.Jy);
    if (t * m.Jz * m.Jz > static_cast<double>(smax[2]) * smax[2]) t = (smax[2] / m.Jz) * (smax[2] / m.Jz);
}

// Whether an x or y face of volume i (0-based) beyond which no volume lies
// passes water out of a volume that gives water to its boundaries: the
// face is then the way out of that water (RWALKV). Elsewhere a particle
// that the water carries against an edge stops on it.
bool outflowEdge(const Walk& walk, size_t i, int32_t d) {
    if (i >= walk.in.outflow.size() || !(walk.in.outflow[i] < 0.0f)) return false;
    const auto& f = walk.in.faces;
    switch (d) {
        case kXm: return f.x[2 * i] < 0.0f;
        case kXp: return f.x[2 * i + 1] > 0.0f;
        case kYm: return f.y[2 * i] < 0.0f;
        case kYp: return f.y[2 * i + 1] > 0.0f;
        default: return false;
    }
}
bool anyOutflowEdge(const Walk& walk, size_t i) {
    const int32_t* rec = &walk.grid.divindst[8 * i];
    for (int32_t d : {kXm, kXp, kYm, kYp})
        if (rec[1 + d] < 1 && outflowEdge(walk, i, d)) return true;
    return false;
}

// The dispersion tensor (m2/s) of the jumps drawn at the velocity (ax, ay,
// az) m/s: half the covariance of the jump per second, the jump along the
// flow and the two across it (the vertical part scaled as the jump scales
// it).
using Tensor = std::array<std::array<double, 3>, 3>;
// Column c of the mechanical dispersion (without the molecular diffusion)
// in the frame f of the flow: the drift takes the change of one column
// along its axis and needs no other.
std::array<double, 3> dispersionColumn(const Walk& walk, double aL, const FlowFrame& f, size_t c) {
    std::array<double, 3> D{};
    if (!(aL > 0.0) || !(f.v > 0.0)) return D;
    const double s[3] = {1.0, 1.0, walk.sqrtFV};
    for (size_t r = 0; r < 3; ++r)
        D[r] = aL * f.v * (f.e[r] * f.e[c] + walk.fT * (f.t1[r] * f.t1[c] + f.t2[r] * f.t2[c])) * s[r] * s[c];
    return D;
}
Tensor dispersionTensor(const Walk& walk, double aL, double ax, double ay, double az, double Dm = 0.0) {
    Tensor D{};
    const FlowFrame f = flowFrame(ax, ay, az);
    for (size_t c = 0; c < 3; ++c) {
        const std::array<double, 3> column = dispersionColumn(walk, aL, f, c);
        for (size_t r = 0; r < 3; ++r) D[r][c] = column[r];
    }
    if (Dm > 0.0)
        for (size_t r = 0; r < 3; ++r) D[r][r] += Dm;
    return D;
}

// The part of the drift that the cross terms of the dispersion tensor
// (Dxy, Dxz, Dyz and their mirrors) add where they change from a volume
// to its neighbour across an x, a y or a z face (m/s). The velocity along
// the face's axis passes the face unchanged, those along the face do not
// (each volume has its own), so that where the water turns between rows
// or layers the cross terms step at the faces: the step's divergence lies
// on the face, and half of it is given to each of the two volumes, spread
// over its width. The step of a term along its own axis (Dxx at an x face)
// is the passage rule's (passFace). Without it the particles gathered in
// the rows the water turns towards: five rows of 10 m cells at 1 kg/m3 fed
// by water of 1 kg/m3 at 1 to 5 times one inflow, dispersivity 10 m, read
// 1.08 over the four cells at the inflow of the row fed least and 0.91
// over those of the row fed most, where they hold 1; and five layers fed
// so, without the steps at their z faces, 1.04 to 1.07 in the layer fed
// least and 0.93 to 0.98 in the one fed most. A face of several
// neighbours (a magnifier's border, a coarse face beside two or three
// fine cells) steps towards the neighbour the particle's place faces, as a
// jump from there would reach it; each fine cell's face meets the coarse
// cell alone and takes its own half.
size_t beyondFace(const Walk& walk, size_t i, int32_t a, bool down, double x, double y, double z);
std::array<double, 3> crossingDriftAtFaces(const Walk& walk, const Walker& p, const Move& m, double aL) {
    std::array<double, 3> drift{};
    const VolumeGrid& grid = walk.grid;
    const auto& g = grid.geometry;
    const size_t i = p.i;
    const auto& u = walk.in.faces;
    // Whether the water of volume v moves along an axis other than c
    // anywhere in it: the cross terms vanish in a volume that passes the
    // water along one axis.
    auto across = [&](size_t v, size_t c) {
        for (size_t r = 0; r < 3; ++r) {
            const auto& f = r == 0 ? u.x : (r == 1 ? u.y : u.z);
            if (r != c && (f[2 * v] != 0.0f || f[2 * v + 1] != 0.0f)) return true;
        }
        return false;
    };
    const double width[3] = {m.dx, m.dy, m.dz};
    for (size_t c = 0; c < 3; ++c) {
        if (!(width[c] > 0.0)) continue;
        for (bool high : {false, true}) {
            double at[3] = {p.x, p.y, p.z};
            at[c] = c == 0   ? g.xc[i] + (high ? 0.5 : -0.5) * width[c]
                    : c == 1 ? g.yc[i] + (high ? 0.5 : -0.5) * width[c]
                             : m.zb + (high ? width[c] : 0.0);
            // The wet neighbour beyond the face where the particle's place
            // meets it (n: none).
            const size_t k = beyondFace(walk, i, static_cast<int32_t>(c), !high, at[0], at[1], at[2]);
            if (k >= walk.n || (!across(i, c) && !across(k, c))) continue;
            const double aK = dispersivityAt(walk, k, p.path);
            const Move self = velocities(walk, Walker{i, at[0], at[1], at[2], p.path}, 1.0);
            const Move other = velocities(walk, Walker{k, at[0], at[1], at[2], p.path}, 1.0);
            const std::array<double, 3> a =
                dispersionColumn(walk, aL, flowFrame(self.ux * self.dx, self.uy * self.dy, self.uz * self.dz), c);
            const std::array<double, 3> b =
                dispersionColumn(walk, aK, flowFrame(other.ux * other.dx, other.uy * other.dy, other.uz * other.dz), c);
            for (size_t r = 0; r < 3; ++r)
                if (r != c) drift[r] += (high ? b[r] - a[r] : a[r] - b[r]) / (2.0 * width[c]);
        }
    }
    return drift;
}

// The drift that a dispersion changing across the volume adds to the
// advection (fractions of the widths per second): the divergence of the
// dispersion tensor at the particle, whose velocity the volume's face
// velocities interpolate. Without it the particles would gather where the
// dispersion is weaker (towards a closed edge the water slows down
// towards, towards the slower side of a volume), and a uniform
// concentration would not stay uniform; with it the walk solves the
// transport equation whose dispersive flux is the dispersion times the
// concentration's gradient. A volume whose faces along each axis pass the
// same velocity has none. The drift belongs to the dispersion, not to the
// water: it is added to the jump and reflected with it at the model's edge
// (reflectAtEdges), so that at an edge face that passes the water out the
// dispersion passes nothing and the water carries out its concentration
// alone. Carried out with the water, the drift towards the faster water at
// such a face took the solute out at the velocity plus the drift (a strip
// draining to both ends lost 0.4 % more solute than its water carried at
// a dispersivity of 1 m). The move's time is held so that the drift carries
// the particle a small share at most of its jump's spread along each axis
// (kAlongDriftTimeShare, kAcrossDriftTimeShare): the dispersion the jump is
// drawn at, and the drift itself, hold over the move only where the drift
// moves the particle little against its spread. Where the water
// parts (a divide, the dispersion aL |v| vanishing there and its drift not)
// the moves ran as long as the slow water let them, the drift carried the
// particles in them several times their spread, and a well-mixed strip
// draining to both ends at a dispersivity of twice its cells' width read up
// to 3 % more beside the divide.
void dispersiveDrift(const Walk& walk, const Walker& p, Move& m) {
    const double aL = dispersivityAt(walk, p.i, p.path);
    if (!(aL > 0.0)) return;
    const size_t i = p.i;
    const auto& vx = walk.in.faces.x;
    const auto& vy = walk.in.faces.y;
    const auto& vz = walk.in.faces.z;
    std::array<double, 3> drift = crossingDriftAtFaces(walk, p, m, aL);
    const bool even = vx[2 * i] == vx[2 * i + 1] && vy[2 * i] == vy[2 * i + 1] && vz[2 * i] == vz[2 * i + 1];
    if (even && drift == std::array<double, 3>{}) return;
    const double R = walk.in.retardation[i] >= 1.0f ? walk.in.retardation[i] : 1.0;
    // Column col of the tensor at the local coordinates (a, b, c).
    auto columnAt = [&](double a, double b, double c, size_t col) {
        const double ux = vx[2 * i] + a * (vx[2 * i + 1] - vx[2 * i]);
        const double uy = vy[2 * i] + b * (vy[2 * i + 1] - vy[2 * i]);
        const double uz = vz[2 * i] + c * (vz[2 * i + 1] - vz[2 * i]) +
                          (ux * m.dx * m.sx + uy * m.dy * m.sy) * inverse(m.dz);
        return dispersionColumn(walk, aL, flowFrame(ux * m.dx / R, uy * m.dy / R, uz * m.dz / R), col);
    };
    const double at[3] = {std::clamp(m.xi, 0.0, 1.0), std::clamp(m.eta, 0.0, 1.0), std::clamp(m.zp, 0.0, 1.0)};
    const double width[3] = {m.dx, m.dy, m.dz};
    constexpr double h = 1e-3;
    for (size_t c = 0; c < 3; ++c) {
        if (even || !(width[c] > 0.0)) continue;
        double lo[3] = {at[0], at[1], at[2]}, hi[3] = {at[0], at[1], at[2]};
        lo[c] = std::max(0.0, at[c] - h);
        hi[c] = std::min(1.0, at[c] + h);
        const double span = (hi[c] - lo[c]) * width[c];
        if (!(span > 0.0)) continue;
        const std::array<double, 3> a = columnAt(lo[0], lo[1], lo[2], c), b = columnAt(hi[0], hi[1], hi[2], c);
        for (size_t r = 0; r < 3; ++r) drift[r] += (b[r] - a[r]) / span;
    }
    m.drift = {drift[0] * inverse(m.dx), drift[1] * inverse(m.dy), drift[2] * inverse(m.dz)};
    const std::array<double, 3> rates = jumpRates(walk, m.aL, m.drawnAt[0], m.drawnAt[1], m.drawnAt[2], m.Dm);
    const double* u = m.drawnAt.data();
    const double v2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    for (size_t a = 0; a < 3; ++a) {
        if (drift[a] == 0.0) continue;
        const double along = v2 > 0.0 ? u[a] * u[a] / v2 : 0.0;
        const double share = kAlongDriftTimeShare * along + kAcrossDriftTimeShare * (1.0 - along);
        m.t = std::min(m.t, share * rates[a] / (drift[a] * drift[a]));
    }
}

// Whether volume k holds water (its head above its bottom).
bool holdsWater(const Walk& walk, size_t k) { return PARTICLES::holdsWater(walk.in.head[k], walk.grid.zb[k]); }

// A jump that would carry the particle out through a face beyond which no
// volume holds water where the jump reaches it (the edge of the model, or a
// dry volume: its bottom at or above its head) is reflected there: it ends as far
// inside as it would have ended outside, measured from where it began,
// and the advection is added after it. The edge holds back the solute
// that disperses against it (no dispersive flux through it) without
// heaping the particles on the face: a volume at an inflow edge holds the
// concentration that enters. Where the jumps along the axes are
// correlated (a flow oblique to the axes), the jump is reflected at every
// edge, x, y, top and bottom, in the measure of the dispersion: its part
// across the edge turns back and its parts along the edge change by the
// correlation, d' = d - 2 (d_a - edge) D e_a / D_aa, which draws the
// reflected jump as likely as the one it replaces. Turning back only the
// part across the edge would gather the particles in the corners between
// two edges where the flow runs diagonally (three times the concentration
// at a correlation of 0.8 in plan) and thin them out in the other corners;
// at the top and bottom, turned alone, the corner cells of a section whose
// water rises between its layers read 0.85 and 1.08 where they hold 1.
// A dry volume has no water to take the solute and no flow to carry it
// out: entered by the jumps, the dry cell of a strip gathered 1,190 kg and
// the cells downstream of it read 0.38 to 0.77 where the water holds 1.
void reflectAtEdges(const Walk& walk, size_t i, Move& m) {
    const double start[3] = {m.xi, m.eta, m.zeta};
    const double width[3] = {m.dx, m.dy, m.dz};
    const auto& g = walk.grid.geometry;
    // Whether the face the jump reaches along axis a (the low face when
    // down) opens on no volume that holds water at the point it reaches.
    auto edge = [&](int32_t a, bool down) {
        const size_t ua = static_cast<size_t>(a);
        const double f = ((down ? 0.0 : 1.0) - start[a]) / m.jump[ua];
        double at[3];
        for (size_t r = 0; r < 3; ++r) at[r] = std::clamp(start[r] + f * m.jump[r], 0.0, 1.0);
        at[ua] = down ? 0.0 : 1.0;
        return beyondFace(walk, i, a, down, m.dx * (at[0] - 0.5) + g.xc[i], m.dy * (at[1] - 0.5) + g.yc[i],
                          m.dz * at[2] + m.zb) >= walk.n;
    };
    Tensor D{};
    bool formed = false;
    for (int32_t pass = 0; pass < 4; ++pass) {
        bool reflected = false;
        for (int32_t a = 0; a < 3; ++a) {
            const size_t ua = static_cast<size_t>(a);
            const double end = start[a] + m.jump[ua];
            double over = 0.0;
            if (end < 0.0 && edge(a, true)) over = end;
            else if (end > 1.0 && !(a == 2 && m.w < 1.0) && edge(a, false)) over = end - 1.0;
            if (over == 0.0) continue;
            if (!formed) {
                D = dispersionTensor(walk, m.aL, m.drawnAt[0], m.drawnAt[1], m.drawnAt[2], m.Dm);
                formed = true;
            }
            reflected = true;
            // The part across the edge turns back, and each other part
            // changes by its correlation with it, except where the two
            // parts are (nearly) one (no transverse dispersion): they are
            // then turned together and the particle could never leave the
            // line it started on. In local coordinates the tensor is D_rc /
            // (w_r w_c).
            m.jump[ua] -= 2.0 * over;
            if (!(D[ua][ua] > 0.0)) continue;
            for (size_t r = 0; r < 3; ++r) {
                if (r == ua || !(width[r] > 0.0)) continue;
                const double det = D[ua][ua] * D[r][r] - D[r][ua] * D[r][ua], trace = D[ua][ua] + D[r][r];
                if (det > 1e-6 * trace * trace)
                    m.jump[r] -= 2.0 * over * D[r][ua] * width[ua] / (D[ua][ua] * width[r]);
            }
        }
        if (!reflected) break;
    }
}

// Whether volume i is held at a concentration (a mass boundary record of
// rate 0).
bool heldVolume(const Walk& walk, size_t i) {
    return i < walk.in.prescribed.size() && walk.in.prescribed[i] != 0.0f;
}

// Whether the face of the held volume i towards d opens on a wet volume
// that is not held: the held volume's water passes it as the boundary of
// the column beyond, not as the end of a move.
bool heldFace(const Walk& walk, size_t i, int32_t d) {
    if (!heldVolume(walk, i)) return false;
    for (int32_t e : neighbours(walk.grid, i, d)) {
        if (e < 1 || static_cast<size_t>(e) > walk.n) continue;
        const size_t j = static_cast<size_t>(e - 1);
        if (!heldVolume(walk, j) && walk.in.head[j] > walk.grid.zb[j]) return true;
    }
    return false;
}

// 6. Face bounds of the advective move. An edge face that passes the
// volume's water out bounds none: the particle whose whole move (its
// reflected jump and the advection after it) ends beyond that face leaves
// with the water, so that a volume at a uniform concentration passes its
// concentration times the water out, whatever the dispersion. Stopped at
// the face, a particle near it left with half its jumps (those that did
// not turn it back), where over the whole move the water carries out
// only the share u tau of the particles beside the face: with the drift
// of the dispersion carried out with the water (dispersiveDrift), a strip
// draining to both ends lost 1.3 % more solute than its water carried at
// a dispersivity of 1 m, 3.6 % at 5 m and 7 % at 10 m. A move
// of a held volume's particle runs its whole time through a face towards a
// volume not held: the held face is the boundary of that volume, whose
// moves and the held volume's reach it alike (the odds of touching it,
// touchedHeldFace and heldFaceGives, take moves of their whole time).
// Stopped on the face, the particles its water carried out began their
// moves beyond it on the face itself, and the next move's odds took them
// back into it.
void faceBounds(const Walk& walk, size_t i, Move& m) {
    const int32_t* rec = m.rec;
    double& t = m.t;
    auto bound = [&](double s, double& u, double g, int32_t plus, int32_t minus) {
        if (s + travel(u, g, t) < 0.0) {
            const bool out = rec[1 + minus] < 1 && outflowEdge(walk, i, minus);
            if (s <= 0.0 && rec[1 + minus] < 1 && !out) u = 0.0;
            else if (u != 0.0 && !out && !(s >= 0.0 && heldFace(walk, i, minus)))
                t = std::min(t, reachTime(s, u, g, -0.001));
        } else if (s + travel(u, g, t) > 1.0) {
            const bool out = rec[1 + plus] < 1 && outflowEdge(walk, i, plus);
            if (s >= 1.0 && rec[1 + plus] < 1 && !out) u = 0.0;
            else if (u != 0.0 && !out && !(s <= 1.0 && heldFace(walk, i, plus)))
                t = std::min(t, reachTime(s, u, g, 1.001));
        }
    };
    bound(m.xi, m.ux, m.gx, kXp, kXm);
    bound(m.eta, m.uy, m.gy, kYp, kYm);
    if (m.uz == 0.0) return;
    if (m.zeta + travel(m.uz, m.gz, t) < 0.0) {
        if (m.zeta <= 0.0 && rec[1 + kZm] < 1) m.uz = 0.0;
        else if (!(m.zeta >= 0.0 && heldFace(walk, i, kZm)))
            t = std::min(t, reachTime(m.zeta, m.uz, m.gz, -0.001));
    } else {
        // A particle below the table rises no higher than it.
        if (m.w < 1.0 && m.zeta <= m.w && m.zeta + travel(m.uz, m.gz, t) > m.w) {
            m.uz = 0.0;
            m.zeta = m.w;
        }
        if (m.zeta + travel(m.uz, m.gz, t) > 1.0) {
            if (m.zeta <= 1.0 && rec[1 + kZp] < 1) m.uz = 0.0;
            else if (!(m.zeta <= 1.0 && heldFace(walk, i, kZp)))
                t = std::min(t, reachTime(m.zeta, m.uz, m.gz, 1.001));
        }
    }
}

// 7. - 8. The move of at least shortest seconds (at most what is left of
// T; 60 s for the moves of the step, none for the first move of a
// particle that enters): the particle's new place and path; the time it
// took.
double advance(const Walk& walk, Walker& p, Move& m, double T, double shortest = 60.0) {
    const auto& g = walk.grid.geometry;
    const size_t i = p.i;
    const double tau = std::min(T, std::max(m.t, shortest));
    const double root = std::sqrt(tau);
    m.jump = {m.Jx * root * inverse(m.dx) + m.drift[0] * tau, m.Jy * root * inverse(m.dy) + m.drift[1] * tau,
              m.Jz * root * inverse(m.dz) + m.drift[2] * tau};
    reflectAtEdges(walk, i, m);
    // The water carries the particle on from where its jump ended (within
    // the volume): in plan the velocity there, not at the move's start. A
    // particle that ends a move beside an edge face came from further
    // inside, as its jump was drawn or reflected, where the water draining
    // towards that face is slower, so that with the start's velocity the
    // face passed less than its water's solute: a strip draining to both
    // ends (its velocity rising linearly towards them) passed 0.8 % too
    // little at a dispersivity of the cells' width, 1.7 % at twice it.
    // Inside the model the jumps from either side of a point even out the
    // difference. A velocity that the face bounds stopped stays stopped.
    if (m.ux != 0.0) m.ux += m.gx * (std::clamp(m.xi + m.jump[0], 0.0, 1.0) - m.xi);
    if (m.uy != 0.0) m.uy += m.gy * (std::clamp(m.eta + m.jump[1], 0.0, 1.0) - m.eta);
    m.advection = {travel(m.ux, m.gx, tau), travel(m.uy, m.gy, tau), travel(m.uz, m.gz, tau)};
    m.xn = m.xi + m.advection[0] + m.jump[0];
    m.en = m.eta + m.advection[1] + m.jump[1];
    m.zn = m.zeta + m.advection[2] + m.jump[2];
    p.x = m.dx * (m.xn - 0.5) + g.xc[i];
    p.y = m.dy * (m.en - 0.5) + g.yc[i];
    p.z = m.dz * m.zn + m.zb;
    p.path += std::sqrt((m.ux * m.dx) * (m.ux * m.dx) + (m.uy * m.dy) * (m.uy * m.dy) + (m.uz * m.dz) * (m.uz * m.dz)) *
              tau;
    return tau;
}

// The capacity of volume i for solute across a face along axis a (0 x, 1
// y, 2 z) towards d, where the volume beyond lies: retardation times ne +
// ns, and along x and y times the volume's saturated height, the particles
// of a layer lying below its table, and of that the share the face's link
// to beyond covers where its links divide its thickness (stackedShare: a
// cell beside a magnifier of two sub-layers held back a jump towards
// either of them as if it faced a cell of half its water, and gathered
// half as much again as its neighbours). Beside a face whose volumes stand at different heights a jump
// then passes in the share of the water on either side: with the porosity
// alone the lower volume took the higher one's particles by dispersion, a
// well draining its own cell from 9 m to 3 m (dispersivity 1 m) drawing
// 3.5 kg from its neighbours' 0.5 kg/m3 into its cell, which read 0.53.
// The porosity (and with it the elastic storage's water) is that of the
// flow step's end; the particles spread over the water of the sub-step, so
// the capacity takes the share that water is of the end's (the particles
// move at the flow over that water, facesOfSubstep). A strip draining to
// both ends at s0 1e-2, whose cells lose their water at different rates in
// its first days, passed about 0.9 % too little to its sinks on cells of 5 m
// with the end's capacities. With #ntrans the volume's own water enters
// and leaves apart from the flow (ownWaterExchange), and the end's
// capacity stays.
double substepWater(const MoveInputs& in, size_t i, int32_t s, int32_t substeps);
double capacity(const Walk& walk, size_t i, int32_t a, int32_t d, size_t beyond) {
    const double R = walk.in.retardation[i] >= 1.0f ? walk.in.retardation[i] : 1.0;
    const double m = walk.grid.m[i];
    const double height = std::clamp(static_cast<double>(walk.in.head[i]) - walk.grid.zb[i], 0.0, m) *
                          (a == 2 ? 1.0 : stackedShare(walk.grid, walk.in.head.first(walk.n), i, d, beyond));
    const double W = substepWater(walk.in, i, walk.substep, walk.substeps);
    const double share = W > 0.0 && walk.in.ownWater.empty() ? W / walk.in.water[i] : 1.0;
    if (a == 2) return R * walk.in.porosity[i] * share;
    return R * walk.in.porosity[i] * height * share;
}

// The rule of passage at the low (down) or high face of the particle's
// volume along axis a (0 x, 1 y, 2 z), when the volume beyond it holds or
// spreads solute otherwise than the particle's (RWALKING in rwalk.h): a
// jump that reached the face passes, scaled, or stays on its side. tau is
// the time of the move. True when the jump crossed the face or was found to
// have touched it (the other face of the axis is then not looked at). The
// two sides are compared by their capacities and their dispersions at the
// face itself, and the rule acts on the random part of the jump alone: a
// dispersion that changes continuously across the face (aL |v| of a flow
// speeding up or slowing down) is no jump of it. Compared with the
// dispersion at the particle's start, every face of such a flow held the
// particles back on its more dispersive side, and the drift turned back
// with the rest of the jump took the drift's own passage away: a
// well-mixed strip draining to both ends at s0 1e-2 and a dispersivity of
// twice its cells' width gathered up to 7 % beside its divide, where the
// dispersion vanishes, and its sinks fell 1.6 to 2.2 % short.
bool passFace(const Walk& walk, Walker& p, Move& m, int32_t a, bool down, double tau) {
    const VolumeGrid& grid = walk.grid;
    double& s = a == 0 ? m.xn : (a == 1 ? m.en : m.zn);
    const size_t ua = static_cast<size_t>(a);
    // The random part of the jump: its drift, like the advection, carries
    // the particle whatever side of the face it ends on.
    const double delta = m.jump[ua] - m.drift[ua] * tau, B1 = m.B[ua];
    const double from = s - delta;  // where the advection and the drift took it
    if (delta == 0.0 || !(B1 > 0.0) || from < 0.0 || from > 1.0) return false;
    // The water table of a partly saturated volume is no face.
    if (a == 2 && !down && m.w < 1.0) return false;
    const double W = a == 0 ? m.dx : (a == 1 ? m.dy : m.dz);
    // The distances of the jump's start and end from the face; an end
    // beyond it is negative.
    const double d = (down ? from : 1.0 - from) * W, e = (down ? s : 1.0 - s) * W;
    const bool crossed = e <= 0.0;
    // A jump that stays far from the face has not touched it (the odds of
    // the bridge below, exp(-d e / (B tau)), are then below 1e-9).
    if (!crossed && d * e > 20.0 * B1 * tau) return false;
    // The point on the face where the jump passes it.
    const double face = down ? 0.0 : 1.0;
    const double fx = a == 0 ? face : m.xi + m.advection[0], fy = a == 1 ? face : m.eta + m.advection[1],
                 fz = a == 2 ? face : m.zeta + m.advection[2];
    const auto& g = grid.geometry;
    const size_t i = p.i;
    const double px = m.dx * (fx - 0.5) + g.xc[i], py = m.dy * (fy - 0.5) + g.yc[i], pz = m.dz * fz + m.zb;
    const size_t k = beyondFace(walk, i, a, down, px, py, pz);
    if (k >= walk.n) return crossed;
    // The jump's rates on either side of the face, at the velocities there.
    auto faceRate = [&](size_t v) {
        const Move at = velocities(walk, Walker{v, px, py, pz, p.path}, 1.0);
        return jumpRates(walk, dispersivityAt(walk, v, p.path), at.ux * at.dx, at.uy * at.dy, at.uz * at.dz,
                         diffusionIn(walk, v))[static_cast<size_t>(a)];
    };
    const double B2 = faceRate(k), F1 = faceRate(i);
    const int32_t towards = a + (down ? 3 : 0), back = a + (down ? 0 : 3);
    const double k1 = capacity(walk, i, a, towards, k) * std::sqrt(F1),
                 k2 = capacity(walk, k, a, back, i) * std::sqrt(B2);
    // Where both sides hold and spread solute alike the jump passes as it
    // falls.
    if (!(std::fabs(k1 - k2) > 1e-6 * std::max(k1, k2))) return crossed;
    // A jump that ends on its side touched the face on its way with the
    // probability of a Brownian bridge.
    if (!crossed && !(RANGL() < std::exp(-d * e / (B1 * tau)))) return false;
    // The jump ends beyond the face with the odds q = k2 / (k1 + k2) of the
    // side beyond. A path that touched the face ends on either side of it
    // alike, so that a jump that crossed passes with the odds min(1, 2 q)
    // and one that touched the face and ends on its side crosses with
    // max(0, 2 q - 1): only the share |2 q - 1| of the jumps at the face is
    // decided anew, and where the sides differ little the jumps fall nearly
    // as drawn. Deciding every jump at the face anew by q turned back half
    // of those that crossed however little the sides differed, apart from
    // their parts along the other axes and from the advection: where the
    // water turns between rows (the sides of an x face 1 to 3 % apart by
    // their dispersions) the first cells of rows of 10 m fed by water of 1
    // kg/m3 at 4 to 20 m3/d by row read 1.05 in the row fed least and 0.98
    // in the row fed most, the walk's scatter 0.007 there.
    const double reached = std::fabs(e);
    double passedBy = -1.0;  // the distance beyond the face, m; below 0: it stays
    const double q = k2 / (k1 + k2);
    if (RANGL() < (crossed ? std::min(1.0, 2.0 * q) : std::max(0.0, 2.0 * q - 1.0))) {
        const double Wj = a == 0 ? g.dx[k] : (a == 1 ? g.dy[k] : grid.m[k]);
        passedBy = std::min(reached * std::sqrt(B2 / (F1 > 0.0 ? F1 : B1)), 0.999 * Wj);
    }
    const double offset = (passedBy >= 0.0 ? -passedBy : reached) / W;
    s = down ? offset : 1.0 - offset;
    if (a == 0) p.x = m.dx * (s - 0.5) + g.xc[i];
    else if (a == 1) p.y = m.dy * (s - 0.5) + g.yc[i];
    else p.z = m.dz * s + m.zb;
    return true;
}

// 9. Face crossings, each in the volume the tests before reached: the
// particle enters the neighbour beyond the face, or stays on the face
// where there is none (or none that joins). True when it crossed an edge
// face of the model that passes the water of its volume out: it leaves
// with that water (from the volume p.i).
bool crossFaces(const Walk& walk, Walker& p, Move& m) {
    const VolumeGrid& grid = walk.grid;
    const auto& g = grid.geometry;
    const size_t n = walk.n;
    auto local = [&]() {
        m.xn = 0.5 + (p.x - g.xc[p.i]) * inverse(g.dx[p.i]);
        m.en = 0.5 + (p.y - g.yc[p.i]) * inverse(g.dy[p.i]);
        m.zn = (p.z - grid.zb[p.i]) * inverse(grid.m[p.i]);
    };
    auto enter = [&](int32_t j) {
        p.i = static_cast<size_t>(j - 1);
        local();
    };
    // Whether the volume found beyond the last face looked at is dry.
    bool dry = false;
    // The volume beyond the face of volume v towards d at the particle's
    // place (0: none, or a dry one).
    auto beyond = [&](size_t v, int32_t d, bool search) -> int32_t {
        dry = false;
        const auto e = neighbours(grid, v, d);
        if (e.empty()) return 0;
        const int32_t j = e.size() == 1 && !search ? e[0] : RWALKXYZ(p.x, p.y, p.z, e, grid);
        if (j < 1 || static_cast<size_t>(j) > n) return 0;
        // A dry volume is no neighbour.
        dry = !holdsWater(walk, static_cast<size_t>(j - 1));
        return dry ? 0 : j;
    };
    auto candidate = [&](int32_t d, bool search) { return beyond(p.i, d, search); };
    auto out = [&](int32_t d) {
        return walk.grid.divindst[8 * p.i + 1 + static_cast<size_t>(d)] < 1 && outflowEdge(walk, p.i, d);
    };
    // A move that passes a corner into a dry volume (from a volume whose
    // faces open on wet ones, through the neighbour beside the dry one) is
    // reflected on the dry volume's face as a jump towards it from inside
    // is (reflectAtEdges): it ends as far before the face as it would have
    // ended beyond it, within the volume. Stopped on the face, such moves
    // took the particles of the volumes around the corner to the one whose
    // face they stopped on, where the velocity towards the dry volume is 0
    // and they stayed: in a strip of 20 x 3 cells of 10 m with a dry cell
    // in its middle row (dispersivity 5 m) the cell before the dry one read
    // 1.10 and the one after it 0.89 where the water holds 1 (now 1.01 to
    // 1.08 and 0.91 to 0.95, random-walk.md).
    auto reflect = [&](double& coordinate, double centre, double width, bool low) {
        const double face = centre + (low ? -0.5 : 0.5) * width;
        coordinate = std::clamp(2.0 * face - coordinate, centre - 0.5 * width, centre + 0.5 * width);
        local();
    };
    auto crossX = [&]() {
        for (const bool low : {true, false}) {
            if (low ? !(m.xn < 0.0) : !(m.xn > 1.0)) continue;
            const int32_t d = low ? kXm : kXp;
            const int32_t j = candidate(d, false);
            if (j < 1 && out(d)) return true;
            if (j < 1 && dry) reflect(p.x, g.xc[p.i], g.dx[p.i], low);
            else if (j < 1) p.x = g.xc[p.i] + (low ? -0.5 : 0.5) * g.dx[p.i];
            else enter(j);
        }
        return false;
    };
    auto crossY = [&]() {
        for (const bool low : {true, false}) {
            if (low ? !(m.en < 0.0) : !(m.en > 1.0)) continue;
            const int32_t d = low ? kYm : kYp;
            const int32_t j = candidate(d, !low);
            if (j < 1 && out(d)) return true;
            if (j < 1 && dry) reflect(p.y, g.yc[p.i], g.dy[p.i], low);
            else if (j < 1) p.y = g.yc[p.i] + (low ? -0.5 : 0.5) * g.dy[p.i];
            else enter(j);
        }
        return false;
    };
    // The faces are passed in the order x, y, unless the move passes a
    // corner towards a dry volume: it then takes the faces in the order its
    // way meets them, so that it is reflected on the face of the dry volume
    // it meets (beside the neighbour it entered first); in the order x, y
    // alone every such move would end in the x neighbour.
    bool yFirst = false;
    const bool xCross = m.xn < 0.0 || m.xn > 1.0, yCross = m.en < 0.0 || m.en > 1.0;
    if (xCross && yCross) {
        const bool xLow = m.xn < 0.0, yLow = m.en < 0.0;
        const double fx = ((xLow ? 0.0 : 1.0) - m.xi) / (m.xn - m.xi), fy = ((yLow ? 0.0 : 1.0) - m.eta) / (m.en - m.eta);
        if (fy < fx) {
            const int32_t jx = beyond(p.i, xLow ? kXm : kXp, false);
            bool dryCorner = dry;
            if (jx >= 1) {
                beyond(static_cast<size_t>(jx - 1), yLow ? kYm : kYp, !yLow);
                dryCorner = dry;
            }
            beyond(p.i, yLow ? kYm : kYp, !yLow);
            yFirst = dryCorner || dry;
        }
        // A move that passes a corner where its x face meets several
        // volumes (a coarse cell beside a magnifier's sub-cells) none of
        // which holds its end, as the end lies beyond the coarse cell's row,
        // ends in the volume beside the coarse cell of the next row that
        // holds it (a sub-cell of the magnifier's next row, or the coarse
        // cell beyond its corner). In the order x, y it stopped on the x
        // face and entered the coarse cell of the next row, so that the
        // coarse cells on a magnifier's sides along x kept the jumps towards
        // the sub-cells of the next row: in still water with a diffusion of
        // 1e-4 m2/s a magnifier of 4 x 4 cells divided into 2 x 2 sub-cells
        // held 0.988 as a whole after 10 days (its sides along x 0.979 and
        // 0.983, the coarse cells beside them 1.016 and 1.021, its sides
        // along y 0.996 and 0.997).
        const int32_t dx = xLow ? kXm : kXp, dy = yLow ? kYm : kYp;
        if (!yFirst && neighbours(grid, p.i, dx).size() > 1 && neighbours(grid, p.i, dy).size() == 1 &&
            beyond(p.i, dx, false) < 1 && !dry) {
            const int32_t next = beyond(p.i, dy, false);
            const int32_t j = next < 1 ? 0 : beyond(static_cast<size_t>(next - 1), dx, false);
            if (j >= 1) enter(j);
        }
    }
    if (yFirst ? crossY() : crossX()) return true;
    if (yFirst ? crossX() : crossY()) return true;
    if (m.zn < 0.0) {
        const int32_t j = candidate(kZm, false);
        const double bottom = grid.zb[p.i];
        if (j < 1 || static_cast<double>(grid.zb[static_cast<size_t>(j - 1)]) + grid.m[static_cast<size_t>(j - 1)] <
                         bottom - 0.1)
            p.z = bottom;
        else
            enter(j);
    }
    if (m.zn > 1.0) {
        const int32_t j = candidate(kZp, false);
        const double top = static_cast<double>(grid.zb[p.i]) + grid.m[p.i];
        if (j < 1 || grid.zb[static_cast<size_t>(j - 1)] > top + 0.1) p.z = top;
        else enter(j);
    }
    return false;
}

// The water of volume i over sub-step s of the interval's substeps: the
// flow's water of the volume runs linearly from its start to its end over
// the interval (the flow's rates are those of the whole step), and a
// particle in it leaves through a face (facesOfSubstep) or with an outflow
// inside it (leaves) at the flow over that water, so that the share of its
// water that leaves in the sub-step is the integral of Q / W(t): Q t over
// the logarithmic mean of the sub-step's start and end water. 0 where the
// volume has no water at either end.
double substepWater(const MoveInputs& in, size_t i, int32_t s, int32_t substeps) {
    if (i >= in.water.size()) return 0.0;
    const double W1 = in.water[i], W0 = i < in.startWater.size() ? in.startWater[i] : W1;
    if (!(W0 > 1e-7) || !(W1 > 1e-7)) return 0.0;
    const double a = W0 + (W1 - W0) * (s - 1) / substeps, b = W0 + (W1 - W0) * s / substeps;
    const double r = a / b;
    return std::fabs(r - 1.0) < 1e-9 ? 0.5 * (a + b) : (a - b) / std::log(r);
}

// Whether a particle that moved for tau seconds in volume i leaves it with
// the water of its outflow (boundary conditions, wells and waters that take
// water from it) where no edge face of the volume passes that water out
// (a sink inside the model): the outflow takes the share |Q| tau / (R V) of
// its water in that time, V its water over the sub-step (substepWater, as
// for its faces), so that every particle in it leaves at that rate,
// wherever it is in the volume and whenever in the sub-step. Over the
// water of the step's end a volume whose water fell within the step lost
// its particles faster than its water: a well draining its own cell from
// 9 m to 3 m in steps of 10 days took 62.9 kg where its water carried 60.
// The volume then passes the concentration it holds, as the water leaving it
// carries it, where taking a sub-step's outflow at once after it would
// leave the volume short of that share (a quarter below its inflow's
// concentration at a residence time of four sub-steps) and draw the solute
// of its neighbours towards it.
bool leaves(const Walk& walk, size_t i, double tau) {
    const MoveInputs& in = walk.in;
    if (i >= in.outflow.size() || !(in.outflow[i] < 0.0f) || i >= in.water.size()) return false;
    // The outflow through an edge face takes the particles that reach it.
    if (anyOutflowEdge(walk, i)) return false;
    const double water = substepWater(in, i, walk.substep, walk.substeps);
    const double V = water > 0.0 ? water : in.water[i];
    if (!(V > 1e-7)) return false;
    const double R = in.retardation[i] >= 1.0f ? in.retardation[i] : 1.0;
    const double share = -std::expm1(static_cast<double>(in.outflow[i]) * tau / (R * V));
    return RANGL() < share;
}

// A mass that enters (positive) goes to the sources, one that leaves to
// the sinks.
void book(TRANSPORT::Accumulators& balance, double m) {
    if (m > 0.0) balance.sources[0] += m;
    else balance.sinks[0] += m;
}

// A particle that left the held volume i (0-based) in a move, carried by
// the water or by a jump, through a face or with the outflow of its
// boundaries, with the time T of the sub-step left: the volume holds its
// concentration throughout, so a particle takes its place at once and moves
// on for the time left. It lies where the advection alone carried the one
// leaving (carried, local coordinates of volume i), with the volume's widths
// taken as a ring: one carried through a face comes in on the face
// opposite, as the water entering behind it, one that a jump took out or
// that left with an outflow inside the volume stays where the water took
// it. Made up only at the end of the sub-step, the volume's water left it
// at its concentration only until the water entering it reached its
// outflow face (with cells of 1 m crossed in a day and daily sub-steps the
// cell after one held at 1 read 0.55 to 0.85), and its jumps thinned it out
// towards its faces, so that it gave its neighbours about half of the
// dispersive flux. A full particle store renews none.
void giveBeyond(Walk& walk, size_t i, size_t j, double x, double y, double z, double path, double T);

void renewHeld(Walk& walk, size_t i, const std::array<double, 3>& carried, double path, double T) {
    const auto& g = walk.grid.geometry;
    auto ring = [](double s) { return std::clamp(s - std::floor(s), 1e-5, 1.0 - 1e-5); };
    giveBeyond(walk, i, i, (ring(carried[0]) - 0.5) * g.dx[i] + g.xc[i], (ring(carried[1]) - 0.5) * g.dy[i] + g.yc[i],
               ring(carried[2]) * walk.grid.m[i] + walk.grid.zb[i], path, T);
}

// The volume (0-based) beyond the face of volume i along axis a (the low
// face when down) at the point (x, y, z) on it, or n where none lies
// there or it is dry.
// The point (x, y, z) lies on the face. Where several volumes share it (a
// magnifier's border) the search takes the point a millionth of the
// volume's width beyond the face and as far inside its other faces: the
// sub-cells' boxes, from their float widths, miss the coarse face by the
// rounding of widths such as 10 / 3 m, so that no sub-cell held a point on
// it, the face was taken for an edge and every jump towards the magnifier
// was reflected there, while the sub-cells' jumps out passed: in still
// water with a diffusion of 1e-4 m2/s a magnifier of 3 x 3 sub-cells of
// 3.3 m held 0.26 of the concentration 1 after 10 days and its border
// sub-cells 0.07, the coarse cells around it 1.38.
size_t beyondFace(const Walk& walk, size_t i, int32_t a, bool down, double x, double y, double z) {
    const auto entries = neighbours(walk.grid, i, a + (down ? 3 : 0));
    if (entries.empty()) return walk.n;
    int32_t j = entries.size() == 1 ? entries[0] : 0;
    if (j == 0) {
        const auto& g = walk.grid.geometry;
        const double lo[3] = {g.xc[i] - 0.5 * g.dx[i], g.yc[i] - 0.5 * g.dy[i], walk.grid.zb[i]};
        const double w[3] = {g.dx[i], g.dy[i], walk.grid.m[i]};
        double at[3] = {x, y, z};
        for (size_t r = 0; r < 3; ++r) {
            const double e = 1e-6 * w[r];
            at[r] = r == static_cast<size_t>(a) ? at[r] + (down ? -e : e)
                                                : std::clamp(at[r], lo[r] + e, lo[r] + w[r] - e);
        }
        j = RWALKXYZ(at[0], at[1], at[2], entries, walk.grid);
    }
    if (j < 1 || static_cast<size_t>(j) > walk.n) return walk.n;
    const size_t k = static_cast<size_t>(j - 1);
    return holdsWater(walk, k) ? k : walk.n;
}

// The face of a held volume is the boundary of the volumes beside it,
// held at its concentration C0: over a move of tau seconds the solute beside
// it follows the walk that ends where it reaches the face, and the face
// gives the solute C0 (1 - the share of that walk's kernel) besides. A move
// is a jump between two points; the path between them, a Brownian bridge,
// reaches a face that both lie before with the odds exp(-d e / (B tau)), d
// and e their distances from it and B half the variance a second of the
// jump across it (whatever the water's velocity). So a particle beside a
// held volume whose move reaches its face is taken into the held
// concentration; the held volume passes on the particles of its own that
// its moves carry across the face, and for each of them, a move from as far
// beyond the face as it began, as the same jump carries it, that touches the
// face on its way and ends beyond it gives the volume beyond one particle
// more there: together the water's solute v C0 and the dispersive flux of
// the held face (at v = 0 twice what the held volume's own jumps carry
// across, 2 C0 sqrt(D t / pi) in a time t). Counting only the moves that
// ended beyond the face gave about half the dispersive flux: a column beside
// a cell held at 1 took 2.5 m x C0 of its water by diffusion in 20 days
// where 2 sqrt(D t / pi) gives 5.0 m, and with the water moving at 1 m/d
// (dispersivity 1 m) fell short of v t + D / v by 0.7 m x C0 ever after.

// Half the variance a second of the move's jump along each axis.
std::array<double, 3> moveRates(const Walk& walk, const Move& m) {
    if (!(m.aL > 0.0) && !(m.Dm > 0.0)) return {};
    return jumpRates(walk, m.aL, m.drawnAt[0], m.drawnAt[1], m.drawnAt[2], m.Dm);
}

// The held volume (0-based) whose face the move of a particle of the volume
// i, not held, from the local point from to to (within the volume along the
// axis), touched on its way, or n.
size_t touchedHeldFace(const Walk& walk, size_t i, const Move& m, const std::array<double, 3>& from,
                       const std::array<double, 3>& to, double tau) {
    const std::array<double, 3> B = moveRates(walk, m);
    const auto& g = walk.grid.geometry;
    const double width[3] = {m.dx, m.dy, m.dz};
    for (int32_t a = 0; a < 3; ++a) {
        const size_t ua = static_cast<size_t>(a);
        if (!(B[ua] > 0.0) || !(width[ua] > 0.0) || !(tau > 0.0)) continue;
        if (to[ua] <= 0.0 || to[ua] >= 1.0 || from[ua] < 0.0 || from[ua] > 1.0) continue;
        for (bool down : {false, true}) {
            // The water table of a partly saturated volume is no face.
            if (a == 2 && !down && m.w < 1.0) continue;
            const double d = (down ? from[ua] : 1.0 - from[ua]) * width[ua],
                         e = (down ? to[ua] : 1.0 - to[ua]) * width[ua];
            if (d * e > 20.0 * B[ua] * tau) continue;
            std::array<double, 3> at = {m.dx * (to[0] - 0.5) + g.xc[i], m.dy * (to[1] - 0.5) + g.yc[i],
                                        m.dz * to[2] + m.zb};
            at[ua] = a == 0 ? g.xc[i] + (down ? -0.5 : 0.5) * m.dx
                     : a == 1 ? g.yc[i] + (down ? -0.5 : 0.5) * m.dy
                              : m.zb + (down ? 0.0 : m.dz);
            const size_t j = beyondFace(walk, i, a, down, at[0], at[1], at[2]);
            if (j < walk.n && heldVolume(walk, j) && RANGL() < std::exp(-d * e / (B[ua] * tau))) return j;
        }
    }
    return walk.n;
}

// A particle of the held volume i placed at (x, y, z) in the volume j
// beside it (or in i itself), with the time T of the sub-step left: it moves on for that
// time once the particles of the sub-step are moved, and the held volume's
// record books it.
void giveBeyond(Walk& walk, size_t i, size_t j, double x, double y, double z, double path, double T) {
    if (walk.renewed == nullptr) return;
    size_t k = static_cast<size_t>(*walk.count);
    if (!walk.freed.empty()) {
        k = walk.freed.back();
        walk.freed.pop_back();
        --walk.left;
    } else if (*walk.count >= walk.capacity) {
        return;
    } else {
        ++*walk.count;
    }
    const ParticleList& particles = walk.particles;
    particles.setVolume(k, static_cast<int32_t>(j + 1));
    particles.setOrigin(k, static_cast<int32_t>(i + 1));
    particles.setX(k, x);
    particles.setY(k, y);
    particles.setZ(k, z);
    particles.setPath(k, static_cast<float>(path));
    particles.setAge(k, static_cast<float>(T));
    ++walk.work.counts[j];
    (*walk.heldMass)[i] += walk.mass;
    book(*walk.balance, walk.mass);
    walk.renewed->emplace_back(k, T);
}

// The particles that the faces of the held volume i give the volumes beside
// it, not held, for the move of one of its particles from the local point
// from to to: the move mirrored on each face (begun as far beyond it, ended
// as far beyond it again as the move's way across the face), where it ends
// beyond the face and touched it.
void heldFaceGives(Walk& walk, size_t i, const Move& m, const std::array<double, 3>& from,
                   const std::array<double, 3>& to, double path, double tau, double T) {
    const std::array<double, 3> B = moveRates(walk, m);
    const auto& g = walk.grid.geometry;
    const double width[3] = {m.dx, m.dy, m.dz};
    for (int32_t a = 0; a < 3; ++a) {
        const size_t ua = static_cast<size_t>(a);
        if (!(B[ua] > 0.0) || !(width[ua] > 0.0) || !(tau > 0.0)) continue;
        if (from[ua] < 0.0 || from[ua] > 1.0) continue;
        for (bool down : {false, true}) {
            if (a == 2 && !down && m.w < 1.0) continue;
            // The start's distance from the face, inside, and the mirrored
            // move's end beyond it.
            const double d = (down ? from[ua] : 1.0 - from[ua]) * width[ua],
                         y = 2.0 * d - (down ? to[ua] : 1.0 - to[ua]) * width[ua];
            if (!(y > 0.0) || d * y > 20.0 * B[ua] * tau) continue;
            std::array<double, 3> at = {m.dx * (std::clamp(to[0], 0.0, 1.0) - 0.5) + g.xc[i],
                                        m.dy * (std::clamp(to[1], 0.0, 1.0) - 0.5) + g.yc[i],
                                        m.dz * std::clamp(to[2], 0.0, 1.0) + m.zb};
            const double face = a == 0   ? g.xc[i] + (down ? -0.5 : 0.5) * m.dx
                                : a == 1 ? g.yc[i] + (down ? -0.5 : 0.5) * m.dy
                                         : m.zb + (down ? 0.0 : m.dz);
            at[ua] = face;
            const size_t j = beyondFace(walk, i, a, down, at[0], at[1], at[2]);
            if (j >= walk.n || heldVolume(walk, j)) continue;
            if (!(RANGL() < std::exp(-d * y / (B[ua] * tau)))) continue;
            const double wj = a == 0 ? g.dx[j] : (a == 1 ? g.dy[j] : walk.grid.m[j]);
            at[ua] = face + (down ? -1.0 : 1.0) * std::min(y, 0.999 * wj);
            giveBeyond(walk, i, j, at[0], at[1], at[2], path, T);
        }
    }
}

// Particle k leaves the store at the sub-step's end; a held volume's gives
// may take its place before.
void leave(Walk& walk, size_t k) {
    walk.particles.setVolume(k, kLeft);
    ++walk.left;
    if (walk.renewed != nullptr) walk.freed.push_back(k);
}

// Moves particle k over the time T, move by move, and books it into the
// volume it ends in. A particle that enters within the sub-step (entering)
// first moves with the water alone for a random part of a move, as the
// water that entered with it since the last move of the particles before
// it has moved, and then as they do.
void moveParticle(Walk& walk, size_t k, double T, bool entering) {
    const ParticleList& particles = walk.particles;
    const int32_t start = particles.volume(k);
    if (start < 1 || static_cast<size_t>(start) > walk.n) return;
    Walker p{static_cast<size_t>(start - 1), particles.x(k), particles.y(k), particles.z(k),
             particles.path(k)};
    const bool holding = walk.heldMass != nullptr;
    while (T > 0.0) {
        // A held volume holds its concentration evenly throughout: each
        // move of its particles begins anywhere in it, so that its faces
        // give what a volume at C0 everywhere gives. Left where they moved,
        // the particles that the water would have carried out but a jump
        // kept in gathered at its outflow face, and the face passed 18 %
        // more than the water's solute on.
        if (holding && heldVolume(walk, p.i)) {
            const auto& g = walk.grid.geometry;
            const size_t i = p.i;
            p.x = (std::clamp(static_cast<double>(RANGL()), 1e-5, 1.0 - 1e-5) - 0.5) * g.dx[i] + g.xc[i];
            p.y = (std::clamp(static_cast<double>(RANGL()), 1e-5, 1.0 - 1e-5) - 0.5) * g.dy[i] + g.yc[i];
            p.z = std::clamp(static_cast<double>(RANGL()), 1e-5, 1.0 - 1e-5) * walk.grid.m[i] +
                  walk.grid.zb[i];
        }
        ++walk.moves;
        Move m = velocities(walk, p, T);
        double tau = 0.0;
        if (entering) {
            entering = false;
            m.t *= std::clamp(static_cast<double>(RANGL()), 0.0, 1.0);
            faceBounds(walk, p.i, m);
            tau = advance(walk, p, m, T, 0.0);
        } else {
            dispersiveJump(walk, p, m);
            dispersiveDrift(walk, p, m);
            faceBounds(walk, p.i, m);
            tau = advance(walk, p, m, T);
        }
        if (!walk.in.porosity.empty())
            for (int32_t a = 0; a < 3; ++a) {
                // The face the jump heads for, then the one behind it,
                // which a jump that starts near it may have touched.
                const bool down = m.jump[static_cast<size_t>(a)] < 0.0;
                if (!passFace(walk, p, m, a, down, tau)) passFace(walk, p, m, a, !down, tau);
            }
        const size_t from = p.i;
        const std::array<double, 3> carried = {m.xn - m.jump[0], m.en - m.jump[1], m.zn - m.jump[2]};
        const std::array<double, 3> began = {m.xi, m.eta, m.zeta}, ended = {m.xn, m.en, m.zn};
        const bool through = crossFaces(walk, p, m);
        // 10.
        T = std::max(0.0, T - tau);
        const bool out = through || leaves(walk, from, tau);
        const bool fromHeld = holding && heldVolume(walk, from);
        const bool toHeld = holding && heldVolume(walk, p.i);
        if (holding && !out && !fromHeld) {
            // A held volume takes the solute that reaches its face into
            // its concentration (its record books the particle out).
            const size_t held = toHeld                       ? p.i
                                : walk.heldSide[from] != 0 ? touchedHeldFace(walk, from, m, began, ended, tau)
                                                           : walk.n;
            if (held < walk.n) {
                --walk.work.counts[static_cast<size_t>(start - 1)];
                (*walk.heldMass)[held] -= walk.mass;
                book(*walk.balance, -walk.mass);
                leave(walk, k);
                return;
            }
        }
        if (fromHeld) heldFaceGives(walk, from, m, began, ended, p.path, tau, T);
        // Out of a volume held at its concentration, the solute decays
        // from there on: its age in the sub-step is the time left of it.
        if (p.i != from && fromHeld && !toHeld) walk.particles.setAge(k, static_cast<float>(T));
        if (fromHeld && (out || (p.i != from && !toHeld))) renewHeld(walk, from, carried, p.path, T);
        if (out) {
            // The particle leaves with the water of the volume's outflow.
            --walk.work.counts[static_cast<size_t>(start - 1)];
            walk.work.outflowMass[through ? p.i : from] -= walk.mass;
            leave(walk, k);
            return;
        }
    }
    const int32_t end = static_cast<int32_t>(p.i + 1);
    if (end != start) {
        --walk.work.counts[static_cast<size_t>(start - 1)];
        ++walk.work.counts[p.i];
        particles.setVolume(k, end);
    }
    particles.setX(k, p.x);
    particles.setY(k, p.y);
    particles.setZ(k, p.z);
    particles.setPath(k, static_cast<float>(p.path));
}

// 5. Fixed-concentration volumes get back to their mass; the records of
// those volumes take the deficit. Such a volume holds its concentration
// throughout, as the water leaving it carries it: its particles are spread
// evenly over it again (the particles of its deficit are placed so by
// RWASET), so that its outflow faces pass the held concentration whatever
// the sub-step, where particles left where they moved would thin out
// towards its outflow until the next sub-step tops it up. The deficit
// takes the mass pending in the volume (what its particles lost to decay in
// the sub-step, and the rest of a particle), so that the volume holds its
// concentration again whatever decayed in it.
void restorePrescribed(const Walk& walk, int32_t count, double mass, std::span<MigrationRecord> records,
                       TRANSPORT::Accumulators& balance) {
    const MoveInputs& in = walk.in;
    const std::span<int32_t> counts = walk.work.counts;
    const auto& g = walk.grid.geometry;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const int32_t v = walk.particles.volume(k);
        if (v < 1 || static_cast<size_t>(v) > walk.n) continue;
        const size_t i = static_cast<size_t>(v - 1);
        if (in.prescribed[i] == 0.0f) continue;
        float r[3];
        for (float& x : r) x = std::clamp(RANGL(), 1e-5f, 0.9999f);
        walk.particles.setX(k, (r[0] - 0.5) * g.dx[i] + g.xc[i]);
        walk.particles.setY(k, (r[1] - 0.5) * g.dy[i] + g.yc[i]);
        walk.particles.setZ(k, r[2] * walk.grid.m[i] + walk.grid.zb[i]);
    }
    const std::span<double> pending = walk.work.pending;
    auto deficit = [&](size_t i) { return in.prescribed[i] - counts[i] * mass - pending[i]; };
    const std::vector<double>& moved = *walk.heldMass;
    for (MigrationRecord& r : records) {
        if (r.volume < 1 || static_cast<size_t>(r.volume) > walk.n) continue;
        const size_t i = static_cast<size_t>(r.volume - 1);
        if (in.prescribed[i] != 0.0f) r.second[0] += deficit(i) + moved[i];
    }
    std::fill(walk.heldMass->begin(), walk.heldMass->end(), 0.0);
    for (size_t i = 0; i < walk.n; ++i) {
        if (in.prescribed[i] == 0.0f) continue;
        const double d = deficit(i);
        pending[i] += d;
        book(balance, d);
    }
}

// 6. Decay: every particle loses the part 1 - exp(-lambda T) of its mass,
// lambda that of the volume it reached and T the time it moved in the
// sub-step (a particle that entered in it moved only from its entry on,
// one that left a held volume in it only from there: the held volume's
// concentration and what decays in it are its record's),
// taken from the volume's particles as pending mass. Decaying every
// particle for the whole sub-step took the decay of that time from the
// water entering in it, and its solute along a strip fell short of
// exp(-lambda x / v) by that part.
void decay(const Walk& walk, int32_t count, double mass, TRANSPORT::Accumulators& balance) {
    const MoveInputs& in = walk.in;
    if (in.decay.empty()) return;
    const double dt = walk.dt;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const int32_t v = walk.particles.volume(k);
        if (v < 1 || static_cast<size_t>(v) > walk.n) continue;
        const size_t i = static_cast<size_t>(v - 1);
        const double lambda = in.decay[i];
        if (lambda == 0.0) continue;
        const double T = std::clamp(static_cast<double>(walk.particles.age(k)), 0.0, dt);
        const double decayed = mass * -std::expm1(-lambda * T);
        walk.work.pending[i] -= decayed;
        balance.decay[0] += decayed;
    }
}

// With the transport porosity nt the water of a volume whose table moves
// changes by nt x area x the change of its saturated height while the flow
// through its faces fills or drains ne x it. The difference is the
// volume's own water at its concentration: in sub-step s its particles
// gain (nt > ne rising, nt < ne falling) or lose that share of the
// interval's own water at their concentration, half before the move (in
// the water of the sub-step's start) and half after it (in the water of
// its end less that half), so that the water carrying them through the
// faces holds the concentration over the sub-step (with the whole share
// after the move a throughflow volume passed on the solute of the share
// it had still to lose or gain), a uniform concentration stays uniform,
// and the particles' mass is the concentration times nt x the saturated
// volume, as in the finite volumes. The start and end water of the
// interval are drawn linearly.
void ownWaterExchange(const Walk& walk, int32_t s, int32_t substeps, bool before, double mass,
                      TRANSPORT::Accumulators& balance) {
    const MoveInputs& in = walk.in;
    if (in.ownWater.size() < walk.n) return;
    const double f = static_cast<double>(before ? s - 1 : s) / substeps;
    for (size_t i = 0; i < walk.n; ++i) {
        const double share = 0.5 * in.ownWater[i] / substeps;
        if (share == 0.0 || walk.work.counts[i] < 1) continue;
        const double W1 = in.water[i];
        const double W0 = i < in.startWater.size() ? in.startWater[i] : W1;
        const double W = W0 + (W1 - W0) * f - (before ? 0.0 : share);
        if (!(W > 1e-7)) continue;
        // R x c: the dissolved and sorbed mass per unit of water.
        const double m = walk.work.counts[i] * mass / W * share;
        walk.work.pending[i] += m;
        book(balance, m);
    }
}

// The face velocities of sub-step s (1 to substeps; substeps + 1 after the
// last): RWALKV gives each volume's faces the flow over the volume's mean
// water of the interval, W_m; in sub-step s they are the flow over the
// water of the sub-step, W_s, so each volume's six faces take W_m / W_s
// of their velocities (from W_m / W_(s-1) of them, the last sub-step's
// restored at the end). Over the interval's mean water alone, a volume
// whose water changes much in the interval passed the wrong share of its
// particles: a strip draining from 9 to 2 m in one step of 10 days at nt =
// ne kept 0.64 in its end cells for 0.5, where the cell's water fell to a
// fifth while the particles left at the rate of its mean.
void facesOfSubstep(const Walk& walk, int32_t s, int32_t substeps) {
    const MoveInputs& in = walk.in;
    if (in.startWater.size() < walk.n || in.water.size() < walk.n) return;
    for (size_t i = 0; i < walk.n; ++i) {
        const double mean = 0.5 * (in.startWater[i] + in.water[i]);
        if (!(mean > 1e-7)) continue;
        const double before = s > 1 ? substepWater(in, i, s - 1, substeps) : mean;
        const double now = s <= substeps ? substepWater(in, i, s, substeps) : mean;
        if (!(before > 0.0) || !(now > 0.0) || before == now) continue;
        const double f = before / now;
        for (const std::span<float>& axis : {in.faces.x, in.faces.y, in.faces.z})
            for (size_t k = 2 * i; k < 2 * i + 2; ++k) axis[k] = static_cast<float>(axis[k] * f);
    }
}

// 7. The concentrations (the outflow took its particles while they moved).
void concentrations(const Walk& walk, double mass) {
    const MoveInputs& in = walk.in;
    const MoveWork& work = walk.work;
    for (size_t i = 0; i < walk.n; ++i) {
        const double V = in.water[i];
        const double R = in.retardation[i] >= 1.0f ? in.retardation[i] : 1.0;
        const double c = V > 1e-7 ? work.counts[i] * mass / (R * V) : 0.0;
        work.concentration[i] = c;
    }
}

// 9. Particles of dry volumes drop to the first wet volume below them.
void dropFromDry(const Walk& walk, int32_t count) {
    const VolumeGrid& grid = walk.grid;
    const MoveInputs& in = walk.in;
    const std::span<int32_t> counts = walk.work.counts;
    const size_t n = walk.n;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const int32_t v = walk.particles.volume(k);
        if (v < 1 || static_cast<size_t>(v) > n) continue;
        size_t cur = static_cast<size_t>(v - 1);
        if (grid.zb[cur] < in.head[cur]) continue;
        for (size_t guard = 0; guard < n; ++guard) {
            const auto below = neighbours(grid, cur, kZm);
            if (below.empty()) break;
            int32_t lastDry = 0;
            bool stop = false;
            for (int32_t e : below) {
                if (e < 1 || static_cast<size_t>(e) > n) {
                    stop = true;
                    break;
                }
                const size_t j = static_cast<size_t>(e - 1);
                const double top = static_cast<double>(grid.zb[j]) + grid.m[j];
                if (top < static_cast<double>(grid.zb[cur]) - 0.1) {
                    stop = true;
                    break;
                }
                if (in.head[j] > grid.zb[j]) {
                    --counts[static_cast<size_t>(v - 1)];
                    ++counts[j];
                    walk.particles.setVolume(k, e);
                    walk.particles.setZ(k, std::min(static_cast<double>(in.head[j]), top));
                    stop = true;
                    break;
                }
                lastDry = e;
            }
            if (stop || lastDry == 0) break;
            cur = static_cast<size_t>(lastDry - 1);
        }
    }
}

// The volumes with a face between a held volume and one not held.
void markHeldSides(Walk& walk) {
    walk.heldSide.assign(walk.n, 0);
    for (size_t i = 0; i < walk.n; ++i)
        for (int32_t d = 0; d < 6 && walk.heldSide[i] == 0; ++d)
            for (int32_t e : neighbours(walk.grid, i, d))
                if (e >= 1 && static_cast<size_t>(e) <= walk.n &&
                    heldVolume(walk, static_cast<size_t>(e - 1)) != heldVolume(walk, i))
                    walk.heldSide[i] = 1;
}

}  // namespace

void RWALKING(const VolumeGrid& grid, const MoveInputs& in, ParticleList particles, int32_t& count,
              double& mass, const MoveWork& work, std::span<MigrationRecord> records,
              const MoveSettings& settings, TRANSPORT::Accumulators& balance, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwalking");
    };
    const size_t n = grid.volumes();
    const int32_t substeps = std::max(settings.substeps, 1);
    const float dt = settings.length;
    Walk walk{grid, in, particles, work};
    walk.n = n;
    walk.dt = dt;
    walk.courant = std::min(static_cast<double>(settings.courant), 0.05);
    walk.fT = settings.transverse;
    walk.sqrtFV = std::sqrt(std::max(0.0, static_cast<double>(settings.vertical)));
    walk.diffusion = std::max(0.0, static_cast<double>(settings.diffusion));
    // 1. - 2.
    balance.decay[0] = 0.0;
    std::span<int32_t> counts = work.counts;
    std::fill(work.pending.begin(), work.pending.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    std::fill(work.outflowMass.begin(), work.outflowMass.begin() + static_cast<std::ptrdiff_t>(n), 0.0);

    std::vector<std::pair<size_t, double>> renewed;
    std::vector<double> heldMass;
    if (!in.prescribed.empty()) {
        heldMass.assign(n, 0.0);
        renewed.reserve(1024);
        walk.renewed = &renewed;
        markHeldSides(walk);
        walk.heldMass = &heldMass;
        walk.count = &count;
        walk.capacity = std::min<int32_t>(settings.capacity, static_cast<int32_t>(particles.capacity()));
    }
    walk.balance = &balance;
    // A held volume holds its concentration from the first sub-step on.
    if (!in.prescribed.empty()) restorePrescribed(walk, count, mass, records, balance);
    // 3. - 4. The sub-steps.
    const bool own = in.ownWater.size() >= n;
    GEOWORK("Random walk", 0.0f);
    for (int32_t s = 1; s <= substeps; ++s) {
        GEOWORK("Random walk", 0.1f + 100.0f * static_cast<float>(s) / static_cast<float>(substeps));
        walk.substep = s;
        walk.substeps = substeps;
        facesOfSubstep(walk, s, substeps);
        if (own) {
            ownWaterExchange(walk, s, substeps, true, mass, balance);
            RWASET(work.pending, particles, count, counts, work.list, mass, settings.capacity, grid, in.faces, dt,
                   Placement::kAnywhere, in.prescribed, status);
            if (status != 0) return fail();
        }
        for (size_t i = 0; i < n; ++i) work.pending[i] += static_cast<double>(dt) * in.inflow[i];
        RWASET(work.pending, particles, count, counts, work.list, mass, settings.capacity, grid, in.faces, dt,
               Placement::kAtEntry, in.prescribed, status);
        if (status != 0) return fail();
        walk.mass = mass;
        renewed.clear();
        const size_t moving = static_cast<size_t>(count);
        for (size_t k = 0; k < moving; ++k) {
            // A particle that enters in this sub-step moves from its entry
            // on (its age is minus the time until then).
            const float age = particles.age(k);
            const bool entering = age < 0.0f;
            const double T =
                entering ? std::max(0.0, static_cast<double>(dt) + age) : static_cast<double>(dt);
            particles.setAge(k, entering ? static_cast<float>(T) : age + dt);
            if (dt > 0.0f) moveParticle(walk, k, T, entering);
        }
        // The particles that took the place of those leaving held volumes
        // move for the time left (and may leave in their turn).
        for (size_t e = 0; e < renewed.size(); ++e) {
            const auto [k, T] = renewed[e];
            moveParticle(walk, k, T, false);
        }
        if (walk.left > 0) {
            // The particles that left with the outflow.
            for (int32_t k = count - 1; k >= 0; --k) {
                if (particles.volume(static_cast<size_t>(k)) != kLeft) continue;
                if (k != count - 1) particles.copy(static_cast<size_t>(count - 1), static_cast<size_t>(k));
                --count;
            }
            walk.left = 0;
        }
        walk.freed.clear();
        // The solute of the volumes' own water and the decayed mass enter
        // or leave at once, from the particles of their volume (netted with
        // the inflow of the next sub-step the decayed mass would be taken
        // from the particles entering then, and the older ones it came from
        // would carry it on).
        if (own) ownWaterExchange(walk, s, substeps, false, mass, balance);
        if (!in.decay.empty()) decay(walk, count, mass, balance);
        if (own || !in.decay.empty()) {
            RWASET(work.pending, particles, count, counts, work.list, mass, settings.capacity, grid, in.faces, dt,
                   own ? Placement::kAnywhere : Placement::kWhereReached, in.prescribed, status);
            if (status != 0) return fail();
        }
        if (!in.prescribed.empty()) restorePrescribed(walk, count, mass, records, balance);
        concentrations(walk, mass);
        // 9. After the last sub-step: particles of dry volumes drop, and
        // the pending mass becomes particles once more.
        if (s == substeps) {
            dropFromDry(walk, count);
            status = 0;
            RWASET(work.pending, particles, count, counts, work.list, mass, settings.capacity, grid, in.faces, dt,
                   Placement::kWhereReached, in.prescribed, status);
            if (status != 0) return fail();
        }
    }
    facesOfSubstep(walk, substeps + 1, substeps);
    // The pending mass left over is dropped; the balance books it back, so
    // that what it booked equals the change of the particles' mass.
    double left = 0.0;
    for (size_t i = 0; i < n; ++i) left += work.pending[i];
    book(balance, -left);
    // 5.
    GEOWORK("Random walk", 100.0f);
    double outflow = 0.0;
    for (size_t i = 0; i < n; ++i) {
        in.outflow[i] = static_cast<float>(in.outflow[i] * (static_cast<double>(substeps) * dt));
        outflow += work.outflowMass[i];
    }
    RANDOM_WALK.outflow = outflow;
    RANDOM_WALK.moves += walk.moves;
}

}  // namespace PARTICLES
