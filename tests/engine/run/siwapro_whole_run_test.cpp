// A whole run of the built engine coupled with SiWaPro along a vertical
// section, SiWaPro played by a stand-in that takes its turns through the
// flag files and the exchange file hexch.txt of the folder "siwapro" of the
// save folder, and the section's limits #swxmin and #swxmax.
//
// The model: a section of six columns of 1 m (x 0 to 6, y 0 to 1, so that
// every cell centre lies at y 0.5), two layers, closed on every side and
// without recharge of its own. Layer 1 (10 to 20 m) is dry, layer 2 (0 to
// 10 m, kf 1e-6 m/s, effective porosity 0.2, specific storage 1e-9 1/m)
// holds the water table at 5 m: the water-table volume of each column is
// its volume in layer 2. The run takes five daily steps from 1 to 6 January
// 2020 (the coupling fixes the steps at a day) with results every day.
// #swxmin 1 and #swxmax 4: the columns 2, 3 and 4 (x 1 to 2, 2 to 3, 3 to
// 4) lie in the window, both limits on a column's edge and taken in; the
// columns 1, 5 and 6 do not.
//
// The stand-in answers the recharge x 1e-6 m/s for the column whose left
// edge is x: 1e-6, 2e-6 and 3e-6 m/s on 1 m2 each, 0.5184 m3/d in all.
// Nothing leaves the closed model, so the storage grows by exactly that:
// after k days the heads of layer 2 stand, in the mean over the six
// columns of 1 m2, 0.5184 k / (0.2 x 6) = 0.432 k m above 5 m.
//
// The save folder holds what an earlier coupled run left: an answer flag
// "veldra.inf" and an exchange file. The engine hands no turn with an
// answer already in place; a leftover answer taken for the partner's would
// make the engine read its own exchange file back as the recharge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/turn_partner.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::ModelRun;

constexpr int kColumns = 6, kDays = 5;
constexpr double kHead = 5.0, kNe = 0.2;
// The recharge of the window's columns per day, m3.
constexpr double kDaily = (1e-6 + 2e-6 + 3e-6) * 86400.0;

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The label of the result folder of 1 January 2020 + day days.
std::string label(int day) {
    char text[32];
    std::snprintf(text, sizeof text, "202001.%02d", 1 + day);
    return text;
}

// The section, coupled (or, with coupled false, only given the limits).
Model section(bool coupled) {
    Model m;
    m.name = "siwa";
    m.columns = kColumns;
    m.rows = 1;
    m.layers = 2;
    m.width = 1.0;
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int, int, int mg) {
        wholerun::NamedRow c = wholerun::aquifer(mg == 1 ? 10.0 : 0.0, 10.0, "1.00", -6, kHead);
        c["S0EXP"] = "-9";
        return c;
    };
    m.control = wholerun::calendarRun("20200101", "20200106");
    if (coupled) m.control.push_back({"#siwapr"});
    m.control.push_back({"#swxmin", "", "", "", "", "1"});
    m.control.push_back({"#swxmax", "", "", "", "", "4"});
    m.control.push_back({"#rmaske", "r"});
    wholerun::Table mask{WHOLERUNFIELDS::resultMask(), {}};
    for (int day = 1; day <= kDays; ++day) {
        char date[32];
        std::snprintf(date, sizeof date, "202001%02d", 1 + day);
        mask.rows.push_back({{"DATUM", date}, {"RESULT", "1"}, {"RAND", "1"}});
    }
    m.tables["rmas"] = mask;
    return m;
}

class SiwaproRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run_ = new ModelRun();
        run_->folder = fs::temp_directory_path() / ("veldra_siwapro_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(run_->folder, ec);
        const fs::path exchange = run_->folder / "save" / "siwapro";
        fs::create_directories(exchange);
        // What an earlier run left in the exchange folder.
        std::ofstream(exchange / "veldra.inf", std::ios::binary) << "veldra\r\n#eof\r\n";
        std::ofstream(exchange / "hexch.txt", std::ios::binary) << "1\n0\n0\n1\n1\n";
        partner_ = new xtest::TurnPartner();
        partner_->start(exchange, "siwapro", [exchange](int) {
            const std::vector<std::string> sent = lines(exchange / "hexch.txt");
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(sent);
            answerWaiting_.push_back(fs::exists(exchange / "veldra.inf"));
            // The answer: n, the n + 1 edges as they came, then the recharge
            // of each column after its left edge.
            std::string answer;
            const int n = sent.empty() ? 0 : std::stoi(sent[0]);
            answer += std::to_string(n) + "\n";
            for (int k = 0; k <= n && static_cast<size_t>(2 + k) < sent.size(); ++k)
                answer += sent[static_cast<size_t>(2 + k)] + "\n";
            for (int k = 0; k < n && static_cast<size_t>(2 + k) < sent.size(); ++k) {
                char value[40];
                std::snprintf(value, sizeof value, "%.9g 0.0\n", std::stod(sent[static_cast<size_t>(2 + k)]) * 1e-6);
                answer += value;
            }
            {
                std::ofstream out(exchange / "hexch.part", std::ios::binary);
                out << answer;
            }
            fs::rename(exchange / "hexch.part", exchange / "hexch.txt");
        });
        wholerun::runAgain(section(true), *run_);
        partner_->stop();
    }
    static void TearDownTestSuite() {
        delete partner_;
        partner_ = nullptr;
        // The folder stays for a look when a test has failed.
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (run_ != nullptr && (suite == nullptr || suite->Failed())) run_->folder.clear();
        delete run_;
        run_ = nullptr;
    }
    static const ModelRun& run() { return *run_; }
    // Heads of layer 2 of the columns after day days (day 0: the initial
    // heads).
    static std::vector<double> heads(int day) {
        std::vector<double> h;
        for (int is = 1; is <= kColumns; ++is)
            h.push_back(day == 0 ? kHead : ModelRun::number(run().cell(label(day), is, 1, 2), "H"));
        return h;
    }

    static ModelRun* run_;
    static xtest::TurnPartner* partner_;
    static std::mutex mutex_;
    static std::vector<std::vector<std::string>> received_;
    static std::vector<bool> answerWaiting_;
};
ModelRun* SiwaproRun::run_ = nullptr;
xtest::TurnPartner* SiwaproRun::partner_ = nullptr;
std::mutex SiwaproRun::mutex_;
std::vector<std::vector<std::string>> SiwaproRun::received_;
std::vector<bool> SiwaproRun::answerWaiting_;

// One exchange per daily step, every one answered by the stand-in, none
// handed while an answer was already there; no flag stays.
TEST_F(SiwaproRun, EveryStepTakesOneTurnWithThePartner) {
    ASSERT_EQ(run().status, 0) << run().report();
    EXPECT_NE(run().console.find("Successful run"), std::string::npos) << run().report();
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(received_.size(), static_cast<size_t>(kDays)) << run().report();
    for (size_t turn = 0; turn < answerWaiting_.size(); ++turn)
        EXPECT_FALSE(answerWaiting_[turn]) << "an answer lay in the folder when turn " << turn + 1 << " was handed";
    for (const char* flag : {"siwapro.inf", "siwapro.ini", "veldra.inf"})
        EXPECT_FALSE(fs::exists(run().folder / "save" / "siwapro" / flag)) << flag;
    // The recharge of each answer, as the console shows it.
    EXPECT_NE(run().console.find("Recharge from SiWaPro: smallest 0, largest 3e-06"), std::string::npos)
        << run().report();
}

// The exchange file as the stand-in received it: the three columns of the
// window in x order (their edges 1 to 4), the heads of their water-table
// volumes as the run had them at the start of the step, the heads of the
// exchange before, and the range of the heads sent since the start.
TEST_F(SiwaproRun, TheWindowsColumnsAndTheRunsHeadsGoToThePartner) {
    ASSERT_EQ(run().status, 0) << run().report();
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(received_.size(), static_cast<size_t>(kDays));
    double highest = kHead, lowest = kHead;
    for (int turn = 1; turn <= kDays; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const std::vector<std::string>& sent = received_[static_cast<size_t>(turn - 1)];
        ASSERT_EQ(sent.size(), 12u);
        EXPECT_EQ(sent[0], "3");
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(std::stod(sent[static_cast<size_t>(2 + k)]), 1.0 + k);
        const std::vector<double> now = heads(turn - 1), before = heads(std::max(turn - 2, 0));
        for (int k = 0; k < 3; ++k) {
            // Columns 2 to 4; the result tables hold the heads to 2 decimals.
            EXPECT_NEAR(std::stod(sent[static_cast<size_t>(6 + k)]), now[static_cast<size_t>(1 + k)], 0.006);
            EXPECT_NEAR(std::stod(sent[static_cast<size_t>(9 + k)]), before[static_cast<size_t>(1 + k)], 0.006);
            highest = std::max(highest, std::stod(sent[static_cast<size_t>(6 + k)]));
            lowest = std::min(lowest, std::stod(sent[static_cast<size_t>(6 + k)]));
        }
        EXPECT_NEAR(std::stod(sent[1]), highest - lowest, 1e-5);
    }
}

// The recharge of the window's columns fills the section: the mean head
// rises by 0.432 m a day; the columns of the window, fed with 1e-6 to
// 3e-6 m/s, stand above the columns outside it, which are fed only through
// the aquifer (kf 1e-6 m/s: T = 5e-6 m2/s, too little to even the heads
// out within the day).
TEST_F(SiwaproRun, TheAnswersRechargeRaisesTheHeads) {
    ASSERT_EQ(run().status, 0) << run().report();
    for (int day = 1; day <= kDays; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        const std::vector<double> h = heads(day);
        double mean = 0.0;
        for (double v : h) mean += v / kColumns;
        EXPECT_NEAR(mean, kHead + kDaily * day / (kNe * kColumns), 0.005);
        EXPECT_GT(std::min({h[1], h[2], h[3]}), std::max({h[0], h[4], h[5]}));
        // Column 3 takes twice what column 2 takes.
        EXPECT_LT(h[1], h[2]);
    }
    // The balance of the run: the recharge taken in, all of it stored.
    const std::string out = run().console;
    const std::regex storage(R"(change in storage per time step\s*:\s*([-0-9.E+]+) m3)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, storage)) << out;
    EXPECT_NEAR(std::stod(m[1]), kDaily, 1e-3);
}

// Without #siwapr the limits are noted as ignored and nothing is
// exchanged: the closed section keeps its heads.
TEST(SiwaproLimits, AreIgnoredWithoutTheCoupling) {
    const ModelRun r = wholerun::runModel(section(false), "siwapro_limits");
    ASSERT_EQ(r.status, 0) << r.report();
    EXPECT_NE(r.console.find("The value of #swxmax is ignored"), std::string::npos) << r.report();
    EXPECT_NE(r.console.find("The value of #swxmin is ignored"), std::string::npos) << r.report();
    EXPECT_FALSE(fs::exists(r.folder / "save" / "siwapro" / "hexch.txt"));
    for (int is = 1; is <= kColumns; ++is)
        EXPECT_NEAR(ModelRun::number(r.cell(label(kDays), is, 1, 2), "H"), kHead, 1e-6) << is;
}

// The exchange folder is where SiWaPro looks for the engine's file: a run
// without it ends at the first exchange with the file's path and a
// non-zero status, and hands no turn.
TEST(SiwaproExchangeFolder, AMissingFolderEndsTheRunNamingTheFile) {
    const ModelRun r = wholerun::runModel(section(true), "siwapro_folder");
    EXPECT_NE(r.status, 0) << r.report();
    EXPECT_NE(r.console.find("hexch.txt"), std::string::npos) << r.report();
    EXPECT_EQ(r.console.find("Successful run"), std::string::npos) << r.report();
    EXPECT_FALSE(fs::exists(r.folder / "save" / "siwapro" / "siwapro.inf"));
}

}  // namespace
