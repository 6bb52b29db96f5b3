/*
 * Matches a table's requested fields with their range entries once, when a plan is built, and then
 * tests each row against the resulting checks. holds and check share valueOf, which forms the
 * value to test or reports that the row gives none.
 */
#include "field_ranges.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/fixedtext.h"
#include "subinp_reader.h"

namespace FIELDRANGES {

const Entry* findEntry(std::string_view table, std::string_view field) {
    for (const Entry& e : kRanges)
        if (e.table == table && e.field == field) return &e;
    return nullptr;
}

// Reads DBASE::REQUEST as it stands, so the request must be set up first. A check keeps a view of
// the field name, not a copy, so that text must outlive the plan's use.
RangePlan::RangePlan(std::string_view table, int32_t fields,
                     std::initializer_list<std::pair<int32_t, std::string_view>> aliases) {
    const int32_t n = std::clamp(fields, 0, DBASE::kMaxRequests);
    const auto slotOf = [n](std::string_view name) {
        for (int32_t k = 1; k <= n; ++k)
            if (FIXEDTEXT::trimmedView(DBASE::REQUEST[static_cast<size_t>(k)].name) == name) return k;
        return 0;
    };
    for (int32_t k = 1; k <= n; ++k) {
        const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(k)];
        if (r.type != kFieldInteger && r.type != kFieldReal) continue;
        std::string_view name = FIXEDTEXT::trimmedView(r.name);
        std::string_view listed = name;
        for (const auto& [slot, alias] : aliases)
            if (slot == k) listed = alias;
        const Entry* e = findEntry(table, listed);
        if (e == nullptr) continue;
        Check c;
        c.slot = k;
        c.entry = e;
        c.name = name;
        // Takes the first listed power field that was requested: for "s0exp|s0e" slot s0e counts
        // only without s0exp. With neither, powerSlot stays 0 and the mantissa is checked alone.
        for (std::string_view rest = e->power; !rest.empty() && c.powerSlot == 0;) {
            const size_t bar = rest.find('|');
            c.powerSlot = slotOf(rest.substr(0, bar));
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        }
        checks_.push_back(c);
    }
}

bool RangePlan::valueOf(const Check& c, std::span<const DBASE::Request> row, std::span<const Formed> formed,
                        double& value) {
    const DBASE::Request& r = row[static_cast<size_t>(c.slot)];
    if (r.missing) return false;
    value = r.type == kFieldInteger ? static_cast<double>(r.intValue) : r.realValue;
    if (value == 0.0 && c.entry->zeroIsNone) return false;
    if (c.powerSlot > 0) {
        int32_t power = row[static_cast<size_t>(c.powerSlot)].intValue;
        // Clamping comes before the power's range test: a "qmine" of 40 becomes 25, so a mantissa
        // of 2 is checked as 2e25 instead of being passed over.
        if (c.entry->clamp > 0 && power != 0) power = std::clamp(power, -c.entry->clamp, c.entry->clamp);
        // A power beyond single precision is refused in its own field: the
        // value it would give cannot be shown.
        if (!INRANGE(power, kPowerRange)) return false;
        for (const Formed& f : formed) {
            // The power compared is the clamped one, so a formed value must carry the power
            // actually applied.
            if (f.slot == c.slot && f.mantissa == value && f.power == power) {
                value = f.value;
                return true;
            }
        }
        value = decimalValue(value, power);
    }
    return true;
}

bool RangePlan::holds(std::span<const DBASE::Request> row, std::span<const Formed> formed) const {
    for (const Check& c : checks_) {
        double value = 0.0;
        if (valueOf(c, row, formed, value) && !INRANGE(value, c.entry->range)) return false;
    }
    return true;
}

// Unlike holds, goes on after a bad value so that further ones are reported too, until REFUSEVALUE
// raises status above 0.
bool RangePlan::check(std::span<const DBASE::Request> row, int32_t& status, std::span<const Formed> formed) const {
    bool all = true;
    for (const Check& c : checks_) {
        double value = 0.0;
        if (!valueOf(c, row, formed, value) || INRANGE(value, c.entry->range)) continue;
        all = false;
        REFUSEVALUE(c.name, value, c.entry->range, status);
        if (status > 0) return false;
    }
    return all;
}

}  // namespace FIELDRANGES
