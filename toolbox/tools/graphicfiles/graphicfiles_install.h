// Registers the tools of the system's own graphic files with the tool
// list: Tlvspool (line graphics files between their text and binary forms).
#pragma once

namespace GRAPHICFILES {

void install();

}  // namespace GRAPHICFILES
