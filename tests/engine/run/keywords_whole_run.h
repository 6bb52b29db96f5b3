// The models and readers shared by the whole runs of the control data
// set's keywords (keywords_whole_run_test.cpp: the run, the grid, times
// and units, the flow solution; keywords_cells_output_whole_run_test.cpp:
// the parameters of the cells, the output, recharge).
//
// Two models. The strip: five cells of 100 m in a row, one layer 20 m thick
// (confined below heads near 100 m), kf 1e-4 m/s (T = 2e-3 m2/s), specific
// storage 1e-9 1/m, heads of 100 m and 96 m given on the outer faces of its
// end cells, steady: the heads lie on the line between the faces, 4 m over
// 500 m, and T W 4 / 500 = 1.6e-3 m3/s (138.24 m3/d) flows through it. The
// reservoir: the same cells closed on every side, specific storage 1e-4
// 1/m (a storage coefficient S = 2e-3 over 50,000 m2), heads of 98 m, a
// given flow of 86.4 m3/d into cell 3: after t days the heads stand, in
// the mean, 86.4 t / (S 50,000) m higher (a balance: no water leaves).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace keywordstest {

namespace fs = std::filesystem;
using wholerun::ControlRow;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;
using wholerun::Table;

inline constexpr double kDay = 86400.0, kStripFlow = 2e-3 * 100.0 * 4.0 / 500.0 * kDay;

inline double number(const Record& r, const std::string& field) {
    return ModelRun::number(r, field);
}

// Sets the row of the keyword (replacing one of the same keyword), or takes
// it out.
inline void put(Model& m, const ControlRow& row) {
    for (ControlRow& r : m.control)
        if (r.keyword == row.keyword) {
            r = row;
            return;
        }
    m.control.push_back(row);
}
inline void drop(Model& m, const std::string& keyword) {
    std::erase_if(m.control, [&](const ControlRow& r) { return r.keyword == keyword; });
}

// The rows of single quantities where a user may write them: after the
// parameter tables' row (#parame), as the models have it, or before it.
// The run reads the parameter tables first either way, and the rows then
// give their values over the tables'.
inline void addRows(Model& m, const std::vector<ControlRow>& rows, bool beforeTables) {
    auto at = m.control.end();
    if (beforeTables)
        at = std::find_if(m.control.begin(), m.control.end(), [](const ControlRow& r) { return r.keyword == "#parame"; });
    m.control.insert(at, rows.begin(), rows.end());
}
inline const char* order(bool beforeTables) {
    return beforeTables ? "rows before #parame" : "rows after #parame";
}

inline NamedRow cell(double s0exp) {
    NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0);
    c["S0EXP"] = std::to_string(static_cast<int>(s0exp));
    return c;
}

// A boundary in cell is of the row, with its value from the time.
inline void boundary(Model& m, const std::string& name, int is, const std::string& art, const std::string& value,
              const std::string& time = "20200101") {
    wholerun::addBoundary(
        m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", art}}, value, time);
}

// The steady strip (wholerun::steadyStrip) between 100 m and 96 m.
inline Model strip() {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    return m;
}

// The reservoir over days from 1 January 2020 (at most 10 days a step), its
// result mask at the end.
inline Model reservoir(const std::string& end = "20200111") {
    Model m;
    m.cell = [](int, int, int) { return cell(-4); };
    m.control = wholerun::calendarRun("20200101", end);
    m.control.push_back({"#rmaske", "r"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    boundary(m, "inj", 3, "2", "86.4");
    return m;
}

// The label of a date's result folder: "202002.01" for 20200201.
inline std::string label(const std::string& date) {
    return date.substr(0, 6) + "." + date.substr(6, 2);
}

// The result folders' labels of a run, in the order of their names.
inline std::vector<std::string> labels(const ModelRun& run) {
    std::vector<std::string> found;
    if (!fs::is_directory(run.folder / "result")) return found;
    for (const auto& e : fs::directory_iterator(run.folder / "result"))
        if (e.is_directory() && e.path().filename().string().rfind("db", 0) == 0)
            found.push_back(e.path().filename().string().substr(2));
    std::sort(found.begin(), found.end());
    return found;
}

inline std::vector<double> heads(const ModelRun& run, const std::string& at, int columns = 5) {
    std::vector<double> h;
    for (int is = 1; is <= columns; ++is) h.push_back(number(run.cell(at, is, 1, 1), "H"));
    return h;
}

inline double mean(const std::vector<double>& v) {
    return v.empty() ? std::nan("")
                     : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The strip's heads lie on the line from 100 m to 96 m between the faces.
inline void onTheLine(const ModelRun& run, const std::string& at = "202002.01") {
    const std::vector<double> h = heads(run, at);
    for (size_t k = 0; k < h.size(); ++k)
        EXPECT_NEAR(h[k], 100.0 - 4.0 * (k + 0.5) / 5.0, 2e-3) << "cell " << k + 1;
}

// The flow into the aquifer through the boundary of the name.
inline double flow(const ModelRun& run, const std::string& name, const std::string& at = "202002.01") {
    const std::vector<Record> rows = run.where(at, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no result of " << name;
        return std::nan("");
    }
    return number(rows.front(), "QR");
}

// The strip without a parameter table: its size from the dimensions table,
// its origin from the origin table (which the case gives), its widths,
// bottoms, thicknesses, conductivities, initial heads and storage from the
// rows of their keywords for every cell.
inline void gridOfRows(Model& m) {
    m.cell = nullptr;
    drop(m, "#dimens");
    drop(m, "#parame");
    m.control.insert(m.control.begin() + 1, {{"#dimens", "r"}, {"#urspru", "r"}});
    for (const ControlRow& r : std::vector<ControlRow>{{"#dx", "", "", "", "", "100"},
                                                       {"#dy", "", "", "", "", "100"},
                                                       {"#zu", "", "", "", "", "0"},
                                                       {"#m", "", "", "", "", "20"},
                                                       {"#kf", "", "", "", "", "1", "-4"},
                                                       {"#h", "", "", "", "", "98"},
                                                       {"#s0", "", "", "", "", "1", "-9"}})
        m.control.push_back(r);
    m.tables["dime"] = {{{"M", 'N', 6}, {"N", 'N', 6}, {"L", 'N', 3}, {"COM", 'C', 20}},
                        {{{"M", "5"}, {"N", "1"}, {"L", "1"}}}};
}

// The lines of layer 1 in a statistics file of the old layout (#oldsta)
// with one well and one pair: the mean reading, the mean head of the well's
// cell and the deviation |head - reading|, each checked; their count.
inline int layerOnePairs(const std::string& text, double reading, double head) {
    std::istringstream lines(text);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() != 6 || w[0] != "1") continue;
        ++found;
        EXPECT_EQ(w[1] + " " + w[2], "1 1") << line;
        EXPECT_NEAR(std::stod(w[3]), reading, 1e-6) << line;
        EXPECT_NEAR(std::stod(w[4]), head, 1.5e-3) << line;
        EXPECT_NEAR(std::stod(w[5]), std::abs(head - reading), 1.5e-3) << line;
    }
    return found;
}

inline bool has(const ModelRun& run, const std::string& text) {
    return run.console.find(text) != std::string::npos;
}

// The store opened for the saved arrays the tests read back.
class Keywords : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

}  // namespace keywordstest
