/*
 * Holds the model's one working block and its day-stepping state, and converts state records
 * between raw 32-bit words and values. Load and store must use the same word layout, or saved
 * columns come back with mixed-up fields.
 */
#include "vermo_work.h"

#include <cstring>

#include "foundation/base/subsystem.h"

VermoWork VERMO_WORK;
VermoSteps VERMO_STEPS;

namespace {

// Copies the bits rather than converting the integer, so a stored real comes back unchanged.
float realWord(std::span<const int32_t> words, size_t i) {
    float value = 0.0f;
    std::memcpy(&value, &words[i], sizeof value);
    return value;
}

void putReal(std::span<int32_t> words, size_t i, float value) {
    std::memcpy(&words[i], &value, sizeof value);
}

}  // namespace

VermoRecord loadVermoRecord(std::span<const int32_t> words) {
    VermoRecord r;
    // A span too short yields the default record, all zeros, instead of a partly read one.
    if (words.size() < static_cast<size_t>(kVermoWords)) return r;
    r.dayKey = words[0];
    r.recharge = realWord(words, 1);
    for (size_t k = 0; k < 3; ++k) r.storage[k] = realWord(words, 2 + k);
    // Sublayers start at word 5 and the leaves at word 6, so the layout fits exactly one sublayer.
    for (size_t i = 0; i < static_cast<size_t>(kVermoSublayers); ++i) r.sublayer[i] = realWord(words, 5 + i);
    r.leaves = {realWord(words, 6), realWord(words, 7)};
    r.throughfall = realWord(words, 8);
    r.evapotranspiration = realWord(words, 9);
    r.sublayers = words[10];
    r.depth = realWord(words, 11);
    r.rootZone = realWord(words, 12);
    return r;
}

void storeVermoRecord(const VermoRecord& r, std::span<int32_t> words) {
    // A span too short is left untouched.
    if (words.size() < static_cast<size_t>(kVermoWords)) return;
    words[0] = r.dayKey;
    putReal(words, 1, r.recharge);
    for (size_t k = 0; k < 3; ++k) putReal(words, 2 + k, r.storage[k]);
    for (size_t i = 0; i < static_cast<size_t>(kVermoSublayers); ++i) putReal(words, 5 + i, r.sublayer[i]);
    putReal(words, 6, r.leaves[0]);
    putReal(words, 7, r.leaves[1]);
    putReal(words, 8, r.throughfall);
    putReal(words, 9, r.evapotranspiration);
    words[10] = r.sublayers;
    putReal(words, 11, r.depth);
    putReal(words, 12, r.rootZone);
}

void resetVermo() {
    VERMO_WORK = VermoWork{};
    VERMO_STEPS = VermoSteps{};
}

VELDRA_SUBSYSTEM(vermgwr, resetVermo)
