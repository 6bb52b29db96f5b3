/*
 * Turns the texts of the multigrid settings into the shared SETTINGS record. The setters and
 * ACCEPTS go through the same parsers, so the command line's check and the stores agree on what is
 * readable, and a text that cannot be read leaves the earlier setting standing. A process count
 * must also be taken by the multigrid library before it is stored.
 */
#include "amgclsolv.h"

#include <charconv>
#include <span>

#include "amgcl.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "solamgcl.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace AMGCLSOLV {

Settings SETTINGS;

// The settings go back first, because the process count sent to the library is read from them.
void reset() {
    SETTINGS = Settings{};
    AMGCL::askForProcesses(SETTINGS.processes);
    LAST = LastConvergence{};
    SOLAMGCL_RELEASE();
}

namespace {

// The library's interpret matches the same names and marks a solver as failed for a type it does
// not know, so a name added here needs its counterpart there.
constexpr std::string_view kRelaxations[] = {"gauss_seidel", "ilu0", "damped_jacobi", "spai0", "chebyshev"};
constexpr std::string_view kCoarsenings[] = {"ruge_stuben", "aggregation", "smoothed_aggregation"};
constexpr std::string_view kSolvers[] = {"cg", "bicgstab", "bicgstabl"};

// An empty text equals none of the names, so an absent setting does not replace a stored one.
bool named(std::string_view text, std::span<const std::string_view> accepted) {
    const std::string t = FIXEDTEXT::trimRight(text);
    for (std::string_view a : accepted)
        if (t == a) return true;
    return false;
}

void takeIfAccepted(std::string_view text, std::span<const std::string_view> accepted, std::string& stored) {
    if (named(text, accepted)) stored = FIXEDTEXT::trimRight(text);
}

// A whole number; a blank text is no number.
bool wholeNumber(std::string_view text, int32_t& value) {
    std::string t(text);
    if (FIXEDTEXT::trimRight(t).empty()) return false;
    int32_t flag = 0;
    GEOINT(t, value, flag);
    return flag == 0;
}

bool realNumber(std::string_view text, float& value) {
    std::string t(text);
    if (FIXEDTEXT::trimRight(t).empty()) return false;
    int32_t flag = 0;
    GEOREA(t, value, flag);
    return flag == 0;
}

// The rebuild share: a number of at least 0, or "always" (negative).
bool rebuildShare(std::string_view text, double& share) {
    const std::string t = FIXEDTEXT::trimRight(text);
    if (t == "always") {
        // Negative numbers are refused below, so this marker comes from the word alone: "-1" is
        // rejected.
        share = -1.0;
        return true;
    }
    float value = 0.0f;
    if (!realNumber(t, value) || value < 0.0f) return false;
    share = value;
    return true;
}

// The processes: a whole number of at least 1, or "cores" (0).
bool processCount(std::string_view text, int32_t& count) {
    const std::string t = FIXEDTEXT::trimRight(text);
    if (t == "cores") {
        count = 0;
        return true;
    }
    // Digits only: a count is no real number.
    int32_t value = 0;
    // from_chars takes neither leading blanks nor a plus sign, and the end check refuses leftovers
    // such as the ".5" of "2.5". A typed 0 is refused, since 0 stands for "cores".
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value < 1) return false;
    count = value;
    return true;
}

}  // namespace

void SET_AMGCL_OPTIONS(std::string_view relaxation, std::string_view coarsening, std::string_view solver,
                       bool coarseEnoughGiven, std::string_view coarseEnoughText, bool epsilonGiven,
                       std::string_view epsilonText, bool report) {
    takeIfAccepted(relaxation, kRelaxations, SETTINGS.relaxation);
    takeIfAccepted(coarsening, kCoarsenings, SETTINGS.coarsening);
    takeIfAccepted(solver, kSolvers, SETTINGS.solverType);
    int32_t whole = 0;
    if (coarseEnoughGiven && wholeNumber(coarseEnoughText, whole)) {
        SETTINGS.coarseEnough = whole;
        SETTINGS.coarseEnoughGiven = true;
    }
    float real = 0.0f;
    if (epsilonGiven && realNumber(epsilonText, real)) {
        SETTINGS.epsilon = real;
        SETTINGS.epsilonGiven = true;
    }
    // Unlike the settings above, this one is overwritten by every call, also with false.
    SETTINGS.report = report;
}

void SET_REBUILD(std::string_view text) {
    double share = 0.0;
    if (rebuildShare(text, share)) SETTINGS.rebuildShare = share;
}

void SET_PROCESSES(std::string_view text) {
    int32_t count = 1;
    if (!processCount(text, count)) return;
    // The library is asked before the count is stored, so a refusal leaves SETTINGS as it was. The
    // message's status stays local: the caller is not told.
    if (!AMGCL::askForProcesses(count)) {
        int32_t status = 0;
        CATMESS("SOLVER", 130, CatValues(), status);
        return;
    }
    SETTINGS.processes = count;
}

bool ACCEPTS(std::string_view setting, std::string_view value) {
    int32_t whole = 0;
    float real = 0.0f;
    double share = 0.0;
    if (setting == "relax") return named(value, kRelaxations);
    if (setting == "coarse") return named(value, kCoarsenings);
    if (setting == "solver") return named(value, kSolvers);
    if (setting == "eps_precon") return realNumber(value, real);
    if (setting == "coarse_enough") return wholeNumber(value, whole);
    if (setting == "rebuild") return rebuildShare(value, share);
    if (setting == "processes") return processCount(value, whole);
    return false;
}

}  // namespace AMGCLSOLV

VELDRA_SUBSYSTEM(multigrid_settings, AMGCLSOLV::reset)
