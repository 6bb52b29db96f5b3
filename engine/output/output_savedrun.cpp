// The saved result arrays of an output time (OUTSAVI) and the names and
// folders of the saved run.
#include "output_savedrun.h"

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/subrun_balances.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/running_store.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/head_extreme_periods.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output.h"
#include "output_hooks.h"
#include "output_internal.h"
#include "output_services.h"
#include "output_topology.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/utilit90.h"

namespace SAVEDRUN {

bool folders(Folders& f, int32_t& status) {
    f = Folders{};
    std::string value;
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", value, sp, blk, status);
    if (status != 0) return false;
    value = FIXEDTEXT::trimRight(value);
    if (value.find("dummy") != std::string::npos) {
        f.dummy = true;
        return true;
    }
    const char sep = INSTALL.pathSeparator;
    if (value.empty() || value.back() != sep) value += sep;
    f.save = value + "save" + sep;
    f.result = value + "result" + sep;
    // A project without the folders of its saved run and its results gets
    // them; when one cannot be made, the first file written into it reports
    // the path.
    std::error_code ec;
    std::filesystem::create_directories(f.save, ec);
    std::filesystem::create_directories(f.result, ec);
    return true;
}

std::string timeLabel(float t) {
    std::string label;
    if (MODEL_TIME.timeUnit >= 6) {
        SAVTIME(t, label);
        return FIXEDTEXT::fit(label.substr(0, 8), 10);
    }
    double number = 0.0;
    outputTimeLabel(t, label, number);
    return label;
}

std::string fileName(std::string_view p, std::string_view l) {
    return timeFileName(p, l);
}

std::string periodName(std::string_view p, int32_t k) {
    const HeadExtremePeriod& period = HEAD_EXTREME_PERIODS[static_cast<size_t>(k - 1)];
    const std::string first = period.startLabel.empty() ? timeLabel(period.start) : period.startLabel;
    const std::string last = period.endLabel.empty() ? timeLabel(period.end) : period.endLabel;
    return std::string(p) + FIXEDTEXT::trimRight(first) + "_" + FIXEDTEXT::trimRight(last);
}

char componentCharacter(int32_t k) {
    static constexpr std::string_view kCharacters = "123456789abcdef";
    return kCharacters[static_cast<size_t>(std::clamp(k, 1, 15) - 1)];
}

}  // namespace SAVEDRUN

namespace {

using OUTPUTWORK::PathEnd;
using SAVEDRUN::componentCharacter;
using SAVEDRUN::fileName;

using OUTPUTWORK::exists;

// The writer of one call: the folder, the label and the settings the slots
// read, and the steps that write a named array into a file.
class SavedArrays {
  public:
    SavedArrays(bool initial, const SAVEDRUN::Folders& folders, const OUTPUTWORK::Counts& counts, int32_t& status)
        : initial_(initial), folders_(folders), counts_(counts), status_(status) {
        label_ = SAVEDRUN::timeLabel(initial ? CURRENT_INTERVAL.t1 : CURRENT_INTERVAL.t2);
        timeDependent_ = exists(ARR::pavstp) || RUN.control.shortRun == 1;
        tracer_ = RUN.control.transport.tracer == 1;
        phreeqc_ = RUN.control.transport.pHLast();
        components_ = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    }

    const std::string& label() const { return label_; }
    bool timeDependent() const { return timeDependent_; }

    // Writes the array to the file of the save folder and shows OUTPUT 50
    // with its path. The array file is written under a temporary name and
    // put in place of an older file of that name only when complete, so a
    // failed write leaves the older file whole. The arrays given one after
    // the other are written together (side by side) at the next step that
    // does something else, and at the end of each group of slots: flush.
    bool write(std::string_view array, const std::string& name, PathEnd end = PathEnd::Last) {
        pending_.push_back(Pending{std::string(array), folders_.save + name, end, true});
        return status_ == 0;
    }
    // The same for a file that the run rewrites at every output time (the
    // running extremes): into the store of the run while it is open, which
    // puts the files in place and names them when the run has ended.
    bool store(std::string_view array, const std::string& name) {
        const bool open = RUNNINGSTORE::isOpen();
        pending_.push_back(
            Pending{std::string(array), (open ? RUNNINGSTORE::folder() : folders_.save) + name, PathEnd::Last, !open});
        return status_ == 0;
    }
    // The arrays given to write since the last flush, each with its OUTPUT
    // 50 in their order; false after the first that fails, whose message
    // then ends the list.
    bool flush() {
        if (pending_.empty()) return status_ == 0;
        const std::vector<Pending> batch = std::move(pending_);
        pending_.clear();
        std::vector<MEMORYMOD::ArrayFileTarget> files;
        files.reserve(batch.size());
        for (const Pending& p : batch) files.push_back({p.array, p.path});
        MEMOUTS(
            files, [&](size_t k) { return !batch[k].shown || said(batch[k].path, batch[k].end); }, status_);
        return status_ == 0;
    }
    bool said(const std::string& path, PathEnd end = PathEnd::Last) {
        OUTPUTWORK::pathMessage("OUTPUT", 50, path, status_, end);
        return status_ == 0;
    }
    // Deletes a file of the save folder; a failure is OUTPUT 30.
    bool remove(const std::string& name) {
        if (!flush()) return false;
        const std::string path = folders_.save + name;
        FILEDELETE(path, status_);
        if (status_ == 0) return true;
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status_, PathEnd::First);
        if (status_ == 0) status_ = 4;
        return false;
    }

    // A head slot: the heads, the densities beside them unless the run is a
    // tracer run, and the removal of time-dependent topology files of an
    // earlier run with the same label beside heads without densities.
    bool heads(std::string_view array, std::string_view densities) {
        std::string name = fileName("h_", label_);
        if (!tracer_) {
            if (!write(array, name)) return false;
            name = "r_" + name.substr(2);
            if (!write(densities, name)) return false;
        } else if (!write(array, name)) {
            return false;
        }
        if (RUN.control.shortRun == 1 || timeDependent_ || !name.starts_with("h_")) return true;
        const std::string rest = name.substr(2);
        return remove("to" + rest) && remove("fv" + rest) && remove("pt" + rest);
    }

    // The slots of the call in ascending order.
    bool slots() { return queueSlots() && flush(); }

    // Running head extremes, those of the head-extreme periods that hold the
    // interval, and the mean inflow from recharge.
    bool extremes() { return queueExtremes() && flush(); }

    // Further arrays of the output time: recharge model state, drainable
    // water, the transport start values as reals and the exchange table of
    // the geochemistry coupling.
    bool further() { return queueFurther() && flush(); }

  private:
    bool queueSlots() {
        const int32_t kind = RUN.control.calculationKind;
        const int32_t first = initial_ ? 1 : (timeDependent_ ? 17 : 18);
        const int32_t last = initial_ ? 17 : (kind == 3 ? 43 : 28);
        for (int32_t slot = first; slot <= last; ++slot) {
            bool ok = true;
            if (slot == 1) {
                ok = heads(ARR::pavha, ARR::pavrho);
            } else if (slot >= 2 && slot <= 16) {
                const char c = componentCharacter(slot - 1);
                const std::string array = ARR::componentName(ARR::FAMILY::pavrh, slot - 1);
                if (!phreeqc_ && exists(array)) ok = write(array, fileName(std::string("r") + c, label_));
            } else if (slot == 17) {
                ok = topologyGroup();
            } else if (slot == 18) {
                // A steady run's one state goes with each of its saved
                // times as with its end, so that a transport restarted at
                // any of them finds the heads beside its particles or
                // concentrations.
                ok = heads(ARR::sovh, ARR::trarho);
            } else if (slot == 20) {
                if (MODEL_SPOOL.m > 1) ok = write(ARR::sovvx, fileName("vx", label_));
            } else if (slot == 21) {
                if (MODEL_SPOOL.n > 1) ok = write(ARR::sovvy, fileName("vy", label_));
            } else if (slot == 22) {
                if (MODEL_SPOOL.l > 1) ok = write(ARR::sovvz, fileName("vz", label_));
            } else if (slot >= 29 && slot <= 43) {
                const int32_t k = slot - 28;
                const char c = componentCharacter(k);
                const std::string array = ARR::componentName(ARR::FAMILY::trarh, k);
                const std::string prefix = phreeqc_ && k == components_ ? std::string("rp") : std::string("r") + c;
                if (exists(array)) ok = write(array, fileName(prefix, label_));
            }
            if (!ok) return false;
        }
        return true;
    }

    // The grid of the run: the element topology, the neighbour list, the
    // fault factors, at the initial call the magnifier records and the
    // neighbour start table, and the observation-well master records.
    bool topologyGroup() {
        const std::string to = timeDependent_ ? fileName("to", label_) : ARR::topology;
        const std::string fv = timeDependent_ ? fileName("fv", label_) : "fvindex";
        const std::string pt = timeDependent_ ? fileName("pt", label_) : "perturbation";
        if (!write(ARR::topology, to) || !write(ARR::divindex, fv) || !flush()) return false;
        const bool faults = OUTPUTWORK::inBlock("outstoxy", status_, [&]() {
            MEMORYMOD::Binding bind(status_);
            auto sto = bind.view<const float>(ARR::pavsto);
            auto records = bind.view<const int32_t>(ARR::divindst);
            auto first = bind.view<const int32_t>(ARR::pavindst);
            if (status_ != 0) return false;
            if (!SUBBLDWORK::holdsVolumeCounts(bind)) return false;
            OUTSTOXY(sto, records, first, folders_.save + pt, status_);
            return status_ == 0;
        });
        if (!faults) return false;
        if (initial_) {
            if (SUBBLDWORK::magnifierCount() > 0 && !write(ARR::geolup, "magnify")) return false;
            if (!write(ARR::divindst, ARR::divindst)) return false;
        }
        if (counts_.np > 0) {
            if (!flush()) return false;
            const std::string path = folders_.save + ARR::pegstamm;
            MESSSTELLEN::PEGTYPE2PEGST(path, status_);
            if (status_ != 0 || !said(path)) return false;
        }
        return true;
    }

    bool queueExtremes() {
        if (!store(ARR::pavhmin, "hmin") || !store(ARR::pavhmax, "hmax") || !store(ARR::pavhqu, "hqu"))
            return false;
        const bool depth = BUILD_INPUT.timeDependentParameters;
        if (depth && exists(ARR::tohmin) &&
            (!store(ARR::tohmin, ARR::tohmin) || !store(ARR::tohmax, ARR::tohmax) || !store(ARR::tohqu, ARR::tohqu)))
            return false;
        const int32_t periods =
            BUILD_INPUT.headExtremePeriods ? static_cast<int32_t>(HEAD_EXTREME_PERIODS.size()) : 0;
        auto holds = [&](int32_t k) {
            const HeadExtremePeriod& p = HEAD_EXTREME_PERIODS[static_cast<size_t>(k - 1)];
            return p.start <= CURRENT_INTERVAL.t1 && p.end >= CURRENT_INTERVAL.t2;
        };
        for (int32_t k = 1; k <= periods; ++k) {
            if (!holds(k)) continue;
            const int32_t n = k - 1;
            namespace F = ARR::FAMILY;
            if (!store(ARR::periodName(F::pvhmx, n), SAVEDRUN::periodName("hmax_", k)) ||
                !store(ARR::periodName(F::pvhmn, n), SAVEDRUN::periodName("hmin_", k)) ||
                !store(ARR::periodName(F::pvhqu, n), SAVEDRUN::periodName("hqu_", k)))
                return false;
            if (depth && (!store(ARR::periodName(F::tohmn, n), SAVEDRUN::periodName("tohmin_", k)) ||
                          !store(ARR::periodName(F::tohmx, n), SAVEDRUN::periodName("tohmax_", k)) ||
                          !store(ARR::periodName(F::tohqu, n), SAVEDRUN::periodName("tohqu_", k))))
                return false;
        }
        if (!exists(ARR::pavqgqu)) return true;
        if (!store(ARR::pavqgqu, "qgqu")) return false;
        for (int32_t k = 1; k <= periods; ++k) {
            if (holds(k) &&
                !store(ARR::periodName(ARR::FAMILY::pvqgqu, k - 1), SAVEDRUN::periodName("qgqu_", k)))
                return false;
        }
        return true;
    }

    bool queueFurther() {
        if (exists(ARR::vermosp) && !write(ARR::vermosp, fileName("ve", label_), PathEnd::First)) return false;
        if (exists(ARR::sovwsag) && !write(ARR::sovwsag, fileName("ws", label_), PathEnd::First)) return false;
        if (!fillingHeads() || !startHeads()) return false;
        if (!growthLimit()) return false;
        if (exists(ARR::sovvols)) {
            if (!column(ARR::sovvols, 1, ARR::trads, fileName("ds", label_))) return false;
            for (int32_t k = 1; k <= components_; ++k) {
                const char c = componentCharacter(k);
                if (!column(ARR::traeigs, k, ARR::componentName(ARR::FAMILY::trarhos, k),
                            fileName(std::string("s") + c, label_)))
                    return false;
            }
        }
        if (RUN.control.transport.phreeqcTable) {
            if (!flush()) return false;
            const std::string path = folders_.save + fileName("ph", label_);
            GEOCOPY(RUN.control.transport.transportOutput, path, status_);
            if (status_ != 0 || !said(path)) return false;
        }
        return true;
    }

    // The state of the filling heads and the held wells that a restart
    // continues ("fh"): a run without either at the save time leaves no
    // file of the label from an earlier run.
    bool fillingHeads() {
        if (!flush()) return false;
        std::vector<int32_t> rows;
        if (!SOVVSAV(rows, status_)) return false;
        const std::string file = fileName("fh", label_);
        if (rows.empty()) return remove(file);
        const int32_t heads = static_cast<int32_t>(rows.size() / kFillingHeadWords);
        if (const int32_t old = MEMNR(ARR::fillsave); old != 0) MEMDEL(old, status_);
        int32_t target = 0;
        if (status_ == 0)
            MEMDEF(ARR::fillsave, MEMORYMOD::kInteger, 4, kFillingHeadWords, heads, 0, 0, target, status_);
        if (status_ == 0) MEMWTI(target, rows, status_);
        if (status_ != 0 || !write(ARR::fillsave, file) || !flush()) return false;
        MEMDEL(target, status_);
        return status_ == 0;
    }

    // The heads of the run's start from which the transport counts the
    // water of the elastic storage ("h0"), which a restart continues: a
    // restart's own start heads of the saved run ("pavh0"), else those of
    // the run's first balance.
    bool startHeads() {
        if (components_ < 1) return true;
        const std::string file = fileName("h0", label_);
        if (exists(ARR::pavh0)) return write(ARR::pavh0, file) && flush();
        const std::vector<double>& reference = BALANCES.elasticReference;
        const int32_t nv = DIVIERDATA.nvol;
        if (nv < 1 || reference.size() != static_cast<size_t>(nv)) return true;
        if (!flush()) return false;
        const std::vector<float> reals(reference.begin(), reference.end());
        int32_t target = 0;
        MEMDEF(ARR::pavh0, MEMORYMOD::kReal, 4, nv, 0, 0, 0, target, status_);
        if (status_ == 0) MEMWTR(target, reals, status_);
        if (status_ != 0 || !write(ARR::pavh0, file) || !flush()) return false;
        MEMDEL(target, status_);
        return status_ == 0;
    }

    // The growth limit of the finite-volume transport's sub-steps ("tg"),
    // which a restart continues.
    bool growthLimit() {
        const double limit = OUTPUT_SERVICES.subStepGrowth != nullptr ? OUTPUT_SERVICES.subStepGrowth() : 0.0;
        if (!(limit > 0.0)) return true;
        if (!flush()) return false;
        if (const int32_t old = MEMNR(ARR::tragrow); old != 0) MEMDEL(old, status_);
        int32_t target = 0;
        if (status_ == 0) MEMDEF(ARR::tragrow, MEMORYMOD::kDouble, 8, 1, 0, 0, 0, target, status_);
        if (status_ == 0) MEMWTD(target, std::span<const double>(&limit, 1), status_);
        if (status_ != 0 || !write(ARR::tragrow, fileName("tg", label_)) || !flush()) return false;
        MEMDEL(target, status_);
        return status_ == 0;
    }

    // Column k of a double array of NV rows written as the real array name.
    bool column(std::string_view source, int32_t k, const std::string& name, const std::string& file) {
        if (!flush()) return false;
        const int32_t nv = DIVIERDATA.nvol;
        std::vector<double> values(static_cast<size_t>(std::max(nv, 1)));
        std::vector<float> reals(values.size());
        const int32_t index = MEMORYMOD::required(source, status_);
        if (nv > 0) MEMRD2(index, values, 1, nv, k, k, status_);
        if (status_ != 0) return false;
        for (size_t v = 0; v < reals.size(); ++v) reals[v] = static_cast<float>(values[v]);
        int32_t target = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, std::max(nv, 1), 0, 0, 0, target, status_);
        if (status_ == 0) MEMWTR(target, reals, status_);
        if (status_ != 0 || !write(name, file) || !flush()) return false;
        MEMDEL(target, status_);
        return status_ == 0;
    }

    struct Pending {
        std::string array, path;
        PathEnd end;
        bool shown;  // OUTPUT 50 names the file once it is written
    };
    bool initial_;
    const SAVEDRUN::Folders& folders_;
    OUTPUTWORK::Counts counts_;
    int32_t& status_;
    std::string label_;
    bool timeDependent_ = false, tracer_ = false, phreeqc_ = false;
    int32_t components_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace

bool buildTopologyTable(bool timeDependent, int32_t& status) {
    if (!timeDependent && exists(ARR::topology)) return true;
    return OUTPUTWORK::inBlock("topology", status, [&]() {
        const int32_t nv = DIVIERDATA.nvol;
        int32_t index = 0;
        MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 14, std::max(nv, 1), 0, 0, index, status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        auto table = bind.view<float>(ARR::topology);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (!SUBBLDWORK::holdsVolumeCounts(bind)) return false;
        auto buffer = OUTPUTWORK::chunk<float>(nv);
        if (status != 0 || !OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        OUTTOPO(table, divizu, buffer, status);
        return status == 0;
    });
}

void OUTSAVI(bool initial, const OutputSwitches& switches, int32_t imports, int32_t& status) {
    static_cast<void>(switches);
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outsavi");
    };
    const bool timeDependent = exists(ARR::pavstp) || RUN.control.shortRun == 1;
    if (!buildTopologyTable(timeDependent, status)) return fail();
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return fail();
    if (folders.dummy) return;
    const OUTPUTWORK::Counts counts = OUTPUTWORK::counts(status);
    if (status != 0) return fail();
    SavedArrays saved(initial, folders, counts, status);
    if (!saved.slots()) return fail();
    if (initial) return;
    if (!saved.extremes() || !saved.further()) return fail();
    if (imports > 0 && !IMPORTFLOWS::write(imports, folders.result, saved.label(), status)) return fail();
}
