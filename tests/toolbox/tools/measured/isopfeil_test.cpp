// Gradient arrows of the plane z = (3 x - 4 y) / 1024 + 100 (gradient
// 5 / 1024, 1:204.8; values exact in single precision) on a hand-made
// triangulation of the square 0..30, read back by the tests' own line
// file reader: every interior node carries an arrow centred on it,
// pointing along -(3, -4) / 5, of the length the factor 500 g / (1 + 250
// g) gives, labelled 1:204; the labels of a table
// of gradients; no arrow on a flat surface and no file then; append onto
// a file and onto one that does not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "toolbox/tools/measured/isopfeil.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/square_surface.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class Arrows : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        file_ = (folder_ / "iso.arr").string();
    }
    std::vector<float> values(double a, double b) const {
        std::vector<float> z;
        for (size_t k = 0; k < x_.size(); ++k)
            z.push_back(static_cast<float>(a * (x_[k] - 1000.0) + b * (y_[k] - 2000.0) + 100.0));
        return z;
    }
    SquareSurface surface_{[](double, double) { return 0.0; }, 1000.0, 2000.0};
    std::vector<double>& x_ = surface_.x;
    std::vector<double>& y_ = surface_.y;
    std::vector<int32_t>& t_ = surface_.t;
    std::string file_;
};

TEST_F(Arrows, APlaneGivesArrowsDownItsSlope) {
    const std::vector<float> z = values(3.0 / 1024, -4.0 / 1024);
    int32_t status = -1;
    ISOPFEIL(file_, t_, 18, x_, y_, z, 16, false, 10.0f, 5.0f, 3, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(file_);
    ASSERT_EQ(f.elements.size(), 1u + 25u);  // the layer, 5 x 5 interior nodes of 7 x 7
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "gradient arrows");
    const double g = 5.0 / 1024, s = 500 * g / (1 + 250 * g);
    for (size_t k = 1; k < f.elements.size(); ++k) {
        const LineElement& e = f.elements[k];
        ASSERT_EQ(e.x.size(), 2u);
        EXPECT_EQ(e.style, 9);
        EXPECT_EQ(e.colour, 3);
        EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "1:204");
        const double ux = e.x[1] - e.x[0], uy = e.y[1] - e.y[0], l = std::hypot(ux, uy);
        EXPECT_NEAR(l, s * 10.0, 1e-3);
        // Downhill: along -(3, -4) / 5.
        EXPECT_NEAR(ux / l, -0.6, 1e-4);
        EXPECT_NEAR(uy / l, 0.8, 1e-4);
        // Centred on a node of the 5 m grid, inside the square.
        const double mx = 0.5 * (e.x[0] + e.x[1]) - 1000.0, my = 0.5 * (e.y[0] + e.y[1]) - 2000.0;
        EXPECT_NEAR(std::remainder(mx, 5.0), 0.0, 1e-3);
        EXPECT_NEAR(std::remainder(my, 5.0), 0.0, 1e-3);
        EXPECT_GT(mx, 1.0);
        EXPECT_LT(mx, 29.0);
    }
    // Appended: a second layer behind the first.
    ISOPFEIL(file_, t_, 18, x_, y_, z, 16, true, 10.0f, 5.0f, 4, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readLineFile(file_).elements.size(), 2u * 26u);
}

TEST_F(Arrows, NoArrowNoFileAndAppendOntoNothing) {
    int32_t status = -1;
    ISOPFEIL(file_, t_, 18, x_, y_, values(0, 0), 16, false, 10.0f, 5.0f, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(file_));
    // An existing file stays as it was when there is no arrow.
    { std::ofstream(file_) << "kept"; }
    ISOPFEIL(file_, t_, 18, x_, y_, values(0, 0), 16, false, 10.0f, 5.0f, 3, status);
    std::ifstream in(file_);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    // Append onto a file that is not there: a new file.
    fs::remove(file_);
    ISOPFEIL(file_, t_, 18, x_, y_, values(3.0 / 1024, -4.0 / 1024), 16, true, 10.0f, 5.0f, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readLineFile(file_).elements.size(), 26u);
}

TEST(SlopeLabels, OfATableOfGradients) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0.005f, "1:200 "}, {0.05f, "1:20  "}, {0.5f, "1: 2  "}, {2.0f, "1: 0  "}, {0.001f, "      "},
        {0.0011f, "1:909 "},
        // 1 / 0.004 is 249.99998 in single precision: still 1:250.
        {0.004f, "1:250 "}};
    for (const auto& [g, label] : cases) EXPECT_EQ(slopeLabel(g), label) << g;
}

}  // namespace
