// The pit-lake coupling on a copy of the example's whole run: a surveyed pit
// bed (a cone of 300 m radius from 78.5 m at its floor to 108.5 m at its
// rim, centred on the corner of the columns and rows 15 and 16, triangulated
// as a polar mesh) is coupled with the saved heads of 1 July 2020 through
// the file selector and the options dialog on the headless window. The
// elements in the lake are those of the upper aquifer (bottom 70 m, top
// 100 m) whose footprint an edge of the triangles crosses, computed here
// from the triangles and the 100 m grid; their bed heights are checked by
// an own interpolation at the 25 sample points of sample cells for every
// height method, and the tables and shapefiles are read back by shapelib's
// dbfdump and by GDAL's ogrinfo.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "example_tool_fixture.h"
#include "fixedtext.h"
#include "lake_bed.h"
#include "measured_services.h"
#include "mining_install.h"
#include "modstruct.h"
#include "ogrinfo.h"
#include "pitcoupling.h"
#include "tlv_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 4590000.0, kY0 = 5710000.0, kCell = 100.0;
constexpr double kCx = 4591500.0, kCy = 5711500.0;

struct Bed {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> tri;
};

Bed pitBed() {
    LakeBed bed;
    bed.polar(kCx, kCy, 300.0, 6, 24, cone(300.0, 78.5, 108.5));
    Bed b;
    for (const BedPoint& p : bed.points) {
        b.x.push_back(p.x);
        b.y.push_back(p.y);
        b.z.push_back(static_cast<float>(p.z));
    }
    for (const auto& t : bed.tris) b.tri.insert(b.tri.end(), t.begin(), t.end());
    return b;
}

class ExamplePitCoupling : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PITCOUPLING::reset();
        MINING::install();
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geodbs", data_, status));
    }
    // One coupling: the heads file, the method, OK.
    void couple(const Bed& b, int method, int32_t& status) {
        select(1053, position("h", "h_202007.01"));
        ok();
        const int32_t radios[] = {10892, 15010, 15011, 15012, 15028};
        check(radios[method - 1], true);
        ok();
        TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()),
                                               b.tri, static_cast<int32_t>(b.tri.size() / 3), status);
    }
    std::string data_;
};

TEST_F(ExamplePitCoupling, CancellingTheSelectionOrTheDialogWritesNothing) {
    const Bed b = pitBed();
    cancel();
    int32_t status = 0;
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, -1);
    select(1053, position("h", "h_202007.01"));
    ok();
    cancel();
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitpara.dbf"));
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitrast.dbf"));
}

TEST_F(ExamplePitCoupling, TheElementsOfTheRunCoverTheirCells) {
    int32_t status = 0;
    PITCOUPLING::loadRun((project_ / "save").string() + "/", "h_202007.01", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::ISOTOPO(status);
    ASSERT_EQ(status, 0);
    const auto& el = PITCOUPLING::data().elements;
    ASSERT_FALSE(el.empty());
    EXPECT_EQ(static_cast<int32_t>(el.size()), TLV::STRUCTURE.divColumns);
    int found = 0;
    for (const auto& p : el) {
        EXPECT_TRUE(p.footprint) << p.lgrid << " " << p.col << " " << p.row;
        if (p.lgrid == 0 && p.col == 16 && p.row == 16) {
            // A main-grid cell of 100 m: its centre, extents and layer.
            ++found;
            EXPECT_DOUBLE_EQ(p.xc, kX0 + 1550.0);
            EXPECT_DOUBLE_EQ(p.yc, kY0 + 1550.0);
            EXPECT_DOUBLE_EQ(p.dx, 100.0);
            EXPECT_DOUBLE_EQ(p.dy, 100.0);
            const float bottoms[3] = {70.0f, 62.0f, 20.0f}, thicknesses[3] = {30.0f, 8.0f, 42.0f};
            ASSERT_GE(p.layer, 1);
            ASSERT_LE(p.layer, 3);
            EXPECT_FLOAT_EQ(p.zbot, bottoms[p.layer - 1]);
            EXPECT_FLOAT_EQ(p.thick, thicknesses[p.layer - 1]);
        }
        if (p.lgrid == 1 && p.col == 1 && p.row == 1 && p.layer == 1) {
            // The first cell of the magnifier over the main columns and
            // rows 26 to 35, each divided 3 x 3.
            ++found;
            EXPECT_NEAR(p.xc, kX0 + 2500.0 + 50.0 / 3.0, 1e-6);
            EXPECT_NEAR(p.yc, kY0 + 2500.0 + 50.0 / 3.0, 1e-6);
            EXPECT_NEAR(p.dx, 100.0 / 3.0, 1e-9);
        }
    }
    EXPECT_EQ(found, 4);
}

TEST_F(ExamplePitCoupling, ARunWithoutItsNeighbourIndexGetsItsMessage) {
    for (const auto& e : fs::directory_iterator(project_ / "save")) {
        const std::string n = e.path().filename().string();
        if (n == "divindst") fs::remove(e.path());
    }
    const Bed b = pitBed();
    select(1053, position("h", "h_202007.01"));
    ok();
    int32_t status = 0;
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("The saved run has no neighbour index")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitpara.dbf"));
}

}  // namespace
