#include "tablelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/messagepath.h"

namespace TABLELOCK {

WaitSettings WAIT;

namespace testing {
void (*taken)(const std::string& table) = nullptr;
void (*waiting)(const std::string& table) = nullptr;
}  // namespace testing

namespace {

// One locked file of this process.
struct Entry {
    int fd = -1;                 // -1: the table does not exist yet (no lock)
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;            // as given, without trailing blanks
    int32_t edits = 0, reads = 0;
};

// Never destroyed: a lock held by what the program still holds at its end
// (a replacement waiting for its set, SAFEFILE::Replacement::whenPlaced)
// is given up after the other objects of the program are gone.
std::map<int64_t, Entry>& g_entries = *new std::map<int64_t, Entry>;
int64_t g_nextEntry = 1;
int32_t g_projectEdits = 0;  // edit locks that hold the project's lock
Dialect g_dialect;

// The entry of the file with this identity, or of this path when it has
// no file: -1 when there is none.
int64_t findEntry(const struct stat* st, const std::string& path) {
    for (const auto& [id, e] : g_entries) {
        if (st != nullptr && e.fd >= 0 && e.device == st->st_dev && e.inode == st->st_ino) return id;
        if (st == nullptr && e.fd < 0 && e.path == path) return id;
    }
    return -1;
}

bool sameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

void refuse(int64_t holder, const std::string& path, std::string_view routine, int32_t& status) {
    CatValues values;
    values.i(static_cast<int32_t>(std::clamp<int64_t>(holder, 0, 99999999))).a(shortenedPath(path), 64);
    CATMESS("DBOPEN", 100, values, status);
    if (status <= 0) status = 4;
    CATERR(routine);
}

// Waits for the lock of the open file: true once it is taken; false after
// the limit of the wait or the user's refusal (the message shown).
bool waitFor(int fd, int operation, const std::string& path, std::string_view routine, int32_t& status) {
    const int64_t holder = holderOf(path);
    if (g_dialect.askWait != nullptr) {
        if (!g_dialect.askWait(path, holder)) {
            refuse(holder, path, routine, status);
            return false;
        }
    } else {
        CatValues values;
        values.i(static_cast<int32_t>(std::clamp<int64_t>(holder, 0, 99999999))).a(shortenedPath(path), 64);
        int32_t told = 0;
        CATMESS("DBOPEN", 101, values, told);
    }
    if (testing::waiting != nullptr) testing::waiting(path);
    const auto start = std::chrono::steady_clock::now();
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no lock to be had: as unlocked
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited >= WAIT.limitSeconds) {
            refuse(holderOf(path), path, routine, status);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT.stepMilliseconds));
    }
    return true;
}

// Opens the file the path names for its lock: -1 when there is none (or
// it is no plain file, or cannot be opened), with missing set when there
// is no file of the name at all.
int openForLock(const std::string& path, bool& missing) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int64_t addEntry(Entry e) {
    const int64_t id = g_nextEntry++;
    g_entries.emplace(id, std::move(e));
    return id;
}

}  // namespace

void useDialect(const Dialect& dialect) {
    g_dialect = dialect;
}

Lock::~Lock() {
    release();
}

bool Lock::beginEdits(const std::string& path, std::string_view routine, int32_t& status) {
    project_ = false;
    if (g_dialect.beginEdits == nullptr) return true;
    if (g_dialect.forProject != nullptr && !g_dialect.forProject(path)) return true;
    if (g_projectEdits == 0 && !g_dialect.beginEdits(path, status)) {
        if (status <= 0) status = 4;
        CATERR(routine);
        return false;
    }
    ++g_projectEdits;
    project_ = true;
    return true;
}

// Ends this edit's part in the project's lock; the last one gives it up.
void Lock::endEdits() {
    if (!project_) return;
    project_ = false;
    // (none counted after reset())
    if (g_projectEdits > 0 && --g_projectEdits == 0 && g_dialect.endEdits != nullptr) g_dialect.endEdits();
}

bool Lock::count(int64_t entry, Mode mode, const std::string& path) {
    Entry& e = g_entries.at(entry);
    (mode == Mode::Edit ? e.edits : e.reads) += 1;
    entry_ = entry;
    mode_ = mode;
    if (testing::taken != nullptr) testing::taken(path);
    return true;
}

bool Lock::take(std::string_view table, Mode mode, std::string_view routine, int32_t& status) {
    release();
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const bool edit = mode == Mode::Edit;
    if (edit && !beginEdits(path, routine, status)) return false;
    // Each round opens the file of the name and locks it; a file replaced
    // meanwhile (by the edit awaited) is let go and the new one locked.
    for (;;) {
        bool missing = false;
        const int fd = openForLock(path, missing);
        if (fd < 0) {
            if (!missing) {
                endEdits();
                return true;  // its reading will say why
            }
            const int64_t id = findEntry(nullptr, path);
            return count(id >= 0 ? id : addEntry(Entry{-1, 0, 0, path, 0, 0}), mode, path);
        }
        struct stat st {};
        ::fstat(fd, &st);
        if (const int64_t id = findEntry(&st, path); id >= 0) {
            ::close(fd);
            const Entry& e = g_entries.at(id);
            // A read lock of this process becomes an edit lock.
            if (edit && e.edits == 0 && ::flock(e.fd, LOCK_EX | LOCK_NB) != 0 &&
                !waitFor(e.fd, LOCK_EX, path, routine, status)) {
                endEdits();
                return false;
            }
            return count(id, mode, path);
        }
        const int operation = edit ? LOCK_EX : LOCK_SH;
        if (::flock(fd, operation | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (!busy || !waitFor(fd, operation, path, routine, status)) {
                ::close(fd);
                endEdits();
                // A file system without locks: the edit goes on unlocked.
                return !busy;
            }
        }
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        return count(addEntry(Entry{fd, st.st_dev, st.st_ino, path, 0, 0}), mode, path);
    }
}

Lock::Outcome Lock::takeAtOnce(std::string_view table, int64_t& holder, std::string_view routine, int32_t& status) {
    release();
    holder = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    if (!beginEdits(path, routine, status)) return Outcome::Refused;
    auto busy = [&] {
        holder = holderOf(path);
        endEdits();
        return Outcome::Held;
    };
    for (;;) {
        bool missing = false;
        const int fd = openForLock(path, missing);
        if (fd < 0) {
            const int64_t id = findEntry(nullptr, path);
            count(id >= 0 ? id : addEntry(Entry{-1, 0, 0, path, 0, 0}), Mode::Edit, path);
            return Outcome::Taken;
        }
        struct stat st {};
        ::fstat(fd, &st);
        if (const int64_t id = findEntry(&st, path); id >= 0) {
            ::close(fd);
            const Entry& e = g_entries.at(id);
            if (e.edits == 0 && ::flock(e.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return busy();
            count(id, Mode::Edit, path);
            return Outcome::Taken;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            return busy();
        }
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        count(addEntry(Entry{fd, st.st_dev, st.st_ino, path, 0, 0}), Mode::Edit, path);
        return Outcome::Taken;
    }
}

void Lock::release() {
    if (entry_ < 0) return;
    const auto it = g_entries.find(entry_);
    entry_ = -1;
    if (it == g_entries.end()) return endEdits();
    Entry& e = it->second;
    (mode_ == Mode::Edit ? e.edits : e.reads) -= 1;
    if (e.edits == 0 && e.reads > 0 && e.fd >= 0) ::flock(e.fd, LOCK_SH);
    if (e.edits <= 0 && e.reads <= 0) {
        if (e.fd >= 0) ::close(e.fd);
        g_entries.erase(it);
    }
    endEdits();
}

Handover::Handover(std::string_view table, int heldLock) : table_(FIXEDTEXT::trimRight(table)) {
    // A table made by the edit had no file to lock: its new file is.
    struct stat st {};
    const int64_t id = ::stat(table_.c_str(), &st) == 0 ? findEntry(&st, table_) : findEntry(nullptr, table_);
    if (id < 0 || g_entries.at(id).edits == 0 || heldLock < 0) return;
    // The same open file and so the same lock, which stays held while this
    // descriptor is open.
    const int fd = ::fcntl(heldLock, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    fd_ = fd;
    entry_ = id;
}

Handover::~Handover() {
    if (fd_ >= 0) ::close(fd_);
}

void Handover::placed() {
    if (fd_ < 0) return;
    const auto it = g_entries.find(entry_);
    struct stat now {}, mine {};
    if (it == g_entries.end() || ::stat(table_.c_str(), &now) != 0 || ::fstat(fd_, &mine) != 0 ||
        now.st_dev != mine.st_dev || now.st_ino != mine.st_ino)
        return;
    Entry& e = it->second;
    if (e.fd >= 0) ::close(e.fd);
    e.fd = fd_;
    e.device = mine.st_dev;
    e.inode = mine.st_ino;
    fd_ = -1;
}

Stamp stampOf(std::string_view table) {
    Stamp stamp;
    struct stat st {};
    if (::stat(FIXEDTEXT::trimRight(table).c_str(), &st) != 0) return stamp;
    stamp.known = true;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

bool unchangedSince(std::string_view table, const Stamp& stamp, std::string_view routine, int32_t& status) {
    if (!stamp.known) return true;
    const Stamp now = stampOf(table);
    if (now.known && now.device == stamp.device && now.inode == stamp.inode && now.size == stamp.size &&
        now.seconds == stamp.seconds && now.nanoseconds == stamp.nanoseconds)
        return true;
    CatValues values;
    values.a(shortenedPath(table), 64);
    CATMESS("DBOPEN", 102, values, status);
    if (status <= 0) status = 4;
    CATERR(routine);
    return false;
}

bool heldHere(std::string_view table) {
    const std::string path = FIXEDTEXT::trimRight(table);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int64_t id = findEntry(nullptr, path);
        return id >= 0 && g_entries.at(id).edits > 0;
    }
    const int64_t id = findEntry(&st, path);
    return id >= 0 && g_entries.at(id).edits > 0;
}

int64_t holderOf(std::string_view table) {
    struct stat st {};
    if (::stat(FIXEDTEXT::trimRight(table).c_str(), &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    const long own = static_cast<long>(::getpid());
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // Lines such as "1: FLOCK  ADVISORY  WRITE 4711 08:02:1234 0 EOF"; a
    // waiting lock has "->" after the number.
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, where;
        long pid = 0;
        if (!(words >> number >> kind) || kind == "->") continue;
        if (!(words >> advisory >> access >> pid >> where)) continue;
        if (kind == "FLOCK" && where == device && pid > 0 && pid != own) return pid;
    }
    return 0;
}

void reset() {
    for (auto& [id, e] : g_entries)
        if (e.fd >= 0) ::close(e.fd);
    g_entries.clear();
    g_projectEdits = 0;
    g_dialect = Dialect{};
    WAIT = WaitSettings{};
}

}  // namespace TABLELOCK

VELDRA_SUBSYSTEM_AT(table_locks, TABLELOCK::reset, kOpenFiles)
