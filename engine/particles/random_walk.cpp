#include "random_walk.h"

#include "subsystem.h"

RandomWalkState RANDOM_WALK;

void resetRandomWalk() {
    RANDOM_WALK = RandomWalkState{};
}

VELDRA_SUBSYSTEM(random_walk, resetRandomWalk)
