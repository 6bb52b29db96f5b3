// The message catalog machinery: placeholders, repeats, the catalog's own
// failures, the traceback and the protocol file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/routine.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace fs = std::filesystem;

namespace {

constexpr CatalogSectionText kTestSections[] = {
    {"TESTCAT", R"CAT(
  10 Error: Integer [ i5] and real [f6.2] done.
  20 Warning: Exp [  e12.5   ] text [  a8  ] end
  30 Information: Point [   r12    ] here
  40 Information: Tight [i4]
  50 Error: Bad format [x5]
  55 Error: Bad width [i3]
  60 Error: Unclosed [i4 here
  70 Information: two lines [i4]
            second [i4]
  75 Information: At [ f8.2 ] [ f8.2 ] [ f8.2 ] [ f8.2 ] of particle [i4], end.
  80 Information: bracket line
    [i4] not a continuation
 100 Information: plain
)CAT"},
    {"SOVIER", R"CAT(
 100 Information: sovier hundred
 200 Warning: sovier two hundred
)CAT"},
    {"OUTPUT", R"CAT(
  10 Information: output ten
)CAT"},
    {"INPUT", R"CAT(
  10 Warning: input ten
)CAT"},
};

constexpr CatalogSectionText kFilnamSection[] = {{"FILNAM", R"CAT(
   1 Error: Dataset filname was not found.
)CAT"}};

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

class CatmessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        resetInstallSettings();
        UNITS::reset();
        RUN.magnifierMode = MagnifierMode::Narrow;
        installExtraSections(true, kTestSections);
        installExtraSections(false, kTestSections);
        CATINI("veldra", false);
    }
    void TearDown() override {
        ERRORLOGMOD::reset();
        UNITS::reset();
        installExtraSections(true, {});
        installExtraSections(false, {});
    }
    // Shows a message and returns its status.
    int32_t show(std::string_view section, int32_t number, const CatValues& v) {
        int32_t status = -1;
        CATMESS(section, number, v, status);
        return status;
    }
    int32_t show(std::string_view section, int32_t number, const CatValues& v, int32_t count) {
        int32_t status = -1;
        CATMESS(section, number, v.words(), count, status);
        return status;
    }
    std::string console() { return console_.take(); }
    std::string tracebackEntry(int k) const { return ERRORLOGMOD::state().traceback[k]; }

    // Stands for a terminal, which gets the colour sequences.
    ConsoleCapture console_{"", true};
};

TEST_F(CatmessTest, NumericAndTextPlaceholdersAreFilled) {
    struct Case {
        int32_t number;
        CatValues values;
        const char* expected;
        int32_t status;
    };
    const Case cases[] = {
        // [f6.2] with 1.5: the first result "  1.50" has a blank second
        // character, so the value is written again with three decimals.
        {10, CatValues().i(42).r(1.5f), "Integer    42 and real  1.500 done.", 4},
        {20, CatValues().r(12345.678f).a("wells", 8), "Exp  1.23457E+04 text wells    end", 0},
        // A path too long for its field shows its end, here its last 8 of
        // 12 bytes but that byte 4 is the second of "\xC3\xA4": 7 bytes.
        {20, CatValues().r(12345.678f).a("/ab\xC3\xA4" "1234567", 8), "Exp  1.23457E+04 text 1234567  end", 0},
        {40, CatValues().i(12345), "Tight 12345", 0},  // a value wider than its field: whole
        {40, CatValues().i(-7), "Tight   -7", 0},
        // A real that does not fit at its decimals takes fewer; one that
        // does not fit without them is written whole, the line grows and
        // the rest of it follows on.
        {10, CatValues().i(1234567).r(2400.0f), "Integer 1234567 and real 2400.0 done.", 4},
        {10, CatValues().i(1).r(-1.0e6f), "Integer     1 and real -1000000 done.", 4},
        {75, CatValues().r(1.0e38f).r(-1.0e6f).r(-3.0e7f).r(12.5f).i(100000),
         "At    1E+38 -1000000 -30000000   12.500 of particle 100000, end.", 0},
        {75, CatValues().r(1.5f).r(2.0f).r(-3.0f).r(12.5f).i(7),
         "At    1.500    2.000   -3.000   12.500 of particle    7, end.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show("TESTCAT", c.number, c.values), c.status) << c.number;
        const std::string shownText = console();
        EXPECT_NE(shownText.find(c.expected), std::string::npos) << c.expected << shownText;
    }
}

TEST_F(CatmessTest, HeaderLineAndLeadIn) {
    show("testcat", 100, CatValues());
    EXPECT_EQ(console(), "\n Message  100 in TESTCAT :\n Information: plain\n");
    // "input" in lower case has no empty line before its header; "INPUT" has.
    show("input", 10, CatValues());
    EXPECT_EQ(console().rfind(" Message   10 in INPUT   :", 0), 0u);
    show("INPUT", 10, CatValues());
    EXPECT_EQ(console().rfind("\n Message   10 in INPUT   :", 0), 0u);
}

TEST_F(CatmessTest, ErrorsAndWarningsAreColouredByKind) {
    show("TESTCAT", 10, CatValues().i(1).r(1.0f));
    EXPECT_NE(console().find("\x1B[39m Error: Integer"), std::string::npos);  // colours off: "default"
    ERRORLOGMOD::state().colour = true;
    show("TESTCAT", 10, CatValues().i(1).r(1.0f));
    EXPECT_NE(console().find("\x1B[91m Error: Integer"), std::string::npos);
    show("TESTCAT", 20, CatValues().r(1.0f).a("x", 8));
    EXPECT_NE(console().find("\x1B[94m Warning: Exp"), std::string::npos);
    show("TESTCAT", 100, CatValues());
    EXPECT_EQ(console().find('\x1B'), std::string::npos);  // informations are never coloured
}

TEST_F(CatmessTest, ColourSequencesReachOnlyATerminal) {
    ERRORLOGMOD::state().colour = true;
    CONSOLE::setTerminalOutput(0);  // output into a pipe or a file
    show("TESTCAT", 10, CatValues().i(1).r(1.0f));
    show("TESTCAT", 20, CatValues().r(1.0f).a("x", 8));
    const std::string plain = console();
    EXPECT_EQ(plain.find('\x1B'), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n Error: Integer     1"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n Warning: Exp"), std::string::npos) << plain;
}

TEST_F(CatmessTest, MagnifierCodeOfPointNames) {
    // Fourth character code 42: magnifier 10.
    const std::string name = "ABC*DEFGHIJK";
    show("TESTCAT", 30, CatValues().a(name, 12));
    EXPECT_NE(console().find("Point ABCaDEFGHIJK here"), std::string::npos);
    RUN.magnifierMode = MagnifierMode::Wide;
    show("TESTCAT", 30, CatValues().a(name, 12));
    EXPECT_NE(console().find("Point ABC10DEFGHIJ here"), std::string::npos);
    // Magnifier 7 in wide mode: the blank of " 7" is removed.
    show("TESTCAT", 30, CatValues().a("ABC'DEFGHIJK", 12));
    EXPECT_NE(console().find("Point ABC7DEFGHIJK here"), std::string::npos);
    // Magnifier 0 (a blank) stays as it is in wide mode.
    show("TESTCAT", 30, CatValues().a("ABC DEFGHIJK", 12));
    EXPECT_NE(console().find("Point ABC DEFGHIJK here"), std::string::npos);
}

TEST_F(CatmessTest, APathTooLongForItsFieldShowsItsEnd) {
    // Under a deep folder the name of the file is what stays: a path longer
    // than its field keeps its last characters, other texts their first.
    const std::string path = "/home/hydro/projects/lusatia/2026/regional_model/" + std::string(20, 'x') + "/exampar0.dbf";
    ASSERT_GT(path.size(), 8u);
    show("TESTCAT", 20, CatValues().r(1.0f).a(path, 8));
    EXPECT_NE(console().find("text par0.dbf end"), std::string::npos) << console();
    show("TESTCAT", 20, CatValues().r(1.0f).a("Observation well 12", 8));
    EXPECT_NE(console().find("text Observat end"), std::string::npos) << console();
    // A path that fits, padded with blanks, is shown whole.
    show("TESTCAT", 20, CatValues().r(1.0f).a("a/b.dbf         ", 8));
    EXPECT_NE(console().find("text a/b.dbf  end"), std::string::npos) << console();
}

TEST_F(CatmessTest, ContinuationLinesAndTheirEnd) {
    show("TESTCAT", 70, CatValues().i(1).i(2));
    const std::string out = console();
    EXPECT_NE(out.find(" Information: two lines    1\n        second    2\n"), std::string::npos);
    // A "[" in column 5 makes a line that is no continuation line.
    EXPECT_EQ(show("TESTCAT", 80, CatValues()), 0);
    EXPECT_EQ(console().find("not a continuation"), std::string::npos);
}

TEST_F(CatmessTest, CatalogFailures) {
    struct Case {
        int32_t number;
        CatValues values;
        int32_t count;
        const char* text;
        const char* firstTrace;
        bool messageShown;  // the lines before the failure were shown
    };
    const Case cases[] = {
        {99, CatValues(), 0, "Error  4 in CATERR: Error number is incorrect", "CATMESS ", false},
        {10000, CatValues(), 0, "Error  4 in CATERR: Error number is incorrect", "CATMESS ", false},
        {10, CatValues().i(1), 1, "Error  5 in CATERR: Incorrect values found", "CATMESS ", false},
        {10, CatValues().i(1).r(1.0f).i(3), 3, "Error  5 in CATERR: Incorrect values found", "CATMESS ",
         true},
        {50, CatValues().i(1), 1, "Error  6 in CATERR: Incorrect format found", "CATDEC  ", false},
        {55, CatValues().i(1), 1, "Error  6 in CATERR: Incorrect format found", "CATDEC  ", false},
        {60, CatValues().i(1), 1, "Error  6 in CATERR: Incorrect format found", "CATMESS ", false},
    };
    for (const auto& c : cases) {
        ERRORLOGMOD::reset();
        CATINI("veldra", false);
        EXPECT_EQ(show("TESTCAT", c.number, c.values, c.count), 4) << c.number;
        const std::string out = console();
        EXPECT_NE(out.find(c.text), std::string::npos) << c.number << out;
        EXPECT_EQ(tracebackEntry(0), c.firstTrace) << c.number;
        EXPECT_EQ(out.find("done.") != std::string::npos, c.messageShown) << c.number;
    }
    // The header shows a number wider than (i4) whole; no message of the
    // catalog has it (message 1000 is no match for 10000).
    show("TESTCAT", 10000, CatValues());
    const std::string out = console();
    EXPECT_NE(out.find("Message 10000 in TESTCAT :"), std::string::npos);
    EXPECT_NE(out.find("Error  4 in CATERR"), std::string::npos) << out;
}

TEST_F(CatmessTest, CountBeyondTheValuesPassedIsNoOverread) {
    // The caller claims three words but passes two: the catalog stops at the
    // words it has and reports the mismatch.
    const int32_t words[2] = {5, realWord(2.0f)};
    int32_t status = 0;
    CATMESS("TESTCAT", 70, std::span<const int32_t>(words, 2), 3, status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(console().find("Error  5 in CATERR"), std::string::npos);
}

TEST(CatalogProvider, UnknownSectionEndsTheProgram) {
    EXPECT_EXIT(
        {
            ConsoleCapture console("\n");
            CatalogLines lines;
            int32_t count = 0;
            CATERTXTE("SOVTZT", lines, count);
        },
        ::testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------------------
// Repeats

class CatmessRepeatTest : public CatmessTest {
  protected:
    void SetUp() override {
        CatmessTest::SetUp();
        std::ofstream("filname") << "catpro    run.mes\n";
        CATINI("veldra", true);
        console();
    }
    void TearDown() override {
        ERRORLOGMOD::CATCLS();
        CatmessTest::TearDown();
    }
    std::string protocol() { return fileContent(folder_.path() / "run.mes"); }

    TestFolder folder_{"catmess"};
};

TEST_F(CatmessRepeatTest, FifthIdenticalMessageIsHeldBackFromTheConsole) {
    for (int k = 1; k <= 4; ++k) {
        show("TESTCAT", 100, CatValues());
        EXPECT_FALSE(ERRORLOGMOD::state().repeat);
    }
    EXPECT_EQ(countOf(console(), "Message  100"), 4u);
    show("TESTCAT", 100, CatValues());
    EXPECT_TRUE(ERRORLOGMOD::state().repeat);
    EXPECT_EQ(console(), "\n Comments of the same type can be found in the protocol run.mes.\n");
    show("TESTCAT", 100, CatValues());
    EXPECT_EQ(console(), "");  // the notice is shown once per run of repeats
    EXPECT_EQ(countOf(protocol(), "Message  100 in TESTCAT :"), 6u);
    // Another number ends the run of repeats.
    show("TESTCAT", 70, CatValues().i(1).i(2));
    EXPECT_FALSE(ERRORLOGMOD::state().repeat);
}

// A protocol of another name than *.mes (the projects' protokol.txt) is
// named by the notice, where the repeats are, in both languages.
TEST_F(CatmessRepeatTest, TheNoticeNamesAProtocolOfAnotherName) {
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ERRORLOGMOD::CATCLS();
        INSTALL.language = language;
        std::ofstream("filname") << "catpro    protokol.txt\n";
        CATINI("veldra", true);
        console();
        for (int k = 1; k <= 4; ++k) show("TESTCAT", 100, CatValues());
        console();
        show("TESTCAT", 100, CatValues());
        EXPECT_EQ(console(), language == 1
                                 ? "\n Comments of the same type can be found in the protocol protokol.txt.\n"
                                 : "\n Weitere gleichartige Ausschriften befinden sich im Protokoll protokol.txt.\n");
        EXPECT_EQ(countOf(fileContent(folder_.path() / "protokol.txt"), "Message  100 in TESTCAT :"), 5u);
        show("TESTCAT", 70, CatValues().i(1).i(2));
    }
    INSTALL.language = 1;
}

// A run without a protocol (its name "dummy") keeps the repeats nowhere: the
// notice names no file, in both languages.
TEST_F(CatmessRepeatTest, WithoutAProtocolTheNoticeNamesNoFile) {
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        ERRORLOGMOD::CATCLS();
        INSTALL.language = language;
        std::ofstream("filname") << "catpro    dummy\n";
        CATINI("veldra", true);
        ASSERT_EQ(ERRORLOGMOD::state().protocolUnit, 0);
        console();
        for (int k = 1; k <= 4; ++k) show("TESTCAT", 100, CatValues());
        console();
        show("TESTCAT", 100, CatValues());
        EXPECT_EQ(console(), language == 1 ? "\n Further comments of the same type are not shown: the run writes no "
                                             "protocol.\n"
                                           : "\n Weitere gleichartige Ausschriften werden nicht gezeigt: der Lauf "
                                             "schreibt kein Protokoll.\n");
        EXPECT_FALSE(std::filesystem::exists(folder_.path() / "dummy"));
        show("TESTCAT", 70, CatValues().i(1).i(2));
    }
    INSTALL.language = 1;
}

TEST_F(CatmessRepeatTest, HeldBackErrorStillReturnsItsStatus) {
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(show("TESTCAT", 10, CatValues().i(k).r(1.0f)), 4);
    EXPECT_TRUE(ERRORLOGMOD::state().repeat);
}

TEST_F(CatmessRepeatTest, OutputMessagesAreNeverHeldBack) {
    for (const char* section : {"OUTPUT", "output"}) {
        for (int k = 1; k <= 5; ++k) show(section, 10, CatValues());
        EXPECT_EQ(countOf(console(), "output ten"), 5u) << section;
    }
}

TEST_F(CatmessRepeatTest, SovierRepeatsOnlyForMessage200AndLeaveNoTrace) {
    for (int k = 1; k <= 5; ++k) show("SOVIER", 100, CatValues());
    EXPECT_EQ(countOf(console(), "sovier hundred"), 5u);
    for (int k = 1; k <= 5; ++k) show("SOVIER", 200, CatValues());
    EXPECT_EQ(countOf(console(), "sovier two hundred"), 4u);
    EXPECT_TRUE(ERRORLOGMOD::state().protocolHoldBack);
    EXPECT_EQ(countOf(protocol(), "sovier two hundred"), 4u);
}

// ---------------------------------------------------------------------------
// Traceback

TEST_F(CatmessTest, TracebackCollectsNamesAndPrintsOnTheProgramName) {
    CATERR("dbopen");
    CATERR("subinp");
    EXPECT_EQ(tracebackEntry(0), "DBOPEN  ");
    EXPECT_EQ(tracebackEntry(1), "SUBINP  ");
    EXPECT_EQ(console(), "");
    CATERR("veldrarun");  // cut to 8 characters
    EXPECT_EQ(tracebackEntry(2), "VELDRARU");
    CATERR("veldra");
    EXPECT_EQ(console(), "\n Traceback:\n DBOPEN SUBINP VELDRARU VELDRA\n");
    // The program name handed over again lists all names, the first VELDRA too.
    CATERR("veldra");
    EXPECT_EQ(console(), "\n Traceback:\n DBOPEN SUBINP VELDRARU VELDRA VELDRA\n");
}

TEST_F(CatmessTest, TracebackLinesOfTenNames) {
    for (int k = 0; k < 11; ++k) CATERR("abcdefgh");
    CATERR("veldra");
    const std::string out = console();
    // Ten names of eight characters do not fit into 80 columns: the tenth is cut.
    std::string first;
    for (int k = 0; k < 9; ++k) first += (k ? " " : "") + std::string("ABCDEFGH");
    EXPECT_NE(out.find("\n " + first + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n ABCDEFGH VELDRA\n"), std::string::npos) << out;
}

TEST(CatmessTraceback, FiftyFirstNameEndsTheProgram) {
    // The report lists the fifty stored names in five lines of ten; the name
    // that did not fit is not shown.
    std::string report = "\n Error 1 in CATERR: too many calls found\n Traceback:\n";
    for (int line = 0; line < 5; ++line) {
        report += " ";
        for (int k = 0; k < 10; ++k) report += (k ? " N" : "N") + std::to_string(line * 10 + k);
        report += "\n";
    }
    EXPECT_EXIT(
        {
            ERRORLOGMOD::reset();
            CATINI("veldra", false);
            CONSOLE::redirect(nullptr, &std::cerr);
            for (int k = 0; k < 51; ++k) CATERR("n" + std::to_string(k));
        },
        ::testing::ExitedWithCode(1), "^" + report + "$");
}

// ---------------------------------------------------------------------------
// Protocol file

class ProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        resetInstallSettings();
        UNITS::reset();
    }
    void TearDown() override {
        ERRORLOGMOD::reset();
        UNITS::reset();
    }
    void table(const std::string& catpro) { std::ofstream("filname") << "catpro  " << catpro << "\n"; }

    TestFolder folder_{"catmess"};
    ConsoleCapture console_;
};

TEST_F(ProtocolTest, NewProtocolStartsWithTheBanner) {
    table("model.mes");
    INSTALL.language = 2;
    CATINI("veldra", true);
    CATLIN("a line   ");
    ERRORLOGMOD::CATCLS();
    const std::string text = fileContent("model.mes");
    std::istringstream lines(text);
    std::string l1, l2, l3, l4, l5, l6, l7, l8;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    std::getline(lines, l4);
    std::getline(lines, l5);
    std::getline(lines, l6);
    std::getline(lines, l7);
    std::getline(lines, l8);
    EXPECT_EQ(l1, "    +" + std::string(61, '-') + "+");
    EXPECT_EQ(l6, l1);
    EXPECT_EQ(l7, "");
    EXPECT_EQ(l8, "a line");
    EXPECT_NE(l2.find("Veldra Version 2023/64Bit, Release"), std::string::npos);
    EXPECT_EQ(l2.substr(4, 1), "|");
    EXPECT_EQ(l2.size(), 67u);
    int32_t y = 0, m = 0, d = 0;
    GIBDAT(y, m, d);
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", d, m, y);
    EXPECT_NE(l5.find(std::string("Protokoll vom ") + date), std::string::npos) << l5;
    EXPECT_EQ(l5.find("Protokoll vom"), 22u);  // centred: 60 - 24 = 36, 36 div 2 = 18 after column 4
    EXPECT_EQ(l3.front(), ' ');
    EXPECT_EQ(l3.substr(4, 1), "|");
    EXPECT_EQ(l3.size(), 67u);
}

TEST_F(ProtocolTest, EnglishDateLine) {
    table("model.mes");
    CATINI("veldra", true);
    ERRORLOGMOD::CATCLS();
    int32_t y = 0, m = 0, d = 0;
    GIBDAT(y, m, d);
    char date[16];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", y, m, d);
    EXPECT_NE(fileContent("model.mes").find(std::string("Protocol from ") + date), std::string::npos);
}

TEST_F(ProtocolTest, PreviousProtocolBecomesTheBackupWithoutAQuestion) {
    table("model.mes");
    std::ofstream("model.mes") << "old run\n";
    CATINI("veldra", true);
    ERRORLOGMOD::CATCLS();
    EXPECT_EQ(fileContent("model.mem"), "old run\n");
    EXPECT_EQ(console_.output(), "");
    EXPECT_EQ(fileContent("model.mes").find("old run"), std::string::npos);
}

TEST_F(ProtocolTest, ExistingBackupIsReplacedWithoutAQuestion) {
    // Third and later runs in a row: the backup of the run before last goes,
    // whatever stands on the input, and nothing is asked.
    for (const char* typed : {"", "n\n", "y\n"}) {
        ERRORLOGMOD::reset();
        UNITS::reset();
        table("model.mes");
        std::ofstream("model.mes") << "old run\n";
        std::ofstream("model.mem") << "older run\n";
        console_.feed(typed);
        console_.clear();
        CATINI("veldra", true);
        ERRORLOGMOD::CATCLS();
        EXPECT_EQ(fileContent("model.mem"), "old run\n") << typed;
        EXPECT_EQ(console_.output(), "") << typed;
        EXPECT_EQ(fileContent("model.mes").find("old run"), std::string::npos);
        EXPECT_NE(fileContent("model.mes").find("Protocol from"), std::string::npos);
    }
}

TEST_F(ProtocolTest, DummyProtocolOrNoProtocolTouchesNoFile) {
    table("/some/where/DuMmY.mes");
    CATINI("veldra", true);
    EXPECT_EQ(ERRORLOGMOD::state().protocolUnit, 0);
    CATLIN("nothing");
    ERRORLOGMOD::OUTMESS("to the console");
    EXPECT_EQ(console_.output(), " to the console\n");

    CATERR("x");
    CATINI("veldra", false);
    EXPECT_EQ(ERRORLOGMOD::state().programName, "VELDRA  ");
    EXPECT_EQ(ERRORLOGMOD::state().traceback[0], "        ");
    EXPECT_EQ(ERRORLOGMOD::state().protocolUnit, 0);
}

TEST_F(ProtocolTest, ProtocolReceivesMessagesWithoutTrailingBlanks) {
    installExtraSections(true, kTestSections);
    table("model.mes");
    CATINI("veldra", true);
    int32_t status = 0;
    CATMESS("TESTCAT", 100, CatValues(), status);
    CATERR("veldra");
    ERRORLOGMOD::CATCLS();
    installExtraSections(true, {});
    const std::string text = fileContent("model.mes");
    EXPECT_NE(text.find("\n\nMessage  100 in TESTCAT :\n Information: plain\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTraceback:\nVELDRA\n"), std::string::npos) << text;
}

TEST_F(ProtocolTest, ProtocolWithoutANameEndsTheProgram) {
    // The file-name table holds no line for the protocol: the blank name
    // cannot be opened.
    std::ofstream("filname") << "geodbs  /tmp\n";
    EXPECT_EXIT(CATINI("veldra", true), ::testing::ExitedWithCode(8), "");
}

TEST_F(ProtocolTest, MissingFileNameTableEndsTheProgram) {
    EXPECT_EXIT(
        {
            // The file-name lookup reports its own failure first.
            installExtraSections(true, kFilnamSection);
            CATINI("veldra", true);
        },
        ::testing::ExitedWithCode(8), "");
}

// A path shortened for a message: whole up to the field's width, else its
// last bytes, never begun inside a UTF-8 character. By hand: "\xC3\xA4" (ä)
// is two bytes, "\xE2\x82\xAC" (€) three.
TEST(ShortenedPath, TheEndOfALongPathBegunAtAWholeCharacter) {
    const std::string tail63(63, 'x'), tail62(62, 'x');
    const std::string end64 = "/" + std::string(54, 'd') + "/file.txt";  // 1 + 54 + 9 = 64 bytes
    struct Case {
        const char* what;
        std::string path;
        size_t width;
        std::string shown;
    };
    const Case cases[] = {
        {"shorter", "/a/b.txt", 64, "/a/b.txt"},
        {"shorter, trailing blanks dropped", "/a/b.txt   ", 64, "/a/b.txt"},
        {"as long as the field", end64, 64, end64},
        {"longer: the last 64 bytes", "/home/user" + end64, 64, end64},
        {"longer, blanks after it", "/home/user" + end64 + "    ", 64, end64},
        // 1 + 2 + 63 = 66 bytes: byte 2 is the second of \xC3\xA4, so the
        // end begins one later with 63 bytes.
        {"cut inside a two-byte character", "/\xC3\xA4" + tail63, 64, tail63},
        // 1 + 1 + 2 + 62 = 66 bytes: byte 2 begins \xC3\xA4, kept whole.
        {"cut before a two-byte character", "/x\xC3\xA4" + tail62, 64, "\xC3\xA4" + tail62},
        // 1 + 3 + 62 = 66 bytes: bytes 2 and 3 lie inside \xE2\x82\xAC.
        {"cut inside a three-byte character", "/\xE2\x82\xAC" + tail62, 64, tail62},
        {"another width", "/abc/defgh.txt", 8, "efgh.txt"},
        {"another width inside a character", "/ab/c\xC3\xA4.txt", 5, ".txt"},
        {"empty", "", 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = shortenedPath(c.path, c.width);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), c.width);
    }
}

}  // namespace
