// The mining progress of the hand-listed case (mining_case.h) through the
// real steps: the progress table and the grid read, the parameter table
// scanned into the cell change list, the three tables written and the
// boundary table stamped. The tables are read back by shapelib and checked
// against the hand-computed values, in both layouts of the project's
// parameter tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/mining_case.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using tooltables::Row;

class ProgressCase : public ToolProjectFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        data_ = projectFolder("geodbs").string();
        if (data_.back() != '/') data_ += '/';
        miningcase::startCase(data_, "proj", GetParam());
    }
    // The steps of the tool up to the written tables.
    int32_t run() { return miningcase::runCase(data_, "proj", &box_); }
    std::vector<Row> table(const std::string& name) { return tooltables::readWithShapelib(data_ + name); }
    std::string data_;
    std::array<double, 4> box_{};
};

std::string cellOf(const Row& r) {
    return r.at("is") + "/" + r.at("jz") + "/" + r.at("mg");
}

TEST_P(ProgressCase, TheExcavatedCellsPerDateAreTheHandListedOnes) {
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(tracebackNames());
    // The box of the fronts, widened by 10.
    EXPECT_EQ(box_, (std::array<double, 4>{10.0, 50.0, 10.0, 90.0}));
    // The list: every layer of columns 3 (2011) and 4 (2012), rows 3..8.
    const auto& list = MINING::miningRun().changes;
    ASSERT_EQ(list.size(), 36u);
    std::vector<std::tuple<std::string, int, int, int>> got, expected;
    for (const auto& c : list) got.emplace_back(c.dbaseDate(), c.column, c.row, c.layer);
    for (const char* date : {"20110101", "20120101"})
        for (int jz = 3; jz <= 8; ++jz)
            for (int mg = 1; mg <= 3; ++mg) expected.emplace_back(date, std::string(date) == "20110101" ? 3 : 4, jz, mg);
    EXPECT_EQ(got, expected);

    // The time-dependent table: a removed layer 1 and a cut layer 2 per
    // cell, in list order; layer 3 untouched.
    const std::vector<Row> parz = table("tgbfparz.dbf");
    const auto excavations = miningcase::excavations();
    ASSERT_EQ(parz.size(), excavations.size());
    for (size_t k = 0; k < parz.size(); ++k) {
        const Row& r = parz[k];
        const auto& e = excavations[k];
        SCOPED_TRACE(cellOf(r));
        EXPECT_EQ(r.at("datum"), e.date);
        EXPECT_EQ(std::stoi(r.at("is")), e.is);
        EXPECT_EQ(std::stoi(r.at("jz")), e.jz);
        EXPECT_EQ(std::stoi(r.at("mg")), e.mg);
        EXPECT_DOUBLE_EQ(std::stod(r.at("zu")), e.bottom);
        EXPECT_DOUBLE_EQ(std::stod(r.at("m1")), e.thickness);
        if (e.removed) {
            EXPECT_EQ(r.at("kf1"), "");
            EXPECT_EQ(r.at("gel"), "");
        } else {
            // Layer 2's own kf 2.5e-5 as mantissa and exponent; its new top
            // is the mining level.
            EXPECT_EQ(r.at("kf1"), "2.5");
            EXPECT_EQ(r.at("ke1"), "-5");
            EXPECT_DOUBLE_EQ(std::stod(r.at("gel")), e.level);
        }
        if (GetParam()) {
            EXPECT_DOUBLE_EQ(std::stod(r.at("zo")), e.bottom + e.thickness);
            EXPECT_EQ(r.at("lupe"), "");
        } else {
            EXPECT_EQ(std::stoi(r.at("x")), 10 * (e.is - 1));
            EXPECT_EQ(std::stoi(r.at("y")), 10 * (e.jz - 1));
        }
        EXPECT_EQ(r.at("com"), "front");
        EXPECT_EQ(r.at("han"), "");
    }

    // The boundary nodes: one per excavated cell (layers 1 and 2), kind
    // "t", the cell's corner.
    const std::vector<Row> rast = table("tgbfrast.dbf");
    ASSERT_EQ(rast.size(), excavations.size());
    for (size_t k = 0; k < rast.size(); ++k) {
        const Row& r = rast[k];
        const auto& e = excavations[k];
        EXPECT_EQ(r.at("name"), "pit");
        EXPECT_EQ(cellOf(r), std::to_string(e.is) + "/" + std::to_string(e.jz) + "/" + std::to_string(e.mg));
        EXPECT_EQ(r.at("art"), "t");
        EXPECT_EQ(r.at("zeit"), "p");
        EXPECT_EQ(std::stoi(r.at("x")), 10 * (e.is - 1));
        EXPECT_EQ(std::stoi(r.at("y")), 10 * (e.jz - 1));
    }

    // The boundary time series: per node the "h" record on 1 July of the
    // year before (182.5 days back, day below 10: the first), then the
    // date and a year later: "z" for layer 1 (removed), the level - 1 for
    // layer 2 (cut).
    const std::vector<Row> rabe = table("tgbfrabe.dbf");
    ASSERT_EQ(rabe.size(), 3 * excavations.size());
    for (size_t k = 0; k < excavations.size(); ++k) {
        const auto& e = excavations[k];
        const int year = std::stoi(e.date.substr(0, 4));
        const Row* r = &rabe[3 * k];
        SCOPED_TRACE(cellOf(r[0]));
        EXPECT_EQ(cellOf(r[0]), std::to_string(e.is) + "/" + std::to_string(e.jz) + "/" + std::to_string(e.mg));
        EXPECT_EQ(r[0].at("datum"), std::to_string(year - 1) + "0701");
        EXPECT_EQ(r[0].at("hz"), "h");
        EXPECT_EQ(r[1].at("datum"), e.date);
        EXPECT_EQ(r[2].at("datum"), std::to_string(year + 1) + "0101");
        for (int j = 1; j <= 2; ++j) {
            if (e.removed) {
                EXPECT_EQ(r[j].at("hz"), "z");
                EXPECT_EQ(r[j].at("randwert"), "");
            } else {
                EXPECT_EQ(r[j].at("hz"), "");
                EXPECT_DOUBLE_EQ(std::stod(r[j].at("randwert")), e.level - 1.0);
            }
        }
    }

    // The boundary table: the stamps of the case, every other byte as in
    // its previous content (kept as .bak).
    const std::vector<Row> stamped = table("projrabe.dbf");
    const auto& records = miningcase::boundaryRecords();
    ASSERT_EQ(stamped.size(), records.size());
    for (size_t k = 0; k < records.size(); ++k)
        EXPECT_EQ(stamped[k].at("datum_tgb"), records[k].stamp) << k;
    const std::string now = fileContent(data_ + "projrabe.dbf");
    const std::string before = fileContent(data_ + "projrabe.dbf.bak");
    ASSERT_EQ(now.size(), before.size());
    const int header = 32 * 8 + 33, length = 1 + 3 + (GetParam() ? 2 : 1) + 3 + 3 + 2 + 8;
    for (size_t b = 0; b < now.size(); ++b) {
        if (now[b] == before[b]) continue;
        const long offset = static_cast<long>(b) - header;
        const long inRecord = offset % (length + 8 + 10);
        EXPECT_TRUE(b < 4 || (offset >= 0 && inRecord >= length && inRecord < length + 8))
            << "byte " << b << " changed outside datum_tgb";
    }
}

// A second run in the same program run starts with an empty list and
// writes the same tables.
TEST_P(ProgressCase, ASecondRunStartsAfresh) {
    ASSERT_EQ(run(), 0);
    const std::string parz = fileContent(data_ + "tgbfparz.dbf");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(MINING::miningRun().changes.size(), 36u);
    EXPECT_EQ(tooltables::readWithShapelib(data_ + "tgbfparz.dbf").size(), 24u);
    EXPECT_EQ(fileContent(data_ + "tgbfparz.dbf").substr(32), parz.substr(32));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgressCase, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("NewLayout") : std::string("OldLayout"); });

}  // namespace
