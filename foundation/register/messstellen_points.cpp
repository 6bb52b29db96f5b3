/*
 * Holds the observation-point tables as namespace globals. Both allocators clear the status, drop
 * the old table and request storage through storageGranted; the allocated flag is set only once
 * that has succeeded. resetPoints returns the tables and the two run-wide marks to their start
 * values.
 */
#include "messstellen_points.h"

#include <algorithm>

#include "foundation/base/storage.h"
#include "foundation/base/subsystem.h"

namespace MESSSTELLEN {

MasterRecords PEGSTAMM;
MeasurementTables PEGBEWG;
ConcentrationRatings PEGBEWC;
ValidReadings PEGGUELT;
MeasurementGroups GROUPS;
int32_t flaggedTimes = 0;
bool dischargeFlag = false;

void ALLOCPEGSTAMM(int32_t count, int32_t& status) {
    status = 0;
    PEGSTAMM = MasterRecords{};
    if (!storageGranted("allocpegstamm", status, [count] {
            PEGSTAMM.record.assign(static_cast<size_t>(std::max(count, 0)), T_PEGSTAMM{});
        }))
        return;
    PEGSTAMM.allocated = true;
}

void DEALLOCPEGSTAMM(int32_t& status) {
    status = 0;
    PEGSTAMM = MasterRecords{};
}

void ALLOCPEGBEWG(int32_t P, int32_t T, bool discharges, int32_t& status) {
    status = 0;
    PEGBEWG = MeasurementTables{};
    const size_t p = static_cast<size_t>(std::max(P, 0));
    const size_t t = static_cast<size_t>(std::max(T, 0));
    if (!storageGranted("allocpegbewg", status, [&] {
            PEGBEWG.kind.assign(p, -1);
            // Output time runs fastest: with T = 4, time 2 of point 3 lies at 1 + 4 * 2 = 9, as
            // at() computes it.
            PEGBEWG.heads.assign(t * p, kNoValue);
            PEGBEWG.range.assign(2 * p, -1);
            PEGBEWG.value.assign(p, 0.0f);
            if (discharges) {
                PEGBEWG.flows.assign(t * p, kNoValue);
                PEGBEWG.flowRatings.assign(t * p, ' ');
            }
        })) {
        // The request can fail after some vectors were filled, so the whole table is replaced to
        // leave no half-built one behind.
        PEGBEWG = MeasurementTables{};
        return;
    }
    PEGBEWG.allocated = true;
    PEGBEWG.points = static_cast<int32_t>(p);
    PEGBEWG.times = static_cast<int32_t>(t);
    PEGBEWG.discharges = discharges;
}

void resetPoints() {
    PEGSTAMM = MasterRecords{};
    PEGBEWG = MeasurementTables{};
    PEGBEWC = ConcentrationRatings{};
    PEGGUELT = ValidReadings{};
    GROUPS = MeasurementGroups{};
    flaggedTimes = 0;
    dischargeFlag = false;
}

}  // namespace MESSSTELLEN

VELDRA_SUBSYSTEM(observation_points, MESSSTELLEN::resetPoints)
