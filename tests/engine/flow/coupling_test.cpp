// Coupling exchanges of a flow sub-step. A partner written here plays the
// coupled model through the flag files of the exchange folder: it waits for
// its flag, takes its step and answers with "veldra.inf" (written under
// another name and renamed, as a partner does).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/ae_record.h"
#include "engine/flow/flow_services.h"
#include "engine/flow/flow_state.h"
#include "step_fixture.h"
#include "engine/flow/subrun_balances.h"
#include "tests/support/test_folder.h"
#include "tests/support/turn_partner.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

// What the partner routines and the partner saw, in order.
std::vector<std::string> g_calls;
void record(const std::string& what) {
    g_calls.push_back(what);
}

// The wait limit of a turn with a partner that answers.
constexpr float kAnswered = 120.0f;

class CouplingExchangeTest : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        g_calls.clear();
        resetFilename();
        {
            std::ofstream f(folder_.file("filname"), std::ios::binary);
            f << "geosav   " << folder_.path().string() << "/\r\n";
        }
        RUN.unattended = true;
        // A partner that answers does so when its thread comes to it: the
        // limit only ends a wait that went wrong, never one on a loaded
        // machine.
        RUN.partnerWaitLimit = kAnswered;
        FlowServices& x = FLOW_SERVICES;
        x.wasimZones = [](const std::string&, int32_t& s) { s = 0, record("zones"); };
        x.wasimHeads = [](const std::string&, int32_t& s) { s = 0, record("heads"); };
        x.wasimDischarges = [](const std::string&, int32_t& s) { s = 0, record("discharges"); };
        x.wasimRecharge = [](const std::string& folder, int32_t& s) {
            s = 0;
            record("recharge " + fs::path(folder).parent_path().filename().string());
        };
        x.siwaproHeads = [](const std::string&, int32_t& s) { s = 0, record("siwapro heads"); };
        x.siwaproRecharge = [](const std::string&, int32_t& s) { s = 0, record("siwapro recharge"); };
        x.arcegmoInput = [](double, double, int32_t& s) { s = 0, record("egmo input"); };
        x.arcegmoOutput = [](double, double length, int32_t& s) {
            s = 0;
            record("egmo output " + std::to_string(static_cast<int>(length)));
        };
    }
    void TearDown() override {
        stopPartner();
        resetFilename();
        StepFixture::TearDown();
    }

    // The exchange folder of the partner below the save folder.
    fs::path exchange(const std::string& partner) const {
        return partner == "wasim" ? folder_.path() / "save" / "wasim" / "exchange"
                                  : folder_.path() / "save" / "siwapro";
    }
    // Starts a partner that answers every turn of its flag with the first
    // line `answer` in "veldra.inf", after removing its flag when asked.
    void startPartner(const std::string& partner, const std::string& answer = "veldra", bool removeOwn = false) {
        const fs::path dir = exchange(partner);
        fs::create_directories(dir);
        partner_.start(
            dir, partner,
            [dir, partner, removeOwn](int) {
                std::error_code ec;
                if (removeOwn) fs::remove(dir / (partner + ".inf"), ec);
            },
            answer);
    }
    void stopPartner() { partner_.stop(); }
    int32_t exchangeOnce(double& dt, int32_t iterations = 0, CallbackFn callback = nullptr) {
        int32_t status = 0;
        couplingExchange(0.0, dt, iterations, callback, status);
        return status;
    }
    std::vector<std::string> left(const std::string& partner) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(exchange(partner))) names.push_back(e.path().filename().string());
        return names;
    }

    TestFolder folder_{"couple"};
    xtest::TurnPartner partner_;
};

TEST_F(CouplingExchangeTest, WasimTakesItsTurnAndLeavesNoFlag) {
    RUN.control.wasim = 1;
    startPartner("wasim");
    double dt = 86400.0;
    ASSERT_EQ(exchangeOnce(dt), 0) << output();
    EXPECT_EQ(partner_.turns(), 1);
    // Without river zones the zone grid is read first; the discharges need
    // the zones, which the stand-in does not define.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"zones", "heads", "recharge exchange"}));
    EXPECT_TRUE(left("wasim").empty());
    EXPECT_GE(WATER_BALANCE.wasimWait, 0.0);
    EXPECT_EQ(dt, 86400.0);
}

// Daily: every attempt exchanges, also a repeated one; monthly: only the
// first attempt of the interval (iteration counter 0).
TEST_F(CouplingExchangeTest, WasimPeriods) {
    struct Case {
        int32_t period;
        std::vector<int32_t> iterations;
        int expectedTurns;
    } cases[] = {{1, {0, 3, 7}, 3}, {30, {0, 3, 7}, 1}, {30, {2}, 0}, {7, {0}, 0}};
    startPartner("wasim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        RUN.control.wasim = c.period;
        partner_.resetTurns();
        for (int32_t iterations : c.iterations) {
            double dt = 3600.0;
            ASSERT_EQ(exchangeOnce(dt, iterations), 0) << output();
        }
        EXPECT_EQ(partner_.turns(), c.expectedTurns);
    }
}

// The partner may remove its own flag before it answers: nothing is missed
// and nothing is reported.
TEST_F(CouplingExchangeTest, APartnerThatRemovedItsFlagIsNoFault) {
    RUN.control.siwapro = 1;
    startPartner("siwapro", "veldra", true);
    double dt = 86400.0;
    ASSERT_EQ(exchangeOnce(dt), 0) << output();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"siwapro heads", "siwapro recharge"}));
    EXPECT_TRUE(left("siwapro").empty());
    EXPECT_EQ(output().find("Error"), std::string::npos) << output();
}

// WaSiM goes before ArcEGMO and SiWaPro when several are switched on.
TEST_F(CouplingExchangeTest, OnlyTheFirstPartnerIsExchanged) {
    RUN.control.wasim = 1;
    RUN.arcegmoSwitch = 1;
    RUN.control.siwapro = 1;
    startPartner("wasim");
    double dt = 86400.0;
    ASSERT_EQ(exchangeOnce(dt), 0) << output();
    EXPECT_EQ(g_calls.front(), "zones");
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "egmo input"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "siwapro heads"), 0);
}

// A partner that never answers, or answers with another first line, does
// not hold the run for ever: the unattended run gives up after its limit
// with the message, and the engine's flag to the partner is withdrawn.
TEST_F(CouplingExchangeTest, AWaitWithoutAnswerEndsAfterItsLimit) {
    for (const std::string answer : {"", "wasim"}) {
        SCOPED_TRACE(answer);
        RUN.control.wasim = 1;
        RUN.partnerWaitLimit = 0.5f;
        if (!answer.empty()) startPartner("wasim", answer);
        fs::create_directories(exchange("wasim"));
        double dt = 86400.0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_GT(exchangeOnce(dt), 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took.count(), 0.5);
        // It ended at its limit, not at the answered turns' (a loaded
        // machine may take seconds more to come back to the wait).
        EXPECT_LT(took.count(), kAnswered);
        EXPECT_NE(output().find("Error: The coupled model gave no answer within"), std::string::npos)
            << output();
        EXPECT_NE(output().find("veldra.inf"), std::string::npos);
        EXPECT_FALSE(fs::exists(exchange("wasim") / "wasim.inf"));
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "recharge exchange"), 0);
        stopPartner();
        clearOutput();
        fs::remove_all(exchange("wasim"));
    }
}

// An answer "veldra.inf" left in the folder by an earlier run is no answer
// to this turn: it goes before the turn is handed, so that without a
// partner the wait ends at its limit and the partner's values are not
// read; with a partner, its own answer is taken.
TEST_F(CouplingExchangeTest, ALeftoverAnswerIsNotTakenForThePartners) {
    for (const std::string partner : {"wasim", "siwapro"}) {
        for (const bool answering : {false, true}) {
            SCOPED_TRACE(partner + (answering ? " answering" : " silent"));
            RUN.control.wasim = partner == "wasim" ? 1 : 0;
            RUN.control.siwapro = partner == "siwapro" ? 1 : 0;
            // A silent partner's wait ends at the short limit; an answering
            // one answers whenever its thread comes to it.
            RUN.partnerWaitLimit = answering ? kAnswered : 0.5f;
            g_calls.clear();
            fs::create_directories(exchange(partner));
            std::ofstream(exchange(partner) / "veldra.inf", std::ios::binary) << "veldra\r\n#eof\r\n";
            if (answering) startPartner(partner);
            double dt = 86400.0;
            const int32_t status = exchangeOnce(dt);
            const std::string values = partner == "wasim" ? "recharge exchange" : "siwapro recharge";
            if (answering) {
                EXPECT_EQ(status, 0) << output();
                EXPECT_EQ(partner_.turns(), 1);
                EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), values), 1);
            } else {
                EXPECT_GT(status, 0);
                EXPECT_NE(output().find("Error: The coupled model gave no answer within"), std::string::npos)
                    << output();
                EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), values), 0);
            }
            EXPECT_TRUE(left(partner).empty());
            stopPartner();
            partner_.resetTurns();
            clearOutput();
            fs::remove_all(exchange(partner));
        }
    }
}

// Renames: a leftover flag of the same name is replaced, an empty folder of
// that name is removed and the rename tried again, and a target that cannot
// be removed ends with the message naming it; the partner's flag never
// appears half-written.
TEST_F(CouplingExchangeTest, RenamesOfTheFlags) {
    const fs::path dir = folder_.path() / "flags";
    fs::create_directories(dir);
    const std::string from = (dir / "wasim.ini").string(), to = (dir / "wasim.inf").string();
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& target);
        bool ok;
    } cases[] = {
        {"no target", [](const fs::path&) {}, true},
        {"leftover file", [](const fs::path& t) { std::ofstream(t) << "old\n"; }, true},
        {"empty folder", [](const fs::path& t) { fs::create_directories(t); }, true},
        {"folder with a file",
         [](const fs::path& t) {
             fs::create_directories(t);
             std::ofstream(t / "x") << "x\n";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(to, ec);
        std::ofstream(from) << "wasim\n#eof\n";
        c.prepare(to);
        int32_t status = 0;
        renameFlag(from, to, status);
        if (c.ok) {
            EXPECT_EQ(status, 0) << output();
            EXPECT_TRUE(fs::is_regular_file(to));
            EXPECT_FALSE(fs::exists(from));
        } else {
            EXPECT_GT(status, 0);
            EXPECT_NE(output().find("Error: I/O-error during write:"), std::string::npos) << output();
            EXPECT_NE(output().find(to), std::string::npos) << output();
        }
        clearOutput();
    }
    // A source that is not there is a failure too, never a silent success.
    int32_t status = 0;
    renameFlag((dir / "none.ini").string(), (dir / "none.inf").string(), status);
    EXPECT_GT(status, 0);
}

// The turn fails with the message when the partner's flag cannot take its
// name (a folder of that name with contents stands in the way), before any
// wait.
TEST_F(CouplingExchangeTest, AFlagThatCannotBeRenamedEndsTheExchange) {
    RUN.control.wasim = 1;
    fs::create_directories(exchange("wasim") / "wasim.inf");
    std::ofstream(exchange("wasim") / "wasim.inf" / "lock") << "x\n";
    double dt = 86400.0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_GT(exchangeOnce(dt), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_NE(output().find("wasim.inf"), std::string::npos) << output();
}

// ArcEGMO: the callback runs with the action word "arcegmo"; afterwards the
// sub-step length is the step of the exchange record; a failing callback
// ends with SOVIER 180; the arrays of the exchange are there.
int32_t g_callbackResult = 0;
std::string g_action;
int32_t callbackStub() {
    g_action = FLOW_STATE.callbackAction;
    return g_callbackResult;
}

TEST_F(CouplingExchangeTest, ArcegmoThroughTheCallback) {
    grid(3, 1, 1);
    build();
    RUN.arcegmoSwitch = 1;
    AE_RECORD.dt = 43200.0;  // the step that the exchange agreed on
    AE_RECORD.programKind = 1;
    g_callbackResult = 0;
    double dt = 86400.0;
    ASSERT_EQ(exchangeOnce(dt, 0, callbackStub), 0) << output();
    EXPECT_EQ(dt, 43200.0);
    EXPECT_EQ(g_action, "arcegmo" + std::string(23, ' '));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"egmo input", "egmo output 43200"}));
    EXPECT_TRUE(present("sovwsa"));
    EXPECT_FALSE(present("sovqabrs"));  // no lakes
    EXPECT_GE(COUPLING_EXCHANGE.arcegmoTotal, COUPLING_EXCHANGE.arcegmoLast);

    g_callbackResult = 3;
    g_calls.clear();
    dt = 86400.0;
    EXPECT_GT(exchangeOnce(dt, 0, callbackStub), 0);
    EXPECT_NE(output().find("Error: Coupling with ArcEGMO was not successfull."), std::string::npos);
    EXPECT_EQ(dt, 86400.0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"egmo input"}));
}

// A routine of the partner's coupling that is not installed ends the
// exchange with SOVIER 300 naming it.
TEST_F(CouplingExchangeTest, AMissingPartnerRoutineIsNamed) {
    RUN.control.siwapro = 1;
    FLOW_SERVICES.siwaproHeads = nullptr;
    double dt = 86400.0;
    EXPECT_GT(exchangeOnce(dt), 0);
    EXPECT_NE(output().find("SIWAHWT"), std::string::npos) << output();
}

}  // namespace
