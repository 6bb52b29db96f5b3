// Tool Geosaver: maps of a saved run's results. The user picks a kind
// (heads, head differences, partial densities, volume flows, velocities),
// one saved file of the save folder (geosav), and a field of it (for heads
// also the layer bottoms and tops, the ground level and the smaller of head
// and ground level cell by cell, each optionally minus a second); each
// field is shown by GEOSAV (geosav.h), until the kind menu or the file
// choice is cancelled or the window's menu asks for the end.
//
// The extent (GEOMAX) is the cells' edges; the grid lines come from the
// project's grid description (griddesc.h), or, for a project without a
// parameter table, evenly from the cells' extent. The cut-out the user
// picks is kept in the named array limits and, free-format, in
// "clipsave.dat" in the folder save of geoout: line 2 xmin xmax, line 4
// ymin ymax, both read back at full precision.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace SAVEDMAPS {

// The tool on the graphic block's point buffers (their capacity).
void GEOSAVER(std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status);

// The extent of the loaded topology: the largest grid number, column, row
// and layer, and the map's window (the cut-out picked, or remembered).
void GEOMAX(int32_t& grids, int32_t& columns, int32_t& rows, int32_t& layers, double& xmin, double& xmax,
            double& ymin, double& ymax, int32_t& status);

// The remembered cut-out path (reset with the choices).
std::string& lastCutOutPath();

void install();

}  // namespace SAVEDMAPS
