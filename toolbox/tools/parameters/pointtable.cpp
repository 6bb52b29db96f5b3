/*
 * Provides the number fields and the array reading that the writers of measured-points tables
 * share. The field functions build on NUMBERFIT and valueFields, so widths and forms follow the
 * same rules as elsewhere. readSavedArray takes an array through the work area and removes it
 * there before returning its values.
 */
#include "pointtable.h"

#include <cmath>
#include <bit>
#include <cstdio>

#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/numberfit.h"
#include "foundation/store/memory.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"

namespace TLV {

std::string fixedField(double v, int32_t width, int32_t decimals) {
    const NUMBERFIT::Fitted f = NUMBERFIT::column(v, width, decimals);
    return f.written() ? f.text : std::string(static_cast<size_t>(std::max(width, 0)), '*');
}

// Both ends of the range are measured and the wider one decides, never below width. Ends that are
// not finite are skipped, and the result is capped at 20.
int32_t fittingWidth(double low, double high, int32_t width, int32_t decimals) {
    int32_t w = width;
    for (double v : {low, high})
        if (std::isfinite(v)) w = std::max(w, NUMBERFIT::widthFor(v, width, decimals));
    return std::min(w, 20);
}

void exponentFields(double v, std::string& z, std::string& zexp) {
    std::string e;
    valueFields(v, z, e);
    if (v > -99.999 && v < 999.999 && std::fabs(v) > 0.1) {
        // valueFields writes such a value fixed: the exponent form here.
        if (!(std::fabs(v) >= 1.0e-99) || !std::isfinite(v)) v = 0.0;
        char text[48];
        // For 250 the text is "  2.500E+02": characters 0 to 6 give the mantissa, character 7 is
        // the E, and 8 to 10 give "+02", which becomes " +2" below.
        std::snprintf(text, sizeof text, "%11.3E", v);
        z = std::string(text).substr(0, 7);
        e = std::string(text).substr(8, 3);
    }
    // A blank exponent text reads as 0 and comes out as " +0".
    const int32_t exponent = std::atoi(e.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%+3d", exponent);
    zexp = text;
}

bool readSavedArray(const std::string& path, SavedArray& array, int32_t& status) {
    array = SavedArray{};
    std::string name(8, ' ');
    MEMIN(name, path, status);
    if (status != 0) return false;
    const int32_t index = MEMNR(name);
    int32_t length = 0;
    auto& d = array.extents;
    if (index != 0) MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (index != 0 && status == 0) MEMTYP(index, array.type, status);
    size_t n = 1;
    // Extents below 1 count as 1, so 10, 5, 0, 0 gives 50 values.
    for (int32_t e : d) n *= static_cast<size_t>(std::max(e, 1));
    const bool real = array.type == MEMORYMOD::kReal, dbl = array.type == MEMORYMOD::kDouble;
    if (index != 0 && status == 0 && real) {
        std::vector<float> raw(n);
        MEMRDR(index, raw, status);
        array.values.assign(raw.begin(), raw.end());
        array.words.resize(n);
        // Copies the bit pattern and does not convert the number. The words must come from raw,
        // since the widened doubles have other bits.
        for (size_t k = 0; k < n; ++k) array.words[k] = std::bit_cast<int32_t>(raw[k]);
    } else if (index != 0 && status == 0 && dbl) {
        array.values.resize(n);
        MEMRDD(index, array.values, status);
    }
    int32_t deleted = 0;
    // The deletion also runs after a failed read or for a wrong type. Its own status counts just
    // when nothing failed before, so the first error is kept.
    if (index != 0) MEMDEL(index, deleted);
    if (status == 0) status = deleted;
    if (status != 0) return false;
    if (index == 0 || !(real || dbl)) {
        pathMessage("TLVTOOLS", 20, path, status);
        return false;
    }
    return true;
}

}  // namespace TLV
