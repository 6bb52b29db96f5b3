// The build phase: the build steps in their fixed order, the air volumes and
// the deletion of the input arrays that the build has consumed.
#include "subbld.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/register/arrays.h"
#include "boundary_control.h"
#include "build_services.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "divier_data.h"
#include "engine/input/elementary_areas.h"
#include "foundation/utilities/geoutil.h"
#include "initial_output.h"
#include "foundation/collections/modliste.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"
#include "wells_waters_data.h"

using namespace SUBBLDWORK;

namespace {

// Input arrays that the build consumes, in the order of their deletion.
// "geohgw", "outht" and "outqt" are deleted where an older data set left
// them; nothing of this system defines them.
constexpr std::array<std::string_view, 10> kGridArrays = {ARR::geoz,   ARR::geom,   ARR::geom2, ARR::geom3,
                                                         ARR::geoh,   ARR::geoh0, ARR::geogel, "geohgw",
                                                         ARR::geodx,  ARR::geody};
const std::array<std::string, 27> kParameterArrays = {
    ARR::geokf,    ARR::geokf2,  ARR::geokf3,  ARR::geone,
    ARR::geons,    ARR::geos0,   ARR::geogwf,  ARR::geosto,
    ARR::geostx,   ARR::geosty,  ARR::geostz,  ARR::geordf,
    ARR::geogwi,   ARR::geogit,  ARR::geoiso,  ARR::geoboden,
    ARR::geoisotm, ARR::geoqgqu, ARR::geohmin, ARR::geohmax,
    ARR::geohqu,   ARR::geope,   ARR::geops,   ARR::componentName(ARR::FAMILY::georh, 1),
    ARR::geontr,   ARR::geocomf, ARR::geolambc};
// The transport inputs of components 1 to 15 (of every component, whatever
// the model's count).
constexpr int32_t kComponentInputs = 15;
constexpr std::array<std::string_view, 12> kRunArrays = {
    ARR::geods,    ARR::veldra, "outht",     "outqt",       ARR::geobin,  ARR::geoboden,
    ARR::geoisotm, ARR::geogwn, ARR::geogwl, ARR::geoplupe, ARR::geogela, ARR::geop0};

// Deletes the named array when it exists.
using SUBBLDWORK::deleteIfThere;

// Deletes the magnifier variants of a name (of the magnifiers in use).
bool deleteVariants(std::string_view name, int32_t& status) {
    for (int32_t b = 1; b <= magnifierCount(); ++b) {
        if (!magnifier(b).coded) continue;
        if (!deleteIfThere(variantName(name, b), status)) return false;
    }
    return true;
}

bool deleteWithVariants(std::string_view name, int32_t& status) {
    return deleteIfThere(name, status) && deleteVariants(name, status);
}

// The consumed grid, parameter and transport inputs (the global column and
// row widths stay).
bool deleteParameterInput(int32_t& status) {
    for (size_t k = 0; k < 8; ++k)
        if (!deleteWithVariants(kGridArrays[k], status)) return false;
    for (size_t k = 8; k < 10; ++k)
        if (!deleteVariants(kGridArrays[k], status)) return false;
    for (std::string_view name : kParameterArrays)
        if (!deleteWithVariants(name, status)) return false;
    if (RUN.control.transport.nrho > 0) {
        using ARR::componentName;
        namespace F = ARR::FAMILY;
        for (int32_t c = 1; c <= kComponentInputs; ++c)
            if (!deleteWithVariants(componentName(F::georh, c), status)) return false;
        for (int32_t c = 1; c <= kComponentInputs; ++c)
            if (!deleteWithVariants(componentName(F::georho, c), status)) return false;
        if (!deleteWithVariants(ARR::georetar, status)) return false;
        for (int32_t c = 1; c <= kComponentInputs; ++c)
            if (!deleteWithVariants(componentName(F::geors, c), status)) return false;
        if (!deleteIfThere(ARR::geods, status)) return false;
    }
    return true;
}

// Everything else the run no longer needs.
bool deleteRunInput(bool parametersDeleted, int32_t& status) {
    if (!parametersDeleted && !deleteParameterInput(status)) return false;
    for (size_t k = 1; k < kRunArrays.size(); ++k)
        if (!deleteIfThere(kRunArrays[k], status)) return false;
    CONTROL_TABLES = ControlTables{};
    BGVSERIES = ObjectSeries{};
    for (size_t k = 7; k < kRunArrays.size(); ++k)
        if (!deleteVariants(kRunArrays[k], status)) return false;
    return true;
}

// Air volumes: a volume whose storage coefficient equals one over its
// thickness is dry; so is every volume below it through the chain of last
// lower neighbours. A volume coupled to waters gets a small storage
// coefficient instead.
void luft(int32_t& status) {
    const int32_t N = DIVIERDATA.nvol;
    AREABOPN("luft", status);
    if (status != 0) return;
    bool ok = [&]() {
        MEMORYMOD::Binding bind(status);
        auto dz = bind.view<float>(ARR::divdz);
        if (status != 0) return false;
        auto s0 = bind.view<float>(ARR::pavs0);
        if (status != 0) return false;
        auto lengths = chunk<int32_t>(N);
        auto records = bind.view<int32_t>(ARR::divindst);
        if (status != 0) return false;
        auto entries = bind.view<int32_t>(ARR::divindex);
        if (status != 0) return false;
        if (!holdsVolumeCounts(bind)) return false;
        auto air = chunk<uint8_t>(N);
        if (!enoughSpace("BGVIER", status)) return false;
        const auto& lists = BGVGEW::LISTS;
        for (int32_t k = 0; k < N; ++k) {
            lengths[static_cast<size_t>(k)] =
                static_cast<size_t>(k) < lists.size() ? TYPEDLISTMODULE::LENGTH_INT(lists[static_cast<size_t>(k)]) : 0;
            air[static_cast<size_t>(k)] = 0;
        }
        for (int32_t k = 1; k <= N; ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            const float d = std::fabs(s0[kk] - 1.0f / dz[kk]);
            if (lengths[kk] != 0) {
                if (d < 0.001f) s0[kk] = 0.0001f;
                continue;
            }
            if (!(d < 0.00001f)) continue;
            air[kk] = 1;
            for (int32_t v = k, steps = 0; steps < N; ++steps) {
                const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
                const int32_t start = rec[0] + rec[1] + rec[2] + rec[3] + rec[4] + rec[5];
                const int32_t count = rec[6];
                if (count == 0) break;
                for (int32_t p = start; p < start + count; ++p) {
                    const int32_t e = entries[static_cast<size_t>(p - 1)];
                    if (e > 0 && e <= N) air[static_cast<size_t>(e - 1)] = 1;
                }
                const int32_t last = entries[static_cast<size_t>(start + count - 2)];
                if (last <= 0 || last > N) break;
                v = last;
            }
        }
        defineLogicals(ARR::pavlluft, air.first(static_cast<size_t>(N)), status);
        if (status != 0) {
            CATERR("luft");
            return false;
        }
        return true;
    }();
    int32_t closeStatus = 0;
    AREABCLS("luft", closeStatus);
    if (ok && closeStatus != 0) status = closeStatus;
}

// A build step of the couplings in its own work-area block; SOVIER 300
// with its name when the couplings are not in this program.
bool couplingStep(void (*step)(int32_t&), std::string_view block, std::string_view name, int32_t& status) {
    if (step == nullptr) {
        CatValues values;
        values.a(name, 8);
        CATMESS("SOVIER", 300, values, status);
        if (status == 0) status = 4;
        return false;
    }
    AREABOPN(block, status);
    if (status > 0) return false;
    step(status);
    int32_t closeStatus = 0;
    AREABCLS(block, closeStatus);
    if (status == 0) status = closeStatus;
    return status <= 0;
}

}  // namespace

void SUBBLD(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("subbld"); };
    GEOTIME(1, "subbld");

    GEOCSB(CONTRL, "contrl", status);
    if (status > 0) return fail();
    GEOTIME(1, "divier");
    GEOCSB(DIVIER, "divier", status);
    GEOTIME(2, "divier");
    if (status > 0) return fail();
    GEOCSB(PAVIER, "pavier", status);
    if (status > 0) return fail();
    const bool parametersDeleted = RUN.control.parameterTables;
    if (parametersDeleted && !deleteParameterInput(status)) return fail();
    GEOCSB(RGVIER, "rgvier", status);
    if (status > 0) return fail();
    GEOCSB(BGVIER, "bgvier", status);
    if (status > 0) return fail();
    luft(status);
    if (status > 0) return fail();
    GEOCSB(PIVIER, "pivier", status);
    if (status > 0) return fail();

    // 9. The elementary areas of ArcEGMO with the first head sample.
    if (ELEMENTARY_AREAS.present && !couplingStep(BUILD_SERVICES.elementaryAreas, "efl_data", "CREATEEF", status))
        return fail();

    const int32_t N = DIVIERDATA.nvol;
    if (RUN.arcegmoSwitch > 0) {
        if (!exists(ARR::pavgwnf)) {
            int32_t index = 0;
            MEMDEF(ARR::pavgwnf, MEMORYMOD::kReal, 4, N, 0, 0, 0, index, status);
            if (status > 0) return fail();
        }
        // 10. The coupling table for ArcEGMO, on request.
        const bool english = INSTALL.language == 1;
        if (AFFIRM(english ? "Do you want to save the ArcEGMO-table" : "Soll die ArcEGMO-Tabelle ausgegeben werden",
                   false) &&
            !couplingStep(BUILD_SERVICES.egmotab, "egmotab", "EGMOTAB", status))
            return fail();
    }

    // The initial state is the state of the run's start (the restart time
    // of a continued run), under whose label it is saved.
    CURRENT_INTERVAL.t1 = MODEL_TIME.startTimeCopy;
    INITIAL_OUTPUT = true;
    if (BUILD_SERVICES.output != nullptr) GEOCSB(BUILD_SERVICES.output, "output", status);
    if (status > 0) return fail();
    int32_t sovha = 0;
    MEMDEF(ARR::sovha, MEMORYMOD::kReal, 4, N, 0, 0, 0, sovha, status);
    if (status == 0) MEMCOP(MEMORYMOD::required(ARR::pavha, status), sovha, status);
    if (status > 0) return fail();
    // A steady run (with or without transport) needs no initial heads beside
    // the old ones, unless an identification starts every one of its runs
    // from them.
    const int32_t kind = RUN.control.calculationKind;
    if (RUN.control.flowRegime == 1 && kind != 2 && kind != 4 && !deleteIfThere(ARR::pavha, status)) return fail();
    if (!deleteRunInput(parametersDeleted, status)) return fail();
    GEOTIME(2, "subbld");
}
