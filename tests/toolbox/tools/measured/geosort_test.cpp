// Sorting by coordinates and the shift of coinciding points, on tables of
// cases worked by hand: the order of equal keys, the payload beside its
// keys, the fixed order of the four shifts, message 90 for a sixth point,
// and the point arrays of the table left as they were (only the working
// copies move).
#include <gtest/gtest.h>

#include <random>

#include "toolbox/tools/measured/geosort.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;

TEST(CoordinateSort, OrdersByXThenYThenRecord) {
    for (const int32_t n : {1, 2, 10, 11, 1000}) {
        SCOPED_TRACE(n);
        std::mt19937 gen(static_cast<uint32_t>(n));
        std::uniform_int_distribution<int> u(0, 5);
        std::vector<SortRecord> r(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) r[static_cast<size_t>(k)] = {double(u(gen)), double(u(gen)), k + 1};
        const std::vector<SortRecord> before = r;
        GEOSORT(r, n);
        for (int32_t k = 0; k + 1 < n; ++k) {
            const SortRecord &a = r[static_cast<size_t>(k)], &b = r[static_cast<size_t>(k + 1)];
            EXPECT_TRUE(a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.payload < b.payload))));
        }
        // Every payload still beside its own keys.
        for (const SortRecord& s : r) {
            const SortRecord& o = before[static_cast<size_t>(s.payload - 1)];
            EXPECT_EQ(s.x, o.x);
            EXPECT_EQ(s.y, o.y);
        }
    }
    // Equal x, different y: by y; many equal records: by record.
    std::vector<SortRecord> r{{1, 3, 1}, {1, 1, 2}, {0, 9, 3}, {1, 1, 4}, {1, 2, 5}};
    GEOSORT(r, 5);
    std::vector<int64_t> order;
    for (const auto& s : r) order.push_back(s.payload);
    EXPECT_EQ(order, (std::vector<int64_t>{3, 2, 4, 5, 1}));
}

class CoincidingPoints : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
    }
    int32_t shift(std::vector<double>& x, std::vector<double>& y) {
        std::vector<SortRecord> work(x.size());
        int32_t status = -1;
        GEOIPOLS(x, y, work, static_cast<int32_t>(x.size()), status);
        return status;
    }
    int32_t notices() const {
        int32_t k = 0;
        for (const auto& t : boxTexts()) k += t.find("Duplicates are temporary deleted") != std::string::npos;
        return k;
    }
};

TEST_F(CoincidingPoints, TheShiftsFollowAFixedOrder) {
    struct Case {
        std::vector<double> x, y, xAfter, yAfter;
        int32_t notices;
    };
    const double e = 0.01;
    for (const Case& c : std::vector<Case>{
             // Two at one place: the second in the sorted order (the later
             // record) moves east.
             {{5, 5}, {7, 7}, {5, 5 + e}, {7, 7}, 1},
             // Five at one place: east, north, west, south.
             {{5, 5, 5, 5, 5}, {7, 7, 7, 7, 7}, {5, 5 + e, 5, 5 - e, 5}, {7, 7, 7 + e, 7, 7 - e}, 1},
             // A third point 0.01 east of the pair: the moved one goes north.
             {{5, 5 + e, 5}, {7, 7, 7}, {5, 5 + e, 5}, {7, 7, 7 + e}, 1},
             // Equal x or equal y alone, and 0.001 apart: nothing moves.
             {{1, 1, 2, 3, 3.001}, {1, 2, 1, 4, 4}, {1, 1, 2, 3, 3.001}, {1, 2, 1, 4, 4}, 0}}) {
        std::vector<double> x = c.x, y = c.y;
        const int32_t before = notices();
        EXPECT_EQ(shift(x, y), 0);
        EXPECT_EQ(x, c.xAfter);
        EXPECT_EQ(y, c.yAfter);
        EXPECT_EQ(notices() - before, c.notices);
    }
}

TEST_F(CoincidingPoints, ASixthPointAtOnePlaceGivesMessage90) {
    std::vector<double> x(6, 1234.7), y(6, -56.2);
    const std::vector<double> table = x;
    std::vector<double> work = x, wy = y;
    EXPECT_EQ(shift(work, wy), 1);
    EXPECT_TRUE(boxShown("Too many points were found in the neighbourhood"));
    EXPECT_TRUE(boxShown("1234"));
    EXPECT_TRUE(boxShown("-56"));
    // The four moved points keep their places; the table's copy is untouched.
    EXPECT_EQ(work[1], 1234.7 + 0.01);
    EXPECT_EQ(wy[2], -56.2 + 0.01);
    EXPECT_EQ(work[5], 1234.7);
    EXPECT_EQ(x, table);
}

}  // namespace
