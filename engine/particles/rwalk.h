// Random-walk transport: the dissolved mass of one component carried by
// particles of equal mass that move with the pore water of the flow
// solution and spread by random dispersive jumps, with decay, sorption,
// sources and sinks, in place of the finite-volume transport step.
//
// The particle list "rwapoint" (REAL, 10 x maximum particle count) holds one
// record of ten 4-byte words per particle, the first PARTICLE_COUNTS.
// randomWalkParticles of them valid, in no particular order:
//   word 1     INTEGER  current finite volume (1 .. N; 0 while being deleted)
//   word 2     INTEGER  finite volume in which the particle was created
//   words 3-4  DOUBLE   x, m
//   words 5-6  DOUBLE   y, m
//   words 7-8  DOUBLE   z, m above datum
//   word 9     REAL     advective path length since creation, m
//   word 10    REAL     age, s
// The record is read and written by explicit byte offsets (ParticleList),
// since the whole array is saved with the run ("wr" dump) and read back by a
// restart and by the tool box.
//
// Per-volume named arrays (register: arrays_particles.inc): "rwanzrwa"
// particles per volume, "rwaeig" concentration, "rwaret" retardation,
// "rwadmas" inflow mass rate (kg/s), "rwadmena" outflow rate (m3/s; after the
// movement the outflow volume of the interval, m3), "rwadmasa" mass that left
// with the outflow (kg, negative), "rwalamb" decay rate (only with decay),
// "rwamas1" prescribed mass of fixed-concentration volumes (only with mass
// boundary records), "rwasmin" largest dispersive jump per axis; and of the
// transport's arrays "trarh1", "traeig" and "trapeg".
//
// The interval's balance terms are those of the finite-volume transport
// (TRANSPORT_STATE.balance, component 1): net inflow bookings go to sources,
// net outflow bookings to sinks, decayed mass to decay; the run totals are
// TRANSPORT_MASS, which the end-of-run report prints.
//
// Random numbers come from the engine's one generator (RANGL, RANNOR),
// seeded at the start of every interval from the run's seed (RUN.randomSeed,
// "-seed") and the interval's start time: a run repeats exactly, and a run
// restarted at an output time from its saved particles continues as the run
// without the restart did.
//
// Every routine returns status 0 on success, or a positive status after its
// catalog message with its own lower-case name added to the traceback.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "foundation/store/area.h"
#include "engine/transport/transport_state.h"
#include "engine/flow/flow_state.h"
#include "walk.h"

namespace PARTICLES {

constexpr int32_t kParticleWords = 10;

// The particle records in the words of "rwapoint" (or of a buffer of the
// same layout).
struct ParticleList {
    std::span<float> words;

    size_t capacity() const { return words.size() / kParticleWords; }
    float* record(size_t k) const { return words.data() + kParticleWords * k; }
    int32_t volume(size_t k) const { return get<int32_t>(k, 0); }
    int32_t origin(size_t k) const { return get<int32_t>(k, 4); }
    double x(size_t k) const { return get<double>(k, 8); }
    double y(size_t k) const { return get<double>(k, 16); }
    double z(size_t k) const { return get<double>(k, 24); }
    float path(size_t k) const { return get<float>(k, 32); }
    float age(size_t k) const { return get<float>(k, 36); }
    void setVolume(size_t k, int32_t v) const { set(k, 0, v); }
    void setOrigin(size_t k, int32_t v) const { set(k, 4, v); }
    void setX(size_t k, double v) const { set(k, 8, v); }
    void setY(size_t k, double v) const { set(k, 16, v); }
    void setZ(size_t k, double v) const { set(k, 24, v); }
    void setPath(size_t k, float v) const { set(k, 32, v); }
    void setAge(size_t k, float v) const { set(k, 36, v); }
    // Copies every word of record from over record to.
    void copy(size_t from, size_t to) const {
        std::memmove(record(to), record(from), kParticleWords * sizeof(float));
    }

  private:
    template <class T>
    T get(size_t k, size_t offset) const {
        T v;
        std::memcpy(&v, AREA::viewAs<const std::byte>(std::span<const float>(record(k), kParticleWords)).data() + offset,
                    sizeof v);
        return v;
    }
    template <class T>
    void set(size_t k, size_t offset, T v) const {
        std::memcpy(AREA::viewAs<std::byte>(std::span<float>(record(k), kParticleWords)).data() + offset, &v, sizeof v);
    }
};

// ---------------------------------------------------------------------------
// The driver.

// Advances the particle cloud over the current output interval
// (CURRENT_INTERVAL): at the first row the arrays, the restart load, the
// retardation, the initial balance, the particle start and the jump limits;
// then the deletion in emptied volumes, the boundary exchange with the
// sub-step partition, the decay rates, the face velocities, the movement,
// the concentrations, the outputs, the balance of the interval, the mass
// between balance areas and the concentration gauges. Timer "rwalk".
void RWALK(int32_t& status);

// ---------------------------------------------------------------------------
// Particle start, restart indices and deletion.

// The particles of the first interval: from the saved list "rwapoin" when
// the restart load found one (RWAINDEX, then "rwapoin" is deleted), else
// placed from the initial masses retardation x concentration x water volume
// (RWAFSET). Defines "rwapoint" and "rwanzrwa", sets the particle count and
// the mass per particle. RWALK 20 when the given mass per particle needs
// more particles than allowed, RWALK 30 when the saved list holds more.
void RWASTART(int32_t& status);
// Places round(m_i / mass) particles uniformly in every volume i (the
// overflowing ones replace randomly chosen earlier ones) into particles;
// counts per volume. Returns the number placed; the mass per particle then
// becomes the total mass over that number.
int32_t RWAFSET(std::span<const float> initialMass, const VolumeGrid& grid, ParticleList particles,
                std::span<int32_t> counts, double mass);
// Finds the volume of each of the first count particles (searching
// outwards from the stored volume) and removes those outside every volume
// (RWALK 50 with their number). count is updated.
void RWAINDEX(ParticleList particles, const VolumeGrid& grid, int32_t& count, int32_t& status);
// Deletes the particles of volumes thinner than 0.011 m, when time-dependent
// parameters ("pavstp") exist (RWALK 110; the mass leaves the balance).
void RWAPART(int32_t& status);
// The kernel of RWAPART: removes the particles of the volumes whose thickness
// is below 0.011 m, keeping the order of the others; returns their number.
int32_t deleteInThinVolumes(ParticleList particles, int32_t& count, std::span<int32_t> counts,
                            std::span<const float> thickness);

// ---------------------------------------------------------------------------
// Outputs and mass balance.

// Books the outflow mass, sets the concentrations of outflowing boundaries,
// mass boundary records and extracting wells, and rebuilds "walpoint".
void RWAPOS(int32_t& status);
// The point array of the particles: per particle 100 x magnifier + layer of
// its volume, x, y, z and its volume of creation (DOUBLE, 5 x count).
void RWAITOB(ParticleList particles, int32_t count, std::span<double> walpoint, std::span<const int32_t> divizu);
// The balance: initial = true records the initial mass (at the first
// interval, before the particles are placed); otherwise the balance of the
// interval (RWALK 1, or 3 in calendar models), the mass per layer after the
// last interval, the run totals and "trarh1".
void RWABIL(bool initial, int32_t& status);

// ---------------------------------------------------------------------------
// Decay, sorption and concentration.

// Defines "rwasmin" (the smallest width of each volume and its first
// neighbours per axis, jumpLimits) and checks the isotherm sets (RWALK 60, 70, 75);
// defines "rwalamb" when decay is modelled.
void RWAPRE(int32_t& status);
// The largest dispersive jump per axis of every volume (3 per volume): the
// smallest width of the volume and its first neighbours along the axis,
// in plan beside a magnifier's corner that of the sub-cells beyond its
// neighbours along the other axis too.
void jumpLimits(const VolumeGrid& grid, std::span<float> smin);
// Fills "rwalamb" when it exists.
void RWALAMA(int32_t& status);
// The decay rate of one volume from its isotherm record at concentration c.
float isothermDecay(std::span<const float, 8> record, float c);
// The rate of a concentration-dependent decay table at c.
float tableDecay(std::span<const float> concentrations, std::span<const float> rates, float c);
// The initial retardation "rwaret"; constant: no volume's retardation
// depends on the concentration.
void RWARET(bool& constant, int32_t& status);
// Retardation of one isotherm record at c in the porosity n.
float isothermRetardation(std::span<const float, 8> record, float c, float n, bool& constant);
// The concentration of every volume from its particles, and with a
// non-linear isotherm its retardation: "rwaeig", "rwaret".
void RWARHO(bool constant, int32_t& status);
// The equilibrium of one volume: the dissolved concentration c for the total
// mass per water volume h (with c (1 + t c^(nF-1) / (1 + b c)) = h, t = K (1
// - n) / n), from the start value; R the retardation at c. Newton's method
// with at most 100 steps; converged false when it does not settle or meets
// a value that is not finite.
double RWAZERO(float n, float K, float nF, float b, double h, double start, double& R, bool& converged);

// ---------------------------------------------------------------------------
// Boundaries and sinks.

// The interval's boundary exchange: per volume the inflow mass rate, the
// outflow rate and the prescribed mass of fixed concentrations; the number
// of sub-steps and their length from the shortest residence time of water
// in a boundary volume.
struct BoundaryExchange {
    std::span<float> inflow, outflow, prescribed;
    int32_t substeps = 1;
    float length = 0.0f;
};
void RWARND(double dt, bool constant, int32_t& substeps, float& length, int32_t& status);
// The sub-step partition of an interval dt by the shortest residence time T.
void substepPartition(double dt, double T, int32_t& substeps, float& length);

// ---------------------------------------------------------------------------
// Face velocities.

// The face velocities of the flow solution (walk.h's WALKV with the
// porosity ne + ns and no density term); the x and y faces at the edge of
// the model carry the boundary water of their volume (m3/s per volume,
// positive into it; empty: none), the edge faces of a volume without it
// none. Where a saturated volume's head stands above or below its head at
// the run's start, its porosity takes s0 (per volume; empty: none) times
// the change of its elastic storage's head (elasticHeadChange), the water
// its elastic storage took in or released; and it leaves out ns times the
// saturated height gained since the start over the saturated height
// (saturatedHeightChange), as the walk's water does. With the walk's water
// of the volumes at the step's start and end given ("sovvol", N x 2; empty:
// none), the links between wet volumes and the edge faces move their
// particles at the flow's own flows Q over the mean of the two (WALKV with
// water), the water the particles spread over while the volume fills or
// drains; without it at the velocities of the heads and the end's
// saturated height.
void RWALKV(std::span<const float> kf, std::span<const float> ne, std::span<const float> ns,
            std::span<const float> h, const VolumeGrid& grid, std::span<const float> F,
            std::span<const float> Q, FaceVelocities faces, std::span<float> porosity, LinkCounts counts,
            std::span<const float> boundaryWater, std::span<const float> s0, std::span<const double> water,
            int32_t& status);

// ---------------------------------------------------------------------------
// Movement, creation and removal.

// What the movement reads per volume.
struct MoveInputs {
    std::span<const float> retardation, dispersivity;
    std::span<const float> decay;  // empty: no decay
    std::span<const float> smin;   // 3 per volume
    std::span<const float> head;
    std::span<const double> water;  // water volume at the end of the flow step
    std::span<const double> startWater;  // at its start; empty: the end's
    // With the transport porosity nt: (nt - ne) x area x the change of the
    // saturated height over the flow step, the volume's own water that the
    // flow neither fills nor drains (m3); empty without "#ntrans".
    std::span<const double> ownWater;
    // ne + ns of every volume (the water a volume holds per unit of its
    // size); empty: no particle is held back at a face between porosities.
    std::span<const float> porosity;
    FaceVelocities faces;
    std::span<const float> inflow;      // kg/s
    std::span<float> outflow;           // m3/s in; outflow volume of the interval out
    std::span<const float> prescribed;  // empty: none
};
// The working arrays of the movement.
struct MoveWork {
    std::span<int32_t> counts;        // particles per volume, in and out
    std::span<int32_t> list;          // max particles + volumes + 1
    std::span<double> pending;        // mass still to become particles
    std::span<double> outflowMass;    // out, negative
    std::span<double> concentration;  // out
};
struct MoveSettings {
    float courant = 0.1f;
    float transverse = 0.1f, vertical = 0.1f;
    // The molecular diffusion coefficient of the component in the pore
    // water ("#diffus", m2/s; 0: none): added to every axis of the jumps'
    // dispersion, over the volume's retardation.
    float diffusion = 0.0f;
    int32_t substeps = 1;
    float length = 0.0f;
    int32_t capacity = 0;  // maximum particle count
};
// Shortens the sub-steps of an interval (substeps x length seconds) to a
// quarter of the shortest time in which the water leaves a volume held at
// a concentration (its water, times its retardation, over the water that
// leaves it through its faces and with its boundaries), with no floor: the
// held volume is topped up and spread evenly after every sub-step.
void heldSubsteps(const MoveInputs& in, int32_t& substeps, float& length);
// Moves the particles over substeps x length seconds; creates and removes
// particles for the pending mass; books sources, sinks and decay; fixes the
// masses of fixed-concentration volumes and adds their deficits to the
// records of those volumes; drops the particles of dry volumes at the end.
// count and mass: particle count and mass per particle.
//
// At a face between volumes of different capacity g = R (ne + ns) a
// dispersive jump follows the face's rule of passage, so that the
// particles on either side stay in proportion to g (the concentration is
// continuous) and the dispersive flux through the face is that of the
// finite volumes: a jump that reaches the face (every jump that crosses it,
// and one that ends before it with the probability exp(-d e / (B tau)) of
// having touched it on the way, d and e the distances of its start and end
// from the face, B half the variance per second of the jump across the
// face) passes into the neighbour with the probability g_j sqrt(B_j) /
// (g_i sqrt(B_i) + g_j sqrt(B_j)), its part beyond the face scaled by
// sqrt(B_j / B_i), or stays on its side at the distance it reached. Between
// volumes of equal capacity the jumps pass as they fall.
void RWALKING(const VolumeGrid& grid, const MoveInputs& in, ParticleList particles, int32_t& count,
              double& mass, const MoveWork& work, std::span<MigrationRecord> records,
              const MoveSettings& settings, TRANSPORT::Accumulators& balance, int32_t& status);
// The first of the candidate volumes (entries of divindex; 0 and less
// skipped) whose box holds the point, bounds inclusive; else the last whose
// plan rectangle holds it; else 0.
int32_t RWALKXYZ(double x, double y, double z, std::span<const int32_t> entries, const VolumeGrid& grid);

// Where RWASET places the new particles of a volume. kWhereReached: in the
// part of the volume that its inflow reaches in a sub-step of length dt
// (next to the faces it enters through, along each axis on which it covers
// 0.005 of the width or more; else anywhere), age 0: the particles of the
// mass booked up to now. kAtEntry: on the face of one such axis (the axis
// chosen by its share of the inflow; anywhere in the volume when there is
// none), each entering at a random time of the coming sub-step of length
// dt, which its age holds as a negative number until the movement takes it
// from there: the particles of the mass that enters in that sub-step.
// kAnywhere: anywhere in the volume, age 0: the solute of water the volume
// holds throughout (its own water under a moving table).
enum class Placement { kWhereReached, kAtEntry, kAnywhere };
// Turns pending mass into particles: removes round(-P / mass) particles of
// every volume with pending mass P < 0 and places round(P / mass) new ones
// in every volume with P > 0 as placement says, anywhere in a volume that
// held gives a prescribed mass (one held at its concentration; held empty:
// none); thins the store (RWAREORG) when it would overflow; chooses the
// mass per particle when no particle exists.
void RWASET(std::span<double> pending, ParticleList particles, int32_t& count, std::span<int32_t> counts,
            std::span<int32_t> list, double& mass, int32_t capacity, const VolumeGrid& grid,
            FaceVelocities faces, float dt, Placement placement, std::span<const float> held,
            int32_t& status);
// Removes about a third of the particles of every volume and raises the mass
// per particle so that the total mass stays (RWALK 20).
void RWAREORG(ParticleList particles, int32_t& count, std::span<int32_t> counts, std::span<int32_t> list,
              double& mass, int32_t& status);

// The nearest whole number, half-way values away from zero.
inline int64_t nearest(double v) {
    return static_cast<int64_t>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

}  // namespace PARTICLES
