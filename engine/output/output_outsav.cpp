// The saved run of an output time (OUTSAV): the saved result arrays, the
// saved gauge and boundary values, the waters listing, the particle files
// and the hydrograph graphics, written while the engine holds its
// marker in the folder "gangline".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/graph_masks.h"
#include "engine/input/inpgang.h"
#include "foundation/store/memory.h"
#include "output.h"
#include "output_hooks.h"
#include "output_internal.h"
#include "output_reach.h"
#include "output_savedrun.h"
#include "output_services.h"
#include "output_waters.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace {

using OUTPUTWORK::PathEnd;

// Switches the array-file form of MEMOUT on for the saved arrays and puts
// back the form the caller had, on every way out.
class DumpSwitch {
  public:
    DumpSwitch() : before_(INSTALL.binaryArrayFiles) { INSTALL.binaryArrayFiles = true; }
    ~DumpSwitch() { restore(); }
    void restore() { INSTALL.binaryArrayFiles = before_; }
    DumpSwitch(const DumpSwitch&) = delete;
    DumpSwitch& operator=(const DumpSwitch&) = delete;

  private:
    bool before_;
};

// The saved gauge and boundary values in the block "outsavh" with its work
// areas.
bool gauges(bool initial, const OUTPUTWORK::Counts& n, int32_t& status) {
    return OUTPUTWORK::inBlock("outsavh", status, [&]() {
        const int64_t capacity =
            int64_t{n.ns + 2 * n.nwb} * std::max(7, 2 * n.nlay) + 2 * int64_t{n.np} + 3 * int64_t{n.nn};
        auto w1 = OUTPUTWORK::chunk<float>(n.nb());
        auto w2 = OUTPUTWORK::chunk<float>(n.nb());
        auto w3 = OUTPUTWORK::chunk<int32_t>(n.nge + n.nse);
        auto w4 = OUTPUTWORK::chunk<int32_t>(n.nwb + n.ns);
        auto records = OUTPUTWORK::chunk<float>(4 * capacity);
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        std::span<const int32_t> ravinr;
        if (MEMNR(ARR::ravinr) != 0) ravinr = bind.view<const int32_t>(ARR::ravinr);
        if (status != 0) return false;
        if (!SUBBLDWORK::holdsVolumeCounts(bind)) return false;
        OUTSAVH(w1, w2, divizu, ravinr, w3, w4, records, static_cast<int32_t>(capacity), initial, status);
        return status == 0;
    });
}

// Whether the hydrograph files of the run exist in the save folder and
// could be loaded.
bool hydrographsLoaded(int32_t& status) {
    bool found = false;
    OUTGNGRD(found, status);
    return found && status == 0;
}

// The hydrograph graphics of the output time, written while the engine
// holds its marker; at the last output time also the boundary hydrograph
// table.
bool graphics(bool last, int32_t& status) {
    const bool requests = GMASKE.allocated || MMASKE.allocated;
    const bool table = last && MEMNR(ARR::amaske) != 0;
    if (!requests && !table) return true;
    if (!hydrographsLoaded(status)) {
        if (status != 0) return false;
        // Without hydrograph files the requests are dropped for the run.
        GMASKE = BoundaryGraphMask{};
        MMASKE = ObservationGraphMask{};
        OUTPUTWORK::hydrographsNotLoaded(status);
        status = 0;
        return true;
    }
    // The engine's marker is given back on every way out once it is taken,
    // also when a writer fails.
    HYDROTURN::EngineTurn turn;
    if (requests && !turn.take(status)) return false;
    bool done = false;
    if (GMASKE.allocated) OUTPUTWORK::callService(OUTPUT_SERVICES.graphs, "dedadurp", done, status);
    if (status == 0 && MMASKE.allocated) OUTPUTWORK::callService(OUTPUT_SERVICES.wellGraphs, "geomessp", done, status);
    if (status == 0 && table) OUTPUTWORK::callService(OUTPUT_SERVICES.boundaryTable, "geoascip", done, status);
    if (status != 0) return false;
    OUTGNGD(status);
    return status == 0 && turn.giveBack(status);
}

}  // namespace

void OUTSAV(bool initial, const OutputSwitches& switches, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outsav");
    };
    const OUTPUTWORK::Counts n = OUTPUTWORK::counts(status);
    if (status != 0) return fail();
    {
        DumpSwitch dump;
        const bool arrays = OUTPUTWORK::inBlock("outsavi", status, [&]() {
            const int32_t imports = std::max(SUBBLDWORK::dimension(ARR::gngimpo, 1), 0);
            OUTSAVI(initial, switches, imports, status);
            return status == 0;
        });
        if (!arrays || !gauges(initial, n, status)) return fail();
    }
    if (initial) return;
    if (n.nwb >= 1 || n.nf >= 1 || n.ns >= 1) {
        const bool listed = OUTPUTWORK::inBlock("outprth", status, [&]() {
            OUTPRTH(status);
            return status == 0;
        });
        if (!listed) return fail();
    }
    OUTWALK(status);
    if (status != 0) return fail();
    if (!switches[0]) return;
    const bool last = CURRENT_INTERVAL.row == static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::contim)) - 1;
    if (!graphics(last, status)) return fail();
}
