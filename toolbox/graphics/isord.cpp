#include "isord.h"

#include <algorithm>
#include <cstdio>

#include "caterror.h"
#include "fixedtext.h"
#include "tlv_numbers.h"
#include "utilit90.h"

namespace TLV {

void ISORD(std::string_view path, std::span<float> values, int32_t& count, int32_t& status) {
    status = 0;
    const int32_t wanted = std::clamp<int32_t>(count, 0, static_cast<int32_t>(values.size()));
    count = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    auto fail = [&] {
        CatValues v;
        v.a(file.size() > 64 ? file.substr(file.size() - 64) : file, 64);
        CATMESS("GRAPHIK", 20, v, status);
        CATERR("isord");
        status = 1;
    };
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, file, "rb")) return fail();
    std::FILE* f = UNITS::handle(unit);
    std::string line;
    while (count < wanted && UNITS::readLine(f, line, 72)) {
        for (char& c : line)
            if (c == '\t' || c == '\r') c = ' ';
        while (count < wanted && !FIXEDTEXT::isBlank(line)) {
            float value = 0.0f;
            int32_t flag = 0;
            GEOREA(line, value, flag);
            if (flag != 0) break;
            values[static_cast<size_t>(count++)] = value;
        }
    }
    const bool readError = std::ferror(f) != 0;
    UNITS::close(unit);
    if (readError) fail();
}

}  // namespace TLV
