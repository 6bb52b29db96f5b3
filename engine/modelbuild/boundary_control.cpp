/*
 * Holds the shared control records and answers from one of them whether a condition is on at a
 * row.
 */
#include "boundary_control.h"

#include "foundation/base/subsystem.h"

ControlTables CONTROL_TABLES;
GrimexFlooding GRIMEX_FLOODING;
TimeLimitedActivity TIME_LIMITED_ACTIVITY;

bool timeLimitedActive(int32_t condition, int32_t row) {
    const TimeLimitedActivity& a = TIME_LIMITED_ACTIVITY;
    // In the start state nodes and rows are 0, so this returns before the empty table is indexed.
    if (condition < 1 || condition > a.nodes || row < 1 || row > a.rows) return true;
    return a.on[static_cast<size_t>(condition - 1) + static_cast<size_t>(row - 1) * static_cast<size_t>(a.nodes)] != 0;
}

void resetBoundaryControl() {
    CONTROL_TABLES = ControlTables{};
    GRIMEX_FLOODING = GrimexFlooding{};
    TIME_LIMITED_ACTIVITY = TimeLimitedActivity{};
}

VELDRA_SUBSYSTEM(boundary_control, resetBoundaryControl)
