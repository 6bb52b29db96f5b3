// Transport initialisation and isotherm test. At the first interval of
// every pass over the output-time list the densities, the initial
// concentrations and the retardation factors are set from the model
// parameters; at every later interval only the test runs that every active
// volume has an isotherm record when the model has an isotherm table.
#include <algorithm>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "engine/flow/subrun_step.h"
#include "engine/modelbuild/transport_data.h"
#include "engine/flow/subrun_flow.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

// Defines a named array (its contents kept when it exists in that shape).
bool define(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t& status) {
    // The name is defined with its last two extents zero. Callers pass d2 as zero too for arrays
    // that hold one value per volume.
    int32_t index = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
    return status == 0;
}

}  // namespace

// Both parts must hold: the stored array and a highest isotherm number above zero. The same answer
// switches the test below on and picks the source of the retardation factors in TRAPRE.
bool isothermTable() {
    return MEMNR(ARR::geoisoth) != 0 && TRANSPORT_DATA.highestIsotherm > 0;
}

// Goes through the whole model before it fails, so one run names all active volumes that lack a
// record. Without an isotherm table it returns with status zero and opens nothing.
void TESTISOTHERME(int32_t& status) {
    status = 0;
    if (!isothermTable()) return;
    AREABOPN("testiso", status);
    if (status != 0) return CATERR("testisotherme");
    MEMORYMOD::Binding bind(status);
    auto paviso = bind.view<const int32_t>(ARR::paviso);
    auto traaus = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
    int32_t missing = 0;
    // The flag is changed for the loop alone. Its old value is kept, so the caller's setting holds
    // again for the closing message.
    const bool repeats = ERRORLOGMOD::state().noRepeats;
    ERRORLOGMOD::state().noRepeats = true;
    for (size_t i = 0; bind.ok() && i < traaus.size() && i < paviso.size(); ++i) {
        // Inactive volumes may go without a record. A record number of zero is what counts as
        // missing.
        if (traaus[i] == 0 || paviso[i] != 0) continue;
        CatValues values;
        // The message reports into a variable of its own, so a volume's message leaves the status
        // that the binding watches as it is.
        int32_t messageStatus = 0;
        CATMESS("TRANS", 60, volumePlace(values, static_cast<int32_t>(i + 1)), messageStatus);
        ++missing;
    }
    ERRORLOGMOD::state().noRepeats = repeats;
    // The area is closed also after a failed binding. The separate variable lets an earlier error
    // keep precedence over one from closing.
    int32_t closeStatus = 0;
    AREABCLS("testiso", closeStatus);
    if (status == 0) status = closeStatus;
    if (status == 0 && missing > 0) {
        CATMESS("TRANS", 70, CatValues{}, status);
        // A missing record must end in a failure, so 4 is set when the message itself left the
        // status at zero.
        if (status == 0) status = 4;
    }
    if (status != 0) CATERR("testisotherme");
}

// The caller lends the work arrays. Concentrations and retardation are stored component after
// component, n values each, so volume i of component k (both from 0) is at k * n + i. Scratch and
// porosity need n values. Concentrations needs room for at least n values even with no component
// when the densities are set, as it then serves as their double-precision buffer.
void TRAPRE(std::span<double> concentrations, std::span<float> scratch, std::span<float> porosity,
            std::span<float> retardation, bool& linear, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("trapre"); };
    const int32_t N = DIVIERDATA.nvol;
    const size_t n = static_cast<size_t>(N);
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t nc = static_cast<size_t>(C);
    const bool chemistry = RUN.control.transport.phreeqcTable;

    // 1. Densities, unless the components are tracers: a tracer run's
    // water keeps the density of the input.
    if (MEMNR(ARR::pavrho) != 0 && RUN.control.transport.tracer != 1) {
        // Both precisions of the density come from the one single-precision parameter field. The
        // concentration buffer used for the widening is free here, since step 2 fills it afresh.
        if (!define(ARR::trarho, MEMORYMOD::kReal, 4, N, 0, status) ||
            !define(ARR::trarho8, MEMORYMOD::kDouble, 8, N, 0, status))
            return fail();
        MEMRDR(MEMNR(ARR::pavrho), scratch.first(n), status);
        if (status != 0) return fail();
        MEMWTR(MEMNR(ARR::trarho), scratch.first(n), status);
        for (size_t i = 0; i < n; ++i) concentrations[i] = scratch[i];
        if (status == 0) MEMWTD(MEMNR(ARR::trarho8), concentrations.first(n), status);
        if (status != 0) return fail();
    }
    // 2. Concentrations: from the geochemistry table, or the initial values
    // of the parameters; every component gets its single-precision copy.
    if (chemistry) {
        // In this case "traeig" must already exist with its values: it is read, and neither
        // defined nor written.
        MEMRDD(MEMNR(ARR::traeig), concentrations.first(n * nc), status);
        if (status != 0) return fail();
    } else {
        for (int32_t k = 1; k <= C; ++k) {
            MEMRDR(MEMNR(ARR::componentName(ARR::FAMILY::pavrh, k)), scratch.first(n), status);
            if (status != 0) return fail();
            // Columns follow each other without a gap: with 1000 volumes, component 2 starts at
            // index 1000.
            double* column = concentrations.data() + static_cast<size_t>(k - 1) * n;
            for (size_t i = 0; i < n; ++i) column[i] = scratch[i];
        }
        if (!define(ARR::traeig, MEMORYMOD::kDouble, 8, N, C, status)) return fail();
        MEMWTD(MEMNR(ARR::traeig), concentrations.first(n * nc), status);
        if (status != 0) return fail();
    }
    // This runs for both sources, from the buffer that either branch has filled. Scratch is reused
    // for each component, so its column must be stored before the next turn.
    for (int32_t k = 1; k <= C; ++k) {
        const std::string name = ARR::componentName(ARR::FAMILY::trarh, k);
        if (!define(name, MEMORYMOD::kReal, 4, N, 0, status)) return fail();
        const double* column = concentrations.data() + static_cast<size_t>(k - 1) * n;
        for (size_t i = 0; i < n; ++i) scratch[i] = static_cast<float>(column[i]);
        MEMWTR(MEMNR(name), scratch.first(n), status);
        if (status != 0) return fail();
    }
    // 3.
    TESTISOTHERME(status);
    // A missing isotherm record ends the initialisation here, before a factor is computed from the
    // table.
    if (status != 0) return fail();
    // 4. Retardation.
    linear = true;
    // Without a table there is one factor per volume, whatever the component. It is read into the
    // first column and copied to the others, and the run counts as linear.
    if (!isothermTable()) {
        MEMRDR(MEMNR(ARR::pavreta), retardation.first(n), status);
        if (status != 0) return fail();
        for (size_t k = 1; k < nc; ++k) std::copy_n(retardation.begin(), n, retardation.begin() + static_cast<std::ptrdiff_t>(k * n));
    } else {
        AREABOPN("traret", status);
        if (status != 0) return fail();
        MEMORYMOD::Binding bind(status);
        auto traaus = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        auto paviso = bind.view<const int32_t>(ARR::paviso);
        auto geoisoth = bind.view<const float>(ARR::geoisoth);
        auto sovha = bind.view<const float>(ARR::sovha);
        auto divz = bind.view<const float>(ARR::divz);
        auto pavne = bind.view<const float>(ARR::pavne);
        auto pavns = bind.view<const float>(ARR::pavns);
        const size_t R = static_cast<size_t>(std::max(RUN.control.transport.nisot, 0));
        const bool ntrans = MIGDATA::transportPorosity;
        const std::vector<float>& tp = PAVIERDATA.transportPorosity;
        // The loops below index these arrays without further checks, so the sizes are tested
        // first. The table must hold R records of kIsothermWords for each component.
        if (bind.ok() && (paviso.size() < n || traaus.size() < n || geoisoth.size() < kIsothermWords * R * nc)) {
            CATMESS("TRANS", 110, CatValues{}, status);
            if (status == 0) status = 4;
        }
        // The transport porosity applies when the input has one and its list reaches this volume.
        // Otherwise the two porosity parts are added, for example 0.20 + 0.05 = 0.25.
        for (size_t i = 0; bind.ok() && i < n; ++i)
            porosity[i] = ntrans && i < tp.size() ? tp[i] : pavne[i] + pavns[i];
        for (size_t k = 0; bind.ok() && k < nc; ++k) {
            // The table is ordered by component, then by record. With R = 3, record 2 of the
            // second component starts after 3 + 1 = 4 records, at word 4 * kIsothermWords.
            const std::span<const float> records = geoisoth.subspan(k * R * kIsothermWords, R * kIsothermWords);
            for (size_t i = 0; i < n; ++i) {
                const int32_t r = paviso[i];
                float& Ri = retardation[k * n + i];
                // Such a volume gets the factor 1, which means no retardation. The test also keeps
                // the record index below within the component's block.
                if (traaus[i] == 0 || r < 1 || static_cast<size_t>(r) > R) {
                    Ri = 1.0f;
                    continue;
                }
                bool nonLinear = false;
                const auto record = records.subspan(static_cast<size_t>(r - 1) * kIsothermWords).first<kIsothermWords>();
                // With a transport porosity the small constant 1e-5 takes the place of the "pavns"
                // share. The last condition passed in tells whether "sovha" lies above the base of
                // the volume.
                Ri = retardationOf(record, static_cast<float>(concentrations[k * n + i]), porosity[i],
                                   ntrans ? 1e-5f : pavns[i], sovha[i] > divz[i], nonLinear);
                // One non-linear record in one volume is enough to make the whole run non-linear.
                // Nothing sets the flag back.
                if (nonLinear) linear = false;
            }
        }
        // The area is closed before the status is looked at, so a failure in the loops above does
        // not leave it open.
        int32_t closeStatus = 0;
        AREABCLS("traret", closeStatus);
        if (status == 0) status = closeStatus;
        if (status != 0) return fail();
    }
    // 5.
    if (!define(ARR::traret, MEMORYMOD::kReal, 4, N, C, status)) return fail();
    // Both branches have filled n values per component by now, so the write is the same for
    // either.
    MEMWTR(MEMNR(ARR::traret), retardation.first(n * nc), status);
    if (status != 0) return fail();
    // These two are only defined here, and no values are written to them.
    if (!define(ARR::travol, MEMORYMOD::kDouble, 8, N, 0, status) ||
        !define(ARR::tramas, MEMORYMOD::kDouble, 8, N, C, status))
        return fail();
    const StepCounts counts = stepCounts(status);
    if (status != 0) return fail();
    // The array has one row per counted point, so it is left out when the count is zero.
    if (counts.np > 0 &&
        !define(ARR::trapeg, MEMORYMOD::kReal, 4, counts.np, C + RUN.control.transport.nrhm, status))
        return fail();
}

}  // namespace TRANSPORT
