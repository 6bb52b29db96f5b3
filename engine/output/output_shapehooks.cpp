#include "output_shapehooks.h"

#include <cerrno>
#include <cstring>

namespace SHAPEHOOKS {
namespace {

SAHooks g_default;
SAHooks g_hooks;
bool g_ready = false;
bool g_failed = false;
std::string g_reason;

void note(int error, const char* message = nullptr) {
    if (g_failed) return;
    g_failed = true;
    if (error != 0) {
        g_reason = std::strerror(error);
    } else if (message != nullptr) {
        g_reason = message;
    } else {
        g_reason = std::strerror(EIO);
    }
}

SAOffset writeHook(void* p, SAOffset size, SAOffset count, SAFile file) {
    // After the first failure nothing more is written: the files are given
    // up anyway.
    if (g_failed) return 0;
    errno = 0;
    const SAOffset written = g_default.FWrite(p, size, count, file);
    if (written < count) note(errno != 0 ? errno : ENOSPC);
    return written;
}

SAOffset seekHook(SAFile file, SAOffset offset, int whence) {
    errno = 0;
    const SAOffset result = g_default.FSeek(file, offset, whence);
    if (result != 0) note(errno);
    return result;
}

int flushHook(SAFile file) {
    errno = 0;
    const int result = g_default.FFlush(file);
    if (result != 0) note(errno);
    return result;
}

int closeHook(SAFile file) {
    errno = 0;
    const int result = g_default.FClose(file);
    if (result != 0) note(errno);
    return result;
}

// shapelib's messages (a failed record, an unreadable file) tell the same
// failure again, once per record: the first is kept for a failure that
// gave no error number, the console stays free.
void errorHook(const char* message) {
    note(0, message);
}

}  // namespace

SAHooks* begin() {
    if (!g_ready) {
        SASetupDefaultHooks(&g_default);
        g_hooks = g_default;
        g_hooks.FWrite = writeHook;
        g_hooks.FSeek = seekHook;
        g_hooks.FFlush = flushHook;
        g_hooks.FClose = closeHook;
        g_hooks.Error = errorHook;
        g_ready = true;
    }
    g_failed = false;
    g_reason.clear();
    return &g_hooks;
}

bool failed() {
    return g_failed;
}

std::string reason() {
    return g_reason;
}

}  // namespace SHAPEHOOKS
