// River points and water lines as contouring constraints (ISOGEWRD), on
// tables worked by hand: a river's missing values filled linearly along the
// line's length, its points numbered above the table's largest, the open
// water line and the closed water contour snapped to the measured points
// with the points on its sides inserted, the marker and line elements of
// each water line in the pit-contour file, written anew or appended in
// either form of line files (read back by the tests' own reader), and the
// failures with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isogewrd.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kLine = {
    {"X", 'N', 12, 3}, {"Y", 'N', 12, 3}, {"Z", 'N', 10, 3}, {"ZEXP", 'N', 3}, {"COM", 'C', 32}};

constexpr int32_t kCapacity = 200;

class RiverPoints : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "database");
        fs::create_directories(out_ / "isoline");
        number_.assign(kCapacity, 0);
        x_.assign(kCapacity, 0.0);
        y_.assign(kCapacity, 0.0);
        value_.assign(kCapacity, 1e38f);
        names_.assign(kCapacity, FIXEDTEXT::fit("", 16));
        colour_.assign(kCapacity, 1);
        symbol_.assign(kCapacity, 10);
        list_.assign(kCapacity, -99);
        second_.assign(kCapacity, 0);
        wx_.assign(50, 0.0);
        wy_.assign(50, 0.0);
        wv_.assign(50, 0.0f);
    }
    void TearDown() override {
        resetLineFileWriter();
        LINEFILES.binary = false;
        ToolProjectFixture::TearDown();
    }
    void point(int32_t number, double x, double y, float v = 1e38f) {
        const auto k = static_cast<size_t>(count_++);
        number_[k] = number;
        x_[k] = x;
        y_[k] = y;
        value_[k] = v;
    }
    void table(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
        tooltables::writeTable(out_ / "database" / (name + ".dbg"), kLine, rows);
    }
    int32_t run(const std::vector<std::string>& rivers, const std::vector<std::pair<std::string, float>>& waters) {
        rivers_ = rivers;
        waters_ = waters;
        step_ = RiverStep{};
        step_.folder = (out_ / "database").string() + "/";
        step_.pitFile = pit().string();
        step_.rivers = rivers_;
        step_.waters = waters_;
        step_.number = number_;
        step_.x = x_;
        step_.y = y_;
        step_.value = value_;
        step_.names = names_;
        step_.colour = colour_;
        step_.symbol = symbol_;
        step_.count = count_;
        step_.capacity = kCapacity;
        step_.list = list_;
        step_.second = second_;
        step_.listCapacity = kCapacity;
        step_.wx = wx_;
        step_.wy = wy_;
        step_.wv = wv_;
        step_.workCapacity = 50;
        int32_t status = -1;
        ISOGEWRD(step_, status);
        count_ = step_.count;
        return status;
    }
    std::vector<int32_t> list(size_t n) const { return {list_.begin(), list_.begin() + static_cast<std::ptrdiff_t>(n)}; }
    fs::path pit() const { return out_ / "isoline" / "pts.res"; }
    std::string shown() const {
        std::string t;
        for (const auto& b : boxTexts()) t += b + "\n";
        return t;
    }

    fs::path out_;
    int32_t count_ = 0;
    std::vector<int32_t> number_, list_, second_;
    std::vector<double> x_, y_, wx_, wy_;
    std::vector<float> value_, wv_;
    std::vector<std::string> names_, rivers_;
    std::vector<int8_t> colour_, symbol_;
    std::vector<std::pair<std::string, float>> waters_;
    RiverStep step_;
};

// The river "bach": a point without value before the first value, A =
// (0, 0) with z 1 and zexp 1 (10), P1 (30, 40) and P2 (30, 100) without
// values, B (90, 180) with 40, and one without value after it; a pattern
// row, and a second record at B (99) that leaves B's value. Along the line
// A-P1 is 50, P1-P2 60, P2-B 100, S = 210: P1 = 10 + 30 * 50 / 210 =
// 17.142857, P2 = 10 + 30 * 110 / 210 = 25.714286; the point before A takes
// 10, the one after B 40. The points follow the table's largest number 7.
TEST_F(RiverPoints, MissingRiverValuesAreInterpolatedAlongTheLine) {
    point(1, 500, 500, 3.0f);
    point(7, 600, 500, 4.0f);
    point(2, 700, 500, 5.0f);
    table("bach", {{"-30", "-40", "0", "", ""},
                   {"0", "0", "1", "1", ""},
                   {"5", "5", "77", "", "MuStEr"},
                   {"30", "40", "0", "", ""},
                   {"30", "100", "0", "", ""},
                   {"90", "180", "40", "", ""},
                   {"90", "180", "99", "", ""},
                   {"90", "250", "0", "", ""}});
    ASSERT_EQ(run({FIXEDTEXT::fit("bach", 8)}, {}), 0) << shown();
    ASSERT_EQ(count_, 9);
    const std::vector<float> expected{10.0f, 10.0f, 17.142857f, 25.714286f, 40.0f, 40.0f};
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(value_[3 + k], expected[k], 1e-5);
        EXPECT_EQ(number_[3 + k], 8 + static_cast<int32_t>(k));
        EXPECT_EQ(FIXEDTEXT::trimRight(names_[3 + k]), "<bach");
        EXPECT_EQ(colour_[3 + k], 4);
        EXPECT_EQ(symbol_[3 + k], 0);
    }
    EXPECT_EQ(list(8), (std::vector<int32_t>{6, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(step_.riverPoints, 6);
    EXPECT_FALSE(fs::exists(pit()));
}

// A river table whose COM is 80 characters wide, as the engine's tables
// allow: the template row (COM "MuStEr", any letter case, at (50, 0) with
// 77) is passed over, the point with an ordinary comment of 80 characters
// is one of the river's. A (0, 0) 10, P (0, 50) without value, B (0, 100)
// 20: P = 10 + 10 x 50 / 100 = 15. Read as a point, the template row would
// make four points and move P's value.
TEST_F(RiverPoints, AWideCommentFieldKeepsItsTemplateRowOut) {
    std::vector<dbtest::Field> wide = kLine;
    wide.back().width = 80;
    const std::string ordinary(80, 'r');
    tooltables::writeTable(out_ / "database" / "bach.dbg", wide,
                           {{"0", "0", "10", "", ""},
                            {"50", "0", "77", "", "MuStEr"},
                            {"0", "50", "0", "", ordinary},
                            {"0", "100", "20", "", "river " + std::string(74, '-')}});
    point(1, 500, 500, 3.0f);
    ASSERT_EQ(run({FIXEDTEXT::fit("bach", 8)}, {}), 0) << shown();
    ASSERT_EQ(count_, 4);
    EXPECT_EQ(step_.riverPoints, 3);
    const double xs[] = {0, 0, 0}, ys[] = {0, 50, 100};
    const float vs[] = {10.0f, 15.0f, 20.0f};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(x_[1 + k], xs[k]);
        EXPECT_EQ(y_[1 + k], ys[k]);
        EXPECT_NEAR(value_[1 + k], vs[k], 1e-5);
    }
}

// The water "lang" (level 20) ends 300 from its start: an open line of its
// two points, each at least the level; the water "see" (level 50) is a
// closed square of 100 m whose first corner lies 3 from a measured point
// without value (that point is used and takes 50) and whose bottom side
// passes a measured point (inserted); its closing point is dropped, the
// three other corners are added with -1, -2, -3. The pit-contour file gets
// a marker and a line for each water.
TEST_F(RiverPoints, OpenWaterLinesAndClosedWaterContours) {
    point(1, 1003, 1000);
    point(2, 1050, 1000, 7.0f);
    table("lang", {{"0", "500", "10", "", ""}, {"300", "500", "30", "", ""}});
    table("see", {{"1000", "1000", "0", "", ""},
                  {"1100", "1000", "0", "", ""},
                  {"1100", "1100", "0", "", ""},
                  {"1000", "1100", "0", "", ""},
                  {"1000", "1000", "0", "", ""}});
    ASSERT_EQ(run({}, {{"lang    ", 20.0f}, {"nirgends", 5.0f}, {"see     ", 50.0f}}), 0) << shown();
    ASSERT_EQ(count_, 7);
    // The open line: numbers above 2, values 20 and 30.
    EXPECT_EQ(number_[2], 3);
    EXPECT_EQ(number_[3], 4);
    EXPECT_FLOAT_EQ(value_[2], 20.0f);
    EXPECT_FLOAT_EQ(value_[3], 30.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(names_[2]), ">lang");
    // The snapped point takes the level; the added corners.
    EXPECT_FLOAT_EQ(value_[0], 50.0f);
    EXPECT_FLOAT_EQ(value_[1], 7.0f);
    EXPECT_EQ((std::vector<int32_t>{number_[4], number_[5], number_[6]}), (std::vector<int32_t>{-1, -2, -3}));
    EXPECT_EQ(step_.added, 3);
    EXPECT_EQ(colour_[4], 1);
    EXPECT_EQ(list(10), (std::vector<int32_t>{2, 3, 4, -5, 1, 2, 5, 6, 7, 0}));
    EXPECT_EQ(step_.riverPoints, 2);

    const LineFile f = readLineFile(pit().string());
    ASSERT_EQ(f.elements.size(), 4u);
    for (size_t k : {0u, 2u}) {
        EXPECT_EQ(f.elements[k].kind, 3);
        EXPECT_EQ(f.elements[k].np, 2);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[k].text), "dummy");
    }
    EXPECT_EQ(f.elements[1].np, 2);
    EXPECT_EQ(f.elements[3].np, 4);  // without the closing point
    EXPECT_EQ(f.elements[3].kind, 0);
    EXPECT_EQ(f.elements[3].colour, 8);
    EXPECT_EQ(f.elements[3].style, 2);
    EXPECT_EQ(f.elements[3].pen, 1);
    EXPECT_FLOAT_EQ(f.elements[3].value, -1e38f);
}

// A closed water contour whose points snap to only two distinct measured
// points keeps no record in the river list, but its marker and line are
// drawn all the same.
TEST_F(RiverPoints, AContourOfTwoSnappedPointsKeepsNoRecord) {
    point(1, 1000, 1000, 3.0f);
    point(2, 1010, 1000, 4.0f);
    table("tuempel", {{"1001", "1000", "0", "", ""},
                      {"1011", "1000", "0", "", ""},
                      {"1011", "1001", "0", "", ""},
                      {"1001", "1001", "0", "", ""}});
    ASSERT_EQ(run({}, {{"tuempel", 50.0f}}), 0) << shown();
    EXPECT_EQ(count_, 2);
    EXPECT_EQ(list_[0], 0);
    // The measured values stay: they are not missing.
    EXPECT_FLOAT_EQ(value_[0], 3.0f);
    EXPECT_FLOAT_EQ(value_[1], 4.0f);
    const LineFile f = readLineFile(pit().string());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[1].np, 4);
}

// An existing pit-contour file receives the water lines in either form of
// line files: its own element stays first.
TEST_F(RiverPoints, AnExistingPitContourFileIsAppendedToInBothForms) {
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        LINEFILES.binary = binary;
        {
            int32_t pen = 1, status = 0;
            const std::vector<double> x{5, 6, 7}, y{5, 6, 5};
            ISOBLNWT(pit().string(), 3, pen, 1e38f, 1, 1, 1, "vorher", x, y, status);
            ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
            ASSERT_EQ(status, 0);
        }
        table("lang", {{"0", "500", "10", "", ""}, {"300", "500", "30", "", ""}});
        count_ = 0;
        ASSERT_EQ(run({}, {{"lang", 20.0f}}), 0) << shown();
        const LineFile f = readLineFile(pit().string());
        EXPECT_EQ(f.binary, binary);
        ASSERT_EQ(f.elements.size(), 3u);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "vorher");
        EXPECT_EQ(f.elements[1].kind, 3);
        EXPECT_EQ(f.elements[2].np, 2);
        EXPECT_EQ(f.elements[2].x, (std::vector<double>{0, 300}));
    }
}

// The failures: a river without any usable value (20), an empty or missing
// river table (the dBase layer's message), full point arrays (10); each with
// "isogewrd" on the traceback.
TEST_F(RiverPoints, TheFailuresAndTheirMessages) {
    struct Case {
        std::string why;
        std::vector<std::vector<std::string>> rows;  // of the river "fluss"; none: no table
        int32_t points;                              // measured points before
        std::string message;
    };
    const std::vector<Case> cases{
        {"no usable value", {{"0", "0", "0", "", ""}, {"10", "0", "2", "38", ""}}, 0, "I/O-error during read"},
        {"an empty table", {}, 0, "The dBase file is empty"},
        {"no table", {{"missing"}}, 0, ""},
        {"full point arrays", {{"0", "0", "1", "", ""}, {"10", "0", "2", "", ""}}, kCapacity - 1,
         "Insufficient memory"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        screen_->boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        fs::remove(out_ / "database" / "fluss.dbg");
        if (k.rows.empty() || k.rows[0][0] != "missing") table("fluss", k.rows);
        count_ = 0;
        for (int32_t p = 0; p < k.points; ++p) point(p + 1, 1000.0 + p, 0.0, 1.0f);
        EXPECT_EQ(run({"fluss"}, {}), 1);
        if (!k.message.empty()) {
            EXPECT_TRUE(boxShown(k.message)) << shown();
        }
        EXPECT_FALSE(boxTexts().empty());
        const auto names = tracebackNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "isogewrd"), names.end());
    }
}

}  // namespace
