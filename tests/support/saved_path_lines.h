// The path lines a run saved, "wa<label>" (walpoin: 5 x npts x marks) and
// "wt<label>" (waltimer: marks x 2) in its save folder, as the store reads
// them back (as a restart reads them); the test is told of a failure.
// Needs an open store.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"

namespace SAVEDPATHLINES {

// The points of every path line at every mark: the code of its cell
// (magnifier and layer), x, y, z; the marks' times (s) and isochrones.
struct PathLines {
    int32_t npts = 0, marks = 0;
    std::vector<float> points, times;

    float at(int32_t column, int32_t point, int32_t mark) const {
        return points[static_cast<size_t>(column - 1) +
                      5 * (static_cast<size_t>(point - 1) + static_cast<size_t>(npts) * (mark - 1))];
    }
    double x(int32_t point, int32_t mark) const { return at(2, point, mark); }
    double y(int32_t point, int32_t mark) const { return at(3, point, mark); }
    double z(int32_t point, int32_t mark) const { return at(4, point, mark); }
    int32_t code(int32_t point, int32_t mark) const { return static_cast<int32_t>(at(1, point, mark)); }
    double time(int32_t mark) const { return times[static_cast<size_t>(mark - 1)]; }
    bool isochrone(int32_t mark) const { return times[static_cast<size_t>(marks + mark - 1)] > -5e37f; }
};

// The path lines saved at the label in the save folder.
inline PathLines read(const std::filesystem::path& save, const std::string& label) {
    PathLines p;
    int32_t status = 0;
    std::string name;
    MEMIN(name, (save / ("wa" + label)).string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(name), "walpoin");
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR("walpoin"), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 5);
    p.npts = d2;
    p.marks = d3;
    p.points.resize(static_cast<size_t>(d1) * d2 * d3);
    MEMRDR(MEMNR("walpoin"), p.points, status);
    MEMIN(name, (save / ("wt" + label)).string(), status);
    EXPECT_EQ(FIXEDTEXT::trimRight(name), "waltimer");
    MEMDIM(MEMNR("waltimer"), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, p.marks);
    p.times.resize(static_cast<size_t>(d1) * 2);
    MEMRDR(MEMNR("waltimer"), p.times, status);
    EXPECT_EQ(status, 0);
    return p;
}

}  // namespace SAVEDPATHLINES
