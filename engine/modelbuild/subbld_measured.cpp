// Measured series at the output times: every reading of an observation point
// goes to the output time nearest to it, where it replaces a reading
// farther away; the heads, discharges and concentrations so matched, their
// times and ratings, the valid readings of each point and the output times
// that have a reading.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/graph_masks.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "foundation/base/storage.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/well_targets.h"

using namespace SUBBLDWORK;

using MESSSTELLEN::ConcentrationRatings;
using MESSSTELLEN::dischargeFlag;
using MESSSTELLEN::MeasurementTables;
using MESSSTELLEN::MESSORT;
using MESSSTELLEN::PEGBEW;
using MESSSTELLEN::PEGSTAMM;
using MESSSTELLEN::T_MESSORT;
using MESSSTELLEN::T_PEGBEW;
using MESSSTELLEN::T_PEGSTAMM;
using MESSSTELLEN::ValidReadings;

namespace {

constexpr float kNoRating = 32.5f;       // a blank rating character
constexpr float kOutsideRating = 27.5f;  // a reading before the start or after the end of the run
constexpr double kYear = 31536000.0;

// The readings of one point.
class Readings {
  public:
    Readings(const T_MESSORT& in, const T_PEGBEW* record) : in_(in), record_(record) {}
    int32_t count() const { return std::max(in_.count, 0); }
    // Reading times from "geopst".
    bool loadTimes(std::vector<float>& times, int32_t& status) const {
        times.resize(static_cast<size_t>(count()));
        if (count() <= 0) return status <= 0;
        const int32_t index = MEMORYMOD::required(ARR::geopst, status);
        if (index == 0) return false;
        MEMRR1(index, times, in_.first, in_.first + count() - 1, status);
        return status == 0;
    }
    float head(int32_t i) const { return at(record_ ? record_->heads : std::nullopt, i, kNoValue); }
    float weight(int32_t i) const { return at(record_ ? record_->weights : std::nullopt, i, kNoValue); }
    bool withDischarges() const { return record_ != nullptr && record_->discharges.has_value(); }
    float discharge(int32_t i) const { return at(record_ ? record_->discharges : std::nullopt, i, kNoValue); }
    char headRating(int32_t i) const {
        return character(record_ ? record_->headValuations : std::nullopt, i);
    }
    char dischargeRating(int32_t i) const {
        return character(record_ ? record_->dischargeValuations : std::nullopt, i);
    }
    char concentrationRating(int32_t i, int32_t c) const {
        return character(record_ ? record_->componentValuations : std::nullopt, i + count() * (c - 1));
    }

  private:
    static float at(const std::optional<std::vector<float>>& v, int32_t i, float none) {
        return v && i >= 1 && static_cast<size_t>(i) <= v->size() ? (*v)[static_cast<size_t>(i - 1)] : none;
    }
    static char character(const std::optional<std::string>& v, int32_t i) {
        return v && i >= 1 && static_cast<size_t>(i) <= v->size() ? (*v)[static_cast<size_t>(i - 1)] : ' ';
    }
    const T_MESSORT& in_;
    const T_PEGBEW* record_;
};

// Matches readings to the output times: each goes to the nearest output
// time (the earliest of equally near ones) when that time has none yet or
// one farther away. times is the row of matched times of one point.
class Matcher {
  public:
    Matcher(std::span<const float> contim, std::span<uint8_t> flags, std::span<float> times, float tolerance)
        : contim_(contim), flags_(flags), times_(times), tolerance_(tolerance) {}
    // The output time (1-based) to which the reading at r goes, 0 when it
    // does not replace the reading there.
    int32_t match(float r) const {
        size_t best = 0;
        float nearest = 1e38f;
        for (size_t t = 0; t < contim_.size(); ++t) {
            const float d = std::fabs(contim_[t] - r);
            if (d < nearest) {
                nearest = d;
                best = t;
            }
        }
        const float held = times_[best];
        if (held <= kNoValueLimit || std::fabs(held - contim_[best]) > std::fabs(r - contim_[best])) {
            times_[best] = r;
            flags_[best] = tolerance_ > std::fabs(r - contim_[best]) ? 1 : 0;
            return static_cast<int32_t>(best + 1);
        }
        return 0;
    }

  private:
    std::span<const float> contim_;
    std::span<uint8_t> flags_;
    std::span<float> times_;
    float tolerance_;  // a reading nearer its output time than this flags the time
};

// Writes row j of a real named array of (P, T) or (P, T, C) at component c.
bool writeRow(std::string_view name, int32_t j, int32_t c, std::span<const float> row, int32_t& status) {
    const int32_t T = static_cast<int32_t>(row.size());
    const int32_t index = MEMORYMOD::required(name, status);
    if (index == 0) return false;
    if (c == 0) {
        MEMWR2(index, row, j, j, 1, T, status);
    } else {
        MEMWR3(index, row, j, j, 1, T, c, c, status);
    }
    return status == 0;
}

// Whether the raw readings stay for the run: a measurement mask was read,
// wells are optimised, or PEST's files of a steady run take the wells'
// readings without time.
bool keepReadings() {
    const bool steadyPest = RUN.pestMode && RUN.control.flowRegime == 1;
    return MMASKE.allocated || !WELL_TARGETS.empty() || steadyPest;
}

// The matching of one build: the output times, flags and row work arrays
// of the caller, the counts and times of the run it took, and what the
// steps share.
struct MeasuredPass {
    std::span<float> contim;
    std::span<uint8_t> flags;
    std::span<float> row1, row2, row3;
    std::span<const int32_t> keyNodes;  // the rivers' key nodes
    int32_t& status;
    int32_t P = 0, T = 0, C = 0;  // points, output times, components
    double t0 = 0.0, t1 = 0.0;    // start and end of the run
    float tolerance = 0.0f;       // time tolerance
    bool discharges = false;      // discharges are measured
    int32_t ns = 0, nw = 0;       // boundary nodes and wells
    MeasurementTables& m = MESSSTELLEN::PEGBEWG;
    std::vector<float> times{};
    int32_t K = 0;  // most valid readings of a point

    bool outside(float r) const { return r < t0 || r > t1; }
    static const T_MESSORT& input(int32_t j) { return MESSORT.record[static_cast<size_t>(j - 1)]; }
    static Readings readings(int32_t j) {
        const T_PEGBEW* record = PEGBEW.allocated && static_cast<size_t>(j) <= PEGBEW.record.size()
                                     ? &PEGBEW.record[static_cast<size_t>(j - 1)]
                                     : nullptr;
        return Readings(input(j), record);
    }
    Matcher matcher(std::span<float> matched) const { return Matcher(contim, flags, matched, tolerance); }
    bool point(int32_t j);
    void pointKind(int32_t j);
    bool validReadings();
    bool noReadings();
    bool concentrations(int32_t& index);
};

// 4. Heads and discharges of point j.
bool MeasuredPass::point(int32_t j) {
    const T_MESSORT& in = input(j);
    const Readings r = readings(j);
    std::fill(row1.begin(), row1.end(), kNoValue);
    std::fill(row2.begin(), row2.end(), kNoRating);
    if (r.count() > 0) {
        if (!r.loadTimes(times, status)) return false;
        const Matcher match = matcher(row1);
        int32_t valid = 0;
        for (int32_t i = 1; i <= r.count(); ++i) {
            const float at = times[static_cast<size_t>(i - 1)];
            if (const int32_t t = match.match(at); t != 0) {
                m.head(t, j) = r.head(i);
                row2[static_cast<size_t>(t - 1)] =
                    outside(at) ? kOutsideRating
                                : static_cast<float>(static_cast<unsigned char>(r.headRating(i))) + 0.5f;
                if (discharges) {
                    m.flow(t, j) = r.withDischarges() ? r.discharge(i) : kNoValue;
                    if (r.withDischarges() && r.dischargeRating(i) != '0') m.flowRating(t, j) = r.dischargeRating(i);
                }
            }
            if (!outside(at) && r.headRating(i) == ' ') ++valid;
        }
        K = std::max(K, valid);
    } else if (in.value > kNoValueLimit) {
        std::copy(contim.begin(), contim.end(), row1.begin());
        std::fill(flags.begin(), flags.end(), 1);
        for (int32_t t = 1; t <= T; ++t) m.head(t, j) = in.value;
    }
    if (!writeRow(ARR::pegtime, j, 0, row1, status) || !writeRow(ARR::pegbewer, j, 0, row2, status)) return false;
    pointKind(j);
    return true;
}

// Matched range and measurement kind of point j.
void MeasuredPass::pointKind(int32_t j) {
    bool heads = false, flows = false;
    for (int32_t t = 1; t <= T; ++t) {
        if (row1[static_cast<size_t>(t - 1)] > kNoValueLimit) {
            if (m.range[2 * static_cast<size_t>(j - 1)] < 0) m.range[2 * static_cast<size_t>(j - 1)] = t;
            m.range[2 * static_cast<size_t>(j - 1) + 1] = t;
        }
        heads = heads || m.head(t, j) > kNoValueLimit;
        flows = flows || (discharges && m.flow(t, j) > kNoValueLimit);
    }
    T_PEGSTAMM& point = PEGSTAMM.record[static_cast<size_t>(j - 1)];
    if (flows && point.kind != MESSSTELLEN::kGroupGauge) point.kind = MESSSTELLEN::kDischargeMeasured;
    if (point.volumes[0] < 0) {
        const int32_t l = -point.volumes[0];
        const bool well = ns < l && l <= ns + nw;
        const bool river = std::find(keyNodes.begin(), keyNodes.end(), l) != keyNodes.end();
        if (well || river) heads = flows = true;
    }
    m.kind[static_cast<size_t>(j - 1)] = heads && flows ? 2 : heads ? 0 : flows ? 1 : -1;
}

// The valid readings: time, head and weight of each reading inside the run
// and without a rating.
bool MeasuredPass::validReadings() {
    if (K <= 0) return true;
    ValidReadings& valid = MESSSTELLEN::PEGGUELT;
    valid = ValidReadings{};
    if (!allocate(valid.values, static_cast<size_t>(K) * 3 * static_cast<size_t>(P), kNoValue, "the valid readings",
                  status))
        return false;
    valid.allocated = true;
    valid.depth = K;
    valid.points = P;
    for (int32_t j = 1; j <= P; ++j) {
        const Readings r = readings(j);
        if (r.count() <= 0) continue;
        if (!r.loadTimes(times, status)) return false;
        // The weight of a reading in PEST: its own times its well's.
        const float wellWeight = input(j).weight;
        int32_t k = 0;
        for (int32_t i = 1; i <= r.count(); ++i) {
            const float at = times[static_cast<size_t>(i - 1)];
            if (outside(at) || r.headRating(i) != ' ') continue;
            ++k;
            valid.at(k, 1, j) = at;
            valid.at(k, 2, j) = r.head(i);
            valid.at(k, 3, j) = r.weight(i) * wellWeight;
        }
    }
    return true;
}

// 5. No readings at all.
bool MeasuredPass::noReadings() {
    std::fill(row1.begin(), row1.end(), kNoValue);
    std::fill(row2.begin(), row2.end(), kNoRating);
    for (int32_t j = 1; j <= P; ++j)
        if (!writeRow(ARR::pegtime, j, 0, row1, status) || !writeRow(ARR::pegbewer, j, 0, row2, status))
            return false;
    return true;
}

// 6. Concentrations.
bool MeasuredPass::concentrations(int32_t& index) {
    bool readingsGiven = false;
    for (int32_t j = 1; j <= P; ++j) readingsGiven = readingsGiven || input(j).first != 0 || input(j).count != 0;
    if (!(exists(ARR::geogfw) && readingsGiven && C > 0)) return true;
    if (T > 0 && !readReals(ARR::contim, contim, status)) return false;
    MEMDEF(ARR::pembeweg, MEMORYMOD::kReal, 4, P, T, C, 0, index, status);
    if (status == 0) MEMDEF(ARR::pemtime, MEMORYMOD::kReal, 4, P, T, C, 0, index, status);
    if (status != 0) return false;
    ConcentrationRatings& ratings = MESSSTELLEN::PEGBEWC;
    ratings = ConcentrationRatings{};
    const size_t cells = static_cast<size_t>(T) * static_cast<size_t>(P) * static_cast<size_t>(C);
    if (!storageGranted("", status, [&] { ratings.rating.assign(cells, ' '); })) return false;
    ratings.allocated = true;
    ratings.times = T;
    ratings.points = P;
    ratings.components = C;
    const int32_t geogfw = MEMORYMOD::required(ARR::geogfw, status);
    if (geogfw == 0) return false;
    std::vector<float> values;
    for (int32_t c = 1; c <= C; ++c) {
        for (int32_t j = 1; j <= P; ++j) {
            const T_MESSORT& in = input(j);
            const Readings r = readings(j);
            std::fill(row1.begin(), row1.end(), kNoValue);
            std::fill(row3.begin(), row3.end(), kNoValue);
            if (r.count() > 0) {
                if (!r.loadTimes(times, status)) return false;
                values.resize(static_cast<size_t>(r.count()));
                MEMRR2(geogfw, values, in.first, in.first + r.count() - 1, c, c, status);
                if (status != 0) return false;
                const Matcher match = matcher(row1);
                for (int32_t i = 1; i <= r.count(); ++i) {
                    const float at = times[static_cast<size_t>(i - 1)];
                    if (at < t0 - kYear) continue;
                    if (const int32_t t = match.match(at); t != 0) {
                        row3[static_cast<size_t>(t - 1)] = values[static_cast<size_t>(i - 1)];
                        ratings.at(t, j, c) = outside(at) ? static_cast<char>(27) : r.concentrationRating(i, c);
                    }
                }
            } else if (in.value > kNoValueLimit) {
                std::fill(row3.begin(), row3.end(), in.value);
                std::copy(contim.begin(), contim.end(), row1.begin());
                std::fill(flags.begin(), flags.end(), 1);
            }
            if (!writeRow(ARR::pembeweg, j, c, row3, status) || !writeRow(ARR::pemtime, j, c, row1, status))
                return false;
        }
    }
    return true;
}

}  // namespace

void matchReadings(std::span<float> contim, std::span<uint8_t> flags, std::span<float> row1,
                   std::span<float> row2, std::span<float> row3, std::span<const int32_t> keyNodes,
                   int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pivgew"); };
    MeasuredPass x{contim, flags, row1, row2, row3, keyNodes, status};
    x.P = static_cast<int32_t>(PEGSTAMM.record.size());
    x.T = static_cast<int32_t>(contim.size());
    x.C = RUN.control.transport.nrho;
    x.t0 = MODEL_TIME.startTime;
    x.t1 = MODEL_TIME.runLength;
    x.tolerance = MODEL_TIME.tolerance;
    x.discharges = dischargeFlag;
    x.ns = BOUNDARY_COUNTS.ns;
    x.nw = BOUNDARY_COUNTS.nw;
    const int32_t P = x.P, T = x.T;

    // 1. and 2. Something is measured when a point is a protection target,
    // has readings or has a constant value (a model whose points all carry
    // constant values, as a steady calibration has them, keeps them too).
    std::fill(flags.begin(), flags.end(), 0);
    bool present = false;
    for (int32_t j = 1; j <= P; ++j) {
        const T_MESSORT& in = MeasuredPass::input(j);
        present = present || FIXEDTEXT::lowerCopy(in.namkop).find("schutzziel") != std::string::npos ||
                  in.count != 0 || in.first != 0 || in.value > kNoValueLimit;
    }

    // 3. The arrays and tables.
    int32_t index = 0;
    MEMDEF(ARR::pegtime, MEMORYMOD::kReal, 4, P, T, 0, 0, index, status);
    if (status == 0) MEMDEF(ARR::pegbewer, MEMORYMOD::kReal, 4, P, T, 0, 0, index, status);
    if (status == 0) MESSSTELLEN::ALLOCPEGBEWG(P, T, dischargeFlag, status);
    if (status != 0) return fail();
    if (T > 0 && !readReals(ARR::contim, contim, status)) return fail();

    if (present) {
        // 4. Heads and discharges.
        Progress progress(INSTALL.language == 1 ? "Processing measurements" : "Verarbeite Messwerte");
        progress.at(0.0f);
        for (int32_t j = 1; j <= P; ++j) {
            progress.at(0.1f + 100.0f * static_cast<float>(j) / static_cast<float>(P));
            if (!x.point(j)) return fail();
        }
        if (!x.validReadings()) return fail();
        progress.at(100.0f);
    } else if (!x.noReadings()) {
        return fail();
    }
    if (!x.concentrations(index)) return fail();

    // 7. The raw readings are released unless something still needs them.
    if (!keepReadings()) {
        MESSSTELLEN::DEALLOCMESSORT(status);
        if (status == 0 && exists(ARR::geopst)) MEMDEL(MEMORYMOD::required(ARR::geopst, status), status);
        if (status != 0) return fail();
        PEGBEW = MESSSTELLEN::MeasurementRecords{};
    }

    // 8. The output times with a reading.
    if (T > 0) flags[0] = 0;
    defineLogicals(ARR::pivltim, flags, status);
    if (status != 0) return fail();
    MESSSTELLEN::flaggedTimes = static_cast<int32_t>(std::count(flags.begin(), flags.end(), 1));
}
