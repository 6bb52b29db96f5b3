// The transport keywords of the control data set, the transport steps after
// the walk (tracer decision, dispersivity message, isotherm scan) and the
// files of the PHREEQC coupling. The coupling itself runs in the transport
// step; the input phase only names its files and puts the PHREEQC table in
// place.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "build_input.h"
#include "input_walk.h"
#include "foundation/store/memory.h"
#include "migdata.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_handlers.h"
#include "subinp_readers.h"
#include "subinp_transport.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

using HANDLERS::current;
using HANDLERS::warn;

TransportSettings& transport() {
    return RUN.control.transport;
}

bool givenInRow() {
    return FIXEDTEXT::isBlank(current().sw);
}

// Runs a transport reader of the common four arguments for the current
// entry; false when the input phase ends.
bool readTable(void (*reader)(Folder, Folder, int32_t&, int32_t&), int32_t& status) {
    int32_t entry = WALK.entry;
    reader(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
    return !readerFailed(status);
}

// A unit text containing "log" switches the decay-rate log on.
void decayRateLog() {
    if (current().unit.find("log") != std::string::npos) MIGDATA::decayRateLog = true;
}

// Defines the component array and writes the values into it.
void componentArray(std::string_view name, std::span<const float> values, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
    if (status > 0) return;
    MEMWTR(index, values, status);
}

// "#diffus", "#lambda": one value per component, given in the row for all
// or listed in a table, each in the keyword's range (no array is defined
// when one is not).
void componentList(std::string_view name, int32_t& status) {
    const int32_t nrho = transport().nrho;
    if (nrho <= 0) return;
    std::vector<float> values(static_cast<size_t>(nrho) + 1, 0.0f);
    if (givenInRow()) {
        std::fill(values.begin(), values.begin() + nrho, static_cast<float>(current().value));
    } else {
        // Room for one value more than there are components, so that a list
        // that is too long is told from one that fits.
        int32_t count = nrho + 1;
        int32_t entry = WALK.entry;
        READREAF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, 1.0f, values, count, status);
        if (status != 0) {
            // The reader has shown why; no array is defined.
            readerFailed(status);
            return;
        }
        if (count != nrho) {
            INPWAR(530, CatValues().i(count), status);
            if (status <= 0) {
                status = 0;
                WALK.warning = true;
            }
            return;
        }
    }
    for (int32_t k = 0; k < nrho; ++k)
        if (!HANDLERS::settingInRange("real", values[static_cast<size_t>(k)], false, status)) return;
    componentArray(name, std::span<const float>(values).first(static_cast<size_t>(nrho)), status);
}

// Whether the file is there, and whether it is a program that can be run.
bool found(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}
bool runnable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The message of the PHREEQC looked for, with its path (its last 64
// characters where it is longer).
bool phreeqcMissing(int32_t number, const std::string& path, int32_t& status) {
    CATMESS("INPUT", number, CatValues().a(shortenedPath(path), 64), status);
    if (status <= 0) status = 4;
    return false;
}

// PHREEQC where the coupling will start it, looked for at its row: the file
// exchange starts "phreeqc" of the output folder (the folder that holds
// result/: the project folder where "geoout" is ./result); the table
// coupling that one where it is there, else a program "phreeqc" on the
// search path. INPUT 3175 or 3177 when it is not found, 3176 when the file
// found cannot be run, each naming the file looked for by its absolute
// path, so that the folder searched is plain whatever the project's
// catalogue says.
bool phreeqcProgram(bool table, int32_t& status) {
    int32_t sp = 0, blk = 0;
    std::string output;
    FILENAME("geoout", output, sp, blk, status);
    if (status > 0) return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(FIXEDTEXT::trimRight(output), error);
    const std::string searched = error ? FIXEDTEXT::trimRight(output) : folder.lexically_normal().string();
    std::string command = searched;
    if (command.empty() || command.back() != INSTALL.pathSeparator) command += INSTALL.pathSeparator;
    command += "phreeqc";
    if (found(command) || !table) {
        if (!found(command)) return phreeqcMissing(3175, command, status);
        if (!runnable(command)) return phreeqcMissing(3176, command, status);
        return true;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t from = 0;
    while (from <= folders.size()) {
        const size_t to = std::min(folders.find(':', from), folders.size());
        const std::string folder = to > from ? folders.substr(from, to - from) : std::string(".");
        if (runnable(folder + "/phreeqc")) return true;
        from = to + 1;
    }
    return phreeqcMissing(3177, command, status);
}

// The folder "result" of the output folder, with a trailing separator.
bool resultFolder(std::string& folder, int32_t& status) {
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status > 0) return false;
    const char separator = INSTALL.pathSeparator;
    folder = FIXEDTEXT::trimRight(folder);
    if (folder.empty() || folder.back() != separator) folder += separator;
    folder += "result";
    folder += separator;
    return true;
}

// The PHREEQC table saved at the restart time: "ph" and the time label in
// the saved-run folder (the label of the other saved results: the date as
// yyyymm.dd, or the whole number of time units).
bool savedPhreeqcTable(std::string& path, int32_t& status) {
    std::string folder;
    SAVEDRUNFOLDER(folder, status);
    if (status > 0) return false;
    const int32_t unit = MODEL_TIME.timeUnit;
    std::string label;
    if (unit >= 6) {
        std::string date(10, ' ');
        double time = MODEL_TIME.restartTime;
        GEODAD(date, time, 2);
        label = restartLabel(6, date, 0.0);
    } else {
        label = restartLabel(unit, "", MODEL_TIME.restartTime / timeUnitFactor(unit));
    }
    path = folder + INSTALL.pathSeparator + "ph" + label;
    return true;
}

}  // namespace

namespace HANDLERS {

void migration(int32_t& status) {
    TransportSettings& t = transport();
    if (RUN.control.randomWalkCount != 0) {
        INPWAR(830, CatValues(), status);
        if (status <= 0) status = 4;
        return;
    }
    if (givenInRow()) {
        t.nrho = current().intValue;
    } else if (!readTable(READMIGR, status)) {
        return;
    }
    RUN.control.calculationKind = 3;
    // The count must be 1 to 15. Another count is reported and brought into
    // that range, so that nothing is sized by it; the run ends after the
    // input phase.
    if (!keywordHolds("integer", t.nrho)) {
        warn(t.nrho < 1 ? 500 : 55, "integer", keywordAllowed("integer"), status);
        t.nrho = std::clamp(t.nrho, 0, kMaxComponents);
    }
    if (status > 0 || t.nrho == 0) return;
    const std::vector<float> ones(static_cast<size_t>(t.nrho), 1.0f);
    componentArray(ARR::geor, ones, status);
    if (status > 0) return;
    const std::vector<float> zeros(static_cast<size_t>(t.nrho), 0.0f);
    componentArray(ARR::geodif, zeros, status);
}

void diffusion(int32_t& status) {
    componentList(ARR::geodif, status);
}

void decayConstants(int32_t& status) {
    if (transport().nrho <= 0) return;
    // Logarithms of rates (a unit with "log") may be negative: the
    // keyword's range follows the unit.
    componentList(ARR::geozer, status);
    if (status > 0) return;
    decayRateLog();
}

void decayRelations(int32_t& status) {
    if (current().sw[0] == 'r' && !readTable(READLAMBC, status)) return;
    decayRateLog();
}

void isotherms(int32_t& status) {
    if (!givenInRow() && !readTable(READISOT, status)) return;
    decayRateLog();
}

void monod(int32_t& status) {
    if (!givenInRow()) readTable(READMONO, status);
}

void dispersion(int32_t& status) {
    TransportSettings& t = transport();
    std::array<float, 3> values = {t.longitudinalDispersivity, t.transversalFactor, t.verticalFactor};
    if (givenInRow()) {
        values = {static_cast<float>(current().value), 0.0f, 0.0f};
        if (negativeDispersivity(values)) {
            warn(525, "real", keywordAllowed("real"), status);
            return;
        }
    } else {
        int32_t entry = WALK.entry;
        READDISP(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, values, status);
        if (readerFailed(status)) return;
    }
    if (!settingInRange("real", values[0], false, status) ||
        !settingInRange(values[1], kDispersivityFactorRange, status) ||
        !settingInRange(values[2], kDispersivityFactorRange, status))
        return;
    t.longitudinalDispersivity = values[0];
    t.transversalFactor = values[1] == 0.0f ? 0.1f : values[1];
    t.verticalFactor = values[2] == 0.0f ? t.transversalFactor : values[2];
}

void componentAccuracy(int32_t&) {
    // A percentage of at most 1; none at all becomes 1e-5. A value that is
    // replaced so is said in the protocol (INPUT 3060) as it was given,
    // with the value taken: the run goes on. (A value taken is the single
    // nearest to the one given: 0.3 is no replacement.)
    const double given = current().value;
    float v = std::min(static_cast<float>(given), 1.0f);
    if (!(v > 0.0f)) v = 1e-5f;
    if (!(v == static_cast<float>(given))) {
        CatValues values;
        values.a(FIXEDTEXT::trimRight(current().keyword), 7).a(NUMBERFIT::messageReal(given), 12);
        values.r(v).r(1.0e-5f).r(1.0f);
        int32_t shownStatus = 0;
        CATMESS("INPUT", 3060, values, shownStatus);
    }
    transport().accuracy.fill(v / 100.0f);
}

void randomWalk(int32_t& status) {
    TransportSettings& t = transport();
    // The finite-volume transport, path lines and protection areas exclude
    // the random walk in either order of their rows: a row of "#migrat"
    // (the calculation kind 3 before any random walk), "#stroml" or
    // "#schutz" before this one is the same contradiction as this row
    // before theirs.
    const int32_t contradiction = RUN.control.calculationKind == 3 && RUN.control.randomWalkCount == 0 ? 830
                                  : RUN.control.pathMode == 1                                            ? 840
                                  : RUN.control.pathMode == 2                                            ? 845
                                                                                                         : 0;
    if (contradiction != 0) {
        INPWAR(contradiction, CatValues(), status);
        if (status <= 0) status = 4;
        return;
    }
    RUN.control.calculationKind = 3;
    // A count below 0 and a negative particle mass mean nothing (a mass of
    // 0 is computed at the start); the run ends after the input phase.
    if (!settingInRange("integer", current().intValue, false, status)) return;
    if (!settingInRange("real", current().value, false, status)) return;
    const int64_t thousands = current().intValue;
    const int64_t count = thousands == 0 ? 10000 : 1000 * thousands;
    RUN.control.randomWalkCount = static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
    t.randomWalkValue = current().value;
    if (t.nrho == 0) t.nrho = 1;
}

void transportPorosity(int32_t&) {
    MIGDATA::transportPorosity = true;
}

void tracer(int32_t&) {
    transport().tracer = 1;
}

void upwind(int32_t& status) {
    // A switch: a number beside it other than 0 or 1 is no weight the
    // transport could take, and is refused rather than read as "on".
    const SpoolEntry& e = current();
    const double given = e.intValue != 0 ? static_cast<double>(e.intValue) : e.value;
    if (given != 0.0 && given != 1.0) {
        refuseSetting(given, {0.0, 1.0}, status);
        return;
    }
    transport().upwind = 1;
}

void migBo(int32_t&) {
    transport().migBo = true;
}

void phreeqc(int32_t& status) {
    TransportSettings& t = transport();
    std::string result;
    if (!resultFolder(result, status)) return;
    if (!phreeqcProgram(current().sw != "  ", status)) return;
    if (current().sw == "  ") {
        // The file exchange: the transport step writes transport.out and
        // phreeqc.info and reads transport.in.
        t.phreeqc = true;
        t.phreeqcRestartCopy = false;
        t.nrhm = 0;
        t.transportOutput = result + "transport.out";
        t.transportOutputCopy = t.transportOutput;
        t.transportInput = result + "transport.in";
        t.phreeqcInfo = result + "phreeqc.info";
        return;
    }
    // The table coupling works on a copy of the PHREEQC table, made after
    // the walk (TRANSPORTAFTERWALK).
    t.phreeqcTable = true;
    t.phreeqcRestartCopy = true;
    t.phreeqcSource = entryTablePath(WALK.entry);
    t.transportOutput = result + "phreeqc.dbf";
}

}  // namespace HANDLERS

void TRANSPORTAFTERWALK(int32_t& status) {
    status = 0;
    TransportSettings& t = transport();
    // The table coupling's copy of its table: the model's table for a fresh
    // run, the one saved at the restart time in a restart, wherever the
    // rows "#phreeq" and "#restar" stand.
    if (t.phreeqcTable) {
        std::string source = t.phreeqcSource;
        if (!RUN.control.freshStart && !savedPhreeqcTable(source, status)) return;
        INPCOPY(source, t.transportOutput, status);
        if (status > 0) return;
    }
    const int32_t kind = RUN.control.calculationKind;
    // Without transport the water has the density of its initial state, or
    // none at all: then every component is a tracer.
    if (kind != 3 && MEMNR(ARR::georho) == 0) t.tracer = 1;
    // A tracer changes no density: the build makes none of the components.
    BUILD_INPUT.constantDensity = t.tracer == 1;
    if (kind == 1 || kind == 2) return;
    if (MEMNR(ARR::geoldisp) != 0) {
        CATMESS("INPUT", 827, CatValues().r(t.verticalFactor).r(t.transversalFactor), status);
    } else {
        CATMESS("INPUT", 826,
                CatValues().r(t.longitudinalDispersivity).r(t.verticalFactor).r(t.transversalFactor), status);
    }
}

void ISOTHERMSCAN(int32_t& status) {
    status = 0;
    if (RUN.control.calculationKind != 3) return;
    // The Monod table defines the records of the isotherm classes as the
    // isotherm table does: with it alone the cells' classes take its
    // kinetics instead of being dropped as classes without definitions.
    bool logSeen = false;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        const std::string keyword = primaryKeyword(e.key7());
        if ((keyword != "#isothe" && keyword != "#monodk") || (e.sw != "r " && e.sw != "p ")) continue;
        transport().isotherms = true;
        if (keyword != "#isothe" || logSeen) continue;
        logSeen = true;
        if (e.unit.find("log") != std::string::npos) MIGDATA::decayRateLog = true;
    }
}
