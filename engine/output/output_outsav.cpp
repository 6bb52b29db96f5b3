// The saved run of an output time (OUTSAV): the saved result arrays, the
// saved gauge and boundary values, the waters listing, the particle files
// (OUTWALK) and the hydrograph graphics, written while the engine holds its
// marker in the folder "gangline".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "area.h"
#include "caterror.h"
#include "fixedtext.h"
#include "geodata.h"
#include "geoutil.h"
#include "memory.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"
#include "output_services.h"
#include "routine.h"
#include "subbld_work.h"
#include "utilit90.h"

namespace {

using OUTPUTWORK::PathEnd;

// The label of the particle files: the output time plus the run's time
// offset, in single precision; the whole time units of it counted from half
// a unit below, or in calendar time the date of half a second after it.
std::string particleLabel() {
    const float t = static_cast<float>(static_cast<double>(CURRENT_INTERVAL.t2) + TIME_ORIGIN);
    if (MODEL_TIME.timeUnit >= 6) {
        std::string date(10, ' ');
        float time = t + 0.5f;
        GEODAT(date, time, 2);
        return FIXEDTEXT::fit(date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2), 10);
    }
    const double units = static_cast<double>(t) / timeUnitFactor(MODEL_TIME.timeUnit) + 0.5;
    if (!(std::fabs(units) < 1e10)) return std::string(10, '*');
    return FIXEDTEXT::fit(std::to_string(static_cast<int64_t>(units)), 10);
}

// The path-line points in single precision, in calendar time with the time
// of each point replaced by the start of its day (seconds counted so that 1
// January 1900 is 86400 s).
bool pathPoints(int32_t d1, int32_t d2, int32_t levels, int32_t& status) {
    int32_t target = 0;
    MEMDEF("walpoin", MEMORYMOD::kReal, 4, d1, d2, levels, 0, target, status);
    if (status != 0) return false;
    const int32_t source = MEMNR("walpoint");
    std::vector<double> point(static_cast<size_t>(d1));
    std::vector<float> reals(static_cast<size_t>(d1));
    for (int32_t i = 1; i <= d2; ++i) {
        for (int32_t j = 1; j <= levels; ++j) {
            MEMRD3(source, point, 1, d1, i, i, j, j, status);
            if (status != 0) return false;
            for (size_t w = 0; w < point.size(); ++w) reals[w] = static_cast<float>(point[w]);
            if (d1 == 5 && MODEL_TIME.timeUnit == 6) {
                std::string date(10, ' ');
                float time = static_cast<float>(point[4] + 0.5);
                GEODAT(date, time, 2);
                double day = 0.0;
                GEODAD(date, day, 1);
                reals[4] = static_cast<float>(day);
            }
            MEMWR3(target, reals, 1, d1, i, i, j, j, status);
            if (status != 0) return false;
        }
    }
    return true;
}

// Switches the array-file form of MEMOUT on for the saved arrays and puts
// back the form the caller had, on every way out.
class DumpSwitch {
  public:
    DumpSwitch() : before_(INSTALL.binaryArrayFiles) { INSTALL.binaryArrayFiles = true; }
    ~DumpSwitch() { restore(); }
    void restore() { INSTALL.binaryArrayFiles = before_; }
    DumpSwitch(const DumpSwitch&) = delete;
    DumpSwitch& operator=(const DumpSwitch&) = delete;

  private:
    bool before_;
};

// The saved gauge and boundary values in the block "outsavh" with its work
// areas.
bool gauges(bool initial, const OUTPUTWORK::Counts& n, int32_t& status) {
    return OUTPUTWORK::inBlock("outsavh", status, [&]() {
        const int64_t capacity =
            int64_t{n.ns + 2 * n.nwb} * std::max(7, 2 * n.nlay) + 2 * int64_t{n.np} + 3 * int64_t{n.nn};
        auto w1 = OUTPUTWORK::chunk<float>(n.nb());
        auto w2 = OUTPUTWORK::chunk<float>(n.nb());
        auto w3 = OUTPUTWORK::chunk<int32_t>(n.nge + n.nse);
        auto w4 = OUTPUTWORK::chunk<int32_t>(n.nwb + n.ns);
        auto records = OUTPUTWORK::chunk<float>(4 * capacity);
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        auto divizu = MEMORYMOD::lockView<const int32_t>("divizu", status);
        std::span<const int32_t> ravinr;
        if (MEMNR("ravinr") != 0) ravinr = MEMORYMOD::lockView<const int32_t>("ravinr", status);
        if (status != 0) return false;
        OUTSAVH(w1, w2, divizu, ravinr, w3, w4, records, static_cast<int32_t>(capacity), initial, status);
        return status == 0;
    });
}

// Whether the hydrograph files of the run exist in the save folder and
// could be loaded.
bool hydrographsLoaded(int32_t& status) {
    bool found = false;
    OUTGNGRD(found, status);
    return found && status == 0;
}

// The hydrograph graphics of the output time, written while the engine
// holds its marker; at the last output time also the boundary hydrograph
// table.
bool graphics(bool last, int32_t& status) {
    const bool requests = GMASKE.allocated || MMASKE.allocated;
    const bool table = last && MEMNR("amaske") != 0;
    if (!requests && !table) return true;
    if (!hydrographsLoaded(status)) {
        if (status != 0) return false;
        // Without hydrograph files the requests are dropped for the run.
        GMASKE = BoundaryGraphMask{};
        MMASKE = ObservationGraphMask{};
        CATMESS("OUTPUT", 120, CatValues{}, status);
        status = 0;
        return true;
    }
    // The engine's marker is given back on every way out once it is taken,
    // also when a writer fails.
    HYDROTURN::EngineTurn turn;
    if (requests && !turn.take(status)) return false;
    bool done = false;
    if (GMASKE.allocated) OUTPUTWORK::callService(OUTPUT_SERVICES.graphs, "dedadurp", done, status);
    if (status == 0 && MMASKE.allocated) OUTPUTWORK::callService(OUTPUT_SERVICES.wellGraphs, "geomessp", done, status);
    if (status == 0 && table) OUTPUTWORK::callService(OUTPUT_SERVICES.boundaryTable, "geoascip", done, status);
    if (status != 0) return false;
    OUTGNGD(status);
    return status == 0 && turn.giveBack(status);
}

}  // namespace

void OUTWALK(int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outwalk");
    };
    const int32_t index = MEMNR("walpoint");
    if (index == 0) return;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return fail();
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return fail();
    if (folders.dummy) return;
    const std::string label = particleLabel();
    const int32_t levels = OUTPUT_RUN.pathLevels;
    const std::string positions = folders.save + SAVEDRUN::shortName("wa", label);
    const std::string companion = folders.save + SAVEDRUN::shortName(levels == 0 ? "wr" : "wt", label);
    d1 = std::min(d1, 5);
    if (levels == 0) {
        MEMOUTB2(index, "walpoin", 1, d1, 1, d2, positions, status);
        if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, positions, status);
        if (status == 0)
            MEMOUTB2(MEMNR("rwapoint"), "rwapoin", 1, 10, 1, OUTPUT_RUN.walkParticles, companion, status);
        if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, companion, status);
        if (status != 0) return fail();
        return;
    }
    if (!pathPoints(d1, d2, levels, status)) return fail();
    MEMOUTB3(MEMNR("walpoin"), "walpoin", 1, d1, 1, d2, 1, levels, positions, status);
    int32_t deleted = 0;
    MEMDEL(MEMNR("walpoin"), deleted);
    if (status == 0) status = deleted;
    if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, positions, status);
    if (status == 0) MEMOUTB2(MEMNR("waltim"), "waltimer", 1, levels, 1, 2, companion, status);
    if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, companion, status, PathEnd::First);
    if (status != 0) return fail();
}

void OUTSAV(bool initial, const OutputSwitches& switches, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outsav");
    };
    const OUTPUTWORK::Counts n = OUTPUTWORK::counts(status);
    if (status != 0) return fail();
    {
        DumpSwitch dump;
        const bool arrays = OUTPUTWORK::inBlock("outsavi", status, [&]() {
            const int32_t imports = std::max(SUBBLDWORK::dimension("gngimpo", 1), 0);
            OUTSAVI(initial, switches, imports, status);
            return status == 0;
        });
        if (!arrays || !gauges(initial, n, status)) return fail();
    }
    if (initial) return;
    if (n.nwb >= 1 || n.nf >= 1 || n.ns >= 1) {
        const bool listed = OUTPUTWORK::inBlock("outprth", status, [&]() {
            OUTPRTH(status);
            return status == 0;
        });
        if (!listed) return fail();
    }
    OUTWALK(status);
    if (status != 0) return fail();
    if (!switches[0]) return;
    const bool last = CURRENT_INTERVAL.row == static_cast<int32_t>(SUBBLDWORK::elementCount("contim")) - 1;
    if (!graphics(last, status)) return fail();
}
