// The boundary nodes a parameter map marks, from a boundary table written
// here: the kinds chosen in the dialog, the cell key texts and labels of the
// rows of ascirand (read back from the store), a pit lake with a water
// level and its balance class, a node of column 0 never, all kinds at once,
// the marking colour asked after a choice, and a project without a table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/block_walk.h"
#include "tests/support/dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using dbtest::Field;
using dbtest::record;
using dbtest::Table;

class BoundaryMarks : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        INSTALL.language = 1;
        GRID::resetGridDescription();
        GRID::gridDescription().layoutKind = 1;
        TLV::resetOpenedTables();
        data_ = projectFolder("geodbs");
        fs::create_directories(data_);
    }
    void table() {
        const std::vector<Field> f = {{"NAME", 'C', 3}, {"LUPE", 'C', 1}, {"IS", 'N', 4},  {"JZ", 'N', 3},
                                      {"MG", 'N', 3},   {"ART", 'C', 1},  {"STEU", 'C', 1}, {"LA", 'N', 4},
                                      {"BILG", 'C', 8}};
        Table t{f,
                {record(f, {"F01", "", "3", "4", "1", "f", "x", "0", ""}),
                 record(f, {"S01", "", "5", "6", "2", "s", "y", "12", "lake1"}),
                 record(f, {"S02", "1", "7", "8", "1", "s", "z", "0", ""}),
                 record(f, {"F02", "", "1005", "7", "120", "f", "x", "0", ""}),
                 record(f, {"W01", "", "0", "1", "1", "b", "x", "0", ""}),
                 record(f, {"B01", "", "9", "10", "3", "b", "x", "0", ""})}};
        writeBytes(data_ / "projrast.dbf", dbtest::tableBytes(t));
    }
    // The rows of ascirand: key text and label, without trailing blanks.
    static std::vector<std::pair<std::string, std::string>> rows(int32_t count) {
        std::vector<std::pair<std::string, std::string>> out;
        const int32_t index = MEMNR(ARR::ascirand);
        EXPECT_NE(index, 0);
        for (int32_t k = 1; k <= count; ++k) {
            std::string key(12, ' '), label(12, ' ');
            int32_t status = 0;
            MEMRC2(index, key, 1, 1, k, k, status);
            MEMRC2(index, label, 2, 2, k, k, status);
            EXPECT_EQ(status, 0);
            out.push_back({FIXEDTEXT::trimRight(key), FIXEDTEXT::trimRight(label)});
        }
        return out;
    }
    fs::path data_;
};

TEST_F(BoundaryMarks, TheChosenKindsBecomeRowsOfKeysAndLabels) {
    table();
    // Rivers (entry 11), then pit lakes (entry 12, now the 11th left).
    select(1169, 11);
    select(1169, 11);
    ok();
    select(1082, 2);  // the marking colour: red
    ok();
    int32_t count = -1, colour = -1, status = -1;
    SAVEDMAPS::ASCRDR("proj", count, 24, colour, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(count, 4);
    EXPECT_EQ(colour, 2);
    // Magnifier code (blank gives 0), column and row in 3, layer in 2 (as
    // the cell keys write them: column 1005 "A05", layer 120 "C0"); the
    // pit lake with a water level shows "-", the balance class follows a
    // pit lake's letter (its control letter where the class is blank).
    EXPECT_EQ(rows(4), (std::vector<std::pair<std::string, std::string>>{{"0  3  4 1", "F01f"},
                                                                        {"0  5  6 2", "S01-lake1"},
                                                                        {"1  7  8 1", "S02sz"},
                                                                        {"0A05  7C0", "F02f"}}));
    EXPECT_EQ(TLV::openedTables().paths, std::vector<std::string>{(data_ / "projrast.dbf").string()});
}

TEST_F(BoundaryMarks, AllKindsACancelAndNoTable) {
    table();
    // "All boundary conditions" with a single kind: the whole alphabet; the
    // node of column 0 is left out; label mode 9 without balance classes.
    select(1169, 17);
    select(1169, 1);
    ok();
    cancel();  // no marking colour
    int32_t count = -1, colour = -1, status = -1;
    SAVEDMAPS::ASCRDR("proj", count, 9, colour, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(rows(5).back(), (std::pair<std::string, std::string>{"0  9 10 3", "B01b"}));
    EXPECT_EQ(rows(5)[2].second, "S02s");
    // Cancel of the kinds: read with a blank list, where no node has a
    // blank kind; no colour asked.
    cancel();
    colour = 7;
    SAVEDMAPS::ASCRDR("proj", count, 9, colour, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(window().scriptDone());
    // No table in either folder: nothing asked, count 0, status 0.
    fs::remove(data_ / "projrast.dbf");
    SAVEDMAPS::ASCRDR("proj", count, 9, colour, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(tracebackNames().empty());
}

// The value labels of a parameter map's grids: 2 x 1 global cells of
// 100 m in 3 layers (layers 1 and 3 shown) and magnifier 1 over the second
// cell and layer 1 only (split in two along x).
TEST_F(BoundaryMarks, ValueLabelsStackedInTheirCellsAndAMagnifiersOwnLayer) {
    auto& g = GRID::gridDescription();
    g.m = 2;
    g.n = 1;
    g.l = g.nz = 3;
    g.mx = 3;
    g.ny = 2;
    for (int32_t i = 1; i <= 3; ++i) g.gx[static_cast<size_t>(i)] = 10000 * (i - 1);
    g.gy[1] = 0;
    g.gy[2] = 10000;
    GRID::Magnifier& m = g.magnifier[1];
    m.code = "1   ";
    m.i1 = m.i2 = 2;
    m.j1 = m.j2 = 1;
    m.k1 = m.k2 = 1;
    m.iteil = 2;
    m.jteil = m.kteil = 1;
    m.nc = 2;
    m.nr = 1;
    m.nl = 1;
    g.magnifierCount = 1;
    auto labels = [](const char* name, int32_t d1, int32_t d3, const std::vector<std::string>& texts) {
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kCharacter, 32, d1, 1, d3, 0, index, status);
        ASSERT_EQ(status, 0);
        size_t k = 0;
        for (int32_t j = 1; j <= d3; ++j)
            for (int32_t i = 1; i <= d1; ++i, ++k) {
                MEMWC3(index, FIXEDTEXT::fit(texts[k], 32), i, i, 1, 1, j, j, status);
                ASSERT_EQ(status, 0);
            }
    };
    labels("asci0", 2, 3, {"a", "", "", "", "c", "z"});
    labels("asci1", 2, 1, {"m1", "m2"});
    SAVEDMAPS::LayerFlags flags;
    flags.set(0, 1);
    flags.set(0, 3);
    flags.set(1, 1);
    struct Label {
        std::string layer, text;
        int32_t colour;
        double x0, x1, y;
        bool operator==(const Label&) const = default;
    };
    auto draw = [&](double xmax) {
        std::vector<double> xs(2000), ys(2000);
        int32_t position = 0, status = -1;
        SAVEDMAPS::GEOPASCI(xs, ys, 2000, position, {0, 2, 1, 3, false, {}, 5}, flags, 0, xmax, 0, 100, status);
        EXPECT_EQ(status, 0);
        const std::vector<int8_t> colours = {5, 6};
        SAVEDMAPS::GEOPASCI(xs, ys, 2000, position, {1, 2, 1, 1, true, colours, 5}, flags, 0, xmax, 0, 100, status);
        EXPECT_EQ(status, 0);
        std::vector<Label> out;
        xtest::forEachBlockElement(xs, ys, 4, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
            const auto& [np, pen, value, colour, type, kind, text] = element;
            EXPECT_EQ(kind, 3);
            EXPECT_EQ(pen, -1);
            out.push_back({FIXEDTEXT::trimRight(TLV::BLOCK.layer), FIXEDTEXT::trimRight(text), colour, x[0], x[1],
                           std::round(y[0] * 1000) / 1000});
        });
        return out;
    };
    // Two shown layers: at a third and two thirds of the height below the
    // top; the blank label of cell 2, layer 1 keeps its place. The
    // magnifier over layer 1 only: its own layer, its colours, one shown
    // layer at half the height.
    const std::vector<Label> whole = draw(200);
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_EQ(whole[0], (Label{whole[0].layer, "\"a    \"", 1, 0, 100, 66.667}));
    EXPECT_EQ(whole[1], (Label{whole[0].layer, "\"c    \"", 1, 0, 100, 33.333}));
    EXPECT_EQ(whole[2], (Label{whole[0].layer, "\"z    \"", 1, 100, 200, 33.333}));
    EXPECT_EQ(whole[3], (Label{"asci_1", "\"m1   \"", 5, 100, 150, 50}));
    EXPECT_EQ(whole[4], (Label{"asci_1", "\"m2   \"", 6, 150, 200, 50}));
    // A window to x 150: cells reaching beyond it are not labelled.
    const std::vector<Label> cut = draw(150);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[2].text, "\"m1   \"");
}

}  // namespace
