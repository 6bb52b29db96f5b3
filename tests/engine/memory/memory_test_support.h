// Shared pieces of the tests of the registry modules: a fixture that starts
// every test from the subsystem's start state, the shared message text, and
// the lines a table writes to the console.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"
#include "foundation/base/fixedtext.h"
#include "engine/memory/memorymanager.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace memtest {

// The shared message text without trailing blanks.
inline std::string message() {
    return FIXEDTEXT::trimRight(ERRORLOGMOD::messageText());
}

// Lines of a text, split at line ends.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        SUBSYSTEM::resetAll();
        ERRORLOGMOD::reset();
    }
    // The missing-variable message of the registry.
    static std::string missing(const std::string& name, const std::string& path) {
        return "Programming error in memory manager. Variable '" + name + "' in '" + path +
               "' cannot be assigned because it does not exist in memory manager.";
    }
};

}  // namespace memtest
