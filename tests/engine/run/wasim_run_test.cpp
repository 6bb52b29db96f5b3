// A whole run of the built engine coupled with the hydrological model
// WaSiM, played by a stand-in in the test process that takes its turns
// through the flag files and grid files of the exchange folder
// ("save/wasim/exchange").
//
// The model: 4 x 4 cells of 100 m in two layers, closed on every side and
// without boundary conditions or recharge of its own. Layer 1 (bottom 10 m,
// 10 m thick) holds the water table at 15 m, with an effective porosity of
// 0.2; layer 2 (bottom 0 m, 10 m thick) is saturated, with a specific
// storage of 1e-5 1/m. WaSiM's raster lies over the model cell by cell, its
// terrain at 20 m, all in zone 1. "#wasim" couples every sub-step; the run
// takes ten daily steps from 1 to 11 January 2020.
//
// The stand-in answers every turn with a recharge of 2 mm/d on every cell.
// It reaches the volume of layer 2 of each column (the highest-numbered
// volume of layer 2 or deeper), so the run adds 2 mm x 10 d x 160000 m2 =
// 3200 m3. Nothing leaves the closed model: the heads rise by
// 0.020 / (0.2 + 1e-5 x 10) = 0.09995 m. The groundwater table that the
// stand-in receives is the head of layer 2 of each column.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"
#include "tests/support/turn_partner.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 4;
constexpr double kWidth = 100.0, kX0 = 4500000.0, kY0 = 5600000.0;
constexpr double kHead = 15.0, kNe = 0.2, kS0 = 1e-5;
constexpr double kRecharge = 2.0;  // mm/d
constexpr int kDays = 10;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

// A grid in WaSiM's binary form: twelve header floats, then the cells.
void writeGrid(const fs::path& file, const std::vector<float>& cells) {
    std::vector<float> all = {kCells, kCells, static_cast<float>(kX0), static_cast<float>(kY0),
                              static_cast<float>(kWidth), -9999.0f, 0, 0, 0, 0, 0, 0};
    all.insert(all.end(), cells.begin(), cells.end());
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary);
        out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * 4));
    }
    fs::rename(part, file);
}
std::vector<float> readCells(const fs::path& file) {
    const std::string bytes = readFile(file);
    std::vector<float> cells;
    for (size_t at = 48; at + 4 <= bytes.size(); at += 4) {
        float v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        cells.push_back(v);
    }
    return cells;
}

bool writeProject(const fs::path& folder, int layers = 2) {
    const fs::path data = folder / "talveron" / "wsim" / "data";
    bool ok = writeProjectFiles(folder, "wsim", 64);
    ok &= writeTable(data / "wsim.dbf", controlFields(),
                     {
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200111", "", "", "", "", ""},
                         {"#save", "", "20200111", "", "", "", "", "save time"},
                         {"#rmaske", "r", "", "", "", "", "", ""},
                         {"#q-unit", "", "", "m3/d", "", "", "", ""},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-6", ""},
                         {"#wasim", "", "", "d", "", "", "", "WaSiM every sub-step"},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "wsimrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    ok &= writeParameterTable(data / "wsimpar0.dbf", "0", kCells, kCells, layers, kX0, kY0, kWidth,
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
    // WaSiM's terrain and zones in the exchange folder.
    const fs::path x = folder / "save" / "wasim" / "exchange";
    fs::create_directories(x);
    writeGrid(x / "wasimdgm.grd", std::vector<float>(kCells * kCells, 20.0f));
    writeGrid(x / "zone.grd", std::vector<float>(kCells * kCells, 1.0f));
    fs::create_directories(folder / "tmp");
    // The person at the console chooses the project and declines the
    // questions of the input; then nobody is at the console any more.
    std::ofstream answers(folder / "answers.txt", std::ios::binary);
    answers << "y\nn\nn\nn\n";
    return ok && answers.good();
}

class WasimRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::temp_directory_path() / ("veldra_wasim_" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        ASSERT_TRUE(writeProject(*folder_));
        // The stand-in: at every turn it takes the groundwater table and
        // answers with its recharge grid and empty runoff tables.
        const fs::path x = *folder_ / "save" / "wasim" / "exchange";
        xtest::TurnPartner partner;
        partner.start(x, "wasim", [x](int) {
            tables_.push_back(readCells(x / "gwtable.grd"));
            terrain_ = readCells(x / "bh.grd");
            std::ofstream(x / "qdir.tab") << "zone runoff\n";
            std::ofstream(x / "qifl.tab") << "zone runoff\n";
            writeGrid(x / "gwn.grd", std::vector<float>(kCells * kCells, static_cast<float>(kRecharge)));
        });
        std::string error;
        status_ = regression::runProgram({VELDRA_PROGRAM, "run"}, *folder_, *folder_ / "console.txt", error, {},
                                         nullptr, *folder_ / "answers.txt");
        partner.stop();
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

    static inline fs::path* folder_ = nullptr;
    static inline int status_ = -1;
    static inline std::vector<std::vector<float>> tables_;
    static inline std::vector<float> terrain_;
};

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

constexpr double kStorage = kNe + kS0 * 10.0;

TEST_F(WasimRun, TheCoupledRunEndsNormally) {
    EXPECT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
    for (const char* flag : {"wasim.inf", "wasim.ini", "veldra.inf"})
        EXPECT_FALSE(fs::exists(folder() / "save" / "wasim" / "exchange" / flag)) << flag;
}

// WaSiM receives the terrain within its zones and, at every turn, the head
// of layer 2 of every column, which rises from 15 m with the recharge.
TEST_F(WasimRun, ThePartnerReceivesTheGroundwaterTable) {
    ASSERT_EQ(status_, 0) << console();
    ASSERT_GE(tables_.size(), static_cast<size_t>(kDays));
    EXPECT_EQ(terrain_, std::vector<float>(kCells * kCells, 20.0f));
    for (float v : tables_.front()) EXPECT_NEAR(v, kHead, 1e-4);
    float previous = 0.0f;
    for (const auto& t : tables_) {
        ASSERT_EQ(t.size(), static_cast<size_t>(kCells * kCells));
        for (float v : t) EXPECT_NEAR(v, t[0], 1e-3);
        EXPECT_GE(t[0], previous - 1e-5f);
        previous = t[0];
    }
    EXPECT_LT(tables_.back()[0], kHead + kDays * kRecharge / 1000.0 / kStorage + 1e-3);
}

// The recharge of the run closes the water balance, and the heads rise by
// it over the storage of the column.
TEST_F(WasimRun, TheRechargeRaisesTheHeads) {
    ASSERT_EQ(status_, 0) << console();
    const std::string out = console();
    const double total = kRecharge / 1000.0 * kDays * kCells * kCells * kWidth * kWidth;  // 3200 m3
    const std::regex storage(R"(change in storage per time step\s*:\s*([-0-9.E+]+) m3)");
    const std::regex sources(R"(sources and sinks per time step\s*:\s*([-0-9.E+]+) m3)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, storage)) << out;
    EXPECT_NEAR(std::stod(m[1]), total, 0.1);
    ASSERT_TRUE(std::regex_search(out, m, sources)) << out;
    EXPECT_NEAR(std::stod(m[1]), total, 0.01);
    const auto rows = readTable(folder() / "result" / "db202001.11" / "wsimres0.dbf");
    ASSERT_EQ(rows.size(), 32u);
    const double rise = kDays * kRecharge / 1000.0 / kStorage;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("IS") + " " + row.at("JZ") + " " + row.at("MG"));
        EXPECT_NEAR(std::stod(row.at("H")), kHead + rise, 3e-3);
    }
}

// A model of one layer has no layer 2, from which the exchange takes each
// column's groundwater for WaSiM and where it puts WaSiM's recharge: the
// first exchange refuses it (it handed WaSiM the terrain less 2 m in every
// cell, and the recharge reached no volume), and the run ends.
TEST(WasimOneLayer, AModelOfOneLayerIsRefusedAtTheFirstExchange) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_wasim_one_layer_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder, 1));
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error, {},
                                              nullptr, folder / "answers.txt");
    ASSERT_EQ(error, "");
    const std::string out = readFile(folder / "console.txt");
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("Message   22 in TALVERON"), std::string::npos) << out;
    EXPECT_NE(out.find("The model has no layer 2"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(folder / "save" / "wasim" / "exchange" / "gwtable.grd"));
    EXPECT_EQ(out.find("Successful run"), std::string::npos) << out;
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
