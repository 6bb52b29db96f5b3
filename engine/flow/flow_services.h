// The service hooks through which the flow equations call the couplings and
// the unsaturated zone. The hooks are filled by the owners' install() at
// start-up (engine/run, installAll), never reset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/base/runsettings.h"

// The seepage columns below the grid volumes: heads, bottom ("divz"),
// thickness ("divdz") and conductivity per volume, the neighbour lists
// ("divindst", "divindex"), the soil ("pavboden") and the store of the
// unsaturated zone ("sovwsag", updated).
struct SeepageColumns {
    std::span<const float> heads, z, dz, kf;
    std::span<const int32_t> indst, index, soil;
    std::span<float> store;
};

// Routines of the couplings and of the unsaturated zone that the flow
// equations call; their owners install them. A step that needs one that is
// not installed shows SOVIER 300 and fails.
struct FlowServices {
    // The Hydro_AS coupling is configured.
    bool (*hydroAsCoupling)() = nullptr;
    // Wetted area and mean water level of the element of boundary condition j
    // at the groundwater head h.
    void (*calcEffectVals)(int32_t j, float h, float& area, float& level) = nullptr;
    // Spreads the flows of the boundary nodes (count, m3/s each) over the
    // mesh nodes of the Hydro_AS coupling.
    void (*assignQ2HydroNodes)(int32_t count, std::span<const float> flows) = nullptr;
    // Seepage through the unsaturated zone below a boundary (see SOVTKR):
    // volume, boundary head (may be replaced), conductance, the columns
    // (heads of the grid volumes, "divz", "divdz", conductivity, "divindst",
    // "divindex", "pavboden", "sovwsag"), "divdf", dt; out: code (2 disconnected, 3
    // connected), infiltration leaving the boundary, seepage reaching the
    // groundwater (m3/s), receiving volume, status.
    void (*ravsick)(int32_t volume, float& hb, float c, const SeepageColumns& columns,
                    std::span<const float> area, float dt, int32_t& code, float& infiltration, float& seepage,
                    int32_t& receiver, int32_t& status) = nullptr;
    // Slices of the unsaturated-zone store "sovwsag" per volume.
    int32_t seepageSlices = 0;
    // Updates the element-topology records of one head statistic (the
    // named array of the records; first for the first of the three arrays
    // of a set). Installed by the topology output once it has set up the
    // element topology; until then the head extremes keep no topology.
    void (*topologyExtremes)(std::string_view records, bool first, int32_t& status) = nullptr;
    // Whether a time-limited head condition (kind t) is switched on in a row
    // of the output-time list; without it such conditions are always on.
    bool (*timeLimitedActive)(int32_t condition, int32_t row) = nullptr;
    // Channel exchange with a coupled surface-water model: hands the heads
    // over and adds each volume's channel discharge to "sovqk" and column 2
    // of "sovrs".
    void (*grimexk)(std::span<const float> z, std::span<const float> dz, std::span<const float> heads,
                    std::span<float> channel, std::span<double> sovrs, double tNow, double dt, int32_t offset,
                    CallbackFn callback, int32_t& status) = nullptr;

    // The exchanges of a coupled partner in the flow sub-step. The WaSiM
    // and SiWaPro routines take the exchange folder (ending in the path
    // separator; empty for those that do not use it); the ArcEGMO routines
    // take the sub-step start and length (s) and bind their arrays
    // themselves, inside the block "arcegmo" that the sub-step opens. An
    // exchange that needs one that is not installed shows SOVIER 300 with
    // its name and fails.
    using FolderRoutine = void (*)(const std::string& folder, int32_t& status);
    using StepRoutine = void (*)(double start, double length, int32_t& status);
    FolderRoutine wasimZones = nullptr;       // WASZGRDR: the zone grid and the river zones ("gewzone")
    FolderRoutine wasimHeads = nullptr;       // WASHGRDW: the groundwater grids for WaSiM
    FolderRoutine wasimDischarges = nullptr;  // WASITABR: the discharge tables into the river-zone inflows
    FolderRoutine wasimRecharge = nullptr;    // WASGGRDR: the recharge grid onto the recharge arrays
    FolderRoutine siwaproHeads = nullptr;     // SIWAHWT: the heads per column into the exchange file
    FolderRoutine siwaproRecharge = nullptr;  // SIWAGWNRD: the recharge from the exchange file
    StepRoutine arcegmoInput = nullptr;       // EGMOINP: the groundwater state for ArcEGMO
    StepRoutine arcegmoOutput = nullptr;      // EGMOOUT: ArcEGMO's results onto the model arrays

    // The heads averaged per elementary area of ArcEGMO (the "#efl" list,
    // elementary_areas.h): one sample of the heads of a sub-step (heads,
    // ground levels, bottoms, thicknesses per finite volume), and the
    // output of the averages of an interval that ends on the first of a
    // month, stamped with the interval's start t.
    void (*elementaryHeads)(std::span<const float> heads, std::span<const float> ground,
                            std::span<const float> z, std::span<const float> dz) = nullptr;
    void (*writeElementaryHeads)(float t, int32_t& status) = nullptr;
};
extern FlowServices FLOW_SERVICES;
