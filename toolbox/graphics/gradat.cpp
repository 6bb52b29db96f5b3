/*
 * Supplies the date for plots, either today's or the one kept in DRAW.plotDate, which the first
 * request from a device other than the screen fills if it is still blank.
 */
#include "gradat.h"

#include <cstdio>

#include "foundation/base/fixedtext.h"
#include "grastate.h"
#include "foundation/base/utilit90.h"

namespace TLV {

std::string todayDate() {
    int32_t year = 0, month = 0, day = 0;
    GIBDAT(year, month, day);
    char buffer[32];
    // The remainders bound the field widths, so the text keeps its ten characters.
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day % 100, month % 100, year % 10000);
    return buffer;
}

void GRADAT(std::string& text, int32_t& status) {
    status = 0;
    if (DRAW.device == kDeviceScreen) {
        text = todayDate();
        return;
    }
    // An empty plot date is still pending: the first request fixes it.
    if (FIXEDTEXT::trimRight(DRAW.plotDate).empty()) DRAW.plotDate = todayDate();
    text = FIXEDTEXT::fit(DRAW.plotDate, 10);
}

void GRADATSET(std::string_view text, int32_t& status) {
    status = 0;
    DRAW.plotDate = FIXEDTEXT::fit(text, 10);
}

}  // namespace TLV
