/*
 * Puts the contour-map driver into the service table of the output.
 */
#include "contours_install.h"

#include "isolines.h"
#include "engine/output/output_hooks.h"

namespace CONTOURS {

void install() {
    OUTPUT_SERVICES.isolines = &GEOISOLIN;
}

}  // namespace CONTOURS
