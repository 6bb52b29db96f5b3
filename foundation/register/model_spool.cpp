/*
 * Keeps the one model spool, with its codeForm undecided after a reset.
 */
#include "model_spool.h"

#include "foundation/base/subsystem.h"

ModelSpool MODEL_SPOOL;

void resetModelSpool() {
    MODEL_SPOOL = ModelSpool{};
}

VELDRA_SUBSYSTEM(model_spool, resetModelSpool)
