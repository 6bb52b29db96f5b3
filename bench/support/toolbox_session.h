// The tool box's state for the benchmarks of its tools: its store, messages
// and tables, a quiet screen (boxes true, questions no), a headless window
// with the launcher's dialogs, English, no progress window, and a work
// area of the megabytes asked for with the memory store open on it; all
// given back at the end of the benchmark.
#pragma once

#include "foundation/store/area.h"
#include "toolbox/launcher/launcher_install.h"
#include "foundation/store/memory.h"
#include "toolbox/platform/plt_headless.h"
#include "toolbox/platform/plt_window.h"
#include "quiet_screen.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"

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
