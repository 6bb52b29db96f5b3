// The grid parameter table of a cross-section model updated from the
// element parameters: every field of every record read back by shapelib,
// the magnifier question, and tables the update refuses without changing
// them.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "foundation/register/model_spool.h"
#include "engine/output/outpa00.h"
#include "output_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class Outparu : public OutputFixture {
  protected:
    // A cross-section of three columns (10, 20 and 30 m wide from x0 = 500)
    // and two layers; cell (2, 1, 1) is 0.005 m thick, and cell (3, 1, 2)
    // lies 1 m above the cell below it.
    void SetUp() override {
        OutputFixture::SetUp();
        model(false);
    }

    void model(bool withMagnifier) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        grid(3, 1, 2);
        MODEL_SPOOL.x0 = 500.0;
        MODEL_SPOOL.y0 = 40.0;
        writeReals("geodx", {10.0f, 20.0f, 30.0f});
        writeReals("geody", {5.0f});
        setThickness(0, 2, 1, 1, 0.005f);
        setBottom(0, 3, 1, 2, 11.0f);
        setThickness(0, 3, 1, 2, 9.0f);
        if (withMagnifier) magnifier(1, 1, 1, 1, 1, 2, 2, 2, 1, 1);
        discretise();
        volumeReals("pavha", [&](int32_t v, int32_t) {
            const Cell c = cellOf(v);
            return c.b == 1 ? 30.0f + static_cast<float>(c.c) : 20.0f + static_cast<float>(c.c + 10 * c.s);
        });
        volumeReals("pavgwn", [](int32_t, int32_t) { return 1.0e-9f; });
        volumeReals("pavkf", [&](int32_t v, int32_t) {
            const Cell c = cellOf(v);
            const float kf[] = {1.234e-5f, 12.0f, 0.0f};
            return c.b == 1 ? 4.0e-4f : kf[c.c - 1];
        });
        volumeReals("pavgela", [](int32_t, int32_t) { return 25.5f; });
        writeInts("geoiso", {0, 0, 7, 0, 0, 9}, 3, 1, 2);
        writeInts("geobln", {packed("nord"), packed("sued")});
        std::vector<int32_t> bin(18, 0);
        bin[0] = 1;        // cell (1, 1, 1): nord
        bin[3 * 3 + 1] = 2;  // cell (1, 1, 2): second area sued
        writeInts("geobin", bin, 3, 3, 1, 2);
    }

    // The table of the model's nodes: (nx + 1) (ny + 1) nz records sorted by
    // jz, is, mg (of edges column edges), with old values in every field; a
    // record more when extra.
    void table(const std::string& file, bool extra = false, int firstIs = 1, int edges = 4) {
        DBFHandle dbf = DBFCreate(path(file).c_str());
        ASSERT_NE(dbf, nullptr);
        struct F {
            const char* name;
            DBFFieldType type;
            int width, decimals;
        };
        const F fields[] = {{"X", FTDouble, 12, 2},   {"Y", FTDouble, 12, 2},   {"LUPE", FTString, 1, 0},
                            {"IS", FTInteger, 3, 0},  {"JZ", FTInteger, 3, 0},  {"MG", FTInteger, 2, 0},
                            {"BIL1", FTString, 4, 0}, {"BIL2", FTString, 4, 0}, {"BIL3", FTString, 4, 0},
                            {"KOP", FTInteger, 2, 0}, {"ZU", FTDouble, 8, 2},   {"M1", FTDouble, 8, 3},
                            {"KF1", FTDouble, 4, 1},  {"KE1", FTInteger, 3, 0}, {"HAN", FTDouble, 8, 2},
                            {"ISOT", FTInteger, 3, 0}, {"GEL", FTDouble, 8, 2}, {"NOTE", FTString, 6, 0}};
        for (const F& f : fields) DBFAddField(dbf, f.name, f.type, f.width, f.decimals);
        int r = 0;
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = 1; is <= edges; ++is)
                for (int mg = 1; mg <= 2; ++mg, ++r) {
                    for (int f = 0; f < 18; ++f) {
                        if (fields[f].type == FTString) {
                            DBFWriteStringAttribute(dbf, r, f, "old");
                        } else {
                            DBFWriteDoubleAttribute(dbf, r, f, 1.0);
                        }
                    }
                    DBFWriteIntegerAttribute(dbf, r, 3, r == 0 ? firstIs : is);
                    DBFWriteIntegerAttribute(dbf, r, 4, jz);
                    DBFWriteIntegerAttribute(dbf, r, 5, mg);
                }
        if (extra) {
            DBFWriteIntegerAttribute(dbf, r, 3, 99);
            DBFWriteStringAttribute(dbf, r, 17, "keep");
        }
        DBFClose(dbf);
    }

    int32_t update(const std::string& file) {
        const int32_t N = DIVIERDATA.nvol;
        const size_t cells = static_cast<size_t>(MODEL_SPOOL.m * MODEL_SPOOL.n * MODEL_SPOOL.l);
        const size_t grid = std::max(cells, static_cast<size_t>(N));
        dx.assign(3, 0.0f);
        dy.assign(1, 0.0f);
        x.assign(4, 0.0);
        y.assign(2, 0.0);
        for (auto* b : {&z, &m, &kf, &h, &gel, &target}) b->assign(grid, 0.0f);
        source.assign(static_cast<size_t>(N), 0.0f);
        counts.assign(cells, 0);
        contact.assign(grid, 0);
        isolation.assign(grid, 0);
        names.assign(1000, 0);
        const CrossSectionScratch s{dx, dy, x, y, z, m, kf, h, gel, source, counts, target, contact, isolation, names};
        int32_t status = 0;
        RUN.unattended = false;
        AREABOPN("outpar", status);
        EXPECT_EQ(status, 0);
        OUTPARU(path(file), s, status);
        int32_t closed = 0;
        AREABCLS("outpar", closed);
        RUN.unattended = true;
        return status;
    }

    std::vector<std::map<std::string, std::string>> read(const std::string& file) { return readDbf(path(file)).rows; }
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<float> dx, dy, z, m, kf, h, gel, source, target;
    std::vector<double> x, y;
    std::vector<int32_t> counts, contact, isolation, names;
};

TEST_F(Outparu, EveryRecordOfACrossSection) {
    table("para.dbf");
    ASSERT_EQ(update("para.dbf"), 0) << output();
    EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos) << output();
    const auto rows = read("para.dbf");
    ASSERT_EQ(rows.size(), 16u);
    using Row = std::map<std::string, std::string>;
    auto expect = [&](size_t r, Row values) {
        for (const auto& [name, value] : rows[r]) {
            const auto it = values.find(name);
            EXPECT_EQ(value, it == values.end() ? "" : it->second) << "record " << r << " " << name;
        }
    };
    const std::string xs[] = {"500.00", "510.00", "530.00", "560.00"};
    const std::string ys[] = {"40.00", "45.00"};
    auto node = [&](int is, int jz, int mg, Row more) {
        more["IS"] = std::to_string(is);
        more["JZ"] = std::to_string(jz);
        more["MG"] = std::to_string(mg);
        more["X"] = xs[is - 1];
        more["Y"] = ys[jz - 1];
        return more;
    };
    // Column 1: conductivity 1.234e-5, in contact above and below.
    expect(0, node(1, 1, 1, {{"NOTE", "old"}, {"BIL1", "nord"}, {"KOP", "1"}, {"ZU", "0.00"}, {"M1", "10.000"}, {"KF1", "1.2"},
                             {"KE1", "-5"}, {"HAN", "31.00"}, {"ISOT", "0"}, {"GEL", "25.50"}}));
    expect(1, node(1, 1, 2, {{"NOTE", "old"}, {"BIL2", "sued"}, {"KOP", "-1"}, {"ZU", "10.00"}, {"M1", "10.000"}, {"KF1", "1.2"},
                             {"KE1", "-5"}, {"HAN", "41.00"}, {"ISOT", "0"}, {"GEL", "25.50"}}));
    // Column 2, layer 1 is 0.005 m thick (and so touches no volume): no
    // thickness, conductivity, head or ground level, and its isolation
    // keeps its old value.
    expect(2, node(2, 1, 1, {{"NOTE", "old"}, {"KOP", "0"}, {"ZU", "0.00"}, {"ISOT", "1"}}));
    expect(3, node(2, 1, 2, {{"NOTE", "old"}, {"KOP", "0"}, {"ZU", "10.00"}, {"M1", "10.000"}, {"KF1", "1.2"}, {"KE1", "1"},
                             {"HAN", "42.00"}, {"ISOT", "0"}, {"GEL", "25.50"}}));
    // Column 3: a gap of 1 m between the layers, conductivity 0.
    expect(4, node(3, 1, 1, {{"NOTE", "old"}, {"KOP", "0"}, {"ZU", "0.00"}, {"M1", "10.000"}, {"KF1", "0.0"},
                             {"KE1", "0"}, {"HAN", "33.00"}, {"ISOT", "7"}, {"GEL", "25.50"}}));
    expect(5, node(3, 1, 2, {{"NOTE", "old"}, {"KOP", "0"}, {"ZU", "11.00"}, {"M1", "9.000"}, {"KF1", "0.0"}, {"KE1", "0"},
                             {"HAN", "43.00"}, {"ISOT", "9"}, {"GEL", "25.50"}}));
    // The last column edge and the last row edge carry no cell.
    for (size_t r = 6; r < 16; ++r) {
        const int is = static_cast<int>((r / 2) % 4) + 1, jz = static_cast<int>(r / 8) + 1, mg = static_cast<int>(r % 2) + 1;
        expect(r, node(is, jz, mg, {}));
    }
}

// The updated copy is renamed over the table: a table reached through a
// symbolic link is replaced where it lies and the link stays, the table
// keeps its permission bits, and no copy or staging folder stays behind.
TEST_F(Outparu, TheCopyReplacesTheTableWhereItLies) {
    std::filesystem::create_directories(tempDir() / "tables");
    table("tables/real.dbf");
    std::filesystem::permissions(path("tables/real.dbf"), std::filesystem::perms(0640));
    std::filesystem::create_symlink("tables/real.dbf", path("para.dbf"));
    ASSERT_EQ(update("para.dbf"), 0) << output();
    EXPECT_TRUE(std::filesystem::is_symlink(path("para.dbf")));
    EXPECT_EQ(std::filesystem::status(path("tables/real.dbf")).permissions(), std::filesystem::perms(0640));
    const auto rows = read("tables/real.dbf");
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[0].at("HAN"), "31.00");
    // Beside the table: its previous content as ".bak", nothing else.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tempDir() / "tables")) files += !e.path().empty();
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(std::filesystem::exists(path("tables/real.dbf.bak")));
}

// A magnifier over column 1: with the answer yes its volumes' mean fills
// the global cell, with no the cell has no values after mg.
TEST_F(Outparu, MagnifierQuestion) {
    for (const bool yes : {true, false}) {
        model(true);
        table("para.dbf");
        console_.feed(yes ? "y\n" : "n\n");
        ASSERT_EQ(update("para.dbf"), 0) << output();
        EXPECT_NE(output().find("Magnifier parameters -> global parameter file"), std::string::npos);
        const auto rows = read("para.dbf");
        EXPECT_EQ(rows[1].at("HAN"), yes ? "31.50" : "") << yes;
        EXPECT_EQ(rows[1].at("KF1"), yes ? "4.0" : "") << yes;
        EXPECT_EQ(rows[1].at("ZU"), yes ? "10.00" : "") << yes;
        EXPECT_EQ(rows[0].at("HAN"), "31.00");
        EXPECT_EQ(reals("lu!h"), (std::vector<float>{31.0f, 32.0f}));
    }
}

// A record more than the nodes is accepted and left alone; a table of
// another length is refused with OUTPUT 140, a mis-sorted one with TLVTOOLS
// 170 after its is, jz and mg; both stay as they were. A table that does not
// exist is no error.
TEST_F(Outparu, TablesTheUpdateRefusesOrAccepts) {
    table("extra.dbf", true);
    ASSERT_EQ(update("extra.dbf"), 0) << output();
    EXPECT_TRUE(std::filesystem::exists(path("extra.dbf.bak")));
    const auto rows = read("extra.dbf");
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[16].at("IS"), "99");
    EXPECT_EQ(rows[16].at("NOTE"), "keep");

    table("sorted.dbf", false, 2);
    const std::string before = bytes(path("sorted.dbf"));
    ERRORLOGMOD::reset();
    clearOutput();
    EXPECT_GT(update("sorted.dbf"), 0);
    EXPECT_NE(output().find("2 1 1"), std::string::npos) << output();
    EXPECT_NE(output().find("is incorrectly sorted"), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "outparu");
    EXPECT_EQ(bytes(path("sorted.dbf")), before);

    table("length.dbf", false, 1, 3);  // the nodes of two columns
    const std::string longer = bytes(path("length.dbf"));
    ERRORLOGMOD::reset();
    clearOutput();
    EXPECT_GT(update("length.dbf"), 0);
    EXPECT_NE(output().find("length of dBASE-Dataset"), std::string::npos) << output();
    EXPECT_EQ(bytes(path("length.dbf")), longer);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tempDir())) files += !e.path().empty();
    // The three tables and the backup of the one updated: no copy and no
    // staging folder left.
    EXPECT_EQ(files, 4u);

    clearOutput();
    EXPECT_EQ(update("none.dbf"), 0);
    EXPECT_NE(output().find(" Error during attempt to open " + path("none.dbf")), std::string::npos) << output();
}

// The numbers go into the table's own fields by the one rule of a number
// in a field: as before where they fit, with fewer decimals where a field
// is too narrow for them, and where it is too narrow even without them in a
// field widened for them; the table's other fields and records keep their
// texts, read back by shapelib.
TEST_F(Outparu, NumbersThatDoNotFitTakeFewerDecimalsOrAWiderField) {
    struct Case {
        float head;        // of cell (1, 1, 1)
        const char* han;   // as shapelib reads it
        int width;         // of HAN
    };
    const Case cases[] = {{-1200.0f, "-1200.00", 8}, {-123456.0f, "-123456", 8}, {-1234.5678f, "-1234.57", 8},
                          {-123456789.0f, "-123456792", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.han);
        volumeReals("pavha", [&](int32_t v, int32_t) {
            const Cell cell = cellOf(v);
            return cell.c == 1 && cell.s == 1 ? c.head : 20.0f + static_cast<float>(cell.c + 10 * cell.s);
        });
        table("para.dbf");
        ASSERT_EQ(update("para.dbf"), 0) << output();
        const DbfTable t = readDbf(path("para.dbf"));
        ASSERT_EQ(t.rows.size(), 16u);
        EXPECT_EQ(t.rows[0].at("HAN"), c.han);
        EXPECT_EQ(t.rows[1].at("HAN"), "41.00");
        EXPECT_EQ(t.rows[0].at("GEL"), "25.50");
        EXPECT_EQ(t.rows[0].at("NOTE"), "old");
        EXPECT_EQ(t.widths[14], c.width);
        EXPECT_EQ(t.widths[16], 8);
        EXPECT_NEAR(std::atof(t.rows[0].at("HAN").c_str()), c.head, std::fabs(c.head) * 1e-7 + 0.005);
    }
}

}  // namespace
