// Helpers shared by the files of the result output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/modelbuild/subbld_work.h"

namespace OUTPUTWORK {

using SUBBLDWORK::chunk;
using SUBBLDWORK::enoughSpace;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

// Shows message number of the section with the last 64 characters of the
// path (trailing blanks removed) as its one value, or with its first 64
// characters (blank-padded) when the message asks for the beginning.
enum class PathEnd { Last, First };
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status,
                 PathEnd end = PathEnd::Last);

// OUTPUT 35: the file (its last 64 characters) that cannot be written and
// the reason; status positive.
void cannotWrite(std::string_view path, std::string_view reason, int32_t& status);

// OUTPUT 37: a value that the field of a result table cannot take, which
// fails the table: a text longer than its field, or a number that a table
// which does not widen its fields cannot hold (a writer that follows the one
// rule of numberfit.h writes any finite number). The message names the
// table (its last 64 characters), the field, the record (1-based), the value
// as the table was given it, and the field's width and decimals; status
// positive. The table is not put in place. A value that is no number (NaN,
// infinite) is said to be none instead (OUTPUT 38, without the width).
void valueDoesNotFit(std::string_view path, std::string_view field, int32_t row, std::string_view value,
                     int32_t width, int32_t decimals, int32_t& status);

// The result files put in place at the output time under way (their
// paths), and the folder of the output time they go in: when a result of
// the output time cannot be written, the files in that folder that this
// run did not write go, so that the folder never holds the earlier run's
// files beside this run's as if they were this run's.
void beginResultFolder(const std::string& folder);
void notePlacedResult(const std::string& path);
// Removes (in a group with the output time's other files) every file of
// the output time's folder that this run has not put there, or whose
// placing failed (failed, the targets that did not go in place), says so
// (OUTPUT 36) and ends the folder; nothing when no folder is under way.
// beginResultFolder with an empty folder ends it without a removal.
void clearEarlierResults(const std::vector<std::string>& failed = {});

// Message number of section OUTPUT with a path: its last 64 characters
// (last) or its first 64.
void pathNote(int32_t number, std::string_view path, bool last, int32_t& status);

// OUTPUT 30, "I/O-error during write:", for a file of a listing that
// cannot be written, with the reason the system gave for the error number
// (a full disk: "No space left on device") on the line below, as a
// table's failure says it (FILEFAILURE::show); status positive.
void writeFailure(std::string_view path, int error, int32_t& status);

// OUTPUT 120: the hydrographs of the graphs and listings asked for cannot
// be had. When the run's hydrograph files are missing, a second message
// says so with the file: OUTPUT 3455 for a model without boundary
// conditions, whose run keeps none, else 3456. (A work area too small for
// them has said so already, INPUT 10.)
void hydrographsNotLoaded(int32_t& status);

// Writes lines to a text file on a unit; a failed write shows OUTPUT 30
// with the first (or with lastCharacters the last) 64 characters of the
// path, and a positive status stops the writing.
class Lines {
  public:
    Lines(int32_t unit, std::string_view path, int32_t& status, bool lastCharacters = false)
        : unit_(unit), path_(path), status_(status), last_(lastCharacters) {}
    void operator()(const std::string& text);
    bool stopped() const { return stopped_; }
    // Whether some write failed (also when its message left status 0).
    bool failed() const { return failed_; }

  private:
    int32_t unit_;
    std::string_view path_;
    int32_t& status_;
    bool last_;
    bool stopped_ = false;
    bool failed_ = false;
};

using SUBBLDWORK::deleteIfThere;

// The path of the folder "result" of the output folder ("geoout"), without
// a closing separator.
bool resultFolder(std::string& folder, int32_t& status);

// The project prefix of table names: the first four characters of the
// project code, lower case, without trailing blanks.
std::string projectPrefix();

// Vertical contact of finite volume v (1-based) with the volumes above
// and below it: "up" when the top of v reaches above the bottom of one of
// its z+ neighbours less 0.01 m, "down" when the top of one of its z-
// neighbours reaches above its bottom less 0.01 m; 2 both, 1 up only, -1
// down only, 0 neither.
int32_t contactCode(int32_t v, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                    std::span<const float> divz, std::span<const float> divdz);

// Mantissa and exponent of a value written in scientific notation with one
// decimal, or the decimals given (0.00025: 2.5 and -4; 0: 0.0 and 0; 12: 1.2
// and 1; 0.00001234 with three decimals: 1.234 and -5).
void mantissaExponent(double value, double& mantissa, int32_t& exponent, int32_t decimals = 1);

// The mantissa and exponent of a value for a pair of fields, the
// mantissa's of width places at its decimals and the exponent's of
// exponentWidth places: the value in scientific notation at those decimals
// (2.5e-4 with one decimal: 2.5 and -4) where that holds its single
// precision value; else, where it comes closer, its first digits as a whole
// number as wide as the mantissa's field with the exponent lowered to match
// (3.75e-9 in three places: 375 and -11, where 3.8 and -9 are 1.3 % off),
// as far as the exponent's field holds it. places: the decimals to write
// the mantissa with, 0 for the whole number.
void fieldMantissa(double value, int32_t width, int32_t decimals, int32_t exponentWidth, double& mantissa,
                   int32_t& exponent, int32_t& places);

// The factor that turns a concentration of the unit code (1 kg/m3, 2 g/l,
// 3 mg/l, 4 micrograms/l, 5 mmol/l, 6 mol/l) into its output unit.
double concentrationFactor(int32_t unit);

// The pH that a result table shows of the last component of a PHREEQC
// coupling, which holds the hydrogen-ion value: -log10 of it, 0 where there
// is none.
double shownPH(double hydrogenIons);

}  // namespace OUTPUTWORK
