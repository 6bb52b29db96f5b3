// A whole run under mpirun against the same run on one process: the
// bundled example project is copied twice, run once as `veldra run` and
// once as `mpirun -n 2 veldra run`; both end with the same status and write
// the same files, whose values agree within the solver's tolerance.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "compare.h"
#include "test_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs argv in folder with its input from /dev/null and its output in
// console; the exit status, -1 when it did not end by itself.
int run(std::vector<std::string> args, const fs::path& folder, const fs::path& console,
        const std::vector<std::string>& settings) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void copyProject(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& item : fs::directory_iterator(EXAMPLE_PROJECT)) {
        const std::string name = item.path().filename().string();
        // The project's own files, not what a run of `make example` left.
        if (name == "CMakeLists.txt" || name == "make_tables.cpp") continue;
        fs::copy(item.path(), to / name, fs::copy_options::recursive);
    }
}

std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file()) files.insert(fs::relative(item.path(), folder).string());
    return files;
}

bool startsWith(const fs::path& file, std::string_view text) {
    std::ifstream in(file, std::ios::binary);
    std::string head(text.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == text;
}

regression::FileCheck checkOf(const fs::path& folder, const std::string& file) {
    regression::FileCheck check;
    check.file = file;
    // Heads that agree within the solver's tolerance; what the run writes
    // about itself (clock times, dates, the compiler) is left out.
    check.tolerance = {1e-6, 1e-6};
    const std::string extension = fs::path(file).extension().string();
    if (extension == ".dbf" || extension == ".DBF") {
        check.kind = regression::Kind::Dbase;
    } else if (startsWith(folder / file, "BINARY  ")) {
        check.kind = regression::Kind::ArrayFile;
    } else {
        check.kind = regression::Kind::Text;
        check.masks = {"Version [0-9]+\\.[0-9.]+", "Protocol from [0-9.]+", "Return: [0-9:]+", "Time: +[0-9.]+ s",
                       "[0-9]+\\.[0-9]+ +[0-9]+\\.[0-9]+$"};
    }
    return check;
}

}  // namespace

TEST(ParallelRun, WritesTheFilesOfARunOnOneProcess) {
    TestFolder folder("parallel");
    const fs::path alone = folder.path() / "alone", shared = folder.path() / "shared";
    copyProject(alone);
    copyProject(shared);
    const std::vector<std::string> mpi = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
                                          "ASAN_OPTIONS=detect_leaks=0"};
    const int statusAlone = run({VELDRA_PROGRAM, "run"}, alone, folder.path() / "alone.txt", {});
    const int statusShared = run({MPIEXEC_PROGRAM, "-n", "2", "--oversubscribe", VELDRA_PROGRAM, "run"}, shared,
                                 folder.path() / "shared.txt", mpi);
    ASSERT_NE(statusAlone, -1);
    EXPECT_EQ(statusShared, statusAlone) << fileContent(folder.path() / "shared.txt");

    const std::set<std::string> files = filesBelow(alone);
    EXPECT_EQ(filesBelow(shared), files);
    for (const std::string& file : files) {
        if (!fs::exists(shared / file)) continue;
        const regression::Outcome difference =
            regression::compareFiles(checkOf(alone, file), alone / file, shared / file);
        EXPECT_FALSE(difference.has_value()) << regression::describe(*difference);
    }
}
