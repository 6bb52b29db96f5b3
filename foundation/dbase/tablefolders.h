// Where a model's table lies, for both programs: the one search through
// which the engine reads its input tables and every tool of the tool box
// finds the same tables.
//
// A model's tables lie in its data folder (the catalogue key "geodbs") or,
// when the data folder does not hold one, in the shared database folder
// that the "path(...)" item of the geodbs line names (tables that several
// models share, such as a magnifier's parameter table). A table whose name
// differs only in letter case is found as the dBase openers find it
// (TABLEPATH).
#pragma once

#include <string>
#include <string_view>

namespace DBASE {

// Where the table of the given file name lies: 'r' in the data folder, 'p'
// in the shared folder (blank: not searched), ' ' in neither, with path the
// table's path (the data folder's candidate when neither holds it). The
// folders may end with the path separator or not. An inquiry that fails
// for another reason than a missing file leaves error set (the system's
// error number), path the candidate it failed on and the result that
// candidate's folder.
char FINDTABLE(std::string_view dataFolder, std::string_view sharedFolder, std::string_view name, std::string& path,
               int& error);

// The folder and the file name joined by the path separator (none added
// when the folder ends with one or is blank).
std::string inFolder(std::string_view folder, std::string_view name);

}  // namespace DBASE
