#include "particle_paths.h"

#include <cmath>
#include <cstdio>

namespace PARTICLEPATHS {

int32_t markerMode(bool withTime, bool withDate, int32_t pathColour) {
    if (withTime) return withDate ? 2 : 1;
    if (withDate) return 2;
    return pathColour == 9 ? 0 : 3;
}

std::string travelTimeLabel(double t, int32_t timeUnit) {
    char buf[48];
    if (timeUnit >= 1 && timeUnit <= 3) {
        static constexpr double kUnit[] = {1.0, 60.0, 3600.0};
        static constexpr char kLetter[] = {'s', 'm', 'h'};
        std::snprintf(buf, sizeof buf, "%6.1f%c", t / kUnit[timeUnit - 1], kLetter[timeUnit - 1]);
        return buf;
    }
    if (t < 31449600.0) {
        std::snprintf(buf, sizeof buf, "%3dd", static_cast<int>(t / kDay + 0.5));
    } else {
        const auto n = static_cast<int64_t>(t / kYear + 0.5);
        if (std::fabs(t - kYear * static_cast<double>(n)) < 432000.0)
            std::snprintf(buf, sizeof buf, "%3da", static_cast<int>(n));
        else
            std::snprintf(buf, sizeof buf, "%6.1fa", t / kYear);
    }
    return buf;
}

std::string dateLabel(std::string_view date) {
    if (date.size() >= 10 && date.compare(0, 5, "01.01") == 0) return std::string(date.substr(6, 4));
    return std::string(date);
}

}  // namespace PARTICLEPATHS
