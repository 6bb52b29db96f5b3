// Tool Tlvtopas on section models of one row (x-section) and one column
// (y-section): the covered elements get the area codes, values and texts
// hand-computed from the drawn areas, the others are blanked; every record
// read back by shapelib. A grid of neither shape, a missing graphic and a
// code beyond two places leave the table byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "tests/support/console_capture.h"
#include "tests/support/failed_write.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "tests/support/line_elements.h"
#include "tests/support/progress_watch.h"
#include "toolbox/tools/parameters/tlvtopas.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/whole_run_model.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kTable = {
    {"LUPE", 'C', 1}, {"IS", 'N', 3},  {"JZ", 'N', 3},   {"MG", 'N', 2},   {"X", 'N', 10, 2},
    {"Y", 'N', 10, 2}, {"ZU", 'N', 8, 2}, {"M1", 'N', 8, 2}, {"W", 'C', 7}, {"WEXP", 'C', 3},
    {"COLA", 'C', 2}, {"COLB", 'C', 2}, {"ASCI", 'C', 32}, {"ISOTH", 'C', 2}};

// i x j nodes, l layers; layer mg spans 10 (l - mg) .. 10 (l - mg + 1).
std::vector<std::vector<std::string>> sectionRows(int i, int j, int l) {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= j; ++jz)
        for (int is = 1; is <= i; ++is)
            for (int mg = 1; mg <= l; ++mg)
                rows.push_back({"0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(100 * (is - 1)), std::to_string(100 * (jz - 1)),
                                std::to_string(10 * (l - mg)), "10", "9.000", "", "5", "6", "old", "7"});
    return rows;
}

El area(double x0, double y0, double x1, double y1, int32_t colour, int32_t pen, float value, const std::string& text) {
    El e;
    e.kind = 1;
    e.x = {x0, x1, x1, x0};
    e.y = {y0, y0, y1, y1};
    e.colour = colour;
    e.pen = pen;
    e.value = value;
    e.text = text;
    return e;
}

// A box's text with every run of blanks and line ends one blank.
std::string words(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out.push_back(blank ? ' ' : c);
    }
    return out;
}

struct Expected {
    std::string w, cola, colb, asci, isoth;
};

class Tlvtopas : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        table_ = folder_ / "database" / "projpar0.dbf";
        graphic_ = folder_ / "isoline" / "section.bln";
        xl_.assign(1000, 0.0f);
        yl_.assign(1000, 0.0f);
    }
    int32_t run() {
        std::string file = graphic_.string();
        int32_t status = -1;
        TLVTOPAS(file, xl_, yl_, status);
        return status;
    }
    // The tool from the command line on the graphic: its exit code; the
    // console before the run taken away.
    int32_t commandLine() {
        const std::string file = graphic_.string();
        const char* argv[] = {"talveron", "Tlvtopas", file.c_str()};
        int32_t status = -1;
        STARTUP(3, argv, status);
        EXPECT_EQ(status, 0);
        PARAMETERS::install();
        console_.take();
        const int32_t exitCode = MAINLOOP();
        SHUTDOWN();
        return exitCode;
    }
    // Every record: the elements given, the other records as they were.
    void expectTable(const std::map<std::tuple<int, int, int>, Expected>& elements) {
        for (const auto& r : tooltables::readWithShapelib(table_)) {
            const auto key = std::make_tuple(std::stoi(r.at("is")), std::stoi(r.at("jz")), std::stoi(r.at("mg")));
            const auto it = elements.find(key);
            const Expected e = it == elements.end() ? Expected{"9.000", "5", "6", "old", "7"} : it->second;
            const std::string where = r.at("is") + "," + r.at("jz") + "," + r.at("mg");
            EXPECT_EQ(r.at("w"), e.w) << where;
            EXPECT_EQ(r.at("cola"), e.cola) << where;
            EXPECT_EQ(r.at("colb"), e.colb) << where;
            EXPECT_EQ(r.at("asci"), e.asci) << where;
            EXPECT_EQ(r.at("isoth"), e.isoth) << where;
        }
    }
    // The box that an update changing no record shows (TLVTOOLS 806).
    bool leftAsItWas() {
        const std::string said = "No record of the table changed; it is left as it was, not written: "
                                 "database/projpar0.dbf";
        return boxSaid(said);
    }
    fs::path table_, graphic_;
    std::vector<float> xl_, yl_;
};

TEST(SectionAreaCodes, FromColourAndPattern) {
    struct Case {
        int32_t colour, pen;
        bool x;
        int32_t code;
    };
    const Case cases[] = {{3, 25, true, 33}, {3, 10, true, 31}, {3, 1, true, 3},    {12, 25, true, 12},
                          {12, 25, false, 123}, {3, -25, false, 33}, {5, 100, false, 5}, {8, 99, true, 90}};
    for (const Case& c : cases) EXPECT_EQ(sectionAreaCode(c.colour, c.pen, c.x), c.code) << c.colour << " " << c.pen;
}

// Four columns of 100 m, layer 1 from 10 to 20, layer 2 from 0 to 10.
// Area "sand" (colour 3, pattern 25: code 33) from x 0 to 200 up to 20;
// area "clay" (colour 2, pattern 1: code 2) from 200 to 400 up to 8.
TEST_F(Tlvtopas, AnXSectionTakesTheCoveringAreasCodesAndTops) {
    tooltables::writeTable(table_, kTable, sectionRows(5, 2, 2));
    writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                          area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
    ASSERT_EQ(run(), 0);
    const Expected blank{"", "", "", "", "7"};
    expectTable({{{1, 1, 1}, {"20.000", "5", "33", "sand", "33"}},
                 {{1, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                 {{2, 1, 1}, {"20.000", "5", "33", "sand", "33"}},
                 {{2, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                 {{3, 1, 1}, blank},
                 {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}},
                 {{4, 1, 1}, blank},
                 {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}}});
    EXPECT_TRUE(boxShown("8 records have been changed"));
}

// A section of 20,000 columns of 100 m (beyond the 1,023 of a grid line
// array), one layer from 0 to 10: "sand" (code 33) over the last two
// columns, x 1,999,800 to 2,000,000, up to 8 (W 8, as the clay above);
// the columns before them are blanked, the closing line and row 2 keep
// their bytes.
TEST_F(Tlvtopas, ASectionOfTwentyThousandColumnsIsTakenWhole) {
    std::vector<dbtest::Field> wide = kTable;
    wide[1].width = 5;
    tooltables::writeTable(table_, wide, sectionRows(20001, 2, 1));
    writeLineElements(graphic_.string(), {area(1999800, 0, 2000000, 8, 3, 25, 1.0f, "sand")});
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
    std::map<std::tuple<int, int, int>, Expected> elements;
    for (int is = 1; is <= 19998; ++is) elements[{is, 1, 1}] = {"", "", "", "", "7"};
    for (int is : {19999, 20000}) elements[{is, 1, 1}] = {"8.000", "5", "33", "sand", "33"};
    expectTable(elements);
    EXPECT_EQ(tooltables::readWithShapelib(table_).size(), 40002u);
}

// The records of the closing line (column 5) carry its x alone: zu and m1
// null (blank, or stars as GIS programs write a null) are taken as the
// engine takes them, and the section written as with numbers there; the
// closing line's x still bounds column 4, which the clay covers.
TEST_F(Tlvtopas, TheClosingLinesRecordsMayLeaveTheirBottomAndThicknessNull) {
    for (const char* null : {"", "********"}) {
        SCOPED_TRACE(std::string("null as '") + null + "'");
        screen().boxes.clear();
        auto rows = sectionRows(5, 2, 2);
        for (auto& r : rows)
            if (r[1] == "5" || r[2] == "2") r[6] = r[7] = null;
        tooltables::writeTable(table_, kTable, rows);
        writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                              area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
        ASSERT_EQ(run(), 0) << testing::PrintToString(boxTexts());
        const Expected blank{"", "", "", "", "7"};
        expectTable({{{1, 1, 1}, {"20.000", "5", "33", "sand", "33"}},
                     {{1, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                     {{2, 1, 1}, {"20.000", "5", "33", "sand", "33"}},
                     {{2, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                     {{3, 1, 1}, blank},
                     {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}},
                     {{4, 1, 1}, blank},
                     {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}}});
        EXPECT_TRUE(boxShown("8 records have been changed"));
    }
}

// Two areas that both cover an element whole: in a lower layer the one
// drawn later takes it (equal covered parts); the column's top layer takes
// the area that reaches highest on the column's centre line, counted up to
// the element's top, and of two that reach it equally the one drawn first.
// Sand (code 33) from x 0 to 400 up to 20 m over both layers (layer 1 from
// 10 to 20 m, layer 2 from 0 to 10 m); a lens (colour 2, pattern 1: code
// 2) over columns 2 and 3 (x 100 to 300) up to 25 m, above the section's
// top: both reach 20 m in layer 1.
TEST_F(Tlvtopas, TheTopLayerTakesTheFirstOfAreasReachingEquallyHighALowerLayerTheLast) {
    struct Case {
        const char* what;
        bool lensFirst;
        double lensBottom;
        const char *top, *lower;  // the texts of layers 1 and 2 in columns 2 and 3
    };
    const Case cases[] = {
        {"sand, then a lens through both layers", false, 0.0, "sand", "lens"},
        {"a lens through both layers, then sand", true, 0.0, "lens", "sand"},
        {"sand, then a lens from 9.5 m", false, 9.5, "sand", "sand"},
        {"a lens from 9.5 m, then sand", true, 9.5, "lens", "sand"},
    };
    const Expected sand1{"20.000", "5", "33", "sand", "33"}, sand2{"10.000", "5", "33", "sand", "33"};
    const Expected lens1{"20.000", "5", "2", "lens", "2"}, lens2{"10.000", "5", "2", "lens", "2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        tooltables::writeTable(table_, kTable, sectionRows(5, 2, 2));
        const El sand = area(0, 0, 400, 20, 3, 25, 1.0f, "sand"), lens = area(100, c.lensBottom, 300, 25, 2, 1, 1.0f, "lens");
        writeLineElements(graphic_.string(), c.lensFirst ? std::vector<El>{lens, sand} : std::vector<El>{sand, lens});
        ASSERT_EQ(run(), 0);
        const bool lensTop = std::string(c.top) == "lens", lensLower = std::string(c.lower) == "lens";
        expectTable({{{1, 1, 1}, sand1},
                     {{1, 1, 2}, sand2},
                     {{2, 1, 1}, lensTop ? lens1 : sand1},
                     {{2, 1, 2}, lensLower ? lens2 : sand2},
                     {{3, 1, 1}, lensTop ? lens1 : sand1},
                     {{3, 1, 2}, lensLower ? lens2 : sand2},
                     {{4, 1, 1}, sand1},
                     {{4, 1, 2}, sand2}});
        EXPECT_TRUE(boxShown("8 records have been changed"));
    }
}

// A record whose key lies outside the section's grid of 5 x 2 nodes and two
// layers (the record of column 2, layer 2 given a layer, column or row the
// section does not hold) holds no element: it keeps its bytes and is said
// with its number and key, the other records written as before (five
// records, the sand of column 2 layer 2 gone with its record). The keys of
// the closing column (is 5), of the closing row (jz 2) and of the last
// layer are the section's and say nothing.
TEST_F(Tlvtopas, RecordsOutsideTheSectionArePassedOverAndSaid) {
    struct Case {
        const char* what;
        size_t field;  // of the key: 1 is, 2 jz, 3 mg
        const char* value;
        const char* said;  // blank: nothing said
    };
    const Case cases[] = {
        {"the section's own keys", 0, "", ""},
        {"layer 9 of a section of two layers", 3, "9",
         "1 record outside the section was passed over; the record 4: is 2, jz 1, mg 9:"},
        {"layer 0", 3, "0", "the record 4: is 2, jz 1, mg 0:"},
        {"column 7 beyond the closing line 5", 1, "7", "the record 4: is 7, jz 1, mg 2:"},
        {"row 3 beyond the closing row 2", 2, "3", "the record 4: is 2, jz 3, mg 2:"},
    };
    // A further record inside a column or ahead of the first: the
    // section's records stand one place further on, and each is written.
    struct Inserted {
        const char* what;
        size_t before;  // the row it is inserted before
        const char *is, *mg, *said;
    };
    const Inserted inserted[] = {
        {"layer 9 within column 3", 6, "3", "9", "the record 7: is 3, jz 1, mg 9:"},
        {"layer 3 within column 3", 6, "3", "3", "the record 7: is 3, jz 1, mg 3:"},
        {"column 0 as the first record", 0, "0", "1", "the record 1: is 0, jz 1, mg 1:"},
    };
    const Expected sand1{"20.000", "5", "33", "sand", "33"}, sand2{"10.000", "5", "33", "sand", "33"};
    const Expected blank{"", "", "", "", "7"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        auto rows = sectionRows(5, 2, 2);
        if (c.field != 0) rows[3][c.field] = c.value;
        tooltables::writeTable(table_, kTable, rows);
        writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                              area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
        ASSERT_EQ(run(), 0);
        std::map<std::tuple<int, int, int>, Expected> elements = {
            {{1, 1, 1}, sand1}, {{1, 1, 2}, sand2}, {{2, 1, 1}, sand1}, {{2, 1, 2}, sand2},
            {{3, 1, 1}, blank}, {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}},
            {{4, 1, 1}, blank}, {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}}};
        bool said = false, named = false;
        for (const std::string& t : boxTexts()) {
            const std::string w = words(t);
            if (w.find("outside the section w") == std::string::npos) continue;
            said = true;
            named = w.find(c.said) != std::string::npos && w.find("database/projpar0.dbf") != std::string::npos;
        }
        if (c.field == 0) {
            EXPECT_FALSE(said) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("8 records have been changed"));
        } else {
            EXPECT_TRUE(said && named) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("7 records have been changed"));
            // The record passed over keeps its bytes.
            elements.erase({2, 1, 2});
        }
        expectTable(elements);
    }
    for (const Inserted& c : inserted) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        auto rows = sectionRows(5, 2, 2);
        std::vector<std::string> extra = rows[0];
        extra[1] = c.is;
        extra[3] = c.mg;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(c.before), extra);
        tooltables::writeTable(table_, kTable, rows);
        writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                              area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
        ASSERT_EQ(run(), 0);
        bool named = false;
        for (const std::string& t : boxTexts())
            named = named || words(t).find("1 record outside the section was passed over; " + std::string(c.said)) !=
                                 std::string::npos;
        EXPECT_TRUE(named) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("8 records have been changed")) << testing::PrintToString(boxTexts());
        // The further record keeps its bytes (its key is no element's).
        expectTable({{{1, 1, 1}, sand1}, {{1, 1, 2}, sand2}, {{2, 1, 1}, sand1}, {{2, 1, 2}, sand2},
                     {{3, 1, 1}, blank}, {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}},
                     {{4, 1, 1}, blank}, {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}}});
    }
    // Three records outside: counted, the first named.
    auto rows = sectionRows(5, 2, 2);
    rows[3][3] = "9";
    rows[5][3] = "8";
    rows[7][1] = "6";
    tooltables::writeTable(table_, kTable, rows);
    screen().boxes.clear();
    ASSERT_EQ(run(), 0);
    bool counted = false;
    for (const std::string& t : boxTexts())
        counted = counted || words(t).find("3 records outside the section were passed over; first record 4: "
                                           "is 2, jz 1, mg 9:") != std::string::npos;
    EXPECT_TRUE(counted) << testing::PrintToString(boxTexts());
}

// A record outside the section that stands where a grid line's record of
// layer 1 would (the first of a column, of the closing line, of the table)
// takes nothing from that line: its x comes from the line's records of the
// other layers, and every element on both sides of it is written. The
// section lies from x 1000 to 1400 (columns of 100 m, centres 1050, 1150,
// 1250, 1350): sand over columns 1 and 2 up to 20 m (layer 1 up to 20 m,
// layer 2 up to 10 m), clay over columns 3 and 4 up to 8 m (layer 2 only).
// The record passed over keeps its bytes and is not counted as changed;
// every element written is (sand, clay or blanked, each unlike the old
// bytes).
TEST_F(Tlvtopas, ARecordOutsideAtTheHeadOfAColumnLeavesTheOthersWritten) {
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, const char*>> outside;  // row, then "is", "jz" or "mg" = value
        const char* said;                                     // blank: nothing said
        const char* changed;
        const char* lineSaid = "";  // TLVTOOLS 800's lines, blank: none
        std::vector<int> kept = {};  // the columns whose records keep their bytes
    };
    const Case cases[] = {
        {"no record outside", {}, "", "8 records have been changed"},
        {"column 2 layer 1 given is 0", {{2, "is=0"}},
         "1 record outside the section was passed over; the record 3: is 0, jz 1, mg 1:", "7 records have been changed"},
        {"column 3 layer 1 given is 0", {{4, "is=0"}},
         "1 record outside the section was passed over; the record 5: is 0, jz 1, mg 1:", "7 records have been changed"},
        {"the first record given is 0", {{0, "is=0"}},
         "1 record outside the section was passed over; the record 1: is 0, jz 1, mg 1:", "7 records have been changed"},
        {"the first record given layer 9", {{0, "mg=9"}},
         "1 record outside the section was passed over; the record 1: is 1, jz 1, mg 9:", "7 records have been changed"},
        {"the first record given jz 0", {{0, "jz=0"}},
         "1 record outside the section was passed over; the record 1: is 1, jz 0, mg 1:", "7 records have been changed"},
        {"the closing line's layer 1 given is 0", {{8, "is=0"}},
         "1 record outside the section was passed over; the record 9: is 0, jz 1, mg 1:", "8 records have been changed"},
        {"the first records of columns 1 and 2 given is 0", {{0, "is=0"}, {2, "is=0"}},
         "2 records outside the section were passed over; first record 1: is 0, jz 1, mg 1:", "6 records have been changed"},
        // Grid line 3 (x 1,200) with both its records of row 1 outside:
        // its place is that of its record in the closing row, so column 2
        // (1,100 to 1,200, centre 1,150 in the sand) takes the sand.
        {"both records of column 3 given is 0", {{4, "is=0"}, {5, "is=0"}},
         "2 records outside the section were passed over; first record 5: is 0, jz 1, mg 1:", "6 records have been changed"},
        // With its closing row's records outside too the line has no place:
        // said, and column 2 beside it keeps its bytes (4 changed: column
        // 1's two sand, column 4's clay and its layer 1 blanked).
        {"every record of grid line 3 given is 0", {{4, "is=0"}, {5, "is=0"}, {14, "is=0"}, {15, "is=0"}},
         "4 records outside the section were passed over; first record 5: is 0, jz 1, mg 1:", "4 records have been changed",
         "1 grid line has no record inside the section, the line 3;", {2}},
        // Grid lines 3 and 4 without place: columns 2 to 4 beside them keep
        // their bytes, column 1's two sand records are written.
        {"every record of grid lines 3 and 4 given is 0",
         {{4, "is=0"}, {5, "is=0"}, {6, "is=0"}, {7, "is=0"}, {14, "is=0"}, {15, "is=0"}, {16, "is=0"}, {17, "is=0"}},
         "8 records outside the section were passed over; first record 5: is 0, jz 1, mg 1:", "2 records have been changed",
         "2 grid lines have no record inside the section, the first 3;", {2, 3, 4}},
    };
    const Expected sand1{"20.000", "5", "33", "sand", "33"}, sand2{"10.000", "5", "33", "sand", "33"};
    const Expected clay2{"8.000", "5", "2", "clay", "2"}, blank{"", "", "", "", "7"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        auto rows = sectionRows(5, 2, 2);
        for (auto& r : rows) r[4] = std::to_string(1000 + std::stoi(r[4]));
        std::map<std::tuple<int, int, int>, Expected> elements = {
            {{1, 1, 1}, sand1}, {{1, 1, 2}, sand2}, {{2, 1, 1}, sand1}, {{2, 1, 2}, sand2},
            {{3, 1, 1}, blank}, {{3, 1, 2}, clay2}, {{4, 1, 1}, blank}, {{4, 1, 2}, clay2}};
        for (const auto& [row, change] : c.outside) {
            auto& r = rows[row];
            elements.erase({std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3])});
            const std::string name(change, 2);
            r[name == "is" ? 1 : name == "jz" ? 2 : 3] = change + 3;
        }
        for (const int column : c.kept)
            for (int mg = 1; mg <= 2; ++mg) elements.erase({column, 1, mg});
        tooltables::writeTable(table_, kTable, rows);
        writeLineElements(graphic_.string(), {area(1000, 0, 1200, 20, 3, 25, 1.0f, "sand"),
                                              area(1200, 0, 1400, 8, 2, 1, 1.0f, "clay")});
        ASSERT_EQ(run(), 0) << testing::PrintToString(boxTexts());
        bool said = false;
        for (const std::string& t : boxTexts())
            said = said || (words(t).find("outside the section w") != std::string::npos &&
                            (*c.said == '\0' || words(t).find(c.said) != std::string::npos));
        EXPECT_EQ(said, *c.said != '\0') << testing::PrintToString(boxTexts());
        bool lineSaid = false;
        for (const std::string& t : boxTexts())
            lineSaid = lineSaid || (words(t).find("no record inside the section") != std::string::npos &&
                                    words(t).find(c.lineSaid) != std::string::npos &&
                                    words(t).find("projpar0.dbf") != std::string::npos);
        EXPECT_EQ(lineSaid, *c.lineSaid != '\0') << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(c.changed)) << testing::PrintToString(boxTexts());
        // The records passed over keep their bytes (their keys are no
        // element's: the old values expected).
        expectTable(elements);
    }
}

// The counts of the records passed over and of the grid lines without
// place in a German installation: one in the singular ("1 Datensatz",
// "1 Gitterlinie ... die Linie 3"), two in the plural, none not said.
TEST_F(Tlvtopas, TheCountsInGerman) {
    struct Case {
        std::vector<size_t> outside;  // rows given is 0
        const char *records, *lines;  // blank: not said
    };
    const Case cases[] = {
        {{}, "", ""},
        {{2}, "1 Datensatz au\xDF" "erhalb des Schnitts \xFC" "bergangen; der Datensatz 3: is 0 jz 1 mg 1:", ""},
        {{2, 4}, "2 Datens\xE4tze au\xDF" "erhalb des Schnitts \xFC" "bergangen; erster Datensatz 3: is 0 jz 1 mg 1:", ""},
        {{4, 5, 14, 15}, "4 Datens\xE4tze", "1 Gitterlinie ohne Datensatz im Schnitt, die Linie 3;"},
        {{4, 5, 6, 7, 14, 15, 16, 17}, "8 Datens\xE4tze", "2 Gitterlinien ohne Datensatz im Schnitt, die erste 3;"},
    };
    INSTALL.language = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        screen().boxes.clear();
        auto rows = sectionRows(5, 2, 2);
        for (auto& r : rows) r[4] = std::to_string(1000 + std::stoi(r[4]));
        for (const size_t row : c.outside) rows[row][1] = "0";
        tooltables::writeTable(table_, kTable, rows);
        writeLineElements(graphic_.string(), {area(1000, 0, 1200, 20, 3, 25, 1.0f, "sand"),
                                              area(1200, 0, 1400, 8, 2, 1, 1.0f, "clay")});
        ASSERT_EQ(run(), 0) << testing::PrintToString(boxTexts());
        bool records = false, lines = false, warned = false;
        for (const std::string& t : boxTexts()) {
            const std::string w = words(t);
            warned = warned || w.find("Warning:") != std::string::npos;
            records = records || (*c.records != '\0' && w.find(c.records) != std::string::npos);
            lines = lines || (*c.lines != '\0' && w.find(c.lines) != std::string::npos);
        }
        EXPECT_EQ(warned, !c.outside.empty()) << testing::PrintToString(boxTexts());
        EXPECT_EQ(records, *c.records != '\0') << testing::PrintToString(boxTexts());
        EXPECT_EQ(lines, *c.lines != '\0') << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// From the command line: a run that passed a record over (TLVTOOLS 790,
// which names the table) and wrote the table ends with the line that
// names the table written, present, as the project folder names it, and
// the warning names it in the same form; a run
// that warned the same way and then refused the drawing (a code of three
// digits) names nothing as written and keeps the table byte for byte.
TEST_F(Tlvtopas, FromTheCommandLineTheWarnedTableIsNamedAsWritten) {
    auto rows = sectionRows(5, 2, 2);
    rows[3][3] = "9";
    tooltables::writeTable(table_, kTable, rows);
    writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                          area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
    EXPECT_EQ(commandLine(), 0);
    const std::string out = console_.take();
    EXPECT_TRUE(boxShown("1 record outside the section was passed over")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("7 records have been changed")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(holdsLine(out, "Written: database/projpar0.dbf")) << out;
    // The warning names the table as the line of the files written does.
    bool sameName = false;
    for (const std::string& t : boxTexts()) sameName = sameName || words(t).ends_with("mg 9: database/projpar0.dbf");
    EXPECT_TRUE(sameName) << testing::PrintToString(boxTexts());
    EXPECT_EQ(out.find("Written:"), out.rfind("Written:")) << out;
    EXPECT_TRUE(fs::is_regular_file(folder_ / "database" / "projpar0.dbf"));
    // The elements as the tool's own run writes them, the record passed
    // over as it was.
    expectTable({{{1, 1, 1}, {"20.000", "5", "33", "sand", "33"}}, {{1, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                 {{2, 1, 1}, {"20.000", "5", "33", "sand", "33"}}, {{3, 1, 1}, {"", "", "", "", "7"}},
                 {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}}, {{4, 1, 1}, {"", "", "", "", "7"}},
                 {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}}});

    // A y-section of one layer with a record of layer 9, and a code of
    // three digits (colour 12, pattern 25).
    rows = sectionRows(2, 4, 1);
    rows[1][3] = "9";
    tooltables::writeTable(table_, kTable, rows);
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 12, 25, 3.5f, "wide")});
    const std::string before = fileContent(table_);
    screen().boxes.clear();
    EXPECT_EQ(commandLine(), 1);
    const std::string refused = console_.take();
    EXPECT_TRUE(boxShown("1 record outside the section was passed over")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("A value does not fit its field colb")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(refused.find("Written"), std::string::npos) << refused;
    EXPECT_EQ(fileContent(table_), before);
}

// A record whose field does not read (letters, stars), a field the table
// has not and the last record's key that does not read: each named with
// the record, the field, the key's own range (the section's 5 columns
// and 2 rows, 1 to 999 layers for the last record) and the table, status
// 1, the table byte for byte.
// Key fields wider or narrower than the project's own are read by their
// width: the section is written as with the project's widths.
// Started from the tool list in the window, the run that changed the
// table ends with a box naming the table written (its own box counts the
// records and names no file), once; a run that refused the drawing names
// nothing as written and keeps the table byte for byte.
TEST_F(Tlvtopas, FromTheToolListTheTableWrittenIsNamedInABox) {
    auto windowRun = [&] {
        const char* argv[] = {"talveron"};
        int32_t status = -1;
        STARTUP(1, argv, status);
        EXPECT_EQ(status, 0);
        PARAMETERS::install();
        screen().boxes.clear();
        window().menu(kMenuFile, 1);  // Tool...
        select(1082, shownPlace("Tlvtopas"));
        ok();
        select(1053, 1);  // section.bln, the one drawing of the folder
        ok();
        window().menu(kMenuFile, 4);  // Exit
        const int32_t exitCode = MAINLOOP();
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(window().shownDialogs.back().items(1053), std::vector<std::string>{"section.bln"});
        SHUTDOWN();
        return exitCode;
    };
    auto written = [&] {
        std::vector<std::string> said;
        for (const std::string& t : boxTexts())
            if (t.starts_with("Written:")) said.push_back(t);
        return said;
    };
    // Four columns, two layers: "sand" over columns 1-2 up to 20, "clay"
    // over columns 3-4 up to 8 (as the x-section case above).
    tooltables::writeTable(table_, kTable, sectionRows(5, 2, 2));
    writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                          area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
    EXPECT_EQ(windowRun(), 0);
    EXPECT_TRUE(boxShown("8 records have been changed")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(written(), std::vector<std::string>{"Written: database/projpar0.dbf"})
        << testing::PrintToString(boxTexts());
    expectTable({{{1, 1, 1}, {"20.000", "5", "33", "sand", "33"}}, {{1, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                 {{2, 1, 1}, {"20.000", "5", "33", "sand", "33"}}, {{2, 1, 2}, {"10.000", "5", "33", "sand", "33"}},
                 {{3, 1, 2}, {"8.000", "5", "2", "clay", "2"}}, {{4, 1, 2}, {"8.000", "5", "2", "clay", "2"}},
                 {{3, 1, 1}, {"", "", "", "", "7"}}, {{4, 1, 1}, {"", "", "", "", "7"}}});

    // A y-section of one layer and a code of three digits (colour 12,
    // pattern 25: 123), which the field colb cannot hold: refused.
    tooltables::writeTable(table_, kTable, sectionRows(2, 4, 1));
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 12, 25, 3.5f, "wide")});
    const std::string before = fileContent(table_);
    EXPECT_EQ(windowRun(), 0);
    EXPECT_TRUE(boxShown("A value does not fit its field colb")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(written().empty()) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);
}

// Six columns of 100 m and two layers, layer 1 from 90 to 100 m, layer 2
// from 80 to 90 m; "sand" (colour 3, pattern 25: code 10 x 3 + (25 + 9)
// div 10 = 33) over the whole section from 80 to 100 m. From the command
// line: the first run gives all 12 elements the sand (W 100 in layer 1, 90
// in layer 2, the elements' tops) and says 12 records changed; a graphic
// with no area (an empty file, or one line element) blanks every element,
// the 12 records' W, COLA, COLB and ASCI erased: 12 changed again; the same
// graphic once more finds every element blank already: 0 changed, the table
// not rewritten (byte for byte, no work copy beside it) and named nowhere as
// written, the box saying that the table is left as it was, exit 0.
TEST_F(Tlvtopas, TheCountIsOfTheRecordsWhoseBytesChanged) {
    auto sandSection = [&] {
        auto rows = sectionRows(7, 2, 2);
        for (auto& r : rows) r[6] = std::to_string(80 + std::stoi(r[6]));
        tooltables::writeTable(table_, kTable, rows);
    };
    const El sand = area(0, 80, 600, 100, 3, 25, 1.0f, "sand");
    El line;
    line.kind = 0;
    line.x = {0, 600};
    line.y = {95, 95};
    std::map<std::tuple<int, int, int>, Expected> sandElements, blankElements;
    for (int is = 1; is <= 6; ++is) {
        sandElements[{is, 1, 1}] = {"100.000", "5", "33", "sand", "33"};
        sandElements[{is, 1, 2}] = {"90.000", "5", "33", "sand", "33"};
        blankElements[{is, 1, 1}] = blankElements[{is, 1, 2}] = {"", "", "", "", "33"};
    }
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "an empty file" : "one line element");
        sandSection();
        // The sand, then the graphic without an area: 12 changed each time.
        for (const bool drawn : {true, false}) {
            if (drawn)
                writeLineElements(graphic_.string(), {sand});
            else if (empty)
                writeContent(graphic_, "");
            else
                writeLineElements(graphic_.string(), {line});
            screen().boxes.clear();
            EXPECT_EQ(commandLine(), 0);
            EXPECT_TRUE(boxShown("12 records have been changed")) << testing::PrintToString(boxTexts());
            EXPECT_NE(console_.take().find("Written: database/projpar0.dbf"), std::string::npos);
            expectTable(drawn ? sandElements : blankElements);
            EXPECT_EQ(tooltables::readWithShapelib(table_).size(), 28u);
        }

        const std::string before = fileContent(table_);
        screen().boxes.clear();
        EXPECT_EQ(commandLine(), 0);
        EXPECT_TRUE(leftAsItWas()) << testing::PrintToString(boxTexts());
        EXPECT_FALSE(boxShown("records have been changed")) << testing::PrintToString(boxTexts());
        const std::string out = console_.take();
        EXPECT_EQ(out.find("Written"), std::string::npos) << out;
        EXPECT_EQ(out.find("Nothing was written"), std::string::npos) << out;
        EXPECT_EQ(fileContent(table_), before);
        size_t files = 0;
        for (const auto& f : fs::directory_iterator(table_.parent_path())) files += f.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u);
        expectTable(blankElements);
    }
}

// An x-section table without the field ISOTH: the codes go into COLB, W and
// ASCI as in a table with it, and TLVTOOLS 805 says that ISOTH is missing,
// naming the table; a table with ISOTH and a y-section without it (which
// writes no ISOTH) say nothing of it.
TEST_F(Tlvtopas, AnXSectionTableWithoutIsothIsToldSo) {
    auto withoutIsoth = [](std::vector<std::vector<std::string>> rows) {
        for (auto& r : rows) r.pop_back();
        return rows;
    };
    const std::vector<dbtest::Field> fields(kTable.begin(), kTable.end() - 1);
    const std::string warning = "Warning: The x-section table has no field ISOTH; the area codes are written into "
                                "COLB alone: database/projpar0.dbf";
    auto warned = [&] {
        bool said = false;
        for (const std::string& t : boxTexts()) said = said || words(t).find(warning) != std::string::npos;
        return said;
    };
    tooltables::writeTable(table_, fields, withoutIsoth(sectionRows(5, 2, 2)));
    writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand"),
                                          area(200, 0, 400, 8, 2, 1, 1.0f, "clay")});
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(warned()) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("8 records have been changed")) << testing::PrintToString(boxTexts());
    const auto rows = tooltables::readWithShapelib(table_);
    ASSERT_EQ(rows.size(), 20u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.count("isoth"), 0u);
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        if (is > 4 || jz > 1) continue;
        const bool sand = is <= 2, clay = is > 2 && mg == 2;
        EXPECT_EQ(r.at("colb"), sand ? "33" : clay ? "2" : "") << is << "," << mg;
        EXPECT_EQ(r.at("w"), sand ? (mg == 1 ? "20.000" : "10.000") : clay ? "8.000" : "") << is << "," << mg;
        EXPECT_EQ(r.at("asci"), sand ? "sand" : clay ? "clay" : "") << is << "," << mg;
    }

    screen().boxes.clear();
    tooltables::writeTable(table_, kTable, sectionRows(5, 2, 2));
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(warned()) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("8 records have been changed")) << testing::PrintToString(boxTexts());

    screen().boxes.clear();
    tooltables::writeTable(table_, fields, withoutIsoth(sectionRows(2, 4, 1)));
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 3.5f, "gravel")});
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(warned()) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("3 records have been changed")) << testing::PrintToString(boxTexts());
}

// The elements without a value are counted among the records changed, not
// among those covered. A y-section of one column of three rows of 100 m
// (one layer from 0 to 10 m) under "gravel" without a value (colour 4,
// pattern 15: code 42) from 0 to 140 m: rows 1 and 2 covered (the centre
// at 50 m, and the sample at 125 m), W blank, COLB 42, ASCI gravel, COLA
// kept; row 3 blanked: 3 records changed, 2 of them without a value. The
// same graphic again changes no byte: the table is left as it was (box of
// TLVTOOLS 806, no count of elements without a value, nothing written),
// exit 0.
TEST_F(Tlvtopas, ElementsWithoutAValueAreCountedOnlyWhereTheirRecordChanged) {
    tooltables::writeTable(table_, kTable, sectionRows(2, 4, 1));
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 1.0e38f, "gravel")});
    const std::map<std::tuple<int, int, int>, Expected> gravel = {{{1, 1, 1}, {"", "5", "42", "gravel", "7"}},
                                                                  {{1, 2, 1}, {"", "5", "42", "gravel", "7"}},
                                                                  {{1, 3, 1}, {"", "", "", "", "7"}}};
    screen().boxes.clear();
    EXPECT_EQ(commandLine(), 0);
    EXPECT_TRUE(boxShown("3 records have been changed, 2 of them without a value (w left blank)"))
        << testing::PrintToString(boxTexts());
    EXPECT_NE(console_.take().find("Written: database/projpar0.dbf"), std::string::npos);
    expectTable(gravel);

    const std::string before = fileContent(table_);
    screen().boxes.clear();
    EXPECT_EQ(commandLine(), 0);
    EXPECT_TRUE(leftAsItWas()) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("without a value")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(console_.take().find("Written"), std::string::npos);
    EXPECT_EQ(fileContent(table_), before);
    expectTable(gravel);
}

TEST_F(Tlvtopas, FieldsThatDoNotReadAreNamedAndTheTableKept) {
    struct Case {
        const char* what;
        int row;       // the record (0-based) changed, -1 none
        size_t field;  // its field
        const char* value;
        int dropped;  // the field left out of the table, -1 none
        const char* said;
    };
    const std::string table = "database/projpar0.dbf";
    const Case cases[] = {
        {"a column of letters", 3, 1, "ab", -1,
         "Record 4: the field IS holds ab (no number, or outside 1 to 5):"},
        {"a row of letters", 3, 2, "1a", -1, "Record 4: the field JZ holds 1a (no number, or outside 1 to 2):"},
        {"a layer of letters in the last record", 19, 3, "x", -1, "Record 20: the field MG holds x (no number, or outside 1 to 999):"},
        {"an x of letters", 3, 4, "x1", -1,
         "Record 4: the field X holds x1 (no number, or outside -1.00000E+09 to 1.00000E+09):"},
        {"a bottom of letters", 3, 6, "x1", -1,
         "Record 4: the field ZU holds x1 (no number, or outside -1.00000E+05 to 1.00000E+05):"},
        {"a thickness of stars", 3, 7, "********", -1, "Record 4: the field M1 holds ******** (no number"},
        {"a thickness of letters in the last element", 7, 7, "1,5", -1, "Record 8: the field M1 holds 1,5 (no number"},
        {"no field ZU", -1, 0, "", 6, "Field ZU is missing, dBASE file:"},
        {"no field M1", -1, 0, "", 7, "Field M1 is missing, dBASE file:"},
        {"no field X", -1, 0, "", 4, "Field X is missing, dBASE file:"},
        {"no field MG", -1, 0, "", 3, "Field MG is missing, dBASE file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = sectionRows(5, 2, 2);
        auto fields = kTable;
        if (c.row >= 0) rows[static_cast<size_t>(c.row)][c.field] = c.value;
        if (c.dropped >= 0) {
            fields.erase(fields.begin() + c.dropped);
            for (auto& r : rows) r.erase(r.begin() + c.dropped);
        }
        tooltables::writeTable(table_, fields, rows);
        writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand")});
        const std::string before = fileContent(table_);
        screen().boxes.clear();
        TLV::CATCLS();
        EXPECT_EQ(run(), 1);
        bool named = false;
        for (const std::string& t : boxTexts()) {
            const std::string w = words(t);
            named = named || (w.find(c.said) != std::string::npos && w.find(table) != std::string::npos);
        }
        EXPECT_TRUE(named) << testing::PrintToString(boxTexts());
        EXPECT_FALSE(boxShown("records have been changed"));
        EXPECT_EQ(fileContent(table_), before);
    }
    // Keys of other widths: IS N4 and MG N3, or IS N2.
    for (const auto& [name, field] : {std::pair{"IS N4, MG N3", 0}, {"IS N2", 1}}) {
        SCOPED_TRACE(name);
        auto fields = kTable;
        if (field == 0) {
            fields[1] = {"IS", 'N', 4};
            fields[3] = {"MG", 'N', 3};
        } else {
            fields[1] = {"IS", 'N', 2};
        }
        tooltables::writeTable(table_, fields, sectionRows(5, 2, 2));
        writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand")});
        screen().boxes.clear();
        ASSERT_EQ(run(), 0);
        EXPECT_TRUE(boxShown("8 records have been changed"));
        const Expected sand1{"20.000", "5", "33", "sand", "33"}, sand2{"10.000", "5", "33", "sand", "33"};
        const Expected blank{"", "", "", "", "7"};
        expectTable({{{1, 1, 1}, sand1}, {{1, 1, 2}, sand2}, {{2, 1, 1}, sand1}, {{2, 1, 2}, sand2},
                     {{3, 1, 1}, blank}, {{3, 1, 2}, blank}, {{4, 1, 1}, blank}, {{4, 1, 2}, blank}});
    }
}

// One column, three rows of 100 m along y, one layer from 0 to 10. The
// area from y 0 to 140: row 1 by its centre, row 2 by its sample points
// (y 110 .. 140), row 3 not.
TEST_F(Tlvtopas, AYSectionTakesTheAreasValueByCentreOrSamplePoints) {
    tooltables::writeTable(table_, kTable, sectionRows(2, 4, 1));
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 3.5f, "gravel")});
    ASSERT_EQ(run(), 0);
    const Expected gravel{"3.500", "5", "42", "gravel", "7"};
    expectTable({{{1, 1, 1}, gravel}, {{1, 2, 1}, gravel}, {{1, 3, 1}, {"", "", "", "", "7"}}});
}

TEST_F(Tlvtopas, RefusalsLeaveTheTable) {
    // No section table: the three names the engine looks for (for the
    // model proj1), each named, and the data folder; nothing written.
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 3.5f, "gravel")});
    {
        ASSERT_FALSE(fs::exists(table_));
        EXPECT_EQ(run(), 1);
        std::string said;
        for (const std::string& b : boxTexts()) said += b + "|";
        for (const char* name : {"proj1 was found", "projpara.dbf,", "projpar0.dbf or", "projpa00.dbf in", "database"})
            EXPECT_NE(said.find(name), std::string::npos) << name << " " << said;
        EXPECT_FALSE(fs::exists(table_));
        TLV::CATCLS();
    }
    // Neither one row nor one column.
    tooltables::writeTable(table_, kTable, sectionRows(3, 3, 1));
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 3.5f, "gravel")});
    std::string before = fileContent(table_);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("No file for cross section parameters was found."));
    EXPECT_EQ(fileContent(table_), before);
    // A missing graphic.
    tooltables::writeTable(table_, kTable, sectionRows(2, 4, 1));
    before = fileContent(table_);
    fs::remove(graphic_);
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("The graphic file does not exist:"));
    EXPECT_EQ(fileContent(table_), before);
    // A code of three digits (colour 12, pattern 25 in a y-section).
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 12, 25, 3.5f, "wide")});
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("A value does not fit its field colb"));
    EXPECT_EQ(fileContent(table_), before);
    // A write that fails.
    writeLineElements(graphic_.string(), {area(0, -1, 140, 20, 4, 15, 3.5f, "gravel")});
    expectFailedWriteKeepsFile("Tlvtopas", table_, static_cast<rlim_t>(before.size() / 2), [&] { return run(); });
}

// A record that is not where its cell's stands (the records of columns 3
// and 4 of layer 1 swapped) stops the update with its message while the
// progress window of the update stands; after it the window is out of
// sight and the table as it was.
TEST_F(Tlvtopas, AnUpdateThatStopsClosesItsProgressWindow) {
    auto rows = sectionRows(5, 2, 2);
    std::swap(rows[4], rows[6]);
    tooltables::writeTable(table_, kTable, rows);
    writeLineElements(graphic_.string(), {area(0, 0, 200, 20, 3, 25, 1.0f, "sand")});
    const std::string before = fileContent(table_);
    MovingStopwatch stopwatch;
    EXPECT_EQ(run(), 1);
    expectProgressGoneAfter(screen(), "is incorrectly sorted");
    EXPECT_EQ(fileContent(table_), before);
}

}  // namespace

// The table Tlvtopas writes is the table the engine runs: the project
// "hrs", an x-section of three columns of 100 m and two layers of 10 m
// (layer 1 from 10 to 20 m, layer 2 from 0 to 10 m, kf 1e-4 m/s) between
// given heads of 100 m and 90 m in both layers of its end columns (acting
// at the model's faces), its parameter table hrspara.dbf with the display
// fields beside the engine's. Sand (code 33) is drawn over columns 1 and
// 2, clay (code 2) over column 3; the display fields set no conductivity,
// so the strip passes Q = K b w dh / L = 1e-4 x 10 x 100 x 10 / 300 =
// 3.333e-3 m3/s a layer, the heads at the centres 100 - 10 (x / 300):
// 98.333, 95 and 91.667 m in both layers.
TEST_F(Tlvtopas, TheEngineRunsTheSectionTableItWrote) {
    wholerun::Model m = wholerun::shortNameStrip(
        3, 2, [](int, int, int mg) { return wholerun::aquifer(10.0 * (2 - mg), 10.0, "1.00", -4, 100.0); });
    m.parameterFields = WHOLERUNFIELDS::with(WHOLERUNFIELDS::parameterTable(),
                                             {{"W", 'C', 7}, {"WEXP", 'C', 3}, {"COLA", 'C', 2}, {"COLB", 'C', 2},
                                              {"ASCI", 'C', 32}, {"ISOTH", 'N', 3}});
    INSTALL.projectCode = "hrs";
    const fs::path table = folder_ / "database" / "hrspara.dbf";
    wholerun::writeTable(table, wholerun::globalTable(m));
    const double x0 = m.x0;
    writeLineElements(graphic_.string(), {area(x0, 0, x0 + 200, 20, 3, 25, 1.0f, "sand"),
                                          area(x0 + 200, 0, x0 + 300, 20, 2, 1, 1.0f, "clay")});
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("6 records have been changed")) << testing::PrintToString(boxTexts());
    // Read back by shapelib: each element's code, top and text.
    int elements = 0;
    for (const auto& r : tooltables::readWithShapelib(table)) {
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        if (is > 3 || jz > 1) continue;
        ++elements;
        const std::string where = r.at("is") + "," + r.at("mg");
        EXPECT_EQ(r.at("colb"), is < 3 ? "33" : "2") << where;
        EXPECT_EQ(std::stoi(r.at("isoth")), is < 3 ? 33 : 2) << where;
        EXPECT_EQ(r.at("asci"), is < 3 ? "sand" : "clay") << where;
        EXPECT_EQ(std::stod(r.at("w")), mg == 1 ? 20.0 : 10.0) << where;
        EXPECT_EQ(std::stod(r.at("kf1")), 1.0) << where;
    }
    EXPECT_EQ(elements, 6);

    m.files["talveron/hrs/data/hrspara.dbf"] = wholerun::readFile(table);
    const wholerun::ModelRun engine = wholerun::runModel(m, "tlvtopas_section_table");
    ASSERT_EQ(engine.status, 0) << engine.report();
    const double Q = 1e-4 * 10.0 * 100.0 * 10.0 / 300.0;
    EXPECT_NEAR(Q, 3.333e-3, 1e-6);
    for (int mg = 1; mg <= 2; ++mg)
        for (int is = 1; is <= 3; ++is) {
            const double expected = 100.0 - Q * (100.0 * is - 50.0) / (1e-4 * 10.0 * 100.0);
            EXPECT_NEAR(wholerun::ModelRun::number(engine.cell("202001.02", is, 1, mg), "H"), expected, 2e-3)
                << "column " << is << " layer " << mg << "\n" << engine.report();
        }
    INSTALL.projectCode = "proj1";
}
