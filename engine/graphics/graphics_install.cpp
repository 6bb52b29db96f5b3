// The line graphics' hooks of the contour job, and the hooks of the
// output's hydrograph graphics.
#include "graphics_install.h"

#include "contour_options.h"
#include "contour_services.h"
#include "hydrograph_graphics.h"
#include "output_hooks.h"
#include "linegraphics.h"

void LINE_GRAPHICS::wells(ContourJobData& job, int32_t& status) {
    ISOPEWI(job, status);
}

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

void LINE_GRAPHICS::install() {
    ContourServices& s = CONTOUR_SERVICES;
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
