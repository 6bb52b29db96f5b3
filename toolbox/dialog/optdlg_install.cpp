#include "optdlg_install.h"

#include "getisof.h"
#include "getisol.h"
#include "getlimits.h"

namespace OPTDLG {

void install() {
    registerIsofTemplates();
    registerIsolTemplates();
    registerLimitTemplates();
}

}  // namespace OPTDLG
