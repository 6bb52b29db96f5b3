#include "tlv_append.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

constexpr int32_t kFailed = 4;

// The length of the file, whether its first line ends with CR LF and
// whether its last byte ends a line. False when the file cannot be read.
bool inspect(const std::string& path, int64_t& length, bool& crlf, bool& ended) {
    length = 0;
    crlf = false;
    ended = true;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    length = static_cast<int64_t>(size);
    if (length == 0) return true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = true;
    // The end of the first line.
    int previous = 0, c = 0;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            crlf = previous == '\r';
            break;
        }
        previous = c;
    }
    if (std::fseek(f, -1, SEEK_END) != 0) {
        ok = false;
    } else {
        ended = std::fgetc(f) == '\n';
    }
    ok = ok && std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

void APPEND(int32_t& unit, std::string_view name, int64_t& keptBytes, int32_t& status) {
    status = kFailed;
    keptBytes = 0;
    const std::string path = FIXEDTEXT::trimRight(name);
    int64_t length = 0;
    bool crlf = false, ended = true;
    if (!inspect(path, length, crlf, ended)) return;
    const int32_t u = LUNTMP();
    if (!UNITS::open(u, path, "ab")) return;
    if (!ended) {
        const std::string_view end = crlf ? "\r\n" : "\n";
        if (std::fwrite(end.data(), 1, end.size(), UNITS::handle(u)) != end.size() ||
            std::fflush(UNITS::handle(u)) != 0) {
            abandonAppend(u, path, length);
            return;
        }
    }
    keptBytes = length;
    unit = u;
    status = 0;
}

void APPEND(int32_t& unit, std::string_view name, int32_t& status) {
    int64_t kept = 0;
    APPEND(unit, name, kept, status);
}

bool abandonAppend(int32_t unit, std::string_view name, int64_t keptBytes) {
    const std::string path = FIXEDTEXT::trimRight(name);
    if (UNITS::connected(unit)) {
        // What the buffer still holds is given up with the rest.
        std::FILE* f = UNITS::handle(unit);
        std::fflush(f);
        UNITS::close(unit);
    }
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<uintmax_t>(std::max<int64_t>(keptBytes, 0)), ec);
    return !ec;
}

}  // namespace TLV
