// Groups of boundary conditions and wells, and group discharges sent into
// river elements: the sorted group names, the group numbers of every
// boundary, the links with their members' checks, and every message.
#include <regex>

#include "tests/support/boundary_fixture.h"
#include "tests/support/cell_place.h"
#include "engine/input/group_river_links.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"

namespace {

using boundarytest::RastRow;

constexpr float kDay = 86400.0f;

// Boundaries: river elements ra1 (1, 2), a fixed head (3), rates in the
// global grid (4) and the magnifier (5), wells with (6) and without a cell
// (7), the reach (8).
std::vector<RastRow> boundaries() {
    return {
        {.name = "ra1", .mg = "0", .art = "f", .steu = "q"},
        {.name = "ra1", .is = "1", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
        {.name = "ra1", .is = "2", .jz = "1", .mg = "1", .art = "f", .d_r = "1", .fl = "1"},
        {.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"},
        {.name = "rat", .is = "2", .jz = "4", .mg = "1", .art = "2"},
        {.name = "mgr", .lupe = "1", .is = "1", .jz = "1", .mg = "1", .art = "2"},
        {.name = "brn", .is = "3", .jz = "3", .mg = "0", .art = "b", .steu = "q"},
        {.name = "br2", .mg = "0", .art = "b", .steu = "q"},
    };
}

// A row of the groups table: name, lupe, is, jz, mg, gruppe1, gruppe2,
// gruppe3, com.
using GroupRow = std::vector<std::string>;

class GroupsTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        addMagnifier(1, 4, 6, 3, 5, 2, 2);
        MODEL_TIME.timeUnit = 4;
        ASSERT_EQ(readRast(boundaries(), false), 0) << output();
        console_.clear();
    }
    int32_t readGrup(const std::vector<GroupRow>& rows) {
        projecttest::writeTable(data("demogrup.dbf"),
                                {{"NAME", 'C', 12},
                                 {"LUPE", 'C', 2},
                                 {"IS", 'N', 4},
                                 {"JZ", 'N', 4},
                                 {"MG", 'N', 3},
                                 {"GRUPPE1", 'C', 12},
                                 {"GRUPPE2", 'C', 12},
                                 {"GRUPPE3", 'C', 12},
                                 {"COM", 'C', 10}},
                                rows);
        int32_t slot = entry("#gruppe", "demogrup.dbf", false, 2);
        int32_t status = 0;
        READGRUP(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
    // Rows: gruppe, flname, lupe, is, jz, mg, zeita, zeite, com.
    int32_t readGruf(const std::vector<std::vector<std::string>>& rows) {
        projecttest::writeTable(data("demogruf.dbf"),
                                {{"GRUPPE", 'C', 12},
                                 {"FLNAME", 'C', 6},
                                 {"LUPE", 'C', 2},
                                 {"IS", 'N', 4},
                                 {"JZ", 'N', 4},
                                 {"MG", 'N', 3},
                                 {"ZEITA", 'N', 8, 2},
                                 {"ZEITE", 'N', 8, 2},
                                 {"COM", 'C', 10}},
                                rows);
        int32_t slot = entry("#gruflu", "demogruf.dbf", false, 3);
        int32_t status = 0;
        READGRUF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
    const std::vector<GroupRow> groups_ = {
        {"lft", "", "1", "4", "1", "B", "a", "", ""},
        {"rat", "", "2", "4", "1", "A", "", "", ""},
        {"mgr", "1", "1", "1", "1", "A", "B", "", ""},
        {"brn", "", "3", "3", "", "grp_long_name", "", "", ""},
        {"xxx", "", "1", "1", "1", "C", "", "", "Muster"},
    };
};

TEST_F(GroupsTest, GroupNamesInByteOrderAndTheNumbersOfEveryBoundary) {
    ASSERT_EQ(readGrup(groups_), 0) << output();
    EXPECT_EQ(names("geogroun"), (std::vector<std::string>{"A       ", "B       ", "a       ", "grp_long"}));
    const std::vector<int32_t> numbers = integers("geogroup");
    ASSERT_EQ(numbers.size(), 3u * 7u);
    const std::vector<int32_t> expected = {0, 0, 0, 0, 0, 0, 2, 3, 0, 1, 0, 0, 1, 2, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(numbers, expected);
}

TEST_F(GroupsTest, TheLaterRowOfABoundaryStands) {
    ASSERT_EQ(readGrup({{"lft", "", "1", "4", "1", "old", "", "", ""},
                        {"lft", "", "1", "4", "1", "new", "", "", ""}}),
              0);
    EXPECT_EQ(names("geogroun"), (std::vector<std::string>{"new     "}));
}

TEST_F(GroupsTest, NoGroupNamesNoArrays) {
    ASSERT_EQ(readGrup({{"lft", "", "1", "4", "1", "C", "", "", "muster"}}), 0);
    EXPECT_EQ(MEMNR("geogroun"), 0);
    EXPECT_EQ(MEMNR("geogroup"), 0);
    // Without groups the links are not read.
    EXPECT_EQ(readGruf({{"A", "ra1", "", "9", "9", "9", "", "", ""}}), 0);
    EXPECT_TRUE(GRUFLU.empty());
}

TEST_F(GroupsTest, GroupMessages) {
    struct Case {
        const char* what;
        GroupRow row;
        bool partial;
        const char* text;  // "" no message
    };
    const Case cases[] = {
        {"no group at all", {"br2", "", "", "", "", "", "", "", ""}, false, "No group defined for br2"},
        {"no group at a boundary that does not exist",
         {"zzz", "", "", "", "", "", "", "", ""},
         false,
         "No group defined for zzz"},
        {"boundary not found",
         {"zzz", "", "1000", "2", "100", "A", "", "", ""},
         false,
         "was not found."},
        {"boundary not found in a partial model", {"zzz", "", "1", "1", "1", "A", "", "", ""}, true, ""},
        {"unknown magnifier code",
         {"lft", "?", "1", "4", "1", "A", "", "", ""},
         false,
         "Well or permanent boundary condition data are incorrect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase(c.partial);
        expectWarning(readGrup({c.row}), c.text);
        // The boundary that is not found is named with the cell of its row
        // in words: column 1,000, row 2, layer 100.
        if (std::string(c.what) == "boundary not found")
            expectPlace(output(), R"(The boundary condition zzz\s+in)", {1000, 2, 100}, false);
        // A row without a group names the row's cell, none given here.
        if (std::string(c.what).starts_with("no group"))
            expectPlace(output(), R"(No group defined for \w+\s+in)", {0, 0, 0}, false);
        MODEL_SECTION.subModel = false;
    }
}

TEST_F(GroupsTest, MoreThanAThousandGroupNamesEndTheInput) {
    TearDown();
    InputFixture::SetUp();
    MODEL_SPOOL.dataFolder = (project_ / "data").string();
    MODEL_SPOOL.codeForm = 1;
    setGrid(40, 30, 1);
    std::vector<RastRow> rast;
    std::vector<GroupRow> rows;
    for (int i = 0; i < 334; ++i) {
        const std::string is = std::to_string(i % 40 + 1), jz = std::to_string(i / 40 + 1);
        rast.push_back({.name = "c", .is = is, .jz = jz, .mg = "1", .art = "1"});
        rows.push_back({"c", "", is, jz, "1", "g" + std::to_string(3 * i), "g" + std::to_string(3 * i + 1),
                        "g" + std::to_string(3 * i + 2), ""});
    }
    ASSERT_EQ(readRast(rast, false), 0);
    EXPECT_GT(readGrup(rows), 0);
    EXPECT_NE(output().find("Too many groups were found."), std::string::npos);
    EXPECT_EQ(traceback(), "READGRUP|");
    EXPECT_EQ(MEMNR("geogroun"), 0);
}

TEST_F(GroupsTest, GroupsSentIntoRiverElements) {
    ASSERT_EQ(readGrup(groups_), 0);
    ASSERT_EQ(readGruf({{"A", "ra1", "", "1", "1", "1", "1", "2", ""},
                        {"a", "ra1", "", "2", "1", "1", "", "", ""},
                        {"A", "ra1", "", "2", "1", "1", "", "", "muster"}}),
              0)
        << output();
    ASSERT_EQ(GRUFLU.size(), 2u);
    EXPECT_EQ(GRUFLU[0].grname, "A       ");
    EXPECT_EQ(GRUFLU[0].grnr, 1);
    EXPECT_EQ(GRUFLU[0].rbname, "ra1   1  1 1");
    EXPECT_EQ(GRUFLU[0].rbnr, 1);
    EXPECT_FLOAT_EQ(GRUFLU[0].tbeg, kDay);
    EXPECT_FLOAT_EQ(GRUFLU[0].tend, 2 * kDay);
    EXPECT_EQ(GRUFLU[1].grnr, 3);
    EXPECT_EQ(GRUFLU[1].rbnr, 2);
    EXPECT_FLOAT_EQ(GRUFLU[1].tend, 0.0f);
}

TEST_F(GroupsTest, LinkMessages) {
    ASSERT_EQ(readGrup(groups_), 0);
    // The fixed head of group B and the rate of the magnifier (in A and B)
    // are of a kind that no river may take.
    std::vector<int32_t> kind = {7};
    int32_t status = 0;
    MEMWI2(MEMNR("georbg"), kind, 1, 1, 3, 3, status);
    MEMWI2(MEMNR("georbg"), kind, 1, 1, 5, 5, status);
    EXPECT_EQ(readGruf({{"B", "ra1", "", "1", "1", "1", "", "", ""},
                        {"nope", "ra1", "", "1", "1", "1", "", "", ""},
                        {"A", "ra1", "", "5", "1", "1", "", "", ""},
                        {"A", "ra1", "?", "1", "1", "1", "", "", ""},
                        {"grp_long_name", "ra1", "", "1", "1", "1", "", "", ""}}),
              -1);
    // Each is named by its row and its cell in words: column 1, row 4,
    // layer 1 of the global grid; column 1, row 1, layer 1 of magnifier 1.
    expectPlace(output(), R"(boundary condition lft\s+in)", {1, 4, 1}, false);
    expectPlace(output(), R"(boundary condition mgr\s+in)", {1, 1, 1, 1}, false);
    EXPECT_TRUE(std::regex_search(output(), std::regex(R"(lft\s+in column[\s\S]*?global grid\) in group\s+B\s+forbidden)")))
        << output();
    EXPECT_EQ(occurrences("Group nope does not exist. The entry is skipped."), 1u);
    EXPECT_EQ(occurrences("Group grp_long_nam does not exist."), 1u);
    // The river element the row names is none: ra1 in column 5, row 1,
    // layer 1.
    expectPlace(output(), R"(The boundary condition ra1\s+in)", {5, 1, 1}, false);
    EXPECT_TRUE(std::regex_search(output(), std::regex(R"(ra1\s+in column[\s\S]*?global grid\) is\s+not a river section\.)")))
        << output();
    EXPECT_NE(output().find("Well or permanent boundary condition data are incorrect."), std::string::npos);
    // The row whose members were warned about stays.
    ASSERT_EQ(GRUFLU.size(), 1u);
    EXPECT_EQ(GRUFLU[0].grnr, 2);
}

TEST_F(GroupsTest, LinksNeedRivers) {
    TearDown();
    InputFixture::SetUp();
    MODEL_SPOOL.dataFolder = (project_ / "data").string();
    MODEL_SPOOL.codeForm = 1;
    setGrid(10, 8, 2);
    ASSERT_EQ(readRast({{.name = "lft", .is = "1", .jz = "4", .mg = "1", .art = "1"}}, false), 0);
    ASSERT_EQ(readGrup({{"lft", "", "1", "4", "1", "A", "", "", ""}}), 0);
    EXPECT_EQ(readGruf({{"A", "xyz", "", "1", "1", "1", "", "", ""}}), 0);
    EXPECT_TRUE(GRUFLU.empty());
    EXPECT_EQ(inputWarningCount(), 0);
}

}  // namespace
