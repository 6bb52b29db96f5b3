// Tool Co31to99 on a small project of the 31-refinement layout: the new
// names of every group, the refinement and namkop fields widened in the
// records and in the header alike (read back by shapelib), the copies
// byte for byte, the project's own folder unchanged byte for byte, and the
// refusals that write nothing.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <map>

#include "toolbox/tools/parameters/co31to99.h"
#include "toolbox/base/tlv_caterror.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

TEST(Co31to99Names, EveryGroupGetsItsNewName) {
    const std::pair<const char*, NewTable> cases[] = {
        {"par0", {"projpara.dbf", true, false}}, {"par1", {"projpara.d01", true, false}},
        {"parv", {"projpara.d31", true, false}}, {"para", {"projpara.d10", true, false}},
        {"parz", {"projparz.dbf", true, false}}, {"pest", {"projpest.dbf", true, true}},
        {"gwf", {"projgwf.dbf", true, false}},   {"anf5", {"projanfa.d05", true, false}},
        {"lea0", {"projleak.dbf", false, false}}, {"leak", {"projleak.d20", false, false}},
        {"rhf3", {"projrhf.d03", false, false}}, {"stxa", {"projstx.d10", false, false}},
        {"s01", {"projs0.d01", false, false}},    {"surv", {"projsurv.dbf", false, false}},
        {"parw", {"projparw.dbf", false, false}},  // w is no code character
    };
    for (const auto& [base, expected] : cases) {
        const NewTable t = newTableOf("proj", base);
        EXPECT_EQ(t.name, expected.name) << base;
        EXPECT_EQ(t.convert, expected.convert) << base;
        EXPECT_EQ(t.gauges, expected.gauges) << base;
    }
}

const std::vector<dbtest::Field> kPest = {{"NAMKOP", 'C', 12}, {"X", 'N', 8, 1}, {"LUPE", 'C', 1}, {"IS", 'N', 3}};

class Co31to99 : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        db_ = folder_ / "database";
        target_ = folder_ / "database.99";
    }
    std::map<std::string, std::string> snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = fileContent(e.path());
        return files;
    }
    fs::path db_, target_;
};

// A well table whose namkop stands behind its refinement field: both
// widened all the same, each in its own place, the fields between and
// after them as they were.
TEST_F(Co31to99, ANamkopBehindTheRefinementFieldIsWidenedToo) {
    tooltables::writeTable(db_ / "projbrun.dbf",
                           {{"NAME", 'C', 4}, {"LUPE", 'C', 1}, {"IS", 'N', 3}, {"NAMKOP", 'C', 12}, {"X", 'N', 6, 1}},
                           {{"w1", "a", "7", "gwma51234567", "12.5"}, {"w2", "", "8", "dummy", "3.0"}});
    int32_t status = -1;
    CO31TO99(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto brun = tooltables::readWithShapelib(target_ / "projbrun.dbf");
    ASSERT_EQ(brun.size(), size_t{2});
    EXPECT_EQ(brun[0].at("name"), "w1");
    EXPECT_EQ(brun[0].at("lupe"), "10");
    EXPECT_EQ(brun[0].at("is"), "7");
    EXPECT_EQ(brun[0].at("namkop"), "gwm1051234567");
    EXPECT_EQ(brun[0].at("x"), "12.5");
    EXPECT_EQ(brun[1].at("lupe"), "0");
    EXPECT_EQ(brun[1].at("namkop"), "dummy");
    EXPECT_EQ(brun[1].at("x"), "3.0");
    // Records of 29 bytes (mark, name 4, lupe 2, is 3, namkop 13, x 6),
    // the first: lupe from the 6th byte, namkop from the 11th.
    const std::string raw = fileContent(target_ / "projbrun.dbf");
    const size_t records = raw.size() - 1 - 2 * 29;
    EXPECT_EQ(raw.substr(records, 29), " w1  10  7gwm1051234567  12.5");
    EXPECT_EQ(raw.back(), '\x1A');
}

TEST_F(Co31to99, TheTablesOfTheNewLayoutInTheNewFolder) {
    tooltables::writeTable(db_ / "projpest.dbf", kPest,
                           {{"gwma51234567", "1.5", "a", "12"},
                            {"dummy", "2.5", "5", "13"},
                            {"gwm 1", "3.5", "", "14"},
                            {"OW_ghost", "3.7", "0", "16"},
                            {"gwmx", "4.5", "0", "15"}});
    const std::vector<dbtest::Field> par = {{"IS", 'N', 3}, {"LUPE", 'C', 1}, {"W", 'N', 7, 3}};
    tooltables::writeTable(db_ / "projpara.dbf", par, {{"1", "", "1.000"}, {"2", "v", "2.000"}});
    tooltables::writeTable(db_ / "projpar3.dbf", {{"LUPE", 'C', 1}, {"W", 'N', 7, 3}}, {{"3", "5.000"}});
    tooltables::writeTable(db_ / "projlea2.dbf", par, {{"1", "2", "1.000"}});
    tooltables::writeTable(db_ / "projsurv.dbf", {{"KZ", 'C', 1}}, {{"x"}});
    // A table of the new layout already.
    tooltables::writeTable(db_ / "projbrun.dbf", {{"NAME", 'C', 4}, {"LUPE", 'C', 2}}, {{"w1", "12"}});
    tooltables::writeTable(db_ / "other.dbf", par, {{"1", "2", "1.000"}});
    const auto before = snapshot(db_);

    int32_t status = -1;
    CO31TO99(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(snapshot(db_), before);  // the project's folder as it was
    EXPECT_TRUE(boxShown((db_ / "proj*.dbf").string() + " copied"));

    // The gauge master table: namkop 13 and lupe 2 wide in header and
    // records.
    const auto pest = tooltables::readWithShapelib(target_ / "projpest.dbf");
    ASSERT_EQ(pest.size(), size_t{5});
    EXPECT_EQ(pest[0].at("namkop"), "gwm1051234567");
    EXPECT_EQ(pest[0].at("lupe"), "10");
    EXPECT_EQ(pest[0].at("x"), "1.5");
    EXPECT_EQ(pest[0].at("is"), "12");
    EXPECT_EQ(pest[1].at("namkop"), "dummy");
    EXPECT_EQ(pest[1].at("lupe"), "5");
    EXPECT_EQ(pest[2].at("namkop"), "gwm 01");  // a blank fourth character: the main grid
    EXPECT_EQ(pest[2].at("lupe"), "0");
    // A name of a well, not a cell's key (letters after its fourth
    // character, a code character): kept as it is.
    EXPECT_EQ(pest[3].at("namkop"), "OW_ghost");
    EXPECT_EQ(pest[3].at("lupe"), "0");
    EXPECT_EQ(pest[4].at("is"), "15");
    DBFHandle h = DBFOpen((target_ / "projpest.dbf").string().c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int width = 0;
    DBFGetFieldInfo(h, 0, nullptr, &width, nullptr);
    EXPECT_EQ(width, 13);
    DBFGetFieldInfo(h, 2, nullptr, &width, nullptr);
    EXPECT_EQ(width, 2);
    DBFClose(h);
    const std::string raw = fileContent(target_ / "projpest.dbf");
    // The last record: namkop kept (its fourth character is no code), the
    // value, the widened lupe (its number right-justified, as a number
    // field holds it), is; the end mark.
    EXPECT_EQ(raw.substr(raw.size() - 28), " gwmx              4.5 0 15\x1A");
    // Every record's lupe in its two characters: records of 27 bytes
    // (mark, namkop 13, x 8, lupe 2, is 3), lupe from the 23rd.
    const size_t records = raw.size() - 1 - 5 * 27;
    const char* const lupe[] = {"10", " 5", " 0", " 0", " 0"};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(raw.substr(records + 27 * k + 22, 2), lupe[k]) << k;

    // The main grid's old para.dbf became the new para.dbf; refinement 3's
    // table para.d03; the leakage table copied as leak.d02.
    const auto main = tooltables::readWithShapelib(target_ / "projpara.dbf");
    ASSERT_EQ(main.size(), size_t{2});
    EXPECT_EQ(main[0].at("lupe"), "0");
    EXPECT_EQ(main[1].at("lupe"), "31");
    EXPECT_EQ(main[1].at("w"), "2.000");
    // (shapelib reads a table only under the extension dbf)
    fs::copy_file(target_ / "projpara.d03", folder_ / "tmp" / "d03.dbf");
    EXPECT_EQ(tooltables::readWithShapelib(folder_ / "tmp" / "d03.dbf")[0].at("lupe"), "3");
    EXPECT_EQ(fileContent(target_ / "projleak.d02"), before.at("projlea2.dbf"));
    EXPECT_EQ(fileContent(target_ / "projsurv.dbf"), before.at("projsurv.dbf"));
    EXPECT_EQ(fileContent(target_ / "projbrun.dbf"), before.at("projbrun.dbf"));
    EXPECT_FALSE(fs::exists(target_ / "other.dbf"));
    // GDAL reads the widened tables as shapelib does: the refinement
    // numbers whole, the main grid's 0.
    const auto gdal = tooltables::readWithGdal(target_ / "projpest.dbf", folder_ / "tmp");
    ASSERT_EQ(gdal.size(), size_t{5});
    EXPECT_EQ(gdal[0].at("namkop"), "gwm1051234567");
    const char* const numbers[] = {"10", "5", "0", "0", "0"};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(gdal[k].at("lupe"), numbers[k]) << k;
    const auto gdalMain = tooltables::readWithGdal(target_ / "projpara.dbf", folder_ / "tmp");
    ASSERT_EQ(gdalMain.size(), size_t{2});
    EXPECT_EQ(gdalMain[0].at("lupe"), "0");
    EXPECT_EQ(gdalMain[1].at("lupe"), "31");
    const std::string mainRaw = fileContent(target_ / "projpara.dbf");
    // Records of 13 bytes (mark, is 3, lupe 2, w 7): lupe " 0" and "31".
    EXPECT_EQ(mainRaw.substr(mainRaw.size() - 1 - 26 + 4, 2), " 0");
    EXPECT_EQ(mainRaw.substr(mainRaw.size() - 1 - 13 + 4, 2), "31");
}

TEST_F(Co31to99, RefusedProjectsAndTables) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
        bool newFolder;  // the new folder is made (nothing refused before)
    };
    const Case cases[] = {
        {"a parameter table without a refinement field",
         [&] { tooltables::writeTable(db_ / "projpar0.dbf", {{"W", 'C', 2}}, {{" 1"}}); },
         "I/O-error during read:", true},
        {"a refinement field of three characters",
         [&] { tooltables::writeTable(db_ / "projpar0.dbf", {{"LUPE", 'C', 3}}, {{"  1"}}); },
         "I/O-error during read:", true},
        {"a refinement code outside the code characters",
         [&] { tooltables::writeTable(db_ / "projpar0.dbf", {{"LUPE", 'C', 1}}, {{"w"}}); },
         "I/O-error during read:", true},
        {"a table shorter than its header says",
         [&] {
             tooltables::writeTable(db_ / "projpar0.dbf", {{"LUPE", 'C', 1}}, {{"1"}, {"2"}});
             std::string b = fileContent(db_ / "projpar0.dbf");
             writeContent(db_ / "projpar0.dbf", b.substr(0, b.size() - 3));
         },
         "I/O-error during read:", true},
        {"a name longer than 16 characters",
         [&] { tooltables::writeTable(db_ / "projverylongname.dbf", {{"A", 'C', 1}}, {{"1"}}); },
         "longer than 16 characters", false},
        {"more than 511 tables",
         [&] {
             for (int k = 0; k < 512; ++k) writeContent(db_ / ("proj" + std::to_string(k) + ".dbf"), "x");
         },
         "More than 511 tables", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(db_);
        fs::remove_all(target_);
        fs::create_directories(db_);
        c.make();
        const auto before = snapshot(db_);
        CATCLS();
        int32_t status = 0;
        CO31TO99(status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(boxShown(c.message)) << c.what;
        EXPECT_EQ(traceback().back(), "co31to99") << c.what;
        EXPECT_EQ(snapshot(db_), before) << c.what;
        EXPECT_EQ(fs::exists(target_), c.newFolder) << c.what;
        if (fs::exists(target_)) {
            EXPECT_TRUE(fs::is_empty(target_)) << c.what;
        }
    }
}

TEST_F(Co31to99, ADatabaseFolderOfAnotherNameIsRefused) {
    writeContent(folder_ / "filname", "geodbs   " + (folder_ / "data").string() + "/\r\n");
    fs::create_directories(folder_ / "data");
    enter(folder_);
    int32_t status = 0;
    CO31TO99(status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("Directory is incorrect:"));
    EXPECT_FALSE(fs::exists(folder_ / "data.99"));
}

}  // namespace
