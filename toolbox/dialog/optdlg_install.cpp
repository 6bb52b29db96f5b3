#include "optdlg_install.h"

#include "getdraw.h"
#include "getisof.h"
#include "getisol.h"
#include "getisyl.h"
#include "getmenus.h"
#include "gridexport.h"
#include "smalldialogs.h"
#include "toolvalues.h"
#include "grastate.h"
#include "getlimits.h"

namespace OPTDLG {

void install() {
    registerIsofTemplates();
    registerIsolTemplates();
    registerIsylTemplates();
    registerMenuTemplates();
    registerDrawTemplates();
    registerGridTemplates();
    registerToolValueTemplates();
    registerSmallTemplates();
    // The mode menus of the screen window's editor modes.
    auto& s = TLV::graphicsServices();
    s.editModeMenu = [](int32_t& mode, int32_t& cancel) { GETEDIT2(mode, cancel); };
    s.drawModeMenu = [](int32_t& mode, int32_t& cancel) { GETDRAW2(mode, cancel); };
    s.contourModeMenu = [](int32_t& mode, int32_t& cancel) { GETCONTR(mode, cancel); };
    s.deleteModeMenu = [](int32_t& mode, int32_t& cancel) { GETDELET(mode, cancel); };
    registerLimitTemplates();
}

}  // namespace OPTDLG
