// The progress window of the tool box, on a stopwatch that the test moves:
// when a job shows nothing, the cells of the bar and the label, the end of a
// job and the window used again; and the pause prompt.
#include <gtest/gtest.h>

#include "foundation/base/geoutil_text.h"
#include "toolbox/base/tlv_progress.h"
#include "tests/support/toolbox_fixture.h"

namespace {

int32_t g_now = 0;
int32_t stopwatch() {
    return g_now;
}

using TLV::PROGRESS::kBlue;
using TLV::PROGRESS::kDarkGrey;
using TLV::PROGRESS::kSilver;
using TLV::PROGRESS::kWhite;

class ProgressTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        g_now = 0;
        TLV::PROGRESS::state().stopwatch = stopwatch;
    }
    // Calls GEOWORK for each step at the time given.
    void job(const std::vector<std::pair<int32_t, float>>& steps, std::string_view caption = "Read table") {
        for (const auto& [time, percent] : steps) {
            g_now = time;
            TLV::GEOWORK(caption, percent);
        }
    }
    const SCREEN::TextWindow& window() {
        EXPECT_EQ(screen().windows.size(), 1u);
        return screen().windows.begin()->second;
    }
    // The background colours of row 2, columns first..last, as letters:
    // b blue, g dark grey, s silver.
    std::string bar(int32_t first, int32_t last) {
        std::string colours;
        const auto& w = window();
        for (int32_t c = first; c <= last; ++c) {
            const auto bg = w.at(2, c).background;
            colours.push_back(bg == kBlue ? 'b' : bg == kDarkGrey ? 'g' : bg == kSilver ? 's' : '?');
        }
        return colours;
    }
};

TEST_F(ProgressTest, ShortJobsShowNoWindow) {
    // Done within two hundredths of a second: only the focus moves.
    job({{0, 0.0f}, {1, 50.0f}, {1, 100.0f}});
    EXPECT_TRUE(screen().windows.empty());
    EXPECT_EQ(screen().focusLog, std::vector<int32_t>{6});
    // Past the half at its first call after the delay: nothing to the end.
    screen().focusLog.clear();
    job({{10, 0.0f}, {15, 60.0f}, {16, 80.0f}, {17, 100.0f}});
    EXPECT_TRUE(screen().windows.empty());
    EXPECT_EQ(screen().focusLog, std::vector<int32_t>{6});
    EXPECT_EQ(TLV::PROGRESS::state().windowUnit, 0);
}

TEST_F(ProgressTest, BarAndLabelCells) {
    job({{0, 0.0f}, {3, 0.5f}});
    const int32_t unit = TLV::PROGRESS::state().windowUnit;
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(screen().focusLog, std::vector<int32_t>{1});
    {
        const auto& w = window();
        EXPECT_EQ(w.title, "Progress");  // the fixture's run is English
        EXPECT_EQ(w.file, "user");
        EXPECT_EQ(w.columns, 52);
        EXPECT_EQ(w.rows, 4);
        EXPECT_EQ(w.rowText(1), "  Read table" + std::string(40, ' '));
        EXPECT_EQ(w.at(1, 2).text, kWhite);
        EXPECT_EQ(w.at(1, 1).background, kSilver);
        EXPECT_EQ(w.rowText(2).substr(22, 5), "  1 %");
    }
    EXPECT_EQ(bar(1, 52), "s" + std::string(51, 'g'));

    struct Case {
        float percent;
        std::string label;     // columns 23-27
        std::string colours;   // columns 1-52
    };
    const Case cases[] = {
        // p = 47: blue to column 22, the label's first character on blue.
        {46.5f, " 47 %", "s" + std::string(22, 'b') + std::string(29, 'g')},
        {48.0f, " 49 %", "s" + std::string(23, 'b') + std::string(28, 'g')},
        {50.0f, " 51 %", "s" + std::string(24, 'b') + std::string(27, 'g')},
        {59.3f, " 60 %", "s" + std::string(31, 'b') + std::string(20, 'g')},
    };
    for (const auto& c : cases) {
        job({{10, c.percent}});
        EXPECT_EQ(window().rowText(2).substr(22, 5), c.label) << c.percent;
        EXPECT_EQ(bar(1, 52), c.colours) << c.percent;
    }
    // Only a new whole percentage draws again.
    const int32_t shows = screen().shows;
    job({{11, 59.6f}});
    EXPECT_EQ(screen().shows, shows);
    // 99.2 shows 100 and ends the job's display: the window goes out of
    // sight, so that no box stays over what the job has made.
    EXPECT_TRUE(screen().hidden.empty());
    job({{12, 99.2f}});
    EXPECT_EQ(window().rowText(2).substr(22, 5), " 100%");
    EXPECT_EQ(bar(1, 52), "s" + std::string(51, 'b'));
    EXPECT_EQ(TLV::PROGRESS::state().windowUnit, -unit);
    EXPECT_EQ(screen().focusLog.back(), 6);
    EXPECT_EQ(screen().hidden, std::vector<int32_t>{unit});
    job({{13, 50.0f}});
    EXPECT_EQ(screen().shows, shows + 1);
    EXPECT_EQ(screen().hidden, std::vector<int32_t>{unit});

    // The next job takes the same window, drawn empty first, and shows it
    // again.
    const int32_t before = screen().shows;
    job({{20, 0.0f}, {25, 10.0f}}, "Write table");
    EXPECT_GT(screen().shows, before);
    EXPECT_EQ(TLV::PROGRESS::state().windowUnit, unit);
    EXPECT_EQ(window().rowText(1).substr(0, 13), "  Write table");
    EXPECT_EQ(window().rowText(2).substr(22, 5), " 11 %");
    EXPECT_EQ(bar(1, 52), "s" + std::string(6, 'b') + std::string(45, 'g'));  // columns 2 to 11/2 + 2
}

// A message box or a question inside a job: the job's window goes out of
// sight before it comes and back with the job's next drawing; a job that
// ends behind a box does not show its window again. A box outside a job
// puts nothing aside.
TEST_F(ProgressTest, ABoxPutsTheJobsWindowAside) {
    job({{0, 0.0f}, {5, 10.0f}});
    const int32_t unit = TLV::PROGRESS::state().windowUnit;
    ASSERT_GT(unit, 0);
    ASSERT_TRUE(screen().standing.contains(unit));
    int32_t status = 0;
    CATMESS("SOLVER", 50, CatValues(), status);
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_FALSE(screen().boxes[0].behind.contains(unit));
    EXPECT_FALSE(screen().standing.contains(unit));
    // A second box while it is aside hides nothing again.
    DAFFIRM("Error: A damaged line", 1);
    ASSERT_EQ(screen().boxes.size(), 2u);
    EXPECT_FALSE(screen().boxes[1].behind.contains(unit));
    EXPECT_EQ(screen().hidden, std::vector<int32_t>{unit});
    // The job goes on: its window is in sight again at the next step, even
    // one that draws no new percentage.
    job({{6, 10.2f}});
    EXPECT_TRUE(screen().standing.contains(unit));
    EXPECT_EQ(window().rowText(2).substr(22, 5), " 11 %");
    // A question likewise.
    EXPECT_FALSE(DAFFIRM("Continue", 3));
    ASSERT_EQ(screen().dialogs.size(), 1u);
    EXPECT_FALSE(screen().dialogs[0].behind.contains(unit));
    job({{7, 30.0f}});
    EXPECT_TRUE(screen().standing.contains(unit));
    EXPECT_EQ(window().rowText(2).substr(22, 5), " 31 %");
    // A box and then the job's end: the window is not shown again.
    CATMESS("SOLVER", 50, CatValues(), status);
    const int32_t shows = screen().shows;
    job({{8, 100.0f}});
    EXPECT_EQ(screen().shows, shows);
    EXPECT_FALSE(screen().standing.contains(unit));
    EXPECT_EQ(TLV::PROGRESS::state().windowUnit, -unit);
    EXPECT_EQ(screen().focusLog.back(), 6);
    // Outside a job a box puts nothing aside; the next job shows its window.
    const size_t hidden = screen().hidden.size();
    CATMESS("SOLVER", 50, CatValues(), status);
    EXPECT_EQ(screen().hidden.size(), hidden);
    job({{20, 0.0f}, {25, 10.0f}});
    EXPECT_TRUE(screen().standing.contains(unit));
    EXPECT_EQ(window().rowText(2).substr(22, 5), " 11 %");
}

TEST_F(ProgressTest, SwitchedOffNothingChanges) {
    job({{0, 0.0f}, {5, 10.0f}});
    const auto before = TLV::PROGRESS::state();
    const int32_t shows = screen().shows;
    TLVDATA.progressSwitch = true;
    job({{20, 0.0f}, {30, 40.0f}, {40, 100.0f}});
    const auto& after = TLV::PROGRESS::state();
    EXPECT_EQ(after.startReading, before.startReading);
    EXPECT_EQ(after.started, before.started);
    EXPECT_EQ(after.windowUnit, before.windowUnit);
    EXPECT_EQ(after.lastShown, before.lastShown);
    EXPECT_EQ(screen().shows, shows);
}

// The window's title is in the run's language.
class ProgressTitle : public ProgressTest, public testing::WithParamInterface<std::pair<int32_t, const char*>> {};

TEST_P(ProgressTitle, IsInTheRunsLanguage) {
    INSTALL.language = GetParam().first;
    job({{0, 0.0f}, {3, 0.5f}});
    EXPECT_EQ(window().title, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgressTitle,
                         testing::Values(std::pair<int32_t, const char*>{1, "Progress"},
                                         std::pair<int32_t, const char*>{2, "Fortschrittsanzeige"}));

TEST_F(ProgressTest, PausePrompt) {
    console_.feed("anything\n");
    GEOPAUSE(" ");
    EXPECT_EQ(console_.take(), " Press Enter to continue");
    INSTALL.language = 2;
    console_.feed("\n");
    GEOPAUSE("Ende der Liste");
    EXPECT_EQ(console_.take(), " Ende der Liste\n Geben Sie Enter ein, um fortzusetzen");
}

}  // namespace
