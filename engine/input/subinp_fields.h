// The engine's requests of a table's field list (foundation/dbase/fieldlist.h):
// the list written once yields the request and each field's slot by name.
//
//   constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
//       {{"name", kFieldText, true}, {"is", kFieldInteger, true}, {"com", kFieldText, false}})};
//   constexpr int32_t kIs = kFields.slot("is");  // a name the list lacks does not compile
//   INPUTFIELDS::request(table, kFields);        // in place of REQUESTFIELDS
//   ... INPUTFIELDS::field(kIs).intValue ...     // the value of the record read last
//
// A list built while running (INPUTFIELDS::Fields) is requested the same
// way; its slots come from add() or by name from slot(), checked there.
// fields() gives the list to the readers that take a field list themselves
// (BOUNDARY::READBOUNDARYROWS).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/fieldlist.h"
#include "engine/input/subinp_reader.h"

namespace INPUTFIELDS {

using TABLEFIELDS::Fields;
using TABLEFIELDS::List;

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
inline void request(InputTable& table, const Fields& list) {
    const std::vector<FieldRequest> fields = list.fields();
    request(table, fields);
}

// The list of a table with a column of the run's time (timeColumn():
// "datum", a date, in a run in calendar dates, else "zeit", a time), first
// or after a head of fields: the list of either kind, every other field at
// the same slot in both.
template <size_t N>
struct TimedList {
    List<N + 1> dated, timed;

    // The slot of the time column.
    consteval int32_t timeSlot() const { return dated.slot("datum"); }
    // The slot of a field after the time column.
    consteval int32_t slot(std::string_view name) const { return dated.slot(name); }
    // The list of the run's kind.
    const List<N + 1>& current() const { return timeColumn().type == kFieldDate ? dated : timed; }
};
template <size_t N>
consteval TimedList<N> timedList(const std::array<FieldRequest, N>& rest) {
    return {{TABLEFIELDS::join(std::to_array<FieldRequest>({{"datum", kFieldDate, true}}), rest)},
            {TABLEFIELDS::join(std::to_array<FieldRequest>({{"zeit", kFieldReal, true}}), rest)}};
}
// The same with the time column after the fields of head (required as
// given).
template <size_t H, size_t N>
consteval TimedList<H + N> timedList(const std::array<FieldRequest, H>& head, const std::array<FieldRequest, N>& rest,
                                     bool required = true) {
    const std::array<FieldRequest, 1> date{{{"datum", kFieldDate, required}}};
    const std::array<FieldRequest, 1> time{{{"zeit", kFieldReal, required}}};
    return {{TABLEFIELDS::join(TABLEFIELDS::join(head, date), rest)},
            {TABLEFIELDS::join(TABLEFIELDS::join(head, time), rest)}};
}
template <size_t N>
void request(InputTable& table, const TimedList<N>& list) {
    request(table, list.current());
}

// The tables of time spans: by dates in a run in calendar dates, else by
// times of the run's unit.
inline constexpr List kDateSpanFields{std::to_array<FieldRequest>(
    {{"startdatum", kFieldDate, true}, {"enddatum", kFieldDate, true}, {"com", kFieldText, false}})};
inline constexpr List kTimeSpanFields{std::to_array<FieldRequest>(
    {{"startzeit", kFieldReal, true}, {"endzeit", kFieldReal, true}, {"com", kFieldText, false}})};
inline constexpr int32_t kSpanStartDate = kDateSpanFields.slot("startdatum"),
                         kSpanEndDate = kDateSpanFields.slot("enddatum"),
                         kSpanStartTime = kTimeSpanFields.slot("startzeit"),
                         kSpanEndTime = kTimeSpanFields.slot("endzeit");

}  // namespace INPUTFIELDS
