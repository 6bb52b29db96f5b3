// Open-cut mines in one aquifer. Where one mine lies above another in the
// same aquifer, the lower mine governs: while it has a level, the mine nodes
// above it take the type -n of the governing node n, and the vertical
// contacts between them are opened wide for the period of its series by a
// pair of time-dependent parameter records per volume.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/utilit90.h"
#include "series_context.h"
#include "subbld.h"
#include "subbld_control.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace RGVCONWORK {

namespace {

constexpr int32_t kSearchLimit = 1000;
constexpr float kDefined = -1e35f;

// The first row of the time list within the time tolerance of a time, 0
// when none.
int32_t rowOf(const std::vector<float>& contim, float time) {
    for (size_t k = 0; k < contim.size(); ++k)
        if (std::fabs(contim[k] - time) < MODEL_TIME.tolerance) return static_cast<int32_t>(k + 1);
    return 0;
}

// A series time of "georst" (row r), when the copy holds it.
bool seriesTime(int32_t r, float& time) {
    const std::vector<float>& times = RGVSERIES.times;
    if (r < 1 || static_cast<size_t>(r) > times.size()) return false;
    time = times[static_cast<size_t>(r - 1)];
    return true;
}

}  // namespace

void Walk::current(int32_t n, int32_t v) {
    RGVSERIES.record.assign(&word(n, 1), &word(n, 1) + words);
    const size_t i = static_cast<size_t>(v - 1);
    RGVSERIES.bottom = z[i];
    RGVSERIES.ground = ground[i];
    RGVSERIES.head = ha[i];
}

void Mines::select(Walk& walk) {
    entries_.clear();
    pairs_.clear();
    startLevels_.assign(static_cast<size_t>(walk.nbn), kNoValue);
    endLevels_.assign(static_cast<size_t>(walk.nbn), kNoValue);
    const float eps = MODEL_TIME.tolerance;
    const double start = MODEL_TIME.startTime;
    const double end = MODEL_TIME.runLength;
    for (int32_t v = 1; v <= walk.nvol; ++v) {
        for (int32_t s = 0; s < walk.maxper; ++s) {
            const int32_t n = walk.node(v, s);
            if (n == 0) break;
            const int32_t type = walk.word(n, 1);
            if (!(type == 4 || type < 0) || walk.real(n, 8) != 0.0f) continue;
            Entry e{n, v, 1, walk.T()};
            const int32_t rows = walk.word(n, 4);
            const int32_t first = walk.word(n, 5);
            if (rows != 0) {
                float t1 = 0.0f, t2 = 0.0f;
                if (!seriesTime(first, t1) || !seriesTime(first + rows - 1, t2)) continue;
                if (!(t1 <= end + eps && t2 >= start - eps)) continue;
                if (first > 0) {
                    if (const int32_t r = rowOf(walk.contim, t1); r != 0) e.first = r;
                    if (const int32_t r = rowOf(walk.contim, t2); r != 0) e.last = r;
                }
            }
            entries_.push_back(e);
        }
    }
}

float Mines::level(int32_t n, int32_t k) const {
    if (n < 1 || static_cast<size_t>(n) > startLevels_.size()) return kNoValue;
    return k == 2 ? startLevels_[static_cast<size_t>(n - 1)] : endLevels_[static_cast<size_t>(n - 1)];
}

bool Mines::search(Walk& walk, int32_t start, std::vector<int32_t>& found) const {
    const bool alternative = RUN.control.altTb;
    found.clear();
    std::vector<int32_t> front = {start}, next;
    while (!front.empty()) {
        next.clear();
        for (int32_t b : front) {
            // The upward neighbours of b; through a subdivided cell (a first
            // entry -w) those of w.
            for (int32_t w = b, steps = 0; steps <= walk.nvol; ++steps) {
                const int32_t* record = &walk.divindst[static_cast<size_t>(w - 1) * 8];
                const int32_t first = record[0] + record[1] + record[2];
                const int32_t nz = record[3];
                if (nz <= 0) break;
                bool taken = false;
                for (int32_t p = first; p < first + nz; ++p) {
                    const int32_t e = walk.divindex[static_cast<size_t>(p - 1)];
                    if (e <= 0 || e > walk.nvol) continue;
                    if (walk.zmn[static_cast<size_t>(w - 1)] != walk.zmn[static_cast<size_t>(e - 1)])
                        continue;
                    if (!alternative && !(walk.kf[static_cast<size_t>(w - 1)] > 1e-6f)) continue;
                    found.push_back(e);
                    next.push_back(e);
                    taken = true;
                }
                const int32_t entry = walk.divindex[static_cast<size_t>(first - 1)];
                if (taken || entry >= 0 || -entry > walk.nvol) break;
                w = -entry;
            }
            if (found.size() > static_cast<size_t>(kSearchLimit)) return false;
        }
        front.swap(next);
    }
    return true;
}

void Mines::fill(int32_t volume, const Entry& governing) {
    if (pairs_.count(volume) != 0) return;
    auto record = [&](int32_t row, float factor) {
        ChangeRecord r;
        r.key = volume;
        r.outputTime = row;
        r.gwn = -100.0f;
        r.h = kNoValue;
        r.stz = factor;
        return r;
    };
    const float open = RUN.control.altTb ? 100000.0f : 1000.0f;
    pairs_[volume] = {record(governing.first, open), record(governing.last, RUN.control.anisotropy)};
}

bool Mines::interval(Walk& walk, int32_t k, int32_t& status) {
    const float ta = walk.contim[static_cast<size_t>(k - 2)];
    const float tb = walk.contim[static_cast<size_t>(k - 1)];
    for (const Entry& e : entries_) {
        startLevels_[static_cast<size_t>(e.node - 1)] = kNoValue;
        endLevels_[static_cast<size_t>(e.node - 1)] = kNoValue;
    }
    std::vector<int32_t> found;
    for (const Entry& e : entries_) {
        // 1. - 2. Its levels in this interval.
        const int32_t n = e.node;
        const int32_t type = walk.word(n, 1);
        if (!(type == 4 || type < 0) || walk.real(n, 8) != 0.0f) continue;
        float la = walk.real(n, 6), lb = la;
        if (walk.word(n, 4) != 0) {
            walk.current(n, e.volume);
            RGVRD(n, ta, tb, la, lb, status);
            if (status != 0) return false;
        }
        startLevels_[static_cast<size_t>(n - 1)] = la;
        endLevels_[static_cast<size_t>(n - 1)] = lb;
        if (!(la > kDefined) || !(lb > kDefined)) continue;

        // 3. The volumes above it in its aquifer.
        if (!search(walk, e.volume, found)) {
            CONSOLE::writeLine("");
            REPORTPAUSE("Program error in rgvoben");
            status = 4;
            return false;
        }

        // 4. Mine nodes there follow it; the contacts between each found
        // volume and the one before it open.
        for (size_t m = 0; m < found.size(); ++m) {
            const int32_t u = found[m];
            for (int32_t s = 0; s < walk.maxper; ++s) {
                const int32_t x = walk.node(u, s);
                if (x == 0) break;
                if (walk.word(x, 1) == 4) walk.word(x, 1) = -n;
            }
            fill(m == 0 ? e.volume : found[m - 1], e);
        }
    }
    return true;
}

bool Mines::handOver(Walk& walk, int32_t& status) {
    if (entries_.empty()) return true;
    for (const auto& [volume, pair] : pairs_) {
        ADDCHANGE(pair.first, {}, 0);
        ADDCHANGE(pair.second, {}, 0);
    }
    if (!pairs_.empty()) BUILD_INPUT.timeDependentParameters = true;

    // The rows at which time-dependent parameter records apply.
    const int32_t T = walk.T();
    std::vector<MEMORYMOD::LogicalWord> marks(static_cast<size_t>(std::max(T, 1)), 0);
    int32_t index = MEMNR(ARR::pavstp);
    if (index == 0) {
        MEMDEF(ARR::pavstp, MEMORYMOD::kLogical, 4, T, 0, 0, 0, index, status);
    } else {
        MEMRDL(index, marks, status);
    }
    if (status != 0) return false;
    for (const ChangeRecord& r : CHANGE_LIST.records)
        if (r.outputTime >= 1 && r.outputTime <= T) marks[static_cast<size_t>(r.outputTime - 1)] = 1;
    MEMWTL(index, std::span<const MEMORYMOD::LogicalWord>(marks).first(static_cast<size_t>(T)), status);
    if (status != 0) return false;

    // The complete coupling matrix for the parameter steps of the run.
    if (!exists(ARR::divindem)) {
        int32_t copy = 0;
        MEMDEF(ARR::divindem, MEMORYMOD::kInteger, 4, static_cast<int32_t>(walk.divindex.size()), 0, 0, 0, copy,
               status);
        if (status == 0) MEMCOP(MEMORYMOD::required(ARR::divindex, status), copy, status);
        if (status != 0) return false;
    }
    return true;
}

}  // namespace RGVCONWORK
