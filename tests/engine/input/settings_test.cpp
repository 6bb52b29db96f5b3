// Run settings of the control data set through the whole input phase: the
// defaults, every general setting keyword with its limits and warnings, and
// the calculation kind.
#include <algorithm>
#include <functional>
#include <regex>

#include "tests/support/input_fixture.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_time.h"
#include "engine/input/keyword_ranges.h"
#include "engine/input/projection.h"

namespace {

using projecttest::ControlRow;

class SettingsTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        projecttest::writeDimensions(data("demodime.dbf"), 10, 8, 3);
    }
};

TEST_F(SettingsTest, DefaultsWithoutEntries) {
    control({{"#eof"}, {"#statio"}});
    int32_t status = 0;
    SUBINP(status);
    ASSERT_EQ(status, 0) << output();
    const ControlSettings& c = RUN.control;
    EXPECT_TRUE(c.advanc);
    EXPECT_FLOAT_EQ(c.courant, 0.1f);
    EXPECT_EQ(c.iterationLimit, 1000);
    EXPECT_EQ(c.solverKind, 3);
    EXPECT_EQ(c.flowRegime, 2);  // the "#statio" row after "#eof" is not read
    EXPECT_EQ(c.calculationKind, 1);
    EXPECT_FLOAT_EQ(MODEL_TIME.dtMax, 2678400.0f);
    EXPECT_EQ(MODEL_TIME.timeUnit, 1);
    EXPECT_EQ(MODEL_SECTION.i2, 10);
    EXPECT_EQ(MODEL_SECTION.j2, 8);
    EXPECT_EQ(MODEL_SECTION.k2, 3);
    EXPECT_FALSE(MODEL_SECTION.subModel);
    // The steps after the walk ran: the magnifier structure is saved.
    EXPECT_GT(MEMNR("geolup"), 0);
}

TEST_F(SettingsTest, GeneralSettings) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        std::function<bool()> holds;
        int32_t warnings;
    };
    const ControlSettings& c = RUN.control;
    const Case cases[] = {
        {"advanc", {{"#advanc"}}, [&] { return !c.advanc; }, 0},
        {"alt_op", {{"#alt_op"}}, [&] { return c.altTb; }, 0},
        {"amgcl", {{"#amgcl"}}, [&] { return c.multigrid; }, 0},
        {"anisotropy", {{"#anisot", "", "", "", "", "0.5"}}, [&] { return c.anisotropy == 0.5f; }, 0},
        {"anisotropy too large", {{"#anisot", "", "", "", "", "2"}}, [&] { return c.anisotropy == 2.0f; }, 1},
        {"ArcEGMO layer", {{"#arcegm", "", "", "", "2"}}, [&] { return RUN.arcegmoSwitch == 2; }, 0},
        {"ArcEGMO layer below the model",
         {{"#arcegm", "", "", "", "4"}},
         [&] { return RUN.arcegmoSwitch == 4; },
         1},
        {"coloured console", {{"#colout"}}, [&] { return ERRORLOGMOD::state().colour; }, 0},
        {"Courant number above 1", {{"#couran", "", "", "", "", "2"}}, [&] { return c.courant == 1.0f; }, 0},
        {"Courant number below 0.05",
         {{"#couran", "", "", "", "", "0.01"}},
         [&] { return c.courant == 0.05f; },
         0},
        {"Darcy", {{"#darcy-flux"}}, [&] { return c.darcy; }, 0},
        {"head changes",
         {{"#dhmax", "", "", "", "", "2"}, {"#dhopt", "", "", "", "", "0.3"}},
         [&] { return c.dhMax == 2.0f && c.dhOpt == 0.3f; },
         0},
        {"accuracies",
         {{"#epsg", "", "", "", "", "0.1"},
          {"#epsm", "", "", "", "", "1", "-4"},
          {"#epsp", "", "", "", "", "0.01"},
          {"#epsst", "", "", "", "", "0.2"}},
         [&] { return c.epsg == 0.1f && c.epsm == 1e-4f && c.epsp == 0.01f && c.epsst == 0.2f; },
         0},
        {"epsv 0", {{"#epsv", "", "", "", "", "0"}}, [&] { return c.epsv == 1e-4f && c.epsvZero; }, 0},
        {"epsv tiny",
         {{"#epsv", "", "", "", "", "3", "-6"}},
         [&] { return c.epsv == 1e-5f && !c.epsvZero; },
         0},
        {"projection", {{"#epsgis", "", "", "", "25833"}}, [&] { return PROJECTION_CODE == 6; }, 0},
        {"unknown projection", {{"#epsgis", "", "", "", "4326"}}, [&] { return PROJECTION_CODE == 0; }, 0},
        {"GRIMEX 3", {{"#grimex", "", "", "", "3"}}, [&] { return c.grimexFirst && c.grimexSecond; }, 0},
        {"GRIMEX 4", {{"#grimex", "", "", "", "4"}}, [&] { return !c.grimexFirst && !c.grimexSecond; }, 1},
        {"iterations", {{"#iterat", "", "", "", "50"}}, [&] { return c.iterationLimit == 50; }, 0},
        {"kfmax", {{"#kfmax", "", "", "", "", "0.05"}}, [&] { return c.kfMax == 0.05f; }, 0},
        {"kfmin", {{"#kfmin", "", "", "", "", "1", "-12"}}, [&] { return c.kfMin == 1e-12f; }, 0},
        {"short run, English", {{"#shorttime"}}, [&] { return c.shortRun == 1; }, 0},
        {"lake coupling", {{"#lakcpn"}}, [&] { return c.lakeCoupling; }, 0},
        {"magnifier kind 5", {{"#lokale", "", "", "", "5"}}, [&] { return c.magnifierKind == 5; }, 0},
        {"magnifier kind 4", {{"#lokale", "", "", "", "4"}}, [&] { return c.magnifierKind == 4; }, 1},
        {"smallest porosity", {{"#nemin", "", "", "", "", "0.6"}}, [&] { return c.neMin == 0.6f; }, 1},
        {"no parameter check", {{"#nopchk"}}, [&] { return !c.parameterCheck; }, 0},
        {"old statistics", {{"#oldsta"}}, [&] { return !c.statistics; }, 0},
        {"pbcg with text dump",
         {{"#pbcg", "", "", "ASCII"}, {"#dtmax", "", "", "", "", "5000"}},
         [&] { return c.solverKind == 3 && c.textDump && MODEL_TIME.dtInitialMax == 2678400.0f; },
         0},
        {"samg",
         {{"#p-samg"}},
         [&] { return c.solverKind == 3 && c.multigrid && MODEL_TIME.dtInitialMax == 2678400.0f; },
         0},
        {"rl_lan 150",
         {{"#rl_lan", "", "", "", "150"}},
         [&] { return c.rlLan && c.rlLanFraction == 1.5f; },
         1},
        {"run", {}, [&] { return RUN.unattended; }, 0},
        {"SiWaPro limits",
         {{"#siwapr"}, {"#swxmax", "", "", "", "", "2"}, {"#swxmin", "", "", "", "", "1"}},
         [&] { return c.siwapro == 1 && c.swxMax == 2.0f && c.swxMin == 1.0f; },
         0},
        {"SiWaPro limits without SiWaPro",
         {{"#swxmax", "", "", "", "", "2"}},
         [&] { return c.swxMax == 0.0f; },
         0},
        {"steady",
         {{"#statio"}, {"#beginn", "", "", "", "", "0"}, {"#ende", "", "", "", "", "10"}},
         [&] { return c.flowRegime == 1 && MODEL_TIME.dtMax == 1e20f; },
         0},
        {"WaSiM monthly", {{"#wasim", "", "", "m"}}, [&] { return c.wasim == 30; }, 0},
        {"WaSiM", {{"#wasim"}}, [&] { return c.wasim == 1; }, 0},
    };
    for (const Case& k : cases) {
        PROJECTION_CODE = 0;
        const int32_t status = runInput(k.rows);
        EXPECT_EQ(status, k.warnings == 0 ? 0 : 4) << k.what << output();
        EXPECT_EQ(inputWarningCount(), k.warnings) << k.what << output();
        EXPECT_TRUE(k.holds()) << k.what;
        if (k.warnings > 0) {
            EXPECT_NE(output().find("End of veldra because of the warnings listed above."),
                      std::string::npos);
        }
    }
}

// The factor of #lokale is read from the field INTEGER alone: 3 and 9 there
// are taken (a value left in REAL beside them too); 3 written in REAL with
// INTEGER empty is refused with 578, naming the field REAL and the field it
// belongs in, not its value; 4 in INTEGER keeps 577's "Only 3, 5, 7 or 9".
TEST_F(SettingsTest, TheLokaleFactorIsNamedInTheFieldItBelongsIn) {
    struct Case {
        const char* what;
        ControlRow row;
        int32_t factor;      // the factor taken
        const char* number;  // the warning, "" for none
        const char* field;   // the field its place names
    };
    const Case cases[] = {
        {"3 in INTEGER", {"#lokale", "", "", "", "3"}, 3, "", ""},
        {"9 in INTEGER", {"#lokale", "", "", "", "9"}, 9, "", ""},
        {"3 in INTEGER, 5 left in REAL", {"#lokale", "", "", "", "3", "5"}, 3, "", ""},
        {"3 in REAL", {"#lokale", "", "", "", "", "3"}, 0, " 578", "REAL"},
        {"4 in INTEGER", {"#lokale", "", "", "", "4"}, 4, " 577", "INTEGER"},
    };
    for (const Case& c : cases) {
        const int32_t status = runInput({c.row});
        const bool refused = std::string(c.number).size() > 0;
        EXPECT_EQ(status, refused ? 4 : 0) << c.what << output();
        EXPECT_EQ(inputWarningCount(), refused ? 1 : 0) << c.what << output();
        EXPECT_EQ(RUN.control.magnifierKind, c.factor) << c.what;
        if (!refused) continue;
        EXPECT_NE(output().find(std::string("Message ") + c.number + " in INPUT"), std::string::npos)
            << c.what << output();
        EXPECT_NE(output().find("Keyword #lokale (record 2 of demo.dbf), field " + std::string(c.field) + ":"),
                  std::string::npos)
            << c.what << output();
        const bool inReal = std::string(c.field) == "REAL";
        EXPECT_EQ(output().find("belongs in the field INTEGER; the") != std::string::npos, inReal)
            << c.what << output();
        EXPECT_EQ(output().find("Only 3, 5, 7 or 9 is possible.") != std::string::npos, !inReal)
            << c.what << output();
    }
}

// The limits of the cells' kf beyond their usual ranges are what a model
// of lake cells (1,000 m/s) or of a sealed block (1e-30 m/s) needs: each
// is taken with a note naming the usual range, and the run goes on.
TEST_F(SettingsTest, LimitsOfKfBeyondTheirUsualRangesAreTakenWithANote) {
    struct Case {
        const char* what;
        ControlRow row;
        float ControlSettings::*limit;
        float value;
    };
    const Case cases[] = {
        {"kfmax 0.2", {"#kfmax", "", "", "", "", "0.2"}, &ControlSettings::kfMax, 0.2f},
        {"kfmax of lake cells", {"#kfmax", "", "", "", "", "1000"}, &ControlSettings::kfMax, 1000.0f},
        {"kfmin 1e-3", {"#kfmin", "", "", "", "", "1", "-3"}, &ControlSettings::kfMin, 1e-3f},
        {"kfmin of a sealed block", {"#kfmin", "", "", "", "", "1", "-30"}, &ControlSettings::kfMin, 1e-30f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runInput({c.row}), 0) << c.what << output();
        EXPECT_EQ(inputWarningCount(), 1) << c.what << output();
        EXPECT_EQ(RUN.control.*c.limit, c.value) << c.what;
        EXPECT_NE(output().find("Message 3660 in INPUT"), std::string::npos) << c.what << output();
        EXPECT_NE(output().find("the run takes it."), std::string::npos) << c.what << output();
        EXPECT_EQ(output().find("End of veldra because of the warnings listed above."), std::string::npos)
            << c.what << output();
    }
}

TEST_F(SettingsTest, AlternativeHeads) {
    EXPECT_EQ(runInput({{"#alt-ha", "", "", "HNEU"}}), 0);
    EXPECT_TRUE(RUN.control.alternativeHead);
    EXPECT_EQ(RUN.control.alternativeHeadField, "hneu      ");
    EXPECT_NE(output().find("Information: HAN is given via field hneu"), std::string::npos);
    EXPECT_EQ(runInput({{"#alt-ha"}}), 4);
    EXPECT_FALSE(RUN.control.alternativeHead);
    EXPECT_NE(output().find("Field name is empty for alternative HAN"), std::string::npos);
}

TEST_F(SettingsTest, SiWaProLimitsAreIgnoredInTheRunsLanguage) {
    EXPECT_EQ(runInput({{"#swxmin", "", "", "", "", "1"}}), 0);
    EXPECT_NE(output().find("The value of #swxmin is ignored"), std::string::npos) << output();
    INSTALL.language = 2;
    EXPECT_EQ(runInput({{"#swxmax", "", "", "", "", "1"}}), 0);
    EXPECT_NE(output().find("Vorgabe f\xC3\xBCr #swxmax wird ignoriert"), std::string::npos) << output();
    INSTALL.language = 1;
}

TEST_F(SettingsTest, CalculationKindFromTheIdentificationKeywords) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        int32_t kind;
        std::array<bool, 9> marks;
    };
    const Case cases[] = {
        {"only the retardation kind marked do", {{"#re-ide", "", "", "do"}}, 1, {}},
        {"only the partial densities marked do", {{"#rm-ide", "", "", "do"}}, 1, {}},
        {"dispersivity containing do in a flow run", {{"#di-ide", "", "", "undo"}}, 1, {}},
        {"conductivity kind containing do", {{"#kf-ide", "", "", "undo"}}, 2, {}},
        {"leakage kind must equal do", {{"#lk-ide", "", "", "undo"}}, 1, {}},
        {"boundary kind, English", {{"#bo-ide", "", "", "do"}}, 2, {}},
        {"sensitivity run marks the kinds",
         {{"#sensit"}, {"#kf-ide", "", "", "do"}, {"#di-ide"}},
         1,
         {true, false, false, false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        const int32_t status = runInput(c.rows);
        EXPECT_EQ(RUN.control.calculationKind, c.kind) << c.what;
        EXPECT_EQ(RUN.identifiedKind, c.marks) << c.what;
        // Outside a sensitivity run the identification factors are read;
        // without a zone table before them there are none.
        const bool sensitivity = c.marks[0];
        EXPECT_EQ(status, sensitivity ? 0 : 4) << c.what;
        EXPECT_EQ(output().find("Zones definition is missing.") != std::string::npos, !sensitivity) << c.what;
    }
}

TEST_F(SettingsTest, PartialModelWindowFromTheWidths) {
    // Column and row widths as the grid readers leave them.
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF("geodx", 4, 4, 10, 0, 0, 0, index, status);
    std::vector<float> dx(10, 100.0f);
    MEMWTR(index, dx, status);
    MEMDEF("geody", 4, 4, 8, 0, 0, 0, index, status);
    std::vector<float> dy(8, 50.0f);
    MEMWTR(index, dy, status);
    projecttest::writeOrigin(data("demoursp.dbf"), "1000", "2000");
    projecttest::writeTable(
        data("demoteil.dbf"),
        {{"I1", 'N', 3}, {"I2", 'N', 3}, {"J1", 'N', 3}, {"J2", 'N', 3}, {"K1", 'N', 3}, {"K2", 'N', 3}},
        {{"2", "4", "3", "5", "1", "3"}});
    EXPECT_EQ(runInput({{"#teilmo", "r"}}), 0) << output();
    EXPECT_TRUE(MODEL_SECTION.subModel);
    // Columns 2 to 4 and rows 3 to 5 from the origin and the widths.
    EXPECT_DOUBLE_EQ(MODEL_SECTION.xLow, 1100.0);
    EXPECT_DOUBLE_EQ(MODEL_SECTION.xHigh, 1400.0);
    EXPECT_DOUBLE_EQ(MODEL_SECTION.yLow, 2100.0);
    EXPECT_DOUBLE_EQ(MODEL_SECTION.yHigh, 2250.0);
}

// Each refused setting names the field of its row and what the field
// allows; what it states is what the check takes: the values at the stated
// bounds are taken without a word, the values beside them refused.
TEST_F(SettingsTest, EveryLimitStatedIsTheOneChecked) {
    // The range of an accuracy or a head change as INPUT 3040 shows it.
    static constexpr const char* kPositive = " 1.20000E-38 to  3.40000E+38";
    struct Case {
        const char* keyword;
        const char* field;  // the field of the row: "integer", "real" (with "exp"), "unit"
        std::vector<std::pair<const char*, const char*>> taken, refused;  // value (and power)
        const char* message;
        const char* allowed;
    };
    const Case cases[] = {
        // (A sub-step takes two solves at least.)
        {"#iterat",
         "integer",
         {{"2", ""}, {"1000000", ""}},
         {{"1", ""}, {"1000001", ""}},
         "525",
         "2 to 1000000"},
        {"#rl_lan", "integer", {{"0", ""}, {"100", ""}}, {{"-1", ""}, {"101", ""}}, "525", "0 to 100"},
        // The fixture's grid has three layers.
        {"#arcegm", "integer", {{"1", ""}, {"3", ""}}, {{"0", ""}, {"4", ""}}, "525", "1 to 3"},
        {"#grimex", "integer", {{"1", ""}, {"3", ""}}, {{"0", ""}, {"4", ""}}, "510", "1, 2, 3"},
        // Values that decode and lie outside the range of their setting:
        // INPUT 3040 with the value and the range (the range's text below).
        {"#anisot",
         "real",
         {{"0.001", ""}, {"1", ""}},
         {{"0.0009", ""}, {"1.001", ""}},
         "3040",
         " 1.00000E-03 to  1.00000E+00"},
        // The limits of kf are refused only where no model at them computes
        // soundly.
        {"#kfmax",
         "real",
         {{"1", "-4"}, {"0.11", ""}},
         {{"0", ""}, {"-1", ""}, {"1.01", "4"}, {"3.4", "38"}},
         "3040",
         " 1.20000E-38 to  1.00000E+04"},
        {"#kfmin",
         "real",
         {{"1", "-15"}, {"1", "-4"}},
         {{"0", ""}, {"-1", "-9"}, {"1.19", "-38"}},
         "3040",
         " 1.20000E-38 to  1.00000E+04"},
        {"#nemin",
         "real",
         {{"0.001", ""}, {"0.5", ""}},
         {{"0.0009", ""}, {"0.501", ""}, {"1", ""}},
         "3040",
         " 1.00000E-03 to  5.00000E-01"},
        {"#epsv", "real", {{"0", ""}}, {{"-1", "-6"}}, "3040", " 0.00000E+00 to  3.40000E+38"},
        {"#epsm", "real", {{"1", "-30"}, {"1.2", "-38"}}, {{"0", ""}, {"-1", ""}}, "3040", kPositive},
        {"#epsg", "real", {{"1", "-30"}, {"3.4", "38"}}, {{"0", ""}, {"-1", "6"}}, "3040", kPositive},
        {"#epsp", "real", {{"1", "-30"}}, {{"0", ""}}, "3040", kPositive},
        {"#epsst", "real", {{"1", "-30"}}, {{"0", ""}}, "3040", kPositive},
        {"#dhmax", "real", {{"1", "-30"}}, {{"0", ""}}, "3040", kPositive},
        {"#dhopt", "real", {{"1", "-30"}}, {{"0", ""}}, "3040", kPositive},
        // A value no single holds: the row's own refusal, with what the
        // setting takes (an accuracy or head change: not 0).
        {"#epsm", "real", {}, {{"1", "-38"}, {"10", "38"}}, "510", "1.2e-38 to 3.4e+38"},
        {"#epsst", "real", {{"1.2", "-38"}, {"3.4", "38"}}, {{"1.1", "-38"}, {"3.5", "38"}}, "510",
         "1.2e-38 to 3.4e+38"},
        // Seconds, the fixture's time unit, with the tolerance of 864 s that
        // a run without a time unit has: steps of twice that at least.
        {"#dtmax", "real", {{"1728", ""}, {"3.2", "12"}}, {{"0", ""}, {"-30", ""}}, "525", "1728 to 3.2e+12"},
        {"#dtimax", "real", {{"1", "-2"}, {"3.2", "12"}}, {{"0", ""}}, "525", "0.01 to 3.2e+12"},
        {"#dtpath", "real", {{"1728", ""}, {"3.2", "9"}}, {{"0", ""}, {"-1", ""}}, "525", "1728 to 3200000000"},
        {"#dtimig", "integer", {{"1", ""}, {"0", ""}}, {{"-1", ""}}, "525", "0 or 1 to 3200000000"},
        {"#disper", "real", {{"0", ""}, {"1", "5"}}, {{"-1", "-6"}}, "525", "0 to 100000"},
        {"#migrat", "integer", {{"1", ""}, {"15", ""}}, {{"0", ""}, {"16", ""}}, "", "1 to 15"},
    };
    const auto row = [](const Case& c, const std::pair<const char*, const char*>& v) {
        ControlRow r{c.keyword};
        if (std::string(c.field) == "integer") r.integer = v.first;
        if (std::string(c.field) == "real") {
            r.real = v.first;
            r.exp = v.second;
        }
        return r;
    };
    for (const Case& c : cases) {
        for (const auto& v : c.taken) {
            runInput({row(c, v)});
            EXPECT_EQ(inputWarningCount(), 0) << c.keyword << " " << v.first << "e" << v.second << output();
        }
        for (const auto& v : c.refused) {
            const std::string what = std::string(c.keyword) + " " + v.first + "e" + v.second;
            EXPECT_EQ(runInput({row(c, v)}), 4) << what << output();
            EXPECT_EQ(inputWarningCount(), 1) << what << output();
            std::string field = c.field;
            CAPSLK(field);
            EXPECT_NE(output().find("Keyword " + std::string(c.keyword) + " (record 2 of demo.dbf), field " +
                                    field + ":"),
                      std::string::npos)
                << what << output();
            const std::string number = c.message;
            if (!number.empty()) {
                EXPECT_NE(output().find("Message " + std::string(4 - number.size(), ' ') + number + " in INPUT"),
                          std::string::npos)
                    << what << output();
            }
            // A value outside its range is said to lie outside it, with the
            // range; otherwise the line after the message says what the
            // field allows.
            if (number == "3040") {
                EXPECT_NE(output().find("lies outside"), std::string::npos) << what << output();
                EXPECT_NE(output().find(c.allowed), std::string::npos) << what << output();
            } else {
                EXPECT_NE(output().find(" Allowed: " + std::string(c.allowed) + "."), std::string::npos)
                    << what << output();
            }
        }
    }
}

// Every ranged keyword's range comes from the one table that its handler
// checks and that the line "Allowed:" after a value no single holds (510)
// names: each keyword's value at both ends of its range is taken, one just
// beyond either end refused (3040 with the range in its text, 525 with the
// Allowed line where the handler refuses a value not above 0, 510 beyond
// what a single holds), and a value of 1e39 or 1e-39 (10 and 38, 0.1 and
// -38: a power of ten beyond 38 is refused in its own field) gets 510 with the
// keyword's own range. The ranges by hand: the accuracies and head changes
// from the smallest normal single rounded up (1.2e-38) to the largest
// (3.4e38); times of a run in seconds within 400,000 days (3.456e10 s);
// steps of the flow from twice the tolerance of 864 s of a run without
// #zeitei (1728 s), in days 0.02 days, up to 3.2e12 s (37,037,037 days);
// sub-steps from 0.01 s; path and transport steps 1 s to 3.2e9 s.
TEST_F(SettingsTest, EveryRangedKeywordNamesItsOwnRange) {
    struct Value {
        const char* real;
        const char* exp;
        const char* message;  // "" taken, else the refusal's number
    };
    struct Case {
        const char* keyword;
        const char* unit;                     // the row's unit
        std::vector<ControlRow> before, after;  // rows around the keyword's row
        std::vector<Value> values;
        const char* allowed;  // the line "Allowed:" of 510 and 525
        const char* outside;  // the range in the text of 3040
    };
    static constexpr const char* kPositive = "1.2e-38 to 3.4e+38";
    static constexpr const char* kPositiveOutside = " 1.20000E-38 to  3.40000E+38";
    const std::vector<Value> positive = {{"1.2", "-38", ""},    {"3.4", "38", ""},   {"1.19", "-38", "3040"},
                                         {"3.41", "38", "510"}, {"0.1", "-38", "510"}, {"0", "", "3040"}};
    const std::vector<Value> runTimes = {{"-3.456", "10", ""},    {"3.456", "10", ""}, {"-3.4561", "10", "3040"},
                                         {"3.4561", "10", "3040"}, {"10", "38", "510"}};
    const std::vector<ControlRow> component = {{"#migrat", "", "", "", "1"}};
    const std::vector<ControlRow> days = {{"#zeitei", "", "", "d"}};
    const Case cases[] = {
        {"#beginn", "", {}, {}, runTimes, "-3.456e+10 to 3.456e+10", "-3.45600E+10 to  3.45600E+10"},
        {"#ende", "", {}, {}, runTimes, "-3.456e+10 to 3.456e+10", "-3.45600E+10 to  3.45600E+10"},
        // (A restart at a time within the range then finds no saved run.)
        {"#restar", "", {}, {}, runTimes, "-3.456e+10 to 3.456e+10", "-3.45600E+10 to  3.45600E+10"},
        {"#dtmax",
         "",
         {},
         {},
         {{"1728", "", ""}, {"3.2", "12", ""}, {"1727", "", "3040"}, {"3.21", "12", "3040"}, {"0", "", "525"},
          {"10", "38", "510"}, {"0.1", "-38", "510"}},
         "1728 to 3.2e+12",
         " 1.72800E+03 to  3.20000E+12"},
        // In days, the unit given after the row: 510 names the range in it.
        {"#dtmax",
         "",
         {},
         days,
         {{"0.02", "", ""}, {"3.7037", "7", ""}, {"0.0199", "", "3040"}, {"3.7038", "7", "3040"},
          {"10", "38", "510"}},
         "0.02 to 3.7037e+07",
         " 2.00000E-02 to  3.70370E+07"},
        {"#dtimax",
         "",
         {},
         {},
         {{"0.01", "", ""}, {"3.2", "12", ""}, {"0.0099", "", "3040"}, {"3.21", "12", "3040"}, {"10", "38", "510"}},
         "0.01 to 3.2e+12",
         " 1.00000E-02 to  3.20000E+12"},
        {"#dtpath",
         "",
         {},
         {},
         {{"1728", "", ""}, {"3.2", "9", ""}, {"1727", "", "3040"}, {"3.21", "9", "3040"}, {"10", "38", "510"}},
         "1728 to 3200000000",
         " 1.72800E+03 to  3.20000E+09"},
        {"#dtimig",
         "",
         {},
         {},
         {{"1", "", ""}, {"3.2", "9", ""}, {"0", "", ""}, {"0.99", "", "3040"}, {"3.21", "9", "3040"},
          {"0.1", "-38", "510"}},
         "0 or 1 to 3200000000",
         " 1.00000E+00 to  3.20000E+09"},
        {"#dhmax", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#dhopt", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#epsg", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#epsm", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#epsp", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#epsst", "", {}, {}, positive, kPositive, kPositiveOutside},
        {"#epsv",
         "",
         {},
         {},
         {{"0", "", ""}, {"3.4", "38", ""}, {"-1", "-6", "3040"}, {"3.41", "38", "510"}, {"0.1", "-38", "510"}},
         "0 to 3.4e+38",
         " 0.00000E+00 to  3.40000E+38"},
        {"#anisot",
         "",
         {},
         {},
         {{"0.001", "", ""}, {"1", "", ""}, {"0.000999", "", "3040"}, {"1.001", "", "3040"}, {"10", "38", "510"}},
         "0.001 to 1",
         " 1.00000E-03 to  1.00000E+00"},
        // (Outside the usual range of a limit a note, 3660, and the value
        // is taken.)
        {"#kfmax",
         "",
         {},
         {},
         {{"1.2", "-38", ""}, {"1", "4", ""}, {"1.19", "-38", "3040"}, {"1.0001", "4", "3040"}, {"10", "38", "510"}},
         "1.2e-38 to 10000",
         " 1.20000E-38 to  1.00000E+04"},
        {"#kfmin",
         "",
         {},
         {},
         {{"1.2", "-38", ""}, {"1", "4", ""}, {"1.19", "-38", "3040"}, {"1.0001", "4", "3040"}, {"0.1", "-38", "510"}},
         "1.2e-38 to 10000",
         " 1.20000E-38 to  1.00000E+04"},
        {"#nemin",
         "",
         {},
         {},
         {{"0.001", "", ""}, {"0.5", "", ""}, {"0.000999", "", "3040"}, {"0.5001", "", "3040"}, {"10", "38", "510"}},
         "0.001 to 0.5",
         " 1.00000E-03 to  5.00000E-01"},
        {"#disper",
         "",
         {},
         {},
         {{"0", "", ""}, {"1", "5", ""}, {"-1", "-6", "525"}, {"1.00001", "5", "3040"}, {"10", "38", "510"}},
         "0 to 100000",
         " 0.00000E+00 to  1.00000E+05"},
        {"#diffus",
         "",
         component,
         {},
         {{"0", "", ""}, {"0.01", "", ""}, {"-1", "-6", "3040"}, {"0.0101", "", "3040"}, {"10", "38", "510"}},
         "0 to 0.01",
         " 0.00000E+00 to  1.00000E-02"},
        {"#lambda",
         "",
         component,
         {},
         {{"0", "", ""}, {"1", "6", ""}, {"-1", "-6", "3040"}, {"1.00001", "6", "3040"}, {"10", "38", "510"}},
         "0 to 1000000",
         " 0.00000E+00 to  1.00000E+06"},
        // Logarithms of decay constants.
        {"#lambda",
         "log",
         component,
         {},
         {{"-100", "", ""}, {"100", "", ""}, {"-100.01", "", "3040"}, {"100.01", "", "3040"}, {"10", "38", "510"}},
         "-100 to 100",
         "-1.00000E+02 to  1.00000E+02"},
        {"#random",
         "",
         {},
         {},
         {{"0", "", ""}, {"1", "30", ""}, {"-1", "-6", "3040"}, {"1.00001", "30", "3040"}, {"10", "38", "510"}},
         "0 to 1e+30",
         " 0.00000E+00 to  1.00000E+30"},
        // The values of the cells' arrays given in the row.
        {"#retard",
         "",
         component,
         {},
         {{"1", "", ""}, {"3.4", "38", ""}, {"0.99", "", "3040"}, {"3.41", "38", "510"}, {"0.1", "-38", "510"}},
         "1 to 3.4e+38",
         " 1.00000E+00 to  3.40000E+38"},
        {"#ldisp",
         "",
         component,
         {},
         {{"0", "", ""}, {"1", "5", ""}, {"-1", "-6", "3040"}, {"1.00001", "5", "3040"}, {"10", "38", "510"}},
         "0 to 100000",
         " 0.00000E+00 to  1.00000E+05"},
        {"#rh1",
         "",
         component,
         {},
         {{"0", "", ""}, {"1", "15", ""}, {"-1", "-6", "3040"}, {"1.00001", "15", "3040"}, {"10", "38", "510"}},
         "0 to 1e+15",
         " 0.00000E+00 to  1.00000E+15"},
    };
    const std::vector<std::string> refusals = {"Message 3040", "Message  510", "Message  525"};
    for (const Case& c : cases) {
        for (const Value& v : c.values) {
            std::vector<ControlRow> rows = c.before;
            ControlRow row{c.keyword};
            row.unit = c.unit;
            row.real = v.real;
            row.exp = v.exp;
            rows.push_back(row);
            rows.insert(rows.end(), c.after.begin(), c.after.end());
            runInput(rows);
            const std::string what = std::string(c.keyword) + " " + c.unit + " " + v.real + "e" + v.exp;
            const std::string number = v.message;
            if (number.empty()) {
                for (const std::string& refusal : refusals)
                    EXPECT_EQ(output().find(refusal), std::string::npos) << what << output();
                continue;
            }
            EXPECT_NE(output().find("Message " + std::string(4 - number.size(), ' ') + number + " in INPUT"),
                      std::string::npos)
                << what << output();
            if (number == "3040") {
                EXPECT_NE(output().find(std::string(c.outside) + "."), std::string::npos)
                    << what << output();
                continue;
            }
            // The row named with its record and field, as it was written.
            const std::string record = std::to_string(c.before.size() + 2);
            EXPECT_NE(output().find("Keyword " + std::string(c.keyword) + " (record " + record +
                                    " of demo.dbf), field REAL:\n Record: " + c.keyword),
                      std::string::npos)
                << what << output();
            EXPECT_NE(output().find(" Allowed: " + std::string(c.allowed) + "."), std::string::npos)
                << what << output();
        }
    }
    // Every range of a value in the field REAL has its case here (those of
    // the field INTEGER are the cases of EveryLimitStatedIsTheOneChecked).
    for (const KeywordRange& range : keywordRanges()) {
        if (range.field != "real") continue;
        // (The components 2 to 15 are checked as the first.)
        const std::string_view keyword = range.keyword.starts_with("#rh") ? "#rh1" : range.keyword;
        const bool tested = std::any_of(std::begin(cases), std::end(cases),
                                        [&](const Case& c) { return keyword == c.keyword; });
        EXPECT_TRUE(tested) << range.keyword;
    }
}

// The record line of a refused value shows the row as written, its fields
// beyond the 64th character too: a control data set of a wider INTEGER
// field (10) puts EXP at characters 62 to 65, and #epsst of -1 and -5
// (-1e-5, INPUT 3040) shows "-5" there, not "-".
TEST_F(SettingsTest, TheRecordOfARefusedValueShowsItAsWritten) {
    std::vector<dbtest::Field> fields = projecttest::controlFields();
    fields[4].width = 10;
    projecttest::writeTable(data("demo.dbf"), fields,
                            {{"#run", "", "", "", "", "", "", ""},
                             {"#epsst", "", "", "", "", "-1.000000", "-5", ""}});
    EXPECT_EQ(runWritten(), 4) << output();
    EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
    const std::regex record(R"(Record: #epsst +-1\.000000 +-5\n)");
    EXPECT_TRUE(std::regex_search(output(), record)) << output();
}

// The units and switches name what they take: every word the check takes
// is taken, and a text of none of them is refused with the list of them.
TEST_F(SettingsTest, EveryWordStatedIsOneTaken) {
    struct Case {
        const char* keyword;
        std::vector<const char*> taken;
        const char* allowed;
    };
    const Case cases[] = {
        {"#q-unit", {"m3/s", "m3/m", "m3/h", "m3/d"}, "m3/s, m3/m, m3/h, m3/d"},
        {"#rho-mass",
         {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"},
         "kg/m3, g/l, mg/l, \xC2\xB5g/l, mmol/l, mol/l"},
        {"#time-unit",
         {"sec", "min", "hour", "day", "year", "calendar", "s", "m", "h", "d", "a", "k", "c"},
         "sec, min, hour, day, year, calendar or one of s, m, h, d, a, k, c"},
    };
    for (const Case& c : cases) {
        for (const char* word : c.taken) {
            // (A calendar run without its start is refused for that.)
            runInput({{c.keyword, "", "", word}});
            EXPECT_EQ(output().find("Message  525"), std::string::npos)
                << c.keyword << " " << word << output();
        }
        EXPECT_EQ(runInput({{c.keyword, "", "", "xyz"}}), 4) << c.keyword;
        EXPECT_NE(output().find("Keyword " + std::string(c.keyword) + " (record 2 of demo.dbf), field UNIT:"),
                  std::string::npos)
            << c.keyword << output();
        EXPECT_NE(output().find(" Allowed: " + std::string(c.allowed) + "."), std::string::npos)
            << c.keyword << output();
    }
    // The switch of a row.
    EXPECT_EQ(runInput({{"#iterat", "x", "", "", "50"}}), 4);
    EXPECT_NE(output().find("Keyword #iterat (record 2 of demo.dbf), field JNR:"), std::string::npos)
        << output();
    // #iterat gives its values in its row: r (a table) is no choice there.
    EXPECT_NE(output().find(" Allowed: blank, j, y, n."), std::string::npos) << output();
    for (const char* sw : {"", "j", "y", "n"}) {
        runInput({{"#iterat", sw, "", "", "50"}});
        EXPECT_EQ(inputWarningCount(), 0) << sw << output();
    }
    // The German line.
    INSTALL.language = 2;
    EXPECT_EQ(runInput({{"#iterat", "", "", "", "0"}}), 4);
    EXPECT_NE(output().find("Schl\xC3\xBCsselwort #iterat (Satz 2 von demo.dbf), Feld INTEGER:"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find(" Zul\xC3\xA4ssig: 2 bis 1000000."), std::string::npos) << output();
    INSTALL.language = 1;
}

}  // namespace
