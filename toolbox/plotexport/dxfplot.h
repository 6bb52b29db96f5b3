// The DXF export of maps and sections (device 6) through the export frame,
// and its settings file dxf.cfg.
//
// dxf.cfg stands in the folder of the output file: comment lines begin
// with "*", seven value lines follow (scale, standard layer names, areas
// as closed polygons, letter height in mm, letter width factor, output
// coordinates, label contour lines; the last two may be missing), each
// value first on its line and a label behind it. A missing file is created
// with the defaults (its path shown with " saved"); it is rewritten,
// safely, only on "Save changes".
//
// The export writes one DXF file per layer (plan01.dxf, plan02.dxf, ...
// for the output plan.dxf) and the layer list plan.dxl that names the file
// of each layer (its own extension, so that it never replaces the joining
// list plan.inf of the HP-GL/2 joining tool). All of them are written under
// temporary names and put in place together when the plot is complete; only
// then are the files of an earlier export of the same name that this one
// did not write again (plan.dxf, the other layer files plan01.dxf to
// plan50.dxf, its layer list) removed. Cancel and failures leave the
// folder as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exportframe.h"

namespace PLOTEXPORT {

// The seven values of dxf.cfg.
struct DxfFileSettings {
    int32_t scale = 10000;
    bool standardLayerNames = true;
    bool closedPolygons = false;       // as the questions offer it
    bool configuredPolygons = false;   // as the file holds it
    float letterMm = 1.75f;
    float widthFactor = 0.85f;         // 0.5 to 1.5
    bool outputCoordinates = false;
    bool labelContours = false;
};

std::string dxfPath(std::string_view output);
void writeDxfDefaults(const std::string& path, int32_t& status);
void readDxf(const std::string& path, DxfFileSettings& settings, int32_t& status);
void writeDxf(const std::string& path, const DxfFileSettings& settings, int32_t& status);
std::string dxfText(const DxfFileSettings& settings);

// The layer list of an output file: its name with "dxl" for "dxf".
std::string dxfLayerList(std::string_view output);

const MapExportDevice& dxfDevice();

void DXFPLOT(const ExportBlock& block, float& exaggeration, int32_t& status);

}  // namespace PLOTEXPORT
