// The plot export: install() makes the EPS, HP-GL/2 and DXF exports of
// maps and sections and the EPS, HP-GL/2 and object-file exports of
// diagrams and time graphs the save-as routines' exports
// (graphicsServices().mapExport and diagramExport).
#pragma once

namespace PLOTEXPORT {
void install();
}  // namespace PLOTEXPORT
