// The progress window of the tool box in a test of a tool's job: a
// stopwatch that moves on by a tenth of a second at every reading, so that
// a job's window shows from its first step below the half on, and the check
// that the window, shown before a message came, stood aside for its box and
// is out of sight now.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen_recorder.h"
#include "toolbox/base/tlv_progress.h"

class MovingStopwatch {
  public:
    MovingStopwatch() {
        now() = 0;
        TLV::PROGRESS::state().stopwatch = [] { return now() += 10; };
    }
    ~MovingStopwatch() { TLV::PROGRESS::state().stopwatch = nullptr; }
    MovingStopwatch(const MovingStopwatch&) = delete;
    MovingStopwatch& operator=(const MovingStopwatch&) = delete;

  private:
    static int32_t& now() {
        static int32_t value = 0;
        return value;
    }
};

// The box whose text holds the part came while the job was under way (its
// progress window had been shown), with the window out of sight behind it,
// and that window is out of sight after it too.
inline void expectProgressGoneAfter(const ScreenRecorder& screen, const std::string& part) {
    const int32_t unit = std::abs(TLV::PROGRESS::state().windowUnit);
    ASSERT_NE(unit, 0) << "no progress window was shown";
    const ScreenRecorder::Box* box = nullptr;
    for (const auto& b : screen.boxes)
        if (b.text.find(part) != std::string::npos) box = &b;
    ASSERT_NE(box, nullptr) << part;
    EXPECT_TRUE(box->before.contains(unit)) << "the progress window was not shown before the box came: " << part;
    EXPECT_FALSE(box->behind.contains(unit)) << "the progress window stood behind the box: " << part;
    EXPECT_FALSE(screen.standing.contains(unit)) << "the progress window stands after: " << part;
    EXPECT_LT(TLV::PROGRESS::state().windowUnit, 0);
}
