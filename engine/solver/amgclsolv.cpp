#include "amgclsolv.h"

#include <initializer_list>

#include "fixedtext.h"
#include "geoutil.h"
#include "solamgcl.h"
#include "subsystem.h"
#include "utilit90.h"

namespace AMGCLSOLV {

Settings SETTINGS;

void reset() {
    SETTINGS = Settings{};
    SOLAMGCL_RELEASE();
}

namespace {

void takeIfAccepted(std::string_view text, std::initializer_list<std::string_view> accepted,
                    std::string& stored) {
    const std::string t = FIXEDTEXT::trimRight(text);
    for (std::string_view a : accepted) {
        if (t == a) {
            stored = t;
            return;
        }
    }
}
}  // namespace

void SET_AMGCL_OPTIONS(std::string_view relaxation, std::string_view coarsening, std::string_view solver,
                       bool coarseEnoughGiven, std::string_view coarseEnoughText, bool epsilonGiven,
                       std::string_view epsilonText, bool report) {
    takeIfAccepted(relaxation, {"gauss_seidel", "ilu0", "damped_jacobi", "spai0", "chebyshev"},
                   SETTINGS.relaxation);
    takeIfAccepted(coarsening, {"ruge_stuben", "aggregation", "smoothed_aggregation"}, SETTINGS.coarsening);
    takeIfAccepted(solver, {"cg", "bicgstab", "bicgstabl"}, SETTINGS.solverType);
    // A blank text is no number: it leaves the setting unset.
    if (coarseEnoughGiven && !FIXEDTEXT::trimRight(coarseEnoughText).empty()) {
        std::string text(coarseEnoughText);
        int32_t value = 0, flag = 0;
        GEOINT(text, value, flag);
        if (flag == 0) {
            SETTINGS.coarseEnough = value;
            SETTINGS.coarseEnoughGiven = true;
        }
    }
    if (epsilonGiven && !FIXEDTEXT::trimRight(epsilonText).empty()) {
        std::string text(epsilonText);
        float value = 0.0f;
        int32_t flag = 0;
        GEOREA(text, value, flag);
        if (flag == 0) {
            SETTINGS.epsilon = value;
            SETTINGS.epsilonGiven = true;
        }
    }
    SETTINGS.report = report;
}

void SET_REBUILD(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    if (t == "always") {
        SETTINGS.rebuildShare = -1.0;
        return;
    }
    if (t.empty()) return;
    std::string number(t);
    float value = 0.0f;
    int32_t flag = 0;
    GEOREA(number, value, flag);
    if (flag == 0 && value >= 0.0f) SETTINGS.rebuildShare = value;
}

}  // namespace AMGCLSOLV

VELDRA_SUBSYSTEM(multigrid_settings, AMGCLSOLV::reset)
