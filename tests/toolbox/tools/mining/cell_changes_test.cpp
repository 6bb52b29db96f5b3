// The cell change list of the mining progress: its order (date, name, then
// magnifier, column, row and layer, equal keys in the order they came) and
// its limit of 150,000 entries, which is refused with a message naming it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "toolbox/tools/mining/tgbforts.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

// The level defaults to 0 and stands for no sort key, so a test can use it to tell apart two
// entries that agree in date, name and cell. The name is fitted to 12 characters, so it has to be
// trimmed again before it is compared with a plain string.
MINING::CellChange entry(const char* date, const char* name, int magnifier, int column, int row, int layer,
                         float level = 0.0f) {
    MINING::CellChange c;
    c.date = date;
    c.name = FIXEDTEXT::fit(name, 12);
    c.magnifier = magnifier;
    c.column = column;
    c.row = row;
    c.layer = layer;
    c.level = level;
    return c;
}

// The change list belongs to the module's run and not to the fixture, so each test resets the
// module and starts a run before it appends.
class CellChanges : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        MINING::reset();
        MINING::startRun();
    }
};

TEST_F(CellChanges, TheListIsSortedByDateNameAndCell) {
    int32_t status = 0;
    // The dates would sort wrongly as written: "31.12.2009" comes last as text but first as a
    // date, although its name and cell numbers are the largest here. The levels 5 and 6 share
    // every key and show that equal entries keep their order.
    for (const auto& e : {entry("01.05.2010", "a", 0, 1, 1, 1), entry("01.03.2010", "b", 0, 1, 1, 1),
                          entry("01.03.2010", "a", 1, 1, 1, 1), entry("01.03.2010", "a", 0, 2, 1, 1),
                          entry("01.03.2010", "a", 0, 1, 2, 1), entry("01.03.2010", "a", 0, 1, 1, 2),
                          entry("01.03.2010", "a", 0, 1, 1, 1, 5.0f), entry("01.03.2010", "a", 0, 1, 1, 1, 6.0f),
                          entry("31.12.2009", "z", 9, 9, 9, 9)})
        ASSERT_TRUE(MINING::appendChange(e, status));
    MINING::TGBFSORT();
    std::vector<std::tuple<std::string, std::string, int, int, int, int, float>> got;
    for (const auto& c : MINING::miningRun().changes)
        got.emplace_back(c.dbaseDate(), FIXEDTEXT::trimRight(c.name), c.magnifier, c.column, c.row, c.layer, c.level);
    const decltype(got) expected = {
        {"20091231", "z", 9, 9, 9, 9, 0.0f}, {"20100301", "a", 0, 1, 1, 1, 5.0f}, {"20100301", "a", 0, 1, 1, 1, 6.0f},
        {"20100301", "a", 0, 1, 1, 2, 0.0f}, {"20100301", "a", 0, 1, 2, 1, 0.0f}, {"20100301", "a", 0, 2, 1, 1, 0.0f},
        {"20100301", "a", 1, 1, 1, 1, 0.0f}, {"20100301", "b", 0, 1, 1, 1, 0.0f}, {"20100501", "a", 0, 1, 1, 1, 0.0f}};
    EXPECT_EQ(got, expected);
}

TEST_F(CellChanges, AFullListIsRefusedWithItsLimit) {
    int32_t status = 0;
    // A full list in the reverse order of its keys sorts in one go.
    for (int32_t k = 0; k < MINING::kMaxChanges; ++k)
        ASSERT_TRUE(MINING::appendChange(entry("01.01.2010", "pit", 0, 1 + (MINING::kMaxChanges - k) % 500,
                                               1 + (MINING::kMaxChanges - k) / 500, 1),
                                         status));
    // The list is full here, so this entry must leave the size as it was and set a positive
    // status.
    EXPECT_FALSE(MINING::appendChange(entry("01.01.2011", "pit", 0, 1, 1, 1), status));
    EXPECT_GT(status, 0);
    EXPECT_EQ(MINING::miningRun().changes.size(), static_cast<size_t>(MINING::kMaxChanges));
    const std::string shown = ::testing::PrintToString(boxTexts());
    EXPECT_NE(shown.find("150000"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Forbidden path"), std::string::npos) << shown;
    MINING::TGBFSORT();
    const auto& list = MINING::miningRun().changes;
    // Strictly less can be asked because no cell repeats: the first entry (k = 0) gives column 1,
    // row 301, the next column 500, row 300, and the last column 2, row 1. Date, name, magnifier
    // and layer are the same throughout, so column and then row decide.
    for (size_t k = 1; k < list.size(); ++k)
        ASSERT_TRUE(std::make_tuple(list[k - 1].column, list[k - 1].row) < std::make_tuple(list[k].column, list[k].row))
            << k;
}

}  // namespace
