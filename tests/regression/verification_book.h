// The verification book's shared part (docs/verification/): the table a
// problem's test writes beside its page and compares with the checked-in
// one, and the pieces of the runs that the problems share (time units,
// magnifiers, a well in a magnifier, a boundary's flow, the cell nearest a
// distance). The problems' tests are verification_book_*_test.cpp, one file
// a topic; each names itself to its tables through VELDRA_BOOK_TEST.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/whole_run_model.h"

namespace verificationbook {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

inline constexpr double kDay = 86400.0;

// ---------------------------------------------------------------------------
// The tables of the book

// A line of a problem's table: the model (its variant), the point and the
// quantity, the reference, the engine's value, the bound of the error.
struct Line {
    std::string model, point;
    double reference, engine, bound;
    int decimals;
};

// A problem's table: its lines, written as a Markdown table.
class BookTable {
  public:
    explicit BookTable(std::string problem) : problem_(std::move(problem)) {}

    // Adds a line and checks its error against its bound.
    void add(const std::string& model, const std::string& point, double reference, double engine,
             double bound, int decimals = 3) {
        EXPECT_LE(std::fabs(engine - reference), bound)
            << problem_ << ", " << model << ", " << point << ": engine " << engine << ", reference "
            << reference;
        lines_.push_back({model, point, reference, engine, bound, decimals});
    }

    std::string markdown() const {
        std::string t = "<!-- Written by the test run (" VELDRA_BOOK_TEST
                        "); "
                        "VELDRA_UPDATE_BOOK=1 writes it anew. -->\n\n"
                        "| Model | Point | Reference | Engine | Error | Bound |\n"
                        "|---|---|---:|---:|---:|---:|\n";
        for (const Line& l : lines_) {
            std::string error = wholerun::fixed(l.engine - l.reference, l.decimals);
            if (error.find_first_not_of("-0.") == std::string::npos) error = wholerun::fixed(0.0, l.decimals);
            t += "| " + l.model + " | " + l.point + " | " + wholerun::fixed(l.reference, l.decimals) + " | " +
                 wholerun::fixed(l.engine, l.decimals) + " | " + error + " | " +
                 wholerun::fixed(l.bound, l.decimals) + " |\n";
        }
        return t;
    }

    // Writes the table anew when asked to, then compares the checked-in one
    // with what this run wrote.
    void keep() const {
        const fs::path file = fs::path(VELDRA_SOURCES) / "docs" / "verification" / (problem_ + "-table.md");
        const std::string text = markdown();
        const char* update = std::getenv("VELDRA_UPDATE_BOOK");
        if (update != nullptr && std::string(update) == "1") std::ofstream(file, std::ios::binary) << text;
        std::string kept;
        ASSERT_TRUE(FILEBYTES::read(file, kept)) << file << " is missing: run with VELDRA_UPDATE_BOOK=1";
        EXPECT_EQ(kept, text) << file << " is no longer what the run gives: run with VELDRA_UPDATE_BOOK=1";
    }

  private:
    std::string problem_;
    std::vector<Line> lines_;
};

// ---------------------------------------------------------------------------
// The runs

// The boundary values table of a run in time units: every value from time 0
// (the model's tables give dates).
inline void valuesFromTimeZero(Model& m) {
    wholerun::Table& values = m.tables["rabe"];
    values.fields = WHOLERUNFIELDS::boundaryValues(false);
    for (NamedRow& r : values.rows) {
        r.erase("DATUM");
        r["ZEIT"] = "0";
    }
}

// A variant of a model run in another unit of time: steps of at most 10
// days and the end at day 31 in that unit (hours: 744), the values table
// and the result mask keyed by its times, the rows after the calendar
// run's own kept.
struct Unit {
    const char* word;  // of #time-unit; "" for calendar time
    double perDay;     // units in a day
};

inline Model inUnit(Model m, const Unit& u) {
    if (std::string(u.word).empty()) return m;
    const double end = 31.0 * u.perDay;
    std::vector<projecttest::ControlRow> c = wholerun::unitRun(u.word, 0.0, end, 10.0 * u.perDay);
    const size_t own = wholerun::calendarRun("20200101", "20200201").size();
    c.insert(c.end(), m.control.begin() + static_cast<std::ptrdiff_t>(own), m.control.end());
    m.control = c;
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", wholerun::fixed(end, 0)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    valuesFromTimeZero(m);
    return m;
}

// The label of the run's result folder at its end.
inline std::string endLabel(const Unit& u) {
    return std::string(u.word).empty() ? "202002.01" : wholerun::fixed(31.0 * u.perDay, 0);
}

inline const Unit kDays{"", 1.0}, kHours{"hour", 24.0}, kSeconds{"sec", 86400.0};

// Heads given on the western and eastern outer faces of every row of a
// strip (each row's end cells).
inline void faceHeadsOfRows(Model& m, double west, double east) {
    for (int jz = 1; jz <= m.rows; ++jz) {
        wholerun::cellBoundary(m, "spl", 1, jz, 1, "1", west);
        wholerun::cellBoundary(m, "spr", m.columns, jz, 1, "1", east);
    }
}

// A magnifier (code 1) dividing columns i1 to i2 of the first row and the
// first layer, its table and keyword.
using wholerun::magnifier;

// A well taking the rate (m3/d) from the middle sub-cell of the upper
// sub-layer of a magnifier of 3 x 3 x 2 (or 3 x 3 x kteil) over the cell.
inline void wellInMagnifier(Model& m, int is, int jz, double rate, int kteil = 2) {
    magnifier(m, "wel", 3, 3, kteil, is, is);
    wholerun::NamedRow& box = m.tables["lupe"].rows.front();
    box["J1"] = box["J2"] = std::to_string(jz);
    wholerun::addBoundary(
        m, {{"NAME", "wel"}, {"LUPE", "1"}, {"IS", "2"}, {"JZ", "2"}, {"MG", "1"}, {"ART", "2"}},
        wholerun::fixed(rate, 3), "20200101");
}

// The flow of a boundary at an output time, summed over its cells (m3/d,
// into the model positive); a boundary without a result fails the test.
inline double flowOfAll(const ModelRun& run, const std::string& label, const std::string& name) {
    const std::vector<Record> rows = run.where(label, "rand", "NAME", name);
    if (rows.empty()) {
        ADD_FAILURE() << "no result of " << name << " " << run.report();
        return std::nan("");
    }
    double q = 0.0;
    for (const Record& r : rows) q += ModelRun::number(r, "QR");
    return q;
}

// The cell of the row whose centre lies nearest the distance.
inline std::pair<double, double> nearest(const std::vector<std::pair<double, double>>& row, double distance) {
    std::pair<double, double> best{std::nan(""), std::nan("")};
    for (const auto& p : row)
        if (std::isnan(best.first) || std::fabs(p.first - distance) < std::fabs(best.first - distance))
            best = p;
    return best;
}

}  // namespace verificationbook
