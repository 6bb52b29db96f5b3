// The line graphics' hooks of the contour job.
#include "contour_options.h"
#include "contour_services.h"
#include "graphics_install.h"
#include "linegraphics.h"

namespace {

void wells(ContourJobData& job, int32_t& status) {
    ISOPEWI(job, status);
}

void rivers(ContourJobData& job, int32_t& status) {
    const ContourOptions& o = *job.options;
    ISOPEGFL(job, o.showSelectedRivers, o.showAllRivers, status);
}

void pathLines(ContourJobData& job, int32_t& status) {
    ISOWALK(job, status);
}

void spool(ContourJobData& job, std::string_view lin, std::span<double> x, std::span<double> y, int32_t& status) {
    ISOBLNSP(lin, x, y, job.blockX, job.blockY, job.blockFill, status);
}

}  // namespace

void LINE_GRAPHICS::install() {
    ContourServices& s = CONTOUR_SERVICES;
    s.wells = wells;
    s.rivers = rivers;
    s.pathLines = pathLines;
    s.spool = spool;
    s.readElement = ISOBLNRD;
    s.appendElement = ISOBLNAP;
}
