/*
 * Defines the single shared instance of each dialog state record and resets all three to their
 * default member values, refusal included.
 */
#include "dlgstate.h"

#include "dlgtemplates.h"
#include "foundation/base/subsystem.h"

namespace TLV {

SelectionState SELECTION;
FileSelectorState FILESELECTOR;
LevelDialogState LEVELDIALOG;

void resetDialogState() {
    SELECTION = SelectionState{};
    FILESELECTOR = FileSelectorState{};
    LEVELDIALOG = LevelDialogState{};
    refuseDialogs(false);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(common_dialogs, TLV::resetDialogState)
