// The measured-values tool Orvantie: the loading of a hand-made points
// table with one record of every kind (the working arrays worked by hand,
// the deleted records' layer file read back by an independent reader),
// the loading's refusals with their messages, and the main menu in every
// state of the table.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kPoints = {{"PUNKT", 'N', 5},  {"X", 'N', 11, 2}, {"Y", 'N', 11, 2},
                                             {"Z", 'N', 8, 2},   {"ZEXP", 'N', 3},  {"PNAME", 'C', 16},
                                             {"SYM", 'N', 2},    {"COL", 'N', 2},   {"ART", 'C', 1},
                                             {"DEL", 'C', 1},    {"RAND", 'N', 4},  {"COM", 'C', 10}};

class Loading : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "database");
        fs::create_directories(out_ / "isoline");
        table_ = folder_ / "database" / "pts.dbf";
    }
    int32_t load(const std::vector<std::vector<std::string>>& rows,
                 const std::vector<dbtest::Field>& fields = kPoints) {
        tooltables::writeTable(table_, fields, rows);
        run_ = MeasuredRun{};
        run_.path = table_.string();
        run_.dataSet = "pts";
        run_.capacity = static_cast<int32_t>(rows.size()) + 100000;
        int32_t status = -1;
        loadMeasuredPoints(run_, status);
        return status;
    }
    fs::path out_, table_;
    MeasuredRun run_;
};

TEST_F(Loading, OneRecordOfEveryKindGivesTheWorkingArrays) {
    // The pit's table and the river's file exist; the second pit's not.
    std::ofstream(out_ / "database" / "tagebau.dbf") << "";
    std::ofstream(out_ / "database" / "elbe.dbg") << "";
    const std::vector<std::vector<std::string>> rows{
        {"", "0", "0", "5", "", "", "", "", "", "", "", "FUEBER"},                   // cut value 5
        {"", "", "", "", "", "", "", "", "", "", "", "muster"},                      // pattern row
        {"1", "100", "200", "10.5", "", "a", "3", "4", "", "", "1", ""},            // record 1, rand 1
        {"2", "300", "200", "2", "1", "b", "", "", "", "J", "", ""},                // deleted (record 2)
        {"3", "300", "400", "7", "", "c", "", "", "i", "", "2", ""},                // record 3, symbol 50
        {"4", "100", "400", "2", "", "d", "", "", "d", "", "", ""},                 // deleted by its kind
        {"5", "200", "500", "1", "38", "e", "", "", "", "", "3", ""},               // value 1e38: missing
        {"6", "0", "0", "95.5", "", "tagebau_1", "", "", "", "", "", ""},           // a remaining pit
        {"7", "0", "0", "80", "", "kippe", "", "", "", "", "", ""},                 // its table is missing
        {"8", "0", "0", "0", "", "  elbe", "", "", "", "", "", ""},                 // a river
    };
    ASSERT_EQ(load(rows), 0);
    EXPECT_FLOAT_EQ(run_.cut, 5.0f);
    ASSERT_EQ(run_.np, 3);
    EXPECT_EQ(run_.deleted, 2);
    EXPECT_EQ(std::vector<int32_t>(run_.record.begin(), run_.record.begin() + 3), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(run_.x[1], 300.0);
    EXPECT_EQ(run_.y[1], 400.0);
    EXPECT_FLOAT_EQ(run_.value[0], 10.5f);
    EXPECT_GT(run_.value[2], 5e37f);
    EXPECT_EQ(FIXEDTEXT::trimRight(run_.name[0]), "a");
    EXPECT_EQ(run_.symbol[0], 3);
    EXPECT_EQ(run_.colour[0], 4);
    EXPECT_EQ(run_.symbol[1], 50);
    EXPECT_EQ(run_.colour[1], 1);
    EXPECT_EQ(run_.symbol[2], 10);
    ASSERT_EQ(run_.pits.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(run_.pits[0].first), "tagebau");
    EXPECT_FLOAT_EQ(run_.pits[0].second, 95.5f);
    EXPECT_TRUE(boxShown("Dataset kippe.dbf not found"));
    EXPECT_EQ(run_.rivers, (std::vector<std::string>{"elbe    "}));
    // The rand positions 1, 2, 3 as point indices 1, 2, 3, their count in
    // front.
    EXPECT_EQ(std::vector<int32_t>(run_.contour.begin(), run_.contour.begin() + 5),
              (std::vector<int32_t>{3, 1, 2, 3, 0}));
    EXPECT_TRUE(run_.missingValues());
    EXPECT_TRUE(run_.deletionPossible);
    EXPECT_TRUE(run_.markingPossible);
    EXPECT_FALSE(run_.outerPresent);
    EXPECT_EQ(run_.xmin, 100.0);
    EXPECT_EQ(run_.xmax, 300.0);
    EXPECT_EQ(run_.ymin, 200.0);
    EXPECT_EQ(run_.ymax, 500.0);
    EXPECT_FLOAT_EQ(run_.vmin, 7.0f);
    EXPECT_FLOAT_EQ(run_.vmax, 10.5f);
    // The window: 300 / 100 = 3 on each side, in whole steps of 10.
    EXPECT_EQ(run_.windowX0, 90.0);
    EXPECT_EQ(run_.windowX1, 310.0);
    EXPECT_EQ(run_.windowY0, 190.0);
    EXPECT_EQ(run_.windowY1, 510.0);
    // The deleted records as the point layer of geotmp, read independently.
    const LineFile ped = readLineFile((projectFolder("geotmp") / "pts.ped").string());
    ASSERT_EQ(ped.elements.size(), 3u);
    EXPECT_EQ(ped.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(ped.elements[0].text), "well_delete");
    EXPECT_EQ(ped.elements[1].x, (std::vector<double>{300.0}));
    EXPECT_EQ(ped.elements[1].y, (std::vector<double>{200.0}));
    EXPECT_FLOAT_EQ(ped.elements[1].value, 20.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(ped.elements[1].text), "b");
    EXPECT_EQ(ped.elements[2].x, (std::vector<double>{100.0}));
    EXPECT_EQ(ped.elements[2].y, (std::vector<double>{400.0}));
}

TEST_F(Loading, RefusedTablesGiveTheirMessages) {
    auto pt = [](const std::string& n, const std::string& x, const std::string& rand = "") {
        return std::vector<std::string>{n, x, "10", "1", "", "p" + n, "", "", "", "", rand, ""};
    };
    struct Case {
        std::string why;
        std::vector<std::vector<std::string>> rows;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a point number used twice", {pt("1", "10"), pt("2", "20"), pt("1", "30")}, "was given twice"},
        {"a point after a river", {pt("1", "10"), {"2", "0", "0", "0", "", "elbe", "", "", "", "", "", ""}, pt("3", "30")},
         "found after remaining pit or river"},
        {"a boundary position twice", {pt("1", "10", "1"), pt("2", "20", "2"), pt("3", "30", "2")},
         "Incorrect choice of the boundary point"},
        {"a gap in the positions", {pt("1", "10", "1"), pt("2", "20", "2"), pt("3", "30", "4")},
         "was not found"},
        {"a value beyond 1.01e38", {{"1", "10", "10", "2", "38", "p", "", "", "", "", "", ""}}, "I/O-error during read"},
        // A text that is no number: the record and the field named.
        {"a coordinate of letters", {pt("1", "10"), {"2", "2x0", "10", "1", "", "p", "", "", "", "", "", ""}},
         "Record 2, field X of the file"},
        {"a symbol of letters", {{"1", "10", "10", "1", "", "p", "ab", "", "", "", "", ""}},
         "Record 1, field SYM of the file"},
        // A point number of stars (too wide for its field, or null as GDAL
        // and shapelib write it) is none: read as 0 the point's marks
        // would go back into no record.
        {"a point number of stars", {pt("1", "10"), {"*****", "20", "10", "1", "", "p", "", "", "", "", "", ""}},
         "Record 2, field PUNKT of the file"},
        {"a point number of stars behind blanks", {{"  ***", "20", "10", "1", "", "p", "", "", "", "", "", ""}},
         "Record 1, field PUNKT of the file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        screen_->boxes.clear();
        EXPECT_EQ(load(k.rows), 1);
        EXPECT_TRUE(boxShown(k.message)) << (boxTexts().empty() ? "" : boxTexts().back());
    }
    // A table without one of the coordinates or the value: the message
    // names the field that is missing and the table.
    for (const size_t missing : {size_t{1}, size_t{2}, size_t{3}}) {
        std::vector<dbtest::Field> fields = kPoints;
        const std::string name = fields[missing].name;
        fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(missing));
        auto row = pt("1", "10");
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(missing));
        screen_->boxes.clear();
        EXPECT_EQ(load({row}, fields), 1) << name;
        EXPECT_TRUE(boxShown("Field " + name)) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("pts.dbf")) << name;
        EXPECT_FALSE(boxShown("The structure is incorrect")) << name;
    }
    // Beside them a blank point number and the widest one the field holds
    // load: a blank is 0, the points matched by their records.
    screen_->boxes.clear();
    EXPECT_EQ(load({pt("", "10"), pt("99999", "20"), pt("-9999", "30")}), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(run_.number[0], 0);
    EXPECT_EQ(run_.number[1], 99999);
    EXPECT_EQ(run_.number[2], -9999);
}

// The progress display's calls of a loading.
std::vector<std::pair<std::string, float>> g_progress;
void recordProgress(std::string_view caption, float percent) {
    g_progress.emplace_back(std::string(caption), percent);
}

// A record at X 0 and Y 0 is a remaining pit (Z not 0) or a river (Z 0),
// as in a table whose first point was given the origin: the missing pit
// table's box names the record, the table and the fields that made it a
// pit, and the measured point after it stops the loading with message 65
// naming both records and the table (no "Incorrect values found" behind
// it), in both languages. The stopped reading closes its progress display
// (its last call 100 percent), as a finished one does.
TEST_F(Loading, APointAtTheOriginIsNamedAsAPitsRecord) {
    struct Recorded {
        decltype(promptServices().work) before = promptServices().work;
        Recorded() { promptServices().work = recordProgress; }
        ~Recorded() { promptServices().work = before; }
    } recorded;
    auto pt = [](const std::string& n, const std::string& x, const std::string& z, const std::string& name) {
        return std::vector<std::string>{n, x, x, z, "", name, "", "", "", "", "", ""};
    };
    // Blanks squeezed: the numbers stand in fields of the catalog's width.
    auto said = [&](const std::string& text) {
        for (std::string b : boxTexts()) {
            std::replace(b.begin(), b.end(), '\n', ' ');
            std::string squeezed;
            for (char c : b)
                if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed.push_back(c);
            if (squeezed.find(text) != std::string::npos) return true;
        }
        return false;
    };
    const struct {
        int32_t language;
        const char* box;
        const char* stop;
    } cases[] = {
        {1,
         "Dataset pit.dbf not found: record 1 of pts.dbf, whose X and Y 0 with Z 95 mark a remaining pit, its "
         "table named by PNAME, is skipped",
         "Observation well was found after remaining pit or river. Record 2 follows record 1 (X = Y = 0) in: "
         "pts.dbf"},
        {2, "Datei pit.dbf nicht gefunden: Datensatz 1 von pts.dbf, dessen X und Y 0 mit Z 95 ein Restloch",
         "Ein Pegel wurde nach einem Restloch oder Fluss gefunden Datensatz 2 folgt auf Datensatz 1 (X = Y = 0) in: "
         "pts.dbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        screen_->boxes.clear();
        g_progress.clear();
        EXPECT_EQ(load({pt("1", "0", "95", "pit"), pt("2", "10", "50", ""), pt("3", "300", "53", "")}), 1);
        ASSERT_GE(g_progress.size(), 2u);
        EXPECT_EQ(g_progress.front(), (std::pair<std::string, float>{"Read pts.dbf", 0.0f}));
        EXPECT_EQ(g_progress.back(), (std::pair<std::string, float>{"Read pts.dbf", 100.0f}));
        EXPECT_TRUE(said(c.box)) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(said(c.stop)) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(said("Incorrect values")) << ::testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
    // A river's file that is not there: its record and its mark.
    screen_->boxes.clear();
    g_progress.clear();
    EXPECT_EQ(load({pt("1", "10", "50", ""), pt("2", "0", "0", "elbe")}), 0);
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), std::pair<std::string, float>{"Read pts.dbf", 100.0f}),
              1);
    EXPECT_TRUE(said("File elbe.dbg not found: record 2 of pts.dbf, whose X, Y and Z 0 mark a river, its file "
                     "named by PNAME, is skipped"))
        << ::testing::PrintToString(boxTexts());
}

// A points table with the fields of the tool's page, made the way a GIS
// makes it: by GDAL from a text table (integers N 9, reals N 24.15, texts
// C 80) and by shapelib with reals of the type F 19.11 and N 19.11, an
// integer N 10 and texts C 254. Each loads its points whole: coordinates,
// values (z * 10^zexp), names, symbols and colours, the deleted record and
// the rim positions as the hand-made table gives them.
TEST_F(Loading, TablesAsAGisWritesThemLoad) {
    const std::vector<std::string> names{"PUNKT", "X",   "Y",   "Z",   "ZEXP", "PNAME",
                                         "SYM",   "COL", "DEL", "ART", "RAND", "COM"};
    const std::vector<std::vector<std::string>> rows{
        {"1", "4591000.25", "5712000.5", "98.5", "0", "Brunnen Nord", "3", "4", "", "", "1", "first"},
        {"2", "4591100.25", "5712000.5", "9.725", "1", "p2", "", "", "", "", "2", ""},  // SYM, COL null
        {"3", "4591000.25", "5712100.5", "96", "0", "p3", "", "", "J", "", "", ""},
        {"4", "4591100.25", "5712100.5", "95.5", "0", "a name of twenty chars", "12", "2", "", "i", "3", ""},
    };
    auto check = [&](const std::string& who) {
        SCOPED_TRACE(who);
        run_ = MeasuredRun{};
        run_.path = table_.string();
        run_.dataSet = "pts";
        run_.capacity = 100004;
        screen_->boxes.clear();
        int32_t status = -1;
        loadMeasuredPoints(run_, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        ASSERT_EQ(run_.np, 3);
        EXPECT_EQ(run_.deleted, 1);
        EXPECT_EQ(std::vector<int32_t>(run_.record.begin(), run_.record.begin() + 3), (std::vector<int32_t>{1, 2, 4}));
        EXPECT_EQ(std::vector<int32_t>(run_.number.begin(), run_.number.begin() + 3), (std::vector<int32_t>{1, 2, 4}));
        EXPECT_EQ(run_.x[0], 4591000.25);
        EXPECT_EQ(run_.y[0], 5712000.5);
        EXPECT_EQ(run_.x[2], 4591100.25);
        EXPECT_EQ(run_.y[2], 5712100.5);
        EXPECT_FLOAT_EQ(run_.value[0], 98.5f);
        EXPECT_FLOAT_EQ(run_.value[1], 97.25f);  // 9.725 * 10^1
        EXPECT_FLOAT_EQ(run_.value[2], 95.5f);
        EXPECT_EQ(run_.name[0], "Brunnen Nord    ");
        EXPECT_EQ(run_.name[2], "a name of twenty");  // the 16 characters of a name
        EXPECT_EQ(run_.symbol[0], 3);
        EXPECT_EQ(run_.colour[0], 4);
        // Null (starred by both writers): the drawing's 10 and 1, not 0.
        EXPECT_EQ(run_.symbol[1], 10);
        EXPECT_EQ(run_.colour[1], 1);
        EXPECT_EQ(run_.symbol[2], 50);  // kind i
        EXPECT_EQ(run_.colour[2], 2);
        EXPECT_EQ(run_.kind[2], 'i');
        EXPECT_TRUE(run_.deletionPossible);
        EXPECT_TRUE(run_.markingPossible);
        EXPECT_EQ(std::vector<int32_t>(run_.contour.begin(), run_.contour.begin() + 5),
                  (std::vector<int32_t>{3, 1, 2, 3, 0}));
        EXPECT_FALSE(boxShown("Error"));
    };

    // GDAL, from a text table and the types of its columns.
    const fs::path csv = folder_ / "tmp" / "pts.csv";
    {
        std::ofstream out(csv);
        for (size_t k = 0; k < names.size(); ++k) out << (k ? "," : "") << names[k];
        out << "\n";
        for (const auto& r : rows) {
            for (size_t k = 0; k < r.size(); ++k) out << (k ? "," : "") << r[k];
            out << "\n";
        }
        std::ofstream(folder_ / "tmp" / "pts.csvt")
            << "Integer,Real,Real,Real,Integer,String,Integer,Integer,String,String,Integer,String\n";
    }
    fs::remove(table_);
    const std::string gdal[] = {"ogr2ogr", "-f", "ESRI Shapefile", table_.string(), csv.string()};
    int32_t code = -1;
    ASSERT_EQ(runAndWait(gdal, code), 0);
    ASSERT_EQ(code, 0);
    {
        // The widths GDAL gave the fields, read back by shapelib.
        DBFHandle h = DBFOpen(table_.c_str(), "rb");
        ASSERT_NE(h, nullptr);
        int width = 0, decimals = 0;
        EXPECT_EQ(DBFGetFieldInfo(h, DBFGetFieldIndex(h, "SYM"), nullptr, &width, &decimals), FTInteger);
        EXPECT_EQ(width, 9);
        EXPECT_EQ(DBFGetFieldInfo(h, DBFGetFieldIndex(h, "Z"), nullptr, &width, &decimals), FTDouble);
        EXPECT_EQ(width, 24);
        EXPECT_EQ(decimals, 15);
        DBFGetFieldInfo(h, DBFGetFieldIndex(h, "DEL"), nullptr, &width, nullptr);
        EXPECT_EQ(width, 80);
        DBFClose(h);
    }
    check("GDAL");

    // shapelib, with fields of the types F and N.
    fs::remove(table_);
    {
        DBFHandle h = DBFCreate(table_.c_str());
        ASSERT_NE(h, nullptr);
        const struct {
            char type;
            int width, decimals;
        } kinds[] = {{'N', 10, 0}, {'F', 19, 11}, {'N', 19, 11}, {'F', 19, 11}, {'N', 10, 0},  {'C', 254, 0},
                     {'N', 10, 0}, {'N', 10, 0},  {'C', 254, 0}, {'C', 254, 0}, {'N', 10, 0}, {'C', 254, 0}};
        for (size_t k = 0; k < names.size(); ++k)
            ASSERT_EQ(DBFAddNativeFieldType(h, names[k].c_str(), kinds[k].type, kinds[k].width, kinds[k].decimals),
                      static_cast<int>(k));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t k = 0; k < names.size(); ++k) {
                const std::string& v = rows[r][k];
                const int i = static_cast<int>(r), f = static_cast<int>(k);
                if (v.empty())
                    DBFWriteNULLAttribute(h, i, f);
                else if (kinds[k].type == 'C')
                    DBFWriteStringAttribute(h, i, f, v.c_str());
                else
                    DBFWriteDoubleAttribute(h, i, f, std::stod(v));
            }
        DBFClose(h);
    }
    check("shapelib");
}

TEST_F(Loading, TheBoundaryListBesideTheTableIsTheOuterContour) {
    // A 3 x 3 grid of 10 m, its rim as record numbers 1 2 3 6 9 8 7 4 in
    // three lines of the list (the pattern row does not count); the middle
    // side points are already listed, so the polygon keeps its 8 points.
    std::vector<std::vector<std::string>> rows{{"", "", "", "", "", "", "", "", "", "", "", "muster"}};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
            rows.push_back({std::to_string(rows.size()), std::to_string(10 * i + 100), std::to_string(10 * j + 200),
                            "1", "", "", "", "", "", "", "", ""});
    std::vector<dbtest::Field> fields = kPoints;
    fields.erase(fields.begin() + 10);  // no rand field
    for (auto& r : rows) r.erase(r.begin() + 10);
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        fs::remove(out_ / "isoline" / "pts.con");
        {
            std::ofstream list(folder_ / "database" / "pts.con", std::ios::binary);
            list << "1 2" << end << "3 6 9" << end << " 8 7 4 " << end;
        }
        tooltables::writeTable(table_, fields, rows);
        run_ = MeasuredRun{};
        run_.path = table_.string();
        run_.dataSet = "pts";
        run_.capacity = 100009;
        cancel();  // the menu: leave
        std::vector<int64_t> a(100), b(100);
        ToolArguments args{run_.path, "", a, b, {}, {}, {}};
        RunRequest request;
        int32_t status = -1;
        ORVANTIU(run_, args, request, status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(request.leave);
        EXPECT_EQ(std::vector<int32_t>(run_.contour.begin(), run_.contour.begin() + 10),
                  (std::vector<int32_t>{8, 1, 2, 3, 6, 9, 8, 7, 4, 0}));
        // The outer contour file, read independently: the rim, closed.
        const LineFile f = readLineFile((out_ / "isoline" / "pts.con").string());
        ASSERT_EQ(f.elements.size(), 1u);
        ASSERT_EQ(f.elements[0].np, 9);
        EXPECT_EQ(f.elements[0].x, (std::vector<double>{100, 110, 120, 120, 120, 110, 100, 100, 100}));
        EXPECT_EQ(f.elements[0].y, (std::vector<double>{200, 200, 200, 210, 220, 220, 220, 210, 200}));
        EXPECT_TRUE(boxShown("pts.con saved"));
    }
    // A record number that names no point: message 80.
    fs::remove(out_ / "isoline" / "pts.con");
    std::ofstream(folder_ / "database" / "pts.con", std::ios::binary) << "1 2 12\n";
    run_ = MeasuredRun{};
    run_.path = table_.string();
    run_.dataSet = "pts";
    run_.capacity = 100009;
    std::vector<int64_t> a(100), b(100);
    ToolArguments args{run_.path, "", a, b, {}, {}, {}};
    RunRequest request;
    int32_t status = -1;
    ORVANTIU(run_, args, request, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("was not found"));
    EXPECT_FALSE(fs::exists(out_ / "isoline" / "pts.con"));
}

TEST_F(Loading, TheSavedTriangulationIsReadInEitherFormAndChecked) {
    // The square 1 (100,100), 2 (110,100), 3 (110,110), 4 (100,110); point 1 is a flow
    // marker (">w", 5 m) above its neighbour 2 (1 m): the triangle 1-2-4
    // goes, 2-3-4 stays, with point 3 without value (usable 0).
    auto pt = [](const std::string& x, const std::string& y, const std::string& z, const std::string& zexp,
                 const std::string& name) {
        return std::vector<std::string>{"", x, y, z, zexp, name, "", "", "", "", "", ""};
    };
    const std::vector<std::vector<std::string>> rows{pt("100", "100", "5", "", ">w"), pt("110", "100", "1", "", "a"),
                                                     pt("110", "110", "1", "38", "b"), pt("100", "110", "7", "", "c")};
    const fs::path tri = out_ / "result" / "pts.tri";
    LAKEFILES::Triangulation saved;
    saved.head = {2, 4, 0, 0, 0};
    saved.corners = {{{1, 2, 4}}, {{2, 3, 4}}};
    saved.neighbours = {{{0, 2, 0}}, {{0, 0, 1}}};
    struct Case {
        std::string why, text;
        int32_t answer;  // to the question about a new triangulation: 1 yes, 0 no, -1 not asked
        int32_t status, code, count;
        std::string box;
    };
    LAKEFILES::Triangulation stale = saved, unnamed = saved;
    stale.head[1] = 5;
    unnamed.corners[1][1] = 9;
    const std::vector<Case> cases{
        {"the count alone", "         2\n         1         2         4\n         2         3         4\n", -1, 0, 16, 1,
         ""},
        {"the five numbers", LAKEFILES::triangulationText(saved), -1, 0, 16, 1, ""},
        {"another point count, triangulate anew", LAKEFILES::triangulationText(stale), 1, 0, 8, 0, ""},
        {"another point count, refused", LAKEFILES::triangulationText(stale), 0, 1, 16, 0, "user abort"},
        {"a corner that names no point", LAKEFILES::triangulationText(unnamed), -1, 0, 8, 0,
         "Triangulation is incorrect"},
        {"a damaged file", "         2         4         0         0         0\n         1         x\n", -1, 1, 16, 0,
         "I/O-error during read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        ASSERT_EQ(load(rows), 0);
        std::ofstream(tri, std::ios::binary) << k.text;
        screen_->boxes.clear();
        if (k.answer >= 0) screen_->answer(k.answer == 1);
        int32_t code = 16, status = -1;
        loadTriangulation(run_, code, status);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(run_.triangleCount, k.count);
        if (!k.box.empty()) {
            EXPECT_TRUE(boxShown(k.box)) << k.box;
        }
        if (k.count == 1) {
            EXPECT_EQ(std::vector<int32_t>(run_.triangles.begin(), run_.triangles.begin() + 3),
                      (std::vector<int32_t>{2, 3, 4}));
            EXPECT_EQ(run_.usable[0], 0);
        }
    }
}

TEST_F(Loading, CheckDuplicatesMarksThemAndTheTableIsReadAnew) {
    // Points 2 and 3 lie 0.5 m apart with the same value: the duplicate
    // search (distance 1, tolerance 1, the first point kept) marks the
    // second deleted, and the menu comes back on the table read anew.
    auto pt = [](const std::string& n, const std::string& x) {
        return std::vector<std::string>{n, x, "100", "1", "", "p" + n, "", "", "", "", "", ""};
    };
    tooltables::writeTable(table_, kPoints, {pt("1", "100"), pt("2", "200"), pt("3", "200.5"), pt("4", "300")});
    openStore(32);  // the search's work area
    select(1079, 1);  // Check duplicates
    ok();
    type(1002, "1");  // the distance
    ok();
    type(1002, "1");  // the tolerance
    ok();
    select(1079, 1);  // keep the first point
    cancel();         // the menu again: leave
    std::vector<int64_t> a(100), b(100);
    const std::string file = table_.string();
    ToolArguments args{file, "", a, b, {}, {}, {}};
    int32_t status = -1;
    ORVANTIE(args, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    std::string marks;
    for (const auto& r : tooltables::readWithShapelib(table_)) marks += r.at("del").empty() ? "." : r.at("del");
    EXPECT_EQ(marks, "..y.");
}

TEST_F(Loading, TheMenuOffersTheActionsOfTheState) {
    auto codes = [](const MenuState& s) {
        std::vector<int32_t> c;
        for (const MenuItem& i : mainMenu(s)) c.push_back(i.code);
        return c;
    };
    struct Case {
        std::string state;
        MenuState s;
        std::vector<int32_t> codes;
    };
    const std::vector<int32_t> all{10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22};
    auto with = [](std::vector<int32_t> head, std::vector<int32_t> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        std::sort(head.begin(), head.end());
        return head;
    };
    const std::vector<Case> cases{
        {"no del, no rand, no triangle file", {}, {2, 5, 6, 8}},
        {"del and rand", {true, true, 7, false, 0, false, ""}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"missing values without a triangulation", {false, false, 7, true, 0, false, ""}, {2, 5, 6, 8}},
        {"a triangulation", {false, false, 17, false, 0, false, ""}, with({2, 5, 6, 8}, all)},
        {"a triangulation, values missing, parameter tables, outer contour",
         {false, false, 18, true, 2, true, "ab"},
         with({2, 5, 6, 8, 9, 14, 15, 23}, all)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        EXPECT_EQ(codes(k.s), k.codes);
    }
    // The parameter tables' items name the tables as the engine does, {i}
    // the grid's character: a code of fewer than four letters keeps "para"
    // whole (hrspara.dbf, hrspara1.dbf), a longer one gives its first four.
    const struct {
        const char* code;
        const char* table;
    } names[] = {{"ab", "abpara{i}.dbf"}, {"hrs", "hrspara{i}.dbf"}, {"exam", "exampar{i}.dbf"},
                 {"examples", "exampar{i}.dbf"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.code);
        const auto menu = mainMenu({false, false, 17, false, 1, false, n.code});
        auto text = [&](int32_t code) {
            const auto at = std::find_if(menu.begin(), menu.end(), [&](const MenuItem& i) { return i.code == code; });
            return at == menu.end() ? std::string() : FIXEDTEXT::trimRight(at->text);
        };
        EXPECT_EQ(text(14), std::string("Interpolation->") + n.table);
        EXPECT_EQ(text(15), std::string("Average, min., max.->") + n.table);
    }
    const auto items = mainMenu({false, false, 17, false, 1, false, "ab"});
    EXPECT_EQ(FIXEDTEXT::trimRight(items[1].text), "Create a boundary polygon manually");

    // The state from the files: none, a triangle file, with the project's
    // remaining-pit text file.
    run_ = MeasuredRun{};
    run_.dataSet = "pts";
    int32_t status = -1;
    EXPECT_EQ(triangulationState(run_, "proj1", status), 7);
    EXPECT_EQ(status, 0);
    run_.triangleCount = 4;
    EXPECT_EQ(triangulationState(run_, "proj1", status), 17);
    run_.triangleCount = 0;
    std::ofstream(out_ / "result" / "pts.tri") << "";
    EXPECT_EQ(triangulationState(run_, "proj1", status), 17);
    std::ofstream(projectFolder("geodbs") / "projrest.txt") << "";
    EXPECT_EQ(triangulationState(run_, "proj1", status), 18);
}

// Without a table the tool offers the data folder's ".d*" files, the
// tables ".dbf" and ".dat" alike, with their names as they are; Cancel ends
// it quietly.
// The parameter tables of a project code of three letters, whose tables
// keep "para" whole: the main grid's hrspara.dbf and the magnifier's
// hrspara1.dbf (hrspar1.dbf is no table of it).
TEST_F(Loading, TheParameterTablesOfAThreeLetterCode) {
    for (const char* name : {"hrspara.dbf", "hrspara1.dbf", "hrspar2.dbf"})
        std::ofstream(folder_ / "database" / name) << "x";
    EXPECT_EQ(parameterTableNames("hrs"), (std::vector<std::string>{"hrspara.dbf", "hrspara1.dbf"}));
}

TEST_F(Loading, TheTableChooserOffersTheDotDFilesOfTheDataFolder) {
    for (const char* name : {"Gelaende.DBF", "pegel.dat", "notes.txt", "quelle.dbf"})
        std::ofstream(folder_ / "database" / name) << "x";
    window().shownDialogs.clear();
    cancel();
    std::vector<int64_t> a(100), b(100);
    ToolArguments args{"", "", a, b, {}, {}, {}};
    int32_t status = -1;
    ORVANTIE(args, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_EQ(window().shownDialogs[0].items(1054), std::vector<std::string>{"d*"});
    EXPECT_EQ(window().shownDialogs[0].items(1053),
              (std::vector<std::string>{"Gelaende.DBF", "pegel.dat", "quelle.dbf"}));
}

// A river through the points, opened, triangulated through the menu and
// opened again: the river's points join the table's (its missing middle
// value interpolated along its length, (7 + 5) / 2 = 6 halfway), the
// triangle file's header carries the river line points and the river
// record as the triangulation writes them, and the next run on the table
// takes the saved triangulation without asking, since the header matches
// what the run built.
TEST_F(Loading, ARiverEntersTheTriangulationAndItsSavedHeader) {
    std::vector<std::vector<std::string>> rows;
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 5; ++i)
            rows.push_back({std::to_string(rows.size() + 1), std::to_string(1000 + 100 * i), std::to_string(1000 + 100 * j),
                            std::to_string(10 + i), "", "", "", "", "", "", "", ""});
    rows.push_back({"26", "0", "0", "0", "", "bach", "", "", "", "", "", ""});
    tooltables::writeTable(table_, kPoints, rows);
    const std::vector<dbtest::Field> line = {{"X", 'N', 12, 3}, {"Y", 'N', 12, 3}, {"Z", 'N', 10, 3}};
    openStore(64);  // the triangulation's graphic block
    tooltables::writeTable(out_ / "database" / "bach.dbg", line,
                           {{"1050", "1010", "5"}, {"1050", "1200", "0"}, {"1050", "1390", "7"}});
    auto open = [&] {
        run_ = MeasuredRun{};
        run_.path = table_.string();
        run_.dataSet = "pts";
        run_.capacity = 100026;
        std::vector<int64_t> a(100), b(100);
        ToolArguments args{run_.path, "", a, b, {}, {}, {}};
        RunRequest request;
        int32_t status = -1;
        ORVANTIU(run_, args, request, status);
        std::string shown;
        for (const auto& t : boxTexts()) shown += t + " | ";
        for (const auto& d : screen_->dialogs) shown += d.question + "? | ";
        for (const auto& d : window().shownDialogs) shown += "[" + d.caption + " " + std::to_string(d.templateId) + "] ";
        EXPECT_EQ(status, 0) << shown;
        EXPECT_TRUE(window().scriptDone()) << shown;
    };
    select(1079, 8);  // Triangulation
    ok();
    cancel();                // no distance for an outer contour
    screen_->answer(false);  // no view of the triangles
    cancel();                // the menu again: leave
    open();
    ASSERT_EQ(run_.np, 28);
    EXPECT_FLOAT_EQ(run_.value[25], 5.0f);
    EXPECT_FLOAT_EQ(run_.value[26], 6.0f);
    EXPECT_FLOAT_EQ(run_.value[27], 7.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(run_.name[26]), "<bach");
    EXPECT_EQ(std::vector<int32_t>(run_.river.begin(), run_.river.begin() + 5), (std::vector<int32_t>{3, 26, 27, 28, 0}));
    LAKEFILES::Triangulation t;
    ASSERT_EQ(LAKEFILES::readTriangulation((out_ / "result" / "pts.tri").string(), t),
              LAKEFILES::TriangulationRead::kRead);
    EXPECT_EQ(t.head[1], 28);
    EXPECT_EQ(t.head[2], 3);  // the river line points
    EXPECT_EQ(t.head[3], 0);  // no point added with a negative number
    EXPECT_EQ(t.head[4], 1);  // one river record
    // The river's sides are edges of the triangulation (its points numbered
    // 26, 27, 28 after the table's largest, 25).
    EXPECT_EQ(std::vector<int32_t>(run_.record.begin() + 25, run_.record.begin() + 28),
              (std::vector<int32_t>{26, 27, 28}));
    auto edge = [&](int32_t p, int32_t q) {
        for (const auto& c : t.corners)
            for (size_t k = 0; k < 3; ++k)
                if ((c[k] == p && c[(k + 1) % 3] == q) || (c[k] == q && c[(k + 1) % 3] == p)) return true;
        return false;
    };
    EXPECT_TRUE(edge(26, 27));
    EXPECT_TRUE(edge(27, 28));

    // Opened again, an action on the saved triangulation (the filling of
    // missing values): no question, no dialog, the menu again.
    screen_->boxes.clear();
    screen_->dialogs.clear();
    window().shownDialogs.clear();
    select(1079, 9);  // the first action past the triangulation
    ok();
    cancel();  // the menu again: leave
    open();
    EXPECT_TRUE(screen_->dialogs.empty());
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[1].templateId, 213);
    EXPECT_FALSE(boxShown("not available yet"));
    EXPECT_GT(run_.triangleCount, 0);
}

}  // namespace
