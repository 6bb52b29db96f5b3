// Hatch fills, stroke-font texts and labelled lines drawn through the
// drawing interface onto the headless screen window and into an object
// file, and checked there: hatch lines inside their polygons only (also a
// concave one), the hatching of neighbouring polygons running on from one
// into the other; texts at their anchors, rotated, with raised and lowered
// characters and on their background boxes; the value labels along a line
// in the gaps cut for them. The raster is also saved as a PNG file for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "foundation/utilities/geoutil.h"
#include "toolbox/compose/gralinb.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/gratext.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

struct Polygon {
    std::vector<double> x, y;  // closed: the first point repeated
};

Polygon rectangle(double x0, double x1, double y0, double y1) {
    return {{x0, x1, x1, x0, x0}, {y0, y0, y1, y1, y0}};
}

// A U: a 300 x 200 block with a notch 100 wide and 150 deep from the top.
Polygon notched(double x0, double y0) {
    return {{x0, x0 + 300, x0 + 300, x0 + 200, x0 + 200, x0 + 100, x0 + 100, x0, x0},
            {y0, y0, y0 + 200, y0 + 200, y0 + 50, y0 + 50, y0 + 200, y0 + 200, y0}};
}

double distanceToEdges(const Polygon& p, double x, double y) {
    double best = 1e300;
    for (size_t k = 1; k < p.x.size(); ++k) {
        const double ax = p.x[k - 1], ay = p.y[k - 1], bx = p.x[k], by = p.y[k];
        const double dx = bx - ax, dy = by - ay;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

bool inside(const Polygon& p, double x, double y) {
    return POINTINPOLYGON(x, y, p.x, p.y, static_cast<int32_t>(p.x.size()));
}

class DrawingWork : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        pictures_ = std::filesystem::current_path() / "pictures";
        folder_ = std::make_unique<TestFolder>("drawing_work");
        INSTALL.language = 1;
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // The world centres of the raster's pixels of a colour number.
    static std::vector<std::pair<double, double>> pixels(int32_t number) {
        const PLATFORM::Raster r = raster();
        const PLATFORM::Pixel c = colour(number);
        std::vector<std::pair<double, double>> found;
        for (int32_t py = 0; py < r.height(); ++py)
            for (int32_t px = 0; px < r.width(); ++px)
                if (r.at(px, py) == c) found.emplace_back(px + 0.5, 768.0 - py - 0.5);
        return found;
    }
    // Opens the object file device on the page 0..1000 x 0..1000, written
    // one to one.
    void openObject() {
        setGraphicFileName(folder_->file("work.tlv"));
        DRAW.page = WorldWindow{0.0, 1000.0, 0.0, 1000.0};
        DRAW.plan = DRAW.page;
        DRAW.object.x0 = DRAW.object.y0 = 0.0;
        DRAW.object.x1 = DRAW.object.y1 = 1000.0;
        DRAW.device = kDeviceObject;
        int32_t status = -1;
        GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        DRAW.clipping = true;
    }
    // Closes it and returns the elements drawn after its opening.
    std::vector<LineElement> objectElements() {
        GRASTP();
        DRAW.device = kDeviceScreen;
        const LineFile f = readLineFile(folder_->file("work.tlo"));
        return std::vector<LineElement>(f.elements.begin() + std::min<size_t>(3, f.elements.size()),
                                        f.elements.end());
    }
    // Saves the raster as a PNG file beside the test program's folder.
    void savePicture(const std::string& name) const {
        std::error_code ec;
        std::filesystem::create_directories(pictures_, ec);
        EXPECT_TRUE(PLATFORM::writePng((pictures_ / name).string()));
    }
    std::filesystem::path pictures_;
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(DrawingWork, HatchLinesStayInsideTheirPolygonsOnTheScreen) {
    openPixelScreen(true);
    DRAW.labelLetterSize = 10.0f;  // a spacing of 5 pixels
    const Polygon u = notched(120, 420);
    const Polygon a = rectangle(100, 300, 103, 297), b = rectangle(300, 500, 151, 349);
    const Polygon c = rectangle(600, 800, 100, 300), d = rectangle(800, 1000, 137, 311);
    GRAPFL(u.x, u.y, static_cast<int32_t>(u.x.size()), 3, 0, 2);
    GRAPFL(a.x, a.y, static_cast<int32_t>(a.x.size()), 2, 0, 2);
    GRAPFL(b.x, b.y, static_cast<int32_t>(b.x.size()), 4, 0, 2);
    GRAPFL(c.x, c.y, static_cast<int32_t>(c.x.size()), 5, 0, 3);
    GRAPFL(d.x, d.y, static_cast<int32_t>(d.x.size()), 7, 0, 3);
    savePicture("hatch_fills.png");

    // Every hatch pixel lies in its polygon or on its border.
    const std::pair<int32_t, const Polygon*> fills[] = {{3, &u}, {2, &a}, {4, &b}, {5, &c}, {7, &d}};
    for (const auto& [number, polygon] : fills) {
        const auto drawn = pixels(number);
        EXPECT_GT(drawn.size(), 500u) << number;
        for (const auto& [x, y] : drawn)
            EXPECT_TRUE(inside(*polygon, x, y) || distanceToEdges(*polygon, x, y) <= 1.0)
                << number << " " << x << " " << y;
    }
    // The notch of the U stays empty, its arms are hatched.
    const auto notch = pixels(3);
    EXPECT_EQ(std::count_if(notch.begin(), notch.end(),
                            [](const auto& p) { return p.first > 222 && p.first < 318 && p.second > 472; }),
              0);
    EXPECT_GT(std::count_if(notch.begin(), notch.end(),
                            [](const auto& p) { return p.first < 218 && p.second > 500; }),
              50);
    // Neighbours: the horizontal hatch lines of a and b lie on the same
    // rows where both polygons reach.
    std::map<int32_t, int> rowsA, rowsB;
    for (const auto& [x, y] : pixels(2))
        if (x > 110 && x < 290 && y > 160 && y < 290) ++rowsA[static_cast<int32_t>(std::floor(y))];
    for (const auto& [x, y] : pixels(4))
        if (x > 310 && x < 490 && y > 160 && y < 290) ++rowsB[static_cast<int32_t>(std::floor(y))];
    std::vector<int32_t> keysA, keysB;
    for (const auto& [k, n] : rowsA) keysA.push_back(k);
    for (const auto& [k, n] : rowsB) keysB.push_back(k);
    EXPECT_EQ(keysA.size(), 26u);  // 130 high at a spacing of 5
    EXPECT_EQ(keysA, keysB);
}

TEST_F(DrawingWork, HatchSegmentsInTheObjectFileRunOnAcrossNeighbours) {
    DRAW.labelLetterSize = 10.0f;
    openObject();
    // The U, and pairs of neighbours for every direction; the boxes of each
    // pair lie at odd and even multiples of the spacing from the corner.
    const Polygon u = notched(50, 600);
    GRAPFL(u.x, u.y, static_cast<int32_t>(u.x.size()), 3, 0, 2);
    // A pair of neighbours hatched alike: the segments that end on their
    // shared edge (x = edge, or y = edge for vertical lines) between lo and
    // hi. The boxes lie at odd and even multiples of the spacing from the
    // plan window's corner.
    struct Pair {
        Polygon left, right;
        int32_t pattern;
        double edge, lo, hi;
    };
    const Pair pairs[] = {
        {rectangle(100, 300, 103, 297), rectangle(300, 500, 151, 349), 2, 300, 151, 297},
        {rectangle(100, 300, 103, 297), rectangle(300, 500, 156, 349), 3, 300, 156, 297},
        {rectangle(100, 300, 103, 297), rectangle(300, 500, 156, 349), 4, 300, 156, 297},
        {rectangle(600, 800, 100, 300), rectangle(600, 800, 300, 500), 1, 300, 600, 800},
        {rectangle(600, 800, 105, 295), rectangle(800, 950, 102, 311), 3, 800, 105, 295},
    };
    const auto uElements = objectElements();
    int32_t uSegments = 0;
    for (const LineElement& e : uElements) {
        if (e.np != 2) continue;  // the outline
        ++uSegments;
        for (int k = 0; k < 2; ++k) EXPECT_LE(distanceToEdges(u, e.x[k], e.y[k]), 1e-6);
        const double mx = 0.5 * (e.x[0] + e.x[1]), my = 0.5 * (e.y[0] + e.y[1]);
        EXPECT_TRUE(inside(u, mx, my)) << mx << " " << my;
        // No segment bridges the notch.
        EXPECT_FALSE(mx > 150 && mx < 250 && my > 650) << mx << " " << my;
    }
    // Lines every 5 from 605 to 795: 9 below the notch, 30 crossing both
    // arms (the one at 650 raised off the notch's corners).
    EXPECT_EQ(uSegments, 9 + 2 * 30);

    for (const Pair& p : pairs) {
        openObject();
        GRAPFL(p.left.x, p.left.y, 5, 2, 0, p.pattern);
        const auto left = objectElements();
        openObject();
        GRAPFL(p.right.x, p.right.y, 5, 4, 0, p.pattern);
        const auto right = objectElements();
        // The ends of the segments on the shared edge.
        const bool vertical = p.pattern != 1;
        auto ends = [&](const std::vector<LineElement>& elements, const Polygon& polygon) {
            std::vector<double> found;
            for (const LineElement& e : elements) {
                if (e.np != 2) continue;
                for (int k = 0; k < 2; ++k) {
                    EXPECT_LE(distanceToEdges(polygon, e.x[k], e.y[k]), 1e-6);
                    const double along = vertical ? e.y[k] : e.x[k];
                    const double across = vertical ? e.x[k] : e.y[k];
                    if (std::fabs(across - p.edge) < 1e-6 && along > p.lo + 1e-3 && along < p.hi - 1e-3)
                        found.push_back(along);
                }
                const double mx = 0.5 * (e.x[0] + e.x[1]), my = 0.5 * (e.y[0] + e.y[1]);
                EXPECT_TRUE(inside(polygon, mx, my));
            }
            std::sort(found.begin(), found.end());
            return found;
        };
        const auto l = ends(left, p.left), r = ends(right, p.right);
        ASSERT_GT(l.size(), 10u) << p.pattern;
        ASSERT_EQ(l.size(), r.size()) << p.pattern;
        for (size_t k = 0; k < l.size(); ++k) EXPECT_NEAR(l[k], r[k], 1e-3) << p.pattern << " " << k;
    }
}

TEST_F(DrawingWork, TheDiagonalOfASquareIsHatchedToo) {
    // The rising line through the square's lower left and upper right
    // corners meets both twice; moved off the corners it is drawn whole,
    // as are the lines beside it, 10 apart along y - x.
    DRAW.labelLetterSize = 10.0f;
    openObject();
    const Polygon c = rectangle(600, 800, 100, 300);
    GRAPFL(c.x, c.y, 5, 5, 0, 3);
    std::vector<double> offsets;
    for (const LineElement& e : objectElements()) {
        // Leave out the outline, and the point where a line only touches a
        // corner.
        if (e.np != 2 || std::hypot(e.x[1] - e.x[0], e.y[1] - e.y[0]) < 1e-3) continue;
        offsets.push_back(0.5 * (e.y[0] + e.y[1]) - 0.5 * (e.x[0] + e.x[1]));
        if (std::fabs(offsets.back() + 500.0) < 1e-3) {
            EXPECT_NEAR(std::fabs(e.x[1] - e.x[0]), 200.0, 1e-3);
        }
    }
    std::sort(offsets.begin(), offsets.end());
    // y - x runs from -700 (lower right corner) to -300 (upper left): the
    // lines -690 to -310, 39 of them, -500 among them.
    ASSERT_EQ(offsets.size(), 39u);
    for (size_t k = 0; k < offsets.size(); ++k) EXPECT_NEAR(offsets[k], -690.0 + 10.0 * k, 1e-3);
}

TEST_F(DrawingWork, TextsAtTheirAnchorsOnTheScreen) {
    openPixelScreen();
    GRATXTH(21.0f);  // a character 21 high and 18 wide
    // "HH": the strokes of H span 5 of the cell's 7.5 units: 18 + 12 wide.
    struct Case {
        int32_t anchor;
        double left, bottom;
    };
    const Case cases[] = {
        {8, 100, 100}, {1, 100 - 18, 100 - 10.5}, {4, 100 - 36, 100 - 21}, {6, 100 - 36, 100}};
    // Each text in a colour of its own (2, 3, 4, 5), so that the raster
    // keeps them apart.
    auto bounds = [](int32_t number) {
        std::array<double, 4> b{1e9, -1e9, 1e9, -1e9};
        for (const auto& [x, y] : pixels(number)) {
            b[0] = std::min(b[0], x);
            b[1] = std::max(b[1], x);
            b[2] = std::min(b[2], y);
            b[3] = std::max(b[3], y);
        }
        return b;
    };
    int32_t number = 2;
    for (const Case& c : cases) {
        GRATXTP(100 + 200 * (number - 2), 100, 0.0f, c.anchor, "HH", number);
        const auto b = bounds(number);
        const double shift = 200 * (number - 2);
        EXPECT_NEAR(b[0], shift + c.left, 1.5) << c.anchor;
        EXPECT_NEAR(b[1], shift + c.left + 30, 1.5) << c.anchor;
        EXPECT_NEAR(b[2], c.bottom, 1.5) << c.anchor;
        EXPECT_NEAR(b[3], c.bottom + 21, 1.5) << c.anchor;
        ++number;
    }
    // Turned by 90 degrees about its start, the text runs upwards.
    GRATXTP(300, 300, 90.0f, 8, "HH", 6);
    const auto turned = bounds(6);
    EXPECT_NEAR(turned[0], 300 - 21, 1.5);
    EXPECT_NEAR(turned[1], 300, 1.5);
    EXPECT_NEAR(turned[2], 300, 1.5);
    EXPECT_NEAR(turned[3], 330, 1.5);
    // H{2}O: the 2 stands one character on, raised by half the height at
    // two thirds of it; m[3] lowers its 3.
    GRATXTP(500, 400, 0.0f, 8, "H{2}O", 7);
    double lowest2 = 1e9, highest2 = -1e9;
    for (const auto& [x, y] : pixels(7))
        if (x > 518 + 1 && x < 536 - 1) {
            lowest2 = std::min(lowest2, y);
            highest2 = std::max(highest2, y);
        }
    EXPECT_NEAR(lowest2, 400 + 10.5, 1.5);
    EXPECT_NEAR(highest2, 400 + 10.5 + 0.667 * 21, 1.5);
    GRATXTP(500, 300, 0.0f, 8, "m[3]", 8);
    double lowest3 = 1e9;
    for (const auto& [x, y] : pixels(8))
        if (x > 518 + 1 && x < 536 - 1) lowest3 = std::min(lowest3, y);
    EXPECT_NEAR(lowest3, 300 - 10.5, 1.5);
    // On a filled area, a negative anchor draws the box in the background
    // colour while the text background switch is on: 0.2 widths beside the
    // text, 0.2 heights below and above it.
    const double fx[2] = {600, 900}, fy[2] = {500, 700};
    GRAFILI(fx, fy, 11, 0);
    DRAW.textBackground = true;
    GRATXTP(700, 600, 0.0f, -8, "HH", 1);
    const PLATFORM::Raster r = raster();
    auto at = [&](double x, double y) {
        return r.at(static_cast<int32_t>(x), static_cast<int32_t>(768 - y));
    };
    EXPECT_EQ(at(700 - 3.6 + 1, 600 - 4.2 + 1), colour(90));
    EXPECT_EQ(at(700 + 36 + 3.6 - 1, 600 + 25.2 - 1), colour(90));
    EXPECT_EQ(at(700 - 3.6 - 2, 600), colour(11));
    EXPECT_EQ(at(700 + 39.6 + 2, 600), colour(11));
    EXPECT_EQ(at(710, 600 + 25.2 + 2), colour(11));
    EXPECT_EQ(at(710, 600 - 4.2 - 2), colour(11));
    // Switched off: no box.
    DRAW.textBackground = false;
    GRATXTP(700, 650, 0.0f, -8, "HH", 1);
    EXPECT_EQ(raster().at(static_cast<int32_t>(700 - 2), static_cast<int32_t>(768 - 652)), colour(11));
    savePicture("texts.png");
}

TEST_F(DrawingWork, TextsInTheObjectFile) {
    DRAW.labelLetterSize = 10.0f;
    openObject();
    GRATXTH(21.0f);
    DRAW.charWidth = 18.0f;
    GRATXTP(100, 100, 0.0f, 1, "HH", 2);
    GRATXTP(500, 500, 90.0f, 8, "HH", 4);
    GRATXTP(700, 300, 0.0f, 8, "H{2}O", 5);
    auto box = [](const std::vector<LineElement>& elements, int32_t colour) {
        std::array<double, 4> b{1e9, -1e9, 1e9, -1e9};
        for (const LineElement& e : elements) {
            if (e.colour != colour || e.kind != 0) continue;
            for (size_t k = 0; k < e.x.size(); ++k) {
                b[0] = std::min(b[0], e.x[k]);
                b[1] = std::max(b[1], e.x[k]);
                b[2] = std::min(b[2], e.y[k]);
                b[3] = std::max(b[3], e.y[k]);
            }
        }
        return b;
    };
    const auto e = objectElements();
    const auto centred = box(e, 2);
    EXPECT_NEAR(centred[0], 100 - 18, 1e-3);
    EXPECT_NEAR(centred[1], 100 + 12, 1e-3);
    EXPECT_NEAR(centred[2], 100 - 10.5, 1e-3);
    EXPECT_NEAR(centred[3], 100 + 10.5, 1e-3);
    const auto turned = box(e, 4);
    EXPECT_NEAR(turned[0], 500 - 21, 1e-2);
    EXPECT_NEAR(turned[1], 500, 1e-2);
    EXPECT_NEAR(turned[2], 500, 1e-2);
    EXPECT_NEAR(turned[3], 530, 1e-2);
    // The raised 2 reaches 0.5 + 0.667 heights above the baseline.
    const auto marked = box(e, 5);
    EXPECT_NEAR(marked[2], 300, 1e-3);
    EXPECT_NEAR(marked[3], 300 + 10.5 + 0.667 * 21, 1e-2);
}

TEST_F(DrawingWork, ValueLabelsAlongALineOnTheScreen) {
    openPixelScreen(true);
    DRAW.charHeight = 12.0f;
    DRAW.charWidth = 10.0f;
    // As worked out for the plan window 1000 wide: int(1.5 + 5 x 800 /
    // 1024) = 5, so the labels stand at 255, 445, 635 and 825 with gaps of
    // 50 around them.
    std::vector<double> x, y;
    for (int32_t k = 0; k <= 80; ++k) {
        x.push_back(100 + 10 * k);
        y.push_back(300.5);
    }
    const std::string texts[1] = {"12.5"};
    bool reset = true;
    COMPOSE::GRALINB(x, y, 81, 3, 2, texts, 4, 1, reset);
    savePicture("labelled_line.png");
    const auto line = pixels(2), labels = pixels(4);
    const double centres[4] = {255, 445, 635, 825};
    for (double c : centres) {
        // No line in the gap, the label's strokes in it, within the text's
        // box of 4 widths and one height.
        EXPECT_EQ(std::count_if(line.begin(), line.end(),
                                [&](const auto& p) { return std::fabs(p.first - c) < 24; }),
                  0)
            << c;
        const auto in = std::count_if(labels.begin(), labels.end(), [&](const auto& p) {
            return std::fabs(p.first - c) <= 21 && std::fabs(p.second - 300.5) <= 7;
        });
        EXPECT_GT(in, 30) << c;
    }
    for (const auto& [px, py] : labels)
        EXPECT_TRUE(std::any_of(std::begin(centres), std::end(centres), [&](double c) {
            return std::fabs(px - c) <= 21;
        })) << px;
    // The line itself everywhere else.
    for (double at : {150.0, 350.0, 540.0, 730.0, 880.0})
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&](const auto& p) {
            return std::fabs(p.first - at) < 1;
        })) << at;
}

}  // namespace
