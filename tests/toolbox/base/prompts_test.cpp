// The foundation's messages, questions and progress (DAFFIRM, GEOWORK) in
// the tool box: whichever namespace calls them, the windows answer once the
// tool box's prompts are installed, the headless window writes them to the
// console and reads the answer there, and the reset of every module puts
// the console's back until the tool box installs its own again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/subsystem.h"
#include "tests/support/toolbox_fixture.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

// Callers in the three places that once picked different routines by their
// namespace.
namespace {
bool askFromTheTop(std::string_view text, int32_t mode) {
    return ::DAFFIRM(text, mode);
}
void workFromTheTop(std::string_view caption, float percent) {
    ::GEOWORK(caption, percent);
}
}  // namespace

namespace TLV {
namespace {
bool askFromTheToolBox(std::string_view text, int32_t mode) {
    return DAFFIRM(text, mode);
}
void workFromTheToolBox(std::string_view caption, float percent) {
    GEOWORK(caption, percent);
}
}  // namespace
}  // namespace TLV

namespace SOMETOOL {
namespace {
bool askFromATool(std::string_view text, int32_t mode) {
    return DAFFIRM(text, mode);
}
void workFromATool(std::string_view caption, float percent) {
    GEOWORK(caption, percent);
}
}  // namespace
}  // namespace SOMETOOL

namespace {

int32_t g_now = 0;
int32_t stopwatch() {
    return g_now;
}

struct Caller {
    const char* name;
    bool (*ask)(std::string_view, int32_t);
    void (*work)(std::string_view, float);
};
const Caller kCallers[] = {
    {"global namespace", askFromTheTop, workFromTheTop},
    {"TLV", TLV::askFromTheToolBox, TLV::workFromTheToolBox},
    {"a tool's namespace", SOMETOOL::askFromATool, SOMETOOL::workFromATool},
};

class PromptsTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        g_now = 0;
        TLV::PROGRESS::state().stopwatch = stopwatch;
    }
};

TEST_F(PromptsTest, EveryNamespaceReachesTheWindows) {
    EXPECT_EQ(promptServices().affirm, &TLV::windowAffirm);
    EXPECT_EQ(promptServices().work, &TLV::windowWork);
    for (const auto& c : kCallers) {
        SCOPED_TRACE(c.name);
        screen().boxes.clear();
        screen().dialogs.clear();
        console_.clear();
        // Mode 1: a box, true; mode 2 answered "yes"; mode 3 answered "no"
        // (the recorder's dialog without an answer says no).
        EXPECT_TRUE(c.ask("Table written.", 1));
        screen().answer(true);
        EXPECT_TRUE(c.ask("Overwrite the table?", 2));
        EXPECT_FALSE(c.ask("Delete the lines?", 3));
        ASSERT_EQ(screen().boxes.size(), 1u);
        EXPECT_EQ(screen().boxes[0].title, "Talveron");
        EXPECT_EQ(screen().boxes[0].text, "Table written.");
        ASSERT_EQ(screen().dialogs.size(), 2u);
        EXPECT_EQ(screen().dialogs[0].question, "Overwrite the table?");
        EXPECT_EQ(screen().dialogs[1].question, "Delete the lines?");
        // Nothing waits for Enter at the console.
        EXPECT_EQ(console_.output(), "");
    }
    // The progress of each caller in the one progress window.
    for (const auto& c : kCallers) {
        SCOPED_TRACE(c.name);
        screen().windows.clear();
        g_now += 10;
        c.work("Read wells", 0.0f);
        g_now += 3;
        c.work("Read wells", 29.5f);
        ASSERT_EQ(screen().windows.size(), 1u);
        const auto& w = screen().windows.begin()->second;
        EXPECT_EQ(w.title, "Progress");
        EXPECT_EQ(w.rowText(1), "  Read wells" + std::string(40, ' '));
        EXPECT_EQ(w.rowText(2).substr(22, 5), " 30 %");
        c.work("Read wells", 100.0f);
        EXPECT_EQ(console_.output(), "");
    }
}

// A message box of an error shows the error icon (kind 1), every other
// message the information icon (kind 2), in both languages.
TEST_F(PromptsTest, AnErrorTakesTheErrorIcon) {
    struct Case {
        const char* text;
        int32_t kind;
    };
    const Case cases[] = {{"Error: x of record 2 cannot be read", 1},
                          {"  Error: the table is locked", 1},
                          {"Fehler: x im Satz 2 nicht lesbar", 1},
                          {"isoline/plan.dxf saved", 2},
                          {"No error was found", 2},
                          {"Warning: 3 points left out", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        screen().boxes.clear();
        EXPECT_TRUE(::DAFFIRM(c.text, 1));
        ASSERT_EQ(screen().boxes.size(), 1u);
        EXPECT_EQ(screen().boxes[0].kind, c.kind);
    }
}

// Without a window the progress goes to the console through the headless
// window, a line for every percent drawn: on a terminal it is shown, into a
// file or a pipe (a run from a script, Tgb_fort's "Read exampar0.dbf 27 %"
// seventy times over) none of it is written.
TEST_F(PromptsTest, WithoutAWindowTheProgressReachesOnlyATerminal) {
    SCREEN::HeadlessBackend headless;
    SCREEN::install(&headless);
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        CONSOLE::setTerminalOutput(terminal ? 1 : 0);
        TLV::PROGRESS::reset();
        TLV::PROGRESS::state().stopwatch = stopwatch;
        console_.clear();
        g_now += 10;
        TLV::windowWork("Read exampar0.dbf", 0.0f);
        for (int32_t p = 1; p <= 99; ++p) {
            g_now += 3;
            TLV::windowWork("Read exampar0.dbf", static_cast<float>(p));
        }
        TLV::windowWork("Read exampar0.dbf", 100.0f);
        const std::string out = console_.output();
        if (terminal) {
            EXPECT_NE(out.find("Progress: Read exampar0.dbf 27 %"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
    CONSOLE::setTerminalOutput(-1);
    SCREEN::install(nullptr);
}

// The tool box without a window: the headless window writes the message
// and the question to the console and takes the answer from its input.
TEST_F(PromptsTest, TheHeadlessWindowAsksAtTheConsole) {
    SCREEN::HeadlessBackend headless;
    SCREEN::install(&headless);
    struct Case {
        int32_t mode;
        const char* input;
        bool answer;
        std::string shown;
    };
    const Case cases[] = {
        {1, "", true, "\n Talveron\n Table written.\n"},
        {2, "y\n", true, " Table written. (yes/no) ? "},
        {2, "no\n", false, " Table written. (yes/no) ? "},
        {3, "yes\n", true, " Table written. (yes/no) ? "},
        // The end of the input answers no.
        {3, "", false, " Table written. (yes/no) ? \n"},
    };
    for (const auto& caller : kCallers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(caller.name) + " mode " + std::to_string(c.mode) + " input " + c.input);
            console_.feed(c.input);
            console_.clear();
            EXPECT_EQ(caller.ask("Table written.", c.mode), c.answer);
            EXPECT_EQ(console_.output().substr(0, c.shown.size()), c.shown);
        }
    }
    SCREEN::install(&screen());
}

// resetAll() puts the console's prompts back (a reset of the records alone
// keeps the tool box's); installing the tool box's prompts brings the
// windows back.
TEST_F(PromptsTest, TheResetBringsTheConsoleBackUntilTheToolBoxInstallsItsOwn) {
    SUBSYSTEM::resetRecords();
    EXPECT_EQ(promptServices().affirm, &TLV::windowAffirm);
    EXPECT_EQ(promptServices().work, &TLV::windowWork);

    SUBSYSTEM::resetAll();
    SCREEN::install(&screen());
    INSTALL.language = 1;
    EXPECT_EQ(promptServices().affirm, &consoleAffirm);
    EXPECT_EQ(promptServices().work, &consoleWork);
    for (const auto& c : kCallers) {
        SCOPED_TRACE(c.name);
        console_.clear();
        console_.feed("\n");
        // The console's: the text and the Enter prompt, and a question is
        // answered yes without asking.
        EXPECT_TRUE(c.ask("Table written.", 1));
        EXPECT_EQ(console_.output(), "\n Table written.\n Press Enter to continue");
        console_.clear();
        EXPECT_TRUE(c.ask("Delete the lines?", 2));
        EXPECT_EQ(console_.output(), "\n Delete the lines?\n");
        resetGeowork();
        console_.clear();
        c.work("Read wells", 0.0f);
        c.work("Read wells", 100.0f);
        EXPECT_EQ(console_.output().substr(0, 12), " Read wells:");
    }
    EXPECT_TRUE(screen().boxes.empty());
    EXPECT_TRUE(screen().dialogs.empty());
    EXPECT_TRUE(screen().windows.empty());

    TLV::useToolboxPrompts();
    console_.clear();
    EXPECT_TRUE(askFromTheTop("Table written.", 1));
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].text, "Table written.");
    EXPECT_EQ(console_.output(), "");
}

}  // namespace
