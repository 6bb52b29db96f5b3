// A run of the example interrupted (SIGINT, SIGTERM) at many points of its
// output, over the files of an earlier run of another input: afterwards
// every file of the project is the earlier run's or the new run's, whole,
// none of the earlier run's is missing, nothing half-made is left beside
// them (temporary files, staging folders), and the protocol says that the
// run was interrupted. The points are steps of putting files in place
// (interrupt_shim.cpp), the same in every run of the same input, so each
// interrupt meets the same point every time. Every file of the saved run
// and of the result folder ("save", "result") is the earlier run's or that
// of the whole new run: the hydrograph files and the running head
// extremes, which the run rewrites at every output time, go in place only
// when the run has ended, and with them the graphs that show them (the line
// files of "gangline" and "ganglinb", the boundary table), so that the
// graphs beside the hydrographs are always those of the same run. A file
// elsewhere that the run writes several times may be any of the contents
// that the uninterrupted run gave it, whole. Staging folders that a run
// ended by force left (beside the saved run and beside the graphs) are
// removed by the next start.
//
// The earlier run differs from the new one by the head of the eastern
// boundary (95 m instead of 96 m), so that every result differs between
// them and a file made of parts of both is seen.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "example/example_project.h"
#include "preload.h"
#include "project_damage.h"
#include "example/runprogram.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<fs::path, std::string>;

const fs::path kData = fs::path("talveron") / "example" / "data";

// What is no result of the run: the protocols (checked by themselves), the
// console, and the run lock (a lock held by the operating system, whose file
// a run killed by force leaves).
bool outsideTheCheck(const fs::path& relative) {
    const std::string name = relative.string();
    return name == "protokol.txt" || name == "protokol.txm" || name == "console.txt" || name == "veldra.lock";
}

// Whether a file is one of the saved run's hydrographs and running head
// extremes or of their graphs, which go in place as one set when the run
// has ended.
bool ofTheStore(const fs::path& relative) {
    const std::string folder = relative.parent_path().string(), name = relative.filename().string();
    if (folder == "gangline" || folder == "ganglinb") return relative.extension() == ".lin" || name == "boundary.txt";
    if (folder != "save") return false;
    return name.rfind("gangline.", 0) == 0 || name == "hmin" || name == "hmax" || name == "hqu" || name == "qgqu";
}

// Whether a file lies in the saved run's or the result folder or is a graph
// of the saved run's hydrographs, whose files are whole runs' only.
bool ofTheRun(const fs::path& relative) {
    const std::string first = relative.begin() == relative.end() ? std::string() : relative.begin()->string();
    return first == "save" || first == "result" || ofTheStore(relative);
}

// The references' project: every file compared is written as a run in it
// would have written it. A test's project has a path of the same length.
fs::path referenceProject() {
    return (fs::absolute(fs::path(VELDRA_PROGRAM).parent_path()) / "interrupted_output" / "project").lexically_normal();
}

// The bytes with the path of one folder replaced by that of another of the
// same length: as text, and as the binary line graphics and array files
// hold text, in words of four characters each written backwards.
std::string relocated(std::string bytes, const fs::path& from, const fs::path& to) {
    const std::string a = fs::absolute(from).lexically_normal().string(), b = fs::absolute(to).lexically_normal().string();
    if (a == b || a.size() != b.size()) return bytes;
    auto replace = [&](std::string& text) {
        for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + a.size())) text.replace(at, a.size(), b);
    };
    replace(bytes);
    auto swapWords = [](std::string& text) {
        for (size_t at = 0; at + 4 <= text.size(); at += 4) {
            uint32_t word;
            std::memcpy(&word, text.data() + at, 4);
            word = __builtin_bswap32(word);
            std::memcpy(text.data() + at, &word, 4);
        }
    };
    swapWords(bytes);
    replace(bytes);
    swapWords(bytes);
    return bytes;
}

// The bytes of a file as the comparison takes them: written as in the
// references' project, the time of writing that an array file carries in
// its header (columns 57 to 80) blanked, and so the date of the last update
// of a dBase table (bytes 2 to 4), which differs when the references were
// made on another day.
std::string normalised(std::string bytes, const fs::path& project, const fs::path& file) {
    bytes = relocated(std::move(bytes), project, referenceProject());
    if (bytes.size() >= 80 && bytes.compare(0, 8, "ANIB  YR") == 0) bytes.replace(56, 24, 24, ' ');
    if (file.extension() == ".dbf" && bytes.size() >= 4) bytes.replace(1, 3, 3, ' ');
    return bytes;
}

// The files of the project; ranIn is the folder the run that made them ran
// in (the project's own unless they were copied since).
Files snapshot(const fs::path& project, const fs::path& ranIn = {}) {
    Files files;
    for (const auto& [relative, bytes] : damage::snapshot(project))
        if (!outsideTheCheck(relative)) files[relative] = normalised(bytes, ranIn.empty() ? project : ranIn, relative);
    return files;
}

// Puts the earlier run's files into the project as a run in it would have
// made them, the new input beside them; every other result file goes.
void restore(const fs::path& project) {
    const fs::path before = referenceProject().parent_path() / "before";
    std::set<fs::path> kept;
    for (const auto& [relative, bytes] : damage::snapshot(before)) {
        if (outsideTheCheck(relative)) continue;
        kept.insert(relative);
        fs::create_directories((project / relative).parent_path());
        damage::writeFile(project / relative, relocated(bytes, referenceProject(), project));
    }
    damage::writeFile(project / kData / "examrabe.dbf",
                      damage::readFile(fs::path(EXAMPLE_PROJECT) / kData / "examrabe.dbf"));
    for (const auto& [relative, bytes] : damage::snapshot(project))
        if (!outsideTheCheck(relative) && kept.count(relative) == 0) fs::remove(project / relative);
}

// The preloaded library's settings, and the sanitizer's consent to a
// library loaded before its own run-time.
std::vector<std::string> shimSettings(long at, int signal, const fs::path& count = {}, const std::string& path = {}) {
    std::vector<std::string> settings{std::string("LD_PRELOAD=") + INTERRUPT_SHIM,
                                      "INTERRUPT_AT=" + std::to_string(at),
                                      "INTERRUPT_SIGNAL=" + std::to_string(signal)};
    if (!count.empty()) settings.push_back("INTERRUPT_COUNT=" + count.string());
    if (!path.empty()) settings.push_back("INTERRUPT_PATH=" + path);
    return settings;
}


// The earlier run's and the new run's files, and the number of steps of
// the new run over the earlier one's files: made once (under a lock, for
// the test programs running side by side) in the build tree.
struct References {
    Files before, after;
    // Every content that each file took in the new run: put in place over
    // it, or (the hydrograph files, changed in place) at a step.
    std::map<fs::path, std::set<std::string>> versions;
    long steps = 0;
    std::string error;
};

const References& references() {
    static References r = [] {
        References made;
        regression::allowPreloading();
        const fs::path base = fs::path(VELDRA_PROGRAM).parent_path() / "interrupted_output";
        fs::create_directories(base);
        const int lock = ::open((base / "lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            made.error = "the lock of the references cannot be taken";
            return made;
        }
        std::error_code ec;
        const auto size = fs::file_size(VELDRA_PROGRAM, ec);
        const auto time = fs::last_write_time(VELDRA_PROGRAM, ec).time_since_epoch().count();
        const std::string stamp = std::to_string(size) + " " + std::to_string(time);
        std::string found;
        std::getline(std::ifstream(base / "stamp"), found);
        const fs::path project = base / "project";
        if (found != stamp) {
            fs::remove(base / "stamp");
            fs::remove_all(project);
            EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
            const fs::path table = project / kData / "examrabe.dbf";
            const std::string example = damage::readFile(table);
            for (uint32_t r = damage::findRecord(table, "NAME", "ost"), n = damage::layoutOf(example).records;
                 r >= 1 && r <= n; ++r)
                if (damage::field(table, r, "NAME").find("ost") != std::string::npos)
                    damage::setField(table, r, "RANDWERT", "95.0");
            if (regression::runProgram({VELDRA_PROGRAM, "run"}, project, base / "before.txt", made.error) != 0) {
                ::close(lock);
                return made;
            }
            fs::remove_all(base / "before");
            fs::copy(project, base / "before", fs::copy_options::recursive);
            damage::writeFile(table, example);
            fs::remove_all(base / "versions");
            fs::create_directories(base / "versions");
            std::vector<std::string> settings = shimSettings(0, SIGTERM, base / "steps");
            settings.push_back("INTERRUPT_VERSIONS=" + (base / "versions").string());
            const int status =
                regression::runProgram({VELDRA_PROGRAM, "run"}, project, base / "after.txt", made.error, settings);
            if (status != 0) {
                ::close(lock);
                return made;
            }
            std::ofstream(base / "stamp") << stamp << '\n';
        }
        // The earlier run's results beside the new input.
        made.before = snapshot(base / "before", project);
        made.before[kData / "examrabe.dbf"] = normalised(
            damage::readFile(fs::path(EXAMPLE_PROJECT) / kData / "examrabe.dbf"), project, kData / "examrabe.dbf");
        made.after = snapshot(project);
        std::ifstream index(base / "versions" / "index");
        for (std::string number, path; std::getline(index, number, '\t') && std::getline(index, path);) {
            fs::path file = fs::path(path).is_absolute() ? fs::path(path) : fs::absolute(project) / path;
            file = file.lexically_normal().lexically_relative(fs::absolute(project).lexically_normal());
            made.versions[file].insert(normalised(damage::readFile(base / "versions" / number), project, file));
        }
        std::ifstream(base / "steps") >> made.steps;
        ::close(lock);
        if (made.steps < 100) made.error = "the new run took " + std::to_string(made.steps) + " steps";
        return made;
    }();
    return r;
}

// The project of a test in a folder of its own, holding the earlier run's
// files. Its path is as long as that of the references' project, as a line
// graphics file holds its own path cut at 72 characters.
fs::path projectOf(const std::string& name) {
    EXPECT_EQ(name.size(), std::string("project").size()) << name;
    const fs::path folder = fs::path(VELDRA_PROGRAM).parent_path() / "interrupted_output" / name;
    fs::remove_all(folder);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, folder);
    restore(folder);
    return folder;
}

// Every file old or new after a run interrupted at the step (of those on
// a path that holds the text, when one is given).
void interruptAt(const fs::path& project, long step, int signal, const std::string& path = {}) {
    const References& r = references();
    restore(project);
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error,
                                              shimSettings(step, signal, {}, path));
    const std::string where = "interrupt at step " + std::to_string(step) +
                              (path.empty() ? " of " + std::to_string(r.steps) : " on a path with " + path);
    ASSERT_EQ(status, -1) << where << ": the run was not interrupted";
    EXPECT_EQ(error, "the program ended on signal " + std::to_string(signal)) << where;
    if (signal == SIGKILL) {
        // A run killed by force leaves what it was writing; the next start
        // of either program puts that right before anything else: the tool
        // box's, without a window, starts and ends.
        const int next =
            regression::runProgram({TALVERON_PROGRAM}, project, project / "console.txt", error, {"DISPLAY="});
        ASSERT_EQ(next, 0) << where << ": the next start: " << error << damage::readFile(project / "console.txt");
    }

    const Files now = snapshot(project);
    for (const auto& [file, bytes] : now) {
        const auto before = r.before.find(file), after = r.after.find(file);
        const bool old = before != r.before.end() && before->second == bytes;
        const bool fresh = after != r.after.end() && after->second == bytes;
        const auto versions = r.versions.find(file);
        const bool made = !ofTheRun(file) && versions != r.versions.end() && versions->second.count(bytes) != 0;
        EXPECT_TRUE(old || fresh || made) << where << ": " << file
                                          << (ofTheRun(file) ? " is neither the earlier run's nor the new run's ("
                                                             : " is neither the earlier run's nor one the new run made (")
                                          << bytes.size() << " bytes)";
    }
    for (const auto& [file, bytes] : r.before) {
        // A file of the earlier run stays unless the new run has no such
        // file.
        if (r.after.count(file) != 0) {
            EXPECT_EQ(now.count(file), 1u) << where << ": " << file << " was lost";
        }
    }
    for (const auto& item : fs::recursive_directory_iterator(project))
        EXPECT_EQ(item.path().filename().string().find(".staged."), std::string::npos) << where << ": " << item.path();

    const std::string protocol = damage::readFile(project / "protokol.txt");
    const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    // The last steps of a run (its lock, the last staged files) may follow
    // the close of its protocol, which then is the whole protocol of a run
    // that wrote everything: no note can go into it. Which of the last
    // steps come after the close depends on how the output's threads end.
    const bool closedBefore = path.empty() && step >= r.steps - 2 && protocol.find("Successful run") != std::string::npos;
    if (!protocol.empty() && !closedBefore && signal != SIGKILL) {
        // The note says which hydrographs, extremes and graphs the saved run
        // holds: the run before's while the run went on (140), this run's
        // once they were put in place (141); the graphs are those of the
        // same run as the hydrographs.
        const std::string said = " in VELDRA  :\n Error: The run was interrupted by the signal " + name;
        const bool going = protocol.find("Message  140" + said) != std::string::npos;
        const bool placed = protocol.find("Message  141" + said) != std::string::npos;
        EXPECT_NE(going, placed) << where << "\n" << protocol.substr(protocol.size() > 600 ? protocol.size() - 600 : 0);
        const Files& store = placed ? r.after : r.before;
        for (const auto& [file, bytes] : r.after) {
            if (!ofTheStore(file)) continue;
            {
                const auto held = now.find(file), meant = store.find(file);
                EXPECT_TRUE(held == now.end() ? meant == store.end() : meant != store.end() && meant->second == held->second)
                    << where << ": " << file << " is not the " << (placed ? "new" : "earlier") << " run's";
            }
        }
        EXPECT_EQ(protocol.find("Successful run"), std::string::npos) << where;
    }
    // The run's lock goes with a run that a signal ends.
    if (signal != SIGKILL) {
        EXPECT_FALSE(fs::exists(project / "veldra.lock")) << where;
    }
}

// One interrupt each, so that the runs, which take most of the time, go
// side by side: at a part (0 to 1) of the new run's steps, or at a step on
// a path that holds a text. Each case has a project of its own.
struct Interrupt {
    int id;            // the case's own project, "case_<id>"
    double part;       // of the new run's steps, when no path is given
    long step;         // on the path
    std::string path;  // a text of the paths whose steps count
    int signal;
};

std::string caseName(const ::testing::TestParamInfo<Interrupt>& info) {
    const std::string& path = info.param.path;
    std::string name = path.empty() ? "AtPart" + std::to_string(static_cast<int>(info.param.part * 1000))
                                    : std::string(path.find("wa2020") != std::string::npos     ? "WatersTable"
                                                  : path.find("gangline") != std::string::npos ? "HydrographStore"
                                                                                               : "WellRecords") +
                                          "Step" + std::to_string(info.param.step);
    return name + (info.param.signal == SIGINT ? "ByInt" : info.param.signal == SIGKILL ? "ByKill" : "ByTerm");
}

void PrintTo(const Interrupt& c, std::ostream* os) {
    *os << (c.path.empty() ? "at part " + std::to_string(c.part) + " of the steps"
                           : "at step " + std::to_string(c.step) + " on " + c.path)
        << (c.signal == SIGINT ? " by SIGINT" : c.signal == SIGKILL ? " by SIGKILL" : " by SIGTERM");
}

// The earlier and the new run that every case compares with, made before
// the cases start (each case waits for them otherwise).
TEST(InterruptedOutputReferences, AreMade) {
    const References& r = references();
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.before.empty());
    EXPECT_FALSE(r.after.empty());
}

class InterruptedOutputAt : public ::testing::TestWithParam<Interrupt> {};

// Every file old or new after the interrupt.
TEST_P(InterruptedOutputAt, EveryFileIsTheEarlierOrTheNewOne) {
    const References& r = references();
    ASSERT_TRUE(r.error.empty()) << r.error;
    const Interrupt& c = GetParam();
    // The project's name is as long as "project" (see projectOf).
    const std::string number = std::to_string(c.id);
    const fs::path project = projectOf("case_" + std::string(2 - std::min<size_t>(number.size(), 2), '0') + number);
    const long step = c.path.empty() ? 10 + static_cast<long>(c.part * static_cast<double>(r.steps - 10)) : c.step;
    interruptAt(project, step, c.signal, c.path);
    if (!::testing::Test::HasFatalFailure()) fs::remove_all(project);
}

// Points over the whole output, SIGTERM and SIGINT in turn.
INSTANTIATE_TEST_SUITE_P(OverTheRun, InterruptedOutputAt,
                         ::testing::Values(Interrupt{0, 0.0, 0, "", SIGTERM}, Interrupt{1, 0.04, 0, "", SIGINT},
                                           Interrupt{2, 0.09, 0, "", SIGTERM}, Interrupt{3, 0.14, 0, "", SIGINT},
                                           Interrupt{4, 0.2, 0, "", SIGTERM}, Interrupt{5, 0.27, 0, "", SIGINT},
                                           Interrupt{6, 0.35, 0, "", SIGTERM}, Interrupt{7, 0.43, 0, "", SIGINT},
                                           Interrupt{8, 0.52, 0, "", SIGTERM}, Interrupt{9, 0.61, 0, "", SIGINT},
                                           Interrupt{10, 0.7, 0, "", SIGTERM}, Interrupt{11, 0.8, 0, "", SIGINT},
                                           Interrupt{12, 0.9, 0, "", SIGTERM}, Interrupt{13, 0.999, 0, "", SIGINT}),
                         caseName);

// The files that an interrupt cost the earlier run's copy of (the table of
// the waters of an output time, the master records of the observation
// wells): interrupted at each step on their paths, in the run's first
// output times.
INSTANTIATE_TEST_SUITE_P(TheWatersTableAndTheWellRecords, InterruptedOutputAt,
                         ::testing::Values(Interrupt{14, 0, 1, "result/wa2020", SIGTERM},
                                           Interrupt{15, 0, 2, "result/wa2020", SIGINT},
                                           Interrupt{16, 0, 3, "result/wa2020", SIGTERM},
                                           Interrupt{17, 0, 4, "result/wa2020", SIGINT},
                                           Interrupt{18, 0, 1, "save/pegstamm", SIGTERM},
                                           Interrupt{19, 0, 2, "save/pegstamm", SIGINT}),
                         caseName);

// The hydrograph files and the running extremes go in place as one set
// when the run has ended: interrupted or killed amid that set, and killed
// by force while the run goes on (the next start putting right what it
// left), every file is the earlier run's or the new run's.
INSTANTIATE_TEST_SUITE_P(TheHydrographStore, InterruptedOutputAt,
                         ::testing::Values(Interrupt{20, 0, 5, "save/gangline", SIGKILL},
                                           Interrupt{21, 0, 15, "save/gangline", SIGKILL},
                                           Interrupt{22, 0, 15, "save/gangline", SIGTERM},
                                           Interrupt{26, 0, 19, "save/gangline", SIGKILL},
                                           Interrupt{23, 0.3, 0, "", SIGKILL},
                                           Interrupt{24, 0.75, 0, "", SIGKILL},
                                           Interrupt{25, 0.999, 0, "", SIGKILL}),
                         caseName);

// Staging folders that a run ended by force (SIGKILL, a power failure) left
// in the result folder and in the folder of an output time go when the next
// run starts; a symbolic link of such a name is removed itself, never what
// it leads to. The run then ends with the new run's files.
TEST(InterruptedOutput, LeftStagingFoldersGoAtTheNextStart) {
    const References& r = references();
    ASSERT_TRUE(r.error.empty()) << r.error;
    const fs::path project = projectOf("case_n1");
    const fs::path outside = project.parent_path() / "outside_n1";
    fs::remove_all(outside);
    fs::create_directories(outside);
    damage::writeFile(outside / "keep.dbf", "not the run's");
    const std::vector<fs::path> left = {project / "result" / ".staged.Ab12Cd",
                                        project / "result" / "db202007.01" / ".staged.x9Y8z7",
                                        project / "save" / ".staged.QQQQQQ"};
    for (const fs::path& folder : left) {
        fs::create_directories(folder);
        damage::writeFile(folder / "t.dbf", "half a table");
    }
    const fs::path link = project / "result" / "db202001.01" / ".staged.L1nk00";
    fs::create_directory_symlink(outside, link);
    // Not a staging folder's name: stays.
    const fs::path other = project / "result" / ".staged.notmine";
    fs::create_directories(other);

    std::string error;
    ASSERT_EQ(regression::runProgram({VELDRA_PROGRAM, "run"}, project, project / "console.txt", error), 0) << error;
    for (const fs::path& folder : left) EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(damage::readFile(outside / "keep.dbf"), "not the run's");
    EXPECT_TRUE(fs::is_directory(other));
    fs::remove_all(other);

    const Files now = snapshot(project);
    std::set<fs::path> names;
    for (const auto& [file, bytes] : now) names.insert(file);
    for (const auto& [file, bytes] : r.after) {
        ASSERT_EQ(names.count(file), 1u) << file;
        EXPECT_EQ(now.at(file), bytes) << file;
    }
    for (const fs::path& file : names) EXPECT_EQ(r.after.count(file), 1u) << file << " is no file of the new run";
    fs::remove_all(project);
    fs::remove_all(outside);
}

}  // namespace
