// What the GIS converters share: file names formed from others, messages
// that name a file, the file selector with its refusal, the start folder of
// the tools' file choices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// English texts (language switch 1), German ones otherwise.
bool english();
// The name with its last three characters replaced (trailing blanks
// dropped first): "map.shp" with "dbf" gives "map.dbf".
std::string replaceLast3(std::string_view name, std::string_view with);
// The part after the last path separator (the whole name without one).
std::string afterSeparator(std::string_view name);
// Shows the catalog message whose value is the file's name (64
// characters); status at least 1.
void nameMessage(std::string_view section, int32_t number, std::string_view name, int32_t& status);
// The file selector (open or save): 0 a file was chosen (full holds it,
// folder its path), -1 cancelled, 130 the selector could not be shown,
// after TALVERON 130 with status 1, or in save mode the chosen file lies
// outside the project, after FILNAM 50 (TLV::outputInProject).
int32_t selectFile(bool save, std::string& folder, std::string name, std::span<const std::string> extensions,
                   std::string& full, int32_t& status);
// The file selector of the line tools in open mode: the project's isoline
// folder, the types "lin", "arr", "bln", "bls", "peg", "res", "top", "wlk"
// and "*"; the result as selectFile gives it, full the chosen file.
int32_t selectLineGraphic(std::string& full, int32_t& status);
// The name followed by " saved" (German " gespeichert").
std::string savedText(std::string_view name);
// Whether a plain file of the name exists.
bool fileExists(std::string_view name);
// Whether an output may be written: there is none of its name yet, or the
// user agreed to replace it (a yes/no question naming it).
bool mayReplace(std::string_view output);

// A file named by a line of a list file (a DXF list ".inf", a shapefile
// list ".ins") whose conversion is written beside it: the name joined to
// the folder it is read against (folder; an absolute name as it is) must
// stay in the folder by the rule both programs share (PATHINFOLDER), so
// that no list writes outside it. True with path the joined name; false
// after FILNAM 50 (the name and the folder) and TLVTOOLS 600 (the line of
// the list and the list's name), status positive.
bool listedNameStays(std::string_view folder, std::string_view name, std::string_view list, int32_t line,
                     std::string& path, int32_t& status);

// The folder the tools' file selectors start in: the current project's
// folder (TLV::projectFolderFor), followed by the subfolder (none when
// blank) and the separator.
std::string toolFolder(std::string_view subfolder);

}  // namespace GIS
