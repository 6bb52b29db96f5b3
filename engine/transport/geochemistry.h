// The couplings of the transport with the geochemistry program PHREEQC.
//
// Table coupling ("#phreeq" with a table): the geochemistry table
// "result/phreeqc.dbf" in the output folder holds one row per finite volume
// that takes part in the chemistry. Its fields, in this order and at fixed
// characters of the record text (without the deletion byte):
//   1 index  6   volume number (negative: chemistry unchanged at the last
//                table pass)                              characters  1 -  6
//   2 x      7   centre x, whole metres                               7 - 13
//   3 y      7   centre y                                            14 - 20
//   4 lupe   1   magnifier code ("0" or blank: the global grid)      21
//   5 is     3   column                                              22 - 24
//   6 jz     3   row                                                 25 - 27
//   7 mgwl   2   layer                                               28 - 29
//   8 zu     6.1 bottom elevation                                    30 - 35
//   9 pe, 10 ph, then the C - 1 element components and the E minerals,
//   15 characters each: value column j (pe j = 1, pH j = 2, ...) at
//   characters 15 j + 21 to 15 j + 35.
// A row whose "com" field (6 characters or more) begins with "muster" is a
// template row that every reader skips. Element values are the transport
// concentrations times 1000 in the mass units (codes 1 to 4), equal in the
// molar ones; the last transport component carries 10^-pH.
//
// At the first interval TRAPHRD takes the initial state from the table; at
// the end of every transport step TRAPHRE writes the concentrations into
// it, lets PHREEQC react the rows that changed (PHREEQCD: input file
// "result/phreeqc.inp" from the project's template, the run, the selected
// output "result/phreeqNN.pun" read back into the table) and takes the
// results back into the transport state.
//
// File exchange ("#phreeq" given in its row): TRAPHRE writes
// "result/transport.out" and "result/phreeqc.info", runs the command file
// and reads "result/transport.in" back.
//
// PHREEQC and the command file are outside programs, started with an
// argument vector (never through a shell) and waited for: the command file
// "phreeqc" of the output folder when it exists, in the output folder;
// without it (table coupling only) the program "phreeqc" of the search path
// with the arguments "phreeqc.inp phreeqc.out phreeqc.dat", in the folder
// "result". A start that fails, a non-zero exit status or an answer file
// that is missing or cannot be read ends the run (TRANS 165, 180, 80, each
// naming the program or the file).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TRANSPORT {

// Characters of the fixed record layout.
constexpr int32_t kRowCellStart = 21;   // the cell text: lupe, is, jz, mgwl (9 characters)
constexpr int32_t kMaxValueColumns = 32;
// First character (1-based) of value column j in the record text.
constexpr int32_t valueColumnStart(int32_t j) {
    return 15 * j + 21;
}

// A field name as the element table and the template compare it: its first
// ten characters, lower case, every character other than a-z, 0-9 and
// blank made "_" (trailing blanks removed).
std::string chemistryName(std::string_view name);
// The molar mass (g/mol) of an element field name, 0 when the element table
// does not know it.
float molarMassOf(std::string_view name);

// The folder "result" of the output folder with a trailing separator, and
// the output folder without one.
bool resultFolder(std::string& folder, int32_t& status);
bool outputFolder(std::string& folder, int32_t& status);

// Shows the failure of section TRANS with the file (its first 64
// characters) and sets the status (4 where the message left it 0).
void fileMessage(int32_t number, std::string_view path, int32_t& status);

// Runs the coupling's outside program and waits for it (see above): the
// command file "phreeqc" in outputFolder, or, with direct, PHREEQC of the
// search path on the given input, output and database names in
// resultFolder. A program that cannot be started is TRANS 165 naming it; a
// non-zero exit status TRANS 180 with the status and the program.
void runPhreeqc(bool direct, int32_t& status);

// PHREEQC on the changed rows of the geochemistry table: the input file in
// batches of at most 999 solutions, a run per batch, the check of its log,
// and the read-back of the selected output into the table. volumes: the
// water volume of every volume (N).
void PHREEQCD(std::span<const double> volumes, int32_t& status);

// A number of PHREEQC's or the partner's answer; false for a field that is
// blank (a record cut short), holds the stars of a number too wide for it
// or is no number: the answer is damaged.
bool answerValue(std::string field, double& value);

// The names of the value fields of the open geochemistry table (lower
// case): field 9 on (pe, ph, the elements and the minerals), its comment
// field "com" left out.
std::vector<std::string> valueFieldNames();

// True when a row of the geochemistry table is a template row.
bool templateRow(std::string_view text);

// The table pass: writes the concentrations (N x C) of every row whose
// volume holds water (volumes: N) into the table and signs its index: the
// volume number for a row whose chemistry changed by more than the
// component's threshold (every wet row at the first pass of the run), minus
// it for the others. Returns the number of changed rows.
int32_t TRAPHRWT(std::span<const double> concentrations, std::span<const double> volumes, int32_t& status);
// The table coupling of one step: the table pass, PHREEQC on the changed
// rows and their values back into the concentrations and the minerals
// (N x E, empty without "tramin"), the change of mass booked as sources.
void phreeqcTableStep(std::span<double> concentrations, std::span<const double> volumes, std::span<float> minerals,
                      int32_t& status);

// What "transport.out" lists of every volume.
struct ExchangeArrays {
    std::span<const int32_t> active;  // traaus (logical words)
    std::span<const int32_t> divizu;
    std::span<const float> head, bottom, thickness, effectivePorosity, stagnantPorosity;
};
// Writes "transport.out": the heading and one line per active volume
// thicker than 0.011 m (volume number, magnifier, column, row, layer, the
// water-filling fraction and the concentrations). TRANS 90 when it cannot
// be written.
void writeTransportOut(std::span<const double> concentrations, std::span<const double> volumes,
                       const ExchangeArrays& a, const std::string& path, int32_t& status);
// Writes "phreeqc.info": "first: true" at the first exchange of the run,
// "first: false" afterwards, and the date of the current model time.
void writePhreeqcInfo(const std::string& path, int32_t& status);
// Reads "transport.in" back into the concentrations; the change of mass of
// every wet volume is booked as a source, a dry volume's concentrations
// become 0. A missing or unreadable file is TRANS 80 naming it, a
// volume number beyond the model TRANS 175.
void readTransportIn(std::span<double> concentrations, std::span<const double> volumes, const std::string& path,
                     int32_t& status);

}  // namespace TRANSPORT
