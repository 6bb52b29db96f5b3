// Random walk: the particles of the first interval (placed from the initial
// masses, or taken over from a saved run and located in their volumes), and
// the deletion of the particles of volumes that time-dependent parameters
// have emptied.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/numberfit.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "random_walk.h"
#include "foundation/base/runsettings.h"
#include "rwalk.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/transport/transport_state.h"

namespace PARTICLES {

namespace {

using SUBBLDWORK::chunk;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

// The grid of the particle steps from the discretisation and the named
// arrays (bound in the open block).
bool bindGrid(MEMORYMOD::Binding& bind, VolumeGrid& grid) {
    const DivierData& d = DIVIERDATA;
    const size_t n = static_cast<size_t>(std::max(d.nvol, 0));
    grid.zb = bind.view<const float>(ARR::divz);
    grid.m = bind.view<const float>(ARR::divdz);
    // False can mean a failed binding or arrays that are too short. The callers tell the two apart
    // by bind.ok() and issue message 100 only when the binding itself succeeded.
    if (!bind.ok() || !bind.eachHolds(static_cast<int64_t>(n), {ARR::divz, ARR::divdz})) return false;
    if (d.xfv.size() < n || d.yfv.size() < n || d.dxfv.size() < n || d.dyfv.size() < n) return false;
    // All spans are cut to the same length, so one volume index is valid in each of them.
    grid.zb = grid.zb.first(n);
    grid.m = grid.m.first(n);
    // These spans only refer to the vectors in DIVIERDATA; the grid must not be used after those
    // are resized.
    grid.geometry = {std::span<const double>(d.xfv).first(n), std::span<const double>(d.yfv).first(n),
                     std::span<const float>(d.dxfv).first(n), std::span<const float>(d.dyfv).first(n)};
    return true;
}

void forbidden(int32_t& status) {
    CATMESS("RWALK", 100, CatValues{}, status);
    // The message may leave the status at 0, but the callers rely on a nonzero one to stop.
    if (status == 0) status = 4;
}

// RWALK 20: the mass per particle changed.
void massChanged(double from, double to, int32_t count, int32_t& status) {
    CatValues v;
    v.r(static_cast<float>(from)).r(static_cast<float>(to)).i(count);
    CATMESS("RWALK", 20, v, status);
}

// The time label of RWALK 110: the start of the interval as a whole number
// of the time unit and the unit's letter, or the date of its end.
std::string deletionLabel() {
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit == 6) {
        std::string date(10, ' ');
        GEODAT(date, CURRENT_INTERVAL.t2, 2);
        return date;
    }
    // The label fills a text field of the message, which cannot grow: a
    // time of more digits than its eight places in exponent form.
    const double value = std::trunc(CURRENT_INTERVAL.t1 / timeUnitFactor(unit));
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, 8, 0);
    // Eight places for the number and at most two for the unit match the ten-character field that
    // RWAPART fills. If the value could not be written in eight places, the listed form is used.
    return (f.written() ? f.text : NUMBERFIT::listed(value, 8, 0)) + std::string(timeUnitText(unit)).substr(0, 2);
}

}  // namespace

// Places particles volume by volume at random points and returns how many records are in use,
// which never exceeds the capacity. On return, counts holds the number of particles per volume.
int32_t RWAFSET(std::span<const float> initialMass, const VolumeGrid& grid, ParticleList particles,
                std::span<int32_t> counts, double mass) {
    std::fill(counts.begin(), counts.end(), 0);
    const int64_t capacity = static_cast<int64_t>(particles.capacity());
    // Written as a negation so that a mass that is not a number is refused along with zero and
    // negative ones; counts is already zeroed by then.
    if (!(mass > 0.0) || capacity < 1) return 0;
    int64_t w = 0;
    for (size_t i = 0; i < initialMass.size() && i < grid.volumes(); ++i) {
        // Rounds to the nearest whole particle. With a particle mass of 2, a volume of mass 5 gets
        // floor(0.5 + 2.5) = 3 particles and one of mass 0.9 gets none.
        const double F = std::floor(0.5 + initialMass[i] / mass);
        // The counter is a double like F, since a tiny particle mass can give more particles than
        // an int32_t can count.
        for (double f = 0.0; f < F; f += 1.0) {
            ++w;
            size_t k = 0;
            if (w > capacity) {
                // The store is full: a randomly chosen particle makes room.
                w = capacity;
                // Picks a record number from 1 upward: with w = 100 a draw of 0.374 gives record
                // 37, index 36. A draw of 0.004 truncates to 0 and is raised to record 1.
                int64_t r = static_cast<int64_t>(RANGL() * static_cast<float>(w));
                if (r == 0) r = 1;
                k = static_cast<size_t>(r - 1);
                const int32_t v = particles.volume(k);
                // The replaced particle leaves its volume's count, so the counts still add up to
                // the records in use.
                if (v >= 1 && static_cast<size_t>(v) <= counts.size()) --counts[static_cast<size_t>(v - 1)];
            } else {
                k = static_cast<size_t>(w - 1);
            }
            const int32_t volume = static_cast<int32_t>(i + 1);
            particles.setVolume(k, volume);
            particles.setOrigin(k, volume);
            // Drawn in this fixed order for each particle; changing the order or number of draws
            // would change every later position for the same random sequence.
            const float rx = RANGL(), ry = RANGL(), rz = RANGL();
            // Horizontal positions are measured from the cell centre, the height from the cell
            // bottom. A centre of 100, width 10 and draw 0.8 give 103; a bottom of 20, thickness 5
            // and draw 0.4 give 22.
            particles.setX(k, static_cast<double>((rx - 0.5f) * grid.geometry.dx[i]) + grid.geometry.xc[i]);
            particles.setY(k, static_cast<double>((ry - 0.5f) * grid.geometry.dy[i]) + grid.geometry.yc[i]);
            particles.setZ(k, static_cast<double>(rz * grid.m[i] + grid.zb[i]));
            particles.setPath(k, 0.0f);
            particles.setAge(k, 0.0f);
            ++counts[i];
        }
    }
    return static_cast<int32_t>(w);
}

// Finds the volume that contains each particle, starting from the number stored with it, and drops
// those found nowhere. count is lowered by the number dropped, and the remaining order can change,
// so particle indices taken before the call are no longer valid.
void RWAINDEX(ParticleList particles, const VolumeGrid& grid, int32_t& count, int32_t& status) {
    status = 0;
    const int64_t n = static_cast<int64_t>(grid.volumes());
    auto inside = [&](int64_t v, double x, double y, double z) {
        const size_t i = static_cast<size_t>(v - 1);
        const float hx = 0.5f * grid.geometry.dx[i], hy = 0.5f * grid.geometry.dy[i];
        const double x0 = grid.geometry.xc[i] - hx, y0 = grid.geometry.yc[i] - hy;
        // The bounds are inclusive on both sides, so a particle on a shared face fits both
        // neighbours and gets the one the search reaches first.
        return x0 <= x && x <= x0 + grid.geometry.dx[i] && y0 <= y && y <= y0 + grid.geometry.dy[i] &&
               grid.zb[i] <= z && z <= static_cast<double>(grid.zb[i]) + grid.m[i];
    };
    GEOWORK("Particle indices", 0.0f);
    int32_t removed = 0;
    const int32_t total = std::max(count, 1);
    int32_t shown = -1;
    for (int32_t k = 0; k < count;) {
        // Multiplied in 64 bits, because 100 times the index would exceed 32 bits beyond about 21
        // million particles.
        const int32_t percent = static_cast<int32_t>(100 * int64_t{k + 1} / total);
        if (percent != shown) {
            GEOWORK("Particle indices", static_cast<float>(percent) + 0.1f);
            shown = percent;
        }
        const size_t kk = static_cast<size_t>(k);
        const double x = particles.x(kk), y = particles.y(kk), z = particles.z(kk);
        const int64_t s = particles.volume(kk);
        int64_t found = 0;
        // Searches outward from the stored number s in the order s, s+1, s-1, s+2, s-2, which is
        // quick when the numbering has changed little. For an s from 0 to n it reaches all volumes
        // before giving up.
        for (int64_t j = 0; j <= n && found == 0; ++j) {
            if (s + j >= 1 && s + j <= n && inside(s + j, x, y, z)) found = s + j;
            else if (j > 0 && s - j >= 1 && s - j <= n && inside(s - j, x, y, z)) found = s - j;
        }
        if (found == 0) {
            // Outside the model: the last record takes its place.
            particles.copy(static_cast<size_t>(count - 1), kk);
            --count;
            ++removed;
            continue;
        }
        particles.setVolume(kk, static_cast<int32_t>(found));
        ++k;
    }
    GEOWORK("Particle indices", 100.0f);
    if (removed > 0) {
        CatValues v;
        v.i(removed);
        // A status of its own, so that the outcome of this notice does not make the caller fail.
        int32_t messageStatus = 0;
        CATMESS("RWALK", 50, v, messageStatus);
    }
}

// Sets up the store for the first interval: the particle records, the count per volume, the mass
// per particle and the number of particles. It needs the concentrations, the rwaret values and the
// volumes to be in place, since the initial mass is their product.
void RWASTART(int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwastart");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    // At least one record, so that neither the buffer nor the division by the number of places
    // meets a zero.
    const int32_t capacity = std::max(RUN.control.randomWalkCount, 1);
    auto massOf = chunk<float>(n);
    auto buffer = chunk<float>(int64_t{kParticleWords} * capacity);
    auto counts = chunk<int32_t>(n);
    // A single check after the three requests; none of the chunks may be touched before it.
    if (!SUBBLDWORK::enoughSpace("RWALK", status)) return fail();
    // 1. The initial mass of every volume.
    double M = 0.0;
    {
        MEMORYMOD::Binding bind(status);
        auto c = bind.view<const double>(ARR::rwaeig);
        auto R = bind.view<const float>(ARR::rwaret);
        auto sovvol = bind.view<const double>(ARR::sovvol);
        if (!bind.ok() || !bind.eachHolds(n, {ARR::rwaeig, ARR::rwaret}) || !bind.holds(ARR::sovvol, sovvol, 2 * int64_t{n}))
            return fail();
        for (size_t i = 0; i < nn; ++i) {
            massOf[i] = static_cast<float>(static_cast<double>(R[i]) * c[i] * sovvol[i]);
            // Adds the rounded single-precision value, so M is the sum of exactly the masses that
            // RWAFSET distributes.
            M += massOf[i];
        }
    }
    ParticleList work{buffer};
    int32_t count = 0;
    // A reference: assignments below change the mass per particle for the whole random walk at
    // once.
    double& mass = RANDOM_WALK.mass;
    // The presence of saved particles alone decides between taking them over and placing new ones.
    const bool restart = exists(ARR::rwapoin);
    if (!restart) {
        // 2. The mass per particle, and the particles it gives.
        const double given = mass;
        // Aims at three quarters of the capacity, leaving room for cells that round up. With a
        // capacity of 1000 and a total mass of 1500, the mass per particle becomes 1500 / 750 = 2.
        const float places = 0.75f * static_cast<float>(capacity);
        if (mass == 0.0) mass = M / places;
        const double wanted = mass > 0.0 ? std::floor(M / mass) : 0.0;
        // A given mass that would need more particles than fit is replaced. In the same example a
        // given mass of 1 asks for 1500 particles, so it is changed to 2 and reported.
        if (wanted > capacity) {
            const double changed = M / places;
            massChanged(mass, changed, static_cast<int32_t>(std::min(std::floor(M / changed), 2.0e9)), status);
            if (status != 0) return fail();
            mass = changed;
        }
        // 3. Placing.
        const bool placed = inBlock("rwafset", status, [&]() {
            MEMORYMOD::Binding bind(status);
            VolumeGrid grid;
            if (!bindGrid(bind, grid)) {
                if (bind.ok()) forbidden(status);
                return false;
            }
            count = RWAFSET(massOf.first(nn), grid, work, counts.first(nn), mass);
            return true;
        });
        if (!placed) {
            CATERR("rwafset");
            return fail();
        }
        if (count > 0) {
            double placedMass = 0.0;
            for (size_t i = 0; i < nn; ++i) placedMass += massOf[i];
            // The particles carry the initial mass exactly: each cell takes
            // the whole number of particles nearest its mass, and the mass
            // per particle is the initial mass over their count. A mass
            // given ("#random") that this changes in the five digits the
            // listing shows is named with the one used.
            mass = placedMass / count;
            if (given > 0.0 && std::fabs(mass - given) > 5e-6 * given) {
                CatValues v;
                v.r(static_cast<float>(given)).r(static_cast<float>(mass)).i(count).r(static_cast<float>(placedMass));
                CATMESS("RWALK", 140, v, status);
                if (status != 0) return fail();
            }
        }
    } else {
        // 4. The saved particles.
        const int32_t saved = SUBBLDWORK::dimension(ARR::rwapoin, 2);
        const int32_t d1 = SUBBLDWORK::dimension(ARR::rwapoin, 1);
        // The saved particles are refused as a whole if they exceed the capacity; none are thinned
        // out.
        if (saved > capacity) {
            CATMESS("RWALK", 30, CatValues{}, status);
            return fail();
        }
        // A record length other than kParticleWords would shift the fields of all particles after
        // the first.
        if (d1 != kParticleWords || saved < 0) {
            forbidden(status);
            return fail();
        }
        count = saved;
        if (count > 0) {
            std::span<float> first = buffer.first(static_cast<size_t>(kParticleWords) * static_cast<size_t>(count));
            if (!MEMORYMOD::readNamed(ARR::rwapoin, first, static_cast<int64_t>(first.size()), status)) return fail();
        }
        const bool located = inBlock("rwaindex", status, [&]() {
            MEMORYMOD::Binding bind(status);
            VolumeGrid grid;
            if (!bindGrid(bind, grid)) {
                if (bind.ok()) forbidden(status);
                return false;
            }
            RWAINDEX(work, grid, count, status);
            return status == 0;
        });
        if (!located) {
            CATERR("rwaindex");
            return fail();
        }
        // Counted afresh after the search, because it may have moved particles to other volumes or
        // removed them.
        std::fill(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(nn), 0);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t v = work.volume(static_cast<size_t>(k));
            if (v >= 1 && v <= n) ++counts[static_cast<size_t>(v - 1)];
        }
        // Without a particle left the mass per particle stays as it was.
        if (count > 0) mass = M / count;
    }
    int32_t index = 0;
    // The array is defined for the full capacity, not just for the particles present;
    // randomWalkParticles tells how many records are in use.
    MEMDEF(ARR::rwapoint, MEMORYMOD::kReal, 4, kParticleWords, capacity, 0, 0, index, status);
    // index is reused by the next definition, so each array must be written before another is
    // defined.
    if (status == 0) MEMWTR(index, buffer.first(static_cast<size_t>(kParticleWords) * static_cast<size_t>(capacity)), status);
    if (status == 0) MEMDEF(ARR::rwanzrwa, MEMORYMOD::kInteger, 4, n, 0, 0, 0, index, status);
    if (status == 0) MEMWTI(index, counts.first(nn), status);
    // Removed only after both new arrays have been written, so the saved particles are not lost if
    // storing fails.
    if (status == 0 && restart) SUBBLDWORK::deleteIfThere(ARR::rwapoin, status);
    if (status != 0) return fail();
    PARTICLE_COUNTS.randomWalkParticles = count;
}

// Removes the particles of volumes thinner than kThin and returns their number. The counts serve
// as marks meanwhile: 3, 2, 4 with a thin second volume become 3, -2, 4, its two particles are
// dropped, and the result is 3, 0, 4.
int32_t deleteInThinVolumes(ParticleList particles, int32_t& count, std::span<int32_t> counts,
                            std::span<const float> thickness) {
    int32_t d = 0;
    for (size_t i = 0; i < counts.size() && i < thickness.size(); ++i) {
        if (!(thickness[i] < SUBBLDWORK::kThin) || counts[i] <= 0) continue;
        counts[i] = -counts[i];  // marks the volume for the pass below
    }
    int32_t kept = 0;
    for (int32_t k = 0; k < count; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const int32_t v = particles.volume(kk);
        if (v >= 1 && static_cast<size_t>(v) <= counts.size() && counts[static_cast<size_t>(v - 1)] < 0) {
            ++d;
            continue;
        }
        // Closes the gaps while keeping the order. kept never runs ahead of k, so no record is
        // overwritten before it has been read.
        if (kept != k) particles.copy(kk, static_cast<size_t>(kept));
        ++kept;
    }
    // The marks must be gone before returning, since a negative count would be taken for a number
    // of particles.
    for (int32_t& c : counts)
        if (c < 0) c = 0;
    count = kept;
    return d;
}

void RWAPART(int32_t& status) {
    status = 0;
    // A reference, so the deletion below lowers the engine's particle number directly.
    int32_t& count = PARTICLE_COUNTS.randomWalkParticles;
    // Nothing to do without the pavstp array or without particles; the status stays 0.
    if (!exists(ARR::pavstp) || count < 1) return;
    MEMORYMOD::Binding bind(status);
    auto points = bind.view<float>(ARR::rwapoint);
    auto counts = bind.view<int32_t>(ARR::rwanzrwa);
    auto thickness = bind.view<const float>(ARR::divdz);
    const int32_t n = DIVIERDATA.nvol;
    if (!bind.ok() || !bind.eachHolds(n, {ARR::rwanzrwa, ARR::divdz}) ||
        !bind.holds(ARR::rwapoint, points, int64_t{kParticleWords} * count)) {
        if (status <= 0) status = 4;
        return CATERR("rwapart");
    }
    const int32_t d = deleteInThinVolumes(ParticleList{points}, count, counts.first(static_cast<size_t>(n)),
                                          thickness.first(static_cast<size_t>(n)));
    if (d <= 0) return;
    const float deleted = static_cast<float>(d * RANDOM_WALK.mass);
    CatValues v;
    v.a(deletionLabel(), 10).i(d).r(deleted);
    CATMESS("RWALK", 110, v, status);
    if (status != 0) return CATERR("rwapart");
    // Sinks are negative, so deleted mass is subtracted: 12 particles of mass 0.5 lower them by 6.
    // Without this entry RWABIL would show the loss as a balance error.
    TRANSPORT::TRANSPORT_STATE.balance.sinks[0] -= deleted;
}

}  // namespace PARTICLES
