// The projection file (.prj) beside a shapefile, written alike by the
// engine's result shapefiles and the tool box's shapefile export, so that
// a GIS finds the same coordinate system in both: one line of the
// well-known text of the projection code (1 to 6: Gauss-Krueger zones 3
// and 4 on the Potsdam datum, zones 4 and 5 on the Rauenberg datum, UTM
// zones 32 and 33 on ETRS 1989), followed by a line feed.
#pragma once

#include <cstdint>
#include <string_view>

namespace GISMOD {

// The well-known text of a projection code (1 to 6) without its line end;
// empty for any other code.
std::string_view projectionText(int32_t code);

// Writes the projection file of the projection code as one line; for a
// code without a projection a file of that name is deleted instead. The
// file is replaced only by a complete one. A failure shows message 30 ("I/O
// error during write" with the file) of the catalog section, which each
// program names its own way (the engine's "OUTPUT", the tool box's
// "TALVERON"), with "writeprjfile" on the traceback and a positive status.
void WRITEPRJFILE(std::string_view file, int32_t code, std::string_view section, int32_t& status);

}  // namespace GISMOD
