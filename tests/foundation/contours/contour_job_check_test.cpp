// The checks of a contour job's row that the engine's contour jobs and the
// tool box's map series share: the window's least width and height, at the
// coordinates of a national grid (where single precision has half-metre
// steps) and near the origin, and the fields that stand for a value not
// given.
#include <gtest/gtest.h>

#include "foundation/contours/contour_job_check.h"

namespace {

TEST(ContourJobCheck, AWindowIsAtLeastAMetreWideAndHigh) {
    struct Case {
        const char* what;
        double xMin, xMax, yMin, yMax;
        const char* field;  // the field refused, nullptr: the row is taken
        double low;         // the lower end of the range shown
    };
    const Case cases[] = {
        {"a centimetre at Gauss-Krueger coordinates", 4590000.00, 4590000.01, 0, 0, "xmax", 4590001.0},
        {"99 centimetres there", 4590000.00, 4590000.99, 0, 0, "xmax", 4590001.0},
        {"a metre there", 4590000.00, 4590001.00, 0, 0, nullptr, 0},
        {"a centimetre near the origin", 100.00, 100.01, 0, 0, "xmax", 101.0},
        {"a metre near the origin", 100.00, 101.00, 0, 0, nullptr, 0},
        {"upside down", 4592000.0, 4590000.0, 0, 0, "xmax", 4592001.0},
        {"a centimetre high", 0, 0, 5710000.00, 5710000.01, "ymax", 5710001.0},
        {"a window of two kilometres", 4590000.0, 4592000.0, 5710000.0, 5712000.0, nullptr, 0},
        // An edge of 0 is not given: the model's edge stands in for it.
        {"only the maximum given", 0, 4590000.01, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CONTOURJOB::Row row;
        row.layer = 1;
        row.xMin = c.xMin, row.xMax = c.xMax, row.yMin = c.yMin, row.yMax = c.yMax;
        CONTOURJOB::Fault fault;
        const bool taken = CONTOURJOB::rowInRange(row, 3, fault);
        EXPECT_EQ(taken, c.field == nullptr);
        if (c.field == nullptr) continue;
        EXPECT_STREQ(fault.field, c.field);
        EXPECT_DOUBLE_EQ(fault.range.low, c.low);
        EXPECT_EQ(fault.value, c.field[0] == 'x' ? c.xMax : c.yMax);
    }
}

}  // namespace
