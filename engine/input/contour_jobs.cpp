#include "contour_jobs.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"

ContourJobs IMASKE;

namespace {

// Two places of a selection code ("m01", "i12"), as a key takes a layer:
// layer 100 and on in the letter form ("mA0"), never stars or a number
// that another layer's map has.
std::string twoDigits(int32_t value) {
    return CELLKEY::zeroFilled(value, CELLKEY::kLayerPlaces);
}

}  // namespace

std::string contourTimeLabel(float t) {
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit > 5) {
        std::string date;
        GEODAT(date, t, 2);
        // dd.mm.yyyy as yyyymmdd.
        if (date.size() >= 10) return date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
        return FIXEDTEXT::trimRight(date);
    }
    // Unit 0 (none) counts in seconds.
    const double length = unit >= 1 ? timeUnitFactor(unit) : 1.0;
    // The whole number of units, however many digits it takes.
    return wholeUnitsText(std::trunc(static_cast<double>(t) / length));
}

std::string contourMapName(const ContourJob& job, float t) {
    std::string name = FIXEDTEXT::trimRight(job.file);
    if (!name.empty()) return name;
    const int32_t first = job.layers.empty() ? 0 : job.layers.front();
    const std::string code =
        first >= 1 ? "m" + twoDigits(first) : "i" + twoDigits(job.themes.empty() ? 0 : job.themes.front());
    name = "h" + contourTimeLabel(t) + "_" + code;
    return name.substr(0, std::min<size_t>(name.size(), 32));
}

void resetContourJobs() {
    IMASKE = ContourJobs{};
}

VELDRA_SUBSYSTEM(contour_jobs, resetContourJobs)
