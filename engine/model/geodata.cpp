#include "geodata.h"

double MODEL_REFERENCE_DATE = 0.0;
MagnifierGeometry MAGNIFIERS;
ModelSpool MODEL_SPOOL;
BuildInputSettings BUILD_INPUT;
BoundaryCounts BOUNDARY_COUNTS;
bool INITIAL_OUTPUT = false;
ModelSection MODEL_SECTION;
std::vector<int32_t> SUBDIVIDED_CELLS{0};
BoundaryNodeCounts BOUNDARY_NODES;
OutputInterval CURRENT_INTERVAL;

void resetGeodata() {
    MODEL_REFERENCE_DATE = 0.0;
    MAGNIFIERS = MagnifierGeometry{};
    MODEL_SPOOL = ModelSpool{};
    BUILD_INPUT = BuildInputSettings{};
    BOUNDARY_COUNTS = BoundaryCounts{};
    INITIAL_OUTPUT = false;
    MODEL_SECTION = ModelSection{};
    SUBDIVIDED_CELLS.assign(1, 0);
    BOUNDARY_NODES = BoundaryNodeCounts{};
    CURRENT_INTERVAL = OutputInterval{};
}
