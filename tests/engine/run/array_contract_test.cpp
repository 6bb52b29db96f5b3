// The register's element types are those the engine gives its arrays: the
// bundled example is read, built and stepped once through the real phases,
// and at the end of the build and of the flow step every array of the
// store's catalogue is compared with its registered element type and length.
// An array the register does not know fails as well; the names built at
// run time are known by their families.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/console_capture.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "engine/run/install_all.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/subinp.h"
#include "engine/flow/subrun_step.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// Every array of the catalogue whose element type or length differs from
// its registered element, or that the register does not know. Store-own
// names (block chunks "&...", the listing "*...*") are no model arrays.
std::vector<std::string> differences(std::vector<std::string>& seen) {
    std::vector<std::string> out;
    const MEMORYMOD::Store& s = MEMORYMOD::store();
    for (int32_t i = 1; i <= s.entryCount; ++i) {
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(i);
        if (e.isFree()) continue;
        const std::string name = FIXEDTEXT::trimRight(e.nameText());
        if (name.empty() || name.front() == '&' || name.front() == '*') continue;
        seen.push_back(name);
        ARR::ElementType element{};
        if (!ARR::elementOf(name, element)) {
            out.push_back(name + ": not in the register");
            continue;
        }
        if (e.typeCode() != element.typeCode() || e.elementLength() != element.length)
            out.push_back(name + ": the store holds type " + std::to_string(e.typeCode()) + ", length " +
                          std::to_string(e.elementLength()) + "; the register says type " +
                          std::to_string(element.typeCode()) + ", length " + std::to_string(element.length));
    }
    return out;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "\n  " + l;
    return text;
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ArrayContract, TheExampleBuildsAndStepsWithTheRegisteredElements) {
    TestFolder folder("arrays");
    const fs::path source = fs::path(VELDRA_TEST_DATA).parent_path().parent_path() / "example";
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(source / item, folder.path() / item, fs::copy_options::recursive);
    resetCurrentFolder();
    installAll();  // the service hooks, as the program fills them at start-up
    GEOREG();
    ConsoleCapture console;
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(std::max(INSTALL.memoryMB, 64), words, status);
    MEMOPN(words, status);
    ASSERT_EQ(status, 0);
    SUBINP(status);
    ASSERT_EQ(status, 0) << console.output();
    std::vector<std::string> read;
    EXPECT_EQ(listed(differences(read)), "") << "after the input";
    // The magnifier's input arrays are known by their family.
    EXPECT_TRUE(holds(read, ARR::magnifierName(ARR::geokf, 1)));

    // The build, which also writes the initial state through the output.
    SUBBLD(status);
    ASSERT_EQ(status, 0) << console.output();
    std::vector<std::string> built;
    EXPECT_EQ(listed(differences(built)), "") << "after the build";
    // The build's arrays of every kind are there: so the comparison saw
    // integers, reals, logicals and texts (and doubles after the step).
    for (const char* name : {ARR::divindst, ARR::pavkf, ARR::smaske, ARR::georbn, ARR::contim})
        EXPECT_TRUE(holds(built, name)) << name;

    // One flow step over the first row of the time list, prepared as the
    // time loop prepares it: the heads of the step start as those of the
    // build.
    int32_t sovh = 0;
    const MEMORYMOD::CatalogueEntry& start = MEMORYMOD::entry(MEMNR(ARR::sovha));
    MEMDEF(ARR::sovh, start.typeCode(), start.elementLength(), start.d1, 0, 0, 0, sovh, status);
    if (status == 0) MEMCOP(MEMNR(ARR::sovha), sovh, status);
    ASSERT_EQ(status, 0);
    std::vector<float> times(static_cast<size_t>(MEMORYMOD::entry(MEMNR(ARR::contim)).elementCount()));
    ASSERT_GE(times.size(), 2u);
    MEMRDR(MEMNR(ARR::contim), times, status);
    CURRENT_INTERVAL.t1 = times[0];
    CURRENT_INTERVAL.t2 = times[1];
    CURRENT_INTERVAL.row = 1;
    FLOW_STEP.boundaryRows = true;
    GEOFIL(nullptr, status);
    ASSERT_EQ(status, 0) << console.output();
    std::vector<std::string> stepped;
    EXPECT_EQ(listed(differences(stepped)), "") << "after a flow step";
    // The step's own arrays, of the wells, the river and the observation
    // wells, came into being.
    for (const char* name : {ARR::solx, ARR::sovzus, ARR::ravhql, ARR::brvhba, ARR::sovqfl, ARR::pasci})
        EXPECT_TRUE(holds(stepped, name)) << name;

    int32_t closing = 0;
    MEMCLS(closing);
    AREAREL(closing);
}

}  // namespace
