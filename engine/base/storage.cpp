/*
 * Reports a failed storage request, then ends the program or hands back a status.
 */
#include "storage.h"

#include <cerrno>
#include <cstring>

#include "caterror.h"
#include "console.h"

void stopWithoutStorage() {
    // ENOMEM is named outright because a length_error sets no errno.
    CONSOLE::writeLine(std::strerror(ENOMEM));
    CONSOLE::stopProgram(1);
}

void storageRefused(std::string_view routine, int32_t& status) {
    ERRORLOGMOD::OUTMESS(std::strerror(ENOMEM));
    if (!routine.empty()) CATERR(routine);
    status = ENOMEM;
}
