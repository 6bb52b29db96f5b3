// The result output driver (OUTPUT): decides at every output time what is
// written, calls the writers in their order and offers the console menu.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/input/contour_jobs.h"
#include "foundation/register/current_interval.h"
#include "diaprint.h"
#include "foundation/store/edit.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/initial_output.h"
#include "engine/input/inpgang.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_time.h"
#include "outpa00.h"
#include "output.h"
#include "output_hooks.h"
#include "output_internal.h"
#include "engine/input/output_masks.h"
#include "output_run.h"
#include "output_reach.h"
#include "output_savedrun.h"
#include "output_services.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/runsettings.h"
#include "engine/input/statistics_spans.h"
#include "foundation/base/utilit90.h"
#include "engine/input/well_targets.h"

namespace {

using OUTPUTWORK::deleteIfThere;
using OUTPUTWORK::exists;
using SUBBLDWORK::dimension;

bool english() {
    return INSTALL.language == 1;
}

// Two model times closer than the end-of-interval tolerance are one.
bool sameTime(float a, float b) {
    return std::fabs(a - b) < MODEL_TIME.tolerance;
}

// Number of wells under well-rate optimisation.
int32_t optimisationWells() {
    return static_cast<int32_t>(std::count_if(WELL_TARGETS.begin(), WELL_TARGETS.end(),
                                              [](const WellTarget& t) { return t.well > 0; }));
}

// The initial state: the parameter tables, the input arrays of the
// parameter tables released, and the saved initial state when the run
// saves results at all.
bool initialState(int32_t& status) {
    OUTDBP(status);
    if (status != 0) return false;
    for (const std::string_view name : {ARR::geoleaka, ARR::geobin}) {
        if (!deleteIfThere(name, status)) return false;
        for (int32_t k = 1; k <= MAGNIFIERS.count; ++k) {
            if (MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
            if (!deleteIfThere(gridArrayName(name, k), status)) return false;
        }
    }
    if (exists(ARR::geosav) || SAVE_MASK.allocated || IMASKE.allocated) {
        OUTSAV(true, kSaveOnly, status);
        return status == 0;
    }
    const std::string_view line = english()
                                      ? "No SMASK defined. Initial values are not saved!"
                                      : "Keine SMASKE definiert. Anfangswerte werden nicht gespeichert!";
    CATLIN(line);
    CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
    return true;
}

// The hydrograph bookkeeping and the hydrograph files, when the output time
// is the next hydrograph time.
bool hydrographTime(const OUTPUTWORK::Counts& n, int32_t& status) {
    // The hydrograph times exist whenever the run records hydrographs (the
    // build made them).
    if (!GANGDATA::recordsHydrographs()) return true;
    const int32_t times = MEMORYMOD::required(ARR::geotg, status);
    if (times == 0) return false;
    OutputRunState& run = OUTPUT_RUN;
    const int32_t c = GANGDATA::STATE.storedTimes;
    const int32_t p = c == 0 ? run.hydrographCounter + 1 : run.hydrographCounter + c;
    if (p < 1 || p > MEMORYMOD::entry(times).d1) return true;
    float time = 0.0f;
    MEMRR1(times, std::span<float>(&time, 1), p, p, status);
    if (status != 0) return false;
    if (!sameTime(time, CURRENT_INTERVAL.t2)) return true;
    // A model of boundary objects without the hydrograph arrays keeps no
    // hydrographs: the time is passed and nothing is written (a model of
    // observation wells alone has no such arrays and writes theirs).
    if (BOUNDARY_COUNTS.sum() > 0 && (!exists(ARR::geoh96) || !exists(ARR::geoq96))) {
        ++run.hydrographCounter;
        return true;
    }
    if (n.nb() >= 1) {
        OUTGNG(status);
        if (status != 0) return false;
    }
    ++run.hydrographCounter;
    const int32_t NBL = std::max(dimension(ARR::geobln, 1), 0);
    const int32_t NGR = std::max(dimension(ARR::geogroun, 1), 0);
    const int32_t NBG = BOUNDARY_COUNTS.balanceClasses;
    if (n.nb() < 1 && NBL < 1 && n.np < 1 && NBG < 1) return true;
    // The work lengths of the hydrograph file writer.
    const int64_t NBK = std::max(dimension(ARR::geoblki, 2), 0), NT = n.nt, NTL = dimension(ARR::contim, 1);
    // Observation wells carry no concentration columns beyond the species.
    const int64_t NTX = 0;
    const int64_t a = int64_t{n.nb()} * 2 * NT;
    const int64_t b = std::max(int64_t{n.np} * 4 * (NT + NTX), a);
    const int64_t d = std::max((c + NTL) * 3, b);
    const int64_t f = std::max((NBK + n.nb() + NBL + NGR + NBG) * 3 + int64_t{n.np} * 4 + 6, d);
    const int64_t g = std::max(NBK * (NT + 1), int64_t{n.ns} * (n.ns + n.nf + 2 * NBG + 7));
    const int32_t work1 = static_cast<int32_t>(std::max<int64_t>(14, f));
    const int32_t work2 = static_cast<int32_t>(std::max<int64_t>(int64_t{NBL} * 6 + 6, g));
    // The folder of the files, made when the project has none yet.
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return false;
    return OUTPUTWORK::inBlock("outgang", status, [&]() {
        OUTGANG(work1, work2, NGR, p, status);
        return status == 0;
    });
}

// The save decision: the save switch of the output time's column of
// "smaske", else every output time when all are saved, else an output time
// of the save-time list.
bool saveDecision(OutputSwitches& mask, int32_t& status) {
    mask = OutputSwitches{};
    if (OUTPUT_RUN.savesHeld) return false;
    bool save = false;
    // The save mask exists when the control read one (the build made it).
    const int32_t masks = SAVE_MASK.allocated || IMASKE.allocated ? MEMORYMOD::required(ARR::smaske, status) : 0;
    if (status > 0) return false;
    if (masks != 0) {
        const int32_t column = CURRENT_INTERVAL.row + 1;
        std::array<MEMORYMOD::LogicalWord, 6> words{};
        MEMRL2(masks, words, 1, 6, column, column, status);
        if (status != 0) return false;
        for (size_t k = 0; k < 6; ++k) mask[k] = words[k] != 0;
        save = mask[0];
    }
    if (!save && OUTPUT_RUN.saveAll) {
        mask = kSaveOnly;
        save = true;
    } else if (!save && exists(ARR::geosav)) {
        const int32_t count = dimension(ARR::geosav, 1);
        std::vector<float> times(static_cast<size_t>(std::max(count, 1)));
        if (count > 0) MEMRR1(MEMORYMOD::required(ARR::geosav, status), times, 1, count, status);
        if (status != 0) return false;
        for (int32_t k = 0; k < count; ++k) {
            if (sameTime(times[static_cast<size_t>(k)], CURRENT_INTERVAL.t2)) {
                mask = kSaveOnly;
                save = true;
            }
        }
    }
    return save;
}

// The contour lines of every request of this output time.
bool contourLines(int32_t& status) {
    if (!IMASKE.allocated) return true;
    // A contour job reads back and extends the files it writes (its layer
    // files in the temporary folder) before it renames them beside the map:
    // they cannot wait for the output time's files to settle.
    SAFEFILE::Direct direct;
    for (ContourJob& job : IMASKE.entries) {
        if (!sameTime(job.time, CURRENT_INTERVAL.t2)) continue;
        if (job.grid <= 0 && job.line <= 0 && job.graphic <= 0 && job.shape <= 0) continue;
        GEOTIME(1, "geoisolin");
        bool done = false;
        OUTPUTWORK::callService(OUTPUT_SERVICES.isolines, "geoisoli", done, status, job);
        GEOTIME(2, "geoisolin");
        if (status != 0) return false;
    }
    return true;
}

// The result tables of the first request bound to this output time.
bool resultTables(int32_t& status) {
    if (!RESULT_MASK.allocated) return true;
    const int32_t time = CURRENT_INTERVAL.row + 1;
    const auto found = std::find_if(RESULT_MASK.entries.begin(), RESULT_MASK.entries.end(),
                                    [&](const ResultMaskEntry& e) { return e.outputTime == time; });
    if (found == RESULT_MASK.entries.end() || (found->result == 0 && found->rand == 0)) return true;
    OUTDBR(found->result, found->rand, status);
    return status == 0;
}

// The observed-versus-computed statistics of a period that has ended.
bool statistics(bool saved, const OUTPUTWORK::Counts& n, int32_t& status) {
    if (!RUN.control.statistics || !saved || CURRENT_INTERVAL.row <= 1 || !STATISTICS_SPANS.allocated ||
        n.np < 1 || optimisationWells() > 0 || !MESSSTELLEN::PEGBEW.allocated)
        return true;
    return OUTPUTWORK::inBlock("print_st", status, [&]() {
        const int32_t count = std::max(dimension(ARR::geotg, 1), 0);
        std::vector<float> times(static_cast<size_t>(std::max(count, 1)));
        if (count > 0) MEMRR1(MEMORYMOD::required(ARR::geotg, status), times, 1, count, status);
        if (status != 0) return false;
        const int32_t at = GANGDATA::STATE.storedTimes + CURRENT_INTERVAL.row;
        const float now = at >= 1 && at <= count ? times[static_cast<size_t>(at - 1)] : CURRENT_INTERVAL.t2;
        const bool due = std::any_of(STATISTICS_SPANS.entries.begin(), STATISTICS_SPANS.entries.end(),
                                     [&](const StatisticsSpan& s) { return !s.done && s.end <= now; });
        if (!due) return true;
        bool done = false;
        OUTPUTWORK::callService(OUTPUT_SERVICES.statistics, "print_st", done, status, count,
                                std::span<const float>(times.data(), static_cast<size_t>(count)), false);
        return status == 0;
    });
}

// The labels of the console menu, five columns of 10 characters per line.
void menuLabels(std::array<std::string, 5>& line1, std::array<std::string, 5>& line2) {
    const std::string_view a = english() ? "   list      list      call      run              "
                                         : " Ausgabe   Ausgabe     call      run              ";
    const std::string_view b = english() ? "  tables   gangline   editor                      "
                                         : " Tabellen Ganglinien  Editor                      ";
    for (size_t k = 0; k < 5; ++k) {
        line1[k] = std::string(a.substr(10 * k, 10));
        line2[k] = std::string(b.substr(10 * k, 10));
    }
}

// The console dialogue of the output time: the question for an extra save
// and the menu, until the run goes on.
bool dialogue(bool initial, bool saved, int32_t& status) {
    if (!saved && RUN.control.calculationKind != 2 &&
        AFFIRM(english() ? "addional save" : "Zusaetzlich sichern", false)) {
        OUTSAV(false, kSaveOnly, status);
        if (status != 0) return false;
    }
    std::array<std::string, 5> line1, line2;
    menuLabels(line1, line2);
    for (;;) {
        const int32_t key = DIAKEY5(" ", line1, line2);
        switch (key) {
            case 1:
                if (initial) {
                    DIPRTB(status);
                } else {
                    OUTPUTWORK::inBlock("diprtr", status, [&]() {
                        MEMORYMOD::Binding bind(status);
                        auto records = bind.view<const int32_t>(ARR::divindst);
                        auto entries = bind.view<const int32_t>(ARR::divindex);
                        if (SUBBLDWORK::holdsVolumeCounts(bind, records)) DIPRTR(records, entries, status);
                        return status == 0;
                    });
                }
                break;
            case 2:
                if (initial) {
                    DIPRTG(status);
                    break;
                }
                {
                    bool found = false;
                    OUTGNGRD(found, status);
                    if (status == 0 && found) {
                        DIPRTG(status);
                        if (status == 0) OUTGNGD(status);
                    } else if (status == 0) {
                        OUTPUTWORK::hydrographsNotLoaded(status);
                    }
                }
                break;
            case 3:
                EDIT(std::string(8, ' '), 0, status);
                break;
            case 4:
                RUN.unattended = true;
                return true;
            case -1:
                CATMESS("OUTPUT", 100, CatValues{}, status);
                if (status == 0) status = 4;
                return false;
            default:
                return true;
        }
        if (status != 0) return false;
    }
}

}  // namespace

void OUTPUT(int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("output");
    };
    GEOTIME(1, "output");
    OUTPUTREACH::outputBegins();
    const bool initial = INITIAL_OUTPUT;
    bool saved = true;
    {
        // The files of the output time are written, then put on disk
        // together and in place (the hydrograph files already when the turn
        // on them ends); a failure leaves the files placed that were
        // complete.
        SAFEFILE::SyncGroup group;
        if (initial) {
            if (!initialState(status)) return fail();
        } else {
            const OUTPUTWORK::Counts n = OUTPUTWORK::counts(status);
            if (status != 0) return fail();
            if (!hydrographTime(n, status)) return fail();
            OutputSwitches mask;
            saved = saveDecision(mask, status);
            if (status != 0) return fail();
            if (saved) OUTSAV(false, mask, status);
            if (status != 0 || !contourLines(status) || !resultTables(status) || !statistics(saved, n, status))
                return fail();
        }
        std::string failed;
        std::vector<std::string> notPlaced;
        if (!SAFEFILE::settle(&failed, &notPlaced)) {
            OUTPUTWORK::cannotWrite(failed, std::strerror(errno), status);
            // The earlier run's files of a result that did not go in place
            // do not stay beside this run's.
            OUTPUTWORK::clearEarlierResults(notPlaced);
            return fail();
        }
    }
    OUTPUTWORK::beginResultFolder(std::string());
    GEOBREAK();
    if (!RUN.unattended && !dialogue(initial, saved, status)) return fail();
    for (const std::string_view name : {ARR::geopazz, ARR::parane, ARR::parans, ARR::paraleak}) {
        if (!deleteIfThere(name, status)) return fail();
    }
    GEOTIME(2, "output");
    OUTPUTREACH::outputDone(currentOutputTime());
    status = 0;
}
