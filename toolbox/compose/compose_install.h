// The plot composition's services for the layers below it.
#pragma once

namespace COMPOSE {

// Fills the hooks of the drawing interface (grastate.h) that reach the
// page state: the label block corners and the page window's x range; and
// the launcher's title pass (talveron.h): the title graphic (ISOTITRP)
// shown by the display dispatcher (ISOGRAPH).
void install();

}  // namespace COMPOSE
