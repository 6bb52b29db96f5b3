#include "tlv_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace PROGRESS {
namespace {

State g_state;

int32_t reading() {
    return g_state.stopwatch != nullptr ? g_state.stopwatch() : MUHR();
}

// A bar cell: three blanks in the present background from the column on.
void barCell(SCREEN::TextWindow& w, int32_t column) {
    w.moveTo(2, column);
    w.write("   ");
}

// Opens the window on first use, or takes the window of the earlier jobs
// back, and draws it empty.
SCREEN::TextWindow& prepare(State& st) {
    SCREEN::TextWindow* w = st.windowUnit != 0 ? SCREEN::textWindow(std::abs(st.windowUnit)) : nullptr;
    if (w == nullptr) {
        st.windowUnit = LUNTMP();
        const char* title = INSTALL.language == 1 ? "Progress" : "Fortschrittsanzeige";
        w = &SCREEN::openTextWindow(st.windowUnit, "user", title);
        w->setSize(52, 4);
    } else {
        st.windowUnit = std::abs(st.windowUnit);
    }
    GRWFOCUS(st.windowUnit);
    w->background = kSilver;
    w->clear();
    w->background = kDarkGrey;
    for (int32_t c = 2; c <= 50; ++c) barCell(*w, c);
    st.lastShown = 0;
    return *w;
}

// The whole part of 1 + percent, 0 to 100.
int32_t wholePercent(float percent) {
    const double v = 1.0 + static_cast<double>(percent);
    if (!(v > 0.0)) return 0;
    return v >= 100.0 ? 100 : static_cast<int32_t>(v);
}

void draw(SCREEN::TextWindow& w, std::string_view caption, int32_t p) {
    w.text = kWhite;
    w.background = kSilver;
    w.moveTo(1, 2);
    std::string captionText(1, ' ');
    captionText += FIXEDTEXT::fit(caption, 50);
    w.write(captionText);
    w.background = kBlue;
    for (int32_t c = 2; c <= std::min(p / 2, 22); ++c) barCell(w, c);
    for (int32_t c = 27; c <= p / 2; ++c) barCell(w, c);
    char label[16];
    if (p < 100) {
        std::snprintf(label, sizeof label, "%3d %%", p);
    } else {
        std::snprintf(label, sizeof label, "%4d%%", p);
    }
    // The part of the label that the bar covers stands on blue.
    const int32_t covered = p < 46 ? 0 : p < 48 ? 1 : p < 50 ? 2 : p < 52 ? 3 : 5;
    w.moveTo(2, 23);
    w.background = kBlue;
    w.write(std::string_view(label, static_cast<size_t>(covered)));
    w.background = kDarkGrey;
    w.write(std::string_view(label + covered, static_cast<size_t>(5 - covered)));
}

}  // namespace

State& state() {
    return g_state;
}

void reset() {
    g_state = State{};
}

namespace {

std::string progressState() {
    const State& s = g_state;
    return SUBSYSTEM::StateText()("startReading", s.startReading)("started", s.started)("windowUnit", s.windowUnit)(
               "lastShown", s.lastShown)("aside", s.aside)("stopwatch", s.stopwatch)
        .text();
}

}  // namespace

}  // namespace PROGRESS

void windowWork(std::string_view caption, float percent) {
    using namespace PROGRESS;
    auto& st = state();
    if (TLVDATA.progressSwitch) return;
    // Without a window the progress goes to standard output, a line for
    // every percent: a file or a pipe there gets none of it.
    if (SCREEN::headless() && !CONSOLE::terminalOutput()) return;
    if (percent == 0.0f) {
        st.startReading = reading();
        st.started = false;
        st.aside = false;
    }
    if (reading() - st.startReading < 2 && percent < 100.0f) return;
    SCREEN::TextWindow* w = nullptr;
    bool drawn = false;
    if (!st.started) {
        if (percent > 50.0f && percent < 100.0f) return;
        if (percent == 100.0f && st.windowUnit == 0) {
            GRWFOCUS(6);
            return;
        }
        st.started = true;
        setProgressAsideHook(progressAside);
        w = &prepare(st);
        drawn = true;
    }
    if (st.windowUnit < 0) return;
    if (w == nullptr) w = SCREEN::textWindow(st.windowUnit);
    if (w == nullptr) return;
    const int32_t p = wholePercent(percent);
    if (p != st.lastShown) {
        draw(*w, caption, p);
        st.lastShown = p;
        drawn = true;
    }
    if (p == 100 && st.aside) {
        // Put aside for a box and finished before it came back.
        st.aside = false;
        GRWFOCUS(6);
        st.windowUnit = -st.windowUnit;
        return;
    }
    if (st.aside) {
        st.aside = false;
        drawn = true;
    }
    if (drawn) SCREEN::show(*w);
    if (p == 100) {
        // The job is done: the window goes out of sight, so that it does
        // not stay over the graphic the job has made, and comes back with
        // the next job.
        SCREEN::hide(*w);
        GRWFOCUS(6);
        st.windowUnit = -st.windowUnit;
    }
}

void progressAside() {
    auto& st = PROGRESS::state();
    if (!st.started || st.windowUnit <= 0 || st.aside) return;
    const SCREEN::TextWindow* w = SCREEN::textWindow(st.windowUnit);
    if (w == nullptr) return;
    SCREEN::hide(*w);
    st.aside = true;
}

void useToolboxPrompts() {
    promptServices().affirm = windowAffirm;
    promptServices().work = windowWork;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_progress, TLV::PROGRESS::reset)
VELDRA_SUBSYSTEM_STATE(toolbox_progress, TLV::PROGRESS::progressState)
