// The HP-GL/2 export (device 3): maps and sections through the export
// frame (HPGPLOT), diagrams (HPGPLOD) and time graphs (HPGPLOG) through the
// diagram frame, and the settings file gl2.cfg of the map and section
// export.
//
// gl2.cfg stands in the folder of the output file: comment lines begin
// with "*", ten value lines follow in a fixed order (scale, letter height
// in mm, cutting frame width and height in mm, paper "A0".."A4", "Max",
// "Max1", rotate, plotter or printer, shading, raster resolution in dpi,
// number of plots), each value first on its line and a label behind it.
// A missing file is created with the defaults (and its path shown with
// " saved"); the file is rewritten, safely, only when the user ticks "Save
// changes" in the questions. The diagram and time-graph exports start from
// the device state that the last HP-GL/2 export left and use no file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exportframe.h"

namespace PLOTEXPORT {

// The ten values of gl2.cfg.
struct Gl2Settings {
    int32_t scale = 10000;
    float letterMm = 1.75f;
    int32_t cutWidth = 0, cutHeight = 0;
    int32_t paperFormat = 0;  // -1: no paper name recognised
    bool rotate = false;
    bool plotter = true;  // false: printer
    bool shading = true;
    float resolution = 144.0f;
    int32_t plots = 1;
};

// gl2.cfg in the folder of the output file (the current folder when the
// name has no separator).
std::string gl2Path(std::string_view output);
// The default file in the current language; status GRAPHIK 30 with the
// path on failure.
void writeGl2Defaults(const std::string& path, int32_t& status);
// Reads the ten values; GRAPHIK 20 with the path when the file cannot be
// read or ends before its tenth value line (the values read so far stay).
void readGl2(const std::string& path, Gl2Settings& settings, int32_t& status);
// Replaces the file with the values in the saved layout; GRAPHIK 30 with
// the path on failure (the old file then stays as it was).
void writeGl2(const std::string& path, const Gl2Settings& settings, int32_t& status);
// The text of the saved file (tests compare its layout).
std::string gl2Text(const Gl2Settings& settings);

const MapExportDevice& hpglDevice();

void HPGPLOT(const ExportBlock& block, float& exaggeration, int32_t& status);
void HPGPLOD(const ExportBlock& block, int32_t& status);
void HPGPLOG(const ExportBlock& block, int32_t& status);

}  // namespace PLOTEXPORT
