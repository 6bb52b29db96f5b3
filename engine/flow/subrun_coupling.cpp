// Coupling exchanges of a flow sub-step: WaSiM and SiWaPro take turns with
// the engine through flag files in an exchange folder below the save
// folder; ArcEGMO is reached through the coupling callback. Each exchange is
// complete within the call: afterwards no flag of either side is left.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/input/ae_record.h"
#include "foundation/register/arrays.h"
#include "foundation/formats/binread.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "flow_services.h"
#include "flow_state.h"
#include "foundation/formats/gangturn.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "engine/input/subinp.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(100);

// "30 Error: I/O-error during write:" of the section (OUTPUT or TALVERON):
// a file that cannot be written, renamed or deleted.
void writeError(std::string_view path, int32_t& status, std::string_view section = "OUTPUT") {
    CatValues values;
    values.a(path, 64);
    CATMESS(section, 30, values, status);
    if (status == 0) status = 4;
}

// Deletes a flag file of the folder when it is there; message 30 of the
// section when it stays.
bool removeFlag(const std::string& path, int32_t& status, std::string_view section = "OUTPUT") {
    FILEDELETE(path, status);
    std::error_code ec;
    if (status == 0 && !std::filesystem::is_regular_file(path, ec)) return true;
    writeError(path, status, section);
    return false;
}

// Time of day in seconds, as the waiting times are kept.
double timeOfDay() {
    float t = 0.0f;
    GIBTIMSC(t);
    return t;
}

// A routine of a partner's coupling; SOVIER 300 when it is not installed.
bool call(FlowServices::FolderRoutine routine, std::string_view name, const std::string& folder,
          int32_t& status) {
    if (routine == nullptr) {
        flowStepMissing(name, status);
        return false;
    }
    routine(folder, status);
    return status == 0;
}
bool call(FlowServices::StepRoutine routine, std::string_view name, double start, double length,
          int32_t& status) {
    if (routine == nullptr) {
        flowStepMissing(name, status);
        return false;
    }
    routine(start, length, status);
    return status == 0;
}

void wasim(int32_t iterations, int32_t& status) {
    const int32_t period = RUN.control.wasim;
    if (!(period == 1 || (period == 30 && iterations == 0))) return;
    const FlowServices& x = FLOW_SERVICES;
    if (!exists(ARR::gewzone) && !call(x.wasimZones, "WASZGRDR", "", status)) return;
    if (!call(x.wasimHeads, "WASHGRDW", "", status)) return;
    const std::string sep(1, INSTALL.pathSeparator);
    std::string folder;
    exchangeFolder("wasim" + sep + "exchange" + sep, folder, status);
    if (status != 0) return;
    partnerTurn(folder, "wasim", WATER_BALANCE.wasimWait, status);
    if (status != 0) return;
    if (exists(ARR::gewzone) && !call(x.wasimDischarges, "WASITABR", folder, status)) return;
    call(x.wasimRecharge, "WASGGRDR", folder, status);
}

void siwapro(int32_t& status) {
    if (RUN.control.siwapro != 1) return;
    const FlowServices& x = FLOW_SERVICES;
    std::string folder;
    exchangeFolder("siwapro" + std::string(1, INSTALL.pathSeparator), folder, status);
    if (status != 0) return;
    if (!call(x.siwaproHeads, "SIWAHWT", folder, status)) return;
    partnerTurn(folder, "siwapro", WATER_BALANCE.siwaproWait, status);
    if (status != 0) return;
    call(x.siwaproRecharge, "SIWAGWNRD", folder, status);
}

// The arrays that the ArcEGMO routines find: "sovwsa" (zeros when new) and,
// with lakes, "sovqabrs".
bool defineZeros(std::string_view name, int32_t count, int32_t& status) {
    if (exists(name) || count < 1) return true;
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, count, 0, 0, 0, index, status);
    if (status != 0) return false;
    std::vector<float> zeros(static_cast<size_t>(count), 0.0f);
    MEMWTR(index, zeros, status);
    return status == 0;
}

void arcegmo(double tc, double& dt, CallbackFn callback, int32_t& status) {
    const FlowServices& x = FLOW_SERVICES;
    const StepCounts c = stepCounts(status);
    if (status != 0) return;
    if (!inBlock("arcegmo", status, [&]() {
            if (!defineZeros(ARR::sovwsa, c.nv, status)) return false;
            return call(x.arcegmoInput, "EGMOINP", tc, dt, status);
        }))
        return;
    FLOW_STATE.callbackAction = "arcegmo";
    FLOW_STATE.callbackAction.resize(30, ' ');
    const double t0 = timeOfDay();
    const int32_t result = callback != nullptr ? callback() : 1;
    const double t1 = timeOfDay();
    if (AE_RECORD.programKind == 1) {
        COUPLING_EXCHANGE.arcegmoLast = t1 - t0;
        COUPLING_EXCHANGE.arcegmoTotal += t1 - t0;
    }
    if (result != 0) {
        CATMESS("SOVIER", 180, CatValues{}, status);
        if (status == 0) status = 4;
        return;
    }
    dt = AE_RECORD.dt;
    inBlock("arcegmo", status, [&]() {
        if (!defineZeros(ARR::sovqabrs, c.ns, status)) return false;
        return call(x.arcegmoOutput, "EGMOOUT", tc, dt, status);
    });
}

}  // namespace

void exchangeFolder(std::string_view sub, std::string& folder, int32_t& status) {
    SAVEDRUNFOLDER(folder, status);
    if (status != 0) return;
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
    folder += sub;
}

void renameFlag(const std::string& from, const std::string& to, int32_t& status) {
    status = 0;
    if (std::rename(from.c_str(), to.c_str()) == 0) return;
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) {
        // A flag left over from an earlier exchange (or an empty folder of
        // its name) stands in the way: it goes, and the rename is tried once
        // more.
        std::filesystem::remove(to, ec);
        if (!ec && std::rename(from.c_str(), to.c_str()) == 0) return;
    }
    writeError(to, status);
}

void handTurn(const std::string& folder, std::string_view partner, int32_t& status) {
    status = 0;
    const std::string name(partner);
    const std::string ini = folder + name + ".ini", inf = folder + name + ".inf";
    // An answer that is there before the turn is handed is none to this
    // turn: one left from an earlier run, or a turn that the partner gave
    // and nobody took back. The partner answers only once its flag is
    // there, so the leftover goes before the flag comes.
    const std::string engine(GANGTURN::kEngine.stem);
    const std::string answer = folder + engine + ".inf";
    if (FILEXIST(answer, engine) && !removeFlag(answer, status)) return;
    // The partner's flag comes into being in one step, complete.
    BINWRITE(ini, name, status);
    if (status == 0) BINWRITE(ini, "#eof", status);
    if (status != 0) return;
    renameFlag(ini, inf, status);
}

void awaitTurn(const std::string& folder, std::string_view partner, double& waited, int32_t& status,
               std::string_view section) {
    status = 0;
    const std::string name(partner);
    const std::string inf = folder + name + ".inf";
    // The engine answers under its own marker: its name as the file's stem
    // and as its first line.
    const std::string engine(GANGTURN::kEngine.stem);
    const std::string answer = folder + engine + ".inf";
    const double t0 = timeOfDay();
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration<double>(std::max(RUN.partnerWaitLimit, 0.0f));
    while (true) {
        std::this_thread::sleep_for(kPoll);
        if (FILEXIST(answer, engine)) break;
        bool escape = false;
        const bool person = PERSONATCONSOLE();
        if (person) ESCKEY(escape);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (escape || (!person && elapsed >= limit)) {
            // Nobody answers: the partner's flag is withdrawn so that a
            // partner that comes late does not take a turn that nobody
            // waits for.
            int32_t ignored = 0;
            FILEDELETE(inf, ignored);
            CatValues values;
            values.i(static_cast<int32_t>(std::lround(std::min(elapsed.count(), 999999.0))));
            values.a(answer, 64);
            CATMESS("SOVIER", 320, values, status);
            if (status == 0) status = 4;
            waited += timeOfDay() - t0;
            return;
        }
    }
    if (FILEXIST(inf, name) && !removeFlag(inf, status, section)) return;
    if (!removeFlag(answer, status, section)) return;
    waited += timeOfDay() - t0;
}

void partnerTurn(const std::string& folder, std::string_view partner, double& waited, int32_t& status) {
    handTurn(folder, partner, status);
    if (status == 0) awaitTurn(folder, partner, waited, status);
}

void couplingExchange(double tc, double& dt, int32_t iterations, CallbackFn callback, int32_t& status) {
    status = 0;
    if (RUN.control.wasim >= 1)
        wasim(iterations, status);
    else if (RUN.arcegmoSwitch >= 1)
        arcegmo(tc, dt, callback, status);
    else if (RUN.control.siwapro >= 1)
        siwapro(status);
}
