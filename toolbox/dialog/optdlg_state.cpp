/*
 * Holds the single OPTMEM and resets it by assigning a default-constructed object.
 */
#include "optdlg_state.h"

#include "foundation/base/subsystem.h"

namespace OPTDLG {

OptionDialogMemory OPTMEM;

void resetOptionDialogs() {
    OPTMEM = OptionDialogMemory{};
}

}  // namespace OPTDLG

VELDRA_SUBSYSTEM(option_dialogs, OPTDLG::resetOptionDialogs)
