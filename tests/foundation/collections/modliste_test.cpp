/*
 * Checks growable lists of integers, reals in two precisions and fixed-length texts, whose
 * positions count from 1. Two helpers build an integer list of known values and read it back
 * through the list's own calls, so most checks compare whole contents after a change. Capacity is
 * followed separately from length, because it moves in steps of one half and an emptied list
 * reports a capacity while holding no storage. The last group runs under a fixture that captures
 * the console, since reading outside a list warns and still returns a value, whereas setting,
 * inserting or removing outside leaves the list as it was.
 */
#include "foundation/collections/modliste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"

namespace {

using namespace TYPEDLISTMODULE;

// Reads positions 1 to the length through ITEM_INT rather than from storage, so spare capacity
// never shows up in a comparison. An empty list skips the loop and gives an empty vector.
std::vector<int32_t> items(const LIST_INT& list) {
    std::vector<int32_t> out;
    for (int32_t k = 1; k <= LENGTH_INT(list); ++k) out.push_back(ITEM_INT(list, k));
    return out;
}

// Each value is ten times its original position, so after a removal or insertion the values tell
// which elements moved: filled(3) holds 10, 20, 30. A count of 0 returns a list that was never
// appended to.
LIST_INT filled(int32_t count) {
    LIST_INT list;
    for (int32_t k = 1; k <= count; ++k) APPEND_INT(list, k * 10);
    return list;
}

// Captures what the console receives while a list warns.
class ListWarning : public ::testing::Test {
  protected:
    // The error log is shared by the whole program; resetting it keeps what an earlier test left
    // there out of the traceback check below.
    void SetUp() override { ERRORLOGMOD::reset(); }
    std::string output() const { return console_.output(); }

  private:
    // A member of the fixture, so each test gets its own capture, constructed before SetUp runs
    // and ended with the test.
    ConsoleCapture console_;
};

TEST(TypedList, CapacityGrowsByHalf) {
    const struct {
        // The steps are 4, 6, 9, 13, 19, 28 and so on, each the old capacity times 1.5 with the
        // fraction cut: 9 gives 13.5 and so 13. A list grows only when an append finds it full,
        // which is why 4 elements still report 4 and the fifth brings 6.
        int32_t appended, capacity;
    } cases[] = {{0, 4},   {1, 4},   {4, 4},   {5, 6},     {7, 9},
                 {10, 13}, {14, 19}, {20, 28}, {200, 211}, {400, 474}};
    for (const auto& c : cases) {
        const LIST_INT list = filled(c.appended);
        EXPECT_EQ(LENGTH_INT(list), c.appended);
        EXPECT_EQ(CAPACITY_INT(list), c.capacity) << c.appended;
        // A list never filled reports capacity 4 but has allocated nothing; from the first append
        // on, storage and capacity agree.
        EXPECT_EQ(list.storage.size(), c.appended == 0 ? 0u : static_cast<size_t>(c.capacity));
    }
    // Reaching 400 elements takes twelve growths from 4 to 474, so this shows that the moves to
    // larger storage lose and reorder nothing.
    const LIST_INT list = filled(400);
    for (int32_t k = 1; k <= 400; ++k) ASSERT_EQ(ITEM_INT(list, k), k * 10);
}

TEST(TypedList, RemovalShrinksBelowTwoThirds) {
    LIST_INT nine = filled(7);  // capacity 9
    ASSERT_EQ(CAPACITY_INT(nine), 9);
    REMOVE_INT(nine, 1);
    EXPECT_EQ(CAPACITY_INT(nine), 9);  // length 6 is not below 9 / 1.5 = 6
    REMOVE_INT(nine, 1);
    EXPECT_EQ(CAPACITY_INT(nine), 6);
    EXPECT_EQ(items(nine), (std::vector<int32_t>{30, 40, 50, 60, 70}));
    EXPECT_EQ(nine.storage.size(), 6u);

    LIST_INT four = filled(3);
    REMOVE_INT(four, 3);
    EXPECT_EQ(CAPACITY_INT(four), 4);  // length 2 is not below 2
    REMOVE_INT(four, 2);
    EXPECT_EQ(CAPACITY_INT(four), 2);  // 4 / 1.5 cut to 2
    EXPECT_EQ(items(four), (std::vector<int32_t>{10}));

    // Removing the last element does not shrink 2 further: the list returns to its starting state,
    // capacity 4 without storage, and the next append allocates again.
    REMOVE_INT(four, 1);
    EXPECT_EQ(LENGTH_INT(four), 0);
    EXPECT_EQ(CAPACITY_INT(four), 4);
    EXPECT_TRUE(four.storage.empty());
    APPEND_INT(four, 5);
    EXPECT_EQ(four.storage.size(), 4u);
    EXPECT_EQ(items(four), (std::vector<int32_t>{5}));
}

TEST(TypedList, InsertMovesTheRestBack) {
    LIST_INT list = filled(3);
    INSERT_INT(list, 4, 99);  // length + 1: as append
    EXPECT_EQ(items(list), (std::vector<int32_t>{10, 20, 30, 99}));
    INSERT_INT(list, 1, 5);  // grows from 4 to 6 while moving everything back
    EXPECT_EQ(items(list), (std::vector<int32_t>{5, 10, 20, 30, 99}));
    EXPECT_EQ(CAPACITY_INT(list), 6);
    INSERT_INT(list, 3, 15);
    EXPECT_EQ(items(list), (std::vector<int32_t>{5, 10, 15, 20, 30, 99}));
    // Positions outside 1 to length + 1 are refused.
    INSERT_INT(list, 0, 1);
    // With 6 elements, 7 would still be accepted as an append; 8 is the first position refused at
    // the upper end.
    INSERT_INT(list, 8, 1);
    EXPECT_EQ(LENGTH_INT(list), 6);
    LIST_INT empty;
    INSERT_INT(empty, 1, 7);
    EXPECT_EQ(items(empty), (std::vector<int32_t>{7}));
    EXPECT_EQ(CAPACITY_INT(empty), 4);
}

TEST(TypedList, SetAndRemoveOutsideDoNothing) {
    LIST_INT list = filled(3);
    SET_INT(list, 0, 1);
    // Position 4 fits the capacity of 4 but lies past the length of 3, so the limit is the length
    // and a set never extends the list.
    SET_INT(list, 4, 1);
    REMOVE_INT(list, 0);
    REMOVE_INT(list, 4);
    EXPECT_EQ(items(list), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(CAPACITY_INT(list), 4);
    SET_INT(list, 3, -3);
    SET_INT(list, 1, -1);
    EXPECT_EQ(items(list), (std::vector<int32_t>{-1, 20, -3}));
}

TEST(TypedList, TrimClearAndCopy) {
    LIST_INT list = filled(5);
    // Five elements had capacity 6; trimming cuts it to 5, and the next append grows from there to
    // 7, as 5 times 1.5 is 7.5.
    TRIM2LENGTH_INT(list);
    EXPECT_EQ(CAPACITY_INT(list), 5);
    EXPECT_EQ(list.storage.size(), 5u);
    APPEND_INT(list, 60);
    EXPECT_EQ(CAPACITY_INT(list), 7);
    EXPECT_EQ(TOARRAY_INT(list), (std::vector<int32_t>{10, 20, 30, 40, 50, 60}));

    LIST_INT one = filled(1);
    TRIM2LENGTH_INT(one);
    EXPECT_EQ(CAPACITY_INT(one), 1);
    APPEND_INT(one, 20);  // capacity 1 does not grow by the factor: raised to 2
    EXPECT_EQ(CAPACITY_INT(one), 2);
    APPEND_INT(one, 30);
    EXPECT_EQ(CAPACITY_INT(one), 3);
    EXPECT_EQ(items(one), (std::vector<int32_t>{10, 20, 30}));

    LIST_INT never;
    // Trimming an empty list must not bring its capacity to 0; it stays at the starting 4.
    TRIM2LENGTH_INT(never);
    EXPECT_EQ(CAPACITY_INT(never), 4);
    CLEAR_INT(never);
    EXPECT_EQ(LENGTH_INT(never), 0);
    EXPECT_EQ(CAPACITY_INT(never), 4);
    EXPECT_TRUE(TOARRAY_INT(never).empty());

    CLEAR_INT(list);
    EXPECT_EQ(LENGTH_INT(list), 0);
    EXPECT_EQ(CAPACITY_INT(list), 4);
    EXPECT_TRUE(list.storage.empty());
}

TEST(TypedList, RealListsOfBothPrecisions) {
    LIST_REAL<> single;
    LIST_REAL<8> twice;
    for (int k = 1; k <= 10; ++k) {
        APPEND_REAL(single, k + 0.1f);
        APPEND_REAL8(twice, k + 0.1);
    }
    EXPECT_EQ(CAPACITY_REAL(single), 13);
    EXPECT_EQ(CAPACITY_REAL8(twice), 13);
    // The comparison is exact in each precision: 10.1f for the single list, 10.1 for the double
    // one, which would fail if its values passed through a single on the way.
    EXPECT_EQ(ITEM_REAL(single, 10), 10.1f);
    EXPECT_EQ(ITEM_REAL8(twice, 10), 10.1);
    INSERT_REAL(single, 1, -1.5f);
    INSERT_REAL8(twice, 1, -1.5);
    // The insertion made the length 11, so this drops the former tenth element, 10.1. Length 10 is
    // not below two thirds of 13, hence the capacity is cut only by the trim further down.
    REMOVE_REAL(single, 11);
    REMOVE_REAL8(twice, 11);
    SET_REAL(single, 2, 0.25f);
    SET_REAL8(twice, 2, 0.25);
    EXPECT_EQ(TOARRAY_REAL(single).front(), -1.5f);
    EXPECT_EQ(TOARRAY_REAL8(twice).size(), 10u);
    EXPECT_EQ(ITEM_REAL8(twice, 2), 0.25);
    EXPECT_EQ(LENGTH_REAL(single), 10);
    EXPECT_EQ(LENGTH_REAL8(twice), 10);
    TRIM2LENGTH_REAL(single);
    TRIM2LENGTH_REAL8(twice);
    EXPECT_EQ(CAPACITY_REAL(single), 10);
    EXPECT_EQ(CAPACITY_REAL8(twice), 10);
    CLEAR_REAL(single);
    CLEAR_REAL8(twice);
    EXPECT_EQ(LENGTH_REAL(single) + LENGTH_REAL8(twice), 0);
}

TEST(TypedList, TextsAreCutOrPaddedToTheElementLength) {
    LIST_CHAR list(8);
    EXPECT_EQ(INDEXOF_CHAR(list, "ab"), -1);  // empty list
    APPEND_CHAR(list, "abcdefghij");
    APPEND_CHAR(list, "ab");
    APPEND_CHAR(list, "");
    EXPECT_EQ(ITEM_CHAR(list, 1), "abcdefgh");
    EXPECT_EQ(ITEM_CHAR(list, 2), "ab      ");
    EXPECT_EQ(ITEM_CHAR(list, 3), "        ");
    EXPECT_EQ(INDEXOF_CHAR(list, "ab"), 2);
    // Trailing blanks do not count in a search, since stored texts are padded with them; leading
    // blanks and case do, as the next two searches show.
    EXPECT_EQ(INDEXOF_CHAR(list, "ab    "), 2);
    EXPECT_EQ(INDEXOF_CHAR(list, " ab"), -1);
    EXPECT_EQ(INDEXOF_CHAR(list, "AB"), -1);
    EXPECT_EQ(INDEXOF_CHAR(list, "abcdefgh"), 1);
    EXPECT_EQ(INDEXOF_CHAR(list, "abcdefghij"), -1);  // longer than any stored text
    EXPECT_EQ(INDEXOF_CHAR(list, ""), 3);
    SET_CHAR(list, 3, "xyz");
    SET_CHAR(list, 4, "nowhere");
    EXPECT_EQ(INDEXOF_CHAR(list, "xyz"), 3);
    EXPECT_EQ(LENGTH_CHAR(list), 3);
    for (int k = 0; k < 3; ++k) APPEND_CHAR(list, "more");
    EXPECT_EQ(CAPACITY_CHAR(list), 6);
    EXPECT_EQ(ITEM_CHAR(list, 6), "more    ");
    // Six texts already fill the capacity of 6, so trimming changes nothing; storage is one run of
    // characters, 6 texts of 8 each.
    TRIM2LENGTH_CHAR(list);
    EXPECT_EQ(list.storage.size(), 6u * 8u);
    EXPECT_TRUE(TOARRAY_CHAR(list).empty());
    CLEAR_CHAR(list);
    EXPECT_EQ(LENGTH_CHAR(list), 0);
    EXPECT_EQ(CAPACITY_CHAR(list), 4);
    EXPECT_EQ(INDEXOF_CHAR(list, "more"), -1);

    // The program's argument list: 300-character texts, searched and cleared.
    LIST_CHAR args(300);
    APPEND_CHAR(args, "-batch");
    APPEND_CHAR(args, "model.cfg");
    EXPECT_EQ(ITEM_CHAR(args, 1).size(), 300u);
    EXPECT_EQ(INDEXOF_CHAR(args, "model.cfg"), 2);
    CLEAR_CHAR(args);
    EXPECT_EQ(INDEXOF_CHAR(args, "-batch"), -1);
}

TEST_F(ListWarning, ItemInsideTheListIsSilent) {
    const LIST_INT list = filled(3);
    EXPECT_EQ(ITEM_INT(list, 1), 10);
    EXPECT_EQ(ITEM_INT(list, 3), 30);
    EXPECT_EQ(output(), "");
}

TEST_F(ListWarning, ItemOutsideGivesTheNearestElementWithAWarning) {
    const LIST_INT list = filled(3);
    EXPECT_EQ(ITEM_INT(list, 0), 10);
    const std::string below = output();
    EXPECT_NE(below.find("Warning: Access on Integer list at index        0"), std::string::npos) << below;
    EXPECT_NE(below.find("returning value at index        1"), std::string::npos) << below;
    EXPECT_EQ(ITEM_INT(list, 7), 30);
    // The captured text accumulates, so the part already seen is cut off to look at the second
    // warning alone.
    const std::string above = output().substr(below.size());
    EXPECT_NE(above.find("at index        7"), std::string::npos) << above;
    EXPECT_NE(above.find("returning value at index        3"), std::string::npos) << above;
    EXPECT_EQ(items(list), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(ERRORLOGMOD::state().traceback[0], "");  // a warning leaves no traceback
}

TEST_F(ListWarning, EveryListKindNamesItselfInTheWarning) {
    LIST_REAL<> single;
    LIST_REAL<8> twice;
    LIST_CHAR texts(4);
    APPEND_REAL(single, 1.5f);
    APPEND_REAL8(twice, 2.5);
    APPEND_CHAR(texts, "ab");
    EXPECT_EQ(ITEM_REAL(single, 2), 1.5f);
    EXPECT_NE(output().find("Access on Real    list"), std::string::npos) << output();
    EXPECT_EQ(ITEM_REAL8(twice, -4), 2.5);
    // The index is right-aligned in a fixed width, so -4 has one blank fewer before it than a
    // single digit.
    EXPECT_NE(output().find("Access on Real(8) list at index       -4"), std::string::npos) << output();
    EXPECT_EQ(ITEM_CHAR(texts, 9), "ab  ");
    EXPECT_NE(output().find("Access on Char    list at index        9"), std::string::npos) << output();
}

TEST_F(ListWarning, ItemOfAnEmptyListWarnsAndGivesANeutralValue) {
    const LIST_INT empty;
    EXPECT_EQ(ITEM_INT(empty, 0), 0);
    EXPECT_NE(output().find("returning value at index        1"), std::string::npos) << output();
    // Index 0 is moved up to 1 and index 1 down to the length, 0. Neither names an existing
    // element, so the value is a plain 0, and for texts blanks of the element length.
    EXPECT_EQ(ITEM_INT(empty, 1), 0);
    EXPECT_NE(output().find("returning value at index        0"), std::string::npos) << output();
    const LIST_CHAR texts(3);
    EXPECT_EQ(ITEM_CHAR(texts, 1), "   ");
}

}  // namespace
