// Fixture of the tests of the grid and parameter readers: a project with a
// global grid and magnifiers set directly in the shared model data, per-cell
// tables written from a function of the cell, spool entries that name them,
// and the named arrays read back.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "input_fixture.h"
#include "magnifier_record.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/subinp_grid.h"
#include "engine/input/subinp_readers.h"

namespace gridtest {

// Field texts of one row, by upper-case field name.
using Row = std::map<std::string, std::string>;

// Writes the table: each row gives its fields by name, the others blank.
inline void writeRows(const std::filesystem::path& file, const std::vector<dbtest::Field>& fields,
                      const std::vector<Row>& rows) {
    std::vector<std::vector<std::string>> texts;
    for (const Row& r : rows) {
        std::vector<std::string> t;
        for (const auto& f : fields) {
            const auto it = r.find(f.name);
            t.push_back(it == r.end() ? "" : it->second);
        }
        texts.push_back(t);
    }
    projecttest::writeTable(file, fields, texts);
}

// The rows of a per-cell table in its expected order: rows jz = 1..n+1,
// columns is = 1..m+1, layers mg = 1..l (layer fastest). The cells of the
// grid get the fields of `cell`; the extra column and row only their key.
inline std::vector<Row> cellRows(int m, int n, int l, const std::function<Row(int, int, int)>& cell) {
    std::vector<Row> rows;
    for (int jz = 1; jz <= n + 1; ++jz) {
        for (int is = 1; is <= m + 1; ++is) {
            for (int mg = 1; mg <= l; ++mg) {
                Row r = is <= m && jz <= n ? cell(is, jz, mg) : Row{};
                r["IS"] = std::to_string(is);
                r["JZ"] = std::to_string(jz);
                r["MG"] = std::to_string(mg);
                rows.push_back(r);
            }
        }
    }
    return rows;
}

// The fields of the standard parameter table (the sub-layer fields only when
// asked for).
inline std::vector<dbtest::Field> standardFields(bool subLayers = false) {
    std::vector<dbtest::Field> f = {{"LUPE", 'C', 1},   {"IS", 'N', 4},    {"JZ", 'N', 4},
                                    {"MG", 'N', 3},     {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                                    {"ZU", 'N', 10, 3}, {"M1", 'N', 9, 3}};
    if (subLayers) f.insert(f.end(), {{"M2", 'N', 9, 3}, {"M3", 'N', 9, 3}});
    f.insert(f.end(), {{"KF1", 'N', 8, 3}, {"KE1", 'N', 3}});
    if (subLayers)
        f.insert(f.end(), {{"KF2", 'N', 8, 3}, {"KE2", 'N', 3}, {"KF3", 'N', 8, 3}, {"KE3", 'N', 3}});
    f.insert(f.end(), {{"GWR", 'N', 8, 2},
                       {"HAN", 'N', 9, 3},
                       {"BIL1", 'C', 4},
                       {"BIL2", 'C', 4},
                       {"BIL3", 'C', 4},
                       {"ISOT", 'N', 3},
                       {"R", 'C', 1},
                       {"GWL", 'C', 4},
                       {"BODEN", 'C', 4},
                       {"ISOTH", 'N', 3},
                       {"GEL", 'N', 8, 2},
                       {"NE", 'N', 6, 3},
                       {"NS", 'N', 6, 3},
                       {"S0", 'N', 6, 2},
                       {"S0EXP", 'N', 3},
                       {"NT", 'N', 6, 3},
                       {"LAMBCN", 'N', 3},
                       {"COM", 'C', 24}});
    return f;
}

class GridFixture : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        MODEL_SPOOL.dataFolder = data("").parent_path().string();
        MODEL_SPOOL.sharedFolder = shared("").parent_path().string();
        MODEL_SPOOL.sharedGiven = true;
        MODEL_SPOOL.codeForm = 1;
        MODEL_SPOOL.tablePrefix = "demo";
    }
    void TearDown() override { InputFixture::TearDown(); }
    // The global grid; the model section is the whole grid.
    void grid(int m, int n, int l) {
        MODEL_SPOOL.m = m;
        MODEL_SPOOL.n = n;
        MODEL_SPOOL.l = l;
        MODEL_SECTION = ModelSection{};
        MODEL_SECTION.i2 = m;
        MODEL_SECTION.j2 = n;
        MODEL_SECTION.k2 = l;
    }
    // Model time in days from day 0 to the end day (the tolerance of days).
    static void days(double end) {
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.runLength = end * 86400.0;
    }
    // Magnifier k over the block i1..i2, j1..j2, k1..k2 of global cells with
    // its factors.
    static void magnifier(int k, int iteil, int jteil, int kteil, int i1, int i2, int j1, int j2, int k1,
                          int k2) {
        setMagnifier(k, i1, i2, j1, j2, k1, k2, iteil, jteil, kteil).luname = "lupe    ";
    }
    // Spool entry k names the table in the data folder with the switch "r"
    // and the kind letter; entry k + 1 closes the spool.
    static int32_t entry(int32_t k, const std::string& keyword, const std::string& table, char kind = ' ',
                         double value = 0.0, char folder = 'r') {
        SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        e = SpoolEntry{};
        e.keyword = FIXEDTEXT::fit(keyword, 15);
        e.sw = std::string{folder, kind};
        e.table = FIXEDTEXT::fit(table, 12);
        e.value = value;
        e.record = FIXEDTEXT::fit(keyword + " " + table, 64);
        SPOOL_TABLE[static_cast<size_t>(k) + 1] = SpoolEntry{};
        SPOOL_TABLE[static_cast<size_t>(k) + 1].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = std::max(SPOOL_COUNT, k + 1);
        return k;
    }
    static std::string texts(const std::string& name) {
        std::string t;
        int32_t status = 0;
        const int32_t index = MEMNR(name);
        if (index == 0) return t;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        t.assign(static_cast<size_t>(length) * d1 * std::max(d2, 1) * std::max(d3, 1), ' ');
        MEMRDC(index, t, status);
        return t;
    }
    static bool exists(const std::string& name) { return MEMNR(name) != 0; }
    // Position of the 1-based cell in a grid of m x n cells.
    static size_t at(int m, int n, int i, int j, int k) {
        return static_cast<size_t>((i - 1) + m * ((j - 1) + n * (k - 1)));
    }
};

}  // namespace gridtest
