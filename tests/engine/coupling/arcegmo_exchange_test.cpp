// The step exchange with ArcEGMO, played against a stand-in partner in a
// second thread that takes its turns through the flag files and exchange
// files of the temporary folder, as ArcEGMO does; and the callback of the
// console engine.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/coupling/ae_data.h"
#include "engine/input/ae_record.h"
#include "foundation/base/caterror.h"
#include "engine/coupling/cback.h"
#include "tests/support/console_capture.h"
#include "engine/coupling/egmo_exchange.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

std::vector<double> readDoubles(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<double> values;
    double v = 0.0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) values.push_back(v);
    return values;
}
void writeDoubles(const fs::path& file, const std::vector<double>& values) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(8 * values.size()));
}
void writeRecord(const fs::path& file, const AeRecord& r) {
    const auto image = packAeRecord(r);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}
AeRecord readRecord(const fs::path& file) {
    std::array<unsigned char, kAeRecordBytes> image{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return unpackAeRecord(image);
}
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // The text-line file ends its lines with CR LF.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// What the stand-in does in each of its turns: the length of each of its
// sub-steps, and the percolation (mm) per grid element it delivers.
struct PartnerTurn {
    double dt = 86400.0;
    std::vector<double> percolation;
};

class ArcegmoExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        resetFilename();
        fs::create_directories(tmp());
        std::ofstream(folder_.file("filname"), std::ios::binary)
            << "geotmp   " << tmp().string() << "\r\ngeoout   " << folder_.path().string() << "/\r\n";
        RUN.unattended = true;
        // The stand-in answers when its thread comes to it: the limit ends
        // only a wait that went wrong, never one on a loaded machine.
        RUN.partnerWaitLimit = 120.0f;
        MODEL_TIME.timeUnit = 4;
        // Three grid elements, two of them on rivers, one river inflow and
        // one boundary inflow from ArcEGMO.
        AeRecord& e = AE_RECORD;
        e.programKind = 2;
        e.ngrid = 3;
        e.nsch = 1;
        e.nfgw = 1;
        e.ngridFgw = 2;
        e.nQflAeToTlv = 1;
        e.nRand = 1;
        e.t = 0.0;
        e.dt = 86400.0;
        AeData& d = AE_DATA;
        d.area = {100.0, 200.0, 700.0};
        d.level = {10.0, 11.0, 12.0};
        d.baseflow = {-0.5, -0.25};
        d.recordNumbers = {1, 2, 4};
    }
    void TearDown() override {
        stop();
        resetFilename();
        SUBSYSTEM::resetAll();
    }

    fs::path tmp() const { return folder_.path() / "tmp"; }
    fs::path file(const std::string& name) const { return tmp() / name; }

    // The stand-in: it begins the coupling with its record and the engine's
    // turn, then answers every turn of the engine with the next of turns.
    void start(std::vector<PartnerTurn> turns, AeRecord own) {
        running_ = true;
        partner_ = std::thread([this, turns, own]() mutable {
            const fs::path flag = file("arcegmo.inf"), answer = file("veldra.inf");
            writeRecord(file("ae_tlv.con"), own);
            giveTurn();
            size_t next = 0;
            while (running_) {
                std::error_code ec;
                if (fs::exists(flag, ec) && !fs::exists(answer, ec) && firstLine(flag) == "arcegmo") {
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        received_.push_back(readDoubles(file("ae_tlv.f01")));
                        records_.push_back(readRecord(file("ae_tlv.con")));
                    }
                    if (next < turns.size()) {
                        const PartnerTurn& t = turns[next++];
                        AeRecord r = own;
                        r.dt = t.dt;
                        writeDoubles(file("ae_tlv.f05"), t.percolation);
                        writeDoubles(file("ae_tlv.f06"), {0.002, 0.003});
                        writeDoubles(file("ae_tlv.f07"), {0.01});
                        writeDoubles(file("ae_tlv.f08"), {0.04});
                        writeRecord(file("ae_tlv.con"), r);
                        giveTurn();
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void giveTurn() {
        {
            std::ofstream f(file("veldra.tmp"));
            f << "veldra\r\n#eof\r\n";
        }
        fs::rename(file("veldra.tmp"), file("veldra.inf"));
    }
    void stop() {
        running_ = false;
        if (partner_.joinable()) partner_.join();
    }
    std::vector<std::vector<double>> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    TestFolder folder_{"arcegmo"};
    ConsoleCapture console_;
    std::thread partner_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::vector<std::vector<double>> received_;
    std::vector<AeRecord> records_;
};

AeRecord partnerRecord() {
    AeRecord r;
    r.ngrid = 3;
    r.nsch = 2;  // ArcEGMO may couple more layers than the engine
    r.nfgw = 1;
    r.ngridFgw = 2;
    r.nQflAeToTlv = 1;
    r.nRand = 1;
    r.dt = 86400.5;  // within 1 s of the engine's step
    return r;
}

// Three engine steps; in the second ArcEGMO makes two half steps. The
// engine's levels of each step reach the partner, the partner's
// percolations (summed over its sub-steps) reach the engine.
TEST_F(ArcegmoExchangeTest, StepsAndHalfStepsThroughTheFlagFiles) {
    start({{86400.0, {1.0, 2.0, 3.0}},
           {43200.0, {0.5, 0.5, 0.5}},
           {43200.0, {0.25, 0.75, 1.0}},
           {86400.0, {4.0, 0.0, 2.0}},
           {86400.0, {0.0, 0.0, 0.0}}},
          partnerRecord());
    AeRecord& e = AE_RECORD;
    AeData& d = AE_DATA;
    const std::vector<std::vector<double>> expected = {{1.0, 2.0, 3.0}, {0.75, 1.25, 1.5}, {4.0, 0.0, 2.0}};
    for (int step = 0; step < 3; ++step) {
        e.t = 86400.0 * step;
        e.dt = 86400.0;
        d.level = {10.0 + step, 11.0 + step, 12.0 + step};
        ASSERT_EQ(ARCEGMOEXCHANGE(), 0) << "step " << step << console_.output();
        EXPECT_EQ(d.percolation, expected[static_cast<size_t>(step)]) << "step " << step;
        // The engine's record carries its own step again after the
        // exchange, although the first one worked with ArcEGMO's.
        EXPECT_EQ(e.dt, 86400.0);
    }
    stop();
    const auto got = received();
    // The initial files, one hand-over at the end of each step, and in the
    // second step one after ArcEGMO's first half step, with the files of
    // the first step unchanged.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (std::vector<double>{10.0, 11.0, 12.0}));
    EXPECT_EQ(got[1], (std::vector<double>{10.0, 11.0, 12.0}));
    EXPECT_EQ(got[2], (std::vector<double>{10.0, 11.0, 12.0}));
    EXPECT_EQ(got[3], (std::vector<double>{11.0, 12.0, 13.0}));
    EXPECT_EQ(got[4], (std::vector<double>{12.0, 13.0, 14.0}));
    EXPECT_EQ(records_.front().programKind, 2);
    // The exchanged inflows and their report.
    EXPECT_EQ(d.interflow, (std::vector<double>{0.002, 0.003}));
    EXPECT_EQ(d.riverInflow, (std::vector<double>{0.01}));
    EXPECT_EQ(d.boundaryInflow, (std::vector<double>{0.04}));
    const std::string out = console_.output();
    EXPECT_NE(out.find("From Veldra to ArcEGMO"), std::string::npos) << out;
    EXPECT_EQ(out.find("*"), std::string::npos) << "the constants agree: " << out;
    // The percolation mean of the last step: (4 x 100 + 2 x 700) / 1000 mm.
    EXPECT_NE(out.find("1.800 mm/d"), std::string::npos) << out;
    // The rate of the same: 1.8 mm on 1000 m2 in a day.
    EXPECT_NE(out.find(": 1.80000E+00 m3/d"), std::string::npos) << out;
    // The level and the base flow of the previous hand-over (the base flow
    // negated: 0.75 m3/s).
    EXPECT_NE(out.find("12.0000 m"), std::string::npos) << out;
    EXPECT_NE(out.find("6.48000E+04 m3/d"), std::string::npos) << out;
    // Each exchange ends with the engine's turn taken back: no flag stays.
    EXPECT_FALSE(fs::exists(file("arcegmo.inf")));
    EXPECT_FALSE(fs::exists(file("veldra.inf")));
    EXPECT_FALSE(fs::exists(file("arcegmo.ini")));
    for (const auto& entry : fs::directory_iterator(tmp()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The constants check of the first exchange: a count of ArcEGMO's smaller
// than the engine's, or a step more than 1 s away, is marked and ends the
// exchange.
TEST_F(ArcegmoExchangeTest, ConstantsThatDoNotAgreeEndTheFirstExchange) {
    struct Case {
        const char* what;
        void (*change)(AeRecord&);
    } cases[] = {
        {"nsch smaller", [](AeRecord& r) { r.nsch = 0; }},
        {"n_rand differs", [](AeRecord& r) { r.nRand = 2; }},
        {"dt 1.5 s away", [](AeRecord& r) { r.dt = 86401.5; }},
    };
    for (const Case& c : cases) {
        SetUp();
        AeRecord own = partnerRecord();
        c.change(own);
        start({}, own);
        EXPECT_EQ(ARCEGMOEXCHANGE(), 1) << c.what;
        stop();
        const std::string out = console_.take();
        EXPECT_NE(out.find("Asterisk (*) at end of line indicates incorrect values"), std::string::npos)
            << c.what << out;
        EXPECT_NE(out.find("Exchange constants ArcEGMO and Veldra"), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(file("ae_tlv.f01"))) << c.what;
        TearDown();
    }
}

// A partner that never answers ends the wait at the limit with its message,
// and the turn offered to it is withdrawn.
TEST_F(ArcegmoExchangeTest, APartnerThatNeverAnswersEndsAtTheLimit) {
    RUN.partnerWaitLimit = 0.5f;
    AE_DATA.firstExchange = false;
    writeDoubles(file("ae_tlv.f05"), {1.0, 1.0, 1.0});
    writeDoubles(file("ae_tlv.f06"), {0.0, 0.0});
    writeDoubles(file("ae_tlv.f07"), {0.0});
    writeDoubles(file("ae_tlv.f08"), {0.0});
    AeRecord own = partnerRecord();
    own.dt = 86400.0;
    writeRecord(file("ae_tlv.con"), own);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(ARCEGMOEXCHANGE(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    const std::string out = console_.output();
    EXPECT_NE(out.find(" 320 "), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(file("arcegmo.inf")));
    EXPECT_FALSE(fs::exists(file("arcegmo.ini")));
    const std::vector<std::string> trace = tracebackNames();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "geocontg"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "cback"), trace.end());
}

// A data file shorter than its count is damaged: TALVERON 20 with the
// file's path, and the exchange fails.
TEST_F(ArcegmoExchangeTest, AShortDataFileIsAReadError) {
    AE_DATA.firstExchange = false;
    writeDoubles(file("ae_tlv.f05"), {1.0, 1.0});  // three values expected
    EXPECT_EQ(ARCEGMOEXCHANGE(), 1);
    const std::string out = console_.output();
    EXPECT_NE(out.find("I/O-error during read"), std::string::npos) << out;
    EXPECT_NE(out.find("ae_tlv.f05"), std::string::npos) << out;
}

// The record layout of the data files: 10000 values take three records of
// 4096 values, the last holding 1808 behind which the record is zero.
TEST_F(ArcegmoExchangeTest, LongDataFilesTakeRecordsOf4096Values) {
    std::vector<double> values(10000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i + 1);
    int32_t status = 0;
    AE_TLVWT(file("long").string(), values, 10000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(file("long")), 3u * 32768u);
    const std::vector<double> raw = readDoubles(file("long"));
    EXPECT_EQ(raw[8191], 8192.0);
    EXPECT_EQ(raw[8192 + 1807], 10000.0);
    EXPECT_EQ(raw[8192 + 1808], 0.0);
    std::vector<double> back(10000, -1.0);
    AE_TLVRD(file("long").string(), back, 10000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(back, values);
    // Integers: the same record lengths, records half filled.
    std::vector<int32_t> ints(5000, 7);
    AE_TLVWTI(file("ints").string(), ints, 5000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(file("ints")), 2u * 32768u);
    // No values, no file.
    AE_TLVWT(file("none").string(), values, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(file("none")));
}

// The callback of the console engine by its action word.
TEST_F(ArcegmoExchangeTest, TheCallbackServesItsActionWords) {
    struct Case {
        std::string word;
        int32_t result;
        bool message;
    } cases[] = {
        {"Empty", 1, true}, {"kanal", 1, true}, {"ueberf", 1, true}, {"kanalx", 0, false}, {"anything", 0, false},
    };
    for (const Case& c : cases) {
        FLOW_STATE.callbackAction = c.word + std::string(30 - c.word.size(), ' ');
        EXPECT_EQ(CBACK(), c.result) << c.word;
        const std::string out = console_.take();
        EXPECT_EQ(out.find("Illegal use of the cback-function") != std::string::npos, c.message) << c.word << out;
    }
}

}  // namespace
