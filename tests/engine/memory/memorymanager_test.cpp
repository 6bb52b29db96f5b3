// The memory registry: lookup by name and memory path, the allocation
// family with its type texts and counts, check-in, the queries, and the
// failures of each (missing variable, negative extent, storage refused).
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

// Exercises the registry from allocation to clean-up through its public calls and compares what it
// stores with what the caller's references see. The fixture's static helpers turn the output
// arguments of the queries into return values, so an expectation fits on one line. Tests share one
// global registry and one global message text, which the base fixture resets around each test;
// loops inside a test have to reset them again. Failure tests check the message and also that the
// entry count, the totals and the caller's reference were left as they should be.
class Registry : public memtest::MemoryTest {
  protected:
    static std::string typeOf(const std::string& name, const std::string& path) {
        std::string type;
        GET_MEM_TYPE(name, path, type);
        return FIXEDTEXT::trimRight(type);
    }
    // A result of -1 has two meanings: a string variable, which has no rank, or a variable that is
    // not registered. The start value 0 is the rank of a scalar, so it cannot pass for either.
    static int32_t rankOf(const std::string& name, const std::string& path) {
        int32_t rank = 0;
        GET_MEM_RANK(name, path, rank);
        return rank;
    }
    static int32_t sizeOf(const std::string& name, const std::string& path) {
        int32_t size = 0;
        GET_MEM_ELEM_SIZE(name, path, size);
        return size;
    }
    // For strings this is the number of characters, not of rows: five rows of 20 give 100. A
    // missing variable gives -1, which sets it apart from an empty array with 0.
    static int32_t itemsOf(const std::string& name, const std::string& path) {
        int32_t n = 0;
        GET_ISIZE(name, path, n);
        return n;
    }
    // The order is the one used by countIncrease in the case table. Single and double precision
    // values share the last total.
    static std::array<int64_t, 4> counts() {
        const auto& r = registry();
        return {r.characterCount, r.logicalCount, r.integerCount, r.realCount};
    }
};

// One member of the allocation family, called on the variable "V" in "M/P".
struct AllocationCase {
    std::string label;
    // Kept as a callable so that the allocation runs inside the loop, after the registry has been
    // cleared for the case.
    std::function<void()> allocate;
    std::string type;
    int32_t items;
    int32_t rank;
    // Bytes per item as the registry reports them: 4 for a logical and 1 for a string, whose items
    // are characters.
    int32_t elementSize;
    // Empty for scalars and also for string arrays, since the registry gives no shape for strings.
    std::vector<int32_t> shape;
    std::array<int64_t, 4> countIncrease;  // characters, logicals, integers, reals
};

TEST_F(Registry, EveryMemberRegistersItsTypeTextCountAndShape) {
    // The lambdas capture these references by reference, so they must be declared before the table
    // and outlive the loop that calls it.
    Ptr<bool, 0> l;
    Ptr<int32_t, 0> i0;
    Ptr<int32_t, 1> i1;
    Ptr<int32_t, 2> i2;
    Ptr<int32_t, 3> i3;
    Ptr<double, 0> d0;
    Ptr<double, 1> d1;
    Ptr<double, 2> d2;
    Ptr<double, 3> d3;
    Ptr<float, 0> s0;
    Ptr<float, 1> s1;
    Ptr<float, 2> s2;
    Ptr<float, 3> s3;
    StrPtr str;
    Str1dPtr strs;
    const std::vector<AllocationCase> cases = {
        {"logical", [&] { ALLOCATE_LOGICAL(l, "V", "M/P"); }, "LOGICAL", 1, 0, 4, {}, {0, 1, 0, 0}},
        {"string", [&] { ALLOCATE_STR(str, 20, "V", "M/P"); }, "STRING LEN=20", 20, -1, 1, {}, {20, 0, 0, 0}},
        {"strings", [&] { ALLOCATE_STR1D(strs, 20, 5, "V", "M/P"); }, "STRING LEN=20 (5)", 100, -1, 1, {},
         {100, 0, 0, 0}},
        {"int", [&] { ALLOCATE_INT(i0, "V", "M/P"); }, "INTEGER", 1, 0, 4, {}, {0, 0, 1, 0}},
        {"int1d", [&] { ALLOCATE_INT1D(i1, 10, "V", "M/P"); }, "INTEGER (10)", 10, 1, 4, {10}, {0, 0, 10, 0}},
        {"int1d empty", [&] { ALLOCATE_INT1D(i1, 0, "V", "M/P"); }, "INTEGER (0)", 0, 1, 4, {0}, {0, 0, 0, 0}},
        {"int2d", [&] { ALLOCATE_INT2D(i2, 5, 3, "V", "M/P"); }, "INTEGER (5,3)", 15, 2, 4, {5, 3}, {0, 0, 15, 0}},
        {"int3d", [&] { ALLOCATE_INT3D(i3, 4, 3, 2, "V", "M/P"); }, "INTEGER (4,3,2)", 24, 3, 4, {4, 3, 2},
         {0, 0, 24, 0}},
        {"dbl", [&] { ALLOCATE_DBL(d0, "V", "M/P"); }, "DOUBLE", 1, 0, 8, {}, {0, 0, 0, 1}},
        {"dbl1d", [&] { ALLOCATE_DBL1D(d1, 7, "V", "M/P"); }, "DOUBLE (7)", 7, 1, 8, {7}, {0, 0, 0, 7}},
        {"dbl2d", [&] { ALLOCATE_DBL2D(d2, 5, 3, "V", "M/P"); }, "DOUBLE (5,3)", 15, 2, 8, {5, 3}, {0, 0, 0, 15}},
        {"dbl3d", [&] { ALLOCATE_DBL3D(d3, 2, 2, 2, "V", "M/P"); }, "DOUBLE (2,2,2)", 8, 3, 8, {2, 2, 2},
         {0, 0, 0, 8}},
        {"sgl", [&] { ALLOCATE_SGL(s0, "V", "M/P"); }, "SINGLE", 1, 0, 4, {}, {0, 0, 0, 1}},
        {"sgl1d", [&] { ALLOCATE_SGL1D(s1, 3, "V", "M/P"); }, "SINGLE (3)", 3, 1, 4, {3}, {0, 0, 0, 3}},
        {"sgl2d", [&] { ALLOCATE_SGL2D(s2, 3, 4, "V", "M/P"); }, "SINGLE (3,4)", 12, 2, 4, {3, 4}, {0, 0, 0, 12}},
        {"sgl3d", [&] { ALLOCATE_SGL3D(s3, 1, 2, 3, "V", "M/P"); }, "SINGLE (1,2,3)", 6, 3, 4, {1, 2, 3},
         {0, 0, 0, 6}},
    };
    for (const auto& c : cases) {
        // All cases use the same name and path. Without this, the lookup would keep finding the
        // entry of the first case, and the totals would add up over the cases instead of equalling
        // one increase.
        clear();
        c.allocate();
        EXPECT_EQ(message(), "") << c.label;
        EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 1) << c.label;
        EXPECT_EQ(typeOf("V", "M/P"), c.type) << c.label;
        EXPECT_EQ(itemsOf("V", "M/P"), c.items) << c.label;
        EXPECT_EQ(rankOf("V", "M/P"), c.rank) << c.label;
        EXPECT_EQ(sizeOf("V", "M/P"), c.elementSize) << c.label;
        EXPECT_EQ(counts(), c.countIncrease) << c.label;
        // The filler -9 shows which elements the query wrote. For a 5 by 3 array the result is 5,
        // 3, -9: dimensions beyond the rank stay untouched.
        std::array<int32_t, 3> shape{-9, -9, -9};
        GET_MEM_SHAPE("V", "M/P", shape);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(shape[k], k < c.shape.size() ? c.shape[k] : -9) << c.label << " dimension " << k + 1;
        }
        MEMORYTYPE* entry = nullptr;
        bool found = false;
        GET_FROM_MEMORYLIST("V", "M/P", entry, found);
        // Has to be an ASSERT, because the lines below dereference the entry.
        ASSERT_TRUE(found) << c.label;
        EXPECT_TRUE(entry->master) << c.label;
        EXPECT_EQ(entry->nrealloc, 0);
        // Handler indices start at 1, so 0 means that no handler is attached.
        EXPECT_EQ(entry->setHandlerIdx, 0);
        EXPECT_EQ(FIXEDTEXT::trimRight(entry->mastername.str()), "none");
        EXPECT_EQ(FIXEDTEXT::trimRight(entry->masterPath.str()), "none");
        // String entries, with rank -1, do not count as associated here although their storage
        // exists. An integer array with extent 0 does, since its rank is 1.
        EXPECT_EQ(MEMORYTYPEMODULE::MT_ASSOCIATED(*entry), c.rank >= 0) << c.label;
    }
}

TEST_F(Registry, AllocatedStorageIsReachableThroughTheReference) {
    Ptr<int32_t, 2> a;
    ALLOCATE_INT2D(a, 3, 2, "A", "M");
    ASSERT_TRUE(a.associated());
    EXPECT_EQ(a.extent(1), 3);
    EXPECT_EQ(a.extent(2), 2);
    EXPECT_EQ(a.size(), 6);
    for (int32_t j = 1; j <= 2; ++j) {
        // Each value spells its own indices, 21 being row 2 of column 1, so a wrong storage order
        // shows up in the comparison below.
        for (int32_t i = 1; i <= 3; ++i) a(i, j) = 10 * i + j;
    }
    // Fortran order: the first index runs fastest.
    EXPECT_EQ(std::vector<int32_t>(a.values().begin(), a.values().end()),
              (std::vector<int32_t>{11, 21, 31, 12, 22, 32}));
    EXPECT_EQ(a.name(), "A");
    EXPECT_EQ(a.path(), "M");

    StrPtr s;
    ALLOCATE_STR(s, 20, "S", "M");
    ASSERT_TRUE(s);
    // A new string is filled with blanks to its full length; it is not empty.
    EXPECT_EQ(*s, std::string(20, ' '));
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 4, 3, "R", "M");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, std::vector<std::string>(3, "    "));
}

TEST_F(Registry, LookupIgnoresTrailingBlanksButNotCase) {
    Ptr<double, 0> x;
    ALLOCATE_DBL(x, "X", "COMP/SUB");
    MEMORYTYPE* entry = nullptr;
    bool found = false;
    GET_FROM_MEMORYLIST("X    ", "COMP/SUB      ", entry, found);
    EXPECT_TRUE(found);
    EXPECT_NE(entry, nullptr);
    // Near misses of the one registered variable: another case in the name or the path, a leading
    // blank, the component without its subcomponent, and another name. Only trailing blanks are
    // ignored.
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"x", "COMP/SUB"}, {"X", "comp/sub"}, {" X", "COMP/SUB"}, {"X", "COMP"}, {"Y", "COMP/SUB"}}) {
        // Drops the message of the previous round, so that the text compared below was written by
        // this lookup.
        ERRORLOGMOD::reset();
        GET_FROM_MEMORYLIST(name, path, entry, found);
        EXPECT_FALSE(found) << name << " " << path;
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(message(), missing(name, path));
    }
}

TEST_F(Registry, ALookupWithoutCheckLeavesTheMessageAlone) {
    ERRORLOGMOD::setMessageText("earlier text");
    // A pointer that is not null and is never dereferenced, together with found set to true: a
    // failed lookup has to overwrite both, and leaving them alone would be noticed.
    MEMORYTYPE* entry = reinterpret_cast<MEMORYTYPE*>(this);
    bool found = true;
    // The last argument turns the check off, so a missing variable is an ordinary answer and
    // writes no message.
    GET_FROM_MEMORYLIST("NONE", "NOWHERE", entry, found, false);
    EXPECT_FALSE(found);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(message(), "earlier text");
}

TEST_F(Registry, TheFirstRegisteredOfTwoEqualNamesWins) {
    Ptr<int32_t, 1> first;
    Ptr<int32_t, 1> second;
    ALLOCATE_INT1D(first, 3, "A", "P");
    // A second entry with the same name and path is accepted without being merged. Both are
    // counted, 3 + 9 = 12, but a lookup by name reaches only the one at position 1.
    ALLOCATE_INT1D(second, 9, "A", "P");
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 2);
    EXPECT_EQ(itemsOf("A", "P"), 3);
    MEMORYTYPE* entry = nullptr;
    bool found = false;
    GET_FROM_MEMORYLIST("A", "P", entry, found);
    EXPECT_EQ(entry, MEMORYLISTMODULE::GET(registry().memorylist, 1));
    EXPECT_EQ(registry().integerCount, 12);
}

TEST_F(Registry, ALongNameIsFoundOnlyByItsFirstSixteenCharacters) {
    Ptr<int32_t, 0> v;
    ALLOCATE_INT(v, "ABCDEFGHIJKLMNOPQ", "P");
    EXPECT_EQ(message(), "The variable 'ABCDEFGHIJKLMNOPQ' has more than 16 characters; it is kept as "
                         "'ABCDEFGHIJKLMNOP'.");
    EXPECT_EQ(itemsOf("ABCDEFGHIJKLMNOP", "P"), 1);
    // The stored name was cut but the name asked for is not, so the very text used for the
    // allocation no longer finds the variable.
    EXPECT_EQ(itemsOf("ABCDEFGHIJKLMNOPQ", "P"), -1);
    const std::string longPath(40, 'p');
    // The same holds for a path: 40 characters are stored as 33, and only the cut form matches.
    ALLOCATE_INT(v, "W", longPath);
    EXPECT_EQ(itemsOf("W", longPath.substr(0, 33)), 1);
    EXPECT_EQ(itemsOf("W", longPath), -1);
}

TEST_F(Registry, QueriesOfAMissingVariableGiveUnknownValues) {
    EXPECT_EQ(typeOf("NO", "WHERE"), "UNKNOWN");
    EXPECT_EQ(message(), missing("NO", "WHERE"));
    EXPECT_EQ(rankOf("NO", "WHERE"), -1);
    EXPECT_EQ(sizeOf("NO", "WHERE"), -1);
    EXPECT_EQ(itemsOf("NO", "WHERE"), -1);
    std::array<int32_t, 3> shape{5, 6, 7};
    GET_MEM_SHAPE("NO", "WHERE", shape);
    // Only the first element is set to -1 to mark the failure; 6 and 7 are left over from the
    // caller.
    EXPECT_EQ(shape, (std::array<int32_t, 3>{-1, 6, 7}));
    // A scalar leaves the shape alone; a shorter shape takes what it holds.
    Ptr<double, 0> d;
    ALLOCATE_DBL(d, "D", "P");
    // The -1 seen afterwards comes from the failed query above; a scalar has no dimension to
    // write.
    GET_MEM_SHAPE("D", "P", shape);
    EXPECT_EQ(shape, (std::array<int32_t, 3>{-1, 6, 7}));
    Ptr<double, 3> cube;
    ALLOCATE_DBL3D(cube, 4, 5, 6, "C", "P");
    // Two elements for a rank-3 array: 4 and 5 are stored, and the third extent is dropped without
    // writing past the end.
    std::array<int32_t, 2> two{0, 0};
    GET_MEM_SHAPE("C", "P", two);
    EXPECT_EQ(two, (std::array<int32_t, 2>{4, 5}));
}

TEST_F(Registry, StringLengthsBelowOneGoOnWithEmptyStrings) {
    StrPtr s;
    // The length is reported as an error, yet the allocation goes on with length 0 and the
    // variable is registered. Callers cannot take a message to mean that there is no entry.
    ALLOCATE_STR(s, 0, "S", "P");
    EXPECT_EQ(message(), "Programming error in allocate_str. ILEN must be greater than 0.");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->empty());
    EXPECT_EQ(itemsOf("S", "P"), 0);
    EXPECT_EQ(typeOf("S", "P"), "STRING LEN=0");
    Str1dPtr rows;
    // A negative length is treated as 0, not refused: the two rows exist as empty strings, the
    // type text says LEN=0, and no characters are counted. The row count has a stricter rule,
    // shown in the next test.
    ALLOCATE_STR1D(rows, -3, 2, "R", "P");
    EXPECT_EQ(message(), "Programming error in allocate_str1d. ILEN must be greater than 0.");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, std::vector<std::string>(2, ""));
    EXPECT_EQ(typeOf("R", "P"), "STRING LEN=0 (2)");
    EXPECT_EQ(registry().characterCount, 0);
}

TEST_F(Registry, NegativeExtentsAreRefused) {
    Ptr<int32_t, 1> a;
    Ptr<double, 3> c;
    Str1dPtr rows;
    // The negative extent sits in a different argument each time, and the message has to quote
    // that one and not a neighbour or the product. All three use the same variable, which works
    // because none of them gets registered.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { ALLOCATE_INT1D(a, -3, "A", "P"); }, "-3"},
        {[&] { ALLOCATE_DBL3D(c, 2, -1, 2, "A", "P"); }, "-1"},
        {[&] { ALLOCATE_STR1D(rows, 5, -2, "A", "P"); }, "-2"},
    };
    for (const auto& [call, extent] : cases) {
        ERRORLOGMOD::reset();
        call();
        EXPECT_EQ(message(), "Programming error in memory manager. Variable 'A' in 'P' cannot have the negative "
                             "extent " + extent + ".");
    }
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 0);
    EXPECT_FALSE(a.associated());
    EXPECT_FALSE(rows);
    EXPECT_EQ(counts(), (std::array<int64_t, 4>{0, 0, 0, 0}));
}

TEST_F(Registry, StorageThatCannotBeHadRegistersNothing) {
    setStorageLimit(1000);
    Ptr<double, 1> big;
    // The limit is in bytes: 126 doubles need 1008 and fail, while 125 need exactly 1000 and fit.
    // The failed call leaves the reference empty, so it can be used again for the next attempt.
    ALLOCATE_DBL1D(big, 126, "BIG", "M/P");
    EXPECT_EQ(message(), "Error trying to allocate memory. Path 'M/P' variable name 'BIG' size '126'. Error message "
                         "is 'Cannot allocate memory'. Status code is 12.");
    EXPECT_FALSE(big.associated());
    ALLOCATE_DBL1D(big, 125, "FITS", "M/P");  // exactly 1000 bytes
    EXPECT_TRUE(big.associated());
    StrPtr s;
    ALLOCATE_STR(s, 1001, "S", "M/P");
    // For a single string the message gives the size as 1, the one string asked for, and not its
    // 1001 characters. A string array reports characters instead: 11 rows of 100 give 1100.
    EXPECT_EQ(message(), "Error trying to allocate memory. Path 'M/P' variable name 'S' size '1'. Error message "
                         "is 'Cannot allocate memory'. Status code is 12.");
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 100, 11, "R", "M/P");
    EXPECT_NE(message().find("size '1100'"), std::string::npos);
    // A negative limit switches the limit off, so the refusal that follows does not depend on it.
    setStorageLimit(-1);
    // More values than an item count holds is refused before it is asked for.
    Ptr<int32_t, 3> huge;
    // The product is 8,000,000,000, beyond the 2,147,483,647 that a 32-bit item count can hold. It
    // has to be formed in a wider type, or the message would show a wrapped number.
    ALLOCATE_INT3D(huge, 2000, 2000, 2000, "HUGE", "M/P");
    EXPECT_NE(message().find("size '8000000000'"), std::string::npos) << message();
    // Only the 125 doubles of "FITS" were registered; the refused requests added neither entries
    // nor counts.
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 1);
    EXPECT_EQ(counts(), (std::array<int64_t, 4>{0, 0, 0, 125}));
    EXPECT_FALSE(s);
    EXPECT_FALSE(rows);
}

TEST_F(Registry, AllocateErrorNamesWhatTheSharedTextHeld) {
    // The call takes its reason from the shared text before replacing that text with the full
    // message. Whoever calls it must therefore put the reason there first; blanks on both sides
    // are removed.
    ERRORLOGMOD::setMessageText("   out of room   ");
    ALLOCATE_ERROR("NAME  ", "PATH/SUB  ", 5014, 77);
    EXPECT_EQ(message(), "Error trying to allocate memory. Path 'PATH/SUB' variable name 'NAME' size '77'. Error "
                         "message is 'out of room'. Status code is 5014.");
}

TEST_F(Registry, CheckInRegistersTheCallersArrayWithoutCounting) {
    // Storage made directly through Ptr is unknown to the registry until it is checked in.
    auto own = Ptr<double, 1>::make(7);
    for (int32_t i = 1; i <= 7; ++i) own(i) = i * 0.5;
    // The first name and path are those of the new entry, the second pair names the owner. The
    // owner is only recorded as text: "B" in "ELSEWHERE" was never registered, and no message
    // results.
    CHECKIN_DBL1D(own, "A", "P2", "B", "ELSEWHERE");
    EXPECT_EQ(message(), "");
    MEMORYTYPE* entry = nullptr;
    bool found = false;
    GET_FROM_MEMORYLIST("A", "P2", entry, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(entry->isize, 7);
    EXPECT_EQ(FIXEDTEXT::trimRight(entry->memtype.str()), "DOUBLE (7)");
    EXPECT_FALSE(entry->master);
    EXPECT_EQ(entry->mastername.trimmed(), "B");
    EXPECT_EQ(entry->masterPath.trimmed(), "ELSEWHERE");
    // The totals cover storage that the registry allocated itself. Counting a checked-in array
    // would count its values twice when the owner is registered too.
    EXPECT_EQ(counts(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    // The registry refers to the caller's values; nothing was copied.
    Ptr<double, 1> seen;
    SETPTR_DBL1D(seen, "A", "P2");
    // Comparing addresses proves sharing; equal values alone would also pass for a copy.
    EXPECT_EQ(seen.values().data(), own.values().data());
    EXPECT_EQ(rankOf("A", "P2"), 1);

    auto ints = Ptr<int32_t, 1>::make(4);
    CHECKIN_INT1D(ints, "I", "P2", "J", "Q");
    EXPECT_EQ(typeOf("I", "P2"), "INTEGER (4)");

    Ptr<int32_t, 1> nothing;
    CHECKIN_INT1D(nothing, "N", "P2", "J", "Q");
    EXPECT_EQ(message(), "Programming error in memory manager. Variable 'N' in 'P2' cannot be checked in: the array "
                         "refers to no storage.");
    // The two earlier check-ins are there, the refused one is not.
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 2);
}

TEST_F(Registry, SinglePrecisionVariablesAnswerTheQueries) {
    Ptr<float, 2> s;
    ALLOCATE_SGL2D(s, 2, 3, "S", "P");
    EXPECT_EQ(rankOf("S", "P"), 2);
    EXPECT_EQ(sizeOf("S", "P"), 4);
    std::array<int32_t, 2> shape{};
    GET_MEM_SHAPE("S", "P", shape);
    EXPECT_EQ(shape, (std::array<int32_t, 2>{2, 3}));
}

TEST_F(Registry, CleanUpDestroysTheEntriesAndKeepsTheCounts) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 5, "A", "P");
    {
        // The capture covers the option call, so anything it writes stays out of the test output.
        ConsoleCapture console;
        std::string errmsg;
        MEM_SET_PRINT_OPTION(6, "ALL", errmsg);
    }
    MEM_DA();
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 0);
    // The totals and the print option outlive the clean-up; only the subsystem reset in the next
    // test returns them to zero.
    EXPECT_EQ(registry().integerCount, 5);
    EXPECT_EQ(registry().iprmem, 2);
    // The storage went with its entry: the reference knows it.
    EXPECT_FALSE(a.associated());
    // A reference whose storage was destroyed can be told from one that never had any: both are
    // unassociated, but this one also answers that it was released.
    EXPECT_TRUE(a.released());
    EXPECT_EQ(itemsOf("A", "P"), -1);
    // New registrations start a new list.
    ALLOCATE_INT1D(a, 2, "A", "P");
    EXPECT_EQ(itemsOf("A", "P"), 2);
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 1);
}

TEST_F(Registry, TheSubsystemIsRegisteredAndItsResetEmptiesEverything) {
    bool registered = false;
    for (const auto& e : SUBSYSTEM::entries()) registered = registered || e.name == "memory";
    EXPECT_TRUE(registered);
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 3, "A", "P");
    // Set after the allocation above, because three integers take 12 bytes and would no longer
    // fit.
    setStorageLimit(10);
    {
        ConsoleCapture console;
        std::string errmsg;
        MEM_SET_PRINT_OPTION(6, "SUMMARY", errmsg);
    }
    SUBSYSTEM::resetAll();
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 0);
    EXPECT_EQ(counts(), (std::array<int64_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(registry().iprmem, 0);
    EXPECT_FALSE(a.associated());
    // 100 integers need 400 bytes, which the limit of 10 would refuse, so success shows that the
    // reset removed it.
    ALLOCATE_INT1D(a, 100, "A", "P");  // the limit is gone
    EXPECT_TRUE(a.associated());
}

}  // namespace
