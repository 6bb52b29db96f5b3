// The plan limits and the object-size questions driven headless: the window
// proposed from the data's extent, Cancel as status 4, the section window
// passed through, the scale and object frame against hand computation, the
// remembered answers, the box with and without a label block, and a
// cancelled size that ends the questions.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/register/arrays.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotexport/isoplan.h"
#include "foundation/store/memory.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace PLOTEXPORT;

class PlanLimits : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        resetObjectQuestions();
    }
    // The answer of the next value dialog.
    void answer(const std::string& value) {
        type(1002, value);
        ok();
    }
};

TEST_F(PlanLimits, PlanWindowStartsFromTheExtentAndCancelIsStatusFour) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int32_t status = -1;
    ok();
    ISOPLAN(1000, 5000, 2000, 8000, x0, x1, y0, y1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 220);
    EXPECT_EQ(lastShown().text(1108), "1000");
    EXPECT_EQ(lastShown().text(1112), "8000");
    EXPECT_EQ(x0, 1000.0);
    EXPECT_EQ(x1, 5000.0);
    EXPECT_EQ(y0, 2000.0);
    EXPECT_EQ(y1, 8000.0);

    // A window of the caller's own is proposed as it is.
    double a0 = 1500, a1 = 2500, b0 = 3000, b1 = 4000;
    type(1109, "3000");
    ok();
    ISOPLAN(1000, 5000, 2000, 8000, a0, a1, b0, b1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().text(1108), "1500");
    EXPECT_EQ(a0, 1500.0);
    EXPECT_EQ(a1, 3000.0);
    EXPECT_EQ(b1, 4000.0);

    cancel();
    ISOPLAN(1000, 5000, 2000, 8000, a0, a1, b0, b1, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(a0, 0.0);
    EXPECT_EQ(b1, 0.0);
}

TEST_F(PlanLimits, SectionWindowComesBackWithTheExaggeration) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    float absolute = 2.0f, n = 2.0f;
    int32_t status = -1;
    type(1141, "5");
    ok();
    ISOPLANP(0.0, 1000.0, -40.0, 120.0, x0, x1, y0, y1, absolute, n, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 224);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 1000.0);
    // Stored at twofold exaggeration: the real heights come back.
    EXPECT_EQ(y0, -20.0);
    EXPECT_EQ(y1, 60.0);
    EXPECT_FLOAT_EQ(n, 5.0f);
}

// Hand computation: f = size / 100 m, h = 40000 / f, s = mm / 1000 x h,
// M = 3 s; margins M, M, M with an axis title, 3M, M/2, 2.5M without;
// a = height / width of the box.
TEST_F(PlanLimits, ObjectSizeGivesScaleLetterSizeAndFrame) {
    struct Case {
        const char* size;
        const char* letters;
        const char* title;
        int32_t scale;
        double s, left, right, lower, upper;
    };
    const double a = 30000.0 / 45000.0;
    const Case cases[] = {
        {"20", "10", "Head", 200000, 2000.0, 0.03, 0.17, 6000.0 * a / 2e5, 34000.0 * a / 2e5},
        {"20", "10", "", 200000, 2000.0, 0.09, 0.185, 6000.0 * a / 2e5, 25000.0 * a / 2e5},
        {"5", "2", "Head", 800000, 1600.0, 4800.0 / 8e5, (40000.0 - 4800.0) / 8e5, 4800.0 * a / 8e5,
         (40000.0 - 4800.0) * a / 8e5},
        {"7", "1", "z", 571428, 571.428, 1714.284 / 571428.0, (0.07 * 571428.0 - 1714.284) / 571428.0,
         1714.284 * a / 571428.0, (0.07 * 571428.0 - 1714.284) * a / 571428.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " cm, " + c.letters + " mm, title '" + c.title + "'");
        answer(c.size);
        answer(c.letters);
        double l = 0, r = 0, lo = 0, up = 0;
        float s = 0.0f;
        int32_t scale = 0, status = -1;
        TLV::DRAW.labelBlockSize = 77;
        ISOPLANO(0.0, 45000.0, 0.0, 30000.0, c.title, l, r, lo, up, s, scale, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scale, c.scale);
        EXPECT_NEAR(s, c.s, 1e-3 * c.s);
        EXPECT_NEAR(l, c.left, 1e-9);
        EXPECT_NEAR(r, c.right, 1e-9);
        EXPECT_NEAR(lo, c.lower, 1e-9);
        EXPECT_NEAR(up, c.upper, 1e-9);
        EXPECT_NEAR(TLV::DRAW.frameMargin, 3.0 * c.s, 3e-3 * c.s);
        EXPECT_EQ(TLV::DRAW.labelBlockSize, 0);
        EXPECT_EQ(objectQuestions().frameLeft, l);
        EXPECT_EQ(objectQuestions().frameUpper, up);
    }
    // The last answers are proposed next time, in German the prompts say so.
    INSTALL.language = 2;
    cancel();
    double l = 0, r = 0, lo = 0, up = 0;
    float s = 0.0f;
    int32_t scale = 0, status = -1;
    ISOPLANO(0.0, 45000.0, 0.0, 30000.0, "", l, r, lo, up, s, scale, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(lastShown().text(1002), "7");
    EXPECT_NE(lastShown().text(1001).find("Objektgr"), std::string::npos);
    EXPECT_EQ(scale, 0);
    // A cancelled letter size keeps both remembered answers.
    answer("10");
    cancel();
    ISOPLANO(0.0, 45000.0, 0.0, 30000.0, "", l, r, lo, up, s, scale, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(lastShown().text(1002), "1");
    EXPECT_NE(lastShown().text(1001).find("Schriftgr"), std::string::npos);
    EXPECT_EQ(objectQuestions().objectSize, 7.0f);
    EXPECT_EQ(objectQuestions().letterSize, 1.0f);
}

// The object-file questions of a diagram: the limits, then the object, whose
// box is 45000 x 30000 without and 40000 x 30000 with a label block; Cancel
// of the limits or of a size returns both value steps 0 with status 0.
TEST_F(PlanLimits, DiagramQuestionsAskLimitsThenTheObject) {
    openStore();
    for (const bool label : {false, true}) {
        SCOPED_TRACE(label ? "with label lines" : "without label lines");
        if (label) {
            int32_t index = 0, status = 0;
            MEMDEF(ARR::isolab, 1, 72, 21, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
        COMPOSE::DiagramAxes axes{0, 100, 10, 0, 10, 1, -1e38f, -1e38f, 0, {}, {}, {}};
        int32_t scale = 0, status = -1;
        float s = 0.0f;
        ok();
        answer("20");
        answer("10");
        ISOQUESDW(axes, "m   ", "Head", "", scale, s, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(scale, 200000);
        EXPECT_GT(axes.ystep, 0.0f);
        const double a = 30000.0 / (label ? 40000.0 : 45000.0);
        // No z title: the wide left margin 3M = 18000 and top 2.5M = 15000.
        EXPECT_NEAR(objectQuestions().frameLeft, 0.09, 1e-12);
        EXPECT_NEAR(objectQuestions().frameUpper, 25000.0 * a / 2e5, 1e-12);
        EXPECT_NEAR(objectQuestions().frameLower, 6000.0 * a / 2e5, 1e-12);
    }
    // Cancel of the limits: no size is asked.
    COMPOSE::DiagramAxes axes{0, 100, 10, 0, 10, 1, 0, 5, 1, {}, {}, {}};
    int32_t scale = 0, status = -1;
    float s = 0.0f;
    const size_t shown = window().shownDialogs.size();
    cancel();
    ISOQUESDW(axes, "m   ", "Head", "Rate", scale, s, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.size(), shown + 1);
    EXPECT_EQ(axes.ystep, 0.0f);
    EXPECT_EQ(axes.zstep, 0.0f);
    // Cancel of the object size after accepted limits of a time graph.
    COMPOSE::DiagramAxes time{0, 100, 0, 0, 10, 0, -1e38f, -1e38f, 0, {}, {}, {}};
    ok();
    cancel();
    ISOQUESGW(0.0, time, "d   ", "Head", "", scale, s, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(time.ystep, 0.0f);
    EXPECT_EQ(time.zstep, 0.0f);
}

}  // namespace
