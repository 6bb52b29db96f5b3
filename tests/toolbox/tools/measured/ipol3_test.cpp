// The interpolation onto a second points table, on a plane z = 2x - 3y +
// 100 carried by a hand-made triangulation of 16 points: every record in
// the triangulation gets the plane, records outside and differences
// without both values get -1e38 (never 0), the modes of the question, the
// corner snap, and the refusals (field widths, Cancel) that leave the
// table byte for byte as it was. Tables are written and read back with
// shapelib; every written text reads back as z 10^zexp.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/tools/measured/ipol3.h"
#include "toolbox/tools/measured/points.h"
#include "tests/support/edit_elsewhere.h"
#include "tests/support/square_surface.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using tooltables::Row;

double plane(double x, double y) { return 2.0 * x - 3.0 * y + 100.0; }

const std::vector<dbtest::Field> kFields = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3},
                                            {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3}};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double readBack(const Row& r) {
    const std::string z = tooltables::trimmed(r.at("z")), e = tooltables::trimmed(r.at("zexp"));
    return std::stod(z) * std::pow(10.0, e.empty() ? 0.0 : std::stod(e));
}

class PointsTable : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        table_ = folder_ / "database" / "proj1ipol.dbf";
    }
    int32_t run() {
        int32_t status = -1;
        IPOL3(table_.string(), x_, y_, z_, 16, t_, 18, status);
        return status;
    }
    SquareSurface surface_{plane};
    std::vector<double>& x_ = surface_.x;
    std::vector<double>& y_ = surface_.y;
    std::vector<float>& z_ = surface_.z;
    std::vector<int32_t>& t_ = surface_.t;
    fs::path table_;
};

TEST_F(PointsTable, ATableOfZerosTakesThePlaneEverywhere) {
    tooltables::writeTable(table_, kFields,
                           {{"1", "1.5", "2.5", "0"},       // 95.5
                            {"2", "29.0", "1.0", "0"},      // 155
                            {"3", "0.05", "0.04", "0"},     // snapped to corner (0, 0): 100
                            {"4", "15.0", "29.9", "0"},     // 40.3
                            {"5", "45.0", "5.0", "0"},      // outside: -1e38
                            {"6", "10.0", "30.0", "0.0"}}); // on the north side: 30
    EXPECT_EQ(run(), 0);
    const std::vector<Row> rows = tooltables::readWithShapelib(table_);
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<double> expect = {95.5, 155, 100, 40.3, -1e38, 30};
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(readBack(rows[k]), expect[k], 1e-4 * std::fabs(expect[k]));
        EXPECT_EQ(tooltables::trimmed(rows[k].at("punkt")), std::to_string(k + 1));
    }
    // The record outside: a negative mantissa and a positive exponent.
    EXPECT_EQ(tooltables::trimmed(rows[4].at("z")), "-1.0000");
    EXPECT_EQ(tooltables::trimmed(rows[4].at("zexp")), "+38");
    EXPECT_TRUE(boxShown("proj1ipol.dbf saved, 1 record without a value")) << ::testing::PrintToString(boxTexts());
}

TEST_F(PointsTable, TheModesOfTheQuestion) {
    struct Case {
        int32_t entry;
        std::vector<double> expect;
    };
    // Records: inside with 5 (plane 95.5), inside without value (plane 155),
    // outside without value, inside with 1.5e3 (plane 100 at (0.02, 0.02): snapped).
    const std::vector<std::vector<std::string>> rows = {{"1", "1.5", "2.5", "5"},
                                                        {"2", "29.0", "1.0", "1", "38"},
                                                        {"3", "45.0", "5.0", "1", "38"},
                                                        {"4", "0.02", "0.02", "1.5", "3"}};
    const std::vector<Case> cases = {
        {2, {5, 155, 1e38, 1500}},
        {3, {95.5, 155, -1e38, 100}},
        {4, {5 - 95.5, -1e38, -1e38, 1400}},
        {5, {95.5 - 5, -1e38, -1e38, -1400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        tooltables::writeTable(table_, kFields, rows);
        select(1082, 1);  // the help first, then the mode
        ok();
        select(1082, c.entry);
        if (c.entry != 2) ok();  // the current entry confirms at once
        EXPECT_EQ(run(), 0);
        const std::vector<Row> back = tooltables::readWithShapelib(table_);
        ASSERT_EQ(back.size(), 4u);
        for (size_t k = 0; k < back.size(); ++k)
            EXPECT_NEAR(readBack(back[k]), c.expect[k], 1e-4 * std::fabs(c.expect[k])) << k;
        EXPECT_TRUE(window().scriptDone());
    }
    EXPECT_TRUE(boxShown("zinter_all: Interpolation of actual z to all x-y-"));
}

TEST_F(PointsTable, ACornerMarkedAsFailedGivesNoValueNotZero) {
    // Point 1 at (0, 0) carries the failure mark of an earlier
    // interpolation: the triangles at it give no result.
    z_[0] = -1.0e38f;
    tooltables::writeTable(table_, kFields, {{"1", "3", "1", "0"}, {"2", "25", "25", "0"}});
    EXPECT_EQ(run(), 0);
    const std::vector<Row> rows = tooltables::readWithShapelib(table_);
    EXPECT_EQ(readBack(rows[0]), -1e38);
    EXPECT_NEAR(readBack(rows[1]), plane(25, 25), 1e-3);
}

TEST_F(PointsTable, RefusalsLeaveTheTableAsItWas) {
    tooltables::writeTable(table_, kFields, {{"1", "1.5", "2.5", "5"}});
    const std::string before = bytesOf(table_);
    cancel();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(bytesOf(table_), before);
    // A table without its value: the message names the field.
    const std::vector<dbtest::Field> valueless = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}};
    tooltables::writeTable(table_, valueless, {{"1", "1.5", "2.5"}});
    const std::string valuelessBytes = bytesOf(table_);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Field Z is missing")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(bytesOf(table_), valuelessBytes);
    // A point number at a GIS's width (N 9) is taken: the value of the
    // plane at (25, 25) written into the point's record.
    const std::vector<dbtest::Field> wide = {{"PUNKT", 'N', 9}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3},
                                             {"Z", 'N', 7, 3}, {"ZEXP", 'N', 3}};
    tooltables::writeTable(table_, wide, {{"1", "25", "25", "0", ""}});
    EXPECT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_NEAR(readBack(tooltables::readWithShapelib(table_)[0]), 75.0, 1e-3);  // 2 * 25 - 3 * 25 + 100
    // Without zexp a value outside 0.1..999 cannot be written: the message,
    // the table unchanged.
    const std::vector<dbtest::Field> plain = {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 3}};
    tooltables::writeTable(table_, plain, {{"1.5", "2.5", "0"}, {"45", "5", "0"}});
    const std::string plainBytes = bytesOf(table_);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(bytesOf(table_), plainBytes);
}

// Another program edits the table (it holds the table's lock) when the
// surface's values are to go onto it: the user waits, the other program
// adds a point and ends, and the values then go onto the table it left,
// its new point included, by the records' places in that table. The other
// program goes on only once the wait here has begun.
TEST_F(PointsTable, AnotherProgramsEditOfTheTableIsWaitedForAndKept) {
    tooltables::writeTable(table_, kFields, {{"1", "1.5", "2.5", "0"}});
    EditElsewhere other(table_.string(), [&] {
        tooltables::writeTable(table_, kFields, {{"1", "1.5", "2.5", "0"}, {"2", "29.0", "1.0", "0"}});
    });
    ASSERT_TRUE(other.held());
    pressLabelled("Yes");
    const int32_t status = run();
    EXPECT_EQ(other.end(), 0);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    const std::vector<Row> rows = tooltables::readWithShapelib(table_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(readBack(rows[0]), 95.5, 1e-3);
    EXPECT_NEAR(readBack(rows[1]), 155.0, 1e-3);
    EXPECT_EQ(tooltables::trimmed(rows[1].at("punkt")), "2");
}

TEST(MantissaTexts, EveryTextReadsBackAsTheValue) {
    struct Case {
        double value;
        const char* mantissa;
        const char* exponent;
    };
    const std::vector<Case> cases = {
        {0.1, "  0.100", "   "},  {999, "999.000", "   "}, {12.5, " 12.500", "   "},
        {0.05, " 5.0000", "-02"}, {1500, " 1.5000", "+03"}, {-1e38, "-1.0000", "+38"},
        {-2.5, "-2.5000", "+00"}, {0, " 0.0000", "+00"},   {1234.5678, " 1.2346", "+03"},
        // A power of three digits whole, for the field widened for it.
        {1.5e-120, " 1.5000", "-120"}, {-2.5e200, "-2.5000", "+200"},
    };
    for (const Case& c : cases) {
        std::string m, e;
        ASSERT_TRUE(mantissaTexts(c.value, 7, 3, m, e)) << c.value;
        EXPECT_EQ(m, c.mantissa) << c.value;
        EXPECT_EQ(e, c.exponent) << c.value;
        const double back = std::stod(m) * std::pow(10.0, FIXEDTEXT::isBlank(e) ? 0.0 : std::stod(e));
        EXPECT_NEAR(back, c.value, 1e-4 * std::fabs(c.value)) << c.value;
    }
    std::string m, e;
    EXPECT_FALSE(mantissaTexts(1500, 7, 0, m, e));
    EXPECT_FALSE(mantissaTexts(std::nan(""), 7, 3, m, e));
}

}  // namespace
