// The names of a project's one-character parameter tables, as the engine
// looks them up: the one rule of every tool that names them (the tables'
// lookup in parafile.h, the grid's description and its new tables, the
// menus, sections, exports and couplings that name them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace PARAFILE {

// The names the one-character table of a magnifier code is looked for by,
// in the engine's order: the prefix, "par" and the code, for code "0" then
// the prefix and "para.dbf"; a prefix of fewer than four letters keeps
// "para" whole (hrspara0.dbf, else hrspara.dbf; hrspara1.dbf for code 1).
std::vector<std::string> oneCharacterNames(std::string_view prefix, char code);

}  // namespace PARAFILE
