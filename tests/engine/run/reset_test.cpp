// The registry's one reset after a whole run. The bundled example runs in
// this process as the program runs it (its arguments "run", every hook
// installed); SUBSYSTEM::resetAll() then has to return every module to the
// state it had when the process started. Each module that describes its
// state (VELDRA_SUBSYSTEM_STATE) is compared with the text taken before
// anything ran, field by field. The modules the run is known to leave
// changed are checked to have changed first, so that the comparison after
// the reset cannot pass on a run that did nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "engine/coupling/cback.h"
#include "engine/run/cmdargs.h"
#include "tests/support/console_capture.h"
#include "example/example_project.h"
#include "engine/run/install_all.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "tests/support/subsystem_states.h"
#include "tests/support/test_folder.h"
#include "engine/run/veldraup.h"

namespace fs = std::filesystem;

namespace {

using SUBSYSTEMSTATES::startStates;
using SUBSYSTEMSTATES::States;
using SUBSYSTEMSTATES::states;

// Runs the example in the folder as the program does; false after a failed
// run, with the console in output.
bool runExample(const fs::path& folder, std::string& output) {
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, folder);
    TestFolder::enter(folder);
    ConsoleCapture console;
    installAll();
    std::vector<std::string> args = {"veldra", "run"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
    int32_t status = 0;
    VELDRAUP(CBACK, status);
    output = console.output();
    return status == 0 && !VELDRAFAILED() && fs::exists(folder / "protokol.txt");
}

// As a test between runs does: the store closed, the work area released,
// then the one reset.
void resetBetweenRuns() {
    int32_t s = 0;
    MEMCLS(s);
    AREAREL(s);
    SUBSYSTEM::resetAll();
}

// The bytes of a file. A saved array's header (the marker "BINARY  " and
// a line of 72 characters, both stored with the bytes of each 4-byte word
// reversed) ends with the date and time the store was opened, characters
// 50 to 71 of the line: the words that hold them are left out. A dBase
// table's bytes 1 to 3 are the date of its last update, which differs when
// the two runs lie on either side of midnight: they are left out too.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string b = s.str();
    constexpr std::string_view kMarker = "ANIB  YR";
    for (size_t at = b.find(kMarker); at != std::string::npos; at = b.find(kMarker, at + 1)) {
        if (at + 80 <= b.size()) b.replace(at + 56, 24, 24, '#');
    }
    if (file.extension() == ".dbf" && b.size() >= 4) b.replace(1, 3, 3, '#');
    return b;
}

TEST(ResetAll, AWholeRunOfTheExampleLeavesNothingAfterTheReset) {
    const States& start = startStates();
    // Modules without a state text are listed, so that one reads which
    // modules the comparison covers.
    std::printf("Modules compared: %zu; reset without a state text:%s\n", start.size(),
                SUBSYSTEMSTATES::undescribed().c_str());

    TestFolder first("resetall");
    std::string output;
    ASSERT_TRUE(runExample(first.path(), output)) << output;

    // The run has left its traces in the modules that keep them.
    const States after = states();
    for (const char* changed : {"spool_folders", "safe_files"}) {
        ASSERT_TRUE(start.count(changed)) << changed << " describes no state";
        EXPECT_NE(after.at(changed), start.at(changed)) << changed << " was not changed by the run";
    }
    std::string changedList;
    for (const auto& [name, text] : after)
        if (text != start.at(name)) changedList += " " + name;
    std::printf("Changed by the run:%s\n", changedList.c_str());

    resetBetweenRuns();
    EXPECT_EQ(SUBSYSTEMSTATES::differencesFromStart(), "") << "modules that keep values of the run after resetAll()";

    // The modules without a state text: a second run in the same process,
    // after the reset, writes every result and saved file byte for byte as
    // the first run, which started with the process.
    const fs::path second = first.path() / "second";
    ASSERT_TRUE(runExample(second, output)) << output;
    size_t compared = 0;
    for (const char* part : {"result", "save"}) {
        for (const auto& e : fs::recursive_directory_iterator(first.path() / part)) {
            if (!e.is_regular_file()) continue;
            const fs::path relative = fs::relative(e.path(), first.path());
            ASSERT_TRUE(fs::exists(second / relative)) << relative << " is missing after the second run";
            EXPECT_EQ(bytes(second / relative), bytes(e.path())) << relative << " differs in the second run";
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
    TestFolder::enter(first.path());
    resetBetweenRuns();
}

}  // namespace
