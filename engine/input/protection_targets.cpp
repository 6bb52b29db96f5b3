/*
 * Holds the protection targets; the registered reset empties the list.
 */
#include "protection_targets.h"

#include "foundation/base/subsystem.h"

std::vector<ProtectionTarget> PROTECTION_TARGETS;

void resetProtectionTargets() {
    PROTECTION_TARGETS.clear();
}

VELDRA_SUBSYSTEM(protection_targets, resetProtectionTargets)
