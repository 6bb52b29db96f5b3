// The variant comparison tool Tlcompar: the saved run of the open project
// (run 1) against the saved run of a comparison project (run 2) that lies
// beside it in the installation folder.
//
// Menu mode (the tool chosen from the list): the comparison project is
// chosen once, then as often as wanted one of "Piezometric heads",
// "Partial densities", "Volume flows", "Velocities" (a saved field of run 1
// and the file of the same name of run 2 compared cell by cell, TLCOMPUP),
// "Hydrographs" (both runs' hydrographs in one graph, TLCOMGNG) or
// "Isolines" (contour maps of both runs or of their difference, TLCOMISO).
// Command-line mode ("Tlcompar" followed by the paths of two saved heads
// files, run 1's first): the two head fields are compared once, the table
// written and nothing asked.
//
// Run 2's files are found by path operations: the project folder of a
// file is the nearest folder above it that holds a catalogue filname (or,
// failing that, the folder above its folder "save"), and its name is the
// project's code; run 2's file of a field of run 1 lies at the same place
// below run 2's project folder as run 1's file below its own.
//
// Field arrays. A saved file F of run 1 is held under the array name of
// its time label (menu mode, SAVEDMAPS::timeLabel: h_202007.01 gives
// h_20200701, h_199512.31 gives h_951231, h_365 stays) or, in command-line
// mode, under F without the point of a date label (h_20200701); run 2's
// array carries "c" as its second character. A field whose length is not
// the topology's element count is refused with a box ("Error: Topology
// and field have different length", "Error: Topology and comparison field
// have different length") and ends the tool with status 0; the heads that
// a density comparison needs are checked the same way (GEOISOL 90 with the
// path, a failure).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace COMPARE {

// The array name of a saved file in command-line mode: the name without
// the point of a date label (h_202007.01 gives h_20200701); a name
// without one stays as it is.
std::string commandLineName(std::string_view fileName);
// A name with its second character replaced by "c".
std::string comparisonName(std::string_view name);

// The project folder (ending with its separator) and code of a saved
// file (a relative path from the current folder): the nearest folder above
// it that holds a catalogue, else the folder above its save folder. False,
// with GEOISOL 320 and the path, when the path names none.
bool projectOfFile(std::string_view path, std::string& folder, std::string& code, int32_t& status);
// Run 2's file of run 1's file: the same place below run 2's project
// folder (beside run 1's, named by code2) as run 1's file below run 1's
// project folder (the current project's). False, with GEOISOL 330 and
// the path, for a file that lies outside run 1's project folder.
bool comparisonPath(std::string_view path1, std::string_view code2, std::string& path2, int32_t& status);

// The tool. argument1, argument2: the command line's two paths (both
// blank in menu mode); buffer1, buffer2: the tool list's work arrays,
// handed on to the contour maps. status 0 after a regular end (also a
// cancel or a refused field), positive after a failure with "tlcompar" on
// the traceback.
void TLCOMPAR(std::string_view argument1, std::string_view argument2, std::span<double> buffer1,
              std::span<double> buffer2, int32_t& status);

// The hydrographs of both runs: run 1's hydrograph files read (INPGANG)
// and the two-run hydrograph menu shown with run 2's ("<run 2's save
// folder>gangline.inf"), code2 naming its curves. status 0, or positive
// with "tlcomgng" on the traceback.
void TLCOMGNG(std::string_view code2, int32_t& status);

}  // namespace COMPARE
