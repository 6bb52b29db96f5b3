// The axis-limits dialogs driven headless: proposals from the caller's
// ranges and from the hydrograph window store, the step rules (misfit,
// more than 100 steps), calendar axes, the alignment of two value axes,
// Cancel, the section and plan members, and the fields read back with a
// decimal comma, blank or two tokens.
#include <gtest/gtest.h>

#include "toolbox/dialog/getlimits.h"
#include "toolbox/graphics/grastate.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_gangwindow.h"

namespace {

using namespace OPTDLG;
using TLV::GANGCRD;
using TLV::resetHydrographWindow;

class Limits : public OptionDialogFixture {};

TEST_F(Limits, TimeGraphProposesTheRoundedRangeThenTheStore) {
    float t0 = 0, t1 = 100, lo = 0.3f, hi = 9.6f, step = 0;
    ok();
    GETLIMGH(0.0, t0, t1, lo, hi, step, "d   ", "Head [m]");
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.templateId, 126);
    EXPECT_EQ(d.text(1154), "0");
    EXPECT_EQ(d.text(1155), "100");
    EXPECT_FALSE(d.find(1160)->enabled);
    EXPECT_EQ(d.text(1157), "0");
    EXPECT_EQ(d.text(1158), "10");
    EXPECT_EQ(d.text(1159), "1");
    EXPECT_EQ(d.text(1153), "0 : 100 d");
    EXPECT_EQ(d.text(1156), "0.3 : 9.6 Head m");  // markup characters dropped
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 10.0f);
    EXPECT_FLOAT_EQ(step, 1.0f);
    std::array<float, 8> store{};
    GANGCRD(store);
    EXPECT_EQ(store, (std::array<float, 8>{0, 100, 0, 10, 1, 0, 0, 0}));
    // A second call proposes the accepted limits, not the new range.
    float a = 0, b = 50, c = 100, e = 400, s = 0;
    ok();
    GETLIMGH(0.0, a, b, c, e, s, "d   ", "Head");
    EXPECT_EQ(lastShown().text(1158), "10");
    EXPECT_FLOAT_EQ(e, 10.0f);
    EXPECT_FLOAT_EQ(b, 50.0f);
    // Cancel: zeros, the store kept.
    cancel();
    GETLIMGH(0.0, a, b, c, e, s, "d   ", "Head");
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(s, 0.0f);
    GANGCRD(store);
    EXPECT_EQ(store[1], 50.0f);
    EXPECT_EQ(store[3], 10.0f);
    // The second value axis of the store.
    float q0 = 0, q1 = 10, qlo = -5, qhi = 5, qs = 0;
    ok();
    GETLIMGQ(0.0, q0, q1, qlo, qhi, qs, "s   ", "Q");
    GANGCRD(store);
    EXPECT_EQ(store[5], -5.0f);
    EXPECT_EQ(store[6], 5.0f);
    EXPECT_EQ(store[3], 10.0f);  // the first value axis as it was read
}

TEST_F(Limits, StepRules) {
    struct Case {
        std::string lo, hi, step;
        bool accepted;
        float rlo, rhi, rstep;  // the variables after the first OK
    };
    const std::vector<Case> cases = {
        {"0", "10", "3", false, 0, 10, 1},     // misfit 1 > 0.05: rounded
        {"0", "10", "2.5", true, 0, 10, 2.5},
        {"0", "10", "0.05", false, 0, 10, 1},  // 200 steps
        {"0", "101", "1", false, 0, 110, 10},  // 101 steps
        {"0", "100", "1", true, 0, 100, 1},
        {"0", "10", "0", false, 0, 10, 1},
        {"12,5", "15", "0,5", true, 12.5, 15, 0.5},
        {"12 15", "20", "1", true, 12, 20, 1},
        {"", "20", "2", true, 0, 20, 2},
        {"x", "20", "2", false, 0, 10, 0},     // the minimum unreadable: unchanged
        {"5", "5", "1", false, 0, 10, 1},      // max not above min: the proposal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo + " " + c.hi + " " + c.step);
        resetHydrographWindow();
        window().shownDialogs.clear();
        float t0 = 0, t1 = 10, lo = 0, hi = 10, step = 0;
        type(1157, c.lo);
        type(1158, c.hi);
        type(1159, c.step);
        ok();
        float seenLo = -1, seenHi = -1, seenStep = -1;
        look([&] {});
        if (!c.accepted) {
            look([&] {
                // The captions show the variables; the fields the proposal.
                EXPECT_EQ(window().openNow->text(1157), "0");
                seenLo = lo;
                seenHi = hi;
                seenStep = step;
            });
            ok();
        }
        GETLIMGH(0.0, t0, t1, lo, hi, step, "d", "h");
        EXPECT_EQ(window().shownDialogs.size(), c.accepted ? 1u : 2u);
        if (c.accepted) {
            EXPECT_FLOAT_EQ(lo, c.rlo);
            EXPECT_FLOAT_EQ(hi, c.rhi);
            EXPECT_FLOAT_EQ(step, c.rstep);
        } else {
            EXPECT_FLOAT_EQ(seenLo, c.rlo);
            EXPECT_FLOAT_EQ(seenHi, c.rhi);
            EXPECT_FLOAT_EQ(seenStep, c.rstep);
            // The second OK took the proposal.
            EXPECT_FLOAT_EQ(lo, 0.0f);
            EXPECT_FLOAT_EQ(hi, 10.0f);
        }
    }
}

TEST_F(Limits, CalendarAxes) {
    std::string date = "01.01.2000";
    double origin = 0.0;
    TLV::GEODAD(date, origin, 1);
    ASSERT_GT(origin, 0.0);
    float t0 = 0, t1 = 86400.0f * 10, lo = 0, hi = 10, step = 0;
    type(1154, "31.02.2000");
    ok();
    look([&] { EXPECT_EQ(window().openNow->text(1154), "01.01.2000"); });
    type(1154, "01.03.2000");
    type(1155, "01.03.2001");
    ok();
    GETLIMGH(origin, t0, t1, lo, hi, step, "k   ", "h");
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].text(1155), "11.01.2000");
    EXPECT_EQ(window().shownDialogs[0].text(1153), "01.01.2000 : 11.01.2000");
    EXPECT_FLOAT_EQ(t0, 60.0f * 86400.0f);  // 31 + 29 days into 2000
    EXPECT_FLOAT_EQ(t1, 425.0f * 86400.0f);
    // An end not after the start is refused.
    window().shownDialogs.clear();
    type(1154, "01.03.2001");
    type(1155, "01.03.2000");
    ok();
    ok();
    GETLIMGH(origin, t0, t1, lo, hi, step, "k   ", "h");
    EXPECT_EQ(window().shownDialogs.size(), 2u);
}

TEST_F(Limits, TwoValueAxesAreAlignedAndShownOnceMore) {
    float t0 = 0, t1 = 10, a0 = 0, a1 = 10, as = 0, b0 = 0, b1 = 30, bs = 0;
    // First axis 5 steps of 2, second 3 steps of 2: it gains a step at its
    // maximum and one at its minimum. The proposal for the second axis was
    // -10 to 40: the new limits differ and are shown once more.
    type(1146, "0");
    type(1147, "10");
    type(1148, "2");
    type(1150, "0");
    type(1151, "6");
    type(1152, "2");
    ok();
    look([&] {
        const auto& d = *window().openNow;
        EXPECT_EQ(d.text(1150), "-2");
        EXPECT_EQ(d.text(1151), "8");
    });
    ok();
    GETLIMIG(0.0, t0, t1, a0, a1, as, b0, b1, bs, "h", "Y1", "Y2");
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].templateId, 125);
    EXPECT_FLOAT_EQ(b0, -2.0f);
    EXPECT_FLOAT_EQ(b1, 8.0f);
    EXPECT_FLOAT_EQ(bs, 2.0f);
    EXPECT_FLOAT_EQ(a1, 10.0f);
    // Small values are shown with six decimals.
    resetHydrographWindow();
    window().shownDialogs.clear();
    float c0 = 0.1f, c1 = 0.5f, cs = 0;
    ok();
    GETLIMIG(0.0, t0, t1, c0, c1, cs, b0, b1, bs, "h", "Y1", "Y2");
    const std::string small = window().shownDialogs[0].text(1147);
    EXPECT_EQ(small.size(), 9u);
    EXPECT_EQ(small.substr(0, 3), " 0.") << small;
    // Cancel: the time axis and the first value axis 0, the second kept.
    cancel();
    GETLIMIG(0.0, t0, t1, a0, a1, as, b0, b1, bs, "h", "Y1", "Y2");
    EXPECT_EQ(t1, 0.0f);
    EXPECT_EQ(a1, 0.0f);
    EXPECT_EQ(as, 0.0f);
    EXPECT_NE(b1, 0.0f);
}

TEST_F(Limits, Diagrams) {
    // A D step that fits the D range but not the Y range is accepted.
    float d0 = 0, d1 = 7, ds = 0, y0 = 0, y1 = 10, ys = 0, z0 = 0, z1 = 10, zs = 0;
    type(1143, "0");
    type(1144, "7");
    type(1171, "0.5");
    ok();
    GETLIMID(d0, d1, ds, y0, y1, ys, z0, z1, zs, "D [x]", "Y", "Z");
    EXPECT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(window().shownDialogs[0].text(1142), "0 : 7 D [x]");  // the D title whole
    EXPECT_FLOAT_EQ(ds, 0.5f);
    EXPECT_FLOAT_EQ(d1, 7.0f);
    std::array<float, 8> store{};
    GANGCRD(store);
    EXPECT_EQ(store[1], 7.0f);
    // Cancel of the two-axis diagram: all six 0; of the three-axis one:
    // all but the D step.
    cancel();
    GETLIMIDE(d0, d1, ds, y0, y1, ys, "D", "Y");
    EXPECT_EQ(ds, 0.0f);
    EXPECT_EQ(ys, 0.0f);
    d0 = 0, d1 = 7, ds = 0.5f, y1 = 10, z1 = 10;
    cancel();
    GETLIMID(d0, d1, ds, y0, y1, ys, z0, z1, zs, "D", "Y", "Z");
    EXPECT_EQ(ds, 0.5f);
    EXPECT_EQ(d1, 0.0f);
    EXPECT_EQ(z1, 0.0f);
    // A template that cannot be created changes nothing.
    d1 = 3;
    TLV::refuseDialogs(true);
    GETLIMIDE(d0, d1, ds, y0, y1, ys, "D", "Y");
    TLV::refuseDialogs(false);
    EXPECT_EQ(d1, 3.0f);
}

TEST_F(Limits, Section) {
    INSTALL.language = 1;
    double s0 = 0.4, s1 = 999.2, h0 = -20.0, h1 = 60.0;
    float n = 0;
    ok();
    GETLIMIC(s0, s1, h0, h1, 2.0f, n);
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.templateId, 224);
    EXPECT_EQ(d.text(1135), "smin:       1, smax:    1000");
    EXPECT_EQ(d.text(1138), "hmin:     -10, hmax:      30");
    EXPECT_EQ(d.text(1139), "-10");
    EXPECT_EQ(d.text(1141), "1");
    EXPECT_FLOAT_EQ(n, 1.0f);
    EXPECT_EQ(h0, -10.0);  // returned as entered
    EXPECT_EQ(s1, 1000.0);
    // 1000 is accepted, 1001 refused.
    window().shownDialogs.clear();
    type(1141, "1001");
    ok();
    type(1141, "1000");
    ok();
    GETLIMIC(s0, s1, h0, h1, 1.0f, n);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_FLOAT_EQ(n, 1000.0f);
    // On the ArcView text device the exaggeration cannot be edited; a zero
    // height factor does not divide by zero.
    TLV::DRAW.device = TLV::kDeviceArcView;
    window().shownDialogs.clear();
    ok();
    GETLIMIC(s0, s1, h0, h1, 0.0f, n);
    EXPECT_FALSE(window().shownDialogs[0].find(1141)->enabled);
    cancel();
    GETLIMIC(s0, s1, h0, h1, 1.0f, n);
    EXPECT_EQ(s1, 0.0);
    EXPECT_EQ(n, 0.0f);
}

TEST_F(Limits, PlanRemembersItsWindow) {
    INSTALL.language = 2;
    double x0 = 1000, x1 = 5000, y0 = 2000, y1 = 8000;
    type(1109, "1000");  // equal to the minimum: refused
    ok();
    type(1108, "1500");
    type(1109, "4000.5");
    ok();
    GETLIMIT(900, 5100, 1900, 8100, x0, x1, y0, y1);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].templateId, 120);
    EXPECT_EQ(window().shownDialogs[0].text(1107), "xmin:     900, xmax:    5100");
    EXPECT_EQ(window().shownDialogs[1].text(1109), "5000");
    EXPECT_EQ(x0, 1500.0);
    EXPECT_EQ(x1, 4000.5);
    // Inside the next caller's window: proposed again.
    double a0 = 0, a1 = 10000, b0 = 0, b1 = 10000;
    ok();
    GETLIMIT(0, 1, 0, 1, a0, a1, b0, b1);
    EXPECT_EQ(a0, 1500.0);
    EXPECT_EQ(a1, 4001.0);  // the field showed the window rounded
    // Outside: the caller's window.
    double c0 = 0, c1 = 100, e0 = 0, e1 = 100;
    ok();
    GETLIMIT(0, 1, 0, 1, c0, c1, e0, e1);
    EXPECT_EQ(c1, 100.0);
    cancel();
    GETLIMIT(0, 1, 0, 1, c0, c1, e0, e1);
    EXPECT_EQ(c0, 0.0);
    EXPECT_EQ(c1, 0.0);
}

}  // namespace

namespace {

// The writers of layered line files and of diagrams ask their limits
// through the drawing interface's services, which the option dialogs fill.
TEST_F(Limits, TheWritersAskThroughTheDialogs) {
    INSTALL.language = 1;
    auto& s = TLV::graphicsServices();
    ASSERT_NE(s.planLimits, nullptr);
    const double box[4] = {1000.0, 5000.0, 2000.0, 8000.0};
    double window[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t status = -1;
    ok();
    s.planLimits(box, window, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 220);
    EXPECT_EQ(window[0], 1000.0);
    EXPECT_EQ(window[3], 8000.0);
    cancel();
    s.planLimits(box, window, status);
    EXPECT_EQ(status, 4);

    // A section stored at twofold exaggeration: the heights are shown and
    // returned as real heights, the exaggeration chosen comes back.
    const double section[4] = {0.0, 1000.0, -40.0, 120.0};
    type(1141, "5");
    ok();
    float chosen = 0.0f;
    s.sectionLimits(section, window, 2.0f, chosen, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 224);
    EXPECT_EQ(lastShown().text(1139), "-20");
    EXPECT_EQ(window[2], -20.0);
    EXPECT_EQ(window[3], 60.0);
    EXPECT_FLOAT_EQ(chosen, 5.0f);
    // Cancel keeps the exaggeration: never 0, which the writer divides by.
    cancel();
    s.sectionLimits(section, window, 2.0f, chosen, status);
    EXPECT_EQ(status, 4);
    EXPECT_FLOAT_EQ(chosen, 2.0f);

    // A diagram with one value axis; Cancel sets every limit to 0.
    std::array<float, 9> limits{0.0f, 10.0f, 0.0f, 0.0f, 5.0f, 0.0f, -1e38f, -1e38f, 0.0f};
    const std::array<std::string, 3> texts{std::string(32, ' '), "Head [m]", std::string(32, ' ')};
    double origin = 0.0;
    ok();
    s.diagramLimits(false, false, origin, limits, texts);
    EXPECT_GT(limits[5], 0.0f);
    EXPECT_LT(limits[3], limits[4]);
    cancel();
    s.diagramLimits(false, false, origin, limits, texts);
    for (float v : limits) EXPECT_EQ(v, 0.0f);
}

}  // namespace
