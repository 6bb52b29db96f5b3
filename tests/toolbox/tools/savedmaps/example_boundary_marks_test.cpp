// The boundary nodes of the example's model as a parameter map marks them:
// every node of the engine's boundary table examrast.dbf (read by
// shapelib) with a column above 0 is a row of ascirand with its cell key and
// its short name and kind letter, when all kinds are chosen.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "foundation/register/arrays.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

class ExampleBoundaryMarks : public ExampleToolFixture {};

TEST_F(ExampleBoundaryMarks, EveryBoundaryNodeCarriesItsKindLetter) {
    // The project's grid, as Geopara loads it.
    std::string data, shared, file;
    int32_t status = 0;
    ASSERT_TRUE(TLV::tableFolders(data, shared, status));
    GRID::resetGridDescription();
    GRID::GEOPLUP(data, shared, INSTALL.projectCode, false, file, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(GRID::gridDescription().layoutKind, 1);
    const fs::path table = fs::path(data) / "examrast.dbf";
    ASSERT_TRUE(fs::exists(table));

    select(1169, 17);  // All boundary conditions
    ok();
    cancel();  // no marking colour
    int32_t count = 0, colour = -1;
    SAVEDMAPS::ASCRDR(GRID::tablePrefix(INSTALL.projectCode), count, 9, colour, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(colour, 0);

    // The nodes of the table, read by shapelib: key text and label.
    std::multiset<std::pair<std::string, std::string>> expected;
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(h, nullptr);
    const int fn = DBFGetFieldIndex(h, "NAME"), fl = DBFGetFieldIndex(h, "LUPE"), fi = DBFGetFieldIndex(h, "IS"),
              fj = DBFGetFieldIndex(h, "JZ"), fm = DBFGetFieldIndex(h, "MG"), fa = DBFGetFieldIndex(h, "ART");
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        const int is = DBFReadIntegerAttribute(h, r, fi);
        if (is <= 0) continue;
        std::string lupe = DBFReadStringAttribute(h, r, fl);
        const std::string code = lupe.empty() || lupe[0] == ' ' ? "0" : lupe.substr(0, 1);
        char key[32];
        std::snprintf(key, sizeof key, "%s%3d%3d%2d", code.c_str(), is, DBFReadIntegerAttribute(h, r, fj),
                      DBFReadIntegerAttribute(h, r, fm));
        std::string name = DBFReadStringAttribute(h, r, fn);
        name.erase(0, name.find_first_not_of(' '));
        name = FIXEDTEXT::trimRight(name);
        const std::string art = DBFReadStringAttribute(h, r, fa);
        expected.insert({key, name.substr(name.size() > 3 ? name.size() - 3 : 0) + art});
    }
    DBFClose(h);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    std::multiset<std::pair<std::string, std::string>> rows;
    const int32_t index = MEMNR(ARR::ascirand);
    ASSERT_NE(index, 0);
    for (int32_t k = 1; k <= count; ++k) {
        std::string key(12, ' '), label(12, ' ');
        MEMRC2(index, key, 1, 1, k, k, status);
        MEMRC2(index, label, 2, 2, k, k, status);
        ASSERT_EQ(status, 0);
        rows.insert({FIXEDTEXT::trimRight(key), FIXEDTEXT::trimRight(label)});
    }
    EXPECT_EQ(rows, expected);
}

}  // namespace
