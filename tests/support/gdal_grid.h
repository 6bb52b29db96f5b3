// GDAL as the independent reader of the raster grids the programs write:
// gdalinfo's report, and the values of every cell or node as
// gdal_translate writes them in its XYZ form (x, y, value of each cell
// centre or node, twelve significant digits). The programs are started
// through the runner of the whole-run cases, their output in a file of
// the folder given.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

inline std::string gdalReport(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    const std::string out = (folder / "gdal.txt").string();
    EXPECT_EQ(runProgram(arguments, out), 0) << arguments[0];
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::array<double, 3>> gdalValues(const std::filesystem::path& grid,
                                                     const std::filesystem::path& folder) {
    const std::string xyz = (folder / "values.xyz").string();
    gdalReport({"gdal_translate", "-q", "-of", "XYZ", "-co", "SIGNIFICANT_DIGITS=12", grid.string(), xyz}, folder);
    std::ifstream in(xyz);
    std::vector<std::array<double, 3>> v;
    for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2];) v.push_back(p);
    return v;
}
