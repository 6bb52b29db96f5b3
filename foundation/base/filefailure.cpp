/*
 * Shows a file failure as a catalog message with the reason beneath it. The reason waits in one
 * list shared by the whole process: show() fills it before CATMESS runs, code that displays the
 * message may empty it through takeFollowingLines(), and show() writes out whatever is left.
 */
#include "filefailure.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "caterror.h"
#include "fixedtext.h"
#include "foundation/base/messagepath.h"

namespace FILEFAILURE {

namespace {

std::vector<std::string>& following() {
    static std::vector<std::string> lines;
    return lines;
}

// Whether the folder name is one that a staging folder has: ".staged."
// and six characters.
bool stagingName(std::string_view name) {
    constexpr std::string_view kHead = ".staged.";
    return name.size() == kHead.size() + 6 && name.substr(0, kHead.size()) == kHead;
}

}  // namespace

// Looks only at the folder directly above the file: "out/.staged.Ab12Cd/run.txt" becomes
// "out/run.txt". A path whose last slash is its first character has no such folder and returns
// early, before slash - 1 could wrap around.
std::string shownName(std::string_view path) {
    std::string p = FIXEDTEXT::trimRight(path);
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return p;
    const size_t before = p.find_last_of('/', slash - 1);
    const size_t from = before == std::string::npos ? 0 : before + 1;
    if (!stagingName(std::string_view(p).substr(from, slash - from))) return p;
    return p.substr(0, from) + p.substr(slash + 1);
}

std::string reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

void show(std::string_view section, int32_t number, std::string_view file, int error, int32_t& status) {
    // The explicit string_view selects the overload that takes text; the temporary string behind
    // it lives until that call returns.
    show(section, number, file, std::string_view(reason(error)), status);
}

void show(std::string_view section, int32_t number, std::string_view file, std::string_view why,
          int32_t& status) {
    CatValues values;
    values.a(shortenedPath(shownName(file)), 64);
    following() = {std::string(why)};
    status = 0;
    CATMESS(section, number, values, status);
    for (const std::string& line : takeFollowingLines()) ERRORLOGMOD::OUTMESS("  " + line);
    // Callers can rely on a positive status after a failure, whatever CATMESS left in it.
    if (status <= 0) status = 4;
}

std::vector<std::string> takeFollowingLines() {
    return std::exchange(following(), {});
}

}  // namespace FILEFAILURE
