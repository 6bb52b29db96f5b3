/*
 * Turns a finished section into point records and an outline, with writeSectionTable as the entry
 * for saving. It takes the points straight from the point store or has layerValuePoints compute
 * them, then hands the records and the image from sectionTableImage to the dBase writer.
 * completeOutline has to run before a save, because the outline decides which layer points keep
 * their value and is itself written as it stands. The outline file is tried only after the table
 * has been written.
 */
#include "cuttable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "foundation/base/caterror.h"
#include "cutcross.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_files.h"

namespace SECTIONS {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Low byte first, as the dBase header wants it on every platform. The caller makes sure that b
// reaches to at + 1.
void put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v & 0xFFu);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFFu);
}
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFFu);
}

}  // namespace

// Zero counts as no value here. NaN and infinity fail the comparison, so they are refused as well.
bool hasValue(float v) {
    return v != 0.0f && std::abs(v) <= 1.0e37f;
}

std::vector<unsigned char> sectionTableImage() {
    struct Field {
        const char* name;
        char type;
        uint8_t length, decimals;
        uint32_t offset;
    };
    // Each offset is the previous one plus the previous length, starting at 1 because byte 0 of a
    // record is the deletion flag. The last field ends at 54 + 20 = 74, the record length written
    // below, so a changed length moves all later offsets and that number.
    static constexpr Field fields[] = {{"X", 'N', 11, 3, 1},     {"Y", 'N', 11, 3, 12},   {"Z", 'N', 11, 8, 23},
                                       {"ZEXP", 'N', 3, 0, 34},  {"PNAME", 'C', 12, 0, 37}, {"SYM", 'N', 2, 0, 49},
                                       {"COL", 'N', 1, 0, 51},   {"DEL", 'C', 1, 0, 52},  {"ART", 'C', 1, 0, 53},
                                       {"COM", 'C', 20, 0, 54}};
    // 32 bytes of file header, 10 descriptors of 32 and the terminator make 353, the header length
    // written below; the end-of-file byte makes 354. The zero fill also leaves the record count at
    // 0.
    std::vector<unsigned char> b(354, 0);
    b[0] = 3;
    b[1] = 119;
    b[2] = 8;
    b[3] = 19;
    put16(b, 8, 353);
    put16(b, 10, 74);
    b[29] = 0x10;
    b[30] = 0x51;
    b[31] = 0x02;
    for (size_t k = 0; k < std::size(fields); ++k) {
        const Field& f = fields[k];
        const size_t at = 32 + 32 * k;
        // Copied without a terminator: the zero fill pads the name, which may take at most 10 of
        // its 11 bytes.
        std::memcpy(&b[at], f.name, std::strlen(f.name));
        b[at + 11] = static_cast<unsigned char>(f.type);
        put32(b, at + 12, 290915200u + f.offset);
        b[at + 16] = f.length;
        b[at + 17] = f.decimals;
        b[at + 20] = 1;
        if (k == 2) b[at + 30] = 1;
    }
    b[352] = 0x0D;
    b[353] = 0x1A;
    return b;
}

// Z goes in as text with three decimals, so 2.5 is stored as "2.500", and ZEXP stays unset, unlike
// in a point record.
TLV::RecordValues exaggerationValues(float exaggeration) {
    char z[32];
    std::snprintf(z, sizeof z, "%.3f", static_cast<double>(exaggeration));
    TLV::RecordValues r;
    r.set("x", 0.0).set("y", 0.0).set("z", std::string_view(z)).set("del", "j").set("com", "fueber");
    return r;
}

// The value is split into a number text for Z, which is 11 wide, and its power of ten for ZEXP.
// The 0.001 that replaces a zero coordinate is the smallest step that the three decimals of X and
// Y can show.
TLV::RecordValues pointValues(double x, double y, double value, bool density) {
    std::string z, zexp;
    TLV::scientificFields(value, 8, density ? 5 : 7, 11, z, zexp);
    TLV::RecordValues r;
    r.set("x", x == 0.0 ? 0.001 : x).set("y", y == 0.0 ? 0.001 : y).set("z", z).set("zexp", zexp);
    return r;
}

// Only the part after the last separator is changed: "out/h_12.dbf" becomes "out/hi12.dbf" and
// "hmax.dbf" becomes "himax.dbf". A name already changed matches neither case, so a second pass
// leaves it alone.
std::string sectionTableName(std::string_view chosen, char separator) {
    std::string n(FIXEDTEXT::trimRight(chosen));
    const size_t slash = n.find_last_of(separator);
    const size_t f = slash == std::string::npos ? 0 : slash + 1;
    if (n.size() >= f + 2 && n[f + 1] == '_') {
        n[f + 1] = 'i';
    } else {
        // With a name that ends in the separator, f + 1 lies past the end and substr would throw;
        // the minimum gives an empty rest instead.
        const std::string_view rest = std::string_view(n).substr(std::min(n.size(), f + 1));
        if (rest.starts_with("max") || rest.starts_with("min") || rest.starts_with("qu")) n.insert(f + 1, "i");
    }
    return n;
}

// Cuts by position without looking for a dot: "hi12.dbf" gives "hi12.con". A name shorter than
// three characters comes back unchanged.
std::string outlineFileName(std::string_view table) {
    std::string n(FIXEDTEXT::trimRight(table));
    if (n.size() >= 3) n.replace(n.size() - 3, 3, "con");
    return n;
}

void completeOutline(bool densitySection, SectionPoints& points) {
    if (densitySection && points.count >= 1) {
        points.sortByStation();
        const auto count = static_cast<size_t>(std::min(points.count, points.stored));
        // Equal stations must be neighbours here, hence the sort before. Stations 0, 0, 5 with
        // heights 3, 7, 4 give the outline points (0, 7) and (5, 4).
        for (size_t p = 0; p < count;) {
            size_t q = p;
            double h = points.height[p];
            while (q + 1 < count && points.station[q + 1] == points.station[p]) h = std::max(h, points.height[++q]);
            points.outline(points.station[p], h);
            p = q + 1;
        }
    }
    // The decrement sits in the condition, so the first index used is the count less one and a
    // count of 0 does nothing. The minimum keeps the index inside the edge arrays.
    for (int32_t k = std::min(points.rightCount, SectionPoints::kEdgePoints); k-- > 0;)
        if (!points.outline(points.rightX[static_cast<size_t>(k)], points.rightY[static_cast<size_t>(k)])) break;
}

namespace {

// The crossings of one layer's elements: station, near point, far point,
// middle elevation.
struct Crossing {
    double station, nx, ny, fx, fy, middle;
};

}  // namespace

// Works in a fixed order: layer points from the plan grids, the outline test, the head line, then
// the bottom, which takes its values from what was merged before it. After a failure out is empty,
// since it is cleared first and filled only at the end.
void layerValuePoints(const TableInput& in, std::vector<TablePoint>& out, int32_t& status) {
    status = 0;
    out.clear();
    const double f = in.exaggeration, o = in.offset;
    const size_t n = std::min(in.x.size(), in.y.size());
    // The smallest of the three sizes, so that one element index is valid in the rows, the boxes
    // and the heads.
    const size_t nel = std::min({in.rows.size() / kRowWidth, in.boxes.size(), in.heads.size()});
    PlanGrid grid;
    planGridLines(in.x, in.y, in.boxes.first(nel), grid, status);
    if (status > 0) return;
    const ElementIndex index(in.boxes.first(nel));
    std::vector<int32_t> candidates;
    std::vector<TablePoint> B;
    for (int32_t L = std::min(in.largestLayer, kMaskLayers); L >= 1; --L) {
        // A mask with only layer L switched on, so the grid is filled from this layer alone. The
        // start value of L keeps L - 1 inside it.
        std::vector<uint8_t> layers(kMaskLayers, 0);
        layers[static_cast<size_t>(L - 1)] = 255;
        // A new copy for each layer, because in.heads has to stay as read for the layers that
        // follow.
        std::vector<float> values(in.heads.begin(), in.heads.begin() + static_cast<std::ptrdiff_t>(nel));
        fillPlanGrid(values, in.rows, in.boxes.first(nel), layers, grid, status);
        if (status > 0) return;
        std::vector<Crossing> records;
        // Station at the start of the current segment, without the section's offset, which is
        // added only when a point goes into B.
        double s = 0.0;
        for (size_t k = 1; k < n; ++k) {
            const double ax = in.x[k - 1], ay = in.y[k - 1], bx = in.x[k], by = in.y[k];
            index.candidates(ax, ay, bx, by, candidates);
            for (const int32_t ei : candidates) {
                const auto e = static_cast<size_t>(ei);
                if (nearest(column(in.rows, e, 4)) != L || column(in.rows, e, 10) < kAbsentThickness) continue;
                std::array<double, 4> px{}, py{};
                if (!segmentCrossing(in.boxes[e], ax, ay, bx, by, false, px, py)) continue;
                // The two crossing points come in no assumed order; their distance from the
                // segment's start tells which is near.
                const double d1 = std::hypot(px[0] - ax, py[0] - ay), d2 = std::hypot(px[1] - ax, py[1] - ay);
                const bool firstNear = d1 <= d2;
                const double nx = firstNear ? px[0] : px[1], ny = firstNear ? py[0] : py[1];
                const double fx = firstNear ? px[1] : px[0], fy = firstNear ? py[1] : py[0];
                // Half the thickness above the bottom: a bottom of 20 and a thickness of 6 give
                // 23.
                const double middle = static_cast<double>(column(in.rows, e, 7)) + column(in.rows, e, 10) / 2.0;
                // One element adds up to two records, so room for both is checked first. The
                // status is forced positive in case the message left it otherwise, because callers
                // stop only on a positive one.
                if (records.size() + 2 > static_cast<size_t>(kMaxRecords)) {
                    CatValues v;
                    v.i(kMaxRecords);
                    CATMESS("TALVERON", 430, v, status);
                    if (status <= 0) status = 1;
                    return;
                }
                // With s = 100 and distances 10 and 14, the records stand at 110 and, as the piece
                // is at least 2 long, at 112. The far end at 114 is not recorded here.
                records.push_back({s + std::min(d1, d2), nx, ny, fx, fy, middle});
                if (std::abs(d1 - d2) >= 2.0)
                    records.push_back({s + (d1 + d2) / 2.0, (px[0] + px[1]) / 2.0, (py[0] + py[1]) / 2.0, fx, fy,
                                       middle});
            }
            s += std::hypot(bx - ax, by - ay);
        }
        if (records.empty()) continue;
        // The closing point and the spacing test below both rely on station order.
        selectionSort(records, [](const Crossing& c) { return c.station; });
        const size_t m = records.size();
        std::vector<double> px(m + 1), py(m + 1), st(m + 1), mid(m + 1);
        for (size_t i = 0; i < m; ++i) {
            px[i] = records[i].nx;
            py[i] = records[i].ny;
            st[i] = records[i].station;
            mid[i] = records[i].middle;
        }
        // Adds the far end of the last piece, which no record holds. This works for a near or a
        // middle record: from the middle at 112 the remaining 2 lead to 114.
        const Crossing& last = records.back();
        px[m] = last.fx;
        py[m] = last.fy;
        st[m] = last.station + std::hypot(last.fx - last.nx, last.fy - last.ny);
        mid[m] = last.middle;
        std::vector<float> v(m + 1, kNoValue);
        ISOIPOLC(grid.xLines, grid.yLines, grid.values, grid.nx, grid.ny, px, py, v, static_cast<int32_t>(m + 1));
        // Drops a point less than 0.02 after the record before it, such as the shared border of
        // two neighbouring elements. Only here do the offset and the exaggeration come in.
        for (size_t i = 0; i <= m; ++i)
            if (i == 0 || std::abs(st[i] - st[i - 1]) >= 0.02)
                B.push_back({o + st[i], f * mid[i], v[i]});
    }
    // Layer points outside the outline have no value.
    const SectionPoints& points = *in.points;
    const auto outlineCount = static_cast<int32_t>(points.outlineX.size());
    for (TablePoint& p : B)
        if (!TLV::INPOLYN(p.station, p.height, points.outlineX, points.outlineY, outlineCount)) p.value = kNoValue;
    // The head line's points that no layer point with a value lies within
    // 0.01 of (cells of 0.01 hold the layer points with values).
    {
        using Key = std::pair<int64_t, int64_t>;
        // Different cells may share a hash; the map still compares the full keys, so that costs
        // time but never mixes cells.
        struct KeyHash {
            size_t operator()(const Key& k) const {
                return std::hash<int64_t>()(k.first * 1000003 + k.second);
            }
        };
        std::unordered_map<Key, std::vector<size_t>, KeyHash> cells;
        // Floor rather than a plain cast, so that -0.005 and 0.005 fall into cells -1 and 0
        // instead of both into 0.
        const auto keyOf = [](double s, double h) {
            return Key{static_cast<int64_t>(std::floor(s / 0.01)), static_cast<int64_t>(std::floor(h / 0.01))};
        };
        // Only layer points enter the cells, so head line points are not compared with one
        // another.
        const size_t nB = B.size();
        for (size_t i = 0; i < nB; ++i)
            if (hasValue(B[i].value)) cells[keyOf(B[i].station, B[i].height)].push_back(i);
        const HeadLineLists& A = *in.headLine;
        const int32_t nA = TYPEDLISTMODULE::LENGTH_REAL8(A.station);
        for (int32_t k = 1; k <= nA; ++k) {
            const double s = TYPEDLISTMODULE::ITEM_REAL8(A.station, k), h = TYPEDLISTMODULE::ITEM_REAL8(A.height, k);
            const float v = TYPEDLISTMODULE::ITEM_REAL(A.value, k);
            const Key c = keyOf(s, h);
            bool near = false;
            // A point within 0.01 can lie in the next cell, as 5.009 and 5.011 do in cells 500 and
            // 501, so all nine cells around are searched.
            for (int64_t i = -1; i <= 1 && !near; ++i)
                for (int64_t j = -1; j <= 1 && !near; ++j) {
                    const auto found = cells.find({c.first + i, c.second + j});
                    if (found == cells.end()) continue;
                    for (const size_t p : found->second)
                        if (std::hypot(B[p].station - s, B[p].height - h) < 0.01) {
                            near = true;
                            break;
                        }
                }
            // Station and height are taken over unchanged, so the head line lists must already
            // hold the offset and the exaggeration.
            if (!near) B.push_back({s, h, v});
        }
    }
    // The bottom's points take the value of the point with a value at
    // their station with the smallest height difference.
    {
        // Indices into B, collected after the head line was merged so that its points can pass on
        // their values too.
        std::vector<size_t> order;
        for (size_t i = 0; i < B.size(); ++i)
            if (hasValue(B[i].value)) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return B[a].station < B[b].station; });
        const int32_t nC = TYPEDLISTMODULE::LENGTH_REAL8(points.listStation);
        // Kept apart from B until the end: growing B here would leave best dangling.
        std::vector<TablePoint> C;
        for (int32_t k = 1; k <= nC; ++k) {
            TablePoint c{TYPEDLISTMODULE::ITEM_REAL8(points.listStation, k),
                         TYPEDLISTMODULE::ITEM_REAL8(points.listHeight, k),
                         TYPEDLISTMODULE::ITEM_REAL(points.listValue, k)};
            // Finds the first point whose station is more than c.station - 1e-4; the loop then
            // runs on to just below c.station + 1e-4.
            auto it = std::lower_bound(order.begin(), order.end(), c.station - 1e-4,
                                       [&](size_t a, double s) { return B[a].station <= s; });
            const TablePoint* best = nullptr;
            for (; it != order.end() && B[*it].station < c.station + 1e-4; ++it) {
                const TablePoint& b = B[*it];
                if (!(std::abs(b.station - c.station) < 1e-4)) continue;
                // For a bottom at 10 and points at 12 and 15 the differences are 2 and 5, so the
                // point at 12 passes on its value.
                if (best == nullptr || b.height - c.height < best->height - c.height) best = &b;
            }
            // With no point at the station, the value from the list stays.
            if (best != nullptr) c.value = best->value;
            C.push_back(c);
        }
        B.insert(B.end(), C.begin(), C.end());
    }
    out = std::move(B);
}

void writeSectionTable(const TableInput& in, std::string_view chosen, int32_t& status) {
    status = 0;
    const std::string name = sectionTableName(chosen, INSTALL.pathSeparator);
    std::vector<TablePoint> rows;
    const SectionPoints& points = *in.points;
    if (in.severalRows) {
        layerValuePoints(in, rows, status);
        if (status > 0) return;
    } else {
        // The counter can differ from what the store holds, so it is limited to the stored points
        // and the array's size, and never falls below 0.
        const auto count = static_cast<size_t>(std::clamp(std::min(points.count, points.stored), 0,
                                                          static_cast<int32_t>(points.station.size())));
        for (size_t p = 0; p < count; ++p)
            rows.push_back({points.station[p], points.height[p], static_cast<float>(points.value[p])});
    }
    // A point that its fields cannot hold leaves no table behind.
    std::vector<TLV::RecordValues> records = {exaggerationValues(in.exaggeration)};
    // A value of exactly 0 is kept for a model of one row but dropped for one of several rows,
    // where hasValue decides. NaN is dropped in both cases.
    for (const TablePoint& p : rows) {
        // A point without value (none at its place) is no point of the table.
        if (!(std::abs(p.value) <= 1.0e37f) || (in.severalRows && !hasValue(p.value))) continue;
        records.push_back(pointValues(p.station, p.height, p.value, in.densitySection));
    }
    if (!TLV::writeNewTable(sectionTableImage(), name, records, status)) return;
    TLV::DAFFIRM(TLV::shownName(name) + (english() ? " saved" : " gespeichert"), 1);
    // An outline that has reached its capacity may lack points, so no file is written for it; the
    // table stays and the status remains as it was.
    if (static_cast<int32_t>(points.outlineX.size()) >= SectionPoints::kOutlinePoints) return;
    const std::string outline = outlineFileName(name);
    // Copies, so that replacing zeros leaves the section's own outline untouched for a later save.
    std::vector<double> ox(points.outlineX), oy(points.outlineY);
    for (double& v : ox)
        if (v == 0.0) v = 0.001;
    for (double& v : oy)
        if (v == 0.0) v = 0.001;
    // The line file settings are shared by the whole program. Binary output and headers are
    // switched off for this text file, and both must be put back before any return, including the
    // one after a failed write.
    TLV::LineFileTables& lf = TLV::LINEFILES;
    const bool binary = lf.binary;
    const int32_t headers = lf.headers;
    lf.binary = false;
    lf.headers = 0;
    char cut[64];
    std::snprintf(cut, sizeof cut, "*cut: %.1f", static_cast<double>(in.exaggeration));
    lf.comments = 1;
    lf.comment[0] = FIXEDTEXT::fit(cut, 72);
    int32_t pen = 1;
    TLV::ISOBLNWT(outline, static_cast<int32_t>(ox.size()), pen, 1.0e38f, 1, 1, 0, " ", ox, oy, status);
    // Runs only if the points were written, with no points of its own and the same pen variable.
    if (status == 0) TLV::ISOBLNWT(outline, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    lf.binary = binary;
    lf.headers = headers;
    if (status > 0) return;
    TLV::DAFFIRM(TLV::shownName(outline) + (english() ? " saved" : " gespeichert"), 1);
}

}  // namespace SECTIONS
