// The display layer's start-up: fills the hooks through which the lower
// layers reach the display loops, the redraws and the editor.
#pragma once

namespace DISPLAY {

void install();

}  // namespace DISPLAY
