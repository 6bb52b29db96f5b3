// A doubly linked list whose nodes refer to objects of any type.
//
// The list keeps a current position, so that a caller can walk it forwards
// and backwards or reach a node by its 1-based index; a walk by index starts
// from the current position when the wanted index is not smaller, so that
// reading the nodes in rising order costs one step per read.
//
// Ownership: the list allocates and frees its nodes. A node only refers to
// the caller's object; adding never copies it. The list destroys an object
// only where an operation says so (CLEAR, REMOVE_NODE_BY_INDEX,
// REMOVE_THIS_NODE and DEALLOCVALUE with their destroy flag true, and
// DEALLOCATEBACKWARD always); such an object must have been created with
// new. A list that goes out of scope frees its nodes and leaves the objects
// alone.
//
// Two programming errors stop the program with exit code 1: INSERTAFTER
// that finds no node at the given index, and INSERTBEFORE without a target.
#pragma once

#include <cstdint>
#include <typeinfo>

namespace LISTMODULE {

// A reference to an object of any type that keeps the object's dynamic
// type, so that a holder can test which type it refers to.
class ObjectRef {
  public:
    ObjectRef() = default;
    template <class T>
    explicit ObjectRef(T* object)
        : object_(object), type_(object != nullptr ? &typeid(T) : nullptr), destroy_(&destroyAs<T>) {}

    bool empty() const { return object_ == nullptr; }
    // The object when it is a T, else nullptr.
    template <class T>
    T* as() const {
        return type_ != nullptr && *type_ == typeid(T) ? static_cast<T*>(object_) : nullptr;
    }
    // The object's address whatever its type (nullptr when empty).
    void* address() const { return object_; }
    // Destroys the object (created with new) and empties the reference.
    void destroy() {
        if (object_ != nullptr && destroy_ != nullptr) destroy_(object_);
        *this = ObjectRef{};
    }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.object_ == b.object_; }

  private:
    template <class T>
    static void destroyAs(void* object) {
        delete static_cast<T*>(object);
    }
    void* object_ = nullptr;
    const std::type_info* type_ = nullptr;
    void (*destroy_)(void*) = nullptr;
};

// One node of the chain.
struct ListNodeType {
    ListNodeType* nextNode = nullptr;
    ListNodeType* prevNode = nullptr;
    ObjectRef value;
};

// The list. The current node index is 0 exactly when there is no current
// node; the node count is the length of the chain from the first node.
struct ListType {
    ListNodeType* firstNode = nullptr;
    ListNodeType* lastNode = nullptr;
    ListNodeType* currentNode = nullptr;
    int32_t currentNodeIndex = 0;
    int32_t nodeCount = 0;

    ListType() = default;
    ListType(const ListType&) = delete;
    ListType& operator=(const ListType&) = delete;
    // Frees the nodes; the objects they refer to stay alive.
    ~ListType();
};

// Appends a node that refers to the object and returns it; the position
// does not change.
ListNodeType* ADD(ListType& list, ObjectRef object);
// Removes every node, destroying the objects when destroy is true, and
// ends the walk.
void CLEAR(ListType& list, bool destroy = false);
// The number of nodes.
int32_t COUNT(const ListType& list);
// Removes the given node and every node before it, destroying their
// objects, and empties the caller's reference. A current position on a
// removed node ends the walk; one behind them moves down with its node.
void DEALLOCATEBACKWARD(ListType& list, ListNodeType*& node);
// NEXT, then the current object.
ObjectRef GETNEXTITEM(ListType& list);
// PREVIOUS, then the current object.
ObjectRef GETPREVIOUSITEM(ListType& list);
// Inserts a node after the node with the given index; an index at or above
// the count appends. An index below 1 finds no node: a programming error
// that stops the program.
void INSERTAFTER(ListType& list, ObjectRef object, int32_t index);
// Inserts a node in front of the target; no target stops the program.
void INSERTBEFORE(ListType& list, ObjectRef object, ListNodeType* target);
// Moves the position one node on: from no position to the first node, from
// the last node to no position.
void NEXT(ListType& list);
// Moves the position one node back; from the first node to no position.
void PREVIOUS(ListType& list);
// Ends the walk: no current node, index 0.
void RESET(ListType& list);
// The current node's object; empty without a current node.
ObjectRef GET_CURRENT_ITEM(const ListType& list);
// Moves the position to the node with the index and returns its object;
// empty (position on the last node) when there is none.
ObjectRef GET_ITEM_BY_INDEX(ListType& list, int32_t index);
// The same walk, returning the node.
ListNodeType* GET_NODE_BY_INDEX(ListType& list, int32_t index);
// Removes the node with the index (REMOVE_THIS_NODE); none, nothing.
void REMOVE_NODE_BY_INDEX(ListType& list, int32_t index, bool destroy = false);
// Unlinks and frees the node (its object destroyed when destroy is true),
// empties the caller's reference and ends the walk. No node, nothing.
void REMOVE_THIS_NODE(ListType& list, ListNodeType*& node, bool destroy = false);
// The node's object.
ObjectRef GETITEM(const ListNodeType* node);
// Destroys the node's object when destroy is true, then empties its value.
void DEALLOCVALUE(ListNodeType* node, bool destroy = false);

}  // namespace LISTMODULE
