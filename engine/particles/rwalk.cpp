// Random-walk transport: the step of the run loop. It owns the order of the
// steps; each step runs in a work-area block of its own name, whose scratch
// arrays are chunks of that block.
#include <algorithm>
#include <bit>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "random_walk.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "rwalk.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/transport/transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace PARTICLES {

namespace {

using SUBBLDWORK::chunk;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

constexpr std::string_view kTimer = "rwalk";

bool define(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
    return status == 0;
}

// The arrays of the first interval: the per-volume arrays, the
// single-precision and double concentrations from the initial
// concentrations, and the gauge values. A volume dry at the start (its
// head at or below its bottom) holds no water and so no solute: its
// concentration is 0, whatever the initial concentration given to it, so
// that no particle starts in it and the initial mass is that of the wet
// volumes' water (the transport water of a dry volume is the thin floor
// that the finite volumes keep; a strip given 1 kg/m3 everywhere placed 5
// particles on the bottom of its dry cell, which read 1 there for ever).
bool defineArrays(int32_t n, int32_t& status) {
    const std::string initial = ARR::componentName(ARR::FAMILY::pavrh, 1);
    const std::string copy = ARR::componentName(ARR::FAMILY::trarh, 1);
    for (std::string_view name : {ARR::rwaret, ARR::rwadmas, ARR::rwadmena, ARR::rwadmasa})
        if (!define(name, MEMORYMOD::kReal, 4, n, 0, status)) return false;
    if (!define(copy, MEMORYMOD::kReal, 4, n, 0, status) || !define(ARR::rwaeig, MEMORYMOD::kDouble, 8, n, 1, status))
        return false;
    const int32_t gauges = static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size());
    if (gauges > 0 && !define(ARR::trapeg, MEMORYMOD::kReal, 4, gauges, 1, status)) return false;
    return inBlock("rwadef", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto c0 = bind.view<const float>(initial);
        auto single = bind.view<float>(copy);
        auto c = bind.view<double>(ARR::rwaeig);
        auto h0 = bind.view<const double>(ARR::solha);
        auto zb = bind.view<const float>(ARR::divz);
        if (!bind.ok() || !bind.holds(initial, c0, n) || !bind.eachHolds(n, {ARR::solha, ARR::divz})) return false;
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            const float start = holdsWater(h0[i], zb[i]) ? c0[i] : 0.0f;
            single[i] = start;
            c[i] = start;
        }
        auto ret = bind.view<float>(ARR::rwaret);
        if (!bind.ok()) return false;
        std::fill(ret.begin(), ret.end(), 1.0f);
        return true;
    });
}

// The saved particle list of the start time, restored as "rwapoin" when the
// save folder holds it.
bool restartLoad(int32_t& status) {
    std::string folder;
    if (!particleDumpFolder(folder, status)) return false;
    if (folder.empty()) return true;
    const std::string file = folder + timeFileName("wr", particleDumpLabel(CURRENT_INTERVAL.t1));
    std::error_code error;
    const bool found = std::filesystem::exists(file, error);
    if (error) {
        CatValues v;
        v.a(file, 64);
        CATMESS("REFOPN", 88, v, status);
        if (status == 0) status = 4;
        return false;
    }
    if (!found) return true;
    std::string name(8, ' ');
    MEMIN(name, file, status);
    if (status != 0) return false;
    // A dump that holds some other array is no particle list.
    if (FIXEDTEXT::trimRight(name) != ARR::rwapoin) {
        SUBBLDWORK::deleteIfThere(FIXEDTEXT::trimRight(name), status);
        return status == 0;
    }
    return true;
}

// The stream of random numbers of the interval that starts now: keyed by
// the seconds from the run's start to the interval's (the time it stands
// for, in double), counted from "#beginn" in a restart too (and in calendar
// time from the start date the restart moved), so that a model draws the
// same numbers whatever its time unit and wherever its time is counted
// from, and a restart those of the run it continues. Keyed by the bits of
// the interval's single-precision start, a run from day 44,499 drew other
// numbers than the same run from day 0.
void seedInterval() {
    const double elapsed = intervalStart() - MODEL_TIME.beginTime + MODEL_TIME.restartSpan;
    seedRandom(RUN.randomSeed, std::bit_cast<uint64_t>(elapsed + 0.0));
}

// The stream of the initial particles' places: the run's seed with a key
// that no interval's time has (the bits of 2^32 are those of a double far
// below a millisecond), so that every seed places them anew, where they
// took the generator's state as the run left it and one placement served
// every seed. A restart reads its particles and places none.
void seedPlacement() {
    seedRandom(RUN.randomSeed, uint64_t{1} << 32);
}

}  // namespace

void RWALK(int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwalk");
    };
    GEOTIME(1, kTimer);
    const int32_t n = DIVIERDATA.nvol;
    if (n < 1) {
        CATMESS("RWALK", 100, CatValues{}, status);
        return fail();
    }
    // 2. The first interval.
    if (CURRENT_INTERVAL.row == 1) {
        RANDOM_WALK.mass = RUN.control.transport.randomWalkValue;
        PARTICLE_COUNTS.randomWalkParticles = 0;
        if (!defineArrays(n, status) || !restartLoad(status)) return fail();
        bool constant = true;
        if (!inBlock("rwaret", status, [&]() { RWARET(constant, status); return true; })) return fail();
        RANDOM_WALK.constantRetardation = constant;
        seedPlacement();
        if (!inBlock("rwabil", status, [&]() { RWABIL(true, status); return true; }) ||
            !inBlock("rwastart", status, [&]() { RWASTART(status); return true; }) ||
            !inBlock("rwapre", status, [&]() { RWAPRE(status); return true; }))
            return fail();
    }
    seedInterval();
    // 3. - 6.
    if (!inBlock("rwapart", status, [&]() { RWAPART(status); return true; })) return fail();
    const double dt = intervalEnd() - intervalStart();
    if (!inBlock("rwarnd", status, [&]() {
            RWARND(dt, RANDOM_WALK.constantRetardation, RANDOM_WALK.substeps, RANDOM_WALK.length, status);
            return true;
        }) ||
        !inBlock("rwalama", status, [&]() { RWALAMA(status); return true; }))
        return fail();
    // 7. Face velocities and the movement in the block "rwalk".
    const size_t nn = static_cast<size_t>(n);
    const bool moved = inBlock("rwalk", status, [&]() {
        auto vx = chunk<float>(2 * int64_t{n});
        auto vy = chunk<float>(2 * int64_t{n});
        auto vz = chunk<float>(2 * int64_t{n});
        auto porosity = chunk<float>(n);
        if (!SUBBLDWORK::enoughSpace("RWALK", status)) return false;
        const FaceVelocities faces{vx, vy, vz};
        const DivierData& d = DIVIERDATA;
        if (d.xfv.size() < nn || d.yfv.size() < nn || d.dxfv.size() < nn || d.dyfv.size() < nn) {
            CATMESS("RWALK", 100, CatValues{}, status);
            return false;
        }
        MEMORYMOD::Binding bind(status);
        VolumeGrid grid;
        grid.geometry = {std::span<const double>(d.xfv).first(nn), std::span<const double>(d.yfv).first(nn),
                         std::span<const float>(d.dxfv).first(nn), std::span<const float>(d.dyfv).first(nn)};
        grid.zb = bind.view<const float>(ARR::divz);
        grid.m = bind.view<const float>(ARR::divdz);
        grid.divindst = bind.view<const int32_t>(ARR::divindst);
        grid.divindex = bind.view<const int32_t>(ARR::divindex);
        if (!bind.ok() || !bind.eachHolds(n, {ARR::divz, ARR::divdz}) || !bind.holds(ARR::divindst, grid.divindst, 8 * int64_t{n}))
            return false;
        grid.zb = grid.zb.first(nn);
        grid.m = grid.m.first(nn);
        grid.divindst = grid.divindst.first(8 * nn);
        if (!TRANSPORT::neighbourStructureFits(grid.divindst, grid.divindex, n, INT32_MAX)) {
            CATMESS("RWALK", 100, CatValues{}, status);
            return false;
        }
        const bool velocities = inBlock("rwalkv", status, [&]() {
            auto cx = chunk<int32_t>(2 * int64_t{n});
            auto cy = chunk<int32_t>(2 * int64_t{n});
            auto cz = chunk<int32_t>(2 * int64_t{n});
            if (!SUBBLDWORK::enoughSpace("WALK", status)) return false;
            MEMORYMOD::Binding b(status);
            auto kf = b.view<const float>(exists(ARR::sovkf) ? ARR::sovkf : ARR::pavkf);
            auto ne = b.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
            auto ns = b.optional<const float>(ARR::pavns);
            auto h = b.view<const float>(ARR::sovh);
            auto fault = b.optional<const float>(ARR::pavsto);
            auto flow = b.view<const float>(ARR::sovrat);
            auto s0 = b.optional<const float>(ARR::pavs0);
            auto water = b.view<const double>(ARR::sovvol);
            if (!b.ok() || !b.eachHolds(n, {exists(ARR::sovkf) ? ARR::sovkf : ARR::pavkf,
                                            exists(ARR::sovne) ? ARR::sovne : ARR::pavne, ARR::sovh}) ||
                !b.holdsIfBound(ARR::pavns, ns, n) || !b.holdsIfBound(ARR::pavs0, s0, n) ||
                !b.holds(ARR::sovvol, water, 2 * int64_t{n}))
                return false;
            RWALKV(kf.first(nn), ne.first(nn), ns.empty() ? ns : ns.first(nn), h.first(nn), grid, fault, flow,
                   faces, porosity, {cx, cy, cz}, RANDOM_WALK.boundaryWater, s0.empty() ? s0 : s0.first(nn),
                   water.first(2 * nn), status);
            return status == 0;
        });
        if (!velocities) return false;
        return inBlock("rwalking", status, [&]() {
            const int32_t capacity = std::max(RUN.control.randomWalkCount, 1);
            auto list = chunk<int32_t>(int64_t{capacity} + 2 * int64_t{n} + 2);
            auto pending = chunk<double>(n);
            auto outflowMass = chunk<double>(n);
            auto concentration = chunk<double>(n);
            if (!SUBBLDWORK::enoughSpace("RWALK", status)) return false;
            MEMORYMOD::Binding b(status);
            MoveInputs in;
            in.retardation = b.view<const float>(ARR::rwaret);
            in.dispersivity = b.view<const float>(ARR::pavldis);
            in.decay = b.optional<const float>(ARR::rwalamb);
            in.smin = b.view<const float>(ARR::rwasmin);
            in.head = b.view<const float>(ARR::sovh);
            auto sovvol = b.view<const double>(ARR::sovvol);
            in.faces = faces;
            in.porosity = porosity.first(nn);
            in.inflow = b.view<const float>(ARR::rwadmas);
            in.outflow = b.view<float>(ARR::rwadmena);
            in.prescribed = b.optional<const float>(ARR::rwamas1);
            auto counts = b.view<int32_t>(ARR::rwanzrwa);
            auto points = b.view<float>(ARR::rwapoint);
            auto outMass = b.view<float>(ARR::rwadmasa);
            if (!b.ok() || !b.eachHolds(n, {ARR::rwaret, ARR::pavldis, ARR::sovh, ARR::rwadmas, ARR::rwadmena,
                                            ARR::rwanzrwa, ARR::rwadmasa}) ||
                !b.holdsIfBound(ARR::rwalamb, in.decay, n) || !b.holdsIfBound(ARR::rwamas1, in.prescribed, n) ||
                !b.holds(ARR::rwasmin, in.smin, 3 * int64_t{n}) || !b.holds(ARR::sovvol, sovvol, 2 * int64_t{n}) ||
                !b.holds(ARR::rwapoint, points, int64_t{kParticleWords} * capacity))
                return false;
            in.water = sovvol.subspan(nn, nn);
            in.startWater = sovvol.first(nn);
            std::vector<double> own;
            if (MIGDATA::transportPorosity && PAVIERDATA.transportPorosity.size() >= nn) {
                auto ne = b.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
                auto sovvols = b.view<const double>(ARR::sovvols);
                if (!b.ok() || !b.holds(exists(ARR::sovne) ? ARR::sovne : ARR::pavne, ne, n) ||
                    !b.holds(ARR::sovvols, sovvols, 2 * int64_t{n}))
                    return false;
                own.resize(nn);
                for (size_t i = 0; i < nn; ++i)
                    own[i] = (static_cast<double>(PAVIERDATA.transportPorosity[i]) - ne[i]) * d.dxfv[i] * d.dyfv[i] *
                             sovvols[nn + i];
                in.ownWater = own;
            }
            MoveWork work{counts.first(nn), list, pending, outflowMass, concentration};
            MoveSettings settings;
            settings.courant = RUN.control.courant;
            settings.transverse = RUN.control.transport.transversalFactor;
            settings.vertical = RUN.control.transport.verticalFactor;
            // The walk carries the first component: its diffusion
            // coefficient, as the finite-volume transport adds it.
            auto diffusion = b.optional<const float>(ARR::geodif);
            if (!b.ok()) return false;
            if (!diffusion.empty()) settings.diffusion = diffusion[0];
            settings.substeps = RANDOM_WALK.substeps;
            settings.length = RANDOM_WALK.length;
            heldSubsteps(in, settings.substeps, settings.length);
            settings.capacity = capacity;
            RWALKING(grid, in, ParticleList{points}, PARTICLE_COUNTS.randomWalkParticles, RANDOM_WALK.mass, work,
                     WATERS_STATE.migration, settings, TRANSPORT::TRANSPORT_STATE.balance, status);
            if (status != 0) return false;
            for (size_t i = 0; i < nn; ++i) outMass[i] = static_cast<float>(outflowMass[i]);
            // The concentration of the transport step, one per volume.
            int32_t index = 0;
            MEMDEF(ARR::traeig, MEMORYMOD::kDouble, 8, n, 1, 0, 0, index, status);
            if (status == 0) MEMWTD(index, concentration.first(nn), status);
            return status == 0;
        });
    });
    if (!moved) return fail();
    // 8. - 12. The concentration of the output step ("traeig") is that of
    // the particles at the interval's end, which the last creation and
    // removal of particles and a non-linear isotherm have set, not that of
    // the last sub-step's count.
    if (!inBlock("rwarho", status, [&]() {
            RWARHO(RANDOM_WALK.constantRetardation, status);
            if (status != 0) return false;
            const int32_t from = MEMORYMOD::required(ARR::rwaeig, status);
            MEMCOP(from, MEMORYMOD::required(ARR::traeig, status), status);
            return true;
        }) ||
        !inBlock("rwapos", status, [&]() { RWAPOS(status); return true; }) ||
        !inBlock("rwabil", status, [&]() { RWABIL(false, status); return true; }))
        return fail();
    if (exists(ARR::geoblki) && !inBlock("trabib", status, [&]() { TRANSPORT::TRABIB(ARR::rwaeig, status); return true; }))
        return fail();
    if (!MESSSTELLEN::PEGSTAMM.record.empty() && !inBlock("trapeg", status, [&]() {
            if (!AREA::enoughSpace("SOVIER", 10, status)) return false;
            MEMORYMOD::Binding bind(status);
            auto sovh = bind.view<const float>(ARR::sovh);
            auto divz = bind.view<const float>(ARR::divz);
            if (!bind.ok()) return false;
            TRANSPORT::TRAPEG(sovh, divz, status);
            return true;
        }))
        return fail();
    // 13.
    GEOTIME(2, kTimer);
}

}  // namespace PARTICLES
