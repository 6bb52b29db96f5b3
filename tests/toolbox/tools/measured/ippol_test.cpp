// The interpolation onto a parameter table, on a plane z = 2x - 3y + 100
// carried by a hand-made triangulation of the square 0..30: the grid from
// the largest cell key over all records, every cell centre of the chosen
// layers in the triangulation holds the plane (its centre computed by
// hand from uneven grid lines), a cell outside keeps its values or is
// blank (never 0), the nine-point average, minimum and maximum worked by
// hand, and every other field and record unchanged, compared through
// shapelib; a table whose grid lines cannot be read is refused unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/tools/parameters/dbftopar.h"
#include "toolbox/tools/measured/ippol.h"
#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/tools/measured/points.h"
#include "foundation/base/safefile.h"
#include "tests/support/square_surface.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using tooltables::Row;

double plane(double x, double y) { return 2.0 * x - 3.0 * y + 100.0; }

const std::vector<dbtest::Field> kFields = {{"LUPE", 'C', 1},     {"IS", 'N', 3},      {"JZ", 'N', 3},
                                            {"MG", 'N', 2},       {"X", 'N', 11, 3},   {"Y", 'N', 11, 3},
                                            {"W", 'N', 7, 3},     {"WEXP", 'N', 3},    {"KF", 'N', 8, 2},
                                            {"COM", 'C', 10}};
// Grid lines: x 0, 10, 20, 50 (the last column's centre 35 outside the
// triangulation), y 0, 15, 30; two layers.
const std::vector<double> kXe{0, 10, 20, 50}, kYe{0, 15, 30};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double readBack(const Row& r) {
    const std::string w = tooltables::trimmed(r.at("w")), e = tooltables::trimmed(r.at("wexp"));
    return std::stod(w) * std::pow(10.0, e.empty() ? 0.0 : std::stod(e));
}

class ParameterTable : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        measuredServices().pupdat = PUPDAT;
        surface_ = TriangulatedSurface{square_.t, 18, square_.x, square_.y, square_.z, 16};
        table_ = folder_ / "database" / "proj1para.dbf";
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= 3; ++jz)
            for (int is = 1; is <= 4; ++is)
                for (int mg = 1; mg <= 2; ++mg)
                    rows.push_back({"0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                    std::to_string(kXe[static_cast<size_t>(is - 1)]),
                                    std::to_string(kYe[static_cast<size_t>(jz - 1)]), "1.000", "", "12.5",
                                    "c" + std::to_string(is) + std::to_string(jz) + std::to_string(mg)});
        tooltables::writeTable(table_, kFields, rows);
        before_ = tooltables::readWithShapelib(table_);
    }
    const Row& record(const std::vector<Row>& rows, int is, int jz, int mg) {
        return rows[static_cast<size_t>(((jz - 1) * 4 + is - 1) * 2 + mg - 1)];
    }
    // Every record and field but w and wexp of the cells named is unchanged.
    void othersUnchanged(const std::vector<Row>& after, const std::function<bool(int, int, int)>& written) {
        ASSERT_EQ(after.size(), before_.size());
        for (size_t k = 0; k < after.size(); ++k)
            for (const auto& [field, text] : before_[k]) {
                const int is = std::stoi(before_[k].at("is")), jz = std::stoi(before_[k].at("jz")),
                          mg = std::stoi(before_[k].at("mg"));
                if ((field == "w" || field == "wexp") && written(is, jz, mg)) continue;
                EXPECT_EQ(after[k].at(field), text) << k << " " << field;
            }
    }
    SquareSurface square_{plane};
    TriangulatedSurface surface_;
    fs::path table_;
    std::vector<Row> before_;
};

TEST_F(ParameterTable, TheCentresOfTheChosenLayersTakeThePlane) {
    int32_t status = -1;
    IPPOL(table_.string(), surface_, 2, 2, true, status);
    ASSERT_EQ(status, 0);
    const std::vector<Row> after = tooltables::readWithShapelib(table_);
    // Centres 5, 15 (35 outside) and 7.5, 22.5.
    for (int jz = 1; jz <= 2; ++jz)
        for (int is = 1; is <= 2; ++is) {
            const double cx = 0.5 * (kXe[is - 1] + kXe[is]), cy = 0.5 * (kYe[jz - 1] + kYe[jz]);
            EXPECT_NEAR(readBack(record(after, is, jz, 2)), plane(cx, cy), 1e-3) << is << " " << jz;
        }
    othersUnchanged(after, [](int is, int jz, int mg) { return mg == 2 && is <= 2 && jz <= 2; });
    EXPECT_TRUE(boxShown("proj1para.dbf saved, 2 cells without a value")) << ::testing::PrintToString(boxTexts());
}

// The same interpolation again finds every value there: the table is left
// as it was (TLVTOOLS 806 in place of "saved"), byte for byte, nothing put
// in place.
TEST_F(ParameterTable, TheSameInterpolationAgainLeavesTheTableAsItWas) {
    const std::string unchanged =
        "No record of the table changed; it is left as it was, not written: database/proj1para.dbf";
    int32_t status = -1;
    IPPOL(table_.string(), surface_, 2, 2, true, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("proj1para.dbf saved, 2 cells without a value")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxSaid(unchanged));
    const std::string before = bytesOf(table_);
    const int64_t mark = SAFEFILE::placedCount();
    screen().boxes.clear();
    IPPOL(table_.string(), surface_, 2, 2, true, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxSaid(unchanged)) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(bytesOf(table_), before);
    EXPECT_TRUE(SAFEFILE::placedSince(mark).empty());
    const std::vector<Row> after = tooltables::readWithShapelib(table_);
    EXPECT_NEAR(readBack(record(after, 1, 1, 2)), plane(5.0, 7.5), 1e-3);
}

TEST_F(ParameterTable, WithoutKeepingEveryOtherValueIsBlankNotZero) {
    int32_t status = -1;
    IPPOL(table_.string(), surface_, 1, 2, false, status);
    ASSERT_EQ(status, 0);
    const std::vector<Row> after = tooltables::readWithShapelib(table_);
    for (int jz = 1; jz <= 3; ++jz)
        for (int is = 1; is <= 4; ++is)
            for (int mg = 1; mg <= 2; ++mg) {
                const Row& r = record(after, is, jz, mg);
                if (is <= 2 && jz <= 2) {
                    EXPECT_NEAR(readBack(r), plane(0.5 * (kXe[is - 1] + kXe[is]), 0.5 * (kYe[jz - 1] + kYe[jz])), 1e-3);
                } else {
                    EXPECT_EQ(tooltables::trimmed(r.at("w")), "") << is << " " << jz << " " << mg;
                    EXPECT_EQ(tooltables::trimmed(r.at("wexp")), "");
                }
            }
    othersUnchanged(after, [](int, int, int) { return true; });
}

TEST_F(ParameterTable, NinePointsAverageMinimumAndMaximum) {
    struct Case {
        int32_t entry;
        double cell11;  // cell (1, 1): corners (0, 0) .. (10, 15)
    };
    // The plane's average over the symmetric nine points is its centre
    // value; its minimum lies at (0, 15), its maximum at (10, 0).
    const std::vector<Case> cases = {{1, plane(5, 7.5)}, {2, plane(0, 15)}, {3, plane(10, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        select(1082, c.entry);
        if (c.entry != 1) ok();  // the current entry confirms at once
        int32_t status = -1;
        IPPOLM(table_.string(), surface_, 1, 1, true, status);
        ASSERT_EQ(status, 0);
        const std::vector<Row> after = tooltables::readWithShapelib(table_);
        EXPECT_NEAR(readBack(record(after, 1, 1, 1)), c.cell11, 1e-3);
        // Cell (3, 1): its centre (35, 7.5) is outside, though its western
        // corners are inside: not written.
        EXPECT_EQ(tooltables::trimmed(record(after, 3, 1, 1).at("w")), "1.000");
        EXPECT_TRUE(window().scriptDone());
    }
    cancel();
    const std::string unchanged = bytesOf(table_);
    int32_t status = -1;
    IPPOLM(table_.string(), surface_, 1, 1, true, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bytesOf(table_), unchanged);
}

TEST_F(ParameterTable, AGridLineThatCannotBeReadLeavesTheTable) {
    std::vector<std::vector<std::string>> rows = {{"0", "1", "1", "1", "0", "x0", "1.000"},
                                                  {"0", "2", "1", "1", "10", "0", "1.000"},
                                                  {"0", "1", "2", "1", "0", "15", "1.000"},
                                                  {"0", "2", "2", "1", "10", "15", "1.000"}};
    const std::vector<dbtest::Field> text = {{"LUPE", 'C', 1}, {"IS", 'N', 3},   {"JZ", 'N', 3},  {"MG", 'N', 2},
                                             {"X", 'C', 11},   {"Y", 'C', 11},   {"W", 'N', 7, 3}};
    tooltables::writeTable(table_, text, rows);
    const std::string unchanged = bytesOf(table_);
    int32_t status = -1;
    IPPOL(table_.string(), surface_, 1, 1, true, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during read")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(bytesOf(table_), unchanged);
    // The grid of a table from its largest key over all records.
    ParameterGrid g;
    tooltables::writeTable(table_, kFields, {{"0", "1", "1", "1", "0", "0"},
                                             {"0", "3", "2", "2", "20", "15"},
                                             {"0", "2", "1", "1", "10", "0"},
                                             {"0", "3", "1", "1", "20", "0"},
                                             {"0", "1", "2", "1", "0", "15"},
                                             {"0", "1", "1", "2", "0", "0"}});
    ASSERT_TRUE(readParameterGrid(table_.string(), g, "test", status));
    EXPECT_EQ(g.nis, 2);
    EXPECT_EQ(g.njz, 1);
    EXPECT_EQ(g.nmg, 2);
    EXPECT_EQ(g.xe, (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(g.ye, (std::vector<double>{0, 15}));
}

}  // namespace
