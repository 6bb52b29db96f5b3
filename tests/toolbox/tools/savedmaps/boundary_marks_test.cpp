// The boundary nodes a parameter map marks, from a boundary table written
// here: the kinds chosen in the dialog, the cell key texts and labels of the
// rows of ascirand (read back from the store), a pit lake with a water
// level and its balance class, a node of column 0 never, all kinds at once,
// the marking colour asked after a choice, and a project without a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arrays.h"
#include "dbase_fixture.h"
#include "fixedtext.h"
#include "geopara.h"
#include "griddesc.h"
#include "memory.h"
#include "tlv_dbase.h"
#include "tlv_settings.h"
#include "tool_project_fixture.h"
#include "traceback_names.h"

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
        const std::vector<Field> f = {{"NAME", 'C', 3}, {"LUPE", 'C', 1}, {"IS", 'N', 3},  {"JZ", 'N', 3},
                                      {"MG", 'N', 2},   {"ART", 'C', 1},  {"STEU", 'C', 1}, {"LA", 'N', 4},
                                      {"BILG", 'C', 8}};
        Table t{f,
                {record(f, {"F01", "", "3", "4", "1", "f", "x", "0", ""}),
                 record(f, {"S01", "", "5", "6", "2", "s", "y", "12", "lake1"}),
                 record(f, {"S02", "1", "7", "8", "1", "s", "z", "0", ""}),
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
    ASSERT_EQ(count, 3);
    EXPECT_EQ(colour, 2);
    // Magnifier code (blank gives 0), column and row in 3, layer in 2; the
    // pit lake with a water level shows "-", the balance class follows a
    // pit lake's letter (its control letter where the class is blank).
    EXPECT_EQ(rows(3), (std::vector<std::pair<std::string, std::string>>{
                           {"0  3  4 1", "F01f"}, {"0  5  6 2", "S01-lake1"}, {"1  7  8 1", "S02sz"}}));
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
    ASSERT_EQ(count, 4);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(rows(4).back(), (std::pair<std::string, std::string>{"0  9 10 3", "B01b"}));
    EXPECT_EQ(rows(4)[2].second, "S02s");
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

}  // namespace
