// The user's rename of a file (FILRENAM): the file itself is moved; between
// file systems through the safe replace's copy. It stands above the safe
// replace, which opens its staged files on the file units below both.
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "caterror.h"
#include "fixedtext.h"
#include "safefile.h"
#include "utilit90.h"
#include "utilit90_internal.h"

void FILRENAM(std::string_view oldPath, std::string_view newPath, int32_t& status) {
    std::array<int32_t, 16> words{};
    const std::string from = FIXEDTEXT::trimRight(oldPath);
    const std::string to = FIXEDTEXT::trimRight(newPath);
    std::error_code ec;
    const bool exists = std::filesystem::exists(from, ec);
    if (ec) {
        packName64(from, words);
        CATMESS("TALVERON", 20, words, 16, status);
        CATERR("filrenam");
        return;
    }
    auto failed = [&] {
        packName64(to, words);
        CATMESS("TALVERON", 30, words, 16, status);
        CATERR("filrenam");
    };
    if (!exists) {
        // Without a source the target goes.
        FILEDELETE(to, status);
        if (status != 0) failed();
        return;
    }
    // The rename replaces an existing target in one step; the target is
    // never deleted before the source has taken its place. Between file
    // systems the source is copied beside the target, renamed over it and
    // then removed.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        bool sourceFailed = false;
        if (errno != EXDEV || !SAFEFILE::copyFile(from, to, -1, true, sourceFailed) ||
            std::remove(from.c_str()) != 0)
            return failed();
    } else if (SAFEFILE::waitsForDisk()) {
        // The rename on disk, so that a power failure cannot bring the old
        // file back (a marker of an Unsynced turn does not wait for it).
        SAFEFILE::syncFolder(SAFEFILE::folderOf(to));
    }
    status = 0;
}
