/*
 * Owns the storage of the observation wells: location records, readings and two sets of gauge
 * planes. Each allocation first drops the old contents, then requests the new storage, and sets
 * its allocated flag only once that is granted. Callers therefore check status or the flag before
 * they index.
 */
#include "messstellen.h"

#include <algorithm>

#include "foundation/base/storage.h"
#include "foundation/base/subsystem.h"

namespace MESSSTELLEN {

int32_t nmess = 0;
LocationRecords MESSORT;
MeasurementRecords PEGBEW;
GaugePlanes GEOPEG96;
GaugePlanes GEOPEQ96;

void ALLOCMESSORT(int32_t n, int32_t& status) {
    status = 0;
    // This also clears the table and field names, so they must be filled after the allocation.
    MESSORT = LocationRecords{};
    if (!storageGranted("allocmessort", status,
                        [n] { MESSORT.record.assign(static_cast<size_t>(std::max(n, 0)), T_MESSORT{}); }))
        return;
    MESSORT.allocated = true;
}

void DEALLOCMESSORT(int32_t& status) {
    status = 0;
    // nmess keeps its value here; only reset() zeroes it.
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

namespace {

void allocatePlanes(GaugePlanes& planes, int32_t n, const char* name, int32_t& status) {
    status = 0;
    planes = GaugePlanes{};
    const int32_t wells = std::max(n, 0);
    // Four floats per well: 2 values x 2 planes, so 10 wells take 40.
    if (!storageGranted(name, status, [&] { planes.values.assign(4 * static_cast<size_t>(wells), kNoValue); }))
        return;
    // at() uses wells as its stride, so it must match the size just assigned.
    planes.wells = wells;
    planes.allocated = true;
}

}  // namespace

void ALLOCGEOPEG96(int32_t n, int32_t& status) {
    allocatePlanes(GEOPEG96, n, "allocgeopeg96", status);
}

void ALLOCGEOPEQ96(int32_t n, int32_t& status) {
    allocatePlanes(GEOPEQ96, n, "allocgeopeq96", status);
}

void reset() {
    nmess = 0;
    MESSORT = LocationRecords{};
    PEGBEW = MeasurementRecords{};
    GEOPEG96 = GaugePlanes{};
    GEOPEQ96 = GaugePlanes{};
}

}  // namespace MESSSTELLEN

VELDRA_SUBSYSTEM(observation_wells, MESSSTELLEN::reset)
