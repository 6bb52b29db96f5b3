// The input phase as a whole: a project with every kind of keyword row, the
// dispatch of single entries, the steps after the walk, and damaged control
// data sets.
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/input/climate_stations.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/grid_outline.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"

namespace {

namespace fs = std::filesystem;
using projecttest::ControlRow;

void emptyTable(const fs::path& file) {
    projecttest::writeTable(file, {{"COM", 'C', 10}}, {{""}});
}

class DriverTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        projecttest::writeDimensions(data("demodime.dbf"), 10, 8, 3);
    }
    // The keywords named by the "is not read" warnings in the protocol, in
    // their order (the console holds repeated messages back).
    std::vector<std::string> pendingKeywords() const {
        std::vector<std::string> keys;
        const std::string marker = "Warning: Keyword ";
        const std::string out = fileContent(project_ / "protokol.txt");
        for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
            std::string key = out.substr(at + marker.size(), 7);
            key.erase(key.find_last_not_of(' ') + 1);
            keys.push_back(key);
        }
        return keys;
    }
    // Runs one entry through the keyword handlers, after the preparation;
    // its table is an empty table in the data folder.
    int32_t dispatch(
        const std::string& keyword, const std::string& sw = "  ",
        const std::function<void()>& prepare = [] {}) {
        emptyTable(data("demox.dbf"));
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        resetSpool();
        SpoolEntry& e = SPOOL_TABLE[1];
        e.keyword = FIXEDTEXT::fit(keyword, 15);
        e.sw = sw;
        e.table = FIXEDTEXT::fit("demox.dbf", 12);
        SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = 2;
        WALK = InputWalk{};
        WALK.entry = 1;
        WALK.keyword = e.key7();
        prepare();
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        HANDLEKEYWORD(status);
        return status;
    }
};

TEST_F(DriverTest, ProjectWithEveryKindOfRow) {
    // A magnifier, tables in the data folder and in the shared database
    // folder, a saved run to restart from.
    projecttest::writeMagnifiers(data("demolupe.dbf"), {{"1", "pit", "2", "2", "2", "3", "2", "3", ""}});
    projecttest::writeTable(
        data("demoauss.dbf"),
        {{"I1", 'N', 3}, {"I2", 'N', 3}, {"J1", 'N', 3}, {"J2", 'N', 3}, {"K1", 'N', 3}, {"K2", 'N', 3}},
        {{"2", "9", "1", "8", "1", "3"}});
    // The recharge table of the shared folder names a cell outside the grid.
    {
        std::vector<dbtest::Field> gwf = {{"LUPE", 'C', 4}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 4},
                                          {"GEL", 'N', 8, 2}};
        std::vector<std::string> row = {"", "0", "1", "1", "50"};
        for (int k = 1; k <= 7; ++k) {
            gwf.push_back({"F" + std::to_string(k), 'N', 6, 2});
            gwf.push_back({"G" + std::to_string(k), 'N', 6, 2});
            row.push_back(std::to_string(k));
            row.push_back("1");
        }
        gwf.push_back({"RDF", 'N', 6, 2});
        row.push_back("0");
        projecttest::writeTable(shared("demogwf.dbf"), gwf, {row});
    }
    // The climate table of the shared folder holds a template row only.
    projecttest::writeTable(shared("demoklim.dbf"),
                            {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 8, 1}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2},
                             {"COM", 'C', 10}},
                            {{"1", "1", "1", "1", "muster"}});
    const std::vector<dbtest::Field> box = {{"I1", 'N', 3},   {"I2", 'N', 3},  {"J1", 'N', 3},
                                            {"J2", 'N', 3},   {"K1", 'N', 3},  {"K2", 'N', 3},
                                            {"W", 'N', 6, 2}, {"WEXP", 'N', 3}};
    projecttest::writeTable(data("demokf0.dbf"), box, {{"1", "10", "1", "8", "1", "3", "1", "-4"}});
    projecttest::writeTable(shared("demokf1.dbf"), box, {{"1", "1", "1", "1", "1", "1", "2", "-4"}});
    // The saved state of day 5: one cell and its head.
    fs::create_directories(saved(""));
    for (const auto& [file, name, values] :
         std::vector<std::tuple<std::string, std::string, std::vector<float>>>{
             {"topology", "topology", {0, 1, 1, 1}}, {"h_5", "sovh", {7.5f}}}) {
        int32_t index = 0;
        int32_t s = 0;
        MEMDEF(name, 4, 4, static_cast<int32_t>(values.size()), 1, 0, 0, index, s);
        MEMWTR(index, values, s);
        MEMOUT(name, saved(file).string(), s);
        MEMDEL(index, s);
        ASSERT_EQ(s, 0);
    }
    control({{"#aussch", "r"},
             {"#gwf", "R"},
             {"#klima", "r"},
             {"#kf", "r"},
             {"#brunne", "r"},  // no wells: passed over
             {"#foobar", "", "", "", "", "", "", "muster"},
             {"#zeitei", "n", "", "s"},
             {"#time-u", "", "", "d"},
             {"#begin", "", "", "", "", "0"},
             {"#ende", "J", "", "", "", "30"},
             {"#restar", "", "", "", "", "5"},
             {"#zeit", "", "", "", "", "10"},
             {"#save", "Y", "", "", "", "20"},
             {"#couran", "", "", "", "", "0.5"},
             {"#shorttime"},
             {"#statio"},
             {"#dimens", "r"},
             {"#lupe", "r"},
             {"#run"}});
    emptyTable(data("demobrun.dbf"));
    emptyTable(data("demodime.dbf"));
    projecttest::writeDimensions(data("demodime.dbf"), 10, 8, 3);
    CATINI("VELDRA", true);
    int32_t status = 0;
    SUBINP(status);
    ERRORLOGMOD::CATCLS();
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), "SUBINP|");
    EXPECT_NE(output().find("End of veldra because of the warnings listed above."), std::string::npos);
    // The entries in their processing order.
    EXPECT_EQ(spoolKeywords(),
              (std::vector<std::string>{"#couran", "#shorttime", "#statio", "#run", "#aussch", "#time-u",
                                        "#dimens", "#lupe", "#begin", "#ende", "#save", "#restar", "#zeit",
                                        "#kf", "#kf", "#gwf", "#klima", "#brunne", "#eof"}));
    EXPECT_EQ(SPOOL_TABLE[14].sw, "rg");
    EXPECT_EQ(SPOOL_TABLE[15].sw, "pl");
    EXPECT_EQ(SPOOL_TABLE[16].sw, "p ");
    // Every keyword has its reader.
    EXPECT_EQ(pendingKeywords(), std::vector<std::string>{});
    EXPECT_TRUE(CLIMATE_STATIONS.read);
    EXPECT_EQ(namedReals("geokf", status).size(), 240u);
    EXPECT_FLOAT_EQ(namedReals("lu!kf", status).front(), 2e-4f);
    EXPECT_EQ(MODEL_SECTION.i1, 2);
    EXPECT_EQ(MODEL_SECTION.i2, 9);
    // The saved head of day 5 replaced the initial state.
    std::vector<float> heads(10 * 8 * 3);
    MEMRDR(MEMNR("geoh"), heads, status);
    EXPECT_FLOAT_EQ(heads[0], 7.5f);
    EXPECT_NE(output().find("Warning: GWF-line is incorrect."), std::string::npos);
    // The settings of the other rows are in force.
    EXPECT_FLOAT_EQ(RUN.control.courant, 0.5f);
    EXPECT_EQ(RUN.control.shortRun, 1);
    EXPECT_EQ(RUN.control.flowRegime, 1);
    EXPECT_TRUE(RUN.control.terrain);  // "#gwf" sets it before its reader
    EXPECT_EQ(MODEL_TIME.timeUnit, 4);
    EXPECT_DOUBLE_EQ(MODEL_TIME.runLength, 30 * 86400.0);
    EXPECT_DOUBLE_EQ(MODEL_TIME.startTime, 5 * 86400.0);  // the restart moved the start
    EXPECT_FALSE(RUN.control.freshStart);
    EXPECT_GT(MEMNR("geoout"), 0);
    EXPECT_GT(MEMNR("geosav"), 0);
    EXPECT_EQ(MAGNIFIERS.count, 1);
    EXPECT_EQ(MODEL_SPOOL.m, 10);
}

// The control data set gives the boundary nodes ("#rast-d") in the entry
// after the one dispatched.
void boundaryNodesGiven() {
    SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#rast-d", 15);
    SPOOL_TABLE[3].keyword = FIXEDTEXT::fit("#eof", 15);
    SPOOL_COUNT = 3;
}

TEST_F(DriverTest, EntriesPassedOverWithoutAMessage) {
    struct Case {
        const char* what;
        const char* keyword;
        const char* sw;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"magnifier table read by the spool", "#lupe", "r ", [] {}},
        {"magnifier table by its English keyword", "#magnif", "  ", [] {}},
        {"origin read by the spool", "#urspru", "r ", [] {}},
        {"a row that stands for nothing", "#dummy", "  ", [] {}},
        {"dimensions read by the spool", "#dimens", "r ", [] {}},
        {"boundary series after boundary nodes with warnings", "#rabe-d", "r ", boundaryNodesGiven},
        {"wells without any well", "#brunne", "r ", boundaryNodesGiven},
        {"groups without any well", "#group", "r ", boundaryNodesGiven},
        {"hydrograph mask of a PEST run", "#gmask", "r ", [] { RUN.pestMode = true; }},
        {"observation mask of a PEST run", "#mmaske", "r ", [] { RUN.pestMode = true; }},
        {"leakage of a pa00 model", "#leakag", "rg", [] { MODEL_SPOOL.pa00 = true; }},
        {"porosity of a pa00 model", "#ne", "rg", [] { MODEL_SPOOL.pa00 = true; }},
        {"storage of a pa00 model", "#s0", "rg", [] { MODEL_SPOOL.pa00 = true; }},
        {"perturbations of a pa00 model", "#stoeru", "r ", [] { MODEL_SPOOL.pa00 = true; }},
        {"anisotropy of a pa00 model", "#sty", "rg", [] { MODEL_SPOOL.pa00 = true; }},
        {"evaporation areas need a table", "#efl", "  ", [] {}},
        {"initial state of one magnifier after the first", "#anfang", "rl",
         [] { WALK.firstInitialState = false; }},
    };
    for (const Case& c : cases) {
        RUN.pestMode = false;
        MODEL_SPOOL.pa00 = false;
        EXPECT_EQ(dispatch(c.keyword, c.sw, c.prepare), 0) << c.what;
        EXPECT_EQ(output(), "") << c.what;
    }
}

// A table that names boundaries of the boundary nodes table, in a control
// data set without "#rast-d" (or its twin): it is not read, and refused by
// its keyword, naming the keyword it needs (each name without the blanks
// that pad it to its field). With "#boundm" it is read.
TEST_F(DriverTest, BoundaryTablesWithoutTheBoundaryNodesAreRefused) {
    for (const char* keyword : {"#rabe-d", "#bounds", "#schlue", "#key-cu", "#brunne", "#well", "#gruppe", "#group"}) {
        EXPECT_EQ(dispatch(keyword, "r ", [] { BOUNDARY_COUNTS.nw = 1; }), 0) << keyword;
        EXPECT_TRUE(WALK.warning) << keyword;
        EXPECT_EQ(occurrences("Message 3451 in INPUT"), 1u) << keyword << output();
        EXPECT_NE(output().find(std::string("The table demox.dbf of keyword ") + keyword + " is not read"),
                  std::string::npos)
            << keyword << output();
        EXPECT_NE(output().find("needs the keyword #rast-d"), std::string::npos) << keyword;
        EXPECT_EQ(occurrences(" Read demox.dbf"), 0u) << keyword << output();
    }
    // The terrain table without a table of the recharge functions its cells
    // name is refused naming #gwfi; with the lysimeters it is read.
    EXPECT_EQ(dispatch("#terrai", "r "), 0);
    EXPECT_TRUE(WALK.warning);
    EXPECT_NE(output().find("The table demox.dbf of keyword #terrai is not read"), std::string::npos) << output();
    EXPECT_NE(output().find("needs the keyword #gwfi"), std::string::npos) << output();
    EXPECT_EQ(occurrences(" Read demox.dbf"), 0u) << output();
    dispatch("#terrai", "r ", [] {
        SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#lysime", 15);
        SPOOL_TABLE[3].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = 3;
    });
    EXPECT_EQ(occurrences("Message 3451 in INPUT"), 0u) << output();
    EXPECT_EQ(occurrences(" Read demox.dbf"), 1u) << output();
    const int32_t status = dispatch("#well", "r ", [] {
        boundaryNodesGiven();
        SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#boundm", 15);
        BOUNDARY_COUNTS.nw = 1;
    });
    EXPECT_GT(status, 0);  // read, and refused for its empty table
    EXPECT_EQ(occurrences("Message 3451 in INPUT"), 0u) << output();
    EXPECT_NE(traceback().find("READBRUN|"), std::string::npos) << traceback();
}

// A twin or a short form reaches the handler of the keyword it stands for.
TEST_F(DriverTest, TwinsReachTheHandlerOfTheirKeyword) {
    struct Case {
        const char* keyword;
        // The reader that reports the keyword; "" for a built reader that
        // opens the entry's table.
        const char* reader;
        std::function<void()> prepare;
        bool built = false;  // the reader is built and fails, with its name, on the empty table
    };
    const Case cases[] = {
        {"#amask", "", [] {}},
        {"#boundm", "readran", [] {}, true},
        {"#bounds", "readrab",
         [] {
             boundaryNodesGiven();
             WALK.boundaryNodes = true;
         },
         true},
        {"#gauges", "", [] {}},
        {"#gaugem", "",
         [] {
             int32_t status = 0;
             MESSSTELLEN::ALLOCMESSORT(1, status);
         }},
        {"#well", "readbrun",
         [] {
             boundaryNodesGiven();
             BOUNDARY_COUNTS.nw = 1;
         },
         true},
        {"#initia", "", [] {}},
    };
    for (const Case& c : cases) {
        const int32_t status = dispatch(c.keyword, "r ", c.prepare);
        if (c.built) {
            EXPECT_GT(status, 0) << c.keyword;
            EXPECT_NE(traceback().find(FIXEDTEXT::upperCopy(c.reader) + "|"), std::string::npos)
                << c.keyword << traceback();
        } else if (*c.reader == '\0') {
            EXPECT_EQ(occurrences(" Read demox.dbf"), 1u) << c.keyword << output();
        } else {
            EXPECT_EQ(status, 0) << c.keyword;
            EXPECT_EQ(occurrences("Keyword " + FIXEDTEXT::fit(c.keyword, 7) +
                                  " is not read: " + FIXEDTEXT::fit(c.reader, 8) + " is not available."),
                      1u)
                << c.keyword << output();
        }
        EXPECT_EQ(occurrences("Keyword unknown."), 0u) << c.keyword;
        BOUNDARY_COUNTS.nw = 0;
    }
    // The identification factors of a twin, without zones before them.
    EXPECT_EQ(dispatch("#ld-ide", "r "), 0);
    EXPECT_EQ(occurrences("Zones definition is missing."), 1u) << output();
}

// Every keyword that the class table accepts is either taken by a handler,
// passed over because the spool took it before the walk (or it ends the walk
// or stands for nothing), or warned about: none is ignored unseen.
TEST_F(DriverTest, EveryKeywordIsTakenOrWarnedAbout) {
    const std::set<std::string> passedOver = {"#lupe", "#magnif", "#urspru", "#eof", "#dummy", "#contou"};
    const std::set<std::string> warned = {"#zero", "#nsmax", "#mig-ar", "#dreiec", "#triang"};
    std::set<std::string> gotPassedOver;
    std::set<std::string> gotWarned;
    for (const std::string& keyword : classKeywords()) {
        const std::string trimmed = FIXEDTEXT::trimRight(keyword);
        const KeywordUse use = keywordUse(keyword);
        if (use == KeywordUse::PassedOver) gotPassedOver.insert(trimmed);
        if (use == KeywordUse::Warned) gotWarned.insert(trimmed);
        // The walk agrees: only a keyword warned about gets the warning.
        resetInputWarnings();
        dispatch(keyword, "r ");
        EXPECT_EQ(occurrences("Keyword unknown."), use == KeywordUse::Warned ? 1u : 0u)
            << trimmed << output();
        if (use == KeywordUse::PassedOver) {
            EXPECT_EQ(output(), "") << trimmed;
        }
    }
    EXPECT_EQ(gotPassedOver, passedOver);
    EXPECT_EQ(gotWarned, warned);
}

TEST_F(DriverTest, KeywordsAreComparedOnSevenCharacters) {
    struct Case {
        const char* keyword;
        const char* reader;  // the reader called, "" none
        size_t calls;
    };
    const Case cases[] = {
        {"#h", "readindf", 1},
        {"#hextr", "readtextr", 1},
        {"#hextrem", "readtextr", 1},
        {"#xhextr", "", 0},
        {"#h2", "", 0},
        {"#rho-mass", "", 0},
        {"#rho", "readindf", 1},
        {"#rhox", "", 0},
        {"#imask", "readimas", 1},
        {"#imaske", "readimas", 1},
        {"#kf3", "readindf", 1},
        {"#kf4", "", 0},
        {"#ne-ide", "", 0},
        {"#parame", "readparz", 1},
        {"#gwfi", "readgwfk", 1},  // the empty table ends the class count, before the second reader
        {"#tracer", "", 0},
        {"#anfang", "readanfa", 1},
        {"#terrai", "readter", 1},
    };
    for (const Case& c : cases) {
        // The terrain table needs a table of the recharge functions that
        // its cells name.
        dispatch(c.keyword, "r ", [&] {
            if (std::string(c.keyword) != "#terrai") return;
            SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#gwfi", 15);
            SPOOL_TABLE[3].keyword = FIXEDTEXT::fit("#eof", 15);
            SPOOL_COUNT = 3;
        });
        // A reader that is built opens the entry's table and shows it; one
        // that is not yet says so.
        const size_t pending = occurrences("is not read");
        EXPECT_EQ(pending + occurrences(" Read demox.dbf"), c.calls) << c.keyword << output();
        if (pending > 0) {
            EXPECT_NE(output().find(std::string(FIXEDTEXT::fit(c.reader, 8)) + " is not available"),
                      std::string::npos)
                << c.keyword << output();
        }
    }
}

TEST_F(DriverTest, ContradictionsEndTheInputPhase) {
    struct Case {
        const char* what;
        const char* keyword;
        int32_t regime;
        int32_t randomWalk;
        const char* message;
    };
    const Case cases[] = {
        {"protection areas in a transient run", "#schutz", 2, 0, "Protection area calculation and transient"},
        {"protection areas and random walk", "#protec", 1, 1000,
         "Protection area calculation and random walk"},
        {"path lines and random walk", "#pathli", 1, 1000, "Pathline calculation and random walk are"},
    };
    for (const Case& c : cases) {
        const int32_t status = dispatch(c.keyword, "r ", [&] {
            RUN.control.flowRegime = c.regime;
            RUN.control.randomWalkCount = c.randomWalk;
        });
        EXPECT_GT(status, 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback(), "INPWAR|") << c.what;
    }
    RUN.control.randomWalkCount = 0;
    // The random walk after the rows it excludes gets the verdict that those
    // rows get after it: the order of the rows decides nothing.
    struct After {
        const char* what;
        int32_t pathMode, kind;
        const char* message;
    };
    const After after[] = {
        {"random walk after path lines", 1, 1, "Pathline calculation and random walk are"},
        {"random walk after protection areas", 2, 1, "Protection area calculation and random walk"},
        {"random walk after migration", 0, 3, "Contradiction: #migration and #random_walk are mutually"},
    };
    for (const After& c : after) {
        const int32_t status = dispatch("#random", "  ", [&] {
            RUN.control.flowRegime = 1;
            RUN.control.pathMode = c.pathMode;
            RUN.control.calculationKind = c.kind;
        });
        EXPECT_GT(status, 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback(), "INPWAR|") << c.what;
        EXPECT_EQ(RUN.control.randomWalkCount, 0) << c.what;
    }
    RUN.control.pathMode = 0;
    RUN.control.calculationKind = 1;
}

TEST_F(DriverTest, ProtectionAreasOfASteadyRun) {
    // A steady run reads the points, switches the path mode and supplies
    // the isochrone times.
    projecttest::writeTable(
        data("demoschu.dbf"),
        {{"X", 'N', 8, 1}, {"Y", 'N', 8, 1}, {"MG", 'N', 2}, {"Z", 'N', 6, 1}, {"COM", 'C', 4}},
        {{"10.5", "20", "1", "0", ""}});
    control({{"#run"}, {"#statio"}, {"#schutz", "r"}});
    int32_t status = 0;
    SUBINP(status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(RUN.control.pathMode, 2);
    EXPECT_EQ(namedReals("geoxyz", status), (std::vector<float>{1.0f, 10.5f, 20.0f, -1e38f}));
    const int32_t index = MEMNR("geoisoc");
    ASSERT_GT(index, 0);
    std::vector<float> times(7);
    MEMRDR(index, times, status);
    // 0, 50 and 100 days, 1, 2, 10 and 30 years of 365.25 days, in seconds:
    // the last 30 x 365.25 x 86400 = 946,728,000 s (10,957.5 days).
    EXPECT_EQ(times, (std::vector<float>{0.0f, 50 * 86400.0f, 100 * 86400.0f, 365.25f * 86400.0f,
                                         2 * 365.25f * 86400.0f, 10 * 365.25f * 86400.0f, 946728000.0f}));
}

TEST_F(DriverTest, StepsAfterTheWalk) {
    // Widths of 12.5 m and 12 m both step 1200 cm; the porosity override
    // copies the nonzero cells.
    int32_t index = 0;
    int32_t status = 0;
    projecttest::writeDimensions(data("demodime.dbf"), 2, 2, 1);
    projecttest::writeOrigin(data("demoursp.dbf"), "4500000.75", "5600000");
    MEMDEF("geodx", 4, 4, 2, 0, 0, 0, index, status);
    MEMWTR(index, std::vector<float>{12.5f, 12.0f}, status);
    MEMDEF("geody", 4, 4, 2, 0, 0, 0, index, status);
    MEMWTR(index, std::vector<float>{100.0f, 0.9f}, status);
    MEMDEF("geope", 4, 4, 2, 2, 1, 0, index, status);
    MEMWTR(index, std::vector<float>{0.0f, 0.2f, 0.0f, 0.3f}, status);
    MEMDEF("geone", 4, 4, 2, 2, 1, 0, index, status);
    MEMWTR(index, std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f}, status);
    MEMDEF("geop0", 4, 4, 2, 2, 1, 0, index, status);
    MEMWTR(index, std::vector<float>{1e-3f, 0.0f, 0.0f, 0.0f}, status);
    control({{"#run"}});
    SUBINP(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(GRID_OUTLINE.m, 2);
    EXPECT_EQ(GRID_OUTLINE.xCentimetres, (std::vector<int64_t>{450000075, 450001275, 450002475}));
    EXPECT_EQ(GRID_OUTLINE.yCentimetres, (std::vector<int64_t>{560000000, 560010000, 560010000}));
    std::vector<float> ne(4);
    MEMRDR(MEMNR("geone"), ne, status);
    EXPECT_EQ(ne, (std::vector<float>{0.1f, 0.2f, 0.1f, 0.3f}));
    std::vector<float> s0(4);
    MEMRDR(MEMNR("geos0"), s0, status);  // defined by the override
    EXPECT_EQ(s0, (std::vector<float>{1e-3f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(MEMNR("geons"), 0);  // no source, no target
    // The magnifier structure as saved with the run.
    std::vector<int32_t> block(kMagnifierBlockWords);
    MEMRDI(MEMNR("geolup"), block, status);
    EXPECT_EQ(block[3489], 1);
    EXPECT_EQ(block[0], 0);
}

// The walk's state after an input phase, and its start state again after
// the one reset of the records (which a host program calls between runs).
TEST_F(DriverTest, TheWalkReturnsToItsStartWithTheResetOfTheRecords) {
    projecttest::writeDimensions(data("demodime.dbf"), 3, 2, 2);
    control({{"#run"}});
    int32_t status = 0;
    SUBINP(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(WALK.largestCells, 3 * 2 * 2);
    EXPECT_GE(WALK.entry, 1);
    EXPECT_EQ(WALK.keyword, "#eof   ");
    WALK.warning = WALK.skipEntry = WALK.boundaryNodes = WALK.endDate = true;
    WALK.firstInitialState = false;
    WALK.originFlag = "r ";
    ASSERT_FALSE(WALK == InputWalk{});
    SUBSYSTEM::resetRecords();
    EXPECT_TRUE(WALK == InputWalk{});
    EXPECT_TRUE(WALK.firstInitialState);
    EXPECT_EQ(WALK.largestCells, 0);
    EXPECT_EQ(WALK.originFlag, "  ");
}

TEST_F(DriverTest, AutomaticRefinementWithAllCharacterMagnifiers) {
    MAGNIFIERS.count = 31;
    projecttest::writeMagnifiers(data("demolupe.dbf"), {{"v", "last", "2", "2", "1", "1", "1", "1", ""}});
    control({{"#run"}, {"#lokale", "", "", "", "3"}});
    int32_t status = 0;
    SUBINP(status);
    EXPECT_EQ(status, 4);
    EXPECT_NE(output().find("The local refinement and its implementation v do not"), std::string::npos);
}

TEST_F(DriverTest, DamagedControlDataSets) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;
        const char* traceback;
    };
    const Case cases[] = {
        {"no control data set", [&] { fs::remove(data("demo.dbf")); },
         "Veldra-control-dataset not found:", "SPOOL|SUBINP|"},
        {"unknown keyword",
         [&] {
             control({{"#run"}, {"#timeunit"}});
         },
         "Keyword #timeunit       unknown.", "SPLPROOF|SPLRD|SPOOL|SUBINP|"},
        {"text in a number field",
         [&] {
             control({{"#run"}, {"#iterat", "", "", "", "many"}});
         },
         "type of field INTEGER", "DBREADER|SPLRD|SPOOL|SUBINP|"},
        {"number field that is text",
         [&] {
             auto fields = projecttest::controlFields();
             fields[5] = {"REAL", 'C', 16};
             projecttest::writeTable(data("demo.dbf"), fields,
                                     {{"#run"}, {"#anisot", "", "", "", "", "0,5x"}});
         },
         "type of field REAL", "DBREADER|SPLRD|SPOOL|SUBINP|"},
        {"keyword that means nothing to the walk",
         [&] {
             control({{"#run"}, {"#nsmax", "", "", "", "", "0.4"}});
         },
         "Record: #nsmax", "SUBINP|"},
        {"restart behind its end date, given before the end in row order",
         [&] {
             control({{"#run"},
                      {"#zeitei", "", "", "k"},
                      {"#beginn", "", "20100101"},
                      {"#restar", "", "20110301"},
                      {"#ende", "", "20101231"}});
             fs::create_directories(saved(""));
             std::ofstream(saved("h_201103.01")) << "x";
             std::ofstream(saved("topology")) << "x";
         },
         "Restart date must not be behind end date", "INPWAR|SUBINP|"},
    };
    for (const Case& c : cases) {
        control({{"#run"}});
        ERRORLOGMOD::reset();
        console_.clear();
        c.prepare();
        int32_t status = 0;
        SUBINP(status);
        expectFailure(c.what, status, c.message, c.traceback);
    }
}

// A control row whose empty fields the table holds as GDAL writes empty
// values, a number of stars and a date of zeros, is echoed with those
// fields blank, as the input reads them: its "Record:" line shows the
// keyword and no stars or zeros.
TEST_F(DriverTest, TheRecordLineOfAControlRowShowsEmptyFieldsBlank) {
    control({{"#run"}, {"#nsmax", "", "00000000", "", "********", "****************", "****"}});
    int32_t status = 0;
    SUBINP(status);
    EXPECT_GT(status, 0);
    const size_t at = output().find("Record: #nsmax");
    ASSERT_NE(at, std::string::npos) << output();
    const std::string line = output().substr(at, output().find('\n', at) - at);
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    EXPECT_EQ(line.find("00000000"), std::string::npos) << line;
}

// The 101st warning ends the input phase as an error: the run then ends
// through its end-of-run reports with the traceback of the reader.
TEST_F(DriverTest, MoreThanAHundredWarningsEndTheInputPhase) {
    std::vector<ControlRow> rows(102, ControlRow{"#anisot", "", "", "", "", "5"});
    rows.insert(rows.begin(), ControlRow{"#run"});
    control(rows);
    int32_t status = 0;
    SUBINP(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console_.output().find("End of veldra because of the warnings listed above"), std::string::npos);
    EXPECT_EQ(ERRORLOGMOD::state().traceback[0], "INPWAR  ");
    EXPECT_NE(std::find(ERRORLOGMOD::state().traceback.begin(), ERRORLOGMOD::state().traceback.end(), "SUBINP  "),
              ERRORLOGMOD::state().traceback.end());
}

}  // namespace
