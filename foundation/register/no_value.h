// The mark of a real that is not given.
#pragma once

// Boundary conditions, waters and wells: the shared records of the boundary
// readers (the named arrays "georbn", "georbg", "geoflu", "georst", ... hold
// the rest). Boundary number j is the position of a name in "georbn"; well w
// is boundary ns + w, water l boundary ns + nw + l. Reals that are not given
// hold kNoValue (below kNoValueLimit).
constexpr float kNoValue = -1e38f;
constexpr float kNoValueLimit = -5e37f;
