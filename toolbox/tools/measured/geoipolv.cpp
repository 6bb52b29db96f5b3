/*
 * Finds the border between measured points with and without a value and writes it as a text file
 * in the table's columns. GEOIPOLV drives the work: it opens the table to fill an ExtentLayout,
 * rejects a layout the lines cannot follow, settles the output path, then has extentPoints compute
 * the points and extentLine format each one. Widths and decimals come from the table while it is
 * open, between DBOPEN and DBCLOS. Nothing is written until the layout, path, project and
 * replacement checks have passed.
 */
#include "geoipolv.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "measured_tools.h"
#include "points.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

// The negated comparison makes a NaN count as missing too; fabs(v) >= 5.0e37f would take it for a
// value.
bool missing(float v) {
    return !(std::fabs(v) < 5.0e37f);
}

// Fields count from 1. An absent field gives 0, the same as a field without decimals.
int32_t decimalsOf(std::string_view name) {
    for (int32_t j = 1; j <= DBASE::TABLE.fieldCount; ++j)
        if (FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(j)]) == name)
            return DBASE::TABLE.fieldDecimals[static_cast<size_t>(j)];
    return 0;
}

// The coordinate right-aligned in width characters with decimals and one
// more, fewer while it would fill the whole width (one blank kept before
// it), none at the least.
std::string coordinate(double v, int32_t width, int32_t decimals) {
    char b[64];
    // With width 8 and 2 decimals, 1234.5 is tried as "1234.500", which fills all 8 columns, then
    // as "1234.50", giving " 1234.50". Only without decimals may the number use the blank's
    // column.
    for (int32_t d = std::clamp(decimals + 1, 0, 9); d >= 0; --d) {
        std::snprintf(b, sizeof b, "%.*f", d, v);
        const auto n = static_cast<int32_t>(std::strlen(b));
        if (n < width || (d == 0 && n <= width)) return std::string(static_cast<size_t>(width - n), ' ') + b;
    }
    return b;
}

}  // namespace

bool ExtentLayout::suitable() const {
    if (punkt != 0) return false;
    if (x == 0 || y == 0) return false;
    if (z != 6 && z != 7) return false;
    // A z of 7 and a zexp of 3 together make the ten columns of extentValueBlock.
    if (zexp != 0 && (zexp != 3 || z != 7)) return false;
    if (pname < 1 || pname > 16) return false;
    if (sym < 1 || sym > 2 || col < 1 || col > 2) return false;
    return true;
}

ExtentPoints extentPoints(std::span<const double> x, std::span<const double> y, std::span<const float> values,
                          std::span<const int32_t> triangles, int32_t ntri) {
    ExtentPoints out;
    const auto np = static_cast<int32_t>(std::min({x.size(), y.size(), values.size()}));
    const int32_t count = std::clamp<int32_t>(ntri, 0, static_cast<int32_t>(triangles.size() / 3));
    // Two triangles sharing an edge yield the same middle twice; the first one and its value stay.
    // The sum does not depend on the order of the two ends, so exact comparison finds the repeat.
    std::set<std::pair<double, double>> seen;
    auto middle = [&](int32_t p, int32_t q, int32_t valued) {
        const auto i = static_cast<size_t>(p - 1), j = static_cast<size_t>(q - 1);
        const double mx = (x[i] + x[j]) / 2.0, my = (y[i] + y[j]) / 2.0;
        if (!seen.insert({mx, my}).second) return;
        out.x.push_back(mx);
        out.y.push_back(my);
        out.value.push_back(values[static_cast<size_t>(valued - 1)]);
    };
    for (int32_t t = 0; t < count; ++t) {
        const int32_t A = triangles[static_cast<size_t>(3 * t)], B = triangles[static_cast<size_t>(3 * t + 1)],
                      C = triangles[static_cast<size_t>(3 * t + 2)];
        // One corner outside 1 to np, the shortest of the three arrays, drops the whole triangle
        // before any value is read through it.
        if (A < 1 || A > np || B < 1 || B > np || C < 1 || C > np) continue;
        const bool a = missing(values[static_cast<size_t>(A - 1)]), b = missing(values[static_cast<size_t>(B - 1)]),
                   c = missing(values[static_cast<size_t>(C - 1)]);
        // An edge with exactly one missing end passes one of the six tests, others none. For
        // corners (0,0), (10,0), (0,10) with values 1e38, 5 and 7 this gives (5,0) with 5 and
        // (0,5) with 7.
        if (a) {
            if (!b) middle(A, B, B);
            if (!c) middle(A, C, C);
        }
        if (b) {
            if (!c) middle(B, C, C);
            if (!a) middle(A, B, A);
        }
        if (c) {
            if (!a) middle(A, C, A);
            if (!b) middle(B, C, B);
        }
    }
    return out;
}

std::string extentFileName(std::string_view table) {
    const std::string path = FIXEDTEXT::trimRight(table);
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/points" becomes "a.b/points.txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".txt";
    return path.substr(0, dot) + ".txt";
}

std::string extentValueBlock(float v, int32_t wz) {
    std::string block(10, ' ');
    char b[32];
    // The upper and lower bounds are what "%7.3f" can hold in seven columns, sign included;
    // magnitudes up to 0.1 go to the exponent form, which keeps their digits.
    if (std::fabs(v) > 0.1f && v > -99.999f && v < 999.999f) {
        std::snprintf(b, sizeof b, "%7.3f", static_cast<double>(v));
        block.replace(0, 7, std::string(b).substr(0, 7));
        for (int32_t k = wz; k < wz + 3 && k < 10; ++k) block[static_cast<size_t>(k)] = ' ';
        return block;
    }
    std::snprintf(b, sizeof b, "%11.3E", static_cast<double>(v));
    std::string text = b;
    if (text.size() != 11) text = std::string(11, '*');
    block.replace(0, 7, text.substr(0, 7));
    // In "%11.3E" the mantissa ends at index 6, the E stands at 7 and the exponent at 8 to 10. The
    // E and a leading zero are dropped: 0.05 prints as "  5.000E-02" and becomes "  5.000 -2" for
    // a wz of 7.
    const char sign = text[8], tens = text[9], units = text[10];
    if (wz + 3 > 10) return block;
    if (tens == '0') {
        block[static_cast<size_t>(wz + 1)] = sign;
        block[static_cast<size_t>(wz + 2)] = units;
    } else {
        block[static_cast<size_t>(wz)] = sign;
        block[static_cast<size_t>(wz + 1)] = tens;
        block[static_cast<size_t>(wz + 2)] = units;
    }
    return block;
}

std::string extentLine(const ExtentLayout& layout, double x, double y, float v) {
    std::string line = coordinate(x, layout.x, layout.xDecimals) + coordinate(y, layout.y, layout.yDecimals);
    line += extentValueBlock(v, layout.z);
    line += std::string(static_cast<size_t>(std::max(layout.pname, 0)), ' ');
    char b[8];
    // The number 10 needs two columns, so a width of 1 takes the star to keep col in its place.
    if (layout.sym == 1)
        line += "*";
    else
        line += (std::snprintf(b, sizeof b, "%*d", layout.sym, 10), b);
    line += (std::snprintf(b, sizeof b, "%*d", layout.col, 7), b);
    return FIXEDTEXT::trimRight(line);
}

void GEOIPOLV(std::string_view table, std::span<const double> x, std::span<const double> y,
              std::span<const float> values, ExtentPoints& points, std::span<const int32_t> triangles, int32_t ntri,
              int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string path = FIXEDTEXT::trimRight(table);
    const std::string file = extentFileName(path);
    // 2. The layout of the table.
    ExtentLayout layout;
    DBOPEN(path, status);
    if (status != 0) return CATERR("geoipolv");
    layout.punkt = DBFIELDL("punkt");
    layout.x = DBFIELDL("x");
    layout.y = DBFIELDL("y");
    layout.z = DBFIELDL("z");
    layout.zexp = DBFIELDL("zexp");
    layout.pname = DBFIELDL("pname");
    layout.sym = DBFIELDL("sym");
    layout.col = DBFIELDL("col");
    layout.xDecimals = decimalsOf("x");
    layout.yDecimals = decimalsOf("y");
    DBCLOS(status);
    if (status != 0) return CATERR("geoipolv");
    // The points go into the columns of the table's fields.
    const ExtentLayout& l = layout;
    if (!fieldWidthsTaken({{"x", l.x, true, true, "", ""},
                           {"y", l.y, true, true, "", ""},
                           {"z", l.z, true, l.z == 6 || l.z == 7, "6 or 7", "6 oder 7"},
                           {"zexp", l.zexp, false, l.zexp == 3 && l.z == 7, "3 (with Z of 7)", "3 (bei Z-Breite 7)"},
                           {"pname", l.pname, true, l.pname <= 16, "1 to 16", "1 bis 16"},
                           {"sym", l.sym, true, l.sym <= 2, "1 or 2", "1 oder 2"},
                           {"col", l.col, true, l.col <= 2, "1 or 2", "1 oder 2"}},
                          path, status) ||
        !layout.suitable()) {
        // The punkt field is not in the list above, so only suitable() refuses it; this message
        // then names the table, unless a positive status is already set.
        if (status <= 0) pathMessage("ORVANTIE", 40, path, status);
        return CATERR("geoipolv");
    }
    // The file must not be the table itself, and an existing one is
    // replaced only when the user says so.
    if (file == path) {
        // Reached when the table itself ends in ".txt", since extentFileName then returns its own
        // path.
        pathMessage("TALVERON", 190, file, status);
        return CATERR("geoipolv");
    }
    // Written beside the table: only in the project.
    if (!outputInProject(file, status)) return CATERR("geoipolv");
    std::error_code ec;
    if (std::filesystem::exists(file, ec) &&
        !DAFFIRM(file + (en ? " exists. Replace it?" : " existiert. Ersetzen?"), 2))
        return;
    // 4. The points, 5. to 7. the file, whole or not at all.
    points = extentPoints(x, y, values, triangles, ntri);
    std::string text;
    for (size_t k = 0; k < points.x.size(); ++k) text += extentLine(layout, points.x[k], points.y[k], points.value[k]) + "\n";
    if (!SAFEFILE::writeFile(file, text)) {
        FILEFAILURE::show("ORVANTIE", 30, file, errno, status);
        return CATERR("geoipolv");
    }
    DAFFIRM(TLV::shownName(file) + (en ? " saved" : " gespeichert"), 1);
    status = 0;
}

}  // namespace TLV
