/*
 * Keeps the one model section; a reset leaves the input unrestricted.
 */
#include "model_section.h"

#include "foundation/base/subsystem.h"

ModelSection MODEL_SECTION;

void resetModelSection() {
    MODEL_SECTION = ModelSection{};
}

VELDRA_SUBSYSTEM(model_section, resetModelSection)
