/*
 * Finds, creates, reads and rewrites the settings files of the exports. A load first calls
 * createSettingsIfMissing and, if that returns true, reads the file through readValueLines, which
 * hands each line from ValueLines to the reader at the same position. Values are known by their
 * order alone, so a file and its readers must change together.
 */
#include "settingsfile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace PLOTEXPORT {

std::string settingsPath(std::string_view output, std::string_view name) {
    const std::string o = FIXEDTEXT::trimRight(output);
    const size_t cut = o.find_last_of(INSTALL.pathSeparator);
    // The separator stays with the folder part: with "/" as separator, "plots/map.plt" and
    // "gl2.cfg" give "plots/gl2.cfg".
    return (cut == std::string::npos ? std::string() : o.substr(0, cut + 1)) + std::string(name);
}

void settingsMessage(int32_t number, const std::string& path, int32_t& status) {
    CatValues v;
    v.a(path.substr(0, std::min<size_t>(path.size(), 64)), 64);
    CATMESS("GRAPHIK", number, v, status);
    if (status <= 0) status = 1;
}

std::string crlfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

void sayNotWritten(const std::string& path, int error, int32_t& status) {
    if (error == 0) return settingsMessage(30, path, status);
    FILEFAILURE::show("GRAPHIK", 30, path, error, status);
    if (status <= 0) status = 1;
}

void replaceSettings(const std::string& path, const std::string& text, std::string_view plot, int32_t& status) {
    status = 0;
    if (SAFEFILE::writeFile(path, text)) return;
    // Taken at once, since any later library call may overwrite errno.
    const int error = errno;
    const bool folderTakesNone =
        error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS;
    // A full disk, for instance, is not among these errors, so the message then names the settings
    // file.
    sayNotWritten(folderTakesNone && !plot.empty() ? std::string(plot) : path, error, status);
}

bool createSettingsIfMissing(const std::string& path, const std::string& text, int32_t& status) {
    status = 0;
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    // A file that is merely missing sets no error here; only a lookup that itself fails does.
    if (ec) {
        settingsMessage(30, path, status);
        return false;
    }
    if (there) return true;
    if (!SAFEFILE::writeFile(path, text)) return false;
    TLV::DAFFIRM(TLV::shownName(path) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
    return true;
}

bool ValueLines::next(std::string& line) {
    std::string raw;
    for (;;) {
        if (!std::getline(in_, raw)) return false;
        // The file is opened in binary mode, so the CR of a CR LF ending is still on the line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A blank line is not skipped: it counts as a value line and takes the place of a value.
        if (raw.empty() || raw[0] != '*') break;
    }
    line = FIXEDTEXT::fit(raw, 72);
    UNCAPSLK(line);
    return true;
}

// Values read before a missing required line stay set, so the caller must go by status.
void readValueLines(const std::string& path, std::initializer_list<LineReader> required,
                    std::initializer_list<LineReader> optional, int32_t& status) {
    status = 0;
    ValueLines in(path);
    if (!in.open()) return settingsMessage(20, path, status);
    std::string line;
    for (const LineReader& read : required) {
        if (!in.next(line)) return settingsMessage(20, path, status);
        read(line);
    }
    for (const LineReader& read : optional) {
        if (!in.next(line)) return;
        read(line);
    }
}

float drawingUnits(float millimetres, int32_t scale) {
    return 0.001f * millimetres * static_cast<float>(scale);
}

float paperMillimetres(float height, int32_t scale) {
    const int32_t tenfold = scale * 10;
    // Reverses drawingUnits: 2 mm at scale 500 is 1.0 unit, and 1.0 / 5000 x 10000 is 2 mm again.
    return tenfold != 0 ? height / static_cast<float>(tenfold) * 10000.0f : 1.75f;
}

int32_t firstInteger(std::string line, int32_t fallback) {
    int32_t value = 0, flag = 0;
    TLV::GEOINT(line, value, flag);
    // The flag decides, not the value, so a 0 written in the file is kept.
    return flag != 0 ? fallback : value;
}

float firstReal(std::string line, float fallback) {
    float value = 0.0f;
    int32_t flag = 0;
    TLV::GEOREA(line, value, flag);
    return flag != 0 ? fallback : value;
}

}  // namespace PLOTEXPORT
