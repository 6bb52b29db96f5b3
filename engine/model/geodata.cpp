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
ModelTime MODEL_TIME;
double TIME_ORIGIN = 0.0;
std::vector<TimeParameterRecord> TIME_PARAMETERS;
TransportData TRANSPORT_DATA;
RechargeFunctions RECHARGE_FUNCTIONS;
std::vector<int32_t> IDENTIFICATION_LIST;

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
    MODEL_TIME = ModelTime{};
    TIME_ORIGIN = 0.0;
    TIME_PARAMETERS.clear();
    TRANSPORT_DATA = TransportData{};
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    IDENTIFICATION_LIST.clear();
}
