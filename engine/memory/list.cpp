// The doubly linked list.
#include "list.h"

#include <string_view>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"

namespace LISTMODULE {
namespace {

// A programming error of a caller: the line goes to the protocol and the
// console, and the program ends with exit code 1.
[[noreturn]] void programmingError(const std::string& line) {
    // The full line goes to the protocol, while the console gets it without trailing blanks. Both
    // writes come before stopProgram, which does not come back to the caller.
    CATLIN(line);
    CONSOLE::writeFree(FIXEDTEXT::trimRight(line));
    CONSOLE::stopProgram(1);
}

}  // namespace

ListType::~ListType() {
    // Frees the chain only. DEALLOCVALUE is not called, so the objects outlive the list, and a
    // caller that wants them destroyed has to CLEAR with destroy true beforehand.
    ListNodeType* node = firstNode;
    while (node != nullptr) {
        ListNodeType* next = node->nextNode;
        delete node;
        node = next;
    }
}

// Links the new node behind lastNode, so no existing index changes and a walk in progress stays
// valid. In an empty list the node becomes both first and last.
ListNodeType* ADD(ListType& list, ObjectRef object) {
    auto* node = new ListNodeType;
    node->value = object;
    if (list.firstNode != nullptr) {
        list.lastNode->nextNode = node;
        node->prevNode = list.lastNode;
        list.lastNode = node;
    } else {
        list.firstNode = node;
        list.lastNode = node;
    }
    ++list.nodeCount;
    return node;
}

// Takes nodes off the front until none is left. An empty list has no position either, so the early
// return leaves nothing undone.
void CLEAR(ListType& list, bool destroy) {
    if (list.firstNode == nullptr) return;
    list.lastNode = nullptr;
    list.currentNode = nullptr;
    while (list.firstNode != nullptr) {
        ListNodeType* node = list.firstNode;
        // Empties only the value; the node's links survive, which is why nextNode can still be
        // read on the next line.
        DEALLOCVALUE(node, destroy);
        list.firstNode = node->nextNode;
        delete node;
        --list.nodeCount;
    }
    RESET(list);
}

int32_t COUNT(const ListType& list) {
    return list.nodeCount;
}

// Cuts the chain behind the given node first, then frees from that node back to the old first node
// along prevNode. A null node changes nothing.
void DEALLOCATEBACKWARD(ListType& list, ListNodeType*& node) {
    if (node == nullptr) return;
    list.firstNode = node->nextNode;
    if (list.firstNode != nullptr) list.firstNode->prevNode = nullptr;
    // Holds only when the given node was the tail; firstNode is then null as well and the list
    // ends up empty.
    if (list.lastNode == node) list.lastNode = nullptr;
    int32_t removed = 0;
    ListNodeType* current = node;
    while (current != nullptr) {
        // The link has to be read before the delete, since it is gone with the node.
        ListNodeType* previous = current->prevNode;
        DEALLOCVALUE(current, true);
        delete current;
        --list.nodeCount;
        ++removed;
        current = previous;
    }
    // The nodes behind the removed ones keep their order; their indices
    // fall by the number removed.
    if (list.currentNodeIndex <= removed) {
        RESET(list);
    } else {
        // With five nodes, the third given and the position on 5, three are removed and the index
        // becomes 2; currentNode itself still points to the same node.
        list.currentNodeIndex -= removed;
    }
    node = nullptr;
}

// Returns an empty reference once the walk has passed the last node, which ends a caller's loop. A
// node that holds an empty reference looks the same to the caller.
ObjectRef GETNEXTITEM(ListType& list) {
    NEXT(list);
    return GET_CURRENT_ITEM(list);
}

ObjectRef GETPREVIOUSITEM(ListType& list) {
    PREVIOUS(list);
    return GET_CURRENT_ITEM(list);
}

void INSERTAFTER(ListType& list, ObjectRef object, int32_t index) {
    // An append needs no lookup and leaves the position alone. Below the count, the lookup moves
    // the position to the node at index; the new node goes in behind it, so that index stays
    // right.
    if (index >= list.nodeCount) {
        ADD(list, object);
        return;
    }
    ListNodeType* found = GET_NODE_BY_INDEX(list, index);
    if (found == nullptr || found->nextNode == nullptr) programmingError(FIXEDTEXT::fit("Programming error in ListType%insert_after", 50));
    auto* node = new ListNodeType;
    node->value = object;
    node->nextNode = found->nextNode;
    node->prevNode = found;
    // The old successor is reached through found->nextNode, so its back link must be set before
    // that pointer is overwritten.
    found->nextNode->prevNode = node;
    found->nextNode = node;
    ++list.nodeCount;
}

void INSERTBEFORE(ListType& list, ObjectRef object, ListNodeType* target) {
    if (target == nullptr) programmingError("Programming error, likely in call to ListType%InsertBefore");
    auto* node = new ListNodeType;
    node->value = object;
    node->nextNode = target;
    node->prevNode = target->prevNode;
    // A target without a predecessor was the first node, so the new node takes over as head.
    // lastNode never changes, because the target stays behind the new node.
    if (target->prevNode != nullptr) {
        target->prevNode->nextNode = node;
    } else {
        list.firstNode = node;
    }
    target->prevNode = node;
    ++list.nodeCount;
    // A walk that stands on the target or behind it moves one index up.
    if (list.currentNodeIndex > 0) {
        // Searches from the target to the end for the current node. With the position on 3 and an
        // insertion before node 2, the index becomes 4; a position in front of the target is not
        // found and keeps its index.
        for (ListNodeType* n = node->nextNode; n != nullptr; n = n->nextNode) {
            if (n == list.currentNode) {
                ++list.currentNodeIndex;
                break;
            }
        }
    }
}

// Stepping on from the last node clears the position, so one more call starts again at the first
// node.
void NEXT(ListType& list) {
    if (list.currentNodeIndex == 0) {
        if (list.firstNode != nullptr) {
            list.currentNode = list.firstNode;
            list.currentNodeIndex = 1;
        }
    } else if (list.currentNode->nextNode != nullptr) {
        list.currentNode = list.currentNode->nextNode;
        ++list.currentNodeIndex;
    } else {
        RESET(list);
    }
}

void PREVIOUS(ListType& list) {
    // Index 0 and index 1 both end without a position; a backward walk therefore cannot start from
    // no position, but needs one set first, for example by GET_NODE_BY_INDEX.
    if (list.currentNodeIndex <= 1) {
        RESET(list);
    } else {
        list.currentNode = list.currentNode->prevNode;
        --list.currentNodeIndex;
    }
}

void RESET(ListType& list) {
    list.currentNode = nullptr;
    list.currentNodeIndex = 0;
}

ObjectRef GET_CURRENT_ITEM(const ListType& list) {
    return list.currentNode != nullptr ? list.currentNode->value : ObjectRef{};
}

ObjectRef GET_ITEM_BY_INDEX(ListType& list, int32_t index) {
    const ListNodeType* node = GET_NODE_BY_INDEX(list, index);
    return node != nullptr ? node->value : ObjectRef{};
}

// Moves the list's position as a side effect, so a lookup during a NEXT walk changes where that
// walk goes on.
ListNodeType* GET_NODE_BY_INDEX(ListType& list, int32_t index) {
    if (list.currentNode == nullptr) {
        if (list.firstNode == nullptr) return nullptr;
        list.currentNode = list.firstNode;
        list.currentNodeIndex = 1;
    }
    // The walk only goes forwards, so a smaller index restarts at the first node: from position 5,
    // index 3 costs two steps from node 1.
    if (index < list.currentNodeIndex) {
        RESET(list);
        list.currentNode = list.firstNode;
        list.currentNodeIndex = 1;
    }
    while (list.currentNodeIndex != index) {
        // An index past the end, or below 1, runs to here and leaves the position on the last
        // node. With three nodes, index 0 restarts at 1, steps to 3 and returns nullptr.
        if (list.currentNode->nextNode == nullptr) return nullptr;
        list.currentNode = list.currentNode->nextNode;
        ++list.currentNodeIndex;
    }
    return list.currentNode;
}

void REMOVE_NODE_BY_INDEX(ListType& list, int32_t index, bool destroy) {
    ListNodeType* node = GET_NODE_BY_INDEX(list, index);
    if (node != nullptr) REMOVE_THIS_NODE(list, node, destroy);
}

// Closes the gap between the neighbours, then frees the node. The four branches cover a node in
// the middle, at the tail, at the head and alone in the list.
void REMOVE_THIS_NODE(ListType& list, ListNodeType*& node, bool destroy) {
    if (node == nullptr) return;
    ListNodeType* next = node->nextNode;
    ListNodeType* previous = node->prevNode;
    if (next != nullptr && previous != nullptr) {
        previous->nextNode = next;
        next->prevNode = previous;
    } else if (next == nullptr && previous != nullptr) {
        previous->nextNode = nullptr;
        list.lastNode = previous;
    } else if (previous == nullptr && next != nullptr) {
        next->prevNode = nullptr;
        list.firstNode = next;
    } else {
        list.firstNode = nullptr;
        list.lastNode = nullptr;
        list.currentNode = nullptr;
    }
    DEALLOCVALUE(node, destroy);
    delete node;
    node = nullptr;
    --list.nodeCount;
    // The walk ends whichever node was removed, because the indices behind it have shifted. A loop
    // that removes while walking must fetch its successor beforehand, as NEXT would begin at the
    // first node again.
    RESET(list);
}

ObjectRef GETITEM(const ListNodeType* node) {
    return node != nullptr ? node->value : ObjectRef{};
}

// The node stays linked and allocated; unlinking and deleting it is up to the caller. Either way
// the value ends up empty, so a second call destroys nothing.
void DEALLOCVALUE(ListNodeType* node, bool destroy) {
    if (node == nullptr) return;
    if (destroy) {
        node->value.destroy();
    } else {
        node->value = ObjectRef{};
    }
}

}  // namespace LISTMODULE
