// Names and folders of the saved run, shared by its writers: the save
// folder and the result folder of the project, the time label of an output
// time and the forms of the file names built from a kind prefix and it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SAVEDRUN {

// The folders of the saved run: the value of the logical name "geosav"
// (with a closing separator) followed by "save" and by "result", each with
// a closing separator. dummy is set when the value names "dummy" anywhere:
// the run then saves nothing, and the folders are empty.
struct Folders {
    bool dummy = false;
    std::string save, result;
};
// Resolves "geosav" and makes the two folders when they are missing; false
// after the message of a name that cannot be resolved.
bool folders(Folders& f, int32_t& status);

// The time label of a model time t (seconds; single precision as the run
// state holds it), 10 characters: in the time units 1 to 5 the nearest
// whole number of units (halves away from zero), left-adjusted; in calendar
// time the date as yyyymmdd followed by two blanks.
std::string timeLabel(float t);

// The file name of prefix p and label l, one form for every kind of the
// saved run (timeFileName): in the time units 1 to 5 p and the whole label
// (h_1234567, ve31536000), in calendar time p, the first six characters of
// l, a point and characters 7 and 8 (h_202103.15). Trailing blanks removed.
std::string fileName(std::string_view p, std::string_view l);
// The name of head-extreme period k (1-based) with prefix p: p, the time
// labels of the period's start and end joined by "_" (hmax_0_365,
// hmax_20210101_20211231).
std::string periodName(std::string_view p, int32_t k);

// Character of component k (1 to 15): "1" to "9", "a" to "f".
char componentCharacter(int32_t k);

}  // namespace SAVEDRUN

// The import-flow tables of the output time with label, for the n imports
// of "gngimpo", in the result folder; keeps the root mean square of the
// differences in the run state. False after a message.
namespace IMPORTFLOWS {
bool write(int32_t n, const std::string& resultFolder, const std::string& label, int32_t& status);
}
