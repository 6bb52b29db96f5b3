#include "gradat.h"

#include <cstdio>
#include <ctime>

#include "fixedtext.h"
#include "grastate.h"

namespace TLV {

void GRADAT(std::string& text, int32_t& status) {
    status = 0;
    if (!FIXEDTEXT::trimRight(DRAW.plotDate).empty()) {
        text = FIXEDTEXT::fit(DRAW.plotDate, 10);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", parts.tm_mday % 100, (parts.tm_mon + 1) % 100,
                  (parts.tm_year + 1900) % 10000);
    text = buffer;
}

void GRADATSET(std::string_view text, int32_t& status) {
    status = 0;
    DRAW.plotDate = FIXEDTEXT::fit(text, 10);
}

}  // namespace TLV
