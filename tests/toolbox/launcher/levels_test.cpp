// Contour levels: the levels of a range (checked against hand counts), the
// level, line-type and colour-zone files and their syntax, the dialog with
// its file switches and the unattended form.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/launcher/dlgstate.h"
#include "toolbox/graphics/isord.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/levels.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class Levels : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        project("proj1");
        enter(root_ / "proj1");
        INSTALL.projectCode = "proj1";
        isoline_ = root_ / "proj1" / "isoline";
    }
    fs::path isoline_;
};

TEST_F(Levels, LevelsOfARange) {
    struct Case {
        float first, last, step;
        size_t count;
        float stepAfter;
        std::vector<float> some;  // the first levels
        bool enlarged;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 0, 1.0f, {}, false},
        {12.5f, 12.5f, 1.0f, 1, 1.0f, {12.5f}, false},
        {0.0f, 1000.0f, 1.0f, 500, 2.0f, {0.0f, 2.0f, 4.0f}, true},
        {-1.0f, 1.0f, 0.1f, 21, 0.1f, {-1.0f, -0.9f}, false},
        {10.0f, 20.0f, 2.5f, 5, 2.5f, {10.0f, 12.5f, 15.0f, 17.5f, 20.0f}, false},
        // A step of 0: the 500 levels of the range.
        {0.0f, 10.0f, 0.0f, 500, 0.02f, {0.0f, 0.02f, 0.04f}, true},
    };
    for (const auto& c : cases) {
        std::vector<float> levels;
        float step = c.step;
        bool enlarged = false;
        levelsFromRange(c.first, c.last, step, levels, enlarged);
        EXPECT_EQ(levels.size(), c.count) << c.first << " " << c.last;
        EXPECT_EQ(step, c.stepAfter);
        EXPECT_EQ(enlarged, c.enlarged);
        for (size_t k = 0; k < c.some.size(); ++k) EXPECT_NEAR(levels[k], c.some[k], 1.0e-5f);
    }
    // -1 to 1 by 0.1: the level next to zero is exactly 0.
    std::vector<float> levels;
    float step = 0.1f;
    bool enlarged = false;
    levelsFromRange(-1.0f, 1.0f, step, levels, enlarged);
    EXPECT_EQ(levels[10], 0.0f);
    // 0 by 0.1 to 3: each level is the first plus k steps, so the whole
    // numbers come out exact (summing the steps would give 2.9999993).
    step = 0.1f;
    levelsFromRange(0.0f, 3.0f, step, levels, enlarged);
    ASSERT_EQ(levels.size(), 31u);
    EXPECT_EQ(levels[10], 1.0f);
    EXPECT_EQ(levels[20], 2.0f);
    EXPECT_EQ(levels[30], 3.0f);
}

TEST_F(Levels, TheFileSyntax) {
    struct Case {
        std::string text;
        int32_t most;
        std::vector<float> numbers;
    };
    const Case cases[] = {
        {"10 20 30 are levels\n", 500, {10, 20, 30}},
        {"levels: 10 20\n40\n", 500, {40}},
        {"1,5\t2*5 3:4\r\n\n7\n", 500, {1.5f, 25, 3, 7}},
        {"1 2 3 4 5 6\n", 4, {1, 2, 3, 4}},
        {"", 500, {}},
    };
    for (const auto& c : cases) {
        writeContent(isoline_ / "t.lvl", c.text);
        std::vector<float> values(500, -1.0f);
        int32_t count = c.most, status = -1;
        ISORD((isoline_ / "t.lvl").string(), values, count, status);
        EXPECT_EQ(status, 0);
        values.resize(static_cast<size_t>(count));
        EXPECT_EQ(values, c.numbers) << c.text;
    }
    std::vector<float> values(5);
    int32_t count = 5, status = 0;
    ISORD((isoline_ / "missing.lvl").string(), values, count, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isord"});
}

TEST_F(Levels, TheDialogAndTheFiles) {
    // No level file: the range of the dialog, the default tables.
    LevelTables tables;
    int32_t status = -1;
    float first = 0.0f, last = 37.0f, step = 0.0f;
    type(10841, "10");
    type(1085, "20");
    type(1086, "5");
    ok();
    window().shownDialogs.clear();
    GETWERT("heads", first, last, step, "Heads", 5, 4, tables, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tables.levels, (std::vector<float>{10.0f, 15.0f, 20.0f}));
    ASSERT_EQ(tables.lineTypes.size(), 3u);
    EXPECT_EQ(tables.lineTypes[1], std::make_pair(15.0f, 15.0f));
    ASSERT_EQ(tables.zones.size(), 1u);
    EXPECT_EQ(tables.zones[0], std::make_pair(10.0f, 5.0f));
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.templateId, 215);
    EXPECT_EQ(d.text(1083), "0 :37 Heads");
    EXPECT_EQ(d.text(10841), "0");
    EXPECT_EQ(d.text(1085), "40");
    EXPECT_EQ(d.text(1086), "5");
    EXPECT_FALSE(d.find(10745)->checked);

    // The subject's level file: the box ticked, the file chosen in the
    // selector; its line-type file with codes below 11 converted, a colour
    // zone file of three numbers (one zone).
    writeContent(isoline_ / "heads.lvl", "100 101 102\n");
    writeContent(isoline_ / "heads.ltp", "100 3 101 25\n");
    writeContent(isoline_ / "heads.czn", "100 7 9\n");
    ok();     // the dialog, with the three boxes ticked
    ok();     // the level file heads.lvl, offered first
    ok();     // the line-type file
    ok();     // the colour-zone file
    window().shownDialogs.clear();
    GETWERT("heads", first, last, step, "Heads", 5, 4, tables, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tables.levels, (std::vector<float>{100, 101, 102}));
    EXPECT_EQ(tables.lineTypes,
              (std::vector<std::pair<float, float>>{{100.0f, 37.0f}, {101.0f, 25.0f}}));
    EXPECT_EQ(tables.zones, (std::vector<std::pair<float, float>>{{100.0f, 7.0f}}));
    ASSERT_EQ(window().shownDialogs.size(), 4u);
    EXPECT_TRUE(window().shownDialogs[0].find(10745)->checked);
    EXPECT_FALSE(window().shownDialogs[0].find(10841)->enabled);
    EXPECT_EQ(window().shownDialogs[1].text(1052), "heads.lvl");

    // Cancel: no levels.
    cancel();
    GETWERT("heads", first, last, step, "Heads", 5, 4, tables, status);
    EXPECT_TRUE(tables.levels.empty());
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(status, 0);
}

TEST_F(Levels, UnattendedLevels) {
    writeContent(isoline_ / "proj1.lvl", "5 6 7\n");
    writeContent(isoline_ / "proj1.czn", "");
    writeContent(isoline_ / "proj03.lvl", "1 2\n");
    writeContent(isoline_ / "proj03.ltp", "1 2 2 12\n");
    struct Case {
        int32_t aquifer;
        std::vector<float> levels;
        size_t lineTypes;
    };
    const Case cases[] = {{3, {1, 2}, 2}, {4, {5, 6, 7}, 3}};
    for (const auto& c : cases) {
        LEVELDIALOG.contourAquifer = c.aquifer;
        LevelTables tables;
        int32_t status = -1;
        float first = 0.0f, last = 10.0f, step = 0.0f;
        GETWERTN(first, last, step, 5, 4, tables, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(tables.levels, c.levels);
        EXPECT_EQ(tables.lineTypes.size(), c.lineTypes);
        // An empty colour-zone file gives the default zone.
        ASSERT_EQ(tables.zones.size(), 1u);
    }
    // No level file: the widened range, no message, no dialog.
    fs::remove(isoline_ / "proj1.lvl");
    LEVELDIALOG.contourAquifer = 9;
    LevelTables tables;
    int32_t status = -1;
    float first = 0.0f, last = 37.0f, step = 0.0f;
    GETWERTN(first, last, step, 5, 4, tables, status);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 40.0f);
    EXPECT_EQ(step, 5.0f);
    EXPECT_EQ(tables.levels.size(), 9u);
    EXPECT_TRUE(window().shownDialogs.empty());
}

TEST_F(Levels, RangeAndWaterLevel) {
    float lower = 1.0f, upper = 9.0f, water = -1.0f;
    type(1085, "1");  // not above the lower value: shown again
    ok();
    type(1086, "4.5");
    ok();
    GETZWERT(lower, upper, water);
    EXPECT_EQ(lower, 1.0f);
    EXPECT_EQ(upper, 9.0f);
    EXPECT_EQ(water, 4.5f);
    EXPECT_EQ(window().shownDialogs[0].text(1083), "1 :9 und Wasserstand");
    EXPECT_FALSE(window().shownDialogs[0].find(10745)->enabled);
    escape();
    GETZWERT(lower, upper, water);
    EXPECT_EQ(upper, 0.0f);
}

}  // namespace
