/*
 * Gathers the install headers of the tool box's subsystems in one unit, whose single routine calls
 * their install routines in a fixed order.
 */
#include "talveron_install.h"

#include "toolbox/base/tlv_progress.h"
#include "toolbox/tools/compare/compare_install.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/tools/gis/gis_install.h"
#include "toolbox/tools/graphicfiles/graphicfiles_install.h"
#include "toolbox/launcher/launcher_install.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/tools/plotfiles/plotfiles_install.h"
#include "toolbox/tools/sections/sections_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace TLV {

// The calls hand back no status and are not guarded, so an install that throws would keep the ones
// below it from running. A further subsystem needs its include above and its call here, placed
// after the layers whose hooks it relies on.
void installAll() {
    useToolboxPrompts();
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
