// A design file seed made in the tests (the DGN device copies a seed into
// every plot): its control block, an optional colour table and the end of
// design.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A seed file made here: a control block of 766 words to follow (level 8,
// type 9: the bytes 08 09 FE 02 by which readers know a design file), a
// colour table element (level 1, type 5) and the end-of-design word.

inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

inline void put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    put16(b, at, u >> 16);
    put16(b, at + 2, u & 0xFFFF);
}

// The VAX D bytes of a value that a double holds exactly.
inline void putVax(std::vector<uint8_t>& b, size_t at, double v) {
    if (v == 0.0) return;
    int p = 0;
    const double m = std::frexp(std::fabs(v), &p);
    const auto f = static_cast<uint64_t>(std::ldexp(m, 56));
    put16(b, at, (v < 0 ? 0x8000u : 0u) | (static_cast<uint32_t>(p + 128) << 7) | ((f >> 48) & 0x7F));
    put16(b, at + 2, (f >> 32) & 0xFFFF);
    put16(b, at + 4, (f >> 16) & 0xFFFF);
    put16(b, at + 6, f & 0xFFFF);
}

struct Seed {
    int32_t subunits = 10, resolution = 100;  // 1000 units of resolution per world unit
    bool threeD = false;
    double originX = 0.0, originY = 0.0;
    int32_t controlWords = 766;
    bool deletedCell = false;   // a type-66 element before the colour table
    bool colourTable = true;
};

// Seed colours: raw triple 0 is index 255 (black); index 0 white, 1 red,
// 2 green, 3 blue, 4 yellow, every other index a dull brown.
inline std::vector<uint8_t> seedBytes(const Seed& s) {
    std::vector<uint8_t> b(2 * (static_cast<size_t>(s.controlWords) + 2), 0);
    b[0] = s.threeD ? 0xC8 : 0x08;
    b[1] = 9;
    put16(b, 2, static_cast<uint32_t>(s.controlWords));
    if (b.size() >= 1264) {
        put32(b, 1112, s.subunits);
        put32(b, 1116, s.resolution);
        b[1120] = 'M';
        b[1122] = 'm';
        if (s.threeD) b[1214] = 0x40;
        putVax(b, 1240, s.originX);
        putVax(b, 1248, s.originY);
    }
    if (s.deletedCell) {
        std::vector<uint8_t> cell(2 * 20, 0);
        cell[0] = 1;
        cell[1] = 66;
        put16(cell, 2, 18);
        b.insert(b.end(), cell.begin(), cell.end());
    }
    if (s.colourTable) {
        std::vector<uint8_t> t(2 * (401 + 2), 0);
        t[0] = 1;
        t[1] = 5;
        put16(t, 2, 401);
        const std::array<std::array<uint8_t, 3>, 6> named{{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                                          {255, 255, 0}, {0, 0, 0}}};
        for (size_t k = 0; k < 256; ++k) {
            const size_t index = k == 0 ? 255 : k - 1;
            std::array<uint8_t, 3> c{150, 100, 50};
            if (index < 5) c = named[index];
            if (index == 255) c = named[5];
            for (size_t j = 0; j < 3; ++j) t[38 + 3 * k + j] = c[j];
        }
        b.insert(b.end(), t.begin(), t.end());
    }
    b.push_back(0xFF);
    b.push_back(0xFF);
    b.push_back(0);
    b.push_back(0);
    return b;
}

inline void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A seed of one unit of resolution per metre: national-grid coordinates
// fit the design plane, and a design file's coordinates are the world's.
inline void writeMetreSeed(const std::string& file) {
    Seed seed;
    seed.subunits = 1;
    seed.resolution = 1;
    writeBytes(file, seedBytes(seed));
}

