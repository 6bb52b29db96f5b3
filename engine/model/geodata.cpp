#include "geodata.h"

#include <span>

#include "gangdata.h"
#include "subsystem.h"
#include "stepresults.h"
#include "utilit90.h"

double MODEL_REFERENCE_DATE = 0.0;
MagnifierGeometry MAGNIFIERS;
ModelSpool MODEL_SPOOL;
BuildInputSettings BUILD_INPUT;
OutputRunState OUTPUT_RUN;
std::vector<HeadExtremePeriod> HEAD_EXTREME_PERIODS;
BoundaryCounts BOUNDARY_COUNTS;
bool INITIAL_OUTPUT = false;
ModelSection MODEL_SECTION;
ModelTime MODEL_TIME;
double TIME_ORIGIN = 0.0;
GridOutline GRID_OUTLINE;
std::vector<int32_t> SUBDIVIDED_CELLS{0};
BoundaryNodeCounts BOUNDARY_NODES;
TransportData TRANSPORT_DATA;
RechargeFunctions RECHARGE_FUNCTIONS;
RechargeFactorSeries RECHARGE_FACTOR_SERIES;
std::vector<int32_t> IDENTIFICATION_LIST;
RechargeTimeList RECHARGE_TIMES;
ContinuedHydrographs CONTINUED_HYDROGRAPHS;
OutputInterval CURRENT_INTERVAL;

int32_t PROJECTION_CODE = 0;
WaterCouplingList WATER_COUPLINGS;
BoundaryCoordinateList BOUNDARY_COORDINATES;
WellGeometryList WELL_GEOMETRY;
std::vector<WellFactorTable> WELL_FACTORS;
RiverInflowWindow RIVER_INFLOW_WINDOW;
std::vector<WatersRecord> WATERS;
WellRiverCouplings WELL_RIVER_COUPLINGS;
std::vector<GroupRiverLink> GRUFLU;
std::vector<LakeRecord> LAKES;
std::vector<WellTarget> WELL_TARGETS;
StationSeries CLIMATE_STATIONS;
StationSeries EVAPORATION_SERIES;

void allocateWellGeometry(int32_t wells) {
    if (WELL_GEOMETRY.allocated) return;
    WELL_GEOMETRY.allocated = true;
    WELL_GEOMETRY.records.assign(static_cast<size_t>(wells > 0 ? wells : 0), WellGeometry{});
}

std::vector<ProtectionTarget> PROTECTION_TARGETS;
HASH_TABLE_INSTRUCTION::HASH_TABLE DUMMY_WELLS;
BoundaryGraphMask GMASKE;
ContourJobs IMASKE;
ObservationGraphMask MMASKE;
ZoneTable ZONES;
IdentificationState IDENTIFICATION;
ResultMask RESULT_MASK;
SaveMask SAVE_MASK;
StatisticsSpans STATISTICS_SPANS;
MeanHeadWeight MEAN_HEAD;
ChangeList CHANGE_LIST;

std::string ZoneTable::name(int32_t zone, int32_t kind) const {
    if (kind < 1 || kind > kZoneKinds) return std::string(kZoneNameLength, ' ');
    const auto& list = names[static_cast<size_t>(kind - 1)];
    if (zone < 1 || zone > static_cast<int32_t>(list.size())) return std::string(kZoneNameLength, ' ');
    return list[static_cast<size_t>(zone - 1)];
}

int32_t magnifierCode(int32_t k) {
    std::array<int32_t, 1> word{};
    MOVCTI(magnifierPrefix(k) + " ", word, 4);
    return word[0];
}

std::string magnifierPrefix(int32_t k) {
    return std::string("lu") + static_cast<char>(32 + k);
}

std::string gridArrayName(std::string_view name, int32_t k) {
    if (k == 0 || name.size() < 3) return std::string(name);
    return magnifierPrefix(k) + std::string(name.substr(3));
}

std::array<int32_t, kMagnifierBlockWords> magnifierBlock() {
    std::array<int32_t, kMagnifierBlockWords> block{};
    block[0] = MAGNIFIERS.count;
    for (int32_t k = 1; k <= kMagnifierRecords; ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        std::array<int32_t, 2> name{};
        MOVCTI(r.luname, name, 8);
        block[static_cast<size_t>(2 * k - 1)] = name[0];
        block[static_cast<size_t>(2 * k)] = name[1];
        block[static_cast<size_t>(198 + k)] = r.lucode;
        const int32_t factors[3] = {r.iteil, r.jteil, r.kteil};
        for (int32_t c = 0; c < 3; ++c) block[static_cast<size_t>(295 + 3 * k + c)] = factors[c];
        const int32_t range[6] = {r.i1, r.i2, r.j1, r.j2, r.k1, r.k2};
        for (int32_t c = 0; c < 6; ++c) block[static_cast<size_t>(589 + 6 * k + c)] = range[c];
        const int32_t sizes[3] = {r.nxlu, r.nylu, r.nzlu};
        for (int32_t c = 0; c < 3; ++c) block[static_cast<size_t>(1186 + 3 * k + c)] = sizes[c];
    }
    for (size_t w = 0; w < MAGNIFIERS.further.size(); ++w) block[1486 + w] = MAGNIFIERS.further[w];
    block[kMagnifierBlockWords - 1] = MODEL_SPOOL.codeForm;
    return block;
}

double timeUnitFactor(int32_t unit) {
    switch (unit) {
        case 2:
            return 60.0;
        case 3:
            return 3600.0;
        case 4:
            return 86400.0;
        case 5:
            return 31557600.0;
        default:
            return 1.0;
    }
}

double timeStepFactor(int32_t unit) {
    return unit == 6 ? 86400.0 : timeUnitFactor(unit);
}

std::string_view flowUnitText(int32_t unit) {
    static constexpr std::string_view kTexts[] = {"m3/s", "m3/m", "m3/h", "m3/d", "m3/a"};
    return unit >= 1 && unit <= 5 ? kTexts[unit - 1] : kTexts[0];
}

void resetGeodata() {
    MODEL_REFERENCE_DATE = 0.0;
    MAGNIFIERS = MagnifierGeometry{};
    MODEL_SPOOL = ModelSpool{};
    BUILD_INPUT = BuildInputSettings{};
    HEAD_EXTREME_PERIODS.clear();
    BOUNDARY_COUNTS = BoundaryCounts{};
    INITIAL_OUTPUT = false;
    MODEL_SECTION = ModelSection{};
    MODEL_TIME = ModelTime{};
    TIME_ORIGIN = 0.0;
    GRID_OUTLINE = GridOutline{};
    SUBDIVIDED_CELLS.assign(1, 0);
    BOUNDARY_NODES = BoundaryNodeCounts{};
    TRANSPORT_DATA = TransportData{};
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    RECHARGE_FACTOR_SERIES = RechargeFactorSeries{};
    IDENTIFICATION_LIST.clear();
    RECHARGE_TIMES = RechargeTimeList{};
    CONTINUED_HYDROGRAPHS = ContinuedHydrographs{};
    CURRENT_INTERVAL = OutputInterval{};

    PROJECTION_CODE = 0;
    WATER_COUPLINGS = WaterCouplingList{};
    BOUNDARY_COORDINATES = BoundaryCoordinateList{};
    WELL_GEOMETRY = WellGeometryList{};
    WELL_FACTORS.clear();
    RIVER_INFLOW_WINDOW = RiverInflowWindow{};
    WATERS.clear();
    WELL_RIVER_COUPLINGS = WellRiverCouplings{};
    GRUFLU.clear();
    LAKES.clear();
    WELL_TARGETS.clear();
    CLIMATE_STATIONS = StationSeries{};
    EVAPORATION_SERIES = StationSeries{};
    // The observation-well records belong to the shared sources above this
    // layer, which register their resets.
    for (const SUBSYSTEM::Entry& e : SUBSYSTEM::entries())
        if (e.name == "observation_wells" || e.name == "observation_points") e.reset();
    GANGDATA::reset();
    PROTECTION_TARGETS.clear();
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(DUMMY_WELLS);
    GMASKE = BoundaryGraphMask{};
    IMASKE = ContourJobs{};
    MMASKE = ObservationGraphMask{};
    ZONES = ZoneTable{};
    IDENTIFICATION = IdentificationState{};
    RESULT_MASK = ResultMask{};
    SAVE_MASK = SaveMask{};
    STATISTICS_SPANS = StatisticsSpans{};
    MEAN_HEAD = MeanHeadWeight{};
    CHANGE_LIST = ChangeList{};
    OUTPUT_RUN = OutputRunState{};
    resetStepResults();
}
