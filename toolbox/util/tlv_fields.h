// The tool box's requests of a table's field list (foundation/dbase/fieldlist.h):
// the list written once fills the request entries of DBREADER and gives
// each field's slot by name.
//
//   constexpr TABLEFIELDS::List kFields{std::to_array<TABLEFIELDS::Field>(
//       {{"mg", TABLEFIELDS::kInteger, true}, {"com", TABLEFIELDS::kText, false}})};
//   constexpr int32_t kMg = kFields.slot("mg");
//   const int32_t n = TLV::requestFields(kFields);
//   TLV::DBREADER(i, n, status);  ... TLV::field(kMg).intValue ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/dbase/fieldlist.h"
#include "tlv_dbase.h"

namespace TLV {

// Fills request entries 1, 2, ... with the fields in their order (each
// entry anew, names padded to its 32 characters) and gives their number,
// the count DBREADER takes.
inline int32_t requestFields(std::span<const TABLEFIELDS::Field> fields) {
    int32_t k = 0;
    for (const TABLEFIELDS::Field& f : fields) {
        if (k >= kMaxRequests) break;
        Request& r = REQUEST[static_cast<size_t>(++k)];
        r = Request{};
        r.name = FIXEDTEXT::fit(f.name, 32);
        r.type = f.type;
        r.required = f.required;
    }
    return k;
}
template <size_t N>
int32_t requestFields(const TABLEFIELDS::List<N>& list) {
    return requestFields(list.fields());
}
inline int32_t requestFields(const TABLEFIELDS::Fields& list) {
    const std::vector<TABLEFIELDS::Field> fields = list.fields();
    return requestFields(fields);
}

// The request entry of a slot: its value of the record read last.
inline const Request& field(int32_t slot) {
    return REQUEST[static_cast<size_t>(slot)];
}

}  // namespace TLV
