// The contour pipeline: set-up of the field, element tables, selection of
// the elements and one pass over the contouring steps.
#include "isoipr.h"

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_services.h"
#include "isoipr_internal.h"
#include "isoline_state.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/util/tlv_axis.h"

namespace GEOISOL {

void ISOIPR(const PipelineArguments& a, int32_t& selectionMode, int32_t& status) {
    const double xmin = a.xmin, xmax = a.xmax, ymin = a.ymin, ymax = a.ymax;
    const std::span<float> values = a.values, companion = a.companion;
    status = 0;
    PipelineState& P = PIPELINE;
    auto fail = [&] {
        if (status > 0) CATERR("isoipr");
        else status = 0;
    };
    PIPE::Call c;
    c.fieldName = FIXEDTEXT::trimRight(a.fieldName);
    c.secondName = FIXEDTEXT::trimRight(a.secondName);
    c.tag = PIPE::chars(a.tag, 1, 2);
    c.bareName = FIXEDTEXT::trimRight(a.bareName);
    c.xmin = xmin;
    c.xmax = xmax;
    c.ymin = ymin;
    c.ymax = ymax;
    c.topology = a.topology;
    c.values = values;
    c.companion = companion;
    c.xlines = a.xlines;
    c.ylines = a.ylines;
    c.xCapacity = a.xCapacity;
    c.yCapacity = a.yCapacity;
    c.keyGrid = a.keyGrid;
    c.refinementMax = std::max(a.refinementMax, 0);
    c.columnMax = a.columnMax;
    c.rowMax = a.rowMax;
    c.layerMax = a.layerMax;
    c.mainLayers = a.mainLayers;
    GEOISOL_LAKES.mainLayers = a.mainLayers;
    c.work1 = a.work1;
    c.work2 = a.work2;
    c.workLength = a.workLength;

    // Resets and the map scale (the presets of the flow arrows follow it).
    P.densityComponent = 0;
    P.valueFactor = 1.0f;
    P.additiveField = false;
    P.headDifference = false;
    const double side = std::max(xmax - xmin, ymax - ymin);
    int32_t scale = std::isfinite(side) && std::fabs(side) < 2.0e9 ? static_cast<int32_t>(side) : 0;
    P.mapScale = TLV::GEOSCALI(scale);

    // The topology of the run; the element arrays must hold its elements.
    int64_t rows = 0;
    if (!PIPE::readTopology(c, ARR::topology, rows, status)) return fail();
    c.n = rows;
    if (static_cast<int64_t>(values.size()) < rows || static_cast<int64_t>(companion.size()) < rows) {
        PIPE::pathMessage(90, ARR::topology, status);
        return fail();
    }
    if (!PIPE::allocate(P.keys, static_cast<size_t>(rows), status) ||
        !PIPE::allocate(P.geometry, static_cast<size_t>(rows), status))
        return fail();

    // The field, its unit and options, the difference, the dry elements.
    if (!PIPE::setUpField(c, status)) return fail();
    COMPOSE::PAGE.noScale = !P.options.scale;
    if (rows > 0) {
        ISOTOPO(c.topology.first(static_cast<size_t>(12 * rows)), P.keys, P.geometry, status);
        if (status > 0) return fail();
    }
    // The elements of the map, then one pass.
    if (!PIPE::selectElements(c, selectionMode, status)) return fail();
    PIPE::runPass(c, status);
    if (status > 0) return fail();
    status = 0;
}

}  // namespace GEOISOL
