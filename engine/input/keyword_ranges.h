// The ranges of the keywords of the control data set whose row gives a
// number that the keyword's handler checks against a range: one table, the
// one place where such a range is stated. The handlers check a row's value
// against it (their refusals name the range it gives), and the reading of
// the control data set names it in the line "Allowed:" after a value that no
// single holds (INPUT 510), so that the two never tell a user different
// ranges. A range that depends on the run (its time unit and tolerance, the
// grid's layers, the row's own unit) is computed from the context it is
// asked in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/base/value_ranges.h"

// What a range may depend on.
struct RangeContext {
    int32_t timeUnit = 1;      // the code of #zeitei: 1 seconds ... 5 years, 6 calendar
    float tolerance = 864.0f;  // the run's time tolerance, s (864 without #zeitei)
    std::string unit;          // the row's own field unit, as written
    int32_t layers = 0;        // the layers of the grid
};

struct KeywordRange {
    std::string_view keyword;  // the keyword as the table of keywords names it (its twins find it)
    std::string_view field;    // the row's field that gives the value: "real" or "integer"
    std::string_view unit;     // the value's unit as the keyword's page gives it ("" none)
    ValueRange (*bounds)(const RangeContext& context);
    bool lowOpen = false;       // the low end itself lies outside
    bool highOpen = false;      // the high end itself lies outside
    bool zeroTaken = false;     // 0 is taken beside the range (the default, or "unchanged")
    bool timeDependent = false; // the bounds depend on the time unit
    bool dateInCalendar = false; // with calendar times the row gives a date: the field is not read
};

// Every ranged keyword with its field.
std::span<const KeywordRange> keywordRanges();
// The entry of a keyword, given as primaryKeyword gives it (trailing
// blanks do not count), and field; nullptr for a keyword whose field has no
// range. What an entry allows in words is RANGEALLOWED's (subinp_reader.h).
const KeywordRange* KEYWORDRANGE(std::string_view keyword, std::string_view field);
// The context of the run as the input walk has set it so far (MODEL_TIME,
// the spool's grid), with the row's unit.
RangeContext runRangeContext(std::string_view rowUnit);
// Whether the value lies in the entry's range (finite; its open ends
// outside; 0 where the entry takes it).
bool RANGEHOLDS(const KeywordRange& range, const RangeContext& context, double value);
