#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/console.h"
#include "foundation/base/face.h"
#include "foundation/base/fixedtext.h"
#include "geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/base/routine.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Grid keys and cell names
// ===========================================================================

namespace {


constexpr std::string_view kNarrowDigits = "0123456789abcdefghijklmnopqrstuv";

// An integer right-aligned in width columns (a magnifier, a sub-cell's
// place); asterisks when it does not fit.
std::string fixedInt(int64_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// The magnifier field of a name: the code letter (narrow) or the number in
// two columns (wide); blank for the main grid.
std::string magnifierField(int32_t magnifier) {
    if (RUN.magnifierMode == MagnifierMode::Wide) return magnifier == 0 ? "  " : fixedInt(magnifier, 2);
    if (magnifier >= 1 && magnifier <= 31) return std::string(1, kNarrowDigits[magnifier]);
    return " ";
}

// Name of a finite volume from its packed index (12 or 16 characters);
// magnifierSubCell tells whether it is a sub-cell of a magnifier cell.
std::string volumeName(int32_t packed, int32_t width, bool& magnifierSubCell) {
    const bool wide = RUN.magnifierMode == MagnifierMode::Wide;
    int32_t top = 0, column = 0, row = 0, layer = 0;
    INDEXPK(2, packed, top, column, row, layer);
    magnifierSubCell = false;
    std::string name;
    if (top <= MAGNIFIERS.count) {
        name = magnifierField(top) + CELLKEY::field(column, 4) + CELLKEY::field(row, 4) +
               CELLKEY::field(layer, wide ? 2 : 3);
        if (width > 12) name += "    ";
        return name;
    }
    int32_t cell = 0, first = 0, second = 0;
    INDEXPX(2, packed, top, cell, first, second);
    // A cell number outside the table names the cell as all zeros rather
    // than reading beyond it.
    const int32_t held = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
    int32_t parent = 0;
    if (cell >= 1 && cell <= held && cell < static_cast<int32_t>(SUBDIVIDED_CELLS.size()))
        parent = SUBDIVIDED_CELLS[cell];
    int32_t magnifier = 0;
    INDEXPK(2, parent, magnifier, column, row, layer);
    magnifierSubCell = magnifier != 0;
    if (width > 12) {
        return magnifierField(magnifier) + CELLKEY::field(column, 4) + CELLKEY::field(row, 4) +
               CELLKEY::field(layer, wide ? 2 : 3) + "x" + fixedInt(first, 1) + fixedInt(second, 2);
    }
    return magnifierField(magnifier) + CELLKEY::cell(column, row, layer) + (wide ? "" : "x") + fixedInt(first, 1) +
           fixedInt(second, 1);
}

// Position of the last non-blank character (1-based), 0 for a blank text.
int32_t lastNonBlank(std::string_view text) {
    return static_cast<int32_t>(FIXEDTEXT::trimmedView(text).size());
}

// The short display forms shared by GEORBNAME and GEORBNAME2: the name for
// mode 0, its first 3 characters for L <= 4, its first L for L <= plainUpTo.
bool shortBoundaryName(const std::string& name, int32_t mode, int32_t length, std::string& out,
                       int32_t plainUpTo = 8) {
    if (mode != 1 && mode != 2) {
        out = name;
        return true;
    }
    if (length <= 4) {
        out = name.substr(0, 3);
        return true;
    }
    if (length <= plainUpTo) {
        out = name.substr(0, length);
        return true;
    }
    return false;
}

// Mode 1: the magnifier character at position 4 becomes its code letter.
void boundaryCodeLetter(std::string& name) {
    static constexpr std::string_view kLetters = " 123456789abcdefghijklmnopqrstuv";
    const int code = static_cast<unsigned char>(name[3]);
    if (code >= 32 && code <= 63) name[3] = kLetters[code - 32];
}

// Mode 2: characters 1-3, the magnifier number in two columns, 5-12.
std::string boundaryWide(const std::string& name) {
    const int32_t magnifier = static_cast<unsigned char>(name[3]) - 32;
    return name.substr(0, 3) + (magnifier <= 0 ? "  " : fixedInt(magnifier, 2)) + name.substr(4, 8);
}

}  // namespace

std::string cellName(int32_t packed, int32_t width) {
    bool magnifierSubCell = false;
    return volumeName(packed, width, magnifierSubCell);
}

void IDXFVPK(int32_t mode, double& key, int32_t& a, int32_t& b, int32_t& c, int32_t& d) {
    if (mode == 1) {
        key = 1e8 * a + 1e5 * b + 1e2 * c + d;
        return;
    }
    // Cut toward zero at each step, in double; a key beyond the integer
    // range gives the nearest integer part, and a key that is no number
    // (NaN) unpacks to four zeros.
    if (std::isnan(key)) {
        a = b = c = d = 0;
        return;
    }
    auto cut = [](double v) {
        return static_cast<int32_t>(std::clamp(std::trunc(v), double{INT32_MIN}, double{INT32_MAX}));
    };
    double rest = key;
    a = cut(rest / 1e8);
    rest -= 1e8 * a;
    b = cut(rest / 1e5);
    rest -= 1e5 * b;
    c = cut(rest / 100);
    d = cut(rest - 100.0 * c);
}

void GEOLUPRD(std::string_view text, int32_t& magnifier, char& code, int32_t& status) {
    std::string field = FIXEDTEXT::fit(text, 6);
    if (FIXEDTEXT::isBlank(field)) field = "0     ";
    if (RUN.magnifierMode == MagnifierMode::Narrow) {
        const size_t p = kNarrowDigits.find(field[0]);
        if (p == std::string_view::npos) {
            magnifier = 0;
            status = -1;
            return;
        }
        magnifier = static_cast<int32_t>(p);
        code = static_cast<char>(32 + magnifier);
        status = 0;
        return;
    }
    std::replace(field.begin(), field.end(), '*', ' ');
    const size_t start = field.find_first_not_of(' ');
    magnifier = 0;
    status = 0;
    if (start == std::string::npos) {
        code = ' ';
        return;
    }
    std::string token = field.substr(start);
    token = token.substr(0, token.find_first_of(" :"));
    const size_t point = token.find('.');
    if (point == 0) {
        code = static_cast<char>(32);
        return;
    }
    if (point != std::string::npos) token.resize(point);
    // Magnifiers are written as the numbers 0 to 99; a sign is allowed, a
    // negative number is no magnifier.
    int32_t value = 0;
    if (!readIntegerField(token, value) || value < 0 || value > 99) {
        status = -1;
        return;
    }
    magnifier = value;
    code = static_cast<char>(32 + magnifier);
}

int32_t LUPENNR(std::string_view name) {
    const int32_t last = lastNonBlank(name);
    if (RUN.magnifierMode == MagnifierMode::Narrow) {
        if (last - 4 < 1) return -1;
        const size_t p = kNarrowDigits.find(name[last - 5]);
        return p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
    }
    if (last < 2) return -1;
    const std::string_view tail = name.substr(last - 2, 2);
    if (tail == "bf") return 0;
    // The number in two columns, 0 to 99 (a digit after a blank for one
    // digit); anything else, a sign too, carries no magnifier.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(tail[1]) || !(digit(tail[0]) || tail[0] == ' ')) return -1;
    return (tail[0] == ' ' ? 0 : (tail[0] - '0') * 10) + (tail[1] - '0');
}

std::string GEORBNAME(std::string& name, int32_t mode, int32_t plainUpTo) {
    std::string padded = FIXEDTEXT::fit(name, std::max<size_t>(name.size(), 13));
    const int32_t length = lastNonBlank(name);
    std::string out;
    if (!shortBoundaryName(padded, mode, length, out, plainUpTo)) {
        if (mode == 1) {
            boundaryCodeLetter(name);
            out = name;
        } else {
            out = boundaryWide(padded);
        }
    }
    return FIXEDTEXT::fit(out, 13);
}

std::string GEORBNAME2(std::string& name, int32_t mode) {
    std::string padded = FIXEDTEXT::fit(name, std::max<size_t>(name.size(), 13));
    const int32_t length = lastNonBlank(name);
    std::string out;
    if (shortBoundaryName(padded, mode, length, out)) return FIXEDTEXT::fit(out, 17);
    if (mode == 1) {
        boundaryCodeLetter(name);
        padded[3] = name[3];
        out = padded.substr(0, 3) + " " + padded.substr(3, 1) + " " + padded.substr(4, 3) + " " +
              padded.substr(7, 3) + " " + padded.substr(10, 2);
    } else {
        const std::string r = boundaryWide(padded);
        out = r.substr(0, 3) + " " + r.substr(3, 2) + " " + r.substr(5, 3) + " " + r.substr(8, 3) + " " +
              r.substr(11, 2);
    }
    return FIXEDTEXT::fit(out, 17);
}

std::string boundaryNodeName(std::string_view stem, int32_t magnifier, int32_t column, int32_t row,
                             int32_t layer) {
    return FIXEDTEXT::fit(stem.substr(0, std::min<size_t>(stem.size(), 3)), 3) +
           static_cast<char>(32 + magnifier) + CELLKEY::cell(column, row, layer);
}

bool boundaryNodeCell(std::string_view name, int32_t& magnifier, int32_t& column, int32_t& row, int32_t& layer) {
    magnifier = column = row = layer = 0;
    if (name.size() < 12 || !CELLKEY::readCell(name.substr(4, 8), column, row, layer)) return false;
    magnifier = static_cast<unsigned char>(name[3]) - 32;
    return true;
}

std::string boundaryRowName(std::string name, int32_t mode) {
    if (FIXEDTEXT::trimmedView(name).size() > 8) name = name.substr(0, 3);
    return GEORBNAME(name, mode);
}

CatValues& boundaryPlace(CatValues& values, const std::string& name, int32_t mode, int32_t width) {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
    boundaryNodeCell(name, magnifier, column, row, layer);
    return values.a(boundaryRowName(name, mode), width).cell(column, row, layer, magnifier);
}

bool GEOPARD(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    const ModelSection& s = MODEL_SECTION;
    if (!s.subModel) return true;
    if (MAGNIFIERS.count > 0 && magnifier != 0) {
        if (magnifier < 1 || magnifier >= static_cast<int32_t>(MAGNIFIERS.record.size())) return false;
        const MagnifierRecord& m = MAGNIFIERS.record[magnifier];
        if (m.lucode == 0) return false;
        // Factors below 1 would divide by zero; they stand for no refinement.
        column = (column - 1) / std::max(m.iteil, 1) + m.i1;
        row = (row - 1) / std::max(m.jteil, 1) + m.j1;
        layer = (layer - 1) / std::max(m.kteil, 1) + m.k1;
    }
    return s.i1 <= column && column <= s.i2 && s.j1 <= row && row <= s.j2 && s.k1 <= layer && layer <= s.k2;
}

bool GEOPART(char code, int32_t column, int32_t row, int32_t layer) {
    const int32_t magnifier =
        (code == ' ' || MAGNIFIERS.count == 0) ? 0 : static_cast<unsigned char>(code) - 32;
    return GEOPARD(magnifier, column, row, layer);
}

namespace {

// Element n of the packed indices "divizu"; false after a failed read.
bool packedIndexOf(int32_t n, int32_t& packed, int32_t& status) {
    std::array<int32_t, 1> value{};
    MEMRI1(MEMORYMOD::required(ARR::divizu, status), value, n, n, status);
    packed = value[0];
    return status == 0;
}

// Packs the name (width characters) of finite volume n into name, four
// characters to an integer; false after a failed read.
bool packVolumeName(int32_t n, int32_t width, std::span<int32_t> name, int32_t& status) {
    int32_t packed = 0;
    if (!packedIndexOf(n, packed, status)) return false;
    MOVCTI(cellName(packed, width), name, width);
    return true;
}

}  // namespace

void GEONAM(int32_t n, std::span<int32_t, 3> name, int32_t& status) {
    if (!packVolumeName(n, 12, name, status)) CATERR("geonam");
}

void GEONAME(int32_t n, std::span<int32_t, 4> name, int32_t& status) {
    if (!packVolumeName(n, 16, name, status)) CATERR("geoname");
}

void GEONAG(int32_t n, std::string& name, int32_t& status) {
    if (name.size() < 12) name.resize(12, ' ');
    const BoundaryNodeCounts& nodes = BOUNDARY_NODES;
    if (n <= nodes.a + nodes.b) {
        const int32_t element = n < 0 ? -n : n + nodes.c;
        MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, element, element, status);
        if (status != 0) CATERR("geonag");
        return;
    }
    int32_t packed = 0;
    if (!packedIndexOf(n - nodes.a - nodes.b, packed, status)) {
        CATERR("geonag");
        return;
    }
    bool magnifierSubCell = false;
    const std::string text = volumeName(packed, 12, magnifierSubCell);
    // The name of a magnifier's sub-cell in wide mode leaves the caller's
    // characters after the twelfth as they were.
    if (!(RUN.magnifierMode == MagnifierMode::Wide && magnifierSubCell))
        std::fill(name.begin(), name.end(), ' ');
    name.replace(0, 12, text);
}
