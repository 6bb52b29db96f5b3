// A small whole model and the runs of it for the tests of missing named
// arrays: the model is written as a project of its own input tables, and
// each run goes through the engine's real phases (start-up and input, then
// build, run phase with its output, and the exports at the end) in a child
// process forked from the test, so that every run starts from the same
// clean module state and a crash ends only the child. Between the input
// phase and the build the child sets the store's look-up switch: it records
// every name that the build, the flow steps and the output look up, or it
// makes one name look absent.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/input/ae_record.h"
#include "engine/coupling/cback.h"
#include "foundation/base/caterror.h"
#include "engine/run/cmdargs.h"
#include "example/example_project.h"
#include "engine/run/install_all.h"
#include "foundation/store/memory.h"
#include "engine/run/veldraup.h"
#include "whole_run_project.h"

namespace missingarrays {

namespace fs = std::filesystem;
using EXAMPLEPROJECT::Cell;
using EXAMPLEPROJECT::Row;
using wholerun::fixed;
using wholerun::readFile;

// The model: 10 x 8 cells of 100 m in two aquifers (the upper with
// recharge), fixed heads on the western and eastern edges of both, a river
// of eight elements along row 7 with its rating curve, a magnifier that
// divides global cells 4..5 x 4..5 in 2 x 2, a well in the magnifier's
// lower aquifer, and an observation well in the upper aquifer with its
// readings. A steady January 2019, then February and March with output
// times on the first of each month: result tables, saved arrays and
// hydrograph files at each.
constexpr int kColumns = 10, kRows = 8, kLayers = 2;
constexpr double kWidth = 100.0, kX0 = 4590000.0, kY0 = 5710000.0;
constexpr int kRiverRow = 7;

inline Cell layerCell(int mg, double x) {
    Cell c;
    c.head = 100.0 - 4.0 * x / (kColumns * kWidth);
    c.s0 = 1.0;
    c.s0Exponent = -4;
    if (mg == 1) {
        c.bottom = 70.0;
        c.thickness = 30.0;
        c.kf = 2.0;
        c.kfExponent = -4;
        c.recharge = 5.0;
        c.balance = "top";
        c.ne = 0.2;
        c.ns = 0.15;
    } else {
        c.bottom = 20.0;
        c.thickness = 42.0;
        c.kf = 3.0;
        c.kfExponent = -4;
        c.balance = "low";
        c.ne = 0.15;
        c.ns = 0.1;
    }
    return c;
}

// Writes the project into the folder (its file-name table, configuration
// and tables). False when a table could not be written.
inline bool writeModel(const fs::path& root) {
    using namespace EXAMPLEPROJECT;
    const fs::path data = root / "talveron" / "mini" / "data";
    const fs::path shared = root / "talveron" / "database";
    bool ok = writeProjectFiles(root, "mini", 16);
    ok &= writeTable(data / "mini.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20190101", "", "", "", "", ""},
                         {"#end", "", "20190121", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "10", "", ""},
                         {"#zeit", "r", "", "", "", "", "", ""},
                         {"#save", "", "20190121", "", "", "", "", ""},
                         {"#rmaske", "r", "", "", "", "", "", ""},
                         {"#smaske", "r", "", "", "", "", "", ""},
                         {"#gangli", "", "", "m", "", "", "", ""},
                         {"#q-unit", "", "", "m3/d", "", "", "", ""},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-2", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#lupe", "r", "", "", "", "", "", ""},
                         {"#pest-d", "r", "", "", "", "", "", ""},
                         {"#pebe-d", "r", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                         {"#schlue", "r", "", "", "", "", "", ""},
                         {"#brunne", "r", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "minizeit.dbf",
                     {{"DATUM1", 'D', 8, 0},
                      {"DATUM2", 'D', 8, 0},
                      {"DATUM3", 'D', 8, 0},
                      {"DATUM4", 'D', 8, 0},
                      {"DATUM5", 'D', 8, 0},
                      {"COM", 'C', 20, 0}},
                     {{"20190111", "20190121", "", "", "", ""}});
    ok &= writeTable(data / "minirmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20190111", "1", "1", ""}, {"20190121", "1", "1", ""}});
    ok &= writeTable(data / "minismas.dbf",
                     {{"DATUM", 'D', 8, 0},
                      {"QS", 'N', 1, 0},
                      {"QG", 'N', 1, 0},
                      {"QR", 'N', 1, 0},
                      {"QF", 'N', 1, 0},
                      {"QW", 'N', 1, 0},
                      {"COM", 'C', 20, 0}},
                     {{"20190111", "1", "1", "1", "1", "1", ""}, {"20190121", "1", "1", "1", "1", "1", ""}});
    ok &= writeParameterTable(data / "minipar0.dbf", "0", kColumns, kRows, kLayers, kX0, kY0, kWidth,
                              [](int is, int, int mg) { return layerCell(mg, kWidth * (is - 0.5)); });
    ok &= writeTable(data / "minilupe.dbf",
                     magnifierFields(),
                     {{"1", "well", "2", "2", "", "4", "5", "4", "5", "", "", ""}});
    const double lupeX0 = kX0 + 3 * kWidth, lupeY0 = kY0 + 3 * kWidth, lupeWidth = kWidth / 2;
    ok &= writeParameterTable(shared / "minipar1.dbf", "1", 4, 4, kLayers, lupeX0, lupeY0, lupeWidth,
                              [&](int is, int, int mg) { return layerCell(mg, 3 * kWidth + lupeWidth * (is - 0.5)); });
    ok &= writeTable(data / "minipest.dbf",
                     observationWellFields(),
                     {{"GWM 1", "irrelevant", fixed(kX0 + kWidth * 2.5, 2), fixed(kY0 + kWidth * 2.5, 2), "0", "3",
                       "3", "1", "70.0", "100.0", "85.0", "95.0", "upper aquifer", "1", "north", ""}});
    ok &= writeTable(data / "minipebe.dbf",
                     readingFields(),
                     {{"GWM 1", "20190115", "99.10", "", "1", ""}, {"GWM 1", "20190215", "99.00", "", "1", ""}});

    std::vector<Row> nodes, values;
    for (int jz = 1; jz <= kRows; ++jz) {
        for (const char* mg : {"1", "2"}) {
            nodes.push_back({"wst", "", "1", std::to_string(jz), mg, "1", "h", "k"});
            nodes.push_back({"ost", "", std::to_string(kColumns), std::to_string(jz), mg, "1", "h", "k"});
            values.push_back({"wst", "", "1", std::to_string(jz), mg, "20190101", "", "", "100.0", ""});
            values.push_back({"ost", "", std::to_string(kColumns), std::to_string(jz), mg, "20190101", "", "", "96.0", ""});
        }
    }
    nodes.push_back({"fls", "", "0", "0", "0", "f", "q", "s"});
    for (int is = 2; is < kColumns; ++is)
        nodes.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", "f", "", "k", "", "", "", "",
                         "100", "1", "-5", "1", "800", fixed(98.0 - 0.1 * (is - 2), 2), ""});
    nodes.push_back({"brn", "1", "2", "2", "0", "b", "q", "s", "", "", "", "", "", "1", "-4", "0.15", "1", "", ""});
    ok &= writeTable(data / "minirast.dbf", boundaryNodeFields(), nodes);
    values.push_back({"fls", "", "", "", "", "20190101", "", "a", "98.5", ""});
    values.push_back({"fls", "", "", "", "", "20190101", "", "q", "86400", ""});
    values.push_back({"fls", "", "", "", "", "20190201", "", "q", "43200", ""});
    values.push_back({"fls", "", "", "", "", "20190301", "", "q", "43200", ""});
    for (int is = 2; is < kColumns; ++is)
        values.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", "20190101", "", "", "0", ""});
    values.push_back({"brn", "1", "2", "2", "", "20190101", "", "q", "-300", ""});
    values.push_back({"brn", "1", "2", "2", "", "20190201", "", "q", "-600", ""});
    values.push_back({"brn", "1", "2", "2", "", "20190301", "", "q", "-600", ""});
    ok &= writeTable(data / "minirabe.dbf", boundaryValueFields(), values);

    const char* discharge[] = {"0", "43200", "86400", "864000"};
    const char* depth[] = {"0", "0.4", "0.6", "2.0"};
    std::vector<Row> curves;
    for (int is = 2; is < kColumns; ++is)
        for (int p = 0; p < 4; ++p)
            curves.push_back({"fls", "", std::to_string(is), std::to_string(kRiverRow), "1", discharge[p], "", depth[p],
                              "", ""});
    ok &= writeTable(data / "minischl.dbf",
                     {{"NAME", 'C', 12, 0},
                      {"LUPE", 'C', 1, 0},
                      {"IS", 'N', 4, 0},
                      {"JZ", 'N', 4, 0},
                      {"MG", 'N', 3, 0},
                      {"Q", 'N', 12, 3},
                      {"QEXP", 'N', 3, 0},
                      {"W", 'N', 8, 3},
                      {"AUSUFER", 'N', 8, 3},
                      {"COM", 'C', 20, 0}},
                     curves);
    ok &= writeTable(data / "minibrun.dbf",
                     {{"NAME", 'C', 12, 0},
                      {"LUPE", 'C', 1, 0},
                      {"IS", 'N', 4, 0},
                      {"JZ", 'N', 4, 0},
                      {"X", 'N', 12, 2},
                      {"Y", 'N', 12, 2},
                      {"NAME_EXT", 'C', 16, 0},
                      {"COM", 'C', 20, 0}},
                     {{"brn", "1", "2", "2", fixed(lupeX0 + lupeWidth * 1.5, 2), fixed(lupeY0 + lupeWidth * 1.5, 2),
                       "Well 1", ""}});
    return ok;
}

// What a run does beside the plain run.
struct RunOptions {
    bool recording = false;        // record the names looked up after the input phase
    std::string hidden;            // the name that looks absent after the input phase
    std::vector<std::string> deleteAfterInput;  // arrays deleted after the input phase (those that exist)
};

// How a run ended.
struct Outcome {
    bool finished = false;     // the child ended by itself, with exit code 0, after the final reports
    int exitCode = -1;         // its exit code (-1 after a signal)
    int signal = 0;            // the signal that ended it
    int32_t status = 0;        // the status the phases ended with
    bool failed = false;       // the run driver's verdict (VELDRAFAILED)
    std::vector<std::string> names;        // recording: names looked up after the input phase
    std::vector<std::string> found;        // recording: those of them found at least once
    std::vector<std::string> inputArrays;  // recording: the arrays of the store after the input phase
    std::string console;       // what the run wrote on its console (and any sanitizer report)
    std::string protocol;      // the protocol file
};

namespace detail {
// The trimmed names of the arrays the store holds.
inline std::vector<std::string> catalogueNames() {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= MEMORYMOD::store().entryCount; ++i) {
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(i);
        if (e.isFree()) continue;
        std::string name = e.nameText();
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
    }
    return names;
}

// The child: runs the phases in the folder and writes "outcome.txt".
[[noreturn]] inline void child(const fs::path& folder, const RunOptions& options) {
    if (chdir(folder.c_str()) != 0) _exit(90);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(91);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    static char program[] = "veldra", run[] = "run";
    char* argv[] = {program, run, nullptr};
    AE_RECORD.programKind = 2;
    CMDARGS::setCommandLine(2, argv);
    installAll();
    int32_t status = 0;
    std::vector<std::string> inputArrays;
    if (VELDRASTART(status)) {
        if (options.recording) inputArrays = catalogueNames();
        for (const std::string& name : options.deleteAfterInput) {
            const int32_t index = MEMNR(name);
            if (index != 0) MEMDEL(index, status);
        }
        auto& probe = MEMORYMOD::lookupProbe();
        probe.recording = options.recording;
        probe.hidden = options.hidden;
        if (status == 0) VELDRAMODEL(CBACK, status);
    }
    const MEMORYMOD::LookupProbe probe = MEMORYMOD::lookupProbe();
    MEMORYMOD::clearLookupProbe();
    const int32_t runStatus = status;
    if (status > 0) CATERR("veldraup");
    VELDRAEND(status);
    {
        std::ofstream result("outcome.txt", std::ios::binary);
        result << runStatus << ' ' << (VELDRAFAILED() ? 1 : 0) << '\n';
        for (const std::string& name : probe.names)
            result << "name " << name << ' '
                   << (std::find(probe.found.begin(), probe.found.end(), name) != probe.found.end()) << '\n';
        for (const std::string& name : inputArrays) result << "input " << name << " 1\n";
    }
    std::fflush(nullptr);
    _exit(0);
}
}  // namespace detail

// Starts a run of the model in the folder (written there by writeModel) in
// a child process: the start-up and input phase, then what the options ask,
// then build, run phase and exports, and the final reports. Returns the
// child's process id (-1 when it could not be started).
inline pid_t startRun(const fs::path& folder, const RunOptions& options) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) detail::child(folder, options);
    return pid;
}

// Waits for the run and collects its outcome.
inline Outcome finishRun(pid_t pid, const fs::path& folder) {
    Outcome o;
    int wstatus = 0;
    if (pid <= 0 || waitpid(pid, &wstatus, 0) != pid) return o;
    o.exitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    o.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    o.console = readFile(folder / "console.txt");
    o.protocol = readFile(folder / "protokol.txt");
    std::ifstream result(folder / "outcome.txt");
    int failed = 0;
    if (o.exitCode != 0 || !(result >> o.status >> failed)) return o;
    o.finished = true;
    o.failed = failed != 0;
    std::string kind, name;
    int found = 0;
    while (result >> kind >> name >> found) {
        if (kind == "input") {
            o.inputArrays.push_back(name);
            continue;
        }
        o.names.push_back(name);
        if (found != 0) o.found.push_back(name);
    }
    return o;
}

inline Outcome runModel(const fs::path& folder, const RunOptions& options) {
    return finishRun(startRun(folder, options), folder);
}

// The results of a run: every file below "result" and "save" by its path
// below the folder, with the bytes that hold the time of writing blanked
// (the date of a dBase header, the date and time of an array file's header
// line).
inline std::map<std::string, std::string> results(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const char* sub : {"result", "save"}) {
        std::error_code ec;
        if (!fs::exists(folder / sub, ec)) continue;
        for (const auto& item : fs::recursive_directory_iterator(folder / sub)) {
            if (!item.is_regular_file()) continue;
            std::string bytes = readFile(item.path());
            const std::string ext = item.path().extension().string();
            if (ext == ".dbf" && bytes.size() >= 4) bytes.replace(1, 3, 3, '\0');
            // An array file's header line holds the date and time of writing
            // from byte 54 to 79 (two characters to a 16-bit word, swapped).
            if (bytes.size() >= 80 && bytes.compare(0, 4, "ANIB") == 0) bytes.replace(54, 26, 26, ' ');
            files[fs::relative(item.path(), folder).string()] = bytes;
        }
    }
    return files;
}

// The first difference between the results of two runs, empty when they
// are equal.
inline std::string firstDifference(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    for (const auto& [path, bytes] : a) {
        const auto other = b.find(path);
        if (other == b.end()) return path + " only in the first run";
        if (other->second == bytes) continue;
        const size_t n = std::min(bytes.size(), other->second.size());
        size_t at = 0;
        while (at < n && bytes[at] == other->second[at]) ++at;
        return path + " differs at byte " + std::to_string(at) + " (sizes " + std::to_string(bytes.size()) + ", " +
               std::to_string(other->second.size()) + ")";
    }
    for (const auto& [path, bytes] : b)
        if (a.find(path) == a.end()) return path + " only in the second run";
    return "";
}

}  // namespace missingarrays
