// Text attributes per finite volume: the 20-character text (field "comf")
// and the 4-character code (field "gwl") that the cell parameter tables
// give a cell, carried to its volumes.
#include <algorithm>
#include <exception>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/input_walk.h"
#include "pavier_data.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

constexpr size_t kTextWidth = 20, kCodeWidth = 4;

// Starts a table of width characters per volume when the input gives the
// array of the name anywhere (present): the table anew, all blank. False
// after an allocation failure, which leaves no table.
bool startTable(std::string_view name, std::string& table, bool& allocated, size_t width, size_t volumes,
                bool& present, int32_t& status) {
    present = presentAnywhere(name);
    if (!present) return true;
    allocated = false;
    try {
        std::string().swap(table);
        reserveOnCores(table, width * volumes);
        table.assign(width * volumes, ' ');
    } catch (const std::exception&) {
        allocationFailed(name, width * volumes, status);
        return false;
    }
    allocated = true;
    return true;
}

// Outer sub-volumes copy the entry of their cell's centre volume.
void fromCentres(std::string& table, size_t width) {
    forOuterSubVolumes(
        [&](size_t v, size_t centre) { table.replace(v * width, width, table, centre * width, width); });
}

}  // namespace

void PAVRDCOMF(std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    PavierData& d = PAVIERDATA;
    bool present = false;
    if (!startTable(ARR::geocomf, d.volumeTexts, d.textsAllocated, kTextWidth, divizu.size(), present, status))
        return CATERR("pavrdcomf");
    if (!present) return;
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        if (b > 0 && !magnifier(b).coded) continue;
        const std::string name = b == 0 ? std::string(ARR::geocomf) : variantName(ARR::geocomf, b);
        const int32_t index = MEMNR(name);
        if (index == 0) continue;
        const auto& e = MEMORYMOD::entry(index);
        const size_t length = static_cast<size_t>(std::max(e.elementLength(), 0));
        std::string cells;
        try {
            reserveOnCores(cells, static_cast<size_t>(std::max<int64_t>(e.byteCount(), 0)));
            cells.assign(static_cast<size_t>(std::max<int64_t>(e.byteCount(), 0)), ' ');
        } catch (const std::exception&) {
            allocationFailed("the cell texts", static_cast<size_t>(e.byteCount()), status);
            return CATERR("pavrdcomf");
        }
        MEMRDC(index, cells, status);
        if (status != 0) return CATERR("pavrdcomf");
        // Each volume fills its own stretch of the table, side by side.
        char* texts = d.volumeTexts.data();
        const size_t textsSize = d.volumeTexts.size();
        forGridVolumesInParts(divizu, b, [&](size_t v, size_t p) {
            if ((p + 1) * length > cells.size() || v * kTextWidth >= textsSize) return;
            const size_t n = std::min({length, kTextWidth, textsSize - v * kTextWidth});
            std::copy_n(cells.data() + p * length, n, texts + v * kTextWidth);
        });
    }
    fromCentres(d.volumeTexts, kTextWidth);
}

void PAVRDGWL(std::span<int32_t> buffer, std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    PavierData& d = PAVIERDATA;
    bool present = false;
    if (!startTable(ARR::geogwl, d.volumeCodes, d.codesAllocated, kCodeWidth, divizu.size(), present, status))
        return CATERR("pavrdgwl");
    if (!present) return;
    char* codes = d.volumeCodes.data();
    const size_t codesSize = d.volumeCodes.size();
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        bool found = false;
        // Each volume writes its own code, side by side.
        const bool ok =
            gridCells<true>(ARR::geogwl, b, 1, buffer, divizu, found, status, [&](size_t v, size_t p) {
                if ((v + 1) * kCodeWidth > codesSize) return;
                std::string code(kCodeWidth, ' ');
                MOVITC(buffer.subspan(p, 1), code, static_cast<int32_t>(kCodeWidth));
                std::copy_n(code.data(), kCodeWidth, codes + v * kCodeWidth);
            });
        if (!ok) return CATERR("pavrdgwl");
    }
    fromCentres(d.volumeCodes, kCodeWidth);
}
