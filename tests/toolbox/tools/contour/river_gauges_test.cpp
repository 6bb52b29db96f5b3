// The river gauges of a head map from a waters listing written by hand: the
// listing's name by the time unit, one gauge per river cell at its map
// cell's centre with the water level less the output height offset
// (100.00 - 0.15 = 99.85), the second level and the flow as label lines,
// the symbol by the flow and the flags, the selected rivers by the map's
// layers, a river cell outside the map an error; the cell-key packing
// switch is put back after the reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isopegfl.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string riverLine(const char* name, int column, int row, int layer, double h, double second, char flag1,
                      char flag2, double q) {
    char b[128];
    std::snprintf(b, sizeof b, "%-3s %3d%3d%2d%9.2f%9.2f %c%c%16s%13.5f", name, column, row, layer, h, second, flag1,
                  flag2, "", q);
    return b;
}

class RiverGauges : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GEOISOL::TOOLSTATE.timeUnit = 6;
        GEOISOL::PIPELINE.referenceHeight = 0.15f;
        keys_ = {{0, 2, 3, 1}, {0, 4, 4, 2}, {0, 2, 3, 2}};
        geometry_ = {{150.0, 100.0, 250.0, 100.0}, {350.0, 100.0, 350.0, 100.0}, {155.0, 100.0, 255.0, 100.0}};
    }
    void TearDown() override {
        GEOISOL::PIPELINE.referenceHeight = 0.0f;
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    void listing(const std::vector<std::string>& data) {
        std::ofstream f(folder_ / "result" / "wa202007.15", std::ios::binary);
        f << "Waters listing\r\n\r\nName         hr in m  qr\r\n";
        for (const auto& l : data) f << l << "\r\n";
        f << "HDD- end\r\n" << riverLine("zzz", 9, 9, 1, 1, 1, ' ', ' ', 1) << "\r\n";
    }
    void run(int32_t& status, bool all, bool selected = false) {
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(1, 0);
        GEOISOL::ISOPEGFL("h_202007", "15", keys_, geometry_, layers, selected, all, status);
    }
    std::string peg() const { return (folder_ / "tmp" / "iso.peg").string(); }
    std::vector<CellRecord> keys_;
    std::vector<CellGeometry> geometry_;
};

TEST_F(RiverGauges, OneGaugePerRiverCellOfTheListing) {
    EXPECT_EQ(GEOISOL::riverListingName("h_202007", "15", 6), "wa202007.15");
    EXPECT_EQ(GEOISOL::riverListingName("h_202007", "  ", 6), "wa202007.01");
    EXPECT_EQ(GEOISOL::riverListingName("h_991205", "", 6), "wa199912.05");
    EXPECT_EQ(GEOISOL::riverListingName("h_000365", "", 4), "wa000365.geo");
    // The whole number of units of a run in seconds, as the engine names
    // its listing (not wa315360.geo).
    EXPECT_EQ(GEOISOL::riverListingName("h_31536000", "", 1), "wa31536000.geo");
    listing({riverLine("R01", 2, 3, 1, 100.0, 99.5, ' ', ' ', 2.5),
             riverLine("R02", 4, 4, 2, 90.0, 89.0, 'x', ' ', -1.25),
             riverLine("R03", 2, 3, 1, 80.0, 79.0, ' ', ' ', 0.00001)});
    TLVDATA.lupewidth = 7;
    int32_t status = 0;
    run(status, true);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(TLVDATA.lupewidth, 7);
    const LineFile f = readLineFile(peg());
    ASSERT_EQ(f.elements.size(), 4u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "rivers");
    const LineElement& r1 = f.elements[1];
    EXPECT_EQ(r1.kind, 2);
    EXPECT_EQ(r1.pen, 3);
    EXPECT_FLOAT_EQ(r1.value, 99.85f);
    EXPECT_EQ(r1.colour, 4);
    EXPECT_EQ(r1.style, 23);
    // The later of the two records of cell (2, 3): its centre.
    EXPECT_DOUBLE_EQ(r1.x[0], 155.0);
    EXPECT_DOUBLE_EQ(r1.y[0], 255.0);
    ASSERT_EQ(r1.extra.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(r1.extra[0]), "99.35");
    EXPECT_EQ(FIXEDTEXT::trimRight(r1.extra[1]), "2.5");
    EXPECT_EQ(f.elements[2].style, 22);
    EXPECT_EQ(f.elements[3].style, 10);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[3].extra[1]), "0");
    // Selected rivers: only those of the map's layer 1.
    fs::remove(peg());
    run(status, false, true);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readLineFile(peg()).elements.size(), 3u);
    // Neither switch: nothing.
    fs::remove(peg());
    run(status, false, false);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(peg()));
}

TEST_F(RiverGauges, ARiverCellOutsideTheMapIsAnError) {
    listing({riverLine("R01", 2, 3, 1, 100.0, 99.5, ' ', ' ', 2.5), riverLine("R09", 8, 8, 1, 1.0, 1.0, ' ', ' ', 1.0)});
    int32_t status = 0;
    run(status, true);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Forbidden path"));
    EXPECT_EQ(readLineFile(peg()).elements.size(), 2u);
    // No listing for the time: nothing, status 0.
    fs::remove(folder_ / "result" / "wa202007.15");
    fs::remove(peg());
    run(status, true);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(peg()));
}

}  // namespace
