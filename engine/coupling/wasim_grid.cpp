// WaSiM grid files: the reader of both forms, the binary writer, the cells
// covered by a finite volume, the shared grid geometry and the exchange
// folder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_balances.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "wasim.h"

namespace WASIM {

// The readers below return the header through their reference parameters; this object changes only
// where a caller passes its members.
Geometry GRID;

void reset() {
    GRID = Geometry{};
}

std::string exchangeFolder(const std::string& given, int32_t& status) {
    status = 0;
    // A given folder is returned as it stands, so it must already end in the path separator.
    if (!given.empty()) return given;
    // The folder of the flow step's turns with WaSiM.
    const std::string sep(1, INSTALL.pathSeparator);
    // The leading :: of the call selects the global function of the same name; without it the
    // two-parameter function of this namespace would hide it.
    std::string folder;
    ::exchangeFolder("wasim" + sep + "exchange" + sep, folder, status);
    return status == 0 ? folder : std::string();
}

namespace {

// Leaves status nonzero in every case, which the callers test to stop: 4 when CATMESS did not set
// it.
void pathMessage(int32_t number, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(FIXEDTEXT::trimRight(path).substr(0, 64), 64);
    CATMESS("TALVERON", number, values, status);
    if (status == 0) status = 4;
}

// The header of a grid file.
struct Header {
    int32_t ncols = 0, nrows = 0;
    float xll = 0.0f, yll = 0.0f, cellsize = 0.0f, nodata = 0.0f;
    bool text = false;
    bool hasNodata = false;
};

// The error_code form does not throw; a file whose size cannot be found counts as 0 bytes.
uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// Reads a text line of at most 128 characters, lower-cased; at the end of
// the text the line keeps its previous content.
void nextLine(std::ifstream& in, std::string& line) {
    // Keeping the old content is harmless to the key tests: if the text ends after "cellsize", the
    // line still begins with "cellsize" and is not taken for "nodata_value".
    std::string raw;
    if (!std::getline(in, raw)) return;
    line = raw.substr(0, 128);
    for (char& c : line)
        if (c == '\r' || c == '\t' || c == 26) c = ' ';
    UNCAPSLK(line);
}

// The number after a key at the start of a line; false when it is no
// number (stars among them: the writer's number too wide for its field).
bool keyInteger(const std::string& line, size_t key, int32_t& value) {
    // The key is overwritten with blanks, so the number keeps its column: "ncols 12" becomes six
    // blanks and "12". The min keeps substr within a line shorter than the key.
    std::string rest = std::string(key, ' ') + line.substr(std::min(key, line.size()));
    int32_t flag = 0;
    GEOINT(rest, value, flag, TokenRules{.starsFail = true});
    return flag == 0;
}
bool keyReal(const std::string& line, size_t key, float& value) {
    std::string rest = std::string(key, ' ') + line.substr(std::min(key, line.size()));
    int32_t flag = 0;
    GEOREA(rest, value, flag, TokenRules{.starsFail = true});
    return flag == 0 && std::isfinite(value);
}

bool startsWith(const std::string& line, std::string_view key) {
    // A line shorter than the key compares unequal, so no length test is needed.
    return line.compare(0, key.size(), key) == 0;
}

// Step 1: the header of either form. False after TALVERON 20.
bool readHeader(const std::string& path, Header& h, int32_t& status) {
    // The form is decided by the keys, not by the file name. All five keys in their fixed order
    // make it a text grid; a missing or misplaced one sends the file to the binary branch. A bad
    // number after correct keys is an error and is not tried as binary.
    h = Header{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        pathMessage(20, path, status);
        return false;
    }
    std::string line;
    nextLine(in, line);
    bool text = startsWith(line, "ncols");
    bool ok = true;
    if (text) {
        ok = keyInteger(line, 5, h.ncols);
        const std::pair<std::string_view, int> keys[] = {{"nrows", 0}, {"xllcorner", 1}, {"yllcorner", 2}, {"cellsize", 3}};
        for (const auto& [key, which] : keys) {
            nextLine(in, line);
            if (!startsWith(line, key)) {
                text = false;
                break;
            }
            if (which == 0)
                ok = ok && keyInteger(line, key.size(), h.nrows);
            else
                ok = ok && keyReal(line, key.size(), which == 1 ? h.xll : which == 2 ? h.yll : h.cellsize);
        }
        // The sixth line is optional. Without it the line read here is already the first row of
        // values, which does no damage because GRIDRDAS opens the file anew.
        if (text) {
            nextLine(in, line);
            if (startsWith(line, "nodata_value")) {
                h.hasNodata = true;
                ok = ok && keyReal(line, 12, h.nodata);
            }
        }
    }
    if (text && !ok) {
        pathMessage(20, path, status);
        return false;
    }
    h.text = text;
    if (!text) {
        // Drops whatever the text attempt filled in. The clear is needed because reading lines
        // from a binary file may have run into its end, and a failed stream would refuse the seek.
        h = Header{};
        in.clear();
        in.seekg(0);
        // Only the first six of the twelve header floats are used, taken over in the machine's own
        // byte order.
        char bytes[24];
        if (!in.read(bytes, 24)) {
            pathMessage(20, path, status);
            return false;
        }
        float v[6];
        std::memcpy(v, bytes, 24);
        // Counts as floats, truncated.
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || v[0] < 0.0f || v[1] < 0.0f || v[0] > 2e9f ||
            v[1] > 2e9f) {
            pathMessage(20, path, status);
            return false;
        }
        // The limit of 2e9 lies below the largest int32 (2147483647), so both casts are defined.
        h.ncols = static_cast<int32_t>(v[0]);
        h.nrows = static_cast<int32_t>(v[1]);
        h.xll = v[2];
        h.yll = v[3];
        h.cellsize = v[4];
        h.nodata = v[5];
    }
    return true;
}

// A header that describes no grid the file can hold: counts below 1, no
// positive cell size, or more cells than the file has bytes (a text value
// takes at least two characters, a binary one four).
bool sensible(const Header& h, const std::string& path) {
    // The negated comparison also turns away a cell size that is not a number.
    if (h.ncols < 1 || h.nrows < 1 || !(h.cellsize > 0.0f) || !std::isfinite(h.cellsize)) return false;
    // Widened before multiplying: 2e9 x 2e9 cells are 4e18, and even the 4 bytes per cell below
    // still fit into 64 bits.
    const uintmax_t cells = static_cast<uintmax_t>(h.ncols) * static_cast<uintmax_t>(h.nrows);
    const uintmax_t size = fileSize(path);
    // The + 1 allows for a last value without a separator: "1 2 3" has 5 bytes, and 5 / 2 + 1 = 3
    // cells pass. A binary grid of 10 x 10 needs 448 bytes.
    return h.text ? cells <= size / 2 + 1 : 48 + 4 * cells <= size;
}

}  // namespace

void WASGRDIM(std::string_view path, int32_t& ncols, int32_t& nrows, float& xll, float& yll, float& cellsize,
              int32_t& status) {
    status = 0;
    Header h;
    if (!readHeader(FIXEDTEXT::trimRight(path), h, status)) {
        CATERR("wasgrdim");
        return;
    }
    ncols = h.ncols, nrows = h.nrows, xll = h.xll, yll = h.yll, cellsize = h.cellsize;
}

void GRIDRDBI(std::string_view path, float nodata, std::span<float> grid, int32_t ncols, int32_t nrows,
              int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    // Both counts must be positive, as a negative one would turn into a huge size; WASGRDRD makes
    // sure of this through sensible.
    const size_t cells = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(cells * 4);
    // The cells are read into a buffer first, so a file that is too short leaves the caller's grid
    // untouched.
    if (!in || grid.size() < cells || !in.seekg(48) ||
        !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        pathMessage(20, file, status);
        CATERR("gridrdbi");
        return;
    }
    std::memcpy(grid.data(), bytes.data(), bytes.size());
    // Compared exactly, float with float; the binary form always has a no-data value in its
    // header.
    for (size_t k = 0; k < cells; ++k)
        if (grid[k] == nodata) grid[k] = kNoValue;
}

void GRIDRDAS(std::string_view path, bool hasNodata, float nodata, std::span<float> grid, int32_t ncols,
              int32_t nrows, int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    const size_t cells = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
    std::ifstream in(file, std::ios::binary);
    auto fail = [&]() {
        pathMessage(20, file, status);
        CATERR("gridrdas");
    };
    if (!in || grid.size() < cells) return fail();
    std::string line;
    // Five key lines, and a sixth only if the header reader found "nodata_value"; hasNodata must
    // therefore come from the same file.
    for (int skip = 0; skip < (hasNodata ? 6 : 5); ++skip) std::getline(in, line);
    // If reading stops early, the cells not reached hold the no-value marker instead of old
    // content.
    std::fill(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(cells), kNoValue);
    for (int32_t r = 0; r < nrows; ++r) {
        int32_t c = 0;
        // A row may run over several lines, but each row starts on a new one and surplus values
        // are dropped. With 4 columns, the lines "1 2 3" and "4 5" give the row 1 2 3 4; the 5 is
        // lost.
        while (c < ncols) {
            if (!std::getline(in, line)) {
                // A text that ends before its header's rows is no grid:
                // the file, then the row it ends in and its values.
                fail();
                CatValues values;
                values.i(r + 1).i(nrows).i(c).i(ncols);
                // The second message gets a status of its own, so it cannot overwrite the one set
                // by fail.
                int32_t shown = 0;
                CATMESS("TALVERON", 21, values, shown);
                return;
            }
            size_t i = 0;
            while (c < ncols) {
                // The comma is a separator here, so "1,5" is read as the two values 1 and 5.
                while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r' ||
                                           line[i] == 26))
                    ++i;
                if (i >= line.size()) break;
                size_t j = i;
                while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t' && line[j] != '\r' &&
                       line[j] != 26)
                    ++j;
                const std::string word = line.substr(i, j - i);
                i = j;
                char* end = nullptr;
                const double v = std::strtod(word.c_str(), &end);
                if (end == word.c_str() || *end != '\0') return fail();
                grid[static_cast<size_t>(r) * static_cast<size_t>(ncols) + static_cast<size_t>(c)] =
                    static_cast<float>(v);
                ++c;
            }
        }
    }
    if (in.bad()) return fail();
    if (hasNodata)
        for (size_t k = 0; k < cells; ++k)
            if (grid[k] == nodata) grid[k] = kNoValue;
}

void WASGRDRD(std::string_view path, std::string_view name, int32_t& ncols, int32_t& nrows, float& xll,
              float& yll, float& cellsize, int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    auto fail = [&]() { CATERR("wasgrdrd"); };
    // 1.
    Header h;
    if (!readHeader(file, h, status)) return fail();
    // Handed over before the plausibility test, so the caller's places may already hold new values
    // when this function fails.
    ncols = h.ncols, nrows = h.nrows, xll = h.xll, yll = h.yll, cellsize = h.cellsize;
    if (!sensible(h, file)) {
        pathMessage(20, file, status);
        return fail();
    }
    // 2. - 5.
    const size_t cells = static_cast<size_t>(h.ncols) * static_cast<size_t>(h.nrows);
    std::vector<float> grid;
    if (!SUBBLDWORK::allocate(grid, cells, 0.0f, "the WaSiM grid", status)) return fail();
    // The values are read completely before the named array is touched; a file that fails to read
    // leaves an existing array as it was.
    const bool ok = SUBBLDWORK::inBlock("grdtodbf", status, [&]() {
        if (h.text)
            GRIDRDAS(file, h.hasNodata, h.nodata, grid, h.ncols, h.nrows, status);
        else
            GRIDRDBI(file, h.nodata, grid, h.ncols, h.nrows, status);
        if (status != 0) return false;
        // An array of the name but of another shape gives way.
        if (SUBBLDWORK::exists(name) && SUBBLDWORK::elementCount(name) != static_cast<int64_t>(cells) &&
            !SUBBLDWORK::deleteIfThere(name, status))
            return false;
        int32_t index = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, h.ncols, h.nrows, 0, 0, index, status);
        if (status != 0) return false;
        MEMWTR(index, grid, status);
        return status == 0;
    });
    if (!ok) fail();
}

void writeGrid(std::string_view path, const Geometry& g, std::span<const float> cells, int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    // Negative counts are taken as 0, which leaves a file of the 48 header bytes alone.
    const size_t n = static_cast<size_t>(std::max(g.ncols, 0)) * static_cast<size_t>(std::max(g.nrows, 0));
    // The zero fill supplies the six unused header values, and also the cells missing when the
    // span is shorter than the grid.
    std::string bytes(48 + 4 * n, '\0');
    const float header[6] = {static_cast<float>(g.ncols), static_cast<float>(g.nrows), g.xll, g.yll, g.cellsize,
                             -9999.0f};
    std::memcpy(bytes.data(), header, sizeof header);
    // Cells are copied bit for bit: one holding kNoValue is stored as -1e38 and not as the
    // header's -9999.
    std::memcpy(bytes.data() + 48, cells.data(), 4 * std::min(n, cells.size()));
    if (!SAFEFILE::writeFile(file, bytes)) pathMessage(30, file, status);
}

Cover cover(const Geometry& g, double xc, double yc, float wx, float wy) {
    Cover k;
    const float hx = wx / 2.0f, hy = wy / 2.0f;
    const float x1 = static_cast<float>(xc - hx), x2 = static_cast<float>(xc + hx);
    const float y1 = static_cast<float>(yc - hy), y2 = static_cast<float>(yc + hy);
    const float cs = g.cellsize;
    // Returns the default Cover, which is empty and not inside; the division by the cell size
    // further down depends on this test.
    if (!(cs > 0.0f) || g.ncols < 1 || g.nrows < 1) return k;
    // Negated as a whole, so coordinates that are not numbers count as outside.
    if (!(g.xll <= x1 && x2 <= g.xll + static_cast<float>(g.ncols) * cs && g.yll <= y1 &&
          y2 <= g.yll + static_cast<float>(g.nrows) * cs))
        return k;
    k.inside = true;
    // Clamped before the cast, since converting a float beyond the int32 range is undefined.
    auto tr = [](float v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::trunc(v), -2e9f, 2e9f)) : 0; };
    // With the corner at 0 and cells of 10, the centres lie at 5, 15, 25. A rectangle from 5 to 25
    // gives c1 = trunc(2.0) = 2 and c2 = trunc(3.0) = 3: the centre on the west edge is out, the
    // one on the east edge in. From 6 to 14 the result is 2 and 1, so a small volume can be inside
    // and still cover no cell.
    k.c1 = tr((x1 - g.xll) / cs + 1.5f);
    k.c2 = tr((x2 - g.xll) / cs + 0.5f);
    const int32_t j1 = tr((y1 - g.yll) / cs + 1.5f);
    const int32_t j2 = tr((y2 - g.yll) / cs + 0.5f);
    // j1 and j2 count from the south, file rows from the north, so the ends change places: with 10
    // rows, 2..3 from the south become 8..9.
    k.r1 = g.nrows - j2 + 1;
    k.r2 = g.nrows - j1 + 1;
    // Rounding at the grid's edges never reaches past them.
    k.c1 = std::max(k.c1, 1), k.c2 = std::min(k.c2, g.ncols);
    k.r1 = std::max(k.r1, 1), k.r2 = std::min(k.r2, g.nrows);
    return k;
}

}  // namespace WASIM

VELDRA_SUBSYSTEM(wasim_grid, WASIM::reset)
