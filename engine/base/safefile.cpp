#include "safefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "utilit90.h"

namespace SAFEFILE {
namespace {

// Temporary files of the replacements under way. A run that ends before
// they are finished removes them, so that no half-written file is left
// beside its target.
std::vector<std::string>& pendingFiles() {
    static std::vector<std::string> files;
    return files;
}

void removePendingAtExit() {
    for (const std::string& file : pendingFiles()) ::unlink(file.c_str());
}

void remember(const std::string& file) {
    // The list exists before the handler is registered, so the handler
    // runs before the list is destroyed at exit.
    auto& files = pendingFiles();
    static const bool registered = std::atexit(removePendingAtExit) == 0;
    static_cast<void>(registered);
    files.push_back(file);
}

void forget(const std::string& file) {
    auto& files = pendingFiles();
    const auto found = std::find(files.begin(), files.end(), file);
    if (found != files.end()) files.erase(found);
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

// Ends the replacement: unit closed, temporary file removed and forgotten.
void finish(Replacement& r, bool removeFile) {
    if (r.unit > 0 && UNITS::connected(r.unit)) UNITS::close(r.unit);
    if (removeFile && !r.temporary.empty()) ::unlink(r.temporary.c_str());
    forget(r.temporary);
    r.temporary.clear();
    r.unit = 0;
}

}  // namespace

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
    if (writable && ::access(name, F_OK) == 0 && ::access(name, W_OK) != 0) return false;
    std::string pattern = r.target + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    ::close(fd);
    r.unit = LUNTMP();
    if (!UNITS::open(r.unit, pattern, "w+b")) {
        const int error = errno;
        ::unlink(pattern.c_str());
        errno = error;
        return false;
    }
    r.temporary = pattern;
    remember(r.temporary);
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
    // A file system that cannot sync (a pipe, a read-only mount) has nothing
    // more to put on disk.
    if (ok && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
    // The file keeps its owner where the run may give it (a run by another
    // user may not, and the file then belongs to that user).
    if (ok && r.owner >= 0) {
        const int changed = ::fchown(fd, static_cast<uid_t>(r.owner), static_cast<gid_t>(r.group));
        static_cast<void>(changed);
    }
    if (ok && ::fchmod(fd, r.mode) != 0) ok = false;
    if (file != nullptr) ok = UNITS::close(r.unit) && ok;
    r.unit = 0;
    if (ok) ok = std::rename(r.temporary.c_str(), r.target.c_str()) == 0;
    finish(r, !ok);
    return ok;
}

void discard(Replacement& replacement) {
    if (replacement.active()) finish(replacement, true);
}

}  // namespace SAFEFILE
