#include "planextent.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "griddesc.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/plotexport/isoplan.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace GRID {

namespace {

PlanExtentState gState;

}  // namespace

PlanExtentState& planExtentState() {
    return gState;
}

void resetPlanExtent() {
    gState = PlanExtentState{};
}

void GEOPMAX(int32_t& count, int32_t& columns, int32_t& rows, int32_t& layers, double& xmin, double& xmax,
             double& ymin, double& ymax, int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("geopmax"); };
    GridDescription& g = gridDescription();
    const int32_t mx = std::clamp(g.mx, 1, kLines), ny = std::clamp(g.ny, 1, kLines);
    // 1. and 2. Centimetres for a small model (its spans in metres, in
    // hundredths, whatever unit an earlier map left the lines in).
    const int64_t lineScale = g.linesInCentimetres ? 100 : 1;
    if ((g.gx[static_cast<size_t>(mx)] - g.gx[1]) / lineScale <= 5000 &&
        (g.gy[static_cast<size_t>(ny)] - g.gy[1]) / lineScale <= 5000 && gState.planUnit == 0)
        gState.planUnit = TLV::DAFFIRM(INSTALL.language == 1 ? "Do you want to show parameter maps in cm"
                                                             : "Wollen Sie die Parameterpl\xE4ne in cm ausgeben",
                                       3)
                              ? 2
                              : 1;
    // The lines in the plan unit, scaled once: a further call on the same
    // lines (not loaded anew in between) finds them scaled already.
    linesInUnit(g, gState.planUnit == 2);
    // The cut-out file holds metres, as the saved-result maps that share
    // it read it; the limits (the named array, which the map's export reads
    // as its window) and the dialog are in the plan unit.
    const double toPlan = gState.planUnit == 2 ? 100.0 : 1.0;
    auto inMetres = [toPlan](std::array<double, 4> v) {
        for (double& e : v) e /= toPlan;
        return v;
    };
    // 3. The grid's extent.
    const std::array<double, 4> extent = {g.gx[1] / 100.0, g.gx[static_cast<size_t>(mx)] / 100.0, g.gy[1] / 100.0,
                                          g.gy[static_cast<size_t>(ny)] / 100.0};
    // 4. The largest grids.
    count = g.magnifierCount;
    columns = mx - 1;
    rows = ny - 1;
    layers = g.nz;
    for (int32_t k = 1; k <= std::min(count, kMagnifiers); ++k) {
        const Magnifier& m = g.magnifier[static_cast<size_t>(k)];
        if (!m.exists()) continue;
        columns = std::max(columns, m.nc);
        rows = std::max(rows, m.nr);
        layers = std::max(layers, m.nl);
    }
    // 5. The limits: remembered, or the grid's extent cut as the file says
    // (in metres, taken into the plan unit), or as the older binary file
    // says when there is no "clipsave.dat".
    std::array<double, 4> limits = extent;
    std::string clip;
    if (!PLOTEXPORT::cutOutPath(clip, status)) return fail();
    int32_t index = MEMNR(ARR::limits);
    if (index != 0) {
        std::vector<double> v(4);
        MEMRDD(index, v, status);
        if (status > 0) return fail();
        std::copy(v.begin(), v.end(), limits.begin());
        limits = PLOTEXPORT::limitsInUnit(limits, gState.planUnit == 2);
    } else {
        PLOTEXPORT::CutOutFrom from = PLOTEXPORT::CutOutFrom::None;
        if (!PLOTEXPORT::readAnyCutOut(clip, gState.planUnit == 2, limits, from, status)) return fail();
        // A cut-out of the whole model is the grid's extent as it is.
        if (from == PLOTEXPORT::CutOutFrom::CutOutFile &&
            limits == PLOTEXPORT::limitsInUnit(inMetres(extent), gState.planUnit == 2, true))
            limits = extent;
        if (!PLOTEXPORT::writeLimits(limits, gState.planUnit == 2, status)) return fail();
    }
    // 6. The dialog, once per cut-out file.
    if (gState.lastCutOut != clip) {
        double a = limits[0], b = limits[1], c = limits[2], d = limits[3];
        PLOTEXPORT::ISOPLAN(extent[0], extent[1], extent[2], extent[3], a, b, c, d, status);
        if (status > 0) return;  // cancelled: limits and file stay
        if (!(a == 0.0 && b == 0.0 && c == 0.0 && d == 0.0)) limits = {a, b, c, d};
        if (!PLOTEXPORT::writeCutOut(clip, inMetres(limits), status)) return fail();
        gState.lastCutOut = clip;
    }
    // The window in the named array, in the plan unit, and noted so.
    if (!PLOTEXPORT::writeLimits(limits, gState.planUnit == 2, status)) return fail();
    xmin = limits[0];
    xmax = limits[1];
    ymin = limits[2];
    ymax = limits[3];
}

}  // namespace GRID

VELDRA_SUBSYSTEM(toolbox_plan_extent, GRID::resetPlanExtent)
