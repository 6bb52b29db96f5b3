/*
 * Looks up the neighbours of finite volumes and prepares the folder names, table prefix and path
 * messages of the ArcEGMO coupling. A neighbour look-up goes through an eight-word record in
 * divindst to a slice of divindex. Folder names pass through withSeparator, so that a file name
 * can be appended directly. Failures travel back to the caller in status.
 */
#include "egmo_common.h"

#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace EGMO {

std::span<const int32_t> Neighbours::group(int32_t v, int32_t g) const {
    const size_t at = 8 * static_cast<size_t>(v - 1);
    if (v < 1 || at + 7 >= divindst.size()) return {};
    // Word 0 is the 1-based start in divindex and the next words are the group sizes: with start
    // 11 and sizes 2, 0, 3, group 3 begins at 13.
    const int32_t* rec = &divindst[at];
    int64_t first = rec[0];
    for (int32_t d = 1; d < g; ++d) first += std::max(rec[d], 0);
    const int64_t count = std::max(rec[g], 0);
    if (first < 1 || static_cast<size_t>(first - 1) >= divindex.size()) return {};
    // A count that runs past the end of divindex is cut to what is left.
    const int64_t room = static_cast<int64_t>(divindex.size()) - first + 1;
    return divindex.subspan(static_cast<size_t>(first - 1), static_cast<size_t>(std::min(count, room)));
}

Cell cellOf(int32_t packed) {
    const SUBBLDWORK::VolumeCell v = SUBBLDWORK::unpackVolume(packed);
    return Cell{v.magnifier, v.c, v.r, v.s};
}

std::string projectPrefix() {
    return FIXEDTEXT::trimRight(FIXEDTEXT::fit(INSTALL.projectCode, 8).substr(0, 4));
}

std::string withSeparator(std::string_view folder) {
    std::string f = FIXEDTEXT::trimRight(folder);
    if (f.empty() || f.back() != INSTALL.pathSeparator) f += INSTALL.pathSeparator;
    return f;
}

std::string outputFolder(int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status > 0) return {};
    UNCAPSLK(folder);
    return withSeparator(folder);
}

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(FIXEDTEXT::trimRight(path), 64);
    CATMESS(section, number, values, status);
    if (status <= 0) status = 4;
}

void pathInformation(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(FIXEDTEXT::trimRight(path), 64);
    CATMESS(section, number, values, status);
}

}  // namespace EGMO
