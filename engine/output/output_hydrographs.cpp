// The hydrograph writer: the series of a run stored at every hydrograph
// output time in the file family of the save folder (output_gangline.h),
// while the engine holds its turn on the files.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "output.h"
#include "output_gangline.h"
#include "output_internal.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

using GANGLINE::Header;
using OUTPUTWORK::exists;

// Set at the start of the process, cleared by the first call that wrote
// every file.
bool g_firstCall = true;

int32_t dimension(std::string_view name, int32_t d) {
    return SUBBLDWORK::dimension(name, d);
}

// The shape of one plane of a two-plane array as the files need it: the
// extents of its dimensions before the plane index (0 for unused ones).
struct PlaneShape {
    std::array<int32_t, 3> extent{};
    int64_t size() const {
        int64_t n = 1;
        for (int32_t e : extent)
            if (e > 0) n *= e;
        return n;
    }
};

// Reads (direction 1) or writes (2) plane p of a two-plane array through the
// store's section forms, which check the array's type and extents.
template <class T>
void planeSection(int32_t index, const PlaneShape& s, int32_t p, std::span<T> buffer, int32_t direction,
                  int32_t& status) {
    const auto& e = s.extent;
    if constexpr (std::is_same_v<T, float>) {
        if (e[1] == 0) {
            direction == 1 ? MEMRR2(index, buffer, 1, e[0], p, p, status)
                           : MEMWR2(index, buffer, 1, e[0], p, p, status);
        } else if (e[2] == 0) {
            direction == 1 ? MEMRR3(index, buffer, 1, e[0], 1, e[1], p, p, status)
                           : MEMWR3(index, buffer, 1, e[0], 1, e[1], p, p, status);
        } else {
            direction == 1 ? MEMRR4(index, buffer, 1, e[0], 1, e[1], 1, e[2], p, p, status)
                           : MEMWR4(index, buffer, 1, e[0], 1, e[1], 1, e[2], p, p, status);
        }
    } else {
        if (e[1] == 0) {
            direction == 1 ? MEMRD2(index, buffer, 1, e[0], p, p, status)
                           : MEMWD2(index, buffer, 1, e[0], p, p, status);
        } else {
            direction == 1 ? MEMRD3(index, buffer, 1, e[0], 1, e[1], p, p, status)
                           : MEMWD3(index, buffer, 1, e[0], 1, e[1], p, p, status);
        }
    }
}

// Reads both planes of a two-plane array of the given plane shape (a name
// the catalogue lacks is the store's message).
template <class T>
bool readPlanes(std::string_view name, const PlaneShape& s, std::vector<T>& previous, std::vector<T>& current,
                int32_t& index, int32_t& status) {
    index = MEMNR(name);
    if (index == 0) {
        int64_t address = 0;
        MEMADR(name, address, status);
        return false;
    }
    const size_t n = static_cast<size_t>(s.size());
    planeSection(index, s, 1, std::span<T>(previous).first(n), 1, status);
    if (status == 0) planeSection(index, s, 2, std::span<T>(current).first(n), 1, status);
    return status == 0;
}

// Record k - 1 of the file with the previous values, record k with the
// current ones.
template <class T>
bool writePair(const std::string& file, int32_t n, int32_t k, std::span<const T> previous, std::span<const T> current,
               int32_t& status) {
    if constexpr (std::is_same_v<T, double>) {
        if (k >= 2) MEMRECW8(file, previous, n, k - 1, status);
        if (status == 0) MEMRECW8(file, current, n, k, status);
    } else {
        if (k >= 2) MEMRECWT(file, previous, n, k - 1, status);
        if (status == 0) MEMRECWT(file, current, n, k, status);
    }
    return status == 0;
}

// Names packed into words: count texts of width characters from a
// character array (blank texts beyond its length), each taking the first
// take characters, packed four to a word.
bool packNames(std::string_view array, int32_t count, int32_t take, std::vector<int32_t>& words, int32_t& status) {
    std::string texts;
    if (count > 0 && exists(array)) {
        const int32_t index = MEMORYMOD::required(array, status);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return false;
        texts.assign(static_cast<size_t>(std::max(length, 0)) * static_cast<size_t>(std::max(d1, 0)), ' ');
        MEMRDC(index, texts, status);
        if (status != 0) return false;
        std::string packed;
        for (int32_t n = 0; n < count; ++n) {
            const size_t at = static_cast<size_t>(n) * static_cast<size_t>(length);
            packed += FIXEDTEXT::fit(at < texts.size() ? std::string_view(texts).substr(at, static_cast<size_t>(length))
                                                       : std::string_view(),
                                     static_cast<size_t>(take));
        }
        texts = packed;
    } else {
        texts.assign(static_cast<size_t>(std::max(count, 0)) * static_cast<size_t>(take), ' ');
    }
    const size_t first = words.size();
    words.resize(first + texts.size() / 4);
    MOVCTI(texts, std::span<int32_t>(words).subspan(first), static_cast<int32_t>(texts.size()));
    return true;
}

}  // namespace

void resetHydrographWriter() {
    g_firstCall = true;
}

namespace {

// One writing of the hydrograph files at output time k: the counts of the
// model, the family's stem and header, the work buffers and the record
// writers that the steps share.
struct HydrographWrite {
    const int32_t G, k;
    int32_t& status;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t N = bc.sum();
    // The counts of the model.
    const int32_t B = bc.ns, W = bc.nw, L = bc.nl, R = bc.nf;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t E = std::max(RUN.control.transport.nrhm, 0);
    const int32_t A = exists(ARR::geobln) ? static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geobln)) : 0;
    const int32_t K = exists(ARR::geoblki) ? dimension(ARR::geoblki, 2) : 0;
    const int32_t F = exists(ARR::geoqfl) ? dimension(ARR::geoqfl, 1) : 0;
    const int32_t M = std::max(MESSSTELLEN::nmess, 0);
    std::string groupArray{};
    int32_t b = 0;
    int32_t P = 0;
    const int32_t S = GANGDATA::STATE.storedTimes;
    const int32_t rows = exists(ARR::contim) ? static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::contim)) : 0;
    const int32_t T = rows + std::max(S - 1, 0);
    const bool results = C > 0 && L > 0 && exists(ARR::tramares);
    const bool discharges = M > 0 && GANGDATA::STATE.wellDischarge;
    const bool first = g_firstCall;
    const int32_t firstRecord = k == 2 ? 1 : (S > 0 && k == S + 1) ? S + 1 : 0;
    const float none = GANGLINE::noValue();
    std::string stem{};
    Header h{};
    Header shapes{};
    // Work buffers, each at least as long as the longest record.
    std::vector<float> planeA{}, planeB{};
    std::vector<double> doubleA{}, doubleB{};

    // The shape of the records of a file: the header with the balance-group
    // file of this model.
    GANGLINE::RecordShape shape(std::string_view extension) const {
        return GANGLINE::recordShape(extension, shapes, T);
    }
    // The records of the run initialised, at the first writing.
    template <class Fill>
    bool initialise(std::string_view extension, Fill fill) {
        if (!first || firstRecord == 0 || firstRecord > T) return true;
        const GANGLINE::RecordShape s = shape(extension);
        const std::string file = stem + std::string(extension);
        if constexpr (std::is_same_v<Fill, double>) {
            MEMRECIN8(file, fill, static_cast<int32_t>(s.values), firstRecord, T, status);
        } else {
            MEMRECINI(file, fill, static_cast<int32_t>(s.values), firstRecord, T, status);
        }
        return status == 0;
    }
    template <class Value>
    bool pair(std::string_view extension, std::span<const Value> previous, std::span<const Value> current) {
        return writePair(stem + std::string(extension), static_cast<int32_t>(shape(extension).values), k, previous,
                         current, status);
    }
    bool planes(std::string_view name, const PlaneShape& s, int32_t& index) {
        return readPlanes(name, s, planeA, planeB, index, status);
    }
    bool planes8(std::string_view name, const PlaneShape& s, int32_t& index) {
        return readPlanes(name, s, doubleA, doubleB, index, status);
    }
    // Plane 1 of an array made what was written as current.
    bool keep(int32_t index, const PlaneShape& s) {
        planeSection(index, s, 1, std::span<float>(planeB).first(static_cast<size_t>(s.size())), 2, status);
        return status == 0;
    }
    bool keep8(int32_t index, const PlaneShape& s) {
        planeSection(index, s, 1, std::span<double>(doubleB).first(static_cast<size_t>(s.size())), 2, status);
        return status == 0;
    }
    void filled(size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (planeA[i] < GANGLINE::kNoValueLimit) planeA[i] = planeB[i];
    }

    void groupFile();
    bool header(int32_t words, int32_t values);
    bool names();
    bool times();
    bool heads();
    bool flows();
    bool groupSums();
    bool balances(bool withGroups);
    bool soluteInflow();
    bool gauges(std::string_view extension, MESSSTELLEN::GaugePlanes& p);
    bool observationWells();
};

// The balance-group file of the model: the newest of the group arrays.
void HydrographWrite::groupFile() {
    for (const auto& [name, base] : {std::pair{ARR::geobig03, 7}, {ARR::geobig99, 6}, {ARR::geobig96, 5}})
        if (groupArray.empty() && exists(name)) {
            groupArray = name;
            b = base;
        }
    const int32_t groupRows = groupArray.empty() ? 0 : dimension(groupArray, 1);
    P = groupArray.empty() ? 0 : std::max((groupRows - b - L - R) / 2, 0);
}

// The family's stem and header, and the work buffers.
bool HydrographWrite::header(int32_t words, int32_t values) {
    if (!GANGLINE::familyStem(stem, status)) return false;
    int32_t kept = 0;
    if (!GANGLINE::readHeader(stem + "inf", h, kept, status)) return false;
    const int32_t variant = kept > GANGLINE::kGroupVariant ? h[GANGLINE::kGroupVariant] : 0;
    h = {N, C, E, k, MODEL_TIME.timeUnit, MODEL_TIME.flowUnit, A + 1, B + W, L, P, M, K, G, variant, F,
         MODEL_SPOOL.codeForm == 2 ? 2 : 1, -1, 16};
    shapes = h;
    shapes[GANGLINE::kGroupVariant] = b;
    int64_t longest4 = std::max<int64_t>(words, GANGLINE::kHeaderWords), longest8 = std::max<int64_t>(values, 1);
    for (std::string_view e : {"nam", "tim", "hra", "qgr", "qfl", "eig", "res", "peg", "pem"})
        longest4 = std::max(longest4, shape(e).values);
    for (std::string_view e : {"bib", "bil", "bgn", "bgk", "big"}) longest8 = std::max(longest8, shape(e).values);
    return SUBBLDWORK::allocate(planeA, static_cast<size_t>(longest4), 0.0f, "the hydrograph buffers", status) &&
           SUBBLDWORK::allocate(planeB, static_cast<size_t>(longest4), 0.0f, "the hydrograph buffers", status) &&
           SUBBLDWORK::allocate(doubleA, static_cast<size_t>(longest8), 0.0, "the hydrograph buffers", status) &&
           SUBBLDWORK::allocate(doubleB, static_cast<size_t>(longest8), 0.0, "the hydrograph buffers", status);
}

// 8. The names: of the nodes, balance areas, observation wells, balances,
// balance classes and groups.
bool HydrographWrite::names() {
    std::vector<int32_t> record;
    if (!packNames(ARR::georbn, N, 12, record, status)) return false;
    if (A > 0) {
        std::vector<int32_t> areas(static_cast<size_t>(A));
        MEMRDI(MEMORYMOD::required(ARR::geobln, status), areas, status);
        if (status != 0) return false;
        record.insert(record.end(), areas.begin(), areas.end());
    }
    // The observation wells' names from their master records, which stay
    // for the run (the location records are released by the build).
    std::string wellNames;
    for (int32_t j = 0; j < M; ++j) {
        const auto& r = MESSSTELLEN::PEGSTAMM.record;
        wellNames += FIXEDTEXT::fit(static_cast<size_t>(j) < r.size() ? std::string_view(r[static_cast<size_t>(j)].name)
                                                                       : std::string_view(),
                                    16);
    }
    const size_t at = record.size();
    record.resize(at + 4 * static_cast<size_t>(M));
    MOVCTI(wellNames, std::span<int32_t>(record).subspan(at), 16 * M);
    if (K > 0) {
        std::vector<int32_t> triples(3 * static_cast<size_t>(K), 0);
        if (exists(ARR::geoblkn)) MEMRI2(MEMORYMOD::required(ARR::geoblkn, status), triples, 1, 3, 1, K, status);
        if (status != 0) return false;
        record.insert(record.end(), triples.begin(), triples.end());
    }
    if (groupArray == ARR::geobig03 && P >= 1 && !packNames(ARR::geobilgn, P, 8, record, status)) return false;
    if (!packNames(ARR::geogroun, G, 8, record, status)) return false;
    MEMRECWT(stem + "nam", std::span<const int32_t>(record), static_cast<int32_t>(record.size()), 1, status);
    return status == 0;
}

// 8. The output times, as dates in a calendar model.
bool HydrographWrite::times() {
    std::vector<float> times(static_cast<size_t>(std::max(T, 0)), 0.0f);
    const int64_t given = exists(ARR::geotg) ? std::min<int64_t>(SUBBLDWORK::elementCount(ARR::geotg), T) : 0;
    if (given > 0) {
        std::vector<float> geotg(static_cast<size_t>(SUBBLDWORK::elementCount(ARR::geotg)));
        MEMRDR(MEMORYMOD::required(ARR::geotg, status), geotg, status);
        if (status != 0) return false;
        std::copy_n(geotg.begin(), given, times.begin());
    }
    if (MODEL_TIME.timeUnit == 6) {
        std::string dates;
        for (int32_t t = 0; t < T; ++t) {
            std::string date(10, ' ');
            float time = times[static_cast<size_t>(t)] + MODEL_TIME.tolerance;
            if (t < given) GEODAT(date, time, 2);
            dates += FIXEDTEXT::fit(date, 12);
        }
        std::vector<int32_t> packed(3 * static_cast<size_t>(T));
        MOVCTI(dates, packed, 12 * T);
        if (T > 0) MEMRECWT(stem + "tim", std::span<const int32_t>(packed), 3 * T, 1, status);
    } else if (T > 0) {
        MEMRECWT(stem + "tim", std::span<const float>(times), T, 1, status);
    }
    return status == 0;
}

// Heads: a current head of 0 without discharge is no value; a missing or
// zero previous head takes the current one.
bool HydrographWrite::heads() {
    int32_t index = 0;
    const PlaneShape series{{N, 0, 0}};
    if (!initialise("hra", none) || !planes(ARR::geoh96, series, index)) return false;
    const int32_t h96 = index;
    std::vector<float> q(static_cast<size_t>(N));
    planeSection(MEMNR(ARR::geoq96), series, 2, std::span<float>(q), 1, status);
    if (status != 0) return false;
    for (size_t i = 0; i < static_cast<size_t>(N); ++i) {
        float& hc = planeB[i];
        float& hp = planeA[i];
        if (hc < GANGLINE::kNoValueLimit || (hc == 0.0f && (q[i] == 0.0f || q[i] < GANGLINE::kNoValueLimit))) {
            hc = none;
        } else if (hp == 0.0f || hp < GANGLINE::kNoValueLimit) {
            hp = hc;
        }
    }
    return pair<float>("hra", planeA, planeB) && keep(h96, series);
}

// Discharges, with the group sums of the boundary-condition nodes and
// wells, the river discharges and the components.
bool HydrographWrite::flows() {
    int32_t index = 0;
    const PlaneShape series{{N, 0, 0}};
    if (!initialise("qra", none) || !planes(ARR::geoq96, series, index)) return false;
    filled(static_cast<size_t>(N));
    if (!pair<float>("qra", planeA, planeB) || !keep(index, series)) return false;
    if (G > 0 && !groupSums()) return false;
    if (F > 0) {
        const PlaneShape rivers{{F, 0, 0}};
        if (!initialise("qfl", none) || !planes(ARR::geoqfl, rivers, index)) return false;
        filled(static_cast<size_t>(F));
        if (!pair<float>("qfl", planeA, planeB) || !keep(index, rivers)) return false;
    }
    if (C > 0) {
        const PlaneShape eig{{N, C, 0}};
        if (!initialise("eig", none) || !planes(ARR::geoeig96, eig, index)) return false;
        const size_t n = static_cast<size_t>(eig.size());
        filled(n);
        if (!pair<float>("eig", planeA, planeB) || !keep(index, eig)) return false;
    }
    return true;
}

// The discharge sums of the groups into "geoqgr" and their file.
bool HydrographWrite::groupSums() {
    std::vector<float> sums(2 * static_cast<size_t>(G), 0.0f);
    std::vector<int32_t> groups(3 * static_cast<size_t>(B + W), 0);
    if (B + W > 0) MEMRI2(MEMORYMOD::required(ARR::geogroup, status), groups, 1, 3, 1, B + W, status);
    if (status != 0) return false;
    for (size_t i = 0; i < static_cast<size_t>(B + W); ++i)
        for (size_t s = 0; s < 3; ++s) {
            const int32_t g = groups[3 * i + s];
            if (g < 1 || g > G) continue;
            if (planeA[i] > GANGLINE::kGroupLimit) sums[static_cast<size_t>(g - 1)] += planeA[i];
            if (planeB[i] > GANGLINE::kGroupLimit) sums[static_cast<size_t>(G + g - 1)] += planeB[i];
        }
    int32_t qgr = 0;
    MEMDEF(ARR::geoqgr, MEMORYMOD::kReal, 4, G, 2, 0, 0, qgr, status);
    if (status == 0) MEMWTR(qgr, sums, status);
    if (status == 0 && initialise("qgr", none)) {
        // Record 1, the start, holds the sums of the start's flows, which
        // the first writing gives as the previous ones (record 1 of
        // gangline.qra).
        if (k == 2 && firstRecord == 1)
            MEMRECWT(stem + "qgr", std::span<const float>(sums).first(static_cast<size_t>(G)), G, 1, status);
        if (status == 0)
            MEMRECWT(stem + "qgr", std::span<const float>(sums).subspan(static_cast<size_t>(G)), G, k, status);
    }
    return status == 0;
}

// Balances; withGroups: with the balances of the boundary groups (a model of
// boundary objects).
bool HydrographWrite::balances(bool withGroups) {
    int32_t index = 0;
    if (K > 0) {
        const PlaneShape bib{{C + 1, K, 0}};
        if (!initialise("bib", 0.0) || !planes8(ARR::geobib96, bib, index) ||
            !pair<double>("bib", doubleA, doubleB) || !keep8(index, bib))
            return false;
    }
    const PlaneShape bil{{6, A + 1, 0}};
    if (!initialise("bil", 0.0) || !planes8(ARR::geobil96, bil, index) || !pair<double>("bil", doubleA, doubleB) ||
        !keep8(index, bil))
        return false;
    if (withGroups && !groupArray.empty()) {
        const std::string_view extension = GANGLINE::groupExtension(b);
        const PlaneShape groups{{b + L + R + 2 * P, L, 0}};
        if (!initialise(extension, 0.0) || !planes8(groupArray, groups, index) ||
            !pair<double>(extension, doubleA, doubleB) || !keep8(index, groups))
            return false;
    }
    return true;
}

// The solute inflow into the surface waters over the interval that ends
// now, and over the last row at the end of the run.
bool HydrographWrite::soluteInflow() {
    if (results) {
        const int32_t g = CURRENT_INTERVAL.row;
        const int32_t n = 4 * L * C;
        const int32_t mares = MEMORYMOD::required(ARR::tramares, status);
        std::span<float> slice = std::span<float>(planeA).first(static_cast<size_t>(n));
        if (!initialise("res", 0.0f)) return false;
        MEMRR4(mares, slice, 1, 4, 1, L, 1, C, g, g, status);
        if (status == 0 && k >= 2) MEMRECWT(stem + "res", std::span<const float>(slice), n, k - 1, status);
        if (status == 0 && g == rows - 1) {
            MEMRR4(mares, slice, 1, 4, 1, L, 1, C, rows, rows, status);
            if (status == 0) MEMRECWT(stem + "res", std::span<const float>(slice), n, k, status);
        }
        return status == 0;
    }
    if (first && k == 2) FILEDELETE(stem + "res", status);
    return status == 0;
}

// The file of the observation wells' planes p.
bool HydrographWrite::gauges(std::string_view extension, MESSSTELLEN::GaugePlanes& p) {
    const size_t n = 2 * static_cast<size_t>(M);
    if (p.allocated && p.wells == M) {
        std::copy_n(p.values.begin(), n, planeA.begin());
        std::copy_n(p.values.begin() + static_cast<std::ptrdiff_t>(n), n, planeB.begin());
    } else {
        std::fill_n(planeA.begin(), n, none);
        std::fill_n(planeB.begin(), n, none);
    }
    if (!initialise(extension, 0.0f) || !pair<float>(extension, planeA, planeB)) return false;
    if (p.allocated && p.wells == M) std::copy_n(planeB.begin(), n, p.values.begin());
    return true;
}

// The observation wells.
bool HydrographWrite::observationWells() {
    if (M > 0 && !gauges("peg", MESSSTELLEN::GEOPEG96)) return false;
    if (discharges && !gauges("peq", MESSSTELLEN::GEOPEQ96)) return false;
    if (M > 0 && C > 0) {
        int32_t index = 0;
        const PlaneShape pem{{M, 2, C + E}};
        if (!initialise("pem", 0.0f) || !planes(ARR::geopem96, pem, index)) return false;
        if (!pair<float>("pem", planeA, planeB) || !keep(index, pem)) return false;
    }
    return true;
}

}  // namespace

void OUTGANG(int32_t words, int32_t values, int32_t G, int32_t k, int32_t& status) {
    status = 0;
    // A model of no boundary object writes the files for its observation
    // wells alone.
    if (!GANGDATA::recordsHydrographs()) return;
    HydrographWrite w{.G = G, .k = k, .status = status};
    w.groupFile();

    // The turn on the files; given back on every way out.
    HYDROTURN::EngineTurn turn;
    if (!turn.take(status)) return CATERR("outgang");
    auto leave = [&] {
        int32_t released = 0;
        turn.giveBack(released);
        CATERR("outgang");
    };
    if (!w.header(words, values)) return leave();
    // 7. The header, with the latest output time.
    MEMRECWT(w.stem + "inf", std::span<const int32_t>(w.h), GANGLINE::kHeaderWords, 1, status);
    if (status != 0) return leave();
    // 8. Names and times, once per process.
    if (w.first && (!w.names() || !w.times())) return leave();
    // 9. The series files: in a model of no boundary object those of the
    // observation wells and the balances, which the header announces and
    // the model has all the same.
    const bool boundaries = BOUNDARY_COUNTS.sum() > 0;
    if (boundaries && (!w.heads() || !w.flows())) return leave();
    if (!w.balances(boundaries)) return leave();
    if (boundaries && !w.soluteInflow()) return leave();
    if (!w.observationWells()) return leave();
    // 10. The turn given back.
    g_firstCall = false;
    GANGDATA::STATE.timesWritten = k;
    if (!turn.giveBack(status)) return CATERR("outgang");
}

VELDRA_SUBSYSTEM(hydrograph_writer, resetHydrographWriter)
