// The annotations of a vertical section: velocity arrows, cell numbers and
// pit lakes.
#include "cutnotes.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "foundation/base/caterror.h"
#include "cutcross.h"
#include "cutmodel.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/dialog/smalldialogs.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace SECTIONS {

namespace {

// Arrows beyond this count are dropped without a message, whereas one lake more than kMaxLakes
// ends ISOREC with a message and a positive status.
constexpr size_t kMaxArrows = 300000;
constexpr int32_t kMaxLakes = 250;
// Points that the buffers of copyInto hold for one element read back from a scratch file.
constexpr int32_t kCopyPoints = 5000;

bool english() {
    return INSTALL.language == 1;
}

// A per-element real array of the saved run when it is there (zeros when
// not); false after a failed read.
bool optionalReals(const std::string& name, size_t n, std::vector<float>& out, bool& there, int32_t& status) {
    // The n zeros are set before the store is asked, so callers can index out by element in every
    // case. A stored array shorter than n leaves zeros at the end, a longer one is cut at n.
    out.assign(n, 0.0f);
    const int32_t index = MEMNR(name);
    there = index != 0;
    if (!there) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    // Dimensions below 1 count as 1, so that an unused one does not make the product 0. The buffer
    // has room for the whole stored array, of which the first n values are then kept.
    const size_t size = static_cast<size_t>(std::max(d1, 1)) * static_cast<size_t>(std::max(d2, 1)) *
                        static_cast<size_t>(std::max(d3, 1)) * static_cast<size_t>(std::max(d4, 1));
    std::vector<float> all(size, 0.0f);
    MEMRDR(index, all, status);
    if (status > 0) return false;
    std::copy_n(all.begin(), std::min(n, all.size()), out.begin());
    return true;
}

// F0.1 as the comment lines write it.
std::string oneDecimal(double v) {
    char t[48];
    std::snprintf(t, sizeof t, "%.1f", v);
    return t;
}

// The comment line is state shared through TLV::LINEFILES, so this has to run before the first
// element of a file is written. An exaggeration of 10 gives "*cut: 10.0", fitted to 72 characters.
void setCutComment(float exaggeration) {
    TLV::LINEFILES.comments = 1;
    TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*cut: " + oneDecimal(exaggeration), 72);
}

// The overload with an error code does not throw when the file is absent or cannot be removed, and
// the result is not reported. Failure paths can therefore call this and keep the status of the
// first error.
void removeFile(const std::string& file) {
    std::error_code ec;
    if (!FIXEDTEXT::isBlank(file)) std::filesystem::remove(FIXEDTEXT::trimRight(file), ec);
}

// Copies the elements of a line graphics file into the block (the file's
// comment lines left out) and removes the file.
void copyInto(std::string file, SectionDrawing& d, int32_t& status) {
    // The reading loop ends when the reader has blanked file, so the name needed for the removal
    // is kept apart.
    const std::string name = FIXEDTEXT::trimRight(file);
    std::vector<double> x(kCopyPoints), y(kCopyPoints);
    file = FIXEDTEXT::fit(file, 256);
    while (!FIXEDTEXT::isBlank(file)) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(file, np, pen, value, first, second, kind, text, x, y, status);
        if (status > 0) break;
        TLV::LINEFILES.comments = 0;
        // Elements without points are not copied. This drops the layer element that heads the
        // arrow file and the lake file; the group tag that annotateSection appends beforehand
        // stands in its place.
        if (np >= 1) {
            TLV::ISOBLKWT(d.block.xs, d.block.ys, d.block.position, {np, pen, value, first, second, kind, text}, x, y,
                          d.block.capacity, status);
            if (status > 0) break;
        }
    }
    std::string close = "close";
    // A read or a full block that breaks the loop can leave the file open, so it is closed before
    // the removal. The close reports into ignored, so that the error that led here survives.
    if (status > 0) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
    }
    removeFile(name);
}

bool groupTag(SectionDrawing& d, std::string_view name, int32_t& status) {
    appendGroup(d.block, name, status);
    return status <= 0;
}

}  // namespace

// The process number keeps parallel runs apart and the counter keeps the calls within one run
// apart, as in "cut4711_2.res". An empty name comes back with a failed folder lookup, so callers
// test status before they use it.
std::string sectionScratchFile(std::string_view extension, int32_t& status) {
    static int32_t count = 0;
    std::string folder;
    if (!TLV::folderOf("geotmp", folder, status)) return {};
    return folder + "cut" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(++count) +
           std::string(extension);
}

// Walks the segments of the section line and, within each, all elements, and makes at most one
// arrow per element and segment. Tail and head are stations from the start of the line, without
// the drawing's offset, and low and high are true elevations; GEOARROW adds offset and
// exaggeration when it writes. The boxes come from the centres and widths in the rows, so ISOTOPC
// must have filled those before.
std::vector<Arrow> sectionArrows(const ArrowInput& in, std::span<const float> vx, std::span<const float> vy,
                                 std::span<const float> vz, float length) {
    std::vector<Arrow> arrows;
    std::unordered_set<std::string> positions;
    const size_t nel = in.rows.size() / kRowWidth;
    const size_t n = std::min(in.x.size(), in.y.size());
    double start = 0.0;
    for (size_t k = 1; k < n; ++k) {
        const double ax = in.x[k - 1], ay = in.y[k - 1], bx = in.x[k], by = in.y[k];
        const double lk = std::hypot(bx - ax, by - ay);
        const double xmin = std::min(ax, bx), xmax = std::max(ax, bx), ymin = std::min(ay, by), ymax = std::max(ay, by);
        // A segment of length zero is passed over through this condition, which also keeps the
        // division by lk below from dividing by zero.
        for (size_t e = 0; e < nel && lk > 0.0; ++e) {
            const float thickness = column(in.rows, e, 10);
            if (thickness < kAbsentThickness) continue;
            const ElementBox box = {column(in.rows, e, 5), column(in.rows, e, 8), column(in.rows, e, 6),
                                    column(in.rows, e, 9)};
            const double l = box[0] - box[1] / 2, r = box[0] + box[1] / 2, b = box[2] - box[3] / 2,
                         t = box[2] + box[3] / 2;
            double p1x = ax, p1y = ay, p2x = bx, p2y = by;
            // A segment that lies wholly inside the cell has no crossing with its sides, so its
            // own end points serve as the cut. Otherwise two crossings are needed; a line that
            // misses the cell or meets it in one point gives no arrow.
            if (!(xmin >= l && xmax <= r && ymin >= b && ymax <= t)) {
                int32_t count = 0;
                std::array<double, 4> px{}, py{};
                FINDISECT(count, ax, bx, ay, by, xmin, xmax, ymin, ymax, box, px, py);
                if (count < 2) continue;
                p1x = px[0];
                p1y = py[0];
                p2x = px[1];
                p2y = py[1];
            }
            const float bottom = column(in.rows, e, 7), head = e < in.heads.size() ? in.heads[e] : kNoValue;
            const float u = e < vx.size() ? vx[e] : 0.0f, v = e < vy.size() ? vy[e] : 0.0f,
                        w = e < vz.size() ? vz[e] : 0.0f;
            // Three cases get no arrow: a cut shorter than 0.1 (sum of both coordinate
            // differences), a cell whose head is not above its bottom, which includes kNoValue,
            // and a velocity of zero, by which the scaling below would divide.
            if (std::fabs(p2x - p1x) + std::fabs(p2y - p1y) < 0.1 || !(head > bottom) || (u == 0.0f && v == 0.0f && w == 0.0f))
                continue;
            const float speed = std::sqrt(u * u + v * v + w * w);
            // The full arrow length grows from 0.3 to at most 1.7 times length, so that slow flow
            // stays visible and fast flow stays bounded. At 1 m/d, 86400 * speed is 1 and the
            // bracket is 1.4 / 2 + 0.3 = 1, which makes the arrow exactly length long.
            const float half = (120960.0f * speed / (86400.0f * speed + 1.0f) + 0.3f) * length * 0.5f;
            const double a = static_cast<double>(half) / static_cast<double>(speed);
            const double mx = (p1x + p2x) / 2, my = (p1y + p2y) / 2;
            const double dx = (bx - ax) / lk, dy = (by - ay) / lk;
            // Projects a point onto the segment's direction. Flow across the section therefore
            // shortens the arrow, and flow at right angles to it leaves just the vertical part.
            auto stationOf = [&](double px, double py) { return start + (px - ax) * dx + (py - ay) * dy; };
            const double ts = stationOf(mx - a * u, my - a * v), hs = stationOf(mx + a * u, my + a * v);
            // The arrow sits at half the height of the water-filled part of the cell: bottom 10,
            // thickness 8 and head 14 give 10 + 0.5 * 4 = 12. With a head above the cell's top the
            // thickness limits it, which gives 14.
            const double z = bottom + 0.5 * std::min(thickness, head - bottom);
            // Divided here because GEOARROW multiplies elevations by the exaggeration. The drawn
            // arrow thus keeps the true ratio of vertical to horizontal velocity instead of being
            // stretched with the section.
            const double d = w * a / in.exaggeration;
            const double te = z - d, he = z + d;
            // Arrows that would shrink to a dot are left out: the horizontal reach must exceed a
            // quarter of a percent of the segment or the vertical reach 0.01. A length of 0 fails
            // both tests, so it yields no arrows at all.
            if (!(std::fabs(hs - ts) > 0.0025 * lk || std::fabs(he - te) > 0.01)) continue;
            char key[64];
            // Two arrows whose middles agree to one decimal in station and elevation count as one,
            // and the element met first wins. This can happen where the line runs along the side
            // shared by two cells.
            std::snprintf(key, sizeof key, "%11.1f%11.1f", (ts + hs) / 2, (te + he) / 2);
            if (!positions.insert(key).second) continue;
            if (arrows.size() < kMaxArrows) arrows.push_back({ts, hs, te, he, 86400.0 * speed});
        }
        start += lk;
    }
    // thinArrows compares each arrow with the one kept last, so it relies on this order from left
    // to right.
    selectionSort(arrows, [](const Arrow& a) { return a.tail; });
    return arrows;
}

// Keeps an arrow when its middle is more than spacing away from the last kept one, or practically
// at the same station, so that the arrows of layers lying above each other stay together. With
// lastSegment 2000 the tolerance is 1; at spacing 100 the middles 500, 500.4, 550 and 620 keep
// 500, 500.4 and 620. The far start value lets the first arrow through.
std::vector<Arrow> thinArrows(const std::vector<Arrow>& arrows, float spacing, double lastSegment) {
    std::vector<Arrow> kept;
    double m0 = -1.0e35;
    const double t = 0.0005 * lastSegment;
    for (const Arrow& a : arrows) {
        const double m = (a.tail + a.head) / 2;
        if (std::fabs(m0 - m) < t || std::fabs(m0 - m) > spacing) {
            kept.push_back(a);
            m0 = m;
        }
    }
    return kept;
}

// Asks for colour and kind of velocity, then writes the arrows to a scratch file that the caller
// owns and has to remove. Without stored velocities, or when no colour is chosen, it returns with
// status 0, an empty file name and layer untouched, which the caller takes as nothing to draw.
void GEOARROW(const ArrowInput& in, std::string& file, std::string& layer, int32_t& status) {
    status = 0;
    file.clear();
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geoarrow");
    };
    // 1. The velocities.
    const size_t nel = in.rows.size() / kRowWidth;
    std::vector<float> v[3];
    bool there[3] = {};
    const char* prefixes[3] = {"vx", "vy", "vz"};
    for (int c = 0; c < 3; ++c)
        if (!optionalReals(GEOISOL::storeName(prefixes[c], in.shownName), nel, v[c], there[c], status)) return fail();
    // One stored component is enough; the absent ones take part as zeros.
    if (!there[0] && !there[1] && !there[2]) return;
    for (auto& component : v)
        for (float& value : component)
            if (std::fabs(value) < 1.0e-10f) value = 0.0f;
    // 2. The colour.
    static const char* const kEnglish[8] = {"black", "red", "green", "blue", "yellow", "cyan", "magenta", "brown"};
    // The umlaut is a single Latin-1 byte, so fit counts it as one character. The hex escape ends
    // at the n; a following letter from a to f would be read as part of it.
    static const char* const kGerman[8] = {"schwarz", "rot", "gr\xFCn", "blau", "gelb", "zyan", "magenta", "braun"};
    std::vector<std::string> colours;
    for (int k = 0; k < 8; ++k) colours.push_back(FIXEDTEXT::fit(en ? kEnglish[k] : kGerman[k], 10));
    int32_t colour = TLV::GETSELKT(en ? "Color of velocity arrows" : "Farbe der Geschwindigkeitspfeile", colours, 8, " ");
    if (colour < 1) return;
    // 3. Saved or distance velocities.
    const bool saved = TLV::DAFFIRM(en ? "Do you want to see v_mig, otherwise v_dist" : "Wollen Sie v_mig sehen, sonst v_abstand", 2);
    if (!saved) {
        for (size_t e = 0; e < nel; ++e) {
            float c1 = 1.0f, c2 = 0.0f;
            SAVEDMAPS::GEOKFN(column(in.rows, e, 11), c1, c2);
            // The factor depends on the element's conductivity in column 11. With c1 0.2 and c2
            // 0.05 it is 0.25 / 0.2 = 1.25; the starting values 1 and 0 leave the velocity as it
            // is. All three components take the same factor, so the direction does not change.
            const float factor = (c1 + c2) / c1;
            for (auto& component : v) component[e] *= factor;
        }
    }
    layer = FIXEDTEXT::fit(saved ? (en ? "migration-v (m/d)" : "migrations-v (m/d)") : (en ? "distance-v (m/d)" : "abstands-v (m/d)"), 32);
    // 4. Spacing and length from the map scale of the section's length.
    double total = 0.0, last = 0.0;
    const size_t n = std::min(in.x.size(), in.y.size());
    // last ends up as the length of the final segment, from which thinArrows derives its tolerance
    // for equal stations.
    for (size_t k = 1; k < n; ++k) {
        last = std::hypot(in.x[k] - in.x[k - 1], in.y[k] - in.y[k - 1]);
        total += last;
    }
    int32_t scale = static_cast<int32_t>(std::lround(total));
    TLV::GEOSCALI(scale);
    float spacing = 0.0f, length = 0.0f;
    OPTDLG::GETPFEIL(1, scale, spacing, length);
    if (spacing == 0.0f || length == 0.0f) colour = 0;
    // 5. The file and its layer element.
    const std::string name = sectionScratchFile(".arr", status);
    if (status > 0) return fail();
    setCutComment(in.exaggeration);
    int32_t pen = 0;
    TLV::ISOBLNWT(name, 0, pen, 0.0f, 0, 0, -1, layer, {}, {}, status);
    if (status > 0) return fail();
    // 6. to 8. The arrows.
    const std::vector<Arrow> kept = thinArrows(sectionArrows(in, v[0], v[1], v[2], length), spacing, last);
    for (const Arrow& a : kept) {
        // Here the stations get the drawing's offset and the elevations the exaggeration. An
        // elevation of 12 at exaggeration 10 is written as 120.
        const double x[2] = {in.offset + a.tail, in.offset + a.head};
        const double y[2] = {a.low * in.exaggeration, a.high * in.exaggeration};
        pen = 1;
        TLV::ISOBLNWT(name, 2, pen, static_cast<float>(a.speed), colour, 9, 0, " ", x, y, status);
        if (status > 0) {
            removeFile(name);
            return fail();
        }
    }
    // 9. Closed.
    pen = 0;
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) {
        removeFile(name);
        return fail();
    }
    // The name is handed out after the close has succeeded, so a caller that sees a name can read
    // a complete file.
    file = name;
}

// Writes one number per visible cell position just above the lower edge of the drawing. It applies
// to a straight section of two points that runs along a grid direction; other sections return with
// status 0 and nothing added.
void cellNumbers(const NoteInput& in, SectionDrawing& d, int32_t& status) {
    status = 0;
    if (in.x.size() != 2 || in.y.size() != 2 || !(in.length > 0.0)) return;
    const double x1 = in.x[0], y1 = in.y[0], x2 = in.x[1], y2 = in.y[1];
    // One thousandth of the height above the bottom: bottom 0, top 100 and exaggeration 10 give
    // 0.1 * 10 = 1.
    const double h = (d.bottom + (d.top - d.bottom) * 0.001) * d.exaggeration;
    const size_t nel = in.rows.size() / kRowWidth;
    // The first pass serves a line along x and shows column numbers, the second a line along y and
    // shows row numbers. A line whose coordinates differ by less than 10 in both directions goes
    // through both passes.
    for (int pass = 0; pass < 2; ++pass) {
        const bool alongRow = pass == 0;
        if (alongRow ? !(std::fabs(y2 - y1) < 10.0) : !(std::fabs(x2 - x1) < 10.0)) continue;
        // One slot per thousandth of the section length. Elements of different layers share their
        // centre in plan, so the first one present takes the slot and the number is not written
        // once per layer.
        std::vector<bool> slots(1001, false);
        if (!groupTag(d, "Indices", status)) return;
        const double m = alongRow ? (y1 + y2) / 2 : (x1 + x2) / 2;
        for (size_t e = 0; e < nel && e < in.boxes.size(); ++e) {
            if (column(in.rows, e, 10) < kAbsentThickness) continue;
            const ElementBox& b = in.boxes[e];  // centre x, width x, centre y, width y
            const double xc = b[0], dx = b[1], yc = b[2], dy = b[3];
            bool inside = false;
            double ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0;
            if (alongRow) {
                // The lower side belongs to the cell and the upper one does not, so a line exactly
                // on the boundary between two cells picks one of them. Along the line the cell has
                // to lie completely between the end points.
                inside = yc - dy / 2 <= m && m < yc + dy / 2 && xc - dx / 2 >= std::min(x1, x2) &&
                         xc + dx / 2 <= std::max(x1, x2);
                ex1 = xc - dx / 2, ey1 = yc, ex2 = xc + dx / 2, ey2 = yc;
            } else {
                inside = xc - dx / 2 <= m && m < xc + dx / 2 && yc - dy / 2 >= std::min(y1, y2) &&
                         yc + dy / 2 <= std::max(y1, y2);
                ex1 = xc, ey1 = yc - dy / 2, ex2 = xc, ey2 = yc + dy / 2;
            }
            if (!inside) continue;
            // At length 2000 a centre 350 from the start gives 1000 * 350 / 2000 = 175. The value
            // 1000 itself is allowed, which is why there are 1001 slots.
            const double s = 1000.0 * std::hypot(xc - x1, yc - y1) / in.length;
            if (s > 1000.0) continue;
            const auto slot = static_cast<size_t>(s);
            if (slots[slot]) continue;
            slots[slot] = true;
            // The main grid (0) gets colour 1 and magnifier 1 colour 2. Above 8 the colours
            // repeat: magnifier 8 gives 9 and so again 1.
            int32_t colour = static_cast<int32_t>(1.5f + column(in.rows, e, 1));
            while (colour > 8) colour -= 8;
            char text[16];
            std::snprintf(text, sizeof text, "%3d", static_cast<int32_t>(0.5f + column(in.rows, e, alongRow ? 2 : 3)));
            // The line may run towards falling coordinates, in which case the cell's left side is
            // the farther one. Ordering the two distances makes the stations ascend in both cases.
            const double a = std::hypot(ex1 - x1, ey1 - y1), c = std::hypot(ex2 - x1, ey2 - y1);
            const double px[2] = {d.offset + std::min(a, c), d.offset + std::max(a, c)}, py[2] = {h, h};
            TLV::ISOBLKWT(d.block.xs, d.block.ys, d.block.position, {2, 7, 1.0f, colour, 1, 3, std::string(text)}, px,
                          py, d.block.capacity, status);
            if (status > 0) return;
        }
    }
}

// Cuts one segment with the bed and splits each piece that passes through the water level, so that
// no returned piece has bed on both sides of it. The elevations come back already multiplied by
// the exaggeration.
std::vector<TLV::SectionPiece> lakePieces(double x1, double y1, double x2, double y2, double start, float level,
                                          float exaggeration, const LakeBed& bed) {
    std::vector<TLV::SectionPiece> cut, pieces;
    TLV::ISOSEGCUT(x1, y1, x2, y2, start, bed.x, bed.y, bed.z, bed.triangles,
                   static_cast<int32_t>(bed.triangles.size() / 3), cut);
    const double f = exaggeration;
    for (const TLV::SectionPiece& p : cut) {
        const double v = p.v1, w = p.v2;
        // The conditions imply that v and w differ, so the division is defined. A bed from 40 to
        // 60 between stations 0 and 10 splits at level 50 into 0 to 5 and 5 to 10. An end that
        // lies exactly on the level can give a piece of length zero.
        if ((v < level && level <= w) || (v >= level && level > w)) {
            const double at = p.a1 + (p.a2 - p.a1) * (level - v) / (w - v);
            pieces.push_back({p.a1, at, v * f, level * f});
            pieces.push_back({at, p.a2, level * f, w * f});
        } else {
            pieces.push_back({p.a1, p.a2, v * f, w * f});
        }
    }
    // Stable, so that a piece of length zero stays ahead of the piece that starts at the same
    // station.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TLV::SectionPiece& p, const TLV::SectionPiece& q) { return p.a1 < q.a1; });
    return pieces;
}

// Draws one lake into the file shared by all lakes: for each segment the water bodies, then the
// bed line, then the label. written belongs to the caller and is carried from lake to lake, so the
// file and its layer element come into being with the first element drawn, and no file exists if
// the section cuts no bed.
void ISORECB(std::string_view name, const LakeBed& bed, const LakeSection& in, float level, const std::string& file,
             bool& written, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isorecb");
    };
    // The same product as in lakePieces, so split points compare exactly equal to V and the tests
    // below need no tolerance.
    const double V = static_cast<double>(level) * in.exaggeration;
    int32_t pen = 0;
    // The kind separates what is written: -1 the layer element, 0 the bed line, 1 the water
    // polygon and 2 the label.
    auto element = [&](int32_t np, int32_t width, float value, int32_t colour, int32_t type, int32_t kind,
                       std::string_view text, std::span<const double> x, std::span<const double> y) {
        if (!written) {
            setCutComment(in.exaggeration);
            pen = 0;
            TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, -1, "Restloecher", {}, {}, status);
            if (status > 0) return false;
            written = true;
        }
        TLV::LINEFILES.comments = 0;
        pen = width;
        TLV::ISOBLNWT(file, np, pen, value, colour, type, kind, text, x, y, status);
        return status <= 0;
    };
    const size_t n = std::min(in.x.size(), in.y.size());
    double s = in.offset;
    for (size_t k = 1; k < n; ++k) {
        const double x1 = in.x[k - 1], y1 = in.y[k - 1], x2 = in.x[k], y2 = in.y[k];
        const std::vector<TLV::SectionPiece> pieces = lakePieces(x1, y1, x2, y2, s, level, in.exaggeration, bed);
        // Advanced before the test for empty pieces, because the stations of later segments count
        // the full length of the line, with or without a lake.
        s += std::hypot(x2 - x1, y2 - y1);
        if (pieces.empty()) continue;
        // Water bodies: at most one polygon open at a time.
        std::vector<double> px, py;
        // Leads the outline up to the water level at station S and back to its first point. It
        // returns false only when writing fails; a polygon that is not written for lack of area
        // counts as success.
        auto close = [&](double S) {
            if (px.empty()) return true;
            px.push_back(S);
            py.push_back(V);
            px.push_back(px.front());
            py.push_back(py.front());
            // A polygon without area (a piece that only touches the level)
            // is no water body.
            double area = 0.0;
            for (size_t k = 0; k + 1 < px.size(); ++k) area += px[k] * py[k + 1] - px[k + 1] * py[k];
            const bool ok = std::fabs(area) < 1.0e-9 ||
                            element(static_cast<int32_t>(px.size()), -50, -1.0e38f, 6, 0, 1, " ", px, py);
            px.clear();
            py.clear();
            return ok;
        };
        // The outline starts at the water level. If the bed lies below it there, as when the
        // section begins inside the lake, a second point goes straight down to the bed.
        auto open = [&](const TLV::SectionPiece& p) {
            px = {p.a1};
            py = {V};
            if (p.v1 != V) {
                px.push_back(p.a1);
                py.push_back(p.v1);
            }
        };
        // Trace at V 50 with the pieces 0 to 5 (60 to 50), 5 to 15 (50 to 40), 15 to 25 (40 to 50)
        // and 25 to 30 (50 to 60). The first is dry; the second opens at 5 and adds (15, 40); the
        // third closes at 25, a water body 20 wide and 10 deep. The fourth opens at 25 without
        // adding a point, and the close after the loop drops it as having no area.
        for (const TLV::SectionPiece& p : pieces) {
            if (p.v1 <= V) {
                bool opened = false;
                if (px.empty()) {
                    open(p);
                    opened = true;
                } else if (std::fabs(px.back() - p.a1) >= 1.0) {
                    if (!close(px.back())) return fail();
                    open(p);
                    opened = true;
                }
                if (p.v2 < V) {
                    px.push_back(p.a2);
                    py.push_back(p.v2);
                } else if (!opened) {
                    if (!close(p.a2)) return fail();
                }
            } else if (!px.empty()) {
                if (!close(px.back())) return fail();
            }
        }
        if (!px.empty() && !close(px.back())) return fail();
        // The bed.
        std::vector<double> bx = {pieces[0].a1, pieces[0].a2}, by = {pieces[0].v1, pieces[0].v2};
        // Pieces that follow within 1 of the last end are joined into one line; a larger gap ends
        // the line and starts the next. The part above the water is drawn as well.
        for (size_t p = 1; p < pieces.size(); ++p) {
            if (std::fabs(pieces[p].a1 - bx.back()) <= 1.0) {
                bx.push_back(pieces[p].a2);
                by.push_back(pieces[p].v2);
            } else {
                if (!element(static_cast<int32_t>(bx.size()), 4, -1.0e38f, 8, 1, 0, " ", bx, by)) return fail();
                bx = {pieces[p].a1, pieces[p].a2};
                by = {pieces[p].v1, pieces[p].v2};
            }
        }
        if (!element(static_cast<int32_t>(bx.size()), 4, -1.0e38f, 8, 1, 0, " ", bx, by)) return fail();
        // The label at the middle of the segment's pieces.
        double smin = 1e300, smax = -1e300, hmin = 1e300, hmax = -1e300;
        for (const TLV::SectionPiece& p : pieces) {
            smin = std::min({smin, p.a1, p.a2});
            smax = std::max({smax, p.a1, p.a2});
            hmin = std::min({hmin, p.v1, p.v2});
            hmax = std::max({hmax, p.v1, p.v2});
        }
        // The middle of the range covered by the segment's pieces, in stations and in exaggerated
        // elevations. Each segment that cuts the bed is labelled by itself, and a middle of
        // exactly 0 in either direction gets no label.
        const double cs[1] = {(smin + smax) / 2}, ch[1] = {(hmin + hmax) / 2};
        if (written && cs[0] != 0.0 && ch[0] != 0.0 &&
            !element(1, 1, level, 1, -1, 2, FIXEDTEXT::trimRight(name), cs, ch))
            return fail();
    }
}

// Fills bed with the points of the table and the triangles of the triangulation file, three
// 1-based point positions per triangle. A failure leaves a positive status and perhaps a partly
// filled bed, so the caller must test status before using it.
void readLakeBed(const std::string& table, const std::string& triangles, int32_t capacity, LakeBed& bed,
                 int32_t& status) {
    status = 0;
    bed = LakeBed{};
    auto message = [&](std::string_view section, int32_t number, std::string_view text) {
        CatValues v;
        v.a(text.substr(0, std::min<size_t>(64, text.size())), 64);
        CATMESS(section, number, v, status);
        if (status <= 0) status = 1;
        CATERR("isorecb");
    };
    TLV::DBOPEN(table, status);
    if (status > 0) {
        CATERR("isorecb");
        return;
    }
    const int32_t punktWidth = TLV::DBFIELDL("punkt");
    if (punktWidth > 0 && punktWidth != 4 && punktWidth != 5) {
        DBASE::DBDISCARD();
        return message("GEOISOL", 20, table);
    }
    const bool hasDel = TLV::DBFIELDL("del") > 0, hasZexp = TLV::DBFIELDL("zexp") > 0;
    // The field "del" has precedence and "art" is looked at when it is absent. With neither, the
    // mark stays blank and the record is kept.
    const int32_t markAt = TLV::DBPOSITION(hasDel ? "del" : "art"), markWidth = TLV::DBFIELDL(hasDel ? "del" : "art");
    std::vector<int32_t> numbers;
    bool end = DBASE::TABLE.recordCount <= 0;
    int32_t record = 0;
    while (!end) {
        std::string text;
        TLV::DBREADL(text, end, status);
        if (status > 0) return message("TALVERON", 20, table);
        // Counted before marked records are skipped, so that without a "punkt" field a point's
        // number remains its place in the table. If record 2 is marked, the third record is still
        // point 3.
        ++record;
        int32_t number = record;
        float x = 0.0f, y = 0.0f, z = 0.0f, e = 0.0f;
        bool bad = false;
        if (punktWidth > 0) TLV::DBINT(text, "punkt", number, bad);
        TLV::DBREA(text, "x", x, bad);
        TLV::DBREA(text, "y", y, bad);
        TLV::DBREA(text, "z", z, bad);
        if (hasZexp) TLV::DBREA(text, "zexp", e, bad);
        if (bad) {
            if (!end) DBASE::DBDISCARD();
            return message("TALVERON", 20, table);
        }
        const char mark = markWidth > 0 && markAt >= 1 && static_cast<size_t>(markAt) <= text.size() ? text[static_cast<size_t>(markAt - 1)] : ' ';
        if (std::string_view("DJYdfjsy").find(mark) != std::string_view::npos) continue;
        if (static_cast<int32_t>(bed.x.size()) + 1 > capacity) {
            if (!end) DBASE::DBDISCARD();
            return message("GEOISOL", 60, table);
        }
        // The triangles name their corners by these numbers, so a number that occurs twice would
        // make a corner ambiguous and ends the reading.
        if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
            if (!end) DBASE::DBDISCARD();
            CATMESS("GEOISOL", 80, CatValues{}.i(number), status);
            if (status <= 0) status = 1;
            CATERR("isorecb");
            return;
        }
        numbers.push_back(number);
        bed.x.push_back(x);
        bed.y.push_back(y);
        // zexp is a power of ten for z: z 1.05 with zexp 2 gives 105.
        bed.z.push_back(e != 0.0f ? static_cast<float>(z * std::pow(10.0, e)) : z);
    }
    // The triangles, their corners by position.
    std::ifstream in(triangles, std::ios::binary);
    std::string line;
    int32_t count = 0, points = 0;
    if (!in || !std::getline(in, line) || !LAKEFILES::readTriangulationCounts(FIXEDTEXT::fit(line, 20), count, points) ||
        count < 0)
        return message("TALVERON", 20, triangles);
    for (int32_t t = 0; t < count; ++t) {
        std::array<int32_t, 3> c{};
        if (!std::getline(in, line) || !LAKEFILES::readTriangle(line, c)) return message("TALVERON", 20, triangles);
        std::array<int32_t, 3> at{};
        bool known = true;
        // Turns point numbers into positions. With the numbers 3, 7 and 9 the triangle 7 9 3
        // becomes 2 3 1. A corner that is not among the kept points, such as a marked one, makes
        // the whole triangle drop out without a message.
        for (size_t k = 0; k < 3; ++k) {
            const auto f = std::find(numbers.begin(), numbers.end(), c[k]);
            known = known && f != numbers.end();
            if (known) at[k] = static_cast<int32_t>(f - numbers.begin()) + 1;
        }
        if (known) bed.triangles.insert(bed.triangles.end(), at.begin(), at.end());
    }
}

// Finds the lakes of the shown array whose contour comes near the section, chooses a triangulation
// for each and lets ISORECB draw them into one scratch file. An empty file name with status 0
// means there is nothing to draw; otherwise the caller has to remove the file.
void ISOREC(const LakeSection& in, std::string& file, int32_t& status) {
    status = 0;
    file.clear();
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isorec");
    };
    const size_t n = std::min(in.x.size(), in.y.size());
    if (n < 2) return;
    // 1. The search box.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (size_t k = 0; k < n; ++k) {
        xmin = std::min(xmin, in.x[k] - 100.0);
        xmax = std::max(xmax, in.x[k] + 100.0);
        ymin = std::min(ymin, in.y[k] - 100.0);
        ymax = std::max(ymax, in.y[k] + 100.0);
    }
    // 2. The lake records of the output time.
    const int32_t index = MEMNR(GEOISOL::storeName("is", in.shownName));
    if (index == 0) return;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return fail();
    // The loop below reads the first four values of each record, so shorter records cannot be
    // used.
    if (d1 < 4 || d2 < 1) return;
    std::vector<float> records(static_cast<size_t>(d1) * static_cast<size_t>(d2));
    MEMRDR(index, records, status);
    if (status > 0) return fail();
    std::string output, database;
    if (!TLV::folderOf("geoout", output, status)) return fail();
    int32_t ierr = 0;
    TLV::ISOFALTER(database, ierr);
    database = FIXEDTEXT::trimRight(database);
    const char sep = INSTALL.pathSeparator;
    // The database folder is the fallback for contours, triangulations and tables. When it is
    // empty, only the output folder is searched.
    if (!database.empty() && database.back() != sep) database += sep;
    struct Lake {
        std::string name;
        float level = 0.0f;
    };
    std::vector<Lake> lakes;
    std::string lastNew;
    int32_t missing = 0;
    std::vector<double> wx(10000), wy(10000);
    auto exists = [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_regular_file(p, ec);
    };
    for (int32_t r = 0; r < d2; ++r) {
        const float* row = &records[static_cast<size_t>(r) * static_cast<size_t>(d1)];
        // A second value around -1e38 marks the record of a lake; other records are passed over.
        if (!(row[1] > -1.1e38f && row[1] < -5.0e37f)) continue;
        int32_t packed = 0;
        // The slot holds four packed characters and not a number, so its bits are copied rather
        // than converted.
        std::memcpy(&packed, &row[2], sizeof packed);
        std::string name;
        MOVITC(std::span<const int32_t>(&packed, 1), name, 4);
        name = FIXEDTEXT::fit(name, 4);
        // lakes holds just the accepted names; lastNew also covers a lake that was missing or too
        // far away, so its directly following records do not repeat the question or the file
        // reading. The level is taken from the first record of a name.
        if (name == lastNew || std::any_of(lakes.begin(), lakes.end(), [&](const Lake& l) { return l.name == name; }))
            continue;
        lastNew = name;
        const std::string base = FIXEDTEXT::trimRight(name) + ".bln";
        std::string contour = output + "isoline" + sep + base;
        if (!exists(contour)) contour = database.empty() ? std::string() : database + "isoline" + sep + base;
        if (contour.empty() || !exists(contour)) {
            // The first three missing contours are asked about, later ones are skipped silently. A
            // refusal ends with status 1 but without "isorec" on the traceback, as it is the
            // user's choice.
            if (++missing <= 3) {
                const std::string q = en ? "File " + base + " does not exist, continue?"
                                         : "Datei " + base + " existiert nicht, fortfahren?";
                if (!TLV::DAFFIRM(q, 2)) {
                    status = 1;
                    return;
                }
            }
            continue;
        }
        // Near the section: a point of a line strictly inside the box.
        std::string reading = FIXEDTEXT::fit(contour, 256);
        bool near = false;
        while (!near && !FIXEDTEXT::isBlank(reading)) {
            int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
            float value = 0.0f;
            std::string text;
            TLV::ISOBLNRD(reading, np, pen, value, first, second, kind, text, wx, wy, status);
            if (status > 0) return fail();
            if (kind != 0) continue;
            for (int32_t p = 0; p < np && !near; ++p)
                near = xmin < wx[static_cast<size_t>(p)] && wx[static_cast<size_t>(p)] < xmax &&
                       ymin < wy[static_cast<size_t>(p)] && wy[static_cast<size_t>(p)] < ymax;
        }
        // The search stops at the first point found, mostly before the end of the file, so the
        // reader has to be told to close it before the next lake's contour is read.
        if (!FIXEDTEXT::isBlank(reading)) {
            std::string close = "close";
            int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
            float value = 0.0f;
            std::string text;
            TLV::ISOBLNRD(close, np, pen, value, first, second, kind, text, wx, wy, ignored);
        }
        if (!near) continue;
        if (static_cast<int32_t>(lakes.size()) >= kMaxLakes) {
            CATMESS("GEOISOL", 70, CatValues{}, status);
            return fail();
        }
        // The level is rounded to tenths: 47.26 becomes 473 / 10 = 47.3.
        lakes.push_back({name, std::round(10.0f * row[3]) / 10.0f});
    }
    // 3. None near.
    if (lakes.empty()) return;
    const std::string out = sectionScratchFile(".res", status);
    if (status > 0) return fail();
    bool written = false;
    // 4. The progress of more than five lakes.
    const bool progress = lakes.size() > 5;
    auto caption = [&](const Lake& lake) {
        std::string c = FIXEDTEXT::fit(en ? "Open-cut-mine" : "Restloch", 32);
        // The name goes one blank behind the word, which has 13 letters in English and 8 in
        // German. Three characters replace three, so the caption keeps its 32.
        c.replace(en ? 14 : 9, 3, FIXEDTEXT::fit(lake.name, 3));
        return c;
    };
    size_t done = 0;
    for (const Lake& lake : lakes) {
        if (progress)
            TLV::GEOWORK(caption(lake), done == 0 ? 0.0f : static_cast<float>(0.1 + 100.0 * done / lakes.size()));
        ++done;
        // 5.1 to 5.3 The variant of the triangulation.
        const std::string stem = FIXEDTEXT::trimRight(lake.name) + ".tr";
        const std::string variants = "i123456789";
        std::vector<std::string> found;
        std::string folder = output + "result" + sep;
        // The fallback folder is consulted only if the output folder has no variant at all, so the
        // variants offered stem from one folder. The "i" comes first and is therefore the choice
        // when it is the single file.
        for (const char v : variants)
            if (exists(folder + stem + v)) found.push_back(std::string(1, v));
        if (found.empty() && !database.empty()) {
            folder = database + "result" + sep;
            for (const char v : variants)
                if (exists(folder + stem + v)) found.push_back(std::string(1, v));
        }
        if (found.empty()) {
            CatValues v;
            v.a(folder + stem + "i", 64);
            CATMESS("TALVERON", 20, v, status);
            removeFile(out);
            return fail();
        }
        std::string chosen = found.front();
        std::vector<std::string> numbered;
        for (const std::string& f : found)
            if (f != "i") numbered.push_back(FIXEDTEXT::fit(FIXEDTEXT::trimRight(lake.name) + ".bl" + f, 10));
        // With several files the numbered ones are offered, and "i" is not in the list. For lake
        // ab12 with tri, tr2 and tr5 the list shows ab12.bl2 and ab12.bl5; the last character of
        // the entry then selects the file, here ab12.tr5 for the second. Leaving the dialog
        // without a choice takes the first entry.
        if (found.size() > 1 && !numbered.empty()) {
            std::string level;
            ISOENCOD(lake.level, level);
            const std::string title = (en ? "Select open-cut mine contour (" : "Restlochkontur ausw\xE4hlen (") +
                                      FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(level)) + " m)";
            const int32_t k = TLV::GETSELKT(title, numbered, static_cast<int32_t>(numbered.size()), numbered[0]);
            const std::string entry = FIXEDTEXT::trimRight(numbered[static_cast<size_t>(k >= 1 ? k - 1 : 0)]);
            chosen = entry.substr(entry.size() - 1);
        }
        // 5.4 to 5.6 The bed and its cut.
        const std::string triangles = folder + stem + chosen;
        std::string table = output + "database" + sep + FIXEDTEXT::trimRight(lake.name) + ".dbf";
        if (!exists(table) && !database.empty()) table = database + "database" + sep + FIXEDTEXT::trimRight(lake.name) + ".dbf";
        if (!exists(table)) {
            CatValues v;
            v.a(table, 64);
            CATMESS("TALVERON", 20, v, status);
            removeFile(out);
            return fail();
        }
        // Just the counts are read here, for the capacity passed to readLakeBed, which opens the
        // file again. Triangles have three corners, so 20000 of them allow for 60000 points; below
        // that 32767 is the minimum.
        int32_t count = 0, points = 0;
        {
            std::ifstream t(triangles, std::ios::binary);
            std::string head;
            if (!t || !std::getline(t, head) ||
                !LAKEFILES::readTriangulationCounts(FIXEDTEXT::fit(head, 20), count, points)) {
                CatValues v;
                v.a(triangles, 64);
                CATMESS("TALVERON", 20, v, status);
                removeFile(out);
                return fail();
            }
        }
        LakeBed bed;
        readLakeBed(table, triangles, std::max(32767, 3 * count), bed, status);
        if (status > 0) {
            removeFile(out);
            return fail();
        }
        ISORECB(lake.name, bed, in, lake.level, out, written, status);
        if (status > 0) {
            removeFile(out);
            return fail();
        }
    }
    if (progress) TLV::GEOWORK("", 100.0f);
    // 6. Closed.
    if (written) {
        int32_t pen = 0;
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status > 0) {
            removeFile(out);
            return fail();
        }
        file = out;
    }
}

// Adds the annotations in the order arrows, cell numbers, lakes, and stops at the first failure.
// The first character of the shown name decides: blank or "r" gets no arrows, and "h" gets lakes
// as well.
void annotateSection(const NoteInput& in, SectionDrawing& d, int32_t& status) {
    status = 0;
    const char kind = in.shownName.empty() ? ' ' : in.shownName[0];
    // 1. The arrows of a head section.
    if (kind != ' ' && kind != 'r') {
        std::string file, layer(32, ' ');
        GEOARROW({in.shownName, in.rows, in.heads, in.x, in.y, d.exaggeration, d.offset}, file, layer, status);
        if (status > 0) return;
        if (!FIXEDTEXT::isBlank(file) || !FIXEDTEXT::isBlank(layer)) {
            // The tag has to be in the block before the elements that belong to it. copyInto
            // removes the scratch file itself, so it is removed here just when the tag fails and
            // copyInto is not reached.
            if (!groupTag(d, layer, status)) return removeFile(file);
            if (!FIXEDTEXT::isBlank(file)) copyInto(file, d, status);
            if (status > 0) return;
        }
    }
    // 2. and 3. The cell numbers.
    cellNumbers(in, d, status);
    if (status > 0) return;
    // 4. The pit lakes of a head array.
    if (kind == 'h') {
        std::string file;
        ISOREC({in.shownName, in.x, in.y, d.offset, d.exaggeration}, file, status);
        if (status > 0) return;
        if (!FIXEDTEXT::isBlank(file)) {
            if (!groupTag(d, "Restloecher", status)) return removeFile(file);
            copyInto(file, d, status);
        }
    }
}

}  // namespace SECTIONS
