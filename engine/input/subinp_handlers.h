// The keyword handlers of the input walk, by topic: run settings
// (subinp_settings.cpp), times, dates and units (subinp_times.cpp), the
// transport (subinp_transportsetup.cpp) and the reader calls
// (subinp_keywords.cpp, which also holds the table of keywords in their test
// order). A handler works on the current entry of the walk
// (WALK in subinp.h); a positive status ends the input phase.
#pragma once

#include <cstdint>

#include "subinp.h"
#include "subinp_reader.h"

namespace HANDLERS {

// The current entry of the walk.
const SpoolEntry& current();
// A warning of section INPUT about the current entry; it ends the run after
// the input phase. An "Error:" message leaves its positive status, which
// ends the input phase at once.
void warn(int32_t number, int32_t& status);
// The warning about a field of the current entry ("real", "integer",
// "unit", "datum"): its place line names the field, and the line of what
// the field allows follows the message (allowedLine).
void warn(int32_t number, std::string_view field, std::string_view allowed, int32_t& status);
// The warning with the values of its text.
void warn(int32_t number, const CatValues& values, int32_t& status);
// True when a value of the current entry is finite and lies in the range;
// otherwise INPUT 3040 names the keyword, the value and the range, and the
// run ends after the input phase.
bool settingInRange(double value, ValueRange range, int32_t& status);
// The same with the place line naming the field of the row ("real").
bool settingInRange(std::string_view field, double value, ValueRange range, int32_t& status);
// The same against the range of the current entry's keyword for the field
// ("real", "integer") in the table of ranged keywords (keyword_ranges.h),
// with the place line naming the field where `placed` is set.
bool settingInRange(std::string_view field, double value, bool placed, int32_t& status);
// Whether a value lies in that range, and what the range allows, for the
// handlers whose refusal is another message than 3040.
bool keywordHolds(std::string_view field, double value);
std::string keywordAllowed(std::string_view field);
// INPUT 3040 for a value of the current entry that the caller refuses, with
// the range it shows; the run ends after the input phase.
void refuseSetting(double value, ValueRange range, int32_t& status);

// The range of a start, end or restart of a run in its time unit (seconds
// to years; calendar runs give dates): 400,000 days (3.456e10 s) either
// way in seconds, minutes, hours or days, where two times a day apart
// still stay two times of the run, about 100,000 years in years.
ValueRange runTimeRange(int32_t unit);

// Ranges of the run settings: what a model at either end computes soundly.
// An accuracy, a head change or an optimisation step: above 0 and what
// single precision holds.
inline constexpr ValueRange kPositiveSettingRange{kSingleSmallest, kSingleLargest};
// The accuracy of the levels (#epsv): 0 (the default accuracy) or above.
inline constexpr ValueRange kLevelAccuracyRange{0.0, kSingleLargest};
// The limits of the cells' kf (#kfmin, #kfmax), m/s: above 0, and at most
// 10,000 m/s, ten times the conductivity of a lake given as cells; beyond it
// the conductances of such cells next to an aquifer of 1e-4 m/s outgrow
// what the solution of the heads resolves, and the balance no longer closes.
inline constexpr ValueRange kConductivityLimitRange{kSingleSmallest, 1.0e4};
// The smallest effective porosity that a porosity from kf takes (#nemin).
inline constexpr ValueRange kSmallestPorosityRange{0.001, 0.5};
// The vertical anisotropy factor of the vertical contacts (#anisot).
inline constexpr ValueRange kAnisotropyRange{0.001, 1.0};

// Ranges of the transport and random-walk settings: what a model can mean.
inline constexpr ValueRange kDispersivityRange{0.0, 1.0e5};        // longitudinal dispersivity, m
// A retardation factor, 1 + bulk density x distribution coefficient /
// porosity: never below 1; a species that hardly moves takes a million and
// more.
inline constexpr ValueRange kRetardationRange{1.0, kSingleLargest};
inline constexpr ValueRange kDispersivityFactorRange{0.0, 100.0};  // transversal and vertical factors
inline constexpr ValueRange kDiffusionRange{0.0, 1.0e-2};          // diffusion coefficients, m2/s
inline constexpr ValueRange kDecayRange{0.0, 1.0e6};               // decay constants
inline constexpr ValueRange kLogDecayRange{-100.0, 100.0};         // their logarithms
inline constexpr ValueRange kParticleThousandsRange{0.0, 2.2e9};   // random-walk particles, thousands
// The mass of a particle (kg or mol); 0 lets the random walk's start compute it.
inline constexpr ValueRange kParticleMassRange{0.0, 1.0e30};
inline constexpr ValueRange kTransportStepRange{1.0, 3.2e9};       // largest transport and path-line step, s

// Run settings.
void advanc(int32_t& status);
void altHead(int32_t& status);
void altTb(int32_t& status);
void amgcl(int32_t& status);
void anisotropy(int32_t& status);
void arcegmo(int32_t& status);
void colout(int32_t& status);
void courant(int32_t& status);
void darcy(int32_t& status);
void dhMax(int32_t& status);
void dhOpt(int32_t& status);
void epsg(int32_t& status);
void epsgis(int32_t& status);
void epsm(int32_t& status);
void epsp(int32_t& status);
void epsst(int32_t& status);
void epsv(int32_t& status);
void grimex(int32_t& status);
void iterations(int32_t& status);
void kfMax(int32_t& status);
void kfMin(int32_t& status);
void shortRun(int32_t& status);
void lakeCoupling(int32_t& status);
void ldlt(int32_t& status);
void magnifierKind(int32_t& status);
void neMin(int32_t& status);
void noParameterCheck(int32_t& status);
void oldStatistics(int32_t& status);
void pbcg(int32_t& status);
void samg(int32_t& status);
void rlLan(int32_t& status);
void run(int32_t& status);
void sensitivity(int32_t& status);
void siwapro(int32_t& status);
void steady(int32_t& status);
void swxMax(int32_t& status);
void swxMin(int32_t& status);
void partialModel(int32_t& status);
void wasim(int32_t& status);
// Identification keyword of parameter kind 1 to 9.
void identification(int32_t kind, int32_t& status);

// Transport (subinp_transportsetup.cpp).
void migration(int32_t& status);          // "#migrat"
void diffusion(int32_t& status);          // "#diffus"
void decayConstants(int32_t& status);     // "#lambda"
void decayRelations(int32_t& status);     // "#lamc"
void isotherms(int32_t& status);          // "#isothe"
void monod(int32_t& status);              // "#monodk"
void dispersion(int32_t& status);         // "#disper"
void componentAccuracy(int32_t& status);  // "#epsc"
void randomWalk(int32_t& status);         // "#random"
void transportPorosity(int32_t& status);  // "#ntrans"
void tracer(int32_t& status);             // "#tracer"
void upwind(int32_t& status);             // "#upwind"
void migBo(int32_t& status);              // "#mig-bo"
void phreeqc(int32_t& status);            // "#phreeq"

// Times, dates and units.
void timeUnit(int32_t& status);
void begin(int32_t& status);
void end(int32_t& status);
void stopTime(int32_t& status);
void dtMax(int32_t& status);
void dtInitialMax(int32_t& status);
void dtPath(int32_t& status);
void dtTransport(int32_t& status);
void hydrographs(int32_t& status);
void periods(int32_t& status);
void flowUnit(int32_t& status);
void densityUnit(int32_t& status);
void restart(int32_t& status);
// The time lists "geoout" ("#zeit"), "geoprt" ("#print"), "geosav"
// ("#retten") and "geoisoc" ("#isochr", always a table).
void timeList(const char* arrayName, bool alwaysTable, int32_t& status);

}  // namespace HANDLERS
