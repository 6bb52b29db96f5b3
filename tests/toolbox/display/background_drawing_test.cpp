// A line graphics file drawn as the background of a page: its lines,
// areas, labelled points and texts on the headless screen, with points
// drawn over it afterwards; the boxed labels of points written into an EPS
// plot; a missing file, a damaged file. And the text-record reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isotop.h"
#include "toolbox/compose/linework_hooks.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

// One element of the line file. The kind is 0 for a line, 1 for an area, 2 for a point and 3 for a
// text. A value of -1.0e38 means no value, so together with an empty text the element has no
// label. x and y must be equally long, as the count is taken from x alone.
struct Element {
    int32_t pen, colour, type, kind;
    float value;
    std::string text;
    std::vector<double> x, y;
};

// Writes the elements in order, one call each, which is also the order in which they are drawn.
// Only the status of the closing call is checked.
void writeFile(const std::string& name, const std::vector<Element>& elements) {
    int32_t status = 0, pen = 0;
    for (const Element& e : elements) {
        pen = e.pen;
        ISOBLNWT(name, static_cast<int32_t>(e.x.size()), pen, e.value, e.colour, e.type, e.kind, e.text, e.x, e.y,
                 status);
    }
    const double none[1] = {0.0};
    // A count of 0 adds no element and ends the file; the array is there only to fill the two
    // coordinate parameters.
    ISOBLNWT(name, 0, pen, 0.0f, 0, 0, 0, "", none, none, status);
    ASSERT_EQ(status, 0);
}

struct Call {
    std::string what, text;
    bool reset = false;
};
// The recorders are plain functions that cannot reach the fixture, so they share this list. It
// outlives a single test and has to be cleared in SetUp.
std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}
// Notes the reset flag as it arrives and then clears it, as the receiver of the flag is expected
// to do. The next line of the same file therefore shows false unless the caller raises the flag
// again.
void recordLine(std::span<const double>, std::span<const double>, int32_t, int32_t, int32_t, std::string_view text,
                int32_t, bool& reset) {
    calls().push_back({"line", std::string(text), reset});
    reset = false;
}
// Areas get no reset flag, so the recorded false says nothing about the label grid.
void recordArea(std::span<const double>, std::span<const double>, int32_t, std::string_view text, double, double,
                double, double) {
    calls().push_back({"area", std::string(text), false});
}

class BackgroundDrawing : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("isotop");
        calls().clear();
        openPixelScreen(true);
        DRAW.plan = WorldWindow{0.0, 1000.0, 0.0, 700.0};
        DRAW.labelLetterSize = 12.0f;
        GRATXTH(12.0f);
    }
    // Undoes SetUp in reverse: the record state is reset while the folder still exists, and the
    // base fixture goes last.
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // Draws the file and keeps a picture of the screen in shot_. The two vectors are work space
    // for the points of an element, and their size is passed along. pixel and drawnIn read the
    // picture and not the screen, so after further drawing it must be taken again.
    void drawFile(const std::string& name, int32_t& status) {
        std::vector<double> x(100), y(100);
        DISPLAY::ISOTOP(name, x, y, 100, status);
        shot_ = raster();
    }
    PLATFORM::Pixel pixel(double x, double y) const {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        return shot_.at(px, py);
    }
    // Counts the pixels in a world rectangle that differ from colour 90, the colour of the empty
    // page. World y grows upwards and pixel rows grow downwards, so the corner (x0, y1) gives the
    // first column and row and (x1, y0) the last. Both ends are included, and pixels off the
    // picture are passed over.
    int64_t drawnIn(double x0, double x1, double y0, double y1) const {
        int32_t a = 0, b = 0, c = 0, d = 0;
        pixelOf(x0, y1, a, b);
        pixelOf(x1, y0, c, d);
        int64_t n = 0;
        for (int32_t j = b; j <= d; ++j)
            for (int32_t i = a; i <= c; ++i)
                if (shot_.inside(i, j) && shot_.at(i, j) != colour(90)) ++n;
        return n;
    }

    std::unique_ptr<TestFolder> folder_;
    PLATFORM::Raster shot_;
};

TEST_F(BackgroundDrawing, TheFileIsDrawnBehindThePointsDrawnAfterIt) {
    // Nearly every element has a colour of its own, so a count of that colour over the whole
    // picture tells whether the element was drawn, without knowing where its pixels fell.
    writeFile("back.lin",
              {
                  {0, 2, 0, 0, -1.0e38f, "", {100.5, 500.5}, {100.5, 100.5}},      // type 0, width 0
                  {12, 3, 1, 0, -1.0e38f, "", {100.5, 500.5}, {200.5, 200.5}},     // width 12: 7
                  {1, 4, 7, 0, -1.0e38f, "", {100.5, 500.5}, {300.5, 300.5}},      // type 7: not drawn
                  {1, 5, 4, 0, -1.0e38f, "", {100.5, 500.5}, {400.5, 400.5}},      // dashed with markers 7
                  {0, 6, 0, 1, -1.0e38f, "", {600.5, 900.5, 900.5, 600.5}, {100.5, 100.5, 300.5, 300.5}},
                  {0, 0, 0, 1, -1.0e38f, "", {700.5, 800.5, 800.5, 700.5}, {150.5, 150.5, 250.5, 250.5}},
                  {1, 7, 1, 2, -1.0e38f, "", {650.5}, {500.5}},                    // unlabelled: not drawn
                  {1, 8, 1, 2, -1.0e38f, "GWM 1", {750.5}, {500.5}},               // labelled
                  {1, 9, 1, 2, 4.0f, "", {1000.0}, {500.5}},                       // on the window's edge
                  {1, 0, 0, 3, 1.0f, "Text", {100.5, 300.5}, {600.5, 600.5}},      // colour 0: 1
                  {1, 10, 0, 3, 1.0f, "Too long", {400.5, 420.5}, {600.5, 600.5}},  // no room
              });
    // Starts at a value other than 0, so the check below proves that the call sets it.
    int32_t status = 5;
    drawFile("back.lin", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pixel(300.5, 100.5), colour(2));
    int64_t thick = 0, thin = 0;
    // Walks up a column of 41 points across the line. The line of width 0 must be met exactly
    // once, while the wide one only needs a lower bound.
    for (double y = 180.5; y <= 220.5; y += 1.0) thick += pixel(300.5, y) == colour(3);
    for (double y = 80.5; y <= 120.5; y += 1.0) thin += pixel(300.5, y) == colour(2);
    EXPECT_EQ(thin, 1);
    EXPECT_GE(thick, 5);
    EXPECT_EQ(shot_.count(colour(4)), 0);
    EXPECT_GT(shot_.count(colour(5)), 50);
    // This point lies in the outer area only. The next one lies in the inner area too, which has
    // colour 0 and is drawn later, so it clears a hole down to the page colour.
    EXPECT_EQ(pixel(650.5, 120.5), colour(6));
    EXPECT_EQ(pixel(750.5, 200.5), colour(90));
    EXPECT_EQ(shot_.count(colour(7)), 0);
    EXPECT_GT(shot_.count(colour(8)), 20);
    EXPECT_GT(drawnIn(720.5, 780.5, 505.5, 530.5), 10);  // "GWM 1" above the symbol
    EXPECT_EQ(shot_.count(colour(9)), 0);
    // The box is centred on (200.5, 600.5), halfway between the text's two points.
    EXPECT_GT(drawnIn(170.5, 230.5, 594.5, 606.5), 20);  // "Text" between its points, in colour 1
    // The points are only 20 units apart, too close for the eight letters at size 12, so the text
    // is left out altogether.
    EXPECT_EQ(shot_.count(colour(10)), 0);
    // The line of width 12 must not leave its width behind for whatever is drawn next.
    EXPECT_EQ(DRAW.lineWidth, 1);
    // Points drawn afterwards lie over the background.
    GRASYMB(300.5, 200.5, 10, 6.0f, 12);
    shot_ = raster();
    EXPECT_EQ(pixel(300.5, 200.5), colour(12));
}

TEST_F(BackgroundDrawing, LabelledLinesShareOneLabelGridAndAreasGetTheirLabels) {
    // The hooks take the place of the labelling, so the test sees which elements are handed over,
    // with what text and in what order. The recorders draw nothing themselves.
    COMPOSE::lineWorkHooks().labelledLine = recordLine;
    COMPOSE::lineWorkHooks().areaLabel = recordArea;
    // Five elements give four calls. The first line is handed over for its text although its type
    // 7 would not be drawn without one. A value without a text becomes the label, 5.0 as "5" and
    // 2.5 as "2.5", and the third line has neither.
    writeFile("labels.lin", {
                                {1, 2, 7, 0, -1.0e38f, "seven", {100.5, 500.5}, {100.5, 100.5}},
                                {1, 2, 1, 0, 5.0f, "", {100.5, 500.5}, {200.5, 200.5}},
                                {1, 2, 1, 0, -1.0e38f, "", {100.5, 500.5}, {300.5, 300.5}},
                                {0, 3, 0, 1, 2.5f, "", {600.5, 900.5, 900.5}, {100.5, 100.5, 300.5}},
                                {0, 3, 0, 1, -1.0e38f, "pit", {600.5, 900.5, 900.5}, {400.5, 400.5, 600.5}},
                            });
    int32_t status = 0;
    drawFile("labels.lin", status);
    EXPECT_EQ(status, 0);
    // Must stop the test on failure, as the entries are read by index below.
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[0].what, "line");
    EXPECT_EQ(calls()[0].text, "seven");
    EXPECT_TRUE(calls()[0].reset);
    EXPECT_EQ(calls()[1].text, "5");
    EXPECT_FALSE(calls()[1].reset);
    EXPECT_EQ(calls()[2].what, "area");
    EXPECT_EQ(calls()[2].text, "2.5");
    EXPECT_EQ(calls()[3].text, "pit");
    // The unlabelled line is drawn plainly.
    EXPECT_EQ(pixel(300.5, 300.5), colour(2));
    // A second file starts with a cleared grid again.
    drawFile("labels.lin", status);
    // The list was not cleared in between, so entry 4 is the first call of the second drawing.
    EXPECT_TRUE(calls()[4].reset);
}

TEST_F(BackgroundDrawing, AMissingFileDrawsNothingAndADamagedOneStops) {
    int32_t status = 3;
    drawFile("nothere.lin", status);
    // A background that is not there counts as nothing to draw, not as an error.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(drawnPixels(shot_), 0);
    // A header line whose fields are no numbers.
    {
        // The block closes the stream, so the file is complete on disk before it is read.
        std::ofstream out("damaged.lin", std::ios::binary);
        // A sound element written by hand: count, pen, value, colour, type and kind, then one line
        // for each of the two points. The damage follows where the next header would stand.
        out << "     2   1  -1.00000E+38   2   1   0\r\n"
            << "    100.50000     100.50000\r\n"
            << "    500.50000     100.50000\r\n"
            << "  this is no element header at all\r\n";
    }
    drawFile("damaged.lin", status);
    EXPECT_GT(status, 0);
    // The failure is also entered in the traceback under the routine's name.
    EXPECT_EQ(traceback().back(), "isotop");
    // The element before the damage stays drawn.
    EXPECT_EQ(pixel(300.5, 100.5), colour(2));
}

class BackgroundOnPlot : public PlotFixture {};

TEST_F(BackgroundOnPlot, BoxedLabelsShowTheTextOverTheSignedValue) {
    // Type -1 puts the label in a box and writes the value with its sign and one decimal: 12.0
    // becomes "+12.0". Without a value only the text appears. Type 3 writes its value without a
    // sign, as 7.25.
    writeFile(file("boxes.lin"), {
                                     {1, 2, -1, 2, 12.0f, "A1", {20.0}, {20.0}},
                                     {1, 2, -1, 2, -3.5f, "", {40.0}, {20.0}},
                                     {1, 2, -1, 2, -1.0e38f, "only text", {60.0}, {20.0}},
                                     {1, 2, 3, 2, 7.25f, "W", {80.0}, {20.0}},
                                     {1, 3, 1, 0, -1.0e38f, "seven", {5.0, 95.0}, {45.0, 45.0}},
                                     {0, 4, 0, 1, -1.0e38f, "pit", {5.0, 35.0, 35.0, 5.0, 5.0},
                                      {25.0, 25.0, 38.0, 38.0, 25.0}},
                                 });
    plotOn(kDeviceEps, WorldWindow{0.0, 100.0, 0.0, 50.0}, 1000, "plan.tlv");
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    // Set anew for this window of 100 by 50 units, where the 12 used on the screen would be far
    // too large.
    DRAW.labelLetterSize = 2.0f;
    GRATXTH(2.0f);
    // Ten places are enough, as the longest element, the closed outline of "pit", has five points.
    std::vector<double> x(10), y(10);
    DISPLAY::ISOTOP(file("boxes.lin"), x, y, 10, status);
    EXPECT_EQ(status, 0);
    // Ends the plot before the file is read back.
    GRASTP();
    std::ifstream in(file("plan.eps"));
    const std::string eps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // PostScript writes strings in parentheses, so a search with both of them matches the whole
    // label and not a part of a longer one.
    EXPECT_NE(eps.find("(A1)"), std::string::npos);
    EXPECT_NE(eps.find("(+12.0)"), std::string::npos);
    EXPECT_NE(eps.find("(-3.5)"), std::string::npos);
    EXPECT_NE(eps.find("(only text)"), std::string::npos);
    // The value must not appear a second time in its plain form.
    EXPECT_EQ(eps.find("(12)"), std::string::npos);
    // Another symbol: its text above and its value below.
    EXPECT_NE(eps.find("(W)"), std::string::npos);
    EXPECT_NE(eps.find("(7.25)"), std::string::npos);
    // The line's label cut into it, the area's label inside it.
    EXPECT_NE(eps.find("(seven)"), std::string::npos);
    EXPECT_NE(eps.find("(pit)"), std::string::npos);
}

class TextRecords : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("isotxtrd");
    }
    void TearDown() override {
        // The reader keeps its place in the file from call to call, so this state has to be reset
        // even when a test stops halfway.
        SUBSYSTEM::resetRecords();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(TextRecords, RecordsAreReadOneACallUntilTheNameIsBlank) {
    {
        std::ofstream out("points.txt", std::ios::binary);
        out << "* easting northing a b c n text\r\n"
            << "100.5 200.25 1 2 3 7 two words\r\n"
            << "*\r\n"
            << "*taken whatever it holds\r\n"
            << "1,5 2 3 4 5 6\r\n"
            << "1 2 3 4 5 6 " << std::string(80, 'x') << "\r\n";
    }
    // The name goes in and comes out: it stays as it is while records are delivered and is blanked
    // at the end, which is the caller's sign to stop.
    std::string name = "points.txt";
    double a = 0.0, b = 0.0;
    float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
    int32_t n = 0, status = 9;
    std::string text;
    // Opens the file, passes over the "*" line at the top and delivers the line after it. The
    // seventh field and all that follows form the text, inner blanks included.
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(a, 100.5);
    EXPECT_DOUBLE_EQ(b, 200.25);
    EXPECT_FLOAT_EQ(r1, 1.0f);
    EXPECT_FLOAT_EQ(r2, 2.0f);
    EXPECT_FLOAT_EQ(r3, 3.0f);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(text, "two words");
    EXPECT_EQ(name, "points.txt");
    // A "*" line is followed by the line after it, whatever it holds: here
    // another "*" line, whose first token is no number.
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "isotxtrd");
    ASSERT_FALSE(lastBox().empty());
    EXPECT_NE(lastBox()[0].find("Error: I/O-error during read:"), std::string::npos);
    // The failure closed the file: the next call starts at the top again.
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 7);

    // The decimal comma, and a line cut to 72 characters.
    {
        std::ofstream out("more.txt", std::ios::binary);
        out << "1,5 2 3 4 5 6\n"
            << "1 2 3 4 5 6 " << std::string(80, 'x') << "\n";
    }
    // The reader is still in the middle of points.txt; a different name makes it begin at the top
    // of the new file.
    name = "more.txt";
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_EQ(n, 6);
    // A record without a text yields a single blank, not an empty string.
    EXPECT_EQ(text, " ");
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 0);
    // The six numbers with their blanks take up 12 of the 72 characters, which leaves 60 of the 80
    // letters.
    EXPECT_EQ(text, std::string(72 - 12, 'x'));
    // After the last record: a blank name, status 0.
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    // The end is not an error, so a loop over the records must test the name and not only the
    // status.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(name));

    // A missing file: a blank name on the first call.
    name = "nothere.txt";
    // Given a value other than 0 again, to show that the call sets it for a missing file too.
    status = 4;
    DISPLAY::ISOTXTRD(name, a, b, r1, r2, r3, n, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(name));
}

}  // namespace
