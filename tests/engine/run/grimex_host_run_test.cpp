// A host program (grimex_host) that links the engine's library, runs the
// run driver with its own callback and serves the GRIMEX channel exchange
// ("#grimex" 1): it receives control at every assembly of the flow
// equations, sees the geometry and the heads of the finite volumes, and
// hands in a channel discharge for every volume.
//
// The model: 4 x 4 cells of 100 m in one layer (bottom 0 m, 20 m thick),
// closed on every side, the water table at 10 m with an effective porosity
// of 0.2, from 1 to 11 January 2020. The host feeds 1e-4 m3/s into every
// volume: in ten days 8.64 m3/d x 10 on 10000 m2, so every head rises by
// 8.64e-3 m / 0.2 = 0.0432 m, and the storage of the model grows by 16 x
// 86.4 = 1382.4 m3.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "example_project.h"
#include "runprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 4;
constexpr double kWidth = 100.0, kX0 = 1000.0, kY0 = 2000.0;
constexpr double kHead = 10.0, kNe = 0.2, kQ = 1e-4;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeProject(const fs::path& folder) {
    const fs::path data = folder / "talveron" / "host" / "data";
    bool ok = writeProjectFiles(folder, "host", 64);
    ok &= writeTable(data / "host.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200111", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "1", "", ""},
                         {"#save", "", "20200111", "", "", "", "", "save time"},
                         {"#rmaske", "r", "", "", "", "", "", ""},
                         {"#q-unit", "", "", "m3/d", "", "", "", ""},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-6", ""},
                         {"#grimex", "", "", "", "1", "", "", "channel exchange"},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "hostrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    ok &= writeParameterTable(data / "hostpar0.dbf", "0", kCells, kCells, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 20.0;
        c.kf = 1.0;
        c.kfExponent = -4;
        c.head = kHead;
        c.ne = kNe;
        c.ns = kNe;
        c.s0 = 1.0;
        c.s0Exponent = -4;
        return c;
    });
    return ok;
}

// One exchange as the host's log tells it.
struct Call {
    std::string word, date;
    double t = 0.0, dt = 0.0, head = 0.0;
    int elements = 0;
    std::string requests;
    std::vector<double> corners;
};
std::vector<Call> calls(const fs::path& log) {
    std::vector<Call> all;
    std::ifstream in(log);
    std::string line, label;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Call c;
        words >> c.word >> label >> c.t >> label >> c.dt >> label >> c.date >> label >> c.elements >> label >>
            c.requests >> label >> c.head >> label;
        double v = 0.0;
        while (words >> v) c.corners.push_back(v);
        all.push_back(c);
    }
    return all;
}

class GrimexHostRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::temp_directory_path() / ("veldra_grimex_" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        ASSERT_TRUE(writeProject(*folder_));
        std::string error;
        status_ = regression::runProgram({GRIMEX_HOST, "1e-4", (*folder_ / "host.log").string(), "run"}, *folder_,
                                         *folder_ / "console.txt", error);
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
    static fs::path* folder_;
    static int status_;
};
fs::path* GrimexHostRun::folder_ = nullptr;
int GrimexHostRun::status_ = -1;

// The host receives control at every assembly, in time order over the ten
// days, with the channel request set, the volumes described as boxes, and
// the heads of the run.
TEST_F(GrimexHostRun, TheHostServesEveryChannelExchange) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
    const std::vector<Call> all = calls(folder() / "host.log");
    ASSERT_GE(all.size(), 10u);
    double last = -1.0;
    for (const Call& c : all) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(c.word, "kanal");
        EXPECT_EQ(c.elements, kCells * kCells);
        EXPECT_EQ(c.requests, "10");
        EXPECT_GE(c.t, last);
        EXPECT_GT(c.dt, 0.0);
        last = c.t;
        EXPECT_GE(c.head, kHead - 1e-6);
        EXPECT_LE(c.head, kHead + 0.0433);
        ASSERT_EQ(c.corners.size(), 24u);
    }
    // The first exchange: the start of the run, and the initial heads.
    EXPECT_EQ(all.front().date, "01.01.2020");
    EXPECT_NEAR(all.front().head, kHead, 1e-6);
    EXPECT_LT(all.back().t, 10 * 86400.0);
    // Volume 1 as a box: its cell's square, from the bottom to the top, the
    // corners in the order of the exchange (bottom and top of the front
    // side, then of the back side).
    const std::vector<double>& k = all.front().corners;
    double xmin = 1e30, ymin = 1e30;
    for (int c = 0; c < 8; ++c) {
        xmin = std::min(xmin, k[3 * c]);
        ymin = std::min(ymin, k[3 * c + 1]);
    }
    const double z[8] = {0, 0, 20, 20, 0, 0, 20, 20};
    const double dx[8] = {0, 1, 1, 0, 0, 1, 1, 0}, dy[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_DOUBLE_EQ(k[3 * c], xmin + kWidth * dx[c]);
        EXPECT_DOUBLE_EQ(k[3 * c + 1], ymin + kWidth * dy[c]);
        EXPECT_DOUBLE_EQ(k[3 * c + 2], z[c]);
    }
    EXPECT_GE(xmin, kX0 - 1e-6);
    EXPECT_LE(xmin, kX0 + 3 * kWidth + 1e-6);
}

// The discharges the host handed in raise every head by 0.0432 m and the
// storage by 1382.4 m3.
TEST_F(GrimexHostRun, TheChannelDischargesRaiseTheHeads) {
    ASSERT_EQ(status_, 0) << console();
    const double rise = kQ * 10 * 86400.0 / (kWidth * kWidth) / kNe;
    DBFHandle dbf = DBFOpen((folder() / "result" / "db202001.11" / "hostres0.dbf").string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int h = DBFGetFieldIndex(dbf, "H");
    ASSERT_GE(h, 0);
    EXPECT_EQ(DBFGetRecordCount(dbf), kCells * kCells);
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) EXPECT_NEAR(DBFReadDoubleAttribute(dbf, r, h), kHead + rise, 1.5e-3);
    DBFClose(dbf);
    const std::string out = console();
    const std::regex storage(R"(change in storage per time step\s*:\s*([-0-9.E+]+) m3)");
    std::smatch m;
    double total = 0.0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), storage); it != std::sregex_iterator(); ++it)
        total += std::stod((*it)[1]);
    EXPECT_NEAR(total, 16 * kQ * 10 * 86400.0, 0.5) << out;
}

}  // namespace
