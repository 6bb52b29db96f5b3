// A window backend for the tool box's benchmarks: boxes and questions
// answered without showing anything (boxes true, questions no).
#pragma once

#include "toolbox/base/tlv_screen.h"

class QuietScreen : public SCREEN::Backend {
  public:
    bool messageBox(std::string_view, std::string_view, int32_t) override { return true; }
    bool yesNoDialog(std::string_view, std::string_view, std::string_view) override { return false; }
    void textWindowShown(const SCREEN::TextWindow&) override {}
    void focus(int32_t) override {}
    void fillTextArea(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};
