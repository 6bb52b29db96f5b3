// Restarts of the bundled example from its saved run, by the built engine:
// the example run to its end (31 December 2020) and copies of that run
// continued from 1 July 2020 as a user writes it, unattended:
//   - the row "#restar" placed first in the control data set, before the
//     start and the end it moves, with the unit "run": it continues
//     without asking;
//   - the row "#restar" at the end, after a save date of 1 October 2020
//     given in "#save" (the save mask's row of that date taken out, so that
//     only "#save" asks for it), under "#run": the date means 1 October
//     2020 in the continued run too.
// Each continued run ends normally, cuts the saved hydrographs at the
// restart time and continues them, so that its hydrograph files hold the
// times and the values of the run through; its saved heads of the times
// after the restart are those of the run through (to 0.001 m: the run
// through and its continuation step alike from 1 July on, through the
// array files of single precision).
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "foundation/base/subsystem.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/example_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/saved_array.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path("talveron") / "example" / "data";

// A table's fields and rows as shapelib reads them.
struct Table {
    std::vector<std::string> names;
    std::vector<EXAMPLEPROJECT::Field> fields;
    std::vector<EXAMPLEPROJECT::Row> rows;
};
Table readTable(const fs::path& file) {
    Table t;
    DBFHandle in = DBFOpen(file.string().c_str(), "rb");
    if (in == nullptr) return t;
    for (int f = 0; f < DBFGetFieldCount(in); ++f) {
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(in, f, name, &width, &decimals);
        t.names.emplace_back(name);
        t.fields.push_back({nullptr, DBFGetNativeFieldType(in, f), width, decimals});
    }
    for (size_t f = 0; f < t.fields.size(); ++f) t.fields[f].name = t.names[f].c_str();
    for (int r = 0; r < DBFGetRecordCount(in); ++r) {
        EXAMPLEPROJECT::Row row;
        for (int f = 0; f < DBFGetFieldCount(in); ++f) row.push_back(DBFReadStringAttribute(in, r, f));
        t.rows.push_back(row);
    }
    DBFClose(in);
    return t;
}

// The raw 4-byte values of a hydrograph file (records of reals).
std::vector<float> reals(const fs::path& file) {
    const std::string bytes = FILEBYTES::read(file);
    std::vector<float> v(bytes.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

struct Continued {
    fs::path folder;
    int status = -1;
    std::string console;
};

class ExampleRestart : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        run_ = new fs::path(EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error));
        error_ = new std::string(error);
        work_ = new fs::path(fs::current_path() / ("example_restart_" + std::to_string(::getpid())));
        fs::remove_all(*work_);
    }
    static void TearDownTestSuite() {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::error_code ec;
        if (work_ != nullptr && suite != nullptr && !suite->Failed()) fs::remove_all(*work_, ec);
        delete run_;
        delete error_;
        delete work_;
    }
    void SetUp() override {
        ASSERT_FALSE(run_->empty()) << *error_;
        SUBSYSTEM::resetAll();
        int32_t words = 0, status = 0;
        AREAOD(16, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetAll();
    }

    // A copy of the run through (its tables and everything it wrote), its
    // tables changed by edit, run again.
    static Continued continued(const std::string& name, const std::function<void(const fs::path&)>& edit) {
        Continued c;
        c.folder = *work_ / name;
        std::error_code ec;
        fs::create_directories(c.folder.parent_path(), ec);
        fs::copy(*run_, c.folder, fs::copy_options::recursive, ec);
        if (ec) {
            c.console = "the run could not be copied: " + ec.message();
            return c;
        }
        // The saved heads after the restart time are the continued run's
        // own.
        for (const char* label : {"202008.01", "202009.01", "202010.01", "202011.01", "202012.01", "202012.31"})
            fs::remove(c.folder / "save" / (std::string("h_") + label), ec);
        edit(c.folder);
        std::string error;
        c.status = regression::runProgram({VELDRA_PROGRAM, "run"}, c.folder, c.folder / "console.txt", error);
        c.console = error + FILEBYTES::read(c.folder / "console.txt");
        return c;
    }

    // The continued run against the run through: it ends normally, says
    // that it cuts the hydrographs, holds the hydrograph times and values of
    // the run through and its saved heads of the given labels.
    static void expectTheRunThrough(const Continued& c, std::initializer_list<const char*> labels) {
        ASSERT_EQ(c.status, 0) << c.console;
        EXPECT_NE(c.console.find("Message  290 in INPUT"), std::string::npos);
        for (const char* refused : {"Message 2270", "Message  289", "Message 3063"})
            EXPECT_EQ(c.console.find(refused), std::string::npos) << refused << "\n" << c.console;
        const fs::path through = *run_ / "save", again = c.folder / "save";
        EXPECT_EQ(FILEBYTES::read(again / "gangline.tim"), FILEBYTES::read(through / "gangline.tim"));
        for (const char* file : {"gangline.hra", "gangline.qra", "gangline.peg"}) {
            const std::vector<float> a = reals(through / file), b = reals(again / file);
            ASSERT_EQ(b.size(), a.size()) << file;
            ASSERT_FALSE(a.empty()) << file;
            size_t off = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                const double tolerance = std::string(file) != "gangline.qra" ? 1e-3 : 1e-3 * std::max(1.0f, std::fabs(a[k]));
                if (!(std::fabs(b[k] - a[k]) <= tolerance)) ++off;
            }
            EXPECT_EQ(off, 0u) << file;
        }
        for (const char* label : labels) {
            const std::vector<double> a = SAVEDARRAY::values(through / (std::string("h_") + label));
            const std::vector<double> b = SAVEDARRAY::values(again / (std::string("h_") + label));
            ASSERT_EQ(b.size(), a.size()) << label;
            ASSERT_FALSE(a.empty()) << label;
            double largest = 0.0;
            for (size_t k = 0; k < a.size(); ++k)
                if (a[k] > -5e37) largest = std::max(largest, std::fabs(b[k] - a[k]));
            EXPECT_LT(largest, 1e-3) << label;
        }
    }

    static inline fs::path* run_ = nullptr;
    static inline std::string* error_ = nullptr;
    static inline fs::path* work_ = nullptr;
};

// "#restar" first, with the unit "run": before its start and its end in the
// table (once refused with 2270, its date taken to lie behind an end not
// yet read), it continues without asking.
TEST_F(ExampleRestart, ARestartRowBeforeTheStartAndTheEndContinuesWithoutAsking) {
    const Continued c = continued("restart_first", [](const fs::path& folder) {
        const fs::path control = folder / kData / "example.dbf";
        Table t = readTable(control);
        EXAMPLEPROJECT::Row row(t.fields.size());
        row[0] = "#restar";
        row[2] = "20200701";
        row[3] = "run";
        row[7] = "from 1 July 2020";
        t.rows.insert(t.rows.begin(), row);
        ASSERT_TRUE(EXAMPLEPROJECT::writeTable(control, t.fields, t.rows));
    });
    expectTheRunThrough(c, {"202008.01", "202010.01", "202012.31"});
}

// A save date given before "#restar" (1 October 2020, in "#save" alone)
// means that date in the continued run (once counted from the restart: 1
// April 2022, outside the run, INPUT 3063, and no save): the continued run
// saves its heads of 1 October 2020, those of the run through.
TEST_F(ExampleRestart, ADateBeforeTheRestartMeansTheSameDate) {
    const Continued c = continued("date_before", [](const fs::path& folder) {
        const fs::path control = folder / kData / "example.dbf";
        Table t = readTable(control);
        bool save = false;
        for (EXAMPLEPROJECT::Row& row : t.rows) {
            if (row[0].rfind("#save", 0) != 0) continue;
            row[2] = "20201001";
            save = true;
        }
        ASSERT_TRUE(save);
        EXAMPLEPROJECT::Row row(t.fields.size());
        row[0] = "#restar";
        row[2] = "20200701";
        row[7] = "from 1 July 2020";
        t.rows.push_back(row);
        ASSERT_TRUE(EXAMPLEPROJECT::writeTable(control, t.fields, t.rows));
        // The save mask's row of 1 October goes: only "#save" saves then.
        const fs::path mask = folder / kData / "examsmas.dbf";
        Table m = readTable(mask);
        const size_t before = m.rows.size();
        std::erase_if(m.rows, [](const EXAMPLEPROJECT::Row& r) { return r[0] == "20201001"; });
        ASSERT_EQ(m.rows.size() + 1, before);
        ASSERT_TRUE(EXAMPLEPROJECT::writeTable(mask, m.fields, m.rows));
    });
    expectTheRunThrough(c, {"202010.01", "202012.31"});
}

}  // namespace
