/*
 * Connects geocutService to the contour tool's services, then installs the tool Geopara_xs.
 */
#include "sections_install.h"

#include "geocut.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "geoparac.h"

namespace SECTIONS {

void install() {
    GEOISOL::toolServices().geocut = geocutService;
    MODGEOPARAC::install();
}

}  // namespace SECTIONS
