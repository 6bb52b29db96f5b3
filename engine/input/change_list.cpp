#include "change_list.h"

#include "foundation/base/subsystem.h"

ChangeList CHANGE_LIST;

void resetChangeList() {
    CHANGE_LIST = ChangeList{};
}

VELDRA_SUBSYSTEM(change_list, resetChangeList)
