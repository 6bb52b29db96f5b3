// Common fixture of the memory store tests: a fresh work area and store for
// every test, console output captured, module state reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "console_capture.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "test_folder.h"
#include "traceback_names.h"
#include "foundation/base/utilit90.h"

// The type codes of the store and its entry table, as the tests name them.
using MEMORYMOD::entry;
using MEMORYMOD::kCharacter;
using MEMORYMOD::kDouble;
using MEMORYMOD::kInteger;
using MEMORYMOD::kLogical;
using MEMORYMOD::kReal;

class StoreFixture : public ::testing::Test {
  protected:
    // Every module that the test links in its start state, through the
    // registry of the subsystems (subsystem.h), and the store with the
    // engine's capacities.
    static void resetModules() {
        SUBSYSTEM::resetAll();
        MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
    }

    void SetUp() override { resetModules(); }

    // The store is closed before the work area is released, and both before
    // the registry resets the modules.
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        resetModules();
        folder_.reset();
    }

    // Reserves an area of megabytes MB (8 unless given) and opens the store
    // over poolWords + 1 words of it (the whole area when poolWords is
    // negative).
    void openStore(int64_t poolWords = -1, int32_t megabytes = 8) {
        int32_t words = 0;
        int32_t status = 0;
        AREAOD(megabytes, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(poolWords < 0 ? words : static_cast<int32_t>(poolWords + 1), status);
        ASSERT_EQ(status, 0);
    }

    int32_t define(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0,
                   int32_t d3 = 0, int32_t d4 = 0) {
        int32_t index = 0;
        int32_t status = 0;
        MEMDEF(name, type, length, d1, d2, d3, d4, index, status);
        EXPECT_EQ(status, 0) << name;
        return index;
    }

    // Names of the traceback, lower case, in order.
    static std::vector<std::string> traceback() { return tracebackNames(); }

    std::string output() const { return console_.output(); }
    void clearOutput() { console_.clear(); }

    // A temporary folder for the test, made the current folder; removed
    // afterwards.
    std::filesystem::path tempDir() {
        if (!folder_) folder_ = std::make_unique<TestFolder>("store");
        return folder_->path();
    }
    // The path of a file in the temporary folder.
    std::string path(std::string_view name) { return (tempDir() / name).string(); }

    ConsoleCapture console_;
    std::unique_ptr<TestFolder> folder_;
};
