// The fields of a table written once, as the array register writes the
// named arrays: one list yields both the request of a table reader (the
// fields in request slots 1, 2, ... in the order of the list) and the slot
// of every field by its name, so that a field put into the list moves the
// slots of the fields after it with it and a reader never reads a field by a
// number of its own.
//
// A list fixed while compiling (List): a name it lacks does not compile.
//
//   constexpr TABLEFIELDS::List kFields{std::to_array<TABLEFIELDS::Field>(
//       {{"name", kText, true}, {"is", kInteger, true}, {"com", kText, false}})};
//   constexpr int32_t kIs = kFields.slot("is");
//
// A list built while running (Fields), for tables whose fields depend on the
// run or the table (a field per transport component, numbered columns as
// many as the table holds): each field's slot comes from add() or by its
// name from slot(), which tells a name the list does not hold as a fault
// (status 4, the table and the name on the console) in place of a slot.
//
// The engine requests through engine/input/subinp_fields.h, the tool box
// through toolbox/util/tlv_fields.h; both read a field of the record read
// last by the slot the list gave.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TABLEFIELDS {

// Value types of a field, as the dBase layer's requests number them.
inline constexpr int32_t kInteger = 1;  // 32-bit integer
inline constexpr int32_t kReal = 2;     // real, held as a double
inline constexpr int32_t kText = 3;     // text
inline constexpr int32_t kDate = 4;     // date, delivered as the text dd.mm.yyyy

// One wanted field: lower-case name, value type, and whether the table must
// have it (a missing required field fails at the first read).
struct Field {
    std::string_view name;
    int32_t type = kText;
    bool required = false;
};

template <size_t N>
struct List {
    std::array<Field, N> requests;

    // The request slot (1-based) of the field of that name; evaluated while
    // compiling, where a name the list does not hold is an error.
    consteval int32_t slot(std::string_view name) const {
        for (size_t i = 0; i < N; ++i)
            if (requests[i].name == name) return static_cast<int32_t>(i) + 1;
        throw "the table's field list has no field of this name";
    }
    std::span<const Field> fields() const { return requests; }
};
// The list's size from its requests (also for compilers without deduction
// for aggregates).
template <size_t N>
List(std::array<Field, N>) -> List<N>;

// Two parts of a list joined, the first part's fields first: a part that
// several tables share is written once.
template <size_t A, size_t B>
constexpr std::array<Field, A + B> join(const std::array<Field, A>& a, const std::array<Field, B>& b) {
    std::array<Field, A + B> out{};
    for (size_t i = 0; i < A; ++i) out[i] = a[i];
    for (size_t i = 0; i < B; ++i) out[A + i] = b[i];
    return out;
}

// A list built while running. The list keeps its names; the fields it gives
// name them while the list lives and is not added to.
class Fields {
public:
    // table: the table's name for a fault line.
    explicit Fields(std::string_view table) : table_(table) {}

    // Adds a field at the next slot and gives its slot.
    int32_t add(std::string_view name, int32_t type, bool required);
    // Adds the fields of a fixed part at the next slots.
    void add(std::span<const Field> fields);

    // The slot of the field of that name. A name the list does not hold is
    // a fault of the reader: the line "Error in the field list of <table>:
    // no field <name>" goes to the console and the protocol, status 4 and 0
    // in place of a slot (the caller returns).
    int32_t slot(std::string_view name, int32_t& status) const;
    // Whether the list holds a field of that name.
    bool holds(std::string_view name) const { return find(name) > 0; }

    int32_t size() const { return static_cast<int32_t>(names_.size()); }
    // The fields in slot order, naming the list's own names.
    std::vector<Field> fields() const;

private:
    int32_t find(std::string_view name) const;

    std::string table_;
    std::vector<std::string> names_;
    std::vector<int32_t> types_;
    std::vector<bool> required_;
};

}  // namespace TABLEFIELDS
