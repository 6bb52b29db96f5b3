// Registers the GIS converters with the tool list: Gistolin (GIS files
// into line graphics files) and Tlvtodbf (the vertices of a line graphics
// file into a points table).
#pragma once

namespace GIS {

void install();

}  // namespace GIS
