/*
 * Defines both masks and registers one reset that empties them together.
 */
#include "output_masks.h"

#include "foundation/base/subsystem.h"

ResultMask RESULT_MASK;
SaveMask SAVE_MASK;

void resetOutputMasks() {
    RESULT_MASK = ResultMask{};
    SAVE_MASK = SaveMask{};
}

VELDRA_SUBSYSTEM(output_masks, resetOutputMasks)
