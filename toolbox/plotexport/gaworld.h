// The object-file export of diagrams (GAWORLD) and time graphs (GAWORLG):
// the drawing through the object-file device (device 5) into an object
// file (".tlo") that other plots replay as one object. The questions are
// the object-file questions (axis limits, object size and letter size);
// the diagram box of 40000 x 30000 drawing units (45000 x 30000 without
// label or legend lines) is placed inside the object by the object frame
// they work out. Cancel of any question ends the export with nothing
// written.
#pragma once

#include <cstdint>

#include "exportframe.h"

namespace PLOTEXPORT {

void GAWORLD(const ExportBlock& block, int32_t& status);
void GAWORLG(const ExportBlock& block, int32_t& status);

}  // namespace PLOTEXPORT
