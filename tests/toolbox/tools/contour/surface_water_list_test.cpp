// The surface-water list of a waters listing written by hand: the listing's
// name by the label, the two tables' entry numbers and values (the first's
// in columns 14 to 20, the second's in 30 to 37) in one list, lines before
// the first header passed over, more lines than any fixed list would hold
// kept whole, and a missing listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "toolbox/tools/contour/isoober.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class SurfaceWaterList : public ToolProjectFixture {};

std::string firstLine(int number, float value) {
    char b[96];
    std::snprintf(b, sizeof b, "%5d Lake%-3d%7.2f", number, number, static_cast<double>(value));
    return b;
}
std::string secondLine(int number, float value) {
    char b[96];
    std::snprintf(b, sizeof b, "%5d River%-3d%15s%8.3f", number, number, "", static_cast<double>(value));
    return b;
}

TEST_F(SurfaceWaterList, BothTablesInOneList) {
    EXPECT_EQ(GEOISOL::surfaceWaterListing("h_202007", ""), "wa202007.01");
    EXPECT_EQ(GEOISOL::surfaceWaterListing("h_202007", "03"), "wa202007.03");
    EXPECT_EQ(GEOISOL::surfaceWaterListing("h_250106", ""), "wa192501.06");
    {
        std::ofstream f(folder_ / "result" / "wa202007.01", std::ios::binary);
        f << firstLine(99, 1.0f) << "\r\n"  // before any header
          << "Number Name   Level\r\n";
        for (int k = 1; k <= 300; ++k) f << firstLine(k, 10.0f + static_cast<float>(k) / 4.0f) << "\r\n";
        f << "\r\nNumber    Name                   Flow\r\n";
        f << secondLine(7, 0.125f) << "\r\n" << secondLine(8, -2.5f) << "\r\n";
    }
    std::vector<int32_t> numbers;
    std::vector<float> values;
    int32_t first = 0, second = 0, status = 0;
    GEOISOL::ISOOBER("h_202007", "", numbers, values, second, first, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(first, 300);
    EXPECT_EQ(second, 2);
    ASSERT_EQ(numbers.size(), 302u);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_FLOAT_EQ(values[0], 10.25f);
    EXPECT_EQ(numbers[299], 300);
    EXPECT_FLOAT_EQ(values[299], 85.0f);
    EXPECT_EQ(numbers[300], 7);
    EXPECT_FLOAT_EQ(values[300], 0.125f);
    EXPECT_EQ(numbers[301], 8);
    EXPECT_FLOAT_EQ(values[301], -2.5f);
    // A missing listing.
    GEOISOL::ISOOBER("h_202008", "", numbers, values, second, first, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(numbers.empty());
}

}  // namespace
