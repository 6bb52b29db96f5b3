// The value labels of the example's parameter map: the reader turns the
// global table exampar0.dbf and the magnifier's exampar1.dbf into one label
// per shown cell, which must equal the table's values as shapelib reads
// them, blank where the magnifier covers the global grid; the choice of
// parts too wide for 32 characters is refused with its message; an empty
// choice touches no array; the project's table of cell texts is read by
// its position.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/register/arrays.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(text.size() - width) : std::string(width - text.size(), ' ') + text;
}

class ExampleParameterLabels : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        ASSERT_TRUE(TLV::tableFolders(data_, shared_, status_));
        GRID::resetGridDescription();
        std::string file;
        GRID::GEOPLUP(data_, shared_, INSTALL.projectCode, false, file, status_);
        ASSERT_EQ(status_, 0);
        global_ = file;
        const GRID::GridDescription& d = GRID::gridDescription();
        ASSERT_EQ(d.magnifierCount, 1);
        flags_.set(0, 1);
        flags_.set(1, 1);
    }
    // Reads one grid with the window of the whole model.
    void read(int32_t grid, int32_t& labelLength) {
        const GRID::GridDescription& d = GRID::gridDescription();
        SAVEDMAPS::TableReading in;
        in.grid = grid;
        in.prefix = GRID::tablePrefix(INSTALL.projectCode);
        if (grid == 0) {
            in.path = global_;
            in.columns = d.m;
            in.rows = d.n;
            in.layers = d.l;
        } else {
            in.path = data_ + "exampar1.dbf";
            in.second = shared_ + "exampar1.dbf";
            in.columns = d.magnifier[1].nc;
            in.rows = d.magnifier[1].nr;
            in.layers = d.magnifier[1].nl;
        }
        in.flags = &flags_;
        const size_t cells = static_cast<size_t>(in.columns) * in.rows * in.layers;
        background_.assign(cells, 0);
        foreground_.assign(cells, 0);
        marks_.assign(static_cast<size_t>(in.columns) * in.rows * (in.layers + 1), 0);
        in.background = background_;
        in.foreground = foreground_;
        in.marks = marks_;
        in.xmin = d.gx[1] / 100.0 - 1;
        in.xmax = d.gx[static_cast<size_t>(d.mx)] / 100.0 + 1;
        in.ymin = d.gy[1] / 100.0 - 1;
        in.ymax = d.gy[static_cast<size_t>(d.ny)] / 100.0 + 1;
        SAVEDMAPS::ASCRDA(in, labelLength, mode_, colour_, status_);
    }
    std::string label(const std::string& array, int32_t i, int32_t j, int32_t k) {
        std::string text(32, ' ');
        int32_t status = 0;
        MEMRC3(MEMNR(array), text, i, i, j, j, k, k, status);
        EXPECT_EQ(status, 0);
        return text;
    }
    std::string data_, shared_, global_;
    SAVEDMAPS::LayerFlags flags_;
    std::vector<int8_t> background_, foreground_, marks_;
    int32_t status_ = 0, mode_ = 0, colour_ = 0;
};

TEST_F(ExampleParameterLabels, EveryLabelIsItsCellsTableValues) {
    // zu, then m1 (the list loses each entry chosen), then kf1.
    select(1169, 2);
    select(1169, 2);
    select(1169, 5);
    ok();
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    int32_t magnifierLength = 0;
    read(1, magnifierLength);
    ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());

    const GRID::GridDescription& d = GRID::gridDescription();
    const GRID::Magnifier& a = d.magnifier[1];
    struct Grid {
        std::string array;
        fs::path table;
        bool global;
    };
    int32_t longest = 0, checked = 0, covered = 0;
    for (const Grid& g : {Grid{ARR::gridName(ARR::FAMILY::asci, ""), fs::path(global_), true},
                          Grid{ARR::gridName(ARR::FAMILY::asci, a.code), fs::path(shared_) / "exampar1.dbf", false}}) {
        ASSERT_NE(MEMNR(g.array), 0) << g.array;
        for (const tooltables::Row& r : tooltables::readWithShapelib(g.table)) {
            const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
            const int columns = g.global ? d.m : a.nc, rows = g.global ? d.n : a.nr;
            if (is > columns || jz > rows) continue;
            const std::string shown = label(g.array, is, jz, mg);
            const bool under = g.global && is >= a.i1 && is <= a.i2 && jz >= a.j1 && jz <= a.j2;
            if (mg != 1 || under || std::stod(r.at("m1")) <= 0.0) {
                EXPECT_TRUE(FIXEDTEXT::isBlank(shown)) << g.array << " " << is << " " << jz << " " << mg;
                covered += under && mg == 1;
                continue;
            }
            // Last 6 of zu, last 5 of m1, last 3 of kf1 and the exponent
            // ke1 (its last 2 characters of 3 when the first is blank),
            // each followed by a blank. The example's kf1 of two decimals
            // ("2.00") does not fit the 3 places: with one ("2.0"), where
            // its last 3 would show ".00".
            const std::string ke = rightAligned(r.at("ke1"), 3);
            char one[16];
            std::snprintf(one, sizeof one, "%3.1f", std::stod(r.at("kf1")));
            const std::string kf = r.at("kf1").size() > 3 ? std::string(one) : rightAligned(r.at("kf1"), 3);
            const std::string expected = rightAligned(rightAligned(r.at("zu"), 8), 6) + " " +
                                         rightAligned(rightAligned(r.at("m1"), 8), 5) + " " + kf +
                                         (ke[0] == ' ' ? ke.substr(1) : ke);
            EXPECT_EQ(FIXEDTEXT::trimRight(shown), FIXEDTEXT::trimRight(expected)) << g.array << " " << is << " " << jz;
            longest = std::max(longest, static_cast<int32_t>(FIXEDTEXT::trimRight(expected).size()));
            ++checked;
        }
    }
    EXPECT_EQ(checked, d.m * d.n - (a.i2 - a.i1 + 1) * (a.j2 - a.j1 + 1) + a.nc * a.nr);
    EXPECT_EQ(covered, (a.i2 - a.i1 + 1) * (a.j2 - a.j1 + 1));
    EXPECT_EQ(std::max(length, magnifierLength), longest);
    // No colour column, extent or boundary was chosen: no colour arrays.
    EXPECT_EQ(MEMNR(ARR::gridName(ARR::FAMILY::colb, "")), 0);
    EXPECT_EQ(MEMNR(ARR::gridName(ARR::FAMILY::colm, "")), 0);
}

// A bottom of -1,200.25 m fills the example's zu: the label's last 6 of
// the field would drop its sign and digits ("200.25"), so the number is
// written anew into the 6 places ("-1200"), never cut; a bottom of
// -12,345,678 m that widened the field likewise, in exponent form.
TEST_F(ExampleParameterLabels, ANumberThatFillsItsFieldIsNeverCutInItsLabel) {
    const GRID::GridDescription& d = GRID::gridDescription();
    const GRID::Magnifier& a = d.magnifier[1];
    const std::vector<tooltables::Row> rows = tooltables::readWithShapelib(global_);
    std::vector<int32_t> shown;  // records of cells the label shows
    for (size_t r = 0; r < rows.size() && shown.size() < 2; ++r) {
        const int is = std::stoi(rows[r].at("is")), jz = std::stoi(rows[r].at("jz")), mg = std::stoi(rows[r].at("mg"));
        const bool under = is >= a.i1 && is <= a.i2 && jz >= a.j1 && jz <= a.j2;
        if (mg == 1 && is <= d.m && jz <= d.n && !under && std::stod(rows[r].at("m1")) > 0.0)
            shown.push_back(static_cast<int32_t>(r + 1));
    }
    ASSERT_EQ(shown.size(), 2u);
    int32_t status = 0, flag = 0;
    DBASE::DBOPEN(global_, status);
    ASSERT_EQ(status, 0);
    const double bottoms[] = {-1200.25, -12345678.0};
    for (size_t k = 0; k < 2; ++k) {
        std::string text;
        DBASE::DBREAD(shown[k], text, status);
        DBASE::DBPUT(text, shown[k], "zu", DBASE::FieldValue::of(bottoms[k]), flag);
        EXPECT_TRUE(DBASE::putDone(flag));
        DBASE::DBWRIT(shown[k], text, status);
        ASSERT_EQ(status, 0);
    }
    DBASE::DBCLOS(status);
    ASSERT_EQ(status, 0);
    select(1169, 2);  // zu
    ok();
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());
    const std::string parts[] = {" -1200", "-1E+07"};  // never "200.25" or "345678"
    for (size_t k = 0; k < 2; ++k) {
        const tooltables::Row& r = rows[static_cast<size_t>(shown[k] - 1)];
        const std::string text = label(ARR::gridName(ARR::FAMILY::asci, ""), std::stoi(r.at("is")), std::stoi(r.at("jz")), 1);
        EXPECT_EQ(text.substr(0, 6), parts[k]) << text;
    }
}

// A part of a label holds its field's value whatever the field's width:
// layer 101 of an MG of 3 places in the 2 of a layer is "101", never
// "01"; a number of its places or fewer keeps them, right-aligned.
TEST(LabelPart, AFieldsValueWhateverItsWidth) {
    struct Case {
        const char* text;
        size_t places;
        const char* part;
    };
    const Case cases[] = {
        {"101", 2, "101"},        {"  1", 2, " 1"},         {" 99", 2, "99"},      {"1010", 3, "1010"},
        {"-1200.25", 6, " -1200"}, {"2.00", 3, "2.0"},      {"    7", 2, " 7"},    {"7", 2, " 7"},
        {"  abc", 2, "bc"},
    };
    for (const Case& c : cases) EXPECT_EQ(SAVEDMAPS::labelPart(c.text, c.places), c.part) << c.text;
}

TEST_F(ExampleParameterLabels, ExtentColoursEveryThickCellOfTheShownLayer) {
    // The extent, then the colour list (coupling offered: one layer each)
    // with blue.
    select(1169, 24);
    ok();
    look([&] { EXPECT_EQ(window().openNow->items(1082).size(), 10u); });
    select(1082, 4);
    ok();
    int32_t length = -1;
    read(0, length);
    ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(length, 0);
    const GRID::GridDescription& d = GRID::gridDescription();
    const int32_t index = MEMNR(ARR::gridName(ARR::FAMILY::colb, ""));
    ASSERT_NE(index, 0);
    std::vector<int8_t> stored(static_cast<size_t>(d.m) * d.n * d.l);
    int32_t status = 0;
    MEMRW(MEMORYMOD::pool(), std::as_writable_bytes(std::span<int8_t>(stored)), index, 1, MEMORYMOD::kInteger, status);
    ASSERT_EQ(status, 0);
    const GRID::Magnifier& a = d.magnifier[1];
    int32_t blue = 0, expected = 0;
    for (const tooltables::Row& r : tooltables::readWithShapelib(global_)) {
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        if (is > d.m || jz > d.n) continue;
        const bool under = is >= a.i1 && is <= a.i2 && jz >= a.j1 && jz <= a.j2;
        const int8_t c = stored[static_cast<size_t>(is - 1) + static_cast<size_t>(jz - 1) * d.m +
                                static_cast<size_t>(mg - 1) * d.m * d.n];
        const bool shaded = mg == 1 && !under && std::stod(r.at("m1")) > 0.0;
        EXPECT_EQ(c, shaded ? 4 : 0) << is << " " << jz << " " << mg;
        expected += shaded;
        blue += c == 4;
    }
    EXPECT_EQ(blue, expected);
    EXPECT_GT(blue, 0);
}

TEST_F(ExampleParameterLabels, PartsWiderThan32CharactersBringTheMenuBack) {
    // w (12) and asci at 32: 45 characters; then mg alone.
    select(1169, 18);
    select(1169, 18);
    ok();
    type(1002, "32");
    ok();
    select(1169, 1);  // the message shown, the menu again
    ok();
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("Please choose only 32 characters"));
    EXPECT_EQ(SAVEDMAPS::labelMenu().widths[18], 32);
    ASSERT_EQ(SAVEDMAPS::labelMenu().choice, std::vector<int32_t>{1});
    EXPECT_EQ(FIXEDTEXT::trimRight(label(ARR::gridName(ARR::FAMILY::asci, ""), 1, 1, 1)), " 1");
}

TEST_F(ExampleParameterLabels, TheGermanMenuAndItsMessage) {
    INSTALL.language = 0;
    look([&] {
        const auto items = window().openNow->items(1169);
        ASSERT_GE(items.size(), 26u);
        EXPECT_EQ(FIXEDTEXT::trimRight(items[23]), "Verbreitung");
        EXPECT_EQ(FIXEDTEXT::trimRight(items[24]), "Randbedingungen");
    });
    select(1169, 18);  // w
    select(1169, 18);  // asci
    ok();
    type(1002, "32");
    ok();
    select(1169, 24);  // Verbreitung, after the message
    ok();
    ok();  // the extent colour: the one proposed, gelb
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("Es k\xF6nnen nur 32 Zeichen ausgegeben werden"));
    EXPECT_EQ(SAVEDMAPS::labelMenu().extentColour, 5);
}

TEST_F(ExampleParameterLabels, AnEmptyChoiceReadsNothingAndKeepsTheArrays) {
    select(1169, 1);
    ok();
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0);
    const std::string array = ARR::gridName(ARR::FAMILY::asci, "");
    const std::string before = label(array, 3, 4, 1);
    ok();  // nothing chosen
    read(0, length);
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(SAVEDMAPS::labelMenu().empty);
    ASSERT_NE(MEMNR(array), 0);
    EXPECT_EQ(label(array, 3, 4, 1), before);
}

TEST_F(ExampleParameterLabels, CancelReadsBlankLabelsAndAnEmptyWindowNone) {
    // Cancel in the menu is no empty choice: the table is read, every cell
    // gets a blank label, no colour array is written.
    cancel();
    int32_t length = -1;
    read(0, length);
    ASSERT_EQ(status_, 0);
    EXPECT_FALSE(SAVEDMAPS::labelMenu().empty);
    EXPECT_TRUE(SAVEDMAPS::labelMenu().choice.empty());
    EXPECT_EQ(length, 0);
    const std::string array = ARR::gridName(ARR::FAMILY::asci, "");
    ASSERT_NE(MEMNR(array), 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(label(array, 3, 4, 1)));
    EXPECT_EQ(MEMNR(ARR::gridName(ARR::FAMILY::colb, "")), 0);
    EXPECT_EQ(MEMNR(ARR::gridName(ARR::FAMILY::cola, "")), 0);
    // The magnifier's call asks nothing and reads its table the same way.
    int32_t magnifier = -1;
    read(1, magnifier);
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_NE(MEMNR(ARR::gridName(ARR::FAMILY::asci, GRID::gridDescription().magnifier[1].code)), 0);
}

TEST_F(ExampleParameterLabels, TheProjectTextTableLabelsAndColoursItsCells) {
    // The project's table of cell texts beside exampar0.dbf: key (code,
    // column, row, layer, background and label colour) and text.
    const fs::path table = fs::path(data_) / "examasci.dbf";
    tooltables::writeTable(table, {{"KEY", 'C', 13, 0}, {"ASCI", 'C', 10, 0}},
                           {{"   3  4 1 2 6", "well A"}, {"0 10 11 1    ", "spring"}, {"   3  4 2 7  ", "below"}});
    type(1002, "8");  // the width of the table's texts
    ok();
    select(1169, 27);
    ok();
    int32_t length = 0;
    read(0, length);
    ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(SAVEDMAPS::labelMenu().asciRows, 3);
    const std::string array = ARR::gridName(ARR::FAMILY::asci, "");
    EXPECT_EQ(FIXEDTEXT::trimRight(label(array, 3, 4, 1)), "well A");
    EXPECT_EQ(FIXEDTEXT::trimRight(label(array, 10, 11, 1)), "spring");
    EXPECT_TRUE(FIXEDTEXT::isBlank(label(array, 3, 4, 2)));  // layer 2 is not shown
    EXPECT_TRUE(FIXEDTEXT::isBlank(label(array, 5, 5, 1)));
    EXPECT_EQ(length, 6);
    // The colours of cell (3, 4, 1): background 2, label 6.
    const GRID::GridDescription& d = GRID::gridDescription();
    for (const auto& [family, colour] : {std::pair{ARR::FAMILY::colb, 2}, std::pair{ARR::FAMILY::cola, 6}}) {
        const int32_t index = MEMNR(ARR::gridName(family, ""));
        ASSERT_NE(index, 0) << family;
        std::vector<int8_t> stored(static_cast<size_t>(d.m) * d.n * d.l);
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), std::as_writable_bytes(std::span<int8_t>(stored)), index, 1, MEMORYMOD::kInteger,
              status);
        EXPECT_EQ(stored[2 + 3 * static_cast<size_t>(d.m)], colour) << family;
        EXPECT_EQ(stored[9 + 10 * static_cast<size_t>(d.m)], 0) << family;
    }
    // The scratch copy is gone, the table's copy holds the texts.
    EXPECT_EQ(MEMNR(ARR::asciScratch), 0);
    EXPECT_NE(MEMNR(ARR::asciread), 0);
}

}  // namespace
