// The plot file drivers: install() hands the drawing interface the
// routines of the ArcView (1), HP-GL/2 (3), EPS (4), DXF (6) and DGN (7)
// devices; resetPlotDevices() returns every device record to its start
// state (tests).
#pragma once

namespace PLOTDEV {

void install();
void resetPlotDevices();

}  // namespace PLOTDEV
