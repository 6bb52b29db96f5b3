// The repair of contour lines traced from a grid: on a grid whose values
// grow with x (so that "higher on the left" is known by hand), lines
// traced up and down, twice, in short pieces, with halves to round; a
// missing line file; an oversized grid refused before its rows are read;
// a midpoint beyond the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/gis/tlvisor.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

// A grid of nx x ny nodes over 0..100 x 0..100 with the value v(x, y).
std::string gridText(int nx, int ny, double (*v)(double, double)) {
    std::string t = "DSAA\r\n" + std::to_string(nx) + " " + std::to_string(ny) + "\r\n0 100\r\n0 100\r\n0 100\r\n";
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            char number[32];
            std::snprintf(number, sizeof number, " %.5g", v(100.0 * c / (nx - 1), 100.0 * r / (ny - 1)));
            t += number;
            if (c % 10 == 9) t += "\r\n";
        }
        t += "\r\n\r\n";
    }
    return t;
}

std::string element(const std::string& text, float value, const std::vector<std::pair<double, double>>& points) {
    char head[128];
    std::snprintf(head, sizeof head, "%5zu   1 %12.5E   3   0   0          %s\r\n", points.size(), static_cast<double>(value),
                  text.c_str());
    std::string t = head;
    for (const auto& [x, y] : points) {
        char line[64];
        std::snprintf(line, sizeof line, " %.3f %.3f\r\n", x, y);
        t += line;
    }
    return t;
}

class Tlvisor : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
    }
    fs::path file(const std::string& name) const { return folder_ / "isoline" / name; }
    LineFile run(const std::string& lines, int32_t& status) {
        writeContent(file("g.grd"), gridText(11, 11, [](double x, double) { return x; }));
        if (!lines.empty()) writeContent(file("g.bln"), lines);
        std::string name = file("g.grd").string();
        GIS::TLVISOR(name, status);
        return readLineFile(file("g.blb").string());
    }
    // The drawn lines after the layer element and the frame.
    static std::vector<LineElement> chains(const LineFile& f) {
        std::vector<LineElement> c;
        for (const auto& e : f.elements)
            if (e.np > 0 && e.value > -5e37f) c.push_back(e);
        return c;
    }
};

}  // namespace

TEST_F(Tlvisor, ChainsTurnedWithTheHigherValuesOnTheirLeft) {
    // x = 50 traced downwards (higher x on the left: kept) and upwards
    // (turned); one traced twice the same way (written once); a line of
    // short steps only (nothing); halves that round away from zero.
    const std::string lines = element("down", 50.0f, {{50, 90}, {50, 60}, {50, 30}, {50, 10}}) +
                              element("up", 30.0f, {{30, 10}, {30, 40}, {30, 70}, {30, 95}}) +
                              element("twice", 70.0f, {{70, 90}, {70, 50}, {70, 10}, {70, 90}, {70, 50}, {70, 10}}) +
                              element("short", 20.0f, {{20, 10}, {21, 11}, {22, 12}}) +
                              element("halves", 80.5f, {{80.5, 90.5}, {80.5, 40.5}, {80.5, 10.5}});
    int32_t status = -1;
    const LineFile f = run(lines, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxSays("isoline/g.blb saved")) << ::testing::PrintToString(boxTexts());
    // The layer element and the frame of the grid's extent first.
    ASSERT_GE(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "isolinien");
    EXPECT_EQ(f.elements[1].x, (std::vector<double>{0, 100, 100, 0, 0}));
    EXPECT_EQ(f.elements[1].y, (std::vector<double>{0, 0, 100, 100, 0}));
    const auto c = chains(f);
    std::vector<std::string> texts;
    for (const auto& e : c) texts.push_back(FIXEDTEXT::trimRight(e.text));
    // "twice": its second tracing repeats the first, but the jump back
    // from (70, 10) to (70, 90) is a segment of its own, traced upwards.
    ASSERT_EQ(texts, (std::vector<std::string>{"down", "up", "twice", "halves"}));
    EXPECT_EQ(c[0].y, (std::vector<double>{90, 60, 30, 10}));  // kept
    EXPECT_EQ(c[1].y, (std::vector<double>{95, 70, 40, 10}));  // turned
    EXPECT_EQ(c[2].np, 4);  // 90 -> 50 -> 10 -> 90 as one chain, the repeat dropped
    EXPECT_EQ(c[3].x, (std::vector<double>{81, 81, 81}));
    EXPECT_EQ(c[3].y, (std::vector<double>{91, 41, 11}));
    EXPECT_FLOAT_EQ(c[3].value, 80.5f);
}

TEST_F(Tlvisor, ChainsOfTwoOrThreePointsAreNeverTurned) {
    int32_t status = -1;
    const LineFile f = run(element("two", 30.0f, {{30, 10}, {30, 90}}) + element("three", 40.0f, {{40, 10}, {40, 50}, {40, 90}}),
                           status);
    ASSERT_EQ(status, 0);
    const auto c = chains(f);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].y, (std::vector<double>{10, 90}));
    EXPECT_EQ(c[1].y, (std::vector<double>{10, 50, 90}));
}

TEST_F(Tlvisor, AMissingLineFileAndLinesBeyondTheGrid) {
    int32_t status = -1;
    LineFile f = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(f.elements.size(), 2u);  // the layer element and the frame
    // A line far beyond the grid: its midpoints look up the edge nodes.
    f = run(element("far", 5.0f, {{500, -300}, {600, -300}, {700, -300}, {800, -300}}), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(chains(f).size(), 1u);
}

TEST_F(Tlvisor, GridsThatCannotBeRead) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"oversized", "DSAA\r\n2000 1000\r\n0 1\r\n0 1\r\n0 1\r\n", "The grid of 2000000 nodes is larger"},
        {"short rows", "DSAA\r\n3 3\r\n0 1\r\n0 1\r\n0 1\r\n1 2 3\r\n\r\n1 2\r\n", "I/O-error during read"},
        {"one column", "DSAA\r\n1 3\r\n0 1\r\n0 1\r\n0 1\r\n1\r\n\r\n1\r\n\r\n1\r\n", "I/O-error during read"},
        {"no number", "DSAA\r\nthree 3\r\n", "I/O-error during read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen_->boxes.clear();
        writeContent(file("bad.grd"), c.text);
        std::string name = file("bad.grd").string();
        int32_t status = 0;
        GIS::TLVISOR(name, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown(c.message)) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(file("bad.blb")));
    }
    // A missing grid.
    std::string name = file("none.grd").string();
    int32_t status = 0;
    GIS::TLVISOR(name, status);
    EXPECT_GT(status, 0);
}

