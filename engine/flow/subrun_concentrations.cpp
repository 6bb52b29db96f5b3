// Concentrations of the boundary conditions when solutes are transported:
// every active condition carries the concentration of each component at
// the start of the step ("raveig"), a river element hands its concentration
// to its river ("brveig"), and every kind-m condition gets a migration
// boundary record for the transport. Models of more components than a
// migration record holds keep the first ones in it.
#include <algorithm>
#include <cstring>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr int32_t kMigration = 7;
constexpr int32_t kRiverElement = 9;

}  // namespace

// Has to run before each pass of boundaryConcentrations over the conditions: it resets the slot
// counter, the river flags and the record contents that those calls consume. The number of
// migration records is fixed the first time there are both components and conditions; later calls
// keep that size and only clear the records.
void boundaryConcentrationSetUp(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("raveig"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t ncomp = extraProperties();
    WatersState& ws = WATERS_STATE;
    // 1.
    if (c.nW + c.nL + c.nR >= 1 && ncomp > 0 && !defineRealArray(ARR::brveig, c.nW + c.nL + c.nR, ncomp, 0.0f, status))
        return fail();
    // 2. The migration records, sized once by the kind-m conditions.
    if (ws.concentrationFirst && ncomp >= 1 && c.nB >= 1) {
        // Rows are numbered from 1 and the boundary conditions come first, so 1 to nB visits
        // exactly them. The count includes inactive kind-m conditions, since those take a slot
        // later too.
        int32_t count = 0;
        std::array<int32_t, 1> kind{};
        for (int32_t j = 1; j <= c.nB; ++j) {
            if (!readRow(j, kind, status)) return fail();
            if (kind[0] == kMigration) ++count;
        }
        // Swapping with an empty vector releases the old storage before the new block is
        // requested, which a plain clear would not do.
        std::vector<MigrationRecord>().swap(ws.migration);
        try {
            ws.migration.resize(static_cast<size_t>(count));
        } catch (const std::exception&) {
            SUBBLDWORK::allocationFailed("migration boundary records", static_cast<size_t>(count), status);
            return fail();
        }
        // Cleared only after a successful allocation. After a failure, or while there are no
        // components or conditions, the flag stays set and the next call sizes the records again.
        ws.concentrationFirst = false;
    }
    // 3.
    std::fill(ws.migration.begin(), ws.migration.end(), MigrationRecord{});
    ws.riverConcentrationSet.assign(static_cast<size_t>(c.nR), 0);
    ws.migrationNext = 0;
}

// Every call for a kind-m condition takes one migration slot, so each condition may be passed only
// once per set-up; a repeat would run past the counted records and fail. For a river element,
// record and name are overwritten with the river's row and stem, and the caller gets them back
// changed.
void boundaryConcentrations(int32_t j, int32_t fv, std::span<int32_t> record, std::string& name, bool active,
                            float value1, float value2, std::span<float> raveig, int32_t& status) {
    (void)value2;
    status = 0;
    auto fail = [&]() { CATERR("raveig"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t ncomp = extraProperties();
    if (ncomp < 1) return;
    WatersState& ws = WATERS_STATE;
    const size_t nb = static_cast<size_t>(c.nB);
    // 1.
    for (int32_t k = 0; k < ncomp; ++k) {
        // One column of nB rows per component: with nB = 5, condition 2 and the second component
        // (k = 1) land at 1 + 5 * 1 = 6. Zeroing first leaves an inactive condition at
        // concentration 0.
        const size_t at = static_cast<size_t>(j - 1) + nb * static_cast<size_t>(k);
        if (at < raveig.size()) raveig[at] = 0.0f;
    }
    std::vector<float> start(static_cast<size_t>(ncomp), 0.0f), end(static_cast<size_t>(ncomp), 0.0f);
    // 2.
    if (active) {
        int32_t river = 0;
        if (record[0] == kRiverElement) {
            // The river whose name is the condition's first three characters.
            std::string stem = name.substr(0, 3);
            // Padded with blanks to 12 characters because the comparison below is on the whole row
            // name; an unpadded stem would not match a padded one.
            stem.resize(12, ' ');
            for (int32_t k = 1; k <= c.nR && river == 0; ++k) {
                // River rows follow the boundaries, wells and lakes: with nB = 5, nW = 2 and nL =
                // 1, river 2 is row 10.
                const std::string riverName = rowName(c.nB + c.nW + c.nL + k, status);
                if (status != 0) return fail();
                if (riverName == stem) river = k;
            }
            if (river == 0) {
                CATMESS("RAVIER", 70, CatValues{}, status);
                if (status == 0) status = 4;
                return fail();
            }
            // From here on the river's own row supplies the concentrations, for the constant case
            // as well as the lookup by name.
            if (!readRow(c.nB + c.nW + c.nL + river, record, status)) return fail();
            name = stem.substr(0, 3);
        }
        // Constant concentrations stand in the record itself from word 14 on, the same at both
        // ends of the interval; components beyond the record's length stay 0.
        if (record[2] == 1) {
            for (int32_t k = 0; k < ncomp && 14 + k < static_cast<int32_t>(record.size()); ++k)
                start[static_cast<size_t>(k)] = end[static_cast<size_t>(k)] = realWord(record[static_cast<size_t>(14 + k)]);
        } else {
            RAVRDE(name, record, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, start, end, status);
            if (status != 0) return fail();
        }
        for (int32_t k = 0; k < ncomp; ++k) {
            const size_t at = static_cast<size_t>(j - 1) + nb * static_cast<size_t>(k);
            if (at < raveig.size()) raveig[at] = start[static_cast<size_t>(k)];
        }
        // The first active element of a river writes its concentrations; the flag makes the
        // river's other elements skip this until the next set-up.
        if (river != 0 && !ws.riverConcentrationSet[static_cast<size_t>(river - 1)]) {
            MEMORYMOD::Binding bind(status);
            auto brveig = bind.view<float>(ARR::brveig);
            if (status != 0) return fail();
            const size_t rows = brveig.size() / static_cast<size_t>(ncomp);
            // Wells and lakes occupy the leading rows, in line with the nW + nL + nR rows the
            // array was defined with: nW = 2, nL = 1 and river 2 give row index 4.
            const size_t row = static_cast<size_t>(c.nW + c.nL + river - 1);
            for (int32_t k = 0; k < ncomp && row < rows; ++k)
                brveig[row + rows * static_cast<size_t>(k)] = start[static_cast<size_t>(k)];
            ws.riverConcentrationSet[static_cast<size_t>(river - 1)] = 1;
        }
    }
    // 3. The migration record of a kind-m condition.
    if (record[0] != kMigration) return;
    // The slot is taken before anything is known about the concentrations, so records follow the
    // order of the kind-m calls, and an inactive condition leaves its record at the defaults.
    const int32_t k = ws.migrationNext++;
    if (k < 0 || static_cast<size_t>(k) >= ws.migration.size()) {
        CATMESS("RAVIER", 70, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    MigrationRecord& m = ws.migration[static_cast<size_t>(k)];
    // The end values matter only here: a condition that starts at 0 but rises within the interval
    // still gets its volume and value registered.
    const bool carries = std::any_of(start.begin(), start.end(), [](float x) { return x > 0.0f; }) ||
                         std::any_of(end.begin(), end.end(), [](float x) { return x > 0.0f; });
    if (carries && given(value1)) {
        // Compares with the records filled earlier in this pass; a second carrying condition on
        // the same volume ends in an error instead of a second source there.
        for (int32_t o = 0; o < k; ++o) {
            const MigrationRecord& other = ws.migration[static_cast<size_t>(o)];
            if (other.volume == fv && other.concentration[0] != 0.0) {
                CatValues values;
                CATMESS("RAVIER", 50, volumePlace(values, fv), status);
                if (status == 0) status = 4;
                return fail();
            }
        }
        m.condition = j;
        m.volume = fv;
        m.value = value1;
        m.lowerFlow = realWord(record[6]);
        m.upperFlow = realWord(record[7]);
    }
    if (active) {
        MEMORYMOD::Binding bind(status);
        auto factors = bind.optional<const float>(ARR::pidrmfak);
        if (status != 0) return fail();
        // A missing or too short factor array means a factor of 1. The factor scales the migration
        // record alone: a start value of 20 with factor 1.5 is stored as 30, while raveig keeps
        // 20.
        const double factor = static_cast<size_t>(j) <= factors.size() ? factors[static_cast<size_t>(j - 1)] : 1.0;
        for (int32_t q = 0; q < std::min(ncomp, kMigrationComponents); ++q) {
            m.second[static_cast<size_t>(q)] = 0.0;
            m.concentration[static_cast<size_t>(q)] = start[static_cast<size_t>(q)] * factor;
        }
    }
}
