// Handlers of registered variables: registration, the index they get, the
// call with their own context, and variables that are not registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_test_support.h"
#include "engine/memory/memorymanager.h"
#include "engine/memory/memorysethandler.h"

namespace {

using namespace MEMORYSETHANDLERMODULE;
using MEMORYMANAGERMODULE::MEMORYTYPE;
using MEMORYMANAGERMODULE::Ptr;
using memtest::message;

// The context handed to the handlers: a log of the calls.
struct Context {
    std::string name;
    // What recordCall passes back, so a test can tell which handler answered.
    int32_t status = 0;
    // Points to the fixture's log and is not owned. It must be set before the handler runs, since
    // recordCall uses it unchecked.
    std::vector<std::string>* calls = nullptr;
};

// The handler gets its context as an untyped reference and asks for the type back. With a wrong
// context the assertion returns early, and status keeps the value it came in with.
void recordCall(LISTMODULE::ObjectRef context, int32_t& status) {
    Context* c = context.as<Context>();
    ASSERT_NE(c, nullptr);
    c->calls->push_back(c->name);
    status = c->status;
}

class SetHandler : public memtest::MemoryTest {
  protected:
    void SetUp() override {
        // The base fixture clears the registry, so it has to run before A and B are allocated.
        MemoryTest::SetUp();
        MEMORYMANAGERMODULE::ALLOCATE_INT(a, "A", "P");
        MEMORYMANAGERMODULE::ALLOCATE_DBL(b, "B", "P");
    }
    // Works only for a registered name in "P": the entry is used without looking at found.
    static int32_t indexOf(const std::string& name) {
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        MEMORYMANAGERMODULE::GET_FROM_MEMORYLIST(name, "P", entry, found);
        return entry->setHandlerIdx;
    }
    Ptr<int32_t, 0> a;
    Ptr<double, 0> b;
    std::vector<std::string> calls;
};

TEST_F(SetHandler, AVariableWithoutHandlerGivesStatusZero) {
    // Starts at a value no handler here returns, so the 0 below must have been written by the
    // call.
    int32_t status = 9;
    ON_MEMORY_SET("A", "P", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(message(), "");
}

TEST_F(SetHandler, EachVariableCallsItsOwnHandlerWithItsOwnContext) {
    Context first{"first", 0, &calls};
    Context second{"second", 5, &calls};
    MEM_REGISTER_HANDLER("A", "P", recordCall, LISTMODULE::ObjectRef(&first));
    MEM_REGISTER_HANDLER("B", "P", recordCall, LISTMODULE::ObjectRef(&second));
    // The index is the position of the record in the handler list, counted from 1.
    EXPECT_EQ(indexOf("A"), 1);
    EXPECT_EQ(indexOf("B"), 2);
    int32_t status = -1;
    ON_MEMORY_SET("B", "P", status);
    EXPECT_EQ(status, 5);
    ON_MEMORY_SET("A", "P", status);
    EXPECT_EQ(status, 0);
    ON_MEMORY_SET("B", "P", status);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "second"}));
}

TEST_F(SetHandler, ASecondRegistrationReplacesTheFirst) {
    Context first{"first", 1, &calls};
    Context second{"second", 2, &calls};
    MEM_REGISTER_HANDLER("A", "P", recordCall, LISTMODULE::ObjectRef(&first));
    MEM_REGISTER_HANDLER("A", "P", recordCall, LISTMODULE::ObjectRef(&second));
    // Replacing appends a new record and moves the variable's index to it. The old record stays in
    // the list, so the count is 2, but it is not called again.
    EXPECT_EQ(indexOf("A"), 2);
    EXPECT_EQ(LISTMODULE::COUNT(state().handlers), 2);
    int32_t status = 0;
    ON_MEMORY_SET("A", "P", status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(SetHandler, AVariableThatIsNotRegisteredGetsNoHandler) {
    Context context{"lost", 3, &calls};
    MEM_REGISTER_HANDLER("NONE", "P", recordCall, LISTMODULE::ObjectRef(&context));
    EXPECT_EQ(message(), missing("NONE", "P"));
    EXPECT_EQ(LISTMODULE::COUNT(state().handlers), 0);
    // The second call has to produce the same text itself; without the reset the old one would
    // pass.
    ERRORLOGMOD::reset();
    int32_t status = 0;
    ON_MEMORY_SET("NONE", "P", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message(), missing("NONE", "P"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(SetHandler, AHandlerIndexWithoutItsRecordIsAFailure) {
    // The handler would return 0, so the 1 below can only come from the failed search for the
    // record.
    Context context{"gone", 0, &calls};
    MEM_REGISTER_HANDLER("A", "P", recordCall, LISTMODULE::ObjectRef(&context));
    MEMORYSETHANDLERMODULE::reset();  // the records go, the registry keeps the index
    int32_t status = 0;
    ON_MEMORY_SET("A", "P", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message(), "Programming error in memory manager. The set handler 1 of variable 'A' in 'P' does not "
                         "exist.");
    EXPECT_TRUE(calls.empty());
}

}  // namespace
