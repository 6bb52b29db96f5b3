// Catalog messages shown end to end through CATMESS in both languages: the
// values filled into the texts, the kind of message and the status it leaves.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"

namespace {

// Fixture for messages printed through CATMESS. A test fills a CatValues in the order the text
// uses it, shows the same message under language 1 (English) and 2 (German), and searches the
// captured text. Language and error log are global state, so they are reset on both sides of each
// test.
class CatalogShown : public ::testing::Test {
  protected:
    // Runs before each test body, so a language or logged error left by earlier code in the same
    // process cannot change the outcome.
    void SetUp() override {
        ERRORLOGMOD::reset();
        resetInstallSettings();
    }
    // show() leaves INSTALL.language at the last language used; resetting here keeps German from
    // carrying over into tests that don't use this fixture.
    void TearDown() override {
        resetInstallSettings();
        ERRORLOGMOD::reset();
    }
    // Shows one message and returns only its own output, because the console is cleared first. The
    // status comes back through the reference, and the values are taken as const, so one set can
    // serve both languages.
    std::string show(int32_t lang, std::string_view section, int32_t number, const CatValues& values,
                     int32_t& status) {
        INSTALL.language = lang;
        console_.clear();
        CATMESS(section, number, values, status);
        return console_.output();
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // capture.
    ConsoleCapture console_{"", true};  // a terminal, with colour sequences
};

// The message names the two cells, their grids and the magnifier table, and
// says the rule.
TEST_F(CatalogShown, DivisionMessageIsAnErrorOnlyInEnglish) {
    CatValues values;
    // Order matters: column, row and layer of the first cell, the same for the second, then three
    // texts with their field widths. "wrunlupe.dbf" fills its 12 characters exactly, so the
    // closing bracket follows it without a blank.
    values.i(1).i(2).i(3).i(1).i(2).i(4).a("magnifier 1 (west)", 24).a("magnifier 2 (east)", 24).a("wrunlupe.dbf", 12);
    // CATMESS is expected to leave 0 or 4 here, so starting at -1 proves that the call wrote the
    // status.
    int32_t status = -1;
    const std::string english = show(1, "DIVIER", 40, values, status);
    EXPECT_EQ(status, 4);
    for (const char* part : {"Error: Incorrect: Division between    1   2   3 and    1   2   4.",
                             "Where two grids meet, the finer must divide each cell of the",
                             "coarser by a whole number: here magnifier 1 (west)", "meets magnifier 2 (east)",
                             "wrunlupe.dbf)."})
        EXPECT_NE(english.find(part), std::string::npos) << part << "\n" << english;
    // The section is in lower case here and in upper case above; both must find message 40.
    const std::string german = show(2, "divier", 40, values, status);
    // The same message left 4 in English. The German text is headed as information, so the status
    // must drop back to 0 and not keep the earlier value.
    EXPECT_EQ(status, 0);
    EXPECT_NE(german.find(" Information: Inkorrekte Teilung zwischen    1   2   3 und    1   2   4\n"),
              std::string::npos)
        << german;
    for (const char* part : {"magnifier 1 (west)", "an magnifier 2 (east)", "(Lupentabelle wrunlupe.dbf)."})
        EXPECT_NE(german.find(part), std::string::npos) << part << "\n" << german;
}

// The random walk's count of particles held in dry cells reads right for
// one cell and for many, each count after its word, in both languages.
TEST_F(CatalogShown, ParticlesHeldInDryCellsReadForOneCellAndForMany) {
    struct Case {
        int32_t particles;
        float mass;  // kg
        int32_t cells;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {1, 0.1f, 1, "below them:       1 with  1.00000E-01 kg, dry cells:       1;\n",
         "darunter:       1 mit  1.00000E-01 kg, in Zellen:       1;\n"},
        {250, 25.0f, 3, "below them:     250 with  2.50000E+01 kg, dry cells:       3;\n",
         "darunter:     250 mit  2.50000E+01 kg, in Zellen:       3;\n"},
    };
    for (const Case& c : cases) {
        CatValues values;
        // The order is count, mass, count, as in the text: 250, 25.0 and 3 become "250 with
        // 2.50000E+01 kg, dry cells:       3;".
        values.i(c.particles).r(c.mass).i(c.cells);
        int32_t status = -1;
        const std::string english = show(1, "RWALK", 130, values, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(english.find(" Information: Particles held on the bottom of dry cells without a wet cell\n"),
                  std::string::npos)
            << english;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        // Guards the wording: with the count placed before its noun, the one-cell case would read
        // "1 dry cells".
        EXPECT_EQ(english.find("1 dry cells"), std::string::npos) << english;
        const std::string german = show(2, "RWALK", 130, values, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(german.find(" Information: Wanderpunkte auf der Sohle trockener Zellen ohne nasse Zelle\n"),
                  std::string::npos)
            << german;
        EXPECT_NE(german.find(c.german), std::string::npos) << german;
    }
}

// The parameter step's layering and vertical distance messages name their
// cells in words, up to column 1,000 and layer 100, in both languages.
TEST_F(CatalogShown, TheParameterStepsLayeringMessagesNameTheirCellsInWords) {
    CatValues layering;
    // cell() takes column, row, layer and magnifier; the two integers after it are the sub-cell,
    // and the four reals are m, m1, m2 and m3.
    layering.cell(1000, 2, 100, 0).i(0).i(0).r(2.0f).r(-1.0f).r(2.0f).r(1.0f);
    CatValues distance;
    // The second cell differs in layer, magnifier and sub-cell, so a mix-up of the two cells would
    // show in the text.
    distance.cell(1000, 2, 100, 0).i(0).i(0).cell(1000, 2, 99, 1).i(2).i(3);
    int32_t status = 0;
    // The two outputs can be joined because show() returns a string of its own, which clearing the
    // console for the other call doesn't touch.
    const std::string english = show(1, "PTVIER", 100, layering, status) + show(1, "PTVIER", 110, distance, status);
    for (const char* part : {"Incorrect layering at the cell of column 1000, row    2,",
                             "layer  100 of magnifier    0 (0: the global grid), sub-cell",
                             "m=   2.00 m, m1=  -1.00 m, m2=   2.00 m, m3=   1.00 m.",
                             "Vertical distance between the cell of column 1000, row    2,",
                             "and that of column 1000,", "row    2, layer   99 of magnifier    1, sub-cell    2,    3"})
        EXPECT_NE(english.find(part), std::string::npos) << part << "\n" << english;
    const std::string german = show(2, "PTVIER", 100, layering, status) + show(2, "PTVIER", 110, distance, status);
    for (const char* part : {"Inkorrekte Schichtung der Zelle in Spalte 1000, Zeile    2,",
                             "Schicht  100 der Lupe    0", "Der vertikale Abstand zwischen der Zelle in Spalte 1000,",
                             "in Spalte 1000, Zeile    2, Schicht   99 der Lupe    1,", "Teilzelle    2,    3 ist inkorrekt."})
        EXPECT_NE(german.find(part), std::string::npos) << part << "\n" << german;
    EXPECT_EQ(status, 0);
}

// The same real is written in fixed form by the English text and with an exponent by the German
// one, so the number format belongs to the text of each language and not to the value.
TEST_F(CatalogShown, GroundWaterLevelFixedInEnglishWithExponentInGerman) {
    CatValues values;
    values.a("01.02.2003", 10).r(12.5f);
    // Each flow is followed by its unit as a text of its own; a value left out would shift all
    // later ones into the wrong fields.
    for (int k = 0; k < 3; ++k) values.r(1.0f).a("m3/d", 4);
    values.r(2.0f);
    for (int k = 0; k < 4; ++k) values.r(3.0f).a("m3/d", 4);
    values.r(4.0f);
    int32_t status = -1;
    // 12.5 in (f12.3) leaves the second column blank, so the field is
    // written again with one more decimal.
    const std::string english = show(1, "VELDRA", 10, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(english.find("Information: From Veldra to ArcEGMO at 01.02.2003:"), std::string::npos)
        << english;
    // The extra decimal doesn't widen the field: five blanks and the seven characters of 12.5000
    // still make 12 columns.
    EXPECT_NE(english.find("Ground water level       :     12.5000 m\n"), std::string::npos) << english;
    const std::string german = show(2, "VELDRA", 10, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(german.find("Mittlerer Grundwasserstand        : 1.25000E+01 m\n"), std::string::npos)
        << german;
}

TEST_F(CatalogShown, InputRealsFillTheDispersivityTable) {
    CatValues values;
    values.r(123.5f).r(10.25f).r(20.5f);
    int32_t status = -1;
    // Compares the whole output, so blank lines, padding and line ends count too. No colour
    // sequence may appear in this information message, although the console acts as a terminal.
    EXPECT_EQ(show(1, "INPUT", 826, values, status),
              "\n"
              " Message  826 in INPUT   :\n"
              " Information: Calculation of migration with\n"
              "  longitudinal dispersivity horizonal:  123.5 m\n"
              "  longitudinal dispersivity vertical :    \"   m * 10.25\n"
              "  transversal  dispersivity          : ldisp,act* 20.50\n");
    EXPECT_EQ(status, 0);
    // The umlaut is expected as the two UTF-8 bytes C3 A4. A hex escape in C++ runs on while hex
    // digits follow; here the "t" ends it.
    EXPECT_EQ(show(2, "INPUT", 826, values, status),
              "\n"
              " Message  826 in INPUT   :\n"
              " Information: Migrationsberechnung mit\n"
              "  Longitudinaldispersivit\xC3\xA4t horizontal:  123.5 m\n"
              "  Longitudinaldispersivit\xC3\xA4t vertikal  :    \"   m * 10.25\n"
              "  Transversaldispersivit\xC3\xA4t            : ldisp,akt* 20.50\n");
    EXPECT_EQ(status, 0);
}

TEST_F(CatalogShown, InputTextAndIntegerFillAWarning) {
    CatValues values;
    values.a("KFWERT", 8).i(3);
    int32_t status = -1;
    const std::string english = show(1, "INPUT", 1420, values, status);
    EXPECT_NE(english.find(" Warning: Not enough values were found for the interpolation:"),
              std::string::npos)
        << english;
    // ESC[39m sets the default text colour again, and it must come before the detail line. KFWERT
    // is padded to its width of 8, which puts two blanks before the comma.
    EXPECT_NE(english.find("\x1B[39m          array KFWERT  , layer    3."), std::string::npos) << english;
    EXPECT_EQ(status, 0);
    const std::string german = show(2, "INPUT", 1420, values, status);
    EXPECT_NE(german.find("\x1B[39m          Feld KFWERT  , GWL    3."), std::string::npos) << german;
    EXPECT_EQ(status, 0);
}

TEST_F(CatalogShown, InputErrorMessageReturnsStatusFour) {
    CatValues values;
    values.a("Pegel 4711", 16).a("01.02.2003", 10);
    int32_t status = 0;
    const std::string shown = show(1, "INPUT", 651, values, status);
    // The ten characters of "Pegel 4711" are padded to 16, and the blank of the text itself makes
    // seven before "at".
    EXPECT_NE(shown.find("\x1B[39m        Pegel 4711       at date: 01.02.2003"), std::string::npos) << shown;
    EXPECT_EQ(status, 4);
}

TEST_F(CatalogShown, ListWarningFilledInBothLanguages) {
    CatValues values;
    values.a("integer", 7).i(12).i(3);
    int32_t status = -1;
    const std::string english = show(1, "refopn", 200, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(english.find("Warning: Access on integer list at index       12"), std::string::npos)
        << english;
    EXPECT_NE(english.find("returning value at index        3"), std::string::npos) << english;

    const std::string german = show(2, "REFOPN", 200, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(german.find("integer"), std::string::npos) << german;
    // The word "integer" is a filled-in value and would appear in either language; only the
    // missing English wording shows that the German text was used.
    EXPECT_EQ(german.find("Access on"), std::string::npos) << german;
}

TEST_F(CatalogShown, GermanErrorWithBlankBeforeColonIsAnError) {
    int32_t status = -1;
    // An empty CatValues is passed, so the heading and the status must come out right with no
    // values supplied.
    const std::string german = show(2, "PAVIER", 40, CatValues(), status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(german.find("Message   40 in PAVIER  :"), std::string::npos) << german;
}

}  // namespace
