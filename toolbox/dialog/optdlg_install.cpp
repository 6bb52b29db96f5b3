#include "optdlg_install.h"

#include "getisof.h"
#include "getlimits.h"

namespace OPTDLG {

void install() {
    registerIsofTemplates();
    registerLimitTemplates();
}

}  // namespace OPTDLG
