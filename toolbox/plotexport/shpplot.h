// The shapefile export of maps and sections (device 1, the ArcView text
// device) through the export frame, and the conversion of the device's
// text files into shapefiles.
//
// The map is drawn through the ArcView text device into per-layer text
// files in the temporary folder (the output name and ".arc"); the
// conversion then turns each layer's point, area and line file into a
// Point, Polygon or PolyLine shapefile with its attribute table (shapelib
// for the .shp, .shx and .dbf), a projection file when the project's EPSG
// code is one of the six known projections, and one line of the
// conversion listing (the output's name with "shl" for "shp", so that it
// never replaces the import list ".ins" of the shapefile import). Every
// record holds one part, record k is the k-th object of its text file,
// polygon rings are clockwise. The header of every .shp and .shx of one
// export holds the same box, the one around everything the device drew;
// a value missing from an attribute table (a Z without value, a field the
// object leaves empty) is blank, which shapelib and GDAL read as null. Every file is written under a temporary
// name and put in place when it is complete; only then are the shapefiles
// of an earlier export of the name that this one did not write again
// removed. The text files are removed once converted.
//
// Names (base: the output file without ".shp"; NN the layer's number):
//   classic   base NN "g.shp" (areas), base NN "l.shp" (lines), no points
//   extended  base "_" layer "_g.shp", "_l.shp", "_p.shp" (points)
// with the layer's name made fit for file names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exportframe.h"

namespace SHAPE {

// What the export needs of the tool families above it.
struct ShapeExportServices {
    // The project's EPSG code (0 without one); status positive after a
    // message (the parameter tools' control table, CONTRLFILE::GETEPSG).
    void (*projectEpsg)(int32_t& code, int32_t& status) = nullptr;
};
ShapeExportServices& shapeExportServices();

// The projection number (1 to 6) of an EPSG code, 0 for any other.
int32_t projectionOfEpsg(int32_t epsg);

// A ring clockwise: reversed when its signed area is positive (counter-
// clockwise), otherwise as it is; its points are neither closed nor
// duplicated.
void clockwise(std::vector<double>& x, std::vector<double>& y);

// Converts the text files of the ArcView device's layers into shapefiles
// beside the output file (see above). A failure sets the device status to
// 4 with "arcspool" on the traceback, after its message.
void ARCSPOOL(std::string_view output, std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status);

const PLOTEXPORT::MapExportDevice& shapeDevice();

void ARCPLOT(const PLOTEXPORT::ExportBlock& block, float& exaggeration, int32_t& status);

}  // namespace SHAPE
