// Reference sharing and copies: references that observe a variable's
// storage, independent copies, variables that use another's storage, and
// references that outlive the storage they observed.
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

// Common opening of the refusals that concern a registered variable. Messages about a dead
// reference begin differently and are written out where they are expected.
const std::string kPrefix = "Programming error in memory manager. Variable ";

class Share : public memtest::MemoryTest {
  protected:
    // Looks up the registry's own entry, not a copy, so it shows the state after the latest call.
    // The pointer starts as null, and the found flag is not handed on; a test that doubts the
    // entry exists has to check the pointer.
    static MEMORYTYPE* entryOf(const std::string& name, const std::string& path) {
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        GET_FROM_MEMORYLIST(name, path, entry, found, false);
        return entry;
    }
    // Counts entries, not storage: a released variable stays in the list and still counts.
    static int32_t count() { return MEMORYLISTMODULE::COUNT(registry().memorylist); }
};

TEST_F(Share, SetReferencesShareTheStorage) {
    Ptr<double, 2> a;
    ALLOCATE_DBL2D(a, 4, 3, "A", "P");
    Ptr<double, 2> first;
    Ptr<double, 2> second;
    // Pointing a reference at a variable goes by name and path; the reference a itself plays no
    // part in it.
    SETPTR_DBL2D(first, "A", "P");
    // Indices start at 1, so (4,3) is the last element of the 4 by 3 array. The value is written
    // through one reference and read through another to show that there is one storage.
    first(4, 3) = 43.0;
    SETPTR_DBL2D(second, "A", "P");
    EXPECT_EQ(second(4, 3), 43.0);
    EXPECT_EQ(second.extent(1), 4);
    EXPECT_EQ(second.extent(2), 3);
    EXPECT_EQ(a(4, 3), 43.0);
    // References set with SETPTR add no entry of their own.
    EXPECT_EQ(count(), 1);

    // Every member reaches its own kind of variable.
    Ptr<bool, 0> l;
    Ptr<int32_t, 0> i;
    Ptr<double, 0> d;
    Ptr<int32_t, 1> i1;
    Ptr<int32_t, 2> i2;
    Ptr<int32_t, 3> i3;
    Ptr<double, 1> d1;
    Ptr<double, 3> d3;
    // The variables share the path P and differ by name, which is enough to tell them apart in the
    // lookup.
    ALLOCATE_LOGICAL(l, "L", "P");
    ALLOCATE_INT(i, "I", "P");
    ALLOCATE_DBL(d, "D", "P");
    ALLOCATE_INT1D(i1, 2, "I1", "P");
    ALLOCATE_INT2D(i2, 2, 2, "I2", "P");
    ALLOCATE_INT3D(i3, 2, 2, 2, "I3", "P");
    ALLOCATE_DBL1D(d1, 2, "D1", "P");
    ALLOCATE_DBL3D(d3, 2, 2, 2, "D3", "P");
    *l = true;
    *i = -5;
    *d = 2.5;
    i1(2) = 12;
    // The position is deliberately off the diagonal: with rows and columns mixed up, the read
    // below would find element (1,2) and not the 21.
    i2(2, 1) = 21;
    i3(2, 2, 2) = 222;
    d1(1) = 0.125;
    d3(1, 2, 1) = 1.5;
    Ptr<bool, 0> l2;
    Ptr<int32_t, 0> i0b;
    Ptr<double, 0> d0b;
    Ptr<int32_t, 1> i1b;
    Ptr<int32_t, 2> i2b;
    Ptr<int32_t, 3> i3b;
    Ptr<double, 1> d1b;
    Ptr<double, 3> d3b;
    SETPTR_LOGICAL(l2, "L", "P");
    SETPTR_INT(i0b, "I", "P");
    SETPTR_DBL(d0b, "D", "P");
    SETPTR_INT1D(i1b, "I1", "P");
    SETPTR_INT2D(i2b, "I2", "P");
    SETPTR_INT3D(i3b, "I3", "P");
    SETPTR_DBL1D(d1b, "D1", "P");
    SETPTR_DBL3D(d3b, "D3", "P");
    // Checked before the values are read, so a refused reference shows up by its message and not
    // first as a failed read.
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(*l2);
    EXPECT_EQ(*i0b, -5);
    EXPECT_EQ(*d0b, 2.5);
    EXPECT_EQ(i1b(2), 12);
    EXPECT_EQ(i2b(2, 1), 21);
    EXPECT_EQ(i3b(2, 2, 2), 222);
    EXPECT_EQ(d1b(1), 0.125);
    EXPECT_EQ(d3b(1, 2, 1), 1.5);
}

TEST_F(Share, ACopyWithoutCopyPathIsIndependentAndUnregistered) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 4, "A", "P");
    for (int32_t i = 1; i <= 4; ++i) a(i) = i;
    Ptr<int32_t, 1> copy;
    COPYPTR_INT1D(copy, "A", "P");
    EXPECT_EQ(message(), "");
    // Without a copy path the reference holds the new storage itself, unlike one set with SETPTR,
    // which just observes.
    EXPECT_TRUE(copy.ownsStorage());
    EXPECT_EQ(std::vector<int32_t>(copy.values().begin(), copy.values().end()), (std::vector<int32_t>{1, 2, 3, 4}));
    copy(2) = 99;
    EXPECT_EQ(a(2), 2);
    EXPECT_EQ(count(), 1);
    // The count stays at the 4 integers of A; the 4 of the copy belong to the caller and are not
    // added.
    EXPECT_EQ(registry().integerCount, 4);
    // Releasing it is the caller's business: the registry leaves it alone.
    DEALLOCATE_INT1D(copy);
    // The deallocation finds no entry for this storage and leaves it in place, so the caller has
    // to let go of it with reset.
    EXPECT_TRUE(copy.associated());
    copy.reset();
    EXPECT_FALSE(copy.associated());
}

TEST_F(Share, ACopyIntoACopyPathIsRegisteredLikeAnAllocation) {
    Ptr<double, 2> a;
    ALLOCATE_DBL2D(a, 4, 3, "A", "P");
    a(4, 3) = 4.3;
    Ptr<double, 2> copy;
    // The copy keeps the name and takes the new path, which makes it a second variable, 'A' in
    // 'Q'.
    COPYPTR_DBL2D(copy, "A", "P", std::string_view("Q"));
    EXPECT_EQ(message(), "");
    ASSERT_EQ(count(), 2);
    const MEMORYTYPE* e = entryOf("A", "Q");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->memtype.trimmed(), "DOUBLE (4,3)");
    // The entry is built from the shape of the source: 4 * 3 = 12 items. The real count therefore
    // goes from 12 to 24.
    EXPECT_EQ(e->isize, 12);
    EXPECT_TRUE(e->master);
    EXPECT_EQ(registry().realCount, 24);
    EXPECT_EQ(copy(4, 3), 4.3);
    copy(4, 3) = 0;
    EXPECT_EQ(a(4, 3), 4.3);
    // Registering the copy must not disturb the entry it was made from.
    EXPECT_EQ(entryOf("A", "P")->memtype.trimmed(), "DOUBLE (4,3)");

    Ptr<int32_t, 2> i2;
    ALLOCATE_INT2D(i2, 2, 2, "I", "P");
    i2(1, 2) = 12;
    Ptr<int32_t, 2> i2copy;
    COPYPTR_INT2D(i2copy, "I", "P", std::string_view("Q"));
    EXPECT_EQ(i2copy(1, 2), 12);
    Ptr<double, 1> d1;
    ALLOCATE_DBL1D(d1, 3, "D", "P");
    Ptr<double, 1> d1copy;
    COPYPTR_DBL1D(d1copy, "D", "P");
    EXPECT_EQ(d1copy.size(), 3);
}

TEST_F(Share, CopyDbl1dFillsOnlyTheVariablesLength) {
    Ptr<double, 1> a;
    ALLOCATE_DBL1D(a, 5, "A", "P");
    for (int32_t i = 1; i <= 5; ++i) a(i) = i;
    // The filler value -1 makes elements that were not written recognisable.
    std::vector<double> target(8, -1.0);
    COPY_DBL1D(target, "A", "P");
    EXPECT_EQ(target, (std::vector<double>{1, 2, 3, 4, 5, -1, -1, -1}));
    // A target that is too short gets nothing at all: its three elements keep -1 and are not
    // filled with the first three values.
    std::vector<double> shorter(3, -1.0);
    COPY_DBL1D(shorter, "A", "P");
    EXPECT_EQ(message(), kPrefix + "'A' in 'P' has 5 values, more than the 3 elements of the array it is copied into.");
    EXPECT_EQ(shorter, (std::vector<double>{-1, -1, -1}));
}

TEST_F(Share, ReassignmentLetsAVariableUseAnothersStorage) {
    Ptr<int32_t, 1> a;
    Ptr<int32_t, 1> b;
    ALLOCATE_INT1D(a, 10, "A", "PA");
    ALLOCATE_INT1D(b, 7, "B", "PB");
    for (int32_t i = 1; i <= 7; ++i) b(i) = 100 + i;
    // A second reference to the storage A has before the call. Once a is pointed at B, this is the
    // one left to show that the old storage was released.
    Ptr<int32_t, 1> oldA = a;
    // The first pair names the variable that changes, the second pair the one whose storage it
    // uses from now on.
    REASSIGNPTR_INT1D(a, "A", "PA", "B", "PB");
    EXPECT_EQ(message(), "");
    // Starts at 10 + 7 = 17. The 10 integers of A are given back, and the shared 7 count once, for
    // their owner B.
    EXPECT_EQ(registry().integerCount, 7);
    EXPECT_TRUE(oldA.released());  // A's own storage was given back
    const MEMORYTYPE* e = entryOf("A", "PA");
    EXPECT_EQ(e->isize, 7);
    EXPECT_EQ(e->memtype.trimmed(), "INTEGER (7)");
    // A is no longer master of its storage; the entry names B and its path instead, and the detail
    // report prints them as the associated variable.
    EXPECT_FALSE(e->master);
    EXPECT_EQ(e->mastername.trimmed(), "B");
    EXPECT_EQ(e->masterPath.trimmed(), "PB");
    EXPECT_EQ(a(7), 107);
    // Equal addresses prove sharing, where equal values could also come from a copy.
    EXPECT_EQ(a.values().data(), b.values().data());
    // B is not changed.
    EXPECT_TRUE(entryOf("B", "PB")->master);
    EXPECT_EQ(entryOf("B", "PB")->isize, 7);

    Ptr<double, 2> d;
    Ptr<double, 2> e2;
    ALLOCATE_DBL2D(d, 2, 2, "D", "P");
    ALLOCATE_DBL2D(e2, 3, 2, "E", "P");
    REASSIGNPTR_DBL2D(d, "D", "P", "E", "P");
    EXPECT_EQ(entryOf("D", "P")->memtype.trimmed(), "DOUBLE (3,2)");
    EXPECT_EQ(entryOf("D", "P")->isize, 6);
    // D had 2 * 2 = 4 reals and E has 3 * 2 = 6. After D's own are released the count is 6,
    // although both entries report 6 items.
    EXPECT_EQ(registry().realCount, 6);
    Ptr<int32_t, 2> i2;
    Ptr<int32_t, 2> j2;
    ALLOCATE_INT2D(i2, 1, 1, "I2", "P");
    ALLOCATE_INT2D(j2, 2, 3, "J2", "P");
    REASSIGNPTR_INT2D(i2, "I2", "P", "J2", "P");
    EXPECT_EQ(entryOf("I2", "P")->memtype.trimmed(), "INTEGER (2,3)");
    Ptr<double, 1> x;
    Ptr<double, 1> y;
    ALLOCATE_DBL1D(x, 1, "X", "P");
    ALLOCATE_DBL1D(y, 4, "Y", "P");
    REASSIGNPTR_DBL1D(x, "X", "P", "Y", "P");
    EXPECT_EQ(entryOf("X", "P")->memtype.trimmed(), "DOUBLE (4)");
}

TEST_F(Share, EveryOperationRefusesAMissingVariable) {
    // Starts with storage of its own, outside the registry, so that a refused call which still
    // cleared or moved the reference would be noticed.
    Ptr<int32_t, 1> a = Ptr<int32_t, 1>::make(2);
    const int32_t* before = a.values().data();
    std::vector<double> target(4, 0.0);
    Ptr<double, 2> d2;
    // The calls are wrapped in functions so that each runs in the loop after the error log has
    // been reset. In "reassign A" neither X nor Y exists.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"setptr", [&] { SETPTR_INT1D(a, "X", "P"); }},
        {"copyptr", [&] { COPYPTR_INT1D(a, "X", "P"); }},
        {"copyptr to path", [&] { COPYPTR_INT1D(a, "X", "P", std::string_view("Q")); }},
        {"copy_dbl1d", [&] { COPY_DBL1D(target, "X", "P"); }},
        {"reassign A", [&] { REASSIGNPTR_INT1D(a, "X", "P", "Y", "P"); }},
        {"setptr dbl2d", [&] { SETPTR_DBL2D(d2, "X", "P"); }},
    };
    for (const auto& [label, call] : cases) {
        // Without the reset, the message of the case before could satisfy the check for a call
        // that logged nothing.
        ERRORLOGMOD::reset();
        call();
        EXPECT_NE(message().find("does not exist in memory manager"), std::string::npos) << label;
        EXPECT_EQ(a.values().data(), before) << label;
    }
    // With only B missing, the message names B.
    Ptr<int32_t, 1> x;
    ALLOCATE_INT1D(x, 3, "X", "P");
    REASSIGNPTR_INT1D(x, "X", "P", "NOPE", "Q");
    EXPECT_EQ(message(), missing("NOPE", "Q"));
    // A refusal over B leaves X as it was, still owner of its storage; a half-done reassignment
    // would lose its three integers.
    EXPECT_TRUE(entryOf("X", "P")->master);
    EXPECT_FALSE(d2.associated());
    // X is the one entry. The refused copy to path Q has not left an empty variable behind.
    EXPECT_EQ(count(), 1);
}

TEST_F(Share, AVariableOfAnotherKindIsRefused) {
    Ptr<double, 1> d;
    ALLOCATE_DBL1D(d, 5, "D", "P");
    Ptr<int32_t, 1> i;
    ALLOCATE_INT1D(i, 5, "I", "P");
    Ptr<int32_t, 1> wrong;
    SETPTR_INT1D(wrong, "D", "P");
    // The message sets the type text of the entry against the kind the call works with, so both
    // sides of the mismatch can be read from it.
    EXPECT_EQ(message(), kPrefix + "'D' in 'P' is DOUBLE (5), not a rank-1 integer array.");
    EXPECT_FALSE(wrong.associated());
    // The type fits here and the rank does not, which is refused just the same.
    Ptr<double, 2> wrong2;
    COPYPTR_DBL2D(wrong2, "D", "P");
    EXPECT_EQ(message(), kPrefix + "'D' in 'P' is DOUBLE (5), not a rank-2 double array.");
    // Here the variable that would lend its storage has the wrong kind; in the next call it is the
    // one to be changed. Either is enough for a refusal.
    REASSIGNPTR_INT1D(i, "I", "P", "D", "P");
    EXPECT_EQ(message(), kPrefix + "'D' in 'P' is DOUBLE (5), not a rank-1 integer array.");
    REASSIGNPTR_DBL1D(d, "I", "P", "D", "P");
    EXPECT_EQ(message(), kPrefix + "'I' in 'P' is INTEGER (5), not a rank-1 double array.");
    EXPECT_TRUE(entryOf("I", "P")->master);
    EXPECT_EQ(registry().integerCount, 5);
    Ptr<double, 0> scalar;
    SETPTR_DBL(scalar, "D", "P");
    EXPECT_EQ(message(), kPrefix + "'D' in 'P' is DOUBLE (5), not a double scalar.");
}

TEST_F(Share, AVariableSharingItsOwnStorageStaysItsOwner) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 3, "A", "P");
    a(1) = 5;
    // Giving back A's old storage first, as in an ordinary reassignment, would destroy the very
    // storage it is about to use. The value 5, the ownership and the count of 3 must therefore
    // survive.
    REASSIGNPTR_INT1D(a, "A", "P", "A", "P");
    EXPECT_TRUE(entryOf("A", "P")->master);
    EXPECT_EQ(a(1), 5);
    EXPECT_EQ(registry().integerCount, 3);
}

// ---------------------------------------------------------------------------
// References that outlive their owner

TEST_F(Share, AReferenceThatOutlivesItsStorageIsRefused) {
    Ptr<double, 1> a;
    ALLOCATE_DBL1D(a, 4, "A", "P");
    Ptr<double, 1> shared;
    SETPTR_DBL1D(shared, "A", "P");
    // With name and path the entry is found directly, and the reference passed in is cleared as
    // well.
    DEALLOCATE_DBL1D(a, std::string_view("A"), std::string_view("P"));
    EXPECT_FALSE(a.associated());
    EXPECT_FALSE(shared.associated());
    // The observer can tell released storage from never having been set. It reads as an empty
    // array, size 0 and extent 0, and does not expose the old memory.
    EXPECT_TRUE(shared.released());
    EXPECT_EQ(shared.size(), 0);
    EXPECT_EQ(shared.extent(1), 0);
    EXPECT_TRUE(shared.values().empty());
    EXPECT_EQ(message(), "Programming error in memory manager. A reference to variable 'A' in 'P' is used after its "
                         "storage has been released.");
    // The registry refuses to work through it.
    ERRORLOGMOD::reset();
    DEALLOCATE_DBL1D(shared);
    EXPECT_NE(message().find("is used after its storage has been released"), std::string::npos);
    ERRORLOGMOD::reset();
    // A dead reference cannot be checked in, so no entry C appears and the count below stays at 1.
    CHECKIN_DBL1D(shared, "C", "P", "A", "P");
    EXPECT_NE(message().find("is used after its storage has been released"), std::string::npos);
    EXPECT_EQ(count(), 1);
    // The released variable itself cannot be shared any more.
    SETPTR_DBL1D(shared, "A", "P");
    // The wording differs from that for an unknown variable: the entry of A is still in the list,
    // just without storage.
    EXPECT_EQ(message(), kPrefix + "'A' in 'P' has no storage: it has been released.");
}

TEST_F(Share, AVariableSharingReleasedStorageIsRefused) {
    Ptr<int32_t, 1> a;
    Ptr<int32_t, 1> b;
    ALLOCATE_INT1D(a, 3, "A", "PA");
    ALLOCATE_INT1D(b, 2, "B", "PB");
    REASSIGNPTR_INT1D(a, "A", "PA", "B", "PB");
    // B is the owner, so its release also takes away the storage that A has used since the
    // reassignment. A's entry is not told; it finds out when it is next used.
    DEALLOCATE_INT1D(b, std::string_view("B"), std::string_view("PB"));
    const MEMORYTYPE* e = entryOf("A", "PA");
    EXPECT_FALSE(MEMORYTYPEMODULE::MT_ASSOCIATED(*e));
    int32_t rank = 0;
    GET_MEM_RANK("A", "PA", rank);
    // Rank -1 stands for a variable whose storage cannot be reached, as distinct from 0 for a
    // scalar.
    EXPECT_EQ(rank, -1);
    Ptr<int32_t, 1> view;
    // Names both sides: the variable that was asked for and the former owner, as path and name, so
    // the cause can be traced to B.
    const std::string refused = kPrefix + "'A' in 'PA' refers to the storage of 'PB/B', which has been released.";
    SETPTR_INT1D(view, "A", "PA");
    EXPECT_EQ(message(), refused);
    EXPECT_FALSE(view.associated());
    COPYPTR_INT1D(view, "A", "PA", std::string_view("Q"));
    EXPECT_EQ(message(), refused);
    // Growing A is refused too, as there are no old values left to carry over.
    REALLOCATE_INT1D(view, 5, "A", "PA");
    EXPECT_EQ(message(), refused);
    Ptr<int32_t, 1> c;
    ALLOCATE_INT1D(c, 1, "C", "P");
    // A now stands on the lending side. C must not give up its own storage for one that is gone,
    // so it stays master.
    REASSIGNPTR_INT1D(c, "C", "P", "A", "PA");
    EXPECT_EQ(message(), refused);
    EXPECT_TRUE(entryOf("C", "P")->master);
    // A, B and C; the refused copy to Q has added nothing.
    EXPECT_EQ(count(), 3);
}

TEST_F(Share, ACheckedInArrayThatGoesAwayIsNoticed) {
    {
        // The inner scope sets the lifetime of the array: own is its owner, while the registry and
        // the view merely observe it and do not keep it alive.
        auto own = Ptr<double, 1>::make(3);
        CHECKIN_DBL1D(own, "A", "P", "OWNER", "CALLER");
        Ptr<double, 1> view;
        SETPTR_DBL1D(view, "A", "P");
        EXPECT_TRUE(view.associated());
    }  // the caller's array ends here
    Ptr<double, 1> view;
    SETPTR_DBL1D(view, "A", "P");
    EXPECT_EQ(message(), kPrefix + "'A' in 'P' refers to the storage of 'CALLER/OWNER', which has been released.");
    EXPECT_FALSE(view.associated());
    std::vector<double> target(3, 0.0);
    COPY_DBL1D(target, "A", "P");
    EXPECT_EQ(message(), kPrefix + "'A' in 'P' refers to the storage of 'CALLER/OWNER', which has been released.");
    // Releasing it by name lets go of the dead reference without a message.
    ERRORLOGMOD::reset();
    // The view refers to nothing by now, so the entry is found by the name and path alone.
    DEALLOCATE_DBL1D(view, std::string_view("A"), std::string_view("P"));
    EXPECT_EQ(message(), "");
    SETPTR_DBL1D(view, "A", "P");
    // The entry no longer points to the caller's array, so the message changes from storage that
    // was released elsewhere to a variable without storage.
    EXPECT_EQ(message(), kPrefix + "'A' in 'P' has no storage: it has been released.");
}

TEST_F(Share, TheOwnersReferenceKeepsItsStorageWhenPointedAtItAgain) {
    auto own = Ptr<int32_t, 1>::make(2);
    own(2) = 22;
    CHECKIN_INT1D(own, "C", "P", "OWNER", "Q");
    // The reference that owns the array is pointed at the same array. Replacing it with a plain
    // observer would destroy the storage in that moment, so it has to remain the owner.
    SETPTR_INT1D(own, "C", "P");
    EXPECT_TRUE(own.ownsStorage());
    Ptr<int32_t, 1> view;
    SETPTR_INT1D(view, "C", "P");
    EXPECT_EQ(view(2), 22);
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 1, "A", "P");
    // The owner's reference is passed as the one to be pointed at C's storage, which is its own. A
    // gives up its single integer and shares the array, while own must still keep it alive.
    REASSIGNPTR_INT1D(own, "A", "P", "C", "P");
    EXPECT_TRUE(own.ownsStorage());
    EXPECT_EQ(own(2), 22);
    SETPTR_INT1D(view, "A", "P");
    // A now leads to the caller's array, so 22 is found through it as well.
    EXPECT_EQ(view(2), 22);
}

}  // namespace
