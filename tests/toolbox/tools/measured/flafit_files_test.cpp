// The files of the pit characteristic written by FLAFIT in a project: in
// an output folder whose name has capitals (kept as they are), the level
// table, the .vol and the .csv; a write that fails as on a full disk
// leaves the older table or text table byte for byte and no temporary file
// (ORVANTIE 30 for a text table); a floor without any valued corner is
// refused by FLACAL with ORVANTIE 260 in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/flafit.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class PitFiles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        openStore(64);
        // The output folder with capitals.
        out_ = folder_ / "Pit_Out";
        fs::create_directories(out_ / "database");
        fs::create_directories(out_ / "result");
        const std::string pf = folder_.string() + "/";
        std::ofstream(folder_ / "filname") << "geodbs   " << pf << "database\r\ngeoout   " << pf
                                          << "Pit_Out\r\ngeosav   " << pf << "save\r\ngeotmp   " << pf
                                          << "tmp\r\nmemory   64\r\n";
        enter(folder_);
        labels_.assign(1000, 0.0);
    }
    int32_t fit(const std::vector<double>& h, const std::vector<double>& A, std::string& path) {
        int32_t status = -1;
        path = FIXEDTEXT::fit((out_ / "database" / "pitres.dbf").string(), 256);
        std::vector<double> lx(labels_), ly(labels_);
        FLAFIT(h, A, static_cast<int32_t>(h.size()), "pit", path, lx, ly, 1000, status);
        return status;
    }
    fs::path out_;
    std::vector<double> labels_;
};

TEST_F(PitFiles, TheTablesLieInTheOutputFolderAsItIsNamed) {
    std::vector<double> h, A;
    for (int k = 0; k < 31; ++k) {
        h.push_back(90.0 + 0.1 * k);
        A.push_back(100.0 * k * k);
    }
    std::string path;
    ASSERT_EQ(fit(h, A, path), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(FIXEDTEXT::trimRight(path), (out_ / "result" / "pit.vol").string());
    EXPECT_TRUE(fs::exists(out_ / "result" / "pit.vol"));
    EXPECT_TRUE(fs::exists(out_ / "result" / "pit.csv"));
    EXPECT_FALSE(fs::exists(folder_ / "pit_out"));
    const auto rows = tooltables::readWithShapelib(out_ / "database" / "pitres.dbf");
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_NEAR(std::stod(rows[0].at("flaeche")), 90000.0, 1e-9);
    EXPECT_NEAR(std::stod(rows[30].at("hres")), 93.0, 1e-9);
    EXPECT_TRUE(boxShown("pit.vol saved")) << ::testing::PrintToString(boxTexts());
}

TEST_F(PitFiles, AFailedWriteKeepsTheOlderFile) {
    // The level table of 300 levels (about 20 kB) on a disk that takes
    // 2 kB: the older table stays.
    std::vector<double> h, A;
    for (int k = 0; k < 300; ++k) {
        h.push_back(90.0 + 0.1 * k);
        A.push_back(10.0 * k);
    }
    const fs::path table = out_ / "database" / "pitres.dbf";
    std::ofstream(table) << "an older level table";
    std::string path;
    expectFailedWriteKeepsFile("level table", table, 2000, [&] { return fit(h, A, path); });
    // 1000 levels within 0.01 m: a level table of three records (the
    // first, then 90.00 and 90.01, each level once), a .vol of
    // 34 kB that the disk does not take: the older .vol stays, ORVANTIE 30.
    h.clear();
    A.clear();
    for (int k = 0; k < 1000; ++k) {
        h.push_back(90.0 + 0.00001 * k);
        A.push_back(1.0 * k);
    }
    const fs::path vol = out_ / "result" / "pit.vol";
    std::ofstream(vol) << "an older volume table";
    expectFailedWriteKeepsFile("volume table", vol, 5000, [&] { return fit(h, A, path); });
    EXPECT_TRUE(boxShown("I/O-error during write:")) << ::testing::PrintToString(boxTexts());
    // The level table of that run is complete: the failed one before it
    // was given up whole, so this one could be made.
    EXPECT_EQ(tooltables::readWithShapelib(table).size(), 3u);
}

TEST_F(PitFiles, AFloorWithoutValuedCornersIsRefusedInBothLanguages) {
    const std::vector<double> x = {0.0, 10.0, 0.0}, y = {0.0, 0.0, 10.0};
    const std::vector<float> z = {1.0e38f, 2.0e38f, -1.0e38f};
    const std::vector<int32_t> t = {1, 2, 3};
    for (int32_t language : {1, 2}) {
        INSTALL.language = language;
        std::vector<double> levels(kMostPitLevels), areas(kMostPitLevels), lx(labels_), ly(labels_);
        int32_t nlev = -1, status = -1;
        std::string path = FIXEDTEXT::fit((out_ / "database" / "pitres.dbf").string(), 256);
        FLACAL("pit", path, t, x, y, z, 1, levels, areas, nlev, lx, ly, 1000, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(nlev, 0);
        EXPECT_FALSE(fs::exists(out_ / "database" / "pitres.dbf"));
    }
    EXPECT_TRUE(boxShown("The pit floor has no corner with a value:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("Die Restlochsohle hat keinen Eckpunkt mit Wert:")) << ::testing::PrintToString(boxTexts());
}

}  // namespace
