// The rows of the hydrograph results tables of both programs: the engine's
// "boundary.txt" (fixed columns, decimal commas) and the tool box's
// semicolon tables of tool Duriruzu read the same series (head, volume
// flow, partial densities of the transport components per output time)
// and turn them into the same numbers; only the layout of a line and what a
// missing value shows differ, and those stay with each writer.
//
// A value at or below -5e37 is missing. The shown values of a row:
//   head     the stored head (the writer subtracts its height offset);
//   flow     0 when the stored flow is below 1e-9 in magnitude, else the
//            stored flow times the volume-flow factor;
//   mass k   density d (0 when below 1e-20) x stored flow x mass-flow
//            factor, 0 when below 1e-20 in magnitude;
//   rho k    density factor x d;
//   pH       -log10 of the last component's density (1e-7, pH 7, when it
//            is below 1e-20), when the last component is the hydrogen ion
//            of a run coupled to the geochemistry program.
// A row whose head or flow is missing is not present: its values are all 0
// and the writer decides what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Turns every "." of the line from column first (1-based) up to its trimmed
// length into "," when the decimal-comma setting is on (the engine's
// "boundary.txt" always has it on); length: that trimmed length, in every
// case. Columns before first (an object name, a date) keep their points.
void POITOCOM(std::string& line, int32_t first, int32_t& length);

namespace HYDROTABLE {

// The decimal-comma setting of the program: on in the engine; the table
// tool of the tool box sets it once per run from the user's choice, and it
// keeps its value after the tool ends (other tools read it too).
bool& decimalComma();

constexpr float kMissing = -5.0e37f;
constexpr int32_t kMostComponents = 15;

// The columns of a table: components with a mass-flow and a density column
// (at most 15), whether a pH column follows, and the factors.
struct ResultColumns {
    int32_t pairs = 0;
    bool ph = false;
    double flowFactor = 1.0, massFactor = 1.0, densityFactor = 1.0;
};

struct ResultRow {
    bool present = false;
    double head = 0.0, flow = 0.0, pH = 0.0;
    std::array<double, kMostComponents> mass{}, density{};
};

// The row of one output time: head and flow as stored, densities the
// stored densities of the components 1 to components of this time (the
// last one the hydrogen ion when columns.ph).
ResultRow resultRow(float head, float flow, std::span<const float> densities, const ResultColumns& columns);

// The two characters of component k in a column title: "_1" to "_9", then
// "10" to "15".
std::string componentNumber(int32_t k);

// The number forms of the tables, right-aligned in width characters (a
// value too wide for them takes the room it needs):
// fixedForm      fixed-point with the decimals; with 0 decimals the nearest
//                whole number ending with the point ("365.");
// scientificForm one digit before the point (0 for zero), the decimals, E,
//                the exponent's sign and two digits (" 1.23450E+04");
// exponentForm   a zero before the point, then the decimals ("0.12345E+03").
std::string fixedForm(double value, int32_t width, int32_t decimals);
std::string scientificForm(double value, int32_t width, int32_t decimals);
std::string exponentForm(double value, int32_t width, int32_t decimals);

}  // namespace HYDROTABLE
