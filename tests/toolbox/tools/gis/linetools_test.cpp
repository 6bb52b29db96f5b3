// The line tools on hand-computed figures: densify (a segment of 25 at
// spacing 10 gets two points 8.33 apart), thinning (100 points spaced 1 at
// distance 5 leave 21), lengths and areas with totals in the table and the
// closing box, joining lines that meet end to end; their output names, the
// question before an earlier output is replaced, a failed write that
// leaves the earlier output byte for byte, a missing input. Every output
// read back by the independent line file reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_elements.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/gis/gis_files.h"
#include "toolbox/tools/gis/linetools.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

class LineTools : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
    }
    void TearDown() override {
        GIS::resetLineTools();
        TLV::LINEFILES.binary = false;
        ToolProjectFixture::TearDown();
    }
    std::string iso(const std::string& name) const { return (folder_ / "isoline" / name).string(); }
    void writeFile(const std::string& path, const std::vector<El>& elements, bool binary = true) {
        writeLineElements(path, elements, binary);
    }
    std::vector<double> bx = std::vector<double>(200000), by = std::vector<double>(200000);
    std::vector<double> ex = std::vector<double>(32767), ey = std::vector<double>(32767);
};

TEST_F(LineTools, OutputNames) {
    struct Case {
        const char* input;
        const char* thinned;
        const char* joined;
    };
    const Case cases[] = {{"/p/roads.lin", "/p/roads.bll", "/p/roads.liv"}, {"/p/roads.ab", "/p/roads.bll", "/p/roads.av"},
                          {"/p/roads.liv", "/p/roads.bll", "/p/roads.livv"}, {"/p/roads", "/p/roads.bll", "/p/roadv"},
                          {"/p.d/plan", "/p.d/plan.bll", "/p.d/plav"},      {"/p/top.top", "/p/top.bll", "/p/top.tov"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GIS::thinnedName(c.input), c.thinned) << c.input;
        EXPECT_EQ(GIS::joinedName(c.input), c.joined) << c.input;
    }
}

TEST_F(LineTools, FileChoicesStartInTheProjectsFolder) {
    // An installation root whose path holds "talveron" before the
    // installation folder: the project's folder all the same, not the path
    // cut after the first "talveron" in it.
    INSTALL.rootFolder = "/opt/talveron-data/talveron/";
    EXPECT_EQ(GIS::toolFolder("isoline"), (folder_ / "isoline").string() + "/");
    EXPECT_EQ(GIS::toolFolder(""), folder_.string() + "/");
}

TEST_F(LineTools, DensifyAtTheSpacing) {
    // A line of segments 25, 20 and 10 long; an area square of side 25; a
    // point element; two layers.
    El line{0, {0, 25, 25, 35}, {0, 0, 20, 20}, "road"};
    El area{1, {0, 25, 25, 0, 0}, {0, 0, 25, 25, 0}, "field"};
    El point{2, {1, 100}, {1, 100}, "wells"};
    El layerA{-1, {}, {}, "layer a"}, layerB{-1, {}, {}, "layer b"};
    writeFile(iso("roads.lin"), {layerA, line, point, layerB, area});
    std::string file = iso("roads.lin");
    int32_t status = 0;
    type(1002, "10");
    ok();
    GIS::TLVDICHT(file, ex, ey, bx, by, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxSays("isoline/roads.bll saved")) << ::testing::PrintToString(boxTexts());
    const LineFile f = readLineFile(iso("roads.bll"));
    ASSERT_EQ(f.elements.size(), 5u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "layer a");
    const LineElement& l = f.elements[1];
    // 25 in three parts of 8.33, 20 in three of 6.67, 10 kept.
    ASSERT_EQ(l.np, 8);
    const Pts ex{0, 25.0 / 3, 50.0 / 3, 25, 25, 25, 25, 35}, ey{0, 0, 0, 0, 20.0 / 3, 40.0 / 3, 20, 20};
    for (size_t k = 0; k < ex.size(); ++k) {
        EXPECT_NEAR(l.x[k], ex[k], 1e-9) << k;
        EXPECT_NEAR(l.y[k], ey[k], 1e-9) << k;
    }
    for (size_t k = 1; k < l.x.size(); ++k) EXPECT_LE(std::hypot(l.x[k] - l.x[k - 1], l.y[k] - l.y[k - 1]), 10.0);
    EXPECT_EQ(f.elements[2].x, point.x);  // unchanged
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[3].text), "layer b");
    // The area: each side in three parts, the ring stays closed.
    const LineElement& a = f.elements[4];
    EXPECT_EQ(a.np, 13);
    EXPECT_EQ(a.x.front(), a.x.back());
    EXPECT_EQ(a.y.front(), a.y.back());
}

TEST_F(LineTools, ThinningKeepsTheShapeWithinTheDistance) {
    El line{0, {}, {}, "contour"};
    for (int k = 0; k < 100; ++k) {
        line.x.push_back(k);
        line.y.push_back(0);
    }
    El ten{0, {}, {}, "ten"};
    for (int k = 0; k < 10; ++k) {
        ten.x.push_back(3.0 * k);
        ten.y.push_back(0);
    }
    writeFile(iso("lines.lin"), {line, ten});
    int32_t status = 0;
    // Distance 10: 99 is shorter than ten distances, nothing changes.
    GIS::ISOBLNLF(iso("lines.lin"), iso("ten.bll"), 10.0, bx, by, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readLineFile(iso("ten.bll")).elements[0].np, 100);
    // Distance 5: 0, 5, ..., 95 and 99; the line of 10 points unchanged.
    std::string file = iso("lines.lin");
    type(1002, "5");
    ok();
    GIS::TLVLIFT(file, bx, by, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(iso("lines.bll"));
    ASSERT_EQ(f.elements.size(), 2u);
    Pts expected;
    for (int k = 0; k <= 95; k += 5) expected.push_back(k);
    expected.push_back(99);
    EXPECT_EQ(f.elements[0].x, expected);
    EXPECT_EQ(f.elements[1].np, 10);
    // Every original point lies within the distance of the thinned line.
    for (double x : line.x) {
        double nearest = 1e9;
        for (double t : f.elements[0].x) nearest = std::min(nearest, std::fabs(t - x));
        EXPECT_LE(nearest, 5.0);
    }
    // A plan.tlv is refused with message 50.
    std::string tlv = iso("plan.tlv");
    std::ofstream(tlv) << "x";
    GIS::TLVLIFT(tlv, bx, by, status);
    EXPECT_GT(status, 0);
}

TEST_F(LineTools, AnEarlierOutputIsKeptUnlessTheUserAgrees) {
    writeFile(iso("roads.lin"), {El{0, {0, 25}, {0, 0}, "road"}});
    std::ofstream(iso("roads.bll"), std::ios::binary) << "earlier";
    std::string file = iso("roads.lin");
    int32_t status = 0;
    type(1002, "10");
    ok();
    cancel();  // no
    GIS::TLVDICHT(file, ex, ey, bx, by, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lineFileBytes(iso("roads.bll")), "earlier");
    // Yes, but the disk is full: the earlier file stays byte for byte.
    std::vector<El> many;
    for (int k = 0; k < 200; ++k) many.push_back(El{0, {0, 2500}, {double(k), double(k)}, "road"});
    writeFile(iso("roads.lin"), many, false);
    expectFailedWriteKeepsFile("densify on a full disk", iso("roads.bll"), 20000, [&] {
        int32_t s = 0;
        type(1002, "1");
        ok();
        ok();  // yes
        GIS::TLVDICHT(file, ex, ey, bx, by, s);
        return s;
    });
    // A given input that does not exist: message and status, no output.
    std::string missing = iso("missing.lin");
    type(1002, "1");
    ok();
    GIS::TLVDICHT(missing, ex, ey, bx, by, status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(iso("missing.bll")));
}

TEST_F(LineTools, LengthsAndAreasWithTotals) {
    El frame{0, {-100, 100, 100, -100, -100}, {-100, -100, 100, 100, -100}, ""};
    frame.value = -1.0e38f;
    El closed{1, {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, "closed"};
    El open{1, {0, 0, 10, 10}, {0, 10, 10, 0}, "open clockwise"};
    El segment{0, {0, 3}, {0, 4}, "segment"};
    El twoPoints{1, {0, 3}, {0, 4}, "not an area"};
    El half{0, {0, 2.5}, {0, 0}, "half"};
    El under{0, {0, 2.49}, {0, 0}, "under"};
    writeFile(iso("figures.lin"), {frame, closed, open, segment, twoPoints, half, under});
    std::string file = iso("figures.lin");
    type(1052, "figures.txt");
    ok();
    int32_t status = 0;
    GIS::TLVAREA(file, bx, by, status);
    ASSERT_EQ(status, 0);
    std::ifstream in(folder_ / "result" / "figures.txt", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);  // header, 2 areas, 3 lines, sum
    EXPECT_EQ(lines[0], FIXEDTEXT::fit("Header", 60) + " length(m)  area(m2)");
    auto field = [](const std::string& l, size_t from) { return l.size() > from ? FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(l.substr(from, 10))) : std::string(); };
    EXPECT_EQ(field(lines[1], 70), "100");
    EXPECT_EQ(lines[1].substr(40, 6), "closed");
    EXPECT_EQ(lines[1].substr(0, 4), "   5");
    EXPECT_EQ(field(lines[2], 70), "100");
    EXPECT_EQ(field(lines[3], 60), "5");
    EXPECT_EQ(field(lines[4], 60), "3");  // 2.5 rounds up
    EXPECT_EQ(field(lines[5], 60), "2");  // 2.49 down
    EXPECT_EQ(lines[6].substr(0, 4), "Sum:");
    EXPECT_EQ(field(lines[6], 60), "10");   // 5 + 2.5 + 2.49
    EXPECT_EQ(field(lines[6], 70), "200");
    EXPECT_TRUE(boxShown("The lines have 3 a total length of 9.99000E+00 m"));
    EXPECT_TRUE(boxShown("There are 2 partial areas of 2.00000E+02 m2"));
    // Cancelled table: the box with the totals still comes.
    cancel();
    GIS::TLVAREA(file, bx, by, status);
    EXPECT_EQ(status, 0);
    // The save box kept as it is proposed: result/<name>.txt, the input's
    // name without its extension.
    fs::remove(folder_ / "result" / "figures.txt");
    ok();
    GIS::TLVAREA(file, bx, by, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(folder_ / "result" / "figures.txt"));
    EXPECT_TRUE(boxSays("result/figures.txt saved")) << ::testing::PrintToString(boxTexts());
}

TEST_F(LineTools, JoiningLinesThatMeetEndToEnd) {
    El a{0, {0, 10}, {0, 0}, "river"}, b{0, {10, 20}, {0, 5}, "river"};
    El c{0, {20, 30}, {5, 5}, "river"};
    c.colour = 2;  // another colour: stays apart
    writeFile(iso("rivers.lin"), {a, b, c});
    std::string file = iso("rivers.lin");
    int32_t status = 0;
    GIS::TLVLINVK(file, bx, by, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxSays("isoline/rivers.liv saved")) << ::testing::PrintToString(boxTexts());
    const LineFile f = readLineFile(iso("rivers.liv"));
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].x, (Pts{0, 10, 20}));  // the shared point once
    EXPECT_EQ(f.elements[0].y, (Pts{0, 0, 5}));
    EXPECT_EQ(f.elements[1].colour, 2);
}

}  // namespace
