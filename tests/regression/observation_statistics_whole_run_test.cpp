// The statistics of the readings at the end of a run, through whole runs of
// the built engine, read back by shapelib.
//
// The model: 2 x 1 cells of 10 m in 110 layers, layer mg from -mg to
// -(mg - 1) m, every head 100 m at the start and a fixed head of the same in
// cell (1, 1, 1): nothing flows, every head stays 100 m, so that the
// deviation of every reading is the reading less 100 m. Three observation
// wells in column 2: w5 in layer 5, w100 in layer 100 and w101 in layer 101,
// with readings on 6 and 11 January 2020: w5 100.2 and 99.8 m (RMSE 0.2 m),
// w100 100.5 and 100.5 m (0.5 m), w101 100.3 and 100.3 m (0.3 m).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/store/memory.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr int kLayers = 110;

struct Well {
    std::string name;
    int layer;
    double first, second;  // the readings of 6 and 11 January
    double rmse;           // by hand
};
const std::vector<Well> kWells = {{"w5", 5, 100.2, 99.8, 0.2}, {"w100", 100, 100.5, 100.5, 0.5},
                                  {"w101", 101, 100.3, 100.3, 0.3}};

// The row of an observation well of m by its name, in its column of row 1
// and in its layer, of weight 1.
NamedRow wellRow(const Model& m, const std::string& name, int column, int layer) {
    return {{"NAME_EXT", name},
            {"X", wholerun::fixed(m.centreX(column), 2)},
            {"Y", wholerun::fixed(m.centreY(1), 2)},
            {"LUPE", "0"},
            {"IS", std::to_string(column)},
            {"JZ", "1"},
            {"MG", std::to_string(layer)},
            {"WEIGHT", "1"}};
}

Model deepModel() {
    Model m;
    m.name = "deep";
    m.columns = 2;
    m.rows = 1;
    m.layers = kLayers;
    m.width = 10.0;
    m.cell = [](int, int, int mg) { return wholerun::aquifer(-mg, 1.0, "1.00", -4, 100.0); };
    m.control = wholerun::calendarRun("20200101", "20200111");
    for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d"}) m.control.push_back({keyword, "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "100.000",
                          "20200101");
    wholerun::Table& wells = m.tables["pest"];
    wells.fields = WHOLERUNFIELDS::observationWells();
    wholerun::Table& readings = m.tables["pebe"];
    readings.fields = WHOLERUNFIELDS::readings();
    for (const Well& w : kWells) {
        wells.rows.push_back(wellRow(m, w.name, 2, w.layer));
        readings.rows.push_back({{"NAME_EXT", w.name}, {"DATUM", "20200106"}, {"H", wholerun::fixed(w.first, 2)}});
        readings.rows.push_back({{"NAME_EXT", w.name}, {"DATUM", "20200111"}, {"H", wholerun::fixed(w.second, 2)}});
    }
    return m;
}

// error.dbf gives every well its layer in a field as wide as the model's
// layers ask (MG 100 and 101, not their last two digits), with the RMSE of
// its readings; error.txt lists the layers that hold wells, and only them.
TEST(ObservationStatistics, EveryLayerInItsOwnWidthAndOnlyTheLayersWithWells) {
    const ModelRun run = wholerun::runModel(deepModel(), "deep_statistics");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "error.dbf");
    ASSERT_EQ(rows.size(), kWells.size()) << run.report();
    for (const Well& w : kWells) {
        SCOPED_TRACE(w.name);
        const Record* found = nullptr;
        for (const Record& r : rows)
            if (r.at("PNAME") == w.name) found = &r;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(ModelRun::whole(*found, "MG"), w.layer);
        EXPECT_EQ(ModelRun::whole(*found, "IS"), 2);
        EXPECT_EQ(ModelRun::whole(*found, "JZ"), 1);
        EXPECT_NEAR(ModelRun::number(*found, "RMSE"), w.rmse, 1e-3);
        EXPECT_EQ(ModelRun::whole(*found, "ANZAHL"), 2);
    }

    const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
    std::istringstream in(listing);
    std::vector<int> layers;
    bool inLayers = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" MGWL", 0) == 0) {
            inLayers = true;
            continue;
        }
        if (!inLayers) continue;
        if (line.rfind("all MGWL", 0) == 0) break;
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"( *([0-9]+) +([0-9]+) +([0-9]+) .*)"))) {
            layers.push_back(std::stoi(m[1]));
            EXPECT_EQ(std::stoi(m[2]), 1) << line << ": one well";
            EXPECT_EQ(std::stoi(m[3]), 2) << line << ": its two readings";
        }
    }
    EXPECT_EQ(layers, (std::vector<int>{5, 100, 101})) << listing;

    // The listing is 8-bit text of the Western character set: the column
    // head "R\xB2 mult" holds the superscript two as its one byte 0xB2, which
    // iconv decodes from CP1252 into UTF-8's 0xC2 0xB2; no byte sequence of
    // the listing is UTF-8's (a replacement character, or a ² already
    // encoded), which a reader of the 8-bit text would show as other
    // letters.
    EXPECT_NE(listing.find("NRMSE_M   R\xB2 mult"), std::string::npos) << listing;
    for (const char* utf8 : {"\xEF\xBF\xBD", "\xC2\xB2"})
        EXPECT_EQ(listing.find(utf8), std::string::npos) << listing;
    const fs::path decoded = run.folder / "error_utf8.txt";
    std::string error;
    ASSERT_EQ(regression::runProgram({"iconv", "-f", "CP1252", "-t", "UTF-8", "result/error.txt"}, run.folder,
                                     decoded, error),
              0)
        << error;
    const std::string text = wholerun::readFile(decoded);
    EXPECT_NE(text.find("NRMSE_M   R\xC2\xB2 mult"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << text;
}

// An observation well in a dry cell has no computed head to compare: its
// readings are in no pair while the cell is dry, and the run says so once.
// Two cells of 10 m side by side, nothing flowing: column 1 from 0 to 10 m
// holding a fixed head of 5 m, column 2 from 20 to 30 m with an initial
// head of 5 m, below its bottom, so dry all the run (the water of column 1
// lies below column 2's bottom and cannot reach it). Well "wet" in column 1
// reads 5.2 and 4.8 m on 6 and 11 January (RMSE 0.2 m by hand), well "dry"
// in column 2 reads 21 m on both days: the statistics hold the wet well's
// two pairs alone, layer 1 one well with two readings.
Model dryModel() {
    Model m = deepModel();
    m.name = "drym";
    m.layers = 1;
    m.cell = [](int is, int, int) {
        return is == 1 ? wholerun::aquifer(0.0, 10.0, "1.00", -4, 5.0) : wholerun::aquifer(20.0, 10.0, "1.00", -4, 20.5);
    };
    m.tables["rabe"].rows.clear();
    m.tables["rast"].rows.clear();
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "5.000",
                          "20200101");
    wholerun::Table& wells = m.tables["pest"];
    wholerun::Table& readings = m.tables["pebe"];
    wells.rows.clear();
    readings.rows.clear();
    for (const auto& [name, column, reading] : {std::tuple{"wet", 1, 5.2}, std::tuple{"dry", 2, 21.0}}) {
        wells.rows.push_back(wellRow(m, name, column, 1));
        readings.rows.push_back({{"NAME_EXT", name}, {"DATUM", "20200106"}, {"H", wholerun::fixed(reading, 2)}});
        readings.rows.push_back(
            {{"NAME_EXT", name}, {"DATUM", "20200111"}, {"H", wholerun::fixed(column == 1 ? 4.8 : reading, 2)}});
    }
    m.control.push_back({"#gangli", "", "", "s_all"});
    return m;
}

TEST(ObservationStatistics, AWellInADryCellIsInNoPairAndSaidSo) {
    const ModelRun run = wholerun::runModel(dryModel(), "dry_statistics");
    ASSERT_EQ(run.status, 0) << run.report();
    // The hydrograph table: the dry well's initial head, 20.5 m, then no
    // computed head at its readings, where its cell is dry at the end, the
    // readings themselves kept.
    std::vector<Record> dry;
    for (const Record& r : wholerun::readTable(run.folder / "result" / "drymmess.dbf"))
        if (r.at("NAME_EXT") == "dry") dry.push_back(r);
    ASSERT_EQ(dry.size(), 3u) << run.report();
    EXPECT_NEAR(ModelRun::number(dry[0], "HB"), 20.5, 1e-3);
    for (size_t k = 1; k < dry.size(); ++k) {
        EXPECT_EQ(dry[k].at("HB"), "") << dry[k].at("DATUM") << ": no computed head in a dry cell";
        EXPECT_NEAR(ModelRun::number(dry[k], "HM"), 21.0, 1e-3) << dry[k].at("DATUM");
    }
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("Message 333 in SOVIER : Information: The observation well dry"), std::string::npos)
        << run.console;
    EXPECT_EQ(text.find("The observation well wet"), std::string::npos) << run.console;
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "error.dbf");
    bool wet = false;
    for (const Record& r : rows) {
        if (r.at("PNAME") == "wet") {
            wet = true;
            EXPECT_EQ(ModelRun::whole(r, "ANZAHL"), 2);
            EXPECT_NEAR(ModelRun::number(r, "RMSE"), 0.2, 1e-3);
        } else {
            EXPECT_EQ(ModelRun::whole(r, "ANZAHL"), 0) << r.at("PNAME") << ": no pair while dry";
        }
    }
    EXPECT_TRUE(wet) << run.report();
    const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(listing, match, std::regex(R"(\n *1 +([0-9]+) +([0-9]+) )"))) << listing;
    EXPECT_EQ(std::stoi(match[1]), 1) << listing << ": one well with pairs";
    EXPECT_EQ(std::stoi(match[2]), 2) << listing << ": its two readings";
}

// The observation wells of m, each by its name in its column of row 1 and
// layer 1, with the same reading on each of 2 to 11 January.
void dailyReadings(Model& m, const std::vector<std::pair<const char*, int>>& wellsInColumns,
                   const std::string& reading) {
    wholerun::Table& wells = m.tables["pest"];
    wholerun::Table& readings = m.tables["pebe"];
    wells.rows.clear();
    readings.rows.clear();
    for (const auto& [name, column] : wellsInColumns) {
        wells.rows.push_back(wellRow(m, name, column, 1));
        for (int day = 2; day <= 11; ++day) {
            char date[16];
            std::snprintf(date, sizeof date, "202001%02d", day);
            readings.rows.push_back({{"NAME_EXT", name}, {"DATUM", date}, {"H", reading}});
        }
    }
}

// A cell that a withdrawal empties holds no water to read, also where its
// neighbours refill it by a few millimetres in every step after: its
// withdrawal is then not taken, and its head stands just above its bottom.
// A strip of 10 cells of 100 m, one layer from 50 to 70 m, kf 1e-6 m/s,
// porosity 0.1, every head 52 m and held at 52 m in column 1; 500 m3/d
// taken from column 8 from 1 January: its head falls by 500 / (0.1 x
// 10,000) = 0.5 m a day (the neighbours bring 0.2 m3/d at most), 51.5,
// 51.0 and 50.5 m on 2 to 4 January; the cell's 2,000 m3 above its bottom
// are gone on 5 January, from when the neighbours' water holds its head a
// millimetre above the bottom. Well "dry" in column 8 reads 51 m on each
// of the ten days: three pairs, deviations 0.5, 0 and -0.5 m, RMSE
// sqrt(0.5 / 3) = 0.408 m; well
// "wet" in column 2 stays at 52 m: ten pairs of 1 m.
// A cell of the strips of 100 m below: one layer from 50 to 70 m, kf 1e-6
// m/s, porosity 0.1, its head 52 m.
NamedRow withdrawnStripCell() {
    NamedRow r = wholerun::aquifer(50.0, 20.0, "1.00", -6, 52.0);
    r["NE"] = "0.10";
    return r;
}

TEST(ObservationStatistics, ACellThatAWithdrawalEmptiedIsDryWhileItsNeighboursRefillIt) {
    Model m = deepModel();
    m.name = "drwd";
    m.columns = 10;
    m.layers = 1;
    m.width = 100.0;
    m.cell = [](int, int, int) { return withdrawnStripCell(); };
    for (wholerun::ControlRow& row : m.control)
        if (row.keyword == "#dtmax") row = {"#dtmax", "", "", "", "", "1"};
    m.tables["rabe"].rows.clear();
    m.tables["rast"].rows.clear();
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "52.000",
                          "20200101");
    wholerun::addBoundary(m, {{"NAME", "wdr"}, {"IS", "8"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "-500.000",
                          "20200101");
    dailyReadings(m, {{"dry", 8}, {"wet", 2}}, "51.00");
    m.control.push_back({"#gangli", "", "", "s_all"});
    const ModelRun run = wholerun::runModel(m, "withdrawn_statistics");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("Message 333 in SOVIER : Information: The observation well dry"), std::string::npos)
        << run.console;
    std::map<std::string, double> hb;
    for (const Record& r : wholerun::readTable(run.folder / "result" / "drwdmess.dbf"))
        if (r.at("NAME_EXT") == "dry") hb[r.at("DATUM")] = r.at("HB").empty() ? -1.0 : ModelRun::number(r, "HB");
    ASSERT_FALSE(hb.empty()) << run.report();
    int dated = 0;
    for (const auto& [date, head] : hb) {
        const int day = std::stoi(date.substr(date.size() - 2));
        if (day >= 2 && day <= 4) {
            EXPECT_NEAR(head, 52.0 - 0.5 * (day - 1), 0.01) << date;
            ++dated;
        } else if (day >= 5) {
            EXPECT_EQ(head, -1.0) << date << ": no computed head in a cell the withdrawal emptied";
            ++dated;
        }
    }
    EXPECT_EQ(dated, 10) << run.report();
    std::map<std::string, const Record*> byName;
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "error.dbf");
    for (const Record& r : rows) byName[r.at("PNAME")] = &r;
    ASSERT_EQ(byName.count("dry"), 1u) << run.report();
    ASSERT_EQ(byName.count("wet"), 1u) << run.report();
    EXPECT_EQ(ModelRun::whole(*byName["dry"], "ANZAHL"), 3);
    EXPECT_NEAR(ModelRun::number(*byName["dry"], "RMSE"), std::sqrt(0.5 / 3.0), 0.01);
    EXPECT_EQ(ModelRun::whole(*byName["wet"], "ANZAHL"), 10);
    EXPECT_NEAR(ModelRun::number(*byName["wet"], "RMSE"), 1.0, 1e-3);
}

// A model without any boundary object still records its observation
// wells: a closed strip of 4 cells of 100 m, every head 52 m, nothing
// flowing; wells in columns 1 and 3 read 51 m on 2 to 11 January: the
// hydrograph table holds their heads of 52 m, and the statistics ten pairs
// of each with an RMSE of 1 m.
TEST(ObservationStatistics, AModelWithoutBoundariesRecordsItsWells) {
    Model m = deepModel();
    m.name = "clsd";
    m.columns = 4;
    m.layers = 1;
    m.width = 100.0;
    m.cell = [](int, int, int) { return wholerun::aquifer(50.0, 20.0, "1.00", -6, 52.0); };
    std::erase_if(m.control, [](const wholerun::ControlRow& row) {
        return row.keyword == "#rast-d" || row.keyword == "#rabe-d";
    });
    m.tables.erase("rast");
    m.tables.erase("rabe");
    dailyReadings(m, {{"one", 1}, {"three", 3}}, "51.00");
    m.control.push_back({"#gangli", "", "", "s_all"});
    const ModelRun run = wholerun::runModel(m, "closed_statistics");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> hydrographs = wholerun::readTable(run.folder / "result" / "clsdmess.dbf");
    int readingsSeen = 0;
    for (const Record& r : hydrographs) {
        EXPECT_NEAR(ModelRun::number(r, "HB"), 52.0, 1e-3) << r.at("NAME_EXT") << " " << r.at("DATUM");
        if (!r.at("HM").empty()) ++readingsSeen;
    }
    EXPECT_EQ(readingsSeen, 20) << run.report();
    // The balances that gangline.inf announces, whose readers (the tool
    // box's sheets) open them: six doubles of the whole model per record,
    // its water unchanged in the closed strip at rest, nothing entering.
    std::ifstream bil(run.folder / "save" / "gangline.bil", std::ios::binary);
    ASSERT_TRUE(bil.good()) << run.report();
    std::vector<double> values;
    for (double v = 0.0; bil.read(reinterpret_cast<char*>(&v), sizeof v);) values.push_back(v);
    ASSERT_GE(values.size(), 12u);
    ASSERT_EQ(values.size() % 6, 0u);
    for (size_t r = 6; r < values.size(); r += 6) {
        EXPECT_NEAR(values[r], values[0], 1e-6 * values[0]) << "record " << r / 6 + 1;
        for (size_t w = 2; w < 6; ++w) EXPECT_NEAR(values[r + w], 0.0, 1e-9) << "record " << r / 6 + 1;
    }
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "error.dbf");
    ASSERT_EQ(rows.size(), 2u) << run.report();
    for (const Record& r : rows) {
        EXPECT_EQ(ModelRun::whole(r, "ANZAHL"), 10) << r.at("PNAME");
        EXPECT_NEAR(ModelRun::number(r, "RMSE"), 1.0, 1e-3) << r.at("PNAME");
    }
}

// A restart of a model that records no hydrographs (no boundary object,
// no observation well) finds no hydrograph files in its saved run: it says
// so once, with the file's path, and runs on from the saved state. A
// closed strip of 4 cells of 100 m at rest at 52 m, in days, saved at day
// 2 and continued from there to day 4: every head still 52 m.
TEST(ObservationStatistics, ARestartWithoutHydrographsSaysSoOnce) {
    Model m;
    m.name = "rsno";
    m.columns = 4;
    m.cell = [](int, int, int) { return wholerun::aquifer(50.0, 20.0, "1.00", -6, 52.0); };
    m.control = wholerun::unitRun("day", 0.0, 2.0, 1.0);
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#retten", "r"});
    wholerun::Table& mask = m.tables["rmas"];
    mask.fields = WHOLERUNFIELDS::resultMask();
    for (auto& field : mask.fields)
        if (field.name == "DATUM") field = {"ZEIT", 'N', 12, 2};
    mask.rows = {{{"ZEIT", "2.00"}, {"RESULT", "1"}, {"RAND", "0"}}, {{"ZEIT", "4.00"}, {"RESULT", "1"}, {"RAND", "0"}}};
    m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "2.0000"}}}};
    ModelRun run = wholerun::runModel(m, "restart_no_hydrographs");
    ASSERT_EQ(run.status, 0) << run.report();
    ASSERT_TRUE(std::filesystem::exists(run.folder / "save" / "h_2")) << run.report();
    EXPECT_FALSE(std::filesystem::exists(run.folder / "save" / "gangline.inf")) << run.report();

    Model rest = m;
    std::erase_if(rest.control, [](const wholerun::ControlRow& row) { return row.keyword == "#end"; });
    rest.control.push_back({"#end", "", "", "", "", "4.0000"});
    rest.control.push_back({"#restar", "", "", "", "", "2.0000"});
    wholerun::runAgain(rest, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    const std::regex said("Restart is incomplete: File missing or file is incorrect\\. \\S*gangline\\.inf");
    const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), said), std::sregex_iterator());
    EXPECT_EQ(count, 1) << run.console;
    for (int is = 1; is <= 4; ++is) EXPECT_NEAR(ModelRun::number(run.cell("4", is, 1, 1), "H"), 52.0, 1e-3) << is;
}

// Two rows of one well name are refused naming both rows and the name
// (the readings of both would go to the first); names that differ in letter
// case only are two wells, and that model runs.
TEST(ObservationStatistics, TwoWellsOfOneNameAreRefusedNamingBothRows) {
    struct Case {
        const char* what;
        std::string thirdName;
        bool refused;
    };
    for (const Case& c : {Case{"one name twice", "w5", true}, Case{"names apart by their case", "W5", false}}) {
        SCOPED_TRACE(c.what);
        Model m = deepModel();
        m.tables["pest"].rows[2]["NAME_EXT"] = c.thirdName;
        for (NamedRow& r : m.tables["pebe"].rows)
            if (r["NAME_EXT"] == "w101") r["NAME_EXT"] = c.thirdName;
        const ModelRun run = wholerun::runModel(m, "deep_names");
        if (!c.refused) {
            EXPECT_EQ(run.status, 0) << run.report();
            continue;
        }
        EXPECT_NE(run.status, 0) << run.report();
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        EXPECT_NE(text.find("The observation wells of rows 1 and 3 have one name, w5"), std::string::npos)
            << run.console;
        // The row that repeats the name, before the message.
        const size_t place = text.find("Table deeppest.dbf, record 3, field NAME_EXT:");
        EXPECT_NE(place, std::string::npos) << run.console;
        EXPECT_LT(place, text.find("The observation wells of rows 1 and 3")) << run.console;
        EXPECT_FALSE(std::filesystem::exists(run.folder / "result" / "error.dbf"));
    }
}

// A well whose magnifier the model does not have is named on the well
// table, with its field LUPE and its row; no other message says the well
// is missing.
TEST(ObservationStatistics, AnUnknownMagnifierIsNamedOnTheWellTable) {
    Model m = deepModel();
    m.tables["pest"].rows[1]["LUPE"] = "9";
    const ModelRun run = wholerun::runModel(m, "deep_magnifier");
    EXPECT_NE(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("Table deeppest.dbf, record 2, field LUPE"), std::string::npos) << run.console;
    EXPECT_EQ(text.find("is undefined"), std::string::npos) << run.console;
}

// A reading at the start of a run and the hydrograph table in every time
// unit. A strip of 10 cells of 100 m, one layer from 50 to 70 m, kf 1e-6
// m/s, porosity 0.1, every head 52 m and held at 52 m in column 1; 500
// m3/d taken from column 8: its head falls by 500 / (0.1 x 10,000) = 0.5 m
// a day, 52 - 0.5 t (t in days; its neighbours bring below 0.1 m3/d).
// Well "sink" in column 8 reads 53 m at the start and 52 m on day 2:
// deviations of 1 m each from the computed 52 and 51 m, so RMSE 1 m, mean
// error -1 m, mean computed head 51.5 m (the start's reading paired with
// the end of the first day, 51.5 m, would give an RMSE of 1.27 m).
struct TimeUnit {
    const char* word;
    double perDay;  // units in a day; 0: calendar time
};

Model strip(const TimeUnit& u, const std::vector<std::pair<std::string, double>>& readings) {
    const bool calendar = u.perDay == 0.0;
    Model m;
    m.name = "strp";
    m.columns = 10;
    m.rows = 1;
    m.layers = 1;
    m.width = 100.0;
    m.cell = [](int, int, int) { return withdrawnStripCell(); };
    if (calendar) {
        m.control = wholerun::calendarRun("20200101", "20200104");
        for (wholerun::ControlRow& row : m.control)
            if (row.keyword == "#dtmax") row = {"#dtmax", "", "", "", "", "1"};
    } else {
        m.control = wholerun::unitRun(u.word, 0.0, 3.0 * u.perDay, u.perDay);
    }
    for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d"}) m.control.push_back({keyword, "r"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(calendar), {}};
    const std::string start = calendar ? "20200101" : "0";
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "52.000", start);
    wholerun::addBoundary(m, {{"NAME", "wdr"}, {"IS", "8"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "-500.000",
                          start);
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(),
                        {{{"NAME_EXT", "sink"},
                          {"X", wholerun::fixed(m.centreX(8), 2)},
                          {"Y", wholerun::fixed(m.centreY(1), 2)},
                          {"LUPE", "0"},
                          {"IS", "8"},
                          {"JZ", "1"},
                          {"MG", "1"},
                          {"WEIGHT", "1"}}}};
    wholerun::Table& r = m.tables["pebe"];
    r.fields = WHOLERUNFIELDS::readings();
    if (!calendar)
        for (auto& f : r.fields)
            if (f.name == "DATUM") f = {"ZEIT", 'N', 14, 4};
    for (const auto& [time, h] : readings)
        r.rows.push_back({{"NAME_EXT", "sink"}, {calendar ? "DATUM" : "ZEIT", time}, {"H", wholerun::fixed(h, 2)}});
    return m;
}

TEST(ObservationStatistics, AReadingAtTheStartAndTheHydrographTableInEveryTimeUnit) {
    const TimeUnit units[] = {{"day", 1.0}, {"hour", 24.0}, {"sec", 86400.0}, {"calendar", 0.0}};
    for (const TimeUnit& u : units) {
        const bool calendar = u.perDay == 0.0;
        auto time = [&](double day) {
            return calendar ? wholerun::fixed(20200101.0 + day, 0) : wholerun::fixed(day * u.perDay, 4);
        };
        // The start: in calendar time its date; in a time unit a zeit just
        // after it, or 0 after a reading before the start (zeit 0 in a later
        // row is the time 0).
        std::vector<std::pair<const char*, std::vector<std::pair<std::string, double>>>> ways;
        if (calendar) {
            ways.push_back({"the start date", {{"20200101", 53.0}, {time(2.0), 52.0}}});
        } else {
            ways.push_back({"a zeit just after the start", {{"0.0010", 53.0}, {time(2.0), 52.0}}});
            ways.push_back({"zeit 0 after a reading before the start",
                            {{time(-1.0), 53.0}, {"0.0000", 53.0}, {time(2.0), 52.0}}});
        }
        for (const auto& [way, readings] : ways) {
            SCOPED_TRACE(std::string(u.word) + ", " + way);
            const ModelRun run = wholerun::runModel(strip(u, readings), std::string("start_reading_") + u.word);
            ASSERT_EQ(run.status, 0) << run.report();
            const std::vector<Record> stats = wholerun::readTable(run.folder / "result" / "error.dbf");
            ASSERT_EQ(stats.size(), 1u) << run.report();
            EXPECT_EQ(ModelRun::whole(stats[0], "ANZAHL"), 2);
            EXPECT_NEAR(ModelRun::number(stats[0], "RMSE"), 1.0, 2e-3);
            EXPECT_NEAR(ModelRun::number(stats[0], "H_GEM"), 52.5, 1e-3);
            EXPECT_NEAR(ModelRun::number(stats[0], "H_BER"), 51.5, 2e-3);
            EXPECT_NEAR(ModelRun::number(stats[0], "DIFF"), -1.0, 2e-3);
            // The hydrograph table: every record's head 52 - 0.5 t by hand, t
            // from its time (the nearest whole unit or its date); the
            // readings in the records at their times.
            const std::vector<Record> table = wholerun::readTable(run.folder / "result" / "strpmess.dbf");
            ASSERT_GE(table.size(), 4u) << run.report();
            EXPECT_NEAR(ModelRun::number(table.front(), "HB"), 52.0, 1e-3) << "record 1, the initial state";
            std::vector<std::pair<double, double>> measured;  // (day, HM)
            double last = -1.0;
            for (const Record& r : table) {
                const double day = calendar ? static_cast<double>(std::stoi(r.at("DATUM").substr(6, 2)) - 1)
                                            : ModelRun::number(r, "ZEIT") / u.perDay;
                EXPECT_GE(day, last) << "in time order";
                last = day;
                // A time rounded to the whole unit: a second, an hour or a day
                // off in the head by 0.5 m a day.
                const double off = calendar ? 0.5 : 0.5 / u.perDay;
                EXPECT_NEAR(ModelRun::number(r, "HB"), 52.0 - 0.5 * day, off + 2e-3) << day;
                if (!r.at("HM").empty()) measured.push_back({day, ModelRun::number(r, "HM")});
            }
            EXPECT_NEAR(last, 3.0, 1e-9) << "the run's end";
            ASSERT_EQ(measured.size(), 2u) << run.report();
            EXPECT_NEAR(measured[0].first, 0.0, 1e-9);
            EXPECT_NEAR(measured[0].second, 53.0, 1e-3);
            EXPECT_NEAR(measured[1].first, 2.0, 1e-9);
            EXPECT_NEAR(measured[1].second, 52.0, 1e-3);
        }
        // A first row without time (zeit 0, a blank date) is no reading of
        // a transient run: refused, saying why and how the start is given.
        SCOPED_TRACE(std::string(u.word) + ", a first row without time");
        Model refused = strip(u, {{calendar ? "" : "0", 53.0}, {time(2.0), 52.0}});
        const ModelRun run = wholerun::runModel(refused, std::string("start_refused_") + u.word);
        EXPECT_NE(run.status, 0) << run.report();
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        EXPECT_NE(text.find("Observation wells without time are incorrect (a blank datum, and a zeit of exactly 0 "
                            "in the first row of a well, is no time"),
                  std::string::npos)
            << run.console;
        EXPECT_NE(text.find("takes a zeit just after it, e.g. 0.001; in calendar time the start date."),
                  std::string::npos)
            << run.console;
        EXPECT_NE(text.find("Table strppebe.dbf, record 1, field " + std::string(calendar ? "DATUM" : "ZEIT")),
                  std::string::npos)
            << run.console;
        EXPECT_FALSE(std::filesystem::exists(run.folder / "result" / "error.dbf"));
    }
}

// SOVIER 333 gives the time at which a well's cells fall dry with its unit
// outside calendar time. The strip above run on to 6 days: column 8 loses
// 0.5 m a day of its 2 m above its bottom and is dry at the end of day 4
// (96 h).
TEST(ObservationStatistics, TheDryWellsNoteGivesItsTimeWithItsUnit) {
    for (const auto& [unit, said] : {std::pair<TimeUnit, const char*>{{"day", 1.0}, R"(at 4(\.0+)? d ?: its)"},
                                     std::pair<TimeUnit, const char*>{{"hour", 24.0}, R"(at 96(\.0+)? h ?: its)"}}) {
        SCOPED_TRACE(unit.word);
        Model m = strip(unit, {{wholerun::fixed(2.0 * unit.perDay, 4), 51.0}});
        for (wholerun::ControlRow& row : m.control)
            if (row.keyword == "#end") row = {"#end", "", "", "", "", wholerun::fixed(6.0 * unit.perDay, 4)};
        const ModelRun run = wholerun::runModel(m, std::string("dry_note_") + unit.word);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        EXPECT_TRUE(std::regex_search(
            text, std::regex(std::string("Information: The observation well sink lies in dry cells ") + said)))
            << run.console;
    }
}

// The statistics of a restart count the readings of its own run, from the
// restart time to its end, although its hydrographs run on from the saved
// run's first record. The strip above in days, saved at day 1 and
// continued from there to day 3, with and without #gangli s_all: the well's
// head 52 - 0.5 t by hand (51.75 m at 0.5 d, 50.75 m at 2.5 d) against the
// readings 52 m at 0.5 d and 50 m at 2.5 d. The unbroken run: two pairs of
// -0.25 m and +0.75 m, RMSE sqrt((0.0625 + 0.5625) / 2) = 0.5590 m, mean
// measured 51 m, mean computed 51.25 m; the restart: the pair of 2.5 d
// alone, RMSE 0.75 m, means 50 m and 50.75 m.
TEST(ObservationStatistics, ARestartsStatisticsCountTheReadingsOfItsOwnRun) {
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "#gangli s_all" : "without #gangli");
        Model m = strip({"day", 1.0}, {{"0.5000", 52.0}, {"2.5000", 50.0}});
        if (!all) std::erase_if(m.control, [](const wholerun::ControlRow& row) { return row.keyword == "#gangli"; });
        m.control.push_back({"#retten", "r"});
        m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "1.0000"}}}};
        ModelRun run = wholerun::runModel(m, all ? "restart_statistics_all" : "restart_statistics");
        ASSERT_EQ(run.status, 0) << run.report();
        struct Expected {
            const char* which;
            int pairs;
            double rmse, measured, computed;
        };
        auto expect = [&](const Expected& e) {
            SCOPED_TRACE(e.which);
            const std::vector<Record> stats = wholerun::readTable(run.folder / "result" / "error.dbf");
            ASSERT_EQ(stats.size(), 1u) << run.report();
            EXPECT_EQ(ModelRun::whole(stats[0], "ANZAHL"), e.pairs) << run.report();
            EXPECT_NEAR(ModelRun::number(stats[0], "RMSE"), e.rmse, 3e-3);
            EXPECT_NEAR(ModelRun::number(stats[0], "H_GEM"), e.measured, 1e-3);
            EXPECT_NEAR(ModelRun::number(stats[0], "H_BER"), e.computed, 3e-3);
        };
        expect({"the unbroken run", 2, std::sqrt(0.3125), 51.0, 51.25});
        Model rest = m;
        rest.control.push_back({"#restar", "", "", "", "", "1.0000"});
        wholerun::runAgain(rest, run);
        ASSERT_EQ(run.status, 0) << run.report();
        expect({"the restart from day 1", 1, 0.75, 50.0, 50.75});
        // Its hydrograph table holds the saved run's first record, the
        // initial 52 m, and the reading before the restart.
        if (!all) continue;
        const std::vector<Record> table = wholerun::readTable(run.folder / "result" / "strpmess.dbf");
        ASSERT_FALSE(table.empty()) << run.report();
        EXPECT_NEAR(ModelRun::number(table.front(), "ZEIT"), 0.0, 1e-9);
        EXPECT_NEAR(ModelRun::number(table.front(), "HB"), 52.0, 1e-3);
        const auto before = std::find_if(table.begin(), table.end(), [](const Record& r) { return !r.at("HM").empty(); });
        ASSERT_NE(before, table.end()) << run.report();
        EXPECT_NEAR(ModelRun::number(*before, "HM"), 52.0, 1e-3);
        EXPECT_NEAR(ModelRun::number(*before, "HB"), 51.75, 2e-3);
    }
}

// PEST's model call writes a number PEST can read for every observation:
// where the well's cells are dry around a reading it writes the measured
// head, which leaves no residual, and names the observation. The dry model
// with one kf zone over both cells at factor 1: "wet" reads 5.2 and 4.8 m
// where the model computes 5 m, "dry" 21 m where it computes nothing.
TEST(ObservationStatistics, PestsModelCallWritesTheReadingOfADryWell) {
    Model m = dryModel();
    m.control.push_back({"#zone", "r"});
    m.control.push_back({"#kf-ide", "r"});
    m.tables["zone"] = {{{"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"NAMKF", 'C', 12},
                         {"COM", 'C', 10}},
                        {}};
    for (const char* is : {"1", "2"})
        m.tables["zone"].rows.push_back({{"LUPE", "0"}, {"IS", is}, {"JZ", "1"}, {"MG", "1"}, {"NAMKF", "all"}});
    m.tables["kf-i"] = {{{"NAME", 'C', 10}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4},
                         {"COM", 'C', 20}},
                        {{{"NAME", "all"}, {"F", "1.0000"}, {"FMIN", "0.5000"}, {"FMAX", "2.0000"}}}};
    m.arguments = {"-pest", "write-pst"};
    ModelRun run = wholerun::runModel(m, "dry_pest");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::filesystem::path pest = run.folder / "pest";
    std::ofstream(pest / "kf-i.in", std::ios::binary) << "all            1.000000\n";
    std::string error;
    ASSERT_EQ(regression::runProgram({(pest / "veldra.sh").string()}, pest, run.folder / "call.txt", error), 0)
        << error << wholerun::readFile(run.folder / "call.txt");
    std::vector<double> out;
    std::istringstream lines(wholerun::readFile(pest / "drym_out.dat"));
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.size(), 11u) << line;
        out.push_back(std::stod(line));
    }
    ASSERT_EQ(out.size(), 4u) << wholerun::readFile(pest / "drym_out.dat");
    EXPECT_NEAR(out[0], 5.0, 1e-3) << "wet on 6 January";
    EXPECT_NEAR(out[1], 5.0, 1e-3) << "wet on 11 January";
    EXPECT_DOUBLE_EQ(out[2], 21.0) << "dry: its reading";
    EXPECT_DOUBLE_EQ(out[3], 21.0) << "dry: its reading";
    const std::string call = std::regex_replace(wholerun::readFile(run.folder / "call.txt"), std::regex(R"(\s+)"), " ");
    for (const char* said : {"Observation dry_3 at 06.01.2020 has no computed value", "Observation dry_4 at 11.01.2020"})
        EXPECT_NE(call.find(said), std::string::npos) << said << "\n" << call;
    EXPECT_EQ(call.find("Observation wet"), std::string::npos) << call;
}

}  // namespace

// The strip of the gauge cases: 3 cells of 10 m, one layer from 0 to 10 m,
// kf 1e-4 m/s (T = 1e-3 m2/s), storage 1e-9 1/m, the head of 100 m given in
// column 1 ("fix") and, with a second head, 99 m in column 3 ("low"), the
// heads starting on the line between them (99.8333, 99.5 and 99.1667 m),
// else at 100 m; the observation well "g" gauging the boundary of nameInt
// in its column, whose readings table takes flows (no reading yet). The
// boundaries' values from the start time of the run (calendar or not).
Model gaugeStrip(const std::string& name, bool secondHead, const std::string& nameInt, int column, bool calendar) {
    Model m = deepModel();
    m.name = name;
    m.columns = 3;
    m.layers = 1;
    m.cell = [secondHead](int is, int, int) {
        const double h = !secondHead ? 100.0 : is == 1 ? 99.8333 : is == 2 ? 99.5 : 99.1667;
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, h);
        r["S0EXP"] = "-9";
        return r;
    };
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(calendar), {}};
    m.tables["rast"].rows.clear();
    const std::string start = calendar ? "20200101" : "0";
    wholerun::addBoundary(m, {{"NAME", "fix"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "100.000", start);
    if (secondHead)
        wholerun::addBoundary(m, {{"NAME", "low"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}}, "99.000",
                              start);
    wholerun::Table& wells = m.tables["pest"];
    wholerun::Table& readings = m.tables["pebe"];
    wells.rows.clear();
    readings.rows.clear();
    NamedRow g = wellRow(m, "g", column, 1);
    g["NAME_INT"] = nameInt;
    wells.rows.push_back(g);
    if (!calendar)
        for (auto& f : readings.fields)
            if (f.name == "DATUM") f = {"ZEIT", 'N', 14, 4};
    readings.fields.push_back({"Q", 'N', 10, 3});
    readings.fields.push_back({"BQ", 'C', 1});
    return m;
}

// A gauge of a given head: its readings of head and flow against the
// boundary's series, in a strip of 3 cells of 10 m, one layer from 0 to
// 10 m, kf 1e-4 m/s (T = 1e-3 m2/s), storage 1e-9 1/m, from 1 to 11
// January in one step (output times 1 and 11 January). The gauge "g" of
// the head of 100 m given in column 1 reads 100.10 m and 30 m3/d on 6 and
// 11 January. Its head pairs are both readings against the given 100 m;
// its flow pairs lie on the hydrograph's times: the reading of 11 January
// alone, and both where the hydrographs carry the readings (`#gangli`
// `s_all`), whose times they then hold.
// - two given heads, 100 m in column 1 and 99 m in column 3, each acting
//   through half a cell on the three outer faces of its end cell (a
//   conductance of 2 T): the strip's resistance 1 / (2 T) + 2 / T + 1 /
//   (2 T) = 3 / T, its flow T / 3 per metre, 1e-3 / 3 m3/s = 28.8 m3/d
//   into the aquifer at column 1 (heads 99.8333, 99.5 and 99.1667 m from
//   the start);
// - the one given head of the model, the heads 100 m everywhere: no flow.
//   The gauged series is then the model's only series, which is no water's.
// A flow reading of 0 is a reading where its rating `bq` is 0 (else a 0 is
// no reading): measured 0 against the computed 28.8 m3/d, deviation 28.8.
TEST(ObservationStatistics, AGaugesHeadAndFlowReadingsCountInTheListing) {
    struct Case {
        const char* what;
        bool secondHead;
        double flow;  // the computed flow at column 1, m3/d, by hand
        bool everyReading;
        int flowPairs;
        double measuredFlow = 30.0;
        const char* rating = "";  // bq
    };
    for (const Case& c : {Case{"two given heads", true, 28.8, false, 1}, Case{"one given head", false, 0.0, false, 1},
                          Case{"two given heads, the hydrographs at the readings", true, 28.8, true, 2},
                          Case{"two given heads, a flow reading of 0 rated 0", true, 28.8, false, 1, 0.0, "0"}}) {
        SCOPED_TRACE(c.what);
        Model m = gaugeStrip("gaug", c.secondHead, "fix   1  1 1", 1, true);
        if (c.everyReading) m.control.push_back({"#gangli", "", "", "s_all"});
        wholerun::Table& readings = m.tables["pebe"];
        const double measuredHead = 100.1, measuredFlow = c.measuredFlow;
        for (const char* day : {"20200106", "20200111"})
            readings.rows.push_back({{"NAME_EXT", "g"},
                                     {"DATUM", day},
                                     {"H", wholerun::fixed(measuredHead, 2)},
                                     {"Q", wholerun::fixed(measuredFlow, 3)},
                                     {"BQ", c.rating}});
        const ModelRun run = wholerun::runModel(m, "gauge_statistics");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
        // Layer 0, the gauges of boundaries: one well, two readings, the
        // mean reading against the given head and their RMSE.
        std::smatch match;
        ASSERT_TRUE(std::regex_search(listing, match,
                                      std::regex(R"(\n +0 +([0-9]+) +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) )")))
            << listing;
        EXPECT_EQ(std::stoi(match[1]), 1) << listing;
        EXPECT_EQ(std::stoi(match[2]), 2) << listing;
        EXPECT_NEAR(std::stod(match[3]), measuredHead, 1e-3) << listing;
        EXPECT_NEAR(std::stod(match[4]), 100.0, 1e-3) << listing;
        EXPECT_NEAR(std::stod(match[5]), measuredHead - 100.0, 1e-3) << listing;
        // The gauge's flow: its reading of 11 January, the computed flow
        // and the deviation, in the run's m3/d.
        ASSERT_TRUE(std::regex_search(
            listing, match, std::regex(R"(\ng +[0-9.]+ +[0-9.]+ fix0 +1 +1 1 +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) )")))
            << listing;
        EXPECT_EQ(std::stoi(match[1]), c.flowPairs) << listing;
        EXPECT_NEAR(std::stod(match[2]), measuredFlow, 1e-3) << listing;
        EXPECT_NEAR(std::stod(match[3]), c.flow, 2e-3) << listing;
        EXPECT_NEAR(std::stod(match[4]), std::fabs(measuredFlow - c.flow), 2e-3) << listing;
    }
}

// A restart from hydrographs saved by a run that kept no flows of its
// gauges (no gangline.peq): a run before the gauges' flow switch counted
// the last boundary condition of a model without wells among the waters,
// so that a gauge of it wrote heads (peg) and no flows; its other files are
// those a run writes today. The strip of three cells above between the
// given heads of 100 m in column 1 and 99 m in column 3 (the flow T / 3 =
// 3.3333e-4 m3/s, 28.8 m3/d, leaving at column 3), in days from 0 to 4 in
// steps of a day, saved at day 2; the gauge "g" of the head of column 3,
// the model's last series, reads 99.10 m and 30 m3/d on days 1 and 3. The
// first run, its gangline.peq removed, is the older run's save; the restart
// from day 2 to 4 runs on, keeps the saved heads (99 m, the given head, at
// days 0 to 2) and writes the flows from its own steps: no value at days 0
// to 2, which the saved run did not keep, and -3.3333e-4 m3/s at days 3
// and 4 (the table's QB -28.8 m3/d); its statistics pair the flow reading
// of day 3 alone (computed -28.8, deviation 58.8 m3/d). The gauges'
// hydrograph table of #gangli s_all holds every day.
TEST(ObservationStatistics, ARestartFromHydrographsWithoutGaugeFlowsRunsOnAndWritesItsOwn) {
    Model m = gaugeStrip("gaur", true, "low   3  1 1", 3, false);
    m.control = wholerun::unitRun("day", 0.0, 4.0, 1.0);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d"}) m.control.push_back({keyword, "r"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.control.push_back({"#retten", "r"});
    m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "2.0000"}}}};
    wholerun::Table& readings = m.tables["pebe"];
    for (const char* day : {"1.0000", "3.0000"})
        readings.rows.push_back({{"NAME_EXT", "g"}, {"ZEIT", day}, {"H", "99.10"}, {"Q", "30.000"}});
    ModelRun run = wholerun::runModel(m, "gauge_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::filesystem::path save = run.folder / "save";
    ASSERT_TRUE(std::filesystem::remove(save / "gangline.peq")) << run.report();

    Model rest = m;
    rest.control.push_back({"#restar", "", "", "", "", "2.0000"});
    wholerun::runAgain(rest, run);
    ASSERT_EQ(run.status, 0) << run.report();
    auto record = [&](const char* extension, int32_t t) {
        std::vector<float> values(2);
        int32_t status = 0;
        MEMRECRD((save / ("gangline." + std::string(extension))).string(), values, 2, t, status);
        EXPECT_EQ(status, 0) << extension << " record " << t;
        return values;
    };
    const double flow = 1e-3 / 3.0;  // m3/s
    for (int32_t t = 1; t <= 5; ++t) {
        SCOPED_TRACE("day " + std::to_string(t - 1));
        EXPECT_NEAR(record("peg", t)[0], 99.0, 1e-3);
        const float q = record("peq", t)[0];
        if (t <= 3) {
            EXPECT_LT(q, -5e35f) << "no value: the saved run kept no flows";
        } else {
            EXPECT_NEAR(q, -flow, 1e-7);
        }
    }
    // The gauges' hydrograph table: the heads of every day, the saved
    // reading of day 1 among them; flows, computed and read, from day 3.
    const std::vector<Record> table = wholerun::readTable(run.folder / "result" / "gaurrand.dbf");
    ASSERT_EQ(table.size(), 5u) << run.report();
    for (const Record& r : table) {
        const int day = ModelRun::whole(r, "ZEIT");
        SCOPED_TRACE("day " + std::to_string(day));
        EXPECT_NEAR(ModelRun::number(r, "HB"), 99.0, 1e-3);
        if (day == 1 || day == 3) {
            EXPECT_NEAR(ModelRun::number(r, "HM"), 99.1, 1e-3);
        } else {
            EXPECT_EQ(r.at("HM"), "");
        }
        if (day <= 2) {
            EXPECT_EQ(r.at("QB"), "");
            EXPECT_EQ(r.at("QM"), "");
        } else {
            EXPECT_NEAR(ModelRun::number(r, "QB"), -28.8, 2e-3);
            if (day == 3) {
                EXPECT_NEAR(ModelRun::number(r, "QM"), 30.0, 1e-3);
            }
        }
    }
    const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        listing, match, std::regex(R"(\ng +[0-9.]+ +[0-9.]+ low0 +3 +1 1 +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) )")))
        << listing;
    EXPECT_EQ(std::stoi(match[1]), 1) << listing;
    EXPECT_NEAR(std::stod(match[2]), 30.0, 1e-3) << listing;
    EXPECT_NEAR(std::stod(match[3]), -28.8, 2e-3) << listing;
    EXPECT_NEAR(std::stod(match[4]), 58.8, 2e-3) << listing;
}

// The gauges' flow readings at the restart time: the strip above, the gauge
// of column 3 reading 30 m3/d on days 2 and 3, saved at day 2 and restarted
// there. With the saved gangline.peq the restart counts both flow readings:
// the computed -28.8 m3/d against 30 at each, the deviation 58.8 m3/d (RMSE
// 58.8, NRMSE_A 58.8 / 30 = 196 %, NRMSE_M 0 for readings without range).
// Without it the saved day 2 holds no flow: the run goes on, says that the
// file is missing and that the restart time's flows are not counted (INPUT
// 2881), and counts day 3 alone. The reading of 10 m3/d on day 1, before the
// restart, which the saved gangline.peq holds, counts in neither (the
// unbroken run's three pairs would give a mean of 23.333 m3/d and an RMSE
// of sqrt((38.8^2 + 2 * 58.8^2) / 3) = 52.979 m3/d). The older listing of
// #oldsta counts the same pairs (its gauge row: the count and the means).
TEST(ObservationStatistics, ARestartWithoutTheSavedGaugeFlowsSaysSoAndCountsTheLaterReadings) {
    struct Case {
        bool keepFlows;
        int flowPairs;  // by hand
        bool oldListing = false;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}, Case{true, 2, true}}) {
        SCOPED_TRACE(c.keepFlows ? "gangline.peq kept" : "gangline.peq removed");
        SCOPED_TRACE(c.oldListing ? "#oldsta" : "the statistics");
        Model m = gaugeStrip("gaup", true, "low   3  1 1", 3, false);
        m.control = wholerun::unitRun("day", 0.0, 4.0, 1.0);
        if (c.oldListing) m.control.push_back({"#oldsta"});
        for (const char* keyword : {"#rast-d", "#rabe-d", "#pest-d", "#pebe-d"}) m.control.push_back({keyword, "r"});
        m.control.push_back({"#retten", "r"});
        m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "2.0000"}}}};
        wholerun::Table& readings = m.tables["pebe"];
        for (const auto& [day, flow] : {std::pair{"1.0000", "10.000"}, {"2.0000", "30.000"}, {"3.0000", "30.000"}})
            readings.rows.push_back({{"NAME_EXT", "g"}, {"ZEIT", day}, {"H", "99.10"}, {"Q", flow}});
        ModelRun run = wholerun::runModel(m, "gauge_restart_flows");
        ASSERT_EQ(run.status, 0) << run.report();
        if (!c.keepFlows) {
            ASSERT_TRUE(std::filesystem::remove(run.folder / "save" / "gangline.peq")) << run.report();
        }
        Model rest = m;
        rest.control.push_back({"#restar", "", "", "", "", "2.0000"});
        wholerun::runAgain(rest, run);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
        const bool said = text.find("Information: The saved hydrographs hold no gauges' flows:") != std::string::npos;
        EXPECT_EQ(said, !c.keepFlows) << run.console;
        if (!c.keepFlows) {
            EXPECT_NE(text.find("save/gangline.peq is missing. The gauges' flows and flow readings of the restart "
                                "time are not counted"),
                      std::string::npos)
                << run.console;
        }
        const std::string listing = wholerun::readFile(run.folder / "result" / "error.txt");
        std::smatch match;
        if (c.oldListing) {
            ASSERT_TRUE(std::regex_search(
                listing, match,
                std::regex(R"(\n g +[-0-9.]+ +[-0-9.]+ +low0 +3 +1 1 +([0-9]+) +([-0-9.]+) +([-0-9.]+))")))
                << listing;
            EXPECT_EQ(std::stoi(match[1]), c.flowPairs) << listing;
            EXPECT_NEAR(std::stod(match[2]), 30.0, 1e-3) << listing;
            EXPECT_NEAR(std::stod(match[3]), -28.8, 2e-3) << listing;
            continue;
        }
        ASSERT_TRUE(std::regex_search(
            listing, match,
            std::regex(
                R"(\ng +[0-9.]+ +[0-9.]+ low0 +3 +1 1 +([0-9]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+))")))
            << listing;
        EXPECT_EQ(std::stoi(match[1]), c.flowPairs) << listing;
        EXPECT_NEAR(std::stod(match[2]), 30.0, 1e-3) << listing;
        EXPECT_NEAR(std::stod(match[3]), -28.8, 2e-3) << listing;
        EXPECT_NEAR(std::stod(match[4]), 58.8, 2e-3) << listing;
        EXPECT_NEAR(std::stod(match[5]), 196.0, 1e-2) << listing;
        EXPECT_NEAR(std::stod(match[6]), 0.0, 1e-9) << listing;
    }
}
