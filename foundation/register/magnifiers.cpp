/*
 * Keeps the magnifier records and flattens them into one block of words with fixed positions. The
 * prefix and array names come from ARR, and magnifierCode packs that same prefix. The block is a
 * snapshot of MAGNIFIERS and MODEL_SPOOL at the time of the call.
 */
#include "magnifiers.h"

#include "arrays.h"
#include "model_spool.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

MagnifierGeometry MAGNIFIERS;

int32_t magnifierCode(int32_t k) {
    std::array<int32_t, 1> word{};
    MOVCTI(magnifierPrefix(k) + " ", word, 4);
    return word[0];
}

std::string magnifierPrefix(int32_t k) {
    return ARR::magnifierPrefix(k);
}

std::string gridArrayName(std::string_view name, int32_t k) {
    return ARR::magnifierName(name, k);
}

std::array<int32_t, kMagnifierBlockWords> magnifierBlock() {
    std::array<int32_t, kMagnifierBlockWords> block{};
    block[0] = MAGNIFIERS.count;
    for (int32_t k = 1; k <= kMagnifierRecords; ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        std::array<int32_t, 2> name{};
        MOVCTI(r.luname, name, 8);
        // Names fill words 1 to 198: magnifier 99 ends at 2 * 99.
        block[static_cast<size_t>(2 * k - 1)] = name[0];
        block[static_cast<size_t>(2 * k)] = name[1];
        block[static_cast<size_t>(198 + k)] = r.lucode;
        const int32_t factors[3] = {r.iteil, r.jteil, r.kteil};
        for (int32_t c = 0; c < 3; ++c) block[static_cast<size_t>(295 + 3 * k + c)] = factors[c];
        // First and last alternate per axis here, unlike the declaration order in MagnifierRecord.
        const int32_t range[6] = {r.i1, r.i2, r.j1, r.j2, r.k1, r.k2};
        for (int32_t c = 0; c < 6; ++c) block[static_cast<size_t>(589 + 6 * k + c)] = range[c];
        const int32_t sizes[3] = {r.nxlu, r.nylu, r.nzlu};
        for (int32_t c = 0; c < 3; ++c) block[static_cast<size_t>(1186 + 3 * k + c)] = sizes[c];
    }
    // Follows directly on the sizes, whose last word is 1186 + 3 * 99 + 2 = 1485.
    for (size_t w = 0; w < MAGNIFIERS.further.size(); ++w) block[1486 + w] = MAGNIFIERS.further[w];
    block[kMagnifierBlockWords - 1] = MODEL_SPOOL.codeForm;
    return block;
}

void resetMagnifiers() {
    MAGNIFIERS = MagnifierGeometry{};
}

VELDRA_SUBSYSTEM(magnifiers, resetMagnifiers)
