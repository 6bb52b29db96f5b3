// The registry of the subsystems' resets: the records first, then the
// machinery stage by stage, whatever the order of registration; the records
// alone on request; a second registration of a name replaces the first.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/subsystem.h"

namespace {

std::string g_calls;

void unitsReset() { g_calls += "U"; }
void areaReset() { g_calls += "A"; }
void storeReset() { g_calls += "S"; }
void filesReset() { g_calls += "F"; }
void recordsReset() { g_calls += "R"; }
void otherRecordsReset() { g_calls += "r"; }
void replacedReset() { g_calls += "X"; }

// Registered in the reverse of the order in which they must run, the
// records in the middle.
VELDRA_SUBSYSTEM_AT(test_units, unitsReset, kUnits)
VELDRA_SUBSYSTEM_AT(test_area, areaReset, kArea)
VELDRA_SUBSYSTEM(test_records, recordsReset)
VELDRA_SUBSYSTEM_AT(test_store, storeReset, kStore)
VELDRA_SUBSYSTEM_AT(test_files, filesReset, kOpenFiles)
VELDRA_SUBSYSTEM(test_more_records, replacedReset)
VELDRA_SUBSYSTEM(test_more_records, otherRecordsReset)

// The calls of this test's entries among those of every module linked.
std::string testCalls(void (*reset)()) {
    g_calls.clear();
    reset();
    return g_calls;
}

TEST(Subsystem, ResetAllRunsTheRecordsThenTheStagesInOrder) {
    EXPECT_EQ(testCalls(&SUBSYSTEM::resetAll), "RrFSAU");
}

TEST(Subsystem, ResetRecordsLeavesTheMachinery) {
    EXPECT_EQ(testCalls(&SUBSYSTEM::resetRecords), "Rr");
}

TEST(Subsystem, EachNameIsRegisteredOnce) {
    int count = 0;
    for (const SUBSYSTEM::Entry& e : SUBSYSTEM::entries()) {
        for (const SUBSYSTEM::Entry& f : SUBSYSTEM::entries()) {
            if (&e != &f) {
                EXPECT_NE(e.name, f.name);
            }
        }
        if (e.name == "test_more_records") {
            ++count;
            EXPECT_EQ(e.reset, &otherRecordsReset);
        }
    }
    EXPECT_EQ(count, 1);
}

}  // namespace
