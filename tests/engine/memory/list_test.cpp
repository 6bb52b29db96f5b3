// The doubly linked list: walks, access by index, insertion, removal and
// the destruction of the objects the nodes refer to.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

#include "foundation/base/console.h"
#include "engine/memory/list.h"

namespace {

using namespace LISTMODULE;

// An object that counts its destructions.
struct Tracked {
    // A null counter turns counting off, for objects whose destruction the test does not watch.
    explicit Tracked(int v, int* destroyed = nullptr) : value(v), destroyed(destroyed) {}
    ~Tracked() {
        if (destroyed != nullptr) ++*destroyed;
    }
    int value;
    int* destroyed;
};

// The values of the objects in chain order, checking the links both ways
// and the node count on the way.
std::vector<int> values(const ListType& list) {
    // Follows the links itself instead of using the index functions, so the list's current
    // position stays where the test left it.
    std::vector<int> out;
    const ListNodeType* previous = nullptr;
    for (const ListNodeType* node = list.firstNode; node != nullptr; node = node->nextNode) {
        EXPECT_EQ(node->prevNode, previous);
        const Tracked* t = node->value.as<Tracked>();
        // -1 stands for a node whose reference is empty or holds another type.
        out.push_back(t != nullptr ? t->value : -1);
        previous = node;
    }
    // previous is now the last node reached, or null for an empty list, and lastNode must say the
    // same.
    EXPECT_EQ(list.lastNode, previous);
    EXPECT_EQ(static_cast<int32_t>(out.size()), COUNT(list));
    // Index 0 and a null current node must occur together; one without the other is a broken
    // position.
    EXPECT_EQ(list.currentNodeIndex == 0, list.currentNode == nullptr);
    return out;
}

int valueOf(const ObjectRef& ref) {
    const Tracked* t = ref.as<Tracked>();
    return t != nullptr ? t->value : -1;
}

class ListTest : public ::testing::Test {
  protected:
    // A list of n objects holding 1 to n, owned by the test.
    void fill(int n) {
        for (int k = 1; k <= n; ++k) {
            objects.push_back(std::make_unique<Tracked>(k));
            ADD(list, ObjectRef(objects.back().get()));
        }
    }
    // Owns what the nodes point at. Growth of the vector moves the pointers, not the objects, so
    // references in the list stay valid. Declared before list, it is destroyed after it.
    std::vector<std::unique_ptr<Tracked>> objects;
    ListType list;
};

TEST_F(ListTest, NewListIsEmptyAndAddAppendsInOrder) {
    EXPECT_EQ(COUNT(list), 0);
    EXPECT_EQ(list.firstNode, nullptr);
    EXPECT_EQ(list.currentNodeIndex, 0);
    fill(3);
    EXPECT_EQ(COUNT(list), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(valueOf(GET_ITEM_BY_INDEX(list, k)), k) << k;
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
}

TEST_F(ListTest, IndexOutsideTheListGivesAnEmptyReference) {
    fill(3);
    for (int index : {0, -1, 4, 100}) {
        EXPECT_TRUE(GET_ITEM_BY_INDEX(list, index).empty()) << index;
        EXPECT_EQ(GET_NODE_BY_INDEX(list, index), nullptr) << index;
    }
    ListType empty;
    EXPECT_TRUE(GET_ITEM_BY_INDEX(empty, 1).empty());
    EXPECT_EQ(empty.currentNodeIndex, 0);
}

TEST_F(ListTest, WalkByIndexRestartsFromTheFirstNodeOnlyForSmallerIndices) {
    fill(3);
    EXPECT_EQ(valueOf(GET_ITEM_BY_INDEX(list, 3)), 3);
    EXPECT_EQ(list.currentNodeIndex, 3);
    EXPECT_EQ(valueOf(GET_ITEM_BY_INDEX(list, 2)), 2);
    EXPECT_EQ(list.currentNodeIndex, 2);
    // An index beyond the end leaves the position on the last node.
    EXPECT_TRUE(GET_ITEM_BY_INDEX(list, 7).empty());
    EXPECT_EQ(list.currentNodeIndex, 3);
    EXPECT_EQ(list.currentNode, list.lastNode);
}

TEST_F(ListTest, NextWalksToTheEndAndStartsAgainFromNothing) {
    fill(2);
    std::vector<int32_t> indices;
    for (int k = 0; k < 4; ++k) {
        NEXT(list);
        indices.push_back(list.currentNodeIndex);
    }
    // Two nodes give 1 and 2, the step past the end gives 0, and from 0 the next step is 1 again.
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 0, 1}));
    ListType empty;
    NEXT(empty);
    EXPECT_EQ(empty.currentNodeIndex, 0);
}

TEST_F(ListTest, PreviousAndItemGetters) {
    fill(3);
    EXPECT_EQ(valueOf(GETNEXTITEM(list)), 1);
    EXPECT_EQ(valueOf(GETNEXTITEM(list)), 2);
    // Reading the current item does not move the walk, so the step back below starts from 2 and
    // gives 1.
    EXPECT_EQ(valueOf(GET_CURRENT_ITEM(list)), 2);
    EXPECT_EQ(valueOf(GETPREVIOUSITEM(list)), 1);
    // Back from the first node: no position.
    EXPECT_TRUE(GETPREVIOUSITEM(list).empty());
    EXPECT_EQ(list.currentNodeIndex, 0);
    EXPECT_EQ(list.currentNode, nullptr);
    GET_ITEM_BY_INDEX(list, 2);
    RESET(list);
    EXPECT_EQ(list.currentNodeIndex, 0);
    EXPECT_TRUE(GET_CURRENT_ITEM(list).empty());
    EXPECT_EQ(valueOf(GETITEM(list.firstNode)), 1);
    EXPECT_TRUE(GETITEM(nullptr).empty());
}

TEST_F(ListTest, InsertAfterAppendsOrLinksInTheMiddle) {
    fill(3);
    // A stack object: the list must not be told to destroy its items here, since delete on it
    // would be undefined.
    Tracked appended(40);
    INSERTAFTER(list, ObjectRef(&appended), 3);  // index equal to the count: appended
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3, 40}));
    Tracked middle(15);
    INSERTAFTER(list, ObjectRef(&middle), 1);
    EXPECT_EQ(values(list), (std::vector<int>{1, 15, 2, 3, 40}));
    EXPECT_EQ(valueOf(GET_ITEM_BY_INDEX(list, 2)), 15);
    Tracked beyond(99);
    INSERTAFTER(list, ObjectRef(&beyond), 50);
    EXPECT_EQ(values(list).back(), 99);
}

TEST_F(ListTest, InsertBeforeTheFirstOrAMiddleNodeKeepsTheWalkOnItsNode) {
    fill(3);
    // Puts the walk on node 3 so that the insertion in front has an index to correct.
    GET_ITEM_BY_INDEX(list, 3);
    Tracked front(0);
    INSERTBEFORE(list, ObjectRef(&front), list.firstNode);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3}));
    // The walk stood on the node holding 3, now the fourth.
    EXPECT_EQ(list.currentNodeIndex, 4);
    EXPECT_EQ(valueOf(GET_CURRENT_ITEM(list)), 3);
    Tracked inner(5);
    // Looking up the target moves the walk to index 3. The insertion pushes that node to 4, so the
    // index must rise by one while the node stays the same.
    INSERTBEFORE(list, ObjectRef(&inner), GET_NODE_BY_INDEX(list, 3));
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 5, 2, 3}));
    // The walk by index stood on the target (2), now the fourth node.
    EXPECT_EQ(valueOf(GET_CURRENT_ITEM(list)), 2);
    EXPECT_EQ(list.currentNodeIndex, 4);
}

TEST_F(ListTest, RemoveThisNodeUnlinksFirstMiddleLastAndOnlyNodes) {
    fill(4);
    ListNodeType* node = GET_NODE_BY_INDEX(list, 2);
    // Removal also sets the caller's pointer to null and drops the current position, so a walk has
    // to start anew afterwards.
    REMOVE_THIS_NODE(list, node);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(list.currentNodeIndex, 0);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 4}));
    node = list.lastNode;
    REMOVE_THIS_NODE(list, node);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
    node = list.firstNode;
    REMOVE_THIS_NODE(list, node);
    EXPECT_EQ(values(list), (std::vector<int>{3}));
    // The only node is both first and last, so both ends must become null.
    node = list.firstNode;
    REMOVE_THIS_NODE(list, node);
    EXPECT_EQ(COUNT(list), 0);
    EXPECT_EQ(list.firstNode, nullptr);
    EXPECT_EQ(list.lastNode, nullptr);
    EXPECT_EQ(list.currentNode, nullptr);
    ListNodeType* none = nullptr;
    REMOVE_THIS_NODE(list, none);
    EXPECT_EQ(COUNT(list), 0);
    // The objects were not destroyed: the test still owns them.
    EXPECT_EQ(objects[1]->value, 2);
}

TEST_F(ListTest, RemovalAndClearDestroyObjectsOnlyWhenAsked) {
    int destroyed = 0;
    // Nobody else keeps these pointers, so the list has to destroy all four objects; the counter
    // shows when it does.
    for (int k = 1; k <= 4; ++k) ADD(list, ObjectRef(new Tracked(k, &destroyed)));
    REMOVE_NODE_BY_INDEX(list, 2, true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 4}));
    REMOVE_NODE_BY_INDEX(list, 9, true);  // no such node
    EXPECT_EQ(destroyed, 1);
    CLEAR(list, true);
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(COUNT(list), 0);

    fill(2);
    // Without the flag the nodes go and the objects stay, as they must here: the fixture's
    // unique_ptrs would otherwise delete them a second time.
    CLEAR(list);
    EXPECT_EQ(COUNT(list), 0);
    EXPECT_EQ(objects[0]->value, 1);  // still alive
    CLEAR(list);                      // an empty list: nothing happens
}

TEST_F(ListTest, DeallocValueEmptiesTheNode) {
    int destroyed = 0;
    ListNodeType* node = ADD(list, ObjectRef(new Tracked(7, &destroyed)));
    // Kept by pointer because the call without the flag leaves the object alive and the test has
    // to delete it.
    auto* kept = new Tracked(8, &destroyed);
    ListNodeType* second = ADD(list, ObjectRef(kept));
    DEALLOCVALUE(node, true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(node->value.empty());
    DEALLOCVALUE(second);
    EXPECT_EQ(destroyed, 1);
    delete kept;
}

TEST_F(ListTest, DeallocateBackwardRemovesTheNodeAndAllBeforeIt) {
    int destroyed = 0;
    for (int k = 1; k <= 5; ++k) ADD(list, ObjectRef(new Tracked(k, &destroyed)));
    GET_ITEM_BY_INDEX(list, 5);
    ListNodeType* node = GET_NODE_BY_INDEX(list, 2);
    // Looking up node moved the walk to 2, which is about to vanish, so it is put on 4 to survive
    // the removal.
    GET_ITEM_BY_INDEX(list, 4);
    DEALLOCATEBACKWARD(list, node);
    EXPECT_EQ(node, nullptr);
    // Unlike CLEAR and the removals above, this call destroys the objects without a flag, so it
    // does not suit nodes whose objects belong to someone else.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(values(list), (std::vector<int>{3, 4, 5}));
    // The walk stood on 4, now the second node.
    EXPECT_EQ(list.currentNodeIndex, 2);
    EXPECT_EQ(valueOf(GET_CURRENT_ITEM(list)), 4);

    node = list.lastNode;
    DEALLOCATEBACKWARD(list, node);
    // Starting from the last node takes the remaining three: 2 + 3 = 5.
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(COUNT(list), 0);
    EXPECT_EQ(list.firstNode, nullptr);
    EXPECT_EQ(list.lastNode, nullptr);
    EXPECT_EQ(list.currentNodeIndex, 0);
    // Usable again afterwards.
    fill(1);
    EXPECT_EQ(values(list), (std::vector<int>{1}));
}

TEST(ObjectRef, KeepsTheDynamicType) {
    double d = 2.5;
    int i = 3;
    const ObjectRef a(&d);
    const ObjectRef b(&i);
    EXPECT_EQ(a.as<double>(), &d);
    // A request for a different type gives null, not a converted pointer, so callers have to check
    // the result.
    EXPECT_EQ(a.as<int>(), nullptr);
    EXPECT_EQ(b.as<int>(), &i);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(ObjectRef().empty());
    EXPECT_EQ(ObjectRef().as<int>(), nullptr);
}

TEST(ListDeathTest, InsertAfterWithoutANodeStopsTheProgram) {
    // The block runs in a child process, so its exit does not end the test run. The message is
    // matched against stderr, to which the console is redirected. Index 0 has no node to insert
    // after, even in a list that is not empty.
    EXPECT_EXIT(
        {
            CONSOLE::redirect(nullptr, &std::cerr);
            ListType list;
            int a = 1;
            ADD(list, ObjectRef(&a));
            ADD(list, ObjectRef(&a));
            INSERTAFTER(list, ObjectRef(&a), 0);
        },
        ::testing::ExitedWithCode(1), "Programming error in ListType%insert_after");
}

TEST(ListDeathTest, InsertBeforeWithoutATargetStopsTheProgram) {
    // With an empty list and a null target the call does not fall back to appending but ends with
    // exit code 1. A comma outside parentheses in this block would split the macro's arguments.
    EXPECT_EXIT(
        {
            CONSOLE::redirect(nullptr, &std::cerr);
            ListType list;
            int a = 1;
            INSERTBEFORE(list, ObjectRef(&a), nullptr);
        },
        ::testing::ExitedWithCode(1), "Programming error, likely in call to ListType%InsertBefore");
}

}  // namespace
