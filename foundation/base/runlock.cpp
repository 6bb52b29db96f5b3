#include "runlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace RUNLOCK {
namespace {

// The engine's lock.
int g_fd = -1;
std::string g_path;
bool g_atExit = false;

// The tool box's shared locks and how many edits hold them.
struct Shared {
    int fd = -1;
    std::string path;
    bool writable = false;
};
std::vector<Shared> g_shared;
int32_t g_shares = 0;

// A whole-file record lock of the given type on the open file; false with
// errno when it cannot be taken.
bool lockFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// The lock that stands in the way of one of the given type: its type
// (F_UNLCK when none is found) and process, else the number the engine
// wrote into the file (0 when none).
short holderOf(int fd, short type, int64_t& holder) {
    struct flock probe {};
    probe.l_type = type;
    probe.l_whence = SEEK_SET;
    holder = 0;
    short found = F_UNLCK;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        found = probe.l_type;
        if (probe.l_pid > 0) holder = probe.l_pid;
    }
    if (holder == 0 && found != F_RDLCK) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0) holder = std::strtoll(text, nullptr, 10);
    }
    return found;
}

// The same file at both ends: the open file is still the one of the path
// (its holder before may have removed it after the open).
bool stillThere(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

std::string lockPath(const std::string& folder) {
    return folder.empty() ? std::string(kFileName) : folder + (folder.back() == '/' ? "" : "/") + kFileName;
}

// Opens the lock file for a lock: never through a link (its target would
// be truncated and get the process number) and never blocking on a named
// pipe. -1 with the outcome when it cannot be a lock file.
int openLockFile(const std::string& path, bool create, int flags, Outcome& refused) {
    const int fd = ::open(path.c_str(), flags | (create ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int error = errno;
        refused = Outcome::Unlocked;
        // A link or a folder of the name: no lock can be taken, and going
        // on without one would let a second run in.
        if (error == ELOOP || error == EISDIR) refused = Outcome::NotAFile;
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) refused = Outcome::NotAFile;
        return -1;
    }
    struct stat opened {};
    // A file of more than one name (a hard link) is shared with another
    // place: writing the process number into it would change that file as
    // a symbolic link's target would be changed.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1) {
        ::close(fd);
        refused = Outcome::NotAFile;
        return -1;
    }
    return fd;
}

}  // namespace

Outcome acquire(const std::string& folder, int64_t& holder, std::string& path) {
    release();
    holder = 0;
    path = lockPath(folder);
    // A few tries: each one that loses a race with a holder that removed its
    // file at its end starts anew on the new file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Outcome refused = Outcome::Unlocked;
        // A folder that takes no file gives Unlocked: the check of the
        // output folders tells the user.
        const int fd = openLockFile(path, true, O_RDWR, refused);
        if (fd < 0) return refused;
        if (!lockFile(fd, F_WRLCK)) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES) {
                const short type = holderOf(fd, F_WRLCK, holder);
                ::close(fd);
                return type == F_RDLCK ? Outcome::Edited : Outcome::Held;
            }
            ::close(fd);
            return Outcome::Unlocked;
        }
        if (!stillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        // A file left by a program that was killed is taken over: its lock
        // ended with its process.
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
    // Removed while still locked: a program that opened the file meanwhile
    // finds it gone and starts on a new one.
    // (The file the name gives may be another program's already, where the
    // program's removals at its end went first.)
    if (stillThere(g_fd, g_path)) ::unlink(g_path.c_str());
    ::close(g_fd);
    g_fd = -1;
    g_path.clear();
}

bool held() {
    return g_fd >= 0;
}

namespace {

// The shared lock of one folder's lock file, kept in g_shared when taken.
Outcome shareOne(const std::string& folder, int64_t& holder, std::string& path) {
    path = lockPath(folder);
    for (int attempt = 0; attempt < 8; ++attempt) {
        Outcome refused = Outcome::Unlocked;
        bool writable = true;
        int fd = openLockFile(path, true, O_RDWR, refused);
        if (fd < 0 && refused == Outcome::Unlocked) {
            // A folder the tool box may not write: a lock file an engine
            // made there still takes a shared lock.
            writable = false;
            fd = openLockFile(path, false, O_RDONLY, refused);
        }
        // No engine can run where no lock file can be: the edit goes on.
        if (fd < 0) return Outcome::Unlocked;
        if (!lockFile(fd, F_RDLCK)) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES) {
                holderOf(fd, F_RDLCK, holder);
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
        g_shared.push_back(Shared{fd, path, writable});
        return Outcome::Taken;
    }
    return Outcome::Unlocked;
}

// Gives every shared lock up. The last holder of a file removes it: it is
// the last when its lock can become the only one. A program that opened
// the file meanwhile finds it gone and starts on a new one.
void giveUpShared() {
    for (const Shared& s : g_shared) {
        if (s.writable && lockFile(s.fd, F_WRLCK) && stillThere(s.fd, s.path)) ::unlink(s.path.c_str());
        ::close(s.fd);
    }
    g_shared.clear();
}

}  // namespace

Outcome share(const std::vector<std::string>& folders, int64_t& holder, std::string& path) {
    holder = 0;
    if (g_shares > 0) {
        ++g_shares;
        path = g_shared.empty() ? std::string() : g_shared.front().path;
        return Outcome::Taken;
    }
    path.clear();
    bool taken = false;
    for (const std::string& folder : folders) {
        const std::string file = lockPath(folder);
        bool known = false;
        for (const Shared& s : g_shared) known = known || s.path == file;
        if (known) continue;
        std::string one;
        const Outcome o = shareOne(folder, holder, one);
        if (o == Outcome::Held) {
            giveUpShared();
            path = one;
            return Outcome::Held;
        }
        if (o == Outcome::Taken) {
            if (!taken) path = one;
            taken = true;
        }
    }
    g_shares = 1;
    return taken ? Outcome::Taken : Outcome::Unlocked;
}

Outcome share(const std::string& folder, int64_t& holder, std::string& path) {
    return share(std::vector<std::string>{folder}, holder, path);
}

void unshare() {
    if (g_shares <= 0) return;
    if (--g_shares > 0) return;
    giveUpShared();
}

int32_t shares() {
    return g_shares;
}

}  // namespace RUNLOCK
