// The sweeps of the write-fault tests (write_faults.h): the steps an action
// makes on the files of a folder, the action run with a write error at each
// of them in turn, or killed (SIGKILL) at each of them in a child process,
// and the folder's files compared byte for byte afterwards.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/safefile.h"
#include "test_folder.h"
#include "write_faults.h"

namespace WRITESWEEP {

// The files directly in a folder and their bytes.
using Contents = std::map<std::string, std::string>;

inline Contents contents(const std::filesystem::path& folder) {
    Contents c;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file()) c[e.path().filename().string()] = fileContent(e.path());
    return c;
}

// The names of a folder's entries that a program leaves when it ends before
// its files are in place: temporary files, staging folders, journals.
inline std::vector<std::string> leftBehind(const std::filesystem::path& folder) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (SAFEFILE::temporaryName(name, false) || name.rfind(".staged.", 0) == 0 || name.rfind(".fileset.", 0) == 0)
            left.push_back(name);
    }
    return left;
}

// Forgets the routines a failure put on the error traceback, so that the
// failures of many runs in a row never fill it.
inline void clearTraceback() {
    for (std::string& name : ERRORLOGMOD::state().traceback) name.clear();
}

// One step: its kind (write, flush, close, sync, rename, unlink) and path.
struct Step {
    std::string kind, path;
};

// The steps the action makes on paths holding the text.
inline std::vector<Step> stepsOf(const std::string& text, const std::function<void()>& action) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("veldra_sweep_steps_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    WRITEFAULTS::arm(text, 0, 0, 0, fd);
    action();
    WRITEFAULTS::disarm();
    ::close(fd);
    std::vector<Step> steps;
    std::istringstream in(fileContent(log));
    for (std::string number, kind, where;
         std::getline(in, number, '\t') && std::getline(in, kind, '\t') && std::getline(in, where);)
        steps.push_back(Step{kind, where});
    std::filesystem::remove(log);
    return steps;
}

// The action (after prepare) with a write error (ENOSPC; a sync's is EIO)
// at each step in turn; check(at, step) looks at what it left.
inline void failEachStep(const std::string& text, const std::vector<Step>& steps, const std::function<void()>& prepare,
                         const std::function<void()>& action,
                         const std::function<void(size_t, const Step&)>& check) {
    for (size_t at = 1; at <= steps.size(); ++at) {
        prepare();
        WRITEFAULTS::arm(text, static_cast<long>(at), ENOSPC);
        action();
        WRITEFAULTS::disarm();
        check(at, steps[at - 1]);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The action (after prepare) in a child process killed at each step in
// turn; check(at, step) looks at what the kill left.
inline void killAtEachStep(const std::string& text, const std::vector<Step>& steps,
                           const std::function<void()>& prepare, const std::function<void()>& action,
                           const std::function<void(size_t, const Step&)>& check) {
    for (size_t at = 1; at <= steps.size(); ++at) {
        prepare();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WRITEFAULTS::arm(text, static_cast<long>(at), 0, SIGKILL);
            action();
            std::_Exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "step " << at << " (" << steps[at - 1].kind << " " << steps[at - 1].path << ") was not reached";
        check(at, steps[at - 1]);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The step and what it did, for a message.
inline std::string where(size_t at, const Step& step) {
    return "step " + std::to_string(at) + " (" + step.kind + " " + std::filesystem::path(step.path).filename().string() +
           ")";
}

// What a kill at the step left in the folder, once it is tidied as the next
// start of either program tidies it: the files that files() picks (all of
// the folder's without it) are those of one of the sets, whole, and nothing
// is left beside them.
inline void expectTidiedToOneOf(const std::filesystem::path& folder, const std::vector<const Contents*>& sets,
                                size_t at, const Step& step, const std::function<Contents()>& files = {}) {
    SAFEFILE::tidyFolder(folder.string());
    const Contents now = files ? files() : contents(folder);
    bool whole = false;
    for (const Contents* set : sets) whole = whole || now == *set;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(whole) << where(at, step) << ": " << ::testing::PrintToString(names);
    EXPECT_EQ(leftBehind(folder), std::vector<std::string>{}) << where(at, step);
}

}  // namespace WRITESWEEP
