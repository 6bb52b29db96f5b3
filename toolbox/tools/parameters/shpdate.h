// Model times as the integers that the particle exports store in the date
// and time attributes of a shapefile, and as calendar dates.
#pragma once

#include <cstdint>
#include <string>

namespace TLV {

// The date text dd.mm.yyyy of the calendar day in which the model time
// (seconds after the tool box's reference date TLVDATA.refdate) falls:
// every time of a day, noon and the last second before midnight included,
// gives that day. Blank after the year 9999.
std::string dateOfModelTime(double time);
// Mode 1: the date of time + 0.5 s as the number yyyymmdd (0 when the date
// lies after the year 9999); any other mode: time rounded to the nearest
// integer, halves away from zero.
void GEODATE2SHPDATE(float time, int32_t& result, int32_t mode);

}  // namespace TLV
