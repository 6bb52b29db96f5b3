// The gauge labels of a drawn graphic, run whole: the gauges are written
// into a graphic block by the block writer, the placement reads them with
// the block reader and writes the label block, and the test reads that
// block back with the block reader. The label geometry is checked by the
// test's own rules: every label box is rebuilt from its drawn text and
// outline and the sizes a person computes from the label's characters
// ((characters + 1) character widths by (lines + 0.125) line pitches); no
// box meets another box, a gauge symbol or the window's edge, no leader
// runs through another box or (where the gauges are apart) another symbol.
// The forms of a label (leader, two-line outline, multi-line with its
// separator) are checked against hand-computed positions, and the gauge
// label list beside an exported map against its columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoblnpu.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/display/label_placement.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/toolbox_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSlots = 400000;
constexpr float kWidth = 6.0f, kPitch = 10.0f;

struct Gauge {
    double x = 0, y = 0;
    std::string name;
    float value = -1e38f;
    std::vector<std::string> lines;
    int32_t colour = 4;
    int32_t pen = 1;  // negative: drawn on a filled background
};

struct Element {
    int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0;
    std::string text;
    std::vector<double> x, y;
};

// A label as drawn: its leader or outline, its box and its texts.
struct Drawn {
    std::vector<double> ox, oy;  // the leader or outline from the gauge
    double left = 0, right = 0, bottom = 0, top = 0;
    std::vector<Element> texts;
    bool separator = false;
    bool background = false;
};

class GaugeLabels : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(8, words, status);
        ASSERT_EQ(status, 0);
        xs_.assign(kSlots, 0.0);
        ys_.assign(kSlots, 0.0);
        lx_.assign(kSlots, 0.0);
        ly_.assign(kSlots, 0.0);
        px_.assign(1000, 0.0);
        py_.assign(1000, 0.0);
        TLV::DRAW.device = TLV::kDeviceScreen;
        dir_ = fs::path(::testing::TempDir()) / ("gauge_labels_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        TLV::DRAW.device = TLV::kDeviceScreen;
        TLV::dialogHooks().affirm = nullptr;
        ToolboxFixture::TearDown();
    }

    void write(const std::vector<Gauge>& gauges, const std::string& layer = "") {
        int32_t at = 0, status = 0;
        std::vector<double> one(1, 0.0);
        if (!layer.empty())
            TLV::ISOBLKWT(xs_, ys_, at, {0, 0, 0.0f, 0, 0, -1, FIXEDTEXT::fit(layer, 32)}, one, one, kSlots,
                          status);
        for (const Gauge& g : gauges) {
            TLV::LINEFILES.extraCount = static_cast<int32_t>(g.lines.size());
            for (size_t k = 0; k < g.lines.size(); ++k) TLV::LINEFILES.extra[k] = FIXEDTEXT::fit(g.lines[k], 32);
            const int32_t magnitude = static_cast<int32_t>(g.lines.size()) + 1;
            const std::vector<double> x{g.x}, y{g.y};
            TLV::ISOBLKWT(xs_, ys_, at, {1, g.pen < 0 ? -magnitude : magnitude, g.value, g.colour, 3, 2, g.name}, x,
                          y, kSlots, status);
            ASSERT_EQ(status, 0);
        }
        TLV::LINEFILES.extraCount = 0;
    }

    DISPLAY::LabelPlacement call(double xmin, double ymin, double xmax, double ymax, const std::string& list = "") {
        DISPLAY::LabelPlacement c;
        c.xs = xs_;
        c.ys = ys_;
        c.labelX = lx_;
        c.labelY = ly_;
        c.labelCapacity = kSlots;
        c.listName = FIXEDTEXT::fit(list, 256);
        c.xmin = xmin, c.ymin = ymin, c.xmax = xmax, c.ymax = ymax;
        c.pitch = kPitch;
        c.charWidth = kWidth;
        c.x = px_;
        c.y = py_;
        c.maxPoints = 1000;
        return c;
    }

    // The label block read back by the block reader.
    std::vector<Element> labelBlock(int32_t slots) {
        std::vector<Element> out;
        if (slots <= 0) return out;
        int32_t at = 0, status = 0;
        for (;;) {
            TLV::BlockElement e;
            e.text.assign(32, ' ');
            TLV::ISOBLKRD(std::span<const double>(lx_.data(), lx_.size()), std::span<const double>(ly_.data(), ly_.size()),
                          at, e, px_, py_, 1000, status);
            EXPECT_EQ(status, 0);
            if (e.np < 1) break;
            out.push_back({e.np, e.pen, e.colour, e.type, e.kind, FIXEDTEXT::trimRight(e.text),
                           std::vector<double>(px_.begin(), px_.begin() + e.np),
                           std::vector<double>(py_.begin(), py_.begin() + e.np)});
        }
        return out;
    }

    // Groups the elements into labels: a label starts with the line that
    // leaves its gauge (after a background, when it has one).
    static std::vector<Drawn> labels(const std::vector<Element>& elements, const std::vector<Gauge>& gauges) {
        std::vector<Drawn> out;
        bool pendingBackground = false;
        for (const Element& e : elements) {
            if (e.kind == 1) {
                pendingBackground = true;
                continue;
            }
            if (e.kind == 0) {
                const bool fromGauge = std::any_of(gauges.begin(), gauges.end(), [&](const Gauge& g) {
                    return std::fabs(g.x - e.x[0]) < 1e-6 && std::fabs(g.y - e.y[0]) < 1e-6;
                });
                if (fromGauge) {
                    Drawn d;
                    d.ox = e.x;
                    d.oy = e.y;
                    d.background = pendingBackground;
                    pendingBackground = false;
                    out.push_back(d);
                } else if (!out.empty()) {
                    out.back().separator = true;
                }
                continue;
            }
            if (e.kind == 3 && !out.empty()) out.back().texts.push_back(e);
        }
        // Boxes: outlines give their corners; a single line stands in the
        // middle of a box of 1.125 line pitches.
        for (Drawn& d : out) {
            if (d.texts.empty()) continue;
            d.left = d.texts[0].x[0];
            d.right = d.texts[0].x[1];
            if (d.ox.size() > 2) {
                d.bottom = *std::min_element(d.oy.begin() + 2, d.oy.begin() + 6);
                d.top = *std::max_element(d.oy.begin() + 2, d.oy.begin() + 6);
            } else {
                d.bottom = d.texts[0].y[0] - 1.125 * kPitch / 2;
                d.top = d.texts[0].y[0] + 1.125 * kPitch / 2;
            }
        }
        return out;
    }

    std::vector<double> xs_, ys_, lx_, ly_, px_, py_;
    fs::path dir_;
};

bool meet(double l1, double b1, double r1, double t1, double l2, double b2, double r2, double t2) {
    return l1 <= r2 && l2 <= r1 && b1 <= t2 && b2 <= t1;
}

// Whether the segment passes through the open box (Liang-Barsky).
bool throughBox(double x0, double y0, double x1, double y1, double l, double b, double r, double t) {
    double t0 = 0.0, t1v = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - l, r - x0, y0 - b, t - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] <= 0.0) return false;
            continue;
        }
        const double ratio = q[k] / p[k];
        if (p[k] < 0.0) t0 = std::max(t0, ratio);
        else t1v = std::min(t1v, ratio);
        if (t0 >= t1v) return false;
    }
    return true;
}

std::vector<Gauge> cloud(size_t n, uint32_t seed, double width, double height) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ux(5.0, width - 5.0), uy(5.0, height - 5.0);
    std::vector<Gauge> gauges;
    for (size_t k = 0; k < n; ++k) {
        Gauge g;
        g.x = ux(random);
        g.y = uy(random);
        g.name = "P" + std::to_string(k + 1);
        if (k % 2 == 0) g.value = static_cast<float>(k) * 0.5f + 10.25f;
        gauges.push_back(g);
    }
    return gauges;
}

TEST_F(GaugeLabels, RandomCloudsGetLabelsThatMeetNothing) {
    const double width = 2000.0, height = 1500.0;
    const double d = std::sqrt(double(kWidth) * kWidth + double(kPitch) * kPitch), q = d / 2;
    const int32_t depth = AREA::state().depth;
    for (const uint32_t seed : {11u, 12u, 13u}) {
        for (const size_t n : {30u, 400u}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " gauges");
            const std::vector<Gauge> gauges = cloud(n, seed, width, height);
            write(gauges);
            DISPLAY::LabelPlacement c = call(0.0, 0.0, width, height);
            int32_t status = 0;
            GEOISOL::ISOBLNPU(c, status);
            ASSERT_EQ(status, 0);
            const std::vector<Drawn> drawn = labels(labelBlock(c.slots), gauges);
            if (n == 30) {
                EXPECT_EQ(drawn.size(), n) << "a sparse cloud has room for every label";
            }
            EXPECT_GT(drawn.size(), n / 4);
            for (size_t i = 0; i < drawn.size(); ++i) {
                const Drawn& a = drawn[i];
                ASSERT_FALSE(a.texts.empty());
                EXPECT_GT(a.left, 0.0);
                EXPECT_LT(a.right, width);
                EXPECT_GT(a.bottom, 0.0);
                EXPECT_LT(a.top, height);
                for (const Gauge& g : gauges)
                    EXPECT_FALSE(meet(a.left, a.bottom, a.right, a.top, g.x - q, g.y - q, g.x + q, g.y + q))
                        << "label " << a.texts[0].text << " over the symbol of " << g.name;
                const double gx = a.ox[0], gy = a.oy[0], ax = a.ox[1], ay = a.oy[1];
                for (const Gauge& g : gauges) {
                    const double dx = g.x - gx, dy = g.y - gy;
                    if (dx * dx + dy * dy <= 4 * q * q) continue;  // too close to be told apart
                    EXPECT_FALSE(throughBox(gx, gy, ax, ay, g.x - q, g.y - q, g.x + q, g.y + q))
                        << "the leader of " << a.texts[0].text << " through the symbol of " << g.name;
                }
                for (size_t j = 0; j < drawn.size(); ++j) {
                    if (j == i) continue;
                    const Drawn& b = drawn[j];
                    EXPECT_FALSE(meet(a.left, a.bottom, a.right, a.top, b.left, b.bottom, b.right, b.top))
                        << a.texts[0].text << " and " << b.texts[0].text;
                    EXPECT_FALSE(throughBox(b.ox[0], b.oy[0], b.ox[1], b.oy[1], a.left, a.bottom, a.right, a.top))
                        << "the leader of " << b.texts[0].text << " through " << a.texts[0].text;
                }
            }
            EXPECT_EQ(AREA::state().depth, depth) << "the scratch block is closed";
        }
    }
}

// A well's label box amid the start and marker symbols of path lines, as
// the example's well field shows them on the screen: 24 one-line labels of
// a ring of markers 14 units around the well (their symbols one closed
// fence, apart from the well), written before the well as the map's
// layers put them. The well's box of three lines is placed, outside the
// ring, meeting no symbol and no other label; the markers' labels find
// places around it.
TEST_F(GaugeLabels, AWellsBoxAmidPathLineMarkersKeepsItsPlace) {
    const double d = std::sqrt(double(kWidth) * kWidth + double(kPitch) * kPitch), q = d / 2;
    const double pi = std::acos(-1.0);
    std::vector<Gauge> gauges;
    for (int k = 0; k < 24; ++k) {
        const double a = 2.0 * pi * k / 24.0;
        gauges.push_back({1000.0 + 14.0 * std::cos(a), 700.0 + 14.0 * std::sin(a), " 31d", -1e38f, {}, 3, 1});
    }
    gauges.push_back({1000.0, 700.0, "Well 1", 97.07f, {"-900"}, 4, 1});
    write(gauges);
    DISPLAY::LabelPlacement c = call(0.0, 0.0, 2000.0, 1500.0);
    int32_t status = 0;
    GEOISOL::ISOBLNPU(c, status);
    ASSERT_EQ(status, 0);
    const std::vector<Drawn> drawn = labels(labelBlock(c.slots), gauges);
    const Drawn* well = nullptr;
    for (const Drawn& a : drawn)
        if (!a.texts.empty() && a.texts[0].text == "Well 1") well = &a;
    ASSERT_NE(well, nullptr) << "the well's label is drawn";
    ASSERT_EQ(well->texts.size(), 3u);
    EXPECT_EQ(well->texts[1].text, "97.07");
    EXPECT_EQ(well->texts[2].text, "-900");
    EXPECT_TRUE(well->separator);
    for (const Gauge& g : gauges)
        EXPECT_FALSE(meet(well->left, well->bottom, well->right, well->top, g.x - q, g.y - q, g.x + q, g.y + q))
            << "the well's box over a marker's symbol at " << g.x << ", " << g.y;
    size_t markers = 0;
    for (const Drawn& b : drawn) {
        if (&b == well) continue;
        ++markers;
        EXPECT_FALSE(meet(well->left, well->bottom, well->right, well->top, b.left, b.bottom, b.right, b.top));
        EXPECT_FALSE(throughBox(b.ox[0], b.oy[0], b.ox[1], b.oy[1], well->left, well->bottom, well->right, well->top));
    }
    EXPECT_GT(markers, 0u);
}

// The three forms of a label, at hand-computed places: a lone gauge gets
// its label straight above it at the first ring (d = the diagonal of a
// character cell), the box (characters + 1) widths by (lines + 0.125)
// pitches, hanging centred from the anchor.
TEST_F(GaugeLabels, TheFormsOfALabelStandWhereTheRulesPutThem) {
    const double d = std::sqrt(double(kWidth) * kWidth + double(kPitch) * kPitch);
    struct Case {
        const char* what;
        Gauge gauge;
        size_t outlinePoints;
        std::vector<std::string> texts;
        int32_t lines;
        int32_t chars;
        bool separator;
    };
    Gauge nameOnly{500, 400, "W12", -1e38f, {}, 5, 1};
    Gauge named{500, 400, "Brunnen", 12.5f, {}, 5, 1};
    Gauge multi{500, 400, "B7", 12.5f, {"line one", "\"abcde"}, 5, -1};
    Gauge blankName{500, 400, "", 3.0f, {"second"}, 5, 1};
    const std::vector<Case> cases = {
        {"a name only: a leader, the name in the middle", nameOnly, 2, {"W12"}, 1, 3, false},
        {"name and value: two lines in an outline", named, 7, {"Brunnen", "12.5"}, 2, 7, false},
        {"label lines: multi-line with a separator", multi, 7, {"B7", "12.5", "line one", "\"abcde"}, 4, 8, true},
        {"label lines without a name: no first line, no separator", blankName, 7, {"3", "second"}, 2, 6, false},
    };
    TLV::DRAW.textBackground = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write({k.gauge});
        DISPLAY::LabelPlacement c = call(0.0, 0.0, 1000.0, 800.0);
        int32_t status = 0;
        GEOISOL::ISOBLNPU(c, status);
        ASSERT_EQ(status, 0);
        const std::vector<Drawn> drawn = labels(labelBlock(c.slots), {k.gauge});
        ASSERT_EQ(drawn.size(), 1u);
        const Drawn& a = drawn[0];
        const double w = (k.chars + 1) * double(kWidth), h = (k.lines + 0.125) * double(kPitch);
        const double ax = k.gauge.x, ay = k.gauge.y + d;
        ASSERT_EQ(a.ox.size(), k.outlinePoints);
        EXPECT_NEAR(a.ox[1], ax, 1e-4);
        EXPECT_NEAR(a.oy[1], ay, 1e-4);
        const double L = ax - w / 2, R = ax + w / 2, B = ay, T = ay + h;
        EXPECT_NEAR(a.texts[0].x[0], L, 1e-3);
        EXPECT_NEAR(a.texts[0].x[1], R, 1e-3);
        EXPECT_EQ(a.background, k.gauge.pen < 0);
        EXPECT_EQ(a.separator, k.separator);
        std::vector<std::string> texts;
        for (const Element& t : a.texts) texts.push_back(t.text);
        EXPECT_EQ(texts, k.texts);
        const double p = kPitch;
        if (k.outlinePoints == 2) {
            EXPECT_NEAR(a.texts[0].y[0], (T + B) / 2, 1e-3);
        } else {
            // The outline of a label above its gauge: G, A, (L, B), (L, T),
            // (R, T), (R, B), A.
            const std::vector<double> ex{k.gauge.x, ax, L, L, R, R, ax}, ey{k.gauge.y, ay, B, T, T, B, ay};
            for (size_t m = 0; m < 7; ++m) {
                EXPECT_NEAR(a.ox[m], ex[m], 1e-3) << m;
                EXPECT_NEAR(a.oy[m], ey[m], 1e-3) << m;
            }
            if (k.lines == 2 && !k.separator && !FIXEDTEXT::isBlank(k.gauge.name)) {
                EXPECT_NEAR(a.texts[0].y[0], 0.7 * T + 0.3 * B, 1e-3);
                EXPECT_NEAR(a.texts[1].y[0], 0.3 * T + 0.7 * B, 1e-3);
            } else {
                size_t first = 0;
                if (!FIXEDTEXT::isBlank(k.gauge.name)) {
                    EXPECT_NEAR(a.texts[0].y[0], T - 13.0 / 24.0 * p, 1e-3);
                    EXPECT_EQ(a.texts[0].colour, k.gauge.colour);
                    first = 1;
                }
                for (size_t m = first; m < a.texts.size(); ++m)
                    EXPECT_NEAR(a.texts[m].y[0], T - 19.0 / 12.0 * p - double(m - first) * p, 1e-3) << m;
            }
        }
    }
    TLV::DRAW.textBackground = false;
}

// Beside an exported map the labels without room become numbers, after the
// question: "yes" draws the numbers and lists them with the gauges'
// coordinates (drawing origin added), names and values; "no" lists every
// numbered gauge without a number and draws nothing for it. A map whose
// labels all found room leaves no list behind and hands back a blank name.
TEST_F(GaugeLabels, NumberLabelsAreListedBesideAnExportedMap) {
    // A dense row of long names: most labels find no room.
    std::vector<Gauge> gauges;
    for (int k = 0; k < 60; ++k) {
        Gauge g;
        g.x = 100.0 + 9.0 * k;
        g.y = 300.0 + (k % 3) * 9.0;
        g.name = "Observation" + std::to_string(k + 1);
        g.value = 40.0f + static_cast<float>(k);
        gauges.push_back(g);
    }
    TLV::DRAW.device = TLV::kDeviceEps;
    TLV::BLOCK.originX = 4500000.0;
    TLV::BLOCK.originY = 5600000.0;
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "numbers shown" : "numbers dropped");
        static bool answer = false;
        static int32_t asked = 0;
        answer = yes;
        asked = 0;
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            ++asked;
            EXPECT_EQ(mode, 2);
            EXPECT_NE(std::string(text).find("pof-list-number"), std::string::npos);
            return answer;
        };
        write(gauges);
        const fs::path list = dir_ / "map.pof";
        DISPLAY::LabelPlacement c = call(0.0, 0.0, 800.0, 600.0, list.string());
        int32_t status = 0;
        GEOISOL::ISOBLNPU(c, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(fs::exists(list));
        EXPECT_EQ(FIXEDTEXT::trimRight(c.listName), list.string());
        std::ifstream in(list);
        std::string line;
        int32_t numbered = 0, unnumbered = 0, lastNumber = 0;
        while (std::getline(in, line)) {
            ASSERT_GE(line.size(), 24u) << line;
            const std::string number = FIXEDTEXT::trimRight(line.substr(0, 4));
            const long x = std::stol(line.substr(4, 9)), y = std::stol(line.substr(13, 9));
            const std::string name = FIXEDTEXT::trimRight(line.substr(24, 16));
            const auto g = std::find_if(gauges.begin(), gauges.end(), [&](const Gauge& gg) { return gg.name.substr(0, 16) == name; });
            ASSERT_NE(g, gauges.end()) << line;
            EXPECT_EQ(x, std::lround(4500000.0 + g->x)) << line;
            EXPECT_EQ(y, std::lround(5600000.0 + g->y)) << line;
            if (number.empty() || number.find_first_not_of(' ') == std::string::npos) {
                ++unnumbered;
            } else {
                ++numbered;
                EXPECT_GT(std::stoi(number), lastNumber) << "numbers in gauge order";
                lastNumber = std::stoi(number);
            }
        }
        EXPECT_GT(numbered + unnumbered, 0);
        if (!yes) {
            EXPECT_EQ(numbered, 0);
        } else {
            EXPECT_GT(numbered, 0) << "the crowded row has number labels";
        }
        // The drawn numbers: single texts of digits only when shown.
        const std::vector<Drawn> drawn = labels(labelBlock(c.slots), gauges);
        int32_t digits = 0;
        for (const Drawn& dl : drawn)
            if (dl.texts.size() == 1 && dl.texts[0].text.find_first_not_of("0123456789") == std::string::npos) ++digits;
        EXPECT_EQ(digits, yes ? numbered : 0);
    }
    // All placed: no list, a blank name back.
    write({{200, 200, "A1", -1e38f, {}, 3, 1}});
    const fs::path list = dir_ / "sparse.pof";
    std::ofstream(list) << "old\n";
    DISPLAY::LabelPlacement c = call(0.0, 0.0, 800.0, 600.0, list.string());
    int32_t status = 0;
    GEOISOL::ISOBLNPU(c, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(FIXEDTEXT::isBlank(c.listName));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().extension(), ".pof") << "no temporary file left: " << entry.path();
}

// No gauge in the window: an empty label block, no slots, an old list
// removed and its name handed back; a work area too small: GRAPHIK 10 and
// the scratch block closed again.
TEST_F(GaugeLabels, EmptyWindowAndShortWorkArea) {
    write({{2000, 2000, "far", -1e38f, {}, 3, 1}});
    const fs::path list = dir_ / "none.pof";
    std::ofstream(list) << "old\n";
    lx_[0] = 99.0;
    DISPLAY::LabelPlacement c = call(0.0, 0.0, 800.0, 600.0, list.string());
    int32_t status = 0;
    GEOISOL::ISOBLNPU(c, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(c.slots, 0);
    EXPECT_EQ(lx_[0], 0.0);
    EXPECT_FALSE(fs::exists(list));
    EXPECT_EQ(FIXEDTEXT::trimRight(c.listName), list.string());

    write(cloud(10, 3, 800, 600));
    AREABOPN("hog", status);
    ASSERT_EQ(status, 0);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    ASSERT_NE(IAREA(freeWords - 1000), 0);
    const int32_t depth = AREA::state().depth;
    DISPLAY::LabelPlacement d = call(0.0, 0.0, 800.0, 600.0);
    GEOISOL::ISOBLNPU(d, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(d.slots, 0);
    EXPECT_EQ(AREA::state().depth, depth) << "the scratch block is closed after the failure";
    const std::vector<std::string> names = traceback();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "isoblnpu");
    std::string shown = console_.output();
    for (const std::string& l : lastBox()) shown += l + "\n";
    EXPECT_NE(shown.find("Insufficient memory"), std::string::npos) << shown;
    AREABCLS("hog", status);
}

// The label list and the label block of a series of maps: the question is
// asked at the first map only while the series map counter runs.
TEST_F(GaugeLabels, TheQuestionIsAskedOncePerSeries) {
    std::vector<Gauge> gauges;
    for (int k = 0; k < 40; ++k) gauges.push_back({100.0 + 8.0 * k, 300.0, "Gauge" + std::to_string(k), 1.0f, {}, 3, 1});
    TLV::DRAW.device = TLV::kDeviceEps;
    static int32_t asked = 0;
    asked = 0;
    TLV::dialogHooks().affirm = [](std::string_view, int32_t) {
        ++asked;
        return true;
    };
    for (int32_t map = 0; map < 3; ++map) {
        TLV::SAVES.seriesMaps = map;
        write(gauges);
        DISPLAY::LabelPlacement c = call(0.0, 0.0, 800.0, 600.0, (dir_ / ("m" + std::to_string(map) + ".pof")).string());
        int32_t status = 0;
        GEOISOL::ISOBLNPU(c, status);
        ASSERT_EQ(status, 0);
    }
    EXPECT_EQ(asked, 1);
    TLV::SAVES.seriesMaps = 0;
}

// Outside a series every export of a map that makes number labels (EPS,
// DXF, DGN of it, one after the other) asks about the label numbers again;
// a drawing on the screen asks nothing. Inside a Tlvisol series the
// question set at the series' start comes once, whatever the counter of
// its maps says.
TEST_F(GaugeLabels, EveryExportOfAMapAsksOutsideASeriesAndASeriesOnce) {
    std::vector<Gauge> gauges;
    for (int k = 0; k < 40; ++k) gauges.push_back({100.0 + 8.0 * k, 300.0, "Gauge" + std::to_string(k), 1.0f, {}, 3, 1});
    static int32_t asked = 0;
    asked = 0;
    TLV::dialogHooks().affirm = [](std::string_view, int32_t) {
        ++asked;
        return true;
    };
    auto place = [&](int32_t device, const std::string& list) {
        TLV::DRAW.device = device;
        write(gauges);
        DISPLAY::LabelPlacement c = call(0.0, 0.0, 800.0, 600.0, list.empty() ? std::string() : (dir_ / list).string());
        int32_t status = 0;
        GEOISOL::ISOBLNPU(c, status);
        ASSERT_EQ(status, 0);
    };
    place(TLV::kDeviceScreen, "");
    EXPECT_EQ(asked, 0) << "the screen asks nothing";
    place(TLV::kDeviceEps, "map.pof");
    place(TLV::kDeviceDxf, "map_dxf.pof");
    place(TLV::kDeviceDgn, "map_dgn.pof");
    EXPECT_EQ(asked, 3) << "each of the three exports of the map asks";
    // A series: the question set at its start, then several placements of
    // its first map (the counter still 0) and of later ones.
    asked = 0;
    GEOISOL::ISOLINE_STATE.seriesRunning = true;
    GEOISOL::GAUGELABELS.askAgain = true;
    for (int32_t map = 0; map < 2; ++map) {
        TLV::SAVES.seriesMaps = map;
        place(TLV::kDeviceEps, "s" + std::to_string(map) + ".pof");
        place(TLV::kDeviceDxf, "s" + std::to_string(map) + "_dxf.pof");
    }
    GEOISOL::ISOLINE_STATE.seriesRunning = false;
    TLV::SAVES.seriesMaps = 0;
    EXPECT_EQ(asked, 1) << "one question for the series";
}

// A time graph (its plot-kind flag set): the gauges are time and value,
// turned into drawing coordinates by the graph's axes (drawing = value x
// factor + offset) for the search, and every element written is turned
// back, so that the leader starts at the gauge's own time and value; a
// gauge in the second value axis' layer (ESC "z") is scaled with that
// axis, and one in a layer ESC "r" gets no label.
TEST_F(GaugeLabels, ATimeGraphsLabelsAreWrittenInItsOwnValues) {
    TLV::PLOT.plotKind[3] = 1;
    COMPOSE::PAGE.xAxis = {0.001, 100.0};
    COMPOSE::PAGE.yAxis = {10.0, -900.0};
    COMPOSE::PAGE.zAxis = {2.0, 50.0};
    // Time 100000 s, value 120 on the first axis: drawing (200, 300).
    std::vector<double> one(1, 0.0);
    int32_t at = 0, status = 0;
    auto gaugeIn = [&](char axis, double t, double v, const std::string& name) {
        std::string layer(32, ' ');
        layer[0] = '\x1b';
        layer[1] = axis;
        TLV::ISOBLKWT(xs_, ys_, at, {0, 0, 0.0f, 0, 0, -1, layer}, one, one, kSlots, status);
        const std::vector<double> x{t}, y{v};
        TLV::ISOBLKWT(xs_, ys_, at, {1, 1, -1e38f, 4, 3, 2, name}, x, y, kSlots, status);
    };
    gaugeIn('y', 100000.0, 120.0, "first");
    gaugeIn('z', 500000.0, 100.0, "second");  // drawing (600, 250)
    gaugeIn('r', 300000.0, 115.0, "hidden");  // drawing (400, 250)
    ASSERT_EQ(status, 0);
    DISPLAY::LabelPlacement c = call(0.0, 0.0, 1000.0, 800.0);
    GEOISOL::ISOBLNPU(c, status);
    ASSERT_EQ(status, 0);
    const std::vector<Element> elements = labelBlock(c.slots);
    std::vector<std::string> texts;
    std::vector<std::pair<double, double>> starts;
    for (const Element& e : elements) {
        if (e.kind == 3) texts.push_back(e.text);
        if (e.kind == 0 && e.np == 2 && e.pen == 1 && e.type == 1) starts.emplace_back(e.x[0], e.y[0]);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0].first, 100000.0, 1e-6);
    EXPECT_NEAR(starts[0].second, 120.0, 1e-9);
    EXPECT_NEAR(starts[1].first, 500000.0, 1e-6);
    EXPECT_NEAR(starts[1].second, 100.0, 1e-9);
    // Both labels stand above their gauges at the first ring (d in drawing
    // units): the anchors turned back through each gauge's own axis (the
    // second one's by the second axis: 100 + d / 2, not 100 + d / 10).
    const double d = std::sqrt(double(kWidth) * kWidth + double(kPitch) * kPitch);
    for (const Element& e : elements) {
        if (e.kind == 0 && e.np == 2 && std::fabs(e.x[0] - 100000.0) < 1e-6) {
            EXPECT_NEAR(e.y[1], (300.0 + static_cast<double>(static_cast<float>(d)) + 900.0) / 10.0, 1e-4);
        }
        if (e.kind == 0 && e.np == 2 && std::fabs(e.x[0] - 500000.0) < 1e-6) {
            EXPECT_NEAR(e.y[1], (250.0 + static_cast<double>(static_cast<float>(d)) - 50.0) / 2.0, 1e-4);
        }
    }
    TLV::PLOT.plotKind[3] = 0;
}

}  // namespace
