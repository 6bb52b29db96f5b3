// The working block of the layered soil-water-balance recharge model and the
// state of its day stepping: one block for the whole program, shared by the
// day model, its formula and redistribution routines and the day stepping
// (VERMGWR), which moves the state record of one recharge element in and out
// of it. The values persist between calls for the whole run (the
// sublayer-initialisation switch is model-wide). Every soil column keeps its
// own stores in its record, the water its leaves hold included, so that no
// water passes from one column to another. Computations run in double
// precision; the state record keeps single-precision reals.
//
// State record of a recharge element (13 words of 4 bytes in "vermosp"):
//   word 0   integer  day key of the first day of the last step handled
//   word 1   real     recharge of the last computed day, mm/d
//   word 2-4 real     storages of zones 1 to 3 at the end of that day, mm
//   word 5   real     water above field capacity of the sublayer of zone 3, mm
//   word 6-7 real     water held by the leaves of the upper and the lower
//                     storey at the end of that day, mm
//   word 8   real     throughfall of that day, mm/d
//   word 9   real     actual evapotranspiration from the soil of that day, mm/d
//   word 10  integer  number of sublayers of zone 3 (1 once initialised)
//   word 11  real     groundwater depth of that day, m; -1: first day pending
//   word 12  real     effective root-zone depth of that day, m; 0: uninitialised
// A record saved before the leaves had words of their own holds 0 there:
// its column goes on with empty leaves.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr int32_t kVermoWords = 13;   // words of a state record
constexpr int32_t kVermoSublayers = 1;  // room for sublayers of zone 3

// A state record as values.
struct VermoRecord {
    int32_t dayKey = 0;
    float recharge = 0.0f;
    std::array<float, 3> storage{};
    std::array<float, kVermoSublayers> sublayer{};
    std::array<float, 2> leaves{};  // upper and lower storey, mm
    float throughfall = 0.0f;       // mm/d
    float evapotranspiration = 0.0f;  // mm/d
    int32_t sublayers = 0;
    float depth = 0.0f;
    float rootZone = 0.0f;
};
// Reads and writes the 13 words of a record (words of 4 bytes, reals bit for bit).
VermoRecord loadVermoRecord(std::span<const int32_t> words);
void storeVermoRecord(const VermoRecord& record, std::span<int32_t> words);

struct VermoWork {
    // Soil and land use of the element (set by the day stepping).
    std::string upperCode = "    ", lowerCode = "    ";  // 4 characters each
    int32_t landUse = 0;
    double annualRecharge = 0.0;  // mm/a
    // Derived from the soil codes; the last upper code looked up is kept.
    std::string lastUpperCode = "    ";
    int32_t upperIndex = 0, lowerIndex = 0;  // classes 1 to 99
    int32_t soilGroup = 0;                   // 0 S, 1 L, 2 T, 3 U, 4 Hh, 5 Hn
    int32_t capillaryClass = 1;
    // The day computed last and its day of the year.
    std::string date = "          ";
    int32_t dayOfYear = 1;
    // Soil: field capacities and wilting points of the upper (zones 1, 2)
    // and the lower soil (zone 3), vol%.
    double fk1 = 0.0, fk2 = 0.0, pwp1 = 0.0, pwp2 = 0.0;
    // The water the pores hold when full, of the upper and the lower soil,
    // vol%: the total porosity, at least the field capacity.
    double pores1 = 0.0, pores2 = 0.0;
    // Vegetation of the day: root depth today and tomorrow, effective root
    // zone, leaf area indices and interception capacities of the upper and
    // the lower storey.
    double zt = 0.0, zt1 = 0.0, zr = 0.0;
    double lai = 0.0, laiMax = 0.0, siMax = 0.0, lai2 = 0.0, laiMax2 = 0.0, siMax2 = 0.0;
    // Forcing: precipitation and potential evapotranspiration (mm/d), the
    // groundwater depth of the day and of the previous computed day (m), the
    // day length (d).
    double p = 0.0, etp = 0.0, g1 = 0.0, g0 = 0.0, dd = 1.0;
    // Geometry of the day: case 1 to 3, zone thicknesses, lower boundary of
    // zone 3, number of sublayers.
    int32_t caseNumber = 0;
    std::array<double, 3> d{};
    double zb = 0.0;
    int32_t n = 0;
    // The lower boundary of a zone 3 that the next day's groundwater surface
    // opens below the root zone: min(g1, zr + 1 m).
    double zbNext = 0.0;
    // Storages of the zones: at the start of the day, after its fluxes, and
    // final (re-apportioned to the next day's zones).
    std::array<double, 3> w0{}, x{}, w{};
    // Water above field capacity per sublayer: stored (start of the day),
    // and at its end; the sum the chain started from.
    std::array<double, kVermoSublayers> s{}, sEnd{};
    double chainStart = 0.0;
    // Fluxes of the day: interception evaporation, throughfall, remaining
    // potential and actual evapotranspiration; per zone its net input,
    // drainage out and capillary rise into it (zones 1 and 2), and the inflow
    // it received below the inflow threshold, kept as storage; per sublayer
    // inflow and outflow; the drainage to the groundwater; the recharge.
    double ei = 0.0, pn = 0.0, etr = 0.0, eta = 0.0;
    std::array<double, 3> netInput{}, drainage{}, kept{};
    // Per zone: water above field capacity at the start and at the end of
    // the day (negative: a deficit), and the time at which its balance
    // changes regime (filled to field capacity, or excess used up), d.
    std::array<double, 3> u0{}, u{}, tau{};
    std::array<double, 2> rise{};
    std::array<double, kVermoSublayers> q{}, o{};
    double toGroundwater = 0.0, recharge = 0.0;
    // Zones computed on the day (1 to 3; zone 3 as a chain of sublayers).
    int32_t zonesComputed = 0;
    bool chain = false;
    // Drainage coefficients of the zones and the capillary rise rate, mm/d.
    std::array<double, 3> c{};
    double kr = 0.0;
    // Interception storages of the upper and the lower storey of the
    // element being computed (mm, from and to its record), and their values
    // at the start of the day.
    double si = 0.0, si2 = 0.0, siStart = 0.0, si2Start = 0.0;
    // Sublayer-initialisation switch.
    bool initialiseSublayers = true;
    // Whether the day computed last was the element's first day.
    bool firstDay = false;
    // The state record of the element being computed.
    VermoRecord record;
};
extern VermoWork VERMO_WORK;

// The state of the day stepping, kept across calls: the step last mapped
// onto days (its model time and length) and its days.
struct VermoSteps {
    double time = -1e38;
    double length = 0.0;
    std::string firstDay = "          ";
    std::string endDay = "          ";
    int32_t firstKey = 0;
    // The days of the step from the first day up to, not including, the end day.
    std::vector<std::string> days;
};
extern VermoSteps VERMO_STEPS;

// Returns the working block and the day stepping to their start state
// (registered with the subsystem registry).
void resetVermo();
