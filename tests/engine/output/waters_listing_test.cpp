// The waters listings: the file of an output time in the result folder with
// its waters, overflows and horizontal wells, its name by time unit, the
// console's listing through the pager, and the cases without a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_fixture.h"
#include "engine/output/output_waters.h"
#include "foundation/register/stepresults.h"

namespace {

class WatersListing : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        projectFolder();
        const std::filesystem::path dir = tempDir();
        writeContent(dir / "filname", "geoout   " + dir.string() + "\ngeotmp   " + dir.string() + "\ncatpro   " +
                                          (dir / "protokol.txt").string() + "\n");
        resetFilename();
        std::filesystem::create_directories(dir / "result");
        grid(3, 1, 1);
        discretise();
        results(0);
        // A fixed head, a horizontal well (volumes 1 and 2), a vertical
        // well (volume 3) and three waters.
        BOUNDARY_COUNTS.ns = 1;
        BOUNDARY_COUNTS.nw = 2;
        BOUNDARY_COUNTS.nl = 3;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        MODEL_SPOOL.codeForm = 1;
        names("georbn", {"fixed", "hddw1", "brn02", "S01see", "S02see", "S03see"}, 12);
        writeInts("georbg", {0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0}, 2, 6);
        writeReals("sovhr", {0.0f, 12.5f, 11.0f, 95.123f, 94.0f, 0.0f});
        writeReals("sovvr", {0.0f, -0.01f, -0.005f, 0.002f, 0.0005f, 0.0f});
        writeInts("bgvnrb", {2, 1});
        writeInts("bgvinl", {1, 2, 3});
        writeReals("sovhbl", {12.4f, 12.3f, 11.0f});
        writeReals("sovvrl", {-0.006f, -0.004f, -0.005f});
        writeReals("bgvbso", {5.0f, 4.0f, 3.0f});
        WATERS_STEP.kind = {3, 1, 2, 2, 1};
        WATERS_STEP.depth = {4.5f, 2.0f, 0.0f};
        WATERS_STEP.overflowAllocated = true;
        WATERS_STEP.overflow.assign(9, 0.0);
        WATERS_STEP.overflow[0 + 3 * 1] = 0.001;    // S01 -> S02
        WATERS_STEP.overflow[0 + 3 * 2] = -0.0005;  // S03 -> S01
        CURRENT_INTERVAL.t2 = 3650.4f * 86400.0f;
    }
    std::vector<std::string> lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) all.push_back(FIXEDTEXT::trimRight(l));
        return all;
    }
    // The compacted name of a finite volume in the element table.
    static std::string compact(int32_t v) {
        std::array<int32_t, 4> packed{};
        int32_t status = 0;
        GEONAME(v, packed, status);
        std::string name;
        MOVITC(packed, name, 16);
        return name.substr(0, 1) + name.substr(2, 3) + name.substr(6, 3) + name.substr(10, 2);
    }
};

TEST_F(WatersListing, WatersOverflowsAndHorizontalWells) {
    int32_t status = -1;
    OUTPRTH(status);
    ASSERT_EQ(status, 0) << output();
    const auto file = tempDir() / "result" / "wa3650.geo";
    const std::vector<std::string> expected = {
        "Waters at",
        "",
        "Number Name  h in m    depth    Q in m3/d   Overflows in m3/d",
        "",
        "     4  S01    95.12    4.50   1.72800E+02  q(S01->S02) =  8.64000E+01",
        std::string(44, ' ') + "q(S01<-S03) =  4.32000E+01",
        "     5  S02    94.00    2.00   4.32000E+01",
        "     6  S03",
        "",
        "",
        "HDD-Wells at 3650",
        "",
        "Number    Name     hw in m   qw in m3/d",
        "",
        "    2  hddw1         12.50  -8.64000E+02",
        "",
        "    Name      h in m  hw in m   qw in m3/d   qwsum in m3/d  hw-bottom",
        "",
        " hdd" + compact(1) + "  40.50    12.40  -5.18400E+02  -8.64000E+02      7.40",
        " hdd" + compact(2) + "  41.00    12.30  -3.45600E+02  -3.45600E+02      8.30",
    };
    EXPECT_EQ(lines(file), expected);
    EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos);
    // Nothing beside the listing is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir() / "result"),
                            std::filesystem::directory_iterator()),
              1);
}

// The German titles in the Windows code page; the file name of calendar
// times and of a half unit.
TEST_F(WatersListing, NamesAndGermanTitles) {
    INSTALL.language = 2;
    CURRENT_INTERVAL.t2 = 3650.5f * 86400.0f;
    int32_t status = -1;
    OUTPRTH(status);
    ASSERT_EQ(status, 0) << output();
    const auto german = lines(tempDir() / "result" / "wa3651.geo");
    ASSERT_GE(german.size(), 3u);
    EXPECT_EQ(german[0], "Gew\xE4sser am");
    EXPECT_EQ(german[2], "Nummer Name  h in m    Tiefe    Q in m3/d   \xDC" "berl\xE4ufe in m3/d");
    INSTALL.umlautConsole = false;
    MODEL_TIME.timeUnit = 6;
    MODEL_REFERENCE_DATE = 86400.0 * 36891;  // 1 January 2001
    std::string date = "15.05.2001";
    float t = 0.0f;
    GEODAT(date, t, 1);
    CURRENT_INTERVAL.t2 = t;
    OUTPRTH(status);
    ASSERT_EQ(status, 0) << output();
    const auto dated = lines(tempDir() / "result" / "wa200105.15");
    ASSERT_GE(dated.size(), 3u);
    EXPECT_EQ(dated[0], "Gewaesser am 15.05.2001");
    EXPECT_EQ(dated[2], "Nummer Name  h in m    Tiefe    Q in m3/d   Ueberlaeufe in m3/d");
    EXPECT_NE(std::find(dated.begin(), dated.end(), "HDD-Brunnen am 15.05.2001"), dated.end());
}

// Without waters and rivers only horizontal wells with values make a file.
TEST_F(WatersListing, NoFileWithoutWatersAndHorizontalWells) {
    BOUNDARY_COUNTS.nl = 0;
    writeInts("georbg", {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}, 2, 6);
    int32_t status = -1;
    OUTPRTH(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "result" / "wa3650.geo"));
    // A horizontal well with values makes one, starting with its table.
    writeInts("georbg", {0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0}, 2, 6);
    OUTPRTH(status);
    ASSERT_EQ(status, 0);
    const auto all = lines(tempDir() / "result" / "wa3650.geo");
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[2], "HDD-Wells at 3650");
}

// A horizontal well whose level and discharge are 0 has a short line and no
// element table.
TEST_F(WatersListing, HorizontalWellWithoutValues) {
    writeReals("sovhr", {0.0f, 0.0f, 11.0f, 95.123f, 94.0f, 0.0f});
    writeReals("sovvr", {0.0f, 0.0f, -0.005f, 0.002f, 0.0005f, 0.0f});
    int32_t status = -1;
    OUTPRTH(status);
    ASSERT_EQ(status, 0);
    const auto all = lines(tempDir() / "result" / "wa3650.geo");
    EXPECT_EQ(all.back(), "    2  hddw1");
}

// A listing that cannot be written leaves no file behind.
TEST_F(WatersListing, UnwritableFolder) {
    std::filesystem::remove_all(tempDir() / "result");
    int32_t status = 0;
    OUTPRTH(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during write"), std::string::npos);
    EXPECT_EQ(traceback().back(), "outprth");
}

// The console's listing: water numbers, no depth column, kept in "help"
// and paged.
TEST_F(WatersListing, ConsoleListing) {
    console_.feed("q\n");
    int32_t status = -1;
    DIAWATER(status);
    ASSERT_EQ(status, 0) << output();
    const auto file = lines(tempDir() / "waters.geo");
    const std::vector<std::string> expected = {
        "Waters at",
        "",
        "Number Name  h in m     Q in m3/d   Overflows in m3/d",
        "",
        "    1   S01    95.12   1.72800E+02 q(S01->S02) =  8.64000E+01",
        std::string(35, ' ') + "q(S01<-S03) =  4.32000E+01",
        "    2   S02    94.00   4.32000E+01",
        "    3   S03",
    };
    EXPECT_EQ(file, expected);
    std::string help(80 * expected.size(), ' ');
    MEMRDC(MEMNR("help"), help, status);
    EXPECT_EQ(FIXEDTEXT::trimRight(help.substr(4 * 80, 80)), expected[4]);
    EXPECT_NE(output().find(" Number Name  h in m     Q in m3/d"), std::string::npos);
    // German with umlauts in the console's code page.
    INSTALL.language = 2;
    console_.feed("q\n");
    DIAWATER(status);
    ASSERT_EQ(status, 0);
    const auto german = lines(tempDir() / "waters.geo");
    EXPECT_EQ(german[0], "Gew\x84sser am");
    EXPECT_EQ(german[2], "Nummer Name  h in m     Q in m3/d   \x9A" "berl\x84ufe in m3/d");
    EXPECT_NE(output().find("Gew\xC3\xA4sser am"), std::string::npos);
}

}  // namespace
