#include "pickers.h"

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "dialog.h"
#include "dlgstate.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace TLV {

HydrographNames HYDRONAMES;

void resetHydrographNames() {
    HYDRONAMES = HydrographNames{};
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

std::string wellsTitle() {
    return english() ? "Observation wells" : "Messstellen";
}

// Reads elements first..last of a character array as texts of the width;
// false after a failed read (its message shown).
bool readTexts(std::string_view array, int32_t first, int32_t last, size_t width, std::vector<std::string>& texts,
               int32_t& status) {
    texts.clear();
    const int32_t index = MEMNR(array);
    for (int32_t k = first; k <= last && static_cast<int32_t>(texts.size()) < kMaxPickerNames; ++k) {
        std::string text(width, ' ');
        MEMRC1(index, text, k, k, status);
        if (status != 0) return false;
        texts.push_back(text);
    }
    return true;
}

// The display names of georbn elements first..last (13 characters).
bool boundaryNames(int32_t first, int32_t last, std::vector<std::string>& names, int32_t& status) {
    std::vector<std::string> stored;
    if (!readTexts(ARR::georbn, first, last, 12, stored, status)) return false;
    names.clear();
    for (auto& s : stored) names.push_back(FIXEDTEXT::fit(GEORBNAME(s, HYDRONAMES.boundaryNameMode, 4), 13));
    return true;
}

// The balance names: geobln (4 characters each), "over all", geoblkn (12).
bool balanceNames(std::vector<std::string>& names, int32_t& status) {
    std::vector<std::string> classes;
    if (!balanceAreaNames(names, status)) return false;
    names.push_back("over all");
    if (!balanceClassNames(classes, status)) return false;
    HYDRONAMES.balancePairNames = static_cast<int32_t>(classes.size());
    names.insert(names.end(), classes.begin(), classes.end());
    return true;
}

// The range of GETSELG2's answer u, w counted from first.
void rangeFrom(int32_t u, int32_t w, int32_t& first, int32_t& last) {
    const int32_t wide = std::max(w, u);
    if (u >= 1) {
        const int32_t base = first;
        first = u + base - 1;
        last = wide + base - 1;
    } else {
        first = u;
        last = wide;
    }
}

void rangeOver(std::string_view title, const std::vector<std::string>& names, int32_t& first, int32_t& last) {
    int32_t second = 0;
    const int32_t u = GETSELG2(title, names, static_cast<int32_t>(names.size()), "", second);
    rangeFrom(u, second, first, last);
}

// Chosen names to positions: for every list entry equal to chosen name j,
// positions(j) = offset + the entry's position (the last equal one counts).
void positionsOf(const std::vector<std::string>& list, std::span<const std::string> chosen, int32_t count,
                 int32_t offset, std::span<int32_t> positions) {
    for (size_t i = 0; i < list.size(); ++i)
        for (int32_t j = 0; j < count && static_cast<size_t>(j) < positions.size(); ++j)
            if (sameName(list[i], chosen[static_cast<size_t>(j)]))
                positions[static_cast<size_t>(j)] = offset + static_cast<int32_t>(i) + 1;
}

void setOver(bool limited, std::string_view title, const std::vector<std::string>& list, int32_t shown,
             std::vector<std::string>& chosen, int32_t& count) {
    chosen.assign(limited ? 8 : 8, std::string(16, ' '));
    const std::span<const std::string> names(list.data(), static_cast<size_t>(std::clamp<int32_t>(
                                                              shown, 0, static_cast<int32_t>(list.size()))));
    if (limited) {
        GETSELBA(title, names, static_cast<int32_t>(names.size()), chosen, count);
    } else {
        GETSELGA(title, names, static_cast<int32_t>(names.size()), chosen, count);
    }
    if (count < 1) count = 0;
}

}  // namespace

bool balanceAreaNames(std::vector<std::string>& names, int32_t& status) {
    names.clear();
    const int32_t index = MEMNR(ARR::geobln);
    if (index == 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    std::vector<int32_t> words(static_cast<size_t>(std::max(d1, 1)));
    if (d1 > 0) MEMRI1(index, words, 1, d1, status);
    if (status != 0) return false;
    for (int32_t k = 0; k < d1; ++k) {
        std::string name;
        MOVITC(std::span<const int32_t>(&words[static_cast<size_t>(k)], 1), name, 4);
        names.push_back(name);
    }
    return true;
}

bool balanceClassNames(std::vector<std::string>& names, int32_t& status) {
    names.clear();
    const int32_t index = MEMNR(ARR::geoblkn);
    if (index == 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    if (d1 < 3 || d2 <= 0) return true;
    std::vector<int32_t> words(static_cast<size_t>(d1) * static_cast<size_t>(d2));
    MEMRI2(index, words, 1, d1, 1, d2, status);
    if (status != 0) return false;
    for (int32_t k = 0; k < d2; ++k) {
        std::string name;
        MOVITC(std::span<const int32_t>(words.data() + static_cast<size_t>(k) * static_cast<size_t>(d1), 3), name, 12);
        names.push_back(name);
    }
    return true;
}

void DIGAUS(int32_t kind, int32_t& first, int32_t& last, int32_t& status) {
    status = 0;
    std::vector<std::string> names;
    std::string title;
    const bool en = english();
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6: {
            static const char* const kTitles[7][2] = {{"", ""},
                                                      {"Boundary conditions", "Randbedingungen"},
                                                      {"Filter wells", "Filterbrunnen"},
                                                      {"Surface waters", "Gew\xE4sser"},
                                                      {"", ""},
                                                      {"Rivers", "Flie\xDFgew\xE4sser"},
                                                      {"Lakes", "Standgew\xE4sser"}};
            title = kTitles[kind][en ? 0 : 1];
            if (!boundaryNames(first, last, names, status)) {
                CATERR("digaus");
                return;
            }
            break;
        }
        case 9: {
            title = en ? "Boundary/well groups" : "RB/Brunnengruppen";
            std::vector<std::string> stored;
            if (!readTexts(ARR::geogroun, first, last, 12, stored, status)) {
                CATERR("digaus");
                return;
            }
            names = stored;
            break;
        }
        default:
            if (kind <= 0) {
                first = last = 0;
                return;
            }
            title = en ? "Balances" : "Bilanzen";
            if (!balanceNames(names, status)) {
                CATERR("digaus");
                return;
            }
            break;
    }
    rangeOver(title, names, first, last);
}

void DIGAUSB(int32_t& first, int32_t& last, int32_t& status) {
    std::vector<std::string> names;
    for (int32_t k = std::max(first, 1); k <= last && k <= static_cast<int32_t>(HYDRONAMES.wells.size()) &&
                                         static_cast<int32_t>(names.size()) < kMaxPickerNames;
         ++k)
        names.push_back(FIXEDTEXT::fit(HYDRONAMES.wells[static_cast<size_t>(k - 1)].name, 16));
    rangeOver(wellsTitle(), names, first, last);
    status = 0;
}

void DIGAUSGP(int32_t& first, int32_t& last, int32_t& status) {
    std::vector<std::string> names;
    for (int32_t k = std::max(first, 1); k <= last && k <= static_cast<int32_t>(HYDRONAMES.groupWells.size()) &&
                                         static_cast<int32_t>(names.size()) < kMaxPickerNames;
         ++k)
        names.push_back(FIXEDTEXT::fit(HYDRONAMES.groupWells[static_cast<size_t>(k - 1)], 16));
    rangeOver(english() ? "Observation wells" : "Gruppen-Messstellen", names, first, last);
    status = 0;
}

namespace {

void namedSet(bool boundaries, std::string_view title, int32_t first, int32_t last, std::span<int32_t> positions,
              std::span<std::string> names, int32_t& count, int32_t& status) {
    status = 0;
    std::vector<std::string> list;
    const bool read = boundaries ? boundaryNames(first, last, list, status)
                                 : readTexts(ARR::geogroun, first, last, 16, list, status);
    if (!read) {
        CATERR(boundaries ? "digausg" : "digausr");
        return;
    }
    for (auto& n : list) n = FIXEDTEXT::fit(n, 16);
    std::vector<std::string> chosen;
    setOver(false, title, list, static_cast<int32_t>(list.size()), chosen, count);
    const size_t width = names.empty() ? 0 : names[0].size();
    for (int32_t j = 0; j < count && static_cast<size_t>(j) < names.size(); ++j)
        names[static_cast<size_t>(j)] =
            width > 0 ? FIXEDTEXT::fit(chosen[static_cast<size_t>(j)], width) : chosen[static_cast<size_t>(j)];
    positionsOf(list, chosen, count, first - 1, positions);
}

// Rebuilds the shared list from the wells first..last that the filter keeps.
template <typename Keep>
int32_t rebuildShared(int32_t first, int32_t last, Keep keep) {
    auto& h = HYDRONAMES;
    h.shared.clear();
    for (int32_t k = std::max(first, 1);
         k <= last && k <= static_cast<int32_t>(h.wells.size()) && static_cast<int32_t>(h.shared.size()) < kMaxPickerNames;
         ++k) {
        const auto& w = h.wells[static_cast<size_t>(k - 1)];
        if (keep(w)) h.shared.push_back(FIXEDTEXT::fit(w.name, 16));
    }
    h.sharedCount = static_cast<int32_t>(h.shared.size());
    return h.sharedCount;
}

// The positions of the chosen wells among the wells first..last.
void wellPositions(int32_t first, int32_t last, const std::vector<std::string>& chosen, int32_t count,
                   std::span<int32_t> positions) {
    for (int32_t i = std::max(first, 1); i <= last && i <= static_cast<int32_t>(HYDRONAMES.wells.size()); ++i)
        for (int32_t j = 0; j < count && static_cast<size_t>(j) < positions.size(); ++j)
            if (sameName(HYDRONAMES.wells[static_cast<size_t>(i - 1)].name, chosen[static_cast<size_t>(j)]))
                positions[static_cast<size_t>(j)] = i;
}

}  // namespace

void DIGAUSG(std::string_view title, int32_t first, int32_t last, std::span<int32_t> positions,
             std::span<std::string> names, int32_t& count, int32_t& status) {
    namedSet(true, title, first, last, positions, names, count, status);
}

void DIGAUSR(std::string_view title, int32_t first, int32_t last, std::span<int32_t> positions,
             std::span<std::string> names, int32_t& count, int32_t& status) {
    namedSet(false, title, first, last, positions, names, count, status);
}

void DIGAUSM(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status) {
    status = 0;
    auto& h = HYDRONAMES;
    if (h.sharedCount == 0) {
        h.shared.clear();
        for (int32_t k = std::max(first, 1); k <= last && k <= static_cast<int32_t>(h.masterNames.size()) &&
                                             static_cast<int32_t>(h.shared.size()) < kMaxPickerNames;
             ++k)
            h.shared.push_back(FIXEDTEXT::fit(h.masterNames[static_cast<size_t>(k - 1)], 16));
        h.sharedCount = static_cast<int32_t>(h.shared.size());
    }
    std::vector<std::string> chosen;
    setOver(false, wellsTitle(), h.shared, h.sharedCount, chosen, count);
    const std::vector<std::string> list(h.shared.begin(), h.shared.begin() + std::min<std::ptrdiff_t>(
                                                                            h.sharedCount, std::ssize(h.shared)));
    positionsOf(list, chosen, count, first - 1, positions);
}

void DIGAUSP(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status) {
    status = 0;
    const int32_t remembered = SELECTION.limit;
    SELECTION.limit = count;
    auto& h = HYDRONAMES;
    int32_t shown = h.lastBuiltP > 0 ? h.lastBuiltP : h.sharedCount;
    if (h.sharedCount == 0) {
        shown = h.lastBuiltP = rebuildShared(first, last, [](const ObservationWell& w) {
            const float v = std::fabs(w.smallestPeg);
            return !(v > 1.0e10f && v < 5.0e37f);
        });
    }
    std::vector<std::string> chosen;
    setOver(true, wellsTitle(), h.shared, shown, chosen, count);
    wellPositions(first, last, chosen, count, positions);
    SELECTION.limit = remembered;
}

void DIGAUSQ(int32_t first, int32_t last, std::span<int32_t> positions, int32_t& count, int32_t& status) {
    status = 0;
    if (SELECTION.limit != 4 && SELECTION.limit != 6) SELECTION.limit = 4;
    auto& h = HYDRONAMES;
    int32_t shown = h.lastBuiltQ > 0 ? h.lastBuiltQ : h.sharedCount;
    if (h.sharedCount == 0) {
        shown = h.lastBuiltQ =
            rebuildShared(first, last, [](const ObservationWell& w) { return !(w.smallestPeq > 1.0e35f); });
    }
    std::vector<std::string> chosen;
    setOver(true, wellsTitle(), h.shared, shown, chosen, count);
    wellPositions(first, last, chosen, count, positions);
}

void DIGGNG(std::span<const std::string> names, int32_t n, std::span<int32_t> positions, int32_t& count,
            int32_t& status) {
    status = 0;
    SELECTION.limit = 8;
    std::vector<std::string> list;
    for (int32_t k = 0; k < n && static_cast<size_t>(k) < names.size(); ++k)
        list.push_back(FIXEDTEXT::fit(names[static_cast<size_t>(k)], 16));
    std::vector<std::string> chosen;
    setOver(true, wellsTitle(), list, static_cast<int32_t>(list.size()), chosen, count);
    positionsOf(list, chosen, count, 0, positions);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(hydrograph_names, TLV::resetHydrographNames)
