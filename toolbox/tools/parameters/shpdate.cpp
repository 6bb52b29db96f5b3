/*
 * Turns model times in seconds into calendar dates by way of GEODAD, and into integers that hold
 * either the date as yyyymmdd or the rounded time.
 */
#include "shpdate.h"

#include <cmath>

#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_settings.h"

namespace TLV {

std::string dateOfModelTime(double time) {
    // The day count converts the nearest whole day; the day that holds the
    // time is its start.
    double absolute = std::floor((TLVDATA.refdate + time) / 86400.0) * 86400.0;
    std::string date(10, ' ');
    GEODAD(date, absolute, 2);
    return date;
}

void GEODATE2SHPDATE(float time, int32_t& result, int32_t mode) {
    if (mode == 1) {
        // The time is widened before the half second is added, because a large float could not
        // hold the sum.
        const std::string date = dateOfModelTime(static_cast<double>(time) + 0.5);
        result = 0;
        if (FIXEDTEXT::isBlank(date) || date.size() < 10) return;
        // "05.03.2021" is put together as "20210305"; a blank or non-numeric date leaves the
        // result at 0.
        const std::string digits = date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
        for (char c : digits)
            if (c < '0' || c > '9') return;
        result = std::stoi(digits);
        return;
    }
    // Rounding works on the magnitude and restores the sign afterwards: -2.5 becomes 3.0, then 3,
    // then -3.
    const double r = std::fabs(static_cast<double>(time)) + 0.5;
    const double whole = std::floor(r);
    result = static_cast<int32_t>(std::copysign(std::min(whole, 2147483647.0), static_cast<double>(time)));
}

}  // namespace TLV
