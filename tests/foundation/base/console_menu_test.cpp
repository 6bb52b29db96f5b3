// Console questions, key input and menus: answers read from redirected
// input, the end of input, and the drawn boxes.
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "tests/support/test_folder.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/runsettings.h"

namespace {

// Fixture for questions that read from a captured console. RUN and INSTALL are shared by the whole
// test program, so a test that sets the language or the unattended flag would change the next one:
// SetUp resets both, and TearDown clears the flag again for tests outside this fixture.
class ConsoleMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetInstallSettings();
        RUN.unattended = false;
    }
    void TearDown() override { RUN.unattended = false; }
    // Clears the captured output after feeding, so that output() afterwards holds just what the
    // next call wrote.
    void input(const std::string& text) {
        console_.feed(text);
        console_.clear();
    }
    // Splits the output at line ends and keeps empty lines, so an index is a row on the screen; a
    // last piece without a line end, such as a prompt, counts as a line too.
    std::vector<std::string> outputLines() const {
        std::vector<std::string> lines;
        std::istringstream s(console_.output());
        for (std::string l; std::getline(s, l);) lines.push_back(l);
        return lines;
    }
    ConsoleCapture console_;
};

TEST_F(ConsoleMenuTest, YesNoAnswers) {
    struct Case {
        const char* typed;
        bool defaultAnswer;
        bool expected;
    };
    // An empty line and the end of input both give the default. An answer that is neither yes nor
    // no is read past: "x" then "n" with a default of yes gives no.
    const Case cases[] = {
        {"yes\n", false, true}, {"Ja\n", false, true},   {"nein\n", true, false}, {"\n", true, true},
        {" n\n", false, false}, {"x\nn\n", true, false}, {"", true, true},        {"", false, false},
    };
    for (const auto& c : cases) {
        input(c.typed);
        EXPECT_EQ(AFFIRM("Continue", c.defaultAnswer), c.expected) << c.typed;
        // The first question used up the text, so it is fed again for the long form.
        input(c.typed);
        EXPECT_EQ(AFFIRMW("Continue", c.defaultAnswer), c.expected) << c.typed;
    }
    input("x\nn\n");
    AFFIRM("Go on", true);
    EXPECT_EQ(console_.output(), " Go on (Y/n) ?");  // the prompt is written once
    // The language changes the letter shown (J for Y), yet "y" still counts as yes.
    INSTALL.language = 2;
    input("y\n");
    EXPECT_TRUE(AFFIRM("Weiter", true));
    EXPECT_EQ(console_.output(), " Weiter (J/n) ?");
}

TEST_F(ConsoleMenuTest, UnattendedQuestionsAnswerThemselves) {
    RUN.unattended = true;
    // The "n" stays unread by AFFIRM, which returns its default and writes nothing; AFFIRMW then
    // reads that same "n", hence its false.
    input("n\n");
    EXPECT_TRUE(AFFIRM("Continue", true));
    EXPECT_EQ(console_.output(), "");
    EXPECT_FALSE(AFFIRMW("Continue", true));  // the long question asks all the same
}

TEST_F(ConsoleMenuTest, KeysWithoutATerminal) {
    input("abc\n");
    EXPECT_EQ(INKEY(), 'a');
    EXPECT_EQ(INKEY(), ' ');  // end of input
    bool escape = true;
    ESCKEY(escape);
    EXPECT_FALSE(escape);  // no key is ever waiting without a terminal
    RUN.unattended = true;
    GEOBREAK();
    EXPECT_TRUE(RUN.unattended);

    // The length of the string passed in is the width of the field: two keys typed into twelve
    // places leave ten blanks, and none of the old x's.
    std::string key(12, 'x');
    input("ab\n");
    INSKEY(key);
    EXPECT_EQ(key, "ab          ");
    EXPECT_EQ(console_.output(), " ab");
    std::string one(1, ' ');
    input("abc\n");
    INSKEY(one);
    EXPECT_EQ(one, "c");  // each key replaces the previous one
    std::string three(3, ' ');
    input("abcd\n");
    INSKEY(three);
    EXPECT_EQ(three, "dbc");  // one more than the length lands at position 1
    input("");
    INSKEY(three);
    EXPECT_EQ(three, "   ");  // the end of input ends the text
    input("\x1B\n");
    INSKEY(three);
    EXPECT_EQ(three, "   ");  // Escape, then Enter: no abort
    // The byte E0 announces a two-byte key code, here with H as its second byte.
    input("\xE0H");
    INSKEY(key);
    EXPECT_EQ(key, "u           ");  // cursor up as the first key
    input("a\xE0H\n");
    INSKEY(three);
    EXPECT_EQ(three, "a\xE0H");  // after a typed character: both codes as text
}

TEST_F(ConsoleMenuTest, PromptLengths) {
    // The hint " (y/N) ?" takes 8 characters. AFFIRMW writes the question whole, 75 + 8 = 83 after
    // the leading blank; AFFIRM keeps to 80, three fewer.
    const std::string question(75, 'q');
    input("\n");
    AFFIRMW(question, false);
    EXPECT_EQ(console_.output().size(), 1u + 83u);
    input("\n");
    AFFIRM(question, false);
    EXPECT_EQ(console_.output().size(), 1u + 80u);
}

TEST_F(ConsoleMenuTest, OutsideCommandsRunInOrderAndReturn) {
    // The commands name out.txt without a folder and the result is read from this one, so the test
    // relies on TestFolder being the working directory while it lives.
    TestFolder folder("tlvsys");
    // Each command has ended before TLVSYS returns: the second sees the
    // first one's file.
    TLVSYS("printf 'one' > out.txt");
    TLVSYS("printf ' two' >> out.txt");
    EXPECT_EQ(fileContent(folder.file("out.txt")), "one two");
    // A failing or missing command returns as well; the next one still runs.
    TLVSYS("exit 3");
    TLVSYS("/no/such/command/anywhere 2>/dev/null");
    TLVSYS("printf ' three' >> out.txt");
    EXPECT_EQ(fileContent(folder.file("out.txt")), "one two three");
}

TEST_F(ConsoleMenuTest, EscapeThenYesEndsTheProgram) {
    // EXPECT_EXIT runs the call in a child process, so the test itself outlives the exit. Escape
    // needs the "y" after it, whereas byte 3 (Ctrl-C) ends the program without a confirmation,
    // even after a typed character.
    std::string key(4, ' ');
    input("\x1By");
    EXPECT_EXIT(INSKEY(key), ::testing::ExitedWithCode(1), "");
    input("a\x03");
    EXPECT_EXIT(INSKEY(key), ::testing::ExitedWithCode(1), "");
}

TEST_F(ConsoleMenuTest, DiaselAnswersAsATableOfCases) {
    const std::vector<std::string> items = {"alpha   ", "beta    ", "gamma   "};
    struct Case {
        const char* typed;
        int32_t expected;
    };
    // The result is the item number, 0 for return or -1 for exit. "00", "exit" and "ex" are asked
    // again, as the answer on the following line shows. After "12x" and "9" nothing more is typed,
    // so these two cases fix just the final 0, which the end of input gives as well.
    const Case cases[] = {{"2\n", 2}, {"e\n", -1},    {"E\n", -1},      {"\n", 0},
                          {"0\n", 0}, {"00\n3\n", 3}, {"exit\n1\n", 1}, {"12x\n", 0},
                          {"9\n", 0}, {"ex\n2\n", 2}, {"", 0}};
    for (const auto& c : cases) {
        input(c.typed);
        EXPECT_EQ(DIASEL("Select project", items, 3), c.expected) << c.typed;
    }
}

TEST_F(ConsoleMenuTest, DiaselBox) {
    INSTALL.umlautConsole = false;
    const std::vector<std::string> items = {"alpha   ", "beta    "};
    input("1\n");
    DIASEL("Select project", items, 2);
    const auto lines = outputLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " +" + std::string(76, '-') + "+");
    EXPECT_EQ(lines[2], " | Select project" + std::string(61, ' ') + "|");
    // An item cell has 15 columns, so two cells take 30 of the 76 between the borders and 46
    // blanks fill the rest.
    EXPECT_EQ(lines[4], " |  1:   alpha     2:   beta    " + std::string(46, ' ') + "|");
    EXPECT_EQ(lines[5], " |  0: return      e: exit" + std::string(52, ' ') + "|");
    EXPECT_EQ(lines[7], " Select: ");
}

TEST_F(ConsoleMenuTest, DiaselPausesAfterTheTwentiethRow) {
    INSTALL.umlautConsole = false;
    std::vector<std::string> items;
    // Five items make a row, so item 100 ends the twentieth row and item 101 stands alone after
    // the pause. The first line end of the input answers that pause, the second line the question.
    for (int i = 1; i <= 101; ++i) items.push_back("item" + std::to_string(i));
    input("\n101\n");
    EXPECT_EQ(DIASEL("", items, 101), 101);
    const std::string out = console_.output();
    const auto pause = out.find("Press Enter to continue");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_LT(out.find("100:"), pause);
    EXPECT_GT(out.find("101:"), pause);
}

// Item numbers beyond three places are written whole (no asterisks), each
// cell keeping its 15 (DIASEL) or 19 (DIASEL20) columns: the number takes
// its fourth place from the front of the item's field; item 1000 is chosen
// by its number.
TEST_F(ConsoleMenuTest, ItemNumbersOfAThousandAndMoreKeepTheirColumns) {
    INSTALL.umlautConsole = false;
    std::vector<std::string> items;
    for (int i = 1; i <= 1001; ++i) items.push_back("item" + std::to_string(i));
    // Eight pauses on the way (after items 96, 211, ..., 901).
    input(std::string(8, '\n') + "1000\n");
    EXPECT_EQ(DIASEL("", items, 1001), 1000);
    std::string out = console_.output();
    EXPECT_EQ(out.find('*'), std::string::npos);
    // Both widths come to 15: "996:" with four blanks and "item996" is 4 + 4 + 7, "1000:" with two
    // blanks and "item1000" is 5 + 2 + 8. Five cells make 75, and one blank fills the row to 76.
    EXPECT_NE(out.find("|996:    item996997:    item997998:    item998999:    item9991000:  item1000 |"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("|1001:  item1001 "), std::string::npos) << out;
    // Ten pauses (after items 77, 173, ..., 941).
    input(std::string(10, '\n') + "1000-1001\n");
    int32_t first = 0, last = 0;
    DIASEL20("", items, 1001, first, last);
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(last, 1001);
    out = console_.output();
    EXPECT_EQ(out.find('*'), std::string::npos);
    // Four cells of 19 fill the 76 columns exactly, so no blank is added before the border.
    EXPECT_NE(out.find("|997: item997       998: item998       999: item999       1000: item1000     |"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("|1001: item1001    "), std::string::npos) << out;
}

TEST_F(ConsoleMenuTest, DiaselupAndDiasel20) {
    // The items carry their own numbers: "9" is found on the second item and gives its position 2,
    // while "8" is on neither and comes back as typed.
    const std::vector<std::string> numbered = {"  7 seven", "  9 nine"};
    input("9\n");
    EXPECT_EQ(DIASELUP("", numbered, 2), 2);
    input("8\n");
    EXPECT_EQ(DIASELUP("", numbered, 2), 8);
    input("101\n0\n");
    EXPECT_EQ(DIASELUP("", numbered, 2), 0);

    const std::vector<std::string> items(10, "x");
    struct Case {
        const char* typed;
        int32_t first, last;
    };
    // A single number or an open range such as "5-" sets last to 0. Exit, return and the end of
    // input leave last alone, which the 99 put in beforehand shows. A reversed range, a range with
    // text in it and one without a start are asked again.
    const Case cases[] = {{"3-7\n", 3, 7},   {"5-\n", 5, 0},  {"7-3\n4\n", 4, 0}, {"3-x\n2\n", 2, 0},
                          {"-5\n1\n", 1, 0}, {"e\n", -1, 99}, {"\n", 0, 99},      {"", 0, 99}};
    for (const auto& c : cases) {
        input(c.typed);
        int32_t first = 42, last = 99;
        DIASEL20("", items, 10, first, last);
        EXPECT_EQ(first, c.first) << c.typed;
        EXPECT_EQ(last, c.last) << c.typed;
    }
    input("7-3\n0\n");
    int32_t first = 0, last = 0;
    DIASEL20("", items, 10, first, last);
    EXPECT_NE(console_.output().find(" Input-Error: 7-3"), std::string::npos);
}

TEST_F(ConsoleMenuTest, KeyTable) {
    INSTALL.umlautConsole = false;
    const std::array<std::string, 5> first = {" output", " run", " stop", " table", ""};
    const std::array<std::string, 5> second = {"", "", "", "", ""};
    struct Case {
        const char* typed;
        int32_t expected;
    };
    // The fifth key has no label, so "5" is not returned as a choice. The typed word "enter" gives
    // -1, but the Enter key alone gives 0.
    const Case cases[] = {{"2\n", 2}, {"5\n0\n", 0}, {"enter\n", -1}, {"\n", 0}, {"x\n1\n", 1}, {"", 0}};
    for (const auto& c : cases) {
        input(c.typed);
        EXPECT_EQ(DIAKEY5("", first, second), c.expected) << c.typed;
    }
    input("1\n");
    DIAKEY5("", first, second);
    const auto lines = outputLines();
    ASSERT_GE(lines.size(), 7u);
    for (size_t k = 1; k <= 5; ++k) EXPECT_EQ(lines[k].size(), 80u) << k;
    EXPECT_EQ(lines[2].substr(0, 24), " | output   | run      |");
    // Column 46 follows the left border (2) and four cells of 11 with their bars; the cells for 5
    // and e take 11 each and the last one 12, which makes 80.
    EXPECT_EQ(lines[4].substr(46), "    5     |    e     |   enter   |");
}

TEST_F(ConsoleMenuTest, DrawnBoxUsesLineCharacters) {
    INSTALL.umlautConsole = true;
    input("0\n");
    const std::vector<std::string> items = {"a"};
    DIASEL("", items, 1);
    // The four bytes are the leading blank and one corner character, which is three bytes long in
    // UTF-8.
    EXPECT_EQ(outputLines().at(1).substr(0, 4), " \xE2\x95\x94");  // double-line top left corner
}

}  // namespace
