// Tool Tlvinter: the gaps of measured-points tables filled with the
// inverse-squared-distance mean of the nearest points, against values
// computed by hand; the normalised value fields of the filled rows, the
// other rows and a table without a filled gap left as they were; pattern
// rows; the failures that leave the table as it was. Tables read back by shapelib.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/measured/geodoubl.h"
#include "toolbox/tools/parameters/tlvinter.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kPoints = {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 3},
                                            {"ZEXP", 'N', 3},   {"PNAME", 'C', 8}, {"COM", 'C', 10}};

TEST(NormalisedValue, FixedWithinTheRangeElseMantissaAndExponent) {
    const std::tuple<float, const char*, const char*> cases[] = {
        {-98.5f, "-98.500", "   "}, {998.5f, "998.500", "   "}, {-99.0f, " -9.900", "+01"},
        {999.0f, "  9.990", "+02"}, {2500.0f, "  2.500", "+03"}, {-150.0f, " -1.500", "+02"},
        {-1e38f, " -1.000", "+38"}, {0.0f, "  0.000", "   "}};
    for (const auto& [v, z, e] : cases) {
        std::string zs, es;
        valueTexts(v, zs, es);
        EXPECT_EQ(zs, z) << v;
        EXPECT_EQ(es, e) << v;
    }
}

class Tlvinter : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        table_ = folder_ / "points.dbf";
    }
    int32_t run() {
        std::string file = table_.string();
        int32_t status = -1;
        TLVINTER(file, status);
        return status;
    }
    std::vector<tooltables::Row> rows() const { return tooltables::readWithShapelib(table_); }
    static double value(const tooltables::Row& r) {
        const double z = std::stod(r.at("z"));
        return r.at("zexp").empty() ? z : z * std::pow(10.0, std::stod(r.at("zexp")));
    }
    fs::path table_;
};

TEST_F(Tlvinter, GapsFilledByTheNearestPoints) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> records;  // x, y, z, zexp, pname, com
        std::vector<double> values;                     // every row after the run
        int32_t filled;
    };
    const Case cases[] = {
        {"amid four symmetric points: their mean",
         {{"0", "0", "1", "", "a", ""}, {"10", "0", "2", "", "b", ""}, {"0", "10", "3", "", "c", ""},
          {"10", "10", "6", "", "d", ""}, {"5", "5", "1", "38", "gap", ""}},
         {1, 2, 3, 6, 3}, 1},
        {"more than five candidates: the five nearest",
         {{"0", "0", "1", "38", "gap", ""}, {"1", "0", "10", "", "", ""}, {"0", "1", "10", "", "", ""},
          {"-1", "0", "10", "", "", ""}, {"0", "-1", "10", "", "", ""}, {"2", "0", "40", "", "", ""},
          {"100", "100", "500", "", "", ""}},
         // weights 1 (four at 1) and 1/4 (the fifth at 2), the far one not
         {(4 * 10.0 + 0.25 * 40.0) / 4.25, 10, 10, 10, 10, 40, 500}, 1},
        {"two points at the place of the gap dominate",
         {{"0", "0", "1", "38", "gap", ""}, {"0", "0", "4", "", "", ""}, {"0", "0", "6", "", "", ""},
          {"50", "0", "100", "", "", ""}, {"0", "50", "100", "", "", ""}, {"50", "50", "100", "", "", ""}},
         {5, 4, 6, 100, 100, 100}, 1},
        {"amid four points of 2500: the gap in mantissa and exponent",
         {{"0", "0", "2500", "", "", ""}, {"10", "0", "2500", "", "", ""}, {"0", "10", "2500", "", "", ""},
          {"10", "10", "2500", "", "", ""}, {"5", "5", "1", "38", "gap", ""}},
         {2500, 2500, 2500, 2500, 2500}, 1},
    };
    for (const Case& c : cases) {
        tooltables::writeTable(table_, kPoints, c.records);
        CATCLS();
        ASSERT_EQ(run(), 0) << c.what;
        const auto r = rows();
        ASSERT_EQ(r.size(), c.values.size()) << c.what;
        for (size_t k = 0; k < r.size(); ++k)
            EXPECT_NEAR(value(r[k]), c.values[k], std::fabs(c.values[k]) * 1e-3 + 1e-3) << c.what << " row " << k + 1;
        EXPECT_EQ(r.back().at("pname"), c.records.back()[4]) << c.what;
        EXPECT_TRUE(boxShown("points.dbf: " + std::string(c.filled == 1 ? "1 record has been changed"
                                                                        : "0 records have been changed")))
            << c.what << ::testing::PrintToString(boxTexts());
    }
    // The filled 2500 as mantissa and exponent; the rows that had their
    // value keep their text as it was.
    EXPECT_EQ(rows()[4].at("z"), "2.500");
    EXPECT_EQ(rows()[4].at("zexp"), "+03");
    EXPECT_EQ(rows()[0].at("z"), "2500");
    EXPECT_EQ(rows()[0].at("zexp"), "");
    // In German the one record filled: "In 1 Zeile".
    INSTALL.language = 2;
    tooltables::writeTable(table_, kPoints, cases[0].records);
    CATCLS();
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("points.dbf: In 1 Zeile wurden Werte eingetragen")) << ::testing::PrintToString(boxTexts());
    INSTALL.language = 1;
}

// A table without a gap is left as it was, byte for byte (values of more
// decimals than the normalised form keeps them too), and the box says that
// no record was changed; so is a table whose gaps find no neighbours.
TEST_F(Tlvinter, ATableWithoutAFilledGapIsLeftUntouched) {
    const std::vector<std::vector<std::vector<std::string>>> tables = {
        {{"0", "0", "2500", "", "", ""}, {"1", "0", "-0.5", "", "", ""}, {"2", "0", "12.3456", "", "", ""},
         {"3", "0", "-1", "38", "", ""}},
        {{"3", "3", "1", "38", "gap", ""}, {"3", "3", "1", "38", "gap2", ""}},
    };
    for (const auto& records : tables) {
        tooltables::writeTable(table_, kPoints, records);
        const std::string before = fileContent(table_);
        const auto stamp = fs::last_write_time(table_);
        screen_->boxes.clear();
        CATCLS();
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(fileContent(table_), before);
        EXPECT_EQ(fs::last_write_time(table_), stamp);
        EXPECT_TRUE(boxShown("points.dbf: 0 records have been changed")) << ::testing::PrintToString(boxTexts());
    }
}

TEST_F(Tlvinter, PatternRowsAndTooFewNeighbours) {
    // A pattern row keeps its text and takes no index; all points at one
    // place find no neighbour: the box, the gap kept.
    tooltables::writeTable(table_, kPoints,
                           {{"3", "3", "7", "", "", ""},
                            {"0", "0", "1", "38", "pattern", "muster 1"},
                            {"3", "3", "1", "38", "gap", ""},
                            {"3", "3", "5", "", "", ""}});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("Too few neighbours found"));
    const auto r = rows();
    ASSERT_EQ(r.size(), size_t{4});
    EXPECT_EQ(r[1].at("z"), "1");  // as it was written, not normalised
    EXPECT_EQ(r[1].at("zexp"), "38");
    EXPECT_EQ(r[1].at("com"), "muster 1");
    EXPECT_DOUBLE_EQ(value(r[2]), 1e38);
    EXPECT_EQ(value(r[0]), 7.0);
}

TEST_F(Tlvinter, UnreadableTablesStayAsTheyWere) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        std::vector<std::vector<std::string>> records;
        const char* message;
    };
    const Case cases[] = {
        // A number field that holds no number, named with its record;
        // one of the wrong type; a coordinate outside the range of maps.
        {"an x that does not read", kPoints, {{"abc", "0", "1", "", "", ""}},
         "Record 1, field X of the file"},
        // Stars: a number too wide for its writer's field, never read as 0.
        {"an x of stars", kPoints, {{"1", "0", "1", "", "", ""}, {"***********", "0", "1", "", "", ""}},
         "Record 2, field X of the file"},
        {"a z of stars", kPoints, {{"1", "0", "*******", "", "", ""}}, "Record 1, field Z of the file"},
        {"a zexp of stars", kPoints, {{"1", "0", "1", "***", "", ""}}, "Record 1, field ZEXP of the file"},
        {"a punkt that is no number",
         {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 2}},
         {{"1", "1", "2", "3"}, {"NaN", "4", "5", "6"}},
         "Record 2, field PUNKT of the file"},
        // A point number of stars is no number either: read as 0 it
        // would match no record when the values go back.
        {"a punkt of stars",
         {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 2}},
         {{"1", "1", "2", "3"}, {"*****", "4", "5", "6"}},
         "Record 2, field PUNKT of the file"},
        {"a punkt of type C",
         {{"PUNKT", 'C', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 2}},
         {{"1", "1", "2", "3"}},
         "The field PUNKT is of the type C, where a number (of"},
        {"a y beyond the range of maps",
         {{"X", 'N', 11, 3}, {"Y", 'N', 14, 1}, {"Z", 'N', 7, 2}},
         {{"1", "2", "3"}, {"1", "-2000000000.0", "3"}},
         "A coordinate of record 2 (0: the header) is no number"},
        // A field of the points that the table has not, named.
        {"no y", {{"X", 'N', 11, 3}, {"Z", 'N', 7, 2}}, {{"1", "3"}}, "Field Y is missing, dBASE file:"},
        {"no z", {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}}, {{"1", "2"}}, "Field Z is missing, dBASE file:"},
        {"a z narrower than 7",
         {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 5, 1}},
         {{"1", "2", "3"}},
         "I/O-error during read:"},
        {"a filled value that needs an exponent in a table whose zexp is too narrow for it",
         {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 9, 1}, {"ZEXP", 'N', 2}},
         {{"0", "0", "12345", ""}, {"10", "0", "12345", ""}, {"0", "10", "12345", ""}, {"10", "10", "12345", ""},
          {"5", "5", "1", "38"}},
         "I/O-error during write:"},
    };
    for (const Case& c : cases) {
        tooltables::writeTable(table_, c.fields, c.records);
        const std::string before = fileContent(table_);
        CATCLS();
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_TRUE(boxShown(c.message)) << c.what;
        EXPECT_EQ(traceback().back(), "tlvinter") << c.what;
        EXPECT_EQ(fileContent(table_), before) << c.what;
    }
    // The starred point number's box whole, as the page quotes it: the
    // record, the field and the table.
    tooltables::writeTable(table_, {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 2}},
                           {{"1", "1", "2", "3"}, {"*****", "4", "5", "6"}});
    CATCLS();
    screen().boxes.clear();
    EXPECT_EQ(run(), 1);
    // The table's name stands in its place of 64 characters.
    const auto texts = boxTexts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string& text = texts[0];
    EXPECT_TRUE(text.starts_with("Warning: Record 2, field PUNKT of the file ") &&
                text.find("talveron/proj1/points.dbf") != std::string::npos && text.ends_with(" is incorrectly coded."))
        << text;
}

// A record that stops the reading (the fourth of six, an x of stars) gives
// its message while the progress window of the reading stands; after it
// the window is out of sight and the table as it was.
TEST_F(Tlvinter, AReadingThatStopsClosesItsProgressWindow) {
    tooltables::writeTable(table_, kPoints,
                           {{"0", "0", "1", "", "", ""},
                            {"10", "0", "2", "", "", ""},
                            {"0", "10", "3", "", "", ""},
                            {"***********", "10", "4", "", "", ""},
                            {"5", "5", "", "", "", ""},
                            {"20", "20", "5", "", "", ""}});
    const std::string before = fileContent(table_);
    MovingStopwatch stopwatch;
    EXPECT_EQ(run(), 1);
    expectProgressGoneAfter(screen(), "Record 4, field X of the file");
    EXPECT_EQ(fileContent(table_), before);
}

}  // namespace
