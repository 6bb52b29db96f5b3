/*
 * Holds the shared area list; its reset drops entries and presence flag together.
 */
#include "elementary_areas.h"

#include "foundation/base/subsystem.h"

ElementaryAreas ELEMENTARY_AREAS;

void resetElementaryAreas() {
    ELEMENTARY_AREAS = ElementaryAreas{};
}

VELDRA_SUBSYSTEM(elementary_areas, resetElementaryAreas)
