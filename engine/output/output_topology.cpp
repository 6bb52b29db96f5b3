// The element topology table and the fault factor table of the saved run.
#include <string>
#include <vector>

#include "caterror.h"
#include "geodata.h"
#include "geoutil.h"
#include "memory.h"
#include "output.h"
#include "output_internal.h"
#include "subbld.h"
#include "subrun_work.h"

void OUTTOPO(std::span<float> table, std::span<const int32_t> divizu, std::span<float> buffer, int32_t& status) {
    status = 0;
    const size_t n = std::min(divizu.size(), table.size() / 14);
    auto at = [&](size_t v, size_t column) -> float& { return table[14 * v + column - 1]; };
    auto bitsOf = [](int32_t word) { return SUBRUNWORK::realWord(word); };
    const int32_t magnifiers = SUBBLDWORK::magnifierCount();
    // Grid position; an element of a subdivided cell carries the packed
    // indices of its parent cell and of itself as bit patterns.
    for (size_t v = 0; v < n; ++v) {
        int32_t key = divizu[v], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        if (b > magnifiers) {
            int32_t top = 0, cell = 0, first = 0, second = 0;
            INDEXPX(2, key, top, cell, first, second);
            const int32_t parent =
                cell >= 1 && static_cast<size_t>(cell) < SUBDIVIDED_CELLS.size() ? SUBDIVIDED_CELLS[static_cast<size_t>(cell)] : 0;
            int32_t pk = parent, pb = 0, pc = 0, pr = 0, ps = 0;
            INDEXPK(2, pk, pb, pc, pr, ps);
            at(v, 1) = -1.0f;
            at(v, 2) = bitsOf(parent);
            at(v, 3) = bitsOf(divizu[v]);
            at(v, 4) = static_cast<float>(ps);
        } else {
            at(v, 1) = static_cast<float>(b);
            at(v, 2) = static_cast<float>(c);
            at(v, 3) = static_cast<float>(r);
            at(v, 4) = static_cast<float>(s);
        }
    }
    const DivierData& d = DIVIERDATA;
    auto fromGeometry = [&](size_t column, auto const& values) {
        for (size_t v = 0; v < n; ++v) at(v, column) = v < values.size() ? static_cast<float>(values[v]) : 0.0f;
    };
    fromGeometry(5, d.xfv);
    fromGeometry(6, d.yfv);
    // One named array at a time through the buffer.
    auto fromArray = [&](size_t column, std::string_view name) {
        MEMRDR(MEMNR(name), buffer, status);
        if (status != 0) return false;
        for (size_t v = 0; v < n; ++v) at(v, column) = buffer[v];
        return true;
    };
    if (!fromArray(7, "divz")) return CATERR("outtopo");
    fromGeometry(8, d.dxfv);
    fromGeometry(9, d.dyfv);
    if (!fromArray(10, "divdz") || !fromArray(11, MEMNR("sovkf") != 0 ? "sovkf" : "pavkf")) return CATERR("outtopo");
    const std::vector<int32_t>& isotm = PAVIERDATA.isolineTopics;
    for (size_t v = 0; v < n; ++v) at(v, 12) = v < isotm.size() ? static_cast<float>(isotm[v]) : 0.0f;
    if (!fromArray(13, "divzmn") || !fromArray(14, "pavgela")) return CATERR("outtopo");
}

void OUTSTOXY(std::span<const float> pavsto, std::span<const int32_t> divindst, std::span<const int32_t> pavindst,
              std::string_view path, int32_t& status) {
    status = 0;
    const size_t n = std::min(pavindst.size(), divindst.size() / 8);
    struct Row {
        int32_t element;
        float x, y;
    };
    std::vector<Row> rows;
    // The last factor other than 1 of count factors from position p (1-based);
    // a factor that compares unordered counts as other than 1.
    auto lastFactor = [&](int64_t p, int32_t count, bool& fault) {
        float factor = 1.0f;
        for (int64_t q = p; q < p + count; ++q) {
            if (q < 1 || q > static_cast<int64_t>(pavsto.size())) continue;
            const float f = pavsto[static_cast<size_t>(q - 1)];
            if (!(f == 1.0f)) {
                factor = f;
                fault = true;
            }
        }
        return factor;
    };
    for (size_t i = 0; i < n; ++i) {
        const int32_t p = pavindst[i], nx = divindst[8 * i + 1], ny = divindst[8 * i + 2];
        bool fault = false;
        const float x = lastFactor(p, nx, fault);
        const float y = lastFactor(int64_t{p} + nx, ny, fault);
        if (fault) rows.push_back({static_cast<int32_t>(i + 1), x, y});
    }
    if (rows.empty()) return;
    const int32_t count = static_cast<int32_t>(rows.size());
    std::vector<float> values(3 * rows.size());
    for (size_t j = 0; j < rows.size(); ++j) {
        values[j] = SUBRUNWORK::realWord(rows[j].element);
        values[rows.size() + j] = rows[j].x;
        values[2 * rows.size() + j] = rows[j].y;
    }
    int32_t index = 0;
    MEMDEF("perturb", MEMORYMOD::kReal, 4, count, 3, 0, 0, index, status);
    if (status == 0) MEMWTR(index, values, status);
    if (status == 0) MEMOUT("perturb", path, status);
    if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    int32_t deleted = 0;
    if (index != 0) MEMDEL(index, deleted);
    if (status == 0) status = deleted;
    if (status != 0) CATERR("outstoxy");
}
