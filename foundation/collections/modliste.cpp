/*
 * Implements the typed lists with one set of templates, which the public functions call for their
 * element type. Append and insert go through addSlot, which makes or enlarges the storage and
 * raises the length before the value is written; remove closes the gap and may shrink or free the
 * storage. Length, capacity and storage must change together, since slot computes addresses
 * without a range check. Texts use the same templates as runs of characters, but have their own
 * item and search functions.
 */
#include "modliste.h"

#include <algorithm>
#include <limits>
#include <new>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/storage.h"

namespace TYPEDLISTMODULE {
namespace {

// Every list type is handled by the same code: a list is a run of
// `capacity` slots of `width` storage units each (1 for numbers, the element
// length for texts).
template <class List>
int32_t widthOf(const List&) {
    return 1;
}
// Chosen for a text list because a plain function wins over a template that fits equally well.
// With element length 8, element 3 starts at character offset 16.
int32_t widthOf(const LIST_CHAR& list) {
    return list.elementLength;
}

// Capacity arithmetic in single precision, cut toward zero.
int32_t grown(int32_t capacity, int32_t length) {
    const float next = static_cast<float>(capacity) * 1.5f;
    // As a float the limit is 2147483648, so a product that reaches it ends the program here
    // instead of overflowing the cast to int32_t.
    if (next >= static_cast<float>(std::numeric_limits<int32_t>::max())) stopWithoutStorage();
    // A capacity of 1 (after trimming a one-element list) does not grow by
    // the factor; it is raised to what the new element needs.
    return std::max(static_cast<int32_t>(next), length);
}
int32_t shrunk(int32_t capacity) {
    return static_cast<int32_t>(static_cast<float>(capacity) / 1.5f);
}

// New storage of the new capacity receives the valid elements; the old
// storage is given back.
template <class List>
void moveTo(List& list, int32_t capacity) {
    const size_t width = static_cast<size_t>(widthOf(list));
    // The elements are copied before the swap, and the old storage is freed when fresh leaves the
    // block. The new capacity must be at least the length, or the copy would write past the end.
    withStorage([&] {
        std::decay_t<decltype(list.storage)> fresh(static_cast<size_t>(capacity) * width);
        std::copy_n(list.storage.begin(), static_cast<size_t>(list.length) * width, fresh.begin());
        list.storage.swap(fresh);
    });
    list.capacity = capacity;
}

template <class List>
void clear(List& list) {
    // Swapping with an empty temporary releases the memory, which the vector's own clear would
    // keep. The capacity returns to 4 without storage, so that the next append knows how many
    // slots to make.
    std::decay_t<decltype(list.storage)>().swap(list.storage);
    list.length = 0;
    list.capacity = kStartCapacity;
}

// Makes room for one more element: storage for a list that has none, one
// growth step when the capacity falls short.
template <class List>
void addSlot(List& list) {
    if (list.length == 0) {
        decltype(list.storage)().swap(list.storage);
        // The storage is made for the whole capacity at once, so from capacity 4 the fifth append
        // is the first to move the elements, with grown(4, 5) = 6.
        withStorage([&] { list.storage.resize(static_cast<size_t>(list.capacity) * widthOf(list)); });
    }
    if (list.capacity < list.length + 1) moveTo(list, grown(list.capacity, list.length + 1));
    ++list.length;
}

// Position length + 1 is allowed as the end of a range, even when the length equals the capacity.
// Iterators become invalid once addSlot or moveTo replaces the storage, so they must be asked for
// afterwards.
template <class List>
auto slot(List& list, int32_t position) {
    return list.storage.begin() + static_cast<ptrdiff_t>(position - 1) * widthOf(list);
}

template <class List, class Element>
void append(List& list, const Element* value) {
    addSlot(list);
    std::copy_n(value, widthOf(list), slot(list, list.length));
}

template <class List, class Element>
void insert(List& list, int32_t position, const Element* value) {
    // Positions outside 1 to length + 1 are not accepted: nothing happens.
    if (position < 1 || position > list.length + 1) return;
    addSlot(list);
    // The length already counts the new element. Inserting at 2 into three elements makes it 4 and
    // moves elements 2 and 3 to 3 and 4, the last first so that none is overwritten before it has
    // moved.
    if (position < list.length)
        std::copy_backward(slot(list, position), slot(list, list.length), slot(list, list.length + 1));
    std::copy_n(value, widthOf(list), slot(list, position));
}

template <class List>
void remove(List& list, int32_t position) {
    if (position < 1 || position > list.length) return;
    std::copy(slot(list, position + 1), slot(list, list.length + 1), slot(list, position));
    --list.length;
    if (list.length == 0) {
        clear(list);
        return;
    }
    const int32_t smaller = shrunk(list.capacity);
    // Capacity 9 shrinks to 6 once the length falls to 5, and 4 shrinks to 2 at length 1. The
    // length is strictly below the new capacity, so at least one append fits before the list must
    // grow again.
    if (list.length < smaller) moveTo(list, smaller);
}

template <class List, class Element>
void set(List& list, int32_t position, const Element* value) {
    if (position < 1 || position > list.length) return;
    std::copy_n(value, widthOf(list), slot(list, position));
}

template <class List>
void trim(List& list) {
    // A list without storage keeps its capacity; otherwise an empty one would drop to capacity 0.
    if (list.storage.empty()) return;
    moveTo(list, list.length);
}

// The position whose element an item request returns: the position itself
// inside the list, else 1 or the length after warning REFOPN 200; 0 when an
// empty list has no element to give.
template <class List>
int32_t itemPosition(const List& list, int32_t position, std::string_view typeWord) {
    if (position >= 1 && position <= list.length) return position;
    const int32_t returned = position < 1 ? 1 : list.length;
    CatValues values;
    values.a(typeWord, 7).i(position).i(returned);
    int32_t status = 0;
    CATMESS("REFOPN", 200, values, status);
    // For an empty list a position below 1 would otherwise give 1, an element that does not exist.
    return list.length == 0 ? 0 : returned;
}

template <class List>
auto item(const List& list, int32_t position, std::string_view typeWord) {
    const int32_t p = itemPosition(list, position, typeWord);
    return p == 0 ? typename List::value_type{} : list.storage[static_cast<size_t>(p - 1)];
}

template <class List>
auto toArray(const List& list) {
    using Array = std::vector<typename decltype(list.storage)::value_type>;
    if (list.storage.empty()) return Array{};
    try {
        // A plain copy outside withStorage, so that a lack of memory gives an empty result instead
        // of ending the program. The unused slots behind the length are left out.
        return Array(list.storage.begin(), list.storage.begin() + list.length);
    } catch (const std::bad_alloc&) {
        return Array{};  // no array, and nothing shown
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Integers

void APPEND_INT(LIST_INT& list, int32_t value) {
    append(list, &value);
}
void INSERT_INT(LIST_INT& list, int32_t position, int32_t value) {
    insert(list, position, &value);
}
void REMOVE_INT(LIST_INT& list, int32_t position) {
    remove(list, position);
}
int32_t ITEM_INT(const LIST_INT& list, int32_t position) {
    return item(list, position, "Integer");
}
int32_t LENGTH_INT(const LIST_INT& list) {
    return list.length;
}
int32_t CAPACITY_INT(const LIST_INT& list) {
    return list.capacity;
}
void TRIM2LENGTH_INT(LIST_INT& list) {
    trim(list);
}
void CLEAR_INT(LIST_INT& list) {
    clear(list);
}
void SET_INT(LIST_INT& list, int32_t position, int32_t value) {
    set(list, position, &value);
}
std::vector<int32_t> TOARRAY_INT(const LIST_INT& list) {
    return toArray(list);
}

// ---------------------------------------------------------------------------
// Reals, single precision

void APPEND_REAL(LIST_REAL<4>& list, float value) {
    append(list, &value);
}
void INSERT_REAL(LIST_REAL<4>& list, int32_t position, float value) {
    insert(list, position, &value);
}
void REMOVE_REAL(LIST_REAL<4>& list, int32_t position) {
    remove(list, position);
}
float ITEM_REAL(const LIST_REAL<4>& list, int32_t position) {
    return item(list, position, "Real");
}
int32_t LENGTH_REAL(const LIST_REAL<4>& list) {
    return list.length;
}
int32_t CAPACITY_REAL(const LIST_REAL<4>& list) {
    return list.capacity;
}
void TRIM2LENGTH_REAL(LIST_REAL<4>& list) {
    trim(list);
}
void CLEAR_REAL(LIST_REAL<4>& list) {
    clear(list);
}
void SET_REAL(LIST_REAL<4>& list, int32_t position, float value) {
    set(list, position, &value);
}
std::vector<float> TOARRAY_REAL(const LIST_REAL<4>& list) {
    return toArray(list);
}

// ---------------------------------------------------------------------------
// Reals, double precision

void APPEND_REAL8(LIST_REAL<8>& list, double value) {
    append(list, &value);
}
void INSERT_REAL8(LIST_REAL<8>& list, int32_t position, double value) {
    insert(list, position, &value);
}
void REMOVE_REAL8(LIST_REAL<8>& list, int32_t position) {
    remove(list, position);
}
double ITEM_REAL8(const LIST_REAL<8>& list, int32_t position) {
    return item(list, position, "Real(8)");
}
int32_t LENGTH_REAL8(const LIST_REAL<8>& list) {
    return list.length;
}
int32_t CAPACITY_REAL8(const LIST_REAL<8>& list) {
    return list.capacity;
}
void TRIM2LENGTH_REAL8(LIST_REAL<8>& list) {
    trim(list);
}
void CLEAR_REAL8(LIST_REAL<8>& list) {
    clear(list);
}
void SET_REAL8(LIST_REAL<8>& list, int32_t position, double value) {
    set(list, position, &value);
}
std::vector<double> TOARRAY_REAL8(const LIST_REAL<8>& list) {
    return toArray(list);
}

// ---------------------------------------------------------------------------
// Texts

void APPEND_CHAR(LIST_CHAR& list, std::string_view text) {
    // append copies elementLength characters from the pointer without looking for a terminator, so
    // the text must first be fitted to exactly that length.
    append(list, FIXEDTEXT::fit(text, static_cast<size_t>(list.elementLength)).data());
}

std::string ITEM_CHAR(const LIST_CHAR& list, int32_t position) {
    const int32_t p = itemPosition(list, position, "Char");
    if (p == 0) return std::string(list.elementLength, ' ');
    const auto first = list.storage.begin() + static_cast<ptrdiff_t>(p - 1) * list.elementLength;
    return std::string(first, first + list.elementLength);
}

int32_t LENGTH_CHAR(const LIST_CHAR& list) {
    return list.length;
}
int32_t CAPACITY_CHAR(const LIST_CHAR& list) {
    return list.capacity;
}
void TRIM2LENGTH_CHAR(LIST_CHAR& list) {
    trim(list);
}
void CLEAR_CHAR(LIST_CHAR& list) {
    clear(list);
}
void SET_CHAR(LIST_CHAR& list, int32_t position, std::string_view text) {
    set(list, position, FIXEDTEXT::fit(text, static_cast<size_t>(list.elementLength)).data());
}

int32_t INDEXOF_CHAR(const LIST_CHAR& list, std::string_view text) {
    // Both sides are trimmed, so AB finds an element stored as AB and six blanks. The wanted text
    // is not cut to the element length: at length 4, ABCDE does not find an element stored as
    // ABCD.
    const std::string_view wanted = FIXEDTEXT::trimmedView(text);
    const std::string_view all(list.storage.data(), list.storage.size());
    for (int32_t k = 1; k <= list.length; ++k)
        if (FIXEDTEXT::trimmedView(
                all.substr(static_cast<size_t>(k - 1) * list.elementLength, list.elementLength)) == wanted)
            return k;
    return -1;
}

std::vector<std::string> TOARRAY_CHAR(const LIST_CHAR&) {
    return {};
}

}  // namespace TYPEDLISTMODULE
