#include "optdlg_install.h"

#include "getisof.h"
#include "getisol.h"
#include "getisyl.h"
#include "getlimits.h"

namespace OPTDLG {

void install() {
    registerIsofTemplates();
    registerIsolTemplates();
    registerIsylTemplates();
    registerLimitTemplates();
}

}  // namespace OPTDLG
