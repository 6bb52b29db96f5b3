/*
 * Holds one shared hash table, which the reset clears through DESTROY_HASH rather than by
 * assignment.
 */
#include "dummy_wells.h"

#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/base/subsystem.h"

HASH_TABLE_INSTRUCTION::HASH_TABLE DUMMY_WELLS;

void resetDummyWells() {
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(DUMMY_WELLS);
}

VELDRA_SUBSYSTEM(dummy_wells, resetDummyWells)
