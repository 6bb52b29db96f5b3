// Section profiles on tables of cases: the corridor around each profile
// line (checked against its corners by hand), the records of the points in
// it, the trace files, the definition layouts of 7 and 11 characters, and
// the definitions that are refused. The tables written are read back by
// shapelib and GDAL, the trace files by an independent reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <filesystem>

#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/tlvprofs.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using tooltables::Row;

const std::vector<dbtest::Field> kPoints = {{"X", 'N', 11, 3},   {"Y", 'N', 11, 3}, {"Z", 'N', 7, 3},
                                             {"ZEXP", 'N', 3},    {"PNAME", 'C', 16}, {"SYM", 'N', 2},
                                             {"COL", 'N', 2},     {"DEL", 'C', 1}};

// A definition table of the width of its number fields (7 or 11).
std::vector<dbtest::Field> definitionFields(int width) {
    return {{"NAME", 'C', 5},     {"X1", 'N', width}, {"Y1", 'N', width}, {"X2", 'N', width},
            {"Y2", 'N', width},   {"MX", 'N', width}, {"MY", 'N', width}, {"W", 'N', 3}};
}

class Profiles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        points_ = folder_ / "database" / "points.dbf";
    }
    int32_t run() {
        int32_t status = -1;
        TLVPROFS(points_.string(), status);
        return status;
    }
    std::vector<Row> profile(const std::string& name) const {
        return tooltables::readWithShapelib(folder_ / "database" / (name + ".dbf"));
    }
    fs::path points_;
};

TEST_F(Profiles, TheCorridorAndItsPoints) {
    tooltables::writeTable(points_, kPoints,
                           {{"50", "4.9", "12.5"},         // in the corridor
                            {"50", "5.1", "12.5"},         // beside it
                            {"-9", "0", "999.999"},        // beyond the end point, within the width
                            {"111", "0", "1"},             // beyond the corridor's end
                            {"60", "-4", "0.05"},          // a height of at most 0.1
                            {"70", "0", "5", "", "", "", "", "y"},  // deleted
                            {"0", "0", "3"},               // no point
                            {"80", "1", "2.5", "1"}});     // 2.5 * 10
    // p1 along the x axis, width 10; p2 with the same line and width 20,
    // its own width; p3 where no point lies.
    tooltables::writeTable(folder_ / "database" / "tlvprofi.dbf", definitionFields(7),
                           {{"p1", "0.0", "0.0", "100.0", "0.0", "50.0", "0.0", "100"},
                            {"p2", "0.0", "0.0", "100.0", "0.0", "50.0", "0.0", "200"},
                            {"p3", "0.0", "1000.0", "100.0", "1000.0", "1", "1", "10"}});
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(tooltables::haveGdal());
    for (const auto& rows : {profile("p1"), tooltables::readWithGdal(folder_ / "database" / "p1.dbf", folder_)}) {
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(std::stod(rows[0].at("x")), 50.0);
        EXPECT_EQ(std::stod(rows[0].at("y")), 4.9);
        EXPECT_EQ(std::stod(rows[0].at("z")), 12.5);
        EXPECT_EQ(std::stod(rows[0].at("sym")), 10.0);
        EXPECT_EQ(std::stod(rows[0].at("col")), 1.0);
        // 999.999 and 0.05 lie outside the fixed form: SYM 20, the height
        // as mantissa and exponent.
        EXPECT_EQ(std::stod(rows[1].at("x")), -9.0);
        EXPECT_EQ(std::stod(rows[1].at("sym")), 20.0);
        EXPECT_NEAR(std::stod(rows[1].at("z")) * std::pow(10.0, std::stod(rows[1].at("zexp"))), 1000.0, 0.5);
        EXPECT_EQ(std::stod(rows[2].at("sym")), 20.0);
        EXPECT_NEAR(std::stod(rows[2].at("z")) * std::pow(10.0, std::stod(rows[2].at("zexp"))), 0.05, 1.0e-6);
        EXPECT_EQ(std::stod(rows[3].at("z")), 25.0);
    }
    EXPECT_EQ(profile("p1")[0].at("z"), "12.500");
    // Width 20: half a width of 10 beside the line and 20 beyond the ends,
    // so (50, 5.1) and (111, 0) are in.
    EXPECT_EQ(profile("p2").size(), 6u);
    // No point: one blank record and the message.
    const auto none = profile("p3");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].at("x"), "");
    EXPECT_TRUE(boxShown("Profil p3 not found"));
    EXPECT_FALSE(boxShown("saved"));
    // The trace: the line and the marker point.
    const LineFile trace = readLineFile((folder_ / "isoline" / "p1.cut").string());
    ASSERT_EQ(trace.elements.size(), 2u);
    EXPECT_EQ(trace.elements[0].x, (std::vector<double>{0.0, 100.0}));
    EXPECT_EQ(trace.elements[0].kind, 0);
    EXPECT_EQ(trace.elements[1].x, std::vector<double>{50.0});
    EXPECT_EQ(trace.elements[1].kind, 2);
    // The points table's path on the console; nothing waited for Enter.
    EXPECT_NE(console_.output().find(points_.string()), std::string::npos);
}

TEST_F(Profiles, LayoutsAndRefusedDefinitions) {
    points_ = folder_ / "database" / "pts.dbf";
    tooltables::writeTable(points_, kPoints, {{"500", "500", "1"}, {"550", "504", "2"}});
    // 11-character fields: 3 implied decimals without a point.
    tooltables::writeTable(folder_ / "database" / "tlvprofi.dbf", definitionFields(11),
                           {{"a", "400000", "500000", "600000", "500000", "0", "0", "100"},
                            {"same", "100000", "0", "100000", "0", "0", "0", "10"},
                            {"bad", "1x", "0", "1", "0", "0", "0", "10"},
                            {"../up", "0", "0", "1000", "0", "0", "0", "10"},
                            {"away", "400000", "500000", "600000", "500000", "0", "0", "100"},
                            {"pts", "400000", "500000", "600000", "500000", "0", "0", "100"}});
    // A table of a profile's name that is a link out of the project: the
    // profile is refused and the file it points to keeps its bytes.
    const fs::path outside = folder_.parent_path() / "outside.dbf";
    std::ofstream(outside) << "not a profile";
    fs::create_symlink(outside, folder_ / "database" / "away.dbf");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("Zeile inkorrekt: away"));
    std::ifstream kept(outside);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "not a profile");
    fs::remove(outside);
    const auto a = profile("a");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(std::stod(a[1].at("y")), 504.0);
    EXPECT_TRUE(boxShown("Profile same: start and end point coincide"));
    EXPECT_TRUE(boxShown("Zeile inkorrekt: bad"));
    EXPECT_TRUE(boxShown("Zeile inkorrekt: ../up"));
    EXPECT_FALSE(fs::exists(folder_ / "up.dbf"));
    EXPECT_FALSE(fs::exists(folder_ / "database" / "same.dbf"));
    // A profile named like the points table never replaces it.
    EXPECT_TRUE(boxShown("its table would replace the points table"));
    EXPECT_EQ(tooltables::readWithShapelib(points_).size(), 2u);
}

TEST_F(Profiles, FailuresOfTheTool) {
    // Without del: TLVTOOLS 90.
    std::vector<dbtest::Field> noDel(kPoints.begin(), kPoints.end() - 1);
    tooltables::writeTable(points_, noDel, {{"1", "1", "1"}});
    tooltables::writeTable(folder_ / "database" / "tlvprofi.dbf", definitionFields(7),
                           {{"p1", "0.0", "0.0", "100.0", "0.0", "50.0", "0.0", "100"}});
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Point deletion is only available for the dBASE-files"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"tlvprofu", "tlvprofs"}));
    // Without a definition table: the selector in the project folder;
    // Cancel ends the tool quietly.
    tooltables::writeTable(points_, kPoints, {{"1", "1", "1"}});
    fs::remove(folder_ / "database" / "tlvprofi.dbf");
    window().shownDialogs.clear();
    cancel();
    TLV::CATCLS();
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    const auto folders = window().shownDialogs[0].items(1055);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "database"), folders.end());
}

}  // namespace
