/*
 * Collects support points from the cells of a gridded result and writes them, with optional well,
 * gauge and lake records, to a dBase table. ISOASDAT drives the run: ISODATE picks points over the
 * whole grid, ISOPLAN supplies the window, and ISODAT then filters by that window and writes. If
 * the user agrees, ISODAT first lets ISODREB drop points inside lake outlines, which also sets the
 * per-lake flags read later for the water levels. Window and flags are shared through
 * SUPPORT_POINTS, so the order of these steps matters. Failures come back as a positive status,
 * and each routine adds its name through CATERR.
 */
#include "isodatm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "isopew.h"
#include "toolbox/plotexport/isoplan.h"
#include "isoreb.h"
#include "isorebrd.h"
#include "isoline_state.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace GEOISOL {

SupportPointState SUPPORT_POINTS;

void resetSupportPoints() {
    SUPPORT_POINTS = SupportPointState();
}

namespace {

// Language 1 selects the English texts; every other value gets the German ones.
bool english() {
    return INSTALL.language == 1;
}

// The label of a local refinement: one character under the one-character
// cell keys, else its number.
std::string refinementLabel(int32_t r) {
    // The 32 characters cover refinements 0 to 31: 10 becomes "a" and 31 becomes "v". From 32 on,
    // the number is written out even under one-character keys.
    static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
    if (TLVDATA.lupewidth == 1 && r >= 0 && r < static_cast<int32_t>(kDigits.size()))
        return std::string(1, kDigits[static_cast<size_t>(r)]);
    return std::to_string(r);
}

// The points stored so far in buckets of 0.1: a place is taken when a point
// lies within |dx| + |dy| < 0.1 of it (such a point lies in the 3 x 3
// buckets around it).
class Places {
  public:
    // The buckets only narrow the search and the exact distance decides. With (5.00, 5.00) stored,
    // (5.06, 5.03) is taken since 0.06 + 0.03 < 0.1, while (5.06, 5.05) is free. The buckets hold
    // indices, so points must not be reordered or shortened while this object is in use.
    bool taken(const std::vector<SupportPoint>& points, double x, double y) const {
        const int64_t bx = bucket(x), by = bucket(y);
        for (int64_t ax = bx - 1; ax <= bx + 1; ++ax)
            for (int64_t ay = by - 1; ay <= by + 1; ++ay) {
                const auto it = cells_.find(key(ax, ay));
                if (it == cells_.end()) continue;
                for (const size_t p : it->second)
                    if (std::fabs(points[p].x - x) + std::fabs(points[p].y - y) < 0.1) return true;
            }
        return false;
    }
    void add(size_t p, double x, double y) { cells_[key(bucket(x), bucket(y))].push_back(p); }

  private:
    // floor, not a plain cast, keeps buckets equally wide on both sides of zero: -0.05 falls in
    // bucket -1 and 0.05 in bucket 0, where truncation would put both in 0.
    static int64_t bucket(double v) { return static_cast<int64_t>(std::floor(v / 0.1)); }
    // The factor lies just above 2^31, so bucket pairs get distinct keys while by stays within
    // about a thousand million either way. A clash would cost only extra comparisons, because
    // taken() still checks the real coordinates.
    static int64_t key(int64_t bx, int64_t by) { return bx * 2147483659LL + by; }
    std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

// The dBase header of the points table (609 bytes and the end mark).
std::vector<unsigned char> header() {
    struct Field {
        const char* name;
        char type;
        uint8_t width, decimals, b12;
        bool art;
    };
    static constexpr Field kFields[] = {
        {"X", 'N', 11, 3, 0x81, false},      {"Y", 'N', 11, 3, 0x8C, false},   {"Z", 'N', 7, 3, 0x97, false},
        {"ZEXP", 'N', 3, 0, 0x9E, false},    {"PNAME", 'C', 16, 0, 0xA1, false}, {"SYM", 'N', 2, 0, 0xB1, false},
        {"COL", 'N', 2, 0, 0xB3, false},     {"DEL", 'C', 1, 0, 0xB5, false},  {"ART", 'C', 1, 0, 0x00, true},
        {"RAND", 'N', 4, 0, 0xB6, false},    {"HSCHUTZ", 'N', 8, 3, 0xBA, false}, {"LUPE", 'C', 2, 0, 0xC2, false},
        {"IS", 'N', 3, 0, 0xC4, false},      {"JZ", 'N', 3, 0, 0xC7, false},   {"MG", 'N', 2, 0, 0xCA, false},
        {"GWL", 'C', 4, 0, 0xCC, false},     {"ISOTH", 'N', 2, 0, 0xD0, false}, {"AREA", 'N', 11, 3, 0xD2, false},
    };
    // 32 bytes of head, 18 field descriptors of 32 bytes and the 0x0D mark make 609; the 0x1A end
    // mark is byte 610. A change to kFields has to be carried into this size, the header length in
    // bytes 8 and 9 and the record length in byte 10. The zero fill also pads the field names.
    std::vector<unsigned char> b(610, 0);
    b[0] = 3;
    b[1] = 117;
    b[2] = 10;
    b[3] = 25;
    b[8] = 609 & 0xFF;
    b[9] = 609 >> 8;
    // Record length: the field widths add up to 93, plus one byte for the dBase deletion flag.
    b[10] = 94;
    b[29] = 16;
    b[30] = 17;
    b[31] = 4;
    size_t at = 32;
    // Turns true at RAND and stays true, so byte 30 is 1 for RAND and all fields after it. The
    // order of kFields therefore matters here as well as for the record layout.
    bool randToArea = false;
    for (const Field& f : kFields) {
        const std::string_view name(f.name);
        if (name == "RAND") randToArea = true;
        for (size_t c = 0; c < name.size(); ++c) b[at + c] = static_cast<unsigned char>(name[c]);
        b[at + 11] = static_cast<unsigned char>(f.type);
        if (!f.art) {
            b[at + 12] = f.b12;
            b[at + 13] = 0x03;
            b[at + 14] = 0x57;
            b[at + 15] = 0x11;
        }
        b[at + 16] = f.width;
        b[at + 17] = f.decimals;
        b[at + 20] = f.art ? 0 : 1;
        b[at + 30] = randToArea ? 1 : 0;
        at += 32;
    }
    b[at] = 0x0D;
    b[at + 1] = 0x1A;
    return b;
}

// One record text of the points table being written, its number in the
// table, filled field by field in the fields' forms (a number too wide for
// its field with fewer decimals, or in a field widened when the table is
// complete); ok until a value cannot go in.
struct Record {
    explicit Record(int32_t record) : number(record) {}
    int32_t number = 0;
    std::string text;
    bool ok = true;
    // Each put extends the same record text, and ok stays false once any value has been refused.
    // Callers can therefore fill all fields and test ok once before passing the text on.
    void put(std::string_view field, const DBASE::FieldValue& value) {
        int32_t flag = DBASE::kPutWritten;
        DBASE::DBPUT(text, number, field, value, flag);
        ok = ok && DBASE::putDone(flag);
    }
    void put(std::string_view field, std::string_view value) { put(field, DBASE::FieldValue::of(value)); }
    // Needed for string literals: without it a const char* would convert equally well to
    // string_view and to std::string, and the call would be ambiguous.
    void put(std::string_view field, const char* value) { put(field, DBASE::FieldValue::of(std::string_view(value))); }
    void put(std::string_view field, const std::string& value) { put(field, DBASE::FieldValue::of(std::string_view(value))); }
    void put(std::string_view field, int32_t value) { put(field, DBASE::FieldValue::of(int64_t{value})); }
    void put(std::string_view field, double value) { put(field, DBASE::FieldValue::of(value)); }
};

// A name cut to the points table's name field.
std::string_view name16(const std::string& name) {
    // The result is a view into name, so name has to outlive its use; callers pass names held in
    // the global tables.
    return std::string_view(name).substr(0, 16);
}

}  // namespace

// Splits a value into the texts for the Z and ZEXP fields. Values that keep their digits in seven
// characters go into z alone and leave zexp empty; the others become a mantissa and a power of
// ten. 1234.5 gives "  0.123" and "+4 ", -250 stays plain as "-250.000" would not fit and so gives
// " -0.250" and "+3 ".
void supportValue(float v, std::string& z, std::string& zexp) {
    char text[64];
    // The bounds keep "%7.3f" within seven characters, the sign of a negative value included.
    // Magnitudes up to 0.1 take the exponent form because three decimals would lose their digits:
    // 0.05 becomes 0.500 with exponent -1.
    if (v > -99.999f && v < 999.999f && std::fabs(v) > 0.1f) {
        std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(v));
        z = text;
        zexp.clear();
        return;
    }
    // The mantissa between 0.1 and 1 with 3 decimals, and its exponent.
    const double a = std::fabs(static_cast<double>(v));
    // Zero skips the logarithm and keeps e = 0 and m = 0, giving "  0.000" with exponent "+0 ".
    // Its zexp is therefore not empty, which value() in ISODAT reports as not plain.
    int32_t e = 0;
    double m = 0.0;
    if (a > 0.0) {
        e = static_cast<int32_t>(std::floor(std::log10(a))) + 1;
        m = std::round(a / std::pow(10.0, e) * 1000.0) / 1000.0;
        // Rounding can lift the mantissa to 1: 9999.9 has e = 4 and 0.99999 rounds to 1.000, so it
        // is restated as 0.100 with exponent 5.
        if (m >= 1.0) {
            m /= 10.0;
            ++e;
        } else if (m < 0.1) {
            m *= 10.0;
            --e;
        }
    }
    std::snprintf(text, sizeof text, "%s0.%03d", v < 0.0f ? "-" : "", static_cast<int>(std::lround(m * 1000.0)));
    z = text;
    if (z.size() < 7) z.insert(0, 7 - z.size(), ' ');
    // The exponent text is always three characters, the width of ZEXP: sign and two digits, or
    // sign, one digit and a blank.
    const int32_t ae = std::abs(e);
    const char sign = e < 0 ? '-' : '+';
    char ex[8];
    if (ae < 10)
        std::snprintf(ex, sizeof ex, "%c%d ", sign, ae);
    else
        std::snprintf(ex, sizeof ex, "%c%02d", sign, std::min(ae, 99));
    zexp = ex;
}

void ISODATE(const IsoasdatArguments& a, std::vector<SupportPoint>& points, size_t capacity, int32_t& status) {
    status = 0;
    points.clear();
    // Gives the layers reference something to bind to when the caller passes no selection.
    static const LayerTable none;
    const LayerTable& layers = a.layerSelection != nullptr ? *a.layerSelection : none;
    const int32_t nx = a.nx, ny = a.ny;
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned counts.
    const size_t nodes = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    // Inputs that do not fit together are no error here: status stays 0 and points stays empty, so
    // the caller goes on without support points.
    if (nx < 1 || ny < 1 || a.gridValues.size() < nodes || a.nodeStatus.size() < nodes ||
        a.xLines.size() < static_cast<size_t>(nx) || a.yLines.size() < static_cast<size_t>(ny))
        return;
    const std::span<const double> gx = a.xLines.first(static_cast<size_t>(nx)), gy = a.yLines.first(static_cast<size_t>(ny));
    // Nodes count from 1 and are stored row by row: with nx = 10, node (3, 2) is element 1 * 10 +
    // 2 = 12.
    auto at = [&](int32_t i, int32_t j) {
        return static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1);
    };
    auto inGrid = [&](int32_t i, int32_t j) { return i >= 1 && i <= nx && j >= 1 && j <= ny; };
    // The grid test has to come first, since at() gives a meaningful index only for nodes inside
    // the grid.
    auto noValue = [&](int32_t i, int32_t j) { return !inGrid(i, j) || std::fabs(a.gridValues[at(i, j)]) > 1e35f; };
    const std::string caption = FIXEDTEXT::fit(english() ? "Data selection" : "Daten selektieren", 32);
    TLV::GEOWORK(caption, 0.0f);
    Places places;
    const size_t n = std::min(a.keys.size(), a.geometry.size());
    for (size_t v = 0; v < n; ++v) {
        // The direction of the walk decides which cell wins a shared place, because later
        // candidates at a taken place are dropped along with their keys.
        const size_t e = a.layerOrder ? n - 1 - v : v;
        TLV::GEOWORK(caption, 0.1f + static_cast<float>(100.0 * static_cast<double>(v + 1) / static_cast<double>(n)));
        const CellRecord& k = a.keys[e];
        int32_t r = k.refinement, c = k.column, w = k.row, l = k.layer;
        if (k.layer == 0) continue;
        if (k.layer > 0) {
            // A negative refinement means that column holds a packed key, which INDEXPK splits
            // into r, c, w and l. From here on those locals count, not the fields of k.
            if (k.refinement < 0) {
                int32_t key = k.column;
                TLV::INDEXPK(2, key, r, c, w, l);
            }
            // Written as a negated comparison so that a thickness that is not a number is skipped
            // too. Cells with a negative layer never reach this test and are stored with the
            // layer's absolute value.
            if (!layers.selected(l, r) || !(k.thickness() > 0.011f)) continue;
        }
        const CellGeometry& g = a.geometry[e];
        int32_t i = 0, j = 0, i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        ISOSUCH(gx, gy, g.x, g.y, i, j);
        if (!inGrid(i, j) || a.gridValues[at(i, j)] > 5e37f) continue;
        ISOSUCH(gx, gy, g.x - 0.5 * g.width, g.y - 0.5 * g.height, i1, j1);
        ISOSUCH(gx, gy, g.x + 0.5 * g.width, g.y + 0.5 * g.height, i2, j2);
        const int32_t s = a.nodeStatus[at(i, j)];
        if (!(s >= 0 || s == -3)) continue;
        // Both outer corners must find a node; a cell reaching beyond the grid yields no point at
        // all, not even its centre.
        if (!inGrid(i1, j1) || !inGrid(i2, j2)) continue;
        const double hw = 0.5 * g.width, hh = 0.5 * g.height;
        struct Candidate {
            double x, y;
            int32_t vi, vj;  // the node of the value
            // True where the candidate is wanted, unlike Places::taken, which is true where a spot
            // is already occupied.
            bool taken;
        };
        // The centre is always offered; a corner or side midpoint only where the next node outward
        // is missing or has no value, so extra points appear just along the rim of the valued
        // area. A cell whose i2 equals nx offers all three points on its right side. Each
        // candidate takes its value from the node at its own position, not from the centre's node.
        const Candidate candidates[9] = {
            {g.x, g.y, i, j, true},
            {g.x - hw, g.y - hh, i1, j1, i1 == 1 || j1 == 1 || noValue(i1 - 1, j1 - 1)},
            {g.x, g.y - hh, i, j1, j1 == 1 || noValue(i, j1 - 1)},
            {g.x + hw, g.y - hh, i2, j1, i2 == nx || j1 == 1 || noValue(i2 + 1, j1 - 1)},
            {g.x + hw, g.y, i2, j, i2 == nx || noValue(i2 + 1, j)},
            {g.x + hw, g.y + hh, i2, j2, i2 == nx || j2 == ny || noValue(i2 + 1, j2 + 1)},
            {g.x, g.y + hh, i, j2, j2 == ny || noValue(i, j2 + 1)},
            {g.x - hw, g.y + hh, i1, j2, i1 == 1 || j2 == ny || noValue(i1 - 1, j2 + 1)},
            {g.x - hw, g.y, i1, j, i1 == 1 || noValue(i1 - 1, j)},
        };
        for (size_t q = 0; q < 9; ++q) {
            const Candidate& cand = candidates[q];
            if (!cand.taken || places.taken(points, cand.x, cand.y)) continue;
            // Checked before storing, so the table never exceeds capacity. On this exit the points
            // found so far stay in the vector, but the positive status makes ISOASDAT stop before
            // writing.
            if (points.size() >= capacity) {
                CatValues values;
                values.i(static_cast<int32_t>(std::min<size_t>(points.size() / 16 + 1, 99999)));
                CATMESS("GEOISOL", 10, values, status);
                if (status <= 0) status = 1;
                return CATERR("isodate");
            }
            SupportPoint p;
            p.x = cand.x;
            p.y = cand.y;
            p.value = a.gridValues[at(cand.vi, cand.vj)];
            // The whole cell's area goes to each of its points: a 50 by 20 cell gives 1000 to its
            // centre and to every rim point alike.
            p.area = g.width * g.height;
            p.column = static_cast<int16_t>(c);
            p.row = static_cast<int16_t>(w);
            p.layer = static_cast<int16_t>(std::abs(l));
            p.label = refinementLabel(r);
            // Candidate 0 is the centre; the others are rim points, which ISODAT marks with "r" in
            // ART.
            p.edge = q != 0;
            // Must come before the push_back: points.size() is then the index the new point will
            // get, and p has not yet been moved from.
            places.add(points.size(), p.x, p.y);
            points.push_back(std::move(p));
        }
    }
    TLV::GEOWORK(caption, 100.0f);
}

namespace {

// The lake step: the support points inside a lake outline overlapping the
// window removed; the lakes' window flags.
void ISODREB(const std::array<double, 4>& w, std::vector<SupportPoint>& points, std::vector<double>& x,
             std::vector<double>& y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isodreb");
    };
    std::string out, alternative;
    if (!TLV::folderOf("geoout", out, status)) return fail();
    TLV::ISOFALTER(alternative, status);
    if (status != 0) return fail();
    alternative = FIXEDTEXT::trimRight(alternative);
    // Only the alternative folder is completed with a separator; out is joined to the subfolder
    // name just as folderOf returns it.
    if (!alternative.empty() && alternative.back() != INSTALL.pathSeparator) alternative += INSTALL.pathSeparator;
    const int32_t n = LAKE_TABLE.highest;
    const std::string caption0 = english() ? "pit lake" : "Restloch";
    if (n > 2) TLV::GEOWORK(FIXEDTEXT::fit(caption0, 20), 0.0f);
    for (int32_t l = 1; l <= n; ++l) {
        LakeRecord& lake = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
        if (n > 2) {
            std::string caption = FIXEDTEXT::fit(caption0, 9) + FIXEDTEXT::fit(lake.name, 3);
            TLV::GEOWORK(FIXEDTEXT::fit(caption, 20), 0.1f + 100.0f * static_cast<float>(l) / static_cast<float>(n));
        }
        const std::string name = FIXEDTEXT::trimRight(lake.name);
        if (name.empty()) continue;
        // With the error code, exists() reports an unreadable path as absent instead of throwing.
        std::error_code ec;
        std::string file = out + "isoline" + INSTALL.pathSeparator + name + ".bln";
        if (!std::filesystem::exists(file, ec)) {
            // The output folder takes precedence and the alternative is tried only if the outline
            // is not there. A lake with neither file removes no points.
            file = alternative.size() >= 2 ? alternative + "isoline" + INSTALL.pathSeparator + name + ".bln" : "";
            if (file.empty() || !std::filesystem::exists(file, ec)) continue;
        }
        bool overlaps = false;
        // A working copy, because ISOBLNRD takes the name by reference and a blank name after a
        // call is what ends the loop.
        std::string reading = file;
        for (;;) {
            int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
            float value = 0.0f;
            std::string text;
            TLV::ISOBLNRD(reading, np, pen, value, first, second, kind, text, x, y, status);
            if (status != 0) return fail();
            if (FIXEDTEXT::isBlank(reading)) break;
            // Limits the count to the buffers, so that the extent search and the polygon test
            // cannot run past x and y.
            np = std::clamp<int32_t>(np, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
            if (np < 3) continue;
            const auto [xlo, xhi] = std::minmax_element(x.begin(), x.begin() + np);
            const auto [ylo, yhi] = std::minmax_element(y.begin(), y.begin() + np);
            // Compares the outline's bounding box with the window, where w holds xmin, xmax, ymin,
            // ymax. Mere contact does not count: an outline from 100 to 150 against a window
            // ending at 100 gives 100 < 100 and is passed over.
            if (!(std::max(*xlo, w[0]) < std::min(*xhi, w[1]) && std::max(*ylo, w[2]) < std::min(*yhi, w[3]))) continue;
            overlaps = true;
            for (size_t p = 0; p < points.size();) {
                if (TLV::INPOLYD(points[p].x, points[p].y, x, y, np)) {
                    // Removal by moving the last point into the gap avoids shifting the rest but
                    // gives up their order. p is not advanced, as the point moved in still has to
                    // be tested.
                    points[p] = std::move(points.back());
                    points.pop_back();
                } else {
                    ++p;
                }
            }
        }
        SUPPORT_POINTS.lakeWindow[static_cast<size_t>(l - 1)] = overlaps ? 1.0f : 0.0f;
    }
    if (n > 2) TLV::GEOWORK(FIXEDTEXT::fit(caption0, 20), 100.0f);
}

// The writer: the lake question, the table, the wells and gauges of a head
// map, the lakes' levels.
void ISODAT(const std::array<double, 4>& w, std::vector<SupportPoint>& points, std::string_view file, bool heads,
            int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isodat");
    };
    const std::string path = FIXEDTEXT::trimRight(file);
    // 1. The lakes.
    if (LAKE_TABLE.highest > 0 &&
        TLV::DAFFIRM(en ? "Delete sampling points below lake surfaces?"
                        : "Sollen St\xFCtzstellen unterhalb Seefl\xE4" "chen entfernt werden?",
                     2)) {
        std::vector<double> x(32767), y(32767);
        ISODREB(w, points, x, y, status);
        if (status != 0) return fail();
    }
    // 2. Coordinates of a small model: exactly 0 written as 0.001.
    const bool small = !(w[0] <= -999.0 || w[1] >= 9999.0 || w[2] <= -999.0 || w[3] >= 9999.0);
    // The caller chooses the substitute for zero: 0.001 for support points and gauges, 0.01 for
    // wells.
    auto coordinate = [&](double v, double zero) { return small && v == 0.0 ? zero : v; };
    // 3.
    const std::vector<unsigned char> image = header();
    TLV::DBOPENI(image, static_cast<int32_t>(image.size()), path, 0, status);
    if (status != 0) return fail();
    std::string held;
    int32_t mode = 1, made = 0;
    // Keeps one record back, because the last one needs a different write mode and is known only
    // at the end. For records A, B and C, the call with B writes A in mode 1, the call with C
    // writes B in mode 2, and C is left for the end.
    auto emit = [&](std::string text) {
        if (!held.empty()) {
            TLV::DBWRITS(mode, held, status);
            if (status != 0) return false;
            mode = 2;
        }
        held = std::move(text);
        return true;
    };
    auto refuse = [&] {
        // A separate status for closing keeps it from touching the one reported to the caller.
        int32_t closing = 0;
        TLV::DBCLOS(closing);
        CatValues v;
        v.a(FIXEDTEXT::fit(path, 64), 64);
        CATMESS("GEOISOL", 30, v, status);
        fail();
    };
    auto xy = [&](Record& r, double x, double y, double zero) {
        r.put("x", coordinate(x, zero));
        r.put("y", coordinate(y, zero));
    };
    // Fills Z, and ZEXP where needed, and returns true if the value went in without an exponent.
    auto value = [&](Record& r, float v) {
        std::string z, zexp;
        supportValue(v, z, zexp);
        r.put("z", z);
        if (!zexp.empty()) r.put("zexp", zexp);
        return zexp.empty();
    };
    // 4. The support points in the window.
    for (const SupportPoint& p : points) {
        // Points come from the whole grid, so the window is applied here, its borders included;
        // the negated test also drops values that are not numbers. Skipping before ++made keeps
        // the record numbers free of gaps.
        if (!(std::fabs(p.value) < 1e35) || p.x < w[0] || p.x > w[1] || p.y < w[2] || p.y > w[3]) continue;
        Record r(++made);
        xy(r, p.x, p.y, 0.001);
        value(r, static_cast<float>(p.value));
        r.put("sym", 10);
        r.put("col", 1);
        if (p.edge) r.put("art", "r");
        r.put("lupe", p.label);
        r.put("is", int32_t{p.column});
        r.put("jz", int32_t{p.row});
        r.put("mg", int32_t{p.layer});
        // AREA has three decimals, so 0.001 is the smallest value that does not appear as zero.
        r.put("area", std::max(p.area, 0.001));
        if (!r.ok) return refuse();
        if (!emit(r.text)) return fail();
    }
    // 7. The wells and gauges of a head map.
    if (heads) {
        // Asked once for wells and gauges together. A yes does not leave the records out; it only
        // marks them with "y" in DEL.
        const bool off = TLV::DAFFIRM(en ? "Turn off wells, observation wells, and protection targets (DEL = y)?"
                                         : "Brunnen, Pegel und Schutzziele ausblenden (DEL = y)?",
                                      2);
        float chain = -1.0f;
        for (const WellEntry& well : WELL_TABLE.wells) {
            Record r(++made);
            xy(r, well.x, well.y, 0.01);
            value(r, well.value);
            r.put("pname", name16(well.name));
            // Consecutive wells with the same nonzero group form a chain, and only its first entry
            // carries the rate and symbol 7 or 8. Groups 0, 0, 5, 5, 3 start at every entry but
            // the fourth. The table's order matters: 5, 3, 5 would start three times.
            const bool starts = well.group == 0.0f || well.group != chain;
            chain = well.group;
            if (starts) {
                float second = well.rate;
                // Tiny rates and values below -5e37 count as 0 and so get symbol 7: 0.0004 is
                // written as 0, while -20 keeps its value and gets symbol 8.
                if (std::fabs(second) < 0.001f || second < -5e37f) second = 0.0f;
                r.put("sym", second >= 0.0f ? 7 : 8);
                r.put("hschutz", static_cast<double>(second));
            } else {
                r.put("sym", 10);
            }
            r.put("col", 4);
            if (off) r.put("del", "y");
            if (!r.ok) return refuse();
            if (!emit(r.text)) return fail();
        }
        for (const GaugeRecord& g : GAUGE_TABLE.gauges) {
            Record r(++made);
            xy(r, g.x, g.y, 0.001);
            const bool plain = value(r, g.first);
            // A gauge whose value needed an exponent is written without its name; 12.5 keeps it,
            // 1234.5 does not.
            if (plain) r.put("pname", name16(g.name));
            r.put("sym", 10);
            r.put("col", g.first > g.second ? 2 : 1);
            r.put("hschutz", static_cast<double>(g.second < -5e37f ? 0.0f : g.second));
            if (off) r.put("del", "y");
            if (!r.ok) return refuse();
            if (!emit(r.text)) return fail();
        }
        // The pit lakes' water levels.
        if (LAKE_TABLE.highest > 0 &&
            TLV::DAFFIRM(en ? "Do you want to add water-level of pit lakes"
                            : "Wollen Sie die Restlochwasserst\xE4nde anf\xFCgen",
                         2)) {
            for (int32_t l = 1; l <= LAKE_TABLE.highest; ++l) {
                if (!(SUPPORT_POINTS.lakeWindow[static_cast<size_t>(l - 1)] > 0.0f)) continue;
                const LakeRecord& lake = LAKE_TABLE.lakes[static_cast<size_t>(l - 1)];
                Record r(++made);
                // A lake record carries no position. The zeros go in directly, without the
                // small-model substitute, and the level is put as a number without ZEXP.
                r.put("x", 0.0);
                r.put("y", 0.0);
                r.put("z", static_cast<double>(lake.level < -5e37f ? 0.0f : lake.level));
                r.put("pname", name16(lake.name));
                if (!r.ok) return refuse();
                if (!emit(r.text)) return fail();
            }
        }
    }
    // 6. The held record ends the table.
    if (!held.empty()) {
        // mode is still 1 only if nothing has been written yet, so a sole record goes out in mode
        // 0 and the last of several in mode 3.
        TLV::DBWRITS(mode == 1 ? 0 : 3, held, status);
        if (status != 0) return fail();
    } else {
        // Without any record there is no final write, so the table is closed here and holds just
        // its header.
        int32_t closing = 0;
        TLV::DBCLOS(closing);
    }
    // Only a notice: the result is not used, unlike that of the questions above.
    TLV::DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
}

}  // namespace

void ISOASDAT(const IsoasdatArguments& a, int32_t& status) {
    status = 0;
    auto fail = [&] {
        // Callers test for nonzero, so a failure without a positive status is raised to 1 before
        // it is passed up.
        if (status <= 0) status = 1;
        CATERR("isoasdat");
    };
    // 1. A head map.
    const std::string field = FIXEDTEXT::trimRight(a.fieldName);
    // Decides whether ISODAT offers wells, gauges and lake levels. A name beginning with "h"
    // counts only while the second name is blank; the other two names count regardless of it.
    const bool heads = (!field.empty() && field[0] == 'h' && FIXEDTEXT::isBlank(a.secondName)) || field == ARR::sovh ||
                       field == "&hrho";
    // 3. The support points (their table grows as the cells need, up to
    // 2 N + 65534 points).
    std::vector<SupportPoint> points;
    // 1000 cells allow 67534 points, more than their 9 candidates each can fill. From 9363 cells
    // on the candidates could outnumber the limit, and ISODATE then stops with a message.
    const size_t capacity = 2 * std::min(a.keys.size(), a.geometry.size()) + 65534;
    ISODATE(a, points, capacity, status);
    if (status != 0) return fail();
    // 5. The window.
    std::array<double, 4>& w = SUPPORT_POINTS.window;
    // w refers to the shared state, so the window outlasts this call. The order xmin, xmax, ymin,
    // ymax is the one ISODAT and ISODREB rely on.
    PLOTEXPORT::ISOPLAN(a.xmin, a.xmax, a.ymin, a.ymax, w[0], w[1], w[2], w[3], status);
    if (status != 0) return fail();
    // 6.
    ISODAT(w, points, a.outputFile, heads, status);
    if (status != 0) return fail();
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(support_points, GEOISOL::resetSupportPoints)
