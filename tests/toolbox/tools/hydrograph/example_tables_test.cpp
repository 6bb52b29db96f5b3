// Duriruzu on the bundled example's whole run: the engine's saved run laid
// into an installation folder and sessions of the tool scripted on the
// headless window, through the table tool's loader and the table menu to
// the written tables. The tables are read back by Python's csv module
// (started with an argument vector) and checked against what the engine
// wrote: the wells' results against the engine's own "boundary.txt" of the
// reference run, the balance columns and the balance error against the
// terms of "gangline.bil" read here byte by byte, the measured heads
// against the readings of "exampebe.dbf" as GDAL reads them.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/hydrograph/duriruzu.h"
#include "tests/support/example_run.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/run_program.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;

int32_t wordAt(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the files are
    return v;
}

double doubleAt(const std::string& bytes, size_t at) {
    double v = 0.0;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

// A number of a cell with a decimal comma or point.
double number(std::string cell) {
    std::replace(cell.begin(), cell.end(), ',', '.');
    return std::stod(cell);
}

// The series names of gangline.nam (four characters to a little-endian
// word, the first in its highest byte).
std::vector<std::string> seriesNames(const std::string& header, const std::string& names) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= wordAt(header, 0); ++i) {
        std::string name = names.substr(12 * static_cast<size_t>(i - 1), 12);
        for (size_t w = 0; w < 12; w += 4)
            std::reverse(name.begin() + static_cast<std::ptrdiff_t>(w), name.begin() + static_cast<std::ptrdiff_t>(w + 4));
        out.push_back(name);
    }
    return out;
}

// The filter wells (or the boundary conditions) among them as the table
// menu counts them: names whose last two characters are blank, the others
// but the surface waters.
int32_t filterWells(const std::vector<std::string>& names, int32_t nodesAndWells, bool wells = true) {
    int32_t n = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool water = name.find_first_not_of(' ', 3) == std::string::npos && static_cast<int32_t>(i) + 1 > nodesAndWells;
        if (!water && (name.find_first_not_of(' ', 10) == std::string::npos) == wells) ++n;
    }
    return n;
}

class DuriruzuExample : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        std::string error;
        installation();
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
        enter(project_);
        INSTALL.projectCode = "example";
        INSTALL.language = 1;
        openStore(64);
        header_ = wholerun::readFile(project_ / "save" / "gangline.inf");
        ASSERT_EQ(header_.size(), 72u);
        names_ = seriesNames(header_, wholerun::readFile(project_ / "save" / "gangline.nam"));
    }
    // The loader's questions: no height offset, the flow unit the run
    // stored (the current choice), partial densities in kg/m3, all dates;
    // then the decimal separator.
    void loaderAnswers(bool comma) {
        cancel();
        select(1082, wordAt(header_, 20));
        if (wordAt(header_, 4) > 0) {
            select(1082, 1);
            ok();
        }
        // The dates are offered while the run's output times are not loaded.
        if (wordAt(header_, 16) == 6 && MEMNR(ARR::geotg) == 0) ok();  // Return: every date
        pressLabelled(comma ? "Decimal comma" : "Decimal point");
    }
    // The kind of the menu by its text.
    void kind(const std::string& text) {
        type(1081, text);
        ok();
    }
    // A range of the object list, positions first to last of the list.
    void range(int32_t first, int32_t last) {
        select(1165, first);
        if (last != first) select(1165, last);
        ok();
    }
    // The file choice of a table: the name in the table folder.
    void saveAs(const std::string& name) {
        type(1052, name);
        ok();
    }
    // The tool's run as scripted: status 0 and the script used up.
    void run() {
        int32_t status = 0;
        HYDROGRAPH::DURIRUZU(status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
    }
    // The rows of a table as Python's csv module reads them.
    std::vector<std::vector<std::string>> csvRows(const fs::path& table) {
        const std::string script =
            "import csv, sys\n"
            "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
            "    for row in csv.reader(f, delimiter=';'):\n"
            "        print('\\t'.join(row))\n";
        const fs::path output = table.parent_path() / (table.filename().string() + ".csv");
        EXPECT_EQ(runProgram({"python3", "-c", script, table.string()}, output.string()), 0);
        std::vector<std::vector<std::string>> rows;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::stringstream s(line);
            for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
            if (!line.empty() && line.back() == '\t') cells.emplace_back();
            rows.push_back(cells);
        }
        fs::remove(output);
        return rows;
    }
    // A table folder: "gangline" or "ganglinb" of the output folder (the
    // catalogue's "geoout" without its last folder: the project's folder).
    fs::path tables(const std::string& folder) const { return project_ / folder; }
    fs::path project_;
    std::string header_;
    std::vector<std::string> names_;
};

// Every row has the header's cells.
void expectSameCells(const std::vector<std::vector<std::string>>& rows) {
    ASSERT_FALSE(rows.empty());
    for (size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
}

TEST_F(DuriruzuExample, TheWellsResultsAreTheEnginesBoundaryTable) {
    const int32_t nFW = filterWells(names_, wordAt(header_, 28));
    ASSERT_GE(nFW, 2);
    // The engine's table of the reference run: name, date, head, flow,
    // mass flow and density of every well it lists.
    std::map<std::pair<std::string, std::string>, std::vector<double>> engine;
    {
        std::ifstream in(fs::path(VELDRA_TEST_DATA) / ".." / "regression" / "example" / "reference" / "gangline" /
                         "boundary.txt");
        std::string line;
        std::getline(in, line);
        ASSERT_NE(line.find("h(m NHN)"), std::string::npos);
        while (std::getline(in, line)) {
            const std::string name = FIXEDTEXT::trimRight(line.substr(0, 13));
            std::stringstream s(line.substr(13));
            std::string date, h, q, m, rho;
            s >> date >> h >> q >> m >> rho;
            engine[{name, date}] = {number(h), number(q), number(m), number(rho)};
        }
        ASSERT_GE(engine.size(), 50u);
    }
    // The filter wells with decimal commas, the boundary conditions with
    // decimal points: together every series of the engine's table.
    const int32_t nBC = filterWells(names_, wordAt(header_, 28), false);
    size_t matched = 0;
    for (const bool comma : {true, false}) {
        SCOPED_TRACE(comma ? "decimal comma" : "decimal point");
        const std::string file = comma ? "wells_comma.txt" : "boundary_point.txt";
        const int32_t objects = comma ? nFW : nBC;
        loaderAnswers(comma);
        kind(comma ? "Filter wells" : "Boundary conditions");
        range(1, objects);
        saveAs(file);
        cancel();  // no further wells
        cancel();  // leave the kinds
        run();
        ASSERT_TRUE(fs::exists(tables("gangline") / file)) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(" saved"));
        const auto rows = csvRows(tables("gangline") / file);
        expectSameCells(rows);
        ASSERT_EQ(rows[0], (std::vector<std::string>{"Name", "Date", "h(m NHN)", "q(m3/d  )", "m_1(kg/d)  ",
                                                      "rho_1(kg/m3)", ""}));
        // One block of all output times for every well, and every line the
        // engine wrote for a well found with the same numbers.
        EXPECT_EQ(rows.size(), 1u + static_cast<size_t>(objects) * static_cast<size_t>(wordAt(header_, 12)));
        for (size_t r = 1; r < rows.size(); ++r) {
            const auto& c = rows[r];
            EXPECT_EQ(c[1].find(','), std::string::npos) << "the date keeps its points";
            EXPECT_EQ(c[2].find(comma ? '.' : ','), std::string::npos) << c[2];
            const auto e = engine.find({c[0], c[1]});
            if (e == engine.end()) continue;
            ++matched;
            const std::vector<double>& v = e->second;
            // Both give the head to its third decimal: a head half way
            // between two thousandths may land on either.
            EXPECT_NEAR(number(c[2]), v[0], 1.0e-3 + 1.0e-9) << c[0] << " " << c[1];
            for (size_t k = 1; k < 4; ++k)
                EXPECT_NEAR(number(c[2 + k]), v[k], 6.0e-6 * std::fabs(v[k]) + 1.0e-12) << c[0] << " " << c[1] << " " << k;
        }
    }
    EXPECT_EQ(matched, engine.size());
}

TEST_F(DuriruzuExample, TheBalanceErrorIsTheChangeOfStorageLessTheFlows) {
    const int32_t areas = wordAt(header_, 24), T = wordAt(header_, 12);
    ASSERT_GE(areas, 2);
    ASSERT_NE(wordAt(header_, 64) & 1, 0);  // balances of 8-byte reals
    loaderAnswers(true);
    kind("Balances");
    range(1, areas);  // the balance areas and "over all"
    saveAs("balances.txt");
    cancel();
    cancel();
    run();
    const auto rows = csvRows(tables("ganglinb") / "balances.txt");
    expectSameCells(rows);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"Balance", "Date", "Time(d)", "Storage(m3)", "Boundary", "GWR(m3/d)",
                                                  "Boundary cond", "Wells", "Surf. waters", "Error(m3)", ""}));
    ASSERT_EQ(rows.size(), 1u + static_cast<size_t>(areas) * static_cast<size_t>(T));
    // The terms as the engine wrote them: per output time one record of six
    // terms per area.
    const std::string bil = wholerun::readFile(project_ / "save" / "gangline.bil");
    ASSERT_EQ(bil.size(), 8u * 6 * static_cast<size_t>(areas) * static_cast<size_t>(T));
    auto term = [&](int32_t area, int32_t j, int32_t t) {
        return doubleAt(bil, 8 * (static_cast<size_t>(j - 1) + 6 * (static_cast<size_t>(area - 1) + static_cast<size_t>(areas) * (t - 1))));
    };
    // The days of the dates (the time between two rows).
    auto day = [](const std::string& d) {
        int y = std::stoi(d.substr(6, 4)), m = std::stoi(d.substr(3, 2)), dd = std::stoi(d.substr(0, 2));
        // Days from civil (proleptic Gregorian).
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400, yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1, doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    int32_t closedSteps = 0;
    for (int32_t a = 1; a <= areas; ++a) {
        for (int32_t t = 1; t <= T; ++t) {
            const auto& c = rows[static_cast<size_t>(1 + (a - 1) * T + (t - 1))];
            EXPECT_EQ(c[0], a == areas ? "over all" : FIXEDTEXT::trimRight(c[0]));
            EXPECT_NEAR(number(c[3]), std::fabs(term(a, 1, t)), 1.0e-12 * std::fabs(term(a, 1, t)) + 1.0e-9);
            for (int32_t j = 2; j <= 6; ++j)
                EXPECT_NEAR(number(c[static_cast<size_t>(2 + j)]), 86400.0 * term(a, j, t),
                            1.0e-10 * std::fabs(86400.0 * term(a, j, t)) + 1.0e-12);
            double expected = 0.0;
            if (t > 1) {
                const auto& p = rows[static_cast<size_t>(1 + (a - 1) * T + (t - 2))];
                const double dt = 86400.0 * (day(c[1]) - day(p[1]));
                double sum = 0.0;
                for (int32_t j = 2; j <= 6; ++j) sum += term(a, j, t);
                expected = std::fabs(term(a, 1, t)) - std::fabs(term(a, 1, t - 1)) - dt * sum;
                EXPECT_EQ(number(c[2]) - number(p[2]), day(c[1]) - day(p[1]));
            }
            const double error = number(c[9]);
            EXPECT_NEAR(error, expected, 1.0e-4 * std::fabs(expected) + 1.0e-9 * std::fabs(term(a, 1, t)) + 1.0e-9)
                << a << " " << t;
            // The engine's balances close: the error is small against the
            // storage.
            if (t > 1 && std::fabs(expected) <= 1.0e-6 * std::fabs(term(a, 1, t)) + 1.0) ++closedSteps;
        }
    }
    EXPECT_GT(closedSteps, 0);
}

TEST_F(DuriruzuExample, TheMeasuredHeadsAreTheReadingsOfTheGaugeTable) {
    const int32_t wells = wordAt(header_, 40);
    ASSERT_GE(wells, 2);
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    loaderAnswers(false);
    kind("Measured values");
    range(1, wells);
    saveAs("observation.txt");
    cancel();
    cancel();
    run();
    const auto rows = csvRows(tables("gangline") / "observation.txt");
    expectSameCells(rows);
    ASSERT_GE(rows[0].size(), 9u);
    EXPECT_EQ(rows[0][2], "hc(m NHN)");
    EXPECT_EQ(rows[0][3], "hm(m NHN)");
    // The readings of the gauge table as GDAL reads it: name, date, head.
    fs::path dbf;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "exampebe.dbf") dbf = e.path();
    ASSERT_FALSE(dbf.empty());
    const std::string listing = OGRINFO::read(dbf, project_ / "exampebe.ogr");
    std::map<std::pair<std::string, std::string>, double> readings;
    std::string name, date;
    std::stringstream s(listing);
    for (std::string line; std::getline(s, line);) {
        auto value = [&](const std::string& field) -> std::string {
            const std::string key = "  " + field + " (";
            if (line.rfind(key, 0) != 0) return {};
            return FIXEDTEXT::trimRight(line.substr(line.find(" = ") + 3));
        };
        if (const std::string v = value("NAME_EXT"); !v.empty()) name = v;
        if (const std::string v = value("DATUM"); !v.empty()) date = v;
        if (const std::string v = value("H"); !v.empty() && v != "(null)" && !name.empty() && !date.empty()) {
            // DATUM is a dBase date: yyyy/mm/dd or yyyymmdd.
            std::string digits;
            for (const char c : date)
                if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
            if (digits.size() == 8) readings[{name, digits.substr(6, 2) + "." + digits.substr(4, 2) + "." + digits.substr(0, 4)}] = std::stod(v);
        }
    }
    ASSERT_FALSE(readings.empty()) << listing.substr(0, 400);
    size_t compared = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& c = rows[r];
        const auto found = readings.find({c[0], c[1]});
        if (found == readings.end() || c[3].empty()) continue;
        EXPECT_NEAR(number(c[3]), found->second, 5.0e-4) << c[0] << " " << c[1];
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

TEST_F(DuriruzuExample, ACancelledFileChoiceWritesNothing) {
    const int32_t nFW = filterWells(names_, wordAt(header_, 28));
    loaderAnswers(true);
    kind("Filter wells");
    range(1, std::min(nFW, 3));
    cancel();  // the file choice
    cancel();
    cancel();
    // The folder holds the engine's own files of the run (its graphs and
    // its table boundary.txt): no table comes beside them.
    std::set<fs::path> before;
    if (fs::exists(tables("gangline")))
        for (const auto& e : fs::directory_iterator(tables("gangline"))) before.insert(e.path());
    run();
    EXPECT_FALSE(fs::exists(tables("gangline") / "wells.txt"));
    for (const auto& e : fs::directory_iterator(tables("gangline"))) {
        if (!before.count(e.path())) {
            EXPECT_NE(e.path().extension(), ".txt") << e.path();
        }
    }
    EXPECT_FALSE(boxShown(" saved"));
}

TEST_F(DuriruzuExample, AnExistingTableIsExtendedOrReplacedAndNeverLost) {
    const int32_t nFW = filterWells(names_, wordAt(header_, 28));
    const fs::path table = tables("gangline") / "wells.txt";
    // (A failed write ends the tool at once: no lists follow.)
    auto writeWells = [&](int32_t count, bool existing, bool append, bool fails = false) {
        loaderAnswers(true);
        kind("Filter wells");
        range(1, count);
        saveAs("wells.txt");
        if (existing) {
            pressLabelled("Yes");                 // "... exists, save anyway?"
            pressLabelled(append ? "Yes" : "No");  // the append question
        }
        if (fails) return;
        cancel();
        cancel();
    };
    writeWells(1, false, false);
    run();
    const std::string first = fileContent(table);
    ASSERT_FALSE(first.empty());
    // Yes: the old table stays byte for byte in front of a new header and
    // the new lines.
    writeWells(2, true, true);
    run();
    const std::string extended = fileContent(table);
    ASSERT_GT(extended.size(), first.size());
    EXPECT_EQ(extended.substr(0, first.size()), first);
    EXPECT_EQ(extended.substr(first.size(), first.find('\n') + 1), first.substr(0, first.find('\n') + 1));
    // No: a new table in its place.
    writeWells(std::min(nFW, 2), true, false);
    run();
    const std::string replaced = fileContent(table);
    EXPECT_EQ(replaced.substr(0, first.find('\n') + 1), first.substr(0, first.find('\n') + 1));
    EXPECT_LT(replaced.size(), extended.size());
    // A write that fails as on a full disk keeps the old table, whether it
    // was to be replaced or extended.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "extended" : "replaced");
        writeWells(nFW, true, append, true);
        expectFailedWriteKeepsFile("full disk", table, replaced.size() + 100, [&] {
            int32_t status = 0;
            HYDROGRAPH::DURIRUZU(status);
            return status;
        });
        EXPECT_TRUE(boxShown("I/O-error during write"));
    }
}

TEST_F(DuriruzuExample, AListFileWritesTheTablesOfTheWellsItNames) {
    const int32_t wells = wordAt(header_, 40), N = wordAt(header_, 0), areas = wordAt(header_, 24);
    ASSERT_GE(wells, 2);
    // The wells' names in gangline.nam after the series names and the
    // balance areas, 16 characters each.
    const std::string nam = wholerun::readFile(project_ / "save" / "gangline.nam");
    std::vector<std::string> wellNames;
    for (int32_t k = 0; k < wells; ++k) {
        std::string name = nam.substr(12 * static_cast<size_t>(N) + 4 * static_cast<size_t>(areas - 1) + 16 * static_cast<size_t>(k), 16);
        for (size_t w = 0; w < 16; w += 4)
            std::reverse(name.begin() + static_cast<std::ptrdiff_t>(w), name.begin() + static_cast<std::ptrdiff_t>(w + 4));
        wellNames.push_back(FIXEDTEXT::trimRight(name));
    }
    // The list: a template row, both wells (the second in other letter
    // case) and a name the run does not have.
    const fs::path list = project_ / "gangp.dbf";
    {
        DBFHandle t = DBFCreate(list.c_str());
        ASSERT_NE(t, nullptr);
        DBFAddField(t, "NAME", FTString, 16, 0);
        DBFAddField(t, "COM", FTString, 10, 0);
        const std::vector<std::pair<std::string, std::string>> rows = {
            {"template", "MUSTER"}, {"nowhere", ""}, {wellNames[0], ""}, {FIXEDTEXT::lowerCopy(wellNames[1]), "x"}};
        for (size_t r = 0; r < rows.size(); ++r) {
            DBFWriteStringAttribute(t, static_cast<int>(r), 0, rows[r].first.c_str());
            DBFWriteStringAttribute(t, static_cast<int>(r), 1, rows[r].second.c_str());
        }
        DBFClose(t);
    }
    loaderAnswers(true);
    kind("Output according to gangp");
    type(1052, "gangp.dbf");
    ok();
    saveAs("listed.txt");
    cancel();  // no further list
    cancel();  // leave the kinds
    run();
    const auto rows = csvRows(tables("gangline") / "listed.txt");
    expectSameCells(rows);
    // One header, then the rows of the two wells in the order of the list.
    std::vector<std::string> order;
    for (size_t r = 1; r < rows.size(); ++r) {
        EXPECT_NE(rows[r][0], "Name");
        if (order.empty() || order.back() != rows[r][0]) order.push_back(rows[r][0]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{wellNames[0], wellNames[1]}));
    EXPECT_EQ(rows.size(), 1u + 2u * static_cast<size_t>(wordAt(header_, 12)));
}

TEST_F(DuriruzuExample, TheRiverTablesHoldTheFlowsOfTheHydrographFile) {
    const int32_t T = wordAt(header_, 12), rivers = wordAt(header_, 56);
    ASSERT_GE(rivers, 2);
    // The river flows as the engine wrote them: per output time one record
    // of one value per river series.
    const std::string qfl = wholerun::readFile(project_ / "save" / "gangline.qfl");
    ASSERT_EQ(qfl.size() % (4 * static_cast<size_t>(T)), 0u);
    const size_t perTime = qfl.size() / (4 * static_cast<size_t>(T));
    ASSERT_GE(perTime, static_cast<size_t>(rivers));
    auto flow = [&](int32_t k, int32_t t) {
        float v = 0.0f;
        std::memcpy(&v, qfl.data() + 4 * ((k - 1) + perTime * static_cast<size_t>(t - 1)), 4);
        return v;
    };
    loaderAnswers(false);
    kind("Rivers");
    range(1, rivers);
    saveAs("rivers.txt");
    cancel();
    cancel();
    run();
    const auto rows = csvRows(tables("gangline") / "rivers.txt");
    expectSameCells(rows);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"Name", "Date", "q (m3/d  )", ""}));
    // The rows in the order of the rivers and times, a time without a flow
    // left out; the flow in m3/d, 0 below 1e-9 m3/s.
    size_t r = 1;
    for (int32_t k = 1; k <= rivers; ++k) {
        for (int32_t t = 1; t <= T; ++t) {
            const float q = flow(k, t);
            if (q <= HYDROTABLE::kMissing) continue;
            ASSERT_LT(r, rows.size()) << k << " " << t;
            const double expected = std::fabs(q) < 1.0e-9f ? 0.0 : 86400.0 * q;
            EXPECT_NEAR(number(rows[r][2]), expected, 1.0e-6 * std::fabs(expected) + 1.0e-6) << k << " " << t;
            ++r;
        }
    }
    EXPECT_EQ(r, rows.size());
}

}  // namespace
