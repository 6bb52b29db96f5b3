// The structure arrays that a whole run of the example project saves, read
// by the tool box's readers and checked against the project's own tables:
// the parameter table of the global grid (60 x 60 cells, 3 layers), the
// magnifier table (columns and rows 26 to 35 divided 3 x 3) and the
// magnifier's parameter table. Every cell of the global grid outside the
// magnifier and every cell of the magnifier is one finite volume; the
// neighbour lists that the volume records point at must be consistent
// (counts adding up to the index's length, every neighbour listing the
// volume back), which a transposed or shifted copy would break.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/store/area.h"
#include "example/example_project.h"
#include "tests/support/example_run.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "example/runprogram.h"
#include "tests/support/toolbox_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace TLV;

// The largest value of a numeric field over the records, with a filter.
struct Table {
    explicit Table(const fs::path& file) : h(DBFOpen(file.c_str(), "rb")) {}
    ~Table() {
        if (h != nullptr) DBFClose(h);
    }
    int records() const { return DBFGetRecordCount(h); }
    int field(const char* name) const { return DBFGetFieldIndex(h, name); }
    int integer(int r, const char* name) const { return DBFReadIntegerAttribute(h, r, field(name)); }
    std::string text(int r, const char* name) const { return DBFReadStringAttribute(h, r, field(name)); }
    DBFHandle h;
};

class ModelStructureRun : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        openStore(64);
    }
    fs::path folder_;
};

TEST_F(ModelStructureRun, SavedStructureOfTheExampleAgreesWithItsTables) {
    std::string error;
    folder_ = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(folder_.empty()) << error;

    // The project's tables.
    const fs::path data = folder_ / "talveron" / "example" / "data";
    const Table global(data / "exampar0.dbf"), lupe(data / "examlupe.dbf"),
        cells(folder_ / "talveron" / "database" / "exampar1.dbf");
    ASSERT_NE(global.h, nullptr);
    ASSERT_NE(lupe.h, nullptr);
    ASSERT_NE(cells.h, nullptr);
    // Grid nodes: the closing column and row carry only coordinates.
    auto extent = [](const Table& t, const char* field) {
        int m = 0;
        for (int r = 0; r < t.records(); ++r) m = std::max(m, t.integer(r, field));
        return m;
    };
    const int columns = extent(global, "IS") - 1, rows = extent(global, "JZ") - 1, layers = extent(global, "MG");
    const int lupeColumns = extent(cells, "IS") - 1, lupeRows = extent(cells, "JZ") - 1;
    int covered = 0, magnifiers = 0;
    for (int r = 0; r < lupe.records(); ++r) {
        if (lupe.text(r, "KZ") != "1") continue;  // the magnifier that has its parameter table
        covered = (lupe.integer(r, "I2") - lupe.integer(r, "I1") + 1) * (lupe.integer(r, "J2") - lupe.integer(r, "J1") + 1);
        ++magnifiers;
    }
    ASSERT_EQ(magnifiers, 1);
    const int volumes = (columns * rows - covered + lupeColumns * lupeRows) * layers;
    ASSERT_EQ(volumes, (3600 - 100 + 900) * 3);

    // The saved structure.
    const fs::path save = folder_ / "save";
    int32_t status = -1;
    MAGNIFRD((save / "magnify").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_GE(STRUCTURE.magnify[0], 1);
    RDDIVST((save / "divindst").string(), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(STRUCTURE.divRows, 8);
    ASSERT_EQ(STRUCTURE.divColumns, volumes);
    RDFVIND((save / "fvindex").string(), status);
    ASSERT_EQ(status, 0);
    // No faults in the example: no fault table, and none is made up.
    RDPERTURB((save / "perturbation").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(STRUCTURE.perturbation.empty());

    // The volume records: row 1 the start of the list in the index, rows 2
    // to 7 the counts of the six directions.
    const auto& d = STRUCTURE.divindst;
    const auto& fv = STRUCTURE.fvindex;
    auto start = [&](int v) { return d[static_cast<size_t>(8 * (v - 1))]; };
    auto count = [&](int v) {
        int c = 0;
        for (int k = 1; k <= 6; ++k) c += d[static_cast<size_t>(8 * (v - 1) + k)];
        return c;
    };
    int64_t entries = 0;
    for (int v = 1; v <= volumes; ++v) {
        if (v > 1) {
            ASSERT_EQ(start(v), start(v - 1) + count(v - 1)) << v;
        }
        entries += count(v);
    }
    EXPECT_EQ(start(1), 1);
    // The lists fill the index; the engine keeps one spare entry after the last.
    ASSERT_EQ(static_cast<int64_t>(fv.size()), entries + 1);
    // Every neighbour lists the volume back.
    int64_t links = 0;
    for (int v = 1; v <= volumes; ++v) {
        for (int e = start(v); e < start(v) + count(v); ++e) {
            const int w = fv[static_cast<size_t>(e - 1)];
            if (w < 1) continue;
            ASSERT_LE(w, volumes);
            const auto first = fv.begin() + (start(w) - 1), last = first + count(w);
            ASSERT_NE(std::find(first, last, v), last) << v << " -> " << w;
            ++links;
        }
    }
    // Each layer's global cells outside the magnifier have their four
    // horizontal neighbours at least partly, so the links are many.
    EXPECT_GT(links, 4 * (columns - 2) * (rows - 2));
}

}  // namespace
