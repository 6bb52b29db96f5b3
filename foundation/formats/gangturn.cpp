// Turn-taking on the hydrograph files through marker files.
#include "gangturn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace GANGTURN {

std::string markerFolder(std::string_view outputFolder, char separator) {
    std::string folder = FIXEDTEXT::trimRight(outputFolder);
    if (folder.empty()) folder = ".";
    while (folder.size() > 1 && folder.back() == separator) folder.pop_back();
    if (folder.back() != separator) folder += separator;
    return folder + "gangline" + separator;
}

std::string markerFolder() {
    std::string output;
    if (!LOGICALNAMEGIVEN("geoout", output) || FIXEDTEXT::isBlank(output)) GIBCWD(output);
    return markerFolder(output, INSTALL.pathSeparator);
}

namespace {

// Whether the lock file of a side is there and nobody holds it: the side
// that made it has ended. A lock file that cannot be opened or is held
// says nothing of the kind.
bool lockAbandoned(const std::string& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Opens and locks the lock file of this side; -1 when it cannot be made
// (the turn is then held by the marker alone, as by a program without
// locks). The lock waits for a look of the other side that holds it for a
// moment. A lock taken on a file that its holder removed meanwhile (its
// turn ended) is one on no file of the folder: it is let go and taken on
// the file of that name again.
int holdLock(const std::string& lockFile) {
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                return -1;
            }
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

// The end of a lock: its file removed while it is held, then let go.
void dropLock(int& fd, const std::string& lockFile) {
    if (fd < 0) return;
    ::unlink(lockFile.c_str());
    SAFEFILE::forgetAtExit(lockFile);
    ::close(fd);
    fd = -1;
}

// One step of the wait.
void pause(const WaitSettings& wait) {
    if (wait.pause) {
        wait.pause(wait.stepMilliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait.stepMilliseconds));
}

}  // namespace

int32_t removeAbandonedLocks(const std::string& folder) {
    int32_t removed = 0;
    for (const Side& side : {kEngine, kToolbox}) {
        const std::string stem(side.stem), lockFile = folder + stem + ".lck";
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // Held by the lock the file's removal takes (a side that opens it
        // meanwhile takes its lock on the file of that name anew).
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                          ::stat(lockFile.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                          held.st_dev == named.st_dev;
        if (free) {
            // The marker before its lock, as a turn ends.
            const std::string marker = folder + stem + ".inf";
            std::error_code ec;
            const bool there = std::filesystem::exists(marker, ec);
            if (there && ::unlink(marker.c_str()) == 0) ++removed;
            if (!ec && !std::filesystem::exists(marker, ec) && ::unlink(lockFile.c_str()) == 0) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

Turn::~Turn() {
    if (!held()) return;
    ::unlink(marker_.c_str());
    SAFEFILE::forgetAtExit(marker_);
    dropLock(lock_, lockPath_);
}

bool Turn::take(const std::string& folder, const WaitSettings& wait, const Notice& notice, int32_t& status) {
    status = 0;
    const std::string own(own_.stem), other(other_.stem);
    path_ = folder + own + ".inf";
    if (held()) return true;
    const std::string theirs = folder + other + ".inf", theirLock = folder + other + ".lck";
    // Whether the other side holds its turn: its marker is there and not
    // left behind by a program that died.
    auto otherHolds = [&] { return FILEXIST(theirs, other) && !(lockAbandoned(theirLock) && FILEXIST(theirs, other)); };

    // The wait for the other side's turn to end: leftBehind false when the
    // other side ended it (its marker gone), true when it was taken as left
    // behind; status positive when a notice stopped the wait. The marker is
    // looked for first: a side that finds none goes on at once, and only a
    // marker that is there makes it wait a step before it looks again.
    auto waitForOther = [&](bool& leftBehind) {
        leftBehind = false;
        const auto start = std::chrono::steady_clock::now();
        int32_t checks = 0;
        while (true) {
            if (!FILEXIST(theirs, other)) return;
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (lockAbandoned(theirLock) && FILEXIST(theirs, other)) {
                // The other side died while it held its turn: its marker
                // goes, so that no later turn waits for it again.
                leftBehind = true;
                notice(true, static_cast<int32_t>(waited), status);
                ::unlink(theirs.c_str());
                return;
            }
            if (++checks > 25) {
                notice(false, 0, status);
                if (status != 0) return;
                checks = -1000000;
            }
            if (waited >= wait.limitSeconds) {
                // The engine removes a tool box's marker it takes as left
                // behind; the tool box, which only reads, leaves the
                // engine's to the engine.
                leftBehind = true;
                notice(true, static_cast<int32_t>(waited), status);
                if (!own_.yields) ::unlink(theirs.c_str());
                return;
            }
            pause(wait);
        }
    };

    while (true) {
        bool leftBehind = false;
        waitForOther(leftBehind);
        if (status != 0) return false;

        // This side's marker: written complete under the draft name, then
        // renamed, so that it is never seen half-written.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The lock before the marker: while the marker is there, its lock is.
        const std::string lockFile = folder + own + ".lck";
        int lock = holdLock(lockFile);
        // Made, it goes however the program ends from here on.
        if (lock >= 0) SAFEFILE::removeAtExit(lockFile);
        if (!std::filesystem::exists(path_, ec)) {
            // The marker only coordinates the two programs: it need not
            // survive a crash, and it does not wait for the disk.
            SAFEFILE::Unsynced unsynced;
            const std::string draft = folder + own + ".ini";
            write_(draft, own, status);
            if (status == 0) write_(draft, "#eof", status);
            if (status == 0) FILRENAM(draft, path_, status);
            if (status != 0 || !std::filesystem::exists(path_, ec)) {
                ::unlink(draft.c_str());
                dropLock(lock, lockFile);
                return false;
            }
        }
        marker_ = path_;
        lock_ = lock;
        lockPath_ = lockFile;
        SAFEFILE::removeAtExit(marker_);
        // The look for the other side's marker and the making of this
        // side's are two steps: both sides may have found the other's
        // marker absent at once. Whichever then finds the other's marker
        // beside its own gives way: the yielding side withdraws its marker
        // and waits anew, the other waits with its marker in place until
        // the yielding side has withdrawn or ended its turn.
        if (leftBehind || !otherHolds()) return true;
        if (!own_.yields) {
            waitForOther(leftBehind);
            if (status == 0) return true;
            int32_t released = 0;
            giveBack(released);
            return false;
        }
        int32_t released = 0;
        if (!giveBack(released)) {
            status = released != 0 ? released : 4;
            return false;
        }
    }
}

bool Turn::giveBack(int32_t& status) {
    status = 0;
    if (!held()) return true;
    FILEDELETE(marker_, status);
    std::error_code ec;
    if (status != 0 || std::filesystem::exists(marker_, ec)) return false;
    SAFEFILE::forgetAtExit(marker_);
    marker_.clear();
    // The lock after the marker: a look of the other side in between finds
    // no marker or a held lock.
    dropLock(lock_, lockPath_);
    return true;
}

}  // namespace GANGTURN
