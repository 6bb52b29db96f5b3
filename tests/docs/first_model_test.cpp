// The first model of docs/input/first-model.md, built from the page alone:
// its blocks run as a reader takes them (the catalogue and the tables
// written as the page shows them, turned into dBase tables by ogr2ogr, the
// engine run in the project folder), and what the page says of the run is
// checked against what its own tables give by hand: the recharge of the
// rows that carry `gwr` over their cells' areas, the rates of the wells
// of the values table, the balance of the wells and the recharge against
// the change of storage the run reports, and the run's success. The
// result tables of the run are read back by shapelib. The sandbox stays in
// build/test/test-output/docs/first_model/ for a person to look into.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/doc_check.h"
#include "tests/support/example_run.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources = VELDRA_SOURCES;
constexpr double kSecondsPerDay = 86400.0;

DOCCOMMANDS::Setup setup() {
    DOCCOMMANDS::Setup s;
    s.sources = kSources;
    s.build = fs::path(VELDRA_PROGRAM).parent_path().parent_path();
    s.veldra = VELDRA_PROGRAM;
    s.talveron = TALVERON_PROGRAM;
    std::string error;
    s.exampleRun = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    EXPECT_FALSE(s.exampleRun.empty()) << error;
    return s;
}

// A table the page writes as comma-separated text: its field names (lower
// case, as the page gives them) and its rows.
struct Csv {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    int column(const std::string& name) const {
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) return static_cast<int>(k);
        ADD_FAILURE() << "no field " << name;
        return -1;
    }
    std::string at(size_t row, const std::string& name) const {
        const int c = column(name);
        return c < 0 || static_cast<size_t>(c) >= rows[row].size() ? std::string() : rows[row][static_cast<size_t>(c)];
    }
    double number(size_t row, const std::string& name) const {
        const std::string v = at(row, name);
        return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
    }
};

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// The table the page writes as <name>.csv.
Csv pageTable(const DOCPAGES::Page& page, const std::string& name) {
    Csv t;
    for (const auto& b : page.blocks) {
        if (b.kind != "text" || b.option("write") != name + ".csv") continue;
        std::istringstream in(b.text);
        std::string line;
        std::getline(in, line);
        t.names = split(line);
        while (std::getline(in, line))
            if (!line.empty()) t.rows.push_back(split(line));
    }
    EXPECT_FALSE(t.names.empty()) << "the page writes no " << name << ".csv";
    return t;
}

// The number that follows the colon of the line of the page's output
// blocks that holds the text.
double statedValue(const DOCPAGES::Page& page, const std::string& text, double& unit) {
    for (const auto& b : page.blocks) {
        if (b.kind != "text" || !b.has("output")) continue;
        std::istringstream in(b.text);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) == std::string::npos) continue;
            const auto tokens = DOCCHECK::tokens(line.substr(line.rfind(':') + 1));
            double value = 0.0;
            if (!tokens.empty() && DOCCHECK::number(tokens[0], value, unit)) return value;
        }
    }
    ADD_FAILURE() << "the page states no line \"" << text << "\"";
    unit = 0.0;
    return 0.0;
}

const fs::path& sandbox() {
    static const fs::path s = fs::path(VELDRA_TEST_OUTPUT) / "docs" / "first_model";
    return s;
}

const DOCPAGES::Page& firstModelPage() {
    static const DOCPAGES::Page p = DOCPAGES::readPage(kSources, kSources / "docs" / "input" / "first-model.md");
    return p;
}

// The page's blocks run in the sandbox, as a reader takes them. The test
// runs first (the build's test run makes it the fixture of the others,
// which read what it left).
TEST(FirstModelPage, Runs) {
    const DOCPAGES::Page& page = firstModelPage();
    ASSERT_FALSE(page.lines.empty()) << "the page cannot be read";
    const auto s = setup();
    ASSERT_FALSE(s.exampleRun.empty());
    for (const auto& f : DOCCHECK::checkPage(page, s, sandbox())) ADD_FAILURE() << f;
}

class FirstModel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(page_.lines.empty()) << "the page cannot be read";
        ASSERT_TRUE(fs::is_directory(project())) << "the page's run left no project (FirstModelPage.Runs)";
    }
    static fs::path project() { return sandbox() / "home" / "talveron" / "wfield"; }

    const DOCPAGES::Page& page_ = firstModelPage();
    const fs::path& sandbox_ = sandbox();
};

TEST_F(FirstModel, TheRunEndsWell) {
    // The run ended well: its protocol closes with the engine's success.
    const std::string protocol = FILEBYTES::read(project() / "protokol.txt");
    EXPECT_NE(protocol.find("Successful run of subprocessor VELDRA"), std::string::npos) << project();
    EXPECT_EQ(protocol.find("Abnormal end"), std::string::npos);
}

// The recharge that the page states is the sum over the rows of the
// parameter table that carry gwr (1e-9 m/s) of the rate times the area
// of the row's cell, from the grid lines of the same table.
TEST_F(FirstModel, TheRechargeIsThatOfTheRowsThatCarryIt) {
    const Csv par = pageTable(page_, "wfiepar0");
    ASSERT_FALSE(par.rows.empty());
    std::map<int, double> x, y;  // the grid lines of layer 1
    for (size_t r = 0; r < par.rows.size(); ++r) {
        if (par.number(r, "mg") != 1) continue;
        const int is = static_cast<int>(par.number(r, "is")), jz = static_cast<int>(par.number(r, "jz"));
        if (jz == 1) x[is] = par.number(r, "x");
        if (is == 1) y[jz] = par.number(r, "y");
    }
    double recharge = 0.0;  // m3/d
    int carrying = 0, layer = 0;
    for (size_t r = 0; r < par.rows.size(); ++r) {
        const double gwr = par.number(r, "gwr");
        if (gwr == 0.0) continue;
        const int is = static_cast<int>(par.number(r, "is")), jz = static_cast<int>(par.number(r, "jz"));
        ASSERT_TRUE(x.count(is + 1) && y.count(jz + 1)) << "no closing grid line of cell " << is << ", " << jz;
        recharge += gwr * 1e-9 * (x[is + 1] - x[is]) * (y[jz + 1] - y[jz]) * kSecondsPerDay;
        ++carrying;
        layer = static_cast<int>(par.number(r, "mg"));
    }
    // The page's model: 400 cells of 100 m x 100 m in layer 1 at 5e-9 m/s.
    EXPECT_EQ(carrying, 400);
    EXPECT_EQ(layer, 1);
    EXPECT_NEAR(recharge, 400 * 100.0 * 100.0 * 5e-9 * kSecondsPerDay, 1e-6);
    double unit = 0.0;
    const double stated = statedValue(page_, "Groundwater recharge", unit);
    EXPECT_NEAR(stated, recharge, unit) << "the page's recharge, m3/d";
}

// The wells pump the rates of the values table in the result tables of the
// end of the run (shapelib reads them): each well's summary record gives
// its rate and the rate it was given, its screen the same flow.
TEST_F(FirstModel, TheWellsPumpTheirRates) {
    const Csv values = pageTable(page_, "wfierabe");
    std::vector<double> rates;
    for (size_t r = 0; r < values.rows.size(); ++r)
        if (values.at(r, "name") == "brn") rates.push_back(values.number(r, "randwert"));
    ASSERT_EQ(rates.size(), 2U);
    for (double q : rates) EXPECT_EQ(q, -2400.0);

    const fs::path table = project() / "result" / "db202201.01" / "wfierbru.dbf";
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(dbf, nullptr) << table;
    const int q = DBFGetFieldIndex(dbf, "Q"), given = DBFGetFieldIndex(dbf, "Q_RABE"), mg = DBFGetFieldIndex(dbf, "MG");
    ASSERT_GE(q, 0);
    ASSERT_GE(given, 0);
    ASSERT_GE(mg, 0);
    std::vector<double> pumped, screens;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        if (DBFIsAttributeNULL(dbf, r, mg)) {
            pumped.push_back(DBFReadDoubleAttribute(dbf, r, q));
            EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, r, given), rates[pumped.size() - 1]);
        } else {
            EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, mg), 3) << "a screen of the lower aquifer";
            screens.push_back(DBFReadDoubleAttribute(dbf, r, q));
        }
    }
    DBFClose(dbf);
    ASSERT_EQ(pumped.size(), rates.size());
    ASSERT_EQ(screens.size(), rates.size());
    for (size_t w = 0; w < rates.size(); ++w) {
        EXPECT_NEAR(pumped[w], rates[w], 1e-3) << "well " << w + 1;
        EXPECT_NEAR(screens[w], rates[w], 1e-3) << "the screen of well " << w + 1;
    }
    // The page's table of the wells shows the same.
    bool shownTable = false;
    for (const auto& b : page_.blocks) {
        if (b.kind != "text" || b.option("file") != "wells.csv") continue;
        shownTable = true;
        std::istringstream in(b.text);
        std::string line;
        std::getline(in, line);
        const std::vector<std::string> names = split(line);
        size_t shown = 0;
        while (std::getline(in, line)) {
            const std::vector<std::string> cells = split(line);
            for (size_t c = 0; c < names.size() && c < cells.size(); ++c)
                if ((names[c] == "Q" || names[c] == "Q_RABE") && !cells[c].empty()) {
                    EXPECT_EQ(std::strtod(cells[c].c_str(), nullptr), -2400.0) << line;
                    ++shown;
                }
        }
        EXPECT_EQ(shown, 6U) << "each well's screen, flow and given rate";
    }
    EXPECT_TRUE(shownTable) << "the page shows the wells' table wells.csv";
}

// What the wells took over the year and the recharge gave comes from the
// aquifers and the river: the change of storage the page states lies
// between the loss without the river (4,800 - 1,728 m3/d over 365 days)
// and none, and it is the sum of the sources and sinks within the run's
// balance error.
TEST_F(FirstModel, TheStorageMakesUpTheBalance) {
    double unit = 0.0, ignored = 0.0;
    const double change = statedValue(page_, "change in storage per veldra run", unit);
    const double flows = statedValue(page_, "sources and sinks per veldra run", ignored);
    const double withoutRiver = -(2 * 2400.0 - 1728.0) * 365.0;
    EXPECT_GT(change, withoutRiver) << "the river gives water";
    EXPECT_LT(change, 0.0) << "the wells take more than the recharge gives";
    EXPECT_NEAR(change, flows, 1e-4 * std::fabs(change));
    // The balance error the prose states: change less the sources and sinks.
    std::string text;
    for (const std::string& line : page_.lines) text += line + " ";
    const std::regex stated("within its balance error,\\s+([0-9,]+) m\xC2\xB3");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, stated)) << "the page states the balance error";
    EXPECT_NEAR(std::atof(m[1].str().c_str()), std::fabs(change - flows), 0.5);
}

// The river's listing at the end of the run against the page's tables:
// every element of the reach has the stage of its bed plus the depth of the
// one key curve at the discharge that reaches it, the first element the
// reach's inflow of the values table, and what leaves the last element is
// the inflow less what the elements gave the aquifer.
TEST_F(FirstModel, TheRiverStandsAtItsBedPlusTheKeyCurvesDepth) {
    const Csv nodes = pageTable(page_, "wfierast"), curve = pageTable(page_, "wfieschl"),
              values = pageTable(page_, "wfierabe");
    std::vector<double> beds;
    for (size_t r = 0; r < nodes.rows.size(); ++r)
        if (nodes.at(r, "art") == "f" && nodes.number(r, "is") >= 1) beds.push_back(nodes.number(r, "sohle"));
    double inflow = 0.0;
    for (size_t r = 0; r < values.rows.size(); ++r)
        if (values.at(r, "name") == "fls" && values.at(r, "hz") == "q") inflow = values.number(r, "randwert");
    ASSERT_EQ(beds.size(), 20U);
    ASSERT_EQ(inflow, 43200.0);
    std::vector<double> q, w;
    for (size_t r = 0; r < curve.rows.size(); ++r) {
        q.push_back(curve.number(r, "q"));
        w.push_back(curve.number(r, "w"));
    }
    auto depth = [&](double Q) {
        for (size_t k = 1; k < q.size(); ++k)
            if (Q <= q[k]) return w[k - 1] + (w[k] - w[k - 1]) * (Q - q[k - 1]) / (q[k] - q[k - 1]);
        return w.back();
    };
    std::istringstream listing(FILEBYTES::read(project() / "result" / "wa202201.01"));
    std::vector<std::vector<std::string>> elements;
    for (std::string line; std::getline(listing, line);) {
        const auto t = DOCCHECK::tokens(line);
        if (t.size() >= 10 && t[1] == "fls") elements.push_back(t);
    }
    ASSERT_EQ(elements.size(), beds.size()) << "an element line per element of the nodes table";
    ASSERT_GE(elements[0].size(), 11U);
    EXPECT_NEAR(std::atof(elements[0][10].c_str()), inflow, 0.05) << "the inflow at the reach's head";
    double arriving = inflow, exchange = 0.0;
    for (size_t k = 0; k < elements.size(); ++k) {
        const auto& e = elements[k];
        EXPECT_EQ(std::atoi(e[2].c_str()), static_cast<int>(k) + 1) << "the elements in the order of their rows";
        const double stage = std::atof(e[6].c_str()), listedDepth = std::atof(e[8].c_str());
        EXPECT_NEAR(listedDepth, depth(arriving), 0.0051) << "element " << k + 1;
        EXPECT_NEAR(stage, beds[k] + depth(arriving), 0.0051) << "element " << k + 1;
        exchange += std::atof(e[7].c_str());
        arriving = std::atof(e[9].c_str());
    }
    EXPECT_GT(exchange, 0.0) << "the river loses water to the drawn-down aquifer";
    EXPECT_NEAR(inflow - arriving, exchange, 1.0) << "the river's balance, m3/d";
    // The page's prose states the same figures, to the m3/d.
    std::string text;
    for (const std::string& line : page_.lines) text += line + " ";
    const std::regex stated("gives the aquifer ([0-9,]+) m\xC2\xB3/d at\\s+the end of the year: ([0-9,]+) "
                            "m\xC2\xB3/d enter the reach, ([0-9,]+) m\xC2\xB3/d leave it");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, stated)) << "the page states the river's figures";
    auto number = [](std::string digits) {
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        return std::atof(digits.c_str());
    };
    EXPECT_NEAR(number(m[1]), exchange, 1.0);
    EXPECT_EQ(number(m[2]), inflow);
    EXPECT_NEAR(number(m[3]), arriving, 1.0);
}

// A table of a variant of the page's model: its text and its field types
// (empty: those of the page's table of that name).
struct Text {
    std::string csv, csvt;
};

// Runs the page's project again in a folder of its own below the sandbox,
// named folder in the installation of the page's run, its tables as the
// page's run left them but for the tables written anew from their text
// (the page's, changed by the caller, or new ones) by ogr2ogr as the page
// converts them; the engine's exit status, its console in console. The
// saved arrays carry the date of SOURCE_DATE_EPOCH, so that two runs of
// one model write the same bytes.
int runAgain(const fs::path& sandbox, const fs::path& project, const std::string& folder,
             const std::map<std::string, Text>& tables, std::string& console) {
    const fs::path installation = sandbox / "variants" / folder / "talveron";
    std::error_code ec;
    fs::remove_all(installation.parent_path(), ec);
    fs::create_directories(installation / folder);
    fs::copy_file(project.parent_path() / "talveron.cfg", installation / "talveron.cfg");
    fs::copy_file(project / "filname", installation / folder / "filname");
    const fs::path data = installation / folder / "talveron" / "wfield" / "data";
    fs::create_directories(data);
    for (const auto& e : fs::directory_iterator(project / "talveron" / "wfield" / "data"))
        if (e.path().extension() == ".dbf") fs::copy_file(e.path(), data / e.path().filename());
    for (const auto& [name, text] : tables) {
        std::ofstream(data / (name + ".csv"), std::ios::binary) << text.csv;
        if (text.csvt.empty()) {
            std::ifstream types(project / "talveron" / "wfield" / "data" / (name + ".csvt"), std::ios::binary);
            std::ofstream(data / (name + ".csvt"), std::ios::binary) << types.rdbuf();
        } else {
            std::ofstream(data / (name + ".csvt"), std::ios::binary) << text.csvt;
        }
        std::string said;
        if (runProgramAlone({"ogr2ogr", "-f", "ESRI Shapefile", "-overwrite", name + ".dbf", name + ".csv"}, data,
                            said) != 0)
            ADD_FAILURE() << said;
    }
    return runProgramAlone({"env", "ASAN_OPTIONS=detect_leaks=0", "SOURCE_DATE_EPOCH=1600000000", VELDRA_PROGRAM, "run"},
                           installation / folder, console);
}

// The text of the page's table with a field of the rows that match set.
std::string changed(const DOCPAGES::Page& page, const std::string& name, const std::string& field,
                    const std::function<bool(const Csv&, size_t)>& match, const std::string& value) {
    Csv t = pageTable(page, name);
    const int c = t.column(field);
    std::string text;
    for (size_t k = 0; k < t.names.size(); ++k) text += (k ? "," : "") + t.names[k];
    text += "\n";
    for (size_t r = 0; r < t.rows.size(); ++r) {
        if (c >= 0 && match(t, r)) t.rows[r][static_cast<size_t>(c)] = value;
        for (size_t k = 0; k < t.rows[r].size(); ++k) text += (k ? "," : "") + t.rows[r][k];
        text += "\n";
    }
    return text;
}

// The last recharge the run's console states, m3/d.
double lastRecharge(const std::string& console) {
    const size_t at = console.rfind("Groundwater recharge");
    if (at == std::string::npos) return 0.0;
    const size_t colon = console.find(':', at);
    return colon == std::string::npos ? 0.0 : std::strtod(console.c_str() + colon + 1, nullptr);
}

// The page's control data set with further rows, and a field exp for
// their powers.
Text controlWith(const DOCPAGES::Page& page, const std::vector<std::string>& rows) {
    const Csv t = pageTable(page, "wfield");
    Text out;
    for (size_t k = 0; k < t.names.size(); ++k) out.csv += (k ? "," : "") + t.names[k];
    out.csv += ",exp\n";
    for (const auto& r : t.rows) {
        for (size_t k = 0; k < r.size(); ++k) out.csv += (k ? "," : "") + r[k];
        out.csv += ",\n";
    }
    for (const auto& r : rows) out.csv += r + "\n";
    for (const auto& b : page.blocks)
        if (b.kind == "text" && b.option("write") == "wfield.csvt")
            out.csvt = b.text.substr(0, b.text.find_last_not_of("\n") + 1) + ",\"Integer(4)\"\n";
    EXPECT_FALSE(out.csvt.empty());
    return out;
}

// Recharge is a source of the cell whose row carries it: the page's `gwr`
// given on the rows of all three layers is three times the recharge, and so
// is a `#gwn` given in a row of the control data set, which gives every
// cell of every layer its value.
TEST_F(FirstModel, RechargeOnTheRowsOfEveryLayerAddsUp) {
    auto inside = [](const Csv& t, size_t r) { return t.number(r, "is") <= 20 && t.number(r, "jz") <= 20; };
    std::string console;
    ASSERT_EQ(runAgain(sandbox_, project(), "wfield", {{"wfiepar0", {changed(page_, "wfiepar0", "gwr", inside, "5"), ""}}},
                       console),
              0)
        << console;
    EXPECT_NEAR(lastRecharge(console), 3 * 1728.0, 0.01) << console;
    ASSERT_EQ(runAgain(sandbox_, project(), "wfield",
                       {{"wfiepar0", {changed(page_, "wfiepar0", "gwr", inside, "0"), ""}},
                        {"wfield", controlWith(page_, {"#gwn,,,,5,-9"})}},
                       console),
              0)
        << console;
    EXPECT_NEAR(lastRecharge(console), 3 * 1728.0, 0.01) << console;
}

// The text of the page's table and its field types without one field.
Text withoutField(const DOCPAGES::Page& page, const std::string& name, const std::string& field) {
    const Csv t = pageTable(page, name);
    const int c = t.column(field);
    EXPECT_GE(c, 0) << name << " has no field " << field;
    Text out;
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t k = 0, written = 0; k < cells.size(); ++k)
            if (static_cast<int>(k) != c) text += (written++ ? "," : "") + cells[k];
        return text + "\n";
    };
    out.csv = line(t.names);
    for (const auto& r : t.rows) out.csv += line(r);
    for (const auto& b : page.blocks)
        if (b.kind == "text" && b.option("write") == name + ".csvt") {
            std::vector<std::string> types;
            std::stringstream all(b.text.substr(0, b.text.find_last_not_of("\n") + 1));
            for (std::string type; std::getline(all, type, ',');) types.push_back(type);
            out.csvt = line(types);
        }
    EXPECT_FALSE(out.csvt.empty());
    return out;
}

// The page's model without the initial heads (its parameter table without
// `han`, so no cell has one, as 0 everywhere gives): the run stops before
// its steps, naming the field, the table and what else gives initial heads.
TEST_F(FirstModel, WithoutInitialHeadsTheRunNamesTheField) {
    std::string console;
    EXPECT_NE(runAgain(sandbox_, project(), "nohan", {{"wfiepar0", withoutField(page_, "wfiepar0", "han")}}, console),
              0)
        << console;
    EXPECT_NE(console.find("Message   55 in PAVIER"), std::string::npos) << console;
    EXPECT_NE(console.find("han        of the parameter table wfiepar0.dbf"), std::string::npos) << console;
    EXPECT_NE(console.find("#alt-ha"), std::string::npos) << console;
    EXPECT_EQ(console.find("Successful run"), std::string::npos) << console;
}

// The path lines step at most a hundredth of a cell whatever #couran says:
// a point started in the lower aquifer 150 m east of well 1 walks the same
// path towards the well, to the byte, with #couran 0.05 and 1.
TEST_F(FirstModel, TheCourantNumberChangesNoPathLine) {
    const Text start{"x,y,mg\n4600800,5700550,3\n", "\"Real(12.2)\",\"Real(12.2)\",\"Integer(3)\"\n"};
    std::string paths[2];
    const char* numbers[2] = {"0.05", "1"};
    for (int k = 0; k < 2; ++k) {
        std::string console;
        const std::string folder = std::string("couran") + (k == 0 ? "005" : "1");
        ASSERT_EQ(runAgain(sandbox_, project(), folder,
                           {{"wfiestro", start},
                            {"wfield", controlWith(page_, {"#pathli,r,,,,", std::string("#couran,,,,") + numbers[k] + ","})}},
                           console),
                  0)
            << console;
        const fs::path file = sandbox_ / "variants" / folder / "talveron" / folder / "save" / "wa202201.01";
        ASSERT_TRUE(fs::is_regular_file(file)) << console;
        paths[k] = FILEBYTES::read(file);
    }
    EXPECT_FALSE(paths[0].empty());
    EXPECT_EQ(paths[0], paths[1]);
}

// The model's name comes from the data folder of the catalogue, not from
// the project's folder: in a folder of another name the run asks for the
// project wfield, takes it when nobody answers and runs the same model.
TEST_F(FirstModel, TheModelIsNamedByItsDataFolder) {
    std::string console;
    ASSERT_EQ(runAgain(sandbox_, project(), "field2", {}, console), 0) << console;
    EXPECT_NE(console.find("Do you want to choose the project wfield (Y/n) ?"), std::string::npos) << console;
    EXPECT_NE(console.find("Read wfield.dbf"), std::string::npos) << console;
    EXPECT_NEAR(lastRecharge(console), 1728.0, 0.01) << console;
}

}  // namespace
