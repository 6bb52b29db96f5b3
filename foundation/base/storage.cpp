/*
 * Tunes the C library's allocator and reports failed requests with ENOMEM's text, then either
 * exits or returns a status.
 */
#include "storage.h"

#include <malloc.h>

#include <cerrno>
#include <cstring>

#include "caterror.h"
#include "console.h"

void keepFreedStorage() {
    mallopt(M_MMAP_MAX, 0);
    // -1 turns trimming off, whatever amount lies free at the heap's top.
    mallopt(M_TRIM_THRESHOLD, -1);
}

void stopWithoutStorage() {
    CONSOLE::writeLine(std::strerror(ENOMEM));
    CONSOLE::stopProgram(1);
}

void storageRefused(std::string_view routine, int32_t& status) {
    ERRORLOGMOD::OUTMESS(std::strerror(ENOMEM));
    if (!routine.empty()) CATERR(routine);
    status = ENOMEM;
}
