/*
 * Wraps the file selector, the line reader and the message routines for the plot file tools;
 * readLines shows no message itself, so a caller that wants a failed read reported has to call
 * fileMessage.
 */
#include "plotfiles_common.h"

#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/launcher/tlvroutine.h"

namespace PLOTFILES {

bool chooseFile(std::string_view extension, std::string& path, std::string_view routine, int32_t& status) {
    status = 0;
    std::string start = TLV::projectFolderFor("");
    std::string name(32, ' ');
    const std::string extensions[1] = {std::string(extension)};
    std::string full(256, ' ');
    int32_t selector = 0;
    TLV::FILSELBX(false, start, name, extensions, 1, full, selector);
    if (selector == 130) {
        CATMESS("TALVERON", 130, CatValues{}, status);
        status = 1;
        CATERR(routine);
        return false;
    }
    // Cancel arrives as a negative selector and leaves status at 0, so a caller tells it from the
    // failure above by status alone.
    if (selector < 0) return false;
    path = FIXEDTEXT::trimRight(full);
    return !path.empty();
}

bool readLines(const std::string& file, size_t limit, std::vector<std::string>& lines) {
    lines.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a CR LF line end, so it is dropped here, before
        // the cut, and does not count towards limit.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > limit) line.resize(limit);
        lines.push_back(line);
    }
    // Reaching the end of the file also stops getline, so only bad() marks a real read error.
    return !in.bad();
}

void fileMessage(int32_t number, const std::string& file, std::string_view routine, int32_t& status) {
    CatValues values;
    values.a(file, 64);
    CATMESS("TALVERON", number, values, status);
    status = 1;
    CATERR(routine);
}

bool sameFile(const std::string& a, const std::string& b) {
    return a == b || SAMEFILE(a, b);
}

}  // namespace PLOTFILES
