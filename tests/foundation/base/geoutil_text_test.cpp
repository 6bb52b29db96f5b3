// Console prompts, pauses, progress lines, name selection, token parsers and
// code-page helpers.
#include "foundation/base/geoutil_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "tests/support/terminal_input.h"

namespace {

const std::string kBlock = "\xE2\x96\x88";

std::string blocks(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += kBlock;
    return s;
}

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInstallSettings();
        resetGeowork();
        resetPrompts();
        ERRORLOGMOD::reset();
    }
    std::string take() { return console_.take(); }
    void input(const std::string& text) { console_.feed(text); }
    ConsoleCapture console_;
};

TEST_F(ConsoleTest, DaffirmModes) {
    input("anything\n");
    EXPECT_TRUE(DAFFIRM("  ", 1));
    EXPECT_EQ(take(), "\n Press Enter to continue");
    input("\n");
    DAFFIRM("Look here  ", 1);
    EXPECT_EQ(take(), "\n Look here\n Press Enter to continue");
    DAFFIRM("Just this", 2);
    EXPECT_EQ(take(), "\n Just this\n");
    DAFFIRM("Ignored", 7);
    EXPECT_EQ(take(), "\n");
    INSTALL.language = 2;
    input("");  // end of input: the pause returns
    GEOPAUSE("");
    EXPECT_EQ(take(), " Geben Sie Enter ein, um fortzusetzen\n");
}

// The pause after a report of the run writes its text always, and prompts
// for Enter and waits only for a person at the console: not in an
// unattended run, not in a model call of PEST, not when the input is no
// terminal. A pause that does not wait leaves the typed line unread.
TEST(ReportPause, WaitsOnlyForAPersonAtTheConsole) {
    struct Case {
        const char* name;
        bool terminal, unattended, pest;
        bool waits;
    };
    const Case cases[] = {
        {"a person at the terminal", true, false, false, true},
        {"an unattended run at the terminal", true, true, false, false},
        {"a model call of PEST at the terminal", true, false, true, false},
        {"input that is no terminal", false, false, false, false},
        {"an unattended run, input no terminal", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetInstallSettings();
        resetRunSettings();
        RUN.unattended = c.unattended;
        RUN.pestMode = c.pest;
        std::string shown;
        bool unread = false;
        if (c.terminal) {
            TerminalInput terminal;
            ASSERT_TRUE(terminal.ready());
            std::ostringstream out;
            CONSOLE::redirect(nullptr, &out);
            ASSERT_TRUE(terminal.typeLine(""));
            REPORTPAUSE("Error in vget: Parameter inkorrekt  ");
            CONSOLE::redirect(nullptr, nullptr);
            shown = out.str();
            unread = TerminalInput::lineWaiting();
        } else {
            ConsoleCapture console("typed\n");
            REPORTPAUSE("Error in vget: Parameter inkorrekt  ");
            shown = console.output();
            std::string line;
            unread = CONSOLE::readLine(line) && line == "typed";
        }
        EXPECT_EQ(shown, c.waits ? " Error in vget: Parameter inkorrekt\n Press Enter to continue"
                                 : " Error in vget: Parameter inkorrekt\n");
        EXPECT_EQ(unread, !c.waits);
    }
    resetRunSettings();
}

// A program's own implementation of the prompts: what reached it.
struct PromptRecord {
    std::vector<std::string> said;
    bool answer = false;
};
PromptRecord g_record;
bool recordAffirm(std::string_view text, int32_t mode) {
    g_record.said.push_back("affirm " + std::to_string(mode) + " " + std::string(text));
    return g_record.answer;
}
void recordWork(std::string_view caption, float percent) {
    g_record.said.push_back("work " + std::string(caption) + " " + std::to_string(static_cast<int>(percent)));
}

namespace ELSEWHERE {
// A caller in a namespace of its own reaches the same prompts.
bool ask(std::string_view text) {
    return DAFFIRM(text, 2);
}
}  // namespace ELSEWHERE

TEST_F(ConsoleTest, PromptsReachTheInstalledImplementationUntilTheResetBringsTheConsoleBack) {
    // The console's are there from the start.
    EXPECT_EQ(promptServices().affirm, &consoleAffirm);
    EXPECT_EQ(promptServices().work, &consoleWork);
    g_record = PromptRecord{};
    promptServices().affirm = recordAffirm;
    promptServices().work = recordWork;
    // The installed one answers, and the console stays silent (no Enter is
    // waited for).
    EXPECT_FALSE(DAFFIRM("Overwrite?", 3));
    g_record.answer = true;
    EXPECT_TRUE(ELSEWHERE::ask("Go on?"));
    EXPECT_TRUE(DAFFIRM("Done.", 1));
    GEOWORK("Read wells", 40.0f);
    EXPECT_EQ(g_record.said,
              (std::vector<std::string>{"affirm 3 Overwrite?", "affirm 2 Go on?", "affirm 1 Done.", "work Read wells 40"}));
    EXPECT_EQ(take(), "");
    // A reset of the records alone keeps the program's own.
    SUBSYSTEM::resetRecords();
    EXPECT_EQ(promptServices().affirm, &recordAffirm);
    EXPECT_EQ(promptServices().work, &recordWork);
    // resetAll() puts the console's back: the question is written and
    // answered yes, the progress line drawn.
    SUBSYSTEM::resetAll();
    EXPECT_EQ(promptServices().affirm, &consoleAffirm);
    EXPECT_EQ(promptServices().work, &consoleWork);
    g_record.said.clear();
    EXPECT_TRUE(ELSEWHERE::ask("Go on?"));
    EXPECT_EQ(take(), "\n Go on?\n");
    GEOWORK("Read wells", 0.0f);
    EXPECT_EQ(take(), " Read wells:" + std::string(17, ' ') + blocks(1));
    EXPECT_TRUE(g_record.said.empty());
}

TEST_F(ConsoleTest, ProgressLineGrowsInStepsAndEnds) {
    GEOWORK("Read wells", 0.0f);
    EXPECT_EQ(take(), " Read wells:" + std::string(17, ' ') + blocks(1));
    GEOWORK("Read wells", 10.0f);
    EXPECT_EQ(take(), blocks(5));
    GEOWORK("Read wells", 100.0f);
    EXPECT_EQ(take(), blocks(43) + "\n");
    GEOWORK("Read wells", 50.0f);  // no line open: nothing
    EXPECT_EQ(take(), "");
}

// A message between the blocks of a progress line is never broken by them:
// the line goes on below it with its caption and the blocks shown so far.
TEST_F(ConsoleTest, ProgressLineGoesOnBelowAMessage) {
    GEOWORK("Geofiltration", 0.0f);
    take();
    GEOWORK("Geofiltration", 10.0f);
    EXPECT_EQ(take(), blocks(5));
    CONSOLE::writeLine("");
    CONSOLE::writeFree("Message    1 in SOVIER  :");
    take();
    GEOWORK("Geofiltration", 20.0f);
    EXPECT_EQ(take(), " Geofiltration:" + std::string(14, ' ') + blocks(6) + blocks(5));
    // Nothing in between: the blocks go on in the same line.
    GEOWORK("Geofiltration", 30.0f);
    EXPECT_EQ(take(), blocks(5));
    // A text without line end is ended first.
    CONSOLE::write("Press Enter");
    take();
    GEOWORK("Geofiltration", 100.0f);
    EXPECT_EQ(take(), "\n Geofiltration:" + std::string(14, ' ') + blocks(16) + blocks(33) + "\n");
}

TEST_F(ConsoleTest, ProgressLineNewCaptionStartsAtZero) {
    GEOWORK("first", 0.0f);
    take();
    GEOWORK("second", 70.0f);  // the 70 is ignored
    EXPECT_EQ(take(), " \n second:" + std::string(21, ' ') + blocks(1));
    // 96 up to just below 99 never add the 50th block; 99 completes with 49.
    for (float p : {96.0f, 97.5f, 98.9f}) GEOWORK("second", p);
    const std::string grown = take();
    size_t count = 0;
    for (size_t pos = grown.find(kBlock); pos != std::string::npos; pos = grown.find(kBlock, pos + 1))
        ++count;
    EXPECT_EQ(count, 48u);  // 1 + 48 = 49
    GEOWORK("second", 99.0f);
    EXPECT_EQ(take(), " \n");
}

TEST_F(ConsoleTest, ProgressLineWithPercentagesOutOfRange) {
    // A percentage far above 100 completes the line like 99 does; one that
    // is not a number or far below 0 adds nothing.
    struct Case {
        float percent;
        std::string expected;
    };
    const Case cases[] = {
        {1.0e10f, blocks(48) + "\n"},
        {std::numeric_limits<float>::infinity(), blocks(48) + "\n"},
        {std::numeric_limits<float>::quiet_NaN(), ""},
        {-1.0e10f, ""},
    };
    for (const auto& c : cases) {
        resetGeowork();
        GEOWORK("range", 0.0f);
        take();
        GEOWORK("range", c.percent);
        EXPECT_EQ(take(), c.expected) << c.percent;
    }
}

TEST_F(ConsoleTest, ProgressLineLongCaptions) {
    const std::string c28(28, 'x');
    GEOWORK(c28, 0.0f);
    EXPECT_EQ(take(), " " + c28 + blocks(1));  // the colon no longer fits
    const std::string c33(33, 'y');
    GEOWORK(c33, 0.0f);
    take();
    GEOWORK(c33, 50.0f);  // never equal to the stored 32 characters: a new line
    EXPECT_EQ(take().substr(0, 3), " \n ");
}

TEST_F(ConsoleTest, NameSelectionByPattern) {
    const std::vector<std::string> names = {"wells       ", "wall1       ", "wolf        ", "well        "};
    std::vector<std::string> selected(4);
    int32_t count = -1, status = -1;
    // w?ll* matches wells, wall1 and well: yes, no, yes; then a blank pattern.
    input("w?ll*\ny\nn\n\n\n");
    GEOSELCT(names, 4, selected, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(selected[0], "wells       ");
    EXPECT_EQ(selected[1], "well        ");
    EXPECT_EQ(selected[2], "            ");
    const std::string out = take();
    EXPECT_NE(out.find("Do you want to select wall1"), std::string::npos);
    EXPECT_EQ(out.find("Do you want to select wolf"), std::string::npos);
}

TEST_F(ConsoleTest, NameSelectionAsksOnlyOnceAndEndsAtEndOfInput) {
    const std::vector<std::string> names = {"alpha", "beta"};
    std::vector<std::string> selected(2);
    int32_t count = -1, status = -1;
    input("alpha\ny\n*\n");  // the second pattern matches alpha again: not asked
    GEOSELCT(names, 2, selected, count, status);
    const std::string out = take();
    size_t asked = 0;
    for (size_t pos = out.find("select alpha"); pos != std::string::npos;
         pos = out.find("select alpha", pos + 1))
        ++asked;
    EXPECT_EQ(asked, 1u);
    // beta was asked at the end of input, which takes the default answer yes;
    // the selection then ends instead of prompting again.
    EXPECT_EQ(count, 2);
}

TEST_F(ConsoleTest, BlankPatternReturnsNothing) {
    const std::vector<std::string> names = {"alpha"};
    std::vector<std::string> selected(1);
    int32_t count = -1, status = -1;
    input("\n");
    GEOSELCT(names, 1, selected, count, status);
    EXPECT_EQ(count, 0);
}

// ---------------------------------------------------------------------------
// Token parsers

TEST(TokenParsers, IntegerTokens) {
    struct Case {
        const char* text;
        int32_t value;
        int32_t flag;
        const char* rest;
    };
    const Case cases[] = {
        {"  123 45", 123, 0, " 45"},
        {"12.7", 12, 0, ""},
        {".5", 0, 0, ""},
        {"abc", 0, -1, ""},
        {"2**5", 2, 0, "  5"},
        {"12:30", 12, 0, ":30"},
        {"-17 x", -17, 0, " x"},
        {"", 0, 0, ""},
        {"   ", 0, 0, ""},
        {"99999999999", 0, -1, ""},
        {"- 4", 0, -1, " 4"},
        {"12,5 6", 12, 0, " 6"},  // a comma ends the number early
        {"**5 6", 5, 0, " 6"},    // asterisks at the front belong to the token
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        int32_t value = 99, flag = 99;
        GEOINT(text, value, flag);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.rest) << c.text;
        EXPECT_EQ(text.size(), std::string(c.text).size()) << c.text;
    }
}

TEST(TokenParsers, IntegerTokensOneAfterAnother) {
    std::string text = "  123 45";
    int32_t value = 0, flag = 0;
    GEOINT(text, value, flag);
    GEOINT(text, value, flag);
    EXPECT_EQ(value, 45);
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);
    GEOINT(text, value, flag);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(flag, 0);
}

TEST(TokenParsers, RealTokens) {
    struct Case {
        const char* text;
        float value;
        int32_t flag;
        const char* rest;
    };
    const Case cases[] = {
        {"3,25 x", 3.25f, 0, " x"}, {"7", 7.0f, 0, ""},
        {"2.5e-4", 2.5e-4f, 0, ""}, {"-1.5D2", -150.0f, 0, ""},
        {"1.5-3", 1.5e-3f, 0, ""},  {"1234567890123456789012345", 1.2345679e19f, 0, "12345"},
        {"x1", 0.0f, -1, ""},       {"", 0.0f, 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        float value = 99.0f;
        int32_t flag = 99;
        GEOREA(text, value, flag);
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.rest) << c.text;
    }
}

TEST(TokenParsers, DoubleTokensAndTheBlankText) {
    std::string text = "0.1 rest";
    double value = 0.0;
    int32_t flag = 9;
    GEOREA8(text, value, flag);
    EXPECT_DOUBLE_EQ(value, 0.1);
    EXPECT_EQ(flag, 0);
    std::string huge = "1e400";  // beyond the double range: not read
    GEOREA8(huge, value, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(value, 0.0);
    std::string blank = "    ";
    GEOREA8(blank, value, flag);
    EXPECT_EQ(flag, -1);  // the double reader treats a blank text as not read
    EXPECT_EQ(value, 0.0);
    float real = 5.0f;
    GEOREA(blank, real, flag);
    EXPECT_EQ(flag, 0);
}

TEST(TokenParsers, LeadingColonMovesOn) {
    std::string text = ":5";
    int32_t value = 9, flag = 0;
    GEOINT(text, value, flag);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(flag, -1);  // nothing was read
    GEOINT(text, value, flag);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(flag, 0);
    // The real readers drop the colon the same way.
    std::string reals = ":2.5";
    float real = 9.0f;
    GEOREA(reals, real, flag);
    EXPECT_EQ(flag, -1);
    GEOREA(reals, real, flag);
    EXPECT_EQ(real, 2.5f);
    std::string doubles = ":2.5";
    double dbl = 9.0;
    GEOREA8(doubles, dbl, flag);
    EXPECT_EQ(flag, -1);
    GEOREA8(doubles, dbl, flag);
    EXPECT_EQ(dbl, 2.5);
}

// A reader that needs a value refuses stars (a writer's number too wide for
// its field) where the plain readers take them as blanks: the token is
// taken, the flag set, and the numbers after it read as ever, their stars
// untouched; a token without stars and the blank text read as without the
// rule.
TEST(TokenParsers, StarsAreNoNumberWhereTheReaderAsks) {
    struct Case {
        const char* text;
        int32_t flag;   // of every reader, with the rule
        double value;   // read with the rule
        double plain;   // read without it (flag 0)
        const char* rest;
    };
    const Case cases[] = {
        {"*****", -1, 0.0, 0.0, ""},
        {"  ******* 4", -1, 0.0, 0.0, " 4"},
        {"1.5** 4", -1, 0.0, 1.5, " 4"},
        {"**:2", -1, 0.0, 0.0, ":2"},
        {"25 ***", 0, 25.0, 25.0, " ***"},
    };
    const TokenRules rules{.starsFail = true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string a = c.text, b = c.text, d = c.text;
        int32_t integer = 9, flag = 9;
        float real = 9.0f;
        double dbl = 9.0;
        GEOINT(a, integer, flag, rules);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(integer, static_cast<int32_t>(c.value));
        EXPECT_EQ(a.substr(0, a.find_last_not_of(' ') + 1), c.rest);
        EXPECT_EQ(a.size(), std::string(c.text).size());
        GEOREA(b, real, flag, rules);
        EXPECT_EQ(flag, c.flag);
        EXPECT_FLOAT_EQ(real, static_cast<float>(c.value));
        EXPECT_EQ(b.substr(0, b.find_last_not_of(' ') + 1), c.rest);
        GEOREA8(d, dbl, flag, rules);
        EXPECT_EQ(flag, c.flag);
        EXPECT_DOUBLE_EQ(dbl, c.value);
        EXPECT_EQ(d.substr(0, d.find_last_not_of(' ') + 1), c.rest);
    }
    // Without the rule a star reads as a blank: stars alone as 0, with
    // their flag clear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string d = c.text;
        double dbl = 9.0;
        int32_t flag = 9;
        GEOREA8(d, dbl, flag, TokenRules{.blankDoubleFails = false});
        EXPECT_EQ(flag, 0);
        EXPECT_DOUBLE_EQ(dbl, c.plain);
    }
    std::string blank = "   ";
    double dbl = 9.0;
    int32_t flag = 9;
    GEOREA8(blank, dbl, flag, rules);
    EXPECT_EQ(flag, -1);  // the blank text as ever
    float real = 9.0f;
    GEOREA(blank, real, flag, rules);
    EXPECT_EQ(flag, 0);
}

// ---------------------------------------------------------------------------
// Lines, comparisons and code pages

TEST(TextHelpers, LineCleaner) {
    std::string line = "a\tb\rc\x1A\x64\r\t";
    std::string cleaned;
    GEOLINE(line, cleaned);
    EXPECT_EQ(line, "a b c d\r ");  // only the first CR and Ctrl-Z go
    EXPECT_EQ(cleaned, line);
    std::string narrow(3, '#');
    GEOLINE(line, narrow);
    EXPECT_EQ(narrow, "a b");
}

TEST(TextHelpers, CaseBlindComparison) {
    EXPECT_TRUE(GEOEQUAL("Brunnen", "BRUNNEN   "));
    EXPECT_FALSE(GEOEQUAL("Brunnen", "Brunnen1"));
    EXPECT_TRUE(GEOEQUAL(std::string(128, 'a') + "x", std::string(128, 'A') + "y"));
    EXPECT_FALSE(GEOEQUAL("\xE4", "\xC4"));  // only A to Z are folded
}

TEST(TextHelpers, CodePageConversion) {
    std::string target;
    GEOANTOAS(
        "Gr\xF6\xDF"
        "e \xB5 [x]",
        target);
    EXPECT_EQ(target,
              "Gr\x94\xE1"
              "e \xE6 [x]");
    std::string narrow(2, '#');
    GEOANTOAS("\xE4\xF6\xFC", narrow);
    EXPECT_EQ(narrow, "\x84\x94");
}

TEST(TextHelpers, AsciiTranscriptionKeepsColonColumns) {
    std::string target(10, '#');
    // Five letters with o umlaut and sharp s, two blanks, a colon in column 8.
    GEOASTOAT(
        "Gr\xF6\xDF"
        "e  :",
        target);
    EXPECT_EQ(target, "Groesse:  ");
    std::string one(12, '#');
    GEOASTOAT(
        "\xFC"
        "ber :x",
        one);  // one expansion, one blank before the colon
    EXPECT_EQ(one, "ueber:x     ");
    std::string path(8, '#');
    GEOASTOAT("a\\b \xE4", path);
    EXPECT_EQ(path, "a/b ae  ");
    // Other Windows code page letters stay as they are (a-acute is not sharp s).
    std::string other;
    GEOASTOAT("\xE1\xE6\x9A", other);
    EXPECT_EQ(other, "\xE1\xE6\x9A");
}

TEST(TextHelpers, Centring) {
    std::string result(79, '#');
    GEOCENTR(76, "Subprocessor VELDRA", result);
    EXPECT_EQ(result.size(), 79u);
    EXPECT_EQ(result.find('S'), 28u);
    EXPECT_EQ(result.find_last_not_of(' '), 28u + 18u);
    for (int n : {75, 76, 77}) {
        std::string r(80, '#');
        GEOCENTR(76, std::string(n, 'x'), r);
        EXPECT_EQ(r[0], 'x') << n;
    }
}

}  // namespace
