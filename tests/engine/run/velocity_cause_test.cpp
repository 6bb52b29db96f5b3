// A pore velocity that is no number is named by its cause: the element, its
// direction and the element whose conductivity and porosity made it (SOVIER
// 335), and the run ends there, before a result table would take
// the value as one that does not fit its field. The input admits no
// conductivity that makes one (a kf above #kfmax is cut to it, #kfmax ends
// at 1e4 m/s), so the element's conductivity is set beyond that after the
// build, as a kf of 3.4e38 m/s once came through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

TEST_F(Textbook, APoreVelocityThatIsNoNumberNamesItsElementAndItsInputs) {
    // A row of 10 cells of 10 m between fixed heads of 100 and 90 m.
    parameters("0", 10, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
        Cell c;
        c.han = 100.0;
        c.ne = 0.2;
        return c;
    });
    boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", 10, 1, 1, "1", 90.0}});
    int32_t status = input({{"#ende", "", "", "", "", "8.64", "5"}, {"#iterat", "", "", "", "500"}});
    ASSERT_EQ(status, 0) << output();
    SUBBLD(status);
    ASSERT_EQ(status, 0) << output();
    std::vector<float> kf = reals(ARR::pavkf);
    const int32_t v = volume(0, 5, 1);
    ASSERT_GT(v, 0);
    kf[static_cast<size_t>(v - 1)] = 3.4e38f;
    MEMWTR(MEMNR(ARR::pavkf), kf, status);
    ASSERT_EQ(status, 0);

    console_.clear();
    SUBRUN(nullptr, status);
    EXPECT_GT(status, 0) << output();
    EXPECT_NE(output().find("Message  335 in SOVIER"), std::string::npos) << output();
    EXPECT_NE(output().find("The pore velocity of element"), std::string::npos) << output();
    EXPECT_NE(output().find("is no number in x:"), std::string::npos) << output();
    // The cause: the conductivity of cell 5, whose term the velocities of
    // its neighbours take.
    EXPECT_NE(output().find("it comes from the kf of element     5   1  1,  3.40000E+38"), std::string::npos)
        << output();
    // Named by its cause, not as a value too wide for a field.
    EXPECT_EQ(output().find("does not fit"), std::string::npos) << output();
}

}  // namespace
