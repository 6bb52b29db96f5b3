// The section trace reader on trace files written by the line file writer
// and on the two-point dialog: the line and its extra point, a file whose
// first element is no line, the centimetre switch, Cancel of the selector
// (the default line along the longer side of the extent) and Cancel of
// the dialog (no trace); and the extent of a triangulated surface.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/gis/dxftolin.h"
#include "toolbox/tools/measured/isohcut.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Element {
    int32_t kind = 0;
    std::vector<double> x, y;
    std::string text = "";
};

class Trace : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        isoline_ = projectFolder("geoout") / "isoline";
        fs::create_directories(isoline_);
    }
    void writeTrace(const std::string& name, const std::vector<Element>& elements) {
        int32_t status = 0, pen = 1;
        const std::string path = (isoline_ / name).string();
        for (const Element& e : elements)
            ISOBLNWT(path, static_cast<int32_t>(e.x.size()), pen, -1.0e38f, 2, 4, e.kind, e.text, e.x, e.y,
                     status);
        ISOBLNWT(path, 0, pen, -1.0e38f, 0, 0, 0, "", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    int32_t read(double xmin, double xmax, double ymin, double ymax) {
        x_.assign(11, 7.0);
        y_.assign(11, 7.0);
        count_ = 10;
        name_ = std::string(32, 'q');
        int32_t status = -1;
        ISOPCUT(xmin, xmax, ymin, ymax, x_, y_, count_, name_, status);
        return status;
    }
    fs::path isoline_;
    std::vector<double> x_, y_;
    int32_t count_ = 0;
    std::string name_;
};

TEST_F(Trace, TheFileLineAndItsExtraPoint) {
    struct Case {
        std::vector<Element> elements;
        int32_t centimetres;
        int32_t count;
        std::array<double, 4> behind;  // x, y behind the trace; first x, last y
    };
    const std::vector<Case> cases = {
        // A line of three points and a point element behind it.
        {{{0, {1, 2, 4}, {10, 20, 40}}, {2, {3}, {30}}}, 0, 3, {3, 30, 1, 40}},
        // No second element: the end marker.
        {{{0, {1, 2}, {10, 20}}}, 0, 2, {-1e38, -1e38, 1, 20}},
        // A second element of two points is no extra point.
        {{{0, {1, 2}, {10, 20}}, {0, {5, 6}, {5, 6}}}, 0, 2, {-1e38, -1e38, 1, 20}},
        // Centimetres: every coordinate read, the extra point too, times 100.
        {{{0, {1, 2}, {10, 20}}, {2, {3}, {30}}}, 2, 2, {300, 3000, 100, 2000}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        writeTrace("wall.cut", cases[c].elements);
        BLOCK.centimetreSwitch = cases[c].centimetres;
        type(1052, "wall.cut");
        ok();
        EXPECT_EQ(read(0, 100, 0, 50), 0);
        BLOCK.centimetreSwitch = 0;
        ASSERT_EQ(count_, cases[c].count);
        EXPECT_EQ(x_[static_cast<size_t>(count_)], cases[c].behind[0]);
        EXPECT_EQ(y_[static_cast<size_t>(count_)], cases[c].behind[1]);
        EXPECT_EQ(x_[0], cases[c].behind[2]);
        EXPECT_EQ(y_[static_cast<size_t>(count_ - 1)], cases[c].behind[3]);
        EXPECT_EQ(name_, FIXEDTEXT::fit("wall", 32));
    }
}

// A trace made as a user makes it: a DXF line from (1005, 2045) to (1995,
// 2045) imported into a line graphics file by the DXF import, which opens
// the file with the drawing's frame (five points around the line, of no
// height, marked "i") and the line's layer tag. The trace is the line,
// 990 m, from its first point to its last, not the frame run out and back;
// a closed trace of five points without the frame letter is its own trace.
TEST_F(Trace, ALineFileOfTheDrawingImportIsReadPastItsFrame) {
    const fs::path dxf = isoline_ / "row2.dxf";
    std::ofstream(dxf, std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\ncut\n10\n1005.0\n20\n2045.0\n30\n"
           "0.0\n11\n1995.0\n21\n2045.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
    std::string source = dxf.string(), output = (isoline_ / "row2.cut").string();
    int32_t status = -1;
    DXFIMPORT::DXFTOLIN(source, output, status);
    ASSERT_EQ(status, 0);
    type(1052, "row2.cut");
    ok();
    EXPECT_EQ(read(0, 3000, 0, 3000), 0);
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(x_[0], 1005.0);
    EXPECT_EQ(y_[0], 2045.0);
    EXPECT_EQ(x_[1], 1995.0);
    EXPECT_EQ(y_[1], 2045.0);
    EXPECT_EQ(x_[2], -1e38) << "no extra point behind the line";
    EXPECT_EQ(name_, FIXEDTEXT::fit("row2", 32));

    // A closed trace of five points that is no frame (no frame letter) is
    // the trace itself.
    writeTrace("ring.cut", {{0, {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}}});
    type(1052, "ring.cut");
    ok();
    EXPECT_EQ(read(0, 100, 0, 50), 0);
    ASSERT_EQ(count_, 5);
    EXPECT_EQ(x_[2], 10.0);
    EXPECT_EQ(y_[2], 10.0);
}

// A point alone, or a line file's frame (five points marked "i") with no
// line after it: the information in the installation's language names the
// file, and the trace of the two points asked has no name (the section is
// not named after the refused file).
TEST_F(Trace, AFileWithoutALineFallsBackToTheTwoPoints) {
    struct Case {
        const char* name;
        std::vector<Element> elements;
        int32_t language;
        const char* said;
    };
    const Case cases[] = {
        {"dot", {{2, {5}, {5}}}, 1, "Information: The file holds no section trace, two points are asked:"},
        {"frame", {{0, {1005, 1995, 1995, 1005, 1005}, {2045, 2045, 2045, 2045, 2045}, "i"}}, 1,
         "Information: The file holds no section trace, two points are asked:"},
        {"empty", {{0, {1005, 1995, 1995, 1005, 1005}, {2045, 2045, 2045, 2045, 2045}, "i"}}, 2,
         "Information: Datei ohne Schnittspur, zwei Endpunkte werden erfragt:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INSTALL.language = c.language;
        screen_->boxes.clear();
        writeTrace(std::string(c.name) + ".cut", c.elements);
        type(1052, std::string(c.name) + ".cut");
        ok();
        ok();  // the two points as proposed
        EXPECT_EQ(read(0, 100, 0, 50), 0);
        EXPECT_TRUE(boxSaid(c.said));
        const std::string path = (isoline_ / (std::string(c.name) + ".cut")).string();
        EXPECT_TRUE(boxShown(path.size() > 64 ? path.substr(path.size() - 64) : path));
        EXPECT_FALSE(boxShown(c.language == 1 ? "Schnittspur" : "section trace"));
        ASSERT_EQ(count_, 2);
        // Wider than tall: along x through the middle of y.
        EXPECT_EQ(x_[0], 0.0);
        EXPECT_EQ(y_[0], 25.0);
        EXPECT_EQ(x_[1], 100.0);
        EXPECT_EQ(y_[1], 25.0);
        EXPECT_EQ(x_[2], -1e38);
        EXPECT_EQ(name_, std::string(32, ' '));
    }
    INSTALL.language = 1;
}

TEST_F(Trace, CancelOfTheSelectorAndOfTheDialog) {
    // A square extent: the default line runs along y through the middle of x.
    cancel();
    ok();
    EXPECT_EQ(read(10, 30, 0, 20), 0);
    ASSERT_EQ(count_, 2);
    EXPECT_EQ(x_[0], 20.0);
    EXPECT_EQ(y_[0], 0.0);
    EXPECT_EQ(x_[1], 20.0);
    EXPECT_EQ(y_[1], 20.0);
    EXPECT_EQ(name_, std::string(32, ' '));
    // Cancel of the two points: no trace at all.
    cancel();
    cancel();
    EXPECT_EQ(read(10, 30, 0, 20), 0);
    EXPECT_EQ(count_, 0);
}

TEST(SurfaceExtent, CornersOfTheTrianglesAndTheirValues) {
    const std::vector<double> x{0, 10, 0, 50, -3};
    const std::vector<double> y{0, 0, 10, 50, 7};
    // Point 4 is in no triangle; point 5 has a value beyond 1e35.
    const std::vector<float> z{1, 2, 3, 99, 2e35f};
    const std::vector<int32_t> t{1, 2, 3, 1, 3, 5};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float z0 = 0, z1 = 0;
    int32_t status = -1;
    ISOCONMX(x, y, z, 5, t, 2, x0, x1, y0, y1, z0, z1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(x0, -3.0);
    EXPECT_EQ(x1, 10.0);
    EXPECT_EQ(y0, 0.0);
    EXPECT_EQ(y1, 10.0);
    EXPECT_EQ(z0, 1.0f);
    EXPECT_EQ(z1, 3.0f);
    ISOCONMX(x, y, z, 5, t, 0, x0, x1, y0, y1, z0, z1, status);
    EXPECT_EQ(x0, 1e38);
    EXPECT_EQ(z1, -1e38f);
}

}  // namespace
