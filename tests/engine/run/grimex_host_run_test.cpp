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

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 4;
constexpr double kWidth = 100.0, kX0 = 1000.0, kY0 = 2000.0;
constexpr double kHead = 10.0, kNe = 0.2, kQ = 1e-4;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

// A number with two decimals, as a table field holds it.
std::string wholeNumber(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The project "host"; with overflow, "#grimex" 3 (both exchanges) and a
// flooding node in cell (1, 1) whose level is the ground, 20 m.
bool writeProject(const fs::path& folder, bool overflow = false) {
    const fs::path data = folder / "talveron" / "host" / "data";
    bool ok = writeProjectFiles(folder, "host", 64);
    std::vector<Row> control{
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
                         {"#grimex", "", "", "", overflow ? "3" : "1", "", "", "channel exchange"},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""}};
    if (overflow) {
        control.push_back({"#rast-d", "r", "", "", "", "", "", ""});
        control.push_back({"#rabe-d", "r", "", "", "", "", "", ""});
        ok &= writeTable(data / "hostrast.dbf", boundaryNodeFields(),
                         {{"flu", "", "1", "1", "1", "u", "h", "k", "", "", "", "", "", "1.00", "-5", "1.00", "100.00", "20.00",
                           "flooding node"}});
        ok &= writeTable(data / "hostrabe.dbf", boundaryValueFields(),
                         {{"flu", "", "1", "1", "1", "20200101", "", "", "20.0", ""}});
    }
    ok &= writeTable(data / "host.dbf", controlFields(), control);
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
    if (overflow) {
        // The seepage of the flooding node needs the soil of its cell: the
        // same table with the field BODEN, medium sand everywhere.
        std::vector<Field> fields = parameterFields();
        fields.push_back({"BODEN", 'C', 4, 0});
        ok &= writeTable(data / "hostpar0.dbf", fields, static_cast<size_t>((kCells + 1) * (kCells + 1)),
                         [](size_t r, Row& row) {
                             const int is = static_cast<int>(r) % (kCells + 1) + 1;
                             const int jz = static_cast<int>(r) / (kCells + 1) + 1;
                             row = {"0", std::to_string(is), std::to_string(jz), "1",
                                    wholeNumber(kX0 + kWidth * (is - 1)), wholeNumber(kY0 + kWidth * (jz - 1))};
                             if (is > kCells || jz > kCells) return;
                             row.insert(row.end(), {"0.00", "20.00", "1.00", "-4", "", wholeNumber(kHead), "",
                                                    wholeNumber(kNe), wholeNumber(kNe), "1.0", "-4", "", "mS"});
                         });
    }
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

// The same host with "#grimex" 3 and a flooding node: at every assembly
// the host serves the channel exchange ("kanal") and then the overflow
// exchange of the flooding nodes ("ueberf"), with the step's time and date,
// the overflow request set and the channel request cleared.
class GrimexOverflowRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::temp_directory_path() / ("veldra_grimex_overflow_" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        ASSERT_TRUE(writeProject(*folder_, true));
        std::string error;
        status_ = regression::runProgram({GRIMEX_HOST, "0", (*folder_ / "host.log").string(), "run"}, *folder_,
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
fs::path* GrimexOverflowRun::folder_ = nullptr;
int GrimexOverflowRun::status_ = -1;

TEST_F(GrimexOverflowRun, TheHostServesTheOverflowAfterEveryChannelExchange) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
    const std::vector<Call> all = calls(folder() / "host.log");
    ASSERT_GE(all.size(), 20u);
    ASSERT_EQ(all.size() % 2, 0u);
    double last = -1.0;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        SCOPED_TRACE(i);
        const Call& channel = all[i];
        const Call& overflow = all[i + 1];
        EXPECT_EQ(channel.word, "kanal");
        EXPECT_EQ(channel.requests, "10");
        EXPECT_EQ(overflow.word, "ueberf");
        EXPECT_EQ(overflow.requests, "01");
        // The same step time; in time order over the ten days.
        EXPECT_EQ(overflow.t, channel.t);
        EXPECT_GE(overflow.t, last);
        EXPECT_LT(overflow.t, 10 * 86400.0);
        last = overflow.t;
        // The date of the step time, as the channel exchange gives it.
        EXPECT_EQ(overflow.date, channel.date);
    }
    EXPECT_EQ(all[1].t, 0.0);
    EXPECT_EQ(all[1].date, "01.01.2020");
    EXPECT_EQ(all.back().date, "11.01.2020");
}

}  // namespace
