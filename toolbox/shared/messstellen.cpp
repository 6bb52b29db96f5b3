/*
 * Holds the shared records of locations and measurements, which are replaced as a whole on
 * allocation and emptied on release.
 */
#include "messstellen.h"

#include <algorithm>

#include "storage.h"

namespace MESSSTELLEN {

int32_t nmess = 0;
LocationRecords MESSORT;
MeasurementRecords PEGBEW;

// The old records are dropped first, so a refused request leaves the array empty and not
// allocated. A negative n counts as 0 and still ends as allocated. nmess is not touched here.
void ALLOCMESSORT(int32_t n, int32_t& status) {
    status = 0;
    MESSORT = LocationRecords{};
    if (!storageGranted("allocmessort", status,
                        [n] { MESSORT.record.assign(static_cast<size_t>(std::max(n, 0)), T_MESSORT{}); }))
        return;
    MESSORT.allocated = true;
}

void DEALLOCMESSORT(int32_t& status) {
    status = 0;
    MESSORT = LocationRecords{};
}

void ALLOCPEGBEW(int32_t n, int32_t& status) {
    status = 0;
    PEGBEW = MeasurementRecords{};
    if (!storageGranted("allocpegbew", status,
                        [n] { PEGBEW.record.assign(static_cast<size_t>(std::max(n, 0)), T_PEGBEW{}); }))
        return;
    PEGBEW.allocated = true;
}

void reset() {
    nmess = 0;
    MESSORT = LocationRecords{};
    PEGBEW = MeasurementRecords{};
}

}  // namespace MESSSTELLEN
