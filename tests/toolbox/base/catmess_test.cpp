// Messages of the tool box as CATMESS shows them: message boxes (or lines
// on standard output with the window mode off) in both languages, every
// placeholder kind, the catalog's own faults and the status 1 of every
// message; the traceback box of CATERR and the end of the program when the
// stack overflows or a section is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/toolbox_fixture.h"

namespace {

// Sections of the tests' own, for the kinds and faults that the catalog's
// texts do not hold.
constexpr CatalogSectionText kTestSections[] = {
    {"TESTKIND", R"CAT(
  10 Information: [ e10.3  ] and [ f7.2] and [f6.1] [ i5]
  20 Error: A field [ i5 ] of the wrong width
  30 Error: A field [ x5] without a kind
  40 Error: An open [ i5 field
  50 Error: The text runs past the shown columns up to here ->          [i4]
  60 Information: The step to [     t14    ] of [  a8  ], row [ i5].
)CAT"},
};

class CatmessTest : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        installExtraSections(TLV::toolboxCatalog(), true, kTestSections);
    }
    void TearDown() override {
        installExtraSections(TLV::toolboxCatalog(), true, {});
        ToolboxFixture::TearDown();
    }
};

TEST_F(CatmessTest, MessagesAsTheBoxShowsThem) {
    struct Case {
        int32_t language;
        const char* section;
        int32_t number;
        CatValues values;
        std::vector<std::string> lines;  // the box's text lines
    };
    const std::string name64 = "/data/project/database/table.dbf";
    const std::vector<Case> cases = {
        {1, "REFOPN", 130, CatValues().i(153), {" Error: Deallocate error, istat = 153."}},
        {2, "REFOPN", 130, CatValues().i(153), {" Error: Deallocate fehlgeschlagen, istat = 153"}},
        // Lower case selects the same section.
        {1, "refopn", 130, CatValues().i(-5), {" Error: Deallocate error, istat = -5."}},
        // An integer, a text of ten columns (three words, the last two
        // characters of the third not shown) and one of 64 (16 words).
        {1,
         "dbopen",
         15,
         CatValues().i(42).a("ABCDEFGHIJKL", 12).a(name64, 64),
         {" Warning: Record 42, field ABCDEFGHIJ of the file",
          "  " + name64, "          is incorrectly coded."}},
        // Seven texts of eight columns on the second line: fourteen words.
        {1,
         "REFOPN",
         12,
         CatValues().a("a1", 8).a("a2", 8).a("a3", 8).a("a4", 8).a("a5", 8).a("a6", 8).a("a7", 8),
         {" Error: Read / write with incorrect field number - last refnr-calls:",
          "   a1 a2 a3 a4 a5 a6 a7"}},
        // The store's messages in German words in German.
        {2,
         "REFOPN",
         12,
         CatValues().a("a1", 8).a("a2", 8).a("a3", 8).a("a4", 8).a("a5", 8).a("a6", 8).a("a7", 8),
         {" Error: Lesen/Schreiben mit falscher Feldnummer, letzte refnr-calls:", "   a1 a2 a3 a4 a5 a6 a7"}},
        {1,
         "REFOPN",
         40,
         CatValues().a("a1", 8).a("a2", 8).a("a3", 8).a("a4", 8).a("a5", 8).a("a6", 8).a("a7", 8),
         {" Error: Read / write with incorrect length - last refnr-calls:", "  a1 a2 a3 a4 a5 a6 a7"}},
        {2,
         "REFOPN",
         40,
         CatValues().a("a1", 8).a("a2", 8).a("a3", 8).a("a4", 8).a("a5", 8).a("a6", 8).a("a7", 8),
         {" Error: Lesen/Schreiben mit inkorrekter L\xE4nge, letzte refnr-calls:", "  a1 a2 a3 a4 a5 a6 a7"}},
        {1, "REFOPN", 94, CatValues().a("h 1.0x", 64), {" Error: Decode error in line", "  h 1.0x"}},
        {2, "REFOPN", 94, CatValues().a("h 1.0x", 64), {" Error: Dekodierfehler in Zeile", "  h 1.0x"}},
        // Names are shown as they read, without the blanks that pad them
        // to their fields; the text after a name moves back to it.
        {1,
         "TLVTOOLS",
         670,
         CatValues().a("hrs", 8).a("hrspara.dbf", 12).a("hrspara0.dbf", 12).a("hrspa00.dbf", 12).a("data/", 64),
         {" Error: No parameter table of the model hrs was found, looked",
          "        for as hrspara.dbf, hrspara0.dbf or hrspa00.dbf in", "  data/"}},
        {2,
         "TLVTOOLS",
         670,
         CatValues().a("hrs", 8).a("hrspara.dbf", 12).a("hrspara0.dbf", 12).a("hrspa00.dbf", 12).a("data/", 64),
         {" Error: Keine Parametertabelle des Modells hrs gefunden, als",
          "        hrspara.dbf, hrspara0.dbf oder hrspa00.dbf gesucht in", "  data/"}},
        // Numbers are shown as they read, not at the places of their
        // fields: a record number, a value read as text from a table's
        // number field (right-justified there) and the range's bounds.
        {1, "TLVTOOLS", 660, CatValues().i(2).a("X", 10).a("    2.5E+308", 13).a("-1.00000E+09", 12).a("1.00000E+09", 12).a("exampest.dbf", 64),
         {" Error: Record 2: the field X holds 2.5E+308",
          "        (no number, or outside -1.00000E+09 to 1.00000E+09):", "  exampest.dbf"}},
        {2, "TLVTOOLS", 660, CatValues().i(123456789).a("FIUK", 10).a("abc", 13).a("-1.00000E+05", 12).a("1.00000E+05", 12).a("t.dbf", 64),
         {" Error: Datensatz 123456789: Feld FIUK enth\xE4lt abc",
          "        (keine Zahl oder au\xDF" "erhalb -1.00000E+05 bis 1.00000E+05):", "  t.dbf"}},
        // A count, a record and its key, each as it reads.
        {1, "TLVTOOLS", 790, CatValues().i(3).i(4).i(2).i(1).i(9).a("data/xs31par0.dbf", 64),
         {" Warning: 3 records outside the section were passed over;",
          "          first record 4: is 2, jz 1, mg 9:", "  data/xs31par0.dbf"}},
        {2, "TLVTOOLS", 790, CatValues().i(3).i(4).i(2).i(1).i(9).a("data/xs31par0.dbf", 64),
         {" Warning: 3 Datens\xE4tze au\xDF" "erhalb des Schnitts \xFC" "bergangen;",
          "          erster Datensatz 4: is 2 jz 1 mg 9:", "  data/xs31par0.dbf"}},
        // A number right behind a word keeps one blank, one behind a colon
        // none (a scale).
        {1, "GRAPHIK", 80, CatValues().i(12).a("plan.lab", 16), {" Error: The label-file is incorrect, line 12:", "        plan.lab"}},
        {2, "GRAPHIK", 80, CatValues().i(7).a("plan.lab", 16),
         {" Error: Die Labeldatei ist inkorrekt aufgebaut, Zeile 7:", "        plan.lab"}},
        {1, "GRAPHIK", 320, CatValues().i(25000), {" Error: The plot page cannot be drawn at the scale 1:25000."}},
        // The same two words in five columns in English, six in German.
        {1, "ORVANTIE", 210, CatValues().i(17).i(123456),
         {" Error: The grid points 17 and 123456 have the same coordinates."}},
        {2, "ORVANTIE", 210, CatValues().i(17).i(123456),
         {" Error: Die Gitterpunkte 17, 123456 haben die gleichen", "         Koordinaten"}},
        // One line in English, two in German; an integer too wide for its
        // field is a row of asterisks.
        // A number wider than its field is shown whole: the line grows.
        {1, "AREA", 30, CatValues().i(12000), {" Error: The required memory of 12000 MB is not available."}},
        {2, "AREA", 30, CatValues().i(800),
         {" Error: Die geforderte Hauptspeichergr\xF6\xDF" "e von 800 MB ist nicht", "        verf\xFC" "gbar"}},
        // Lines past column 72 lose their last columns.
        {1, "GEOISOL", 162, CatValues(),
         {" Error: The dimension of the files Topology und Divindst do not matc",
          "        Please check the saving time."}},
        {1, "TLVTOOLS", 230, CatValues().i(20000),
         {" Error: an element of the shp-file consists of more than 20000 point"}},
        // A question is shown like any other message.
        {1, "EDITOR", 60, CatValues(), {" Warning: End without save (y/N)?"}},
        // The real kinds: exponent form, fixed form with one more decimal
        // when the number leaves two blanks.
        {1, "TESTKIND", 10, CatValues().r(1234.0f).r(3.14159f).r(-2.5f).i(7),
         {" Information: 1.234E+03 and 3.142 and -2.50 7"}},
        {1, "TESTKIND", 50, CatValues(), {" Error: The text runs past the shown columns up to here ->"}},
        // A time (kind t) as the engine writes it, without its padding.
        {1, "TESTKIND", 60, CatValues().a("3844886400 s", 14).a("strip", 8).i(12),
         {" Information: The step to 3844886400 s of strip, row 12."}},
    };
    for (const auto& c : cases) {
        INSTALL.language = c.language;
        screen().boxes.clear();
        int32_t status = 0;
        CATMESS(c.section, c.number, c.values, status);
        EXPECT_EQ(status, 1) << c.section << " " << c.number;
        ASSERT_EQ(screen().boxes.size(), 1u) << c.section << " " << c.number;
        const auto& box = screen().boxes[0];
        EXPECT_EQ(box.title, "Talveron");
        // An error takes the error icon, a warning, an information or a
        // question the information icon.
        EXPECT_EQ(box.kind, c.lines[0].starts_with(" Error") ? 1 : 2) << c.section << " " << c.number;
        EXPECT_EQ(ScreenRecorder::lines(box), c.lines) << c.section << " " << c.number;
    }
    EXPECT_TRUE(traceback().empty());
}

// The solver routines the tool box shares with the engine (the contour
// map's gap filling, the multigrid module with its processes) write their
// messages of section SOLVER with the values below; each is shown whole in
// both languages, with no fault of the catalog and nothing on the traceback.
// Every number of the engine's section is one of the tool box's too.
TEST_F(CatmessTest, SolverMessagesOfTheSharedRoutinesAreShown) {
    struct Case {
        int32_t language;
        int32_t number;
        CatValues values;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {1, 50, CatValues(), {" Error: No convergence."}},
        {2, 50, CatValues(), {" Error: Keine Konvergenz"}},
        {1, 60, CatValues(), {" Error: Pivot ist too small."}},
        {2, 60, CatValues(), {" Error: Pivot ist zu klein"}},
        {1, 120, CatValues().i(2).a("fork failed", 40),
         {" Warning: The 2 helping processes of the multigrid solver were", "          not started: fork failed",
          "          The multigrid solves are made by this process alone."}},
        {2, 120, CatValues().i(15).a("fork failed", 40),
         {" Warning: Die 15 helfenden Prozesse des Mehrgitterl\xF6sers", "          starteten nicht: fork failed",
          "          Die Mehrgitterl\xF6sungen rechnet dieser Prozess allein."}},
        {1, 130, CatValues(),
         {" Information: The run was started by an MPI launcher, whose",
          "              processes share the multigrid solves:", "              \"-amgcl processes\" is not used."}},
        {2, 130, CatValues(),
         {" Information: Der Lauf wurde von einem MPI-Starter gestartet,",
          "              dessen Prozesse die Mehrgitterl\xF6sungen teilen:",
          "              \"-amgcl processes\" wird nicht verwendet."}},
        {1, 110, CatValues(),
         {" Warning: The solver SAMG (#p-samg) is not available: conjugate",
          "          gradients are used, and as under #amgcl the multigrid",
          "          AMGCL for the last solve of a step of over 700,000 cells."}},
        {2, 110, CatValues(),
         {" Warning: Der L\xF6ser SAMG (#p-samg) fehlt: konjugierte Gradienten,",
          "          und wie unter #amgcl das Mehrgitter AMGCL f\xFCr die letzte",
          "          L\xF6sung jedes Schritts \xFC" "ber 700.000 Zellen, werden genutzt."}},
        {1, 140, CatValues().i(1234567),
         {" Information: The flow equations (1234567 unknowns) are",
          "              solved by conjugate gradients, preconditioned by an",
          "              incomplete factorisation."}},
        {2, 150, CatValues().i(800000),
         {" Information: Die letzte L\xF6sung jedes Schritts (800000",
          "              Unbekannte) macht das algebraische Mehrgitter", "              (AMGCL, #amgcl)."}},
        {1, 100, CatValues().a("1/12/3", 12), {" Warning: No convergence - maximum change at 1/12/3."}},
        {1, 70, CatValues(), {" Information: The dataset pivot.err was written."}},
        {1, 80, CatValues(),
         {" Warning: Several bondary conditions are not correct", "          Finite Volume     Solution Equation system"}},
    };
    for (const auto& c : cases) {
        INSTALL.language = c.language;
        screen().boxes.clear();
        TLV::CATCLS();
        int32_t status = 0;
        CATMESS("SOLVER", c.number, c.values, status);
        EXPECT_EQ(status, 1) << c.language << " " << c.number;
        ASSERT_EQ(screen().boxes.size(), 1u) << c.language << " " << c.number;
        EXPECT_EQ(ScreenRecorder::lines(screen().boxes[0]), c.lines) << c.language << " " << c.number;
        EXPECT_TRUE(traceback().empty()) << c.language << " " << c.number;
    }
    for (const bool english : {true, false}) {
        bool found = false;
        for (const std::string& line : catalogLinesOf(engineCatalog(), english, "SOLVER", found)) {
            if (line.substr(0, 5).find_first_not_of(' ') == std::string::npos) continue;
            const int32_t number = std::stoi(line.substr(0, 4));
            INSTALL.language = english ? 1 : 2;
            screen().boxes.clear();
            int32_t status = 0;
            CATMESS("SOLVER", number, CatValues(), status);
            ASSERT_FALSE(screen().boxes.empty()) << number;
            for (const std::string& shown : ScreenRecorder::lines(screen().boxes[0]))
                EXPECT_NE(shown, "Error  4 in CATERR: Error number is incorrect") << english << " " << number;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(CatmessTest, FaultsOfTheCatalogAndOfItsUse) {
    struct Case {
        const char* section;
        int32_t number;
        CatValues values;
        std::vector<std::string> lines;  // the box, none when empty
        std::vector<std::string> traceback;
        std::string console;
    };
    const std::string error4 = "Error  4 in CATERR: Error number is incorrect";
    const std::string error5 = "Error  5 in CATERR: Incorrect values found";
    const std::string error6 = "Error  6 in CATERR: Incorrect format found";
    const std::vector<Case> cases = {
        // No such number, and a number of five digits: the fault alone.
        {"REFOPN", 131, CatValues(), {error4}, {}, ""},
        {"REFOPN", 12345, CatValues(), {error4}, {}, ""},
        {"REFOPN", 5, CatValues(), {error4}, {}, ""},
        // Too many value words: the message, then the fault.
        {"AREA", 20, CatValues().i(1).i(2), {" Error: Too many blocks were found.", error5}, {}, ""},
        // Too few: the lines before the field's line, then the fault.
        {"DBOPEN", 15, CatValues().i(1).a("x", 10),
         {" Warning: Record 1, field x of the file", error5}, {}, ""},
        {"DBOPEN", 15, CatValues(), {error5}, {}, ""},
        // A "[" without its "]".
        {"TESTKIND", 40, CatValues().i(1), {error6}, {}, ""},
        // A malformed field shows no box.
        {"TESTKIND", 20, CatValues().i(1), {}, {"catdec", "catmes"}, " " + error6 + "\n"},
        {"TESTKIND", 30, CatValues().i(1), {}, {"catdec", "catmes"}, ""},
    };
    INSTALL.language = 1;
    for (const auto& c : cases) {
        screen().boxes.clear();
        console_.clear();
        TLV::CATCLS();
        int32_t status = 0;
        CATMESS(c.section, c.number, c.values, status);
        EXPECT_EQ(status, 1) << c.section << " " << c.number;
        if (c.lines.empty()) {
            EXPECT_TRUE(screen().boxes.empty()) << c.section << " " << c.number;
        } else {
            ASSERT_EQ(screen().boxes.size(), 1u) << c.section << " " << c.number;
            EXPECT_EQ(ScreenRecorder::lines(screen().boxes[0]), c.lines) << c.section << " " << c.number;
        }
        EXPECT_EQ(traceback(), c.traceback) << c.section << " " << c.number;
        EXPECT_EQ(console_.output(), c.console) << c.section << " " << c.number;
    }
}

TEST_F(CatmessTest, WithoutTheWindowTheLinesGoToStandardOutput) {
    TLVDATA.windowMode = false;
    int32_t status = 0;
    CATMESS("DBOPEN", 5, CatValues().a("/a/b.dbf", 64), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(screen().boxes.empty());
    EXPECT_EQ(console_.output(), " \n  Error: The dBase-file is not found:\n   /a/b.dbf\n");
}

TEST_F(CatmessTest, DecoderReportsOnlyWidthAndCharacterFaults) {
    struct Case {
        const char* field;
        int32_t kind, decimals;  // kind 0: a fault
        bool consoleLine;
    };
    const Case cases[] = {
        {"[i4]", 1, 0, false},   {"[ e10.3  ]", 2, 3, false}, {"[ f7.2]", 3, 2, false}, {"[  a8  ]", 4, 0, false},
        {"[ r8   ]", 5, 0, false}, {"[  t10   ]", 6, 0, false}, {"[]", 0, 0, false},
        {"[ i5 ]", 0, 0, true},    {"[ i6x ]", 0, 0, true},
        {"[f6.x]", 0, 0, true},
    };
    for (const auto& c : cases) {
        console_.clear();
        TLV::CATCLS();
        int32_t kind = -1, decimals = -1, status = -1;
        TLV::CATDEC(c.field, kind, static_cast<int32_t>(std::strlen(c.field)), decimals, status);
        if (c.kind != 0) {
            EXPECT_EQ(status, 0) << c.field;
            EXPECT_EQ(kind, c.kind) << c.field;
            EXPECT_EQ(decimals, c.decimals) << c.field;
            EXPECT_TRUE(traceback().empty()) << c.field;
        } else {
            EXPECT_EQ(status, 1) << c.field;
            EXPECT_EQ(traceback(), std::vector<std::string>{"catdec"}) << c.field;
        }
        EXPECT_EQ(!console_.output().empty(), c.consoleLine) << c.field;
    }
}

TEST_F(CatmessTest, TracebackBoxWhenTheProgramNameArrives) {
    CATERR("dbopen");
    CATERR("isoloops");
    EXPECT_TRUE(screen().boxes.empty());
    CATERR("talveron");
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].title, "Traceback");
    EXPECT_EQ(screen().boxes[0].kind, 2);
    EXPECT_EQ(screen().boxes[0].text, "DBOPEN ISOLOOPS TALVERON");
    // The stack is not cleared by the box; CATCLS and CATINI do.
    EXPECT_EQ(traceback().size(), 3u);
    TLV::CATCLS();
    CATINI("talveron", false);
    EXPECT_TRUE(traceback().empty());

    // Names longer than eight characters are cut; ten a line, a line of ten
    // full names cut to 72 columns.
    screen().boxes.clear();
    for (int k = 0; k < 24; ++k) CATERR("routine" + std::to_string(k % 10) + "xyz");
    CATERR("talveron");
    ASSERT_EQ(screen().boxes.size(), 1u);
    const auto lines = ScreenRecorder::lines(screen().boxes[0]);
    ASSERT_EQ(lines.size(), 3u);
    // Cut to 72 columns, the trailing blank removed by the box.
    const std::string ten = "ROUTINE0 ROUTINE1 ROUTINE2 ROUTINE3 ROUTINE4 ROUTINE5 ROUTINE6 ROUTINE7";
    EXPECT_EQ(lines[0], ten);
    EXPECT_EQ(lines[1], ten);
    EXPECT_EQ(lines[2], "ROUTINE0 ROUTINE1 ROUTINE2 ROUTINE3 TALVERON");
}

TEST_F(CatmessTest, FiftyFirstNameListsTheStackAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            consoleToStandardError();
            for (int k = 0; k < 51; ++k) CATERR("r" + std::to_string(k));
        },
        endedWithFailure,
        "\n Error 1 in CATERR: too many calls found\n Traceback:\n R0 R1 R2 R3 R4 R5 R6 R7 R8 R9\n R10 R11 "
        "R12 R13 R14 R15 R16 R17 R18 R19\n R20 .*\n R40 R41 R42 R43 R44 R45 R46 R47 R48 R49\n$");
}

TEST_F(CatmessTest, MissingSectionEndsTheProgramAfterItsBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            consoleToStandardError();
            int32_t status = 0;
            CATMESS("NOSECT", 10, CatValues(), status);
        },
        endedWithFailure, "\n Talveron\n Error in TALVERON-Error-Management\\. Please contact the veldra authors\\.\n$");
    INSTALL.language = 2;
    EXPECT_EXIT(
        {
            consoleToStandardError();
            int32_t status = 0;
            CATMESS("AREAX", 10, CatValues(), status);
        },
        endedWithFailure, "Schwerer Fehler im TALVERON-Fehler-Management\\. Wenden Sie sich bitte an das UVTZ!");
}

}  // namespace
