// The older binary cut-out file "clipsave" written byte for byte as the
// work area's array file lays it out, without the program's writer: a
// record of 1024 bytes with the tag "BINARY  " and the header line of the
// array "limits" (real, element length 4, one dimension), each four
// characters packed into a little-endian integer (so they lie reversed),
// then the reals, little-endian, in records of 1024 bytes padded with
// zeros.
#pragma once

#include <bit>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

namespace OLDCUTOUT {

inline std::string bytes(std::span<const float> reals) {
    static_assert(std::endian::native == std::endian::little);
    char line[128];
    std::snprintf(line, sizeof line, "* limits   r%5d%8zu%8d%8d%8d %s", 4, reals.size(), 0, 0, 0,
                  "01.01.2027 12:00:00:00");
    const std::string header = std::string("BINARY  ") + line;
    const size_t data = (reals.size_bytes() + 1023) / 1024 * 1024;
    std::string out(1024 + data, '\0');
    for (size_t k = 0; k + 4 <= header.size(); k += 4)
        for (size_t b = 0; b < 4; ++b) out[k + b] = header[k + 3 - b];
    std::memcpy(out.data() + 1024, reals.data(), reals.size_bytes());
    return out;
}

}  // namespace OLDCUTOUT
