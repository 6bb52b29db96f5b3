// What Orvantie's point actions store, on hand-made tables: deletions into
// del (or art without it) of exactly the records of the flagged points,
// matched by punkt where the table has it (also when the table's records
// were put in another order since it was read) and by position where it
// has not; marks into rand; the contour files without coinciding
// repeats, closed, the pit contours left out; the layers of the point map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/tools/measured/orvantie_points.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// The order matters: row() fills its values by position, and the deletion test removes DEL and its
// values by index 8. A field inserted before DEL has to move both.
const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 2}, {"Y", 'N', 11, 2},
                                             {"Z", 'N', 8, 2},  {"PNAME", 'C', 16}, {"SYM", 'N', 2},
                                             {"COL", 'N', 2},   {"ART", 'C', 1},    {"DEL", 'C', 1},
                                             {"RAND", 'N', 4}};

// Each point gets the value 1 and a name made from its number; SYM, COL, ART and DEL stay blank,
// so whatever a test later finds in them was stored by the action. The shift makes x 0 come out as
// 1000, which the expected contour coordinates include.
std::vector<std::string> row(int punkt, int x, int y, const std::string& rand = "") {
    // Away from (0, 0), where a record names a remaining pit.
    return {std::to_string(punkt), std::to_string(x + 1000), std::to_string(y + 1000), "1", "p" + std::to_string(punkt), "", "", "",
            "", rand};
}

// Each test loads a table into run_, changes run_ or the flags in memory, calls one action and
// then checks the files on disk or the layer names returned.
class StoredActions : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
        table_ = folder_ / "database" / "pts.dbf";
        fs::create_directories(projectFolder("geoout") / "result");
        fs::create_directories(projectFolder("geoout") / "isoline");
    }
    // The fatal assertion at the end only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void load(const std::vector<dbtest::Field>& fields, const std::vector<std::vector<std::string>>& rows) {
        tooltables::writeTable(table_, fields, rows);
        // Starts from an empty run, since the deletion test loads once per case into the same
        // member.
        run_ = MeasuredRun{};
        run_.path = table_.string();
        run_.dataSet = "pts";
        run_.capacity = 1000;
        int32_t status = -1;
        loadMeasuredPoints(run_, status);
        std::string said;
        for (const auto& t : boxTexts()) said += t + " | ";
        ASSERT_EQ(status, 0) << said;
    }
    // Gives one character per record in file order, with a dot for a blank, so a position in the
    // string is a record's position. This holds only while the values are single characters.
    std::string column(const char* field) const {
        std::string m;
        for (const auto& r : tooltables::readWithShapelib(table_)) {
            const std::string v = tooltables::trimmed(r.at(field));
            m += v.empty() ? "." : v;
        }
        return m;
    }
    fs::path table_;
    MeasuredRun run_;
};

TEST_F(StoredActions, DeletionsReachExactlyTheirRecords) {
    const std::vector<std::vector<std::string>> rows{row(11, 0, 0), row(12, 10, 0), row(13, 10, 10), row(14, 0, 10)};
    struct Case {
        const char* what;
        bool reorder, withDel;
        const char* field;
        const char* marks;
    };
    // The flagged point is the third one read. In the order 11, 12, 13, 14 its mark is third;
    // after the reversal to 14, 13, 12, 11 it is second. Matching by position would then mark
    // punkt 12 and give "..y." again.
    const Case cases[] = {
        {"by punkt", false, true, "del", "..y."},
        {"by punkt after the records were put in another order", true, true, "del", ".y.."},
        {"into art without del", false, false, "art", "..d."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<dbtest::Field> fields = kPoints;
        std::vector<std::vector<std::string>> r = rows;
        if (!c.withDel) {
            // Field and values go together, or the later columns would shift against their fields.
            fields.erase(fields.begin() + 8);
            for (auto& v : r) v.erase(v.begin() + 8);
        }
        ASSERT_NO_FATAL_FAILURE(load(fields, r));
        const fs::path tri = projectFolder("geoout") / "result" / "pts.tri";
        std::ofstream(tri) << "0\n";
        std::vector<uint8_t> deleted(static_cast<size_t>(run_.np), 0);
        deleted[2] = 1;  // the point of punkt 13
        if (c.reorder) {
            // Another program sorted the table the other way round.
            std::vector<std::vector<std::string>> back(r.rbegin(), r.rend());
            // Written after the load, so run_ still holds the record numbers of the old order.
            tooltables::writeTable(table_, fields, back);
        }
        int32_t status = -1;
        ASSERT_TRUE(storeDeletions(run_, deleted, false, status));
        EXPECT_EQ(column(c.field), std::string(c.marks));
        EXPECT_FALSE(fs::exists(tri));
    }
}

TEST_F(StoredActions, MarksReplaceRand) {
    ASSERT_NO_FATAL_FAILURE(load(kPoints, {row(1, 0, 0, "1"), row(2, 10, 0, "2"), row(3, 10, 10, "3")}));
    // One mark per point in loaded order. The 0 clears the old rand 1 to a blank, and the others
    // overwrite 2 and 3 with 2 and 1.
    std::vector<int16_t> marks{0, 2, 1};
    int32_t status = -1;
    ASSERT_TRUE(storeMarks(run_, marks, status));
    EXPECT_EQ(column("rand"), ".21");
}

TEST_F(StoredActions, ContourFilesWithoutRepeatsAndWithoutPits) {
    ASSERT_NO_FATAL_FAILURE(load(kPoints, {row(1, 0, 0), row(2, 100, 0), row(3, 100, 100), row(4, 0, 100), row(5, 100, 100), row(6, 20, 20),
                   row(7, 80, 20), row(8, 50, 80), row(9, 40, 40), row(10, 60, 40), row(11, 50, 60)}));
    // The outer square (its third and fifth points coincide), an inner
    // triangle, then a pit contour from position 15 on.
    run_.contour.assign(100, 0);
    // Each contour is its count followed by point numbers from 1: the outer one positive, the
    // inner ones negative, with 0 ending the list. Points 3 and 5 both lie at (1100, 1100), so
    // only one of them is expected in pts.con.
    const std::vector<int32_t> list{5, 1, 2, 3, 5, 4, -3, 6, 7, 8, -3, 9, 10, 11, 0};
    std::copy(list.begin(), list.end(), run_.contour.begin());
    // Index 10 of the list holds the pit contour's count. With this value the triangle 6, 7, 8
    // still reaches pts.cin, while 9, 10, 11 do not.
    run_.pitPosition = 11;
    int32_t status = -1;
    ASSERT_TRUE(storeContours(run_, status));
    const LineFile con = readLineFile((projectFolder("geoout") / "isoline" / "pts.con").string());
    ASSERT_EQ(con.elements.size(), 1u);
    // Five list entries become four corners without the repeat, then the first corner again to
    // close the ring.
    EXPECT_EQ(con.elements[0].x, (std::vector<double>{1000, 1100, 1100, 1000, 1000}));
    EXPECT_EQ(con.elements[0].y, (std::vector<double>{1000, 1000, 1100, 1100, 1000}));
    const LineFile cin = readLineFile((projectFolder("geoout") / "isoline" / "pts.cin").string());
    ASSERT_EQ(cin.elements.size(), 1u);
    EXPECT_EQ(cin.elements[0].x, (std::vector<double>{1020, 1080, 1050, 1020}));
    // No perturbation: no file.
    ASSERT_TRUE(storePerturbations(run_, status));
    EXPECT_FALSE(fs::exists(projectFolder("geoout") / "isoline" / "pts.sto"));
}

TEST_F(StoredActions, PointLayers) {
    ASSERT_NO_FATAL_FAILURE(load(kPoints, {row(1, 0, 0), row(2, 10, 0), row(3, 10, 10), row(4, 0, 10), row(5, 5, 5), row(6, 6, 6)}));
    // The arrays are changed after loading because pointLayer is given the run, with indices from
    // 0. Point 0 stays as loaded and shows the default layer.
    run_.name[1] = FIXEDTEXT::fit(">flow", 16);
    // This point also has a name starting with ">", so the expected "well_invisible" shows that
    // symbol 50 comes before the flow mark.
    run_.symbol[2] = 50;
    run_.name[2] = FIXEDTEXT::fit(">also flow", 16);
    run_.kind[3] = 'n';
    run_.kind[4] = 'r';
    run_.kind[5] = 'a';
    INSTALL.language = 1;
    const std::vector<std::string> expected{"observation wells", "well_flow",      "well_invisible",
                                            "point_inside",      "point_boundary", "point_outside"};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(pointLayer(run_, k), expected[static_cast<size_t>(k)]) << k;
    INSTALL.language = 0;
    EXPECT_EQ(pointLayer(run_, 0), "messstellen");
    EXPECT_EQ(pointLayer(run_, 1), "mess_fliess");
    // Back to the language set above, so that the 0 does not outlast this test.
    INSTALL.language = 1;
}

}  // namespace
