/*
 * Holds the two service records and the shared lake counts as module-wide state, and registers one
 * reset that returns all three to their defaults.
 */
#include "geoisol_services.h"

#include "foundation/base/subsystem.h"

namespace GEOISOL {

namespace {
OverlayServices overlays;
ToolServices tools;
}  // namespace

LakesShared GEOISOL_LAKES;

OverlayServices& overlayServices() {
    return overlays;
}

ToolServices& toolServices() {
    return tools;
}

void resetGeoisolServices() {
    overlays = OverlayServices();
    tools = ToolServices();
    GEOISOL_LAKES = LakesShared();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(contour_services, GEOISOL::resetGeoisolServices)
