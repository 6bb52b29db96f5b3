/*
 * Decides how a saved array becomes a map: which value each topology row shows, in which unit,
 * under which result name, and where its cell lies in the plane. kindOf sorts an array name into a
 * kind, mapValues uses that kind to fill one value per topology row, and convertUnits then scales
 * these values in place, so it has to run second. The cell geometry comes from the shared grid
 * description by way of cellRectangle, which GEOSZUORD divides into one band per shown layer.
 * Divided cells are looked up in a single table shared by the whole program, and cellOfRow can
 * name them only while it is filled.
 */
#include "geosav_rules.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/util/tlv_cells.h"

namespace SAVEDMAPS {

namespace {

float at(std::span<const float> topology, size_t row, size_t column) {
    return topology[row * kTopologyColumns + column];
}

int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}

// No value is stored as -1e38; a limit at half that size spares an exact float comparison. NaN
// compares false here and so counts as missing too.
bool present(float v) {
    return v > -5.0e37f;
}

// Reads as blank beyond the end, so short and empty names need no length check.
char character(std::string_view text, size_t k) {
    return k < text.size() ? text[k] : ' ';
}

}  // namespace

// Between the limits both results follow log10(kf): kf 1e-4 gives ne 0.2 and nr 0.16, and from kf
// 0.01 upwards nr is 0. Zero and negative kf take the first branch, so the logarithm never sees
// them. ne stays at 0.005 or more, which convertUnits relies on when it divides by it.
void GEOKFN(float kf, float& ne, float& nr) {
    if (kf < 1.26e-8f) {
        ne = 0.005f;
        nr = 0.46f;
    } else if (kf < 0.99f) {
        const float l = std::log10(kf);
        ne = std::max(0.005f, 0.4f + 0.05f * l);
        nr = std::min(0.46f, std::max(0.0f, -0.16f - 0.08f * l));
    } else {
        ne = 1.0f;
        nr = 0.0f;
    }
}

std::string timeLabel(std::string_view name, bool second) {
    const std::string n = FIXEDTEXT::fit(name, 32);
    // A run in time units: the whole label (h_31536000), never digits of a
    // date rule (h_3600 for h_1728000); the store keeps it under its own
    // name (GEOISOL::storeName).
    if (GEOISOL::unitTimeName(n)) return FIXEDTEXT::trimRight(n);
    const size_t a = second ? 9 : 8;  // characters 9 and 10 (10 and 11), 0-based
    if (n[a] == ' ' && n[a + 1] == ' ') return n.substr(0, 8);
    // The years compare correctly as text because they have four digits. h_199907.15 becomes
    // h_990715: the century and the character at index 8 drop out.
    if (n.substr(2, 4) < "2000") return n.substr(0, 2) + n.substr(4, 4) + n.substr(9, 2);
    // A day from 2000 on, or a period of the head extremes: the whole
    // label without the point of the file's short form (h_20200701 of
    // h_202007.01), which the store keeps under its own name
    // (GEOISOL::storeName), so that two days of one month are two fields.
    return n.substr(0, 2) + GEOISOL::savedLabel(n, 3);
}

UnitList concentrationUnits() {
    // The hex escape ends at the g, which is no hex digit, so the label holds one byte for the
    // micro sign. Each factor belongs to the label at the same position.
    return {{"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"}, {1, 1, 1000, 1000000, 1, 1}, 3};
}

UnitList flowUnits() {
    return {{"m3/s", "m3/min", "m3/h", "m3/d", "l/s", "l/min", "mm/a"},
            {1, 60, 3600, 86400, 1000, 60000, kMillimetresPerYear},
            2};
}

UnitList velocityUnits() {
    return {{"m/s", "m/min", "m/h", "m/d", "m/a"}, {1, 60, 3600, 86400, 31536000}, 4};
}

// The order of the tests matters: rp has to be caught before the general r, and a name that
// matches nothing counts as heads. Padding to ten characters makes an empty name readable as well.
Kind kindOf(std::string_view name1) {
    const std::string n = FIXEDTEXT::fit(name1, 10);
    const std::string two = n.substr(0, 2);
    if (two == "ho") return Kind::HeadsCapped;
    if (two == "hp") return Kind::HeadsOrSurface;
    if (two == "zu") return Kind::Bottom;
    if (two == "zo") return Kind::Top;
    if (two == "zs") return Kind::BottomGiven;
    if (n.starts_with(ARR::pavgel)) return Kind::Ground;
    if (two == "rp") return Kind::PH;
    if (n[0] == 'r') return Kind::Density;
    if (n[0] == 'q') return Kind::Flow;
    if (n[0] == 'v') return Kind::Velocity;
    return Kind::Heads;
}

bool concentrationName(std::string_view name1) {
    const char c = character(name1, 1);
    return character(name1, 0) == 'r' &&
           (std::string_view("bcdefa_").find(c) != std::string_view::npos || (c >= '1' && c <= '9'));
}

// The second array changes its meaning with the kind: the surface that caps the heads, the shown
// values themselves, or the heads that decide whether a cell is wet. The topology needs a row for
// every value, while a stored or second array that is too short just gives no value for the rest.
void mapValues(Kind kind, std::span<const float> topology, std::span<const float> stored,
               std::span<const float> second, std::span<float> values) {
    const size_t n = values.size();
    auto from = [](std::span<const float> a, size_t e) { return e < a.size() ? a[e] : kNoValue; };
    for (size_t e = 0; e < n; ++e) {
        const float bottom = at(topology, e, 6), thickness = at(topology, e, 9);
        const bool thick = thickness >= 0.011f;
        float v = kNoValue;
        switch (kind) {
            case Kind::Heads:
                v = thick ? from(stored, e) : kNoValue;
                break;
            case Kind::HeadsCapped: {
                const float h = from(stored, e);
                // A head above the top of the cell is cut to it: bottom 10, thickness 5 and head
                // 17 show 15.
                v = thick && present(h) ? std::min(h, bottom + thickness) : kNoValue;
                break;
            }
            case Kind::HeadsOrSurface: {
                const float h = from(stored, e), g = from(second, e);
                v = thick && present(h) ? (present(g) ? std::min(h, g) : h) : kNoValue;
                break;
            }
            case Kind::Bottom:
                v = thickness > 0.011f ? bottom : kNoValue;
                break;
            case Kind::Top:
                v = thickness > 0.011f ? bottom + thickness : kNoValue;
                break;
            case Kind::BottomGiven:
            case Kind::Ground:
                v = thick ? from(second, e) : kNoValue;
                break;
            case Kind::Density:
            case Kind::PH: {
                const float h = from(second, e);
                // Shown only where the head stands at least 0.01 above the cell's bottom; a
                // missing head hides the value too.
                v = present(h) && h >= bottom + 0.01f ? from(stored, e) : kNoValue;
                // 1e-7 becomes 7. Zero and negative values have no logarithm and stay as they are.
                if (kind == Kind::PH && present(v) && v > 0.0f) v = -std::log10(v);
                break;
            }
            case Kind::Flow:
            case Kind::Velocity:
                v = from(stored, e);
                break;
        }
        values[e] = v;
    }
}

void convertUnits(Kind kind, std::span<const float> topology, double factor, bool perArea, int32_t velocityKind,
                  std::span<float> values) {
    for (size_t e = 0; e < values.size(); ++e) {
        float& v = values[e];
        // Cells without a value must keep their marker, since scaling would turn it into an
        // ordinary number or an overflow.
        if (std::fabs(v) >= 5.0e37f) continue;
        double w = v;
        // Velocity kind 3 keeps the stored value. With kf 1e-4 (ne 0.2, nr 0.16) kind 1 multiplies
        // by 0.36, and the other kinds by 0.36 / 0.2 = 1.8.
        if (kind == Kind::Velocity && velocityKind != 3) {
            float ne = 0.0f, nr = 0.0f;
            GEOKFN(at(topology, e, 10), ne, nr);
            w = velocityKind == 1 ? (ne + nr) * w : (ne + nr) * w / ne;
        }
        if (perArea) {
            const double area = static_cast<double>(at(topology, e, 7)) * at(topology, e, 8);
            w = area > 0.0 ? w / area : 0.0;
        }
        w *= factor;
        // The limit applies after the factor, thus in the unit shown. Densities lose every
        // negative value here, whereas other kinds keep their sign and lose only tiny amounts.
        if (kind == Kind::Density) {
            if (w < 1.0e-9) w = 0.0;
        } else if (std::fabs(w) < 1.0e-9) {
            w = 0.0;
        }
        v = static_cast<float>(w);
    }
}

namespace {

// A result name with the layer behind it as two digits (two blanks for 0).
std::string withLayer(const std::string& name, int32_t layer) {
    if (layer <= 0) return name + "  ";
    return name + CELLKEY::zeroFilled(layer, CELLKEY::kLayerPlaces);
}

}  // namespace

// A difference starts with d, so it never takes the plain name formed from the same first array:
// pavxyz alone gives xyz, with a second array dxyz. Only whether name2 is blank counts; its text
// does not enter the result.
std::string GEONAME(std::string_view name1, std::string_view name2, int32_t layer) {
    const std::string a = FIXEDTEXT::trimRight(name1);
    std::string r;
    if (FIXEDTEXT::isBlank(name2)) {
        if (a.starts_with("pav")) {
            r = a.substr(3, std::min<size_t>(3, a.size() - 3));
        } else if (a.starts_with("r1")) {
            r = "r" + GEOISOL::savedLabel(a, 3);
        } else if (a.size() >= 2 && a[1] == '_') {
            r = a.substr(0, 1) + GEOISOL::savedLabel(a, 3);
        } else {
            r = a.substr(0, std::min<size_t>(6, a.size()));
        }
    } else if (a.starts_with("pav")) {
        r = "d" + a.substr(3, std::min<size_t>(3, a.size() - 3));
    } else {
        r = "d" + GEOISOL::savedLabel(a, 3);
    }
    return withLayer(r, layer);
}

// The form made from the first eight characters comes first, and only if it differs from the
// present name; the form of earlierName always follows.
std::vector<std::string> earlierNames(std::string_view name1, std::string_view name2, int32_t layer) {
    const std::string a = FIXEDTEXT::trimRight(name1);
    std::vector<std::string> names;
    if (const std::string month = GEONAME(a.substr(0, std::min<size_t>(8, a.size())), name2, layer);
        month != GEONAME(a, name2, layer))
        names.push_back(month);
    names.push_back(earlierName(name1, name2, layer));
    return names;
}

std::string earlierName(std::string_view name1, std::string_view name2, int32_t layer) {
    const std::string a = FIXEDTEXT::trimRight(name1);
    // substr throws when it starts beyond the end, so a short name yields an empty part instead.
    auto part = [&](size_t from, size_t count) { return from < a.size() ? a.substr(from, count) : std::string(); };
    std::string r;
    if (FIXEDTEXT::isBlank(name2)) {
        if (a.starts_with("pav")) {
            r = part(3, 3);
        } else if (a.starts_with("r1")) {
            r = "r" + part(2, 4);
        } else {
            r = part(0, 6);
            // h_202007.01 is cut to h_2020 and then becomes h2020, so all months of a year share
            // this form.
            if (r.size() >= 2 && r[1] == '_') r.erase(1, 1);
        }
    } else {
        r = "d" + (a.starts_with("pav") ? part(3, 3) : part(2, 4));
    }
    return withLayer(r, layer);
}

int32_t LayerFlags::count(int32_t grid, int32_t layers) const {
    int32_t c = 0;
    for (int32_t p = 1; p <= std::min(layers, kLayers); ++p) c += shown(grid, p) ? 1 : 0;
    return c;
}

// Counts the shown layers up to and including this one, so a shown layer gets its place from 1:
// with layers 2 and 5 shown, layer 5 has rank 2.
int32_t LayerFlags::rank(int32_t grid, int32_t layer) const {
    int32_t c = 0;
    for (int32_t p = 1; p <= std::min(layer, kLayers); ++p) c += shown(grid, p) ? 1 : 0;
    return c;
}

namespace {
DividedCells gDivided;
}  // namespace

DividedCells& dividedCells() {
    return gDivided;
}

void resetDividedCells() {
    gDivided = DividedCells{};
}

// A negative first column marks a divided cell, whose third column holds the bits of a packed
// integer, not a number to round. Its key is that packed position, while grid, column, row and
// layer come from the table entry. On false the outputs are left untouched.
bool cellOfRow(std::span<const float> topology, size_t row, int32_t& grid, int32_t& column, int32_t& cellRow,
               int32_t& layer, int32_t& key) {
    if (at(topology, row, 0) >= 0.0f) {
        grid = nearest(at(topology, row, 0));
        column = nearest(at(topology, row, 1));
        cellRow = nearest(at(topology, row, 2));
        layer = nearest(at(topology, row, 3));
        TLV::INDEXPK(1, key, grid, column, cellRow, layer);
        return true;
    }
    int32_t position = std::bit_cast<int32_t>(at(topology, row, 2)), top = 0, entry = 0, first = 0, second = 0;
    const int32_t stored = position;
    TLV::INDEXPX(2, position, top, entry, first, second);
    if (entry < 1 || static_cast<size_t>(entry) >= gDivided.keys.size() || gDivided.keys[static_cast<size_t>(entry)] == 0)
        return false;
    int32_t cell = gDivided.keys[static_cast<size_t>(entry)];
    TLV::INDEXPK(2, cell, grid, column, cellRow, layer);
    key = stored;
    return true;
}

// Grid lines are stored in hundredths and count from 1; global cell i lies between lines i and i +
// 1.
bool cellRectangle(int32_t grid, int32_t column, int32_t row, double& x0, double& x1, double& y0, double& y1) {
    const GRID::GridDescription& g = GRID::gridDescription();
    auto line = [](const std::array<int64_t, GRID::kLines + 1>& a, int32_t i) {
        return i >= 1 && i <= GRID::kLines ? a[static_cast<size_t>(i)] / 100.0 : 0.0;
    };
    if (grid == 0) {
        if (column < 1 || row < 1 || column >= GRID::kLines || row >= GRID::kLines) return false;
        x0 = line(g.gx, column);
        x1 = line(g.gx, column + 1);
        y0 = line(g.gy, row);
        y1 = line(g.gy, row + 1);
        return true;
    }
    if (grid < 1 || grid > GRID::kMagnifiers || !g.magnifier[static_cast<size_t>(grid)].exists()) return false;
    const GRID::Magnifier& m = g.magnifier[static_cast<size_t>(grid)];
    if (m.nc <= 0 || m.nr <= 0) return false;
    // The magnifier splits global columns i1 to i2 evenly into nc columns. If they span 100 to 300
    // and nc is 10, dx is 20 and column 3 reaches from 140 to 160.
    const double dx = (line(g.gx, m.i2 + 1) - line(g.gx, m.i1)) / m.nc;
    const double dy = (line(g.gy, m.j2 + 1) - line(g.gy, m.j1)) / m.nr;
    x1 = line(g.gx, m.i1) + column * dx;
    x0 = x1 - dx;
    y1 = line(g.gy, m.j1) + row * dy;
    y0 = y1 - dy;
    return true;
}

// Rows of divided cells are passed over. The rest give a rectangle if their layer is shown and
// their band overlaps the window.
std::vector<TLV::VolumeRectangle> GEOSZUORD(std::span<const float> topology, const LayerFlags& flags, double xmin,
                                            double xmax, double ymin, double ymax, bool difference) {
    const GRID::GridDescription& g = GRID::gridDescription();
    std::vector<TLV::VolumeRectangle> cells;
    const size_t n = topology.size() / kTopologyColumns;
    for (size_t e = 0; e < n; ++e) {
        const float grid = at(topology, e, 0);
        if (grid < 0.0f) continue;
        int32_t k = nearest(grid), col = nearest(at(topology, e, 1)), row = nearest(at(topology, e, 2)),
                layer = nearest(at(topology, e, 3));
        if (!flags.shown(k, layer)) continue;
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        if (!cellRectangle(k, col, row, x0, x1, y0, y1)) continue;
        // Indexing by k relies on cellRectangle having succeeded, as that proves a magnifier
        // number to be in range.
        const int32_t layers = k == 0 ? g.l : g.magnifier[static_cast<size_t>(k)].nl;
        // The cell's band among the shown layers of its grid.
        const int32_t s = flags.count(k, layers), r = flags.rank(k, layer);
        // The first and last bands are 1.5 u high, those between them u. Three shown layers in a
        // cell from y 100 to 140 give u = 10 and the bands 140 to 125, 125 to 115 and 115 to 100.
        const double u = (y1 - y0) / (s + 1);
        double top = y1, bottom = y1 - 1.5 * u;
        if (r > 1 && r < s) {
            top = y1 - (r - 0.5) * u;
            bottom = y1 - (r + 0.5) * u;
        } else if (r > 1 && r == s) {
            top = y1 - (r - 0.5) * u;
            bottom = y0;
        }
        if (!(x1 > xmin && x0 < xmax && top > ymin && bottom < ymax)) continue;
        int32_t key = 0;
        TLV::INDEXPK(1, key, k, col, row, layer);
        // The last field is the topology row counted from 1, which leaves 0 free to mean no row
        // for a difference.
        cells.push_back(TLV::VolumeRectangle{x0, x1, bottom, top, key, difference ? 0 : static_cast<int32_t>(e + 1)});
    }
    return cells;
}

}  // namespace SAVEDMAPS
