#include "contour_jobs.h"

#include "foundation/base/subsystem.h"

ContourJobs IMASKE;

void resetContourJobs() {
    IMASKE = ContourJobs{};
}

VELDRA_SUBSYSTEM(contour_jobs, resetContourJobs)
