// The label and legend files of a graphic and the label block switch.
//
// Label file (".lab"): 21 lines, each read as its first 72 characters and
// cleaned (the first carriage return and the first end-of-file character
// blanked, tabs expanded to the next multiple of 8 columns). Every line
// shows at most 40 characters (markup "[", "]", "{" and "}" not counted);
// lines 1, 5, 14, 17, 19 and 21 are border lines beginning with "+", all
// others text lines beginning with a style letter of "nkifb". Lines after
// the 21st are not read; a missing line is blank and breaks its rule. A
// file that breaks a rule shows GRAPHIK 80 with its first bad line and a
// 16-character reason, and is dropped ("isolab" deleted) without a failure
// status.
//
// Legend file (".leg"): its first 250 lines at most, each read as its first
// 72 characters and cleaned the same way; read in two passes (count, then
// read) so that "isoleg" gets its exact size. An empty file gives no legend.
//
// Both go into the named character arrays "isolab" (21 x 72) and "isoleg"
// (n x 72) of the graphic block. Nothing here writes a file; a file that
// cannot be asked for, opened, read or closed shows GRAPHIK 20 with its name
// and gives status 1 after the caller's name on the traceback.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// The name of the layer file of a kind: the graphic's name with its last
// three characters replaced.
std::string layerFile(std::string_view graphic, std::string_view kind);

// The visible width of a label line and the number of lines read.
inline constexpr int32_t kLabelLines = 21;
inline constexpr int32_t kLabelWidth = 40;
inline constexpr int32_t kLegendLines = 250;

// Whether the file exists (a regular file). A failure to ask shows GRAPHIK
// 20 with the name and sets status 1 (no traceback entry).
bool labelFileExists(const std::string& file, int32_t& status);

// The first broken rule of the 21 label lines (cleaned, 72 characters):
// 0 when all hold, else the line number (1..21) and reason 1 line length,
// 2 a border line without "+", 3 a text line without a style letter.
int32_t labelFileViolation(const std::string (&lines)[kLabelLines], int32_t& reason);

// Reads the label file (which exists) into "isolab" and checks it; true
// when the label is present afterwards. A broken rule shows GRAPHIK 80 and
// deletes "isolab" (false, status 0). I/O and array failures: status 1 and
// routine on the traceback.
bool readLabelFile(const std::string& file, std::string_view routine, int32_t& status);

// Reads the legend file (which exists) into "isoleg"; true when it holds
// lines. Failures as readLabelFile.
bool readLegendFile(const std::string& file, std::string_view routine, int32_t& status);

// Switches the label block on with the size (the side reserve 0.6 of it,
// both corners unset) or off (size and reserve 0).
void setLabelBlock(bool on, int32_t size);

// The quiet reader of the files beside a graphic (the graphic's name with
// its last three characters replaced by "lab" and "leg"): an existing
// "isolab" counts as present and is neither read nor checked, an existing
// "isoleg" stays; otherwise the files beside the graphic are read when they
// exist. The label block is switched on with size 1 when the label is
// present or "isoleg" existed before the call (a legend read here does not
// switch it on by itself), otherwise off. Failures leave the label block
// as it was, "isolap" on the traceback.
void ISOLAP(std::string_view graphic, int32_t& status);

}  // namespace TLV
