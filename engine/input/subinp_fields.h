// The fields of an input table written once, as the array register writes
// the named arrays: one list yields both the request (the fields in request
// slots 1, 2, ... in the order of the list) and the slot of every field by
// its name, so that a field put into the list moves the slots of the fields
// after it with it and a reader never reads a field by a number of its own.
//
//   constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
//       {{"name", kFieldText, true}, {"is", kFieldInteger, true}, {"com", kFieldText, false}})};
//   constexpr int32_t kIs = kFields.slot("is");  // a name the list lacks does not compile
//   INPUTFIELDS::request(table, kFields);        // in place of REQUESTFIELDS
//   ... INPUTFIELDS::field(kIs).intValue ...     // the value of the record read last
//
// fields() gives the list to the readers that take a field list themselves
// (BOUNDARY::READBOUNDARYROWS).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/tables/dbopen.h"
#include "engine/input/subinp_reader.h"

namespace INPUTFIELDS {

template <size_t N>
struct List {
    std::array<FieldRequest, N> requests;

    // The request slot (1-based) of the field of that name; evaluated while
    // compiling, where a name the list does not hold is an error.
    consteval int32_t slot(std::string_view name) const {
        for (size_t i = 0; i < N; ++i)
            if (requests[i].name == name) return static_cast<int32_t>(i) + 1;
        throw "the table's field list has no field of this name";
    }
    std::span<const FieldRequest> fields() const { return requests; }
};
// The list's size from its requests (also for compilers without deduction
// for aggregates).
template <size_t N>
List(std::array<FieldRequest, N>) -> List<N>;

// The request entry of a slot: its value of the record read last.
inline const DBASE::Request& field(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)];
}
// The first character of a text field, blank when the field is empty.
inline char letter(int32_t slot) {
    const std::string& text = field(slot).textValue;
    return text.empty() ? ' ' : text[0];
}

// Requests the fields, as REQUESTFIELDS does: slots 1, 2, ... in their
// order, the slot of "com" noted.
inline void request(InputTable& table, std::span<const FieldRequest> fields) {
    table.fields = 0;
    table.comSlot = 0;
    int32_t slot = 0;
    for (const FieldRequest& f : fields) REQUESTFIELD(table, ++slot, f);
}
template <size_t N>
void request(InputTable& table, const List<N>& list) {
    request(table, list.fields());
}

}  // namespace INPUTFIELDS
