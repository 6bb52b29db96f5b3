// Reallocation of registered arrays: values carried over, entries and
// counts brought up to date, and every way a reallocation is refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "memory_test_support.h"
#include "engine/memory/memorymanager.h"
#include "engine/memory/memorymanager_data.h"

namespace {

using namespace MEMORYMANAGERMODULE;
using memtest::message;

// Follows registered arrays through a change of size and checks the caller's reference, the
// registry entry and the totals after it. The helpers read the entry without writing a message, so
// they can be called before the message is compared. Successful cases write recognisable values
// first and look for them afterwards. Refused cases check that nothing moved: type text, values,
// totals and the reallocation counter. The last tests cover the entries whose storage the registry
// did not allocate or no longer has.
class Reallocate : public memtest::MemoryTest {
  protected:
    // Gives null for a variable that is not registered. Callers in these tests use the result
    // unchecked, so they ask only for names they allocated or checked in.
    static MEMORYTYPE* entryOf(const std::string& name, const std::string& path) {
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        GET_FROM_MEMORYLIST(name, path, entry, found, false);
        return entry;
    }
    static std::string typeOf(const std::string& name, const std::string& path) {
        return std::string(entryOf(name, path)->memtype.trimmed());
    }
};

TEST_F(Reallocate, ARank1DoubleGrowsAndKeepsItsValues) {
    Ptr<double, 1> a;
    ALLOCATE_DBL1D(a, 5, "A", "P");
    for (int32_t i = 1; i <= 5; ++i) a(i) = 1.5 * i;
    REALLOCATE_DBL1D(a, 8, "A", "P");
    EXPECT_EQ(message(), "");
    ASSERT_EQ(a.size(), 8);
    // Only the five old values are compared; nothing is claimed about the three new ones.
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(a(i), 1.5 * i) << i;
    const MEMORYTYPE* e = entryOf("A", "P");
    EXPECT_EQ(e->isize, 8);
    EXPECT_EQ(e->nrealloc, 1);
    EXPECT_TRUE(e->master);
    EXPECT_EQ(typeOf("A", "P"), "DOUBLE (8)");
    // The total follows the difference, 5 + 3 = 8; adding the new size in full would give 13.
    EXPECT_EQ(registry().realCount, 8);
    REALLOCATE_DBL1D(a, 9, "A", "P");
    EXPECT_EQ(entryOf("A", "P")->nrealloc, 2);
}

TEST_F(Reallocate, ARank1IntegerShrinksToItsFirstValues) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 10, "A", "P");
    for (int32_t i = 1; i <= 10; ++i) a(i) = i * i;
    // A second reference to the first storage, taken before the change, so that its fate can be
    // seen after the array has moved on.
    Ptr<int32_t, 1> old = a;
    // Rank-1 arrays may shrink, unlike rank-2 and string arrays below. The values past the new end
    // are lost, and the total drops from 10 to 4.
    REALLOCATE_INT1D(a, 4, "A", "P");
    EXPECT_EQ(std::vector<int32_t>(a.values().begin(), a.values().end()), (std::vector<int32_t>{1, 4, 9, 16}));
    EXPECT_EQ(registry().integerCount, 4);
    EXPECT_EQ(typeOf("A", "P"), "INTEGER (4)");
    // The old storage was given back: a reference to it knows.
    EXPECT_TRUE(old.released());
}

TEST_F(Reallocate, ARank2ArrayKeepsEveryValueAtItsIndices) {
    Ptr<int32_t, 2> a;
    ALLOCATE_INT2D(a, 3, 2, "A", "P");
    for (int32_t j = 1; j <= 2; ++j) {
        for (int32_t i = 1; i <= 3; ++i) a(i, j) = 10 * i + j;
    }
    // Values must be copied by index and not as one block. The first index runs fastest, so a(1,2)
    // moves from offset 3 to offset 4 when the first extent grows from 3 to 4; a block copy would
    // leave 12 at a(4,1).
    REALLOCATE_INT2D(a, 4, 3, "A", "P");
    EXPECT_EQ(message(), "");
    ASSERT_EQ(a.extent(1), 4);
    ASSERT_EQ(a.extent(2), 3);
    for (int32_t j = 1; j <= 2; ++j) {
        for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(a(i, j), 10 * i + j) << i << "," << j;
    }
    EXPECT_EQ(typeOf("A", "P"), "INTEGER (4,3)");
    EXPECT_EQ(entryOf("A", "P")->isize, 12);
    EXPECT_EQ(registry().integerCount, 12);

    Ptr<double, 2> d;
    ALLOCATE_DBL2D(d, 2, 2, "D", "P");
    d(2, 2) = 7.25;
    // Only the last extent grows here, so the old values keep their offsets.
    REALLOCATE_DBL2D(d, 2, 5, "D", "P");
    EXPECT_EQ(d(2, 2), 7.25);
    EXPECT_EQ(typeOf("D", "P"), "DOUBLE (2,5)");
    EXPECT_EQ(registry().realCount, 10);
}

TEST_F(Reallocate, AStringArrayKeepsItsRowsAndAddsBlankOnes) {
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 10, 3, "S", "P");
    (*rows)[0] = "first     ";
    (*rows)[2] = "third     ";
    // Row 2 was never written and stays blank, just like the two added rows. Items are characters,
    // so the total goes from 30 to 50.
    REALLOCATE_STR1D(rows, 10, 5, "S", "P");
    EXPECT_EQ(message(), "");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"first     ", std::string(10, ' '), "third     ",
                                               std::string(10, ' '), std::string(10, ' ')}));
    EXPECT_EQ(registry().characterCount, 50);
    EXPECT_EQ(typeOf("S", "P"), "STRING LEN=10 (5)");
    EXPECT_EQ(entryOf("S", "P")->isize, 50);
    EXPECT_EQ(entryOf("S", "P")->nrealloc, 1);
}

TEST_F(Reallocate, AMissingVariableChangesNothing) {
    Ptr<int32_t, 1> a = Ptr<int32_t, 1>::make(3);
    // The address is kept because an unchanged size would not show whether the array had been
    // moved.
    const int32_t* before = a.values().data();
    REALLOCATE_INT1D(a, 5, "NONE", "P");
    EXPECT_EQ(message(), missing("NONE", "P"));
    EXPECT_EQ(a.values().data(), before);
    Ptr<double, 2> d;
    REALLOCATE_DBL2D(d, 2, 2, "NONE", "P");
    EXPECT_EQ(message(), missing("NONE", "P"));
    EXPECT_FALSE(d.associated());
    // The string version reports a missing variable with a message of its own, which is why
    // missing() is not used for it.
    Str1dPtr rows = std::make_unique<std::vector<std::string>>(2, "ab");
    REALLOCATE_STR1D(rows, 2, 4, "NONE", "P");
    EXPECT_EQ(message(), "Programming error, varible 'NONE' from 'P' is not defined in the memory manager. Use "
                         "mem_allocate instead.");
    EXPECT_EQ(rows->size(), 2u);
    EXPECT_EQ(registry().integerCount + registry().realCount + registry().characterCount, 0);
}

TEST_F(Reallocate, RefusedReallocationsChangeNothing) {
    Ptr<int32_t, 2> a;
    ALLOCATE_INT2D(a, 3, 2, "A", "P");
    a(3, 2) = 32;
    Ptr<double, 1> d;
    ALLOCATE_DBL1D(d, 4, "D", "P");
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 10, 3, "S", "P");
    // Empty references of a type or rank that does not match the entry. The registered entry
    // decides about the refusal, not the state of the reference passed in.
    Ptr<double, 2> other2;
    Ptr<int32_t, 1> other1;
    struct Case {
        std::string label;
        std::function<void()> call;
        std::string message;
    };
    const std::string prefix = "Programming error in memory manager. Variable ";
    // The shrink case keeps the number of items at 6, since 3 by 2 becomes 2 by 3, and is still
    // refused: a(3,1) and a(3,2) would have no place. The message quotes the old type text, so
    // that text must be unchanged when the next case runs.
    const std::vector<Case> cases = {
        {"shrink", [&] { REALLOCATE_INT2D(a, 2, 3, "A", "P"); },
         prefix + "'A' in 'P' cannot be reallocated from INTEGER (3,2) to (2,3): an extent would shrink."},
        {"wrong kind", [&] { REALLOCATE_DBL2D(other2, 4, 4, "A", "P"); },
         prefix + "'A' in 'P' is INTEGER (3,2), not a rank-2 double array."},
        {"wrong rank", [&] { REALLOCATE_INT1D(other1, 4, "D", "P"); },
         prefix + "'D' in 'P' is DOUBLE (4), not a rank-1 integer array."},
        {"negative", [&] { REALLOCATE_DBL1D(d, -1, "D", "P"); },
         prefix + "'D' in 'P' cannot have the negative extent -1."},
        {"fewer rows", [&] { REALLOCATE_STR1D(rows, 10, 2, "S", "P"); },
         prefix + "'S' in 'P' cannot be reallocated from STRING LEN=10 (3) to 2 rows: the row count would shrink."},
        {"other length", [&] { REALLOCATE_STR1D(rows, 12, 5, "S", "P"); },
         prefix + "'S' in 'P' cannot be reallocated from STRING LEN=10 (3) to strings of 12 characters: the "
                  "string length cannot change."},
        {"not strings", [&] { REALLOCATE_STR1D(rows, 10, 5, "D", "P"); },
         prefix + "'D' in 'P' is DOUBLE (4), not a string array."},
    };
    // The variables are shared by all cases, so the full state is compared after each call; a
    // change made by one case is then reported there and not in a later one.
    for (const auto& c : cases) {
        ERRORLOGMOD::reset();
        c.call();
        EXPECT_EQ(message(), c.message) << c.label;
        EXPECT_EQ(typeOf("A", "P"), "INTEGER (3,2)");
        EXPECT_EQ(typeOf("D", "P"), "DOUBLE (4)");
        EXPECT_EQ(typeOf("S", "P"), "STRING LEN=10 (3)");
        EXPECT_EQ(a(3, 2), 32);
        EXPECT_EQ(rows->size(), 3u);
        EXPECT_EQ(registry().integerCount, 6);
        EXPECT_EQ(registry().realCount, 4);
        // Three rows of 10 characters. A row count or a wrong string length in a refused call must
        // not reach the total.
        EXPECT_EQ(registry().characterCount, 30);
        for (const char* name : {"A", "D", "S"}) EXPECT_EQ(entryOf(name, "P")->nrealloc, 0) << c.label;
    }
}

TEST_F(Reallocate, AReallocationThatCannotGrowKeepsTheOldStorage) {
    Ptr<double, 1> a;
    ALLOCATE_DBL1D(a, 5, "A", "P");
    a(5) = 5.5;
    // Room for 10 doubles: the 11 asked for need 88 bytes. New storage has to be obtained before
    // the old is given up, or the five values would be gone when the request fails.
    setStorageLimit(8 * 10);
    REALLOCATE_DBL1D(a, 11, "A", "P");
    EXPECT_EQ(message(), "Error trying to allocate memory. Path 'P' variable name 'A' size '11'. Error message is "
                         "'Cannot allocate memory'. Status code is 12.");
    ASSERT_TRUE(a.associated());
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(a(5), 5.5);
    EXPECT_EQ(typeOf("A", "P"), "DOUBLE (5)");
    EXPECT_EQ(registry().realCount, 5);
    EXPECT_EQ(entryOf("A", "P")->nrealloc, 0);
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 10, 3, "S", "P");
    // The limit still applies: 30 characters fitted above, 90 do not, and the three rows stay.
    REALLOCATE_STR1D(rows, 10, 9, "S", "P");
    EXPECT_NE(message().find("variable name 'S' size '90'"), std::string::npos);
    EXPECT_EQ(rows->size(), 3u);
}

TEST_F(Reallocate, AVariableThatDidNotOwnItsStorageGetsItsOwn) {
    auto own = Ptr<int32_t, 1>::make(3);
    own(1) = 7;
    own(2) = 8;
    own(3) = 9;
    // The entry is not master, so the reallocation below must not release this storage.
    CHECKIN_INT1D(own, "C", "P", "OWNER", "Q");
    Ptr<int32_t, 1> c;
    SETPTR_INT1D(c, "C", "P");
    REALLOCATE_INT1D(c, 5, "C", "P");
    EXPECT_EQ(message(), "");
    // The owner's storage stays the owner's, untouched.
    ASSERT_TRUE(own.associated());
    EXPECT_EQ(own.size(), 3);
    EXPECT_EQ(own(3), 9);
    // The variable has its own copy now and counts it whole.
    EXPECT_NE(c.values().data(), own.values().data());
    // The old values were copied into the new storage before the entry let go of the shared one.
    EXPECT_EQ(c(1), 7);
    EXPECT_EQ(c(3), 9);
    EXPECT_TRUE(entryOf("C", "P")->master);
    // The checked-in array had added nothing to the total, so the new size counts in full: 5, not
    // the difference of 2.
    EXPECT_EQ(registry().integerCount, 5);
}

TEST_F(Reallocate, AReleasedVariableIsRefused) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 3, "A", "P");
    // Releases the storage but leaves the entry, whose type text still reads "INTEGER (3)". The
    // lookup therefore succeeds, and the refusal comes from the missing storage, not from a
    // missing variable.
    DEALLOCATE_INT1D(a);
    REALLOCATE_INT1D(a, 6, "A", "P");
    EXPECT_EQ(message(), "Programming error in memory manager. Variable 'A' in 'P' has no storage: it has been "
                         "released.");
    EXPECT_FALSE(a.associated());
    EXPECT_EQ(typeOf("A", "P"), "INTEGER (3)");
}

}  // namespace
