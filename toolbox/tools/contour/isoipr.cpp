// The contour pipeline: set-up of the field, element tables, selection of
// the elements and one pass over the contouring steps.
#include "isoipr.h"

#include <algorithm>
#include <cmath>

#include "arrays.h"
#include "caterror.h"
#include "fixedtext.h"
#include "geoisol_services.h"
#include "isoipr_internal.h"
#include "isoline_state.h"
#include "pagestate.h"
#include "tlv_axis.h"

namespace GEOISOL {

void ISOIPR(std::string_view fieldName, std::string_view secondName, std::string_view tag, double xmin, double xmax,
            double ymin, double ymax, std::span<float> topology, std::span<float> values,
            std::span<float> companion, std::span<double> xlines, int32_t xCapacity, std::span<double> ylines,
            int32_t yCapacity, std::span<float> keyGrid, int32_t refinementMax, int32_t columnMax, int32_t rowMax,
            int32_t layerMax, int32_t mainLayers, std::span<double> work1, std::span<double> work2,
            int32_t workLength, int32_t& selectionMode, std::string_view bareName, int32_t& status) {
    status = 0;
    PipelineState& P = PIPELINE;
    auto fail = [&] {
        if (status > 0) CATERR("isoipr");
        else status = 0;
    };
    PIPE::Call c;
    c.fieldName = FIXEDTEXT::trimRight(fieldName);
    c.secondName = FIXEDTEXT::trimRight(secondName);
    c.tag = PIPE::chars(tag, 1, 2);
    c.bareName = FIXEDTEXT::trimRight(bareName);
    c.xmin = xmin;
    c.xmax = xmax;
    c.ymin = ymin;
    c.ymax = ymax;
    c.topology = topology;
    c.values = values;
    c.companion = companion;
    c.xlines = xlines;
    c.ylines = ylines;
    c.xCapacity = xCapacity;
    c.yCapacity = yCapacity;
    c.keyGrid = keyGrid;
    c.refinementMax = std::max(refinementMax, 0);
    c.columnMax = columnMax;
    c.rowMax = rowMax;
    c.layerMax = layerMax;
    c.mainLayers = mainLayers;
    GEOISOL_LAKES.mainLayers = mainLayers;
    c.work1 = work1;
    c.work2 = work2;
    c.workLength = workLength;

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
