/*
 * Converts a raster grid file into a dBase table of cell centres. GRDTODBF reads the header,
 * checks the cell count against the file's size, takes a work area and has GRIDRDAS or GRIDRDBI
 * fill it, top row first. Both readers replace nodata by one marker, so GRIDWRT and gridValues
 * need not know the layout. The grid is a view into the work area, which therefore stays open
 * until GRIDWRT has returned.
 */
#include "grdtodbf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "pointtable.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

std::vector<DBASE::ImageField> gridFields(int32_t width) {
    // PNAME, DEL and COM get no value from gridValues; the other names are the ones it sets, in
    // lower case there.
    return {{"X", 'N', width, 3},   {"Y", 'N', width, 3}, {"Z", 'N', 7, 3}, {"ZEXP", 'N', 3, 0},
            {"PNAME", 'C', 16, 0}, {"SYM", 'N', 2, 0},   {"COL", 'N', 2, 0}, {"DEL", 'C', 1, 0},
            {"COM", 'C', 20, 0}};
}

namespace {

// Stands for a cell without value. gridValues tests against -5e37, well above it, so rounding in
// single precision does not matter.
constexpr float kNoCell = -1e38f;

int64_t fileSize(const std::string& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The -1 of a file that cannot be measured fails both the size > 0 test and the length test of
    // GRIDRDBI.
    return ec ? -1 : static_cast<int64_t>(size);
}

// The number after the key of a header line (lower case, key in column 1);
// stars (a number too wide for its writer's field) are none.
bool keyValue(std::string line, const char* key, double& value, bool integer) {
    if (line.compare(0, std::strlen(key), key) != 0) return false;
    std::string rest = line.substr(std::strlen(key));
    const TokenRules rules = toolboxTokens(true);
    int32_t flag = 0;
    if (integer) {
        int32_t v = 0;
        ::GEOINT(rest, v, flag, rules);
        value = v;
    } else {
        ::GEOREA8(rest, value, flag, rules);
    }
    return flag == 0;
}

}  // namespace

bool gridHeader(const std::string& file, GridHeader& header) {
    header = GridHeader{};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    static const char* const kKeys[5] = {"ncols", "nrows", "xllcorner", "yllcorner", "cellsize"};
    double values[6] = {};
    bool ascii = true;
    // Five required keys in fixed order, then one look at the sixth line, which is either the
    // nodata line or already the first row of values.
    for (int k = 0; k < 6 && ascii; ++k) {
        std::string line;
        if (!std::getline(in, line)) {
            // A file that ends within the five keys may still be binary; one that ends after them
            // has a complete header.
            if (k < 5) ascii = false;
            break;
        }
        line = line.substr(0, std::min<size_t>(line.size(), 128));
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (k == 5) {
            if (line.compare(0, 12, "nodata_value") == 0) {
                // A nodata key with an unreadable number refuses the grid, as the line could not
                // be read as values either.
                if (!keyValue(line, "nodata_value", values[5], false)) return false;
                header.hasNodata = true;
            }
            break;
        }
        if (line.compare(0, std::strlen(kKeys[k]), kKeys[k]) != 0) {
            ascii = false;
            break;
        }
        // Once the key matches, a bad number is an error and the binary layout is not tried. The
        // first two keys are read as integers.
        if (!keyValue(line, kKeys[k], values[k], k < 2)) return false;
    }
    if (ascii) {
        header.ncols = static_cast<int32_t>(values[0]);
        header.nrows = static_cast<int32_t>(values[1]);
        header.xll = values[2];
        header.yll = values[3];
        header.cellSize = static_cast<float>(values[4]);
        header.nodata = static_cast<float>(values[5]);
        return true;
    }
    // The binary layout: six 4-byte reals.
    in.clear();
    in.seekg(0);
    char bytes[24];
    if (!in.read(bytes, 24)) return false;
    float f[6];
    for (int k = 0; k < 6; ++k) std::memcpy(&f[k], bytes + 4 * k, 4);
    for (float v : f)
        if (!std::isfinite(v)) return false;
    // Keeps both counts within the range of int32_t, since converting a larger real is undefined.
    if (std::fabs(f[0]) > 2e9f || std::fabs(f[1]) > 2e9f) return false;
    header.binary = true;
    header.ncols = static_cast<int32_t>(f[0]);
    header.nrows = static_cast<int32_t>(f[1]);
    header.xll = f[2];
    header.yll = f[3];
    header.cellSize = f[4];
    header.nodata = f[5];
    header.hasNodata = true;
    return true;
}

void GRIDRDAS(std::string_view file, bool nodataLine, float nodata, std::span<float> grid, int32_t ncols,
              int32_t nrows, int32_t& status) {
    status = 0;
    const std::string path(file);
    const size_t n = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool ok = static_cast<bool>(in) && grid.size() >= n;
    // Skips the header lines again; nodataLine must be what gridHeader found, or a row of values
    // is lost or the key is read as a number.
    for (int k = 0; k < (nodataLine ? 6 : 5) && ok; ++k) ok = static_cast<bool>(std::getline(in, line));
    size_t got = 0;
    // Values are counted across line ends, so a grid row may span several lines. Anything after
    // the nth value is ignored.
    while (ok && got < n && std::getline(in, line)) {
        for (char& c : line)
            if (c == '\r' || c == '\t' || c == ',') c = c == ',' ? '.' : ' ';
        const char* p = line.c_str();
        while (got < n) {
            while (*p == ' ') ++p;
            if (*p == '\0') break;
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // A number must be followed by a blank or the line's end, so "12abc" fails instead of
            // giving 12.
            if (end == p || (*end != ' ' && *end != '\0')) {
                ok = false;
                break;
            }
            grid[got++] = nodataLine && v == nodata ? kNoCell : v;
            p = end;
        }
    }
    if (!ok || got < n) {
        pathMessage("TALVERON", 20, path, status);
        CATERR("gridrdas");
    }
}

void GRIDRDBI(std::string_view file, float nodata, std::span<float> grid, int32_t ncols, int32_t nrows,
              int32_t& status) {
    status = 0;
    const std::string path(file);
    const size_t n = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
    std::ifstream in(path, std::ios::binary);
    bool ok = static_cast<bool>(in) && grid.size() >= n && fileSize(path) >= 48 + 4 * static_cast<int64_t>(n);
    if (ok) in.seekg(48);
    // Reads in blocks of at most 65536 values to bound the extra memory: 100000 values take one
    // block of 65536 and one of 34464.
    std::vector<char> bytes(std::min<size_t>(n, 65536) * 4);
    for (size_t at = 0; ok && at < n;) {
        const size_t take = std::min(n - at, bytes.size() / 4);
        ok = static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(4 * take)));
        for (size_t k = 0; ok && k < take; ++k) {
            float v = 0.0f;
            std::memcpy(&v, bytes.data() + 4 * k, 4);
            grid[at + k] = v == nodata ? kNoCell : v;
        }
        at += take;
    }
    if (!ok) {
        pathMessage("TALVERON", 20, path, status);
        CATERR("gridrdbi");
    }
}

bool gridValues(double x, double y, float v, bool takeNodata, RecordValues& r) {
    r = RecordValues();
    r.set("x", x).set("y", y);
    if (v > -5e37f) {
        // The limits keep the text within the 7 characters of Z with 3 decimals. Small values
        // would lose digits there, so 123.456 goes into z while 0.05, and also 0, go through
        // exponentFields.
        if (v > -99.999f && v < 999.999f && std::fabs(v) > 0.1f) {
            r.set("z", static_cast<double>(v));
        } else {
            std::string z, zexp;
            exponentFields(v, z, zexp);
            r.set("z", z).set("zexp", zexp);
        }
    } else if (takeNodata) {
        // Mantissa -1 and exponent 38 give the marker's own value, -1e38.
        r.set("z", -1.0).set("zexp", 38);
    } else {
        return false;
    }
    r.set("sym", 10).set("col", 1);
    return true;
}

void GRIDWRT(std::string_view file, double xll, double yll, float cellSize, std::span<const float> grid,
             int32_t ncols, int32_t nrows, int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string grd = FIXEDTEXT::trimRight(file);
    const size_t slash = grd.rfind('/');
    std::string preset;
    if (slash != std::string::npos) {
        preset = grd.substr(slash + 1);
        // Drops the last four characters, taken as point and extension: "dem.grd" presets "dem". A
        // shorter name gives an empty preset.
        preset = preset.substr(0, preset.size() >= 4 ? preset.size() - 4 : 0);
    }
    std::string table;
    const std::string extensions[1] = {"dbf"};
    std::string data;
    if (!folderOf("geodbs", data, status)) return CATERR("gridwrt");
    chooseFile(true, data, preset, extensions, table, "gridwrt", status);
    if (table.empty()) return;
    const bool takeNodata = DAFFIRM(en ? "Nodata_values take on?" : "Nodata_values \xFC" "bernehmen?", 2);

    // The coordinate fields as wide as the grid's corners need.
    const double cs = cellSize;
    // The outermost cell centres, not the grid's edges: xll 100, cell size 10 and 3 columns give
    // 105 and 125. Taking min and max keeps the order right for a negative cell size too.
    const double x1 = xll + 0.5 * cs, x2 = xll + (ncols - 0.5) * cs;
    const double y1 = yll + 0.5 * cs, y2 = yll + (nrows - 0.5) * cs;
    const int32_t width = std::max(fittingWidth(std::min(x1, x2), std::max(x1, x2), 11, 3),
                                   fittingWidth(std::min(y1, y2), std::max(y1, y2), 11, 3));
    const auto image = DBASE::tableImage(gridFields(width));
    HeldRecords out;
    if (!out.open(image, table, status)) return CATERR("gridwrt");
    for (int32_t j = 1; j <= nrows; ++j) {
        // Row 1 is the top row, so y falls as j grows: with yll 0, cell size 10 and 2 rows, j = 1
        // gives 15 and j = 2 gives 5.
        const double y = yll + (nrows - j + 0.5) * cs;
        for (int32_t k = 1; k <= ncols; ++k) {
            const double x = xll + (k - 0.5) * cs;
            const float v = grid[static_cast<size_t>(j - 1) * static_cast<size_t>(ncols) + static_cast<size_t>(k - 1)];
            RecordValues record;
            if (!gridValues(x, y, v, takeNodata, record)) continue;
            if (!out.add(record, status)) return CATERR("gridwrt");
        }
    }
    // The table is reported as saved only after finish has succeeded.
    if (!out.finish(status)) return CATERR("gridwrt");
    saidSaved(table);
}

void GRDTODBF(std::string_view file, int32_t& status) {
    status = 0;
    std::string grd = FIXEDTEXT::trimRight(file);
    if (grd.empty()) {
        const std::string extensions[3] = {"grd", "asc", "sum"};
        chooseFile(false, projectFolderFor("isoline"), "", extensions, grd, "grdtodbf", status);
        if (grd.empty()) return;
    }
    GridHeader h;
    const int64_t size = fileSize(grd);
    bool ok = size > 0 && gridHeader(grd, h) && h.ncols > 0 && h.nrows > 0;
    // Formed in 64 bits because 50000 x 50000 cells already exceed a 32-bit integer.
    const int64_t n = ok ? int64_t{h.ncols} * int64_t{h.nrows} : 0;
    // A grid larger than its file can hold is damaged: an ASCII value takes
    // at least two bytes, a binary one four after the header.
    if (ok) ok = h.binary ? 48 + 4 * n <= size : 2 * n <= size + 1;
    if (!ok) {
        pathMessage("TALVERON", 20, grd, status);
        return CATERR("grdtodbf");
    }
    AREABOPN("grdtodbf", status);
    // The area is counted in words of 8 bytes, two values each, rounded up: 5 values are 20 bytes
    // and take 3 words.
    const int64_t words = (4 * n + 7) / 8;
    const int64_t at = IAREA(words);
    if (!AREA::enoughSpace("TALVERON", 10, status) || at == 0) {
        // The area is open from AREABOPN on, so this way out closes it too. The separate status
        // keeps the close from overwriting the failure.
        int32_t closing = 0;
        AREABCLS("grdtodbf", closing);
        status = status > 0 ? status : 1;
        return CATERR("grdtodbf");
    }
    std::span<float> grid = AREA::viewAs<float>(AREA::words(at, static_cast<size_t>(words)), static_cast<size_t>(n));
    if (h.binary) {
        GRIDRDBI(grd, h.nodata, grid, h.ncols, h.nrows, status);
    } else {
        GRIDRDAS(grd, h.hasNodata, h.nodata, grid, h.ncols, h.nrows, status);
    }
    // Runs before AREABCLS because grid points into the area.
    if (status == 0) GRIDWRT(grd, h.xll, h.yll, h.cellSize, grid, h.ncols, h.nrows, status);
    int32_t closing = 0;
    AREABCLS("grdtodbf", closing);
    if (status != 0) CATERR("grdtodbf");
}

}  // namespace TLV
