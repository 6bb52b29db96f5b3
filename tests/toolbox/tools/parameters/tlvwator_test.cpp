// Tool Tlvwator on a small project: the river levels of a results listing
// into the boundary values of the records of kind "a" with the same full
// boundary name, on listings and tables of cases; the whole program run
// from the command line without a display, and the program's main loop in
// which the user chooses the tool from the tool list and the listing in the
// file selector. The table is read back by shapelib and GDAL.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/graphics/graprim.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/progress_watch.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/launcher/talveron.h"
#include "foundation/register/arrays.h"
#include "toolbox/tools/parameters/tlvwator.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kRabe = {{"NAME", 'C', 3}, {"LUPE", 'C', 1}, {"IS", 'N', 3},      {"JZ", 'N', 3},
                                          {"MG", 'N', 2},   {"HZ", 'C', 1},   {"RANDWERT", 'N', 8, 3}};

// A data line: the name in working columns 1 to 12 (or 13), the level in 22
// to 30.
std::string data(const std::string& name, const std::string& level) {
    std::string line = std::string(6, ' ') + FIXEDTEXT::fit(name, 21);
    return line + std::string(9 - std::min<size_t>(9, level.size()), ' ') + level;
}
const std::string kHeader = "      name                 hr in m  qr in m3/s";

class Tlvwator : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        listing_ = folder_ / "result" / "wlist";
        table_ = folder_ / "database" / "projrabe.dbf";
    }
    void listing(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        writeContent(listing_, text);
    }
    std::vector<std::string> values() const {
        std::vector<std::string> v;
        for (const auto& r : tooltables::readWithShapelib(table_)) v.push_back(r.at("randwert"));
        return v;
    }
    int32_t run() {
        int32_t status = -1;
        TLVWATOR(listing_.string(), status);
        return status;
    }
    fs::path listing_, table_;
};

TEST_F(Tlvwator, LevelsIntoTheBoundaryValues) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::vector<std::string>> records;
        std::vector<std::string> values;
        const char* report;
        int32_t status = 0;
    };
    const Case cases[] = {
        {"one section, two of three names of kind a",
         {"listing of the rivers", kHeader, data("riv0 12 34 1", "101.25"), data("riv0 13 34 1", "102.5"),
          data("riv0 14 34 1", "103.0"), "HDD-end", data("riv0 20 34 1", "9")},
         {{"riv", "", "12", "34", "1", "a", "1"},
          {"riv", "0", "13", "34", "1", "a", "1"},
          {"riv", "", "20", "34", "1", "a", "1"},
          {"riv", "", "14", "34", "1", "b", "1"}},
         {"101.250", "102.500", "1", "1"},
         "2 records of projrabe.dbf have been changed"},
        {"a level without a point has one implied decimal",
         {kHeader, data("riv0 12 34 1", "1055")},
         {{"riv", "", "12", "34", "1", "a", "1"}},
         {"105.500"},
         "1 record of projrabe.dbf has been changed"},
        {"the same name twice",
         {kHeader, data("abc0  1  1 1", "1.0"), data("abc0  2  1 1", "2.0"), data("abc0  1  1 1", "3.0")},
         {{"abc", "", "1", "1", "1", "a", ""}, {"abc", "", "2", "1", "1", "a", ""}, {"abc", "", "1", "1", "1", "a", ""}},
         {"1.000", "2.000", "3.000"},
         "3 records of"},
        {"only the last section counts, also after a longer one",
         {kHeader, data("riv0 12 34 1", "1.0"), data("riv0 13 34 1", "2.0"), kHeader, data("riv0 13 34 1", "7.0")},
         {{"riv", "", "12", "34", "1", "a", "5"}, {"riv", "", "13", "34", "1", "a", "5"}},
         {"5", "7.000"},
         "1 record of projrabe.dbf has been changed"},
        // A file without a table of river levels (a listing of a model
        // without rivers, or no listing at all) is refused, naming it; the
        // table stays as it was.
        {"no section", {data("riv0 12 34 1", "1.0")}, {{"riv", "", "12", "34", "1", "a", "5"}}, {"5"},
         "The file holds no table of river levels", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        listing(c.lines);
        tooltables::writeTable(table_, kRabe, c.records);
        EXPECT_EQ(run(), c.status);
        EXPECT_EQ(values(), c.values);
        EXPECT_TRUE(boxShown(c.report)) << testing::PrintToString(boxTexts());
        EXPECT_EQ(MEMNR(ARR::fluname), 0);
    }
    ASSERT_TRUE(tooltables::haveGdal());
    EXPECT_EQ(std::stod(tooltables::readWithGdal(table_, folder_)[0].at("randwert")), 5.0);
}

// The closing words in a German installation: one record changed in the
// singular ("In 1 Zeile von ..."), two in the plural.
TEST_F(Tlvwator, TheChangedRecordsInGerman) {
    const std::pair<int32_t, const char*> cases[] = {
        {1, "In 1 Zeile von projrabe.dbf wurden Werte eingetragen"},
        {2, "In 2 Zeilen von projrabe.dbf wurden Werte eingetragen"},
    };
    INSTALL.language = 2;
    for (const auto& [count, said] : cases) {
        SCOPED_TRACE(said);
        screen().boxes.clear();
        listing({kHeader, data("riv0 12 34 1", "101.25"), data("riv0 13 34 1", "102.5")});
        std::vector<std::vector<std::string>> records = {{"riv", "", "12", "34", "1", "a", "1"}};
        if (count == 2) records.push_back({"riv", "", "13", "34", "1", "a", "1"});
        tooltables::writeTable(table_, kRabe, records);
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(boxShown(said)) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// A listing whose last line has no end (what is left of a listing cut
// short, also within a level), and one whose header of river levels does
// not stand over the columns the levels are read from (bytes lost or
// overwritten before it), are refused with their messages, naming the
// file; the table stays as it was, and the sound listing then changes it.
TEST_F(Tlvwator, CutListingsAndHeadersOffTheirColumnsAreRefused) {
    const std::string sound = kHeader + "\r\n" + data("riv0 12 34 1", "101.25") + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"cut within the level", sound.substr(0, sound.size() - 4), "The listing ends within a line (the file is cut):"},
        {"cut after the level", sound.substr(0, sound.size() - 2), "The listing ends within a line (the file is cut):"},
        {"header three columns on", "\xFF\xFF\xFF" + sound, "Line 1 of the listing heads a table of river levels"},
        {"header one column back", sound.substr(1), "Line 1 of the listing heads a table of river levels"},
        {"a second header off its columns",
         sound + std::string(3, ' ') + kHeader + "\r\n" + data("riv0 12 34 1", "7.0") + "\r\n",
         "Line 3 of the listing heads a table of river levels"},
    };
    tooltables::writeTable(table_, kRabe, {{"riv", "", "12", "34", "1", "a", "1"}});
    const std::string table = fileContent(table_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        writeContent(listing_, c.bytes);
        EXPECT_EQ(run(), 1);
        EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("result/wlist")) << testing::PrintToString(boxTexts());
        EXPECT_EQ(fileContent(table_), table);
        EXPECT_EQ(fileContent(listing_), c.bytes);
        EXPECT_EQ(MEMNR(ARR::fluname), 0);
    }
    // The caption may stand anywhere over the level's nine columns.
    for (const std::string& header : {" " + kHeader, kHeader}) {
        writeContent(listing_, header + "\r\n" + data("riv0 12 34 1", "101.25") + "\r\n");
        tooltables::writeTable(table_, kRabe, {{"riv", "", "12", "34", "1", "a", "1"}});
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(values(), std::vector<std::string>{"101.250"});
    }
}

TEST_F(Tlvwator, WideNamesAndTablesThatDoNotFit) {
    // A 2-wide lupe: 13-character names; a main grid " 0" is read as blank.
    std::vector<dbtest::Field> wide = kRabe;
    wide[1].width = 2;
    listing({kHeader, data("riv 0 12 34 1", "4.0")});
    tooltables::writeTable(table_, wide, {{"riv", "", "12", "34", "1", "a", "1"}});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(values(), std::vector<std::string>{"4.000"});
    // name not the first field: the layout message, nothing changed.
    std::vector<dbtest::Field> moved = {{"HZ", 'C', 1},   {"NAME", 'C', 3},  {"LUPE", 'C', 1},     {"IS", 'N', 3},
                                        {"JZ", 'N', 3},   {"MG", 'N', 2},    {"RANDWERT", 'N', 8, 3}};
    tooltables::writeTable(table_, moved, {{"a", "riv", "", "12", "34", "1", "1"}});
    const std::string before = fileContent(table_);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(boxShown("Full name of boundary condition must have 12 letters"));
    EXPECT_EQ(fileContent(table_), before);
    // A level too wide for randwert at its decimal: with none; one that
    // fits in no decimals in the field widened for it.
    std::vector<dbtest::Field> narrow = kRabe;
    narrow[6].width = 5;
    narrow[6].decimals = 1;
    listing({kHeader, data("riv0 12 34 1", "12345.5")});
    tooltables::writeTable(table_, narrow, {{"riv", "", "12", "34", "1", "a", "1"}});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(values(), std::vector<std::string>{"12346"});
    listing({kHeader, data("riv0 12 34 1", "-123456.5")});
    tooltables::writeTable(table_, narrow, {{"riv", "", "12", "34", "1", "a", "1"}});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(values(), std::vector<std::string>{"-123456"});
    // A listing that cannot be read.
    TLV::CATCLS();
    fs::remove(listing_);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxShown("I/O-error during read:"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"waterrd", "tlvwator"}));
}

// A level beyond the single-precision range (1e39 either way, a listing
// damaged or written by another program) is refused where the listing is
// read, naming its line, the field and the file; the table stays as it
// was byte for byte. The largest single the tool takes, 3.4e38 either way,
// goes into the record, its field widened for it.
TEST_F(Tlvwator, LevelsBeyondTheSingleRangeAreRefusedWhereTheyAreRead) {
    struct Case {
        const char* level;
        const char* said;  // blank: taken
        double value;
        bool waters = false;  // the section of the waters' levels (hb)
    };
    const Case cases[] = {
        {"1E39", "Record 2: the field HR holds 1.00000E+39", 0.0},
        {"-1.0E+39", "Record 2: the field HR holds -1.00000E+39", 0.0},
        {"1E39", "Record 2: the field HB holds 1.00000E+39", 0.0, true},
        {"3.4E+38", "", 3.4e38},
        {"-3.4E+38", "", -3.4e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TLV::CATCLS();
        screen().boxes.clear();
        const std::string header = c.waters ? "      name                 hb in m  qb in m3/s" : kHeader;
        listing({header, data("riv0 12 34 1", c.level), data("riv0 13 34 1", "2.0")});
        tooltables::writeTable(table_, kRabe, {{"riv", "", "12", "34", "1", "a", "1"}, {"riv", "", "13", "34", "1", "a", "1"}});
        const std::string before = fileContent(table_);
        if (*c.said != '\0') {
            EXPECT_EQ(run(), 1);
            EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("(no number, or outside -3.40000E+38 to 3.40000E+38):")) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown("result/wlist")) << testing::PrintToString(boxTexts());
            EXPECT_EQ(traceback(), (std::vector<std::string>{"waterrd", "tlvwator"}));
            EXPECT_EQ(fileContent(table_), before);
        } else {
            EXPECT_EQ(run(), 0);
            EXPECT_TRUE(boxShown("2 records of projrabe.dbf have been changed")) << testing::PrintToString(boxTexts());
            const auto v = values();
            ASSERT_EQ(v.size(), 2u);
            EXPECT_NEAR(std::stod(v[0]) / c.value, 1.0, 1.0e-7) << v[0];
            EXPECT_EQ(v[1], "2.000");
            ASSERT_TRUE(tooltables::haveGdal());
            EXPECT_NEAR(std::stod(tooltables::readWithGdal(table_, folder_)[0].at("randwert")) / c.value, 1.0, 1.0e-7);
        }
        EXPECT_EQ(MEMNR(ARR::fluname), 0);
    }
}

// A level that its record's field cannot hold (randwert a character field
// of four, 101.25 for the third of four records) ends the update with its
// message, naming the record, while the progress window of the update
// stands; after it the window is out of sight and the table as it was.
TEST_F(Tlvwator, AnUpdateThatStopsClosesItsProgressWindow) {
    std::vector<dbtest::Field> character = kRabe;
    character[6] = {"RANDWERT", 'C', 4};
    listing({kHeader, data("riv0 12 34 1", "1.0"), data("riv0 13 34 1", "2.0"), data("riv0 14 34 1", "101.25"),
             data("riv0 15 34 1", "4.0")});
    const std::vector<std::vector<std::string>> records = {{"riv", "", "12", "34", "1", "a", "0"},
                                                           {"riv", "", "13", "34", "1", "a", "0"},
                                                           {"riv", "", "14", "34", "1", "a", "0"},
                                                           {"riv", "", "15", "34", "1", "a", "0"}};
    tooltables::writeTable(table_, character, records);
    const std::string before = fileContent(table_);
    MovingStopwatch stopwatch;
    EXPECT_EQ(run(), 1);
    expectProgressGoneAfter(screen(), "Record 3");
    EXPECT_TRUE(boxShown("RANDWERT")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table_), before);
    EXPECT_EQ(MEMNR(ARR::fluname), 0);
    // The next update shows its window again and closes it at its end,
    // before its report.
    const int32_t shown = screen().shows;
    tooltables::writeTable(table_, kRabe, records);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(values(), (std::vector<std::string>{"1.000", "2.000", "101.250", "4.000"}));
    EXPECT_GT(screen().shows, shown);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("4 records of projrabe.dbf have been changed"), std::string::npos);
    EXPECT_TRUE(screen().boxes.back().behind.empty());
    EXPECT_TRUE(screen().standing.empty());
}

// A table in the engine's own widths (name of 12, is and jz of 4, mg of
// 3): each record's full name is made of its fields as the engine names
// the boundary. The river's head has no cell and is no line of a listing,
// not even one written with zeros for the cell; a cell's record of kind
// "a" takes its level.
TEST_F(Tlvwator, NamesMadeOfTheFieldsAsTheEngineNamesTheBoundaries) {
    const std::vector<dbtest::Field> engine = {{"NAME", 'C', 12}, {"LUPE", 'C', 1}, {"IS", 'N', 4},
                                               {"JZ", 'N', 4},    {"MG", 'N', 3},   {"HZ", 'C', 1},
                                               {"RANDWERT", 'N', 12, 3}};
    listing({kHeader, data("riv   0  0 0", "97.11"), data("riv   3 45 1", "98.47"), data("riv0 14 45 1", "96.2")});
    tooltables::writeTable(table_, engine,
                           {{"riv", "", "", "", "", "a", "98.5"},
                            {"riv", "", "3", "45", "1", "a", "0"},
                            {"riv", "0", "14", "45", "1", "a", "0"},
                            {"riv", "", "3", "45", "1", "q", "7"}});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(values(), (std::vector<std::string>{"98.5", "98.470", "96.200", "7"}));
    EXPECT_TRUE(boxShown("2 records of projrabe.dbf have been changed"));
}

TEST_F(Tlvwator, TheProgramRunsTheToolFromTheCommandLine) {
    writeContent(folder_ / "filname", fileContent(folder_ / "filname"));
    listing({kHeader, data("riv0 12 34 1", "99.5")});
    tooltables::writeTable(table_, kRabe, {{"riv", "", "12", "34", "1", "a", "1"}});
    const std::string out = (folder_ / "out.txt").string();
    const std::string arguments[] = {"/bin/sh", "-c", "unset DISPLAY; cd \"$1\" && \"$0\" Tlvwator \"$2\" >\"$3\" 2>&1",
                                     TALVERON_PROGRAM, folder_.string(), listing_.string(), out};
    int32_t code = -1;
    ASSERT_EQ(runAndWait(arguments, code), 0);
    EXPECT_EQ(code, 0) << fileContent(out);
    EXPECT_NE(fileContent(out).find("1 record of projrabe.dbf has been changed"), std::string::npos)
        << fileContent(out);
    ASSERT_TRUE(tooltables::haveGdal());
    EXPECT_EQ(std::stod(tooltables::readWithGdal(table_, folder_)[0].at("randwert")), 99.5);
}

// The interactive program: "Tool... ", Tlvwator from the tool list, the
// listing from the file selector (which starts in the project's folder
// result and lists only names beginning with "w"), the report, "Exit".
class TlvwatorFromTheToolList : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        PARAMETERS::install();
        installation();
        folder_ = project("proj1");
        enter(folder_);
    }
    void TearDown() override {
        SHUTDOWN();
        LauncherFixture::TearDown();
    }
    fs::path folder_;
};

TEST_F(TlvwatorFromTheToolList, TheUserChoosesTheToolAndTheListing) {
    writeContent(folder_ / "result" / "wlist",
                 kHeader + "\r\n" + data("riv0 12 34 1", "88.25") + "\r\n" + data("riv0 13 34 1", "89.5") + "\r\n");
    writeContent(folder_ / "result" / "other", "not a listing\r\n");
    const fs::path table = folder_ / "database" / "projrabe.dbf";
    tooltables::writeTable(table, kRabe,
                           {{"riv", "", "12", "34", "1", "a", "1"}, {"riv", "0", "13", "34", "1", "b", "1"}});
    int32_t status = -1;
    const char* argv[] = {"talveron"};
    STARTUP(1, argv, status);
    ASSERT_EQ(status, 0);
    int32_t item = 0, counted = 0;
    for (const auto& t : LAUNCH.tools) {
        if (t.hidden) continue;
        ++counted;
        if (FIXEDTEXT::trimRight(t.shortName) == "Tlvwator") item = counted;
    }
    ASSERT_GT(item, 0);
    window().menu(kMenuFile, 1);
    select(1082, item);
    ok();
    select(1053, 1);
    ok();
    window().menu(kMenuFile, 4);
    EXPECT_EQ(MAINLOOP(), 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].templateId, 214);
    const auto& selector = window().shownDialogs[1];
    EXPECT_EQ(selector.templateId, 208);
    EXPECT_EQ(selector.items(1053), std::vector<std::string>{"wlist"});
    EXPECT_EQ(selector.text(1050).substr(selector.text(1050).size() - 14), "/proj1/result/") << selector.text(1050);
    EXPECT_TRUE(boxShown("1 record of projrabe.dbf has been changed"));
    const auto records = tooltables::readWithShapelib(table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("randwert"), "88.250");
    EXPECT_EQ(records[1].at("randwert"), "1");
    ASSERT_TRUE(tooltables::haveGdal());
    EXPECT_EQ(std::stod(tooltables::readWithGdal(table, folder_)[0].at("randwert")), 88.25);
}

}  // namespace
