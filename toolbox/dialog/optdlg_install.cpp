#include "optdlg_install.h"

#include "getisof.h"

namespace OPTDLG {

void install() {
    registerIsofTemplates();
}

}  // namespace OPTDLG
