// The control-point transformations: whole runs of Tlventzr (four points)
// and its three-point sibling on a line graphics file, the control point
// file beside it, the confirmation answered, the output read back by the
// independent line file reader and checked against the closed forms of a
// pure shift, a rotation by 90 degrees with a scale, and a map that
// stretches one half of a quadrilateral with a vertical diagonal;
// collinear control points refused; the confirmation's lines; a declined
// confirmation and a missing control point file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/gis/tlventzr.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class Tlventzr : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::LINEFILES.binary = false;
        // A plan: frame, a line on the layer "roads", an area and a text
        // point on "water"; values and texts to be passed through.
        writeContent(plan(), "    5   1 -1.00000E+38   1   0   0\r\n"
                             " 0 0\r\n 40 0\r\n 40 40\r\n 0 40\r\n 0 0\r\n"
                             "    0   0  0.00000E+00   0   0  -1          roads\r\n"
                             "    3   2  1.25000E+01   3   1   0          road A\r\n"
                             " 5 5\r\n 15 10\r\n 30 35\r\n"
                             "    0   0  0.00000E+00   0   0  -1          water\r\n"
                             "    4   1  7.00000E+00   5   0   1          lake\r\n"
                             " 20 20\r\n 25 20\r\n 25 25\r\n 20 20\r\n"
                             "    1   1  0.00000E+00   1   1   2          well\r\n"
                             " 10 30\r\n");
    }
    fs::path plan() const { return folder_ / "isoline" / "plan.lin"; }
    // The control point file beside the plan: lines "old x old y new x new
    // y" and the output-form line.
    void controlFile(const std::string& name, const std::vector<std::vector<double>>& points, const std::string& form) {
        std::string text;
        for (const auto& p : points) {
            char line[200];
            std::snprintf(line, sizeof line, "%.3f, %.3f  %.3f %.3f\r\n", p[0], p[1], p[2], p[3]);
            text += line;
        }
        text += form + "\r\n";
        writeContent(folder_ / "isoline" / name, text);
    }
    // The plan's drawn points (frame included) in file order.
    static std::vector<std::pair<double, double>> points(const LineFile& f) {
        std::vector<std::pair<double, double>> p;
        for (const auto& e : f.elements)
            for (int32_t k = 0; k < e.np; ++k) p.push_back({e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]});
        return p;
    }
    std::vector<double> x = std::vector<double>(1000), y = std::vector<double>(1000);
};

}  // namespace

// Four control points of a shift, of a rotation by 90 degrees with the
// scale 2, in text and in binary form: every point of every element moved
// by the closed form, headers and layers passed through.
TEST_F(Tlventzr, FourPointsReproduceShiftsAndRotations) {
    struct Case {
        const char* what;
        double (*x)(double, double);
        double (*y)(double, double);
        const char* form;
        const char* output;
        bool binary;
    };
    const Case cases[] = {
        {"shift", [](double px, double) { return px + 100.0; }, [](double, double py) { return py + 200.0; }, "ascii",
         "plan.bla", false},
        {"rotation and scale", [](double, double py) { return 4590000.0 - 2.0 * py; },
         [](double px, double) { return 5710000.0 + 2.0 * px; }, "Binaer", "plan.blb", true},
    };
    const LineFile in = readLineFile(plan().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::pair<double, double>> corners = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        std::vector<std::vector<double>> control;
        for (const auto& [px, py] : corners) control.push_back({px, py, c.x(px, py), c.y(px, py)});
        controlFile("tlventzr.dat", control, c.form);
        screen_->answer(true);  // the confirmation
        std::string file = plan().string();
        int32_t status = -1;
        GIS::TLVENTZR(file, x, y, status);
        ASSERT_EQ(status, 0);
        EXPECT_FALSE(TLV::LINEFILES.binary);  // given back
        const fs::path out = folder_ / "isoline" / c.output;
        ASSERT_TRUE(fs::exists(out));
        EXPECT_TRUE(boxSays("isoline/" + std::string(c.output) + " saved")) << ::testing::PrintToString(boxTexts());
        const LineFile f = readLineFile(out.string());
        EXPECT_EQ(f.binary, c.binary);
        const auto before = points(in), after = points(f);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_NEAR(after[k].first, c.x(before[k].first, before[k].second), 1e-6) << k;
            EXPECT_NEAR(after[k].second, c.y(before[k].first, before[k].second), 1e-6) << k;
        }
        std::vector<std::string> texts;
        for (const auto& e : f.elements) texts.push_back(FIXEDTEXT::trimRight(e.text));
        EXPECT_EQ(texts, (std::vector<std::string>{"", "roads", "road A", "water", "lake", "well"}));
        for (const auto& e : f.elements)
            if (FIXEDTEXT::trimRight(e.text) == "road A") {
                EXPECT_EQ(e.np, 3);
                EXPECT_EQ(e.pen, 2);
                EXPECT_FLOAT_EQ(e.value, 12.5f);
                EXPECT_EQ(e.colour, 3);
                EXPECT_EQ(e.style, 1);
            }
    }
}

// A quadrilateral whose diagonal from point 1 to point 3 is vertical (its
// slope does not exist): the half of point 2 is stretched to twice its
// width, the other half stays; points on the diagonal stay on it.
TEST_F(Tlventzr, TheHalvesOfAVerticalDiagonal) {
    GIS::ControlPoints p;
    p.oldX = {0, 10, 0, -10};
    p.oldY = {0, 10, 20, 10};
    p.newX = {0, 20, 0, -10};
    p.newY = {0, 10, 20, 10};
    GIS::AffineFit f1{}, f2{};
    ASSERT_TRUE(GIS::fitThrough(p, 0, 1, 2, f1));
    ASSERT_TRUE(GIS::fitThrough(p, 2, 3, 0, f2));
    EXPECT_TRUE(GIS::onSideOfPoint2(p, 5, 5));
    EXPECT_FALSE(GIS::onSideOfPoint2(p, -5, 5));
    EXPECT_FALSE(GIS::onSideOfPoint2(p, 0, 7));  // on the diagonal
    writeContent(plan(), "    3   1  1.00000E+00   1   0   0          line\r\n 5 5\r\n -5 5\r\n 0 7\r\n");
    std::string out = (folder_ / "isoline" / "plan.bla").string();
    int32_t status = -1;
    GIS::ISOBLNRS(plan().string(), out, p, f1, f2, x, y, status);
    ASSERT_EQ(status, 0);
    const auto result = points(readLineFile(out));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_NEAR(result[0].first, 10.0, 1e-9);
    EXPECT_NEAR(result[0].second, 5.0, 1e-9);
    EXPECT_NEAR(result[1].first, -5.0, 1e-9);
    EXPECT_NEAR(result[1].second, 5.0, 1e-9);
    EXPECT_NEAR(result[2].first, 0.0, 1e-9);
    EXPECT_NEAR(result[2].second, 7.0, 1e-9);
}

// The three-point transformation looks for tlvshift.dat; a shift and a
// rotation by 90 degrees counter-clockwise about the origin are exact.
TEST_F(Tlventzr, ThreePointsShiftAndRotate) {
    struct Case {
        std::vector<std::vector<double>> control;
        double (*x)(double, double);
        double (*y)(double, double);
    };
    const Case cases[] = {
        {{{0, 0, 100, 200}, {10, 0, 110, 200}, {0, 10, 100, 210}}, [](double px, double) { return px + 100; },
         [](double, double py) { return py + 200; }},
        {{{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, -1, 0}}, [](double, double py) { return -py; },
         [](double px, double) { return px; }},
    };
    const auto before = points(readLineFile(plan().string()));
    for (const Case& c : cases) {
        controlFile("tlvshift.dat", c.control, "binary");
        screen_->boxes.clear();
        screen_->answer(true);
        std::string file = plan().string();
        int32_t status = -1;
        GIS::TLVSHIFT(file, x, y, status);
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(screen_->boxes.empty());
        EXPECT_EQ(screen_->boxes[0].title, "Tlventzr");
        const auto after = points(readLineFile((folder_ / "isoline" / "plan.blb").string()));
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_NEAR(after[k].first, c.x(before[k].first, before[k].second), 1e-9) << k;
            EXPECT_NEAR(after[k].second, c.y(before[k].first, before[k].second), 1e-9) << k;
        }
    }
}

// Collinear control points: TLVTOOLS 340, no output, the binary setting
// given back.
TEST_F(Tlventzr, CollinearControlPointsAreRefused) {
    controlFile("tlventzr.dat",
                {{4590000, 5710000, 0, 0}, {4591000, 5711000, 1, 1}, {4592000, 5712000, 2, 2}, {4590000, 5712000, 0, 2}},
                "binary");
    screen_->answer(true);
    std::string file = plan().string();
    int32_t status = 0;
    GIS::TLVENTZR(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The control points lie on one line"));
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.blb"));
    EXPECT_FALSE(TLV::LINEFILES.binary);
    // The three-point fit of the same points likewise.
    controlFile("tlvshift.dat", {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}}, "");
    screen_->answer(true);
    GIS::TLVSHIFT(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.bla"));
}

// The confirmation: its lines in both languages (a coordinate rounded to
// whole units in 9 columns, asterisks when it does not fit); "no" writes
// nothing; a short file is an error, not filled up from an earlier call.
TEST_F(Tlventzr, TheConfirmationAndItsAnswers) {
    controlFile("tlventzr.dat",
                {{12.4, 12.6, 100000000, -10000000}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}}, "text");
    for (const int32_t language : {1, 2}) {
        INSTALL.language = language;
        screen_->boxes.clear();
        screen_->answer(false);
        std::string file = plan().string();
        int32_t status = -1;
        GIS::TLVENTZR(file, x, y, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(screen_->boxes.size(), 1u);
        EXPECT_EQ(screen_->boxes[0].title, "Tlventzr");
        const auto lines = ScreenRecorder::lines(screen_->boxes[0]);
        ASSERT_EQ(lines.size(), 5u);
        const std::string head = language == 1 ? " Control point 1:" : " Passpunkt 1:";
        // Coordinates wider than the message's nine columns whole.
        EXPECT_EQ(lines[0], head + "      12.,      13. -> 100000000.,-10000000.");
        EXPECT_EQ(lines[4], language == 1 ? " Output: ascii" : " Ausgabe: ascii");
        EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.bla"));
    }
    INSTALL.language = 1;
    // A file of three control points read by the four-point tool.
    controlFile("tlventzr.dat", {{0, 0, 1, 1}, {1, 0, 2, 1}, {1, 1, 2, 2}}, "");
    std::string file = plan().string();
    int32_t status = 0;
    GIS::TLVENTZR(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read"));
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.bla"));
}

// A graphic that is not there is said before anything is asked, and the
// output of an earlier run beside it stays.
TEST_F(Tlventzr, AGraphicThatIsNotThere) {
    controlFile("tlventzr.dat", {{0, 0, 5, 5}, {40, 0, 45, 5}, {40, 40, 45, 45}, {0, 40, 5, 45}}, "text");
    writeContent(folder_ / "isoline" / "gone.bla", "earlier output\n");
    std::string file = (folder_ / "isoline" / "gone.lin").string();
    int32_t status = 0;
    GIS::TLVENTZR(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The graphic file does not exist:")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("Control point")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(folder_ / "isoline" / "gone.bla"), "earlier output\n");
}

// Without a control point file beside the input the user is asked whether
// to use another one: "no" ends without output, "yes" reads the chosen
// file.
TEST_F(Tlventzr, AMissingControlPointFile) {
    screen_->answer(false);
    std::string file = plan().string();
    int32_t status = -1;
    GIS::TLVENTZR(file, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("File tlventzr.dat was not found"));
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.bla"));
    writeContent(folder_ / "isoline" / "points.dat",
                 "0 0 5 5\r\n40 0 45 5\r\n40 40 45 45\r\n0 40 5 45\r\nascii\r\n");
    screen_->answer(true);  // another file
    type(1052, "points.dat");
    ok();
    screen_->answer(true);  // the confirmation
    GIS::TLVENTZR(file, x, y, status);
    ASSERT_EQ(status, 0);
    const auto after = points(readLineFile((folder_ / "isoline" / "plan.bla").string()));
    ASSERT_FALSE(after.empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_NEAR(after[0].first, 5.0, 1e-9);
    EXPECT_NEAR(after[0].second, 5.0, 1e-9);
}

TEST_F(Tlventzr, NamesBesideTheInput) {
    EXPECT_EQ(GIS::rectifiedName("/p/a.lin", false), "/p/a.bla");
    EXPECT_EQ(GIS::rectifiedName("/p/a.b", true), "/p/a.blb");
    EXPECT_EQ(GIS::rectifiedName("/p/plan", false), "/p/plan.bla");
    EXPECT_EQ(GIS::rectifiedName("/p.q/plan", false), "/p.q/plan.bla");
    EXPECT_EQ(GIS::controlFileName("/p/isoline/a.lin", 4), "/p/isoline/tlventzr.dat");
    EXPECT_EQ(GIS::controlFileName("/p/isoline/a.lin", 3), "/p/isoline/tlvshift.dat");
    // An output that names the input is refused.
    int32_t status = 0;
    GIS::ISOBLNR3(plan().string(), plan().string(), {0, 1, 0, 0, 0, 1}, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("would overwrite its own input"));
}

// A control point that no map holds (1e308, no number, stars: a number too
// wide for its writer's field) is refused with the line of the file that
// gives it, before the confirmation: nothing is fitted or written.
TEST_F(Tlventzr, ControlPointsNoMapHoldsAreRefused) {
    for (const char* wild : {"1e308", "-1e308", "nan", "*******"}) {
        SCOPED_TRACE(wild);
        screen_->boxes.clear();
        writeContent(folder_ / "isoline" / "tlventzr.dat",
                     std::string("0 0 5 5\r\n40 0 45 5\r\n40 40 ") + wild + " 45\r\n0 40 5 45\r\nascii\r\n");
        std::string file = plan().string();
        int32_t status = 0;
        GIS::TLVENTZR(file, x, y, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A coordinate of record 3 (0: the header) is no number") ||
                    boxShown("I/O-error during read"))
            << testing::PrintToString(boxTexts());
        EXPECT_FALSE(boxShown("Control point 1:"));
        EXPECT_FALSE(fs::exists(folder_ / "isoline" / "plan.bla"));
    }
}
