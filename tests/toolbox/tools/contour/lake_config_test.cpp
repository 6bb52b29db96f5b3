// The lake configuration files of the contour map tool: the default files
// written from a map's saved boundary array, the reading of lake lines with
// start dates against the map's date, the theme columns of
// "seen_isoth.cfg", the failures of a damaged file, and the files of one
// program read by the other (the engine reads what the tool box writes and
// the other way round). Expected types are worked out from the rules by
// hand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/pit_lakes.h"
#include "toolbox/tools/contour/seencfg.h"
#include "toolbox/util/tlv_dates.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using GEOISOL::LAKE_TYPES;

// A saved boundary array built column by column (4 values a column).
struct Saved {
    std::vector<float> v;
    int32_t columns() const { return static_cast<int32_t>(v.size() / 4); }
    static float packed(const std::string& text) {
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u = (u << 8) | static_cast<unsigned char>(k < static_cast<int>(text.size()) ? text[static_cast<size_t>(k)] : ' ');
        float f = 0.0f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // A lake record of one column.
    Saved& lake(float where, const std::string& name, float level) {
        v.insert(v.end(), {where, -1e38f, packed(name), level});
        return *this;
    }
    // A boundary record of three columns ("rand" in the fourth value).
    Saved& boundary() {
        v.insert(v.end(), {1.0f, 2.0f, 3.0f, packed("rand"), 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f});
        return *this;
    }
    // A gauge record of two columns.
    Saved& gauge() {
        v.insert(v.end(), {1.0f, 5.0f, 6.0f, 8.0f, 9.0f, -1e38f, 9.0f, 9.0f});
        return *this;
    }
};

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class ContourLakeConfig : public ToolProjectFixture {
  protected:
    std::string file(const std::string& name) const { return (folder_ / "isoline" / name).string(); }
    void put(const std::string& name, const std::string& text) {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    // The types of lake k in columns 1..n.
    static std::vector<int32_t> types(int32_t lake, int32_t n) {
        std::vector<int32_t> t;
        for (int32_t c = 1; c <= n; ++c) t.push_back(LAKE_TYPES.type(lake, c));
        return t;
    }
};

// B12 with one contour in layer 2, A07 with contours in layers 1 and 3 of a
// three-layer model (the boundary and gauge records between them passed
// over): A07 first with 1 3 1, B12 with 3 1 4; the box tells the file.
TEST_F(ContourLakeConfig, TheDefaultFileFromTheSavedArray) {
    Saved s;
    s.lake(2.0f, "B12", 41.0f).boundary().lake(1.0f, "A07", 30.0f).gauge().lake(3.0f, "A07", 30.0f);
    std::string name = file("anything.dat");
    int32_t status = 0;
    GEOISOL::SEENCFG_CR(s.v, s.columns(), 3, name, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, file("seen.cfg"));
    const auto lines = linesOf(name);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[1], "* Handling of lakes in isoline Map");
    EXPECT_EQ(lines[8], "* Name MG [start date optional]");
    EXPECT_EQ(lines[9], "*      1  2  3");
    EXPECT_EQ(lines[10], "*");
    EXPECT_EQ(lines[11], "  A07  1  3  1");
    EXPECT_EQ(lines[12], "  B12  3  1  4");
    EXPECT_EQ(LAKE_TYPES.names[0], "A07 ");
    EXPECT_EQ(LAKE_TYPES.names[1], "B12 ");
    EXPECT_EQ(types(1, 3), (std::vector<int32_t>{1, 3, 1}));
    EXPECT_TRUE(boxSays("isoline/seen.cfg saved")) << ::testing::PrintToString(boxTexts());
    // Read back: the same types.
    LAKE_TYPES = GEOISOL::LakeTypes{};
    bool exists = false;
    GEOISOL::SEENCFG_RD(name, exists, "h20200701.01", 3, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(exists);
    EXPECT_EQ(types(1, 3), (std::vector<int32_t>{1, 3, 1}));
    EXPECT_EQ(types(2, 3), (std::vector<int32_t>{3, 1, 4}));
}

// A first value of 2.5 marks column 3 (rounded half away from zero); the
// themes' file: its column line and German line 9 as the tool box writes
// them; an array without lakes gives the head alone and reads back as 4.
TEST_F(ContourLakeConfig, ThemeFilesColumnsAndEmptyArrays) {
    Saved s;
    s.lake(2.5f, "C01", 10.0f);
    std::string name = file("seen.cfg");
    int32_t status = 0;
    const std::vector<int32_t> themes = {3, 5, 8};
    INSTALL.language = 2;
    GEOISOL::SEENCFG_ISOTH_CR(s.v, s.columns(), themes, name, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, file("seen_isoth.cfg"));
    auto lines = linesOf(name);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[8], "* Name Itype [Startdatum optional]");
    EXPECT_EQ(lines[4], "* Itype = 2: Wasserfl\xE4" "che des Sees wird integriert (*.blh)");
    EXPECT_EQ(lines[9], "ISOTH  3  5  8");
    EXPECT_EQ(lines[10], "  C01  3  3  1");
    INSTALL.language = 1;
    const Saved none;
    name = file("seen.cfg");
    GEOISOL::SEENCFG_CR(none.v, 0, 2, name, status);
    ASSERT_EQ(status, 0);
    lines = linesOf(name);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "*      1  2");
    bool exists = false;
    GEOISOL::SEENCFG_RD(name, exists, "", 2, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(types(1, 2), (std::vector<int32_t>{4, 4}));
}

// Lake lines against the map's date: an undated line and a dated one of
// 1 May 2030 for A07 in a two-layer file. The map date comes from the label
// "...yyyymm.dd".
TEST_F(ContourLakeConfig, DatedLinesAgainstTheMapDate) {
    struct Case {
        const char* what;
        const char* text;
        const char* label;
        std::vector<int32_t> a07;
    };
    const std::string head = "*\n   * an indented comment\n\n";
    const Case cases[] = {
        {"reached", "  A07  1  1\n  A07  2  2  01.05.2030\n", "h203106.30", {2, 2}},
        {"not reached", "  A07  1  1\n  A07  2  2  01.05.2030\n", "h202906.30", {1, 1}},
        {"no date in the label", "  A07  1  1\n  A07  2  2  01.05.2030\n", "heads", {1, 1}},
        {"the dated line alone, not reached", "  A07  2  2  01.05.2030\n", "h202906.30", {4, 4}},
        {"the later of two reached dates", "  A07  2  2  01.05.2030\n  A07  3  3  01.06.2030\n", "h203106.30",
         {3, 3}},
        {"a second undated line", "  A07  1  1\n  B01  2  2\n  A07  3  3\n", "h203106.30", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("seen.cfg", head + c.text);
        LAKE_TYPES = GEOISOL::LakeTypes{};
        bool exists = false;
        int32_t status = 0;
        GEOISOL::SEENCFG_RD(file("seen.cfg"), exists, c.label, 2, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(LAKE_TYPES.names[0], "A07 ");
        EXPECT_EQ(types(1, 2), c.a07);
    }
    // 30 June 2015 from its label; none from a label without a point or one
    // whose point stands too early.
    std::string day = "30.06.2015";
    double expected = 0.0;
    TLV::GEODAD(day, expected, 1);
    EXPECT_EQ(GEOISOL::mapDate("h201506.30"), expected);
    EXPECT_FALSE(GEOISOL::mapDate("h20150630").has_value());
    EXPECT_FALSE(GEOISOL::mapDate("h06.30").has_value());
}

// Themes 3, 5 and 8 against a column line of 5 and 7: the box names 3 and
// 8, the count drops to 2, the line 1 2 gives theme 3 type 0 and theme 5
// type 1 (the value for theme 7 dropped).
TEST_F(ContourLakeConfig, TheColumnLineOfThemes) {
    put("seen_isoth.cfg", "*\n  X01  4  4\nISOTH  5  7\n  A07  1  2\n");
    const std::vector<int32_t> themes = {3, 5, 8};
    int32_t count = 3, status = 0;
    bool exists = false;
    GEOISOL::SEENCFG_ISOTH_RD(file("seen_isoth.cfg"), exists, "", themes, count, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Missing ISOTH in seen_isoth.cfg:  3  8"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(LAKE_TYPES.names[0], "A07 ");
    EXPECT_EQ(types(1, 3), (std::vector<int32_t>{0, 1, 0}));
}

// A damaged file: its message, "seencfg_rd" on the traceback, the lakes
// before the failing line kept; a missing file touches nothing.
TEST_F(ContourLakeConfig, DamagedFilesStopWithTheirMessage) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"too few types", "  A07  1  1  1\n  B12  1  2\n", "Less MGWL in seen.cfg than defined globally."},
        {"a type 0", "  A07  1  1  1\n  B12  1  0  2\n", "Less MGWL in seen.cfg than defined globally."},
        {"no integer", "  A07  1  1  1\n  B12  1  x  2\n", "I/O-error during read:"},
        // Types other than the four a lake can have.
        {"a type -1", "  A07  1  1  1\n  B12  1 -1  2\n", "The lake B12 has the type -1, which is none of"},
        {"a type 2^31 - 1", "  A07  1  1  1\n  B12  1  2147483647  2\n",
         "The lake B12 has the type 2147483647, which is none of"},
        {"a type 5", "  A07  1  1  1\n  B12  5  1  2\n", "The lake B12 has the type 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("seen.cfg", c.text);
        screen_->boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        LAKE_TYPES = GEOISOL::LakeTypes{};
        bool exists = false;
        int32_t status = 0;
        GEOISOL::SEENCFG_RD(file("seen.cfg"), exists, "", 3, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown(c.message)) << testing::PrintToString(boxTexts());
        EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"seencfg_"}));  // 8 characters a name
        EXPECT_EQ(LAKE_TYPES.names[0], "A07 ");
        EXPECT_EQ(types(1, 3), (std::vector<int32_t>{1, 1, 1}));
        EXPECT_EQ(LAKE_TYPES.names[1], "    ");
    }
    LAKE_TYPES.set(1, 1, 2);
    bool exists = true;
    int32_t status = 0;
    GEOISOL::SEENCFG_RD(file("none.cfg"), exists, "", 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(LAKE_TYPES.type(1, 1), 2);
}

// The engine reads the file the tool box writes, and the tool box the one
// the engine writes: the same types for the same lakes.
TEST_F(ContourLakeConfig, EachProgramReadsTheOthersFile) {
    // The tool box's file of A07 (layers 1 and 3) and B12 (layer 2).
    Saved s;
    s.lake(2.0f, "B12", 41.0f).lake(1.0f, "A07", 30.0f).lake(3.0f, "A07", 30.0f);
    std::string name = file("seen.cfg");
    int32_t status = 0;
    GEOISOL::SEENCFG_CR(s.v, s.columns(), 3, name, status);
    ASSERT_EQ(status, 0);
    LakeLevels levels;
    levels.lakes = 2;
    levels.layers = 3;
    // Lake 1 B12, lake 2 A07 in the engine's level table; A07 has levels in
    // layers 1 and 3, B12 in layer 2.
    levels.table = {{"B12 ", -1e38f}, {"A07 ", 30.0f}, {"B12 ", 41.0f},
                    {"A07 ", -1e38f}, {"B12 ", -1e38f}, {"A07 ", 30.0f}};
    SEENCFG_RD(name, levels, status);
    ASSERT_EQ(status, 0);
    for (int32_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(PIT_LAKES.type(1, c), (std::vector<int32_t>{3, 1, 4})[static_cast<size_t>(c - 1)]) << c;
        EXPECT_EQ(PIT_LAKES.type(2, c), (std::vector<int32_t>{1, 3, 1})[static_cast<size_t>(c - 1)]) << c;
    }
    // The engine's default from the same levels: 1 where a lake has a level,
    // 3 above its deepest such layer, 4 below: B12 3 1 4, A07 1 3 1.
    fs::remove(name);
    SEENCFG_CR(levels, name, status);
    ASSERT_EQ(status, 0);
    LAKE_TYPES = GEOISOL::LakeTypes{};
    bool exists = false;
    GEOISOL::SEENCFG_RD(name, exists, "", 3, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(LAKE_TYPES.names[0], "A07 ");
    EXPECT_EQ(types(1, 3), (std::vector<int32_t>{1, 3, 1}));
    EXPECT_EQ(LAKE_TYPES.names[1], "B12 ");
    EXPECT_EQ(types(2, 3), (std::vector<int32_t>{3, 1, 4}));
}

}  // namespace
