// The registry of named variables and its table writer (engine/memory) are
// part of the engine program. No routine of the run calls them, so the
// program links them as a whole; this test, which links the run layer as
// the program does and refers to nothing of the registry itself, finds the
// registry's records among the subsystems whose reset the program holds.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/subsystem.h"

namespace {

TEST(MemoryRegistry, IsLinkedWithTheRunLayer) {
    bool found = false;
    std::string names;
    for (const SUBSYSTEM::Entry& e : SUBSYSTEM::entries()) {
        found = found || e.name == "memory";
        names += std::string(e.name) + " ";
    }
    EXPECT_TRUE(found) << names;
}

}  // namespace
