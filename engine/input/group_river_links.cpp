/*
 * Holds the shared group-to-river links; the registered reset empties the list.
 */
#include "group_river_links.h"

#include "foundation/base/subsystem.h"

std::vector<GroupRiverLink> GRUFLU;

void resetGroupRiverLinks() {
    GRUFLU.clear();
}

VELDRA_SUBSYSTEM(group_river_links, resetGroupRiverLinks)
