// Faults: flow barriers between neighbouring cells, given as three factors
// per cell (one per grid direction) in the table of "#stoeru". Every cell
// that the table does not name keeps the factor 1 in all directions.
#include <algorithm>
#include <array>
#include <string>

#include "field_ranges.h"
#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

// Slots of the fault table.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"lupe", kFieldText, true},
                                                                {"is", kFieldInteger, true},
                                                                {"jz", kFieldInteger, true},
                                                                {"mg", kFieldInteger, true},
                                                                {"stox", kFieldReal, true},
                                                                {"stoy", kFieldReal, true},
                                                                {"stoz", kFieldReal, true},
                                                                {"com", kFieldText, false}})};
// The slots are looked up by field name, so reordering kFields cannot misalign the row handler.
// The optional "com" gets no constant because the handler does not read it.
constexpr int32_t kLupe = kFields.slot("lupe"), kIs = kFields.slot("is"), kJz = kFields.slot("jz"),
                  kMg = kFields.slot("mg"), kStox = kFields.slot("stox"), kStoy = kFields.slot("stoy"),
                  kStoz = kFields.slot("stoz");

// The fault array of grid k: "geosto" or the magnifier's code and "sto".
std::string faultArray(int32_t k) {
    return ARR::magnifierName(ARR::geosto, k);
}

bool defined(int32_t k) {
    // Grid 0 is the global grid and needs no record. For a magnifier the range test stands first,
    // so the record is not indexed beyond its last entry; a lucode of 0 marks an unused record.
    return k == 0 || (k <= kMagnifierRecords && MAGNIFIERS.record[static_cast<size_t>(k)].lucode != 0);
}

}  // namespace

// Works in two passes: every grid first gets a complete array of ones, then each accepted table
// row overwrites the three factors of one cell. The buffer is work space for the first pass only.
// On return status is 0 when no row was warned about or rejected, -1 when some were, and positive
// when the reading failed.
void READSTO(Folder, Folder, int32_t& entry, std::span<float> buffer, int32_t& status) {
    status = 0;
    // Every factor 1: the global grid and each defined magnifier.
    int64_t largest = 0;
    for (int32_t k = 0; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        if (defined(k)) largest = std::max(largest, gridCells(k));
    }
    if (3 * largest > static_cast<int64_t>(buffer.size())) {
        CatValues values;
        // The shortage in units of 1024 bytes, rounded up, at 4 bytes a float. With 1000 cells and
        // a buffer of 2000 floats, 1000 floats are missing: (4000 + 1023) / 1024 gives 4. The
        // difference is unsigned, so it is only meaningful inside this branch, where it is
        // positive.
        values.i(static_cast<int32_t>(
            std::min<int64_t>((4 * (3 * largest - buffer.size()) + 1023) / 1024, INT32_MAX)));
        INPWAR(10, values, status);
        if (status <= 0) status = 4;
        CATERR("readsto");
        return;
    }
    // One fill for the largest grid serves all of them, since each grid below writes just the
    // leading part it needs.
    std::fill_n(buffer.begin(), 3 * largest, 1.0f);
    for (int32_t k = 0; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        if (!defined(k)) continue;
        int32_t m = 0;
        int32_t n = 0;
        int32_t l = 0;
        gridSize(k, m, n, l);
        int32_t index = 0;
        // The direction is the first dimension, ahead of column, row and layer; the write of a
        // table row relies on this order.
        MEMDEF(faultArray(k), 4, 4, 3, m, n, l, index, status);
        if (status == 0) MEMWTR(index, buffer.first(static_cast<size_t>(3 * gridCells(k))), status);
        if (status > 0) {
            CATERR("readsto");
            return;
        }
    }

    InputTable t = tableOfEntry("readsto", entry);
    t.stream = true;
    INPUTFIELDS::request(t, kFields);
    // Zero factors are reported until the user accepts them.
    float zeroLimit = 0.0f;
    bool asked = false;
    bool warned = false;
    FIELDRANGES::RangePlan ranges{};  // of the table's request, taken at its first row
    bool planned = false;
    READTABLE(
        t,
        [&](int32_t, int32_t& s) {
            if (!planned) {
                ranges = FIELDRANGES::RangePlan(FIELDRANGES::kFaults, static_cast<int32_t>(kFields.requests.size()));
                planned = true;
            }
            const auto& r = DBASE::REQUEST;
            // Notes the warning for the final status as well; reading goes on unless INPWAR makes
            // s positive.
            auto warn = [&](int32_t number) {
                INPWAR(number, CatValues(), s);
                warned = true;
            };
            int32_t k = 0;
            char code = ' ';
            const RowGrid grid = rowGrid(r[kLupe].textValue, k, code);
            // A grid that is left out drops its row silently, without affecting the final status.
            if (grid == RowGrid::LeftOut) return;
            if (grid != RowGrid::Known) return warn(grid == RowGrid::Unreadable ? 570 : 575);
            const int32_t i = r[kIs].intValue;
            const int32_t j = r[kJz].intValue;
            const int32_t l = r[kMg].intValue;
            const std::array<float, 3> factors = {static_cast<float>(r[kStox].realValue),
                                                  static_cast<float>(r[kStoy].realValue),
                                                  static_cast<float>(r[kStoz].realValue)};
            // This test comes before the question about zeros, so a row dropped here cannot
            // trigger it.
            if (!GEOPARD(k, i, j, l)) return;
            // The question is put at most once per call, at the first zero factor. Agreeing lowers
            // the limit to -1e38, so a factor of 0 no longer meets f <= zeroLimit and goes to the
            // range check instead.
            if (!asked && std::find(factors.begin(), factors.end(), 0.0f) != factors.end()) {
                asked = true;
                int32_t ignored = 0;
                CATMESS("INPUT", 558, std::span<const int32_t>(), 0, ignored);
                if (AFFIRM(INSTALL.language == 1 ? "Continue" : "Fortsetzen", true)) zeroLimit = -1.0e38f;
            }
            if (std::any_of(factors.begin(), factors.end(), [&](float f) { return f <= zeroLimit; })) {
                warn(555);
                if (s > 0) return;
            } else if (!ranges.check(DBASE::REQUEST, s)) {
                // A factor beyond those of the parameter tables' directions:
                // INPUT 3040 names it, and the row is not taken.
                warned = true;
                return;
            }
            int32_t m = 0;
            int32_t n = 0;
            int32_t layers = 0;
            gridSize(k, m, n, layers);
            // Indices count from 1 and are held against the size of the row's own grid, as a
            // magnifier's differs from the global one. This must precede the write, which
            // addresses the cell directly.
            if (i < 1 || i > m || j < 1 || j > n || l < 1 || l > layers) return warn(555);
            // When a cell is named twice, the later row replaces all three factors.
            MEMWR4(MEMNR(faultArray(k)), factors, 1, 3, i, i, j, j, l, l, s);
        },
        status);
    if (status > 0) return;
    // Rows the table reader itself rejected count like those warned about here.
    status = warned || t.rejected > 0 ? -1 : 0;
}
