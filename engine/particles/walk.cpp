// Path lines: the step of the run loop and the start state of the points.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/base/placecode.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "path_lines.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "walk.h"

namespace PARTICLES {

namespace {

using SUBBLDWORK::chunk;
using SUBBLDWORK::deleteIfThere;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

bool calendar() {
    return MODEL_TIME.timeUnit == 6;
}

// A state that the path lines' own arrays cannot be in (a start-point list
// of another width, a volume count that the arrays do not hold).
void forbidden(int32_t& status) {
    CATMESS("WALK", 100, CatValues{}, status);
    if (status == 0) status = 4;
}

// The name under which a dump file holds its array, "" when the file holds
// none that can be read.
std::string dumpName(const std::string& file, int32_t& status) {
    std::string name;
    MEMINNAM(name, file, status);
    return status == 0 ? FIXEDTEXT::trimRight(name) : std::string();
}

// Loads a dump file that holds the named array; false after the store's
// message.
bool loadDump(const std::string& file, int32_t& status) {
    std::string name(8, ' ');
    MEMIN(name, file, status);
    return status == 0;
}

// The saved path lines of the run's start time, when the save folder holds
// them: "walpoin" from the "wa" dump and "waltimer" from the "wt" dump, its
// times moved to end at the run's start. A dump with another number of
// points is WALK 90; a "wa" dump that holds no path lines is set aside
// (WALK 95).
bool readRestartDumps(int32_t npts, int32_t& status) {
    std::string folder;
    if (!particleDumpFolder(folder, status)) return false;
    if (folder.empty()) return true;
    // The label of the start time, as the dumps of that time were written.
    const std::string label = particleDumpLabel(CURRENT_INTERVAL.t1);
    const std::string positions = folder + timeFileName("wa", label);
    const std::string times = folder + timeFileName("wt", label);
    std::error_code error;
    const bool found = std::filesystem::exists(positions, error);
    if (error) {
        CatValues v;
        v.a(positions, 64);
        CATMESS("REFOPN", 88, v, status);
        if (status == 0) status = 4;
        return false;
    }
    if (!found) return true;
    auto setAside = [&]() {
        CatValues v;
        v.a(positions, 64);
        int32_t messageStatus = 0;
        CATMESS("WALK", 95, v, messageStatus);
        return deleteIfThere(ARR::walpoin, status);
    };
    // The positions: single precision, ncol' x npts' x ntimes'.
    const std::string held = dumpName(positions, status);
    if (status != 0) return false;
    if (held != ARR::walpoin) return setAside();
    if (!loadDump(positions, status)) return false;
    const int32_t index = MEMNR(ARR::walpoin);
    int32_t type = 0, length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMTYP(index, type, status);
    if (status == 0) MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    if (type != MEMORYMOD::kReal || d1 < 4 || d3 < 1) return setAside();
    if (d2 != npts) {
        CATMESS("WALK", 90, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    // The times; a dump that holds no time list sets the positions aside.
    const std::string timesHeld = dumpName(times, status);
    if (status != 0) return false;
    if (timesHeld != ARR::waltimer) return setAside();
    if (!loadDump(times, status)) return false;
    const int32_t n = SUBBLDWORK::dimension(ARR::waltimer, 1);
    return inBlock("walkdump", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto list = bind.view<float>(ARR::waltimer);
        if (!bind.ok()) return false;
        if (n < 1 || list.size() < 2 * static_cast<size_t>(n)) return true;
        // The saved list ends at the restart time. Its times are moved so
        // that it ends at the start of this run: in calendar time the
        // restart date is the new day 0 (the times end at 0), with a time
        // unit the start is the restart time and they stay where they are.
        const float shift = list[static_cast<size_t>(n - 1)] - static_cast<float>(MODEL_TIME.startTime);
        for (int32_t i = 0; i < n; ++i) {
            list[static_cast<size_t>(i)] -= shift;
            float& mark = list[static_cast<size_t>(n + i)];
            if (mark > -5e37f) mark -= shift;
        }
        return true;
    });
}

// The progress line of a steady tracking.
void progress(float percent) {
    GEOWORK("Particle tracking", percent);
}

// Message WALK 60 (time unit) or 70 (dates) for the period tracked.
void showPeriod(float from, float to) {
    CatValues v;
    int32_t messageStatus = 0;
    if (calendar()) {
        std::string a(10, ' '), b(10, ' ');
        GEODAT(a, from, 2);
        GEODAT(b, to, 2);
        v.a(a, 10).a(b, 10);
        CATMESS("WALK", 70, v, messageStatus);
    } else {
        const double factor = timeUnitFactor(MODEL_TIME.timeUnit);
        v.r(static_cast<float>(from / factor)).r(static_cast<float>(to / factor)).a(timeUnitText(MODEL_TIME.timeUnit), 4);
        CATMESS("WALK", 60, v, messageStatus);
    }
}

// The start state on the first row of a run: restart dumps, time list,
// start positions.
bool setUp(int32_t ncol, int32_t npts, int32_t& ntimes, int32_t& status) {
    if (!readRestartDumps(npts, status)) return false;
    int32_t current = 0;
    WALTIM(ntimes, current, status);
    if (status != 0) return false;
    if (current < 1) {
        forbidden(status);
        return false;
    }
    WALKSET(ncol, npts, current, ntimes, status);
    return status == 0;
}

// The model data of the particle step, bound in the open block.
bool bindModel(MEMORYMOD::Binding& bind, size_t nvol, WalkModel& model) {
    model.head = bind.view<const float>(ARR::sovh);
    model.divindst = bind.view<const int32_t>(ARR::divindst);
    model.divindex = bind.view<const int32_t>(ARR::divindex);
    model.divizu = bind.view<const int32_t>(ARR::divizu);
    model.zb = bind.view<const float>(ARR::divz);
    model.m = bind.view<const float>(ARR::divdz);
    if (!bind.ok()) return false;
    const DivierData& d = DIVIERDATA;
    if (model.head.size() < nvol || model.divindst.size() < 8 * nvol || model.divizu.size() < nvol ||
        model.zb.size() < nvol || model.m.size() < nvol || d.xfv.size() < nvol || d.yfv.size() < nvol ||
        d.dxfv.size() < nvol || d.dyfv.size() < nvol)
        return false;
    model.head = model.head.first(nvol);
    model.divindst = model.divindst.first(8 * nvol);
    model.divizu = model.divizu.first(nvol);
    model.zb = model.zb.first(nvol);
    model.m = model.m.first(nvol);
    model.geometry = {std::span<const double>(d.xfv).first(nvol), std::span<const double>(d.yfv).first(nvol),
                      std::span<const float>(d.dxfv).first(nvol), std::span<const float>(d.dyfv).first(nvol)};
    return true;
}

// The face velocities of the current flow solution into the velocity
// chunks (in the block "walkv", which holds the counts).
bool faceVelocities(const WalkModel& model, FaceVelocities faces, int32_t& status) {
    const size_t nvol = model.head.size();
    return inBlock("walkv", status, [&]() {
        auto cx = chunk<int32_t>(2 * static_cast<int64_t>(nvol));
        auto cy = chunk<int32_t>(2 * static_cast<int64_t>(nvol));
        auto cz = chunk<int32_t>(2 * static_cast<int64_t>(nvol));
        if (!SUBBLDWORK::enoughSpace("WALK", status)) return false;
        MEMORYMOD::Binding bind(status);
        auto kf = bind.view<const float>(exists(ARR::sovkf) ? ARR::sovkf : ARR::pavkf);
        auto ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
        auto fault = bind.optional<const float>(ARR::pavsto);
        auto flow = bind.view<const float>(ARR::sovrat);
        auto rho = RUN.control.transport.tracer != 1 ? bind.optional<const float>(ARR::trarho)
                                                     : std::span<const float>{};
        if (!bind.ok()) return false;
        if (kf.size() < nvol || ne.size() < nvol) {
            forbidden(status);
            return false;
        }
        const float sigma = RUN.control.pathMode == 2 ? -1.0f : 1.0f;
        const VolumeGrid grid{model.geometry, model.zb, model.m, model.divindst, model.divindex};
        WALKV(kf.first(nvol), ne.first(nvol), model.head, grid, fault, flow,
              rho.size() >= nvol ? rho.first(nvol) : std::span<const float>{}, faces, {cx, cy, cz}, sigma,
              status);
        return status == 0;
    });
}

}  // namespace

void WALKSET(int32_t ncol, int32_t npts, int32_t current, int32_t ntimes, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("walkset"); };
    int32_t index = 0;
    MEMDEF(ARR::walpoint, MEMORYMOD::kDouble, 8, ncol, npts, ntimes, 0, index, status);
    if (status != 0) return fail();
    if (RUN.control.freshStart && !deleteIfThere(ARR::walpoin, status)) return fail();
    const bool set = inBlock("walkset", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto walpoint = bind.view<double>(ARR::walpoint);
        auto start = bind.view<const float>(ARR::geoxyz);
        auto saved = exists(ARR::walpoin) ? bind.view<const float>(ARR::walpoin) : std::span<const float>{};
        if (!bind.ok()) return false;
        const size_t width = static_cast<size_t>(ncol) * static_cast<size_t>(npts);
        if (walpoint.size() < width * static_cast<size_t>(ntimes) || start.size() < width) {
            forbidden(status);
            return false;
        }
        std::fill(walpoint.begin(), walpoint.end(), 0.0);
        // A restart continues the saved points when the dump holds them up
        // to the start.
        bool continued = false;
        if (!saved.empty()) {
            const MEMORYMOD::Extents e = bind.extents(ARR::walpoin);
            if (e[0] >= ncol && e[1] == npts && e[2] >= current &&
                saved.size() >= static_cast<size_t>(e[0]) * npts * static_cast<size_t>(current)) {
                for (int32_t i = 1; i <= current; ++i)
                    for (int32_t j = 1; j <= npts; ++j)
                        for (int32_t c = 1; c <= ncol; ++c) {
                            double value = saved[static_cast<size_t>(c - 1) +
                                                 static_cast<size_t>(e[0]) * (static_cast<size_t>(j - 1) +
                                                                              static_cast<size_t>(npts) * (i - 1))];
                            if (c == 5) value = WALKLAYOUT::startOfSaved(value, calendar(), MODEL_REFERENCE_DATE);
                            walpoint[static_cast<size_t>(c - 1) +
                                     static_cast<size_t>(ncol) *
                                         (static_cast<size_t>(j - 1) + static_cast<size_t>(npts) * (i - 1))] = value;
                        }
                continued = true;
            } else {
                CatValues v;
                v.a(ARR::walpoin, 64);
                int32_t messageStatus = 0;
                CATMESS("WALK", 95, v, messageStatus);
            }
        }
        if (!continued) {
            // The start table holds a point's layer as given; the records
            // hold it as a position code, which for a layer from 100 on is
            // the negative form.
            const size_t first = width * static_cast<size_t>(current - 1);
            std::copy_n(start.begin(), width, walpoint.begin() + static_cast<std::ptrdiff_t>(first));
            for (size_t j = 0; j < static_cast<size_t>(npts); ++j) {
                double& code = walpoint[first + static_cast<size_t>(ncol) * j];
                if (code >= 1.0) code = PLACECODE::pack(static_cast<int32_t>(std::lround(code)), 0);
            }
        }
        return true;
    });
    if (!set) return fail();
    if (!deleteIfThere(ARR::walpoin, status)) return fail();
    MEMDEF(ARR::walind, MEMORYMOD::kInteger, 4, npts, 0, 0, 0, index, status);
    if (status != 0) return fail();
    const bool cleared = inBlock("walkset", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto walind = bind.view<int32_t>(ARR::walind);
        if (!bind.ok()) return false;
        std::fill(walind.begin(), walind.end(), 0);
        return true;
    });
    if (!cleared) return fail();
    PATH_LINES.locatePending = true;
}

void WALK(int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("walk"); };
    // 1. - 2. The start points.
    if (!exists(ARR::geoxyz)) return;
    const int32_t ncol = SUBBLDWORK::dimension(ARR::geoxyz, 1);
    const int32_t npts = SUBBLDWORK::dimension(ARR::geoxyz, 2);
    if (ncol < 4 || ncol > 5 || npts < 1) {
        forbidden(status);
        return fail();
    }
    // 3. The start state on the first row.
    int32_t ntimes = 0;
    if (CURRENT_INTERVAL.row == 1) {
        if (!setUp(ncol, npts, ntimes, status)) return fail();
    } else {
        ntimes = SUBBLDWORK::dimension(ARR::waltim, 1);
    }
    int32_t& current = PARTICLE_COUNTS.timeMark;
    const size_t nvol = static_cast<size_t>(std::max(DIVIERDATA.nvol, 0));
    const bool steady = RUN.control.flowRegime == 1;

    // 4. - 8. Face velocities and the movement.
    const bool moved = inBlock("walk", status, [&]() {
        WalkModel model;
        {
            MEMORYMOD::Binding bind(status);
            if (!bindModel(bind, nvol, model)) {
                if (bind.ok()) forbidden(status);
                return false;
            }
        }
        auto vx = chunk<float>(2 * static_cast<int64_t>(nvol));
        auto vy = chunk<float>(2 * static_cast<int64_t>(nvol));
        auto vz = chunk<float>(2 * static_cast<int64_t>(nvol));
        const FaceVelocities faces{vx, vy, vz};
        if (!SUBBLDWORK::enoughSpace("WALK", status) || !faceVelocities(model, faces, status)) return false;
        return inBlock("walking", status, [&]() {
            MEMORYMOD::Binding bind(status);
            WalkArrays arrays{bind.view<double>(ARR::walpoint), bind.view<const float>(ARR::waltim),
                              bind.view<int32_t>(ARR::walind), PATH_LINES.times};
            if (!bind.ok()) return false;
            if (ntimes < 1 || arrays.waltim.size() < 2 * static_cast<size_t>(ntimes) ||
                arrays.walind.size() < static_cast<size_t>(npts) || current < 1 || current > ntimes) {
                forbidden(status);
                return false;
            }
            auto records = chunk<double>(int64_t{ncol} * npts);
            auto points = chunk<PointState>(npts);
            if (!SUBBLDWORK::enoughSpace("WALK", status)) return false;
            const auto time = [&](int32_t k) { return arrays.waltim[static_cast<size_t>(k - 1)]; };
            if (steady) {
                // 6. Every interval of the time list from the start on.
                CURRENT_INTERVAL.t1 = time(current);
                CURRENT_INTERVAL.t2 = time(ntimes);
                showPeriod(CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2);
                progress(0.0f);
                CURRENT_INTERVAL.row = current;
                for (int32_t k = current; k < ntimes; ++k) {
                    CURRENT_INTERVAL.row = k;
                    CURRENT_INTERVAL.t1 = time(k);
                    CURRENT_INTERVAL.t2 = time(k + 1);
                    WALKING(model, faces, arrays, records, points, ncol, npts,
                            arrays.time(k + 1) - arrays.time(k), k, ntimes, status);
                    if (status != 0) return false;
                    progress(0.1f + static_cast<float>(100 * (k - current + 1) / (ntimes - current + 1)));
                    CURRENT_INTERVAL.row = k + 1;
                }
                progress(100.0f);
                current = ntimes;
            } else {
                // 7. The row of the run.
                if (current >= ntimes) {
                    forbidden(status);
                    return false;
                }
                showPeriod(CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2);
                WALKING(model, faces, arrays, records, points, ncol, npts,
                        intervalEnd() - intervalStart(), current, ntimes, status);
                if (status != 0) return false;
                ++current;
            }
            return true;
        });
    });
    if (!moved) {
        if (status <= 0) status = 4;
        return fail();
    }
}

}  // namespace PARTICLES
