// A pore velocity that is no number is named by its cause: the cell of the
// volume, its direction and the cell whose conductivity and porosity made
// it (SOVIER 335), each in words as every other message of the flow names a
// cell, and the run ends there, before a result table would take the value
// as one that does not fit its field. The input admits no conductivity that
// makes one (a kf above #kfmax is cut to it, #kfmax ends at 1e4 m/s), so
// the volume's conductivity is set beyond that after the build, as a kf of
// 3.4e38 m/s once came through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/cell_place.h"
#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

// A row of cells between fixed heads of 100 and 90 m in its end cells of
// the global grid; where magnified, a magnifier over every global column
// but the two ends divides each of them 3 x 3. The conductivity of the
// cause is set beyond a single's range over its porosity (3.4e38 / 0.2):
// the terms of its x faces are no number, so its own x velocity and those
// of its neighbours in x are none, and the first of them in the volumes'
// order is its western neighbour.
struct CauseCase {
    const char* name;
    int columns;       // of the global grid
    bool magnified;    // the cause lies in the magnifier
    Place cause, first;
};

const CauseCase kCases[] = {
    {"cell 5 of a strip of 10", 10, false, {5, 1, 1, 0}, {4, 1, 1, 0}},
    {"column 1,005 of a strip of 1,010", 1010, false, {1005, 1, 1, 0}, {1004, 1, 1, 0}},
    {"column 1,005 of a magnifier of 1,014 columns", 340, true, {1005, 2, 1, 1}, {1004, 2, 1, 1}},
};

TEST_F(Textbook, APoreVelocityThatIsNoNumberNamesItsCellAndItsInputs) {
    for (const CauseCase& k : kCases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        const auto aquifer = [](int, int) {
            Cell c;
            c.han = 100.0;
            c.ne = 0.2;
            return c;
        };
        const double dx = k.magnified ? 30.0 : 10.0;
        parameters("0", k.columns, 1, 0.0, 0.0, dx, dx, aquifer);
        if (k.magnified) {
            magnifier(2, k.columns - 1, 1, 1, 3);
            parameters("1", 3 * (k.columns - 2), 3, dx, 0.0, 10.0, 10.0, aquifer);
        }
        boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", k.columns, 1, 1, "1", 90.0}});
        int32_t status = input({{"#ende", "", "", "", "", "8.64", "5"}, {"#iterat", "", "", "", "500"}});
        ASSERT_EQ(status, 0) << output();
        SUBBLD(status);
        ASSERT_EQ(status, 0) << output();
        std::vector<float> kf = reals(ARR::pavkf);
        const int32_t v = volume(k.cause.magnifier, k.cause.column, k.cause.row);
        ASSERT_GT(v, 0);
        kf[static_cast<size_t>(v - 1)] = 3.4e38f;
        MEMWTR(MEMNR(ARR::pavkf), kf, status);
        ASSERT_EQ(status, 0);

        console_.clear();
        SUBRUN(nullptr, status);
        EXPECT_GT(status, 0) << output();
        const std::string text = output();
        EXPECT_NE(text.find("Message  335 in SOVIER"), std::string::npos) << text;
        expectPlace(text, "The pore velocity of the cell of", k.first);
        EXPECT_NE(text.find("is no number in x:"), std::string::npos) << text;
        // The cause: the cell whose conductivity the velocities of its
        // neighbours take, with that conductivity and its porosity ne + ns:
        // 0.2 given and the second porosity of its input kf of 1e-4 m/s,
        // -0.16 - 0.08 log10(1e-4) = 0.16, so 0.36.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            text, m,
            std::regex(R"(it comes from the kf\s+of the cell of column\s+(\d+),\s+row\s+(\d+),\s+layer\s+(\d+))"
                       R"(\s+of magnifier\s+(\d+),\s+sub-cell\s+(\d+),\s+(\d+),\s+3\.40000E\+38\s+m/s,\s+with its)"
                       R"(\s+porosity\s+3\.60000E-01\.)")))
            << text;
        EXPECT_EQ(std::stoi(m[1]), k.cause.column) << text;
        EXPECT_EQ(std::stoi(m[2]), k.cause.row) << text;
        EXPECT_EQ(std::stoi(m[3]), k.cause.layer) << text;
        EXPECT_EQ(std::stoi(m[4]), k.cause.magnifier) << text;
        EXPECT_EQ(std::stoi(m[5]), 0) << text;
        EXPECT_EQ(std::stoi(m[6]), 0) << text;
        // Named by its cause, not as a value too wide for a field.
        EXPECT_EQ(text.find("does not fit"), std::string::npos) << text;
    }
}

}  // namespace
