// Helpers shared by the pit lake routines: the folders and files of a
// lake, and the keeping of its outline file current.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace PITLAKES {

// The output folder ("geoout") ending with the separator; false after a
// failure of FILENAME (owner added to the traceback).
bool outputFolder(std::string& folder, std::string_view owner, int32_t& status);
// The path of a lake's file: folder (ending with the separator), the
// subfolder, the separator, the name without trailing blanks and the
// extension.
std::string lakeFile(std::string_view folder, std::string_view subfolder, std::string_view name,
                     std::string_view extension);
// Whether the file exists; false (and exists false) when the question
// itself fails.
bool inquire(const std::string& path, bool& exists);
// GEOISOL 20 with the first 64 characters of the path, a positive status
// and owner on the traceback.
void readFailure(std::string_view path, std::string_view owner, int32_t& status);

// How a caller keeps an outline current (ISOREBRD and ISOREB differ).
struct OutlineRules {
    std::string_view owner;
    bool retry = false;              // again with 20 m and 50 m, then the line "Contour ... is incorrect"
    bool reportMissingTri = false;   // the information GEOISOL 640/641 naming the places looked at
    bool keepLevelless = true;       // an outline file without a level is kept (false: rebuilt)
    bool sayIncorrect = true;        // with retry: the line "Contour ... is incorrect" when all tries fail
    bool keepWithoutTriangulation = false;  // an outdated outline stays when nothing can rebuild it
};
// Brings the lake's outline file "isoline/<name>.blh" of the output folder
// up to date for the level: kept when its level lies within 0.1 (single
// precision), else deleted and rebuilt from the triangulation (output
// folder, else the shared folder) by ISORECON. A missing triangulation
// rebuilds nothing (and, with keepWithoutTriangulation, deletes nothing).
void keepOutlineCurrent(std::string_view name, float level, const OutlineRules& rules, int32_t& status);

}  // namespace PITLAKES
