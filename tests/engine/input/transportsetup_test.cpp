// The transport keywords of the control data set in the input phase, the
// tracer decision, the dispersivity message and the isotherm scan after the
// walk, and the files of the PHREEQC coupling.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/input/build_input.h"
#include "foundation/register/model_time.h"
#include "transport_fixture.h"

namespace {

namespace fs = std::filesystem;
using projecttest::ControlRow;
using projecttest::writeTable;

// Runs the input phase on a small project whose control rows each case supplies, then looks at the
// settings and arrays it leaves. Settings live in RUN.control, MIGDATA and the named memory
// arrays, which outlast a single run, so tests with several runs must clear what they check.
class TransportSetup : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        // The dimension table is named after the first four letters of the project code,
        // "demodime.dbf" for a code starting with "demo". The base SetUp has to come first, since
        // it prepares the project this table is written into.
        projecttest::writeDimensions(data(code_.substr(0, 4) + "dime.dbf"), 2, 2, 1);
    }
    // Removes the component arrays of an earlier run of the input phase.
    static void removeComponentArrays() {
        for (const char* name : {"geor", "geodif", "geozer"}) {
            int32_t status = 0;
            // MEMNR gives 0 for an array that does not exist, and such a name is passed over, so
            // the helper can also be called before the first run.
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
        }
    }
};

TEST_F(TransportSetup, KeywordsGivenInTheRow) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        // The check is a function because it must look at the settings after the run, not when the
        // table of cases is built.
        std::function<bool()> check;
    };
    // A reference and not a copy: the checks below see through it what the latest run has stored.
    const TransportSettings& t = RUN.control.transport;
    // Compares exactly, without a tolerance. The expected value therefore has to be formed the way
    // the input forms it, as in 1e-5f / 100.0f for the accuracy of 0.
    const auto accuracies = [&](float v) {
        return std::all_of(t.accuracy.begin(), t.accuracy.end(), [&](float a) { return a == v; });
    };
    // In a control row the fourth entry is the unit, the fifth an integer, the sixth a real and
    // the seventh its power of ten. An accuracy is given in per cent and kept as a fraction: 0.5
    // becomes 0.005, while 3 is cut to 1 per cent and becomes 0.01.
    const Case cases[] = {
        {"defaults",
         {},
         [&] {
             return t.nrho == 0 && t.longitudinalDispersivity == 10.0f && t.transversalFactor == 0.1f &&
                    t.verticalFactor == 0.1f && accuracies(0.01f) && t.upwind == 0 && !t.migBo &&
                    RUN.control.calculationKind == 1;
         }},
        {"dispersivity 20", {{"#disper", "", "", "", "", "20"}},
         [&] { return t.longitudinalDispersivity == 20.0f && t.transversalFactor == 0.1f && t.verticalFactor == 0.1f; }},
        {"accuracy 0.5 %", {{"#epsc", "", "", "", "", "0.5"}}, [&] { return accuracies(0.005f); }},
        {"accuracy above 1 %", {{"#epsc", "", "", "", "", "3"}}, [&] { return accuracies(0.01f); }},
        {"accuracy 0", {{"#epsc", "", "", "", "", "0"}}, [&] { return accuracies(1e-5f / 100.0f); }},
        {"random walk of 2000 particles",
         {{"#random", "", "", "", "2", "0.25"}},
         [&] {
             // The integer counts thousands of particles, so 2 gives 2000, and a row without it
             // gives 10000. 99999999 thousands would exceed a 32-bit integer and stop at
             // INT32_MAX. A random walk also sets one component and calculation kind 3.
             return RUN.control.randomWalkCount == 2000 && t.randomWalkValue == 0.25 && t.nrho == 1 &&
                    RUN.control.calculationKind == 3;
         }},
        {"random walk without a count", {{"#random"}}, [&] { return RUN.control.randomWalkCount == 10000; }},
        {"random walk beyond the largest count", {{"#random", "", "", "", "99999999"}},
         [&] { return RUN.control.randomWalkCount == INT32_MAX; }},
        {"switches",
         {{"#ntrans"}, {"#tracer"}, {"#upwind"}, {"#mig-bo"}},
         [&] { return MIGDATA::transportPorosity && t.tracer == 1 && t.upwind == 1 && t.migBo; }},
        {"three components",
         {{"#migrat", "", "", "", "3"}},
         [&] {
             // The row creates the component arrays along with the count, one value per component:
             // 1 in "geor" and 0 in "geodif".
             return t.nrho == 3 && RUN.control.calculationKind == 3 &&
                    reals("geor") == std::vector<float>{1, 1, 1} && reals("geodif") == std::vector<float>{0, 0, 0};
         }},
        {"diffusion and decay for every component",
         {{"#migrat", "", "", "", "2"}, {"#diffus", "", "", "", "", "1", "-9"}, {"#lambda", "", "", "", "", "3"}},
         [&] {
             // The single value of the row is spread over both components, with 1 and the power -9
             // giving 1e-9. Without a "log" unit the decay rates stay plain.
             return reals("geodif") == std::vector<float>{1e-9f, 1e-9f} &&
                    reals("geozer") == std::vector<float>{3, 3} && !MIGDATA::decayRateLog;
         }},
        {"decay rates with the log", {{"#migrat", "", "", "", "1"}, {"#lambda", "", "", "log", "", "3"}},
         [&] { return MIGDATA::decayRateLog; }},
        {"diffusion without components is passed over",
         {{"#diffus", "", "", "", "", "1"}, {"#lambda", "", "", "log", "", "1"}},
         [&] { return MEMNR("geodif") == 0 && MEMNR("geozer") == 0 && !MIGDATA::decayRateLog; }},
    };
    for (const Case& c : cases) {
        // Both resets are needed between cases. A porosity switch or log flag left in MIGDATA, or
        // a "geodif" from the case before, would make the last case fail, which expects neither
        // arrays nor the flag.
        MIGDATA::reset();
        removeComponentArrays();
        EXPECT_EQ(runInput(c.rows), 0) << c.what << output();
        EXPECT_TRUE(c.check()) << c.what;
    }
}

// The component accuracy is a percentage above 0 up to 1: the ends of the
// range (and 0.3, which no single holds exactly) are taken as given,
// without a word; a value beyond them is
// replaced (a larger one by 1, none by 1e-5) and said with INPUT 3060,
// which shows the value as the row gives it and the value taken, up to the
// largest the control data set holds (3.4e38; beyond it, and below
// 1.2e-38, its reader refuses the row).
TEST_F(TransportSetup, AReplacedComponentAccuracyIsShownAsGiven) {
    struct Case {
        const char* real;
        const char* exp;
        float taken;        // per cent
        const char* shown;  // the value in INPUT 3060; empty: no message
    };
    // The taken value is in per cent. 1E-30 and 1.2E-38 are tiny but still above 0, so they pass
    // without a message, whereas 1.00001 is already too large and is shown with enough digits to
    // tell it from 1.
    const Case cases[] = {
        {"1", "", 1.0f, ""},
        {"0.3", "", 0.3f, ""},
        {"1", "-30", 1e-30f, ""},
        {"1.00001", "", 1.0f, " 1.00001E+00"},
        {"3.4E+38", "", 1.0f, " 3.40000E+38"},
        {"1.2E-38", "", 1.2e-38f, ""},
        {"0", "", 1e-5f, " 0.00000E+00"},
        {"-2", "", 1e-5f, "-2.00000E+00"},
    };
    for (const Case& c : cases) {
        // The absence of message 3060 is checked too, so the output of earlier cases must be gone.
        console_.clear();
        EXPECT_EQ(runInput({{"#epsc", "", "", "", "", c.real, c.exp}}), 0) << c.real << "e" << c.exp << output();
        for (const float a : RUN.control.transport.accuracy)
            EXPECT_FLOAT_EQ(a, c.taken / 100.0f) << c.real << "e" << c.exp;
        // The shown value fills a field of 12 columns with the sign in the first, hence the blank
        // before positive numbers in the cases.
        const std::string text = std::string("the value ") + c.shown + " lies outside";
        if (*c.shown == '\0') {
            EXPECT_EQ(output().find("Message 3060 in INPUT"), std::string::npos) << c.real << "e" << c.exp << output();
        } else {
            EXPECT_NE(output().find(text), std::string::npos) << c.real << "e" << c.exp << output();
            // A value of 3.4E+38 must not be reported as cut to 3E+38.
            EXPECT_EQ(output().find("3.00000E+38"), std::string::npos) << output();
        }
    }
}

TEST_F(TransportSetup, WarningsAndContradictions) {
    struct Case {
        const char* what;
        std::vector<ControlRow> rows;
        const char* message;
        int32_t nrho;
        std::string trace;
    };
    // When migration and random walk meet, the row that came first keeps its transport: one
    // component after "#random", two after "#migrat" with 2. The second row is refused through
    // INPWAR, which therefore stands in the trace. A count of 20 is cut to 15 but still ends the
    // input with an error.
    const Case cases[] = {
        {"no components", {{"#migrat", "", "", "", "0"}}, "Decode integer is impossible.", 0, "SUBINP|"},
        {"negative components", {{"#migrat", "", "", "", "-2"}}, "Decode integer is impossible.", 0, "SUBINP|"},
        {"more than 15 components", {{"#migrat", "", "", "", "20"}}, "The number of the attributes is too large.", 15,
         "SUBINP|"},
        {"migration after random walk", {{"#random", "", "", "", "1"}, {"#migrat", "", "", "", "2"}},
         "Contradiction: #migration and #random_walk are mutually", 1, "INPWAR|SUBINP|"},
        // The same verdict in the other order: the random walk would
        // replace the transport of the two components.
        {"random walk after migration", {{"#migrat", "", "", "", "2"}, {"#random", "", "", "", "1"}},
         "Contradiction: #migration and #random_walk are mutually", 2, "INPWAR|SUBINP|"},
        {"negative dispersivity", {{"#disper", "", "", "", "", "-5"}}, "Incorrect values were found.", 0, "SUBINP|"},
    };
    for (const Case& c : cases) {
        // Each case ends with the same status 4, so the message, the remaining component count and
        // the trace are what tell the cases apart.
        EXPECT_EQ(runInput(c.rows), 4) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(RUN.control.transport.nrho, c.nrho) << c.what;
        EXPECT_EQ(traceback(), c.trace) << c.what;
    }
    // This looks at the result of the last case of the loop, so the negative dispersivity has to
    // stay the last one.
    EXPECT_EQ(RUN.control.transport.longitudinalDispersivity, 10.0f);  // the negative value was not taken
}

TEST_F(TransportSetup, ComponentListsOfEveryLength) {
    // A "#lambda" or "#diffus" table of one value per component, five a
    // row and the last row ended after its last value: every count of
    // components from 1 to 15 takes its N values (the blank fields after
    // them hold none); one value more or fewer is refused with their count.
    std::vector<dbtest::Field> fields;
    // Builds the columns REAL1, EXP1 to REAL5, EXP5, that is ten fields for five values per row.
    // The cell positions in the lambda below depend on this alternating order.
    for (int k = 1; k <= 5; ++k) {
        fields.push_back({"REAL" + std::to_string(k), 'N', 12, 4});
        fields.push_back({"EXP" + std::to_string(k), 'N', 3});
    }
    // Writes the values 1, 2, 3 and so on, each with the power -6, into a table of the given name.
    auto table = [&](const std::string& file, int values) {
        std::vector<std::vector<std::string>> rows;
        for (int v = 1; v <= values; ++v) {
            // Every sixth value opens a new row of ten blank cells, so cells after the last value
            // stay blank. Value 7, for example, goes to the second row, with "7" in cell 2 (REAL2)
            // and "-6" in cell 3 (EXP2).
            if ((v - 1) % 5 == 0) rows.emplace_back(10, "");
            rows.back()[static_cast<size_t>(2 * ((v - 1) % 5))] = std::to_string(v);
            rows.back()[static_cast<size_t>(2 * ((v - 1) % 5) + 1)] = "-6";
        }
        writeTable(data(file), fields, rows);
    };
    for (int n = 1; n <= 15; ++n) {
        const std::string components = std::to_string(n);
        table("demolamb.dbf", n);
        table("demodiff.dbf", n);
        // The arrays of the previous count must go, otherwise a list of the old length could be
        // taken for the result of this run.
        MIGDATA::reset();
        removeComponentArrays();
        EXPECT_EQ(runInput({{"#migrat", "", "", "", components}, {"#lambda", "r"}, {"#diffus", "r"}}), 0)
            << n << " components\n" << output();
        std::vector<float> want;
        for (int v = 1; v <= n; ++v) want.push_back(static_cast<float>(v) * 1e-6f);
        const std::vector<float> decay = reals("geozer"), diffusion = reals("geodif");
        // The sizes are asserted before the loop, because it indexes both arrays by the length of
        // the expected list.
        ASSERT_EQ(decay.size(), want.size()) << n;
        ASSERT_EQ(diffusion.size(), want.size()) << n;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_FLOAT_EQ(decay[k], want[k]) << n << " components, value " << k + 1;
            EXPECT_FLOAT_EQ(diffusion[k], want[k]) << n << " components, value " << k + 1;
        }
        // One value fewer and one more are tried at every count, which also covers the step to a
        // new row: 5 components with 6 values need a second row. For one component the shorter
        // list would be empty and is left out.
        for (const int values : {n - 1, n + 1}) {
            if (values < 1) continue;
            table("demolamb.dbf", values);
            MIGDATA::reset();
            removeComponentArrays();
            EXPECT_NE(runInput({{"#migrat", "", "", "", components}, {"#lambda", "r"}}), 0) << n;
            char text[64];
            // The count in the message is right-aligned in six columns, so it is built with the
            // same width here.
            std::snprintf(text, sizeof text, "Warning: %6d values were found.", values);
            EXPECT_NE(output().find(text), std::string::npos) << n << " components, " << values << " values\n"
                                                             << output();
            // A refused list must not leave a partly filled array behind, since other code tells
            // by MEMNR whether decay rates exist.
            EXPECT_EQ(MEMNR("geozer"), 0) << n;
        }
    }
}

// All three keywords take their tables from the data folder in one run, with "#migrat" first
// because the arrays and the isotherm rows depend on the number of components.
TEST_F(TransportSetup, TablesOfTheTransportKeywords) {
    writeTable(data("demomigr.dbf"), {{"NRHO", 'N', 4}, {"NAKT", 'N', 4}, {"COM", 'C', 10}}, {{"2", "3", ""}});
    // With FTRANSH present the slots are 25, FLONGV 0 and FTRANS 0.3. The second slot ends in
    // transversalFactor, where the 0 is replaced by the default 0.1, and the third in
    // verticalFactor, which becomes 0.3.
    writeTable(data("demodisp.dbf"),
               {{"DLONG", 'N', 10, 2}, {"FLONGV", 'N', 10, 2}, {"FTRANS", 'N', 10, 2}, {"FTRANSH", 'N', 10, 2}},
               {{"25", "0", "0.3", "0"}});
    std::vector<dbtest::Field> isotherm = {{"ISOT", 'N', 3},    {"IEIG", 'N', 3},    {"K1D", 'N', 8, 3},
                                           {"E", 'N', 8, 3},    {"K2D", 'N', 8, 3},  {"LAMBDA1", 'N', 8, 3},
                                           {"LAMBDA2", 'N', 8, 3}, {"RHO1", 'N', 8, 3}, {"RHO2", 'N', 8, 3},
                                           {"LFZERO", 'C', 1}};
    // Two rows of the same class 1, one for each of the two components. The class is counted once,
    // so nisot is 1 and not 2.
    writeTable(data("demoisot.dbf"), isotherm,
               {{"1", "1", "0.5", "1", "0", "0", "0", "1", "1", "j"}, {"1", "2", "0.7", "1", "0", "0", "0", "1", "1", "j"}});
    EXPECT_EQ(runInput({{"#migrat", "r"}, {"#disper", "r"}, {"#isothe", "r", "", "LOG"}}), 0) << output();
    const TransportSettings& t = RUN.control.transport;
    EXPECT_EQ(t.nrho, 2);
    EXPECT_EQ(t.nrhm, 3);
    // The array shows that the count read from the table, and not just one in the row, sizes the
    // component arrays.
    EXPECT_EQ(reals("geor").size(), 2u);
    // A transversal factor of 0 takes its default 0.1.
    EXPECT_FLOAT_EQ(t.longitudinalDispersivity, 25.0f);
    EXPECT_FLOAT_EQ(t.transversalFactor, 0.1f);
    EXPECT_FLOAT_EQ(t.verticalFactor, 0.3f);
    EXPECT_EQ(t.nisot, 1);
    EXPECT_TRUE(t.isotherms);
    // The letter case of the unit counts.
    EXPECT_FALSE(MIGDATA::decayRateLog);
    // The message shows one decimal more wherever the field has room.
    EXPECT_NE(output().find("longitudinal dispersivity horizonal:  25.00 m\n"
                            "  longitudinal dispersivity vertical :    \"   m * 0.300\n"
                            "  transversal  dispersivity          : ldisp,act* 0.100\n"),
              std::string::npos)
        << output();
}

// The walk meets "#isothe" before "#rho-mass", so the conversion must not depend on the unit being
// known when the isotherm row is reached.
TEST_F(TransportSetup, DensityUnitHoldsWhereverItsRowStands) {
    // The density unit row after the isotherm row still converts the limit
    // concentrations of the isotherm table.
    writeTable(data("demoisot.dbf"),
               {{"ISOT", 'N', 3}, {"IEIG", 'N', 3}, {"K1D", 'N', 8, 3}, {"E", 'N', 8, 3}, {"K2D", 'N', 8, 3},
                {"LAMBDA1", 'N', 8, 3}, {"LAMBDA2", 'N', 8, 3}, {"RHO1", 'N', 8, 3}, {"RHO2", 'N', 8, 3},
                {"LFZERO", 'C', 1}},
               {{"1", "1", "1", "1", "1", "0", "0", "500", "20", "j"}});
    EXPECT_EQ(runInput({{"#migrat", "", "", "", "1"}, {"#isothe", "r"}, {"#rho-mass", "", "", "mg/l"}}), 0)
        << output();
    // One class of one component makes a record of eight values, beginning with K1D. RHO1 and RHO2
    // are therefore at positions 5 and 6, and 500 and 20 mg/l are divided by 1000 to give 0.5 and
    // 0.02.
    const std::vector<float> record = reals("geoisoth");
    // Asserted, because the two checks that follow index into the record.
    ASSERT_EQ(record.size(), 8u);
    EXPECT_FLOAT_EQ(record[5], 0.5f);
    EXPECT_FLOAT_EQ(record[6], 0.02f);
}

TEST_F(TransportSetup, DecayRelationsReadOnlyFromTheDataFolder) {
    writeTable(data("demomigr.dbf"), {{"NRHO", 'N', 4}, {"NAKT", 'N', 4}}, {{"1", "0"}});
    const std::vector<dbtest::Field> decay = {{"MIGNR", 'N', 3}, {"KONZ", 'N', 8, 2}, {"LAMBDA", 'N', 8, 2}};
    // Two rows give the decay rate of component 1 at the concentrations 1 and 2.
    writeTable(data("demolamc.dbf"), decay, {{"1", "1", "1"}, {"1", "2", "1"}});
    EXPECT_EQ(runInput({{"#migrat", "r"}, {"#lamc", "r", "", "log"}}), 0) << output();
    EXPECT_TRUE(MIGDATA::lambdac.allocated);
    EXPECT_TRUE(MIGDATA::decayRateLog);
    // From the shared folder the table is not read.
    MIGDATA::reset();
    // The same table now lies in the shared folder alone. The reset just before clears the flag of
    // the first run, so a false result means that this run did not read it. The run still ends
    // with 0: the table left unread is no error here.
    fs::remove(data("demolamc.dbf"));
    writeTable(shared("demolamc.dbf"), decay, {{"1", "1", "1"}, {"1", "2", "1"}});
    EXPECT_EQ(runInput({{"#migrat", "r"}, {"#lamc", "r"}}), 0) << output();
    EXPECT_FALSE(MIGDATA::lambdac.allocated);
}

// The decision is tested without a walk: the arrays, the calculation kind and the settings are set
// by hand and the step after the walk is called directly.
TEST_F(TransportSetup, TracerDecisionAndDispersivityMessage) {
    struct Case {
        const char* what;
        int32_t kind;
        bool densities, ldisp;
        int32_t tracer;
        int32_t message;  // 0 none
        // The last case starts with the tracer switched on, as its row would leave it, and must
        // keep it although transport and densities are present. The other cases rely on the
        // default false.
        bool given = false;  // a "#tracer" row
    };
    // Kinds 1, 2 and 4 without densities become tracer runs, while a density array or plain
    // transport (kind 3) leaves the tracer at 0. The message appears for the kinds 3 and 4: 826
    // normally, 827 when a dispersivity array exists.
    const Case cases[] = {
        {"flow without densities", 1, false, false, 1, 0},
        {"flow with densities", 1, true, false, 0, 0},
        {"flow with identification", 2, false, false, 1, 0},
        {"transport", 3, false, false, 0, 826},
        {"transport with a dispersivity array", 3, false, true, 0, 827},
        {"transport with identification", 4, false, false, 1, 826},
        {"transport of a tracer", 3, true, false, 1, 826, true},
    };
    for (const Case& c : cases) {
        // The presence of these two arrays is itself an input of the decision, so those of the
        // case before have to be removed.
        for (const char* name : {"georho", "geoldisp"}) {
            int32_t status = 0;
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
        }
        int32_t index = 0;
        int32_t status = 0;
        // One element without a value is enough, since it is the presence of the array that the
        // cases vary.
        if (c.densities) MEMDEF("georho", MEMORYMOD::kReal, 4, 1, 0, 0, 0, index, status);
        if (c.ldisp) MEMDEF("geoldisp", MEMORYMOD::kReal, 4, 1, 0, 0, 0, index, status);
        RUN.control.transport = TransportSettings{};
        // A factor unlike the default 0.1, so that the 0.25 in message 827 can be traced to this
        // setting.
        RUN.control.transport.verticalFactor = 0.25f;
        RUN.control.transport.tracer = c.given ? 1 : 0;
        RUN.control.calculationKind = c.kind;
        console_.clear();
        TRANSPORTAFTERWALK(status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(RUN.control.transport.tracer, c.tracer) << c.what;
        // The build makes no density of a tracer's components.
        EXPECT_EQ(BUILD_INPUT.constantDensity, c.tracer == 1) << c.what;
        // Each message is counted as well as found: the expected one must come exactly once and
        // the other not at all.
        EXPECT_EQ(shown(826), c.message == 826 ? 1u : 0u) << c.what << output();
        EXPECT_EQ(shown(827), c.message == 827 ? 1u : 0u) << c.what << output();
        if (c.message == 827) {
            EXPECT_NE(output().find("longitudinal dispersivity vertical :       \"     * 0.25"), std::string::npos)
                << output();
        }
    }
}

// The scan judges by the control rows: no isotherm table is written in this test, yet the rows
// with "r " and "p " set the switch. It takes a transport run, a table switch and one of the two
// keywords together.
TEST_F(TransportSetup, IsothermScan) {
    struct Case {
        const char* what;
        int32_t kind;
        const char* keyword;
        const char* sw;
        const char* unit;
        bool isotherms, log;
    };
    // The log flag follows the unit of an "#isothe" row that names a table. The same unit in a row
    // without a table, in a flow run or at "#monodk" leaves the flag off.
    const Case cases[] = {
        {"table of the data folder", 3, "#isothe", "r ", "log", true, true},
        {"table of the shared folder", 3, "#isothe", "p ", "", true, false},
        {"value in the row", 3, "#isothe", "  ", "log", false, false},
        {"flow run", 1, "#isothe", "r ", "log", false, false},
        // The Monod table defines the classes as well; its unit gives no
        // logarithms.
        {"Monod table", 3, "#monodk", "r ", "log", true, false},
        {"Monod table without its table", 3, "#monodk", "  ", "", false, false},
        {"another keyword", 3, "#lambda", "r ", "log", false, false},
    };
    for (const Case& c : cases) {
        // Each case needs both flags off at the start, since the scan of the case before may have
        // set them.
        MIGDATA::reset();
        RUN.control.transport = TransportSettings{};
        entry(c.keyword, c.sw, "demoisot.dbf", 0.0, 0, c.unit);
        RUN.control.calculationKind = c.kind;
        int32_t status = 0;
        ISOTHERMSCAN(status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(RUN.control.transport.isotherms, c.isotherms) << c.what;
        EXPECT_EQ(MIGDATA::decayRateLog, c.log) << c.what;
    }
}

// ---------------------------------------------------------------------------

class PhreeqcSetup : public TransportFixture {
  protected:
    // PHREEQC's command file in the output folder, where the coupling runs
    // it.
    void SetUp() override {
        TransportFixture::SetUp();
        // Places a command file that can be run, so that tests which are not about the program
        // itself get past the check at the "#phreeq" row.
        program(fs::perms::owner_all);
    }
    void program(fs::perms mode) {
        {
            // The inner block closes the stream, so the script is completely written before its
            // mode is changed. The script does nothing but end with 0.
            std::ofstream out(project_ / "phreeqc");
            out << "#!/bin/sh\nexit 0\n";
        }
        fs::permissions(project_ / "phreeqc", mode);
    }
    fs::path result(const std::string& name) const { return project_ / "result" / name; }
    // The steps after the walk, where the table coupling copies its table.
    int32_t afterWalk() {
        int32_t status = 0;
        // The handler at the row only records that a table is to be copied. Tests that look at the
        // copied table must therefore call this step after handle().
        TRANSPORTAFTERWALK(status);
        return status;
    }
};

TEST_F(PhreeqcSetup, FileExchangeNamesItsFiles) {
    entry("#phreeq", "  ");
    // A count that the file exchange has to put back to 0. The table coupling in a later test
    // keeps the same 4.
    transport().nrhm = 4;
    EXPECT_EQ(handle(), 0) << output();
    const TransportSettings& t = transport();
    EXPECT_TRUE(t.phreeqc);
    EXPECT_FALSE(t.phreeqcTable);
    EXPECT_FALSE(t.phreeqcRestartCopy);
    EXPECT_EQ(t.nrhm, 0);
    // The names are only formed here; this test does not create the result folder, and the handler
    // still ends with 0.
    EXPECT_EQ(t.transportOutput, result("transport.out").string());
    EXPECT_EQ(t.transportOutputCopy, result("transport.out").string());
    EXPECT_EQ(t.transportInput, result("transport.in").string());
    EXPECT_EQ(t.phreeqcInfo, result("phreeqc.info").string());
}

// PHREEQC is looked for at its row: a command file that is missing or
// cannot be run, and for the table coupling neither one nor a phreeqc on
// the search path, end the input naming the file and the reason; the
// table coupling takes a phreeqc of the search path.
TEST_F(PhreeqcSetup, TheProgramIsLookedForAtItsRow) {
    struct Case {
        const char* what;
        const char* sw;
        bool file;
        fs::perms mode;
        bool onThePath;
        const char* message;  // empty: taken
    };
    // The search path helps the table coupling but not the file exchange: the second case has a
    // phreeqc on the path and still ends with 3175. A file that exists but lacks the mode to run
    // has its own message, 3176.
    const Case cases[] = {
        {"the exchange's command file", "  ", true, fs::perms::owner_all, false, ""},
        {"the exchange without it", "  ", false, fs::perms::owner_all, true, "Message 3175 in INPUT"},
        {"the exchange's file without the mode to run it", "  ", true, fs::perms::owner_read, false,
         "Message 3176 in INPUT"},
        {"the table coupling's command file", "r ", true, fs::perms::owner_all, false, ""},
        {"the table coupling with phreeqc on the search path", "r ", false, fs::perms::owner_all, true, ""},
        {"the table coupling with neither", "r ", false, fs::perms::owner_all, false, "Message 3177 in INPUT"},
    };
    const char* kept = std::getenv("PATH");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string path = kept != nullptr ? kept : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand, so that each case has a new project. SetUp puts a
        // command file there again, which is why it is removed further down before the case
        // decides about its own.
        TearDown();
        SetUp();
        // A phreeqc in a folder of the search path.
        const fs::path bin = project_ / "bin";
        fs::create_directories(bin);
        {
            std::ofstream out(bin / "phreeqc");
            out << "#!/bin/sh\nexit 0\n";
        }
        // This phreeqc exists in every case; whether it can be found depends on the search path
        // alone.
        fs::permissions(bin / "phreeqc", fs::perms::owner_all);
        fs::remove(project_ / "phreeqc");
        if (c.file) program(c.mode);
        ::setenv("PATH", c.onThePath ? bin.c_str() : "/nonexistent-folder-of-no-program", 1);
        entry("#phreeq", c.sw, std::string(c.sw) == "r " ? "demophre.dbf" : "");
        // The path is changed for this one call and restored before anything is checked, so a
        // failed check cannot leave the rest of the program with the wrong path.
        const int32_t status = handle();
        ::setenv("PATH", path.c_str(), 1);
        if (*c.message == '\0') {
            EXPECT_EQ(status, 0) << output();
            continue;
        }
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        // Each refusal names the place of the project's command file, also when the search path
        // was tried as well.
        EXPECT_NE(output().find((project_ / "phreeqc").string()), std::string::npos) << output();
    }
}

TEST_F(PhreeqcSetup, TableOfAFreshRunIsCopied) {
    fs::create_directories(project_ / "result");
    writeTable(data("demophre.dbf"), {{"NR", 'N', 6}, {"PH", 'N', 8, 3}}, {{"1", "7.5"}, {"2", "6.5"}});
    {
        // An older table, longer than the new one, lies in the result folder. The comparison at
        // the end would show any rest of it.
        std::ofstream old(result("phreeqc.dbf"));
        old << std::string(5000, 'x');
    }
    entry("#phreeq", "r ", "demophre.dbf");
    transport().nrhm = 4;
    EXPECT_EQ(handle(), 0) << output();
    const TransportSettings& t = transport();
    EXPECT_TRUE(t.phreeqcTable);
    // The handler sets this flag as the order for the copy, which afterWalk() then carries out.
    EXPECT_TRUE(t.phreeqcRestartCopy);
    EXPECT_FALSE(t.phreeqc);
    EXPECT_EQ(t.nrhm, 4);
    EXPECT_EQ(t.transportOutput, result("phreeqc.dbf").string());
    EXPECT_EQ(afterWalk(), 0) << output();
    // Compared as whole files, so the copy must match the table byte for byte.
    EXPECT_EQ(fileContent(result("phreeqc.dbf")), fileContent(data("demophre.dbf")));
}

TEST_F(PhreeqcSetup, RestartCopiesTheTableSavedAtTheRestartTime) {
    struct Case {
        const char* what;
        int32_t unit;
        double restartTime;
        const char* saved;
    };
    std::string date = "15.03.2021";
    double calendar = 0.0;
    // Turns the date into the number that the restart time holds for a calendar unit, so the case
    // does not depend on how that number is counted.
    GEODAD(date, calendar, 1);
    // The name is "ph" followed by the restart time in the model's unit. 864000 s are 10 days,
    // giving "ph10", and 7200 s are 2 hours, giving "ph2". Seconds are written with all their
    // digits, and 15.03.2021 becomes year and month, a point and the day.
    const Case cases[] = {
        {"ten days", 4, 864000.0, "ph10"},
        {"two hours", 3, 7200.0, "ph2"},
        {"a long number of seconds", 1, 12345678.0, "ph12345678"},
        {"a calendar date", 6, calendar, "ph202103.15"},
    };
    fs::create_directories(project_ / "result");
    fs::create_directories(saved(""));
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the copy. Its text is the name of the case, which shows later that this very file
        // was taken.
        std::ofstream(saved(c.saved)) << c.what;
        entry("#phreeq", "r ", "demophre.dbf");
        // A restart takes the saved table instead of the one in the data folder. The latter is not
        // written in this test, and the handler has to accept that.
        RUN.control.freshStart = false;
        MODEL_TIME.timeUnit = c.unit;
        MODEL_TIME.restartTime = c.restartTime;
        EXPECT_EQ(handle(), 0) << c.what << output();
        EXPECT_EQ(afterWalk(), 0) << c.what << output();
        EXPECT_EQ(fileContent(result("phreeqc.dbf")), c.what) << c.what;
    }
}

// The row "#restar" after "#phreeq": the copy waits for the walk's end, when
// the restart is known, and takes the table saved at the restart time.
TEST_F(PhreeqcSetup, ARestartAfterTheRowTakesTheSavedTable) {
    fs::create_directories(project_ / "result");
    fs::create_directories(saved(""));
    writeTable(data("demophre.dbf"), {{"NR", 'N', 6}}, {{"1"}});
    std::ofstream(saved("ph10")) << "saved at 10 days";
    entry("#phreeq", "r ", "demophre.dbf");
    // At the row the run still looks like a fresh start. A copy made at that moment would take the
    // table of the data folder, and the comparison at the end would fail.
    RUN.control.freshStart = true;
    EXPECT_EQ(handle(), 0) << output();
    RUN.control.freshStart = false;
    MODEL_TIME.timeUnit = 4;
    // 864000 s in the unit of days lead to "ph10", the file written above.
    MODEL_TIME.restartTime = 864000.0;
    EXPECT_EQ(afterWalk(), 0) << output();
    EXPECT_EQ(fileContent(result("phreeqc.dbf")), "saved at 10 days");
}

TEST_F(PhreeqcSetup, FailuresEndTheInput) {
    struct Case {
        const char* what;
        bool fresh, resultFolder;
        const char* message;
        std::string trace;
    };
    writeTable(data("demophre.dbf"), {{"NR", 'N', 6}}, {{"1"}});
    // The first case has a source but no folder to write to. The second has the folder, but its
    // restart time of 86400 s, one day, asks for a saved table that was not written. Reading and
    // writing errors have different messages but the same trace.
    const Case cases[] = {
        {"no result folder", true, false, "I/O-error during write:", "GEOCOPY|INPCOPY|"},
        {"no saved table", false, true, "I/O-error during read:", "GEOCOPY|INPCOPY|"},
    };
    for (const Case& c : cases) {
        // Clears the folder of the case before, including any table copied into it.
        fs::remove_all(project_ / "result");
        if (c.resultFolder) fs::create_directories(project_ / "result");
        entry("#phreeq", "r ", "demophre.dbf");
        RUN.control.freshStart = c.fresh;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.restartTime = 86400.0;
        // The handler succeeds in both cases, because the error arises with the copy after the
        // walk.
        EXPECT_EQ(handle(), 0) << c.what << output();
        EXPECT_GT(afterWalk(), 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback(), c.trace) << c.what;
    }
}

TEST_F(PhreeqcSetup, OutputFolderMustBeNamed) {
    // The new content names the data folder and no output folder. The names kept from the old
    // content are then reset, so that the handler works with this one.
    std::ofstream(project_ / "filname", std::ios::trunc) << "geodbs   " << (project_ / "data").string() << "\r\n";
    resetFilename();
    entry("#phreeq", "  ");
    EXPECT_GT(handle(), 0);
    // The coupling must not be left switched on when its files could not be named.
    EXPECT_FALSE(transport().phreeqc);
}

// ---------------------------------------------------------------------------

class VerificationProject : public TransportFixture {
  protected:
    // Set in the constructor, since GoogleTest calls SetUp after it and the project is then built
    // with this code. The tables of the project start with its first four letters, "veri".
    VerificationProject() { code_ = "verify01"; }
};

// Follows the dispersivity table through the whole input phase instead of a direct call of the
// reader, with the project code coming from the fixture.
TEST_F(VerificationProject, InputPhaseWritesTheCheckFile) {
    projecttest::writeDimensions(data("veridime.dbf"), 2, 2, 1);
    writeTable(data("veridisp.dbf"),
               {{"DLONG", 'N', 10, 2}, {"FLONGV", 'N', 10, 2}, {"FTRANS", 'N', 10, 2}, {"FTRANSH", 'N', 10, 2}},
               {{"10", "0.5", "0.1", "0"}});
    EXPECT_EQ(runInput({{"#migrat", "", "", "", "1"}, {"#disper", "r"}}), 0) << output();
    EXPECT_EQ(fileContent(data("dlong.txt")), "     10.00      0.50      0.10\n");
    // The check file lists the slots as read: 10, 0.5, 0.1. In the settings the second slot
    // becomes transversalFactor and the third verticalFactor. Neither is 0, so no default replaces
    // them.
    EXPECT_FLOAT_EQ(RUN.control.transport.verticalFactor, 0.1f);
    EXPECT_FLOAT_EQ(RUN.control.transport.transversalFactor, 0.5f);
}

}  // namespace
