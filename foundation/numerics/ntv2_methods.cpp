/*
 * Loads nested shift grids from an NTv2 file and interpolates the shift of a point from the grid
 * nodes around it. READ_GSB_HDR takes the whole file into NTV2, walks the sub-file headers with
 * READ_SF and SF2REC and chains the top-level grids with FIX_PTR. READ_DATA has to follow, since
 * it turns the kept bytes into shift values and then drops them. For a point, FIND_REC picks a
 * grid and a position class, and CALC_SHIFTS needs both to place the point in a cell and blend its
 * nodes. These steps share the one global NTV2, which a lookup writes to as well.
 */
#include "ntv2_methods.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/base/caterror.h"
#include "foundation/base/subsystem.h"

namespace NTV2_METHODS {

// A new load or a reset replaces the grids, so a grid number from an earlier FIND_REC must not be
// carried across either.
Ntv2State NTV2;

void reset() {
    NTV2 = Ntv2State{};
}

namespace {

// Reads a little-endian value at a byte position of the loaded file; false
// when it lies beyond the file's end.
template <class T>
bool readAt(int64_t at, T& value) {
    const std::vector<unsigned char>& f = NTV2.file;
    // The sign is tested first because the sum is compared unsigned, where a negative position
    // would turn into a huge one.
    if (at < 0 || static_cast<uint64_t>(at) + sizeof(T) > f.size()) return false;
    // The values are not aligned in the byte buffer, so they are copied out instead of being read
    // through a cast pointer. The bytes keep their order, which presumes a little-endian host.
    std::memcpy(&value, f.data() + at, sizeof(T));
    return true;
}

// There is no bounds test here: the offset is a constant of the caller and must leave room for T
// within the 176 bytes.
template <class T>
T fromHeader(const SubFileHeader& h, size_t at) {
    T value{};
    std::memcpy(&value, h.data() + at, sizeof(T));
    return value;
}

// Names and parent names both pass through here, so FIND_REC and FIX_PTR can compare them as whole
// strings, blanks included.
std::string text12(const SubFileHeader& h, size_t at) {
    std::string s(reinterpret_cast<const char*>(h.data() + at), 8);
    s.resize(12, ' ');
    return s;
}

// Nearest integer, halves away from zero.
int32_t nint(double v) {
    return static_cast<int32_t>(std::lround(v));
}

// Common exit of a failed load. It empties the grids and the chain together, so a later FIND_REC
// finds no top-level grid to start from and READ_DATA has nothing to loop over.
int32_t failLoad(int32_t& status) {
    status = 1;
    CATERR("read_gsb_file");
    NTV2.file.clear();
    NTV2.grids.clear();
    NTV2.head = NTV2.count = 0;
    return status;
}

}  // namespace

void READ_GSB_HDR(std::string_view path, int32_t& status) {
    status = 0;
    const std::string name(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        failLoad(status);
        return;
    }
    {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            failLoad(status);
            return;
        }
        NTV2.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int32_t records = 0, layout = 0, files = 0;
    if (!readAt(8, records) || !readAt(12, layout) || records != 11) {
        failLoad(status);
        return;
    }
    NTV2.padded = layout == 0;
    if (!readAt(NTV2.padded ? 40 : 36, files) || files < 1) {
        failLoad(status);
        return;
    }
    std::array<char, 8> type{};
    if (!readAt(NTV2.padded ? 56 : 48, type)) {
        failLoad(status);
        return;
    }
    const std::string unit(type.data(), type.size());
    // The unit is searched for within the eight characters, so surrounding blanks do not matter.
    // Both factors describe the same unit: degreeFactor converts header coordinates to degrees,
    // secondsFactor converts shifts to seconds. For minutes they are 1/60 and 60, and
    // secondsFactor / 3600 again gives 1/60.
    if (unit.find("SECONDS") != std::string::npos) {
        NTV2.degreeFactor = 1.0 / 3600.0;
        NTV2.secondsFactor = 1.0;
    } else if (unit.find("MINUTES") != std::string::npos) {
        NTV2.degreeFactor = 1.0 / 60.0;
        NTV2.secondsFactor = 60.0;
    } else if (unit.find("DEGREES") != std::string::npos) {
        NTV2.degreeFactor = 1.0;
        NTV2.secondsFactor = 3600.0;
    } else {
        failLoad(status);
        return;
    }
    // Every sub-file takes at least its header: a count beyond the file's
    // size is no count of this file.
    const int64_t headerSize = NTV2.padded ? 176 : 172;
    // This comes before the grids are allocated, so a senseless count cannot demand a huge vector.
    // A padded file of 1000 bytes can announce at most 1000 / 176 = 5 sub-files.
    if (static_cast<int64_t>(files) > static_cast<int64_t>(NTV2.file.size()) / headerSize) {
        failLoad(status);
        return;
    }
    NTV2.grids.assign(static_cast<size_t>(files), T_NTV2_REC{});
    NTV2.head = NTV2.count = 0;
    NTV2.lastSelected = 0;
    NTV2.position = NTV2.padded ? 176 : 168;
    for (int32_t i = 1; i <= files; ++i) {
        SubFileHeader header{};
        READ_SF(header, status);
        if (status != 0) {
            failLoad(status);
            return;
        }
        SF2REC(header, i, status);
        if (status != 0) {
            // SF2REC reports through its status alone, whereas READ_SF has already put this name
            // on the traceback when it fails.
            CATERR("read_sf");
            failLoad(status);
            return;
        }
        // READ_SF left the position behind the header, at the first shift record. Skipping 16
        // bytes per record leads to the next sub-file header; SF2REC has checked that these
        // records lie within the file.
        NTV2.position += 16 * static_cast<int64_t>(NTV2.grids[static_cast<size_t>(i - 1)].recordCount);
    }
    int32_t chain = 0;
    FIX_PTR(chain);
}

void READ_SF(SubFileHeader& header, int32_t& status) {
    status = 0;
    const int64_t size = NTV2.padded ? 176 : 172;
    const std::vector<unsigned char>& f = NTV2.file;
    // The unpadded layout fills 172 bytes, so the last four stay zero.
    header.fill(0);
    if (NTV2.position < 0 || static_cast<uint64_t>(NTV2.position + size) > f.size()) {
        status = 1;
        CATERR("read_sf");
        return;
    }
    std::memcpy(header.data(), f.data() + NTV2.position, static_cast<size_t>(size));
    // SF2REC takes the advanced position as the start of the shift records, so it must run after
    // this and before the caller skips them.
    NTV2.position += size;
    if (fromHeader<int32_t>(header, 168) < 1) {
        status = 1;
        CATERR("read_sf");
    }
}

void SF2REC(const SubFileHeader& header, int32_t i, int32_t& status) {
    status = 0;
    if (i < 1 || static_cast<size_t>(i) > NTV2.grids.size()) {
        status = 1;
        return;
    }
    T_NTV2_REC& g = NTV2.grids[static_cast<size_t>(i - 1)];
    const double k = NTV2.degreeFactor;
    g.name = text12(header, 8);
    g.parentName = text12(header, 24);
    g.south = fromHeader<double>(header, 72) * k;
    g.north = fromHeader<double>(header, 88) * k;
    // The file counts longitudes positive west; the negation makes them positive east, so that
    // west is less than east. With seconds, an E_LONG of -21600 becomes 6 degrees.
    g.east = -fromHeader<double>(header, 104) * k;
    g.west = -fromHeader<double>(header, 120) * k;
    g.latSpacing = fromHeader<double>(header, 136) * k;
    g.lonSpacing = fromHeader<double>(header, 152) * k;
    g.recordCount = fromHeader<int32_t>(header, 168);
    g.inUse = true;
    g.index = i;
    g.dataPosition = NTV2.position;
    g.next = 0;
    // A grid that cannot be interpolated, or whose records do not fill it,
    // or that the file does not hold, is refused.
    const double rows = (g.north - g.south) / g.latSpacing + 1.0;
    const double columns = (g.east - g.west) / g.lonSpacing + 1.0;
    // The negated comparisons also refuse spacings that are not numbers. The limit of 1.5 is where
    // rounding begins to give two rows or columns, the least that form a cell, and the upper limit
    // keeps the rounded counts within 32 bits.
    if (!(g.latSpacing > 0.0) || !(g.lonSpacing > 0.0) || !std::isfinite(rows) || !std::isfinite(columns) ||
        rows < 1.5 || columns < 1.5 || rows > 1e8 || columns > 1e8) {
        status = 1;
        return;
    }
    // Rounding absorbs the error of the division. From 47 to 48 degrees at a spacing of 0.5 there
    // are 2 intervals and so 3 rows.
    g.rows = nint(rows - 1.0) + 1;
    g.columns = nint(columns - 1.0) + 1;
    // The products are formed in 64 bits, as two accepted counts can multiply to far more than an
    // int32 holds.
    if (static_cast<int64_t>(g.rows) * g.columns != g.recordCount ||
        g.dataPosition + 16 * static_cast<int64_t>(g.recordCount) > static_cast<int64_t>(NTV2.file.size()))
        status = 1;
}

void FIX_PTR(int32_t& status) {
    status = 0;
    NTV2.head = NTV2.count = 0;
    int32_t last = 0;
    for (size_t i = 0; i < NTV2.grids.size(); ++i) {
        T_NTV2_REC& g = NTV2.grids[i];
        g.next = 0;
        // Links are positions in grids plus one, appended in file order. Sub-grids stay out of the
        // chain, and FIND_REC reaches them through their parent's name.
        if (g.parentName.find("NONE") != std::string::npos) {
            if (last == 0)
                NTV2.head = static_cast<int32_t>(i + 1);
            else
                NTV2.grids[static_cast<size_t>(last - 1)].next = static_cast<int32_t>(i + 1);
            last = static_cast<int32_t>(i + 1);
            ++NTV2.count;
        } else if (g.name == g.parentName) {
            status = 1;
            CATERR("fix_ptr");
            return;
        }
    }
    if (NTV2.count == 0) {
        status = 1;
        CATERR("fix_ptr");
    }
}

// Works once per load: with the bytes released, a second call would zero the first grid's shifts
// and end with status 1.
void READ_DATA(int32_t& status) {
    status = 0;
    for (T_NTV2_REC& g : NTV2.grids) {
        const int64_t n = static_cast<int64_t>(g.rows) * g.columns;
        g.shifts.assign(static_cast<size_t>(2 * g.recordCount), 0.0f);
        for (int64_t k = 0; k < n && k < g.recordCount; ++k) {
            float lat = 0.0f, lon = 0.0f;
            if (!readAt(g.dataPosition + 16 * k, lat) || !readAt(g.dataPosition + 16 * k + 4, lon)) {
                status = 1;
                CATERR("read_data");
                NTV2.file.clear();
                return;
            }
            // The file has latitude first, but longitude is stored first, so that component 1 of
            // GET_SHIFT is longitude and component 2 latitude. The two accuracies of the record
            // are passed over.
            g.shifts[static_cast<size_t>(2 * k)] = lon;
            g.shifts[static_cast<size_t>(2 * k + 1)] = lat;
        }
    }
    NTV2.file.clear();
    NTV2.file.shrink_to_fit();
}

namespace {

// The position class of a point on one grid (0: not on it nor its margin).
int32_t classOn(const T_NTV2_REC& g, double lat, double lon) {
    // The eastern edge counts as inside, but the western and southern edges do not and fall to
    // class 5. That class's wider box contains the whole grid, so it has to be tested last.
    if (g.south < lat && lat < g.north && g.west < lon && lon <= g.east) return 1;
    if (lat == g.north && g.west < lon && lon <= g.east) return 2;
    if (lat == g.north && lon == g.west) return 4;
    if (g.west - g.lonSpacing < lon && lon < g.east + g.lonSpacing && g.south - g.latSpacing < lat &&
        lat < g.north + g.latSpacing)
        return 5;
    return 0;
}

}  // namespace

int32_t FIND_REC(double lat, double lon, int32_t& cls) {
    int32_t found = 0, foundClass = 6;
    for (int32_t i = NTV2.head; i != 0; i = NTV2.grids[static_cast<size_t>(i - 1)].next) {
        const int32_t c = classOn(NTV2.grids[static_cast<size_t>(i - 1)], lat, lon);
        if (c != 0) {
            found = i;
            foundClass = c;
        }
    }
    // A finer sub-grid takes precedence over its parent where it covers the
    // point (its margin does not count): down the family as far as it goes.
    // The depth is bounded by the grid count, whatever the parent names say.
    for (size_t depth = 0; found != 0 && foundClass != 5 && depth < NTV2.grids.size(); ++depth) {
        const std::string& parent = NTV2.grids[static_cast<size_t>(found - 1)].name;
        int32_t child = 0, childClass = 0;
        for (size_t k = 0; k < NTV2.grids.size() && child == 0; ++k) {
            const T_NTV2_REC& g = NTV2.grids[k];
            // A child is tied to its parent by name. The grid itself is passed over so that the
            // descent cannot stay on the same grid.
            if (static_cast<int32_t>(k + 1) == found || g.parentName != parent) continue;
            const int32_t c = classOn(g, lat, lon);
            // The first covering child in file order is taken, and the search then goes on among
            // that child's own sub-grids.
            if (c != 0 && c != 5) {
                child = static_cast<int32_t>(k + 1);
                childClass = c;
            }
        }
        if (child == 0) break;
        found = child;
        foundClass = childClass;
    }
    cls = foundClass;
    if (found != 0) {
        NTV2.lastSelected = found;
        return found;
    }
    return NTV2.lastSelected;
}

CellPosition cellPosition(int32_t grid, int32_t cls, double lat, double lon) {
    CellPosition p;
    if (grid < 1 || static_cast<size_t>(grid) > NTV2.grids.size()) return p;
    const T_NTV2_REC& g = NTV2.grids[static_cast<size_t>(grid - 1)];
    // Columns count from the east and rows from the south, as the records do. With east at 10, a
    // spacing of 0.5 and longitude 8.9, u is 2.2: column 2 and fraction 0.2.
    const double u = (g.east - lon) / g.lonSpacing;
    const double w = (lat - g.south) / g.latSpacing;
    // Truncated toward zero; a point that is no number lies nowhere.
    auto index = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::trunc(v), -1e9, 1e9)) : 0; };
    p.column = index(u);
    p.row = index(w);
    // Truncation takes -0.25 to 0, which would place a point east or south of the grid in its
    // first cell. Index -1 marks it as outside and gives the fraction 0.75.
    if (cls == 5) {
        if (u < 0.0) p.column = -1;
        if (w < 0.0) p.row = -1;
    }
    p.x = u - p.column;
    p.y = w - p.row;
    if (cls == 5) {
        // Flags and fractions are taken from the unclamped indices, so clamping must come last.
        // With 4 columns and u = 3.4, the index 3 gives flag -1 and x = 0.4, and column 2 is then
        // used to fetch the nodes.
        p.columnFlag = p.column < 0 ? 1 : (p.column > g.columns - 2 ? -1 : 0);
        p.rowFlag = p.row < 0 ? -1 : (p.row > g.rows - 2 ? 1 : 0);
        p.column = std::clamp(p.column, 0, g.columns - 2);
        p.row = std::clamp(p.row, 0, g.rows - 2);
        return p;
    }
    // On the northern edge and at its western corner the point lies on the
    // last row (and column) whatever the rounding of the division says.
    if (cls == 2 || cls == 4) {
        p.row = g.rows - 1;
        p.y = 0.0;
    }
    if (cls == 4) {
        p.column = g.columns - 1;
        p.x = 0.0;
        return p;
    }
    // Inside, rounding can reach the last row or column: the cell below or
    // east of it is taken, at its far side.
    if (p.column > g.columns - 2) {
        p.column = g.columns - 2;
        p.x = std::min(u - p.column, 1.0);
    }
    if (p.column < 0) {
        p.column = 0;
        p.x = 0.0;
    }
    if (cls != 2) {
        if (p.row > g.rows - 2) {
            p.row = g.rows - 2;
            p.y = std::min(w - p.row, 1.0);
        }
        if (p.row < 0) {
            p.row = 0;
            p.y = 0.0;
        }
    }
    return p;
}

float GET_SHIFT(int32_t grid, int32_t row, int32_t column, int32_t component) {
    // Arguments out of range give 0, as do shifts that READ_DATA has not loaded yet.
    if (grid < 1 || static_cast<size_t>(grid) > NTV2.grids.size() || component < 1 || component > 2) return 0.0f;
    const T_NTV2_REC& g = NTV2.grids[static_cast<size_t>(grid - 1)];
    if (row < 0 || row >= g.rows || column < 0 || column >= g.columns) return 0.0f;
    // With 4 columns, row 1 and column 2 make record 6, whose latitude shift is at 13.
    const size_t k = static_cast<size_t>(row) * static_cast<size_t>(g.columns) + static_cast<size_t>(column);
    const size_t at = 2 * k + static_cast<size_t>(component - 1);
    return at < g.shifts.size() ? g.shifts[at] : 0.0f;
}

double CALC_ONESHIFT(int32_t grid, int32_t cls, const CellPosition& p, int32_t component) {
    const int32_t r = p.row, c = p.column;
    auto node = [&](int32_t row, int32_t column) {
        return static_cast<double>(GET_SHIFT(grid, row, column, component));
    };
    double se = 0.0, sw = 0.0, ne = 0.0, nw = 0.0;
    switch (cls) {
        case 1:
            se = node(r, c), sw = node(r, c + 1), ne = node(r + 1, c), nw = node(r + 1, c + 1);
            break;
        case 2:
            se = node(r, c), sw = node(r, c + 1);
            // There is no row north of the edge, so the edge nodes are used twice and the value
            // varies along the edge alone.
            ne = se, nw = sw;
            break;
        case 4:
            se = sw = ne = nw = node(r, c);
            break;
        case 5:
            se = node(r, c), sw = node(r, c + 1), ne = node(r + 1, c), nw = node(r + 1, c + 1);
            // In the margin the nearest edge nodes move to the inner side and zeros stand on the
            // outer side, so the shift fades to nothing over one spacing. At u = 3.4 with 4
            // columns, 0.6 of the western node's value remains. Near a corner the column step runs
            // first and the row step works on its result.
            if (p.columnFlag == -1) {
                se = sw, ne = nw;
                sw = nw = 0.0;
            } else if (p.columnFlag == 1) {
                sw = se, nw = ne;
                se = ne = 0.0;
            }
            if (p.rowFlag == -1) {
                ne = se, nw = sw;
                se = sw = 0.0;
            } else if (p.rowFlag == 1) {
                se = ne, sw = nw;
                ne = nw = 0.0;
            }
            break;
        default:
            break;
    }
    const double x = p.x, y = p.y;
    // Bilinear blend, with x running west and y north. For se 1, sw 3, ne 2, nw 6 and both
    // fractions 0.5 it gives 3, the mean of the four. Class 6 leaves the nodes at zero and so
    // yields no shift.
    const double v = se + y * (ne - se) + x * ((sw - se) + y * (nw - ne - sw + se));
    return v * NTV2.secondsFactor / 3600.0;
}

// The class must come from FIND_REC for this same point. It is used up here, so the next point
// needs a new search. Longitude comes before latitude here, the reverse of FIND_REC and
// cellPosition.
void CALC_SHIFTS(int32_t grid, double lon, double lat, int32_t& cls, double& dlon, double& dlat) {
    const CellPosition p = cellPosition(grid, cls, lat, lon);
    dlon = -CALC_ONESHIFT(grid, cls, p, 1);
    dlat = CALC_ONESHIFT(grid, cls, p, 2);
    cls = 0;
}

}  // namespace NTV2_METHODS

VELDRA_SUBSYSTEM(ntv2_grid, NTV2_METHODS::reset)
