// Result files made in a folder of their own and moved into place.
#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"

namespace OUTPUTFILES {

namespace {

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
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    SAFEFILE::forgetFolderAtExit(folder_);
}

bool StagingFolder::create(std::string_view besideFile) {
    const std::string file(besideFile);
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    std::string pattern = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
    pattern += ".staged.XXXXXX";
    // A program ended by a signal takes the folder with it: it is made and
    // registered in one step.
    SAFEFILE::SignalsHeld held;
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    folder_ = pattern;
    SAFEFILE::removeFolderAtExit(folder_);
    return true;
}

std::string StagingFolder::path(std::string_view name) const {
    return folder_ + INSTALL.pathSeparator + std::string(name);
}

bool StagingFolder::publish(std::string_view name, const std::string& file) {
    std::string staged = path(name);
    // A symbolic link stays a link: the file it leads to is replaced.
    const std::string target = SAFEFILE::linkTarget(file);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::chmod(staged.c_str(), st.st_mode & 07777) != 0) return false;
    if (SAFEFILE::grouped()) {
        // Its turn to go in place comes after this folder is gone: it waits
        // beside its target, moved there and registered for removal in one
        // step.
        SAFEFILE::SignalsHeld held;
        std::string beside;
        if (!moveBeside(staged, target, beside)) return false;
        return SAFEFILE::place(beside, target);
    }
    return SAFEFILE::place(staged, target);
}

namespace {

// A name that create gives: ".staged." and the six characters mkdtemp
// chooses.
bool stagingName(const std::string& name) {
    static constexpr std::string_view kStem = ".staged.";
    if (name.size() != kStem.size() + 6 || name.compare(0, kStem.size(), kStem) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kStem.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

void removeLeftStaging(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> folders{fs::path(folder)};
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec) && !stagingName(it->path().filename().string()))
            folders.push_back(it->path());
    for (const fs::path& f : folders) {
        std::vector<fs::path> left;
        for (fs::directory_iterator it(f, ec), end; !ec && it != end; it.increment(ec))
            if (stagingName(it->path().filename().string())) {
                const fs::file_type type = it->symlink_status(ec).type();
                if (type == fs::file_type::directory || type == fs::file_type::symlink) left.push_back(it->path());
            }
        // A link goes itself, never what it leads to.
        for (const fs::path& p : left) fs::remove_all(p, ec);
    }
}

bool publishKeepingPrevious(StagingFolder& staging, std::string_view name, const std::string& target) {
    std::error_code ec;
    const std::string backup = target + ".bak";
    const bool hadBackup = std::filesystem::exists(backup, ec);
    if (std::filesystem::exists(target, ec)) {
        bool sourceFailed = false;
        if (!SAFEFILE::copyFile(target, backup, -1, false, sourceFailed)) return false;
    }
    if (staging.publish(name, target)) return true;
    if (!hadBackup) std::filesystem::remove(backup, ec);
    return false;
}

}  // namespace OUTPUTFILES
