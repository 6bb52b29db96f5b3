// Growable typed lists: integers, reals of single or double precision and
// texts of a fixed element length, for data whose count is known only while
// it is read.
//
// Positions are 1-based. The elements are contiguous; the storage always
// holds exactly capacity elements, of which 1 to length are valid. A new list
// has length 0, capacity 4 and no storage; the first append creates it, and
// clearing or removing the last element gives it back. Capacities grow by
// the factor 1.5 (4, 6, 9, 13, 19, 28, ...) and shrink by it when a removal
// leaves the length below capacity / 1.5, both computed in single precision
// and cut toward zero.
//
// The lists report nothing but one warning: an item request outside 1 to
// length shows REFOPN 200 and answers with the nearest element. Set and
// remove outside the list do nothing. When storage cannot be had, the program
// ends (see storage.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TYPEDLISTMODULE {

inline constexpr int32_t kStartCapacity = 4;

struct LIST_INT {
    using value_type = int32_t;
    int32_t length = 0;
    int32_t capacity = kStartCapacity;
    std::vector<int32_t> storage;  // empty while the list has no storage
};

// Precision 4 holds single-precision reals, precision 8 doubles; the
// operations ending in REAL serve the first, those ending in REAL8 the second.
template <int Precision = 4>
struct LIST_REAL {
    static_assert(Precision == 4 || Precision == 8, "a real list has precision 4 or 8");
    using value_type = std::conditional_t<Precision == 8, double, float>;
    int32_t length = 0;
    int32_t capacity = kStartCapacity;
    std::vector<value_type> storage;
};

// Texts of a fixed element length (at least 1), every stored text cut or
// blank-padded to it.
struct LIST_CHAR {
    explicit LIST_CHAR(int32_t elementLength) : elementLength(elementLength < 1 ? 1 : elementLength) {}
    int32_t elementLength;
    int32_t length = 0;
    int32_t capacity = kStartCapacity;
    std::vector<char> storage;  // capacity * elementLength characters, or none
};

// Integers.
void APPEND_INT(LIST_INT& list, int32_t value);
// Puts the value at position (1 to length + 1) and moves the elements from
// there one place back; another position does nothing.
void INSERT_INT(LIST_INT& list, int32_t position, int32_t value);
void REMOVE_INT(LIST_INT& list, int32_t position);
// The element at position; below 1 element 1, above the length the last
// element, each with warning REFOPN 200. An empty list gives 0.
int32_t ITEM_INT(const LIST_INT& list, int32_t position);
int32_t LENGTH_INT(const LIST_INT& list);
int32_t CAPACITY_INT(const LIST_INT& list);
// Cuts the storage down to the length (capacity becomes the length).
void TRIM2LENGTH_INT(LIST_INT& list);
// Gives the storage back: length 0, capacity 4.
void CLEAR_INT(LIST_INT& list);
void SET_INT(LIST_INT& list, int32_t position, int32_t value);
// A copy of the elements in order; empty when the list has no storage or
// the copy cannot be had.
std::vector<int32_t> TOARRAY_INT(const LIST_INT& list);

// Reals, single precision.
void APPEND_REAL(LIST_REAL<4>& list, float value);
void INSERT_REAL(LIST_REAL<4>& list, int32_t position, float value);
void REMOVE_REAL(LIST_REAL<4>& list, int32_t position);
float ITEM_REAL(const LIST_REAL<4>& list, int32_t position);
int32_t LENGTH_REAL(const LIST_REAL<4>& list);
int32_t CAPACITY_REAL(const LIST_REAL<4>& list);
void TRIM2LENGTH_REAL(LIST_REAL<4>& list);
void CLEAR_REAL(LIST_REAL<4>& list);
void SET_REAL(LIST_REAL<4>& list, int32_t position, float value);
std::vector<float> TOARRAY_REAL(const LIST_REAL<4>& list);

// Reals, double precision.
void APPEND_REAL8(LIST_REAL<8>& list, double value);
void INSERT_REAL8(LIST_REAL<8>& list, int32_t position, double value);
void REMOVE_REAL8(LIST_REAL<8>& list, int32_t position);
double ITEM_REAL8(const LIST_REAL<8>& list, int32_t position);
int32_t LENGTH_REAL8(const LIST_REAL<8>& list);
int32_t CAPACITY_REAL8(const LIST_REAL<8>& list);
void TRIM2LENGTH_REAL8(LIST_REAL<8>& list);
void CLEAR_REAL8(LIST_REAL<8>& list);
void SET_REAL8(LIST_REAL<8>& list, int32_t position, double value);
std::vector<double> TOARRAY_REAL8(const LIST_REAL<8>& list);

// Texts. A list of texts has no insert or remove.
void APPEND_CHAR(LIST_CHAR& list, std::string_view text);
// The element (elementLength characters); an empty list gives blanks.
std::string ITEM_CHAR(const LIST_CHAR& list, int32_t position);
int32_t LENGTH_CHAR(const LIST_CHAR& list);
int32_t CAPACITY_CHAR(const LIST_CHAR& list);
void TRIM2LENGTH_CHAR(LIST_CHAR& list);
void CLEAR_CHAR(LIST_CHAR& list);
void SET_CHAR(LIST_CHAR& list, int32_t position, std::string_view text);
// The position of the first element equal to the text, -1 when none is.
// Case-sensitive; trailing blanks do not count, leading blanks do.
int32_t INDEXOF_CHAR(const LIST_CHAR& list, std::string_view text);
// A list of texts gives no array.
std::vector<std::string> TOARRAY_CHAR(const LIST_CHAR& list);

}  // namespace TYPEDLISTMODULE
