// Writes small NTv2 grid-shift files (.gsb) for the tests, byte by byte
// from the published layout: the overview header of eleven 16-byte records
// (the unpadded variant with 4-byte integer records), per sub-file a header
// of eleven records and its shift records of four float32 values (latitude
// shift, longitude shift positive west, two accuracies), rows from the
// south, each row from the east.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace NTV2FILE {

// One sub-file: bounds and spacings in the file's units (longitudes
// positive west), and the shifts of node (row from the south, column from
// the east) in the file's units.
struct SubFile {
    std::string name = "GRID1";
    std::string parent = "NONE";
    double south = 0.0, north = 0.0, eastPositiveWest = 0.0, westPositiveWest = 0.0;
    double latInc = 0.0, lonInc = 0.0;
    std::function<float(int, int)> latShift = [](int, int) { return 0.0f; };
    std::function<float(int, int)> lonShift = [](int, int) { return 0.0f; };
    int32_t countOverride = -1;  // a GS_COUNT other than rows x columns
    int rows() const { return static_cast<int>(std::lround((north - south) / latInc)) + 1; }
    int columns() const { return static_cast<int>(std::lround((westPositiveWest - eastPositiveWest) / lonInc)) + 1; }
};

struct Options {
    std::string unit = "SECONDS";
    bool padded = true;
    int32_t numOrec = 11;
    int32_t numFileOverride = -1;
};

inline void label(std::string& b, const std::string& l) {
    std::string t = l;
    t.resize(8, ' ');
    b += t;
}
template <class T>
void value(std::string& b, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    b.append(bytes, sizeof(T));
}
inline void text(std::string& b, const std::string& s) {
    std::string t = s;
    t.resize(8, ' ');
    b += t;
}

inline std::string bytes(const std::vector<SubFile>& subs, const Options& o = {}) {
    std::string b;
    auto intRecord = [&](const std::string& l, int32_t v) {
        label(b, l);
        value(b, v);
        if (o.padded) value(b, int32_t{0});
    };
    auto textRecord = [&](const std::string& l, const std::string& v) {
        label(b, l);
        text(b, v);
    };
    auto realRecord = [&](const std::string& l, double v) {
        label(b, l);
        value(b, v);
    };
    intRecord("NUM_OREC", o.numOrec);
    // The unpadded variant keeps the pad of NUM_SREC: NUM_FILE's value lies
    // at 36 and GS_TYPE's at 48 there.
    label(b, "NUM_SREC");
    value(b, int32_t{11});
    value(b, int32_t{0});
    intRecord("NUM_FILE", o.numFileOverride >= 0 ? o.numFileOverride : static_cast<int32_t>(subs.size()));
    textRecord("GS_TYPE", o.unit);
    textRecord("VERSION", "NTv2.0");
    textRecord("SYSTEM_F", "DHDN");
    textRecord("SYSTEM_T", "ETRS89");
    realRecord("MAJOR_F", 6377397.155);
    realRecord("MINOR_F", 6356078.962818);
    realRecord("MAJOR_T", 6378137.0);
    realRecord("MINOR_T", 6356752.314140);
    for (const SubFile& s : subs) {
        textRecord("SUB_NAME", s.name);
        textRecord("PARENT", s.parent);
        textRecord("CREATED", "20240101");
        textRecord("UPDATED", "20240101");
        realRecord("S_LAT", s.south);
        realRecord("N_LAT", s.north);
        realRecord("E_LONG", s.eastPositiveWest);
        realRecord("W_LONG", s.westPositiveWest);
        realRecord("LAT_INC", s.latInc);
        realRecord("LONG_INC", s.lonInc);
        const int32_t count = s.countOverride >= 0 ? s.countOverride : s.rows() * s.columns();
        intRecord("GS_COUNT", count);
        for (int r = 0; r < s.rows(); ++r) {
            for (int c = 0; c < s.columns(); ++c) {
                value(b, s.latShift(r, c));
                value(b, s.lonShift(r, c));
                value(b, 0.01f);
                value(b, 0.01f);
            }
        }
    }
    label(b, "END");
    value(b, 0.0);
    return b;
}

inline void write(const std::filesystem::path& file, const std::vector<SubFile>& subs, const Options& o = {}) {
    std::ofstream out(file, std::ios::binary);
    const std::string b = bytes(subs, o);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
}

// A grid of smooth shifts (seconds) over latitude 50..54 and longitude
// from `west` to 16 degrees east, as the map frame's UTM labels read it.
inline SubFile smoothGrid(double west, double lonInc) {
    SubFile s;
    s.south = 50.0 * 3600.0;
    s.north = 54.0 * 3600.0;
    s.eastPositiveWest = -16.0 * 3600.0;
    s.westPositiveWest = -west * 3600.0;
    s.latInc = 1800.0;
    s.lonInc = lonInc;
    s.latShift = [](int r, int c) { return static_cast<float>(0.1 + 0.01 * r + 0.002 * c); };
    s.lonShift = [](int r, int c) { return static_cast<float>(-4.5 + 0.02 * r - 0.001 * c); };
    return s;
}

}  // namespace NTV2FILE
