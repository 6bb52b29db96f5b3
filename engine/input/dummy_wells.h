// The ignored observation wells.
#pragma once

#include "foundation/dictionary/hash_table_instruction.h"

// The ignored observation wells (internal name "dummy"): external name (16
// characters) to running number 1, 2, ... Made by the well reader when it
// finds any; the readings reader and the observation graph mask look names
// up in it, and the readings reader destroys it.
extern HASH_TABLE_INSTRUCTION::HASH_TABLE DUMMY_WELLS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetDummyWells();
