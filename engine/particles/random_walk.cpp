/*
 * Holds the shared random-walk state and registers its reset.
 */
#include "random_walk.h"

#include "foundation/base/subsystem.h"

RandomWalkState RANDOM_WALK;

void resetRandomWalk() {
    // Restores the member defaults: substeps becomes 1, not 0.
    RANDOM_WALK = RandomWalkState{};
}

VELDRA_SUBSYSTEM(random_walk, resetRandomWalk)
