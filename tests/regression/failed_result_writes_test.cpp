// A write error at every step of writing the result folder of the example's
// first output time, over the files that an earlier run of another input
// left there: every write (the records, the last of them and the headers
// rewritten at the close of each table and shapefile included), every sync,
// every rename and removal. Each step is made to fail by a library
// preloaded into the engine (support/write_faults.cpp): a write or rename
// as on a full disk ("No space left on device"), a sync as an I/O error.
// After each run that failed:
//   - the run ends with status 1, the console and the protocol name a file
//     of the folder and the reason, and neither says "Successful run";
//   - the folder never holds a file of the earlier run: each file there is
//     this run's, byte for byte as the run without a fault wrote it;
//   - once the tool box has started in the project (the next start of
//     either program tidies it alike), no temporary file, staging folder or
//     journal is left, and the folder still holds only this run's files.
// A step after which nothing was lost (a folder put on disk once its files
// are in place) may let the run end well: then the folder is the new run's,
// whole.
//
// The saved run's files and the graphs of the run are checked alike at a
// write of each (below): the run ends with the file and the reason, and the
// earlier run's file stays.
//
// The earlier run differs from the new one by the head of the eastern
// boundary (95 m instead of 96 m), so that every result differs between
// them; the first result tables are those of 1 February 2019, so that a run
// ends after a month of steps.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "foundation/base/safefile.h"
#include "preload.h"
#include "project_damage.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path("talveron") / "example" / "data";
const std::string kFolder = "result/db201902.01";
// The cases share the steps out among themselves: case k takes the steps
// k + 1, k + 1 + kShares, ...
constexpr int kShares = 8;

using Files = std::map<std::string, std::string>;

fs::path base() {
    return (fs::absolute(fs::path(VELDRA_PROGRAM).parent_path()) / "failed_result_writes").lexically_normal();
}

// The bytes of a table as the comparison takes them: the date of its last
// update (bytes 2 to 4) blanked.
std::string normalised(const fs::path& file, std::string bytes) {
    if (file.extension() == ".dbf" && bytes.size() >= 4) bytes.replace(1, 3, 3, ' ');
    return bytes;
}

// The files of the output time's folder by name.
Files folderFiles(const fs::path& project) {
    Files files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(project / kFolder, ec)) {
        const std::string name = e.path().filename().string();
        // What is on its way into place (a journal, a staging folder) is
        // checked as left behind.
        if (e.is_regular_file() && name.front() != '.') files[name] = normalised(e.path(), damage::readFile(e.path()));
    }
    return files;
}

// The names of the files of a that b does not hold byte for byte.
std::vector<std::string> differing(const Files& a, const Files& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a)
        if (b.count(name) == 0 || b.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : b)
        if (a.count(name) == 0) names.push_back(name + " (missing)");
    return names;
}

// What a program leaves beside the project's files when it ends before its
// files are in place.
std::vector<std::string> leftBehind(const fs::path& project) {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(project)) {
        const std::string name = e.path().filename().string();
        if (SAFEFILE::temporaryName(name, false) || name.rfind(".staged.", 0) == 0 || name.rfind(".fileset.", 0) == 0)
            left.push_back(fs::relative(e.path(), project).string());
    }
    return left;
}


std::vector<std::string> shimSettings(long at, const fs::path& log = {}) {
    std::vector<std::string> s{std::string("LD_PRELOAD=") + WRITE_FAULT_SHIM, "WRITE_FAULT_PATH=" + kFolder,
                               "WRITE_FAULT_AT=" + std::to_string(at), "WRITE_FAULT_ERRNO=" + std::to_string(ENOSPC)};
    if (!log.empty()) s.push_back("WRITE_FAULT_LOG=" + log.string());
    return s;
}

// The example as both runs take it: the first result tables after the first
// month; with earlier, the head of the eastern boundary 95 m.
void makeProject(const fs::path& project, bool earlier) {
    fs::remove_all(project);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    damage::setField(project / "talveron" / "example" / "data" / "examrmas.dbf", 1, "DATUM", "20190201");
    if (!earlier) return;
    const fs::path table = project / kData / "examrabe.dbf";
    const uint32_t records = damage::layoutOf(damage::readFile(table)).records;
    for (uint32_t r = 1; r <= records; ++r)
        if (damage::field(table, r, "NAME").find("ost") != std::string::npos) damage::setField(table, r, "RANDWERT", "95.0");
}

struct Step {
    std::string kind, path;
};

// The earlier run's project, the new run's folder and the steps of the new
// run on the folder: made once (under a lock, for the cases running side by
// side) in the build tree.
struct References {
    Files fresh;
    std::vector<Step> steps;
    std::string error;
};

const References& references() {
    static References r = [] {
        References made;
        regression::allowPreloading();
        fs::create_directories(base());
        const int lock = ::open((base() / "lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            made.error = "the lock of the references cannot be taken";
            return made;
        }
        std::error_code ec;
        const std::string stamp = std::to_string(fs::file_size(VELDRA_PROGRAM, ec)) + " " +
                                  std::to_string(fs::last_write_time(VELDRA_PROGRAM, ec).time_since_epoch().count());
        std::string found;
        std::getline(std::ifstream(base() / "stamp"), found);
        const fs::path earlier = base() / "earlier", fresh = base() / "fresh";
        if (found != stamp) {
            fs::remove(base() / "stamp");
            makeProject(earlier, true);
            if (regression::runProgram({VELDRA_PROGRAM, "run"}, earlier, base() / "earlier.txt", made.error) != 0) {
                made.error += " (the earlier run)";
                ::close(lock);
                return made;
            }
            // The new input over the earlier run's files, its steps listed.
            fs::remove_all(fresh);
            fs::copy(earlier, fresh, fs::copy_options::recursive);
            damage::writeFile(fresh / kData / "examrabe.dbf",
                              damage::readFile(fs::path(EXAMPLE_PROJECT) / kData / "examrabe.dbf"));
            fs::remove(base() / "steps.txt");
            if (regression::runProgram({VELDRA_PROGRAM, "run"}, fresh, base() / "fresh.txt", made.error,
                                       shimSettings(0, base() / "steps.txt")) != 0) {
                made.error += " (the new run)";
                ::close(lock);
                return made;
            }
            std::ofstream(base() / "stamp") << stamp << '\n';
        }
        made.fresh = folderFiles(fresh);
        std::istringstream in(damage::readFile(base() / "steps.txt"));
        for (std::string number, kind, path; std::getline(in, number, '\t') && std::getline(in, kind, '\t') &&
                                             std::getline(in, path);)
            made.steps.push_back(Step{kind, path});
        ::close(lock);
        if (made.fresh.size() < 10) made.error = "the new run wrote " + std::to_string(made.fresh.size()) + " files";
        if (made.steps.size() < 20) made.error = "the new run made " + std::to_string(made.steps.size()) + " steps";
        return made;
    }();
    return r;
}

// The earlier run's project with the new input, for one case.
fs::path projectOf(int share) {
    const fs::path project = base() / ("case_" + std::to_string(share));
    fs::remove_all(project);
    fs::copy(base() / "earlier", project, fs::copy_options::recursive);
    damage::writeFile(project / kData / "examrabe.dbf", damage::readFile(fs::path(EXAMPLE_PROJECT) / kData / "examrabe.dbf"));
    return project;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The run with a fault at the step, and everything it leaves checked.
void faultAt(const fs::path& project, size_t at) {
    const References& r = references();
    const Step& step = r.steps[at - 1];
    const std::string where = "fault at step " + std::to_string(at) + " of " + std::to_string(r.steps.size()) + " (" +
                              step.kind + " " + fs::path(step.path).filename().string() + ")";
    const Files earlier = folderFiles(base() / "earlier");
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error,
                                              shimSettings(static_cast<long>(at)));
    const std::string out = damage::readFile(project / "console.txt");
    const std::string protocol = damage::readFile(project / "protokol.txt");
    ASSERT_GE(status, 0) << where << ": " << error;
    if (status == 0) {
        // Nothing was lost: the folder is the new run's, whole.
        EXPECT_NE(out.find("Successful run"), std::string::npos) << where;
        EXPECT_EQ(differing(folderFiles(project), r.fresh), std::vector<std::string>{}) << where;
    } else {
        EXPECT_EQ(status, 1) << where;
        EXPECT_EQ(out.find("Successful run"), std::string::npos) << where;
        EXPECT_EQ(protocol.find("Successful run"), std::string::npos) << where;
        EXPECT_NE(out.find("Abnormal end of subprocessor VELDRA"), std::string::npos) << where;
        // The file and the reason, in the console and in the protocol.
        const std::string reason = step.kind == "sync" ? std::strerror(EIO) : std::strerror(ENOSPC);
        for (const auto& [text, name] : {std::pair{out, "console"}, std::pair{protocol, "protocol"}}) {
            EXPECT_NE(text.find(kFolder.substr(7)), std::string::npos) << where << ": the " << name << " names no file";
            EXPECT_NE(text.find(reason), std::string::npos) << where << ": the " << name << " gives no reason\n"
                                                            << text.substr(text.size() > 1500 ? text.size() - 1500 : 0);
        }
        EXPECT_LE(count(out, "Message   35 in OUTPUT"), 1u) << where;
    }
    // The folder never holds a file of the earlier run beside this run's.
    const auto onlyThisRuns = [&](const char* when) {
        for (const auto& [name, bytes] : folderFiles(project)) {
            // What is on its way into place is checked as left behind.
            if (SAFEFILE::temporaryName(name, false)) continue;
            const auto fresh = r.fresh.find(name);
            EXPECT_TRUE(fresh != r.fresh.end() && fresh->second == bytes)
                << where << " " << when << ": " << name
                << (earlier.count(name) != 0 && earlier.at(name) == bytes ? " is the earlier run's" : " is no run's");
        }
    };
    onlyThisRuns("after the run");
    // The next start of the tool box (without a window, it starts and ends)
    // tidies the project as the engine's does.
    std::string tidier;
    const int tidied =
        regression::runProgram({TALVERON_PROGRAM}, project, project / "tidy.txt", tidier, {"DISPLAY="});
    ASSERT_EQ(tidied, 0) << where << ": " << tidier << damage::readFile(project / "tidy.txt");
    EXPECT_EQ(leftBehind(project), std::vector<std::string>{}) << where;
    onlyThisRuns("once tidied");
}

TEST(FailedResultWritesReferences, AreMade) {
    const References& r = references();
    EXPECT_TRUE(r.error.empty()) << r.error;
    // The steps cover every kind: writes, syncs and renames.
    std::map<std::string, int> kinds;
    for (const Step& s : r.steps) ++kinds[s.kind];
    EXPECT_GT(kinds["write"], 10);
    EXPECT_GT(kinds["sync"], 5);
    EXPECT_GT(kinds["rename"], 5);
}

class FailedResultWritesAt : public ::testing::TestWithParam<int> {};

TEST_P(FailedResultWritesAt, EndTheRunWithTheFileAndTheReasonAndMixNoRuns) {
    const References& r = references();
    ASSERT_TRUE(r.error.empty()) << r.error;
    const int share = GetParam();
    const fs::path project = projectOf(share);
    for (size_t at = static_cast<size_t>(share) + 1; at <= r.steps.size(); at += kShares) {
        projectOf(share);
        faultAt(project, at);
        if (::testing::Test::HasFatalFailure()) return;
    }
    fs::remove_all(project);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FailedResultWritesAt, ::testing::Range(0, kShares));

// The saved run's files, the graphs of the run (the hydrograph line files
// of the observation wells, the rivers and the boundaries, and the
// boundary table) and the listing of the waters: a write error at the
// third step of writing one of them (a write of its first version) ends
// the run with status 1, the file and the reason, never with "Successful
// run", and leaves the earlier run's file of that name as it was.
struct Written {
    const char* folder;  // the folder it lies in
    const char* name;
};
const Written kWritten[] = {{"gangline", "gwm_h.lin"},  {"gangline", "gwm_m1.lin"},       {"gangline", "wellsh.lin"},
                            {"gangline", "wellsq.lin"}, {"gangline", "flsq.lin"},         {"gangline", "wst___1_46_3.lin"},
                            {"gangline", "boundary.txt"}, {"save", "hmin"},               {"save", "h_202001.01"},
                            {"save", "gangline.bil"},     {"result", "wa202001.01"}};

// The file of that name in a folder of that name below the project's
// folder (empty when none).
fs::path writtenOf(const fs::path& project, const Written& w) {
    for (const auto& e : fs::recursive_directory_iterator(project))
        if (e.path().filename() == w.name && e.path().parent_path().filename() == w.folder) return e.path();
    return {};
}

class FailedSavedAndGraphWrites : public ::testing::TestWithParam<int> {};

TEST_P(FailedSavedAndGraphWrites, EndTheRunWithTheFileAndTheReason) {
    const References& r = references();
    ASSERT_TRUE(r.error.empty()) << r.error;
    const Written& w = kWritten[GetParam()];
    const std::string name = w.name;
    const fs::path project = projectOf(kShares + GetParam());
    const fs::path earlier = writtenOf(base() / "earlier", w);
    ASSERT_FALSE(earlier.empty()) << "the earlier run wrote no " << name;
    const std::string before = damage::readFile(earlier);
    std::vector<std::string> settings{std::string("LD_PRELOAD=") + WRITE_FAULT_SHIM,
                                      std::string("WRITE_FAULT_PATH=") + w.folder + "/" + name, "WRITE_FAULT_AT=3",
                                      "WRITE_FAULT_ERRNO=" + std::to_string(ENOSPC)};
    std::string error;
    const int status =
        regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error, settings);
    const std::string out = damage::readFile(project / "console.txt");
    const std::string protocol = damage::readFile(project / "protokol.txt");
    EXPECT_EQ(status, 1) << name << ": " << error << out.substr(out.size() > 1500 ? out.size() - 1500 : 0);
    // An error message that names the file, its next line the reason
    // (OUTPUT 35 for a result or graph, REFOPN 89 for a saved array).
    const std::string reason = std::strerror(ENOSPC);
    const auto saysWhy = [&](const std::string& text) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const size_t line = text.find('\n', at);
            const size_t next = line == std::string::npos ? line : text.find_first_not_of(' ', line + 1);
            if (next != std::string::npos && text.compare(next, reason.size(), reason) == 0 &&
                text.rfind("Error:", at) != std::string::npos)
                return true;
        }
        return false;
    };
    for (const auto& [text, where] : {std::pair{out, "console"}, std::pair{protocol, "protocol"}}) {
        EXPECT_EQ(text.find("Successful run"), std::string::npos) << name << ": the " << where;
        EXPECT_TRUE(saysWhy(text)) << name << ": the " << where << " names no file with its reason\n"
                                   << text.substr(text.size() > 2500 ? text.size() - 2500 : 0);
    }
    const fs::path after = writtenOf(project, w);
    ASSERT_FALSE(after.empty()) << name << " is gone";
    EXPECT_EQ(damage::readFile(after), before) << name << ": the earlier run's file was changed";
    fs::remove_all(project);
}

INSTANTIATE_TEST_SUITE_P(EachFile, FailedSavedAndGraphWrites,
                         ::testing::Range(0, static_cast<int>(std::size(kWritten))));

// A run that ends at its first output time (1 February 2019, its result
// folder cannot be written) over the files of an earlier run that went to
// the end: the output times after it still hold the earlier run's saved
// arrays and result tables. The run's last message (after "Abnormal end")
// says so, OUTPUT 3600, and names each of those output times with its files:
// every saved array of the earlier run's later times by its path, and each
// later folder of result tables with the number of its files, the contour
// maps of the later times, and, as "end of the run", the files of the run's
// end (the hydrograph files and running extremes, which the run puts in
// place only when it has ended, the transport balance and the statistics
// of the whole run). Every file of the saved run, the result and the
// isoline folders that the run did not write is named so. The run removes
// none of them.
TEST(FailedResultWrites, TheLastMessageNamesTheOutputTimesNotReachedAndTheirEarlierFiles) {
    const References& r = references();
    ASSERT_TRUE(r.error.empty()) << r.error;
    const fs::path project = projectOf(kShares + static_cast<int>(std::size(kWritten)));
    const auto before = damage::snapshot(project / "save");
    const auto beforeEnd = damage::snapshot(project);
    // The files of the earlier run are older than the run.
    const fs::file_time_type started = fs::file_time_type::clock::now();
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error,
                                              shimSettings(1));
    ASSERT_GE(status, 0) << error;
    EXPECT_EQ(status, 1);
    const std::string out = damage::readFile(project / "console.txt");
    const std::string protocol = damage::readFile(project / "protokol.txt");
    for (const auto& [text, where] : {std::pair{out, "console"}, std::pair{protocol, "protocol"}}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(count(text, "Message 3600 in OUTPUT"), 1u) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        const size_t said = text.find("Message 3600 in OUTPUT");
        ASSERT_NE(said, std::string::npos);
        EXPECT_LT(text.find("Abnormal end of subprocessor VELDRA"), said) << "the run's last message";
        const std::string list = text.substr(said);
        EXPECT_NE(list.find("Warning: The run ended before the output times below and before"), std::string::npos)
            << list;
        // The output time the run failed at is not among them: its result
        // folder holds no earlier file (OUTPUT 36 removed them).
        EXPECT_EQ(list.find("01.02.2019:"), std::string::npos) << list;
        // Every saved array of the later output times, under its time.
        const std::vector<std::pair<std::string, std::string>> times = {
            {"01.01.2020", "202001.01"}, {"01.07.2020", "202007.01"}, {"01.12.2020", "202012.01"},
            {"31.12.2020", "202012.31"}};
        for (const auto& [shown, label] : times) {
            // The lines of that time: its own and those that go on with
            // its files (a file first on them).
            const size_t at = list.find("  " + shown + ": ./");
            ASSERT_NE(at, std::string::npos) << shown << "\n" << list;
            size_t end = list.find('\n', at);
            while (end != std::string::npos && list.find_first_not_of(' ', end + 1) != std::string::npos &&
                   list.compare(list.find_first_not_of(' ', end + 1), 2, "./") == 0)
                end = list.find('\n', end + 1);
            const std::string entry = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            size_t files = 0;
            for (const auto& [path, bytes] : before) {
                const std::string name = path.filename().string();
                if (name.size() <= 2 || name.substr(2) != label) continue;
                ++files;
                EXPECT_NE(entry.find("./save/" + name), std::string::npos) << shown << ": " << name << "\n" << entry;
            }
            EXPECT_GT(files, 0u) << shown;
            // The earlier run's tables of these two times (its first ones,
            // of 1 February 2019, the failed time's folder).
            if (label == "202007.01" || label == "202012.31") {
                EXPECT_NE(entry.find("./result/db" + label + "/ ("), std::string::npos) << entry;
            }
            // The contour map of 1 July 2020 (the job of "#imaske"), each of
            // its files.
            if (label == "202007.01") {
                size_t maps = 0;
                for (const auto& [path, bytes] : beforeEnd) {
                    if (path.parent_path() != "isoline" || path.stem() != "h20200701_m01") continue;
                    ++maps;
                    EXPECT_NE(entry.find("./isoline/" + path.filename().string()), std::string::npos) << path << "\n"
                                                                                                      << entry;
                }
                EXPECT_GT(maps, 2u);
            }
        }
        // The files of the end of the run.
        const size_t end = list.find("  end of the run: ./");
        ASSERT_NE(end, std::string::npos) << list;
        const std::string last = list.substr(end);
        for (const char* file : {"./save/gangline.inf", "./save/gangline.hra", "./save/hmin", "./save/qgqu",
                                 "./result/balance.txt", "./result/error.dbf", "./result/error.txt"})
            EXPECT_NE(last.find(file), std::string::npos) << file << "\n" << last;
        // Every file of the earlier run that this run did not write again,
        // by its path or in its folder of result tables; the settings of the
        // contour maps and of the statistics are the user's.
        for (const auto& [path, bytes] : beforeEnd) {
            const std::string top = path.begin()->string();
            if (top != "save" && top != "result" && top != "isoline") continue;
            if (path.filename() == "isoline.cfg" || path.filename() == "error.cfg") continue;
            std::error_code ec;
            const auto written = fs::last_write_time(project / path, ec);
            if (ec || written >= started) continue;
            const std::string shown = "./" + path.generic_string();
            const bool inFolder = std::distance(path.begin(), path.end()) == 3 &&
                                  list.find("./" + path.parent_path().generic_string() + "/ (") != std::string::npos;
            EXPECT_TRUE(list.find(shown) != std::string::npos || inFolder) << shown << " is not named";
        }
    }
    // Nothing of the earlier run's later times was removed.
    for (const auto& [path, bytes] : before) {
        if (path.filename().string().find("2020") != std::string::npos) {
            EXPECT_TRUE(fs::exists(project / "save" / path)) << path;
        }
    }
    fs::remove_all(project);
}

}  // namespace
