/*
 * Reads floats from a text file into the caller's array through one shared reader, which two entry
 * points call with a flag that decides whether a read error is reported or just ends the list. The
 * count carries the limit in and the number stored out. After status 1 the array may already hold
 * numbers that the count does not tell of.
 */
#include "isord.h"

#include <algorithm>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

void readNumbers(std::string_view path, std::span<float> values, int32_t& count, bool quietReadErrors,
                 int32_t& status) {
    status = 0;
    // A negative count becomes 0 and one beyond the array is cut to its size, so the index below
    // stays inside.
    const int32_t capacity = std::clamp<int32_t>(count, 0, static_cast<int32_t>(values.size()));
    const std::string file = FIXEDTEXT::trimRight(path);
    auto fail = [&](int32_t number) {
        CatValues v;
        v.a(shortenedPath(file), 64);
        CATMESS("GRAPHIK", number, v, status);
        CATERR("isord");
        status = 1;
    };
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, file, "rb")) {
        count = 0;
        return fail(30);
    }
    std::FILE* f = UNITS::handle(unit);
    std::string line;
    int32_t i = 0;
    bool full = false;
    while (!full && UNITS::readLine(f, line, 72)) {
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (const size_t cr = line.find('\r'); cr != std::string::npos) line[cr] = ' ';
        while (!FIXEDTEXT::isBlank(line)) {
            float value = 0.0f;
            int32_t flag = 0;
            GEOREA(line, value, flag);
            if (flag != 0) break;
            // Tested only once a further number is read: with room for 3, a fourth number is
            // dropped and ends the reading.
            if (i == capacity) {
                full = true;
                break;
            }
            values[static_cast<size_t>(i++)] = value;
        }
    }
    // The stream's error state has to be asked for before the unit is closed.
    const bool readError = !full && std::ferror(f) != 0;
    const bool closed = UNITS::close(unit);
    if (readError && !quietReadErrors) return fail(20);
    if (!closed) return fail(20);
    count = i;
}

}  // namespace

void ISORD(std::string_view path, std::span<float> values, int32_t& count, int32_t& status) {
    readNumbers(path, values, count, false, status);
}

void ISORDLAY(std::string_view path, std::span<float> values, int32_t& count, int32_t /*unused*/, int32_t& status) {
    readNumbers(path, values, count, true, status);
}

}  // namespace TLV
