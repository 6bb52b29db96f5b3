// The extent points of a hand-made survey: a grid of 6 x 5 points 10 m
// apart at coordinates with quarters of a metre, two triangles per cell,
// some points without a value. The file beside the table holds exactly the
// midpoints of the edges that join a valued and an unvalued point (found
// here from the triangles' edges), one per edge, each with the value of
// its valued end and its coordinates in full; the value blocks of the
// table's z and zexp fields; the layouts refused; an existing file kept
// unless the user says to replace it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "toolbox/tools/measured/geoipolv.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kFields = {{"X", 'N', 12, 2},   {"Y", 'N', 12, 2}, {"Z", 'N', 7, 3},
                                            {"ZEXP", 'N', 3},    {"PNAME", 'C', 16}, {"SYM", 'N', 2},
                                            {"COL", 'N', 2},     {"DEL", 'C', 1}};

std::string textOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class ExtentPointsFile : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        table_ = folder_ / "database" / "survey.dbf";
        // The grid: point (i, j) at index 1 + i + 6 j; the cell (i, j) split
        // along one diagonal or the other in turn.
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i) {
                x_.push_back(4591000.25 + 10.0 * i);
                y_.push_back(5711000.75 + 10.0 * j);
                z_.push_back(static_cast<float>(90.0 + i + 0.5 * j));
            }
        auto at = [](int i, int j) { return 1 + i + 6 * j; };
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) {
                const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                if ((i + j) % 2 == 0)
                    t_.insert(t_.end(), {a, b, c, a, c, d});
                else
                    t_.insert(t_.end(), {a, b, d, b, c, d});
            }
        ntri_ = static_cast<int32_t>(t_.size() / 3);
        std::vector<std::vector<std::string>> rows;
        for (size_t k = 0; k < x_.size(); ++k) rows.push_back({std::to_string(x_[k]), std::to_string(y_[k]), "0", "", "", "", "", ""});
        tooltables::writeTable(table_, kFields, rows);
    }
    int32_t run(ExtentPoints& points) {
        int32_t status = -1;
        GEOIPOLV(table_.string(), x_, y_, z_, points, t_, ntri_, status);
        return status;
    }
    fs::path file() const { return folder_ / "database" / "survey.txt"; }
    std::vector<double> x_, y_;
    std::vector<float> z_;
    std::vector<int32_t> t_;
    int32_t ntri_ = 0;
    fs::path table_;
};

TEST_F(ExtentPointsFile, MidpointsOfExactlyTheEdgesBetweenValuedAndUnvaluedPoints) {
    // Without value: a corner, an inner point and two neighbours on the
    // east side.
    for (int p : {1, 15, 18, 24}) z_[static_cast<size_t>(p - 1)] = 1.0e38f;
    // The edges of the triangles, each once, that join a valued and an
    // unvalued point: their midpoints with the valued end's value.
    std::set<std::pair<int, int>> edges;
    for (int32_t t = 0; t < ntri_; ++t)
        for (int e = 0; e < 3; ++e) {
            int a = t_[static_cast<size_t>(3 * t + e)], b = t_[static_cast<size_t>(3 * t + (e + 1) % 3)];
            if (a > b) std::swap(a, b);
            const bool va = z_[static_cast<size_t>(a - 1)] < 1e37f, vb = z_[static_cast<size_t>(b - 1)] < 1e37f;
            if (va != vb) edges.insert({a, b});
        }
    std::map<std::pair<double, double>, float> expect;
    for (const auto& [a, b] : edges) {
        const auto i = static_cast<size_t>(a - 1), j = static_cast<size_t>(b - 1);
        expect[{(x_[i] + x_[j]) / 2.0, (y_[i] + y_[j]) / 2.0}] = z_[i] < 1e37f ? z_[i] : z_[j];
    }
    ASSERT_GT(expect.size(), 10u);
    ExtentPoints points;
    ASSERT_EQ(run(points), 0);
    EXPECT_EQ(points.x.size(), edges.size());
    // The file read back by its columns: x and y in the 12 places of their
    // fields with three decimals, the value block, 16 blanks for the name,
    // symbol 10 and colour 7.
    const std::vector<std::string> lines = linesOf(file());
    ASSERT_EQ(lines.size(), edges.size());
    std::map<std::pair<double, double>, float> found;
    for (const std::string& l : lines) {
        ASSERT_EQ(l.size(), 12u + 12u + 10u + 16u + 2u + 2u) << l;
        const double x = std::stod(l.substr(0, 12)), y = std::stod(l.substr(12, 12));
        const std::string z = l.substr(24, 7), e = l.substr(31, 3);
        const double v = std::stod(z) * std::pow(10.0, tooltables::trimmed(e).empty() ? 0.0 : std::stod(e));
        EXPECT_EQ(l.substr(34, 16), std::string(16, ' '));
        EXPECT_EQ(l.substr(50, 2), "10");
        EXPECT_EQ(l.substr(52, 2), " 7");
        EXPECT_TRUE(found.insert({{x, y}, static_cast<float>(v)}).second) << l;
    }
    ASSERT_EQ(found.size(), expect.size());
    for (const auto& [at, v] : expect) {
        SCOPED_TRACE(::testing::Message() << at.first << " " << at.second);
        const auto f = found.find(at);
        ASSERT_NE(f, found.end());
        EXPECT_NEAR(f->second, v, 5e-4);
    }
    EXPECT_TRUE(boxShown("survey.txt saved")) << ::testing::PrintToString(boxTexts());
}

TEST_F(ExtentPointsFile, AllValuedGivesAnEmptyFileAndAnExistingOneIsReplacedOnlyWhenAsked) {
    ExtentPoints points;
    ASSERT_EQ(run(points), 0);
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_EQ(textOf(file()), "");
    EXPECT_TRUE(boxShown("survey.txt saved"));
    // Now with a point without value: No keeps the file as it is.
    z_[7] = 1.0e38f;
    std::ofstream(file()) << "kept\n";
    pressLabelled("No");  // "... survey.txt exists. Replace it?"
    ASSERT_EQ(run(points), 0);
    EXPECT_EQ(textOf(file()), "kept\n");
    pressLabelled("Yes");
    ASSERT_EQ(run(points), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(linesOf(file()).size(), points.x.size());
    EXPECT_GT(points.x.size(), 3u);
}

TEST_F(ExtentPointsFile, TablesOfAnotherLayoutAreRefused) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        const char* said;  // the refusal names the field and what the action takes
    };
    const std::vector<Case> cases = {
        {"punkt", {{"PUNKT", 'N', 5}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 7, 3}, {"PNAME", 'C', 16}, {"SYM", 'N', 2}, {"COL", 'N', 2}},
         "The structure is incorrect:"},
        {"z of 8", {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 8, 3}, {"PNAME", 'C', 16}, {"SYM", 'N', 2}, {"COL", 'N', 2}},
         "The field Z is 8 characters wide"},
        {"zexp with z of 6", {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 6, 3}, {"ZEXP", 'N', 3}, {"PNAME", 'C', 16}, {"SYM", 'N', 2}, {"COL", 'N', 2}},
         "The field ZEXP is 3 characters wide"},
        {"no pname", {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 7, 3}, {"SYM", 'N', 2}, {"COL", 'N', 2}},
         "Field PNAME is missing"},
        {"sym of 3", {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"Z", 'N', 7, 3}, {"PNAME", 'C', 16}, {"SYM", 'N', 3}, {"COL", 'N', 2}},
         "The field SYM is 3 characters wide"},
        {"no y", {{"X", 'N', 12, 2}, {"Z", 'N', 7, 3}, {"PNAME", 'C', 16}, {"SYM", 'N', 2}, {"COL", 'N', 2}},
         "Field Y is missing"},
    };
    z_[3] = 1.0e38f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tooltables::writeTable(table_, c.fields, {std::vector<std::string>(c.fields.size(), "1")});
        const std::string before = textOf(table_);
        ExtentPoints points;
        screen().boxes.clear();
        EXPECT_EQ(run(points), 1);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(textOf(table_), before);
        EXPECT_TRUE(boxShown(c.said)) << ::testing::PrintToString(boxTexts());
    }
    // The widths taken in the installation's language.
    struct Words {
        int32_t language;
        std::vector<dbtest::Field> fields;
        const char *field, *taken;
    };
    const Words words[] = {
        {1, cases[1].fields, "The field Z is 8 characters wide, where this", "action takes 6 or 7 characters:"},
        {2, cases[1].fields, "Das Feld Z ist 8 Zeichen breit, diese Aktion", "nimmt 6 oder 7 Zeichen:"},
        {1, cases[4].fields, "The field SYM is 3 characters wide, where this", "action takes 1 or 2 characters:"},
        {2, cases[4].fields, "Das Feld SYM ist 3 Zeichen breit, diese Aktion", "nimmt 1 oder 2 Zeichen:"},
    };
    for (const Words& w : words) {
        SCOPED_TRACE(w.taken);
        INSTALL.language = w.language;
        tooltables::writeTable(table_, w.fields, {std::vector<std::string>(w.fields.size(), "1")});
        ExtentPoints points;
        screen().boxes.clear();
        EXPECT_EQ(run(points), 1);
        EXPECT_TRUE(boxShown(w.field)) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(w.taken)) << ::testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// A points table outside the project, by an absolute path or through "..":
// the points file would be written beside it. Refused with FILNAM 50,
// status positive, nothing written there.
TEST_F(ExtentPointsFile, ATableOutsideTheProjectGetsNoPointsFileBesideIt) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    fs::copy_file(table_, outside / "survey.dbf");
    z_[3] = 1.0e38f;
    for (const fs::path& table : {outside / "survey.dbf", folder_ / fs::relative(outside / "survey.dbf", folder_)}) {
        SCOPED_TRACE(table.string());
        ExtentPoints points;
        int32_t status = 0;
        GEOIPOLV(table.string(), x_, y_, z_, points, t_, ntri_, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(outside / "survey.txt"));
    }
}

TEST(ExtentValueBlock, TheFormsOfTheValue) {
    struct Case {
        float v;
        int32_t wz;
        const char* block;
    };
    const Case cases[] = {
        {12.345f, 7, " 12.345   "},
        {0.05f, 7, "  5.000 -2"},
        {1.23456e4f, 7, "  1.235 +4"},
        {0.0f, 7, "  0.000 +0"},
        {-150.0f, 7, " -1.500 +2"},
        {-2.5e-12f, 7, " -2.500-12"},
        {1.0e38f, 7, "  1.000+38"},
        // A z field of 6: the exponent's columns begin at the value's 7th.
        {12.345f, 6, " 12.34    "},
        {0.05f, 6, "  5.000-2 "},
        {-2.5e-12f, 6, " -2.50-12 "},
    };
    for (const Case& c : cases) EXPECT_EQ(extentValueBlock(c.v, c.wz), c.block) << c.v << " " << c.wz;
    // A sym field of one place shows "*"; coordinates keep their decimals
    // and the middle's one more.
    ExtentLayout l;
    l.x = l.y = 11;
    l.xDecimals = l.yDecimals = 1;
    l.z = 7;
    l.pname = 2;
    l.sym = 1;
    l.col = 1;
    EXPECT_EQ(extentLine(l, 4591005.25, 5711000.75, 12.345f), " 4591005.25 5711000.75 12.345     *7");
    // A number that fills the width loses decimals, never digits before the
    // point.
    EXPECT_EQ(extentLine(l, 45910051.26, 1.0, 12.345f).substr(0, 11), " 45910051.3");
    EXPECT_EQ(extentFileName("/p/data/survey.dbf"), "/p/data/survey.txt");
    EXPECT_EQ(extentFileName("/p/data.v2/survey"), "/p/data.v2/survey.txt");
}

}  // namespace
