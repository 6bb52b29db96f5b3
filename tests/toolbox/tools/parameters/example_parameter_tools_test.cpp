// Tools Ztopara, Tlvtopal and Tlvdelet on a copy of the bundled example,
// every record of the tables they write read back by shapelib and compared
// with what the case predicts:
//  - Ztopara: the example's survey (a plain falling 2 m per km east and 1 m
//    per km north, surveyed every 100 m on the grid's own lines) averaged
//    per cell: a cell with its four corners on the plain takes the plane at
//    its centre; cells without points stay blank; the other layers and the
//    closing node row and column keep their values.
//  - Tlvtopal: a line across the grid diagonally gives each cell it crosses
//    sqrt(2) times 100 m, a line along a row 100 m per cell.
//  - Tlvdelet: the survey's points against a square zone: inside, on the
//    contour, outside, as the coordinates say.
// A failed write of each leaves its table byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "tests/support/display_fields.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/failed_write.h"
#include "toolbox/tools/measured/geodoubd.h"
#include "tests/support/line_elements.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/parameters/parupdat.h"
#include "toolbox/tools/parameters/tlvdelet.h"
#include "toolbox/tools/parameters/tlvtopar.h"
#include "tests/support/tool_tables.h"
#include "toolbox/tools/parameters/ztopara.h"

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 4590000.0, kY0 = 5710000.0;
constexpr double kSurveyX0 = kX0 + 1000.0, kSurveyY0 = kY0 + 1000.0;

class ExampleParameterTools : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PARAMETERS::install();
        data_ = project_ / "talveron" / "example" / "data";
        table_ = data_ / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
        TLV::PARUPDAL_LAYERS = TLV::LayerRange{};
    }
    fs::path data_, table_;
};

// The plane of the example's survey outside its pit.
double plain(double x, double y) {
    return 110.0 - 0.002 * (x - kSurveyX0) - 0.001 * (y - kSurveyY0);
}

TEST_F(ExampleParameterTools, ZtoparaAveragesTheSurveyIntoTheUpperAquifer) {
    // The example's survey as it is: its z field of 7 is one that the
    // points tables' tools take.
    const fs::path points = data_ / "examsurv.dbf";
    ASSERT_GT(tooltables::readWithShapelib(points).size(), 100u);
    const auto original = tooltables::readWithShapelib(table_);
    const std::string untouched = fileContent(table_);
    auto script = [&] {
        select(1082, 1);  // Mittelwert
        ok();
        pressLabelled("Yes");  // add to what is there
        select(1169, 1);       // exampar0.dbf
        ok();
        select(1106, 1);  // MGWL 1
        ok();
    };
    script();
    std::string file = points.string();
    int32_t status = -1;
    TLV::ZTOPAR(file, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const double cx = kSurveyX0 + 500.0, cy = kSurveyY0 + 500.0;
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), original.size());
    int plane = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& r = after[k];
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        for (const auto& [field, value] : original[k]) {
            if (mg == 1 && is <= 60 && jz <= 60 && (field == "w" || field == "wexp")) continue;
            EXPECT_EQ(r.at(field), value) << field << " " << is << "," << jz << "," << mg;
        }
        if (mg != 1 || is > 60 || jz > 60) continue;
        // The cell's corners, the grid lines every 100 m.
        const double x0 = kX0 + 100.0 * (is - 1), y0 = kY0 + 100.0 * (jz - 1);
        const bool inSurvey = x0 >= kSurveyX0 && x0 + 100.0 <= kSurveyX0 + 1000.0 && y0 >= kSurveyY0 &&
                              y0 + 100.0 <= kSurveyY0 + 1000.0;
        const bool farFromPit = std::hypot(x0 + 50.0 - cx, y0 + 50.0 - cy) > 450.0;
        const bool touches = x0 + 100.0 >= kSurveyX0 && x0 <= kSurveyX0 + 1000.0 && y0 + 100.0 >= kSurveyY0 &&
                             y0 <= kSurveyY0 + 1000.0;
        if (inSurvey && farFromPit) {
            ++plane;
            ASSERT_FALSE(r.at("w").empty()) << is << "," << jz;
            EXPECT_NEAR(std::stod(r.at("w")), plain(x0 + 50.0, y0 + 50.0), 5e-4) << is << "," << jz;
            EXPECT_EQ(r.at("wexp"), "");
        } else if (!touches) {
            EXPECT_EQ(r.at("w"), "") << is << "," << jz;
        }
    }
    EXPECT_GE(plane, 40);

    // A failed write leaves the table as it was: the table before the
    // run, so that the run has records to change (a run that changes no
    // record writes nothing).
    writeContent(table_, untouched);
    const std::string before = fileContent(table_);
    expectFailedWriteKeepsFile("Ztopara", table_, static_cast<rlim_t>(before.size() / 2), [&] {
        script();
        std::string f = points.string();
        int32_t st = -1;
        TLV::ZTOPAR(f, st);
        return st;
    });
}

// The duplicate-points dialogue takes the example's survey: every point is
// read with the value shapelib reads, and with no two points within 1 m of
// each other the dialogue ends without a word of a wrong structure.
TEST_F(ExampleParameterTools, TheDuplicatesDialogueReadsTheExamplesSurvey) {
    const fs::path survey = data_ / "examsurv.dbf";
    const auto rows = tooltables::readWithShapelib(survey);
    ASSERT_GT(rows.size(), 100u);
    type(1002, "1");  // the distance of duplicates
    ok();
    TLV::DuplicatePoints p;
    int32_t status = -1;
    TLV::GEODOUBD(survey.string(), p, 100000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("The structure is incorrect")) << ::testing::PrintToString(boxTexts());
    ASSERT_EQ(p.count, static_cast<int32_t>(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_NEAR(p.x[k], std::stod(rows[k].at("x")), 1e-6) << k;
        EXPECT_NEAR(p.value[k], std::stod(rows[k].at("z")), 1e-4) << k;
    }
}

TEST_F(ExampleParameterTools, TlvtopalGivesTheLengthsOfTheLinesPerCell) {
    const fs::path drawing = project_ / "isoline" / "ditches.drw";
    El diagonal;
    diagonal.x = {kX0 + 500.0, kX0 + 1000.0};
    diagonal.y = {kY0 + 500.0, kY0 + 1000.0};
    diagonal.colour = 4;
    diagonal.text = "ditch";
    El along;
    along.x = {kX0 + 2000.0, kX0 + 2300.0};
    along.y = {kY0 + 4050.0, kY0 + 4050.0};
    along.colour = 5;
    writeLineElements(drawing.string(), {diagonal, along});
    const auto original = tooltables::readWithShapelib(table_);
    const std::string untouched = fileContent(table_);
    auto script = [&] {
        select(1169, 1);  // exampar0.dbf
        ok();
        select(1106, 1);  // MGWL 1
        ok();
    };
    script();
    std::vector<double> columns(1000), rows(1000), x(10000), y(10000);
    std::vector<TLV::ElementRecord> store(TLV::kElementStoreRecords);
    int32_t status = -1;
    TLV::TLVTOPAL(drawing.string(), columns, rows, x, y, store, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    char diagonalText[16];
    std::snprintf(diagonalText, sizeof diagonalText, "%.3f", static_cast<float>(100.0 * std::sqrt(2.0)));
    const auto after = tooltables::readWithShapelib(table_);
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& r = after[k];
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        const std::string where = std::to_string(is) + "," + std::to_string(jz) + "," + std::to_string(mg);
        if (mg != 1 || is > 60 || jz > 60) {
            EXPECT_EQ(r.at("w"), original[k].at("w")) << where;
            continue;
        }
        std::string w, colb, asci;
        if (is == jz && is >= 6 && is <= 10) {
            w = diagonalText;
            colb = "4";
            asci = "ditch";
        } else if (jz == 41 && is >= 21 && is <= 23) {
            w = "100.000";
            colb = "5";
        }
        EXPECT_EQ(r.at("w"), w) << where;
        EXPECT_EQ(r.at("colb"), colb) << where;
        EXPECT_EQ(r.at("asci"), asci) << where;
    }
    // A failed write of the run from the table before it (which has records
    // to change) leaves that table as it was.
    writeContent(table_, untouched);
    const std::string before = fileContent(table_);
    expectFailedWriteKeepsFile("Tlvtopal", table_, static_cast<rlim_t>(before.size() / 2), [&] {
        script();
        int32_t st = -1;
        TLV::TLVTOPAL(drawing.string(), columns, rows, x, y, store, st);
        return st;
    });
}

TEST_F(ExampleParameterTools, TlvdeletMarksTheSurveyByAZone) {
    // The zone: the square from 50 to 300 m into the survey's south-west
    // corner, so that the points at 100 and 200 lie inside, those at 300 on
    // its northern and eastern sides.
    const double x0 = kSurveyX0 + 50.0, x1 = kSurveyX0 + 300.0, y0 = kSurveyY0 + 50.0, y1 = kSurveyY0 + 300.0;
    El zone;
    zone.kind = 1;
    zone.x = {x0, x1, x1, x0};
    zone.y = {y0, y0, y1, y1};
    writeLineElements((data_ / "tlvdelet.bln").string(), {zone});
    const fs::path survey = data_ / "examsurv.dbf";
    const auto original = tooltables::readWithShapelib(survey);
    std::string file = survey.string();
    std::vector<double> x(10000), y(10000);
    int32_t status = -1;
    TLV::TLVDELET(file, x, y, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto after = tooltables::readWithShapelib(survey);
    ASSERT_EQ(after.size(), original.size());
    int inside = 0, contour = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const double px = std::stod(original[k].at("x")), py = std::stod(original[k].at("y"));
        const bool strictly = px > x0 && px < x1 && py > y0 && py < y1;
        const bool onEdge = !strictly && px >= x0 && px <= x1 && py >= y0 && py <= y1;
        const char* expected = strictly ? "n" : onEdge ? "r" : "a";
        inside += strictly;
        contour += onEdge;
        EXPECT_EQ(after[k].at("art"), expected) << px << " " << py;
        for (const auto& [field, value] : original[k]) {
            if (field != "art") {
                EXPECT_EQ(after[k].at(field), value) << field;
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(contour, 0);
    // Another zone, so that the letters change, and a write that fails.
    zone.x = {x0 + 100.0, x1 + 100.0, x1 + 100.0, x0 + 100.0};
    writeLineElements((data_ / "tlvdelet.bln").string(), {zone});
    const std::string before = fileContent(survey);
    expectFailedWriteKeepsFile("Tlvdelet", survey, static_cast<rlim_t>(before.size() / 2), [&] {
        pressLabelled("Yes");  // ART is not empty now
        std::string f = survey.string();
        int32_t st = -1;
        TLV::TLVDELET(f, x, y, st);
        return st;
    });
}

}  // namespace
