#include "safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
#include <functional>
#include <mutex>
#include <vector>

#include "parallel.h"
#include "safefile_journal.h"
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

// Which of the notes of a signal the handler writes (setSignalNoteVariant).
volatile std::sig_atomic_t g_noteVariant = 0;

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
        if (note.signal != signal || note.variant != g_noteVariant) continue;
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

// The files finished in an open group, waiting for settle; a removal has
// no temporary file.
struct Pending {
    std::string temporary;
    std::string target;
    int lock = -1;    // holds the temporary file's advisory lock
    int32_t set = 0;  // the file set it belongs to, 0 for none
    std::function<void(bool placed)> whenPlaced;  // of its replacement
};

// Tells the owner of a replacement whether its file went in place.
void tellPlaced(std::function<void(bool placed)>& whenPlaced, bool placed) {
    if (!whenPlaced) return;
    const auto tell = std::move(whenPlaced);
    whenPlaced = nullptr;
    tell(placed);
}
int32_t g_groupDepth = 0;
int32_t g_unsynced = 0;
int32_t g_direct = 0;
std::vector<Pending> g_pending;
// The file sets open, innermost last, and the number of the last one.
std::vector<int32_t> g_sets;
int32_t g_lastSet = 0;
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

int32_t currentSet() {
    return g_sets.empty() ? 0 : g_sets.back();
}

// Takes the exclusive advisory lock of the open file, waiting while another
// program's tidying holds it for a moment.
bool lockWaiting(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) return true;
        // A file system without advisory locks: the file is used unlocked,
        // and tidying there removes nothing.
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return true;
        if (errno != EINTR) return false;
    }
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

bool deferring() {
    return g_groupDepth > 0 && g_unsynced == 0 && g_direct == 0;
}

// Ends the replacement: unit closed, temporary file removed and forgotten,
// its lock released.
void finish(Replacement& r, bool removeFile) {
    if (r.unit > 0 && UNITS::connected(r.unit)) UNITS::close(r.unit);
    if (removeFile && !r.temporary.empty()) ::unlink(r.temporary.c_str());
    forgetAtExit(r.temporary);
    releaseLock(r.lock);
    r.temporary.clear();
    r.unit = 0;
    tellPlaced(r.whenPlaced, !removeFile);
}

// Makes a file of the pattern (mkstemp) and takes its lock: the
// descriptor, -1 (errno telling why) when none could be made. A file that
// another program's tidying removed between the two steps is made anew.
int makeLocked(std::string& pattern) {
    const std::string form = pattern;
    for (int32_t attempt = 0; attempt < 16; ++attempt) {
        pattern = form;
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return -1;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        struct stat st {};
        if (lockWaiting(fd) && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return -1;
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
        g_noteVariant = 0;
    }
}

void setSignalNoteVariant(int32_t variant) {
    g_noteVariant = static_cast<std::sig_atomic_t>(variant);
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

std::string folderOf(std::string_view file) {
    const size_t cut = file.find_last_of('/');
    if (cut == std::string_view::npos) return ".";
    if (cut == 0) return "/";
    return std::string(file.substr(0, cut));
}

bool syncFolder(std::string_view folder) {
    const std::string name(folder.empty() ? std::string_view(".") : folder);
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

int holdLock(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!lockWaiting(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void releaseLock(int& lock) {
    if (lock < 0) return;
    const int error = errno;
    ::close(lock);
    errno = error;
    lock = -1;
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
    // Made, locked and registered for removal in one step.
    SignalsHeld held;
    r.lock = makeLocked(pattern);
    if (r.lock < 0) return false;
    removeAtExit(pattern);
    r.unit = LUNTMP();
    if (!UNITS::open(r.unit, pattern, "w+b")) {
        const int error = errno;
        ::unlink(pattern.c_str());
        forgetAtExit(pattern);
        releaseLock(r.lock);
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
        // Stays registered for removal, and locked, until it is in place.
        g_pending.push_back(Pending{r.temporary, r.target, r.lock, currentSet(), std::move(r.whenPlaced)});
        r.whenPlaced = nullptr;
        r.lock = -1;
        r.temporary.clear();
        return true;
    }
    // Its data, the rename and the folder on disk, in one wait.
    if (ok) ok = g_unsynced != 0 ? std::rename(r.temporary.c_str(), r.target.c_str()) == 0 : timedSync([&] {
        return dataOnDisk(r.lock) && std::rename(r.temporary.c_str(), r.target.c_str()) == 0 &&
               syncFolder(folderOf(r.target));
    });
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

bool waitsForDisk() {
    return g_unsynced == 0;
}

Direct::Direct() {
    ++g_direct;
}

Direct::~Direct() {
    --g_direct;
}

bool place(const std::string& file, const std::string& target) {
    if (deferring()) {
        // Locked and registered for removal until it is in place; its data
        // starts on its way to the disk while the group goes on.
        const int error = errno;
        SignalsHeld held;
        const int fd = holdLock(file);
        if (fd >= 0) startWriteBack(fd, 0, 0);
        errno = error;
        removeAtExit(file);
        g_pending.push_back(Pending{file, target, fd, currentSet(), nullptr});
        return true;
    }
    bool ok = true;
    int fd = -1;
    if (g_unsynced == 0) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && timedSync([&] {
            return dataOnDisk(fd) && std::rename(file.c_str(), target.c_str()) == 0 && syncFolder(folderOf(target));
        });
        if (fd >= 0) ::close(fd);
    } else {
        ok = std::rename(file.c_str(), target.c_str()) == 0;
    }
    const int error = errno;
    if (ok) notePlaced(target);
    if (!ok) ::unlink(file.c_str());
    if (!ok) errno = error;
    return ok;
}

bool waiting(const std::string& target, std::string& file) {
    const std::string followed = linkTarget(target);
    for (auto p = g_pending.rbegin(); p != g_pending.rend(); ++p) {
        if (p->target != target && p->target != followed) continue;
        file = p->temporary;
        return true;
    }
    file.clear();
    return false;
}

bool removeFile(const std::string& target) {
    if (deferring()) {
        g_pending.push_back(Pending{std::string(), target, -1, currentSet(), nullptr});
        return true;
    }
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) return false;
    return g_unsynced != 0 || syncFolder(folderOf(target));
}

namespace {

// The journal of the renames and removals about to be done (the pending
// files at the indexes given), on disk with its folder, made beside the
// first target and locked: its descriptor and path, -1 when it could not
// be written (errno telling why).
int writeJournal(const std::vector<Pending>& pending, const std::vector<size_t>& order, std::string& path) {
    const std::string folder = folderOf(pending[order.front()].target);
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::absolute(folder, ec).lexically_normal();
    std::string text(JOURNAL::kHead);
    text += std::to_string(order.size()) + "\n";
    for (const size_t i : order) {
        const Pending& p = pending[i];
        const JOURNAL::Identity old = JOURNAL::identityOf(p.target);
        const std::string from = p.temporary.empty() ? std::string() : JOURNAL::relative(base, p.temporary);
        const std::string to = JOURNAL::relative(base, p.target);
        text += std::string(p.temporary.empty() ? "D " : "R ") + std::to_string(old.device) + " " +
                std::to_string(old.inode) + " " + std::to_string(from.size()) + " " + std::to_string(to.size()) +
                "\n" + from + to + "\n";
    }
    text += JOURNAL::kEnd;
    path = folder + "/" + std::string(JOURNAL::kStem) + "XXXXXX";
    SignalsHeld held;
    const int fd = makeLocked(path);
    if (fd < 0) return -1;
    removeAtExit(path);
    const bool ok = writeAt(fd, text.data(), text.size(), 0) == 0 && dataOnDisk(fd) && syncFolder(folder);
    if (ok) return fd;
    const int error = errno;
    ::unlink(path.c_str());
    forgetAtExit(path);
    ::close(fd);
    errno = error;
    return -1;
}

// Carries out one pending entry: the rename over its target, or the
// removal of the target.
bool carryOut(const Pending& p) {
    if (p.temporary.empty()) return ::unlink(p.target.c_str()) == 0 || errno == ENOENT;
    if (std::rename(p.temporary.c_str(), p.target.c_str()) != 0) return false;
    notePlaced(p.target);
    return true;
}

// The pending entries put on disk (each file by a sync of its own, side by
// side), then, under a journal when there is more than one, renamed over
// their targets in their order, the folders put on disk, the journal gone.
// A file that could not be put on disk stays out, and with it every file
// of its set; so do all sets when the journal cannot be written. failed
// holds the error of each entry that did not go in place (0 for those in
// place); kept marks the files of a set whose rename or removal failed
// midway, which stay with the set's journal for the next tidying
// (tidyFolder) to put in place.
void carryOutAll(std::vector<Pending>& pending, std::vector<int>& failed, std::vector<char>& kept) {
    const auto syncOne = [&](size_t i) {
        const Pending& p = pending[i];
        if (p.temporary.empty()) return;
        if (p.lock >= 0) {
            // The file held must still be the one of its name: one that
            // another program removed or replaced cannot go in place.
            struct stat held {}, named {};
            if (::fstat(p.lock, &held) != 0 || ::stat(p.temporary.c_str(), &named) != 0 ||
                held.st_ino != named.st_ino || held.st_dev != named.st_dev)
                failed[i] = ENOENT;
            else if (!dataOnDisk(p.lock))
                failed[i] = errno != 0 ? errno : EIO;
            return;
        }
        // A file its owner may write but not read is opened for writing;
        // the sync needs no more than a descriptor.
        const char* file = p.temporary.c_str();
        int f = ::open(file, O_RDONLY | O_CLOEXEC);
        if (f < 0 && errno == EACCES) f = ::open(file, O_WRONLY | O_CLOEXEC);
        bool ok = f >= 0 && dataOnDisk(f);
        const int error = errno != 0 ? errno : EIO;
        if (f >= 0) ok = ::close(f) == 0 && ok;
        if (!ok) failed[i] = error;
    };
    PARALLEL::forRangesOrHere(pending.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) syncOne(i);
    });
    // A set goes whole or not at all.
    const auto failSets = [&](auto which, int error) {
        for (size_t i = 0; i < pending.size(); ++i) {
            if (pending[i].set == 0 || !which(i)) continue;
            const int why = error != 0 ? error : failed[i];
            for (size_t j = 0; j < pending.size(); ++j)
                if (pending[j].set == pending[i].set && failed[j] == 0) failed[j] = why;
        }
    };
    failSets([&](size_t i) { return failed[i] != 0; }, 0);
    std::vector<size_t> order;
    for (size_t i = 0; i < pending.size(); ++i)
        if (failed[i] == 0) order.push_back(i);
    if (order.empty()) return;
    std::string journal;
    int journalFd = -1;
    if (order.size() > 1) {
        journalFd = writeJournal(pending, order, journal);
        if (journalFd < 0) {
            // Without a journal no set can go in place whole; the other
            // files still go one by one, each rename whole.
            const int error = errno != 0 ? errno : EIO;
            failSets([](size_t) { return true; }, error);
            order.erase(std::remove_if(order.begin(), order.end(), [&](size_t i) { return failed[i] != 0; }),
                        order.end());
        }
    }
    // No signal ends the program between the renames: only a kill can, and
    // the journal then lets the next program finish them.
    SignalsHeld held;
    std::vector<std::string> folders;
    bool setLeftToJournal = false;
    for (const size_t i : order) {
        if (!carryOut(pending[i])) {
            failed[i] = errno != 0 ? errno : EIO;
            // A set whose rename or removal failed midway is mixed: its
            // journal and its files not yet in place stay for the next
            // tidying to finish.
            if (journalFd >= 0 && pending[i].set != 0) {
                if (!pending[i].temporary.empty()) kept[i] = 1;
                setLeftToJournal = true;
            }
        }
        const std::string folder = folderOf(pending[i].target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) syncFolder(folder);
    if (journalFd >= 0) {
        if (!setLeftToJournal) ::unlink(journal.c_str());
        forgetAtExit(journal);
        syncFolder(folderOf(journal));
        ::close(journalFd);
    }
}

// Puts the pending entries in place (carryOutAll) as one counted wait;
// false when any failed (failedTarget names the first, failedTargets all of
// them, errno tells why the first failed), after the temporary files of
// those are gone.
bool settleEntries(std::vector<Pending> pending, std::string* failedTarget,
                   std::vector<std::string>* failedTargets = nullptr) {
    if (pending.empty()) return true;
    std::vector<int> failed(pending.size(), 0);
    std::vector<char> kept(pending.size(), 0);
    timedSync([&] {
        carryOutAll(pending, failed, kept);
        return true;
    });
    int firstError = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        if (failed[i] != 0) {
            if (!p.temporary.empty() && kept[i] == 0) ::unlink(p.temporary.c_str());
            if (firstError == 0 && failedTarget != nullptr) *failedTarget = p.target;
            if (firstError == 0) firstError = failed[i];
            if (failedTargets != nullptr) failedTargets->push_back(p.target);
        }
        if (!p.temporary.empty()) forgetAtExit(p.temporary);
    }
    // What follows a file to its name goes after the renames and before
    // the temporary files' locks go, so that a lock moved to a new file is
    // never let go in between.
    for (size_t i = 0; i < pending.size(); ++i) {
        tellPlaced(pending[i].whenPlaced, failed[i] == 0);
        releaseLock(pending[i].lock);
    }
    if (firstError != 0) errno = firstError;
    return firstError == 0;
}

// The pending entries of the set taken out of the list.
std::vector<Pending> takeSet(int32_t set) {
    std::vector<Pending> taken, kept;
    for (Pending& p : g_pending) (p.set == set ? taken : kept).push_back(std::move(p));
    g_pending.swap(kept);
    return taken;
}

}  // namespace

bool settle(std::string* failedTarget, std::vector<std::string>* failedTargets) {
    // Each file's data is put on disk by a sync of that file alone: a sync
    // of the whole file system would also wait for what other programs
    // have written and fail on their write errors. The syncs go side by
    // side on the cores of the affinity, where they mostly wait for the
    // disk (the data has been on its way since the file was placed), so
    // that the file system can take them in one commit; the whole settle
    // counts as one wait.
    std::vector<Pending> pending;
    pending.swap(g_pending);
    return settleEntries(std::move(pending), failedTarget, failedTargets);
}

FileSet::FileSet() : id_(++g_lastSet) {
    ++g_groupDepth;
    g_sets.push_back(id_);
}

FileSet::~FileSet() {
    const auto at = std::find(g_sets.begin(), g_sets.end(), id_);
    if (at != g_sets.end()) g_sets.erase(at);
    --g_groupDepth;
    if (placed_) return;
    // Given up: its files go, the targets stay.
    for (Pending& p : takeSet(id_)) {
        if (!p.temporary.empty()) {
            ::unlink(p.temporary.c_str());
            forgetAtExit(p.temporary);
        }
        tellPlaced(p.whenPlaced, false);
        releaseLock(p.lock);
    }
}

bool FileSet::place(std::string* failedTarget) {
    if (placed_) return true;
    placed_ = true;
    const auto at = std::find(g_sets.begin(), g_sets.end(), id_);
    if (at != g_sets.end()) g_sets.erase(at);
    // Inside a group (or an outer set) the set waits for it, as one set of
    // the outer set where there is one.
    if (g_groupDepth > 1) {
        const int32_t outer = currentSet();
        if (outer != 0)
            for (Pending& p : g_pending)
                if (p.set == id_) p.set = outer;
        return true;
    }
    return settleEntries(takeSet(id_), failedTarget);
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
