// Standing waters in the isoline plan (ISOHREB): the user's treatment of
// each water asked once (and for all when wished), the shore lines built
// from the waters' contour tables and rebuilt only when the level moved by
// 0.1 m or more or the file carries no level, the pit-contour file with its
// layer, devastation, shore and label elements, read back by the tests' own
// line file reader and by the triangulation's reader of pit contours
// (ISORAPR); more than 250 waters, the user's cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isohreb.h"
#include "toolbox/tools/measured/isorap.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

constexpr int32_t kChoiceList = 1082;  // the narrow selection list

class StandingWaters : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        TLV::dialogHooks().affirm = nullptr;
        resetStandingWaters();
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "isoline");
        x_.assign(20000, 0.0);
        y_.assign(20000, 0.0);
        // The cone: 50 m at (1000, 1000), 100 m on its rim of 100 m.
        LakeBed cone1;
        cone1.polar(1000.0, 1000.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        cone1.write(out_, "kegel");
        // The hill in its lake at (3000, 1000).
        LakeBed hill;
        hill.polar(3000.0, 1000.0, 100.0, 20, 72,
                   [](double r) { return r <= 5.0 ? 70.0 - 4.0 * r : 50.0 + 0.5 * (r - 5.0); });
        hill.write(out_, "insel");
    }
    void TearDown() override {
        resetLineFileWriter();
        resetStandingWaters();
        ToolProjectFixture::TearDown();
    }
    int32_t step(const std::vector<std::pair<std::string, float>>& waters, bool reset, bool& changed) {
        StandingWaterStep s;
        s.waters = waters;
        s.xmin = 0.0;
        s.xmax = 5000.0;
        s.ymin = 0.0;
        s.ymax = 2000.0;
        s.x = x_;
        s.y = y_;
        s.pitFile = pit().string();
        s.reset = reset;
        int32_t status = -1;
        ISOHREB(s, status);
        changed = s.changed;
        return status;
    }
    // Chooses the entry (1-based) of the next choice list: selecting the
    // current entry (the first) ends the list at once.
    void choose(int32_t entry) {
        select(kChoiceList, entry);
        if (entry != 1) ok();
    }
    std::string shown() const {
        std::string t;
        for (const auto& b : boxTexts()) t += b + "\n";
        return t;
    }
    fs::path pit() const { return out_ / "isoline" / "pts.res"; }
    fs::path shore(const std::string& stem) const { return out_ / "isoline" / (stem + ".blh"); }
    static double radius(const LineElement& e, double cx, double cy) {
        double hi = 0.0;
        for (size_t k = 0; k < e.x.size(); ++k) hi = std::max(hi, std::hypot(e.x[k] - cx, e.y[k] - cy));
        return hi;
    }
    fs::path out_;
    std::vector<double> x_, y_;
};

// Two waters, "integrated" chosen for the first and for all: the shore
// lines are built (the cone's at 75 m a circle of 50 m, the hill's lake at
// 61 m of 27 m with its island of 2.25 m) and written into the pit-contour
// file after the layer element, each after its "*isel: 1, h=" comment; the
// triangulation's pit-contour reader takes the three rings with their
// points at the levels. A second call asks nothing and builds nothing; a
// level 0.05 m off keeps the shore line, 0.2 m off rebuilds it.
TEST_F(StandingWaters, IntegratedWatersGiveTheirShoreLinesAtTheirLevels) {
    const std::vector<std::pair<std::string, float>> waters{{"kegel_1 ", 75.0f}, {"insel   ", 61.0f}};
    choose(1);
    screen_->answer(true);  // for all
    bool changed = true;
    ASSERT_EQ(step(waters, true, changed), 0) << shown();
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(changed);
    EXPECT_EQ(STANDINGWATERS.code[0], 1);
    EXPECT_EQ(STANDINGWATERS.code[1], 1);
    ASSERT_TRUE(fs::exists(shore("kegel")));
    ASSERT_TRUE(fs::exists(shore("insel")));

    const LineFile f = readLineFile(pit().string());
    ASSERT_EQ(f.elements.size(), 4u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "Reservoir");
    EXPECT_NEAR(radius(f.elements[1], 1000.0, 1000.0), 50.0, 1e-3);
    EXPECT_NEAR(radius(f.elements[2], 3000.0, 1000.0), 27.0, 1e-3);
    EXPECT_NEAR(radius(f.elements[3], 3000.0, 1000.0), 2.25, 1e-3);
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_FLOAT_EQ(f.elements[k].value, -1e38f);
        EXPECT_EQ(f.elements[k].kind, 1);
    }
    ASSERT_EQ(f.comments.size(), 3u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), "*isel: 1, h=   75.00");
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[1]), "*isel: 1, h=   61.00");

    // The pit contours as the triangulation reads them: closed records,
    // each vertex a new point at its water's level. The two shores are
    // records of their own; the island's vertices (a ring of 2.25 m) lie
    // within the reader's matching distance of 5 m of each other and add
    // no record of their own.
    {
        std::vector<int32_t> number(10000, 0), list(10000, 0), work(10000, 0);
        std::vector<double> px(10000), py(10000), wx(10000), wy(10000);
        std::vector<float> value(10000, 1e38f);
        PointArrays points{number, px, py, value, 0, 10000, 0};
        LayerLists lists{list, work, 10000, wx, wy};
        int32_t status = -1;
        ISORAPR("pts", points, lists, status);
        ASSERT_EQ(status, 0);
        int32_t records = 0;
        for (size_t p = 0; p < list.size() && list[p] != 0; p += static_cast<size_t>(std::abs(list[p])) + 1) {
            EXPECT_LT(list[p], 0);
            ++records;
        }
        EXPECT_GE(records, 2);
        EXPECT_LE(records, 3);
        ASSERT_GT(points.count, 0);
        for (int32_t k = 0; k < points.count; ++k) {
            const auto i = static_cast<size_t>(k);
            EXPECT_FLOAT_EQ(value[i], px[i] < 2000.0 ? 75.0f : 61.0f) << k;
        }
    }

    // Again: nothing asked, nothing rebuilt.
    const auto built = fs::last_write_time(shore("kegel"));
    ASSERT_EQ(step(waters, false, changed), 0) << shown();
    EXPECT_FALSE(changed);
    ASSERT_EQ(step({{"kegel_1 ", 75.05f}, {"insel   ", 61.0f}}, false, changed), 0) << shown();
    EXPECT_FALSE(changed);
    EXPECT_EQ(fs::last_write_time(shore("kegel")), built);
    EXPECT_FLOAT_EQ(readLineFile(shore("kegel").string()).elements[0].value, 75.0f);
    ASSERT_EQ(step({{"kegel_1 ", 75.2f}, {"insel   ", 61.0f}}, false, changed), 0) << shown();
    EXPECT_TRUE(changed);
    const LineFile again = readLineFile(shore("kegel").string());
    EXPECT_FLOAT_EQ(again.elements[0].value, 75.2f);
    EXPECT_NEAR(radius(again.elements[0], 1000.0, 1000.0), 100.0 * (75.2 - 50.0) / 50.0, 1e-3);
}

// A shore line file without any element that carries a level gives no
// level to compare: it is built anew, and the user is told.
TEST_F(StandingWaters, AShoreLineWithoutALevelIsBuiltAnew) {
    {
        int32_t pen = 1, status = 0;
        const std::vector<double> x{0, 10, 10}, y{0, 0, 10};
        ISOBLNWT(shore("kegel").string(), 3, pen, -1e38f, 1, 1, 0, " ", x, y, status);
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    choose(2);  // view waters
    bool changed = false;
    ASSERT_EQ(step({{"kegel", 75.0f}}, true, changed), 0) << shown();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(boxShown("carries no water level")) << shown();
    const LineFile f = readLineFile(shore("kegel").string());
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_FLOAT_EQ(f.elements[0].value, 75.0f);
    EXPECT_NEAR(radius(f.elements[0], 1000.0, 1000.0), 50.0, 1e-3);
    const LineFile p = readLineFile(pit().string());
    ASSERT_EQ(p.comments.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(p.comments[0]), "*isel: 2");
}

// The devastation outline: its text element marks the label, the polygon
// after it goes into the pit-contour file for treatment 6 (view R, blank D)
// with the value 1e38 and the stem; the shore line and the label element
// (the level, attributes 1 and -1) follow. Each water is asked for alone
// when the user declines the choice for all, and the question comes once.
TEST_F(StandingWaters, DevastationShoreAndLabelForEachTreatment) {
    {
        int32_t pen = 1, status = 0;
        const std::string bln = (out_ / "isoline" / "kegel.bln").string();
        const std::vector<double> lx{1000.0}, ly{1150.0};
        ISOBLNWT(bln, 1, pen, 0.0f, 1, 1, 2, "kegel", lx, ly, status);
        const std::vector<double> x{850, 1150, 1150, 850, 850}, y{850, 850, 1150, 1150, 850};
        pen = 2;
        ISOBLNWT(bln, 5, pen, 0.0f, 1, 1, 1, " ", x, y, status);
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    choose(6);
    screen_->answer(false);  // not for all
    choose(7);               // the hill: do nothing
    bool changed = false;
    ASSERT_EQ(step({{"kegel", 75.0f}, {"insel", 61.0f}}, true, changed), 0) << shown();
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(STANDINGWATERS.code[1], 7);
    EXPECT_FALSE(fs::exists(shore("insel")));
    const LineFile f = readLineFile(pit().string());
    ASSERT_EQ(f.elements.size(), 4u);
    EXPECT_EQ(f.elements[0].kind, -1);
    const LineElement& d = f.elements[1];
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.np, 5);
    EXPECT_FLOAT_EQ(d.value, 1e38f);
    EXPECT_EQ(FIXEDTEXT::trimRight(d.text), "kegel");
    EXPECT_NEAR(radius(f.elements[2], 1000.0, 1000.0), 50.0, 1e-3);
    const LineElement& label = f.elements[3];
    EXPECT_EQ(label.kind, 2);
    EXPECT_FLOAT_EQ(label.value, 75.0f);
    EXPECT_EQ(label.colour, 1);
    EXPECT_EQ(label.style, -1);
    ASSERT_EQ(label.x.size(), 1u);
    EXPECT_EQ(label.x[0], 1000.0);
    EXPECT_EQ(label.y[0], 1150.0);
    ASSERT_GE(f.comments.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), "*isel: 6");
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[1]), "*isel: 6");
}

// The stem of a water's files: the name up to its first "_" when that
// stands after its first character, else the whole name.
TEST(WaterStem, TheNameUpToAnUnderscoreAfterItsFirstCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"kegel_1 ", "kegel"}, {"_see    ", "_see"}, {"a_b_c", "a"}, {"see", "see"}, {"_a_b", "_a_b"}};
    for (const auto& [name, stem] : cases) EXPECT_EQ(waterStem(name), stem) << name;
}

// Blanking the devastation (4) and doing nothing (7) build no shore line;
// a text that matches no entry of the choice list is treatment 6; the
// devastation element that stands on one x inside the points' extent ends
// the reading of its file.
TEST_F(StandingWaters, TreatmentsWithoutAShoreLineAndTheExtentTest) {
    {
        int32_t pen = 1, status = 0;
        const std::string bln = (out_ / "isoline" / "kegel.bln").string();
        const std::vector<double> x{850, 1150, 1150, 850, 850}, y{850, 850, 1150, 1150, 850};
        ISOBLNWT(bln, 5, pen, 0.0f, 1, 1, 1, " ", x, y, status);
        const std::vector<double> vx{1000, 1000}, vy{900, 1100};
        ISOBLNWT(bln, 2, pen, 0.0f, 1, 1, 0, " ", vx, vy, status);
        ISOBLNWT(bln, 5, pen, 0.0f, 1, 1, 1, " ", x, y, status);
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    choose(4);               // blank devastation
    screen_->answer(false);  // not for all
    choose(7);               // do nothing
    bool changed = false;
    ASSERT_EQ(step({{"kegel", 75.0f}, {"insel", 61.0f}}, true, changed), 0) << shown();
    EXPECT_FALSE(fs::exists(shore("kegel")));
    EXPECT_FALSE(fs::exists(shore("insel")));
    const LineFile f = readLineFile(pit().string());
    // The layer and the first polygon: the vertical line ends the file.
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[1].np, 5);
    ASSERT_EQ(f.comments.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), "*isel: 4");

    // A typed text that names no entry.
    resetStandingWaters();
    type(1081, "irgendwas");
    ok();
    ASSERT_EQ(step({{"kegel", 75.0f}}, true, changed), 0) << shown();
    EXPECT_EQ(STANDINGWATERS.code[0], 6);
    EXPECT_TRUE(fs::exists(shore("kegel")));
}

// More than 250 waters: the user is told, the first 250 are treated; a
// cancelled choice is the user abort with "isohreb" on the traceback.
TEST_F(StandingWaters, MoreThan250WatersAndTheUsersCancel) {
    std::vector<std::pair<std::string, float>> many;
    for (int k = 1; k <= 251; ++k) many.push_back({FIXEDTEXT::fit("w" + std::to_string(k), 8), 10.0f});
    choose(7);
    screen_->answer(true);
    bool changed = false;
    ASSERT_EQ(step(many, true, changed), 0) << shown();
    EXPECT_TRUE(boxShown("More than 250 standing waters")) << shown();
    EXPECT_EQ(STANDINGWATERS.code[249], 7);
    EXPECT_FALSE(fs::exists(pit()));

    resetStandingWaters();
    screen_->boxes.clear();
    cancel();
    ERRORLOGMOD::state().traceback.fill(std::string());
    EXPECT_EQ(step({{"kegel", 75.0f}}, true, changed), 1);
    EXPECT_TRUE(boxShown("user abort")) << shown();
    const auto names = tracebackNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "isohreb"), names.end());
}

}  // namespace
