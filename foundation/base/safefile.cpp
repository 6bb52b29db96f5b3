#include "safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "parallel.h"
#include "state_text.h"
#include "subsystem.h"
#include "utilit90.h"

namespace SAFEFILE {
namespace {

// Files to remove at the end of the program: the temporary files of the
// replacements under way (so that no half-written file is left beside its
// target) and what other owners register.
std::vector<std::string>& pendingFiles() {
    static std::vector<std::string> files;
    return files;
}

std::vector<std::string>& pendingFolders() {
    static std::vector<std::string> folders;
    return folders;
}

std::vector<SignalNote>& signalNotes() {
    static std::vector<SignalNote> notes;
    return notes;
}

// Removes the files directly in the folder, then the folder, with system
// calls alone (a signal handler may make no others): the entries are read
// into a buffer of fixed size, as often as the folder still holds some.
void removeFolder(const char* folder) {
    for (int32_t round = 0; round < 64; ++round) {
        const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        alignas(8) char buffer[4096];
        bool any = false;
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0) break;
            // Each entry as the kernel lays it out (struct dirent64): its
            // length and its name at fixed places.
            for (long at = 0; at < got;) {
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + offsetof(struct dirent64, d_reclen), sizeof length);
                const char* name = buffer + at + offsetof(struct dirent64, d_name);
                at += length;
                const bool dot = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                if (length == 0) break;
                if (!dot && ::unlinkat(fd, name, 0) == 0) any = true;
            }
        }
        ::close(fd);
        if (::rmdir(folder) == 0 || !any) return;
    }
}

void removePendingAtExit() {
    for (const std::string& file : pendingFiles()) ::unlink(file.c_str());
    for (const std::string& folder : pendingFolders()) removeFolder(folder.c_str());
}

// The signals that end the program from outside (an interrupt at the
// console, a hang-up, a termination request): the files are removed, the
// notes written, then the signal ends the program as it would have. The
// lists are changed only while these signals are held back, so the handler
// never sees them half changed.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void removePendingOnSignal(int signal) {
    removePendingAtExit();
    for (const SignalNote& note : signalNotes()) {
        if (note.signal != signal) continue;
        for (const auto& [fd, bytes] : note.writes) {
            const char* at = bytes.data();
            size_t left = bytes.size();
            while (left > 0) {
                const ssize_t n = ::write(fd, at, left);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                at += n;
                left -= static_cast<size_t>(n);
            }
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Registers the removal at the end of the program and on the ending
// signals whose default action would end it (a signal the program was
// started to ignore stays ignored).
bool registerRemoval() {
    if (std::atexit(removePendingAtExit) != 0) return false;
    for (const int s : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removePendingOnSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(s, &action, nullptr);
    }
    return true;
}

// The permission bits and owner that the replacement gives the target: the
// target's own, else those a new file gets (owner -1: the run's own).
void noteRights(Replacement& r) {
    struct stat st {};
    if (::stat(r.target.c_str(), &st) == 0) {
        r.mode = st.st_mode & 07777;
        r.owner = static_cast<int64_t>(st.st_uid);
        r.group = static_cast<int64_t>(st.st_gid);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    r.mode = 0666 & ~mask;
    r.owner = -1;
    r.group = -1;
}

// The files finished in an open group, waiting for settle.
struct Pending {
    std::string temporary;
    std::string target;
};
int32_t g_groupDepth = 0;
int32_t g_unsynced = 0;
int32_t g_direct = 0;
std::vector<Pending> g_pending;
SyncWaits g_waits;

// The files put in place: their count and the most recent targets.
constexpr size_t kPlacedKept = 256;
std::mutex g_placedMutex;
int64_t g_placedCount = 0;
std::vector<std::string> g_placedTargets;

void notePlaced(const std::string& target) {
    const std::lock_guard<std::mutex> lock(g_placedMutex);
    ++g_placedCount;
    if (g_placedTargets.size() == kPlacedKept) g_placedTargets.erase(g_placedTargets.begin());
    g_placedTargets.push_back(target);
}

// One wait for the disk, counted and timed (also in the run's clock table,
// under "disksync").
template <typename Sync>
bool timedSync(Sync sync) {
    GEOTIME(1, "disksync");
    const auto start = std::chrono::steady_clock::now();
    const bool ok = sync();
    g_waits.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_waits.count;
    GEOTIME(2, "disksync");
    return ok;
}

// Puts a file's data on disk; a file system that cannot sync (a pipe, a
// read-only mount) has nothing more to put on disk.
bool dataOnDisk(int fd) {
    return ::fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// The same as one counted wait for the disk.
bool syncData(int fd) {
    return timedSync([fd] { return dataOnDisk(fd); });
}

bool deferring() {
    return g_groupDepth > 0 && g_unsynced == 0 && g_direct == 0;
}

// Ends the replacement: unit closed, temporary file removed and forgotten.
void finish(Replacement& r, bool removeFile) {
    if (r.unit > 0 && UNITS::connected(r.unit)) UNITS::close(r.unit);
    if (removeFile && !r.temporary.empty()) ::unlink(r.temporary.c_str());
    forgetAtExit(r.temporary);
    r.temporary.clear();
    r.unit = 0;
}

}  // namespace

SignalsHeld::SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalsHeld::~SignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

namespace {

// The lists exist before the handlers are registered, so the handler at
// exit runs before the lists are destroyed.
void registerOnce() {
    pendingFiles();
    pendingFolders();
    signalNotes();
    static const bool registered = registerRemoval();
    static_cast<void>(registered);
}

void forget(std::vector<std::string>& list, const std::string& item) {
    SignalsHeld held;
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

}  // namespace

void removeAtExit(const std::string& file) {
    registerOnce();
    SignalsHeld held;
    pendingFiles().push_back(file);
}

void forgetAtExit(const std::string& file) {
    forget(pendingFiles(), file);
}

void removeFolderAtExit(const std::string& folder) {
    registerOnce();
    SignalsHeld held;
    pendingFolders().push_back(folder);
}

void forgetFolderAtExit(const std::string& folder) {
    forget(pendingFolders(), folder);
}

std::span<const int> endingSignals() {
    return kEndingSignals;
}

void setSignalNotes(std::vector<SignalNote> notes) {
    registerOnce();
    std::vector<SignalNote> old;
    {
        SignalsHeld held;
        old.swap(signalNotes());
        signalNotes().swap(notes);
    }
}

std::string linkTarget(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    std::error_code ec;
    for (int32_t k = 0; k < 40 && std::filesystem::is_symlink(p, ec); ++k) {
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) break;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p.string();
}

bool begin(std::string_view target, bool writable, Replacement& replacement) {
    discard(replacement);
    Replacement r;
    r.target = linkTarget(target);
    const char* const name = r.target.c_str();
    std::error_code ec;
    if (r.target.empty() || std::filesystem::is_directory(r.target, ec)) {
        errno = r.target.empty() ? ENOENT : EISDIR;
        return false;
    }
    if (writable && ::access(name, F_OK) == 0 && ::access(name, W_OK) != 0) return false;
    std::string pattern = r.target + ".XXXXXX";
    // Made and registered for removal in one step.
    SignalsHeld held;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    ::close(fd);
    removeAtExit(pattern);
    r.unit = LUNTMP();
    if (!UNITS::open(r.unit, pattern, "w+b")) {
        const int error = errno;
        ::unlink(pattern.c_str());
        forgetAtExit(pattern);
        errno = error;
        return false;
    }
    r.temporary = pattern;
    noteRights(r);
    replacement = std::move(r);
    return true;
}

bool commit(Replacement& replacement) {
    Replacement& r = replacement;
    if (!r.active()) return false;
    std::FILE* const file = UNITS::connected(r.unit) ? UNITS::handle(r.unit) : nullptr;
    bool ok = file != nullptr && std::fflush(file) == 0 && std::ferror(file) == 0;
    const int fd = file != nullptr ? ::fileno(file) : -1;
    // In a group the file goes on disk with the others when they settle;
    // a marker does not wait for the disk at all.
    const bool defer = deferring();
    if (ok && !defer && g_unsynced == 0 && !syncData(fd)) ok = false;
    // The file keeps its owner where the run may give it (a run by another
    // user may not, and the file then belongs to that user).
    if (ok && r.owner >= 0) {
        const int changed = ::fchown(fd, static_cast<uid_t>(r.owner), static_cast<gid_t>(r.group));
        static_cast<void>(changed);
    }
    if (ok && ::fchmod(fd, r.mode) != 0) ok = false;
    // Its data starts on its way to the disk while the group goes on.
    if (ok && defer) startWriteBack(fd, 0, 0);
    if (file != nullptr) ok = UNITS::close(r.unit) && ok;
    r.unit = 0;
    if (ok && defer) {
        // Stays registered for removal until it is in place.
        g_pending.push_back(Pending{r.temporary, r.target});
        r.temporary.clear();
        return true;
    }
    if (ok) ok = std::rename(r.temporary.c_str(), r.target.c_str()) == 0;
    if (ok) notePlaced(r.target);
    // errno keeps the reason of the failure through the cleanup.
    const int error = errno;
    finish(r, !ok);
    if (!ok) errno = error;
    return ok;
}

void discard(Replacement& replacement) {
    if (replacement.active()) finish(replacement, true);
}

namespace {

// copyInto; with reposition the stream is moved behind the bytes copied,
// without it the stream is left for commit alone, which writes nothing more
// through it (moving a stream that can also read costs a read of the file).
bool copyBytes(std::string_view source, int64_t limit, Replacement& replacement, bool& sourceFailed,
               bool reposition) {
    sourceFailed = true;
    const std::string from(source);
    std::error_code ec;
    // Only a plain file is read: a pipe or a device could block the run.
    if (!std::filesystem::is_regular_file(from, ec)) return false;
    std::FILE* const out = UNITS::connected(replacement.unit) ? UNITS::handle(replacement.unit) : nullptr;
    if (!replacement.active() || out == nullptr) {
        sourceFailed = false;
        return false;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The bytes go to the file's descriptor directly, one write per block
    // read, from the stream's position on; the stream is then moved behind
    // them.
    const off_t start = std::fflush(out) == 0 ? ::ftello(out) : -1;
    if (start < 0) {
        ::close(in);
        sourceFailed = false;
        return false;
    }
    const int fd = ::fileno(out);
    std::vector<unsigned char> buffer(64 * 1024);
    int64_t copied = 0;
    bool ok = true;
    while (ok && (limit < 0 || copied < limit)) {
        size_t want = buffer.size();
        if (limit >= 0)
            want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), limit - copied));
        const ssize_t got = ::pread(in, buffer.data(), want, static_cast<off_t>(copied));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            ok = limit < 0;  // the source ends before the bytes asked for
            break;
        }
        if (writeAt(fd, buffer.data(), static_cast<size_t>(got), start + copied) != 0) {
            sourceFailed = false;
            ok = false;
            break;
        }
        copied += got;
    }
    if (::close(in) != 0 && ok) ok = false;
    if (ok && reposition && ::fseeko(out, start + static_cast<off_t>(copied), SEEK_SET) != 0) {
        sourceFailed = false;
        ok = false;
    }
    if (ok || std::ferror(out) != 0) sourceFailed = false;
    return ok;
}

}  // namespace

int writeAt(int fd, const void* bytes, size_t count, int64_t offset) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, at, std::min(count, kWritePiece), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return errno = ENOSPC;
        at += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

bool putBytes(std::FILE* f, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const size_t n = std::min(count, kWritePiece);
        if (std::fwrite(at, 1, n, f) != n) return false;
        at += n;
        count -= n;
    }
    return true;
}

void reserve(int fd, int64_t bytes) {
    if (fd < 0 || bytes <= 0) return;
    const int error = errno;
    while (::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) != 0 && errno == EINTR) {
    }
    errno = error;
}

void startWriteBack(int fd, int64_t offset, int64_t count) {
    if (fd < 0 || offset < 0 || count < 0) return;
    // The result tells only whether the write-back started: the data goes
    // on disk at the sync either way.
    const int error = errno;
    const int started = ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count),
                                          SYNC_FILE_RANGE_WRITE);
    static_cast<void>(started);
    errno = error;
}

bool copyInto(std::string_view source, int64_t limit, Replacement& replacement, bool& sourceFailed) {
    return copyBytes(source, limit, replacement, sourceFailed, true);
}

bool copyFile(std::string_view source, std::string_view target, int64_t limit, bool writable,
              bool& sourceFailed) {
    sourceFailed = false;
    Replacement r;
    if (!begin(target, writable, r)) return false;
    if (!copyBytes(source, limit, r, sourceFailed, false)) {
        discard(r);
        return false;
    }
    return commit(r);
}

bool writeFile(std::string_view target, std::string_view bytes) {
    Replacement file;
    if (!begin(target, false, file)) return false;
    if (!putBytes(UNITS::handle(file.unit), bytes.data(), bytes.size())) {
        discard(file);
        return false;
    }
    return commit(file);
}

SyncGroup::SyncGroup() {
    ++g_groupDepth;
}

SyncGroup::~SyncGroup() {
    if (--g_groupDepth == 0) settle();
}

bool grouped() {
    return g_groupDepth > 0;
}

Unsynced::Unsynced() {
    ++g_unsynced;
}

Unsynced::~Unsynced() {
    --g_unsynced;
}

Direct::Direct() {
    ++g_direct;
}

Direct::~Direct() {
    --g_direct;
}

bool place(const std::string& file, const std::string& target) {
    if (deferring()) {
        // Its data starts on its way to the disk while the group goes on.
        const int error = errno;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            startWriteBack(fd, 0, 0);
            ::close(fd);
        }
        errno = error;
        removeAtExit(file);
        g_pending.push_back(Pending{file, target});
        return true;
    }
    bool ok = true;
    if (g_unsynced == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && syncData(fd);
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
    }
    if (ok) ok = std::rename(file.c_str(), target.c_str()) == 0;
    if (ok) notePlaced(target);
    if (!ok) ::unlink(file.c_str());
    return ok;
}

bool settle(std::string* failedTarget) {
    std::vector<Pending> pending;
    pending.swap(g_pending);
    if (pending.empty()) return true;
    // Each file's data is put on disk by a sync of that file alone: a sync
    // of the whole file system would also wait for what other programs
    // have written and fail on their write errors. The syncs go side by
    // side on the cores of the affinity, where they mostly wait for the
    // disk (the data has been on its way since the file was placed), so
    // that the file system can take them in one commit; the whole settle
    // counts as one wait.
    std::vector<char> failed(pending.size(), 0);
    const auto syncOne = [&](size_t i) {
        // A file its owner may write but not read is opened for writing;
        // the sync needs no more than a descriptor.
        const char* file = pending[i].temporary.c_str();
        int f = ::open(file, O_RDONLY | O_CLOEXEC);
        if (f < 0 && errno == EACCES) f = ::open(file, O_WRONLY | O_CLOEXEC);
        bool ok = f >= 0 && dataOnDisk(f);
        if (f >= 0) ok = ::close(f) == 0 && ok;
        if (!ok) failed[i] = 1;
    };
    timedSync([&] {
        PARALLEL::forRangesOrHere(pending.size(), 1, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) syncOne(i);
        });
        return true;
    });
    bool all = true;
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        if (failed[i] == 0 && std::rename(p.temporary.c_str(), p.target.c_str()) != 0) failed[i] = 1;
        if (failed[i] == 0) notePlaced(p.target);
        if (failed[i] != 0) {
            ::unlink(p.temporary.c_str());
            if (all && failedTarget != nullptr) *failedTarget = p.target;
            all = false;
        }
        forgetAtExit(p.temporary);
    }
    return all;
}

SyncWaits syncWaits() {
    return g_waits;
}

int64_t placedCount() {
    const std::lock_guard<std::mutex> lock(g_placedMutex);
    return g_placedCount;
}

std::vector<std::string> placedSince(int64_t mark) {
    const std::lock_guard<std::mutex> lock(g_placedMutex);
    const int64_t wanted = std::clamp<int64_t>(g_placedCount - mark, 0, static_cast<int64_t>(g_placedTargets.size()));
    return {g_placedTargets.end() - wanted, g_placedTargets.end()};
}

}  // namespace SAFEFILE

namespace {

// The count and time of the waits for the disk. The groups, the files
// waiting for their group and those to remove at the end belong to writers
// under way, which a reset never cuts short: after a finished run there are
// none, which the state text shows.
void resetSyncWaits() {
    SAFEFILE::g_waits = SAFEFILE::SyncWaits{};
    const std::lock_guard<std::mutex> lock(SAFEFILE::g_placedMutex);
    SAFEFILE::g_placedCount = 0;
    SAFEFILE::g_placedTargets.clear();
}

std::string safeFileState() {
    using namespace SAFEFILE;
    return SUBSYSTEM::StateText()("groupDepth", g_groupDepth)("unsynced", g_unsynced)("direct", g_direct)(
               "waitingForGroup", g_pending.size())("removedAtEnd", pendingFiles())("waits", g_waits.count)(
               "waitSeconds", g_waits.seconds)
        .text();
}

}  // namespace

VELDRA_SUBSYSTEM(safe_files, resetSyncWaits)
VELDRA_SUBSYSTEM_STATE(safe_files, safeFileState)
