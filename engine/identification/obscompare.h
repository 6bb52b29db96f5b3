// What the observation statistics and the older error listings share: the
// place of a well (layer index, cell name, boundary label), the pairing of
// a reading with the computed head of the run, the unit tables and the
// small text helpers of their listings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/register/messstellen_points.h"

namespace OBSCOMPARE {

// A measured or computed value is present when it is above this limit.
inline constexpr float kMissing = -5.0e37f;

// Flow units 1..5: texts of 6 characters, texts of 4, factors from m3/s.
inline constexpr std::array<std::string_view, 5> kFlowUnit6 = {"m3/s  ", "m3/min", "m3/h  ", "m3/d  ", "m3/a  "};
inline constexpr std::array<double, 5> kFlowFactor = {1.0, 60.0, 3600.0, 86400.0, 31557600.0};
// Density units 1..6 (the micro sign is the single byte 0xB5).
inline constexpr std::array<std::string_view, 6> kDensityUnit = {"kg/m3 ", "g/l   ", "mg/l  ",
                                                                 "\xB5g/l  ", "mmol/l", "mol/l "};
// The magnifier code characters of magnifiers 1..31.
inline constexpr std::string_view kMagnifierCodes = "123456789abcdefghijklmnopqrstuv";

// Index 1..5 of the run's flow unit (1 for any other value), its factor
// from m3/s and its texts.
int32_t flowUnit();
double flowFactor();
// Scale factor of the run's density unit: 1000 for mg/l, 1000000 for
// micrograms per litre, 1 for every other unit (the molar units are read
// unconverted, as the density tables' own factor leaves them).
double densityScale();
std::string densityUnitText();
// The component label of component c (1..15): "rho1" .. "rho9", "rhoa" .. "rhof".
std::string componentLabel(int32_t c);

// The layer index of a well of kind 0 from its position code: the layer,
// or for a magnifier the main-grid layer its sub-layer lies in.
int32_t layerIndex(int32_t code);

// The computed (value 1) or second (value 2) head of well w at output
// time i from the loaded hydrograph series; kNoValue beyond the times
// loaded or when nothing is loaded.
float headValue(int32_t w, int32_t value, int32_t i);
float dischargeValue(int32_t w, int32_t value, int32_t i);
float densityValue(int32_t w, int32_t value, int32_t c, int32_t i);
bool dischargesLoaded();
bool densitiesLoaded();

// Whether the saved value of output time `at` counts in a span from t0 to
// t1: a restart's hydrographs run on from the saved run's first record,
// but its statistics count from the restart time, its run's start, as its
// readings were kept at input from that time on.
bool countedTime(float at, float t0, float t1);

// The output time i (2..n) with whose interval a reading at time t of well
// w is paired: the first i at which t equals times(1) (i = 2) or lies in
// (times(i - 1), times(i)] and the computed heads it takes are present;
// 0 when none, when t lies outside [t0, t1] or n < 2. y receives the
// computed head interpolated linearly in time: a reading at an output time
// takes that time's head alone, one between two output times the heads of
// both ends.
int32_t pairReading(int32_t w, float t, std::span<const float> times, int32_t n, float t0, float t1, float& y);

// The printable 16-character name of finite volume g (GEONAME).
bool volumeName(int32_t g, std::string& name, int32_t& status);
// The 16-character boundary name of node b of "georbn" (blank-padded).
bool boundaryName(int32_t b, std::string& name, int32_t& status);
// Non-blank length of a text (trailing blanks not counted).
size_t trimmedLength(std::string_view text);
// The magnifier number of a boundary name's fourth character (0 blank).
int32_t boundaryMagnifier(char c);

// The cell name (16 characters) of a well and its cell texts (magnifier,
// column, row and layer, 3 characters each) for the magnifier-code width
// of the run: a well in a finite volume (grid point above 0) takes the
// volume's name, a well on a boundary node the cell of the node's name
// (blank when that name has 3 characters or fewer; the texts are then left
// as they were). False after a failed read.
bool wellCell(const MESSSTELLEN::T_PEGSTAMM& p, std::string& name, std::string& texts, int32_t& status);
// The boundary label of a well (16 characters): the volume's name, or the
// node's name with its magnifier character written as the run writes
// magnifiers.
bool boundaryLabel(const MESSSTELLEN::T_PEGSTAMM& p, std::string& label, int32_t& status);
// The run's magnifier-code width (0 undecided, 1 or 2).
int32_t codeWidth();

// A file of lines built in memory and put in place as a whole.
struct Listing {
    std::string text;
    void line(std::string_view l);  // the line without trailing blanks
    void raw(std::string_view l);   // the line as it is
};
// Writes the listing to the path (replacing it); false after the run
// time's message through OUTMESS.
bool writeListing(const std::string& path, const Listing& listing);

// Reads a numeric field as an edit descriptor reads it: Iw (blanks
// ignored, all blank 0) and Fw.d (without a point, d implied decimals).
// False when the field holds no number.
bool readIntegerField(std::string_view field, int32_t& value);
bool readRealField(std::string_view field, int32_t decimals, float& value);

// Right-aligns a text in w characters (a longer one keeps its first w).
std::string right(std::string_view text, size_t w);

// A point's x and y as the listings write them: each in w places with d
// decimals, as its table gave it (in double), growing where it needs more.
std::string placeColumns(const MESSSTELLEN::T_PEGSTAMM& p, int32_t w, int32_t d);

}  // namespace OBSCOMPARE
