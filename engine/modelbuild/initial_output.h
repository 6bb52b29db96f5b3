// Whether the output of the initial state is under way.
#pragma once

// Set while the initial state is written at the end of the build phase; the
// run phase clears it.
extern bool INITIAL_OUTPUT;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetInitialOutput();
