// What a killed program left beside the files it was replacing, put right
// by the next program: the file sets it was putting in place finished from
// their journals, its temporary files and staging folders removed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "safefile.h"
#include "safefile_journal.h"

namespace SAFEFILE {
namespace {

namespace fs = std::filesystem;

// The six characters that mkstemp and mkdtemp choose.
bool randomPart(std::string_view s) {
    return s.size() == 6 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A name of the stem followed by the six characters.
bool stemAndRandom(std::string_view name, std::string_view stem) {
    return name.size() == stem.size() + 6 && name.substr(0, stem.size()) == stem && randomPart(name.substr(stem.size()));
}

}  // namespace

bool temporaryName(std::string_view name, bool plainNames) {
    if (name.size() < 8 || name[name.size() - 7] != '.' || !randomPart(name.substr(name.size() - 6))) return false;
    const std::string_view base = name.substr(0, name.size() - 7);
    if (base.empty() || base.front() == '.') return false;
    if (plainNames) return true;
    const size_t dot = base.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < base.size();
}

namespace {

// A file of the earlier pit-lake coupling: "<stem>_writing_<pid>_<n>" and
// ".shp", ".shx" or ".dbf"; pid is its process.
bool writingName(std::string_view name, long& pid) {
    if (name.size() < 5) return false;
    const std::string_view end = name.substr(name.size() - 4);
    if (end != ".shp" && end != ".shx" && end != ".dbf") return false;
    const std::string_view base = name.substr(0, name.size() - 4);
    const size_t at = base.rfind("_writing_");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view rest = base.substr(at + 9);
    const size_t cut = rest.find('_');
    if (cut == std::string_view::npos || cut == 0 || cut + 1 >= rest.size()) return false;
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, cut)) || !digits(rest.substr(cut + 1)) || cut > 9) return false;
    pid = std::strtol(std::string(rest.substr(0, cut)).c_str(), nullptr, 10);
    return pid > 0;
}

// Takes the lock of a file or folder that no live program holds: its
// descriptor, -1 when it is held (or cannot be told, as on a file system
// without locks, or is no longer there).
int takeIfFree(const std::string& path, bool folder) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == EACCES && !folder) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The path of a journal's entry.
std::string entryPath(const std::string& folder, const std::string& held) {
    const fs::path p(held);
    return p.is_absolute() ? held : (fs::path(folder) / p).lexically_normal().string();
}

// One entry of a journal.
struct Entry {
    bool rename = true;
    JOURNAL::Identity old;
    std::string from, to;
};

// Reads the journal's entries; false for a journal not written to its end
// (its program ended before its first rename).
bool readJournal(int fd, const std::string& folder, std::vector<Entry>& entries) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0 || st.st_size > (int64_t{64} << 20)) return false;
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    if (text.compare(0, JOURNAL::kHead.size(), JOURNAL::kHead) != 0 || text.size() < JOURNAL::kEnd.size() ||
        text.compare(text.size() - JOURNAL::kEnd.size(), JOURNAL::kEnd.size(), JOURNAL::kEnd) != 0)
        return false;
    size_t at = JOURNAL::kHead.size();
    const auto line = [&](std::string& into) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        into = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string l;
    if (!line(l)) return false;
    const unsigned long count = std::strtoul(l.c_str(), nullptr, 10);
    for (unsigned long k = 0; k < count; ++k) {
        if (!line(l) || l.size() < 2 || (l[0] != 'R' && l[0] != 'D')) return false;
        Entry e;
        e.rename = l[0] == 'R';
        unsigned long long device = 0, inode = 0;
        unsigned long fromLength = 0, toLength = 0;
        if (std::sscanf(l.c_str() + 2, "%llu %llu %lu %lu", &device, &inode, &fromLength, &toLength) != 4)
            return false;
        if (at + fromLength + toLength + 1 > text.size() || text[at + fromLength + toLength] != '\n') return false;
        e.old = JOURNAL::Identity{device, inode};
        if (fromLength > 0) e.from = entryPath(folder, text.substr(at, fromLength));
        e.to = entryPath(folder, text.substr(at + fromLength, toLength));
        at += fromLength + toLength + 1;
        if (e.rename == e.from.empty() || e.to.empty()) return false;
        entries.push_back(std::move(e));
    }
    return at + JOURNAL::kEnd.size() == text.size();
}

// Finishes the set of a journal whose program is gone: each file still
// there goes over its target when the target is still the one the journal
// found (or the one an earlier entry put there); each removal is done when
// the target is still that file. The journal goes in any case.
int32_t finishJournal(const std::string& folder, const std::string& journal) {
    const int fd = takeIfFree(journal, false);
    if (fd < 0) return 0;
    int32_t done = 0;
    std::vector<Entry> entries;
    if (readJournal(fd, folder, entries)) {
        std::map<std::string, JOURNAL::Identity> expected;
        std::vector<std::string> folders;
        for (const Entry& e : entries) {
            const auto known = expected.find(e.to);
            const JOURNAL::Identity before = known != expected.end() ? known->second : e.old;
            const bool unchanged = JOURNAL::identityOf(e.to) == before;
            if (e.rename) {
                const JOURNAL::Identity moved = JOURNAL::identityOf(e.from);
                if (moved == JOURNAL::Identity{}) continue;  // in place already
                if (unchanged && std::rename(e.from.c_str(), e.to.c_str()) == 0) {
                    expected[e.to] = moved;
                    ++done;
                } else {
                    ::unlink(e.from.c_str());
                }
            } else if (unchanged && before != JOURNAL::Identity{} && ::unlink(e.to.c_str()) == 0) {
                expected[e.to] = JOURNAL::Identity{};
                ++done;
            }
            const std::string f = folderOf(e.to);
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
        }
        for (const std::string& f : folders) syncFolder(f);
    }
    ::unlink(journal.c_str());
    syncFolder(folder);
    ::close(fd);
    return done + 1;
}

// Removes a left file when no live program holds it.
int32_t removeIfFree(const std::string& path) {
    const int fd = takeIfFree(path, false);
    if (fd < 0) return 0;
    const bool removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed ? 1 : 0;
}

// Removes a left staging folder with what is in it when no live program
// holds it; a link of such a name goes itself.
int32_t removeStagingIfFree(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::symlink) return fs::remove(path, ec) ? 1 : 0;
    if (type != fs::file_type::directory) return 0;
    const int fd = takeIfFree(path.string(), true);
    if (fd < 0) return 0;
    const bool removed = fs::remove_all(path, ec) > 0;
    ::close(fd);
    return removed ? 1 : 0;
}

// Moves staged to a name of target's with six random characters that no
// file has. It takes the free name without replacing a file: a rename over
// a file (even an empty one that reserved the name) makes the file system
// start writing the moved file's data out at once, in the writer's time,
// which the sync of the group does later anyway. Where the file system
// cannot refuse to replace, an empty file reserves the name first.
bool moveBeside(const std::string& staged, const std::string& target, std::string& beside) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        beside = target + ".";
        for (int k = 0; k < 6; ++k) beside += kLetters[random() % (sizeof kLetters - 1)];
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, beside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        beside = target + ".XXXXXX";
        const int fd = ::mkstemp(beside.data());
        if (fd < 0) return false;
        ::close(fd);
        if (std::rename(staged.c_str(), beside.c_str()) == 0) return true;
        ::unlink(beside.c_str());
        return false;
    }
    return false;
}

}  // namespace

StagingFolder::~StagingFolder() {
    remove();
}

void StagingFolder::remove() {
    if (folder_.empty()) return;
    const int error = errno;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    forgetFolderAtExit(folder_);
    releaseLock(lock_);
    folder_.clear();
    errno = error;
}

bool StagingFolder::create(std::string_view besideFile) {
    remove();
    std::string pattern = folderOf(besideFile) + "/.staged.XXXXXX";
    // A program ended by a signal takes the folder with it: it is made,
    // locked and registered in one step.
    SignalsHeld held;
    for (int32_t attempt = 0; attempt < 16; ++attempt) {
        std::string made = pattern;
        if (::mkdtemp(made.data()) == nullptr) return false;
        int lock = holdLock(made);
        if (lock < 0) {
            const int error = errno;
            ::rmdir(made.c_str());
            errno = error;
            return false;
        }
        // Removed by another program's tidying before it was locked: made
        // anew.
        struct stat st {};
        if (::fstat(lock, &st) == 0 && st.st_nlink > 0) {
            folder_ = made;
            lock_ = lock;
            removeFolderAtExit(folder_);
            return true;
        }
        releaseLock(lock);
    }
    return false;
}

std::string StagingFolder::path(std::string_view name) const {
    return folder_ + "/" + std::string(name);
}

bool StagingFolder::publish(std::string_view name, const std::string& file) {
    std::string staged = path(name);
    // A symbolic link stays a link: the file it leads to is replaced.
    const std::string target = linkTarget(file);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::chmod(staged.c_str(), st.st_mode & 07777) != 0) return false;
    if (grouped()) {
        // Its turn to go in place comes after this folder is gone: it waits
        // beside its target, moved there and registered for removal in one
        // step.
        SignalsHeld held;
        std::string beside;
        if (!moveBeside(staged, target, beside)) return false;
        return place(beside, target);
    }
    return place(staged, target);
}

int32_t tidyFolder(std::string_view folder, bool plainNames) {
    const std::string base(folder.empty() ? std::string_view(".") : folder);
    std::error_code ec;
    std::vector<std::string> journals, temporaries, staging;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        long pid = 0;
        if (stemAndRandom(name, JOURNAL::kStem)) {
            journals.push_back(it->path().string());
        } else if (stemAndRandom(name, ".staged.")) {
            staging.push_back(it->path().string());
        } else if (temporaryName(name, plainNames)) {
            temporaries.push_back(it->path().string());
        } else if (writingName(name, pid) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            temporaries.push_back(it->path().string());
        }
    }
    int32_t count = 0;
    // The sets first: their journals name temporary files still to go in
    // place.
    for (const std::string& j : journals) count += finishJournal(base, j);
    for (const std::string& t : temporaries) {
        if (fs::symlink_status(t, ec).type() == fs::file_type::regular) count += removeIfFree(t);
    }
    for (const std::string& s : staging) count += removeStagingIfFree(s);
    return count;
}

int32_t tidyFolderAndBelow(std::string_view folder, bool plainNames) {
    const std::string base(folder.empty() ? std::string_view(".") : folder);
    int32_t count = tidyFolder(base, plainNames);
    std::error_code ec;
    std::vector<std::string> below;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) below.push_back(it->path().string());
    for (const std::string& f : below) count += tidyFolder(f, plainNames);
    return count;
}

}  // namespace SAFEFILE
