/*
 * Works out which numbers a result field can hold, and the key widths and file names of a model's
 * tables. The limits follow from a field's width and decimals alone; the key widths and the base
 * name are read from MODEL_SPOOL and MAGNIFIERS, which must be filled before. One KeyWidths value
 * shapes the column, row, layer and index fields, so that their digits agree.
 */
#include "result_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "dbfields.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"

namespace RESULTFIELDS {

namespace {

// The places of the integral digits of a number of the field, with or
// without a minus sign before them.
int places(const Field& f, bool negative) {
    // Width 7 with 2 decimals gives 3 places to the point and decimals; 4 remain, or 3 after a
    // minus sign, so the limits are 9999.99 and -999.99.
    const int decimals = f.type == FTDouble ? f.decimals : 0;
    return f.width - (decimals > 0 ? decimals + 1 : 0) - (negative ? 1 : 0);
}

int decimalsOf(const Field& f) {
    return f.type == FTDouble ? std::clamp(f.decimals, 0, 15) : 0;
}

// The number of the given integral places, all nines.
double nines(const Field& f, int integral) {
    if (integral < 1) return 0.0;
    return std::pow(10.0, integral) - std::pow(10.0, -decimalsOf(f));
}

}  // namespace

double largest(const Field& f) {
    return nines(f, places(f, false));
}

double smallest(const Field& f) {
    return -nines(f, places(f, true));
}

bool holds(const Field& f, double value) {
    if (!std::isfinite(value) || f.width < 1) return false;
    std::array<char, 64> text{};
    // The width is tested first, as putNumber writes into the 64-character buffer.
    return f.width <= static_cast<int>(text.size()) && DBFIELDS::putNumber(text.data(), f.width, decimalsOf(f), value);
}

CELLKEY::KeyWidths modelKeyWidths() {
    int64_t columns = MODEL_SPOOL.m, rows = MODEL_SPOOL.n, layers = MODEL_SPOOL.l;
    for (int32_t k = 1; k <= MAGNIFIERS.count && k <= kMagnifierRecords; ++k) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        // Records with lucode 0 are passed over; otherwise the largest grid decides: 500 global
        // columns beside a magnifier of 1200 give widths for 1200.
        if (r.lucode == 0) continue;
        columns = std::max<int64_t>(columns, r.nxlu);
        rows = std::max<int64_t>(rows, r.nylu);
        layers = std::max<int64_t>(layers, r.nzlu);
    }
    return CELLKEY::keyWidths(columns, rows, layers);
}

Field column(const CELLKEY::KeyWidths& widths) {
    return {kColumn.name, kColumn.type, widths.column, 0};
}
Field row(const CELLKEY::KeyWidths& widths) {
    return {kRow.name, kRow.type, widths.row, 0};
}
Field layer(const CELLKEY::KeyWidths& widths) {
    return {kLayer.name, kLayer.type, widths.layer, 0};
}
// A double without decimals, since magnifier 22 alone brings the key to 2200000000, past a 32-bit
// integer.
Field cellIndex(int width, const CELLKEY::KeyWidths& widths) {
    return {"IDX", FTDouble, width + widths.extra(), 0};
}

std::string shown(const Field& f, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimalsOf(f), value);
    return text;
}

}  // namespace RESULTFIELDS

namespace {

// The magnifier characters of one-character codes (magnifier k at k).
constexpr std::string_view kMagnifierLetters = " 123456789abcdefghijklmnopqrstuv";

std::string twoDigits(int32_t k) {
    const std::string digits = std::to_string(k % 100);
    return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

std::string elementTableName(std::string_view prefix, std::string_view base, int32_t k) {
    std::string name = std::string(prefix) + std::string(base);
    if (k == 0) return name;
    // Counted from where base starts, so the prefix stays untouched: k = 10 turns res0.dbf into
    // resa.dbf, k = 12 turns resu.dbf into resu.d12.
    const size_t at = name.size() - base.size();
    if (base == "re00.dbf") return name.replace(at + 2, 2, twoDigits(k));
    if (base == "res0.dbf") {
        if (k < 0 || static_cast<size_t>(k) >= kMagnifierLetters.size()) return name;
        return name.replace(at + 3, 1, kMagnifierLetters.substr(static_cast<size_t>(k), 1));
    }
    return name.replace(name.size() - 2, 2, twoDigits(k));
}

std::string_view elementTableBase() {
    // pa00 takes precedence over codeForm.
    if (MODEL_SPOOL.pa00) return "re00.dbf";
    if (MODEL_SPOOL.codeForm == 2) return "resu.dbf";
    return "res0.dbf";
}
