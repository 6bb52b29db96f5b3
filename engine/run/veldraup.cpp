#include "veldraup.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "cmdargs.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "engine/output/dbgangwt.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "engine/coupling/hydro_as.h"
#include "engine/input/inpgang.h"
#include "install_all.h"
#include "foundation/base/mcpu.h"
#include "foundation/base/safefile.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/collections/modliste.h"
#include "engine/identification/geoerr.h"
#include "engine/pestlib/modPESTCMD.h"
#include "engine/output/output.h"
#include "foundation/formats/project_tidy.h"
#include "foundation/formats/running_store.h"
#include "engine/output/output_gangline.h"
#include "engine/output/output_reach.h"
#include "engine/output/output_savedrun.h"
#include "engine/identification/pident_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runlock.h"
#include "engine/identification/sensit.h"
#include "foundation/base/state_text.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/subinp.h"
#include "engine/flow/subrun_balances.h"
#include "subrun.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

EditWait EDIT_WAIT;

namespace {
bool g_failed = false;
// Set when the user left the project menu with its exit.
bool g_leftMenu = false;
// The project's lock file while this run holds it (removed at a signal).
std::string g_lockPath;

// Gives the project's lock up and takes it off the files a signal removes.
void releaseProjectLock() {
    if (!g_lockPath.empty()) SAFEFILE::forgetAtExit(g_lockPath);
    g_lockPath.clear();
    RUNLOCK::release();
}

// A path longer than the message's field of 64 characters is shown there
// by its first 61 and "...", and whole on the line after the message.
std::string pathField(const std::string& path) {
    return path.size() > 64 ? path.substr(0, 61) + "..." : path;
}
void wholePath(const std::string& path) {
    if (path.size() <= 64) return;
    const std::string line = "  " + path;
    CONSOLE::writeLine(line);
    CATLIN(line);
}

// Waits while the tool box edits tables of the project (VELDRA 105, once),
// taking the lock as soon as the last edit has ended; after the limit of
// the wait VELDRA 106 with the seconds waited, and Edited stays the
// outcome.
RUNLOCK::Outcome waitForEdits(const std::string& folder, int64_t& holder, std::string& path, int32_t& status) {
    const auto shown = [&] { return pathField(path); };
    const auto who = [&] { return static_cast<int32_t>(std::clamp<int64_t>(holder, 0, 99999999)); };
    CatValues told;
    told.i(who()).a(shown(), 64);
    int32_t shownStatus = 0;
    CATMESS("VELDRA", 105, told, shownStatus);
    wholePath(path);
    const auto start = std::chrono::steady_clock::now();
    RUNLOCK::Outcome outcome = RUNLOCK::Outcome::Edited;
    while (outcome == RUNLOCK::Outcome::Edited) {
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited >= EDIT_WAIT.limitSeconds) {
            CatValues values;
            values.i(who()).i(static_cast<int32_t>(std::min(waited, 99999.0))).a(shown(), 64);
            CATMESS("VELDRA", 106, values, status);
            wholePath(path);
            if (status == 0) status = 4;
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(EDIT_WAIT.stepMilliseconds));
        outcome = RUNLOCK::acquire(folder, holder, path);
    }
    return outcome;
}

// Takes the lock of the current folder, after the tool box's edits of the
// project's tables have ended; false after VELDRA 100 when another engine
// holds it, after VELDRA 106 when the edits outlast the wait, after VELDRA
// 130 when the lock file's name is taken by a folder, a link or another
// kind of file.
bool lockProjectFolder(int32_t& status) {
    int64_t holder = 0;
    std::string path;
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    const std::string here = ec ? std::string() : cwd;
    RUNLOCK::Outcome outcome = RUNLOCK::acquire(here, holder, path);
    if (outcome == RUNLOCK::Outcome::Edited) {
        outcome = waitForEdits(here, holder, path, status);
        if (status > 0) {
            CATERR("lockproj");
            return false;
        }
    }
    if (outcome == RUNLOCK::Outcome::Taken) {
        // A run ended by a signal (SIGTERM, an interrupt at the console)
        // leaves no lock file behind either.
        g_lockPath = path;
        SAFEFILE::removeAtExit(g_lockPath);
    }
    if (outcome != RUNLOCK::Outcome::Held && outcome != RUNLOCK::Outcome::NotAFile) return true;
    CatValues values;
    if (outcome == RUNLOCK::Outcome::NotAFile) {
        values.a(pathField(path), 64);
        CATMESS("VELDRA", 130, values, status);
    } else {
        values.i(static_cast<int32_t>(std::clamp<int64_t>(holder, 0, 99999999))).a(pathField(path), 64);
        CATMESS("VELDRA", 100, values, status);
    }
    wholePath(path);
    if (status == 0) status = 4;
    CATERR("lockproj");
    return false;
}

// Makes a folder when it is missing and writes and removes a file in it;
// false with the reason when either fails.
bool folderTakesFiles(const std::string& folder, std::string& reason) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string probe = folder + (folder.empty() || folder.back() == INSTALL.pathSeparator ? "" : "/") +
                        ".veldra-write-test.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, "x", 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) reason = std::strerror(error);
    return written;
}

// Message number of VELDRA naming a folder that takes no files and the
// reason (the last 64 characters of each), status 4 and the routine on the
// traceback.
void folderRefused(int32_t number, const std::string& folder, const std::string& reason, std::string_view routine,
                   int32_t& status) {
    CatValues values;
    values.a(pathField(folder), 64).a(reason.size() > 64 ? reason.substr(0, 64) : reason, 64);
    CATMESS("VELDRA", number, values, status);
    wholePath(folder);
    if (status == 0) status = 4;
    CATERR(routine);
}

// The folders that the output writes into (the saved run and the result
// folders of "geosav", the result folder of "geoout", each when the project
// names it and not as "dummy") take files; false after VELDRA 110 naming the
// first that does not. What a program ended by a signal or by force left in
// the project's folders is put right (PROJECTTIDY).
bool checkOutputFolders(int32_t& status) {
    std::vector<std::string> folders;
    std::string value;
    if (LOGICALNAMEGIVEN("geosav", value)) {
        SAVEDRUN::Folders f;
        if (!SAVEDRUN::folders(f, status)) {
            CATERR("chkoutfo");
            return false;
        }
        if (!f.dummy) folders = {f.save, f.result};
    }
    if (LOGICALNAMEGIVEN("geoout", value) && FIXEDTEXT::lowerCopy(value).find("dummy") == std::string::npos) {
        std::string folder;
        if (!SUBBLDWORK::listingFolder("result", folder, status)) {
            CATERR("chkoutfo");
            return false;
        }
        folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
        std::string reason;
        if (folderTakesFiles(folder, reason)) continue;
        folderRefused(110, folder, reason, "chkoutfo", status);
        return false;
    }
    // What a program ended before its files were in place left in the
    // project's folders goes now, and the sets it was placing are finished.
    PROJECTTIDY::tidyProject();
    return true;
}

// The folder of the protocol must take files before the protocol is
// opened (and the one of the run before is made the backup): a folder that
// does not (read-only, full, missing rights) ends the run with a message
// that names the folder and the reason, before any file is touched.
bool checkProtocolFolder(int32_t& status) {
    std::string path;
    int32_t sp = 0, blk = 0, nameStatus = 0;
    FILENAME("catpro", path, sp, blk, nameStatus);
    path = FIXEDTEXT::trimRight(path);
    if (nameStatus != 0 || path.empty() || FIXEDTEXT::lowerCopy(path).find("dummy") != std::string::npos) return true;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    const std::string shown = ec ? folder.string() : absolute.lexically_normal().string();
    std::string reason;
    if (folderTakesFiles(folder.string(), reason)) return true;
    CATINI(VELDRA_PROGRAM_NAME, false);
    folderRefused(150, shown, reason, "chkprot", status);
    return false;
}

bool english() {
    return INSTALL.language == 1;
}

// A line of the final reports: on the console without trailing blanks, in
// the protocol after one blank.
void reportLine(std::string_view line) {
    CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
    CATLIN(" " + std::string(line));
}

// Deletes the named array when it exists.
using SUBBLDWORK::deleteIfThere;

// The run's large temporary arrays are deleted so that the exports find
// room: those of the wells and waters, rivers, element parameters and flow
// solution, and those of the discretisation except the cell keys "divizu".
// The catalogue is walked in a copy, so that the deletions do not disturb
// the walk.
bool deleteTemporaryArrays(int32_t& status) {
    MEMCAT(status);
    if (status != 0) return false;
    const int32_t listing = MEMNR("*memcat*");
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(listing, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    int32_t catalog = 0;
    MEMDEF(ARR::catalog, MEMORYMOD::kCharacter, length, d1, d2, d3, d4, catalog, status);
    if (status == 0) MEMCOP(listing, catalog, status);
    if (status != 0) return false;
    for (int32_t i = 1; i <= d1; ++i) {
        std::string line(static_cast<size_t>(length), ' ');
        MEMRC1(catalog, line, i, i, status);
        if (status != 0) return false;
        const std::string array = line.substr(0, 8);
        const std::string prefix = array.substr(0, 3);
        const bool temporary = prefix == "bgv" || prefix == "brv" || prefix == "pav" || prefix == "sov" ||
                               (prefix == "div" && FIXEDTEXT::trimRight(array) != ARR::divizu);
        if (temporary && !deleteIfThere(FIXEDTEXT::trimRight(array), status)) return false;
    }
    return true;
}

// The exports at the end of a run: the objective function of a sensitivity
// run, the model results for PEST, or the extreme heads, the observation
// wells without a cell, the observation statistics and the hydrograph
// tables of a normal run.
void endOfRunExports(int32_t& status) {
    const auto& control = RUN.control;
    if (RUN.identificationMode) {
        SENSIT::WRTEOBFUNC(status);
        return;
    }
    if (RUN.pestMode) {
        PESTCOUPLING::WRITEMODRES(status);
        return;
    }
    if (!deleteTemporaryArrays(status)) return;
    if ((control.calculationKind == 2 || control.calculationKind == 4) && IDENTIFICATION_RUN.iterationsDone > 0) {
        int32_t messageStatus = 0;
        CATMESS("PIDENT", 150, CatValues{}, messageStatus);
        return;
    }
    OUTHGWX(status);
    if (status == 0) WRITEUNBOUND(status);
    if (status != 0 || control.flowRegime == 1) return;
    const int32_t observations = std::max(SUBBLDWORK::dimension(ARR::pegtime, 1), 0);
    if (observations < 1 || optimisationWellCount() != 0 || MEMNR(ARR::geotg) == 0) return;
    const int32_t n = std::max(SUBBLDWORK::dimension(ARR::geotg, 1), 0);
    std::vector<float> times(static_cast<size_t>(n));
    MEMRDR(MEMORYMOD::required(ARR::geotg, status), times, status);
    if (status != 0) return;
    if (control.statistics) {
        PRINT_STATS(n, times, -1, status);
    } else {
        SUBBLDWORK::inBlock("geoerror", status, [&]() {
            GEOERROR(times, n, status);
            return status == 0;
        });
        if (status != 0) return;
        if (GEOERRMOD::STATE.nh <= GEOERRMOD::kTimeLimit) {
            if (MODEL_SPOOL.codeForm == 0) MODEL_SPOOL.codeForm = 1;
            SUBBLDWORK::inBlock("geoerr", status, [&]() {
                GEOERR(times, n, false, status);
                return status == 0;
            });
        }
    }
    if (status != 0) return;
    const int32_t m = GANGDATA::STATE.timesWritten;
    if (m > 30000) return;
    if (MODEL_TIME.hydrographExport == 0) return;
    // The hydrograph tables take the series of the observation points from
    // the run's hydrograph files; the observation error listings load them,
    // and without those listings they are loaded here.
    if (!GANGDATA::PEGSAV.allocated) {
        std::string stem;
        if (!GANGLINE::familyStem(stem, status)) return;
        READPEGGANG(stem + "peg", m, status);
        if (status != 0) return;
    }
    DBGANGWTALL(status);
}

// The figures of the run statistics, in 8-byte words, and the arrays.
struct WorkAreaFigures {
    int64_t area = 0, alloc = 0, used = 0;
    int32_t arrays = 0;
};
WorkAreaFigures workAreaFigures() {
    WorkAreaFigures f;
    f.area = AREA::state().areaSize;
    f.alloc = MEMALLOCMOD::state().peak;
    f.used = MEMORYMOD::store().peakPoolTop;
    f.arrays = MEMORYMOD::store().peakEntryCount;
    return f;
}

// Megabytes of a number of 8-byte words, as the run statistics show them.
int32_t megabytes(int64_t words) {
    return static_cast<int32_t>(words / 1024 / 1024 * 8);
}

void runStatistics(const WorkAreaFigures& f) {
    CatValues v;
    v.i(MODEL_SPOOL.m).i(MODEL_SPOOL.n).i(MODEL_SPOOL.l).i(DIVIERDATA.nvol).i(CURRENT_INTERVAL.row);
    v.i((MCPU() + 49) / 100).i(megabytes(f.area)).i(megabytes(f.alloc)).i(std::max(megabytes(f.used), 1));
    v.i(f.arrays);
    int32_t messageStatus = 0;
    CATMESS("VELDRA", 80, v, messageStatus);
}

void arcegmoTime() {
    const auto seconds = static_cast<float>(COUPLING_EXCHANGE.arcegmoTotal);
    if (seconds == 0.0f) return;
    char number[32];
    std::snprintf(number, sizeof number, "%12.1f", static_cast<double>(seconds));
    reportLine(std::string(english() ? "             ArcEGMO-Time: " : "             ArcEGMO-Zeit: ") + number +
               " s");
}

// The date of a model time, dd.mm.yyyy.
std::string dateText(float time) {
    std::string date(10, ' ');
    GEODAT(date, time, 2);
    return FIXEDTEXT::fit(date, 10);
}

void waterBalanceSummary() {
    const WaterBalanceTotals& w = WATER_BALANCE;
    const float end = CURRENT_INTERVAL.t2;
    const float T = std::min(end, static_cast<float>(MODEL_TIME.runLength));
    const double P = static_cast<double>(T) - MODEL_TIME.startTime;
    const double S1 = w.endStorage, C = w.releasedStorage, Q = w.sourcesSinks;
    // The water that filled pores is stored too: what the start storage
    // does not hold as less water (the porosity's fall in the first row) is
    // added.
    const double change = w.storageChange + C + w.poresFilledRun;
    const double E = std::fabs(change - Q);
    const int32_t unit = MODEL_TIME.timeUnit;
    const bool dated = unit == 6;
    CatValues v;
    int32_t number = 0;
    if (!dated) {
        // The end as the time its held end stands for, as the steps'
        // storage messages name it.
        v.a(modelTimeInField(intervalEnd(), 11), 11).a(timeUnitText(unit), 4);
        v.r(static_cast<float>(S1)).r(static_cast<float>(change)).r(static_cast<float>(Q));
        if (E != 0.0) v.r(static_cast<float>(E));
        number = E != 0.0 ? 1 : 2;
    } else {
        v.a(dateText(end), 10).r(static_cast<float>(S1)).r(static_cast<float>(change));
        if (C != 0.0) v.r(static_cast<float>(C));
        v.r(static_cast<float>(Q));
        if (E != 0.0) v.r(static_cast<float>(E));
        number = C != 0.0 ? (E != 0.0 ? 5 : 6) : (E != 0.0 ? 3 : 4);
    }
    int32_t messageStatus = 0;
    CATMESS("VELDRA", number, v, messageStatus);

    // The labels are 50 characters long after a time, 52 after a date.
    auto label = [&](std::string_view english, std::string_view german) {
        std::string text(INSTALL.language == 1 ? english : german);
        if (dated) text.insert(text.size() - 1, "  ");
        return text;
    };
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string flowUnit(flowUnitText(MODEL_TIME.flowUnit));
    struct Term {
        double value;
        std::string_view english, german;
        bool area;
    };
    const Term terms[] = {
        {w.cumulativeRecharge, "             Groundwater recharge                :",
         "             Grundwasserneubildung               :", false},
        {w.cumulativeGroundwaterRunoff, "             Groundwater surface runoff          :",
         "             Oberirdischer Neubildungsabfluss    :", false},
        {w.cumulativeRunoffInterflow, "             Surface runoff+Interflow            :",
         "             Oberirdischer Abfluss+Interflow      :", false},
        {w.cumulativeBaseflow, "             Baseflow rivers                     :",
         "             Basisabfluss Fluesse                :", false},
        {w.cumulativeBaseflowArcegmo, "             Baseflow rivers to ArcEGMO          :",
         "             Basisabfluss Fluesse -> ArcEGMO     :", false},
        {w.area, "             Area                                :",
         "             Flaeche                             :", true},
    };
    for (const Term& t : terms) {
        if (t.value == 0.0) continue;
        const double value = t.area ? t.value : (P != 0.0 ? factor * t.value / P : 0.0);
        reportLine(label(t.english, t.german) + exponentText(value, 12, 5) + " " + (t.area ? "m2" : flowUnit));
    }
    if (w.importRmsMax != 0.0) {
        reportLine(label("             Influence imported boundaries       :",
                         "             Beeinflussung importierter Rand     :") +
                   exponentText(factor * w.importRmsMax, 12, 5) + " " + flowUnit);
    }
}

void massBalanceSummary() {
    const TransportMassTotals& t = TRANSPORT_MASS;
    const double scale = MODEL_TIME.densityUnit == 6 ? 1000.0 : 1.0;
    const double E = std::fabs((t.mass - t.initialMass) + t.leaving - t.sources - t.sinks + t.decay + t.sorption);
    const bool molar = MODEL_TIME.densityUnit == 5 || MODEL_TIME.densityUnit == 6;
    const float end = CURRENT_INTERVAL.t2;
    const int32_t unit = MODEL_TIME.timeUnit;
    CatValues v;
    int32_t number = 0;
    if (unit != 6) {
        // The end as the time its held end stands for, as the water
        // balance above names it.
        v.a(modelTimeInField(intervalEnd(), 11), 11).a(timeUnitText(unit), 4);
        number = 7;
    } else {
        v.a(dateText(end), 10);
        number = t.leaving != 0.0 ? 9 : 8;
    }
    for (double m : {t.mass, t.sources, t.sinks, t.decay, t.sorption}) v.r(static_cast<float>(scale * m));
    if (number != 8) v.r(static_cast<float>(scale * t.leaving));
    if (!molar) v.r(static_cast<float>(scale * E));
    int32_t messageStatus = 0;
    CATMESS("VELDRA", molar ? number * 100 : number, v, messageStatus);
}

}  // namespace

bool VELDRAFAILED() {
    return g_failed;
}

void VELDRAUP(CallbackFn callback, int32_t& status) {
    g_leftMenu = false;
    g_failed = false;
    // The command line is read and checked before anything else: the help
    // and a refused command line end the program here, before the banner,
    // the project choice and the protocol, so that no file is touched.
    bool stop = false;
    CMDARGS::READARGS(stop, status);
    if (stop) {
        status = 0;
        return;
    }
    // A host program that enters the engine here gets the hooks as the
    // engine's own start-up fills them.
    installAll();
    VELDRARUN(callback, status);
    // Leaving the project menu ends the program without a run: there is
    // nothing to report and no protocol was opened.
    if (g_leftMenu) {
        releaseProjectLock();
        status = 0;
        return;
    }
    if (status > 0) CATERR("veldraup");
    VELDRAEND(status);
}

void VELDRARUN(CallbackFn callback, int32_t& status) {
    if (VELDRASTART(status)) VELDRAMODEL(callback, status);
}

bool VELDRASTART(int32_t& status) {
    auto fail = [&]() {
        CATERR("veldrarun");
        return false;
    };
    GEOTIME(1, "veldrarun");
    resetCurrentFolder();
    WATER_BALANCE = WaterBalanceTotals{};
    COUPLING_EXCHANGE.arcegmoLast = COUPLING_EXCHANGE.arcegmoTotal = 0.0;
    UVTZTIT(VELDRA_PROGRAM_NAME);

    // One engine at a time in a project folder: the lock is taken before
    // the project choice and the protocol touch any file.
    if (!lockProjectFolder(status)) return fail();

    if (!TLVPROJC(status)) {
        g_leftMenu = true;
        int32_t messageStatus = 0;
        CATMESS("VELDRA", 120, CatValues{}, messageStatus);
        return false;
    }
    if (status > 0) return fail();

    const std::string code = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    SETCONSOLETITLE(INSTALL.language == 1 ? "Veldra model:  " + code : "Veldra-Modell:  " + code);
    // A call that writes PEST's files only (the control, template or
    // model command files) keeps the protocol of the real run and appends
    // its own lines to it: calls one after the other never push that
    // protocol out of the way, and a call that fails leaves it in place.
    const CMDARGS::Scan scan = CMDARGS::SCANARGS(CMDARGS::ARGUMENTS);
    ERRORLOGMOD::state().appendProtocol =
        scan.recognised && (scan.action == CMDARGS::Action::WritePst || scan.action == CMDARGS::Action::WritePtf ||
                            scan.action == CMDARGS::Action::WriteBat);
    if (!checkProtocolFolder(status)) return fail();
    CATINI(VELDRA_PROGRAM_NAME, true);
    // A run ended by a signal says so in its protocol, and what its saved
    // run holds: the run before's hydrographs and extremes, or this run's
    // once its store is in place.
    ERRORLOGMOD::noteSignalEnd("VELDRA", 140, 141);
    RUN.unattended = false;

    int32_t words = 0;
    AREAOD(INSTALL.memoryMB, words, status);
    if (status > 0) return fail();
    MEMOPN(words, status);
    if (status > 0) return fail();

    bool stop = false;
    CMDARGS::PROCESSARGS(stop, status);
    if (status != 0) return fail();
    if (stop) return false;

    // The folders of the results and the saved run must take files: a run
    // learns it now, not at its first output after its first year.
    if (!checkOutputFolders(status)) return fail();

    // A model call of PEST: the results of the call before go first, so
    // that a call that fails leaves PEST no results to take for its own.
    if (RUN.pestMode && !RUN.pestControlFile) {
        PESTCOUPLING::REMOVEMODRES(status);
        if (status != 0) return fail();
    }
    GEOCSP(SUBINP, "subinp", status);
    if (status > 0) return fail();
    if (HYDRO_AS::COUPLING) {
        HYDRO_AS::READHYDRONODES(status);
        if (status > 0) return fail();
    }
    if (RUN.identificationMode) {
        for (int32_t i = 1; i <= 9; ++i) {
            if (!RUN.identifiedKind[static_cast<size_t>(i - 1)]) continue;
            SENSIT::READSENZF(i, status);
            if (status != 0) return fail();
        }
    }
    if (RUN.pestMode && !RUN.pestControlFile) {
        PESTCOUPLING::READVALFILE(status);
        if (status != 0) return fail();
    }
    return true;
}

void VELDRAMODEL(CallbackFn callback, int32_t& status) {
    auto fail = [&]() { CATERR("veldrarun"); };
    // The files the run rewrites at every output time go into its store,
    // which takes the place of the run before's only when the run has
    // ended well.
    OUTPUTREACH::runBegins();
    OUTSTOREOPEN(status);
    if (status > 0) return fail();
    GEOCSP(SUBBLD, "subbld", status);
    if (status > 0) return fail();
    if (RUN.pestControlFile) {
        PESTCOUPLING::WRITEPCFILE(status);
        if (status != 0) CATERR("veldrarun");
        return;
    }
    GEOCSP2(SUBRUN, "subrun", callback, status);
    if (status > 0) return fail();
    OUTSTOREPLACE(status);
    if (status > 0) return fail();
    endOfRunExports(status);
    if (status != 0) return fail();
}

void VELDRAEND(int32_t& status) {
    // The figures of the work area and the store, before both are closed.
    const WorkAreaFigures figures = workAreaFigures();
    // The output times a failed run did not finish, whose files are an
    // earlier run's: found while the output-time list is still in the store,
    // named as the run's last message.
    const std::vector<OUTPUTREACH::EarlierFiles> earlier =
        status != 0 ? OUTPUTREACH::earlierFiles() : std::vector<OUTPUTREACH::EarlierFiles>{};
    // A store that did not go in place leaves the run before's files.
    RUNNINGSTORE::close();
    int32_t closeStatus = 0;
    MEMCLS(closeStatus);
    const bool failed = status != 0;
    g_failed = failed;
    const std::string name = FIXEDTEXT::fit(ERRORLOGMOD::state().programName, 8);
    if (failed) CATERR(name);
    AREAREL(closeStatus);

    if (WATER_BALANCE.endStorage != 0.0 && RUN.control.transport.tracer == 1) waterBalanceSummary();
    if (RUN.control.calculationKind == 3 && TRANSPORT_MASS.mass != 0.0) massBalanceSummary();
    if (failed) TON();
    runStatistics(figures);
    int32_t messageStatus = 0;
    CatValues values;
    values.a(name, 8);
    if (!failed) arcegmoTime();
    CATMESS("VELDRA", failed ? 30 : 20, values, messageStatus);
    if (failed) {
        OUTPUTREACH::report(earlier);
        arcegmoTime();
        ABORTPAUSE(INSTALL.language == 1 ? "Press enter to abort the program"
                                         : "Geben Sie Enter ein, um das Programm zu beenden");
    }
    GEOTIME(2, "veldrarun");
    GEOTIME(3, "");
    ERRORLOGMOD::CATCLS();
    releaseProjectLock();
    status = 0;
}

void GIBARG(int32_t& status) {
    status = 0;
    TYPEDLISTMODULE::CLEAR_CHAR(CMDARGS::ARGUMENTS);
    const auto& args = CMDARGS::commandLine();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > 300) {
            CONSOLE::writeFree("get_command_argument failed: status = -1");
            CONSOLE::writeFree("at argument: " + std::to_string(i + 1));
            TYPEDLISTMODULE::CLEAR_CHAR(CMDARGS::ARGUMENTS);
            status = -1;
            return;
        }
        std::string arg = FIXEDTEXT::trimRight(args[i]);
        // Options and key words are taken in any letter case; the folders
        // after -xdir and -2dmdir keep theirs, as file names differ by case.
        const int32_t count = TYPEDLISTMODULE::LENGTH_CHAR(CMDARGS::ARGUMENTS);
        const std::string previous =
            count >= 1 ? FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(CMDARGS::ARGUMENTS, count)) : "";
        if (previous != "-xdir" && previous != "-2dmdir") UNCAPSLK(arg);
        if (!arg.empty() && arg[0] == '-' && TYPEDLISTMODULE::INDEXOF_CHAR(CMDARGS::ARGUMENTS, arg) > 0)
            continue;
        TYPEDLISTMODULE::APPEND_CHAR(CMDARGS::ARGUMENTS, arg);
    }
}

void SETCONSOLETITLE(std::string_view title) {
    // The terminal's window title, set by the operating-system command
    // sequence; nothing when the output is no terminal that the user watches.
    if (!CONSOLE::terminalOutput()) return;
    CONSOLE::writeRaw("\x1B]0;" + CONSOLE::cp1252ToUtf8(FIXEDTEXT::trimRight(title)) + "\x07");
}

void SETANSICONSOLE(int32_t& result) {
    // Terminals here process escape sequences by themselves; the colours are
    // only worth sending when the output is one.
    result = isatty(STDOUT_FILENO) == 1 ? 0 : -1;
}

void SETPROGRAMICON() {
    // A terminal program has no window icon of its own.
}

namespace {

// The outcome of the last run (VELDRAFAILED) and its way out of the menu.
void resetRunOutcome() {
    g_failed = false;
    g_leftMenu = false;
}

std::string runOutcomeState() {
    return SUBSYSTEM::StateText()("failed", g_failed)("leftMenu", g_leftMenu).text();
}

}  // namespace

VELDRA_SUBSYSTEM(run_outcome, resetRunOutcome)
VELDRA_SUBSYSTEM(edit_wait, [] { EDIT_WAIT = EditWait{}; })
VELDRA_SUBSYSTEM_STATE(run_outcome, runOutcomeState)
