// Tool Tlvrwalk: the random-walk particles of a run as the engine saved
// them at one output time (the array file "wa" and the time label in the
// save folder) into the measured-points table rwalk.dbf beside that file,
// one record per particle at its saved position.
//
// The saved array holds d1 values per particle: the cell code, x, y, the
// particle's value (the engine saves z there) and, with five values, the
// number of the volume in which the particle was created, an integer held
// in the four bytes of the fifth value. That number names the particle's
// entry in the run's index list "rwaindex" of the same folder (line 1 the
// entry count in columns 1 to 8, then one line per entry with its name in
// columns 11 to 20; entry i is the i-th of these lines, read as lines
// ending with LF or CRLF, a short one padded with blanks), which goes into
// PNAME; a missing list leaves PNAME blank. An entry outside 1 to the count
// leaves its PNAME blank, and TLVTOOLS 810 (811 for one) says after the
// table how many, the first such particle and its entry.
//
// A file of path lines (three dimensions: per particle and time mark, the
// fifth value the particle's start, walk_layout.h) gives each particle at
// the mark of its own start, its start position, with its elevation as the
// value (none for a particle without one) and no index entry.
//
// The table (dBase III): X and Y (11.3, wider when a coordinate needs it),
// Z (7.3), ZEXP (3), PNAME (16), SYM (2, 10), COL (1, 2), DEL (1). A value
// with -99.999 <= v <= 999.999 goes into Z with a blank ZEXP, any other in
// exponent form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/util/tlv_dbase.h"

namespace TLV {

// The tool. file: the saved particle file (blank: the file selector with
// the names beginning with "wa" in the project's save folder); the written
// table's path on return. status 0 after the table or a Cancel, 1 after a
// message ("tlvrwalk"): the store's for a file that is no array file,
// TLVTOOLS 20 for a name without "wa" or an unreadable index list, 812 for
// a list whose columns 1 to 8 of line 1 are blank.
void TLVRWALK(std::string& file, int32_t& status);
// Reads the t names of the open index list (its first line read already:
// the lines that follow) and writes the table of the d2 particles of d1
// values each; entries holds each particle's entry, or is empty when the
// particles name none. status 0, or 1 after TLVTOOLS 20 (the list), 30 or
// the table layer's message ("tlvrwalu").
void TLVRWALU(std::istream& list, std::string_view listName, std::span<const double> particles,
              std::span<const int32_t> entries, int32_t d1, int32_t d2, int32_t t, std::string_view table,
              int32_t& status);
// The values of one particle's record; a value of -5e37 or less (no
// elevation) leaves Z and ZEXP blank.
RecordValues particleValues(double x, double y, double v, std::string_view name);

}  // namespace TLV
