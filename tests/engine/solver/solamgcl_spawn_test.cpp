// The multigrid driver with its solves shared by processes that the test
// program starts itself, as a run asked for them ("-amgcl processes"): the
// program is a plain process, and its first solver starts the helping
// processes of this same program through MPI's run time. The heads must
// agree with those of the conjugate-gradient driver within the solver's
// tolerance; helping processes that cannot be started leave the solves to
// the first process with a message; and the helping processes end with the
// first process however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/solver/amgcl.h"
#include "engine/solver/amgclsolv.h"
#include "tests/support/flow_system_fixture.h"
#include "engine/solver/solamgcl.h"

namespace {

namespace fs = std::filesystem;

class SolamgclSpawned : public FlowSystemFixture {};

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// The processes below pid: its threads' children, theirs, and so on.
std::set<pid_t> descendants(pid_t pid) {
    std::set<pid_t> found;
    std::vector<pid_t> open{pid};
    while (!open.empty()) {
        const pid_t p = open.back();
        open.pop_back();
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(p) + "/task", ec)) {
            std::ifstream in(task.path() / "children");
            for (pid_t child = 0; in >> child;)
                if (found.insert(child).second) open.push_back(child);
        }
    }
    return found;
}

// A process that has ended: gone, or left for its parent to reap.
bool ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z" || line.substr(close + 2, 1) == "X";
}

bool helping(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program, first;
    std::getline(in, program, '\0');
    std::getline(in, first, '\0');
    return first == "--veldra-multigrid-helper";
}

// How the program below ends once its helping processes solve with it:
// through exit with a failure (as a run that ended with an error), by
// abort (a crash), or killed.
constexpr const char* kEndVariable = "VELDRA_TEST_END";

}  // namespace

// The processes asked for take part, for several systems one after the
// other (each released before the next, each with smoothers that the
// processes apply on their own rows, the first solver's among them, with
// which the processes start) and for a kept hierarchy that takes the values
// of the next system, and give the heads of one process.
TEST_F(SolamgclSpawned, TheProcessesAskedForGiveTheHeadsOfOneProcess) {
    AMGCLSOLV::SET_PROCESSES("3");
    EXPECT_EQ(AMGCLSOLV::SETTINGS.processes, 3);
    struct Round {
        const char* relax;
        const char* coarse;
    };
    const Round rounds[] = {
        {"ilu0", "ruge_stuben"}, {"gauss_seidel", "smoothed_aggregation"}, {"ilu0", "aggregation"}};
    for (int32_t round = 0; round < 3; ++round) {
        // An odd number of volumes, so that the blocks of rows differ.
        const FlowSystem s = round < 2 ? gridSystem(13 - 2 * round, 9, 5, 11 + static_cast<uint32_t>(round))
                                       : givenHeadSystem(13, 9, 5);
        AMGCLSOLV::SET_AMGCL_OPTIONS(rounds[round].relax, rounds[round].coarse, "", false, "", false, "", false);
        store(s);
        const DriverResult cg = runCg(s.n(), s.m(), 1e-10f);
        ASSERT_EQ(cg.code, kSolverConverged);
        store(s);
        const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
        EXPECT_EQ(r.status, 0) << round;
        EXPECT_EQ(r.code, kSolverConverged) << round << "\n" << output();
        EXPECT_LT(largestDifference(storedHeads(s.n()), cg.x), 1e-6) << round;
        EXPECT_EQ(AMGCL::processCount(), 3) << round;
    }
    // The last system again with other values: the kept hierarchy is used
    // on every process.
    FlowSystem next = givenHeadSystem(13, 9, 5);
    for (double& a : next.ad)
        if (a > 0.0) a *= 1.3;
    store(next);
    const DriverResult cg = runCg(next.n(), next.m(), 1e-10f);
    const int64_t built = AMGCL::hierarchiesBuilt();
    store(next);
    const DriverResult r = runAmg(next.n(), next.m(), 5e-10f);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_EQ(AMGCL::hierarchiesBuilt(), built);
    EXPECT_LT(largestDifference(storedHeads(next.n()), cg.x), 1e-6);
    // The helping processes run this program in their role, on the CPUs of
    // this process's affinity.
    std::set<pid_t> helpers;
    for (const pid_t p : descendants(getpid()))
        if (helping(p)) helpers.insert(p);
    EXPECT_EQ(helpers.size(), 2u);
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    for (const pid_t p : helpers) {
        cpu_set_t theirs;
        ASSERT_EQ(sched_getaffinity(p, sizeof theirs, &theirs), 0) << p;
        EXPECT_TRUE(CPU_EQUAL(&mine, &theirs)) << p;
        // They give their CPU up while they wait for the others.
        std::ifstream in("/proc/" + std::to_string(p) + "/environ");
        bool yielding = false;
        for (std::string entry; std::getline(in, entry, '\0');)
            yielding = yielding || entry == "OMPI_MCA_mpi_yield_when_idle=1";
        EXPECT_TRUE(yielding) << p;
    }
    // Nothing of MPI's run time is left in the environment of the programs
    // that the run starts.
    for (const char* name :
         {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMIX_NAMESPACE", "OMPI_MCA_ess", "OMPI_MCA_mpi_yield_when_idle"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
}

// Processes that the run time will not start: more than it may place (the
// machine's cores, no oversubscription), or any at all when the process
// runs without the run time's server. A message names the processes and
// the reason, and the first process solves alone.
struct Refusal {
    const char* name;
    const char* processes;
    const char* helpers;  // as the message shows them
    const char* variable;  // set for the run time while the test runs
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.name;
}

class SolamgclRefused : public FlowSystemFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SolamgclRefused, TheFirstProcessSolvesAloneWithAMessage) {
    const Refusal& c = GetParam();
    const std::string variable = c.variable;
    const size_t equals = variable.find('=');
    const std::string name = variable.substr(0, equals);
    setenv(name.c_str(), variable.substr(equals + 1).c_str(), 1);
    AMGCLSOLV::SET_PROCESSES(c.processes);
    const FlowSystem s = gridSystem(13, 9, 5);
    store(s);
    const DriverResult cg = runCg(s.n(), s.m(), 1e-10f);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
    unsetenv(name.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_LT(largestDifference(storedHeads(s.n()), cg.x), 1e-6);
    EXPECT_EQ(AMGCL::processCount(), 1);
    const std::string text = output();
    EXPECT_NE(text.find("Message  120 in SOLVER"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("The ") + c.helpers + " helping processes of the multigrid solver could not be"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("started: MPI_ERR_SPAWN"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SolamgclRefused,
    ::testing::Values(Refusal{"MoreThanTheCores", "10000", " 9999", "OMPI_MCA_rmaps_base_oversubscribe=0"},
                      Refusal{"NoServer", "3", "    2", "OMPI_MCA_ess_singleton_isolated=1"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Run by the test below as a program of its own: solves with two helping
// processes, writes their numbers and ends as kEndVariable says.
TEST_F(SolamgclSpawned, DISABLED_SolveAndEnd) {
    const char* end = std::getenv(kEndVariable);
    ASSERT_NE(end, nullptr);
    AMGCLSOLV::SET_PROCESSES("3");
    const FlowSystem s = gridSystem(9, 7, 3);
    store(s);
    ASSERT_EQ(runAmg(s.n(), s.m(), 5e-10f).code, kSolverConverged);
    ASSERT_EQ(AMGCL::processCount(), 3);
    for (const pid_t p : descendants(getpid())) std::printf("process %d\n", static_cast<int>(p));
    std::fflush(stdout);
    const std::string how = end;
    if (how == "exit") std::exit(3);
    if (how == "abort") std::abort();
    raise(SIGKILL);
}

// The first process ends with an error, by a crash or killed while its
// helping processes wait for its next solve: every process it started
// ends with it.
TEST(SolamgclSpawnedEnd, NoProcessOutlivesTheFirst) {
    struct Case {
        const char* end;
        int signal;  // 0: an exit status of 3
    };
    const Case cases[] = {{"exit", 0}, {"abort", SIGABRT}, {"kill", SIGKILL}};
    std::vector<char> program(4096);
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size() - 1);
    ASSERT_GT(length, 0);
    program[static_cast<size_t>(length)] = '\0';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        const fs::path output = fs::temp_directory_path() / ("solamgcl_spawn_end_" + std::string(c.end) + "_" +
                                                             std::to_string(getpid()) + ".txt");
        std::string filter = "--gtest_filter=SolamgclSpawned.DISABLED_SolveAndEnd";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
        setenv(kEndVariable, c.end, 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.data(), &actions, nullptr, arguments, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        unsetenv(kEndVariable);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.signal == 0) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 3);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        std::ifstream in(output);
        std::set<pid_t> started;
        for (std::string word; in >> word;) {
            pid_t p = 0;
            if (word == "process" && in >> p) started.insert(p);
        }
        fs::remove(output);
        // MPI's run time and the two helping processes.
        EXPECT_GE(started.size(), 3u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::set<pid_t> left = started;
        while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
            std::erase_if(left, ended);
            if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(left.empty()) << left.size() << " of " << started.size() << " processes left";
    }
}

int main(int argc, char** argv) {
    AMGCL::joinParallelRun(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
