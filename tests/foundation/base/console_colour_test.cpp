// Colour sequences on the console: which output takes them (a terminal,
// not under an MPI launcher, NO_COLOR not set), and that every writer leaves
// them out of any other output, the raw writer of the banner included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/base/console.h"
#include "tests/support/console_capture.h"

namespace {

// Sets (or with nullptr unsets) an environment variable for the life of
// the object, restoring what was there.
class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        const char* before = std::getenv(name);
        had_ = before != nullptr;
        if (had_) before_ = before;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment() {
        if (had_) {
            ::setenv(name_, before_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    const char* name_;
    bool had_ = false;
    std::string before_;
};

TEST(ConsoleColour, TerminalsTakeColoursUnlessNoColorOrAnMpiLauncherSaysOtherwise) {
    struct Case {
        bool terminal;
        const char* noColor;   // nullptr: not set
        const char* launcher;  // OMPI_COMM_WORLD_SIZE, nullptr: not set
        bool colours;
    };
    const Case cases[] = {
        {true, nullptr, nullptr, true},  {true, "", nullptr, true},    // an empty NO_COLOR does not count
        {true, "1", nullptr, false},     {true, "no", nullptr, false},  // any text does
        {true, nullptr, "4", false},     {false, nullptr, nullptr, false},
        {false, "1", "4", false},
    };
    Environment pmix("PMIX_RANK", nullptr), pmi("PMI_RANK", nullptr), pmiSize("PMI_SIZE", nullptr);
    for (const Case& c : cases) {
        Environment noColor("NO_COLOR", c.noColor);
        Environment launcher("OMPI_COMM_WORLD_SIZE", c.launcher);
        EXPECT_EQ(CONSOLE::coloursWanted(c.terminal), c.colours)
            << c.terminal << " " << (c.noColor ? c.noColor : "-") << " " << (c.launcher ? c.launcher : "-");
        EXPECT_EQ(CONSOLE::underLauncher(), c.launcher != nullptr);
    }
    for (const char* name : {"PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
        Environment launcher(name, "0");
        EXPECT_FALSE(CONSOLE::coloursWanted(true)) << name;
    }
}

TEST(ConsoleColour, EveryWriterLeavesColoursOutOfAPipeOrAFile) {
    const std::string red = "\x1B[91mred\x1B[0m";
    {
        ConsoleCapture console("", false);
        CONSOLE::writeLine(red);
        CONSOLE::writeFree(red);
        CONSOLE::write(red);
        CONSOLE::writeRaw(red + "\n");
        EXPECT_EQ(console.output(), "red\n red\nredred\n");
    }
    {
        ConsoleCapture console("", true);
        CONSOLE::writeRaw(red);
        EXPECT_EQ(console.output(), red);
    }
}

}  // namespace
