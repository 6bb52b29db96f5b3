// Tool Dbftopar on a small project: the chosen fields of a source table
// into the cells of a parameter table that its cell keys address, for the
// chosen layers; records of another magnifier or layer passed over, records
// outside the grid counted; the layer range remembered; the failures that
// leave the parameter table as it was. The tables are read back by shapelib
// and GDAL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "toolbox/launcher/talveron.h"
#include "toolbox/tools/parameters/dbftopar.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "foundation/base/safefile.h"
#include "tests/support/console_capture.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/whole_run_model.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kParameter = {{"LUPE", 'C', 1}, {"IS", 'N', 3}, {"JZ", 'N', 3},
                                                {"MG", 'N', 2},   {"KF", 'C', 10}, {"W", 'N', 7, 3}};
const std::vector<dbtest::Field> kSource = {{"LUPE", 'C', 1}, {"IS", 'N', 2}, {"JZ", 'N', 2}, {"MG", 'N', 1},
                                             {"KF", 'C', 8},   {"OTHER", 'C', 4}};

// The rows of a parameter table of i columns, j rows and l layers, kf
// "old" and w 1.5 in every cell.
std::vector<std::vector<std::string>> grid(int i, int j, int l) {
    return tooltables::gridRows(i, j, l, {"old", "1.5"});
}

class Dbftopar : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        parameter_ = folder_ / "database" / "projpar0.dbf";
        source_ = folder_ / "database" / "source.dbf";
        tooltables::writeTable(parameter_, kParameter, grid(3, 2, 2));
        tooltables::writeTable(source_, kSource,
                               {{"", "1", "1", "1", "k111", "x"},
                                {"", "3", "2", "2", "k322", "x"},
                                {"1", "1", "1", "1", "other", "x"},
                                {"", "4", "1", "1", "k411", "x"},
                                {"", "2", "1", "2", "k212", "x"}});
    }
    // The answers: the fields kf and other, the table, layers 1 to 2 (the
    // layer dialog only when asked).
    void answers(bool layers) {
        select(1169, 1);
        select(1169, 2);
        ok();
        select(1169, 1);
        ok();
        if (layers) {
            select(1106, 1);
            select(1106, 2);
            ok();
        }
    }
    int32_t run() {
        int32_t status = -1;
        DBFTOPAR(source_.string(), status);
        return status;
    }
    fs::path parameter_, source_;
};

// The closing box counts one value and one record passed over in the
// singular, in both languages: the five records of the source (three in
// the grid, is 4 outside), with a further record outside (is 5), or the
// record of cell 1, 1, 1 alone.
TEST_F(Dbftopar, TheCountsOfTheClosingBoxInBothLanguages) {
    const std::vector<std::string> outside = {"", "5", "1", "1", "k511", "x"}, alone = {"", "1", "1", "1", "k111", "x"};
    struct Case {
        int32_t language;
        int32_t records;  // 0: the record of cell 1, 1, 1 alone; 1 and 2: records outside
        const char* said;
    };
    const Case cases[] = {
        {1, 1, "projpar0.dbf: 3 values have been updated, 1 record outside the grid passed over"},
        {1, 2, "projpar0.dbf: 3 values have been updated, 2 records outside the grid passed over"},
        {1, 0, "projpar0.dbf: 1 value has been updated"},
        {2, 1, "projpar0.dbf: 3 Werte wurden aktualisiert, 1 Datensatz au\xDF" "erhalb des Gitters \xFC" "bergangen"},
        {2, 2, "projpar0.dbf: 3 Werte wurden aktualisiert, 2 Datens\xE4tze au\xDF" "erhalb des Gitters \xFC" "bergangen"},
        {2, 0, "projpar0.dbf: 1 Wert wurde aktualisiert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        INSTALL.language = c.language;
        screen().boxes.clear();
        tooltables::writeTable(parameter_, kParameter, grid(3, 2, 2));
        std::vector<std::vector<std::string>> rows = {alone};
        if (c.records > 0) {
            rows = {alone, {"", "3", "2", "2", "k322", "x"}, {"1", "1", "1", "1", "other", "x"}, {"", "4", "1", "1", "k411", "x"},
                    {"", "2", "1", "2", "k212", "x"}};
            if (c.records == 2) rows.push_back(outside);
        }
        tooltables::writeTable(source_, kSource, rows);
        answers(&c == cases);  // the layer dialog only the first time
        window().shownDialogs.clear();
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
        // The parameter tables' choice (after the fields') headed in the
        // language.
        ASSERT_GE(window().shownDialogs.size(), 2u);
        EXPECT_EQ(window().shownDialogs[1].text(1167),
                  c.language == 1 ? "Select from available files" : "Verf\xFCgbare Dateien");
        EXPECT_EQ(boxShown("1 value has been updated") || boxShown("1 Wert wurde"), c.records == 0);
    }
    INSTALL.language = 1;
}

TEST_F(Dbftopar, ChosenFieldsIntoTheAddressedCells) {
    answers(true);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("projpar0.dbf: 3 values have been updated, 1 record outside the grid passed over"));
    ASSERT_TRUE(tooltables::haveGdal());
    for (const auto& rows : {tooltables::readWithShapelib(parameter_), tooltables::readWithGdal(parameter_, folder_)}) {
        ASSERT_EQ(rows.size(), 12u);
        std::vector<std::string> kf;
        for (const auto& r : rows) kf.push_back(r.at("kf"));
        EXPECT_EQ(kf, (std::vector<std::string>{"k111", "old", "old", "k212", "old", "old", "old", "old", "old", "old",
                                                 "old", "k322"}));
        EXPECT_EQ(std::stod(rows[0].at("w")), 1.5);
    }
    // The same number of layers and all of them: no layer dialog the next
    // time.
    tooltables::writeTable(parameter_, kParameter, grid(3, 2, 2));
    window().shownDialogs.clear();
    answers(false);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(tooltables::readWithShapelib(parameter_)[0].at("kf"), "k111");
}

// The count is of the values whose text changed. The first run puts k111,
// k212 and k322 in: 3 values updated, k411 outside. The same run again
// finds each value there already: the table is left as it was (TLVTOOLS
// 806, byte for byte, nothing put in place), "0 values have been updated"
// beside the record outside. A source whose k322 became "new" and whose
// other rows stay: 1 value updated, where 3 were written before.
TEST_F(Dbftopar, TheCountIsOfTheValuesWhoseTextChanged) {
    const std::string unchanged =
        "No record of the table changed; it is left as it was, not written: database/projpar0.dbf";
    answers(true);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("projpar0.dbf: 3 values have been updated, 1 record outside the grid passed over"))
        << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxSaid(unchanged));

    const std::string before = fileContent(parameter_);
    const int64_t mark = SAFEFILE::placedCount();
    screen().boxes.clear();
    answers(false);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxSaid(unchanged)) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("projpar0.dbf: 0 values have been updated, 1 record outside the grid passed over"))
        << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(parameter_), before);
    EXPECT_TRUE(SAFEFILE::placedSince(mark).empty());

    tooltables::writeTable(source_, kSource,
                           {{"", "1", "1", "1", "k111", "x"},
                            {"", "3", "2", "2", "new", "x"},
                            {"", "2", "1", "2", "k212", "x"}});
    screen().boxes.clear();
    answers(false);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("projpar0.dbf: 1 value has been updated")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxSaid(unchanged));
    const auto rows = tooltables::readWithShapelib(parameter_);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].at("kf"), "k111");
    EXPECT_EQ(rows[3].at("kf"), "k212");
    EXPECT_EQ(rows[11].at("kf"), "new");
}

// From the command line and from the tool list, with the main grid's
// table and its magnifier's both chosen, one of them holding the source's
// value already: the run changes the other (read back by GDAL: cell 1, 1,
// 1 takes "new"), leaves the first byte for byte, and its count box (by
// the table's name) is followed by the line, or in the window the box,
// that names the table written by its path, never the one left as it was
// (TLVTOOLS 806 of the other names no file written), whether the changed
// table comes first in the list or second.
TEST_F(Dbftopar, FromTheCommandLineTheTableChangedIsNamedOfTwo) {
    const fs::path magnifier = folder_ / "database" / "projpar1.dbf";
    struct Case {
        bool mainChanges;  // the main grid's table (first in the list) changes, else the magnifier's
        bool toolList;     // started from the tool list, else from the command line
        const char* said;  // the closing line, whole, or the last box
        const char* count;
    };
    const Case cases[] = {
        {true, false, "Written: database/projpar0.dbf", "projpar0.dbf: 1 value has been updated"},
        {false, false, "Written: database/projpar1.dbf", "projpar1.dbf: 1 value has been updated"},
        {true, true, "Written: database/projpar0.dbf", "projpar0.dbf: 1 value has been updated"},
        {false, true, "Written: database/projpar1.dbf", "projpar1.dbf: 1 value has been updated"},
    };
    ASSERT_TRUE(tooltables::haveGdal());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.said) + (c.toolList ? " (tool list)" : ""));
        std::vector<std::vector<std::string>> main = grid(3, 2, 2), fine = grid(3, 2, 2);
        for (auto& row : fine) row[0] = "1";
        (c.mainChanges ? fine : main)[0][4] = "new";  // holds the source's value already
        tooltables::writeTable(parameter_, kParameter, main);
        tooltables::writeTable(magnifier, kParameter, fine);
        tooltables::writeTable(source_, kSource, {{"", "1", "1", "1", "new", "x"}, {"1", "1", "1", "1", "new", "x"}});
        const fs::path changed = c.mainChanges ? parameter_ : magnifier, kept = c.mainChanges ? magnifier : parameter_;
        const std::string keptBytes = fileContent(kept);
        TLV::CATCLS();
        DBFTOPAR_LAYERS = LayerRange{};
        screen().boxes.clear();
        const std::string file = source_.string();
        if (c.toolList) {
            window().menu(TLV::kMenuFile, 1);  // Tool...
            select(1082, shownPlace("Dbftopar"));
            ok();
            type(1052, file);  // the source table
            ok();
        }
        select(1169, 1);  // kf
        ok();
        select(1169, 1);  // both tables: a name chosen leaves the list, the next moves up
        select(1169, 1);
        ok();
        select(1106, 1);  // layers 1 to 2, then remembered for the second table
        select(1106, 2);
        ok();
        if (c.toolList) window().menu(TLV::kMenuFile, 4);  // Exit
        const char* argv[] = {"talveron", "Dbftopar", file.c_str()};
        int32_t status = -1;
        STARTUP(c.toolList ? 1 : 3, argv, status);
        EXPECT_EQ(status, 0);
        PARAMETERS::install();
        console_.take();
        EXPECT_EQ(MAINLOOP(), 0);
        SHUTDOWN();
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        const std::string out = console_.take();
        EXPECT_TRUE(boxShown(c.count)) << testing::PrintToString(boxTexts());
        if (c.toolList) {
            ASSERT_FALSE(boxTexts().empty());
            EXPECT_EQ(boxTexts().back(), c.said) << testing::PrintToString(boxTexts());
        } else {
            EXPECT_TRUE(holdsLine(out, c.said) && out.ends_with(std::string(c.said) + "\n")) << out;
        }
        EXPECT_EQ(fileContent(kept), keptBytes);
        const auto rows = tooltables::readWithGdal(changed, folder_);
        ASSERT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows[0].at("kf"), "new");
        for (size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k].at("kf"), "old") << k;
    }
}

// The tables offered are those the engine reads for each length of model
// name: a name of one to three letters keeps "para" whole (hrspara.dbf, its
// magnifier's hrspara1.dbf), a longer one takes its first four letters and
// "par" (abcdpar0.dbf, abcdpar1.dbf). The values go into the magnifier's
// table, the second offered, and only there.
TEST_F(Dbftopar, TheTablesOfEachLengthOfModelName) {
    struct Case {
        std::string code, global, magnifier;
    };
    const Case cases[] = {{"hrs", "hrspara.dbf", "hrspara1.dbf"},
                          {"abcd", "abcdpar0.dbf", "abcdpar1.dbf"},
                          {"abcdefgh", "abcdpar0.dbf", "abcdpar1.dbf"}};
    ASSERT_TRUE(tooltables::haveGdal());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        INSTALL.projectCode = c.code;
        for (const auto& e : fs::directory_iterator(folder_ / "database")) fs::remove(e.path());
        const fs::path global = folder_ / "database" / c.global, magnifier = folder_ / "database" / c.magnifier;
        tooltables::writeTable(global, kParameter, grid(3, 2, 2));
        std::vector<std::vector<std::string>> fine = grid(3, 2, 2);
        for (auto& row : fine) row[0] = "1";
        tooltables::writeTable(magnifier, kParameter, fine);
        tooltables::writeTable(source_, kSource,
                               {{"1", "1", "1", "1", "m111", "x"},
                                {"1", "3", "2", "2", "m322", "x"},
                                {"", "1", "1", "1", "g111", "x"}});
        TLV::CATCLS();
        const bool layers = !DBFTOPAR_LAYERS.layers;
        select(1169, 1);
        ok();
        select(1169, 2);  // the magnifier's table
        ok();
        if (layers) {
            select(1106, 1);
            select(1106, 2);
            ok();
        }
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        for (const auto& rows : {tooltables::readWithShapelib(magnifier), tooltables::readWithGdal(magnifier, folder_)}) {
            ASSERT_EQ(rows.size(), 12u);
            std::vector<std::string> kf;
            for (const auto& r : rows) kf.push_back(r.at("kf"));
            EXPECT_EQ(kf, (std::vector<std::string>{"m111", "old", "old", "old", "old", "old", "old", "old", "old",
                                                     "old", "old", "m322"}));
        }
        for (const auto& r : tooltables::readWithShapelib(global)) EXPECT_EQ(r.at("kf"), "old");
    }
}

// The table Dbftopar writes is the table the engine runs, for a model name
// of three letters: the project "hrs", a confined strip of three cells of
// 100 m (one row, one layer 10 m thick, kf 1e-4 m/s) between given heads
// of 100 m and 90 m on its outer faces (a given head in a cell of the
// edge acts at the model's face), its global parameter table hrspara.dbf
// (the name of a three-letter model that gives the grid's size and its
// parameters both). Dbftopar carries KF1 2.00 and KE1 -5 of a source table
// into the eastern cell. Steady, the strip passes Q = 10 m / (dx / (b w)
// (1 / K + 1 / K + 1 / K3)) = 10 / (0.1 x 70,000) = 1.4286e-3 m3/s, and
// the heads at the centres are 100 - Q dx / 2 / (K b w) = 99.286 m, less
// Q dx / (K b w) = 97.857 m, less Q (dx / 2) (1 / K + 1 / K3) / (b w) =
// 93.571 m (the table as it was gives 98.333, 95 and 91.667 m).
TEST_F(Dbftopar, TheEngineRunsTheTableItWroteForAShortModelName) {
    wholerun::Model m = wholerun::shortNameStrip(
        3, 1, [](int, int, int) { return wholerun::aquifer(0.0, 10.0, "1.00", -4, 100.0); });
    INSTALL.projectCode = "hrs";
    const fs::path table = folder_ / "database" / "hrspara.dbf";
    wholerun::writeTable(table, wholerun::globalTable(m));
    const std::vector<dbtest::Field> source = {{"LUPE", 'C', 1}, {"IS", 'N', 2}, {"JZ", 'N', 2},
                                               {"MG", 'N', 1},   {"KF1", 'N', 6, 2}, {"KE1", 'N', 3}};
    tooltables::writeTable(source_, source, {{"", "3", "1", "1", "2.00", "-5"}});
    TLV::CATCLS();
    const bool layers = !DBFTOPAR_LAYERS.layers;
    // KF1, then KE1: a field chosen leaves the list of those available.
    select(1169, 1);
    select(1169, 1);
    ok();
    select(1169, 1);  // hrspara.dbf, the one table of the model
    ok();
    if (layers) {
        select(1106, 1);
        ok();
    }
    ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("hrspara.dbf: 2 values have been updated")) << ::testing::PrintToString(boxTexts());
    // The eastern cell's record (the third of the table's nodes) holds the
    // source's values, read back by shapelib.
    const auto rows = tooltables::readWithShapelib(table);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2].at("is"), "3");
    EXPECT_EQ(std::stod(rows[2].at("kf1")), 2.0);
    EXPECT_EQ(std::stoi(rows[2].at("ke1")), -5);
    EXPECT_EQ(std::stoi(rows[1].at("ke1")), -4);

    m.files["talveron/hrs/data/hrspara.dbf"] = wholerun::readFile(table);
    const wholerun::ModelRun run = wholerun::runModel(m, "dbftopar_short_name");
    ASSERT_EQ(run.status, 0) << run.report();
    const double Q = 10.0 / (0.1 * (1e4 + 1e4 + 5e4));
    const double expected[] = {100.0 - Q * 0.05 * 1e4, 100.0 - Q * 0.15 * 1e4, 90.0 + Q * 0.05 * 5e4};
    EXPECT_NEAR(expected[1], 97.857, 1e-3);
    for (int is = 1; is <= 3; ++is)
        EXPECT_NEAR(wholerun::ModelRun::number(run.cell("202001.02", is, 1, 1), "H"), expected[is - 1], 2e-3)
            << "column " << is << "\n" << run.report();
    INSTALL.projectCode = "proj1";
}

TEST_F(Dbftopar, OnlyTheChosenLayers) {
    select(1169, 1);
    ok();
    select(1169, 1);
    ok();
    select(1106, 2);  // layer 2 alone
    ok();
    EXPECT_EQ(run(), 0);
    const auto rows = tooltables::readWithShapelib(parameter_);
    EXPECT_EQ(rows[0].at("kf"), "old");
    EXPECT_EQ(rows[3].at("kf"), "k212");
    EXPECT_EQ(rows[11].at("kf"), "k322");
    EXPECT_EQ(window().shownDialogs[2].items(1106), (std::vector<std::string>{"MGWL  1   ", "MGWL  2   "}));
    EXPECT_EQ(window().shownDialogs[2].text(1102), "Select MGWL projpar0.dbf");
}

// The key fields read by their header's widths, in the layout the
// project's own tables have for 1,000 columns and 100 layers (IS and JZ of
// four places, MG of three) and in one wider still (IS of six): the same
// cells are addressed as by the narrow source, whatever the widths.
TEST_F(Dbftopar, KeyFieldsOfEveryWidthAddressTheirCells) {
    const int widths[][3] = {{4, 4, 3}, {6, 5, 4}};
    for (const auto& w : widths) {
        SCOPED_TRACE(std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]));
        tooltables::writeTable(parameter_, kParameter, grid(3, 2, 2));
        std::vector<dbtest::Field> source = kSource;
        for (int k = 0; k < 3; ++k) source[static_cast<size_t>(k + 1)].width = w[k];
        tooltables::writeTable(source_, source,
                               {{"", "1", "1", "1", "k111", "x"},
                                {"", "3", "2", "2", "k322", "x"},
                                {"", "1001", "1", "1", "k", "x"},
                                {"", "2", "1", "2", "k212", "x"}});
        TLV::CATCLS();
        answers(!DBFTOPAR_LAYERS.layers);
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxShown("projpar0.dbf: 3 values have been updated, 1 record outside the grid passed over"));
        std::vector<std::string> kf;
        for (const auto& r : tooltables::readWithShapelib(parameter_)) kf.push_back(r.at("kf"));
        EXPECT_EQ(kf, (std::vector<std::string>{"k111", "old", "old", "k212", "old", "old", "old", "old", "old", "old",
                                                 "old", "k322"}));
    }
}

// A source record of a layer the table has not (layer 3 of a table of two
// layers, layer 102 of one of 101) lies outside its grid whatever layers
// are chosen: counted with the records outside; a record of a layer the
// table has but not chosen is passed over silently. Layer 1 alone chosen:
// cell (1, 1, 1) takes k111 (record 1), cell (2, 1, 2) keeps "old". The
// layer list shows every layer as the other tools' layer lists do, "MGWL"
// and the number right-aligned in three places: "MGWL  1", "MGWL100".
TEST_F(Dbftopar, ARecordOfALayerTheTableHasNotIsCountedOutsideWhateverLayersAreChosen) {
    struct Case {
        int layers;
        const char* beyond;
        const char* lastItem;
    };
    const Case cases[] = {{2, "3", "MGWL  2   "}, {101, "102", "MGWL101   "}};
    std::vector<dbtest::Field> parameter = kParameter, source = kSource;
    parameter[3].width = 3;
    source[3].width = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        tooltables::writeTable(parameter_, parameter, grid(3, 2, c.layers));
        tooltables::writeTable(source_, source,
                               {{"", "1", "1", "1", "k111", "x"},
                                {"", "2", "1", "2", "k212", "x"},
                                {"", "2", "1", c.beyond, "kout", "x"}});
        TLV::CATCLS();
        window().shownDialogs.clear();
        DBFTOPAR_LAYERS = LayerRange{};
        select(1169, 1);
        ok();
        select(1169, 1);
        ok();
        select(1106, 1);  // layer 1 alone
        ok();
        ASSERT_EQ(run(), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxShown("projpar0.dbf: 1 value has been updated, 1 record outside the grid passed over"))
            << ::testing::PrintToString(boxTexts());
        const auto rows = tooltables::readWithShapelib(parameter_);
        ASSERT_EQ(rows.size(), static_cast<size_t>(12 * c.layers / 2));
        EXPECT_EQ(rows[0].at("kf"), "k111");
        const size_t cell212 = static_cast<size_t>(2 + (2 - 1) * c.layers - 1);
        EXPECT_EQ(rows[cell212].at("mg"), "2");
        EXPECT_EQ(rows[cell212].at("kf"), "old");
        for (const auto& r : rows) {
            if (r.at("kf") != "old") {
                EXPECT_EQ(r.at("kf"), "k111") << r.at("is") << r.at("jz") << r.at("mg");
            }
        }
        ASSERT_EQ(window().shownDialogs.size(), 3u);
        const std::vector<std::string> items = window().shownDialogs[2].items(1106);
        ASSERT_EQ(items.size(), static_cast<size_t>(c.layers));
        EXPECT_EQ(items.front(), "MGWL  1   ");
        EXPECT_EQ(items.back(), c.lastItem);
        if (c.layers > 99) {
            EXPECT_EQ(items[98], "MGWL 99   ");
            EXPECT_EQ(items[99], "MGWL100   ");
        }
    }
}

TEST_F(Dbftopar, RefusalsAndFailuresLeaveTheTable) {
    const std::string before = fileContent(parameter_);
    // A table not in the required order: the update stops, the table stays.
    auto rows = grid(3, 2, 2);
    std::swap(rows[2], rows[3]);
    tooltables::writeTable(parameter_, kParameter, rows);
    const std::string unsorted = fileContent(parameter_);
    answers(true);
    EXPECT_EQ(run(), 1);
    // The source's record of cell (2, 1, 2) addresses record
    // 2 + ((1 - 1) x 3 + 2 - 1) x 2 = 4, which holds (2, 1, 1).
    const auto said = [&] {
        std::string t;
        for (const std::string& b : boxTexts()) t += b + "|";
        return std::regex_replace(t, std::regex(" +"), " ");
    };
    EXPECT_NE(said().find("Record 4 is incorrectly sorted: its key (is, jz, mg) is 2, 1, 1, its cell's 2, 1, 2:"),
              std::string::npos)
        << said();
    EXPECT_NE(said().find("projpar0.dbf"), std::string::npos) << said();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pupdat", "dbftopar"}));
    EXPECT_EQ(fileContent(parameter_), unsorted);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);

    // A table short of one record in the middle, its last record the last
    // cell's: cell (3, 2, 2) would be record 2 + ((2 - 1) x 3 + 3 - 1) x 2 =
    // 12 of 11.
    rows = grid(3, 2, 2);
    rows.erase(rows.begin() + 5);
    tooltables::writeTable(parameter_, kParameter, rows);
    const std::string shortTable = fileContent(parameter_);
    TLV::CATCLS();
    screen().boxes.clear();
    answers(false);  // the layers as the run before chose them
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_NE(said().find("The cell (is, jz, mg) 3, 2, 2 would be record 12 of 11 records: too short or unsorted:"),
              std::string::npos)
        << said();
    EXPECT_EQ(fileContent(parameter_), shortTable);

    // A magnifier code wider than its two places is refused.
    tooltables::writeTable(parameter_, kParameter, grid(3, 2, 2));
    std::vector<dbtest::Field> wide = kSource;
    wide[0].width = 3;
    tooltables::writeTable(source_, wide, {{"", "1", "1", "1", "k", "x"}});
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Field lupe is wider than its place in the cell key:"));
    EXPECT_EQ(fileContent(parameter_), before);

    // Without mg: the message, status 1, nothing changed.
    std::vector<dbtest::Field> noLayer = {{"LUPE", 'C', 1}, {"IS", 'N', 2}, {"JZ", 'N', 2}, {"KF", 'C', 8}};
    tooltables::writeTable(source_, noLayer, {{"", "1", "1", "k"}});
    TLV::CATCLS();
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("Dataset does not contain all fields lupe, is, jz, mg."));
    EXPECT_EQ(fileContent(parameter_), before);

    // No parameter table: the message names the global grid's table of
    // each naming as the engine names it for the model's name, status 1.
    fs::remove(parameter_);
    tooltables::writeTable(source_, kSource, {{"", "1", "1", "1", "k", "x"}});
    struct Missing {
        std::string code;
        std::vector<std::string> named;
    };
    // The names as they read, each followed by its text, in an error box.
    const Missing missing[] = {{"proj1", {"proj1 was found", "projpara.dbf,", "projpar0.dbf or", "projpa00.dbf in"}},
                               {"hrs", {"hrs was found", "hrspara.dbf,", "hrspara0.dbf or", "hrspa00.dbf in"}}};
    for (const Missing& m : missing) {
        INSTALL.projectCode = m.code;
        TLV::CATCLS();
        select(1169, 1);
        ok();
        screen().boxes.clear();
        EXPECT_EQ(run(), 1);
        const std::string said = ::testing::PrintToString(boxTexts());
        EXPECT_NE(said.find("No parameter table of the model"), std::string::npos) << said;
        for (const std::string& name : m.named) EXPECT_NE(said.find(name), std::string::npos) << name << " " << said;
        EXPECT_NE(said.find("database"), std::string::npos) << said;
        const auto box = std::find_if(screen().boxes.begin(), screen().boxes.end(), [](const auto& b) {
            return b.text.find("No parameter table of the model") != std::string::npos;
        });
        ASSERT_NE(box, screen().boxes.end());
        EXPECT_EQ(box->kind, 1) << "the error icon";
    }
}

}  // namespace
