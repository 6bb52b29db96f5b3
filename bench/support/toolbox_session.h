// The tool box's state for the benchmarks of its tools: its store, messages
// and tables, a quiet screen (boxes true, questions no), a headless window
// with the launcher's dialogs, English, no progress window, and a work
// area of the megabytes asked for with the memory store open on it; all
// given back at the end of the benchmark.
#pragma once

#include "area.h"
#include "launcher_install.h"
#include "memory.h"
#include "plt_headless.h"
#include "plt_window.h"
#include "quiet_screen.h"
#include "routine.h"
#include "tlv_caterror.h"
#include "tlv_dbase.h"
#include "tlv_screen.h"
#include "tlv_settings.h"
#include "tlv_store.h"

class ToolboxSession {
  public:
    explicit ToolboxSession(int32_t megabytes = 64) {
        TLV::useToolboxStore();
        TLV::useToolboxMessages();
        TLV::useToolboxTables();
        TLVDATA.windowMode = true;
        SCREEN::install(&quiet_);
        PLATFORM::install(&window_);
        LAUNCHER::install();
        INSTALL.language = 1;
        TLVDATA.progressSwitch = true;
        int32_t words = 0, status = 0;
        AREAOD(megabytes, words, status);
        MEMOPN(words, status);
    }
    ~ToolboxSession() {
        int32_t status = 0;
        MEMCLS(status);
        TLV::AREAOD_FREE(status);
        PLATFORM::install(nullptr);
        SCREEN::install(nullptr);
    }
    ToolboxSession(const ToolboxSession&) = delete;
    ToolboxSession& operator=(const ToolboxSession&) = delete;
    PLATFORM::HeadlessWindow& window() { return window_; }

  private:
    QuietScreen quiet_;
    PLATFORM::HeadlessWindow window_;
};
