// Release of registered variables: by reference alone or by name, scalars,
// arrays and strings, storage a variable only refers to, and releasing
// twice.
#include <gtest/gtest.h>

#include <array>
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

// The tests register variables under a name and a path, release them, and then check both sides:
// the reference the caller holds and the entry the registry keeps. A successful release empties
// the reference passed in and turns the entry's rank to -1, while the entry itself and the running
// totals stay. Given no name, the entry is searched for by its storage; given both name and path,
// that entry is taken and must match in type and storage. Because the reference passed in is
// emptied, copies made beforehand serve as witnesses that the storage is gone.
class Deallocate : public memtest::MemoryTest {
  protected:
    // Drops the found flag, so a caller that dereferences the result must ask for a variable that
    // has been registered.
    static MEMORYTYPE* entryOf(const std::string& name, const std::string& path) {
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        GET_FROM_MEMORYLIST(name, path, entry, found, false);
        return entry;
    }
    // Starting from 0 keeps the two answers the array tests look for, -1 after a release and 1 for
    // a live one-dimensional array, from coming out of the initial value.
    static int32_t rankOf(const std::string& name, const std::string& path) {
        int32_t rank = 0;
        GET_MEM_RANK(name, path, rank);
        return rank;
    }
};

TEST_F(Deallocate, ReleasingByReferenceDetachesTheEntryAndKeepsItsRecord) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 10, "A", "P");
    // Must be copied before the release: afterwards a is empty and can no longer report what
    // became of the storage.
    Ptr<int32_t, 1> other = a;
    DEALLOCATE_INT1D(a);
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(a.associated());
    EXPECT_FALSE(a.released());  // the caller's reference is empty, not dangling
    EXPECT_TRUE(other.released());
    int32_t items = 0;
    GET_ISIZE("A", "P", items);
    EXPECT_EQ(items, 10);
    EXPECT_EQ(rankOf("A", "P"), -1);
    // 42 is a marker that differs from the real extent of 10, so finding it unchanged shows that
    // the shape query writes nothing for a detached entry.
    std::array<int32_t, 1> shape{42};
    GET_MEM_SHAPE("A", "P", shape);
    EXPECT_EQ(shape[0], 42);
    // The total counts what was registered and does not go down on release, so the 10 integers
    // still show.
    EXPECT_EQ(registry().integerCount, 10);
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 1);
    EXPECT_FALSE(MEMORYTYPEMODULE::MT_ASSOCIATED(*entryOf("A", "P")));
}

TEST_F(Deallocate, EveryArrayMemberReleasesByReferenceAndByName) {
    const std::string_view n = "V";
    const std::string_view p = "P";
    // Each closure declares its own pointer type, which lets nine differently typed members share
    // one loop. The witness w is checked inside the closure because it goes out of scope with it.
    const std::vector<std::pair<std::string, std::function<void(bool)>>> cases = {
        {"int1d", [&](bool byName) {
             Ptr<int32_t, 1> a;
             ALLOCATE_INT1D(a, 3, n, p);
             Ptr<int32_t, 1> w = a;
             byName ? DEALLOCATE_INT1D(a, n, p) : DEALLOCATE_INT1D(a);
             EXPECT_TRUE(w.released());
         }},
        {"int2d", [&](bool byName) {
             Ptr<int32_t, 2> a;
             ALLOCATE_INT2D(a, 3, 2, n, p);
             Ptr<int32_t, 2> w = a;
             byName ? DEALLOCATE_INT2D(a, n, p) : DEALLOCATE_INT2D(a);
             EXPECT_TRUE(w.released());
         }},
        {"int3d", [&](bool byName) {
             Ptr<int32_t, 3> a;
             ALLOCATE_INT3D(a, 3, 2, 1, n, p);
             Ptr<int32_t, 3> w = a;
             byName ? DEALLOCATE_INT3D(a, n, p) : DEALLOCATE_INT3D(a);
             EXPECT_TRUE(w.released());
         }},
        {"dbl1d", [&](bool byName) {
             Ptr<double, 1> a;
             ALLOCATE_DBL1D(a, 3, n, p);
             Ptr<double, 1> w = a;
             byName ? DEALLOCATE_DBL1D(a, n, p) : DEALLOCATE_DBL1D(a);
             EXPECT_TRUE(w.released());
         }},
        {"dbl2d", [&](bool byName) {
             Ptr<double, 2> a;
             ALLOCATE_DBL2D(a, 3, 2, n, p);
             Ptr<double, 2> w = a;
             byName ? DEALLOCATE_DBL2D(a, n, p) : DEALLOCATE_DBL2D(a);
             EXPECT_TRUE(w.released());
         }},
        {"dbl3d", [&](bool byName) {
             Ptr<double, 3> a;
             ALLOCATE_DBL3D(a, 3, 2, 2, n, p);
             Ptr<double, 3> w = a;
             byName ? DEALLOCATE_DBL3D(a, n, p) : DEALLOCATE_DBL3D(a);
             EXPECT_TRUE(w.released());
         }},
        {"sgl1d", [&](bool byName) {
             Ptr<float, 1> a;
             ALLOCATE_SGL1D(a, 3, n, p);
             Ptr<float, 1> w = a;
             byName ? DEALLOCATE_SGL1D(a, n, p) : DEALLOCATE_SGL1D(a);
             EXPECT_TRUE(w.released());
         }},
        {"sgl2d", [&](bool byName) {
             Ptr<float, 2> a;
             ALLOCATE_SGL2D(a, 3, 2, n, p);
             Ptr<float, 2> w = a;
             byName ? DEALLOCATE_SGL2D(a, n, p) : DEALLOCATE_SGL2D(a);
             EXPECT_TRUE(w.released());
         }},
        {"sgl3d", [&](bool byName) {
             Ptr<float, 3> a;
             ALLOCATE_SGL3D(a, 3, 2, 2, n, p);
             Ptr<float, 3> w = a;
             byName ? DEALLOCATE_SGL3D(a, n, p) : DEALLOCATE_SGL3D(a);
             EXPECT_TRUE(w.released());
         }},
    };
    for (const auto& [label, run] : cases) {
        for (const bool byName : {false, true}) {
            // The 18 runs (nine members, by reference and then by name) all register the same V in
            // P, so each one is preceded by a clear.
            clear();
            run(byName);
            EXPECT_EQ(message(), "") << label << (byName ? " by name" : "");
            // By now the closure's references are gone; the rank is read from the entry alone.
            EXPECT_EQ(rankOf("V", "P"), -1) << label;
        }
    }
}

TEST_F(Deallocate, ScalarsAreFoundByTheirStorage) {
    Ptr<bool, 0> l;
    Ptr<int32_t, 0> i;
    Ptr<double, 0> d;
    Ptr<float, 0> s;
    ALLOCATE_LOGICAL(l, "L", "P");
    ALLOCATE_INT(i, "I", "P");
    ALLOCATE_DBL(d, "D", "P");
    ALLOCATE_SGL(s, "S", "P");
    DEALLOCATE_LOGICAL(l);
    DEALLOCATE_INT(i);
    DEALLOCATE_DBL(d);
    DEALLOCATE_SGL(s);
    for (const char* name : {"L", "I", "D", "S"}) EXPECT_EQ(rankOf(name, "P"), -1) << name;
    EXPECT_FALSE(l.associated() || i.associated() || d.associated() || s.associated());
    // A scalar the registry does not know is left alone, reference and all.
    auto mine = Ptr<double, 0>::make();
    *mine = 3.5;
    // The search by storage finds no entry for mine, and that is not reported as an error: the
    // value 3.5 stays readable.
    DEALLOCATE_DBL(mine);
    EXPECT_TRUE(mine.associated());
    EXPECT_EQ(*mine, 3.5);
    EXPECT_EQ(message(), "");
}

TEST_F(Deallocate, ACheckedInArrayIsOnlyDetached) {
    auto own = Ptr<int32_t, 1>::make(4);
    for (int32_t k = 1; k <= 4; ++k) own(k) = k * 11;
    // Registers storage that own already holds, so C refers to it without being its owner.
    CHECKIN_INT1D(own, "C", "P", "OWNER", "Q");
    Ptr<int32_t, 1> ref;
    SETPTR_INT1D(ref, "C", "P");
    DEALLOCATE_INT1D(ref);
    EXPECT_FALSE(ref.associated());
    EXPECT_FALSE(MEMORYTYPEMODULE::MT_ASSOCIATED(*entryOf("C", "P")));
    // Asserted rather than expected, because the next line reads through own.
    ASSERT_TRUE(own.associated());
    EXPECT_EQ(own(4), 44);

    // A variable that shares another's storage: releasing it leaves the owner's.
    Ptr<double, 1> b;
    ALLOCATE_DBL1D(b, 2, "B", "P");
    b(2) = 2.5;
    Ptr<double, 1> a;
    ALLOCATE_DBL1D(a, 1, "A", "P");
    REASSIGNPTR_DBL1D(a, "A", "P", "B", "P");
    // Name and path are needed here. A and B share one storage and B was registered first, so a
    // search by storage would stop at B.
    DEALLOCATE_DBL1D(a, std::string_view("A"), std::string_view("P"));
    EXPECT_FALSE(a.associated());
    EXPECT_EQ(b(2), 2.5);
    EXPECT_EQ(rankOf("B", "P"), 1);
    EXPECT_EQ(rankOf("A", "P"), -1);
}

TEST_F(Deallocate, ByReferenceTheFirstEntryOfTheStorageIsTheOneReleased) {
    // A registered before B shares B's storage: releasing that storage by
    // reference finds A first, which only refers to it.
    Ptr<int32_t, 1> a;
    Ptr<int32_t, 1> b;
    ALLOCATE_INT1D(a, 1, "A", "P");
    ALLOCATE_INT1D(b, 3, "B", "P");
    REASSIGNPTR_INT1D(a, "A", "P", "B", "P");
    // A copy is released so that b stays associated and can be used for the second release below.
    Ptr<int32_t, 1> throughB = b;
    DEALLOCATE_INT1D(throughB);
    EXPECT_FALSE(throughB.associated());
    EXPECT_EQ(rankOf("A", "P"), -1);
    EXPECT_EQ(rankOf("B", "P"), 1);
    EXPECT_TRUE(b.associated());
    // Now B is the only entry of its storage.
    DEALLOCATE_INT1D(b);
    EXPECT_EQ(rankOf("B", "P"), -1);
}

TEST_F(Deallocate, AnArrayNoEntryRefersToIsLeftAlone) {
    auto mine = Ptr<double, 1>::make(5);
    DEALLOCATE_DBL1D(mine);
    EXPECT_TRUE(mine.associated());
    EXPECT_EQ(message(), "");
    // An array of no values never matches by its storage.
    Ptr<int32_t, 1> empty;
    ALLOCATE_INT1D(empty, 0, "E", "P");
    DEALLOCATE_INT1D(empty);
    EXPECT_TRUE(empty.associated());
    // The rank stays 1 although the array holds no values, so a rank of -1 marks a release and not
    // an empty array.
    EXPECT_EQ(rankOf("E", "P"), 1);
    // By name it is released.
    DEALLOCATE_INT1D(empty, std::string_view("E"), std::string_view("P"));
    EXPECT_FALSE(empty.associated());
    EXPECT_EQ(rankOf("E", "P"), -1);
}

TEST_F(Deallocate, ByNameTheVariableMustExistAndReferToTheStorage) {
    Ptr<int32_t, 1> a;
    Ptr<int32_t, 1> b;
    ALLOCATE_INT1D(a, 2, "A", "P");
    ALLOCATE_INT1D(b, 2, "B", "P");
    // Three refusals follow: an unknown name, an entry with other storage, and an entry of another
    // type. None of them may change a reference or an entry.
    DEALLOCATE_INT1D(a, std::string_view("NONE"), std::string_view("P"));
    EXPECT_EQ(message(), missing("NONE", "P"));
    EXPECT_TRUE(a.associated());
    DEALLOCATE_INT1D(a, std::string_view("B"), std::string_view("P"));
    EXPECT_EQ(message(), "Programming error in memory manager. Variable 'B' in 'P' does not refer to the storage "
                         "that is to be released.");
    EXPECT_TRUE(a.associated());
    EXPECT_TRUE(b.associated());
    EXPECT_EQ(rankOf("B", "P"), 1);
    // d is empty, yet the call is still refused, so the type check does not depend on the
    // reference having storage.
    Ptr<double, 1> d;
    DEALLOCATE_DBL1D(d, std::string_view("A"), std::string_view("P"));
    EXPECT_EQ(message(), "Programming error in memory manager. Variable 'A' in 'P' is INTEGER (2), not a rank-1 "
                         "double array.");
    EXPECT_TRUE(a.associated());
    // With only one of name and path, the storage decides.
    DEALLOCATE_INT1D(a, std::string_view("B"));
    // The lone name B has no effect: a refers to A's storage, so A goes to -1 and B keeps its rank
    // of 1.
    EXPECT_FALSE(a.associated());
    EXPECT_EQ(rankOf("A", "P"), -1);
    EXPECT_EQ(rankOf("B", "P"), 1);
}

TEST_F(Deallocate, ReleasingTwiceReleasesNothingTheSecondTime) {
    Ptr<double, 2> a;
    ALLOCATE_DBL2D(a, 2, 2, "A", "P");
    Ptr<double, 2> second = a;
    DEALLOCATE_DBL2D(a);
    // The same reference again: it is empty, nothing happens.
    DEALLOCATE_DBL2D(a);
    EXPECT_EQ(message(), "");
    // Naming the already detached entry with an empty reference is accepted silently as well.
    DEALLOCATE_DBL2D(a, std::string_view("A"), std::string_view("P"));
    EXPECT_EQ(message(), "");
    // Another reference to the storage released: refused with its message.
    DEALLOCATE_DBL2D(second);
    EXPECT_EQ(message(), "Programming error in memory manager. A reference to variable 'A' in 'P' is used after its "
                         "storage has been released.");
    Ptr<int32_t, 0> s;
    ALLOCATE_INT(s, "S", "P");
    Ptr<int32_t, 0> s2 = s;
    DEALLOCATE_INT(s);
    // The refusal of second reported an error, so the log is reset to make the empty message below
    // speak for the repeated release alone.
    ERRORLOGMOD::reset();
    DEALLOCATE_INT(s);
    EXPECT_EQ(message(), "");
    DEALLOCATE_INT(s2);
    EXPECT_NE(message().find("is used after its storage has been released"), std::string::npos);
    // The totals are 2 x 2 = 4 reals and one integer, unchanged by the releases and the refused
    // repeats.
    EXPECT_EQ(registry().realCount, 4);
    EXPECT_EQ(registry().integerCount, 1);
}

TEST_F(Deallocate, StringsAreReleasedWhenTheirVariableIsRegistered) {
    StrPtr s;
    ALLOCATE_STR(s, 5, "S", "P");
    DEALLOCATE_STR(s, "S", "P");
    EXPECT_FALSE(s);
    // Never registered, so the string is kept and nothing is reported; an associated string array
    // in the same position, further down, is an error.
    StrPtr mine = std::make_unique<std::string>("abc");
    DEALLOCATE_STR(mine, "UNKNOWN", "P");
    EXPECT_TRUE(mine);
    EXPECT_EQ(message(), "");
    StrPtr none;
    DEALLOCATE_STR(none, "S", "P");
    EXPECT_FALSE(none);

    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 3, 2, "R", "P");
    DEALLOCATE_STR1D(rows, "R", "P");
    EXPECT_FALSE(rows);
    // An unknown name is tolerated here because the pointer is empty; the error needs a pointer
    // that holds rows.
    Str1dPtr emptyRows;
    DEALLOCATE_STR1D(emptyRows, "UNKNOWN", "P");
    EXPECT_EQ(message(), "");
    Str1dPtr unknown = std::make_unique<std::vector<std::string>>(2, "x");
    DEALLOCATE_STR1D(unknown, "UNKNOWN", "P");
    EXPECT_TRUE(unknown);
    EXPECT_EQ(message(), "Programming error in deallocate_str1d. Variable 'UNKNOWN' in 'P' is not present in the "
                         "memory manager but is associated.");
    // 5 characters for S plus 3 x 2 = 6 for R give 11; the unregistered strings add nothing.
    EXPECT_EQ(registry().characterCount, 11);
}

}  // namespace
