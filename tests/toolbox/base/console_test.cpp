// Console prompts, the clock's date stamp and the command line of the tool
// box, and its window: message boxes, the yes/no dialog and the headless
// backend that stands in for the window.
#include <gtest/gtest.h>

#include "toolbox/base/tlv_console.h"
#include "tests/support/toolbox_fixture.h"

namespace {

// Scripts console input and window answers, then compares what the routines return, write or draw
// with exact expected values. Input goes in through console_ and its output is read back there,
// while screen() records message boxes, dialogs, fills and focus changes. INSTALL is shared state
// that shapes prompts and button labels, so a test sets it before the call. The last test installs
// a HeadlessBackend, after which boxes, dialogs and text windows come out on console_ instead.
class ConsoleTest : public ToolboxFixture {};

TEST_F(ConsoleTest, YesNoQuestions) {
    struct Case {
        // Sets the hint letters, y/n for 1 and j/n for 2. It does not limit the reply: J counts as
        // yes under language 1 too.
        int32_t language;
        std::string question;
        bool defaultAnswer;
        std::string input;
        bool answer;
        std::string prompt;  // what the console shows
    };
    // The expected prompt is 1 blank + 78 letters + " (" = 81 characters, so the text after the
    // leading blank ends at 80 and "y/N) ?" is lost.
    const std::string long78(78, 'q');
    const std::vector<Case> cases = {
        {1, "Overwrite the file", false, "\n", false, " Overwrite the file (y/N) ?"},
        {1, "Overwrite the file", false, "J\n", true, " Overwrite the file (y/N) ?"},
        // Another answer is read again without a new prompt.
        {1, "Overwrite the file", false, "x\nn\n", false, " Overwrite the file (y/N) ?"},
        {1, "Continue", true, "y\n", true, " Continue (Y/n) ?"},
        // The end of input gives the default.
        {2, "Weiter", true, "", true, " Weiter (J/n) ?\n"},
        {2, "Weiter", false, "N\n", false, " Weiter (j/N) ?"},
        // DOS umlauts are spelt with plain letters, Windows ones pass.
        {2, "L\x84nge \xE4ndern", true, "\n", true, " Laenge \xC3\xA4ndern (J/n) ?"},
        // A question of 78 characters loses the end of its hint.
        {1, long78, false, "\n", false, " " + long78 + " ("},
    };
    for (const auto& c : cases) {
        INSTALL.language = c.language;
        INSTALL.umlautConsole = false;
        console_.feed(c.input);
        console_.clear();
        EXPECT_EQ(TLV::AFFIRM(c.question, c.defaultAnswer), c.answer) << c.question << " / " << c.input;
        EXPECT_EQ(console_.output(), c.prompt) << c.question;
        // The first call has used up the input, so it is fed again. For AFFIRMW only the answer is
        // compared, not the prompt.
        console_.feed(c.input);
        console_.clear();
        EXPECT_EQ(TLV::AFFIRMW(c.question, c.defaultAnswer), c.answer) << c.question;
    }
}

TEST_F(ConsoleTest, EscapeAndClearing) {
    // Starts at a value other than 0, so that the 0 below proves the call wrote it.
    int32_t pressed = 5;
    TLV::ESCKEY(pressed);  // input is no terminal: no key waits
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(TLVDATA.escapeRequest, 0);

    // The expected corners fit cells 8 wide and 12 high, counted from 1 with both ends included.
    // Rows 2 to 3 give y from (2-1)*12 = 12 to 3*12-1 = 35, columns 4 to 10 give x from (4-1)*8 =
    // 24 to 10*8-1 = 79.
    TLV::CLEARBOX(2, 3, 4, 10);
    ASSERT_EQ(screen().fills.size(), 1u);
    const auto& f = screen().fills[0];
    EXPECT_EQ(f.x1, 24);
    EXPECT_EQ(f.y1, 12);
    EXPECT_EQ(f.x2, 79);
    EXPECT_EQ(f.y2, 35);
    EXPECT_EQ(f.colour, 7);
    TLV::CLS();
    EXPECT_EQ(screen().focusLog, (std::vector<int32_t>{6, 6}));
}

TEST_F(ConsoleTest, DateStamp) {
    std::tm t{};
    t.tm_year = 2021 - 1900;
    // Months count from 0 in std::tm, so 1 is February and appears as 02 in the stamp.
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    std::array<int32_t, 2> stamp{};
    TLV::DATUMI(t, 870, stamp);
    EXPECT_EQ(stamp[0], 20210203);
    // Reads as 14 05 09 87: hour, minute, second and hundredths, the 870 milliseconds divided by
    // 10.
    EXPECT_EQ(stamp[1], 14050987);
    int32_t year = 0, month = 0, day = 0;
    GIBDAT(year, month, day);
    TLV::DATUMI(stamp);
    // Up to 100 hundredths is the first second of a day, when GIBDAT, called just before, may
    // still have returned the previous date.
    if (stamp[1] > 100) {  // not at midnight
        EXPECT_EQ(stamp[0], year * 10000 + month * 100 + day);
    }
}

TEST_F(ConsoleTest, CommandLineArguments) {
    const char* none[] = {"talveron"};
    TLV::setCommandLine(1, none);
    std::string argument = "keep";
    int32_t status = 7;
    // With nothing after the program's name, neither the argument nor the status is written.
    TLV::GIBARG(argument, status);
    EXPECT_EQ(argument, "keep");
    EXPECT_EQ(status, 7);

    const char* two[] = {"talveron", "isokarte", "/data/map.tlv"};
    TLV::setCommandLine(3, two);
    // The string's length on entry is the field width: 8 letters are padded to 10.
    std::string wide(10, '#');
    TLV::GIBARG(wide, status);
    EXPECT_EQ(wide, "isokarte  ");
    EXPECT_EQ(status, 0);
    std::string narrow(3, '#');
    TLV::GIBARG(narrow, status);
    // An argument too long for its field is not cut; the field is blanked and the status becomes
    // 1.
    EXPECT_EQ(narrow, "   ");
    EXPECT_EQ(status, 1);

    std::vector<std::string> arguments(4, std::string(16, '#'));
    // Starts from the first argument again, whatever GIBARG has already taken. The count 3 limits
    // what is written: the third field is blanked for want of an argument, the fourth stays
    // untouched, and the status is still 0.
    TLV::GIBARGN(arguments, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(arguments[0], "isokarte        ");
    EXPECT_EQ(arguments[1], "/data/map.tlv   ");
    EXPECT_EQ(arguments[2], std::string(16, ' '));
    EXPECT_EQ(arguments[3], std::string(16, '#'));
    const char* one[] = {"talveron", "x"};
    TLV::setCommandLine(2, one);
    std::vector<std::string> three(3, std::string(4, '#'));
    TLV::GIBARGN(three, 3, status);
    EXPECT_EQ(three, (std::vector<std::string>{"x   ", "    ", "    "}));
}

TEST_F(ConsoleTest, MessageBoxTitlesAndTexts) {
    struct Case {
        std::vector<std::string> lines;
        int32_t kind;
        std::string title, text;
    };
    // Trailing blanks go, leading ones stay, and an empty line inside the text becomes one blank.
    // Titles end at 71 characters, texts at 1000: 600 + 1 line break + 399.
    const std::vector<Case> cases = {
        // A blank first line gives the program's name.
        {{"   ", "  10 Error: x   ", "", "end"}, 2, "Talveron", "  10 Error: x\n \nend"},
        // A title of its own, DOS letters and backslashes converted.
        {{"Datei utm.cfg \x84\\", "a\\b"}, 1, "Datei utm.cfg \xE4/", "a/b"},
        {{std::string(80, 't'), "x"}, 2, std::string(71, 't'), "x"},
        {{"", std::string(600, 'a'), std::string(600, 'b')}, 2, "Talveron",
         std::string(600, 'a') + "\n" + std::string(399, 'b')},
    };
    for (const auto& c : cases) {
        screen().boxes.clear();
        EXPECT_TRUE(TLV::GRWMESSG(c.lines, static_cast<int32_t>(c.lines.size()), c.kind));
        ASSERT_EQ(screen().boxes.size(), 1u);
        EXPECT_EQ(screen().boxes[0].title, c.title);
        EXPECT_EQ(screen().boxes[0].text, c.text);
        EXPECT_EQ(screen().boxes[0].kind, c.kind);
    }
    // Questions answer as the user does.
    const std::vector<std::string> question = {"", "Overwrite?"};
    // One answer serves one question, so the second call below finds none left.
    screen().answer(false);
    EXPECT_FALSE(TLV::GRWMESSG(question, 2, 3));
    EXPECT_FALSE(TLV::GRWMESSG(question, 2, 4));  // no answer given: the default No
}

TEST_F(ConsoleTest, AffirmBoxAndDialog) {
    EXPECT_TRUE(TLV::DAFFIRM("Error in the settings", 1));
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].title, "Talveron");
    EXPECT_EQ(screen().boxes[0].text, "Error in the settings");
    // Only the kind 2 calls open a dialog; the kind 1 call above gave a message box and returned
    // true. This single answer is used by the first dialog, so the second returns false.
    screen().answer(true);
    EXPECT_TRUE(TLV::DAFFIRM("table.dbf in use, continue?", 2));
    INSTALL.language = 2;
    EXPECT_FALSE(TLV::DAFFIRM("Tabelle belegt, weiter?", 2));
    ASSERT_EQ(screen().dialogs.size(), 2u);
    EXPECT_EQ(screen().dialogs[0].yes, "Yes");
    EXPECT_EQ(screen().dialogs[0].no, "No");
    EXPECT_EQ(screen().dialogs[1].yes, "Ja");
    EXPECT_EQ(screen().dialogs[1].no, "Nein");
}

TEST_F(ConsoleTest, HeadlessWindowWritesAndReadsTheConsole) {
    SCREEN::HeadlessBackend headless;
    SCREEN::install(&headless);
    EXPECT_TRUE(headless.messageBox("Talveron", "  10 Error: x\nsecond", 2));
    EXPECT_EQ(console_.take(), "\n Talveron\n   10 Error: x\n second\n");

    struct Answer {
        std::string input;
        bool yes;
    };
    // The reply is judged by the yes label passed in, so "ja" fails against "yes" while "j" passes
    // against "ja" below. The end of input counts as no.
    const Answer answers[] = {{"yes\n", true}, {"y\n", true}, {"ja\n", false}, {"n\n", false}, {"", false}};
    for (const auto& a : answers) {
        console_.feed(a.input);
        EXPECT_EQ(headless.yesNoDialog("Continue?", "yes", "no"), a.yes) << a.input;
    }
    console_.feed("j\n");
    EXPECT_TRUE(headless.yesNoDialog("Weiter?", "ja", "nein"));
    console_.clear();
    console_.feed("\n");
    EXPECT_FALSE(headless.messageBox("Talveron", "Delete?", 4));
    EXPECT_EQ(console_.output(), "\n Talveron\n Delete? (y/N) ?");

    // A text window is written as one line whenever its text changes.
    console_.clear();
    auto& w = SCREEN::openTextWindow(9, "user", "Fortschrittsanzeige");
    w.setSize(10, 2);
    w.write("abc");
    SCREEN::show(w);
    SCREEN::show(w);
    // Row 2, column 8 of a window 10 wide leaves room for three characters, so "12345" is cut to
    // "123". The unchanged second show before it wrote nothing, and the rows are joined with a
    // single blank, without the seven empty columns.
    w.moveTo(2, 8);
    w.write("12345");
    SCREEN::show(w);
    EXPECT_EQ(console_.output(), " Fortschrittsanzeige: abc\n Fortschrittsanzeige: abc 123\n");
}

}  // namespace
