// Key curves of the river elements: every element gets a key-curve pair
// with weights along the river (BGVKEYC), and the rivers into which residual
// lakes overflow are checked for a usable key curve.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/no_value.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/waters_list.h"

using namespace SUBBLDWORK;
using BOUNDARY::realWord;
using BOUNDARY::wordOf;

namespace {

// Words of a river element in "geoflu" and "bgvschl".
constexpr size_t kFluWords = 6;
// Words 4 and 5 hold the first key-curve pair and 6 and 7 the second. Words 8 and 9 are their
// weights, stored as the bits of a real in an integer.
constexpr size_t kSchlWords = 11;

// A caller that passes a local status only reports; one that passes its own lets the message
// decide whether the build goes on.
void showNames(int32_t number, std::initializer_list<std::string_view> names, int32_t& status) {
    CatValues values;
    for (std::string_view name : names) values.a(name, 4);
    CATMESS("BGVIER", number, values, status);
}

}  // namespace

// The order of the steps matters: step 2 clears word 3 before step 3 fills it, and step 6 reads
// words 3, 5 and 10 of the finished records. result must hold 11 words per element of geoflu.
void BGVKEYC(std::span<const int32_t> geoflu, std::span<const int32_t> rgvrkl, int32_t maxper,
             std::span<int32_t> result, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvkeyc"); };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t nr = bc.nf;
    const int32_t nre = static_cast<int32_t>(geoflu.size() / kFluWords);
    const int32_t rivers = bc.ns + bc.nw + bc.nl;
    // Elements and words both count from 1.
    auto flu = [&](int32_t e, int32_t w) { return geoflu[static_cast<size_t>(e - 1) * kFluWords + (w - 1)]; };
    auto res = [&](int32_t e, int32_t w) -> int32_t& {
        return result[static_cast<size_t>(e - 1) * kSchlWords + static_cast<size_t>(w - 1)];
    };
    auto length = [&](int32_t e) { return static_cast<double>(realWord(flu(e, 5))); };
    auto riverName = [&](int32_t r) { return objectName(rivers + r); };

    // 1. Rivers without any key curve.
    for (int32_t r = 1; r <= nr; ++r) {
        bool curve = false;
        for (int32_t e = 1; e <= nre && !curve; ++e) curve = flu(e, 1) == r && flu(e, 3) != 0;
        if (!curve) {
            int32_t shown = 0;
            showNames(90, {riverName(r)}, shown);
        }
    }

    // 2. Key-curve pairs.
    auto take = [&](int32_t e, int32_t from, int32_t slot, float weight) {
        // Slot 1 fills words 4, 5 and 8, slot 2 words 6, 7 and 9. The fourth input word goes
        // before the third.
        res(e, slot == 1 ? 4 : 6) = flu(from, 4);
        res(e, slot == 1 ? 5 : 7) = flu(from, 3);
        res(e, slot == 1 ? 8 : 9) = wordOf(weight);
    };
    int32_t position = 1;
    for (int32_t r = 1; r <= nr; ++r) {
        // The scan relies on the elements of a river lying together, with the rivers in ascending
        // order.
        const int32_t w = position;
        int32_t e = position - 1;
        while (e + 1 <= nre && flu(e + 1, 1) == r) ++e;
        // The last river takes all remaining elements, whatever their river number, so that no
        // record is left unset.
        if (r == nr) e = nre;
        std::vector<int32_t> keyed;
        for (int32_t i = w; i <= e; ++i) {
            res(i, 1) = flu(i, 1);
            res(i, 2) = flu(i, 2);
            // A zero curve number in word 5 later tells step 6 that the river has no key curve.
            for (int32_t k = 3; k <= 7; ++k) res(i, k) = 0;
            res(i, 8) = res(i, 9) = wordOf(0.0f);
            res(i, 10) = flu(i, 6);
            res(i, 11) = 0;
            if (flu(i, 3) > 0) keyed.push_back(i);
        }
        position = e + 1;
        if (keyed.empty()) continue;
        for (int32_t i : keyed) take(i, i, 1, 1.0f);
        // Outside the outermost keyed elements there is nothing to interpolate, so the nearest
        // keyed element counts in full.
        for (int32_t i = w; i < keyed.front(); ++i) take(i, keyed.front(), 1, 1.0f);
        for (int32_t i = keyed.back() + 1; i <= e; ++i) take(i, keyed.back(), 1, 1.0f);
        for (size_t k = 1; k < keyed.size(); ++k) {
            const int32_t before = keyed[k - 1], after = keyed[k];
            const int32_t m = before + 1, j = after - 1;
            if (j < m) continue;
            // The distance runs from the middle of one keyed element to the middle of the next.
            // With keyed elements of length 10 and two of length 20 between them, total is 50;
            // along becomes 25 and 45, so the second weights are 0.5 and 0.9.
            double total = length(before) / 2 + length(after) / 2;
            for (int32_t i = m; i <= j; ++i) total += length(i);
            double along = length(before) / 2;
            for (int32_t i = m; i <= j; ++i) {
                along += length(i);
                // A single element between two keyed ones takes both curves in equal parts,
                // whatever the lengths.
                double second = 0.5;
                if (j > m) {
                    // Elements without length share the gap by their order.
                    second = total > 0.0 ? along / total : static_cast<double>(i - before) / (after - before);
                }
                take(i, before, 1, static_cast<float>(1.0 - second));
                take(i, after, 2, static_cast<float>(second));
            }
        }
    }

    // 3. Element counts of the rivers.
    position = 1;
    for (int32_t r = 1; r <= nr; ++r) {
        const int32_t start = position;
        while (position <= nre && flu(position, 1) == r) ++position;
        if (position == start) {
            showNames(170, {riverName(r).substr(0, 3)}, status);
            return fail();
        }
        for (int32_t i = start; i < position; ++i) res(i, 3) = position - start;
    }

    // 4. The finite volume of each element's boundary node.
    std::unordered_map<int32_t, int32_t> firstElement;
    // Running backwards lets the lowest element win where several share a node; the others keep
    // volume 0.
    for (int32_t e = nre; e >= 1; --e) firstElement[flu(e, 2)] = e;
    const int32_t volumes = maxper > 0 ? static_cast<int32_t>(rgvrkl.size()) / maxper : 0;
    for (int32_t v = 1; v <= volumes; ++v) {
        for (int32_t j = 1; j <= maxper; ++j) {
            const int32_t n = rgvrkl[static_cast<size_t>(v - 1) * maxper + static_cast<size_t>(j - 1)];
            // A volume's node list ends at its first zero.
            if (n == 0) break;
            const auto found = firstElement.find(n);
            // Of several volumes with the same node, the one with the highest number stays.
            if (found != firstElement.end()) res(found->second, 11) = v;
        }
    }

    // 5. The records.
    if (nre > 0) {
        defineIntegers(ARR::bgvschl, result.first(kSchlWords * static_cast<size_t>(nre)), 11, nre, status);
        if (status != 0) return fail();
    }

    // 6. Rivers into which residual lakes overflow.
    bool warned = false;
    for (const WatersRecord& c : WATERS) {
        const int32_t g = c.node - rivers;
        if (c.water < 1 || c.water > bc.nl || g <= 0 || g > nr || !(c.level > kNoValueLimit)) continue;
        int32_t first = 1;
        // The counts in word 3 lead from river to river: with 4 and 3 elements in the first two,
        // river 3 begins at element 8.
        for (int32_t r = 1; r < g && first <= nre; ++r) first += std::max(res(first, 3), 1);
        if (first > nre) continue;
        // The single messages leave status alone, so that all lakes are checked before message 130
        // ends the step.
        int32_t shown = 0;
        if (res(first, 5) == 0) {
            showNames(110, {riverName(g)}, shown);
            warned = true;
        } else if (static_cast<float>(c.level - realWord(res(first, 10))) < 0.01f) {
            showNames(120, {objectName(bc.ns + bc.nw + c.water), riverName(g)}, shown);
            warned = true;
        }
    }
    if (warned) {
        showNames(130, {}, status);
        return fail();
    }
}
