/*
 * Collects the files of a run in hidden staging folders and moves them to their targets together,
 * so that the saved run is not replaced piece by piece. open starts a staging folder in the save
 * folder, stagedPath redirects single graph files into it or into a staging folder beside their
 * own target, and place publishes everything and removes outdated files. One static Store holds
 * the state for all functions, and close drops whatever was not placed. liveFolder and liveFile
 * work without that state: they find the staging folder of a running program by its lock.
 */
#include "running_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <list>

#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"

namespace RUNNINGSTORE {

namespace {

namespace fs = std::filesystem;

// Used both to copy the files of a continued run and to remove outdated ones in place. An
// extension missing here would be left out of the copy, and its old file would stay beside a new
// set.
constexpr std::array<std::string_view, 18> kExtensions{"inf", "nam", "tim", "hra", "qra", "qgr", "qfl", "eig", "res",
                                                       "bib", "bil", "big", "bgk", "bgn", "peg", "peq", "pem", "pid"};
constexpr std::array<std::string_view, 4> kExtremes{"hmin", "hmax", "hqu", "qgqu"};

// The staging folder of the graph files in one folder beside the saved run.
struct Beside {
    std::string folder;  // the graphs' folder, with a closing separator
    SAFEFILE::StagingFolder staging;
};

struct Store {
    SAFEFILE::StagingFolder staging;
    std::string folder;  // with a closing separator, empty when none is open
    std::string save;    // the save folder of the open store
    // A list, so that the entries, each owning a staging folder, keep their addresses when another
    // is added.
    std::list<Beside> beside;
    // Outlives close, so the targets can still be asked for after place; the next open or reset
    // empties it.
    std::vector<std::string> graphs;  // the graph files' targets since the last open
    // Set by startAfresh and kept across open and close; only a successful place or reset clears
    // it.
    bool afresh = false;
};
Store& store() {
    static Store s;
    return s;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The files of the staging folder, in the order of their names (the
// temporary files of a replacement under way left out).
std::vector<std::string> storedNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.' || SAFEFILE::temporaryName(name, true)) continue;
        if (it->is_regular_file(ec)) names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the order of publishing repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a file (or a symbolic link itself) of the save folder with the
// set; a folder of that name stays. False when the removal failed.
bool removeWithSet(const std::string& path) {
    struct stat st {};
    // A path that lstat cannot find counts as removed. Because lstat does not follow links, a link
    // to a folder is no folder here and is removed itself.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
    return SAFEFILE::removeFile(path);
}

}  // namespace

std::span<const std::string_view> hydrographExtensions() {
    return kExtensions;
}

std::span<const std::string_view> extremesNames() {
    return kExtremes;
}

// saveFolder needs its closing separator, as names are appended directly. On failure no store is
// open and failedFile names the folder or file concerned.
bool open(const std::string& saveFolder, bool continued, std::string& failedFile) {
    close();
    Store& s = store();
    s.graphs.clear();
    if (!s.staging.create(saveFolder + "gangline.inf")) {
        failedFile = saveFolder;
        return false;
    }
    s.folder = s.staging.path("");
    s.save = saveFolder;
    if (!continued) return true;
    for (const std::string_view extension : kExtensions) {
        const std::string name = "gangline." + std::string(extension);
        std::error_code ec;
        // A file the earlier run did not write is passed over, not treated as an error.
        if (!fs::is_regular_file(saveFolder + name, ec)) continue;
        bool sourceFailed = false;
        if (!SAFEFILE::copyFile(saveFolder + name, s.folder + name, -1, false, sourceFailed)) {
            // The clean-up in close may change errno, so the reason of the failed copy is kept for
            // the caller.
            const int error = errno;
            failedFile = sourceFailed ? saveFolder + name : s.folder + name;
            close();
            errno = error;
            return false;
        }
    }
    return true;
}

bool isOpen() {
    return !store().folder.empty();
}

const std::string& folder() {
    return store().folder;
}

bool stagedPath(const std::string& target, std::string& path, bool& staged) {
    Store& s = store();
    staged = isOpen();
    if (!staged) {
        path = target;
        return true;
    }
    // "out/a.plt" splits into "out/" and "a.plt"; a bare "a.plt" gets the folder "./".
    const size_t cut = target.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string("./") : target.substr(0, cut + 1);
    const std::string name = target.substr(cut == std::string::npos ? 0 : cut + 1);
    if (std::find(s.graphs.begin(), s.graphs.end(), target) == s.graphs.end()) s.graphs.push_back(target);
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a relative path or a link to the
    // save folder also ends up in the main staging folder.
    if (fs::equivalent(folder, s.save, ec)) {
        path = s.folder + name;
        return true;
    }
    for (Beside& b : s.beside) {
        if (b.folder != folder && !fs::equivalent(folder, b.folder, ec)) continue;
        path = b.staging.path(name);
        return true;
    }
    Beside& b = s.beside.emplace_back();
    b.folder = folder;
    // The entry is taken out again on failure, so that a later call for this folder does not find
    // one without a staging folder.
    if (!b.staging.create(target)) {
        const int error = errno;
        s.beside.pop_back();
        errno = error;
        return false;
    }
    path = b.staging.path(name);
    return true;
}

const std::vector<std::string>& stagedTargets() {
    return store().graphs;
}

void startAfresh() {
    store().afresh = true;
}

bool place(const std::string& saveFolder, std::vector<std::string>& placed, std::string& failedTarget) {
    placed.clear();
    Store& s = store();
    // With no store open the list is empty, yet the removals below still run after startAfresh.
    const std::vector<std::string> names = isOpen() ? storedNames(s.folder) : std::vector<std::string>{};
    // A staged gangline.inf means the whole family is replaced: if the save folder still has a
    // gangline.pid and none is staged, the old one goes.
    const bool family = holds(names, "gangline.inf");
    {
        // The set has to exist before the first publish, and the block ends it before close
        // removes the staging folders.
        SAFEFILE::FileSet set;
        for (const std::string& name : names) {
            const std::string target = saveFolder + name;
            if (!s.staging.publish(name, target)) {
                failedTarget = target;
                return false;
            }
            placed.push_back(target);
        }
        for (Beside& b : s.beside)
            for (const std::string& name : storedNames(b.staging.path(""))) {
                const std::string target = b.folder + name;
                if (!b.staging.publish(name, target)) {
                    failedTarget = target;
                    return false;
                }
                placed.push_back(target);
            }
        // A name that was just staged counts as done, so the new file is not removed along with
        // the old ones.
        auto drop = [&](std::string_view name) {
            const std::string file(name);
            if (holds(names, file) || removeWithSet(saveFolder + file)) return true;
            failedTarget = saveFolder + file;
            return false;
        };
        for (const std::string_view extension : kExtensions)
            if ((family || s.afresh) && !drop("gangline." + std::string(extension))) return false;
        // The extremes do not belong to the gangline family, so a new gangline.inf alone leaves
        // them in the save folder.
        for (const std::string_view name : kExtremes)
            if (s.afresh && !drop(name)) return false;
        // A signal that comes while the set goes in place ends the run
        // after it: the note the run leaves then says which set is there.
        SAFEFILE::SignalsHeld held;
        if (!set.place(&failedTarget)) return false;
        // Reached only once the set is in place and while signals are still held, so the note
        // cannot change for a set that failed.
        SAFEFILE::setSignalNoteVariant(1);
    }
    // The failure returns above skip this: the staging folders and the afresh mark then remain
    // until close or reset.
    close();
    s.afresh = false;
    return true;
}

void close() {
    Store& s = store();
    s.staging.remove();
    s.beside.clear();
    s.folder.clear();
    s.save.clear();
}

void reset() {
    close();
    store().afresh = false;
    store().graphs.clear();
}

std::string liveFolder(const std::string& saveFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(saveFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".staged.", 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        const std::string folder = it->path().string() + "/";
        // Passes over staging folders without a gangline.inf, such as those holding only graph
        // files.
        if (!fs::is_regular_file(folder + "gangline.inf", ec)) continue;
        // A live run holds the folder's lock; one that nobody holds was left
        // by a run that ended by force.
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // LOCK_NB answers at once instead of waiting for the run to end. The shared lock lets
        // several readers probe together without taking each other for a live run; closing the
        // descriptor gives it back.
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held) return folder;
    }
    return {};
}

// With a live run, "save/gangline.tim" becomes the same name inside its staging folder; otherwise
// path comes back unchanged.
std::string liveFile(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
    const std::string live = liveFolder(folder);
    return live.empty() ? path : live + path.substr(cut == std::string::npos ? 0 : cut + 1);
}

}  // namespace RUNNINGSTORE

// Registers reset rather than close, because close leaves the afresh mark and the graph list
// standing.
VELDRA_SUBSYSTEM(running_store, RUNNINGSTORE::reset)
