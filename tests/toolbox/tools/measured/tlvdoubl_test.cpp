// The duplicate-point search on tables of cases: groups bounded by the
// nearest point of another value, the keep rules, marked and pattern
// records, the values written back under the mean rule, the failures that
// leave the table as it was; the tool's driver with its work arrays and
// its file choice. The tables written are read back by shapelib and GDAL.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "foundation/store/area.h"
#include "toolbox/tools/measured/geodoubl.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/measured/tlvdoubl.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using tooltables::Row;

const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3},
                                             {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3},   {"PNAME", 'C', 16},
                                             {"SYM", 'N', 2},   {"COL", 'N', 2},    {"ART", 'C', 1},
                                             {"DEL", 'C', 1},   {"COM", 'C', 10}};

// One point: x, y, z and optionally zexp, art, del, com.
std::vector<std::string> point(const std::string& x, const std::string& y, const std::string& z,
                               const std::string& zexp = "", const std::string& art = "",
                               const std::string& del = "", const std::string& com = "") {
    static int number = 0;
    return {std::to_string(++number), x, y, z, zexp, "p" + std::to_string(number), "", "", art, del, com};
}

class Duplicates : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        table_ = folder_ / "database" / "points.dbf";
    }
    // The search on the rows with the answers distance, tolerance and rule
    // (rule 1 is preselected: choosing it confirms at once).
    int32_t search(const std::vector<std::vector<std::string>>& rows, const std::string& distance,
                   const std::string& tolerance, int32_t rule, const std::vector<dbtest::Field>& fields = kPoints) {
        tooltables::writeTable(table_, fields, rows);
        type(1002, distance);
        ok();
        type(1002, tolerance);
        ok();
        select(1079, rule);
        if (rule != 1) ok();
        const auto n = rows.size();
        std::vector<double> x(n), y(n);
        std::vector<float> v(n);
        std::vector<uint8_t> s(n);
        std::vector<int32_t> order(n);
        int32_t count = static_cast<int32_t>(n), status = -1;
        GEODOUBL(table_.string(), x, y, v, s, order, count, status);
        // The points read: the records without the pattern rows.
        points_ = count;
        return status;
    }
    std::string marks() const {
        std::string m;
        for (const auto& r : tooltables::readWithShapelib(table_)) m += r.at("del").empty() ? "." : r.at("del");
        return m;
    }
    fs::path table_;
    int32_t points_ = 0;
};

TEST_F(Duplicates, GroupsAndKeepRules) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        int32_t rule;
        const char* marks;  // del of each record afterwards ("." blank)
        const char* report;
    };
    const Case cases[] = {
        {"two points 3 apart", {point("100", "0", "10.0"), point("103", "0", "10.4")}, 1, ".y", "1 Duplicates found"},
        {"values 2 apart", {point("100", "0", "10.0"), point("103", "0", "12.0")}, 1, "..", "0 Duplicates found"},
        {"the last one", {point("100", "0", "10.0"), point("103", "0", "10.4")}, 2, "y.", "1 Duplicates found"},
        {"the nearest other value bounds the group",
         {point("100", "0", "5"), point("103", "4", "5"), point("104", "0", "9")},
         1,
         "...",
         "0 Duplicates found"},
        {"x = 0 joins a group", {point("0", "0", "1"), point("-3", "0", "1")}, 1, ".y", "1 Duplicates found"},
        {"marked records take no part",
         {point("100", "0", "1"), point("101", "0", "1", "", "", "J"), point("102", "0", "1", "", "d"),
          point("103", "0", "1")},
         1,
         ".yyy",
         "1 Duplicates found"},
        {"pattern rows", {point("1", "1", "0", "", "", "", "muster"), point("100", "0", "1"), point("101", "0", "1"),
                          point("102", "0", "1", "", "", "", "Muster")},
         1,
         "..yy",
         "2 Duplicates found"},
        {"the smallest value", {point("100", "0", "3"), point("101", "0", "1"), point("102", "0", "1")}, 5, "y.y",
         "2 Duplicates found"},
        {"the largest value", {point("100", "0", "3"), point("101", "0", "1"), point("102", "0", "3.5")}, 6, "yy.",
         "2 Duplicates found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        tooltables::writeTable(table_, kPoints, c.rows);
        const std::string before = fileContent(table_);
        EXPECT_EQ(search(c.rows, "10", c.rule == 5 || c.rule == 6 ? "5" : "1", c.rule), 0);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(points_, static_cast<int32_t>(c.rows.size()) - (std::string(c.what) == "pattern rows"));
        EXPECT_TRUE(boxShown(c.report));
        // Nothing found: the table is not written.
        if (std::string(c.report).starts_with("0 ")) {
            EXPECT_EQ(fileContent(table_), before);
        }
    }
}

// A table with the fields at the widths a GIS writes them (integers N 9,
// reals N 24.15, texts C 80): searched as the narrow one, the duplicate's
// mark in the first character of its del.
TEST_F(Duplicates, ATableOfAGisesWidths) {
    const std::vector<dbtest::Field> gis = {{"PUNKT", 'N', 9},  {"X", 'N', 24, 15}, {"Y", 'N', 24, 15},
                                            {"Z", 'N', 24, 15}, {"ZEXP", 'N', 9},   {"PNAME", 'C', 80},
                                            {"SYM", 'N', 9},    {"COL", 'N', 9},    {"ART", 'C', 80},
                                            {"DEL", 'C', 80},   {"COM", 'C', 80}};
    const std::vector<std::vector<std::string>> rows{point("100", "0", "10.0"), point("103", "0", "10.4"),
                                                     point("200", "0", "10.0")};
    EXPECT_EQ(search(rows, "10", "1", 1, gis), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(points_, 3);
    EXPECT_EQ(marks(), ".y.");
    EXPECT_TRUE(boxShown("1 Duplicates found"));
    const std::string raw = fileContent(table_);
    // The second record's del, from its 1 + 9 + 3 * 24 + 9 + 80 + 9 + 9 +
    // 80 = 269th byte: "y" and its 79 blanks.
    const size_t header = raw.size() - 1 - 3 * 429;  // records of 429 bytes
    EXPECT_EQ(raw.substr(header + 429 + 269, 80), "y" + std::string(79, ' '));
}

TEST_F(Duplicates, TheMeanRuleWritesTheValuesBack) {
    const std::vector<std::vector<std::string>> rows = {
        point("100", "0", "5"), point("101", "0", "5"), point("500", "0", "9.986", "2"),
        point("600", "0", "999"), point("700", "0", "999.75"), point("800", "0", "12.3456"),
    };
    EXPECT_EQ(search(rows, "10", "1", 4), 0);
    // Numbers as both readers give them (GDAL without the blanks and the
    // trailing zeros of the text); -999 for a blank field.
    auto num = [](const Row& r, const char* field) { return r.at(field).empty() ? -999.0 : std::stod(r.at(field)); };
    ASSERT_TRUE(tooltables::haveGdal());
    for (const auto& read : {tooltables::readWithShapelib(table_), tooltables::readWithGdal(table_, folder_)}) {
        ASSERT_EQ(read.size(), 6u);
        EXPECT_EQ((read[0].at("del") == "y") + (read[1].at("del") == "y"), 1);
        const Row& kept = read[0].at("del") == "y" ? read[1] : read[0];
        EXPECT_EQ(num(kept, "z"), 5.0);
        EXPECT_EQ(num(read[2], "z"), 998.6);
        EXPECT_EQ(num(read[2], "zexp"), -999.0);
        EXPECT_EQ(num(read[3], "z"), 9.99);
        EXPECT_EQ(num(read[3], "zexp"), 2.0);
        // 999.75 and 12.3456, which the plain form would cut to 999.8 and
        // 12.346, keep their values: 999.750, and 123.456 with -1.
        EXPECT_EQ(num(read[4], "z"), 999.75);
        EXPECT_EQ(num(read[4], "zexp"), -999.0);
        EXPECT_EQ(num(read[5], "z"), 123.456);
        EXPECT_EQ(num(read[5], "zexp"), -1.0);
    }
    EXPECT_EQ(tooltables::readWithShapelib(table_)[2].at("z"), "998.600");
    EXPECT_EQ(tooltables::readWithShapelib(table_)[4].at("z"), "999.750");
    EXPECT_TRUE(boxSays("database/points.dbf saved")) << ::testing::PrintToString(boxTexts());
}

// The mean in a table whose Z has two decimals and whose values carry
// exponents (Z x 10^ZEXP): 0.5 (5.00 / -1) and 0.45 give 0.475, 140
// (1.40 / 2) and 135 (13.50 / 1) give 137.5, each held whole by Z and ZEXP
// together, read back by both readers; the lone point 7.25e6 keeps its
// value.
TEST_F(Duplicates, TheMeanKeepsItsDigitsInZAndZexp) {
    const std::vector<dbtest::Field> fields = {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 7, 2},
                                               {"ZEXP", 'N', 3},   {"PNAME", 'C', 16}, {"DEL", 'C', 1}};
    const std::vector<std::vector<std::string>> rows = {
        {"4591100.50", "5712100.25", "1.40", "2", "p1", ""}, {"4591101.00", "5712100.25", "13.50", "1", "p2", ""},
        {"4591300.00", "5712300.00", "5.00", "-1", "p3", ""}, {"4591300.40", "5712300.00", "0.45", "0", "p4", ""},
        {"4591600.00", "5712500.00", "7.25", "6", "p5", ""}};
    EXPECT_EQ(search(rows, "10", "6", 4, fields), 0) << ::testing::PrintToString(boxTexts());
    auto value = [](const Row& r) {
        const double exponent = r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp"));
        return std::stod(r.at("z")) * std::pow(10.0, exponent);
    };
    ASSERT_TRUE(tooltables::haveGdal());
    for (const auto& read : {tooltables::readWithShapelib(table_), tooltables::readWithGdal(table_, folder_)}) {
        ASSERT_EQ(read.size(), 5u);
        const struct {
            size_t first;
            double mean, other;
        } groups[] = {{0, 137.5, 135.0}, {2, 0.475, 0.45}};
        for (const auto& g : groups) {
            SCOPED_TRACE(g.mean);
            EXPECT_EQ((read[g.first].at("del") == "y") + (read[g.first + 1].at("del") == "y"), 1);
            const size_t kept = read[g.first].at("del") == "y" ? g.first + 1 : g.first;
            EXPECT_NEAR(value(read[kept]), g.mean, 1e-9 * g.mean);
        }
        EXPECT_EQ(read[4].at("del"), "");
        EXPECT_NEAR(value(read[4]), 7.25e6, 1e-3);
    }
    // The mantissas at Z's two decimals: 137.50 with a blank exponent,
    // 4.75 with -1.
    const auto texts = tooltables::readWithShapelib(table_);
    const Row& high = texts[0].at("del") == "y" ? texts[1] : texts[0];
    const Row& low = texts[2].at("del") == "y" ? texts[3] : texts[2];
    EXPECT_EQ(high.at("z") + "|" + high.at("zexp"), "137.50|");
    EXPECT_EQ(low.at("z") + "|" + low.at("zexp"), "4.75|-1");
}

// The mean rule writes every other record again at Z's two decimals so
// that it reads back as it was read: 999.75 stays 999.75 (not 9.998 E+02),
// 0.45 stays 0.45 (not 0.450 in a field of two decimals), 140 (1.40 / 2)
// becomes 140.00 with a blank ZEXP as the plain form writes it, 137.5 is
// 137.50; -2.5e-3 (-2.50 / -3), which the plain form cuts to -0.00, is
// written as the exact pair of the exponent nearest 0, -0.25 / -2. Z of
// N 7.3 keeps the plain form where it loses nothing (1234, given as
// 12.34 / 2, as 1.234 / +03; 0.450) and gives -2.5e-3 as -0.025 / -1.
TEST_F(Duplicates, TheMeanRuleKeepsTheOtherRecordsValues) {
    struct Case {
        const char* z;
        const char* zexp;
        double value;     // z x 10^zexp by hand
        const char* out;  // Z|ZEXP as shapelib reads them afterwards
    };
    struct Table {
        dbtest::Field z;
        std::vector<Case> cases;
    };
    const Table tables[] = {
        {{"Z", 'N', 7, 2},
         {{"999.75", "", 999.75, "999.75|"},
          {"0.45", "", 0.45, "0.45|"},
          {"1.40", "2", 140.0, "140.00|"},
          {"137.50", "", 137.5, "137.50|"},
          {"-2.50", "-3", -2.5e-3, "-0.25|-2"}}},
        {{"Z", 'N', 7, 3},
         {{"999.750", "", 999.75, "999.750|"},
          {"12.340", "2", 1234.0, "1.234|+03"},
          {"0.450", "", 0.45, "0.450|"},
          {"-2.500", "-3", -2.5e-3, "-0.025|-1"}}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.z.decimals);
        const std::vector<dbtest::Field> fields = {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, t.z,
                                                   {"ZEXP", 'N', 3},   {"PNAME", 'C', 16}, {"DEL", 'C', 1}};
        // Two duplicates of 5 first, so that the table is written.
        std::vector<std::vector<std::string>> rows = {{"100.00", "0.00", "5.00", "", "d1", ""},
                                                      {"101.00", "0.00", "5.00", "", "d2", ""}};
        for (size_t k = 0; k < t.cases.size(); ++k)
            rows.push_back({std::to_string(1000 * (k + 1)) + ".00", "0.00", t.cases[k].z, t.cases[k].zexp,
                            "p" + std::to_string(k), ""});
        EXPECT_EQ(search(rows, "10", "1", 4, fields), 0) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(tooltables::haveGdal());
        for (const auto& read : {tooltables::readWithShapelib(table_), tooltables::readWithGdal(table_, folder_)}) {
            ASSERT_EQ(read.size(), rows.size());
            for (size_t k = 0; k < t.cases.size(); ++k) {
                const Row& r = read[k + 2];
                SCOPED_TRACE(t.cases[k].z);
                const double exponent = r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp"));
                const double v = std::stod(r.at("z")) * std::pow(10.0, exponent);
                EXPECT_NEAR(v, t.cases[k].value, 1e-12 * std::fabs(t.cases[k].value));
                EXPECT_EQ(r.at("del"), "");
            }
        }
        const auto texts = tooltables::readWithShapelib(table_);
        for (size_t k = 0; k < t.cases.size(); ++k)
            EXPECT_EQ(texts[k + 2].at("z") + "|" + texts[k + 2].at("zexp"), t.cases[k].out);
    }
}

TEST_F(Duplicates, CancelAndFailuresLeaveTheTable) {
    const std::vector<std::vector<std::string>> rows = {point("100", "0", "1"), point("101", "0", "1")};
    tooltables::writeTable(table_, kPoints, rows);
    const std::string before = fileContent(table_);
    // Cancel at each question: status 0, nothing written.
    for (int32_t at = 0; at < 3; ++at) {
        if (at == 0) {
            cancel();
        } else {
            type(1002, "10");
            ok();
            if (at == 1) {
                cancel();
            } else {
                type(1002, "1");
                ok();
                cancel();
            }
        }
        std::vector<double> x(2), y(2);
        std::vector<float> v(2);
        std::vector<uint8_t> s(2);
        std::vector<int32_t> order(2);
        int32_t n = 2, status = -1;
        GEODOUBL(table_.string(), x, y, v, s, order, n, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(fileContent(table_), before);
    }
    struct Case {
        std::vector<dbtest::Field> fields;
        std::vector<std::vector<std::string>> rows;
        int32_t capacity;
        const char* message;
    };
    std::vector<dbtest::Field> noDel = kPoints;
    noDel.erase(noDel.begin() + 9);
    std::vector<std::vector<std::string>> shortRows;
    for (const auto& r : rows) shortRows.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[10]});
    std::vector<dbtest::Field> noZ = kPoints;
    noZ.erase(noZ.begin() + 3);
    std::vector<std::vector<std::string>> rowsNoZ;
    for (auto r : rows) {
        r.erase(r.begin() + 3);
        rowsNoZ.push_back(r);
    }
    const Case cases[] = {
        {noDel, shortRows, 2, "(1 character), which the table has not:"},
        // The table, field and record of what cannot be read.
        {noZ, rowsNoZ, 2, "Error: Field Z is missing, dBASE file:"},
        {kPoints, {point("100", "0", "1"), point("1x0", "0", "1")}, 2,
         "Warning: Record 2, field X of the file"},
        {kPoints, rows, 1, "Insufficient memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tooltables::writeTable(table_, c.fields, c.rows);
        const std::string bytes = fileContent(table_);
        std::vector<double> x(2), y(2);
        std::vector<float> v(2);
        std::vector<uint8_t> s(2);
        std::vector<int32_t> order(2);
        int32_t n = c.capacity, status = 0;
        TLV::CATCLS();
        GEODOUBL(table_.string(), x, y, v, s, order, n, status);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(boxShown(c.message)) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback(), std::vector<std::string>{"geodoubl"});
        EXPECT_EQ(fileContent(table_), bytes);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    }
}

// A table of the fields the page names, X, Y, Z, ZEXP, COM and the mark
// DEL, and no others: its duplicate is marked (the second of two points
// 0.5 m apart of the same value, the first kept); without DEL the refusal
// names the field and the table.
TEST_F(Duplicates, ATableOfThePagesFieldsAlone) {
    const std::vector<dbtest::Field> fields = {{"X", 'N', 11, 3}, {"Y", 'N', 11, 3}, {"Z", 'N', 7, 3},
                                               {"ZEXP", 'N', 3},   {"COM", 'C', 10},   {"DEL", 'C', 1}};
    tooltables::writeTable(table_, fields, {{"100", "200", "5", "", "", ""}, {"100.5", "200", "5", "", "", ""},
                                            {"300", "200", "7", "", "", ""}});
    type(1002, "1");
    ok();
    type(1002, "0.01");
    ok();
    select(1079, 1);  // the first point is kept
    std::vector<double> x(3), y(3);
    std::vector<float> v(3);
    std::vector<uint8_t> s(3);
    std::vector<int32_t> order(3);
    int32_t n = 3, status = -1;
    GEODOUBL(table_.string(), x, y, v, s, order, n, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(marks(), ".y.") << ::testing::PrintToString(boxTexts());

    tooltables::writeTable(table_, {fields.begin(), fields.end() - 1},
                           {{"100", "200", "5", "", ""}, {"100.5", "200", "5", "", ""}});
    n = 3;
    GEODOUBL(table_.string(), x, y, v, s, order, n, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("in the field del")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("points.dbf")) << ::testing::PrintToString(boxTexts());
}

TEST_F(Duplicates, TheToolsDriver) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 10; ++k) rows.push_back(point(std::to_string(100 + 50 * k), "0", "1"));
    tooltables::writeTable(table_, kPoints, rows);
    // The five arrays of a table of 10 records: 10 + 10 + 5 + 2 + 15 words.
    std::vector<int32_t> words;
    look([&] {
        const auto& area = AREA::state();
        for (int32_t k = 1; k <= area.chunkCount; ++k) {
            if (area.chunks[static_cast<size_t>(k)].level != area.depth) continue;
            int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, s = 0;
            MEMDIM(MEMNR(area.chunks[static_cast<size_t>(k)].name), length, d1, d2, d3, d4, s);
            words.push_back(d1);
        }
    });
    cancel();
    int32_t status = -1;
    TLVDOUBL(table_.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(words, (std::vector<int32_t>{10, 10, 5, 2, 15}));
    EXPECT_EQ(AREA::state().depth, 1);
    // Without a file: the selector in the project's folder database with
    // the extension dbf; Cancel ends the tool quietly.
    window().shownDialogs.clear();
    cancel();
    TLVDOUBL("", status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(window().shownDialogs[0].items(1054), std::vector<std::string>{"dbf"});
    EXPECT_EQ(window().shownDialogs[0].items(1053), std::vector<std::string>{"points.dbf"});
    EXPECT_TRUE(screen().boxes.empty());
    // The missing kilobytes of a shortage: 8 bytes a word, rounded up.
    EXPECT_EQ(AREA::missingKilobytes(-100), 1);
    EXPECT_EQ(AREA::missingKilobytes(-128), 1);
    EXPECT_EQ(AREA::missingKilobytes(-129), 2);
}

}  // namespace
