// Residual pit lakes on contour maps: the lake configuration files
// ("seen.cfg" by model layer, "seen_isoth.cfg" by aquifer), the lakes that
// take part in a contour job with their outline files kept current, the
// lakes and pits in the contour grid and their layer, the reconstruction
// of a lake's outline from its surveyed bed, the aquifer-extent lines, and
// the shared database folder where the per-lake files are also sought.
//
// Files of a lake (each named after the lake, its name without trailing
// blanks, and an extension):
//   isoline/<name>.bln  pit rim lines (a line graphics file; a point element
//                       is the label position, every other element a rim
//                       polygon whose value is the rim's elevation); in the
//                       output folder or beside the shared database;
//   isoline/<name>.blh  lake outline at a water level (a line graphics file
//                       whose first element carries the level), output
//                       folder only;
//   result/<name>.tri   lake-bed triangulation (text: a header of counts,
//                       one line per triangle of three record numbers);
//   database/<name>.dbf lake-bed points (dBase: x, y, z, optional zexp, com,
//                       del, art).
//
// Every routine reports a failure by a positive status after its catalog
// message (section GEOISOL), with its lower-case name on the traceback.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/contours/contour_data.h"
#include "linegraphics.h"

namespace PITLAKES {
constexpr int32_t kLakes = 250;   // rows of the lake table
constexpr int32_t kColumns = 99;  // layers or aquifers of the lake table
constexpr int32_t kIgnored = 4;   // the handling value of a lake left out
}  // namespace PITLAKES

// The lake-level table of a job: for lake i (1 .. lakes) and model layer d
// (1 .. layers) the lake's name (4 characters) and its level in that layer
// (a huge magnitude where it has none), as ISOREST fills it.
struct LakeLevels {
    std::vector<LakeLevel> table;
    int32_t lakes = 0, layers = 0;

    const LakeLevel& at(int32_t lake, int32_t layer) const;
    // The lake's name from its layer-1 entry (4 characters).
    std::string name(int32_t lake) const;
};

// One lake of the pit lake list of a job.
struct PitLake {
    std::string name = "    ";  // 4 characters
    float level = -1e38f;       // contour level (a multiple of 0.1 m)
    float active = 0.0f;        // 1 when the lake takes part in the job
};

// The pit lake state of the run.
struct PitLakeState {
    // The lake table: the handling of lake i in column c (layer or present
    // aquifer): 1 integrated with outline and rim lines, 2 its water area
    // integrated, 3 its water area shown, 4 ignored (0 a missing value of
    // "seen_isoth.cfg").
    std::vector<int32_t> itype = std::vector<int32_t>(PITLAKES::kLakes * PITLAKES::kColumns, PITLAKES::kIgnored);
    // The lake name list of the last reading (file order, then the model's
    // lakes the file lacks).
    std::vector<std::string> names;
    // Present aquifers counted by the last reading of "seen_isoth.cfg"
    // (lowered to the entries of its ISOTH line).
    int32_t presentCount = 0;
    // The lines about lakes missing from a file are shown once per run.
    bool seenMissingShown = false, isothMissingShown = false;
    // The job's lake levels and its pit lake list.
    LakeLevels levels;
    int32_t pitCount = 0;
    std::vector<PitLake> pits;
    // The shared database folder once looked up (ISOFALTER).
    std::optional<std::string> sharedFolder;

    int32_t& type(int32_t lake, int32_t column);
    int32_t type(int32_t lake, int32_t column) const;
};
extern PitLakeState PIT_LAKES;
void resetPitLakes();

// ===========================================================================
// Lake configuration files.

// Writes the default "seen.cfg" (records by model layer: 1 where the lake
// has a level, 3 above its deepest such layer, 4 below; in ascending order
// of the names) to file. GEOISOL 20 on a failed write ("isorebrd").
void SEENCFG_CR(const LakeLevels& levels, std::string_view file, int32_t& status);
// Writes the default "seen_isoth.cfg" for the present aquifers (3 for
// every lake and aquifer).
void SEENCFG_ISOTH_CR(const LakeLevels& levels, std::span<const int32_t> present, std::string_view file,
                      int32_t& status);
// Reads "seen.cfg" into the lake table, ordered as the lake-level table.
// A missing file leaves every lake at 4. GEOISOL 20 for an unreadable line
// or value, 160 for a record with fewer values than layers
// ("seencfg_rd").
void SEENCFG_RD(std::string_view file, const LakeLevels& levels, int32_t& status);
// Reads "seen_isoth.cfg"; columns are the present aquifers, whose count
// (PIT_LAKES.presentCount) is lowered to the entries of the ISOTH line.
// GEOISOL 170 for a record before the ISOTH line.
void SEENCFG_ISOTH_RD(std::string_view file, const LakeLevels& levels, std::span<const int32_t> present,
                      int32_t& status);

// ===========================================================================
// Shared database folder.

// The folder above the shared database of the project (from the path()
// item of "geodbs"), ending with the separator; blank when there is none.
// Looked up once per run; a failure of FILENAME is returned and tried again
// by the next call ("isofalte").
void ISOFALTER(std::string& folder, int32_t& status);

// ===========================================================================
// Lakes of a contour job.

// Reads the lake configuration of the job (writing the default first when
// neither the output folder nor the shared one holds it), chooses the lakes
// that take part (handling below 4, a level, a rim line within 500 m of the
// window) into the pit lake list and brings their outline files up to date
// for their contour levels. layer 0: the selected layers decide.
void ISOREBRD(const ContourJobData& job, int32_t layer, const LakeLevels& levels, std::span<double> x,
              std::span<double> y, int32_t& status);

// Rebuilds the outline of lake name at the water level from its lake-bed
// points and triangulation (extension ".tr" + c) into "isoline/<name>.blh"
// of the output folder; rim lines of the pit lift the bed points nearest to
// them above the water. nmax: capacity of bed points, ntri: the triangle
// count of the triangulation's header, nrim: capacity of the rim list,
// tol: linking distance (|dx| + |dy|). done is false when a kept line did
// not close within tol (the caller may try a larger tol).
void ISORECON(std::string_view name, char c, int32_t nmax, int32_t ntri, int32_t nrim, float level, double tol,
              bool& done, int32_t& status);

// Thins the polyline x, y of n points to about one spacing apart into xw,
// yw (capacity nw) and back into x, y; nw returns the new count (n when
// nothing changed). The walk of ISOSPOOL.
void ISOSPUL(std::span<double> x, std::span<double> y, int32_t n, std::span<double> xw, std::span<double> yw,
             int32_t& nw, double spacing, int32_t& status);

// The lakes and pits of the pit lake list in the contour grid: nodes of a
// lake's water take its level and code 99 + lake, nodes of a pit above the
// water are emptied (-1e38) with code -1 (when integrate); the rims and
// outlines with their labels go into the layer file res when it does not
// exist yet. layer 0: the selected layers decide.
void ISOREB(ContourJobData& job, int32_t layer, std::string_view res, bool integrate, std::span<double> x,
            std::span<double> y, int32_t& status);

// ===========================================================================
// Aquifer extent.

// The aquifer extent of the job: the topography layer (".top" sibling of
// bln, when shown), then either the background shading (".bls", colour 1
// or more) or the outline of the nodes with values and of the dry cells
// into bln.
void ISOBLN(ContourJobData& job, std::string_view bln, int32_t& status);
