// The keyboard shortcuts of the graphics window: while the Layer menu is
// active, Ctrl+A switches all layers on, Ctrl+D all layers off and F5
// (without Ctrl or Shift) asks for a redraw fitted to the window, as the
// Layer menu's items do. Typed characters never reach the window.
#pragma once

#include <cstdint>

namespace SUBCLASS {

// Installs the key handler on the graphics window.
void SUBCLASSINIT();
// The key handler: true when it acted on the key.
bool subclasschild(int32_t key, int32_t modifiers);

}  // namespace SUBCLASS
