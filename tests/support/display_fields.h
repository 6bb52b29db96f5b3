// A parameter table given the display fields that the parameter maps'
// editing writes (W 7, WEXP 3, COLB 2, COLA 2, ASCI 32, character fields),
// appended to its field list with blank values; every other byte of its
// records stays as it was. Written at the byte level, so that the table
// under test holds exactly the source's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool addDisplayFields(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.size() < 33) return false;
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8)); };
    const uint32_t records = static_cast<uint32_t>(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24));
    const uint32_t header = u16(8), length = u16(10);
    if (bytes.size() < header + static_cast<size_t>(records) * length) return false;
    struct Added {
        const char* name;
        unsigned char width;
    };
    const Added added[5] = {{"W", 7}, {"WEXP", 3}, {"COLB", 2}, {"COLA", 2}, {"ASCI", 32}};
    uint32_t extra = 0;
    std::vector<unsigned char> out(bytes.begin(), bytes.begin() + (header - 1));  // without the terminator
    for (const Added& a : added) {
        unsigned char d[32] = {};
        std::memcpy(d, a.name, std::strlen(a.name));
        d[11] = 'C';
        d[16] = a.width;
        out.insert(out.end(), d, d + 32);
        extra += a.width;
    }
    out.push_back(0x0D);
    const uint32_t newHeader = static_cast<uint32_t>(out.size()), newLength = length + extra;
    out[8] = static_cast<unsigned char>(newHeader & 0xFF);
    out[9] = static_cast<unsigned char>(newHeader >> 8);
    out[10] = static_cast<unsigned char>(newLength & 0xFF);
    out[11] = static_cast<unsigned char>(newLength >> 8);
    for (uint32_t r = 0; r < records; ++r) {
        const size_t at = header + static_cast<size_t>(r) * length;
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        out.insert(out.end(), extra, ' ');
    }
    out.push_back(0x1A);
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return o.good();
}
