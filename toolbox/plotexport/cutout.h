// The project's cut-out file "clipsave.dat" (folder save of geoout), which
// the parameter maps, the saved-result maps and the contour maps share.
//
// It holds four lines: "*   xmin    xmax", the x minimum and maximum,
// "*   ymin    ymax", the y minimum and maximum, always in metres, whatever
// unit a map is drawn in (a map in centimetres converts on reading and
// writing). The numbers are written free-format with three decimals, so
// that coordinates of eight and more digits keep their places, and read
// back as numbers at full precision (any spacing, a decimal comma, a third
// token ignored, a carriage return at the end of a line); an older file of
// integers in fields of eight reads the same way, its numbers of eight
// digits, which touch, by the fields.
//
// An older binary cut-out file "clipsave" (the same folder, no extension)
// is a work-area file of the named array "limits": four reals (or four
// doubles), xmin, xmax, ymin, ymax, in metres, as the measured-data maps
// that write it draw. The maps read it only when "clipsave.dat" is
// missing (the parameter, saved-result and contour maps alike), into
// their own unit, and never write it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace PLOTEXPORT {

// The path of the project's cut-out file; false with a positive status
// after FILENAME's message.
bool cutOutPath(std::string& path, int32_t& status);
// Reads lines 2 and 4 into limits; false with message 20 of the section
// (the file's name its value) when the file cannot be read or has fewer
// than four lines (then saying how many it has, below the message). A line
// of exactly two fields of eight holding whole numbers is read by its
// fields (numbers of eight digits touch there). A line whose numbers do
// not read leaves limits as they were (true), or, strict, is a read
// failure as well.
// quiet: a failure sets status 1 without its message.
bool readCutOut(const std::string& path, std::array<double, 4>& limits, int32_t& status,
                std::string_view section = "TALVERON", bool strict = false, bool quiet = false);
// Writes the file complete beside its place and renames it there (its
// folder made where missing); false with message 30 of the section when
// it cannot.
bool writeCutOut(const std::string& path, const std::array<double, 4>& limits, int32_t& status,
                 std::string_view section = "TALVERON");

// The named array limits holds the window of the map that wrote it last,
// in that map's unit. A map that writes it notes the window and its unit
// here; a map that reads it takes it into its own unit: the values noted
// in the other unit are converted, any others are taken as they are.
void noteLimits(const std::array<double, 4>& limits, bool centimetres);
// Writes a map's window into the named array limits (defined where it is
// missing) and notes it in the map's unit: every map that writes the array
// goes through here. False with the work area's message and status.
bool writeLimits(const std::array<double, 4>& limits, bool centimetres, int32_t& status);
// inMetres: the limits are in metres (read from a cut-out file), converted
// for a map in centimetres whatever the note says.
std::array<double, 4> limitsInUnit(const std::array<double, 4>& limits, bool centimetres, bool inMetres = false);
// The plan units of a metre of a map drawn before, by its window (the
// frame a graphic file read back begins with), as the project knows it:
// 100 for the window last noted in centimetres, or for 100 times the
// project's cut-out file (which keeps metres) when the window is not the
// cut-out itself; else 1 (also when the file cannot be read: nothing is
// said).
int32_t planUnitsOfWindow(const std::array<double, 4>& window);
// Forgets the note (a new program run).
void resetLimitsNote();

// The path of the older binary cut-out file beside the cut-out file.
std::string oldCutOutPath(const std::string& cutOutPath);
// Reads the older binary cut-out file into limits, in the map's unit (a
// map in centimetres multiplies its metres by 100), and deletes the array
// it defined (an array "limits" the file replaced is gone with it). False,
// positive status, after message 25 of the section (the file's name its
// value) when the file holds no array header, the work area's message when
// it cannot be read, or message 20 of the section when it holds no array
// of four reals or doubles; the file stays as it is.
bool readOldCutOut(const std::string& path, bool centimetres, std::array<double, 4>& limits, int32_t& status,
                   std::string_view section = "TALVERON");

// The cut-out a map starts from: the limits of the cut-out file at path
// when there is one (metres, taken into the map's unit), else those of the
// older binary file beside it (into the map's unit as well), else limits as
// they were. from tells which file gave them; None too when the cut-out
// file's numbers do not read and strict is not set (readCutOut). False,
// positive status, after message 20 of the section naming a file whose
// existence cannot be asked, or after the reader's message.
enum class CutOutFrom { None, CutOutFile, OldFile };
bool readAnyCutOut(const std::string& path, bool centimetres, std::array<double, 4>& limits, CutOutFrom& from,
                   int32_t& status, std::string_view section = "TALVERON", bool strict = false);

}  // namespace PLOTEXPORT
