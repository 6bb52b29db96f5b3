// A whole run of the built engine coupled with the surface-water model
// Hydro_AS-2D, played by a stand-in in the test process that takes its
// turns through the flag files and exchange files of the exchange folder.
//
// The model: 3 x 3 cells of 100 m in one layer (bottom 0 m, 10 m thick,
// kf 1e-2 m/s, effective porosity 0.2), closed on every side, the water
// table at 5 m. The middle cell holds a boundary node coupled with
// Hydro_AS (kind "q", leakage kf 1e-5 m/s over 1 m); four mesh nodes of
// volume 25 lie in it, so its conductance is 100 x 1e-5 = 1e-3 m2/s. The
// stand-in keeps the water level at 6 m on every node. The exchange time
// step of one day splits the run from 1 to 11 January 2020 into ten steps.
//
// The water that enters: the storage S = 9 x 10000 m2 x 0.2 = 18000 m2
// fills towards 6 m with the time constant S / C = 208.3 days; the implicit
// steps of one day take in S (1 - 1.0048^-10) = 841.7 m3 in ten days. The
// discharges that the engine hands back per node are a quarter of the
// node's element flow each, in m3/d, and add up over the turns to the
// water the model stored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 3;
constexpr double kWidth = 100.0, kX0 = 4500000.0, kY0 = 5600000.0;
constexpr double kHead = 5.0, kLevel = 6.0, kNe = 0.2;
constexpr int kDays = 10;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}
std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The project; saved at the date save, and restarted at the date restart
// where it is given (the restart going on without asking).
bool writeProject(const fs::path& folder, const std::string& save = "20200111", const std::string& restart = "") {
    const fs::path data = folder / "talveron" / "hyas" / "data";
    bool ok = writeProjectFiles(folder, "hyas", 64);
    std::vector<Row> control = {
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200111", "", "", "", "", ""},
                         {"#save", "", save, "", "", "", "", "save time"},
                         {"#rmaske", "r", "", "", "", "", "", ""},
                         {"#q-unit", "", "", "m3/d", "", "", "", ""},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-6", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                     };
    if (!restart.empty()) control.push_back({"#restar", "", restart, "run", "", "", "", "restart"});
    ok &= writeTable(data / "hyas.dbf", controlFields(), control);
    ok &= writeTable(data / "hyasrmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200111", "1", "1", ""}});
    ok &= writeParameterTable(data / "hyaspar0.dbf", "0", kCells, kCells, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 10.0;
        c.kf = 1.0;
        c.kfExponent = -2;
        c.head = kHead;
        c.ne = kNe;
        c.ns = kNe;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    ok &= writeTable(data / "hyasrast.dbf", boundaryNodeFields(),
                     {{"hyd", "", "2", "2", "1", "q", "h", "k", "", "", "", "", "", "1.00", "-5", "1.00", "", "",
                       "Hydro_AS"}});
    ok &= writeTable(data / "hyasrabe.dbf", boundaryValueFields(),
                     {{"hyd", "", "2", "2", "1", "20200101", "", "", "6.000", "coupled"}});
    // The mesh nodes: four in the middle cell, given as a node table.
    const fs::path x = folder / "xchg";
    fs::create_directories(x);
    fs::create_directories(folder / "model");
    std::ofstream nodes(x / "id_xyz_volume.txt", std::ios::binary);
    nodes.precision(12);
    nodes << "id x y z volume\n";
    int id = 0;
    for (double dx : {125.0, 175.0})
        for (double dy : {125.0, 175.0}) nodes << ++id << " " << kX0 + dx << " " << kY0 + dy << " 0 25\n";
    nodes.close();
    fs::create_directories(folder / "tmp");
    return ok && nodes.good();
}

// The water levels of the four nodes at a time stamp, as Hydro_AS-2D
// writes them to wspl.dat.
std::string levels(int stamp, double level) {
    std::ostringstream w;
    w << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND 4\nNC 4\nNAME \"wspl\"\nTIMEUNIT seconds\nTS 0 " << stamp << "\n";
    for (int k = 0; k < 4; ++k) w << level << "\n";
    w << "ENDDS\n";
    return w.str();
}

// The answers (veldra.finished) and discharges (feflow-in.dat) of a coupled
// run of the engine in the folder, its partner's first answer at turn
// first (time stamp 86400 x first), the levels at kLevel. Both flags are
// left in the exchange folder before the engine starts, as an earlier run
// leaves them, and the partner begins once the engine has taken them away.
struct CoupledRun {
    int status = -1;
    std::string error;
    std::vector<std::vector<std::string>> answers, discharges;
};
CoupledRun runCoupled(const fs::path& folder, int first) {
    CoupledRun r;
    const fs::path x = folder / "xchg";
    if (!fs::exists(x / "veldra.finished")) std::ofstream(x / "veldra.finished") << "0\n0\n";
    if (!fs::exists(x / "hydro_as.finished")) std::ofstream(x / "hydro_as.finished") << "";
    std::atomic<bool> running{true};
    std::thread partner([&]() {
        while (running && (fs::exists(x / "veldra.finished") || fs::exists(x / "hydro_as.finished")))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int turn = first; running; ++turn) {
            std::ofstream(x / "wspl.part") << levels(86400 * turn, kLevel);
            fs::rename(x / "wspl.part", x / "wspl.dat");
            std::ofstream(x / "flag.part") << "";
            fs::rename(x / "flag.part", x / "hydro_as.finished");
            while (running && !fs::exists(x / "veldra.finished"))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!running) break;
            r.answers.push_back(lines(x / "veldra.finished"));
            r.discharges.push_back(lines(x / "feflow-in.dat"));
            fs::remove(x / "veldra.finished");
        }
    });
    r.status = regression::runProgram({VELDRA_PROGRAM, "-hydro_as", "-xdir", x.string(), "-2dmdir",
                                       (folder / "model").string(), "-dt", "86400"},
                                      folder, folder / "console.txt", r.error);
    running = false;
    partner.join();
    return r;
}

class HydroAsRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new fs::path(fs::temp_directory_path() / ("veldra_hydroas_run_" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        ASSERT_TRUE(writeProject(*folder_));
        const fs::path x = *folder_ / "xchg";
        // The flags and levels left by an earlier run of ten days (its last
        // answer, of 7 m at the time stamp 864000 s): the engine removes both
        // flags first and takes no levels before the partner's first answer.
        std::ofstream(x / "veldra.finished") << "0\n0\n";
        std::ofstream(x / "wspl.dat") << levels(864000, 7.0);
        std::ofstream(x / "hydro_as.finished") << "";
        CoupledRun run = runCoupled(*folder_, 1);
        status_ = run.status;
        answers_ = std::move(run.answers);
        discharges_ = std::move(run.discharges);
        ASSERT_EQ(run.error, "");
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
    static inline std::vector<std::vector<std::string>> answers_, discharges_;
};

TEST_F(HydroAsRun, TheCoupledRunEndsNormally) {
    EXPECT_EQ(status_, 0) << console();
    EXPECT_NE(console().find("Message  321 in SOVIER"), std::string::npos) << console();
    EXPECT_NE(console().find("older than this run"), std::string::npos) << console();
    // The four mesh nodes lie in the one coupled cell.
    EXPECT_NE(console().find("Message   81 in RGVIER"), std::string::npos) << console();
    EXPECT_NE(console().find("       4 of the        4 mesh nodes"), std::string::npos) << console();
    EXPECT_NE(console().find("Coupling of Veldra and Hydro_AS activated"), std::string::npos) << console();
    EXPECT_NE(console().find("File id_xyz_volume.txt successfully read in"), std::string::npos);
    EXPECT_NE(console().find("Successful run of subprocessor"), std::string::npos) << console();
}

// One hand-over per daily step: the time reached, a day later each time,
// and the time stamp of the levels it answers; the discharges of the four
// nodes are equal.
TEST_F(HydroAsRun, EveryStepHandsTheDischargesBack) {
    ASSERT_EQ(status_, 0) << console();
    ASSERT_EQ(answers_.size(), static_cast<size_t>(kDays));
    for (size_t k = 0; k < answers_.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(answers_[k].size(), 2u);
        EXPECT_EQ(answers_[k][1], std::to_string(86400 * (k + 1)));
        if (k > 0) {
            EXPECT_EQ(std::stoll(answers_[k][0]) - std::stoll(answers_[k - 1][0]), 86400);
        }
        const auto& d = discharges_[k];
        ASSERT_EQ(d.size(), 13u);
        EXPECT_EQ(d[3], "ND 4");
        EXPECT_EQ(d[4], "NC 4");
        EXPECT_EQ(d[5], "NAME \"feflow_in\"");
        for (int n = 9; n <= 11; ++n) EXPECT_EQ(d[static_cast<size_t>(n)], d[8]);
    }
}

// The water that went into the aquifer: the discharges handed back over
// the ten days equal the model's change in storage, and both the closed
// form of the filling.
TEST_F(HydroAsRun, TheExchangedWaterClosesTheBalance) {
    ASSERT_EQ(status_, 0) << console();
    double handed = 0.0;  // m3: m3/d of each node over a day
    for (const auto& d : discharges_)
        for (size_t n = 8; n < 12 && n < d.size(); ++n) handed += std::fabs(std::stod(d[n]));
    const double expected = 18000.0 * (kLevel - kHead) * (1.0 - std::pow(1.0 + 86.4 / 18000.0, -kDays));
    EXPECT_NEAR(handed, expected, 0.01 * expected);
    // The balance of every daily step: the storage change of the ten steps
    // together, and of each step against the discharges handed back after
    // it.
    const std::regex storage(R"(change in storage per time step\s*:\s*([-0-9.E+]+) m3)");
    const std::string out = console();
    std::vector<double> steps;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), storage); it != std::sregex_iterator(); ++it)
        steps.push_back(std::fabs(std::stod((*it)[1])));
    ASSERT_EQ(steps.size(), static_cast<size_t>(kDays)) << out;
    double stored = 0.0;
    for (size_t k = 0; k < steps.size(); ++k) {
        stored += steps[k];
        double day = 0.0;
        for (size_t n = 8; n < 12; ++n) day += std::fabs(std::stod(discharges_[k][n]));
        EXPECT_NEAR(steps[k], day, 0.002 * day) << k;
    }
    EXPECT_NEAR(stored, handed, 0.002 * handed);
}

// A run restarted on 6 January (saved there, going on without asking)
// takes the turns of the five days left, and each answer gives the time its
// step reached from the run's start on 1 January, as the run without the
// restart does: 86400 x 6 to 86400 x 10 s, each a day after the one
// before, with the time stamps of the partner's levels it answers.
TEST(HydroAsRestart, TheAnswersCountTheTimeFromTheRunsStart) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_hydroas_restart_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder, "20200106"));
    const CoupledRun whole = runCoupled(folder, 1);
    ASSERT_EQ(whole.status, 0) << readFile(folder / "console.txt");
    ASSERT_EQ(whole.answers.size(), static_cast<size_t>(kDays));
    ASSERT_TRUE(writeProject(folder, "20200106", "20200106"));
    const CoupledRun restarted = runCoupled(folder, 6);
    ASSERT_EQ(restarted.status, 0) << readFile(folder / "console.txt");
    ASSERT_EQ(restarted.answers.size(), 5u) << readFile(folder / "console.txt");
    for (size_t k = 0; k < restarted.answers.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(restarted.answers[k].size(), 2u);
        const long long day = 86400LL * static_cast<long long>(k + 6);
        EXPECT_EQ(std::stoll(restarted.answers[k][0]), day);
        EXPECT_EQ(restarted.answers[k][0], whole.answers[k + 5][0]);
        EXPECT_EQ(restarted.answers[k][1], std::to_string(day));
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

// A partner whose second answer carries the time stamp of its first (its
// levels of the turn before left in place) is refused at that turn, naming
// both time stamps and the file: the run ends with an error.
TEST(HydroAsStaleLevels, ATimeStampThatDoesNotMoveEndsTheRun) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_hydroas_stale_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder));
    const fs::path x = folder / "xchg";
    // The partner begins once the engine has taken an earlier run's flag
    // away: its answers are then this run's.
    std::ofstream(x / "veldra.finished") << "0\n0\n";
    std::atomic<bool> running{true};
    std::thread partner([&]() {
        while (running && fs::exists(x / "veldra.finished")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int turn = 1; running && turn <= 2; ++turn) {
            std::ofstream(x / "wspl.part") << levels(86400, kLevel);
            fs::rename(x / "wspl.part", x / "wspl.dat");
            std::ofstream(x / "flag.part") << "";
            fs::rename(x / "flag.part", x / "hydro_as.finished");
            while (running && !fs::exists(x / "veldra.finished"))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            fs::remove(x / "veldra.finished");
        }
    });
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "-hydro_as", "-xdir", x.string(), "-2dmdir",
                                               (folder / "model").string(), "-dt", "86400"},
                                              folder, folder / "console.txt", error);
    running = false;
    partner.join();
    ASSERT_EQ(error, "");
    const std::string out = readFile(folder / "console.txt");
    EXPECT_NE(status, 0) << out;
    const size_t at = out.find("Message  322 in SOVIER");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string text = out.substr(at, 600);
    EXPECT_NE(text.find("86400 s, not later than that of the turn before"), std::string::npos) << text;
    EXPECT_NE(text.find("wspl.dat"), std::string::npos) << text;
    EXPECT_EQ(out.find("Successful run"), std::string::npos) << out;
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

// A mesh in other coordinates (a forgotten -coord: the nodes 1 km beside
// the model) falls in none of the coupled cells: the build refuses it,
// naming the nodes and cells, before the first turn.
TEST(HydroAsOffGrid, AMeshOfWhichTheCoupledCellsTakeNoNodeIsRefused) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_hydroas_offgrid_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ASSERT_TRUE(writeProject(folder));
    const fs::path x = folder / "xchg";
    {
        std::ofstream nodes(x / "id_xyz_volume.txt", std::ios::binary);
        nodes.precision(12);
        nodes << "id x y z volume\n";
        for (int id = 1; id <= 4; ++id) nodes << id << " " << kX0 + 1150.0 + 10.0 * id << " " << kY0 + 150.0 << " 0 25\n";
    }
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "-hydro_as", "-xdir", x.string(), "-2dmdir",
                                               (folder / "model").string(), "-dt", "86400"},
                                              folder, folder / "console.txt", error);
    ASSERT_EQ(error, "");
    const std::string out = readFile(folder / "console.txt");
    EXPECT_NE(status, 0) << out;
    const size_t at = out.find("Message   80 in RGVIER");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.substr(at, 400).find("None of the        4 mesh nodes"), std::string::npos) << out.substr(at, 400);
    EXPECT_EQ(out.find("Waiting for Hydro_AS"), std::string::npos) << out;
    if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
