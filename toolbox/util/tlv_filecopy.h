// File copy, temporary layer files and file names in the tool box.
//
// The engine's GEOCOPS (geoutil.h) is the tool box's single-record copy of
// a file of known length; like every copy of the program it writes the
// copy under a temporary name beside the target and renames it over the
// target only when complete, so a failed copy leaves the target as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// Copies source to target byte for byte, replacing target. A source below
// 32,768 bytes goes through the single-record copy GEOCOPS (a failure puts
// "geocops" and "geocopy" on the traceback), a larger one through the
// engine's GEOCOPY ("geocopy"). Failures show TALVERON 20 with the source's
// name (it cannot be read: missing, not a plain file) or TALVERON 30 with
// the target's (it cannot be written, or is the source itself); ierr 0 or
// 1.
void GEOCOPY(std::string_view source, std::string_view target, int32_t& ierr);
// The root path of the tool box (INSTALL.rootFolder) from a file the user
// chose: the path up to the first separator that follows "talveron" (lower
// case, anywhere in the path) and the folder after it, so that
// /talveron/proj1/result/x.dbf gives /talveron/proj1/; without such a
// separator the root path stays as it was. A path without "talveron" shows
// TALVERON 60 and puts "geopfad" on the traceback; ierr 0 or 1.
void GEOPFAD(std::string_view path, int32_t& ierr);

}  // namespace TLV

namespace GEOUTILS {

// Removes the temporary layer files of a graphic from the project's folder
// geotmp: the files of the stem ("iso", or the given name without trailing
// blanks) with the extensions .top, .arr, .lin, .bln, .res, .wlk, .peg,
// .pof, .lab, .leg, .edt, .edm and .bls, those of .top, .lin and .peg only
// when asked for. Files that do not exist are no failure. A failure of the
// folder's lookup (FILENAME's message), or a file that cannot be deleted
// (GRAPHIK 20 with its name), puts "isotmpdl" on the traceback; ierr 0 or
// 1. Files deleted before a failure stay deleted.
void ISOTMPDL_ISO(bool top, bool lin, bool peg, int32_t& ierr);
void ISOTMPDL_FNAME(std::string_view name, bool top, bool lin, bool peg, int32_t& ierr);
// A layer name made fit for a file name: out is the layer's text up to its
// last non-blank character with each of / \ . ; , ~ " ' and the character
// of code 26 replaced by "_", blank-padded to out's length (the trimmed
// layer's length when out is empty) and cut there.
void GEOFNAME(std::string_view layer, std::string& out);

}  // namespace GEOUTILS
