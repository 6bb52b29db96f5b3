// A library preloaded into a program under test (the interrupt and write
// fault libraries) comes before the sanitizer's run-time, which the
// sanitizer refuses unless told that this is meant.
#pragma once

#include <cstdlib>
#include <string>

namespace regression {

inline void allowPreloading() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string text = options != nullptr ? options : "";
    if (text.find("verify_asan_link_order") != std::string::npos) return;
    text += std::string(text.empty() ? "" : ":") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", text.c_str(), 1);
}

}  // namespace regression
