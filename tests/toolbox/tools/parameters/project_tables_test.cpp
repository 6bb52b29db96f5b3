// The project's tables as the parameter tools read them: which parameter
// tables exist in which naming, the dimensions and magnifier of one, the
// magnifier codes of the cell keys, and the units of the control table.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "toolbox/tools/parameters/contrlfile.h"
#include "toolbox/tools/parameters/isoparrd.h"
#include "toolbox/tools/parameters/parafile.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kParameters = {{"LUPE", 'C', 1}, {"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2}};

class ProjectTables : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        data_ = folder_ / "database";
    }
    void table(const std::string& name, const fs::path& folder = {}) {
        tooltables::writeTable((folder.empty() ? data_ : folder) / name, kParameters, {{"", "1", "1", "1"}});
    }
    fs::path data_;
};

TEST_F(ProjectTables, TheListOfParameterTables) {
    struct Case {
        std::vector<std::string> tables;
        std::vector<std::string> listed;
        int32_t width;
        bool pa;
    };
    const Case cases[] = {
        {{"projpara.dbf", "projpara.d01"}, {"projpara.dbf", "projpara.d01"}, 2, false},
        // Alone, the magnifier-0 table of the para naming is the table of
        // magnifier 10 ("a") of the one-character naming.
        {{"projpara.dbf"}, {"projpara.dbf"}, 1, false},
        {{"projpara.dbf", "projpar0.dbf"}, {"projpar0.dbf", "projpara.dbf"}, 1, false},
        {{"projpa00.dbf", "projpa02.dbf"}, {"projpa00.dbf", "projpa02.dbf"}, 2, true},
        {{"otherpa00.dbf"}, {}, 1, false},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(data_)) fs::remove(e.path());
        for (const auto& t : c.tables) table(t);
        TLVDATA.lupewidth = 1;
        std::array<PARAFILE::ParameterTable, 100> list;
        int32_t count = -1, status = -1;
        PARAFILE::GETPARAS(list, false, count, status);
        EXPECT_EQ(status, 0);
        std::vector<std::string> listed;
        for (int32_t k = 0; k < count; ++k) listed.push_back(list[static_cast<size_t>(k)].name);
        EXPECT_EQ(listed, c.listed) << c.tables[0];
        EXPECT_EQ(TLVDATA.lupewidth, c.width) << c.tables[0];
        EXPECT_EQ(PARAFILE::NAMING.paNaming, c.pa);
        for (int32_t k = 0; k < count; ++k) EXPECT_EQ(list[static_cast<size_t>(k)].folder, data_.string() + "/");
    }
    // The further data folder of the path(...) item: a table found in both
    // folders is listed once, from the project's.
    const fs::path shared = installation_->path() / "shared";
    fs::create_directories(shared);
    for (const auto& e : fs::directory_iterator(data_)) fs::remove(e.path());
    table("projpa00.dbf");
    table("projpa00.dbf", shared);
    table("projpa01.dbf", shared);
    writeContent(folder_ / "filname", "geodbs   " + data_.string() + " path(" + shared.string() + ")\r\n");
    std::array<PARAFILE::ParameterTable, 100> list;
    int32_t count = 0, status = 0;
    PARAFILE::GETPARAS(list, true, count, status);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].folder, data_.string() + "/");
    EXPECT_EQ(list[1].folder, shared.string() + "/");
    PARAFILE::GETPARAS(list, false, count, status);
    EXPECT_EQ(count, 1);
}

// The table prefix is the project code's first four letters, all of it when
// shorter; a prefix of fewer than four letters names its one-character
// tables by the prefix and "para" whole, as the engine reads them: the
// global grid's hrspara0.dbf, else hrspara.dbf, magnifier 1's hrspara1.dbf.
TEST_F(ProjectTables, TheParameterTablesOfEachLengthOfModelName) {
    struct Case {
        std::string code;
        std::vector<std::string> tables;
        std::vector<std::string> listed;
        std::vector<std::string> codes;
        int32_t width;
    };
    const Case cases[] = {
        {"hrs", {"hrspara.dbf"}, {"hrspara.dbf"}, {" 0"}, 1},
        {"hrs", {"hrspara.dbf", "hrspara1.dbf", "hrsparaa.dbf"}, {"hrspara.dbf", "hrspara1.dbf", "hrsparaa.dbf"},
         {" 0", " 1", " a"}, 1},
        // The engine takes hrspara0.dbf before hrspara.dbf.
        {"hrs", {"hrspara0.dbf", "hrspara.dbf", "hrspara1.dbf"}, {"hrspara0.dbf", "hrspara1.dbf"}, {" 0", " 1"}, 1},
        // The long names' form is no table of the engine's for a short name.
        {"hrs", {"hrspar0.dbf", "hrspar1.dbf"}, {}, {}, 1},
        {"hrs", {"hrspara.dbf", "hrspara.d02"}, {"hrspara.dbf", "hrspara.d02"}, {" 0", " 2"}, 2},
        {"m", {"mpara.dbf", "mpara1.dbf"}, {"mpara.dbf", "mpara1.dbf"}, {" 0", " 1"}, 1},
        {"abcd", {"abcdpar0.dbf", "abcdpar1.dbf"}, {"abcdpar0.dbf", "abcdpar1.dbf"}, {" 0", " 1"}, 1},
        {"abcd", {"abcdpara.dbf"}, {"abcdpara.dbf"}, {" 0"}, 1},
        // A prefix of four: abcdpara.dbf is the global grid's table where
        // abcdpar0.dbf is missing, beside it magnifier 10's (a).
        {"abcd", {"abcdpara.dbf", "abcdpar1.dbf"}, {"abcdpara.dbf", "abcdpar1.dbf"}, {" 0", " 1"}, 1},
        {"abcd", {"abcdpar0.dbf", "abcdpar1.dbf", "abcdpara.dbf"}, {"abcdpar0.dbf", "abcdpar1.dbf", "abcdpara.dbf"},
         {" 0", " 1", " a"}, 1},
        {"abcd1234", {"abcdpar0.dbf", "abcdpar1.dbf"}, {"abcdpar0.dbf", "abcdpar1.dbf"}, {" 0", " 1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " " + c.tables[0]);
        INSTALL.projectCode = c.code;
        for (const auto& e : fs::directory_iterator(data_)) fs::remove(e.path());
        for (const auto& t : c.tables) table(t);
        std::array<PARAFILE::ParameterTable, 100> list;
        int32_t count = -1, status = -1;
        PARAFILE::GETPARAS(list, false, count, status);
        EXPECT_EQ(status, 0);
        std::vector<std::string> listed, codes;
        for (int32_t k = 0; k < count; ++k) {
            const PARAFILE::ParameterTable& t = list[static_cast<size_t>(k)];
            listed.push_back(t.name);
            codes.push_back(PARAFILE::refinementCode(t.folder + t.name, count));
        }
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(codes, c.codes);
        if (count > 0) {
            EXPECT_EQ(TLVDATA.lupewidth, c.width);
        }
        // The value reader of Geoisol and Tlvisol finds each magnifier's
        // table by its code under the same name.
        for (size_t k = 0; c.width == 1 && k < listed.size(); ++k) {
            const auto magnifier = static_cast<int32_t>(PARAFILE::kMagnifierCharacters.find(c.codes[k][1]));
            std::string found;
            EXPECT_TRUE(PARAMETERS::findParameterTable(magnifier, 1, found, status));
            EXPECT_EQ(found, list[k].folder + listed[k]) << c.codes[k];
        }
    }
}

TEST_F(ProjectTables, DimensionsAndMagnifiers) {
    struct Case {
        std::vector<dbtest::Field> fields;
        std::vector<std::string> last;
        int32_t ni, nj, nl, magnifier, status;
    };
    std::vector<dbtest::Field> wide = kParameters;
    wide[0].width = 2;
    const Case cases[] = {
        {kParameters, {" ", "41", "31", "3"}, 40, 30, 3, 0, 0},
        {wide, {"12", "2", "2", "1"}, 1, 1, 1, 12, 0},
        {kParameters, {"c", "2", "2", "1"}, 1, 1, 1, 12, 0},
        {kParameters, {"C", "2", "2", "1"}, 1, 1, 1, -1, 0},
        {kParameters, {"", "4x", "2", "1"}, -7, -7, -7, -7, 1},
    };
    for (const auto& c : cases) {
        tooltables::writeTable(data_ / "t.dbf", c.fields, {{"", "1", "1", "1"}, c.last});
        int32_t ni = -7, nj = -7, nl = -7, magnifier = -7, status = -1;
        TLV::CATCLS();
        PARAFILE::PARDIMEN((data_ / "t.dbf").string(), ni, nj, nl, magnifier, status);
        EXPECT_EQ(status, c.status) << c.last[1];
        if (c.status == 0) {
            EXPECT_EQ(ni, c.ni);
            EXPECT_EQ(nj, c.nj);
            EXPECT_EQ(nl, c.nl);
            EXPECT_EQ(magnifier, c.magnifier) << c.last[0];
        } else {
            // The key that does not read is named with its record.
            EXPECT_TRUE(boxShown("Record 2: the field IS holds 4x")) << testing::PrintToString(boxTexts());
            EXPECT_EQ(traceback(), (std::vector<std::string>{"readdbfi", "pardimen"}));
        }
    }
    // A damaged last record that gives no grid (negative or absurd
    // dimensions): refused with the record, never dimensions below 1.
    for (const std::vector<std::string>& last :
         {std::vector<std::string>{"", "0", "31", "3"}, {"", "-5", "31", "3"}, {"", "41", "1", "3"},
          {"", "41", "31", "0"}}) {
        SCOPED_TRACE(last[1] + " " + last[2] + " " + last[3]);
        screen_->boxes.clear();
        tooltables::writeTable(data_ / "t.dbf", kParameters, {{"", "1", "1", "1"}, last});
        int32_t ni = -7, nj = -7, nl = -7, magnifier = -7, status = -1;
        PARAFILE::PARDIMEN((data_ / "t.dbf").string(), ni, nj, nl, magnifier, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("The last record 2 of the parameter table gives no"))
            << testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback().back(), "pardimen");
    }
    int32_t ni = 5, nj = 5, nl = 5, magnifier = 9, status = -1;
    PARAFILE::PARDIMEN((data_ / "missing.dbf").string(), ni, nj, nl, magnifier, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ni + nj + nl, 0);
    EXPECT_EQ(magnifier, 9);
}

// The grid lines with the dimensions: x(is) from the first row and y(jz)
// from the first column of the first layer, into double and single
// precision; tables too small for the lines are refused.
TEST_F(ProjectTables, GridLinesOfATable) {
    const std::vector<dbtest::Field> fields = {{"LUPE", 'C', 1}, {"IS", 'N', 3},     {"JZ", 'N', 3},
                                               {"MG", 'N', 2},   {"X", 'N', 11, 3}, {"Y", 'N', 11, 3}};
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 3; ++jz)
        for (int is = 1; is <= 4; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                rows.push_back({"", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(4500000.125 + 100.0 * (is - 1)), std::to_string(50.5 * (jz - 1))});
    const std::string table = (data_ / "lines.dbf").string();
    tooltables::writeTable(table, fields, rows);
    std::vector<double> x(4, -1.0), y(3, -1.0);
    int32_t ni = 0, nj = 0, nl = 0, magnifier = -7, status = -1;
    PARAFILE::PARDIM8(table, x, y, ni, nj, nl, magnifier, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ni, 3);
    EXPECT_EQ(nj, 2);
    EXPECT_EQ(nl, 2);
    EXPECT_EQ(magnifier, 0);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(x[static_cast<size_t>(k)], 4500000.125 + 100.0 * k);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(y[static_cast<size_t>(k)], 50.5 * k);
    // The table is closed again: another opens.
    PARAFILE::PARDIMEN(table, ni, nj, nl, magnifier, status);
    EXPECT_EQ(status, 0);

    std::array<float, GRID::kLines> fx{}, fy{};
    PARAFILE::PARDIM4(table, fx, fy, ni, nj, nl, magnifier, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(fx[3], 4500300.125f);
    EXPECT_FLOAT_EQ(fy[2], 101.0f);

    std::vector<double> small(3);
    TLV::CATCLS();
    PARAFILE::PARDIM8(table, small, y, ni, nj, nl, magnifier, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The grid has more than 1,023 columns or rows:"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"readdbfi", "pardim8"}));
    PARAFILE::PARDIMEN(table, ni, nj, nl, magnifier, status);
    EXPECT_EQ(status, 0);
}

TEST_F(ProjectTables, MagnifierCodesOfTheNamings) {
    struct Case {
        int32_t width;
        bool pa;
        const char* path;
        int32_t listed;
        const char* code;
    };
    // projpara.dbf is magnifier 10's beside the global grid's projpar0.dbf,
    // else the global grid's.
    table("projpar0.dbf");
    const std::string beside = data_.string() + "/projpara.dbf";
    const Case cases[] = {
        {1, false, "/d/projpar0.dbf", 3, " 0"}, {1, false, beside.c_str(), 3, " a"},
        {1, false, "/d/projpara.dbf", 1, " 0"}, {2, true, "/d/projpa00.dbf", 2, " 0"},
        {2, true, "/d/projpa07.dbf", 2, " 7"},  {2, true, "/d/projpa12.dbf", 2, "12"},
        {2, false, "/d/projpara.d03", 2, " 3"}, {2, false, "/d/projpara.dbf", 2, " 0"},
    };
    for (const auto& c : cases) {
        TLVDATA.lupewidth = c.width;
        PARAFILE::NAMING.paNaming = c.pa;
        EXPECT_EQ(PARAFILE::refinementCode(c.path, c.listed), c.code) << c.path;
    }
    TLVDATA.lupewidth = 1;
    PARAFILE::NAMING.paNaming = false;
    fs::remove(data_ / "projpar0.dbf");
    EXPECT_EQ(PARAFILE::refinementCode(beside, 3), " 0");
}

TEST_F(ProjectTables, UnitsOfTheControlTable) {
    const std::vector<dbtest::Field> fields = {{"KEYWORD", 'C', 15}, {"JNR", 'C', 1}, {"DATUM", 'D', 8},
                                               {"UNIT", 'C', 10},    {"INTEGER", 'N', 8}, {"REAL", 'N', 12, 3},
                                               {"EXP", 'N', 4},      {"COM", 'C', 20}};
    // Without a control table: the defaults and status -1.
    int32_t code = 0, status = 0;
    std::string unit;
    CONTRLFILE::RHO_MASS_UNIT(code, unit, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(unit, "kg/m3");
    float factor = 0.0f;
    CONTRLFILE::Q_MASS_UNIT(factor, unit, status);
    EXPECT_EQ(factor, 60.0f);
    EXPECT_EQ(unit, "m3/min");
    struct Case {
        const char* rho;
        int32_t code;
        const char* q;
        float factor;
    };
    // The micro sign as a table of every code page may hold it: Windows
    // 1252 (and Latin-1), DOS 437 and 850, UTF-8 (the micro sign and the
    // Greek small mu).
    const Case cases[] = {{"mmol/l", 5, "m3/d", 86400.0f},  {"mol/l", 6, "m3/a", 31557600.0f},
                          {"MG/L", 3, "m3/s", 1.0f},         {"g/l", 2, "l/s", 60.0f},
                          {"\xE6g/l", 4, "M3/H", 3600.0f},  {"\xB5g/l", 4, "m3/h", 3600.0f},
                          {"\xC2\xB5g/l", 4, "m3/h", 3600.0f}, {"\xCE\xBCg/l", 4, "m3/h", 3600.0f},
                          {"", 1, "m3/h", 3600.0f}};
    for (const auto& c : cases) {
        tooltables::writeTable(data_ / "proj1.dbf", fields,
                               {{"#epsgis", "", "", "", "25833", "", "", ""},
                                {"#RHO-MASSE", "j", "", c.rho, "", "", "", ""},
                                {"#q-masse", "", "", c.q, "", "", "", ""},
                                {"#rho-ma", "", "", "kg/m3", "", "", "", ""}});
        CONTRLFILE::CONTRLFILE_RD(status);
        ASSERT_EQ(status, 0);
        CONTRLFILE::RHO_MASS_UNIT(code, unit, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(code, c.code) << c.rho;
        CONTRLFILE::Q_MASS_UNIT(factor, unit, status);
        EXPECT_EQ(factor, c.factor) << c.q;
        int32_t epsg = 0;
        CONTRLFILE::GETEPSG(epsg, status);
        EXPECT_EQ(epsg, 25833);
    }
    // A unit that names none of the six is refused: its values would be
    // read in a unit the user never meant (a micro sign of another code
    // page than these, "ppm", "ug/l").
    for (const char* unknown : {"ppm", "ug/l", "\xA6g/l"}) {
        SCOPED_TRACE(unknown);
        tooltables::writeTable(data_ / "proj1.dbf", fields, {{"#rho-masse", "", "", unknown, "", "", "", ""}});
        CONTRLFILE::CONTRLFILE_RD(status);
        ASSERT_EQ(status, 0);
        screen_->boxes.clear();
        CONTRLFILE::RHO_MASS_UNIT(code, unit, status);
        EXPECT_GT(status, 0);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(boxShown("Error: The unit " + std::string(unknown))) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("proj1.dbf"));
    }
    // The rows are held; another project's table is read anew.
    const fs::path other = project("proj2");
    tooltables::writeTable(other / "database" / "proj2.dbf", fields, {{"#q-ma", "", "", "m3/s", "", "", "", ""}});
    enter(other);
    INSTALL.projectCode = "proj2";
    CONTRLFILE::Q_MASS_UNIT(factor, unit, status);
    EXPECT_EQ(factor, 1.0f);
}

// The time unit and the simulated period. Calendar times are seconds from
// the tool box's reference date: with the reference 1 January 2020, the
// date 11 January 2020 is 10 days = 864000 s.
TEST_F(ProjectTables, TimeUnitAndSimulatedPeriod) {
    const std::vector<dbtest::Field> fields = {{"KEYWORD", 'C', 15}, {"JNR", 'C', 1}, {"DATUM", 'D', 8},
                                               {"UNIT", 'C', 10},    {"INTEGER", 'N', 8}, {"REAL", 'N', 12, 3},
                                               {"EXP", 'N', 4},      {"COM", 'C', 20}};
    // Without a control table: "k", 6 and status -1; the period stays as
    // the caller set it and the status is 0.
    int32_t code = 0, status = 0;
    std::string letter;
    CONTRLFILE::TIME_UNIT(code, letter, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(letter, "k");
    double begin = -7.0, end = 9.0;
    CONTRLFILE::SIMRUNTIME(begin, end, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(begin, -7.0);
    EXPECT_EQ(end, 9.0);

    struct Unit {
        const char* keyword;
        const char* unit;
        int32_t code;
        const char* letter;
    };
    // The unit words as the engine reads them (a German "Tag" or "Stunden"
    // and an English "year" are days, hours and years, not by their first
    // letters calendar time and seconds).
    const Unit units[] = {{"#ZEITEINHEIT", "Day", 4, "d"},  {"#time-unit", "s", 1, "s"},   {"#time-unit", "min", 2, "m"},
                          {"#zeiteinheit", "h", 3, "h"},     {"#time-u", "a", 5, "a"},     {"#time-u", "Tag", 4, "t"},
                          {"#time-u", "", 6, " "},           {"#time-u", "  d", 4, "d"},   {"#zeite", "k", 6, "k"},
                          {"#time-u", "year", 5, "y"},       {"#time-u", "Jahre", 5, "j"}, {"#time-u", "Stunden", 3, "s"},
                          {"#time-u", "tage", 4, "t"},       {"#time-u", "hour", 3, "h"},  {"#time-u", "Sekunden", 1, "s"},
                          {"#time-u", "calendar", 6, "c"}};
    for (const auto& u : units) {
        tooltables::writeTable(data_ / "proj1.dbf", fields,
                               {{"#epsgis", "", "", "", "25833", "", "", ""},
                                {u.keyword, "", "", u.unit, "", "", "", ""},
                                {"#time-u", "", "", "s", "", "", "", ""}});
        CONTRLFILE::CONTRLFILE_RD(status);
        ASSERT_EQ(status, 0);
        CONTRLFILE::TIME_UNIT(code, letter, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(code, u.code) << u.unit;
        EXPECT_EQ(letter, u.letter) << u.unit;
    }

    // Days: the values (1.5 10^2 = 150); a restart row with switch n is
    // passed over, one with j or blank sets the begin, a later "#beginn"
    // overrides the restart again.
    struct Period {
        std::vector<std::vector<std::string>> rows;
        double begin, end;
    };
    const Period days[] = {
        {{{"#beginn", "", "", "", "", "1.5", "2", ""}, {"#ende", "", "", "", "", "400", "", ""}}, 150.0, 400.0},
        {{{"#beginn", "", "", "", "", "10", "", ""}, {"#restart", "n", "", "", "", "20", "", ""}}, 10.0, 9.0},
        {{{"#beginn", "", "", "", "", "10", "", ""}, {"#restart", "j", "", "", "", "20", "", ""}}, 20.0, 9.0},
        {{{"#beginn", "", "", "", "", "10", "", ""}, {"#restart", "", "", "", "", "30", "", ""}}, 30.0, 9.0},
        {{{"#restart", "J", "", "", "", "20", "", ""}, {"#beginn", "", "", "", "", "10", "", ""}}, 10.0, 9.0},
    };
    for (const auto& p : days) {
        std::vector<std::vector<std::string>> rows = {{"#time-unit", "", "", "d", "", "", "", ""}};
        rows.insert(rows.end(), p.rows.begin(), p.rows.end());
        tooltables::writeTable(data_ / "proj1.dbf", fields, rows);
        CONTRLFILE::CONTRLFILE_RD(status);
        ASSERT_EQ(status, 0);
        begin = -7.0;
        end = 9.0;
        CONTRLFILE::SIMRUNTIME(begin, end, status);
        EXPECT_EQ(status, 0);
        EXPECT_DOUBLE_EQ(begin, p.begin);
        EXPECT_DOUBLE_EQ(end, p.end);
    }

    // Calendar: the dates, in seconds from the reference date.
    double reference = 0.0;
    std::string day = "01.01.2020";
    GEODAD(day, reference, 1);
    TLVDATA.refdate = reference;
    tooltables::writeTable(data_ / "proj1.dbf", fields,
                           {{"#zeiteinheit", "", "", "k", "", "", "", ""},
                            {"#beginn", "", "20200111", "", "", "5", "", ""},
                            {"#ende", "", "20200201", "", "", "6", "", ""}});
    CONTRLFILE::CONTRLFILE_RD(status);
    ASSERT_EQ(status, 0);
    CONTRLFILE::SIMRUNTIME(begin, end, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(begin, 10.0 * 86400.0);
    EXPECT_DOUBLE_EQ(end, 31.0 * 86400.0);
    TLVDATA.refdate = 0.0;
}

}  // namespace
