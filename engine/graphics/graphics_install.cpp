// The line graphics' hooks of the contour job, and the hooks of the
// output's hydrograph graphics.
#include "graphics_install.h"

#include <vector>

#include "engine/contours/contour_options.h"
#include "engine/contours/contour_services.h"
#include "hydrograph_graphics.h"
#include "engine/output/output_hooks.h"
#include "linegraphics.h"
#include "pit_lakes.h"

void LINE_GRAPHICS::wells(ContourJobData& job, int32_t& status) {
    ISOPEWI(job, status);
}

// Both river switches come from the job's options, so they are read afresh at each call.
void LINE_GRAPHICS::rivers(ContourJobData& job, int32_t& status) {
    const ContourOptions& o = *job.options;
    ISOPEGFL(job, o.showSelectedRivers, o.showAllRivers, status);
}

void LINE_GRAPHICS::pathLines(ContourJobData& job, int32_t& status) {
    ISOWALK(job, status);
}

void LINE_GRAPHICS::spool(ContourJobData& job, std::string_view lin, std::span<double> x, std::span<double> y,
                          int32_t& status) {
    ISOBLNSP(lin, x, y, job.blockX, job.blockY, job.blockFill, status);
}

// levels refers to the program-wide PIT_LAKES state and is no copy, so ISOREBRD gets the same
// object whose parts ISOREST was handed. A nonzero status from ISOREST ends the routine before the
// second call and reaches the caller unchanged.
void LINE_GRAPHICS::lakes(ContourJobData& job, int32_t& status) {
    LakeLevels& levels = PIT_LAKES.levels;
    ISOREST(levels.table, levels.lakes, levels.layers, status);
    if (status != 0) return;
    // Work arrays of this call alone; pits passes the job's own lineX and lineY instead.
    std::vector<double> x(CONTOUR::kLinePoints), y(CONTOUR::kLinePoints);
    ISOREBRD(job, 0, levels, x, y, status);
}

void LINE_GRAPHICS::pits(ContourJobData& job, std::string_view res, int32_t& status) {
    ISOREB(job, 0, res, true, job.lineX, job.lineY, status);
}

void LINE_GRAPHICS::aquiferExtent(ContourJobData& job, std::string_view bln, int32_t& status) {
    ISOBLN(job, bln, status);
}

// One call sets the hooks of the contour job and, through its last line, those of the output. It
// only assigns pointers, so calling it again changes nothing.
void LINE_GRAPHICS::install() {
    ContourServices& s = CONTOUR_SERVICES;
    s.lakes = lakes;
    s.pits = pits;
    s.aquiferExtent = aquiferExtent;
    s.wells = wells;
    s.rivers = rivers;
    s.pathLines = pathLines;
    s.spool = spool;
    s.readElement = ISOBLNRD;
    s.appendElement = ISOBLNAP;
    installHydrographGraphics();
}

void installHydrographGraphics() {
    OutputServices& o = OUTPUT_SERVICES;
    o.graphs = DEDADURP;
    o.wellGraphs = GEOMESSP;
    o.boundaryTable = GEOASCIP;
    o.lakeOutline = LAKEOUTLINE;
}
