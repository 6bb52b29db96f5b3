// Common fixture of the tool box's tests: every module of the tool box's
// foundation in its start state as the program's entry leaves it (messages
// the tool box's way, the store with the tool box's sizes, the program name
// TALVERON, English), the window recorded, the console captured; all of it
// reset afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "console_capture.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "screen_recorder.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "traceback_names.h"
#include "foundation/base/utilit90.h"

// Every module linked in its start state (the registry's one reset), then
// the store and the prompts (messages, questions, progress) the tool box's
// way.
inline void resetToolbox() {
    SUBSYSTEM::resetAll();
    TLV::useToolboxStore();
    TLV::useToolboxPrompts();
}

// For a death test's child: the console goes to the standard error stream,
// where the test reads it, and boxes go to the console (the headless
// window).
inline void consoleToStandardError() {
    static std::istringstream in("\n");
    static std::ostream err(std::cerr.rdbuf());
    CONSOLE::redirect(&in, &err);
    SCREEN::install(nullptr);
}

// A death test's exit: an end with a non-zero exit code.
inline bool endedWithFailure(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

class ToolboxFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetToolbox();
        TLV::useToolboxMessages();
        CATINI("talveron", false);
        TLVDATA.windowMode = true;
        screen_ = std::make_unique<ScreenRecorder>();
    }
    // Reserves a work area of the megabytes and opens the memory store on
    // it, as a pass of the main loop does (closed by TearDown).
    void openStore(int32_t megabytes = 16) {
        int32_t words = 0, status = 0;
        AREAOD(megabytes, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }

    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        TLV::AREAOD_FREE(status);
        screen_.reset();
        resetToolbox();
        MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
        AREA::configure(AREA::kEngineProfile);
        MEMALLOCMOD::configure(MEMALLOCMOD::kEngineProfile);
    }

    // Names of the traceback, lower case, in order.
    static std::vector<std::string> traceback() { return tracebackNames(); }

    ScreenRecorder& screen() { return *screen_; }
    // The lines of the last box shown.
    std::vector<std::string> lastBox() const {
        return screen_->boxes.empty() ? std::vector<std::string>{}
                                      : ScreenRecorder::lines(screen_->boxes.back());
    }

    ConsoleCapture console_;
    std::unique_ptr<ScreenRecorder> screen_;
};
