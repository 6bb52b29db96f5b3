// The couplings with the geochemistry program PHREEQC, driven end to end
// through a stand-in program built with the tests (phreeqc_standin.cpp)
// that reads the input the engine writes the way PHREEQC reads it and
// answers with a selected output of known values in PHREEQC's plain layout:
// the initial state from the geochemistry table, the table pass, the input
// file, the run, the read-back into the table and into the transport state
// with the changed mass booked as a source, the second step that finds
// nothing changed, every failure of the outside program, and the file
// exchange. Where a real "phreeqc" is on the search path it also runs on a
// two-solution case; the test is skipped (and says so) when it is not.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/transport/geochemistry.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "engine/transport/transport_kernels.h"
#include "engine/transport/transport_state.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

using namespace TRANSPORT;

constexpr int32_t kN = 4;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

int32_t packed(int32_t column, int32_t row = 1) {
    int32_t key = 0, m = 0, c = column, r = row, l = 1;
    INDEXPK(1, key, m, c, r, l);
    return key;
}

struct Row {
    int32_t is = 1;
    double ph = 7.0, ca = 40.08, mg = 24.312;
    std::string lupe = "0";
    int32_t jz = 1;
};

class Geochemistry : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        root_ = tempDir();
        fs::create_directories(root_ / "result");
        fs::create_directories(root_ / "input");
        std::ofstream(root_ / "filname", std::ios::binary) << "geoout   " << root_.string() << "\r\n";
        resetFilename();
        DIVIERDATA.nvol = kN;
        DIVIERDATA.xfv = {50.7, 150.2, 250.0, 350.0};
        DIVIERDATA.yfv = {-49.6, -50.0, -50.0, -50.0};
        MODEL_SPOOL.tablePrefix = "demo";
        MODEL_SPOOL.codeForm = 1;
        MODEL_TIME.densityUnit = 3;
        TransportSettings& t = RUN.control.transport;
        t.nrho = 3;  // ca, mg and the hydrogen-ion value
        t.nrhm = 0;
        t.phreeqcTable = true;
        t.transportOutput = (root_ / "result" / "phreeqc.dbf").string();
        define(ARR::sovvol, kDouble, 8, kN, 2);
        define(ARR::divz, kReal, 4, kN);
        define(ARR::divizu, kInteger, 4, kN);
        volumes_ = {100.0, 100.0, 0.0, 100.0, 100.0, 100.0, 0.0, 100.0};
        fill<double>(ARR::sovvol, volumes_);
        fill<float>(ARR::divz, std::vector<float>{-10.0f, -10.24f, -10.5f, -10.0f});
        fill<int32_t>(ARR::divizu, std::vector<int32_t>{packed(1), packed(2), packed(3), packed(4)});
        writeTemplate(
            {"TITLE veldra", "SOLUTION 111111", "units mg/l", "pe", "ph", "ca", "mg", "density 1", "SELECTED_OUTPUT",
             "-file selected.pun", "-totals Ca Mg", "PRINT", "-reset false", "END"});
        std::ofstream(root_ / "input" / "demophre.dat") << "# a database\n";
        setenv("STANDIN_MASS_CA", "40.08", 1);
        setenv("STANDIN_MASS_MG", "24.312", 1);
        unsetenv("STANDIN_MODE");
    }
    void TearDown() override {
        unsetenv("STANDIN_MODE");
        StoreFixture::TearDown();
    }

    template <class T>
    void fill(std::string_view name, const std::vector<T>& values) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<T>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    }
    void fillLogical(std::string_view name, const std::vector<int32_t>& values) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<MEMORYMOD::Logical>(name);
        ASSERT_TRUE(bind.ok());
        std::copy(values.begin(), values.end(), v.begin());
    }
    template <class T>
    std::vector<T> read(std::string_view name) {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<const T>(name);
        EXPECT_TRUE(bind.ok());
        return std::vector<T>(v.begin(), v.end());
    }

    void writeTemplate(const std::vector<std::string>& text) {
        std::ofstream out(root_ / "input" / "demophre.inp");
        for (const auto& line : text) out << line << "\n";
    }

    // The geochemistry table with the given value fields after pe and ph.
    void writeTable(const std::vector<Row>& rows, const std::vector<std::string>& fields = {"pe", "ph", "ca", "mg"},
                    bool comment = false) {
        const std::string file = RUN.control.transport.transportOutput;
        DBFHandle dbf = DBFCreate(file.c_str());
        ASSERT_NE(dbf, nullptr);
        DBFAddField(dbf, "INDEX", FTInteger, 6, 0);
        DBFAddField(dbf, "X", FTInteger, 7, 0);
        DBFAddField(dbf, "Y", FTInteger, 7, 0);
        DBFAddField(dbf, "LUPE", FTString, 1, 0);
        DBFAddField(dbf, "IS", FTInteger, 3, 0);
        DBFAddField(dbf, "JZ", FTInteger, 3, 0);
        DBFAddField(dbf, "MGWL", FTInteger, 2, 0);
        DBFAddField(dbf, "ZU", FTDouble, 6, 1);
        for (const auto& f : fields) DBFAddField(dbf, f.c_str(), FTDouble, 15, 6);
        if (comment) DBFAddField(dbf, "COM", FTString, 10, 0);
        int r = 0;
        if (comment) {
            for (int f = 0; f < DBFGetFieldCount(dbf); ++f) DBFWriteNULLAttribute(dbf, r, f);
            DBFWriteStringAttribute(dbf, r, DBFGetFieldCount(dbf) - 1, "muster");
            ++r;
        }
        for (const Row& row : rows) {
            DBFWriteIntegerAttribute(dbf, r, 0, 0);
            DBFWriteIntegerAttribute(dbf, r, 1, 0);
            DBFWriteIntegerAttribute(dbf, r, 2, 0);
            DBFWriteStringAttribute(dbf, r, 3, row.lupe.c_str());
            DBFWriteIntegerAttribute(dbf, r, 4, row.is);
            DBFWriteIntegerAttribute(dbf, r, 5, row.jz);
            DBFWriteIntegerAttribute(dbf, r, 6, 1);
            DBFWriteDoubleAttribute(dbf, r, 7, 0.0);
            const std::vector<double> values = {4.0, row.ph, row.ca, row.mg};
            for (size_t f = 0; f < fields.size(); ++f)
                DBFWriteDoubleAttribute(dbf, r, 8 + static_cast<int>(f), f < values.size() ? values[f] : 1.0);
            if (comment) DBFWriteStringAttribute(dbf, r, DBFGetFieldCount(dbf) - 1, "");
            ++r;
        }
        DBFClose(dbf);
    }

    // The rows of the table as shapelib reads them: index, pH, ca, mg.
    std::vector<std::array<double, 4>> table() {
        std::vector<std::array<double, 4>> rows;
        DBFHandle dbf = DBFOpen(RUN.control.transport.transportOutput.c_str(), "rb");
        EXPECT_NE(dbf, nullptr);
        if (dbf == nullptr) return rows;
        const int index = DBFGetFieldIndex(dbf, "INDEX"), ph = DBFGetFieldIndex(dbf, "PH"),
                  ca = DBFGetFieldIndex(dbf, "CA"), mg = DBFGetFieldIndex(dbf, "MG");
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r)
            rows.push_back({DBFReadDoubleAttribute(dbf, r, index), DBFReadDoubleAttribute(dbf, r, ph),
                            DBFReadDoubleAttribute(dbf, r, ca), DBFReadDoubleAttribute(dbf, r, mg)});
        DBFClose(dbf);
        return rows;
    }

    // The stand-in as the command file "phreeqc" of the output folder.
    void installStandIn(bool executable = true) {
        const fs::path command = root_ / "phreeqc";
        fs::copy_file(PHREEQC_STANDIN, command, fs::copy_options::overwrite_existing);
        ::chmod(command.c_str(), executable ? 0755 : 0644);
    }
    int32_t runs() {
        return static_cast<int32_t>(lines(root_ / "result" / "standin.runs").size());
    }

    // The initial state and one coupling step with the concentrations as
    // they stand.
    int32_t setUpAndStep() {
        int32_t status = 0;
        TRAPHRD(status);
        if (status != 0) return status;
        return step();
    }
    int32_t step() {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto c = bind.view<double>(ARR::traeig);
        auto v = bind.view<const double>(ARR::sovvol);
        if (!bind.ok()) return status;
        TRAPHRE(c, v, status);
        return status;
    }

    fs::path root_;
    std::vector<double> volumes_;
};

TEST_F(Geochemistry, TheElementTableAndTheNamesOfFields) {
    EXPECT_FLOAT_EQ(molarMassOf("FE__2_"), 55.847f);
    EXPECT_FLOAT_EQ(molarMassOf("Fe(2)"), 55.847f);     // prepared as fe_2_
    EXPECT_FLOAT_EQ(molarMassOf("fe_2"), 0.0f);          // not in the table
    EXPECT_FLOAT_EQ(molarMassOf("C__4_"), 61.0191f);     // the first equal entry
    EXPECT_FLOAT_EQ(molarMassOf("Alkalinity"), 50.05f);  // cut to ten characters first
    EXPECT_EQ(chemistryName("Ca+2"), "ca_2");
}

TEST_F(Geochemistry, TheInitialStateComesFromTheTable) {
    writeTable({{1, 6.0, 40.08, 24.312}, {2, 8.0, 80.16, 0.0}, {3, 7.0, 5.0, 5.0}});
    int32_t status = 0;
    TRAPHRD(status);
    ASSERT_EQ(status, 0) << output();
    const auto c = read<double>(ARR::traeig);
    ASSERT_EQ(c.size(), 3u * kN);
    // Table values in thousandths of the transport's mass units; pH as the
    // hydrogen-ion value in the last component.
    // (read as single-precision table values)
    EXPECT_NEAR(c[0], 0.04008, 1e-8);
    EXPECT_NEAR(c[kN + 0], 0.024312, 1e-8);
    EXPECT_NEAR(c[2 * kN + 0], 1e-6, 1e-18);
    EXPECT_NEAR(c[2 * kN + 1], 1e-8, 1e-20);
    // Volume 3 is dry: nothing dissolved, pH 7; volume 4 has no row.
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[kN + 2], 0.0);
    EXPECT_DOUBLE_EQ(c[2 * kN + 2], 1e-7);
    EXPECT_EQ(c[3], 0.0);
    EXPECT_FLOAT_EQ(TRANSPORT_STATE.chemistry.molarMass[0], 40.08f);
    EXPECT_FLOAT_EQ(TRANSPORT_STATE.chemistry.molarMass[1], 24.312f);
    EXPECT_EQ(TRANSPORT_STATE.chemistry.templatePath, (root_ / "input" / "demophre.inp").string());
    // Every row, the dry one too, carries its volume, centre and place.
    DBFHandle dbf = DBFOpen(RUN.control.transport.transportOutput.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 0), 1);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 1), 50);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, 2), -49);
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 2, 0), 3);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 7), -10.2);  // F6.1 of -10.24
    DBFClose(dbf);
    // The set-up runs once per run.
    fs::remove(RUN.control.transport.transportOutput);
    TRAPHRD(status);
    EXPECT_EQ(status, 0);
}

TEST_F(Geochemistry, ADamagedTableIsRefusedWithItsMessage) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::string> fields;
        int32_t minerals;
        const char* message;
        const char* detail = "";  // its second line, then the table it names
    };
    const std::vector<Case> cases = {
        {"one field too many for the minerals", {{1}}, {"pe", "ph", "ca", "mg", "calcite", "gypsum"}, 1,
         "Error: The number of array values in PHREEQC-Database is incorrect"},
        {"field 9 is not pe", {{1}}, {"ph", "pe", "ca", "mg"}, 0, "Error: The PHREEQC-Database has an incorrect structure."},
        {"an element the table does not know", {{1}}, {"pe", "ph", "ca", "xx"}, 0, "Error: The PHREEQC-Field XX"},
        // Without minerals the field count goes unchecked, but the three
        // components still need their two element fields.
        {"no field of the second element", {{1}}, {"pe", "ph", "ca"}, 0,
         "Error: The PHREEQC-Field   12 of component    2 is missing: the table",
         "has    1 fields after ph, the    3 components need    2:"},
        {"no element fields", {{1}}, {"pe", "ph"}, 0,
         "Error: The PHREEQC-Field   11 of component    1 is missing: the table",
         "has    0 fields after ph, the    3 components need    2:"},
        {"a cell that no volume has", {{7}}, {"pe", "ph", "ca", "mg"}, 0,
         "Error: In PHREEQC-Database incorrect Grid point was found:"},
        {"a magnifier the model lacks", {{1, 7.0, 1.0, 1.0, "3"}}, {"pe", "ph", "ca", "mg"}, 0,
         "Error: Phreeqc-Index3   ,   1,   1,   1 is incorrect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRANSPORT::reset();
        clearOutput();
        RUN.control.transport.nrhm = c.minerals;
        writeTable(c.rows, c.fields);
        const std::string before = readFile(RUN.control.transport.transportOutput);
        int32_t status = 0;
        TRAPHRD(status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        if (*c.detail != '\0') {
            EXPECT_NE(output().find(std::string(c.message) + "           \n        " + c.detail), std::string::npos)
                << output();
            EXPECT_NE(output().find("\n  " + RUN.control.transport.transportOutput + " "), std::string::npos)
                << output();
        }
        EXPECT_EQ(traceback().back(), "traphrd");
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        // A refused table stays as it was.
        EXPECT_EQ(readFile(RUN.control.transport.transportOutput), before);
    }
}

TEST_F(Geochemistry, TheStandInReactsTheChangedRowsAndTheResultsArrive) {
    writeTable({{1, 7.0, 40.08, 24.312}, {2, 6.0, 80.16, 48.624}, {3, 7.0, 1.0, 1.0}});
    installStandIn();
    ASSERT_EQ(setUpAndStep(), 0) << output();
    EXPECT_EQ(runs(), 1);
    // The input: one solution per wet row, the selected-output block once,
    // pointed to the batch's file.
    const std::string input = readFile(root_ / "result" / "phreeqc.inp");
    EXPECT_NE(input.find("TITLE veldra 0  1  1 1\n"), std::string::npos) << input;
    EXPECT_NE(input.find("SOLUTION      1\n"), std::string::npos);
    EXPECT_NE(input.find("SOLUTION      2\n"), std::string::npos);
    EXPECT_EQ(input.find("SOLUTION      3\n"), std::string::npos);  // dry
    EXPECT_NE(input.find("pe                  4.000000E+00\n"), std::string::npos);
    EXPECT_NE(input.find("ca                  4.008000E+01\n"), std::string::npos);
    // 1 + 1e-6 (ca + mg) of the first row.
    EXPECT_NE(input.find("density     1.000064\n"), std::string::npos);
    size_t files = 0;
    for (size_t at = input.find("-file     phreeq01.pun"); at != std::string::npos; at = input.find("-file", at + 1))
        ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(fs::exists(root_ / "result" / "phreeqc.dat"));
    // The table holds what the stand-in answered: pH + 0.5, half the totals.
    const auto rows = table();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], 1.0);
    EXPECT_NEAR(rows[0][1], 7.5, 1e-6);
    EXPECT_NEAR(rows[0][2], 20.04, 1e-4);
    EXPECT_NEAR(rows[1][3], 24.312, 1e-4);
    // ... and so does the transport state, the change of mass booked as a
    // source of every component.
    const auto c = read<double>(ARR::traeig);
    EXPECT_NEAR(c[0], 0.02004, 1e-8);
    EXPECT_NEAR(c[1], 0.04008, 1e-8);
    EXPECT_NEAR(c[kN + 0], 0.012156, 1e-8);
    EXPECT_NEAR(c[2 * kN + 0], std::pow(10.0, -7.5), 1e-15);
    EXPECT_NEAR(c[2 * kN + 1], std::pow(10.0, -6.5), 1e-13);
    const Accumulators& acc = TRANSPORT_STATE.balance;
    EXPECT_NEAR(acc.sources[0], 100.0 * ((0.02004 - 0.04008) + (0.04008 - 0.08016)), 1e-5);
    EXPECT_NEAR(acc.sources[1], 100.0 * ((0.012156 - 0.024312) + (0.024312 - 0.048624)), 1e-5);

    // A second step with the same concentrations changes no row: nothing
    // runs, the rows are marked unchanged and the state stays.
    TRANSPORT_STATE.balance.clear();
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(runs(), 1);
    const auto after = table();
    EXPECT_EQ(after[0][0], -1.0);
    EXPECT_EQ(after[1][0], -2.0);
    EXPECT_EQ(after[2][0], 3.0);  // dry: the row is not touched
    EXPECT_EQ(read<double>(ARR::traeig), c);
    EXPECT_EQ(TRANSPORT_STATE.balance.sources[0], 0.0);

    // A change above the component's threshold marks that row alone.
    RUN.control.transport.accuracy[0] = 0.01f;
    {
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        auto v = bind.view<double>(ARR::traeig);
        v[1] *= 1.5;
    }
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(runs(), 2);
    const auto third = table();
    EXPECT_EQ(third[0][0], -1.0);
    EXPECT_EQ(third[1][0], 2.0);
    EXPECT_NEAR(read<double>(ARR::traeig)[1], 0.5 * 0.06012, 1e-8);
}

// PHREEQC answers in moles per kilogram of water; the table holds what the
// table pass writes: mg/l in the mass units, the run's unit in the molar
// ones (the template's "units" line names it). The stand-in halves: the
// answer is half of what the row held, in every unit. A comment field
// after the values (its "muster" marks the template row), with a mineral
// field too, is no value column.
TEST_F(Geochemistry, TheAnswersComeBackInTheUnitOfTheTable) {
    struct Case {
        int32_t unit;
        const char* units;    // of the template
        double perTable;      // the transport's concentration per table unit
        int32_t minerals;
    };
    for (const Case& c : {Case{3, "mg/l", 0.001, 0}, Case{1, "mg/l", 0.001, 1}, Case{5, "mmol/kgw", 1.0, 0},
                          Case{6, "mol/kgw", 1.0, 1}}) {
        SCOPED_TRACE(c.units + std::to_string(c.unit));
        TRANSPORT::reset();
        clearOutput();
        MODEL_TIME.densityUnit = c.unit;
        RUN.control.transport.nrhm = c.minerals;
        writeTemplate({"TITLE veldra", "SOLUTION 111111", std::string("units ") + c.units, "pe", "ph", "ca", "mg",
                       "density 1", "SELECTED_OUTPUT", "-file selected.pun",
                       c.minerals > 0 ? "-totals Ca Mg Calcite" : "-totals Ca Mg", "PRINT",
                       "-reset false", "END"});
        std::vector<std::string> fields = {"pe", "ph", "ca", "mg"};
        if (c.minerals > 0) fields.push_back("calcite");
        writeTable({{1, 7.0, 40.08, 24.312}, {2, 6.0, 2.0, 0.5}}, fields, true);
        installStandIn();
        ASSERT_EQ(setUpAndStep(), 0) << output();
        const auto rows = table();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][0], 0.0);  // the template row
        EXPECT_NEAR(rows[1][2], 20.04, 1e-4);
        EXPECT_NEAR(rows[2][2], 1.0, 1e-5);
        EXPECT_NEAR(rows[2][3], 0.25, 1e-5);
        const auto conc = read<double>(ARR::traeig);
        EXPECT_NEAR(conc[1], 1.0 * c.perTable, 1e-5 * c.perTable);
        EXPECT_NEAR(conc[kN + 1], 0.25 * c.perTable, 1e-5 * c.perTable);
    }
}

TEST_F(Geochemistry, TheQuotedLayoutOfTheSelectedOutputReadsTheSame) {
    writeTable({{1, 7.0, 40.08, 24.312}, {2, 6.0, 80.16, 48.624}});
    installStandIn();
    setenv("STANDIN_MODE", "quoted", 1);
    ASSERT_EQ(setUpAndStep(), 0) << output();
    EXPECT_EQ(TRANSPORT_STATE.chemistry.headingStyle, 2);
    const auto rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0][1], 7.5, 1e-6);
    EXPECT_NEAR(rows[1][1], 6.5, 1e-6);
    EXPECT_NEAR(rows[0][2], 20.04, 1e-4);
    EXPECT_NEAR(rows[1][3], 24.312, 1e-4);
}

TEST_F(Geochemistry, TwoThousandRowsRunInThreeBatches) {
    // 2,000 wet volumes, one row each: batches of 999, 999 and 2 solutions,
    // each with its own selected-output file.
    const int32_t n = 2000;
    DIVIERDATA.nvol = n;
    DIVIERDATA.xfv.assign(n, 0.0);
    DIVIERDATA.yfv.assign(n, 0.0);
    int32_t status = 0;
    for (const char* name : {ARR::sovvol, ARR::divz, ARR::divizu}) MEMDEL(MEMNR(name), status);
    define(ARR::sovvol, kDouble, 8, n, 2);
    define(ARR::divz, kReal, 4, n);
    define(ARR::divizu, kInteger, 4, n);
    fill<double>(ARR::sovvol, std::vector<double>(2 * n, 10.0));
    std::vector<int32_t> keys;
    std::vector<Row> rows;
    for (int32_t v = 1; v <= n; ++v) {
        const int32_t is = (v - 1) % 500 + 1, jz = (v - 1) / 500 + 1;
        keys.push_back(packed(is, jz));
        rows.push_back({is, 7.0, 40.08, 24.312, "0", jz});
    }
    fill<int32_t>(ARR::divizu, keys);
    writeTable(rows);
    installStandIn();
    ASSERT_EQ(setUpAndStep(), 0) << output();
    EXPECT_EQ(runs(), 3);
    for (const char* pun : {"phreeq01.pun", "phreeq02.pun", "phreeq03.pun"})
        EXPECT_TRUE(fs::exists(root_ / "result" / pun)) << pun;
    EXPECT_EQ(lines(root_ / "result" / "phreeq03.pun").size(), 3u);  // heading and 2 solutions
    const auto input = readFile(root_ / "result" / "phreeqc.inp");
    EXPECT_NE(input.find("-file     phreeq03.pun"), std::string::npos);
    EXPECT_NE(input.find("SOLUTION   2000\n"), std::string::npos);
    const auto c = read<double>(ARR::traeig);
    for (int32_t v : {1, 999, 1000, 1998, 1999, 2000}) EXPECT_NEAR(c[static_cast<size_t>(v - 1)], 0.02004, 1e-8) << v;
}

TEST_F(Geochemistry, EveryFailureOfTheOutsideProgramEndsTheRun) {
    struct Case {
        const char* mode;     // of the stand-in; "" none installed
        bool executable;
        int32_t status;       // 0: the step goes on
        const char* message;
    };
    const std::vector<Case> cases = {
        {"exit", true, 4, "Error: The program ended with the exit status     3:"},
        {"nothing", true, 4, "Error: I/O-error during read:"},
        {"garbled", true, 4, "Error: I/O-error during read:"},
        {"error", true, 4, "Error: PHREEQC ended with errors."},
        {"wrongindex", true, 4, "The solution number     2 was not found."},
        {"warn", true, 0, "Warning: PHREEQC ended with warnings."},
        {"table", false, 4, "Error: The program cannot be started:"},
        {"", true, 4, "Error: The program cannot be started:"},
    };
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.executable ? "" : ", not executable"));
        TRANSPORT::reset();
        clearOutput();
        int32_t status = 0;
        fs::remove(root_ / "phreeqc");
        fs::remove(root_ / "result" / "phreeqc.log");
        // Volumes 2 and 4: their solution numbers differ from their
        // ordinals in the batch.
        writeTable({{2}, {4}});
        // A result of an earlier run is never read as this one's.
        std::ofstream(root_ / "result" / "phreeq01.pun") << "soln\tpe\n1\t4\n";
        if (*c.mode != '\0') {
            installStandIn(c.executable);
            setenv("STANDIN_MODE", c.mode, 1);
        } else {
            // Neither a command file nor a PHREEQC on the search path.
            setenv("PATH", root_.string().c_str(), 1);
        }
        status = setUpAndStep();
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        if (c.status != 0) {
            EXPECT_EQ(traceback().back(), "traphre");
            EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        }
    }
}

TEST_F(Geochemistry, TheFileExchangeCarriesTheConcentrationsBothWays) {
    TransportSettings& t = RUN.control.transport;
    t.phreeqcTable = false;
    t.phreeqc = true;
    t.nrho = 2;
    t.transportOutput = (root_ / "result" / "transport.out").string();
    t.transportInput = (root_ / "result" / "transport.in").string();
    t.phreeqcInfo = (root_ / "result" / "phreeqc.info").string();
    define(ARR::traeig, kDouble, 8, kN, 2);
    define(ARR::traaus, kLogical, 4, kN);
    define(ARR::sovh, kReal, 4, kN);
    define(ARR::divdz, kReal, 4, kN);
    define(ARR::pavne, kReal, 4, kN);
    define(ARR::pavns, kReal, 4, kN);
    fill<double>(ARR::traeig, std::vector<double>{1.0, 2.0, 3.0, 4.0, 0.5, 0.25, 0.125, 1.0});
    fillLogical(ARR::traaus, std::vector<int32_t>{1, 1, 1, 0});
    fill<float>(ARR::sovh, std::vector<float>{-5.0f, -10.2f, 0.0f, 0.0f});
    fill<float>(ARR::divdz, std::vector<float>{10.0f, 10.0f, 0.005f, 10.0f});
    fill<float>(ARR::pavne, std::vector<float>(kN, 0.2f));
    fill<float>(ARR::pavns, std::vector<float>(kN, 0.05f));
    installStandIn();
    setenv("STANDIN_MODE", "exchange", 1);
    CURRENT_INTERVAL.t2 = 86400.0f;
    ASSERT_EQ(step(), 0) << output();
    // transport.out: its heading for two components, and the volumes that
    // are active and thicker than 0.011 m (3 is too thin, 4 inactive).
    const auto out = lines(root_ / "result" / "transport.out");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size(), 90u);
    EXPECT_EQ(out[0].substr(70), "               MIG02");
    // Volume 1 half full (5 m of 10), volume 2 holding 0.05 m over a
    // thickness above 0.1 m: (ns 0.1 + ne h) / ((ns + ne) D).
    EXPECT_EQ(out[1].substr(0, 50), "         1    0    1    1    1 5.0000000000000E-01");
    const double h = static_cast<double>(-10.2f) - static_cast<double>(-10.24f);
    const double ne = 0.2f, ns = 0.05f;
    EXPECT_EQ(out[2].substr(30, 20), exponentText((ns * 0.1 + ne * h) / ((ns + ne) * 10.0), 20, 13));
    const auto info = lines(root_ / "result" / "phreeqc.info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0], "first: true" + std::string(9, ' '));
    EXPECT_EQ(info[1].substr(0, 6), "date: ");
    EXPECT_EQ(info[1].size(), 20u);
    // transport.in back: doubled where the volume holds water, 0 where not.
    const auto c = read<double>(ARR::traeig);
    EXPECT_EQ(c, (std::vector<double>{2.0, 4.0, 3.0, 4.0, 1.0, 0.5, 0.125, 1.0}));
    EXPECT_DOUBLE_EQ(TRANSPORT_STATE.balance.sources[0], 100.0 * 1.0 + 100.0 * 2.0);
    // The second exchange of the run says so.
    ASSERT_EQ(step(), 0) << output();
    EXPECT_EQ(lines(root_ / "result" / "phreeqc.info")[0], "first: false" + std::string(8, ' '));
}

TEST_F(Geochemistry, AnAnswerOfTheFileExchangeThatCannotBeTakenEndsTheRun) {
    TransportSettings& t = RUN.control.transport;
    t.phreeqcTable = false;
    t.phreeqc = true;
    t.nrho = 1;
    t.transportOutput = (root_ / "result" / "transport.out").string();
    t.transportInput = (root_ / "result" / "transport.in").string();
    t.phreeqcInfo = (root_ / "result" / "phreeqc.info").string();
    define(ARR::traeig, kDouble, 8, kN, 1);
    define(ARR::traaus, kLogical, 4, kN);
    define(ARR::sovh, kReal, 4, kN);
    define(ARR::divdz, kReal, 4, kN);
    define(ARR::pavne, kReal, 4, kN);
    define(ARR::pavns, kReal, 4, kN);
    fillLogical(ARR::traaus, std::vector<int32_t>(kN, 1));
    fill<float>(ARR::divdz, std::vector<float>(kN, 10.0f));
    installStandIn();
    for (const auto& [mode, message] : std::vector<std::pair<std::string, std::string>>{
             {"farvolume", "Error: The volume number   999999 is no finite volume of the model:"},
             {"garbledexchange", "Error: I/O-error during read:"},
             {"shortexchange", "Error: I/O-error during read:"},
             {"nothing", "Error: I/O-error during read:"}}) {
        SCOPED_TRACE(mode);
        clearOutput();
        // An answer of an earlier step is never taken as this one's.
        std::ofstream(t.transportInput) << "old\n         1    0    1    1    1 1.0E+00 9.0E+00\n";
        setenv("STANDIN_MODE", mode.c_str(), 1);
        EXPECT_GT(step(), 0);
        EXPECT_NE(output().find(message), std::string::npos) << output();
        EXPECT_EQ(traceback().back(), "traphre");
        EXPECT_NE(read<double>(ARR::traeig)[0], 9.0);
    }
}

// The real program on a two-solution case, where one is installed.
TEST_F(Geochemistry, TheRealProgramOnTwoSolutions) {
    if (std::system("command -v phreeqc > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no phreeqc on the search path: the run of the real program is skipped";
    const char* database = std::getenv("PHREEQC_DATABASE");
    if (database == nullptr)
        GTEST_SKIP() << "PHREEQC_DATABASE does not name a database: the run of the real program is skipped";
    fs::copy_file(database, root_ / "input" / "demophre.dat", fs::copy_options::overwrite_existing);
    writeTemplate({"TITLE veldra", "SOLUTION 111111", "units mg/l", "pe", "ph", "ca", "mg", "SELECTED_OUTPUT",
                   "-file selected.pun", "-reset false", "-solution true", "-pe true", "-ph true", "-totals Ca Mg",
                   "PRINT", "-reset false", "END"});
    writeTable({{1, 7.0, 40.08, 24.312}, {2, 7.5, 20.04, 12.156}});
    ASSERT_EQ(setUpAndStep(), 0) << output();
    const auto c = read<double>(ARR::traeig);
    // PHREEQC keeps the totals of a solution that reacts with nothing.
    EXPECT_NEAR(c[0], 0.04008, 1e-6);
    EXPECT_NEAR(c[1], 0.02004, 1e-6);
}

}  // namespace
