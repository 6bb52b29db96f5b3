// The tools of the tool list that the program's families register: the
// families built so far fill exactly their tools' routines; the test
// prints the tools still waiting for their family. A family that is added
// moves its tools from the waiting list to the registered one here.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/support/launcher_fixture.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/plotfiles/plotfiles_install.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

using namespace TLV;

class ToolRegistry : public LauncherFixture {};

TEST_F(ToolRegistry, EveryBuiltToolHasItsRoutine) {
    MEASURED::install();
    PARAMETERS::install();
    PLOTFILES::install();
    const std::vector<std::string> registered = {"Asctodbf", "Bohrriss", "Co31to99", "Dbftopar", "Grdtodbf",
                                                 "Hpgspool", "Orvantie", "Tlvdelet", "Tlvdoubl", "Tlvinter",
                                                 "Tlvmessz", "Tlvpoint", "Tlvrwalk", "Tlvsatop", "Tlvtopal",
                                                 "Tlvtopar", "Tlvtopas", "Tlvwator", "Ztopara"};
    std::vector<std::string> found, waiting;
    for (int32_t k = 1; k <= kToolCount; ++k) {
        const std::string name = FIXEDTEXT::trimRight(toolShortNames()[static_cast<size_t>(k - 1)]);
        (LAUNCH.routines[static_cast<size_t>(k - 1)] != nullptr ? found : waiting).push_back(name);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, registered);
    EXPECT_EQ(waiting.size(), static_cast<size_t>(kToolCount) - registered.size());
    std::cout << "Tools waiting for their family:";
    for (const auto& w : waiting) std::cout << " " << w;
    std::cout << "\n";
}

}  // namespace
