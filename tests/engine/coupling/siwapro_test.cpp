// The coupling with SiWaPro along a vertical section: the water-table
// columns, their order, the exchange file both ways, and the exchange with a
// stand-in partner over several sub-steps through the flow step's turns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/coupling/coupling_install.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/runsettings.h"
#include "engine/coupling/siwapro.h"
#include "tests/support/store_fixture.h"
#include "tests/support/turn_partner.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_balances.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A section of three columns of 10 m (x 0 to 30, y centre 0.5), each of a
// top volume (1 to 3, bottom 10, 10 m thick) over a bottom volume (4 to 6,
// bottom 0, 10 m thick); the window takes the first two columns.
class SiwaproTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        resetFilename();
        INSTALL.pathSeparator = '/';
        writeText(path("filname"), "geosav   " + tempDir().string() + "/\r\n");
        fs::create_directories(folder());
        RUN.control.swxMin = 0.0f;
        RUN.control.swxMax = 20.0f;
        // The stand-in answers when its thread comes to it: the limit ends
        // only a wait that went wrong, never one on a loaded machine.
        RUN.partnerWaitLimit = 120.0f;
        COUPLINGS::install();
        DIVIERDATA.nvol = 6;
        DIVIERDATA.xfv = {5, 15, 25, 5, 15, 25};
        DIVIERDATA.yfv = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
        DIVIERDATA.dxfv.assign(6, 10.0f);
        DIVIERDATA.dyfv.assign(6, 1.0f);
        std::vector<int32_t> indst(48, 0), index = {4, 5, 6};
        for (int v = 0; v < 6; ++v) indst[8 * v] = 1;
        for (int v = 0; v < 3; ++v) indst[8 * v] = v + 1, indst[8 * v + 6] = 1;
        int32_t status = 0;
        MEMWTI(define(ARR::divindst, kInteger, 4, 8, 6), indst, status);
        MEMWTI(define(ARR::divindex, kInteger, 4, 3), index, status);
        MEMWTR(define(ARR::divz, kReal, 4, 6), std::vector<float>{10, 10, 10, 0, 0, 0}, status);
        MEMWTR(define(ARR::divdz, kReal, 4, 6), std::vector<float>(6, 10.0f), status);
        MEMWTR(define(ARR::pavgwn, kReal, 4, 6), std::vector<float>{1, 2, 3, 4, 5, 6}, status);
        define(ARR::solh, kDouble, 8, 6);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        stop();
        resetFilename();
        StoreFixture::TearDown();
    }
    fs::path folder() { return tempDir() / "save" / "siwapro"; }
    std::string dir() { return folder().string() + "/"; }
    void heads(std::vector<double> h) {
        int32_t status = 0;
        MEMORYMOD::writeNamed(ARR::solh, std::span<const double>(h), status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> recharge() {
        std::vector<float> v(6);
        int32_t status = 0;
        MEMORYMOD::readNamed(ARR::pavgwnf, v, 6, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    void stop() { partner_.stop(); }
    xtest::TurnPartner partner_;
    std::mutex mutex_;
    std::vector<std::vector<std::string>> received_;
};

}  // namespace

// Column 1: its top dry, so the volume below holds the water table; column
// 2: its top wet, no entry; column 3: outside the window.
TEST_F(SiwaproTest, TheWaterTableColumnsGoToTheExchangeFile) {
    heads({5.0, 15.0, 5.0, 7.0, 15.0, 7.0});
    int32_t status = -1;
    SIWAPRO::SIWAHWT(dir(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(SIWAPRO::SIWA_DATA.n, 1);
    // 3n + 3 lines: n, the range, the edges, the heads, the previous heads
    // (at the first exchange the same).
    EXPECT_EQ(lines(folder() / "hexch.txt"), (std::vector<std::string>{"1", "0", "0", "10", "7", "7"}));
    // The next exchange: the range since the start, the previous heads.
    heads({5.0, 15.0, 5.0, 8.5, 15.0, 7.0});
    SIWAPRO::SIWAHWT(dir(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines(folder() / "hexch.txt"), (std::vector<std::string>{"1", "1.5", "0", "10", "8.5", "7"}));
    heads({5.0, 15.0, 5.0, 8.0, 15.0, 7.0});
    SIWAPRO::SIWAHWT(dir(), status);
    EXPECT_EQ(lines(folder() / "hexch.txt")[1], "1.5");
    // A window that ends 1 mm short of a column's edge leaves it out.
    RUN.control.swxMax = 9.999f;
    SIWAPRO::SIWAHWT(dir(), status);
    EXPECT_EQ(SIWAPRO::SIWA_DATA.n, 0);
    EXPECT_EQ(lines(folder() / "hexch.txt").size(), 2u);
}

TEST_F(SiwaproTest, ColumnsAreOrderedBySelection) {
    // Left edges 2, 2 and 1 for the volumes 5, 7 and 9: 9, 7, 5.
    std::vector<int32_t> flags(9, 0);
    flags[4] = flags[6] = flags[8] = 1;
    std::vector<double> x(9, 0.0);
    std::vector<float> dx(9, 2.0f);
    x[4] = 3.0, x[6] = 3.0, x[8] = 2.0;
    int32_t status = -1;
    SIWAPRO::SIWAGWSORT(flags, x, dx, status);
    EXPECT_EQ(status, 0);
    const auto& c = SIWAPRO::SIWA_DATA.columns;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].volume, 9);
    EXPECT_EQ(c[1].volume, 7);
    EXPECT_EQ(c[2].volume, 5);
    EXPECT_DOUBLE_EQ(c[3].x, 4.0);
    // A volume off the section line (y not 0.5) is never flagged.
    DIVIERDATA.yfv[3] = 0.6;
    heads({5.0, 15.0, 5.0, 7.0, 15.0, 7.0});
    SIWAPRO::SIWAHWT(dir(), status);
    EXPECT_EQ(SIWAPRO::SIWA_DATA.n, 0);
}

TEST_F(SiwaproTest, TheAnswerBecomesTheRecharge) {
    heads({5.0, 15.0, 5.0, 7.0, 15.0, 7.0});
    int32_t status = -1;
    SIWAPRO::SIWAHWT(dir(), status);
    ASSERT_EQ(status, 0);
    writeText(folder() / "hexch.txt", "1\n0\n10\n2.5e-8 0.3\n");
    SIWAPRO::SIWAGWNRD(dir(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(recharge(), (std::vector<float>{1, 2, 3, 2.5e-8f, 5, 6}));
    EXPECT_NE(output().find("Recharge from SiWaPro: smallest 2.5e-08, largest 6"), std::string::npos) << output();
    // An answer short of its lines fails and keeps the recharge.
    writeText(folder() / "hexch.txt", "1\n0\n10\n");
    SIWAPRO::SIWAGWNRD(dir(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("hexch.txt"), std::string::npos);
    EXPECT_EQ(traceback().back(), "siwagwnr");
    EXPECT_EQ(recharge(), (std::vector<float>{1, 2, 3, 2.5e-8f, 5, 6}));
}

// Three sub-steps with the stand-in partner through the flow step's turns.
TEST_F(SiwaproTest, ExchangesWithAPartnerOverSeveralSteps) {
    RUN.control.siwapro = 1;
    partner_.start(folder(), "siwapro", [this](int turn) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(lines(folder() / "hexch.txt"));
        }
        writeText(folder() / "hexch.part", "1\n0\n10\n" + std::to_string(turn) + "e-8\n");
        fs::rename(folder() / "hexch.part", folder() / "hexch.txt");
    });
    for (int step = 1; step <= 3; ++step) {
        heads({5.0, 15.0, 5.0, 6.0 + step, 15.0, 7.0});
        int32_t status = 0;
        double dt = 3600.0;
        couplingExchange(0.0, dt, 0, nullptr, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_FALSE(fs::exists(folder() / "siwapro.inf"));
        EXPECT_FALSE(fs::exists(folder() / "veldra.inf"));
        EXPECT_FLOAT_EQ(recharge()[3], step * 1e-8f);
    }
    stop();
    ASSERT_EQ(received_.size(), 3u);
    for (int step = 1; step <= 3; ++step) {
        // 3n + 3 lines for the one column; the fifth its head.
        const std::vector<std::string>& sent = received_[static_cast<size_t>(step - 1)];
        ASSERT_EQ(sent.size(), 6u) << "hexch.txt as the partner read it at turn " << step;
        EXPECT_EQ(sent[4], std::to_string(6 + step)) << "hexch.txt at turn " << step;
    }
}
