// Hydrograph names and legends in the tool box.
//
// The renaming table gangline.txt in the folder gangline below the project's
// output folder (geoout) gives hydrograph names their legend, short name and
// annotation texts. Its lines are read as 72 characters: columns 1-12 the
// hydrograph name (the key, stored in lower case; a "0" in column 4 before
// further characters in columns 5-12 becomes a blank), 13-20 the short name,
// 21-44 the legend, 45-68 the annotation; a line beginning with "*" is a
// remark and a blank line is skipped. The first 2500 entries are kept, in
// the named arrays namgng, txtleg and txtanl of the work area.
//
// The engine's routines serve where they do the same (geoutil.h): the
// table is the engine's legend table (GEOTRANS), the flag of a hydrograph
// value in the lowest bit of its bit pattern is read and set by GEORFLAG
// (the rest: the pattern with the bit of value 2 cleared) and GEOWFLAG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// The legend, short name and annotation of the hydrograph name, read from
// the table on the first call after GEOTRANS_RESET; a name the table does
// not hold (compared as it is, so only a name in lower case is found) is its
// own legend, with short name and annotation blank. ierr 0; 1 after a
// reported failure: FILENAME's, or DEDADUR 20 with the table's name when it
// cannot be read, or the work area's; "geotrans" on the traceback.
void GEOTRANS(std::string_view name, std::string& legend, std::string& shortName, std::string& annotation,
              int32_t& ierr);
// Makes the next GEOTRANS read the table again (the program's entry calls
// it after each tool, when the work area's store has been closed).
void GEOTRANS_RESET();
// The display name (13 characters) of a stored boundary or well name, whose
// character 4 carries the magnifier as the character of code 32 + number:
// mode 0 the name; for a name of at most 4 characters (trailing blanks
// aside) its first 3; otherwise mode 1 the name with character 4 replaced,
// in name itself, by its code letter (" 123456789abcdefghijklmnopqrstuv" for
// codes 32 to 63), mode 2 characters 1-3, the magnifier number in columns
// 4-5 (blank when not positive) and characters 5-12.
std::string GEORBNAME(std::string& name, int32_t mode);

}  // namespace TLV
