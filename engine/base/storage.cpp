#include "storage.h"

#include <cerrno>
#include <cstring>

#include "console.h"

void stopWithoutStorage() {
    CONSOLE::writeLine(std::strerror(ENOMEM));
    CONSOLE::stopProgram(1);
}
