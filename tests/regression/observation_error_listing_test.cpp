// The observation-error listing of a whole run: the example run with the
// old statistics ("#oldsta" in its control data set), whose end appends the
// per-well head deviations to "result/error.txt" and writes them as the
// point table "result/error.dbf".
//
// The listing's lines are checked against each other by the definitions of
// its columns: the wells' pair counts add up to the total, the means of the
// total are the pair-weighted means of the wells', every well's squares
// are its deviation squared times its divisor (the count, less one from ten
// pairs on), the total deviation comes from the summed squares, and the
// shares are each well's squares over the total's (summing to 100 %). The
// table, read back by shapelib, holds a record per listed well with the
// same values.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/example_run.h"

namespace fs = std::filesystem;

namespace {

// A well line or the sum line of the head section.
struct ListedWell {
    std::string name;
    int count = 0;
    double measured = 0.0, computed = 0.0, deviation = 0.0, share = 0.0;
};

// The control data set of the copy with the record "#oldsta" appended.
bool withOldStatistics(const fs::path& project, std::string& error) {
    const fs::path table = project / "talveron" / "example" / "data" / "example.dbf";
    DBFHandle h = DBFOpen(table.c_str(), "r+b");
    if (h == nullptr) {
        error = "the control data set " + table.string() + " cannot be opened";
        return false;
    }
    const int row = DBFGetRecordCount(h);
    const int keyword = DBFGetFieldIndex(h, "KEYWORD");
    const bool ok = keyword >= 0 && DBFWriteStringAttribute(h, row, keyword, "#oldsta");
    DBFClose(h);
    if (!ok) error = "the record #oldsta cannot be added to " + table.string();
    return ok;
}

// The last five numbers of a line: count, measured and computed mean,
// deviation and share; the name is the line's first 17 characters.
bool parseLine(const std::string& line, ListedWell& w) {
    if (line.size() < 17) return false;
    w.name = line.substr(1, 16);
    std::istringstream in(line.substr(17));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() < 5) return false;
    const size_t k = words.size() - 5;
    try {
        w.count = std::stoi(words[k]);
        w.measured = std::stod(words[k + 1]);
        w.computed = std::stod(words[k + 2]);
        w.deviation = std::stod(words[k + 3]);
        w.share = std::stod(words[k + 4]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The divisor of a deviation of n pairs.
double divisor(int n) {
    return n >= 10 ? n - 1 : n;
}

class ObservationErrorListing : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        run_ = new fs::path(
            EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "example_run_old_statistics", withOldStatistics,
                                   error));
        error_ = new std::string(error);
    }
    static void TearDownTestSuite() {
        delete run_;
        delete error_;
    }
    void SetUp() override { ASSERT_FALSE(run_->empty()) << *error_; }

    // The head section's well lines and its sum line.
    static void headSection(std::vector<ListedWell>& wells, ListedWell& sum) {
        std::ifstream in(*run_ / "result" / "error.txt");
        ASSERT_TRUE(in) << "no listing result/error.txt in " << *run_;
        std::string line;
        bool inSection = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(" Obs. well", 0) == 0) {
                inSection = true;
                continue;
            }
            if (!inSection || line.find_first_not_of(' ') == std::string::npos) continue;
            ListedWell w;
            if (line.rfind(" sum:", 0) == 0) {
                ASSERT_TRUE(parseLine(line, sum)) << line;
                return;
            }
            if (!parseLine(line, w)) continue;  // the column heads' second line
            wells.push_back(w);
        }
        FAIL() << "the head section of result/error.txt has no sum line";
    }

    static fs::path* run_;
    static std::string* error_;
};

fs::path* ObservationErrorListing::run_ = nullptr;
std::string* ObservationErrorListing::error_ = nullptr;

TEST_F(ObservationErrorListing, TheWellLinesAddUpToTheSumLine) {
    std::vector<ListedWell> wells;
    ListedWell sum;
    ASSERT_NO_FATAL_FAILURE(headSection(wells, sum));
    ASSERT_GE(wells.size(), 2u) << "the example has two observation wells with readings";
    int pairs = 0;
    double measured = 0.0, computed = 0.0, squares = 0.0, shares = 0.0;
    for (const ListedWell& w : wells) {
        ASSERT_GE(w.count, 1) << w.name;
        pairs += w.count;
        measured += w.count * w.measured;
        computed += w.count * w.computed;
        squares += w.deviation * w.deviation * divisor(w.count);
        shares += w.share;
    }
    EXPECT_EQ(sum.count, pairs);
    // Means and deviations are listed with three decimals.
    EXPECT_NEAR(sum.measured, measured / pairs, 1.5e-3);
    EXPECT_NEAR(sum.computed, computed / pairs, 1.5e-3);
    EXPECT_NEAR(sum.deviation, std::sqrt(squares / divisor(pairs)), 2e-3);
    EXPECT_NEAR(sum.share, 100.0, 1.5e-3);
    EXPECT_NEAR(shares, 100.0, 2e-3 * static_cast<double>(wells.size()));
    for (const ListedWell& w : wells) {
        // A deviation rounded by at most 0.0005 moves the squares by twice
        // that relative to it.
        const double own = w.deviation * w.deviation * divisor(w.count);
        const double tolerance = 100.0 * (2.0 * 5e-4 / w.deviation) * own / squares + 2e-3;
        EXPECT_NEAR(w.share, 100.0 * own / squares, tolerance) << w.name;
    }
}

TEST_F(ObservationErrorListing, TheTableHoldsARecordPerListedWellReadBackByShapelib) {
    std::vector<ListedWell> wells;
    ListedWell sum;
    ASSERT_NO_FATAL_FAILURE(headSection(wells, sum));
    const fs::path table = *run_ / "result" / "error.dbf";
    DBFHandle h = DBFOpen(table.c_str(), "rb");
    ASSERT_NE(h, nullptr) << table;
    ASSERT_EQ(DBFGetRecordCount(h), static_cast<int>(wells.size()));
    struct Column {
        const char* field;
        double ListedWell::*value;
    };
    const Column columns[] = {{"H_MES", &ListedWell::measured},
                              {"H_BER", &ListedWell::computed},
                              {"ST_ABW", &ListedWell::deviation},
                              {"ANTEIL", &ListedWell::share}};
    const int name = DBFGetFieldIndex(h, "PNAME"), count = DBFGetFieldIndex(h, "ANZAHL");
    ASSERT_GE(name, 0);
    ASSERT_GE(count, 0);
    for (int r = 0; r < static_cast<int>(wells.size()); ++r) {
        const ListedWell& w = wells[static_cast<size_t>(r)];
        EXPECT_EQ(std::string(DBFReadStringAttribute(h, r, name)), w.name.substr(0, w.name.find_last_not_of(' ') + 1))
            << "record " << r;
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, count), w.count) << w.name;
        for (const Column& c : columns) {
            const int field = DBFGetFieldIndex(h, c.field);
            ASSERT_GE(field, 0) << c.field;
            EXPECT_NEAR(DBFReadDoubleAttribute(h, r, field), w.*c.value, 1.5e-3) << w.name << " " << c.field;
        }
    }
    DBFClose(h);
}

}  // namespace
