#include "tlv_append.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixedtext.h"
#include "safefile.h"
#include "utilit90.h"

namespace TLV {
namespace {

constexpr size_t kLineLength = 1024;
constexpr int32_t kFailed = 4;

// The lines of the file, each without its line end and trailing blanks and
// cut to 1024 characters; crlf tells whether the first line ended with CR
// LF. False when the file cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines, bool& crlf) {
    crlf = false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) return false;
    std::FILE* f = UNITS::handle(unit);
    std::string line;
    while (UNITS::readLine(f, line, kLineLength + 1)) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        if (lines.empty()) crlf = cr;
        if (line.size() > kLineLength) line.resize(kLineLength);
        lines.push_back(FIXEDTEXT::trimRight(line));
    }
    const bool ok = std::ferror(f) == 0;
    return UNITS::close(unit) && ok;
}

// Writes the lines in place of the file; false when that failed (the file
// stays as it was).
bool rewrite(const std::string& path, const std::vector<std::string>& lines, bool crlf) {
    SAFEFILE::Replacement work;
    if (!SAFEFILE::begin(path, true, work)) return false;
    std::FILE* f = UNITS::handle(work.unit);
    const std::string_view end = crlf ? "\r\n" : "\n";
    for (const std::string& line : lines) {
        if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), f) != line.size()) ||
            std::fwrite(end.data(), 1, end.size(), f) != end.size()) {
            SAFEFILE::discard(work);
            return false;
        }
    }
    return SAFEFILE::commit(work);
}

}  // namespace

void APPEND(int32_t& unit, std::string_view name, int32_t& status) {
    status = kFailed;
    const std::string path = FIXEDTEXT::trimRight(name);
    std::vector<std::string> lines;
    bool crlf = false;
    if (!readLines(path, lines, crlf) || !rewrite(path, lines, crlf)) return;
    const int32_t u = LUNTMP();
    if (!UNITS::open(u, path, "ab")) return;
    unit = u;
    status = 0;
}

}  // namespace TLV
