// The contour map tool, tool 3 of the tool list: GEOISOL shows contour maps
// of the saved results of an engine run. Each pass asks for the isoline
// type, lets the user pick one saved result file of the save folder
// ("<geosav>/save/"), loads it with the structure files of the run and the
// companion files of the same output time into named arrays, sets the map
// extent and the model dimensions (ISODIM, ISOMAX), offers the fields that
// can be shown and hands each chosen field, alone or minus a second field,
// to the contour pipeline ISOIPR; sections go to the cross-section view
// (a service of toolServices()). Passes repeat until the user cancels the
// isoline type question or the file selector, or chooses Exit.
//
// Saved result files. A file holds one named array of one output time; its
// bare name is a two-character kind prefix and the time label ("h_" heads,
// "r" and a component character partial densities, "q" volume flows). A
// label of a run with calendar time has the form yyyymm.dd. The companions
// of a file have its path with another prefix in place of the first two
// characters of the bare name ("fv", "pt", "to", "bo", "h_", "is", "pe",
// "pm", "vx", "vy", "vz", "wa", "wt"); the per-time topology of a running
// extreme (an array whose name holds "hm" or "hq") is "to" followed by the
// whole bare name. The fixed structure files of the run lie in the same
// folder: magnify, divindst, fvindex, perturbation, topology, bottom,
// terrain, isosave, pegstamm.
//
// Field label. From the bare name (32 characters, blank-padded) a label of
// 20 characters names the field's array (kept in the memory store under
// the label's storeName: the label itself while it has 8 characters or
// fewer, else a name of its own) and is entry 1
// of the field list:
//   1. characters 9 and 10 blank: characters 1 to 8;
//   2. else characters 3 to 6 lower than "2000" as text: characters 1, 2,
//      5 to 8, 10 and 11 (a date before 2000 becomes prefix + yymmdd);
//   3. else the array read holds "hm" or "hq" in its name (the second file
//      of a difference: "hm"): the trimmed bare name;
//   4. else the bare name cut to 20 characters.
// In case 4 characters 10 and 11 (the day) are the pipeline's two-character
// tag; blank otherwise.
//
// Field list of isoline type 1 (piezometric heads): the label, then the
// surfaces "GW - surface" (the label with character 2 "o"), "MGWL-bottom"
// ("zu"), "MGWL-surface" ("zo"), and when a bottom file was loaded
// "GWL -bottom" ("zs"), when a terrain file was loaded "Surface" ("pavgel")
// and "min(h,surface)" (the label with character 2 "e"); German texts
// "GW -Oberfläche", "MGWL-Unterkante", "MGWL-Oberkante", "GWL-Sohle",
// "Erdoberfläche", "min(h,Erdoberfl)". The limited head "min(h,surface)"
// cannot be subtracted: choosing it as second field shows "Differenzbildung
// mit min(h,Erdoberfläche) ist nicht möglich" (in every language) and the
// first field is shown alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isoipr.h"

namespace GEOISOL {

// The isoline types of the first question.
enum IsolineType : int32_t {
    kHeads = 1,
    kHeadDifferences = 2,
    kDensities = 3,
    kHeadSections = 4,
    kDensitySections = 5,
    kVolumeFlows = 6,
};

// What the tool keeps from pass to pass and for the program run, and what
// it shares with the contour pipeline.
struct ToolState {
    // Kept inside one tool run: the extent of an earlier pass is still
    // valid (cleared at tool start and when a "limits" array existed at
    // the start of a pass), and what the last pass of types 1, 3, 4 and 5
    // loaded: a bottom file, a terrain file, the observation-well master.
    bool extentKnown = false;
    bool bottomLoaded = false;
    bool terrainLoaded = false;
    bool wellMaster = false;
    // The row count of the loaded topology (0 at the start of each pass;
    // the number of stored path-line times of the pass, which the pipeline
    // reads, is ISOLINE_STATE.pathTimeCount).
    int32_t topologyRows = 0;
    // The gauge layers are drawn (set at tool start).
    bool gaugeLayers = false;
    // The project's time unit (code 1 s ... 6 calendar date, its letter)
    // and the start of the simulated period: asked once per program run.
    bool timeUnitKnown = false;
    int32_t timeUnit = 0;
    std::string timeLetter;
    double startTime = 0.0;
    // In a run with dates the date of its model time 0 (seconds on the day
    // count of GEODAD), 0 when the table names none: asked with the unit.
    double referenceDate = 0.0;
    // The contour pipeline the field loop calls (ISOIPR; tests put a
    // recorder here).
    decltype(&ISOIPR) pipeline = ISOIPR;
};
extern ToolState TOOLSTATE;
void resetToolState();

// The label of a bare name (see above) and the pipeline's tag.
struct FieldLabel {
    std::string label;  // 20 characters
    std::string tag;    // 2 characters
};
// arrayName: the name of the array that the file holds; secondFile: the
// second file of a head difference (only "hm" counts in rule 3).
FieldLabel fieldLabel(std::string_view bareName, std::string_view arrayName, bool secondFile);

// The path of a companion of the chosen file: folder, prefix, characters
// 3 on of the bare name (trimmed).
std::string companionPath(std::string_view folder, std::string_view bareName, std::string_view prefix);

// The field list of a pass: the label (entry 1, and entry 2 the second
// label of a difference), and for isoline type 1 the surface entries in
// the language (1 English).
std::vector<std::string> fieldList(int32_t type, std::string_view label, std::string_view secondLabel,
                                   bool bottomLoaded, bool terrainLoaded, int32_t language);

// The field names of a choice of the field dialog: first from v (1 to the
// list count), second from c (0 none). Isoline type 1 maps the positions
// onto the subjects; other types take the list entries. refused is set
// when c names the limited head, which cannot be subtracted (second is
// then blank).
struct FieldChoice {
    std::string first;   // 72 characters
    // 10 characters (the whole label of a run in time units, however long),
    // blank for a single field
    std::string second;
    bool refused = false;
};
FieldChoice fieldChoice(int32_t type, std::span<const std::string> list, int32_t v, int32_t c,
                        bool bottomLoaded);

// The tool: work1 and work2 hold n 8-byte words each (the launcher passes
// its tool work arrays of 1,500,000 words), handed on to the pipeline, the
// section view and the title picture. status 0 after a regular end (a
// cancel or the Exit command), positive after a failure with "geoisol" on
// the traceback:
//   TALVERON 10 with the missing kilobytes: the work area is too small for
//     the chunks of the tool or of a pass;
//   TALVERON 20 with the path: an existence query fails, the required
//     topology is missing or not of 12 (or 14) reals per element, a saved
//     file cannot be read, the observation-well master cannot be rebuilt;
//   GEOISOL 90 with the path: a partial density's head, or a field, whose
//     length is not the topology's;
//   GEOISOL 100: a topology without rows;
//   GEOISOL 162: the element neighbour table does not fit the topology;
//   TALVERON 130: the file selector cannot be shown;
//   the own message of a failing service (path check, structure readers,
//     ISOMAX, ISOIPR, the section view, the work area).
void GEOISOL(std::span<double> work1, std::span<double> work2, int32_t n, int32_t& status);

// One map of a map series (the series driver, tlvisol.h), with the
// loading of the tool and nothing asked: the saved result name (its bare
// name in the save folder, ending with the separator) with its structure
// and companion files of the same time, and for a difference map the
// reference result with its topology, handed to the contour pipeline,
// which takes its layers, levels and output files from the series row
// (ISOLINE_STATE.seriesRow) and the save state of the series. Failures as
// for GEOISOL, "geoisol" on the traceback.
// The save folder of the run: the catalogue's geosav (a relative one from
// the project folder), "save" and the separator. False after FILENAME's
// message.
bool resultSaveFolder(std::string& folder, int32_t& status);
// After the window's "Project..." in a map: the title and legend lines
// appended to the graphic block of the slots, the project chosen
// (TLVPROJ), its title graphic shown (work1, work2 of n words, the two
// chunks), and the new project's save folder. False after a failure with
// its message.
bool changeProject(int32_t slots, std::span<double> work1, std::span<double> work2, int32_t n, std::span<double> chunk1,
                   std::span<double> chunk2, std::string& saveFolder, int32_t& status);
struct SeriesMap {
    std::string saveFolder;
    std::string name;           // 24 characters
    std::string referenceName;  // 12 characters, blank for a plain map
};
void GEOISOLSERIES(const SeriesMap& map, std::span<double> work1, std::span<double> work2, int32_t n,
                   int32_t& status);

}  // namespace GEOISOL
