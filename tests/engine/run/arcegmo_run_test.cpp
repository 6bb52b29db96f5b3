// A whole run of the built engine coupled with the hydrological model
// ArcEGMO, played by a stand-in program (arcegmo_partner) that takes its
// turns through the flag files and exchange files of the temporary folder.
//
// The model: 4 x 4 cells of 100 m in two layers, closed on every side and
// without boundary conditions or recharge of its own. Layer 1 (bottom 10 m,
// 10 m thick) holds the water table at 15 m, with an effective porosity of
// 0.2; layer 2 (bottom 0 m, 10 m thick) is saturated, with a specific
// storage of 1e-5 1/m. ArcEGMO couples one layer ("#arcegm" 1): its grid
// elements are the 16 cells of layer 1 (those with a ground level), and
// its percolation reaches the volume below each, in layer 2. The run takes
// ten daily steps from 1 to 11 January 2020; the person at the console
// agrees to write the coupling table, which the same run then reads as
// ArcEGMO's processed table (the file-name table's "arcegmo" folder is the
// folder the table is written to).
//
// The stand-in delivers k mm on every grid element in its k-th answer;
// the engine takes answers 1 to 10 in its ten steps. So step k adds
// k / 1000 m x 160000 m2 = 160 k m3, and the run 55 mm = 8800 m3. Nothing
// leaves the closed model: the storage grows by exactly that, split between
// the water table in layer 1 (0.2 per m) and the confined layer 2
// (1e-5 x 10 = 1e-4 per m); both rise together (the vertical flow that
// carries the water up needs a head difference of millimetres), so the
// heads rise by 0.055 / 0.2001 = 0.27486 m.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "tests/support/ogrinfo.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"
#include "tests/support/project_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 4;
constexpr double kWidth = 100.0, kX0 = 4500000.0, kY0 = 5600000.0;
constexpr double kHead = 15.0, kNe = 0.2, kS0 = 1e-5;
constexpr int kSteps = 10;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

// The times of a coupled run: its begin and end (yyyymmdd), its result
// times, and the elementary areas of its cells (#efl; none when empty):
// the rows of the table, lupe, is, jz, efl_id.
struct RunTimes {
    std::string begin = "20200101", end = "20200111";
    std::vector<std::string> results = {"20200111"};
    std::vector<Row> areas;
};

bool writeProject(const fs::path& folder, const RunTimes& times = {}) {
    const fs::path data = folder / "talveron" / "kopp" / "data";
    bool ok = writeProjectFiles(folder, "kopp", 64);
    // The coupling table is read where it is written.
    std::ofstream(folder / "filname", std::ios::app | std::ios::binary) << "arcegmo  ./input\n";
    std::vector<Row> control = {
        {"#time-unit", "", "", "calendar", "", "", "", ""},
        {"#beginn", "j", times.begin, "", "", "", "", ""},
        {"#end", "", times.end, "", "", "", "", ""},
        {"#save", "", times.end, "", "", "", "", "save time"},
        {"#rmaske", "r", "", "", "", "", "", ""},
        {"#q-unit", "", "", "m3/d", "", "", "", ""},
        {"#iterat", "", "", "", "500", "", "", ""},
        {"#epsg", "", "", "", "", "1", "-6", ""},
        {"#arcegm", "", "", "", "1", "", "", "ArcEGMO couples layer 1"},
        {"#parame", "r", "", "", "", "", "", ""},
        {"#dimens", "", "", "", "", "", "", ""},
    };
    if (!times.areas.empty()) {
        control.push_back({"#efl", "r", "", "", "", "", "", "elementary areas"});
        int comWidth = 20;
        for (const Row& r : times.areas) comWidth = std::max(comWidth, static_cast<int>(r.back().size()));
        ok &= writeTable(data / "koppefl.dbf",
                         {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"EFL_ID", 'N', 8, 0},
                          {"COM", 'C', comWidth, 0}},
                         times.areas);
    }
    ok &= writeTable(data / "kopp.dbf", controlFields(), control);
    std::vector<Row> results;
    for (const std::string& date : times.results) results.push_back({date, "1", "1", ""});
    ok &= writeTable(data / "kopprmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     results);
    ok &= writeParameterTable(data / "kopppar0.dbf", "0", kCells, kCells, 2, kX0, kY0, kWidth,
                              [](int, int, int mg) {
                                  Cell c;
                                  c.bottom = mg == 1 ? 10.0 : 0.0;
                                  c.thickness = 10.0;
                                  c.kf = 1.0;
                                  c.kfExponent = -4;
                                  c.head = kHead;
                                  c.ne = kNe;
                                  c.ns = kNe;
                                  c.s0 = kS0 * 1e5;
                                  c.s0Exponent = -5;
                                  return c;
                              });
    // ArcEGMO's area: a square a little larger than the model.
    fs::create_directories(folder / "input");
    std::ofstream area(folder / "input" / "arcegmo.bln", std::ios::binary);
    area << "5 0 0 0 0 1\n"
         << kX0 - 10 << " " << kY0 - 10 << "\n"
         << kX0 + 410 << " " << kY0 - 10 << "\n"
         << kX0 + 410 << " " << kY0 + 410 << "\n"
         << kX0 - 10 << " " << kY0 + 410 << "\n"
         << kX0 - 10 << " " << kY0 - 10 << "\n";
    area.close();
    ok &= area.good();
    fs::create_directories(folder / "tmp");
    // The person at the console chooses the project, does not look at the
    // messages of the input, writes neither the coupling matrix nor the
    // perturbation matrix, and agrees to write the ArcEGMO table; then
    // nobody is at the console any more.
    std::ofstream answers(folder / "answers.txt", std::ios::binary);
    answers << "y\nn\nn\nn\ny\n";
    return ok && answers.good();
}

// Starts the stand-in partner, k x millimetres of percolation in its k-th
// answer; its process id.
pid_t startPartner(const fs::path& folder, double t0, const std::string& millimetres = "1") {
    char time[64];
    std::snprintf(time, sizeof time, "%.17g", t0);
    std::vector<std::string> args = {ARCEGMO_PARTNER, (folder / "tmp").string(), (folder / "partner.log").string(),
                                     time, "16", "1", "0", "0", "0", "0", "0", "0", millimetres};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// A coupled run of the built engine with the stand-in in a folder of its
// own; the suites below run one each, one after the other.
class CoupledRun : public ::testing::Test {
  protected:
    static void runCoupled(const std::string& name, const RunTimes& times, const std::string& millimetres) {
        folder_ = new fs::path(fs::temp_directory_path() / ("veldra_" + name + "_" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        ASSERT_TRUE(writeProject(*folder_, times));
        runAgain(millimetres);
    }
    // The run of the project in the folder with a new stand-in partner.
    static void runAgain(const std::string& millimetres) {
        fs::remove_all(*folder_ / "tmp");
        fs::create_directories(*folder_ / "tmp");
        const pid_t partner = startPartner(*folder_, kStart, millimetres);
        ASSERT_GT(partner, 0);
        std::string error;
        status_ = regression::runProgram({VELDRA_PROGRAM, "run"}, *folder_, *folder_ / "console.txt", error, {},
                                         nullptr, *folder_ / "answers.txt");
        std::ofstream(*folder_ / "tmp" / "stop") << "";
        int ignored = 0;
        waitpid(partner, &ignored, 0);
        ASSERT_EQ(error, "");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (folder_ != nullptr && suite != nullptr && !suite->Failed()) fs::remove_all(*folder_, ec);
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path folder() { return *folder_; }
    static std::string console() { return readFile(folder() / "console.txt"); }

    static constexpr double kStart = 0.0;
    static fs::path* folder_;
    static int status_;
};
fs::path* CoupledRun::folder_ = nullptr;
int CoupledRun::status_ = -1;

class ArcegmoRun : public CoupledRun {
  protected:
    static void SetUpTestSuite() { runCoupled("arcegmo", {}, "1"); }
};

// The records of a dBase table, field by field, read by shapelib (texts
// without their blanks).
std::vector<std::map<std::string, std::string>> readTable(const fs::path& file) {
    std::vector<std::map<std::string, std::string>> rows;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return rows;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::map<std::string, std::string> row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            while (!v.empty() && v.back() == ' ') v.pop_back();
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            row[name] = v;
        }
        rows.push_back(row);
    }
    DBFClose(dbf);
    return rows;
}

// One turn of the partner as its log tells it.
struct Turn {
    double t = 0.0, dt = 0.0;
    int ngrid = 0, kind = 0;
    std::string date;
    std::vector<double> levels;
};
std::vector<Turn> turns(const fs::path& log) {
    std::vector<Turn> all;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        Turn t;
        int number = 0;
        words >> word >> number >> word >> t.t >> word >> t.dt >> word >> t.ngrid >> word >> t.kind >> word >>
            t.date >> word;
        double level = 0.0;
        while (words >> level) t.levels.push_back(level);
        all.push_back(t);
    }
    return all;
}

// Storage per metre of head rise and m2: the water table in layer 1 and
// the confined layer 2.
constexpr double kStorage = kNe + kS0 * 10.0;
// The percolation of the first k steps, m.
double percolated(int k) {
    return k * (k + 1) / 2 / 1000.0;
}

TEST_F(ArcegmoRun, TheCoupledRunEndsNormally) {
    EXPECT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
    // Both programs agree on the exchange constants.
    EXPECT_NE(console().find("Exchange constants ArcEGMO and Veldra"), std::string::npos);
    EXPECT_EQ(console().find("Asterisk (*)"), std::string::npos) << console();
    // Each exchange ended with the engine's turn taken back: no flag stays.
    for (const char* flag : {"arcegmo.inf", "arcegmo.ini", "veldra.inf"})
        EXPECT_FALSE(fs::exists(folder() / "tmp" / flag)) << flag;
}

// The partner's side: the initial files and one hand-over after each of
// the ten steps, each with the engine's time, day, date and program kind,
// and the groundwater levels under its grid elements, which rise by the
// percolation of the steps before over the storage of the column.
TEST_F(ArcegmoRun, ThePartnerReceivesTheLevelsOfEveryStep) {
    ASSERT_EQ(status_, 0) << console();
    const std::vector<Turn> all = turns(folder() / "partner.log");
    ASSERT_EQ(all.size(), static_cast<size_t>(kSteps + 1));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const Turn& t = all[i];
        // The first two hand-overs: the initial files and the end of step 1
        // (whose record still carries the step's start).
        const int done = i == 0 ? 0 : static_cast<int>(i) - 1;
        EXPECT_EQ(t.t, 86400.0 * done);
        EXPECT_EQ(t.dt, 86400.0);
        EXPECT_EQ(t.ngrid, 16);
        EXPECT_EQ(t.kind, 2);  // the console engine
        char date[32];
        std::snprintf(date, sizeof date, "%02d.01.2020", done + 1);
        EXPECT_EQ(t.date, date);
        ASSERT_EQ(t.levels.size(), 16u);
        for (double level : t.levels) EXPECT_NEAR(level, kHead + percolated(done) / kStorage, 2e-4);
    }
    // The record numbers of the grid elements, sent once: 16 integers in a
    // record of 16 doubles' length.
    const std::string f11 = readFile(folder() / "tmp" / "ae_tlv.f11");
    ASSERT_EQ(f11.size(), 128u);
    for (int32_t k = 0; k < 16; ++k) {
        int32_t value = 0;
        std::memcpy(&value, f11.data() + 4 * k, sizeof value);
        EXPECT_EQ(value, k + 1);
    }
    EXPECT_EQ(f11.substr(64), std::string(64, '\0'));
}

// The engine's side: each exchange report (in the protocol; the console
// shows the first few) names the percolation taken in the step, k mm on
// 160000 m2 in step k; the water balance of the run holds exactly the 55
// mm, as storage and as recharge.
TEST_F(ArcegmoRun, TheExchangedVolumesCloseTheWaterBalance) {
    ASSERT_EQ(status_, 0) << console();
    const std::string protocol = readFile(folder() / "protokol.txt");
    for (int k = 1; k <= kSteps; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "Perkolation              : %11.3f mm/d", double(k));
        const size_t at = protocol.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        std::snprintf(line, sizeof line, "                         : %11.5E m3/d", 160.0 * k);
        // On the next line.
        const size_t next = protocol.find('\n', at);
        EXPECT_LT(protocol.find(line, at), protocol.find('\n', next + 1)) << line;
    }
    // The model has no river grid elements: their base flow is 0, never a
    // negative 0.
    EXPECT_EQ(protocol.find("-0.00000E+00"), std::string::npos);
    const std::string out = console();
    // 8800 m3 in ten days: the sources, the change of storage, and the
    // recharge rate of the balance table.
    const std::regex storage(R"(change in storage per time step\s*:\s*([-0-9.E+]+) m3)");
    const std::regex sources(R"(sources and sinks per time step\s*:\s*([-0-9.E+]+) m3)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, storage)) << out;
    EXPECT_NEAR(std::stod(m[1]), 8800.0, 0.1);
    ASSERT_TRUE(std::regex_search(out, m, sources)) << out;
    EXPECT_NEAR(std::stod(m[1]), 8800.0, 0.01);
    EXPECT_NE(out.find("Groundwater recharge                  : 8.80000E+02 m3/d"), std::string::npos) << out;
}

// The heads of 11 January in the result table of the run in the folder
// (below).
void expectThePercolationsHeads(const fs::path& folder) {
    const auto rows = readTable(folder / "result" / "db202001.11" / "koppres0.dbf");
    ASSERT_EQ(rows.size(), 32u);
    const double lift = 0.010 / 86400.0 * 10.0 / 1e-4;  // 0.0116 m
    const double rise1 = (percolated(kSteps) - kS0 * 10.0 * lift) / kStorage;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("IS") + " " + row.at("JZ") + " " + row.at("MG"));
        const double h = std::stod(row.at("H"));
        if (row.at("MG") == "1") {
            EXPECT_NEAR(h, kHead + rise1, 1.5e-3);
            EXPECT_EQ(row.at("QGN"), "");
        } else {
            EXPECT_NEAR(h, kHead + rise1 + lift, 3e-3);
            EXPECT_NEAR(std::stod(row.at("QGN")), 55.0, 1e-4);
        }
    }
}

// The heads of 11 January: layer 1 rose by the 55 mm over the storage of
// the column, less the share that layer 2 stores above it; layer 2 stands
// above layer 1 by the head that drives the last step's 10 mm per day up
// through 10 m of kf 1e-4 m/s. Each volume of layer 2 took the recharge of
// its column: 8800 m3 over 16 columns and 10 days.
TEST_F(ArcegmoRun, ThePercolationRaisesTheHeads) {
    ASSERT_EQ(status_, 0) << console();
    expectThePercolationsHeads(folder());
}

// The coupling table of the run, read by shapelib and GDAL: one record and
// one square per cell of layer 1, all in ArcEGMO's area, area only.
TEST_F(ArcegmoRun, TheCouplingTableAndItsShapes) {
    ASSERT_EQ(status_, 0) << console();
    const fs::path table = folder() / "input" / "koppegmo.dbf";
    const std::string bytes = readFile(table);
    ASSERT_GT(bytes.size(), 801u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8, 801);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8, 142);
    EXPECT_EQ(bytes.size(), 801u + 16u * 142u + 1u);
    const auto rows = readTable(table);
    ASSERT_EQ(rows.size(), 16u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(i);
        const int is = std::stoi(r.at("IS")), jz = std::stoi(r.at("JZ"));
        EXPECT_EQ(r.at("GRID_ID"), std::to_string(i + 1));
        EXPECT_EQ(r.at("AREA"), "10000.000");
        EXPECT_EQ(r.at("LUPE"), "");
        EXPECT_EQ(r.at("MG"), "1");
        EXPECT_EQ(r.at("GRID_TYPE"), "1");
        EXPECT_EQ(r.at("GOK"), "20.00");
        EXPECT_EQ(r.at("GWH"), "15.00");
        EXPECT_NEAR(std::stod(r.at("X")), kX0 + kWidth * (is - 0.5), 1e-6);
        EXPECT_NEAR(std::stod(r.at("Y")), kY0 + kWidth * (jz - 0.5), 1e-6);
        EXPECT_EQ(r.at("RBNUM1"), "0");
        EXPECT_EQ(r.at("FGWID"), "");
    }
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's ogrinfo is not on the PATH";
    const std::string info = OGRINFO::read(folder() / "input" / "koppegmo.shp", folder() / "ogrinfo.txt");
    EXPECT_NE(info.find("Geometry: Polygon"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Extent: (4500000.000000, 5600000.000000) - (4500400.000000, 5600400.000000)"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("POLYGON ((4500000 5600000,4500000 5600100,4500100 5600100,4500100 5600000,4500000 5600000))"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("GRID_TYPE (Integer) = 1"), std::string::npos) << info;
    EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
}

// The catalogue's key arcegmo names the folder of ArcEGMO's processed
// coupling table. A first run writes the table into input/ of the output
// folder and reads it there (the key ./input, as above); the table and its
// shapes are then moved to the folder egmo, the key set to ./egmo, and the
// same model run again without writing the table: the run takes the table
// from egmo (no table in input/ any more) and the partner's 55 mm raise
// the heads as in the first run, by 0.055 / 0.2001 m less what layer 2
// stores above layer 1.
class ArcegmoFolderRun : public CoupledRun {
  protected:
    static void SetUpTestSuite() {
        runCoupled("arcegmo_folder", {}, "1");
        if (::testing::Test::HasFatalFailure() || status_ != 0) return;
        fs::create_directories(folder() / "egmo");
        for (const char* ext : {".dbf", ".shp", ".shx"})
            if (fs::exists(folder() / "input" / (std::string("koppegmo") + ext)))
                fs::rename(folder() / "input" / (std::string("koppegmo") + ext),
                           folder() / "egmo" / (std::string("koppegmo") + ext));
        std::string catalogue = readFile(folder() / "filname");
        const std::string key = "arcegmo  ./input\n";
        const size_t at = catalogue.find(key);
        ASSERT_NE(at, std::string::npos) << catalogue;
        catalogue.replace(at, key.size(), "arcegmo  ./egmo\n");
        std::ofstream(folder() / "filname", std::ios::binary) << catalogue;
        std::ofstream(folder() / "answers.txt", std::ios::binary) << "y\nn\nn\nn\nn\n";
        runAgain("1");
    }
};

TEST_F(ArcegmoFolderRun, TheCouplingTableIsReadFromTheKeysFolder) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_TRUE(fs::exists(folder() / "egmo" / "koppegmo.dbf"));
    EXPECT_FALSE(fs::exists(folder() / "input" / "koppegmo.dbf")) << console();
    expectThePercolationsHeads(folder());
}

// The elementary areas of the coupling (#efl) over a month's end: the same
// model from 29 January to 2 February 2020 (four daily steps, results on 1
// and 2 February), the stand-in delivering 50 k mm in its k-th answer, and
// an elementary area table of the 16 cells, one record each, giving the
// cells of row jz the area jz. The output interval that ends on 1 February
// writes the heads averaged per area into efl_h.txt of the result folder: a line of the
// month of its start, January, with the year less 90 (1930), holding the
// mean of the samples since the model build, one per area and sample
// (the initial heads and the heads after each of the three steps), of the
// cells of layer 1, which have the ground level. Layer 1's heads after k
// steps stand at 15 m + the percolation 0.05 k (k + 1) / 2 m over the
// storage of the column 0.2001. Places 5 to 16 have no cells: 0.00. The
// interval ending on 2 February writes no line. The rows of the odd rows
// jz carry a comment that a reader could take for data, the others none.
class ElementaryAreaRun : public CoupledRun {
  protected:
    static void SetUpTestSuite() {
        RunTimes times;
        times.begin = "20200129";
        times.end = "20200202";
        times.results = {"20200201", "20200202"};
        for (int jz = 1; jz <= kCells; ++jz)
            for (int is = 1; is <= kCells; ++is)
                times.areas.push_back({"", std::to_string(is), std::to_string(jz), std::to_string(jz),
                                       jz % 2 == 1 ? projecttest::mistakableComment() : ""});
        runCoupled("efl", times, "50");
    }
    // Layer 1's head after k steps.
    static double head(int k) { return kHead + 0.05 * k * (k + 1) / 2.0 / kStorage; }
};

TEST_F(ElementaryAreaRun, TheMonthsHeadsAreAveragedPerArea) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
    std::ifstream in(folder() / "result" / "efl_h.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u) << console();
    // The header names each column's area: 1 to 16, the count of the
    // table's records.
    std::string header = "time";
    for (int k = 1; k <= kCells * kCells; ++k) header += (k < 10 ? "       " : "      ") + std::to_string(k);
    EXPECT_EQ(lines[0], header);
    const std::string& line = lines[1];
    ASSERT_EQ(line.size(), 7u + 16u * 8u) << line;
    EXPECT_EQ(line.substr(0, 7), "01.1930");
    const double mean = (head(0) + head(1) + head(2) + head(3)) / 4.0;
    // The levels the partner received at its turns 2 to 5 (as in the run
    // above, turn k + 2 brings the heads after k steps) are the same
    // samples.
    const std::vector<Turn> all = turns(folder() / "partner.log");
    ASSERT_EQ(all.size(), 5u);
    double received = 0.0;
    for (size_t t = 1; t < 5; ++t) {
        ASSERT_EQ(all[t].levels.size(), 16u);
        for (double level : all[t].levels) received += level / 64.0;
    }
    EXPECT_NEAR(received, mean, 1e-3);
    for (int place = 1; place <= 16; ++place) {
        SCOPED_TRACE(place);
        const double value = std::stod(line.substr(7 + 8 * static_cast<size_t>(place - 1), 8));
        EXPECT_NEAR(value, place <= kCells ? mean : 0.0, 0.0051);
    }
}

}  // namespace
