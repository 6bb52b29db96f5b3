#include "runlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace RUNLOCK {
namespace {

int g_fd = -1;
std::string g_path;
bool g_atExit = false;

// Whole-file write lock on the open file; false with errno when it cannot
// be taken.
bool lockFile(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// The process that holds the lock of the open file: the operating system's
// answer, else the number the holder wrote into the file (0 when none).
int64_t holderOf(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) return probe.l_pid;
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    return std::strtoll(text, nullptr, 10);
}

// The same file at both ends: the open file is still the one of the path
// (its holder before may have removed it after the open).
bool stillThere(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

Outcome acquire(const std::string& folder, int64_t& holder, std::string& path) {
    release();
    holder = 0;
    path = folder.empty() ? std::string(kFileName) : folder + (folder.back() == '/' ? "" : "/") + kFileName;
    // A few tries: each one that loses a race with a holder that removed its
    // file at its end starts anew on the new file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never through a link (its target would be truncated and get the
        // process number) and never blocking on a named pipe.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) {
            const int error = errno;
            // A link or a folder of the name: no lock can be taken, and
            // going on without one would let a second run in.
            if (error == ELOOP || error == EISDIR) return Outcome::NotAFile;
            struct stat named {};
            if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return Outcome::NotAFile;
            // A folder that takes no file: the check of the output folders
            // tells the user.
            return Outcome::Unlocked;
        }
        // A file of more than one name (a hard link) is shared with another
        // place: writing the process number into it would change that
        // file as a symbolic link's target would be changed.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1) {
            ::close(fd);
            return Outcome::NotAFile;
        }
        if (!lockFile(fd)) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES) {
                holder = holderOf(fd);
                ::close(fd);
                return Outcome::Held;
            }
            ::close(fd);
            return Outcome::Unlocked;
        }
        if (!stillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        // A file left by a run that was killed is taken over: its lock ended
        // with its process.
        const std::string text = std::to_string(static_cast<long long>(::getpid())) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) {
            // The lock holds without the number: the holder is then named by
            // the operating system alone.
        }
        g_fd = fd;
        g_path = path;
        if (!g_atExit) {
            // A run that ends through the program's stop (a fatal message)
            // gives the lock up on its way out as well.
            std::atexit(release);
            g_atExit = true;
        }
        return Outcome::Taken;
    }
    return Outcome::Unlocked;
}

void release() {
    if (g_fd < 0) return;
    // Removed while still locked: a run that opened the file meanwhile finds
    // it gone and starts on a new one.
    ::unlink(g_path.c_str());
    ::close(g_fd);
    g_fd = -1;
    g_path.clear();
}

bool held() {
    return g_fd >= 0;
}

}  // namespace RUNLOCK
