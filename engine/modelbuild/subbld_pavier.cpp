// The element parameter assembly: its steps in their fixed order, each in a
// work-area block of its own name whose chunks are the step's scratch
// space. Which steps run depends on the input arrays that exist.
#include <algorithm>
#include <exception>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "build_services.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "divier_data.h"
#include "engine/input/identification_state.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "subbld.h"
#include "subbld_work.h"
#include "transport_data.h"

using namespace SUBBLDWORK;

namespace {

// PAVIER 120 in a transport run whose parameter tables name isotherms
// without their definitions; the isotherms are then not used.
void isothermsWithoutDefinitions() {
    TransportData& t = TRANSPORT_DATA;
    if (RUN.control.calculationKind != 3 || t.highestIsotherm <= 0 || RUN.control.transport.isotherms) return;
    // The message gets a status of its own, so this warning cannot end the assembly.
    int32_t messageStatus = 0;
    CATMESS("PAVIER", 120, CatValues{}, messageStatus);
    // Zero also keeps a second call from repeating the message, unless the value is raised again
    // in between.
    t.highestIsotherm = 0;
}

// The sizes of the model that every step of the assembly takes: volumes,
// magnifiers, the grid, its cells and the forward connections.
struct AssemblySizes {
    // Number of finite volumes, as counted by DIVDX1.
    int32_t N = 0;
    // The same count in 64 bits, so that scratch sizes such as 14 * n are not computed in 32 bits.
    int64_t n = 0;
    int32_t M = 0;
    GridExtents grid{};
    int64_t G = 0;
    int64_t E = 0;
};

// 1. Parameters per volume.
bool volumeParameters(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    // The pattern of the steps below: inside a named block, bind the model arrays, request the
    // scratch chunks, check the space once and then call the worker. A false result ends the step
    // and leaves the cause in status.
    const bool ok = inBlock("pavied", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        // Status is tested after each view, so a failed binding is not followed by further ones
        // that could hide its cause.
        if (status != 0) return false;
        auto divindst = bind.view<int32_t>(ARR::divindst);
        if (status != 0) return false;
        auto divindex = bind.view<int32_t>(ARR::divindex);
        if (status != 0) return false;
        if (!holdsVolumeCounts(bind)) return false;
        // Three words per grid cell in one buffer, which PAVIED uses both as integers and as
        // reals.
        auto cells = chunk<int32_t>(3 * G);
        std::array<std::span<float>, 7> w;
        for (auto& a : w) a = chunk<float>(n);
        auto x = chunk<double>(n);
        auto y = chunk<double>(n);
        auto entries = chunk<float>(E);
        auto drainage = chunk<int32_t>(2 * n);
        // One check covers all chunks requested above, so it must come after the last request and
        // before any chunk is read or written.
        if (!enoughSpace("PAVIER", status)) return false;
        PAVIED({.divizu = divizu,
                .divindst = divindst,
                .divindex = divindex,
                .cells = cells,
                .w1 = w[0],
                .w2 = w[1],
                .w3 = w[2],
                .w4 = w[3],
                .w5 = w[4],
                .w6 = w[5],
                .w7 = w[6],
                .x = x,
                .y = y,
                .entries = entries,
                .G = static_cast<int32_t>(G),
                .drainage = drainage},
               status);
        return status == 0;
    });
    if (!ok) return false;
    return true;
}

// 2. Sub-layer conductivities.
bool sublayerConductivities(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    // Either of the two arrays is enough to run the step; without both it succeeds and does
    // nothing.
    if (presentAnywhere(ARR::geokf2) || presentAnywhere(ARR::geokf3)) {
        const bool ok = inBlock("pavkfs", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (status != 0) return false;
            if (!holdsVolumeCounts(bind)) return false;
            auto cells = chunk<float>(G);
            auto work1 = chunk<float>(n);
            auto work2 = chunk<float>(n);
            auto work3 = chunk<float>(n);
            // Three values per volume here and in the next two chunks, against one in the work
            // arrays.
            auto kfs = chunk<float>(3 * n);
            auto nes = chunk<float>(3 * n);
            auto dzm = chunk<float>(3 * n);
            if (!enoughSpace("PAVIER", status)) return false;
            PAVKFS(cells, work1, work2, work3, divizu, kfs, nes, dzm, status);
            return status == 0;
        });
        if (!ok) return false;
    }
    return true;
}

// 3. Vertical contacts (warnings only).
bool verticalContacts(const AssemblySizes&, int32_t& status) {
    // This block takes no scratch chunks, so it has no space check; PAVTKL works directly on the
    // bound arrays.
    const bool ok = inBlock("pavtkl", status, [&]() {
        MEMORYMOD::Binding bind(status);
        // The one array bound for writing; the others are read as const.
        auto leak = bind.view<float>(ARR::pavleak);
        if (status != 0) return false;
        auto divindst = bind.view<const int32_t>(ARR::divindst);
        if (status != 0) return false;
        auto divindex = bind.view<const int32_t>(ARR::divindex);
        if (status != 0) return false;
        auto z = bind.view<const float>(ARR::divz);
        if (status != 0) return false;
        auto dz = bind.view<const float>(ARR::divdz);
        if (status != 0) return false;
        auto df = bind.view<const float>(ARR::divdf);
        if (status != 0) return false;
        auto kf = bind.view<const float>(ARR::pavkf);
        if (status != 0) return false;
        if (!holdsVolumeCounts(bind)) return false;
        PAVTKL(leak, divindst, divindex, z, dz, df, kf, status);
        // The status of PAVTKL is deliberately not looked at, since its findings are warnings.
        // Failed bindings have already returned false above and do end the assembly.
        return true;
    });
    if (!ok) return false;
    // Clears what PAVTKL may have left, so that the next step starts from a status of zero.
    status = 0;
    return true;
}

// 4. Balance areas.
bool balanceAreas(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    if (presentAnywhere(ARR::geobin)) {
        const bool ok = inBlock("pavrdi", status, [&]() {
            // The chunks are requested before the arrays are bound here; the combined test of
            // status and space below covers both.
            auto cells = chunk<int32_t>(3 * G);
            auto target = chunk<int32_t>(3 * n);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            if (status != 0 || !enoughSpace("PAVIER", status)) return false;
            PAVRDI(cells, divizu, target, status);
            return status == 0;
        });
        if (!ok) return false;
    }
    return true;
}

// 5. - 8. Identifiers per volume.
bool identifiers(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    // Shared by the four kinds of identifiers. maximum is a reference, so a caller can pick up the
    // value that stands in it after the step. An empty external span means that the identifiers go
    // into scratch space.
    auto identifierStep = [&](std::string_view name, int32_t& maximum, std::span<int32_t> external) {
        return inBlock("pavrdm", status, [&]() {
            auto cells = chunk<int32_t>(G);
            std::span<int32_t> target = external;
            if (target.empty()) target = chunk<int32_t>(n);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            if (status != 0 || !enoughSpace("PAVIER", status)) return false;
            // Decided by external and not by target, because target has been given a chunk by now
            // if external was empty.
            if (!external.empty()) {
                PAVRDM2(name, maximum, cells, divizu, target.first(static_cast<size_t>(n)), status);
            } else {
                PAVRDM(name, maximum, cells, divizu, target.first(static_cast<size_t>(n)), status);
            }
            return status == 0;
        });
    };
    TransportData& transport = TRANSPORT_DATA;
    // The isotherm classes that the isotherm readers defined.
    transport.highestIsotherm = std::max(transport.highestIsotherm, RUN.control.transport.nisot);
    if (presentAnywhere(ARR::geoiso)) {
        // The limit is the highest isotherm class known so far, or 99 if there is none: 4 defined
        // classes give 4, none gives 99.
        int32_t maximum = transport.highestIsotherm != 0 ? transport.highestIsotherm : 99;
        if (!identifierStep(ARR::geoiso, maximum, {})) return false;
        // Must precede the check below, which tests highestIsotherm.
        transport.highestIsotherm = maximum;
        isothermsWithoutDefinitions();
    }
    // Decay classes need both the class table from the input and an identifier array.
    if (MIGDATA::lambdac.allocated && presentAnywhere(ARR::geolambc)) {
        try {
            // Swapping with an empty vector frees the old storage before the new one is requested,
            // so the two do not exist side by side.
            std::vector<int32_t>().swap(transport.volumeDecayClasses);
            // At least one element, even without volumes: an empty span would make identifierStep
            // choose scratch space and PAVRDM instead of this vector and PAVRDM2.
            transport.volumeDecayClasses.assign(static_cast<size_t>(std::max(N, 1)), 0);
        } catch (const std::exception&) {
            allocationFailed("the volume decay classes", static_cast<size_t>(N), status);
            return false;
        }
        int32_t maximum = MIGDATA::lambdac.classes;
        if (!identifierStep(ARR::geolambc, maximum, transport.volumeDecayClasses)) return false;
        // Takes back the extra element that was added for N = 0; for N of 1 or more the size does
        // not change.
        transport.volumeDecayClasses.resize(static_cast<size_t>(N));
        isothermsWithoutDefinitions();
    }
    if (presentAnywhere(ARR::geoisotm)) {
        // A fixed limit in a local variable, whose value after the step is not kept.
        int32_t maximum = 99;
        if (!identifierStep(ARR::geoisotm, maximum, {})) return false;
    }
    if (presentAnywhere(ARR::geogwi)) {
        // The number of recharge classes comes from the first source that exists: the second
        // dimension of gwvert, the number of recharge functions, or the third dimension of
        // geogwfi.
        int32_t maximum = 0;
        if (exists(ARR::gwvert)) {
            maximum = dimension(ARR::gwvert, 2);
        } else if (RECHARGE_FUNCTIONS.allocated) {
            maximum = static_cast<int32_t>(RECHARGE_FUNCTIONS.records.size());
        } else {
            int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
            // The last source is mandatory at this point: if geogwfi cannot be found, the status
            // ends the step before d3 is used.
            MEMDIM(MEMORYMOD::required(ARR::geogwfi, status), length, d1, d2, d3, d4, status);
            if (status != 0) return false;
            maximum = d3;
        }
        if (!identifierStep(ARR::geogwi, maximum, {})) return false;
    }
    return true;
}

// 9. - 10. Time-dependent parameter steps and their ground levels.
bool timeDependentParameters(const AssemblySizes&, int32_t& status) {
    // Without time-dependent parameters both blocks are skipped and the step succeeds.
    if (BUILD_INPUT.timeDependentParameters) {
        // The scratch is sized by the input: one key per change record, and one mark and one time
        // per element of contim.
        const int32_t R = static_cast<int32_t>(CHANGE_LIST.records.size());
        const int32_t T = static_cast<int32_t>(elementCount(ARR::contim));
        bool ok = inBlock("pavtim", status, [&]() {
            auto keys = chunk<int32_t>(R);
            auto marks = chunk<MEMORYMOD::LogicalWord>(T);
            auto times = chunk<float>(T);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            if (status != 0 || !enoughSpace("PAVIER", status)) return false;
            PAVTIM(divizu, keys, R, marks, times, status);
            return status == 0;
        });
        if (!ok) return false;
        // Runs only after pavtim has succeeded. It takes no scratch space and gets the ground
        // levels pavgela as its one writable array.
        ok = inBlock("pavgel", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto ground = bind.view<float>(ARR::pavgela);
            if (status != 0) return false;
            auto z = bind.view<const float>(ARR::divz);
            if (status != 0) return false;
            auto dz = bind.view<const float>(ARR::divdz);
            if (status != 0) return false;
            auto divindst = bind.view<const int32_t>(ARR::divindst);
            if (status != 0) return false;
            auto divindex = bind.view<const int32_t>(ARR::divindex);
            if (status != 0) return false;
            if (!holdsVolumeCounts(bind)) return false;
            PAVGEL(ground, z, dz, divindst, divindex, status);
            return status == 0;
        });
        if (!ok) return false;
    }
    return true;
}

// 11. Terrain given for magnifiers needs the terrain of the global grid.
bool magnifierTerrain(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    // If the global terrain exists, the magnifiers need no check; if no grid has terrain, the loop
    // finds nothing and the step succeeds.
    if (!exists(ARR::geogel)) {
        for (int32_t b = 1; b <= M; ++b) {
            // Terrain of a magnifier that is not in use does not count.
            if (!magnifier(b).coded || !exists(variantName(ARR::geogel, b))) continue;
            CATMESS("PAVIER", 90, CatValues{}, status);
            // A false result must carry a non-zero status. If the message left zero, 4 is set so
            // that the caller of PAVIER sees the failure.
            if (status == 0) status = 4;
            return false;
        }
    }
    return true;
}

// 12. Recharge from depth tables per cell.
bool depthTableRecharge(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    if (exists(ARR::geogwf)) {
        const bool ok = inBlock("pavgwf", status, [&]() {
            // This z is a scratch array and hides the sizes of the same name inside the block; n
            // and G were therefore copied out beforehand.
            auto z = chunk<float>(n);
            auto dz = chunk<float>(n);
            auto cells = chunk<float>(G);
            // Fourteen reals per grid cell, matched by fourteen per volume in tables below.
            auto cellTables = chunk<float>(14 * G);
            auto ground = chunk<float>(n);
            auto tables = chunk<float>(14 * n);
            auto reduction = chunk<float>(n);
            auto rates = chunk<float>(n);
            auto head = chunk<float>(n);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            if (status != 0 || !enoughSpace("PAVIER", status)) return false;
            PAVGWF(z, dz, cells, cellTables, ground, tables, reduction, rates, head, divizu, status);
            return status == 0;
        });
        if (!ok) return false;
    }
    return true;
}

// 13. - 15. Recharge classes and rates, one volume per grid column.
bool rechargeClasses(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    bool ok = true;
    // One byte per column and row of each grid, with the global grid counted beside the M
    // magnifiers: M = 2 with 100 columns and 50 rows gives 3 * 100 * 50 = 15000. The lower bound
    // of 1 avoids an empty mask, and the product is formed in 64 bits.
    const int64_t maskSize = int64_t{M + 1} * std::max(grid.columns, 1) * std::max(grid.rows, 1);
    // Used twice with different block names: with classes set it runs PAVGWCI, which also receives
    // first, otherwise PAVGWC.
    auto columnPass = [&](std::string_view block, bool classes) {
        return inBlock(block, status, [&]() {
            auto mask = chunk<uint8_t>(maskSize);
            auto first = chunk<int32_t>(n);
            auto rates = chunk<float>(n);
            auto dz = chunk<float>(n);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            if (status != 0 || !enoughSpace("PAVIER", status)) return false;
            // The mask must start at zero in both passes, as the chunk may hold leftovers of an
            // earlier block. It is cleared after the space check, since before that it is not
            // known to fit.
            std::fill(mask.begin(), mask.end(), uint8_t{0});
            if (classes) {
                PAVGWCI(first, rates, mask, grid.columns, grid.rows, divizu, dz, status);
            } else {
                PAVGWC(rates, mask, grid.columns, grid.rows, divizu, dz, status);
            }
            return status == 0;
        });
    };
    // The class pass and the rates derived from classes are needed only if pavgwi exists; the pass
    // at the end runs in either case.
    if (exists(ARR::pavgwi)) {
        if (!columnPass("pavgwci", true)) return false;
        // The start where the run's first flow step begins and chooses its
        // rows: the time its list of times stands for.
        const double start = meantTime(static_cast<float>(MODEL_TIME.startTime));
        // One source supplies the rates, in fixed priority: the depth tables geogwfi, then the
        // classes in gwvert, then the recharge functions. The class pass above has to succeed
        // first.
        if (exists(ARR::geogwfi)) {
            // At least one table, so that the chunks sized by K are not empty.
            const int64_t K = std::max(dimension(ARR::geogwfi, 3), 1);
            ok = inBlock("pavgwfi", status, [&]() {
                auto ground = chunk<float>(n);
                auto classes = chunk<int32_t>(n);
                auto head = chunk<float>(n);
                auto dz = chunk<float>(n);
                auto tables = chunk<float>(14 * K);
                auto reduction = chunk<float>(K);
                auto rates = chunk<float>(n);
                if (!enoughSpace("PAVIER", status)) return false;
                PAVGWFI(ground, classes, head, dz, tables, reduction, rates, status);
                return status == 0;
            });
        } else if (exists(ARR::gwvert)) {
            // The two dimensions size the scratch below: two integers per class of gwvert and six
            // reals per record of gwverm.
            const int32_t V1 = dimension(ARR::gwvert, 2), V2 = dimension(ARR::gwverm, 2);
            ok = inBlock("pavgwv", status, [&]() {
                auto ground = chunk<float>(n);
                auto classes = chunk<int32_t>(n);
                auto elements = chunk<int32_t>(n);
                auto head = chunk<float>(n);
                auto dz = chunk<float>(n);
                auto rates = chunk<float>(n);
                auto classTable = chunk<int32_t>(2 * int64_t{V1});
                auto classRecords = chunk<float>(6 * int64_t{V2});
                if (!enoughSpace("PAVIER", status)) return false;
                PAVGWV({.ground = ground,
                        .classes = classes,
                        .elements = elements,
                        .head = head,
                        .dz = dz,
                        .rates = rates,
                        .classTable = classTable,
                        .V1 = V1,
                        .classRecords = classRecords,
                        .V2 = V2},
                       start, 86400.0f, status);
                return status == 0;
            });
        } else {
            ok = inBlock("pavgwfu", status, [&]() {
                auto ground = chunk<float>(n);
                auto classes = chunk<int32_t>(n);
                auto head = chunk<float>(n);
                auto dz = chunk<float>(n);
                auto rates = chunk<float>(n);
                if (!enoughSpace("PAVIER", status)) return false;
                // Like PAVGWV, this worker depends on the start time; PAVGWFI above does not
                // receive it.
                PAVGWFU(ground, classes, head, dz, rates, start, status);
                return status == 0;
            });
        }
        if (!ok) return false;
    }
    // Runs last and without classes, also when pavgwi does not exist.
    if (!columnPass("pavgwfc", false)) return false;
    return true;
}

// 16. - 18. Parameter identification.
bool identification(const AssemblySizes& z, int32_t& status) {
    [[maybe_unused]] const int32_t N = z.N, M = z.M;
    [[maybe_unused]] const int64_t n = z.n, G = z.G, E = z.E;
    [[maybe_unused]] const GridExtents& grid = z.grid;
    // Without parameter zones there is nothing to identify, and the pidset service is not
    // required.
    if (ZONES.largest < 1) return true;
    // Three conductivities per volume if the sub-layer array pavkfs exists, otherwise one. The
    // same k sizes the scratch and is passed to PAVPAR and pidset, which must agree on it.
    const int32_t k = exists(ARR::pavkfs) ? 3 : 1;
    bool ok = inBlock("pavpar", status, [&]() {
        // Room for k values of kf and k of ne plus the four single arrays s0, leak, dispersivity
        // and retardation: 6 * n for k = 1 and 10 * n for k = 3.
        auto table = chunk<float>((2 * int64_t{k} + 4) * n);
        auto kf = chunk<float>(int64_t{k} * n);
        auto s0 = chunk<float>(n);
        auto ne = chunk<float>(int64_t{k} * n);
        auto leak = chunk<float>(n);
        auto dispersivity = chunk<float>(n);
        auto retardation = chunk<float>(n);
        if (!enoughSpace("PAVIER", status)) return false;
        PAVPAR(table, kf, s0, ne, leak, dispersivity, retardation, k, status);
        return status == 0;
    });
    if (!ok) return false;
    // A zone record takes 15 words, so 45 elements give 3 zones; an empty array still gives 1,
    // which keeps the chunk from being empty.
    const int64_t Z = std::max<int64_t>(elementCount(ARR::geozone) / 15, 1);
    ok = inBlock("pavzone", status, [&]() {
        auto zones = chunk<int32_t>(15 * Z);
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (!holdsVolumeCounts(bind)) return false;
        if (status != 0 || !enoughSpace("PIVIER", status)) return false;
        PAVZONE(zones, divizu, status);
        return status == 0;
    });
    if (!ok) return false;
    // The zone values start from zero before pidset is called.
    std::fill(ZONES.values.begin(), ZONES.values.end(), 0.0f);
    ok = inBlock("pidset", status, [&]() {
        // pidset is a function pointer that may be unset. A run with zones cannot go on without
        // it, so the message names the service and the step fails.
        if (BUILD_SERVICES.pidset == nullptr) {
            CatValues v;
            v.a("pidset", 8);
            CATMESS("VELDRA", 40, v, status);
            // As in the terrain check, a failure must not return with status zero.
            if (status == 0) status = 4;
            return false;
        }
        BUILD_SERVICES.pidset(k, status);
        return status == 0;
    });
    if (!ok) return false;
    status = 0;
    return true;
}

}  // namespace

// Runs the element parameter steps one after the other. The numbering must be complete and the
// forward connections counted, because the sizes are taken from DIVIERDATA once at the start and
// hold for all steps.
void PAVIER(int32_t& status) {
    status = 0;
    AssemblySizes z;
    z.N = DIVIERDATA.nvol;
    z.n = z.N;
    z.M = magnifierCount();
    z.grid = gridExtents();
    z.G = z.grid.cells;
    z.E = DIVIERDATA.forwardConnections;
    // The order of this list is the order of execution. The first step that returns false ends the
    // assembly with its status kept, and the name is added to the traceback; steps without input
    // return true and are passed over.
    for (bool (*step)(const AssemblySizes&, int32_t&) :
         {volumeParameters, sublayerConductivities, verticalContacts, balanceAreas, identifiers,
          timeDependentParameters, magnifierTerrain, depthTableRecharge, rechargeClasses, identification})
        if (!step(z, status)) return CATERR("pavier");
}
