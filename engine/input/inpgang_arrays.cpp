// The hydrograph work arrays of a run and the release of a saved run's
// series.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "inpgang.h"
#include "inpgang_internal.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/storage.h"

namespace INPGANGWORK {

namespace {

// Dimension d (1 to 4) of a named array, 0 when there is none.
int32_t dimensionOf(std::string_view name, int32_t d) {
    const int32_t index = MEMNR(name);
    if (index == 0) return 0;
    const auto& e = MEMORYMOD::entry(index);
    return d == 1 ? e.d1 : d == 2 ? e.d2 : d == 3 ? e.d3 : e.d4;
}

}  // namespace

ModelCounts modelCounts() {
    ModelCounts c;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    c.N1 = bc.ns;
    c.N2 = bc.nw;
    c.N3 = bc.nl;
    c.N4 = bc.nf;
    c.NS = bc.sum();
    c.NQF = bc.nfe;
    c.NW = std::max(MESSSTELLEN::nmess, 0);
    c.NG = bc.balanceClasses;
    c.NM1 = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    c.NM2 = std::max(RUN.control.transport.nrhm, 0);
    c.NM = c.NM1 + c.NM2;
    c.NR = dimensionOf(ARR::geogroun, 1);
    c.NK = dimensionOf(ARR::geoblkn, 2);
    c.NKI = dimensionOf(ARR::geoblki, 2);
    c.NB1 = dimensionOf(ARR::geobln, 1) + 1;
    return c;
}

void release(GANGDATA::SavedSeries& series) {
    series = GANGDATA::SavedSeries{};
}

bool allocate(GANGDATA::SavedSeries& series, std::array<int32_t, 4> extent, int32_t rank, std::string_view,
              int32_t& status) {
    if (series.allocated) {
        // A second allocation without a release in between.
        ERRORLOGMOD::OUTMESS("Attempting to allocate already allocated variable");
        status = 4;
        return false;
    }
    int64_t count = 1;
    for (int32_t d = 0; d < rank; ++d) count *= std::max(extent[static_cast<size_t>(d)], 0);
    if (!storageGranted("", status, [&] { series.values.assign(static_cast<size_t>(count), kNoValue); }))
        return false;
    series.extent = extent;
    series.rank = rank;
    series.allocated = true;
    return true;
}

}  // namespace INPGANGWORK

namespace {

using namespace INPGANGWORK;

// The no-value mark of the files and arrays.
const float kMarkFloat = std::bit_cast<float>(0xFE967699u);
constexpr double kMarkDouble = -1.0e38;

// Writes the mark into every element of a real or double array of the
// extents (0 for an unused dimension), in blocks of at most 100 elements
// along the first dimension from one buffer of the mark.
template <class T>
void clearArray(int32_t index, const std::array<int32_t, 4>& e, int32_t& status) {
    std::array<T, 100> mark{};
    if constexpr (std::is_same_v<T, float>) {
        mark.fill(kMarkFloat);
    } else {
        mark.fill(kMarkDouble);
    }
    int32_t dims = 0;
    while (dims < 4 && e[static_cast<size_t>(dims)] > 0) ++dims;
    const int32_t J = dims >= 2 ? e[1] : 1, K = dims >= 3 ? e[2] : 1, L = dims >= 4 ? e[3] : 1;
    for (int32_t l = 1; l <= L; ++l)
        for (int32_t k = 1; k <= K; ++k)
            for (int32_t j = 1; j <= J; ++j)
                for (int32_t i = 1; i <= e[0]; i += 100) {
                    const int32_t last = std::min(i + 99, e[0]);
                    const std::span<const T> block(mark.data(), static_cast<size_t>(last - i + 1));
                    if constexpr (std::is_same_v<T, float>) {
                        if (dims == 2) MEMWR2(index, block, i, last, j, j, status);
                        if (dims == 3) MEMWR3(index, block, i, last, j, j, k, k, status);
                        if (dims == 4) MEMWR4(index, block, i, last, j, j, k, k, l, l, status);
                    } else {
                        if (dims == 2) MEMWD2(index, block, i, last, j, j, status);
                        if (dims == 3) MEMWD3(index, block, i, last, j, j, k, k, status);
                        if (dims == 4) MEMWD4(index, block, i, last, j, j, k, k, l, l, status);
                    }
                    if (status != 0) return;
                }
}

// Defines a work array and clears it; false after a failure.
template <class T>
bool defineCleared(std::string_view name, const std::array<int32_t, 4>& e, int32_t& status) {
    constexpr int32_t type = std::is_same_v<T, float> ? MEMORYMOD::kReal : MEMORYMOD::kDouble;
    int32_t index = 0;
    MEMDEF(name, type, static_cast<int32_t>(sizeof(T)), e[0], e[1], e[2], e[3], index, status);
    if (status == 0) clearArray<T>(index, e, status);
    return status == 0;
}

// The well discharge switch: some observation well watches the series of a
// boundary condition or of a well (by its protection-target text), not one
// of a water. The series run boundary conditions 1 to N1, wells to N1 + N2,
// waters to N1 + N2 + N3, rivers after them: the last well, and the one
// boundary condition of a model without wells and waters, are no water.
bool wellDischarge(const ModelCounts& c, int32_t& status) {
    const auto& wells = MESSSTELLEN::MESSORT;
    if (!wells.allocated || c.NS < 1) return false;
    std::string names(12 * static_cast<size_t>(c.NS), ' ');
    MEMRC1(MEMNR(ARR::georbn), names, 1, c.NS, status);
    if (status != 0) return false;
    for (int32_t j = 1; j <= c.NW && static_cast<size_t>(j) <= wells.record.size(); ++j) {
        const std::string target = FIXEDTEXT::fit(wells.record[static_cast<size_t>(j - 1)].namkop, 12);
        if (FIXEDTEXT::isBlank(target) || target == FIXEDTEXT::fit("schutzziel", 12)) continue;
        for (int32_t k = 1; k <= c.NS; ++k) {
            if (names.compare(12 * static_cast<size_t>(k - 1), 12, target) != 0) continue;
            if (k <= c.N1 + c.N2 || k > c.N1 + c.N2 + c.N3) return true;
            break;
        }
    }
    return false;
}

}  // namespace

void INPGNGDF(int32_t& status) {
    status = 0;
    const ModelCounts c = modelCounts();
    auto fail = [&] { CATERR("inpgngdf"); };
    if (c.NS > 0) {
        if (!defineCleared<float>(ARR::geoh96, {c.NS, 2, 0, 0}, status) ||
            !defineCleared<float>(ARR::geoq96, {c.NS, 2, 0, 0}, status))
            return fail();
        if (c.NQF > 0 && !defineCleared<float>(ARR::geoqfl, {c.NQF, 2, 0, 0}, status)) return fail();
    }
    if (c.NR > 0 && !defineCleared<float>(ARR::geoqgr, {c.NR, 2, 0, 0}, status)) return fail();
    if (c.NM1 > 0 && c.NS > 0 && !defineCleared<float>(ARR::geoeig96, {c.NS, c.NM, 2, 0}, status)) return fail();
    if (c.NK > 0 && !defineCleared<double>(ARR::geobib96, {c.NM + 1, c.NK, 2, 0}, status)) return fail();
    GANGDATA::STATE.areasPlusOne = c.NB1;
    if (!defineCleared<double>(ARR::geobil96, {6, c.NB1, 2, 0}, status)) return fail();
    // Without waters there is no water to carry the balance of a group.
    GANGDATA::STATE.balanceGroups = c.NG;
    if (c.NG > 0 && c.N3 > 0 &&
        !defineCleared<double>(ARR::geobig03, {c.N3 + c.N4 + 2 * c.NG + 7, c.N3, 2, 0}, status))
        return fail();
    if (c.NW > 0) {
        MESSSTELLEN::ALLOCGEOPEG96(c.NW, status);
        if (status != 0) return fail();
        if (wellDischarge(c, status)) GANGDATA::STATE.wellDischarge = true;
        if (status != 0) return fail();
        if (GANGDATA::STATE.wellDischarge) {
            MESSSTELLEN::ALLOCGEOPEQ96(c.NW, status);
            if (status != 0) return fail();
        }
        if (c.NM > 0 && !defineCleared<float>(ARR::geopem96, {c.NW, 2, c.NM, 2}, status)) return fail();
    }
}

void DELPEGANG(int32_t& status) {
    status = 0;
    release(GANGDATA::PEGSAV);
    release(GANGDATA::PEQSAV);
    release(GANGDATA::PEMSAV);
}

void OUTGNGD(int32_t& status) {
    status = 0;
    for (const char* name : {ARR::geoeigt, ARR::geobir}) {
        const int32_t index = MEMNR(name);
        if (index == 0) continue;
        MEMDEL(index, status);
        if (status != 0) return CATERR("outgngd");
    }
    release(GANGDATA::HRASAV);
    release(GANGDATA::QRASAV);
    DELPEGANG(status);
}
