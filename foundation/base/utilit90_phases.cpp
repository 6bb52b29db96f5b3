// Timed phases: the processor and wall time of named phases of a run and
// their table on the console and in the protocol (GEOTIME). They stand
// above the messages, whose protocol they write; the clock below them only
// reads the time.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "numberfit.h"
#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "mcpu.h"
#include "numberfit.h"
#include "routine.h"
#include "subsystem.h"
#include "utilit90.h"
#include "utilit90_internal.h"

namespace {
struct TimerRow {
    std::string name;  // 10 characters
    int32_t calls = 0;
    double cpu = 0.0;
    double wall = 0.0;
    double startCpu = 0.0;
    double startWall = 0.0;
};
std::vector<TimerRow> g_timers;

double cpuSeconds() {
    return MCPU() / 100.0;
}

std::string timerName(std::string_view name) {
    return FIXEDTEXT::fit(name, 10);
}
}  // namespace

void resetGeotime() {
    g_timers.clear();
}

void GEOTIME(int32_t code, std::string_view name) {
    if (code == 3) {
        auto both = [](const std::string& line) {
            CONSOLE::writeLine(" " + line);
            CATLIN(line);
        };
        both("");
        both(INSTALL.language == 1 ? " Veldra computing times" : " Veldra Rechenzeiten");
        both(" Subroutine       Calls  CPU in s  Time in s");
        // A count or a time too wide for its field takes fewer decimals, and
        // then is shown whole: the line grows.
        for (const auto& row : g_timers)
            both(" " + row.name + NUMBERFIT::integer(row.calls, 12).text + NUMBERFIT::listed(row.cpu, 10, 2) +
                 NUMBERFIT::listed(row.wall, 11, 2));
        return;
    }
    if (code != 1 && code != 2) return;
    const std::string key = timerName(name);
    TimerRow* row = nullptr;
    for (auto& r : g_timers) {
        if (r.name == key) {
            row = &r;
            break;
        }
    }
    if (code == 1) {
        if (row == nullptr) {
            g_timers.push_back(TimerRow{key});
            row = &g_timers.back();
        }
        row->startCpu = cpuSeconds();
        row->startWall = wallSeconds();
        return;
    }
    if (row == nullptr) {
        CONSOLE::writeFree("Error in GEOTIME: " + std::string(name));
        ABORTPAUSE(INSTALL.language == 1 ? "Press Enter to continue"
                                         : "Geben Sie Enter ein, um fortzusetzen");
        CONSOLE::stopProgram(1);
    }
    row->cpu += cpuSeconds() - row->startCpu;
    double dt = wallSeconds() - row->startWall;
    if (std::fabs(dt) < 1e-10) dt = 0.0;
    for (int k = 0; k < 3 && dt < 0.0; ++k) dt += 86400.0;
    row->calls += 1;
    row->wall += dt;
}

VELDRA_SUBSYSTEM_AT(phase_times, resetGeotime, kUnits)
