#include "talveron_install.h"

#include "compare_install.h"
#include "compose_install.h"
#include "contour_install.h"
#include "display_install.h"
#include "dedadur.h"
#include "gis_install.h"
#include "graphicfiles_install.h"
#include "launcher_install.h"
#include "measured_install.h"
#include "mining_install.h"
#include "optdlg_install.h"
#include "parameters_install.h"
#include "plotdev_install.h"
#include "plotexport_install.h"
#include "plotfiles_install.h"
#include "sections_install.h"
#include "geosaver.h"

namespace TLV {

void installAll() {
    LAUNCHER::install();
    PLOTDEV::install();
    OPTDLG::install();
    COMPOSE::install();
    DISPLAY::install();
    PLOTEXPORT::install();
    MEASURED::install();
    PARAMETERS::install();
    PLOTFILES::install();
    GRAPHICFILES::install();
    CONTOUR::install();
    SAVEDMAPS::install();
    HYDROGRAPH::install();
    SECTIONS::install();
    GIS::install();
    MINING::install();
    COMPARE::install();
}

}  // namespace TLV
