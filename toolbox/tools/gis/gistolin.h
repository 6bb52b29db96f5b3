// The tool Gistolin: one GIS file (shapefile or its list, DXF drawing or
// its list, DGN drawing, bilevel TIFF, the system's own graphic file) into
// a line graphics file. The user picks the source (unless it is given),
// the output (for the kinds that have one) and the text or binary form;
// the converter of the source's kind (its extension, in any case) writes
// the file. Old layer files of the output name that the conversion did not
// write anew are deleted only after it succeeded, so that a failed or
// cancelled conversion leaves the old graphic whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// source: blank (the user converts one file after another until a source
// dialog is cancelled) or the file to convert. a, b: scratch arrays for
// the DGN, TIFF and graphic file converters. Status 0 also after a cancel;
// positive after a message ("gistolin" on the traceback).
void GISTOLIN(std::string& source, std::span<double> a, std::span<double> b, int32_t& status);

}  // namespace GIS
