#include "output_reach.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/input/contour_jobs.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/formats/gangturn.h"
#include "foundation/formats/running_store.h"
#include "foundation/register/arrays.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"

namespace OUTPUTREACH {

namespace {

namespace fs = std::filesystem;

struct Reach {
    timespec started{};               // when the run began (zero: not known)
    bool timeLoop = false;            // the time loop began
    std::optional<float> lastDone;    // the model time of the last output finished
    timespec begun{};                 // when the output under way (or the time loop) began
};
Reach& reach() {
    static Reach r;
    return r;
}

// The moment by the clock that file times are stamped with.
timespec now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

// Whether the file was last written before the moment (so not by this
// run's output under way, nor by any later step).
bool writtenBefore(const fs::path& file, const timespec& moment) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    const timespec& m = st.st_mtim;
    return m.tv_sec < moment.tv_sec || (m.tv_sec == moment.tv_sec && m.tv_nsec < moment.tv_nsec);
}

// The output-time list of the run.
std::vector<float> outputTimes() {
    const int32_t index = MEMNR(ARR::contim);
    if (index == 0) return {};
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0 || d1 < 1) return {};
    std::vector<float> times(static_cast<size_t>(d1));
    MEMRDR(index, times, status);
    return status == 0 ? times : std::vector<float>{};
}

// The output time as a message shows it: a date (dd.mm.yyyy) in calendar
// time, else the number of time units.
std::string shownTime(const std::string& label) {
    const std::string l = FIXEDTEXT::trimRight(label);
    if (MODEL_TIME.timeUnit >= 6 && l.size() == 8) return l.substr(6, 2) + "." + l.substr(4, 2) + "." + l.substr(0, 4);
    return l;
}

// The files of a folder named by a two-character kind and the label,
// written before the moment.
void kindFiles(const std::string& folder, const std::string& label, const timespec& moment,
               std::vector<std::string>& files) {
    std::error_code ec;
    std::vector<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 2 || name.front() == '.' || SAFEFILE::temporaryName(name, true)) continue;
        if (!it->is_regular_file(ec)) continue;
        const std::string kind = name.substr(0, 2);
        if (name != SAVEDRUN::fileName(kind, label)) continue;
        if (writtenBefore(it->path(), moment)) found.push_back(folder + name);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

// The output time's folder of result tables, with the number of its files
// written before the moment ("<folder>/ (n files)"), when it holds any.
void tableFolder(const std::string& folder, const timespec& moment, std::vector<std::string>& files) {
    std::error_code ec;
    int32_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.' || SAFEFILE::temporaryName(name, false)) continue;
        if (it->is_regular_file(ec) && writtenBefore(it->path(), moment)) ++count;
    }
    if (count == 0) return;
    const bool english = INSTALL.language == 1;
    files.push_back(folder + INSTALL.pathSeparator + " (" + std::to_string(count) +
                    (english ? (count == 1 ? " file)" : " files)") : (count == 1 ? " Datei)" : " Dateien)")));
}

// The contour maps that the jobs of output time t write ("<name>.*" in the
// folder isoline), written before the moment.
void contourMaps(const std::string& folder, float t, const timespec& moment, std::vector<std::string>& files) {
    if (!IMASKE.allocated || folder.empty()) return;
    std::vector<std::string> names, found;
    for (const ContourJob& job : IMASKE.entries) {
        if (!(std::fabs(job.time - t) < MODEL_TIME.tolerance)) continue;
        if (job.grid <= 0 && job.line <= 0 && job.graphic <= 0 && job.shape <= 0) continue;
        names.push_back(contourMapName(job, t));
    }
    if (names.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dot = name.find('.');
        if (dot == std::string::npos || SAFEFILE::temporaryName(name, false) || !it->is_regular_file(ec)) continue;
        if (std::find(names.begin(), names.end(), name.substr(0, dot)) == names.end()) continue;
        if (writtenBefore(it->path(), moment)) found.push_back(folder + name);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

// The files of a folder whose names the test takes, written before the
// moment (with since, at or after it), in the order of their names.
template <class Takes>
void namedFiles(const std::string& folder, const timespec& moment, Takes takes, std::vector<std::string>& files,
                bool since = false) {
    std::error_code ec;
    std::vector<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.' || SAFEFILE::temporaryName(name, true)) continue;
        if (it->is_regular_file(ec) && takes(name) && writtenBefore(it->path(), moment) != since)
            found.push_back(folder + name);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

bool startsWith(const std::string& name, std::string_view start) {
    return name.compare(0, start.size(), start) == 0;
}
bool endsWith(const std::string& name, std::string_view end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// The statistics tables of the period that ends at an output time of this
// label ("error_<from>_<label>.dbf" and ".txt").
bool spanOf(const std::string& name, const std::string& label) {
    const std::string end = "_" + FIXEDTEXT::trimRight(label);
    return startsWith(name, "error_") && (endsWith(name, end + ".dbf") || endsWith(name, end + ".txt"));
}

// The files of the saved run that a run puts in place when it ends (its
// store: the hydrograph files and the running extremes).
bool storedAtTheEnd(const std::string& name) {
    for (const std::string_view extension : RUNNINGSTORE::hydrographExtensions())
        if (name == "gangline." + std::string(extension)) return true;
    for (const std::string_view extremes : RUNNINGSTORE::extremesNames())
        if (name == extremes) return true;
    for (const std::string_view period : std::initializer_list<std::string_view>{
             "hmax_", "hmin_", "hqu_", "qgqu_", ARR::tohmin, ARR::tohmax, ARR::tohqu})
        if (startsWith(name, period)) return true;
    return false;
}

// The result files of the end of a run: the transport balance, the
// statistics of the whole run, the head extremes of the periods, the
// observation wells without a cell and the hydrograph tables.
bool writtenAtTheEnd(const std::string& name) {
    const std::string prefix = OUTPUTWORK::projectPrefix();
    for (const std::string_view file : {"balance.txt", "error.dbf", "error.txt", "pest_warning.txt"})
        if (name == file) return true;
    for (const std::string_view table : {"brun.dbf", "gewa.dbf", "rand.dbf", "mess.dbf"})
        if (name == prefix + std::string(table)) return true;
    return (startsWith(name, "hgwmin_") || startsWith(name, "hgwmax_")) && endsWith(name, ".txt");
}

}  // namespace

void runBegins() {
    reach().started = now();
}

void timeLoopBegins() {
    reach().timeLoop = true;
    reach().begun = now();
}

void outputBegins() {
    reach().begun = now();
}

void outputDone(double time) {
    reach().lastDone = static_cast<float>(time);
}

std::vector<EarlierFiles> earlierFiles() {
    const Reach& r = reach();
    if (!r.timeLoop) return {};
    int32_t status = 0;
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status) || folders.dummy) return {};
    std::string results, isoline;
    if (!OUTPUTWORK::resultFolder(results, status)) results.clear();
    if (!SUBBLDWORK::listingFolder("isoline", isoline, status)) isoline.clear();
    std::vector<EarlierFiles> earlier;
    std::vector<std::string> seen;
    const std::vector<float> times = outputTimes();
    for (const float t : times) {
        if (r.lastDone && !(t > *r.lastDone)) continue;
        // The files of the start (of a run continuing an earlier one too)
        // that the output of the start wrote are this run's.
        const bool start = t <= times.front() + MODEL_TIME.tolerance;
        const timespec& moment = start ? r.started : r.begun;
        EarlierFiles e;
        double number = 0.0;
        outputTimeLabel(t, e.label, number);
        if (std::find(seen.begin(), seen.end(), e.label) != seen.end()) continue;
        seen.push_back(e.label);
        e.shown = shownTime(e.label);
        const std::string saved = SAVEDRUN::timeLabel(t);
        kindFiles(folders.save, saved, moment, e.files);
        if (folders.result != folders.save) kindFiles(folders.result, saved, moment, e.files);
        if (!results.empty()) {
            tableFolder(results + INSTALL.pathSeparator + timeFolderName(e.label), moment, e.files);
            namedFiles(results + INSTALL.pathSeparator, moment,
                       [&](const std::string& name) { return spanOf(name, saved); }, e.files);
        }
        contourMaps(isoline, t, moment, e.files);
        if (!e.files.empty()) earlier.push_back(std::move(e));
    }
    // The files of the end of the run, which it did not reach: its store and
    // its last result files, when they are an earlier run's.
    const timespec none{};
    if (r.started.tv_sec == none.tv_sec && r.started.tv_nsec == none.tv_nsec) return earlier;
    EarlierFiles end;
    end.shown = INSTALL.language == 1 ? "end of the run" : "Laufende";
    namedFiles(folders.save, r.started, storedAtTheEnd, end.files);
    if (!results.empty()) namedFiles(results + INSTALL.pathSeparator, r.started, writtenAtTheEnd, end.files);
    // The graphs of the hydrographs that the run drew, which go in place
    // with its store: those there are the earlier run's. So is the boundary
    // hydrograph table, which the run writes at its last output time.
    std::vector<std::string> graphs = RUNNINGSTORE::stagedTargets();
    if (MEMNR(ARR::amaske) != 0) {
        const std::string table = GANGTURN::markerFolder() + "boundary.txt";
        if (std::find(graphs.begin(), graphs.end(), table) == graphs.end()) graphs.push_back(table);
    }
    std::erase_if(graphs, [&](const std::string& file) { return !writtenBefore(file, r.started); });
    std::sort(graphs.begin(), graphs.end());
    end.files.insert(end.files.end(), graphs.begin(), graphs.end());
    if (!end.files.empty()) earlier.push_back(std::move(end));
    return earlier;
}

void report(const std::vector<EarlierFiles>& earlier) {
    int32_t status = 0;
    if (!earlier.empty()) CATMESS("OUTPUT", 3600, CatValues(), status);
    // One line per output time, its files after it, as many to a line as
    // the console's width holds.
    constexpr size_t kWidth = 78;
    for (const EarlierFiles& e : earlier) {
        std::string line = "  " + e.shown + ":";
        const std::string indent(line.size() + 1, ' ');
        for (size_t k = 0; k < e.files.size(); ++k) {
            const std::string item = e.files[k] + (k + 1 < e.files.size() ? "," : "");
            if (line.size() > indent.size() && line.size() + 1 + item.size() > kWidth) {
                ERRORLOGMOD::OUTMESS(line);
                line = indent.substr(0, indent.size() - 1);
            }
            line += " " + item;
        }
        ERRORLOGMOD::OUTMESS(line);
    }
}

void reset() {
    reach() = Reach{};
}

}  // namespace OUTPUTREACH

VELDRA_SUBSYSTEM(output_reach, OUTPUTREACH::reset)
