// Editing display values of a parameter table: the texts of a value in w
// and wexp; edits collected while the user edits and written once when the
// editing ends, the table then differing from the original in exactly the
// edited fields (every record read back by shapelib) and untouched before;
// a failed write leaving the table byte for byte and no work file; a record
// that is not its cell key's refused with nothing kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/safefile.h"
#include "tests/support/failed_write.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using PARAMETERS::ISOPARASW;

TEST(ParameterValueTexts, ValuesIntoWAndWexp) {
    struct Case {
        float value;
        const char *w, *wexp;
    };
    const Case cases[] = {{-1.0e38f, "       ", "   "}, {12.5f, " 12.500", "   "},  {0.05f, " 5.0000", "-02"},
                          {-250.5f, "-2.5050", "+02"},   {999.0f, "999.000", "   "}, {0.1f, "  0.100", "   "},
                          {1234.5f, " 1.2345", "+03"},   {-0.5f, "-5.0000", "-01"}};
    for (const Case& c : cases) {
        std::string w, wexp;
        ASSERT_TRUE(PARAMETERS::valueTexts(c.value, w, wexp)) << c.value;
        EXPECT_EQ(w, c.w) << c.value;
        EXPECT_EQ(wexp, c.wexp) << c.value;
    }
    // Every finite single has a two-digit exponent; an infinite value (a
    // number typed beyond the singles) fits nowhere.
    std::string w, wexp;
    ASSERT_TRUE(PARAMETERS::valueTexts(3.0e38f, w, wexp));
    EXPECT_EQ(w + wexp, " 3.0000+38");
    EXPECT_FALSE(PARAMETERS::valueTexts(std::numeric_limits<float>::infinity(), w, wexp));
}

class ParameterEditing : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        table_ = folder_ / "database" / "projpar0.dbf";
        // 4 columns (3 cells and the closing line), 3 rows, 2 layers.
        tooltables::writeTable(table_, tooltables::kDisplayParameterFields,
                               tooltables::displayParameterRows("2.50"));
        PARAMETERS::elementDisplay().codeWidth = 1;
    }
    int32_t edit(int32_t is, int32_t jz, int32_t mg, int32_t cola, int32_t colb, float value, const std::string& text) {
        int32_t status = -1;
        ISOPARASW(0, is, jz, mg, cola, colb, value, text, status);
        return status;
    }
    int32_t end() {
        int32_t status = -1;
        ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
        return status;
    }
    fs::path table_;
};

TEST_F(ParameterEditing, ThreeEditsWrittenOnceInExactlyTheirFields) {
    const auto before = tooltables::readWithShapelib(table_);
    const std::string bytes = fileContent(table_);
    ASSERT_EQ(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0) << ::testing::PrintToString(tracebackNames());
    ASSERT_EQ(edit(3, 2, 2, 6, 0, 0.05f, ""), 0);
    ASSERT_EQ(edit(1, 3, 1, 0, 0, -1.0e38f, "well"), 0);
    // Nothing is written while the user edits.
    EXPECT_EQ(fileContent(table_), bytes);
    EXPECT_EQ(PARAMETERS::parameterEditing().edits.size(), 3u);
    ASSERT_EQ(end(), 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(boxShown(table_.string() + "... saved"));
    EXPECT_EQ(PARAMETERS::parameterEditing().magnifier, -1);
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), before.size());
    // The records of the cells (is, jz, mg) and their changed fields.
    auto recordOf = [](int is, int jz, int mg) { return static_cast<size_t>(((jz - 1) * 4 + (is - 1)) * 2 + mg - 1); };
    std::map<size_t, tooltables::Row> changed = {
        {recordOf(2, 1, 1), {{"w", "12.500"}, {"colb", "3"}, {"asci", "spring"}}},
        {recordOf(3, 2, 2), {{"w", "5.0000"}, {"wexp", "-02"}, {"cola", "6"}}},
        {recordOf(1, 3, 1), {{"asci", "well"}}}};
    for (size_t r = 0; r < after.size(); ++r) {
        tooltables::Row expected = before[r];
        if (changed.count(r))
            for (const auto& [field, value] : changed[r]) expected[field] = value;
        EXPECT_EQ(after[r], expected) << "record " << r + 1;
    }
    // A second end with no table being edited shows nothing more.
    const size_t boxes = boxTexts().size();
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(boxTexts().size(), boxes);
}

// Edits that give cells what they hold already change no byte: the table
// is left as it was (TLVTOOLS 806 in place of "... saved"), nothing put in
// place: cell (2, 1, 1) given w 12.5, colb 3 and "spring", then the same
// edit again.
TEST_F(ParameterEditing, EditsThatChangeNoRecordLeaveTheTableAsItWas) {
    ASSERT_EQ(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0);
    ASSERT_EQ(end(), 0);
    ASSERT_TRUE(boxShown(table_.string() + "... saved")) << ::testing::PrintToString(boxTexts());
    const std::string bytes = fileContent(table_);
    const int64_t mark = SAFEFILE::placedCount();
    screen().boxes.clear();
    ASSERT_EQ(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0);
    ASSERT_EQ(end(), 0);
    EXPECT_TRUE(boxSaid("No record of the table changed; it is left as it was, not written: database/projpar0.dbf"))
        << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), bytes);
    EXPECT_TRUE(SAFEFILE::placedSince(mark).empty());
}

TEST_F(ParameterEditing, AFailedWriteLeavesTheTableAndNoWorkFile) {
    ASSERT_EQ(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0);
    ASSERT_EQ(edit(3, 3, 2, 1, 1, 7.0f, "x"), 0);
    const auto size = static_cast<rlim_t>(fs::file_size(table_));
    expectFailedWriteKeepsFile("the edits of the table", table_, size / 2, [&] { return end(); });
    EXPECT_FALSE(boxShown("saved"));
    EXPECT_EQ(PARAMETERS::parameterEditing().magnifier, -1);
}

TEST_F(ParameterEditing, ARecordThatIsNotItsKeysIsRefused) {
    // The records of cells (1, 1, 2) and (2, 1, 1) change places.
    auto rows = tooltables::displayParameterRows("2.50");
    std::swap(rows[1], rows[2]);
    tooltables::writeTable(table_, tooltables::kDisplayParameterFields, rows);
    const std::string bytes = fileContent(table_);
    EXPECT_GT(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0);
    EXPECT_TRUE(boxShown("is incorrectly sorted"));
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"isoparas"}));
    EXPECT_TRUE(PARAMETERS::parameterEditing().edits.empty());
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(fileContent(table_), bytes);
    // A record that is its key's in the same table is taken.
    EXPECT_EQ(edit(3, 2, 1, 0, 2, 1.0f, "ok"), 0);
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(tooltables::readWithShapelib(table_)[((2 - 1) * 4 + (3 - 1)) * 2].at("asci"), "ok");
}

TEST_F(ParameterEditing, AValueThatDoesNotFitIsRefused) {
    const std::string bytes = fileContent(table_);
    EXPECT_GT(edit(2, 1, 1, 0, 0, std::numeric_limits<float>::infinity(), "huge"), 0);
    EXPECT_TRUE(boxShown("I/O-error during write"));
    EXPECT_TRUE(PARAMETERS::parameterEditing().edits.empty());
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(fileContent(table_), bytes);
}

TEST_F(ParameterEditing, ATableWithoutDisplayFieldsIsNotReportedSaved) {
    const std::vector<dbtest::Field> plain = {{"LUPE", 'C', 1}, {"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2},
                                              {"KF1", 'N', 6, 2}};
    tooltables::writeTable(table_, plain, tooltables::gridRows(4, 3, 2, {"2.50"}));
    const std::string bytes = fileContent(table_);
    EXPECT_EQ(edit(2, 1, 1, 0, 3, 12.5f, "spring"), 0);
    EXPECT_EQ(edit(3, 1, 1, 0, 3, 12.5f, "spring"), 0);
    EXPECT_TRUE(boxShown("no field w, wexp, colb, cola or asci to hold the values"));
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(end(), 0);
    EXPECT_FALSE(boxShown("saved"));
    EXPECT_EQ(fileContent(table_), bytes);
}

}  // namespace
