// Wells and waters build: the driver BGVIER, the wells' elements with their
// well factors and operating counts (BGVIED) and the connection list of the
// flow system (BGVIND).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/climate_stations.h"
#include "divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "horibrun.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/boundary_rows.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/subinp_reader.h"
#include "engine/input/well_geometry.h"
#include "wells_waters_data.h"

using namespace SUBBLDWORK;
using BOUNDARY::realWord;
using BOUNDARY::wordOf;

namespace {

constexpr int32_t kSeriesRows = 60000;

void message(int32_t number, std::initializer_list<std::pair<std::string_view, int32_t>> texts,
             int32_t& status) {
    showTexts("BGVIER", number, texts, status);
}

// Operating counts of well w in every output interval.
bool operatingCounts(int32_t w, const std::vector<int32_t>& record, const WellScratch& s, int32_t intervals,
                     int32_t& status) {
    const int32_t nw = BOUNDARY_COUNTS.nw;
    auto count = [&](int32_t t) -> int32_t& {
        return s.operating[static_cast<size_t>(w - 1) + static_cast<size_t>(nw) * static_cast<size_t>(t - 1)];
    };
    const int32_t Q = record[3], R = record[4];
    if (Q == 0) {
        for (int32_t t = 1; t <= intervals; ++t) count(t) = R;
        return true;
    }
    if (Q > kSeriesRows) {
        message(70, {{objectName(BOUNDARY_COUNTS.ns + w), 12}}, status);
        return false;
    }
    if (Q < 0) return true;
    const int32_t times = MEMORYMOD::required(ARR::georst, status);
    const int32_t values = MEMORYMOD::required(ARR::geornb, status);
    if (times == 0 || values == 0) return false;
    MEMRR1(times, s.times, R, R + Q - 1, status);
    if (status == 0) MEMRR1(values, s.values, R, R + Q - 1, status);
    if (status != 0) return false;
    // An interval takes the row that holds its start: a row at the start
    // holds it, judged within the tolerance of the start's time (in double
    // precision, so that the row holds it in every time unit).
    auto after = [](float t) { return static_cast<double>(t) + seriesTolerance(t); };
    if (!(s.times[static_cast<size_t>(Q - 1)] > after(s.contim[0]))) return true;
    for (int32_t t = 1; t <= intervals; ++t) {
        const double at = after(s.contim[static_cast<size_t>(t - 1)]);
        for (int32_t x = 1; x < Q; ++x) {
            if (s.times[static_cast<size_t>(x - 1)] < at && at < s.times[static_cast<size_t>(x)]) {
                count(t) = static_cast<int32_t>(s.values[static_cast<size_t>(x - 1)]);
                break;
            }
        }
    }
    return true;
}

// Why a well does not pump in an output interval: its operating count
// there is 0 (the count of the well, or of the series row that holds the
// interval), the interval lies before the first row of its series, or
// after the last one (an interval without a row keeps the count 0).
enum class IdleReason { CountZero, BeforeSeries, AfterSeries };

// One information line per well and reason, at the start of the first
// interval the well misses for it (the flow step switches it off there
// without a word): the operating count nb 0 (BGVIER 45), the series that
// begins later (3561) or ends with its last row (3560), with the time of
// that row. s.times holds the well's Q series rows (operatingCounts read
// them).
void reportIdleWell(int32_t w, const std::vector<int32_t>& record, const WellScratch& s, int32_t intervals) {
    const int32_t nw = BOUNDARY_COUNTS.nw;
    const int32_t Q = record[3];
    bool shown[3] = {false, false, false};
    // The well by its row's name and the cell of its head row in words
    // (a head row gives no layer).
    const std::string name = objectName(BOUNDARY_COUNTS.ns + w);
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
    boundaryNodeCell(name, magnifier, column, row, layer);
    CatValues head;
    head.a(boundaryRowName(name, MODEL_SPOOL.codeForm), 13).i(column).i(row).i(magnifier);
    for (int32_t t = 1; t <= intervals; ++t) {
        if (s.operating[static_cast<size_t>(w - 1) + static_cast<size_t>(nw) * static_cast<size_t>(t - 1)] != 0)
            continue;
        const float from = s.contim[static_cast<size_t>(t - 1)];
        IdleReason reason = IdleReason::CountZero;
        float seriesRow = 0.0f;
        if (Q > 0 && Q <= kSeriesRows) {
            const double at = static_cast<double>(from) + seriesTolerance(from);
            if (!(at > s.times[0])) {
                reason = IdleReason::BeforeSeries;
                seriesRow = s.times[0];
            } else if (!(at < s.times[static_cast<size_t>(Q - 1)])) {
                reason = IdleReason::AfterSeries;
                seriesRow = s.times[static_cast<size_t>(Q - 1)];
            }
        }
        bool& said = shown[static_cast<int>(reason)];
        if (said) continue;
        said = true;
        int32_t ignored = 0;
        CatValues values = head;
        values.a(MODELTIMETEXT(from), 10);
        if (reason != IdleReason::CountZero) values.a(MODELTIMETEXT(seriesRow), 10);
        const int32_t number = reason == IdleReason::CountZero      ? 45
                               : reason == IdleReason::BeforeSeries ? 3561
                                                                    : 3560;
        CATMESS("BGVIER", number, values, ignored);
    }
}

// The first screen of a well that has no part in it (slot 0: none, the
// cells of every screen outside the model), and the field that leaves it
// none: its radius d_r or its length fl not above 0.01 m, its bottom sohle
// less than 0.05 m below its cell's top, or its length fl not above 0.05 m.
struct DroppedScreen {
    int32_t slot = 0, volume = 0;
    std::string_view field;
    float value = 0.0f, top = 0.0f;
};
DroppedScreen droppedScreen(int32_t slot, int32_t volume, float length, float radius, float bottom, float top) {
    if (!(radius > 0.01f)) return {slot, volume, "d_r", radius, top};
    if (!(length > 0.01f)) return {slot, volume, "fl", length, top};
    if (bottom + 0.05f > top) return {slot, volume, "sohle", bottom, top};
    return {slot, volume, "fl", length, top};
}

// BGVIER 40 for well w, left without screens while it pumps, then the row
// of the boundary table and the field that took its first screen, with its
// value: BGVIER 41 for its bottom, 42 for its length or radius (the row
// alone where every screen's cell lies outside the model).
void reportScreenless(int32_t w, const std::string& name, const DroppedScreen& d, std::span<const int32_t> divizu) {
    int32_t shown = 0;
    message(40, {{name, 12}}, shown);
    const int32_t ns = BOUNDARY_COUNTS.ns;
    const BoundaryRow row = d.slot == 0 ? boundaryRow(ns + w) : screenRow(w, d.slot, d.field, ns);
    if (row.record < 1) return;
    ERRORLOGMOD::OUTMESS(placeLineOf(row.table, row.record, d.field, d.slot == 0 ? "." : ":"));
    if (d.slot == 0) return;
    CatValues values;
    volumePlace(values, divizu, d.volume);
    if (d.field == "sohle") {
        values.r(d.value).r(d.top);
    } else {
        values.a(d.field, 4).r(d.value).r(d.field == "fl" && d.value > 0.01f ? 0.05f : 0.01f);
    }
    CATMESS("BGVIER", d.field == "sohle" ? 41 : 42, values, shown);
}

// The well's elements under construction.
class Elements {
  public:
    explicit Elements(const WellScratch& s) : s_(s) {}
    int32_t size() const { return n_; }
    // Appends an element; false when the scratch is full (it cannot be with
    // the input's layer positions, and is never written beyond).
    bool add(int32_t volume, float length, float radius, float kf, float bottom, float lower, float upper) {
        if (static_cast<size_t>(n_) >= s_.elements.size()) return false;
        const size_t e = static_cast<size_t>(n_++);
        s_.elements[e] = volume;
        s_.lengths[e] = length;
        s_.radii[e] = radius;
        s_.conductivities[e] = kf;
        s_.bottoms[e] = bottom;
        s_.elevations[2 * e] = lower;
        s_.elevations[2 * e + 1] = upper;
        s_.factors[e] = 0.0f;
        return true;
    }

  private:
    const WellScratch& s_;
    int32_t n_ = 0;
};

// The sub-volume of the subdivided cell whose centre is nearest to the
// point (the first of equal distances).
int32_t nearestSubVolume(const CentreVolumes& centres, int32_t entry, float x, float y) {
    int32_t best = 0;
    float nearest = 1e38f;
    for (int32_t v : centres.subVolumes(entry)) {
        const double dx = DIVIERDATA.xfv[static_cast<size_t>(v - 1)] - x;
        const double dy = DIVIERDATA.yfv[static_cast<size_t>(v - 1)] - y;
        const float d = static_cast<float>(dx * dx + dy * dy);
        if (d < nearest) {
            nearest = d;
            best = v;
        }
    }
    return best;
}

// Pieces of a horizontal well's path in the sub-volumes of a subdivided
// cell: sub-volume and straight length of each piece, at most (3 C) div 2
// (a further piece replaces the last one kept).
struct Piece {
    int32_t volume = 0;
    double length = 0.0;
};
std::vector<Piece> pathPieces(const CentreVolumes& centres, int32_t entry, const WellGeometry& g) {
    std::vector<Piece> pieces;
    // The path: words 2 to n + 1, word n + 1 the last of words 3 to 11 that
    // holds a coordinate.
    int32_t n = 0;
    for (int32_t word = 3; word <= 11; ++word)
        if (g.x[static_cast<size_t>(word - 1)] > kNoValueLimit) n = word - 1;
    if (n < 2) return pieces;
    const std::span<const float> px(g.x.data() + 1, static_cast<size_t>(n));
    const std::span<const float> py(g.y.data() + 1, static_cast<size_t>(n));
    const size_t most = static_cast<size_t>(3 * RUN.control.magnifierKind / 2);
    std::vector<float> xo(64), yo(64);
    for (int32_t v : centres.subVolumes(entry)) {
        const size_t i = static_cast<size_t>(v - 1);
        const double hx = DIVIERDATA.dxfv[i] / 2.0, hy = DIVIERDATA.dyfv[i] / 2.0;
        const double x = DIVIERDATA.xfv[i], y = DIVIERDATA.yfv[i];
        std::fill(xo.begin(), xo.end(), 0.0f);
        CLIPL4(static_cast<float>(x - hx), static_cast<float>(x + hx), static_cast<float>(y - hy),
               static_cast<float>(y + hy), px, py, n, xo, yo, static_cast<int32_t>(xo.size()));
        const int32_t points = static_cast<int32_t>(xo[0]);
        if (points < 1) continue;
        const double dx = static_cast<double>(xo[static_cast<size_t>(points)]) - xo[1];
        const double dy = static_cast<double>(yo[static_cast<size_t>(points)]) - yo[1];
        const Piece piece{v, std::sqrt(dx * dx + dy * dy)};
        if (pieces.size() < most) {
            pieces.push_back(piece);
        } else if (!pieces.empty()) {
            pieces.back() = piece;
        }
    }
    return pieces;
}

// Logarithmic well factor of an element of a well of the kind.
float wellFactor(int32_t kind, const std::vector<int32_t>& record, float radius, int32_t volume,
                 std::span<const float> dz) {
    const size_t v = static_cast<size_t>(volume - 1);
    switch (kind) {
        case 1: {
            const double dx = DIVIERDATA.dxfv[v], dy = DIVIERDATA.dyfv[v];
            return static_cast<float>(std::log(0.1404 * std::sqrt(dx * dx + dy * dy) / radius));
        }
        case 2:
            return static_cast<float>(std::log(realWord(record[10]) / (6.283185 * radius)));
        case 3:
            return static_cast<float>(std::log(static_cast<double>(dz[v]) / radius));
        default:
            return 0.0f;
    }
}

}  // namespace

void BGVIED(std::span<const int32_t> divizu, const WellScratch& s, int32_t d1, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvied"); };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nw = bc.nw, nbn = bc.ns;
    const int32_t ntimes = static_cast<int32_t>(s.contim.size());
    const int32_t intervals = std::max(ntimes - 1, 0);

    // 1. Inputs.
    CellKeyTable table;
    if (!table.build(divizu, status)) return fail();
    const bool withBottoms = exists(ARR::geobso);
    const int64_t cells = int64_t{nw} * d1, nvol = static_cast<int64_t>(divizu.size());
    using MEMORYMOD::readNamed;
    if (!readNamed(ARR::geobfl, s.bfl, cells, status) || !readNamed(ARR::geobkf, s.bkf, cells, status) ||
        !readNamed(ARR::geobrb, s.brb, cells, status) || !readNamed(ARR::contim, s.contim, ntimes, status) ||
        !readNamed(ARR::geopin, s.keys, cells, status) || !readNamed(ARR::divz, s.z, nvol, status) ||
        !readNamed(ARR::divdz, s.dz, nvol, status))
        return fail();
    if (withBottoms && !readNamed(ARR::geobso, s.bso, cells, status)) return fail();
    if (!withBottoms) std::fill(s.bso.begin(), s.bso.end(), kNoValue);
    std::fill(s.operating.begin(), s.operating.end(), 0);
    const int32_t georbg = MEMORYMOD::required(ARR::georbg, status);
    if (georbg == 0) return fail();

    // 2. Operating counts.
    std::vector<int32_t> record;
    for (int32_t w = 1; w <= nw; ++w) {
        BOUNDARY::readRecord(georbg, nbn + w, record, status);
        if (status != 0 || !operatingCounts(w, record, s, intervals, status)) return fail();
        reportIdleWell(w, record, s, intervals);
    }

    // 3. Elements.
    const CentreVolumes centres;
    Elements elements(s);
    bool faulty = false;
    for (int32_t w = 1; w <= nw; ++w) {
        const int32_t first = elements.size();
        int32_t most = 0;
        for (int32_t t = 1; t <= intervals; ++t)
            most =
                std::max(most, s.operating[static_cast<size_t>(w - 1) + static_cast<size_t>(nw) * (t - 1)]);
        BOUNDARY::readRecord(georbg, nbn + w, record, status);
        if (status != 0) return fail();
        const std::string name = objectName(nbn + w);
        const int32_t kind = record[1];
        const bool located =
            WELL_GEOMETRY.allocated && static_cast<size_t>(w) <= WELL_GEOMETRY.records.size();
        const WellGeometry geometry =
            located ? WELL_GEOMETRY.records[static_cast<size_t>(w - 1)] : WellGeometry{};
        float lowest = 1e38f;
        DroppedScreen dropped;
        for (int32_t k = 1; k <= d1; ++k) {
            const size_t at =
                static_cast<size_t>(k - 1) + static_cast<size_t>(d1) * static_cast<size_t>(w - 1);
            const int32_t key = s.keys[at];
            if (key == 0) continue;
            const int32_t v = table.volume(key);
            if (v == 0) continue;
            const float b = s.bso[at];
            const int32_t entry = centres.entry(v);
            if (kind <= 2) {
                int32_t e = v;
                if (entry > 0 && geometry.x[0] > kNoValueLimit && geometry.y[0] > kNoValueLimit) {
                    const int32_t nearest = nearestSubVolume(centres, entry, geometry.x[0], geometry.y[0]);
                    if (nearest > 0) e = nearest;
                }
                const float z = s.z[static_cast<size_t>(e - 1)];
                const float top = z + s.dz[static_cast<size_t>(e - 1)];
                const float length = b + 0.05f > top ? 0.0f : s.bfl[at];
                if (!(s.bfl[at] > 0.01f && s.brb[at] > 0.01f) || !(length > 0.05f)) {
                    if (dropped.slot == 0) dropped = droppedScreen(k, e, s.bfl[at], s.brb[at], b, top);
                    continue;
                }
                // A screen without a bottom reaches down to its cell's.
                const float lower = b > kNoValueLimit ? std::max(b, z) : z;
                elements.add(e, length, s.brb[at], s.bkf[at], b, lower, std::min(top, lower + length));
                lowest = std::min(lowest, b > kNoValueLimit ? b : z);
            } else {
                std::vector<Piece> pieces;
                if (entry > 0 && located) pieces = pathPieces(centres, entry, geometry);
                double sum = 0.0;
                for (const Piece& p : pieces) sum += p.length;
                if (!(sum > 0.0)) pieces.clear();
                if (pieces.empty()) pieces.push_back({v, sum});
                for (const Piece& p : pieces) {
                    const float length =
                        sum > 0.0 ? static_cast<float>(s.bfl[at] * p.length / sum) : s.bfl[at];
                    const float z = s.z[static_cast<size_t>(p.volume - 1)];
                    if (b < z || b > z + s.dz[static_cast<size_t>(p.volume - 1)]) {
                        int32_t shown = 0;
                        CatValues place;
                        CATMESS("BGVIER", 160, volumePlace(place, divizu, p.volume), shown);
                        faulty = true;
                    }
                    elements.add(p.volume, length, s.brb[at], s.bkf[at], b, 0.0f, 0.0f);
                    lowest = std::min(lowest, b);
                }
            }
        }
        s.counts[static_cast<size_t>(w - 1)] = elements.size() - first;
        // Lowest screen bottom and lowest admissible level of the well: the
        // higher of its head row's sohle and its lowest screen's bottom, the
        // latter alone where the head row leaves sohle blank (kept as 0).
        const float word12 = realWord(record[11]);
        if (word12 == 0.0f && !headRowGivesBottom(w)) {
            record[11] = wordOf(lowest);
        } else if (lowest < 5e37f) {
            record[11] = wordOf(std::max(word12, lowest));
        }
        if (realWord(record[8]) > kNoValueLimit)
            record[8] = wordOf(std::max(realWord(record[8]), realWord(record[11])));
        BOUNDARY::writeRecord(georbg, nbn + w, record, status);
        if (status != 0) return fail();
        if (elements.size() == first && most > 0) {
            reportScreenless(w, name, dropped, divizu);
            faulty = true;
        }
    }
    const int32_t nwe = elements.size();
    BGVIERDATA.nwe = nwe;

    // 4. Well factors.
    size_t e = 0;
    for (int32_t w = 1; w <= nw; ++w) {
        BOUNDARY::readRecord(georbg, nbn + w, record, status);
        if (status != 0) return fail();
        const std::string name = objectName(nbn + w);
        for (int32_t k = 0; k < s.counts[static_cast<size_t>(w - 1)]; ++k, ++e) {
            if (s.radii[e] == 0.0f) s.radii[e] = 0.4f;
            const float factor = wellFactor(record[1], record, s.radii[e], s.elements[e], s.dz);
            s.factors[e] = factor;
            if (!(factor > 0.0f)) {
                int32_t shown = 0;
                CatValues values;
                values.a(name.substr(0, 3), 4);
                CATMESS("BGVIER", 55, volumePlace(values, divizu, s.elements[e]), shown);
                faulty = true;
            }
        }
    }

    // 5. Faults end the build.
    if (faulty) {
        message(20, {}, status);
        return fail();
    }

    // 6. The arrays.
    const int32_t n = std::max(nwe, 1);
    const size_t used = static_cast<size_t>(nwe);
    auto defineSection = [&](std::string_view array, int32_t type, int32_t size,
                             std::span<const int32_t> values) {
        int32_t index = 0;
        MEMDEF(array, type, 4, std::max(size, 1), 0, 0, 0, index, status);
        if (status == 0 && !values.empty())
            MEMWI1(index, values, 1, static_cast<int32_t>(values.size()), status);
        return status == 0;
    };
    if (!defineSection(ARR::bgvinl, MEMORYMOD::kInteger, nwe + bc.nce, s.elements.first(used)) ||
        !defineSection(ARR::bgvnrb, MEMORYMOD::kInteger, nw + bc.nl, s.counts.first(static_cast<size_t>(nw))))
        return fail();
    std::vector<int32_t> operating(static_cast<size_t>(nw) * std::max(intervals, 1), 0);
    std::copy_n(s.operating.begin(), static_cast<size_t>(nw) * intervals, operating.begin());
    defineIntegers(ARR::bgvbrz, operating, nw, std::max(intervals, 1), status);
    auto realsOf = [&](std::span<const float> values, size_t width) {
        std::vector<float> v(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(width * used));
        v.resize(std::max<size_t>(v.size(), width), 0.0f);
        return v;
    };
    if (status == 0) defineReals(ARR::bgvfak, realsOf(s.factors, 1), n, 0, status);
    if (status == 0) defineReals(ARR::bgvbrb, realsOf(s.radii, 1), n, 0, status);
    if (status == 0) defineReals(ARR::bgvbfl, realsOf(s.lengths, 1), n, 0, status);
    if (status == 0) defineReals(ARR::bgvkfb, realsOf(s.conductivities, 1), n, 0, status);
    if (status == 0) defineReals(ARR::bgvefuo, realsOf(s.elevations, 2), 2, n, status);
    if (status == 0 && withBottoms) defineReals(ARR::bgvbso, realsOf(s.bottoms, 1), n, 0, status);
    if (status != 0) return fail();
}

void BGVIND(std::span<int32_t> pairs, std::span<int32_t> counts, std::span<int32_t> list, int32_t ndivind,
            int32_t nobj, int32_t elements, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvind"); };
    // Buffers too short for the pairs, counts and elements are short of
    // work area: BGVIER 10 with the missing kilobytes.
    const int64_t needed = 2 * std::max<int64_t>(int64_t{elements} + ndivind, 1);
    const int64_t missing = std::max<int64_t>(needed - static_cast<int64_t>(pairs.size()), 0) +
                            std::max<int64_t>(int64_t{nobj} - static_cast<int64_t>(counts.size()), 0) +
                            std::max<int64_t>(int64_t{elements} - static_cast<int64_t>(list.size()), 0);
    if (elements < 0 || ndivind < 0 || nobj < 0 || missing > 0) {
        CatValues values;
        values.i(AREA::missingKilobytes(-(std::max<int64_t>(missing, 1) * 4 + 7) / 8));
        CATMESS("BGVIER", 10, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    const size_t behind = 2 * static_cast<size_t>(elements);
    if (ndivind > 0) {
        const int32_t divind = MEMORYMOD::required(ARR::divind, status);
        if (divind == 0) return fail();
        MEMRI2(divind, pairs.subspan(behind), 1, 2, 1, ndivind, status);
        if (status != 0) return fail();
    }
    const int32_t bgvnrb = nobj > 0 ? MEMORYMOD::required(ARR::bgvnrb, status) : 0;
    const int32_t bgvinl = elements > 0 ? MEMORYMOD::required(ARR::bgvinl, status) : 0;
    if (status > 0) return fail();
    if (nobj > 0) MEMRI1(bgvnrb, counts, 1, nobj, status);
    if (status == 0 && elements > 0) MEMRI1(bgvinl, list, 1, elements, status);
    if (status != 0) return fail();
    size_t p = 0;
    for (int32_t i = 1; i <= nobj; ++i) {
        for (int32_t k = 0; k < counts[static_cast<size_t>(i - 1)] && p < static_cast<size_t>(elements);
             ++k, ++p) {
            pairs[2 * p] = i;
            pairs[2 * p + 1] = nobj + list[p];
        }
    }
    for (size_t c = behind; c < behind + 2 * static_cast<size_t>(ndivind); ++c) pairs[c] += nobj;
    // A model of one volume without wells and waters has no connection; its
    // list keeps one empty pair.
    const int32_t total = std::max(elements + ndivind, 1);
    if (elements + ndivind == 0) pairs[0] = pairs[1] = 0;
    defineIntegers(ARR::solind, pairs.first(2 * static_cast<size_t>(total)), 2, total, status);
    if (status != 0) return fail();
}

void BGVIER(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvier"); };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nw = bc.nw, nl = bc.nl, nr = bc.nf, nse = bc.nce;
    const int32_t nvol = DIVIERDATA.nvol;
    const int32_t ntimes = static_cast<int32_t>(elementCount(ARR::contim));
    BGVIERDATA.nwe = 0;

    // 1. The wells' elements.
    if (nw != 0) {
        const bool ok = inBlock("bgvied", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (!holdsVolumeCounts(bind)) return false;
            const int32_t d1 = bind.extents(ARR::geobrb)[0];
            if (!bind.holds(ARR::divizu, divizu, nvol) || MEMORYMOD::required(ARR::contim, status) == 0) return false;
            divizu = divizu.first(static_cast<size_t>(nvol));
            const int64_t cells = int64_t{nw} * d1;
            // A layer position of a horizontal well in a subdivided cell
            // gives up to (3 C) div 2 elements.
            const int64_t most = cells * std::max(1, 3 * subdivisionFactor() / 2);
            WellScratch s;
            s.brb = chunk<float>(cells);
            s.bfl = chunk<float>(cells);
            s.bkf = chunk<float>(cells);
            s.bso = chunk<float>(cells);
            s.keys = chunk<int32_t>(cells);
            s.elements = chunk<int32_t>(most);
            s.counts = chunk<int32_t>(nw);
            s.operating = chunk<int32_t>(int64_t{nw} * ntimes);
            s.lengths = chunk<float>(most);
            s.factors = chunk<float>(most);
            s.radii = chunk<float>(most);
            s.conductivities = chunk<float>(most);
            s.bottoms = chunk<float>(most);
            s.elevations = chunk<float>(2 * most);
            s.times = chunk<float>(kSeriesRows);
            s.values = chunk<float>(kSeriesRows);
            s.contim = chunk<float>(ntimes);
            s.z = chunk<float>(nvol);
            s.dz = chunk<float>(nvol);
            if (!enoughSpace("BGVIER", status)) return false;
            BGVIED(divizu, s, d1, status);
            return status == 0;
        });
        if (!ok) return fail();
    }

    // 2. The waters and their climate means.
    if (nl >= 1) {
        const bool ok = inBlock("bgvgew", status, [&]() {
            CouplingArrays a;
            if (!lockCouplingArrays(a, status)) return false;
            MEMORYMOD::Binding bind(status);
            auto rgvrkl = bind.optional<const int32_t>(ARR::rgvrkl);
            if (!holdsVolumeCounts(bind)) return false;
            if (!bind.holdsIfBound(ARR::rgvrkl, rgvrkl, int64_t{dimension(ARR::rgvrkl, 1)} * nvol)) return false;
            auto counts = chunk<int32_t>(nl);
            auto volumes = chunk<int32_t>(nse);
            if (!enoughSpace("BGVIER", status)) return false;
            BGVGEW::BGVGEW(a.divizu, counts, volumes, a.divindst, a.divindex, rgvrkl, dimension(ARR::rgvrkl, 1),
                           status);
            return status == 0;
        });
        if (!ok) return fail();
        if (EVAPORATION_SERIES.read && !inBlock("bgvgew", status, [&]() {
                BGVGEWKL(status);
                return status == 0;
            }))
            return fail();
    }

    // 3. The key curves of the river elements.
    if (nr > 0) {
        const int32_t flu = MEMORYMOD::required(ARR::geoflu, status);
        if (flu == 0) return fail();
        const int32_t nre = MEMORYMOD::entry(flu).d2;
        const int32_t maxper = dimension(ARR::rgvrkl, 1);
        const bool ok = inBlock("bgvkeyc", status, [&]() {
            auto geoflu = chunk<int32_t>(6 * int64_t{nre});
            auto rgvrkl = chunk<int32_t>(int64_t{maxper} * nvol);
            auto result = chunk<int32_t>(11 * int64_t{nre});
            if (!enoughSpace("BGVIER", status)) return false;
            if (nre > 0 && !MEMORYMOD::readNamed(ARR::geoflu, geoflu, 6 * int64_t{nre}, status)) return false;
            if (maxper > 0 && !MEMORYMOD::readNamed(ARR::rgvrkl, rgvrkl, int64_t{maxper} * nvol, status))
                return false;
            BGVKEYC(geoflu.first(6 * static_cast<size_t>(nre)),
                    rgvrkl.first(static_cast<size_t>(maxper) * static_cast<size_t>(nvol)), maxper, result,
                    status);
            return status == 0;
        });
        if (!ok) return fail();
    }

    // 4. The connection list of the flow system.
    const int32_t divind = MEMORYMOD::required(ARR::divind, status);
    if (divind == 0) return fail();
    const int32_t ndivind = MEMORYMOD::entry(divind).d2;
    const int32_t elements = BGVIERDATA.nwe + (nl >= 1 ? nse : 0);
    BGVIERDATA.nsolind = ndivind + elements;
    const int32_t nobj = nw + nl;
    const bool ok = inBlock("bgvind", status, [&]() {
        auto pairs = chunk<int32_t>(2 * std::max<int64_t>(int64_t{elements} + ndivind, 1));
        auto counts = chunk<int32_t>(nobj);
        auto list = chunk<int32_t>(elements);
        if (!enoughSpace("BGVIER", status)) return false;
        BGVIND(pairs, counts, list, ndivind, nobj, nobj != 0 ? elements : 0, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 5. The control of the wells, waters and rivers.
    if (nw + nl + nr != 0) {
        const bool done = inBlock("bgvcon", status, [&]() {
            BGVCON(static_cast<int32_t>(elementCount(ARR::georst)), static_cast<int32_t>(elementCount(ARR::keycq)),
                   status);
            return status == 0;
        });
        if (!done) return fail();
    }
    status = 0;
}
