// The layered soil-water-balance recharge model: for every recharge element
// (a finite volume with a recharge class) and calendar day it computes
// interception by one or two vegetation storeys, actual evapotranspiration
// from the root zone, drainage of water above field capacity through up to
// three soil zones, capillary rise from the groundwater and the day's
// groundwater recharge. Depths are in m below ground (positive downwards);
// storages, fluxes and capacities in mm and mm/d; water contents in vol%.
//
// Zones: zone 1 reaches from the ground to today's root depth zt (or to the
// groundwater surface when that lies within the roots), zone 2 from zt to the
// effective root zone zr (the year's largest root depth + 0.1 m) or to the
// groundwater surface, zone 3 from zr to zb = min(groundwater depth, zr + 1 m),
// a chain of sublayers. The day's case follows from the previous groundwater
// depth g0: case 1 (g0 < zt + 0.01: zone 1 only), case 3 (g0 >= zr + 0.01:
// all three zones) or case 2 (zones 1 and 2). After the day's fluxes the
// storages are re-apportioned to the next day's zones (root depth zt1,
// groundwater depth g1): ground that the falling groundwater surface opens
// is filled at field capacity, ground below a rising one drops out; this is
// not counted as recharge.
//
// Two corrections keep the water of a day together where the plain rules
// would lose it: an inflow below 0.01 mm/d into zone 2, zone 3 or a sublayer
// drives no drainage that day but stays in the receiving zone as storage,
// and the zone 3 that a falling groundwater surface opens below the root
// zone is filled at field capacity down to min(g1, zr + 1 m).
//
// All routines share one working block (vermo_work.h) and keep state
// between calls: they must not run for two elements at the same time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/modelbuild/build_services.h"

// ---------------------------------------------------------------------------
// Day stepping.

// Recharge of one element for one flow step (the record's time t and
// length dt, P and ETp its precipitation and potential evapotranspiration,
// the record in build_services.h): maps the step onto the calendar days it covers (the date of t up to,
// not including, the date of t + dt; a step within one day covers that
// day), runs the day model for every day not yet computed for the element,
// keeps the element's state in its record (1-based, of the records of
// state, 13 words each) and returns the mean recharge of those days in m/s
// (the mean in mm/d / 86 400 000). P and ETp are the step's precipitation
// and potential evapotranspiration (mm/d), annualRecharge the mean annual
// recharge of the element's class (mm/a), upper and lower the soil codes
// (4 characters), landUse the land-use class, depth the groundwater depth at
// the end of the step (m). Out: the mean throughfall and actual
// evapotranspiration of the days counted (mm/d). Mode 1 marks every record
// uninitialised, mode 2 continues the records of a saved run as they were
// saved (their day keys those of the days they computed last); both are reset to 0 by the
// call, other values are normal steps. A step whose first day an earlier
// call already computed counts that day's stored recharge (and the
// throughfall and evapotranspiration of the day computed last) and
// computes only the following days. A record number outside the records,
// or no day to count, returns 0 and leaves the record as it was.
float VERMGWR(const RechargeElementStep& step, int32_t record, std::span<int32_t> state, int32_t records,
              float& meanThroughfall, float& meanEvapotranspiration, int32_t& mode);

// The date text of day 0 of the calendar, the day before 1 January 1900
// (31 December 1899, day 365 of its year): model time 0 of a run in a time
// unit, which has no start date.
inline constexpr std::string_view kDayZero = "00.01.1900";

// The calendar day after the date (dd.mm.yyyy) into next (dd.mm.yyyy).
void VERMDAT(std::string_view date, std::string& next);

// The day key of a date: its day and month (characters 1-2 and 4-5) packed
// into one integer, first character in the high byte.
int32_t vermoDayKey(std::string_view date);

// ---------------------------------------------------------------------------
// The day model.

// One day for the state record in the working block: the date (dd.mm.yyyy),
// P and ETp (mm/d) and the groundwater depth of the day (m; 0 or less counts
// as 0.1 m). The soil codes, land use and annual recharge are taken from the
// working block. A record whose groundwater depth (word 11) is negative
// starts on this day: its zones start at field capacity and the day is
// computed five times over with the same forcing (with zone 3 then brought
// to the steady drainage of the annual recharge) before the day that counts.
// An upper or lower soil code that is not in the soil class table shows
// "Bodenart <code> unbekannt", waits for Enter and ends the program.
void VERMO23(std::string_view date, double P, double ETp, double depth);

// Soil classes of the element's codes, with the soil group and the capillary
// class of the upper soil.
void VKENN();
// Interception by one storey, and by an upper and a lower storey.
void INTERZ();
void WINTERZ();
// The day computation on the current geometry of case 1, 2 and 3: geometry,
// VSCHICHT and the redistribution to the next day's zones.
void FAI();
void FAII();
void FAIII();
// Evapotranspiration, zone balances and sublayer chain of one day.
void VSCHICHT();
// Actual evapotranspiration from zone 1.
void VDUNST();
// Balance of zone k (1 to 3) over one day.
void WEFBER(int32_t k);
// The sublayer chain of zone 3 over one day, its inflow from zone 2.
void TIEVS();
// Zone 3 brought to the steady drainage of the annual recharge (first day).
void TIEVSQ();

// Redistribution to the next day's zones, by case and by the change of the
// root depth (UI1 and UI3 for case 1 with unchanged or growing roots, UI2
// with shrinking roots; UII1 to UII3 and UIII1 to UIII3 for cases 2 and 3
// with unchanged, shrinking and growing roots).
void UI1();
void UI2();
void UII1();
void UII2();
void UII3();
void UIII1();
void UIII2();
void UIII3();
