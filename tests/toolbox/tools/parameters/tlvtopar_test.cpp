// Tools Tlvtopar and Tlvtopal on a small project: drawn areas and lines
// into the display fields of a parameter table of 4 x 3 elements of 100 m
// and two aquifers. Every record of the table is read back by shapelib and
// compared with what the case predicts (hand-computed: a block of 3 x 3
// cells, the centre and the 64-point rule, the lengths of lines across and
// along cells); the refusals and failed writes leave the table byte for
// byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "foundation/dbase/dbopen.h"
#include "tests/support/failed_write.h"
#include "tests/support/line_elements.h"
#include "tests/support/progress_watch.h"
#include "toolbox/tools/parameters/parupdat.h"
#include "toolbox/tools/parameters/tlvtopar.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "toolbox/util/tlv_geometry.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kTable = {{"LUPE", 'C', 1}, {"IS", 'N', 3},    {"JZ", 'N', 3},   {"MG", 'N', 2},
                                           {"X", 'N', 10, 2}, {"Y", 'N', 10, 2}, {"W", 'C', 7},    {"WEXP", 'C', 3},
                                           {"COLA", 'C', 2},  {"COLB", 'C', 2},  {"ASCI", 'C', 32}};

// 5 x 4 nodes (4 x 3 elements of 100 m), 2 aquifers; every record "old".
std::vector<std::vector<std::string>> gridRows() {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 4; ++jz)
        for (int is = 1; is <= 5; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                rows.push_back({"0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(100 * (is - 1)), std::to_string(100 * (jz - 1)), "9.000", "", "5", "6",
                                "old"});
    return rows;
}

El rectangle(double x0, double y0, double x1, double y1, int32_t colour, float value, const std::string& text) {
    El e;
    e.kind = 1;
    e.x = {x0, x1, x1, x0};
    e.y = {y0, y0, y1, y1};
    e.colour = colour;
    e.value = value;
    e.text = text;
    return e;
}

El line(std::vector<double> x, std::vector<double> y, int32_t colour, const std::string& text) {
    El e;
    e.kind = 0;
    e.x = std::move(x);
    e.y = std::move(y);
    e.colour = colour;
    e.text = text;
    return e;
}

// What a record of a cell should hold afterwards.
struct Expected {
    std::string w, wexp, cola, colb, asci;
};
const Expected kOld{"9.000", "", "5", "6", "old"};
const Expected kBlank{"", "", "", "", ""};

class AreaAndLineTools : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(64);
        table_ = folder_ / "database" / "projpar0.dbf";
        graphic_ = folder_ / "isoline" / "zones.bln";
        tooltables::writeTable(table_, kTable, gridRows());
        TLVTOPAR_CENTRE = CentreRule{};
        PARUPDAT_LAYERS = LayerRange{};
        PARUPDAL_LAYERS = LayerRange{};
        columns_.assign(kGridLines, 0.0);
        rows_.assign(kGridLines, 0.0);
        x_.assign(100000, 0.0);
        y_.assign(100000, 0.0);
        store_.assign(100000, ElementRecord{});
    }
    // The table, the answer to the centre-only question (none for the
    // lines), then aquifer 2 alone.
    void chooseTableAndLayer2(const char* centreOnly = nullptr) {
        select(1169, 1);
        ok();
        if (centreOnly != nullptr) pressLabelled(centreOnly);
        select(1106, 2);
        ok();
    }
    int32_t lines() {
        chooseTableAndLayer2();
        int32_t status = -1;
        TLVTOPAL(graphic_.string(), columns_, rows_, x_, y_, store_, status);
        return status;
    }
    // Every record against the cells given for aquifer 2 (is, jz); the
    // other cells of aquifer 2 blank, aquifer 1 and the closing node
    // column and row as they were.
    void expectTable(const std::map<std::pair<int, int>, Expected>& cells) {
        const auto rows = tooltables::readWithShapelib(table_);
        ASSERT_EQ(rows.size(), 40u);
        for (const auto& r : rows) {
            const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
            Expected e = kOld;
            if (mg == 2 && is <= 4 && jz <= 3) {
                const auto it = cells.find({is, jz});
                e = it == cells.end() ? kBlank : it->second;
            }
            const std::string where = std::to_string(is) + "," + std::to_string(jz) + "," + std::to_string(mg);
            EXPECT_EQ(r.at("w"), e.w) << where;
            EXPECT_EQ(r.at("wexp"), e.wexp) << where;
            EXPECT_EQ(r.at("cola"), e.cola) << where;
            EXPECT_EQ(r.at("colb"), e.colb) << where;
            EXPECT_EQ(r.at("asci"), e.asci) << where;
            EXPECT_EQ(r.at("x"), std::to_string(100 * (is - 1))) << where;
        }
    }
    fs::path table_, graphic_;
    std::vector<double> columns_, rows_, x_, y_;
    std::vector<ElementRecord> store_;
};

TEST_F(AreaAndLineTools, AnAreaOverABlockOfThreeByThreeCellsGivesExactlyThoseNine) {
    writeLineElements(graphic_.string(), {rectangle(0, 0, 300, 300, 7, 2.5f, "zone A")});
    chooseTableAndLayer2("No");  // the 64-point rule
    int32_t status = -1;
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    std::map<std::pair<int, int>, Expected> cells;
    for (int is = 1; is <= 3; ++is)
        for (int jz = 1; jz <= 3; ++jz) cells[{is, jz}] = {"2.500", "", "5", "7", "zone A"};
    expectTable(cells);
    EXPECT_TRUE(boxShown("9 records have been changed; 3 records not covered were blanked"));
}

// The records blanked are counted in the singular for one, in both
// languages: areas over 11 of the 12 cells of aquifer 2 (a strip of 4 x 2
// and 3 cells of the last row) blank 1, over 10 (4 x 2 and 2) blank 2.
TEST_F(AreaAndLineTools, OneRecordBlankedIsSaidAsOne) {
    struct Case {
        int32_t language;
        double lastRowEnd;  // the x where the area over the last row ends
        const char* said;
    };
    const Case cases[] = {
        {1, 300, "11 records have been changed; 1 record not covered was blanked"},
        {1, 200, "10 records have been changed; 2 records not covered were blanked"},
        {2, 300, "In 11 Zeilen wurden Werte eingetragen; 1 nicht bedeckte Zeile wurde geleert"},
        {2, 200, "In 10 Zeilen wurden Werte eingetragen; 2 nicht bedeckte Zeilen wurden geleert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        INSTALL.language = c.language;
        tooltables::writeTable(table_, kTable, gridRows());
        writeLineElements(graphic_.string(), {rectangle(0, 0, 400, 200, 7, 2.5f, "zone A"),
                                              rectangle(0, 200, c.lastRowEnd, 300, 7, 2.5f, "zone A")});
        screen().boxes.clear();
        TLVTOPAR_CENTRE = CentreRule{};
        PARUPDAT_LAYERS = LayerRange{};
        chooseTableAndLayer2(c.language == 1 ? "No" : "Nein");
        int32_t status = -1;
        TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// The box counts the records whose bytes changed. The block of 3 x 3 cells
// first: 9 changed, the other 3 of aquifer 2 blanked; the same area again
// changes no byte: the table is left as it was (TLVTOOLS 806, no count, the
// table byte for byte and nothing beside it); an area over all 12 cells
// then changes only the 3 blanked ones: "3 records have been changed",
// where 12 were covered.
TEST_F(AreaAndLineTools, TheBoxCountsTheRecordsWhoseBytesChanged) {
    auto areaRun = [&](double x1) {
        writeLineElements(graphic_.string(), {rectangle(0, 0, x1, 300, 7, 2.5f, "zone A")});
        screen().boxes.clear();
        // Each run as the first: the centre rule and the layers asked.
        TLVTOPAR_CENTRE = CentreRule{};
        PARUPDAT_LAYERS = LayerRange{};
        chooseTableAndLayer2("No");
        int32_t status = -1;
        TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
        EXPECT_TRUE(window().scriptDone());
        return status;
    };
    const std::string unchanged =
        "No record of the table changed; it is left as it was, not written: database/projpar0.dbf";
    auto leftAsItWas = [&] { return boxSaid(unchanged); };
    std::map<std::pair<int, int>, Expected> cells;
    for (int is = 1; is <= 3; ++is)
        for (int jz = 1; jz <= 3; ++jz) cells[{is, jz}] = {"2.500", "", "5", "7", "zone A"};
    EXPECT_EQ(areaRun(300), 0);
    EXPECT_TRUE(boxShown("9 records have been changed; 3 records not covered were blanked"))
        << testing::PrintToString(boxTexts());
    EXPECT_FALSE(leftAsItWas());
    expectTable(cells);

    const std::string before = fileContent(table_);
    EXPECT_EQ(areaRun(300), 0);
    EXPECT_TRUE(leftAsItWas()) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("records have been changed")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);
    size_t files = 0;
    for (const auto& f : fs::directory_iterator(table_.parent_path())) files += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    for (int jz = 1; jz <= 3; ++jz) cells[{4, jz}] = {"2.500", "", "", "7", "zone A"};
    EXPECT_EQ(areaRun(400), 0);
    EXPECT_TRUE(boxShown("3 records have been changed")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("12 records")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("blanked")) << testing::PrintToString(boxTexts());
    expectTable(cells);
}

// An area over the whole first cell and 40 % of the second: the second
// cell is covered by its sample points, not by its centre.
TEST_F(AreaAndLineTools, APartlyCoveringAreaFollowsTheCentreOrTheSamplePoints) {
    struct Case {
        const char* answer;
        bool secondCovered;
    };
    for (const Case& c : {Case{"Yes", false}, Case{"No", true}}) {
        SCOPED_TRACE(c.answer);
        tooltables::writeTable(table_, kTable, gridRows());
        TLVTOPAR_CENTRE = CentreRule{};
        PARUPDAT_LAYERS = LayerRange{};
        writeLineElements(graphic_.string(), {rectangle(0, 0, 140, 100, 12, 0.05f, "sand")});
        chooseTableAndLayer2(c.answer);
        int32_t status = -1;
        TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
        ASSERT_EQ(status, 0);
        std::map<std::pair<int, int>, Expected> cells{{{1, 1}, {"5.0000", "-02", "5", "12", "sand"}}};
        if (c.secondCovered) cells[{2, 1}] = cells[{1, 1}];
        expectTable(cells);
    }
}

// Two areas: the later one holding a centre wins it; where no centre is
// held, the earlier area holding sample points keeps the cell.
TEST_F(AreaAndLineTools, TheLaterAreaTakesTheCentresTheEarlierKeepsTheSamples) {
    writeLineElements(graphic_.string(), {rectangle(0, 0, 200, 100, 1, 1.0f, "first"),
                                          rectangle(80, 0, 400, 100, 2, 2.0f, "second"),
                                          rectangle(140, 100, 400, 160, 3, 3.0f, "third")});
    chooseTableAndLayer2("No");
    int32_t status = -1;
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    ASSERT_EQ(status, 0);
    const Expected first{"1.000", "", "5", "1", "first"}, second{"2.000", "", "5", "2", "second"},
        third{"3.000", "", "5", "3", "third"};
    // Cell (1,1): centre (50,50) in first only. (2,1): centre in both, the
    // second wins. (3,1), (4,1): the second. Row 2: (2,2) has sample
    // points of the third (x 140..200, y 100..160) but no centre; (3,2),
    // (4,2) likewise.
    expectTable({{{1, 1}, first}, {{2, 1}, second}, {{3, 1}, second}, {{4, 1}, second},
                 {{2, 2}, third}, {{3, 2}, third}, {{4, 2}, third}});
}

TEST_F(AreaAndLineTools, ACentreOnTheLeftEdgeCountsAsInside) {
    // The left edge through the centres of column 3 (x = 250).
    writeLineElements(graphic_.string(), {rectangle(250, 0, 500, 300, 4, 4.0f, "edge")});
    chooseTableAndLayer2("Yes");
    int32_t status = -1;
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    ASSERT_EQ(status, 0);
    const Expected e{"4.000", "", "5", "4", "edge"};
    expectTable({{{3, 1}, e}, {{3, 2}, e}, {{3, 3}, e}, {{4, 1}, e}, {{4, 2}, e}, {{4, 3}, e}});
}

TEST_F(AreaAndLineTools, RefusalsLeaveTheTableByteForByte) {
    const std::string before = fileContent(table_);
    // A graphic that does not exist: refused before any table is chosen.
    int32_t status = -1;
    TLVTOPAR((folder_ / "isoline" / "none.bln").string(), columns_, rows_, x_, y_, store_, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("The graphic file does not exist:"));
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(traceback(), (std::vector<std::string>{"parmark", "tlvtopar"}));
    EXPECT_EQ(fileContent(table_), before);

    // A colour that does not fit colb: refused, nothing written.
    TLV::CATCLS();
    writeLineElements(graphic_.string(), {rectangle(0, 0, 300, 300, 100, 1.0f, "wide")});
    chooseTableAndLayer2("No");
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("A value does not fit its field colb"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"parupdat", "tlvtopar"}));
    EXPECT_EQ(fileContent(table_), before);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);

    // A failed write leaves the table and no work copy.
    TLV::CATCLS();
    writeLineElements(graphic_.string(), {rectangle(0, 0, 300, 300, 7, 1.0f, "ok")});
    expectFailedWriteKeepsFile("Tlvtopar", table_, static_cast<rlim_t>(before.size() / 2), [&] {
        select(1169, 1);
        ok();
        int32_t st = -1;
        TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, st);
        return st;
    });
}

// A record that is not its cell's (the one of element 3, 2 in aquifer 2
// carries layer 9) stops the update with its message while the progress
// window of the update stands; after it the window is out of sight and the
// table as it was.
TEST_F(AreaAndLineTools, AnUpdateThatStopsClosesItsProgressWindow) {
    auto rows = gridRows();
    rows[2 * (5 + 2) + 1][3] = "9";
    tooltables::writeTable(table_, kTable, rows);
    const std::string before = fileContent(table_);
    writeLineElements(graphic_.string(), {rectangle(0, 0, 300, 300, 7, 1.0f, "ok")});
    chooseTableAndLayer2("No");
    MovingStopwatch stopwatch;
    int32_t status = -1;
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    EXPECT_EQ(status, 1);
    expectProgressGoneAfter(screen(), "is incorrectly sorted");
    EXPECT_EQ(fileContent(table_), before);
}

TEST_F(AreaAndLineTools, CancellingTheLayerChoiceLeavesTheTable) {
    writeLineElements(graphic_.string(), {rectangle(0, 0, 300, 300, 7, 1.0f, "ok")});
    const std::string before = fileContent(table_);
    select(1169, 1);
    ok();
    pressLabelled("No");
    cancel();
    int32_t status = -1;
    TLVTOPAR(graphic_.string(), columns_, rows_, x_, y_, store_, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(table_), before);
}

// Lines: across a cell diagonally sqrt(2) times its width, along a row at
// mid height the width of every cell; lengths of several lines add up; a
// segment on a grid line reaching beyond the cell counts for neither.
TEST_F(AreaAndLineTools, LineLengthsPerCell) {
    writeLineElements(graphic_.string(),
                      {line({0, 200}, {0, 200}, 3, "ditch"),            // cells (1,1), (2,2)
                       line({0, 400}, {250, 250}, 4, ""),               // along row 3
                       line({100, 100, 130}, {150, 0, 0}, 5, "drain"),  // on x = 100, then 30 in (2,1)
                       line({10, 60}, {20, 20}, 6, "short"),            // 50 inside (1,1)
                       line({350, 350}, {250, 250}, 9, "dot")});        // no length: nothing
    EXPECT_EQ(lines(), 0);
    const double diagonal = 100.0 * std::sqrt(2.0);
    char d[16];
    std::snprintf(d, sizeof d, "%.3f", static_cast<float>(diagonal));
    char d50[16];
    std::snprintf(d50, sizeof d50, "%.3f", static_cast<float>(diagonal) + 50.0f);
    expectTable({{{1, 1}, {d50, "", "5", "6", "short"}},
                 {{2, 2}, {d, "", "5", "3", "ditch"}},
                 {{2, 1}, {"30.000", "", "5", "5", "drain"}},
                 {{1, 3}, {"100.000", "", "5", "4", ""}},
                 {{2, 3}, {"100.000", "", "5", "4", ""}},
                 {{3, 3}, {"100.000", "", "5", "4", ""}},
                 {{4, 3}, {"100.000", "", "5", "4", ""}}});
}

// The marking against the rule applied point by point with INPOLYD (the
// centre, then the 64 sample points of a cell still uncovered), for
// overlapping wavy areas whose vertices also lie on grid lines and cell
// centres, over an uneven grid.
TEST(AreaMarking, EqualsTheRuleAppliedPointByPoint) {
    std::vector<double> xg, yg;
    for (int k = 0; k <= 40; ++k) xg.push_back(10.0 * k + (k % 3 == 0 ? 0.0 : 2.5 * (k % 2)));
    for (int k = 0; k <= 30; ++k) yg.push_back(12.0 * k);
    const int nx = 40, ny = 30;
    std::vector<GraphicElement> areas;
    for (int a = 0; a < 3; ++a) {
        GraphicElement e;
        e.kind = 1;
        e.colour = a + 1;
        e.value = static_cast<float>(a);
        e.text = std::string(32, ' ');
        const double cx = 150.0 + 60.0 * a, cy = 180.0, r = 90.0 + 20.0 * a;
        for (int k = 0; k < 997; ++k) {
            const double t = 2.0 * M_PI * k / 997.0;
            e.x.push_back(cx + r * (1.0 + 0.2 * std::sin(9.0 * t)) * std::cos(t));
            e.y.push_back(cy + r * (1.0 + 0.2 * std::sin(9.0 * t)) * std::sin(t));
        }
        // Vertices on a grid line and on a cell centre's line.
        e.x.push_back(xg[20]);
        e.y.push_back(yg[3] + 6.0);
        areas.push_back(e);
    }
    for (const bool centreOnly : {true, false}) {
        TLVTOPAR_CENTRE = CentreRule{true, centreOnly};
        std::vector<ElementRecord> store(static_cast<size_t>(nx * ny));
        PARMARK(areas, xg, yg, nx, ny, store);
        std::vector<int32_t> reference(static_cast<size_t>(nx * ny), -1);
        for (const GraphicElement& e : areas) {
            const auto n = static_cast<int32_t>(e.x.size());
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    int32_t& c = reference[static_cast<size_t>(j * nx + i)];
                    const double x0 = xg[static_cast<size_t>(i)], w = xg[static_cast<size_t>(i) + 1] - x0;
                    const double y0 = yg[static_cast<size_t>(j)], h = yg[static_cast<size_t>(j) + 1] - y0;
                    if (INPOLYD(x0 + 0.5 * w, y0 + 0.5 * h, e.x, e.y, n)) {
                        c = e.colour;
                        continue;
                    }
                    if (centreOnly || c >= 0) continue;
                    const float f[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f};
                    bool hit = false;
                    for (float fa : f)
                        for (float fb : f)
                            if (!hit && INPOLYD(x0 + w * static_cast<double>(fa), y0 + h * static_cast<double>(fb), e.x, e.y, n))
                                hit = true;
                    if (hit) c = e.colour;
                }
        }
        int differing = 0;
        for (size_t k = 0; k < store.size(); ++k) differing += store[k].colour != reference[k];
        EXPECT_EQ(differing, 0) << (centreOnly ? "centre only" : "64 points");
    }
}

TEST(ParameterClipping, PiecesOfASegmentInACell) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        bool reaches;
        double length;
    };
    const Case cases[] = {
        {"diagonal through", -50, -50, 150, 150, true, 100 * std::sqrt(2.0)},
        {"along the row at mid height", -20, 50, 120, 50, true, 100},
        {"wholly inside", 10, 10, 40, 50, true, 50},
        {"on the edge, ends within it", 0, 10, 0, 90, true, 80},
        {"on the edge, beyond it", 0, -10, 0, 120, false, 0},
        {"on the top edge, beyond it", -10, 100, 50, 100, false, 0},
        {"touching a corner from outside", -10, 90, 10, 110, false, 0},
        {"missing", 120, 0, 150, 80, false, 0},
        {"one end inside", 50, 50, 250, 50, true, 50},
    };
    for (const Case& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const bool reaches = PARCLIP(0, 100, 0, 100, x1, y1, x2, y2);
        EXPECT_EQ(reaches, c.reaches) << c.what;
        if (reaches) {
            EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), c.length, 1e-9) << c.what;
        }
    }
}

TEST(ParameterValueFields, TheOneFormatterOfWAndWexp) {
    struct Case {
        float v;
        const char *w, *wexp;
    };
    const Case cases[] = {{12.5f, " 12.500", "   "},  {0.1f, "  0.100", "   "},  {999.0f, "999.000", "   "},
                          {0.05f, " 5.0000", "-02"},   {999.5f, " 9.9950", "+02"}, {-250.5f, "-2.5050", "+02"},
                          {0.0f, " 0.0000", "+00"},    {1.0e38f, "       ", "   "}, {-1.0e38f, "       ", "   "},
                          {1234.5f, " 1.2345", "+03"}};
    for (const Case& c : cases) {
        std::string w, wexp;
        parameterValueTexts(c.v, w, wexp);
        EXPECT_EQ(w, c.w) << c.v;
        EXPECT_EQ(wexp, c.wexp) << c.v;
    }
}

}  // namespace
