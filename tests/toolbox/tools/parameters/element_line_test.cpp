// The information line of the cell under the mouse pointer: the record of
// the cell in its magnifier's parameter table (found by the map's code
// width), its numbers laid out by position, the gwl code and the flows of
// the saved run times the map's flow unit, checked against the values the
// tables were written with; the tables chosen for each code width and
// magnifier; a table out of order refused and held open until closed, and
// in the mouse read-out of a map refused once, the names shown after it.
#include <gtest/gtest.h>

#include <sstream>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "tests/support/dbase_fixture.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using dbtest::Field;
using dbtest::record;
using dbtest::Table;
using PARAMETERS::ISOPARRD;

const std::vector<Field> kFields = {{"IS", 'N', 4},      {"JZ", 'N', 4},  {"MG", 'N', 3},  {"ZU", 'N', 8, 2},
                                    {"M1", 'N', 8, 2},   {"M2", 'N', 8, 2}, {"M3", 'N', 8, 2}, {"KF1", 'N', 3, 1},
                                    {"KE1", 'N', 3},     {"GWL", 'C', 4}};

std::string number(double v, const char* format) {
    char t[32];
    std::snprintf(t, sizeof t, format, v);
    return t;
}

// The bottom of cell (is, jz, mg) as the tables are written with it.
double bottom(int is, int mg) {
    return 10.0 * (3 - mg) + 0.1 * is;
}

class ElementLine : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        PARAMETERS::resetElementDisplay();
        data_ = projectFolder("geodbs");
        fs::create_directories(data_);
        TLVDATA.lupewidth = 2;
    }
    // A table of columns x rows x layers records in the family's order
    // (rows outermost, layers innermost); wrong swaps the is of record 2.
    void table(const std::string& name, int columns, int rows, int layers, bool wrong = false) {
        Table t{kFields, {}};
        for (int jz = 1; jz <= rows; ++jz)
            for (int is = 1; is <= columns; ++is)
                for (int mg = 1; mg <= layers; ++mg) {
                    const int shownIs = wrong && t.records.size() == 1 ? is + 1 : is;
                    t.records.push_back(record(kFields, {std::to_string(shownIs), std::to_string(jz),
                                                         std::to_string(mg), number(bottom(is, mg), "%.2f"), "4.00",
                                                         "3.00", "2.50", "2.5", "-4", "GW" + std::to_string(mg)}));
                }
        writeBytes(data_ / name, dbtest::tableBytes(t));
    }
    static int32_t key(int32_t lupe, int32_t is, int32_t jz, int32_t mg) {
        int32_t k = 0;
        TLV::INDEXPK(1, k, lupe, is, jz, mg);
        return k;
    }
    std::string line(int32_t k, int32_t index, int32_t& status) {
        std::string text(80, '#');
        status = -1;
        ISOPARRD(k, index, text, status);
        EXPECT_EQ(text.size(), 80u);
        return FIXEDTEXT::trimRight(text);
    }
    static void flows(const char* name, size_t at, float value) {
        std::vector<float> v(10, 0.0f);
        v[at - 1] = value;
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, 10, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, v, status);
        ASSERT_EQ(status, 0);
    }
    fs::path data_;
};

TEST_F(ElementLine, TheCellsRecordLaidOutWithItsFlows) {
    openStore();
    // The global table of 41 x 31 x 3 nodes: cell (3, 2, 1) is record
    // (41 * 1 + 2) * 3 + 1 = 130.
    table("projpara.dbf", 41, 31, 3);
    PARAMETERS::elementDisplay().codeWidth = 2;
    PARAMETERS::elementDisplay().flowFactor = 60.0f;  // m3/min
    // Flows of element 5 in m3/s: 8e-7 (4.8e-5 m3/min, not shown), -0.2 and
    // 1.5 m3/min.
    flows("qg", 5, 8.0e-7f);
    flows("qr", 5, -0.2f / 60.0f);
    flows("qw", 5, 1.5f / 60.0f);
    int32_t status = 0;
    const std::string text = line(key(0, 3, 2, 1), 5, status);
    ASSERT_EQ(status, 0);
    // Magnifier " 0", is, jz, mg in 4, 4 and 3, the bottom 20.3 in 7, the
    // thickness 4 + 3 + 2.5 = 9.5 in 6, a blank, kf 2.5 and -4, gwl.
    const std::string head = " 0   3   2  1   20.3   9.5 2.5-4 GW1";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.find(" N:"), std::string::npos);
    const size_t r = text.find(" R:"), g = text.find(" G:");
    ASSERT_NE(r, std::string::npos) << text;
    ASSERT_NE(g, std::string::npos) << text;
    EXPECT_LT(r, g);
    EXPECT_NEAR(std::stod(text.substr(r + 3, g - r - 3)), -0.2, 1e-3) << text;
    EXPECT_NEAR(std::stod(text.substr(g + 3)), 1.5, 1e-3) << text;
    // The table is closed again; index 0 shows no flows.
    EXPECT_EQ(PARAMETERS::elementDisplay().openMagnifier, -1);
    EXPECT_NE(DBASE::TABLE.state, DBASE::kStateOpen);
    EXPECT_EQ(line(key(0, 3, 2, 1), 0, status), head);
    // The last cell of the table, (41, 31, 3).
    EXPECT_EQ(line(key(0, 41, 31, 3), 0, status).substr(0, 26), " 0  41  31  3    4.1   9.5");
    // Layer 0, and a magnifier without a table: a blank line, no message.
    ERRORLOGMOD::reset();
    EXPECT_EQ(line(key(0, 3, 2, 0), 5, status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(line(key(7, 1, 1, 1), 5, status), "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(tracebackNames().empty());
}

// A cell beyond 999 columns or 99 layers: each number of the line stands
// apart from its neighbours, whole (column 1,005 of the global grid, layer
// 110), so that a reader splitting at blanks reads magnifier, column, row
// and layer.
TEST_F(ElementLine, WideCellsAreNumbersApart) {
    openStore();
    // One-character magnifier codes: the packed key holds 1,023 columns.
    TLVDATA.lupewidth = 1;
    PARAMETERS::elementDisplay().codeWidth = 1;
    struct Case {
        int columns, rows, layers;
        int32_t is, jz, mg;
    };
    const Case cases[] = {{1006, 2, 1, 1005, 2, 1}, {2, 3, 111, 2, 3, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.is) + " " + std::to_string(c.mg));
        table("projpara.dbf", c.columns, c.rows, c.layers);
        int32_t status = 0;
        std::istringstream words(line(key(0, c.is, c.jz, c.mg), 0, status));
        ASSERT_EQ(status, 0);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        ASSERT_GE(w.size(), 4u);
        EXPECT_EQ(w[0], "0");
        EXPECT_EQ(w[1], std::to_string(c.is));
        EXPECT_EQ(w[2], std::to_string(c.jz));
        EXPECT_EQ(w[3], std::to_string(c.mg));
    }
}

TEST_F(ElementLine, TheTableOfEachCodeWidthAndMagnifier) {
    struct Case {
        int32_t width, lupe;
        const char* table;
        const char* head;
    };
    const Case cases[] = {
        {2, 5, "projpara.d05", " 5"},
        {2, 12, "projpa12.dbf", "12"},  // a project of the pa naming
        {1, 10, "projpara.dbf", " a"},  // magnifier character a
        {1, 0, "projpara.dbf", " 0"},   // no par0.dbf: para.dbf
        {1, 3, "projpar3.dbf", " 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        for (const auto& e : fs::directory_iterator(data_)) fs::remove(e.path());
        TLVDATA.lupewidth = c.width;
        table(c.table, 2, 2, 1);
        PARAMETERS::elementDisplay().codeWidth = c.width;
        int32_t status = 0;
        EXPECT_EQ(line(key(c.lupe, 2, 1, 1), 0, status).substr(0, 13), std::string(c.head) + "   2   1  1");
        EXPECT_EQ(status, 0);
    }
}

TEST_F(ElementLine, ARecordOutOfOrderIsRefusedAndTheTableHeldUntilClosed) {
    table("projpara.d05", 2, 1, 1, true);
    PARAMETERS::elementDisplay().codeWidth = 2;
    ERRORLOGMOD::reset();
    TLV::useToolboxMessages();  // in message boxes, as in the program
    int32_t status = 0;
    const std::string text = line(key(5, 2, 1, 1), 0, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(text, " 5");  // only the magnifier
    ASSERT_FALSE(lastBox().empty());
    EXPECT_NE(::testing::PrintToString(lastBox()).find("is incorrectly sorted"), std::string::npos)
        << ::testing::PrintToString(lastBox());
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"isoparrd"});
    EXPECT_EQ(PARAMETERS::elementDisplay().openMagnifier, 5);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    // Key 0 closes it.
    std::string none(10, ' ');
    ISOPARRD(0, 0, none, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PARAMETERS::elementDisplay().openMagnifier, -1);
    EXPECT_NE(DBASE::TABLE.state, DBASE::kStateOpen);
}

TEST_F(ElementLine, AMapOverATableOutOfOrderShowsOneMessageAndThenTheNames) {
    // Two cells of magnifier 5 in reverse order: record 1 holds (2, 1, 1),
    // record 2 holds (1, 1, 1). The last record gives one column, so cell
    // (1, 1, 1) is looked for in record 1 and (2, 1, 1) in record 2: both
    // find another cell's record.
    Table t{kFields, {}};
    for (int is : {2, 1})
        t.records.push_back(record(kFields, {std::to_string(is), "1", "1", "20.00", "4.00", "3.00", "2.50", "2.5",
                                             "-4", "GW1"}));
    writeBytes(data_ / "projpara.d05", dbtest::tableBytes(t));
    PARAMETERS::elementDisplay().codeWidth = 2;
    TLVDATA.magnifierCount = 31;
    INSTALL.language = 1;
    ERRORLOGMOD::reset();
    TLV::useToolboxMessages();
    TLV::graphicsServices().readParameters = &ISOPARRD;
    openPixelScreen();
    TLV::DRAW.labelLetterSize = 8.0f;
    TLV::MOUSE.volumesShown = true;
    // Pixel (100, 200) is the world point (100, 568), pixel (310, 458) the
    // point (310, 310).
    TLV::MOUSE.volumes = {{90.0, 110.0, 550.0, 580.0, key(5, 1, 1, 1), 1},
                          {300.0, 320.0, 300.0, 320.0, key(5, 2, 1, 1), 2}};
    window().move(100, 200);
    window().move(310, 458);
    window().move(101, 201);
    window().click(310, 458);
    double x = 0.0, y = 0.0;
    TLV::GRAMAUS(x, y);
    // The program goes on: the click comes back as the picked point.
    EXPECT_DOUBLE_EQ(x, 310.0);
    EXPECT_DOUBLE_EQ(y, 310.0);
    EXPECT_FALSE(TLV::REQUESTS.exit);
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("is incorrectly sorted"), std::string::npos) << boxes[0];
    // The read-out shows the names: magnifier in 2, is and jz in 3, mg in 2.
    EXPECT_EQ(TLV::MOUSE.lastShown, FIXEDTEXT::fit("Finite volume:  5  2  1 1", 64));
    std::string text;
    std::array<int32_t, 5> hits{};
    TLV::GRWZUORD(100.0, 568.0, text, hits, 64);
    EXPECT_EQ(text, FIXEDTEXT::fit("Finite volume:  5  1  1 1", 64));
    EXPECT_EQ(boxTexts().size(), 1u);
    // A new map reads its table again, and the message comes once more.
    TLV::MOUSE.parameterTableFailed = false;
    std::string none(10, ' ');
    int32_t status = 0;
    ISOPARRD(0, 0, none, status);
    ASSERT_EQ(status, 0);
    TLV::GRWZUORD(310.0, 310.0, text, hits, 64);
    EXPECT_EQ(text, FIXEDTEXT::fit("Finite volume:  5  2  1 1", 64));
    EXPECT_EQ(boxTexts().size(), 2u);
}

}  // namespace
