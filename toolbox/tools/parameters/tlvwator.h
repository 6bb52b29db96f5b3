// Tool Tlvwator: the river water levels of a results listing of the engine
// into the boundary values (field randwert) of the project's boundary
// time-series table <prefix>rabe.dbf, for every record of kind "a" (field
// hz) whose full boundary name (name, magnifier, is, jz, mg: the record's
// first 12 characters, or 13 with a 2-wide lupe) the listing holds.
//
// The listing: lines of 80 columns whose columns 7 to 80 form the working
// line. A line holding "hr in m  qr" or "hb in m  qb" begins a section, a
// line beginning with "HDD-" ends the listing; the data lines of the last
// section give the names (working columns 1 to 12, or 1 to 13 when column
// 13 is not blank) and the levels (columns 22 to 30, one implied decimal
// without a point). A main-grid magnifier "0" of a name is read as a blank.
// The table is updated through the safe replacement: after a failure it
// stays as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// file: the listing (blank: the user chooses one beginning with "w" in the
// project's folder result). The table <prefix>rabe.dbf is the project's,
// found where the engine reads it (findTable: the data folder, then the
// shared database folder); a table in neither is refused (TALVERON 315)
// and nothing is changed. The table is edited under its lock (tablelock.h)
// from its reading to its replacement: beside another edit of it, which is
// waited for or refused (DBOPEN 100), and never while an engine runs the
// project (DBOPEN 105). The report: "<count> records of <table> have been
// changed". status 0 after the run or a cancelled choice; 1 after a
// failure ("tlvwator"): a listing that cannot be read or a level that
// cannot be read (TALVERON 20, "waterrd"), a table that cannot be read,
// written (DBOPEN 11, 12: the file and the reason) or has no field hz or
// randwert (DBOPEN 60), a level that does not fit randwert (DBOPEN 10)
// ("strupdat"). A table whose name fields do not form the full boundary
// name is refused with a message, status 0.
void TLVWATOR(std::string_view file, int32_t& status);

}  // namespace TLV
