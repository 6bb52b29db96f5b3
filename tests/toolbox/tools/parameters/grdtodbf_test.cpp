// Tool Grdtodbf: the number forms of a cell's record, grids written by
// GDAL (gdal_translate to the ArcView ASCII grid, with and without NODATA)
// and a binary grid turned into points tables read back by shapelib and
// GDAL, and damaged grids refused with their message and no table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/parameters/grdtodbf.h"
#include "toolbox/tools/parameters/pointtable.h"
#include "tests/support/run_program.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/test_folder.h"
#include "tests/support/tool_tables.h"
#include "foundation/base/subsystem.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// The record text of a cell's values in the points table (X and Y width
// characters wide), as the table layer takes it to write.
std::string gridRecord(double x, double y, float v, bool takeNodata, int32_t width, const std::string& file) {
    RecordValues values;
    if (!gridValues(x, y, v, takeNodata, values)) return "";
    const auto image = DBASE::tableImage(gridFields(width));
    int32_t status = 0;
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), file, 0, status);
    std::string text;
    if (status != 0 || !values.text(text, 1, file, status)) text = "not written";
    DBASE::DBDISCARD();
    return text;
}

TEST(GridRecord, ValueFormsOfACell) {
    SUBSYSTEM::resetAll();
    TestFolder folder("grid_record");
    const std::string file = folder.file("forms.dbf");
    struct Case {
        float v;
        bool takeNodata;
        const char* z;  // "" for no record
        const char* zexp;
    };
    const Case cases[] = {
        {0.2f, false, "  0.200", "   "},     {0.05f, false, "  5.000", " -2"},   {999.999f, false, "  1.000", " +3"},
        {-99.5f, false, "-99.500", "   "},   {-9999.0f, false, " -9.999", " +3"}, {12345.6f, false, "  1.235", " +4"},
        {5e-12f, false, "  5.000", "-12"},   {0.0f, false, "  0.000", " +0"},    {-1e38f, true, " -1.000", " 38"},
        {-1e38f, false, "", ""},
    };
    for (const Case& c : cases) {
        const std::string r = gridRecord(1005.0, 2025.0, c.v, c.takeNodata, 11, file);
        if (*c.z == '\0') {
            EXPECT_EQ(r, "") << c.v;
            continue;
        }
        ASSERT_EQ(r.size(), size_t{73}) << c.v;
        EXPECT_EQ(r.substr(0, 22), "   1005.000   2025.000") << c.v;
        EXPECT_EQ(r.substr(22, 7), c.z) << c.v;
        EXPECT_EQ(r.substr(29, 3), c.zexp) << c.v;
        EXPECT_EQ(r.substr(32 + 16, 5), "10 1 ") << c.v;
    }
    // A coordinate of eight digits before the point in a wider field.
    EXPECT_EQ(gridRecord(32500005.0, 5650025.0, 1.0f, false, 12, file).substr(0, 24), "32500005.000 5650025.000");
    // In the 11 places, with two decimals; one that fits in no decimals
    // kept in its exponent form for the field widened when the table is
    // finished.
    EXPECT_EQ(gridRecord(32500005.0, 5650025.0, 1.0f, false, 11, file).substr(0, 22), "32500005.005650025.000");
    EXPECT_EQ(gridRecord(1.0e12, 5650025.0, 1.0f, false, 11, file).substr(0, 22), "1.00000E+125650025.000");
    // The width laid out before the records: the field's own where two
    // decimals fit, wider where none fit.
    EXPECT_EQ(fittingWidth(0.0, 32500005.0, 11, 3), 11);
    EXPECT_EQ(fittingWidth(-123456789012.0, 0.0, 11, 3), 13);
    SUBSYSTEM::resetAll();
}

class Grdtodbf : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
    }
    // A 2 x 3 raster with the corner (1000, 2000) and cells of 10 as GDAL
    // writes it: EHdr float values in, AAIGrid out.
    fs::path gdalGrid(const std::vector<float>& values, bool nodata) {
        const fs::path flt = folder_ / "isoline" / "src.flt";
        std::ofstream(folder_ / "isoline" / "src.hdr")
            << "NCOLS 2\nNROWS 3\nXLLCORNER 1000\nYLLCORNER 2000\nCELLSIZE 10\nNODATA_VALUE -9999\n"
               "BYTEORDER LSBFIRST\n";
        std::ofstream out(flt, std::ios::binary);
        for (float v : values) out.write(reinterpret_cast<const char*>(&v), 4);
        out.close();
        const fs::path asc = folder_ / "isoline" / (nodata ? "withnodata.asc" : "plain.asc");
        std::vector<std::string> args = {"gdal_translate", "-q", "-of", "AAIGrid"};
        if (!nodata) args.insert(args.end(), {"-a_nodata", "none"});
        args.insert(args.end(), {flt.string(), asc.string()});
        EXPECT_EQ(runProgram(args, (folder_ / "gdal.txt").string()), 0) << fileContent(folder_ / "gdal.txt");
        return asc;
    }
    std::vector<tooltables::Row> run(const fs::path& grid, const std::string& table, bool takeNodata) {
        type(1052, table);
        ok();
        pressLabelled(takeNodata ? "Yes" : "No");
        int32_t status = -1;
        GRDTODBF(grid.string(), status);
        EXPECT_EQ(status, 0);
        return tooltables::readWithShapelib(folder_ / "database" / table);
    }
};

TEST_F(Grdtodbf, GridsWrittenByGdalGiveTheirCellsAtTheCentres) {
    // Top row first: (1005, 2025) 1.5, (1015, 2025) 2.5, ...
    const std::vector<float> values = {1.5f, 2.5f, -9999.0f, 4.25f, 0.05f, 1234.5f};
    struct Case {
        bool nodataLine, takeNodata;
        std::vector<std::vector<std::string>> records;  // x, y, z, zexp
    };
    const Case cases[] = {
        {true, false,
         {{"1005.000", "2025.000", "1.500", ""},
          {"1015.000", "2025.000", "2.500", ""},
          {"1015.000", "2015.000", "4.250", ""},
          {"1005.000", "2005.000", "5.000", "-2"},
          {"1015.000", "2005.000", "1.234", "+3"}}},
        {true, true,
         {{"1005.000", "2025.000", "1.500", ""},
          {"1015.000", "2025.000", "2.500", ""},
          {"1005.000", "2015.000", "-1.000", "38"},
          {"1015.000", "2015.000", "4.250", ""},
          {"1005.000", "2005.000", "5.000", "-2"},
          {"1015.000", "2005.000", "1.234", "+3"}}},
        // Without the nodata line -9999 is a value like any other.
        {false, false,
         {{"1005.000", "2025.000", "1.500", ""},
          {"1015.000", "2025.000", "2.500", ""},
          {"1005.000", "2015.000", "-9.999", "+3"},
          {"1015.000", "2015.000", "4.250", ""},
          {"1005.000", "2005.000", "5.000", "-2"},
          {"1015.000", "2005.000", "1.234", "+3"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path grid = gdalGrid(values, c.nodataLine);
        const std::string table = "grid" + std::to_string(++n) + ".dbf";
        const auto rows = run(grid, table, c.takeNodata);
        ASSERT_EQ(rows.size(), c.records.size()) << table;
        for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].at("x"), c.records[k][0]) << table << " record " << k + 1;
            EXPECT_EQ(rows[k].at("y"), c.records[k][1]) << table << " record " << k + 1;
            EXPECT_EQ(rows[k].at("z"), c.records[k][2]) << table << " record " << k + 1;
            EXPECT_EQ(rows[k].at("zexp"), c.records[k][3]) << table << " record " << k + 1;
            EXPECT_EQ(rows[k].at("sym"), "10");
            EXPECT_EQ(rows[k].at("col"), "1");
        }
        if (tooltables::haveGdal()) {
            const auto gdal = tooltables::readWithGdal(folder_ / "database" / table, folder_ / "tmp");
            ASSERT_EQ(gdal.size(), rows.size());
            EXPECT_DOUBLE_EQ(std::stod(gdal.front().at("x")), 1005.0);
            EXPECT_DOUBLE_EQ(std::stod(gdal.front().at("y")), 2025.0);
        }
    }
}

TEST_F(Grdtodbf, ABinaryGridAndItsNodataCells) {
    const fs::path grid = folder_ / "isoline" / "bin.grd";
    {
        std::ofstream out(grid, std::ios::binary);
        const float head[12] = {3.0f, 1.0f, 5650000.0f, 100.0f, 2.0f, -1.0f, 0, 0, 0, 0, 0, 0};
        const float v[3] = {7.0f, -1.0f, 8.5f};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out.write(reinterpret_cast<const char*>(v), sizeof v);
    }
    const auto rows = run(grid, "bin.dbf", false);
    ASSERT_EQ(rows.size(), size_t{2});
    EXPECT_EQ(rows[0].at("x"), "5650001.000");
    EXPECT_EQ(rows[0].at("y"), "101.000");
    EXPECT_EQ(rows[0].at("z"), "7.000");
    EXPECT_EQ(rows[1].at("x"), "5650005.000");
    EXPECT_EQ(rows[1].at("z"), "8.500");
}

TEST_F(Grdtodbf, DamagedGridsAreRefusedWithoutATable) {
    struct Case {
        const char* what;
        std::string content;
    };
    std::string bigBinary(48, '\0');
    const float dims[2] = {100000.0f, 100000.0f};
    std::memcpy(bigBinary.data(), dims, 8);
    const Case cases[] = {
        {"a header that claims more cells than the file holds",
         "ncols 1000000\nnrows 1000000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n"},
        {"too few values", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n"},
        {"a value that does not read", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 x\n"},
        {"a header number that does not read", "ncols two\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        // Stars, a number too wide for its writer's field, never read as 0.
        {"a corner of stars", "ncols 2\nnrows 1\nxllcorner *********\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"a column count of stars", "ncols **\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"a no-value mark of stars",
         "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value ******\n0 2\n"},
        {"a value of stars", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 ****\n"},
        {"a binary grid larger than its file", bigBinary},
        {"a file shorter than the binary header", "abc"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        const fs::path grid = folder_ / "isoline" / "bad.asc";
        writeContent(grid, c.content);
        const auto before = fs::last_write_time(grid);
        TLV::CATCLS();
        int32_t status = 0;
        GRDTODBF(grid.string(), status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(boxShown("I/O-error during read:")) << c.what;
        EXPECT_EQ(traceback().back(), "grdtodbf") << c.what;
        EXPECT_EQ(fs::last_write_time(grid), before) << c.what;
        for (const auto& f : fs::directory_iterator(folder_ / "database"))
            ADD_FAILURE() << c.what << ": " << f.path();
    }
    int32_t status = 0;
    GRDTODBF((folder_ / "isoline" / "missing.asc").string(), status);
    EXPECT_EQ(status, 1);
}

// A table named outside the project in the save dialog, as an absolute
// path elsewhere or through "..": refused with FILNAM 50, nothing written
// there or in the project.
TEST_F(Grdtodbf, ATableNamedOutsideTheProjectIsRefused) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    const fs::path grid = folder_ / "isoline" / "small.asc";
    writeContent(grid, "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n");
    const std::string names[] = {(outside / "cells").string(),
                                 fs::relative(outside, folder_ / "database").string() + "/cells"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        type(1052, name);
        ok();
        int32_t status = 0;
        GRDTODBF(grid.string(), status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_TRUE(fs::is_empty(folder_ / "database"));
    }
}

}  // namespace
