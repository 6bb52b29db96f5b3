// Write faults and kills at chosen steps of writing files (write_faults.h):
// the C library's calls that write, put on disk, rename or remove a file,
// taken over in front of the C library (in a test program, or preloaded
// into a program under test), counted on the paths that hold a text, and
// failed (or ended by a signal) at the step asked for.
#include "write_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Settings {
    std::string path;       // only steps on paths holding this text count ("" none)
    long at = 0;            // the step that fails (1-based; 0: none)
    int error = ENOSPC;     // the error of a failed write
    int signal = 0;         // a signal raised at the step instead
    int log = -1;           // a descriptor the steps are listed on
};

// Never destroyed: the C library's own flushes at the program's end come
// through here after every static object is gone.
Settings& settings() {
    static Settings* const s = new Settings;
    return *s;
}

std::atomic<long> g_steps{0};
std::mutex& logMutex() {
    static std::mutex* const m = new std::mutex;
    return *m;
}
thread_local int g_inside = 0;

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The path of an open descriptor ("" when unknown).
std::string pathOf(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    static const auto readlinkNext = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    const ssize_t n = readlinkNext(link, target, sizeof target - 1);
    if (n <= 0) return {};
    target[n] = '\0';
    return target;
}

// Whether the path holds one of the texts ("|" between them).
bool onPathAskedFor(const std::string& texts, const std::string& path) {
    for (size_t from = 0; from <= texts.size();) {
        const size_t end = std::min(texts.find('|', from), texts.size());
        if (end > from && path.find(texts.substr(from, end - from)) != std::string::npos) return true;
        from = end + 1;
    }
    return false;
}

// A step of the kind on the path: counted when it is on a path asked for,
// listed, and true when it is the one to fail (after a signal asked for is
// raised, which may end the program).
bool step(const char* kind, const std::string& path) {
    Settings& s = settings();
    if (g_inside != 0 || s.path.empty() || !onPathAskedFor(s.path, path)) return false;
    const long n = ++g_steps;
    if (s.log >= 0) {
        const std::lock_guard<std::mutex> lock(logMutex());
        const std::string line = std::to_string(n) + "\t" + kind + "\t" + path + "\n";
        static const auto writeNext = real<ssize_t (*)(int, const void*, size_t)>("write");
        ++g_inside;
        const ssize_t written = writeNext(s.log, line.data(), line.size());
        static_cast<void>(written);
        --g_inside;
    }
    if (n != s.at) return false;
    if (s.signal != 0) {
        ++g_inside;
        std::raise(s.signal);
        --g_inside;
    }
    return s.signal == 0;
}

bool stepOn(const char* kind, int fd) {
    const Settings& s = settings();
    if (g_inside != 0 || s.path.empty() || fd < 0) return false;
    ++g_inside;
    const std::string path = pathOf(fd);
    --g_inside;
    return step(kind, path);
}

bool stepOn(const char* kind, std::FILE* f) {
    return f != nullptr && stepOn(kind, ::fileno(f));
}

std::string absolute(const char* path) {
    if (path == nullptr) return {};
    if (path[0] == '/') return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

__attribute__((constructor)) void readEnvironment() {
    const char* path = std::getenv("WRITE_FAULT_PATH");
    if (path == nullptr) return;
    const char* at = std::getenv("WRITE_FAULT_AT");
    const char* error = std::getenv("WRITE_FAULT_ERRNO");
    const char* signal = std::getenv("WRITE_FAULT_SIGNAL");
    const char* log = std::getenv("WRITE_FAULT_LOG");
    int fd = -1;
    if (log != nullptr) fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    WRITEFAULTS::arm(path, at != nullptr ? std::atol(at) : 0, error != nullptr ? std::atoi(error) : ENOSPC,
                     signal != nullptr ? std::atoi(signal) : 0, fd);
}

}  // namespace

namespace WRITEFAULTS {

void arm(const std::string& pathText, long at, int error, int signal, int logDescriptor) {
    Settings& s = settings();
    s.path = pathText;
    s.at = at;
    s.error = error;
    s.signal = signal;
    s.log = logDescriptor;
    g_steps = 0;
}

void disarm() {
    settings() = Settings{};
    g_steps = 0;
}

long steps() {
    return g_steps.load();
}

}  // namespace WRITEFAULTS

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (stepOn("write", fd)) {
        errno = settings().error;
        return -1;
    }
    return next(fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (stepOn("write", fd)) {
        errno = settings().error;
        return -1;
    }
    return next(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (stepOn("write", fd)) {
        errno = settings().error;
        return -1;
    }
    return next(fd, bytes, count, offset);
}

ssize_t writev(int fd, const struct iovec* pieces, int count) {
    static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (stepOn("write", fd)) {
        errno = settings().error;
        return -1;
    }
    return next(fd, pieces, count);
}

size_t fwrite(const void* bytes, size_t size, size_t count, std::FILE* f) {
    static const auto next = real<size_t (*)(const void*, size_t, size_t, std::FILE*)>("fwrite");
    if (size != 0 && count != 0 && stepOn("write", f)) {
        errno = settings().error;
        return 0;
    }
    return next(bytes, size, count, f);
}

int fputs(const char* text, std::FILE* f) {
    static const auto next = real<int (*)(const char*, std::FILE*)>("fputs");
    if (stepOn("write", f)) {
        errno = settings().error;
        return EOF;
    }
    return next(text, f);
}

int fflush(std::FILE* f) {
    static const auto next = real<int (*)(std::FILE*)>("fflush");
    if (stepOn("flush", f)) {
        errno = settings().error;
        return EOF;
    }
    return next(f);
}

int fclose(std::FILE* f) {
    static const auto next = real<int (*)(std::FILE*)>("fclose");
    const bool fail = stepOn("close", f);
    const int result = next(f);
    if (!fail) return result;
    errno = settings().error;
    return EOF;
}

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    if (stepOn("sync", fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    if (stepOn("sync", fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int rename(const char* from, const char* to) {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    if (step("rename", absolute(to))) {
        errno = settings().error;
        return -1;
    }
    return next(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (step("rename", absolute(to))) {
        errno = settings().error;
        return -1;
    }
    return next(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* file) {
    static const auto next = real<int (*)(const char*)>("unlink");
    if (step("unlink", absolute(file))) {
        errno = EIO;
        return -1;
    }
    return next(file);
}
}
