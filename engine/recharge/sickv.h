// Seepage delay through the unsaturated zone. Water that enters the ground
// above the groundwater table (river seepage, areal recharge) seeps down
// through the unsaturated finite volumes below its entry volume before it
// reaches the water table. Every volume is split into five sub-layers of
// equal thickness, each holding a store of gravitational water in mm (0 at
// field capacity, positive above it, negative below it): the named array
// "sovwsag", (volumes) x 5, sub-layer 1 at the top of a volume. Per call the
// inflow passes down the sub-layers of the column of unsaturated volumes
// below the entry volume: it is held back where a sub-layer is drier than
// field capacity, drains as a reservoir whose outflow grows with the square
// of its content where it is wetter, and leaves the bottom of the column as
// recharge of the volume that holds the water table. A sub-layer of
// thickness dzs in a volume of soil class k stays between the floor
// -10 dzs 100 RW(k) and the ceiling 10 dzs LK(k); water above a ceiling moves
// up, and what the column cannot hold is not accepted.
//
// The soil data come from the soil class table through this model's own
// accessors, whose copies differ from the table in three cells: LK of class
// 90 is 25 and LK of class 93 is 15 for the ceilings and the step length
// (the relative conductivity keeps 69 and 20), and FK of class 81 is 0. An
// access to a class outside 1 to 99, or to a class whose tested value is 0,
// shows "Error in GETxx: Parameter inkorrekt" (in this one form), waits for
// Enter and ends the program. A volume of soil class 0 seeps as class 11.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/flow/flow_services.h"

constexpr int32_t kSeepageSublayers = 5;  // sub-layers of every volume
constexpr int32_t kSeepageColumn = 100;   // volumes of a column at most

// The accessors: field capacity (vol%), 100 x residual water content
// (vol%), pore volume LK + FK (vol%), air capacity LK (vol%), saturated
// conductivity 10 000 x KF (mm/d), and the relative conductivity at the
// water content (vol%), between 1e-6 and 1.
float GIBFK(int32_t soilClass);
float GIBRW(int32_t soilClass);
float GIBPHI(int32_t soilClass);
float GIBLK(int32_t soilClass);
float GIBKF(int32_t soilClass);
float GIBKFR(int32_t soilClass, float waterContent);

// The sub-layers of a volume (bottom zb, thickness dz) that lie above the
// head: the leading sub-layers, from the top, whose bottom is not below it;
// all five when the head is at or below the bottom.
int32_t activeSublayers(float zb, float dz, double head);

// One element of a seepage column: its volume (1-based), soil class,
// thickness (m), saturated conductivity (mm/d), active sub-layers and the
// working copy of its stores (mm).
struct SeepageElement {
    int32_t volume = 0;
    int32_t soil = 11;
    double dz = 0.0;
    double kf = 0.0;
    int32_t active = kSeepageSublayers;
    std::array<double, kSeepageSublayers> store{};
};

// One sub-step dt (d) of a column with the inflow rate (mm/d) at its top:
// on return inflow holds the accepted inflow of the sub-step and outflow the
// rate that leaves the last sub-layer of the last element.
void SICKERUP(double& inflow, std::vector<SeepageElement>& column, double& outflow, double dt);
// The sub-stepping of a column over the time step dt (d): inflow in; out
// the accepted inflow, outflow the rate at the bottom, both as means over
// the step. The sub-step keeps the drainage of a full sub-layer within one
// sub-step near a tenth of its content, at most one day.
void SICKER(double& inflow, std::vector<SeepageElement>& column, double& outflow, double dt);

// One time step (s) of the seepage column below volume K (1-based) with the
// inflow rate (mm/d) at its top. heads, z (bottom), dz (thickness), kf
// (m/s), soil ("pavboden") per volume, indst and index the neighbour lists
// ("divindst", "divindex"), store "sovwsag" (updated). Out: accepted inflow
// and outflow rates (mm/d, means over the step), the change of the column's
// stores (mm) and the volume that receives the outflow (the last of the
// column). A head above the top of K leaves everything as it is and returns
// zeros with K as receiver. Status 0, or positive when the arrays do not
// fit the volume count (message of the traceback "versick").
void VERSICK(int32_t K, double inflow, const SeepageColumns& columns, float dt, double& accepted,
             double& outflow, double& change, int32_t& receiver, int32_t& status);

// Seepage from a river section at volume K into the unsaturated zone below
// it: river level hb (m; replaced by the top of K when it is not above the
// top and the aquifer reaches the top), leakage coefficient c of the river
// bed (m2/s), time step dt (s), the other arrays as for VERSICK plus the
// horizontal area of every volume ("divdf"). Out: code 3 (the river is
// connected with the aquifer: no seepage) or 2 (seepage through the
// unsaturated zone), the infiltration leaving the river and the outflow
// reaching the groundwater (m3/s), and the receiving volume. The store
// change of the column times the area / 1000 (m3) is added to the seepage
// total of the water balance.
void RAVSICK(int32_t K, float& hb, float c, const SeepageColumns& columns, std::span<const float> area,
             float dt, int32_t& code, float& infiltration, float& seepage, int32_t& receiver,
             int32_t& status);
