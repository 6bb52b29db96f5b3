// Calendar dates and the day count of the tool box.
//
// The engine's routines serve (geoutil.h): ISLEAPYEAR (the Gregorian rule)
// and GEODAD, which converts between the date text dd.mm.yyyy (positions 3
// and 6 may hold any character; a blank in position 1 or 4 becomes "0") and
// seconds on the day count on which 1 January 1900 is day 1 (86400 s), for
// the years 1900 to 9999; a text that is no valid date gives 0, and times
// beyond 9999 a blank text. Day 0 and month 0 are accepted (the day before
// the first; month 0 counts as January).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/utilities/geoutil.h"

namespace TLV {

using ::GEODAD;
using ::ISLEAPYEAR;

// Model times relative to the tool box's reference date TLVDATA.refdate:
// mode 1 time = the seconds of the date text - refdate (0 when the text is
// no valid date); any other mode the date text of refdate + time.
void GEODAT(std::string& date, float& time, int32_t mode);

}  // namespace TLV
