// The bundled example run once for the tests that only read its saved
// files: the first test that asks runs the built engine on a copy of the
// example project in the build tree; later tests, also of other test
// programs running side by side, find it there. A rebuilt engine (another
// size or modification time) makes the next test run it anew. The tests
// must treat the folder as read-only.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"

namespace EXAMPLERUN {

// The folder of a finished run of the example project, once changed by
// edit (in the copy, before the run; none for the example itself) and kept
// under its own name beside the program; empty after a failure, with its
// reason in error.
inline std::filesystem::path variantRun(const std::string& program, const std::string& project,
                                        const std::string& name,
                                        const std::function<bool(const std::filesystem::path&, std::string&)>& edit,
                                        std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    const fs::path base = fs::path(program).parent_path();
    const fs::path folder = base / name, scratch = base / (name + ".new");
    std::error_code ec;
    // The engine is its program and the shared libraries beside it and in
    // the build's foundation folder: a library built anew (the program
    // itself not relinked) makes the run anew too.
    std::ostringstream stamp;
    auto stampOf = [&](const fs::path& file) {
        stamp << file.filename().string() << ' ' << fs::file_size(file, ec) << ' '
              << fs::last_write_time(file, ec).time_since_epoch().count() << '\n';
    };
    stampOf(program);
    std::vector<fs::path> libraries;
    for (const fs::path& folder : {base, base.parent_path() / "foundation"})
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".so") libraries.push_back(e.path());
    std::sort(libraries.begin(), libraries.end());
    for (const fs::path& library : libraries) stampOf(library);
    // The example's input, made anew by the build when its sources change,
    // makes the run anew too.
    std::vector<fs::path> inputs;
    for (const char* item : {"filname", "talveron.cfg", "isoline/isoline.cfg"})
        if (fs::is_regular_file(fs::path(project) / item, ec)) inputs.push_back(fs::path(project) / item);
    for (const auto& e : fs::recursive_directory_iterator(fs::path(project) / "talveron", ec))
        if (e.is_regular_file(ec)) inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        stamp << fs::relative(input, project, ec).string() << ' ';
        stampOf(input);
    }
    // One process at a time looks and, when needed, runs.
    const int lock = ::open((base / (name + ".lock")).c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        error = "the lock of the run " + name + " cannot be taken";
        if (lock >= 0) ::close(lock);
        return {};
    }
    std::ostringstream found;
    found << std::ifstream(folder / "engine.stamp").rdbuf();
    if (found.str() != stamp.str()) {
        fs::remove_all(scratch, ec);
        fs::remove_all(folder, ec);
        EXAMPLEPROJECT::copyProjectFiles(project, scratch);
        if ((edit && !edit(scratch, error)) ||
            regression::runProgram({program, "run"}, scratch, scratch / "console.txt", error) != 0) {
            if (error.empty()) error = "the run " + name + " failed";
            ::close(lock);
            return {};
        }
        std::ofstream(scratch / "engine.stamp") << stamp.str();
        fs::rename(scratch, folder, ec);
        if (ec) error = "the run " + name + " cannot be put in place: " + ec.message();
    }
    ::close(lock);
    return error.empty() ? folder : fs::path();
}

// The folder of the example's finished run; empty after a failure, with
// its reason in error.
inline std::filesystem::path exampleRun(const std::string& program, const std::string& project, std::string& error) {
    return variantRun(program, project, "example_run", nullptr, error);
}

#ifdef EXAMPLE_PROJECT
// The example without pumping: the overlay of the regression case
// example-idle (its values table gives the wells the operating count 0)
// laid over the copy before the engine runs.
inline bool withoutPumping(const std::filesystem::path& project, std::string& error) {
    const std::filesystem::path overlay =
        std::filesystem::path(EXAMPLE_PROJECT).parent_path() / "tests" / "regression" /
        "example-idle" / "idle";
    std::error_code ec;
    std::filesystem::copy(overlay, project,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec) error = "the overlay of the run without pumping cannot be laid: " + ec.message();
    return !ec;
}
// The folder of the finished run of the example without pumping; empty
// after a failure, with its reason in error.
inline std::filesystem::path idleRun(const std::string& program, const std::string& project, std::string& error) {
    return variantRun(program, project, "example_run_idle", withoutPumping, error);
}
#endif

// A finished run copied as the project "example" into the installation
// folder root, for a tool that writes into its project (the run's folder
// stays read-only); empty after a failure, with its reason.
inline std::filesystem::path runProject(const std::filesystem::path& run, const std::filesystem::path& root,
                                        std::string& error) {
    if (run.empty()) return {};
    const std::filesystem::path copy = root / "example";
    std::error_code ec;
    std::filesystem::copy(run, copy, std::filesystem::copy_options::recursive, ec);
    if (ec) error = "the run cannot be copied: " + ec.message();
    return ec ? std::filesystem::path() : copy;
}

// The example's finished run copied as the project "example".
inline std::filesystem::path exampleProject(const std::string& program, const std::string& project,
                                            const std::filesystem::path& root, std::string& error) {
    return runProject(exampleRun(program, project, error), root, error);
}

}  // namespace EXAMPLERUN
