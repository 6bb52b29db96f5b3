// Around the contour plans: the text copy (carriage returns, long lines,
// a missing input), the smoothing of a contour segment (a straight run
// stays on its line, a corner follows the cubic worked out by hand, the
// largest offset held, the piece limit) and the copy of the layer files
// into the temporary folder, read back by the independent reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/geofiltr.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class ContourPlanFiles : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
    }
};

TEST_F(ContourPlanFiles, TheTextCopy) {
    const fs::path in = folder_ / "plan.lab", out = folder_ / "copy.lab";
    struct Case {
        const char* what;
        std::string text, copied;
        bool cut;
    };
    const std::string longLine(600, 'x');
    const Case cases[] = {
        {"the first carriage return of a line becomes a blank", "abc\rdef\rghi\n", "abc def\rghi\n", false},
        {"CR LF line ends and trailing blanks go", "one  \r\ntwo\r\n", "one\ntwo\n", false},
        {"a long line is cut at 512 and said", longLine + "\nend\n", std::string(512, 'x') + "\nend\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        std::ofstream(in, std::ios::binary) << c.text;
        int32_t status = -1;
        GEOFILTR(in.string(), out.string(), status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(fileContent(out), c.copied);
        EXPECT_EQ(boxShown("longer than 512 characters"), c.cut);
    }
    // A missing input removes the old copy.
    fs::remove(in);
    int32_t status = -1;
    GEOFILTR(in.string(), out.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(out));
}

TEST(ContourSegmentSmoothing, StraightRunsStayOnTheirLine) {
    // Along x, and along a slanted line: every point inserted lies on the
    // segment, at spacing L / k.
    struct Case {
        double dx, dy;
    };
    for (const Case c : {Case{1, 0}, Case{0.6, 0.8}, Case{-0.28, 0.96}}) {
        const std::array<double, 4> x{0, 100 * c.dx, 200 * c.dx, 300 * c.dx}, y{0, 100 * c.dy, 200 * c.dy, 300 * c.dy};
        std::vector<double> ox(100), oy(100);
        int32_t n = 0, status = -1;
        ISOFIT(x, y, 10.0, 1e9, ox, oy, n, status);
        ASSERT_EQ(n, 11);
        for (int32_t j = 0; j < n; ++j) {
            EXPECT_NEAR(ox[static_cast<size_t>(j)], (100 + 10 * j) * c.dx, 1e-9);
            EXPECT_NEAR(oy[static_cast<size_t>(j)], (100 + 10 * j) * c.dy, 1e-9);
        }
    }
}

TEST(ContourSegmentSmoothing, ACornerFollowsTheCubic) {
    // P0 (0, -100), P1 (0, 0), P2 (100, 0), P3 (200, -100): the start slope
    // w = 1 (the tangent bisecting the right angle at P1), the end slope
    // e = -(sqrt 2 - 1); at s = 1/2, f = s (w + s (s (w + e) - 2 w - e)).
    const std::array<double, 4> x{0, 0, 100, 200}, y{-100, 0, 0, -100};
    const double w = 1.0, e = -(std::sqrt(2.0) - 1.0), s = 0.5;
    const double f = s * (w + s * (s * (w + e) - 2 * w - e));
    std::vector<double> ox(100), oy(100);
    int32_t n = 0, status = -1;
    ISOFIT(x, y, 10.0, 1e9, ox, oy, n, status);
    ASSERT_EQ(n, 11);
    EXPECT_NEAR(ox[5], 50.0, 1e-9);
    EXPECT_NEAR(oy[5], 100.0 * f, 1e-9);
    EXPECT_EQ(ox[0], 0.0);
    EXPECT_EQ(ox[10], 100.0);
    // The largest offset held to 5.
    ISOFIT(x, y, 10.0, 5.0, ox, oy, n, status);
    double largest = 0.0;
    for (int32_t j = 0; j < n; ++j) largest = std::max(largest, std::fabs(oy[static_cast<size_t>(j)]));
    EXPECT_NEAR(largest, 5.0, 1e-9);
    // Short neighbours: the segment as it is; a long one: 99 pieces.
    const std::array<double, 4> sx{-20, 0, 50, 70}, sy{0, 0, 0, 0};
    ISOFIT(sx, sy, 25.0, 1e9, ox, oy, n, status);
    EXPECT_EQ(n, 2);
    const std::array<double, 4> lx{-20, 0, 1000, 1020}, ly{0, 0, 0, 0};
    ISOFIT(lx, ly, 5.0, 1e9, ox, oy, n, status);
    EXPECT_EQ(n, 100);
    // Without neighbours both slopes are 0.
    const std::array<double, 4> nx{-1e38, 0, 100, -1e38}, ny{0, 0, 0, 0};
    ISOFIT(nx, ny, 10.0, 1e9, ox, oy, n, status);
    ASSERT_EQ(n, 11);
    for (int32_t j = 0; j < n; ++j) EXPECT_EQ(oy[static_cast<size_t>(j)], 0.0);
}

TEST_F(ContourPlanFiles, TheLayerFilesCopied) {
    const fs::path isoline = projectFolder("geoout") / "isoline";
    fs::create_directories(isoline);
    const std::vector<double> ax{0, 100, 100, 0}, ay{0, 0, 100, 0};
    int32_t pen = 1, status = 0;
    ISOBLNWT((isoline / "pts.con").string(), 4, pen, 1e38f, 1, 0, 0, " ", ax, ay, status);
    ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    std::ofstream(isoline / "pts.arr") << "x";
    ASSERT_EQ(status, 0);
    std::vector<double> x(1000), y(1000);
    ISOSPL3("pts", x, y, 1000, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile((projectFolder("geotmp") / "pts.bln").string());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "Contour");
    EXPECT_EQ(f.elements[1].x, ax);
    EXPECT_EQ(f.elements[1].y, ay);
    EXPECT_FALSE(fs::exists(projectFolder("geotmp") / "pts.arr"));
    EXPECT_FALSE(fs::exists(projectFolder("geotmp") / "pts.res"));
}

}  // namespace
