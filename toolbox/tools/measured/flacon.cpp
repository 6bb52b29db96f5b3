/*
 * Makes outlines for a points table, either by cutting triangulated values at a level or by
 * reading stored contours, and lets the user look at them and save them. Both ways run alike:
 * polylines are gathered, their extent gives the frame, a fresh graphic block gets its head and
 * then the lines, and a viewer shows it. The saved file is read back out of the block rather than
 * from the gathered polylines, so what the block holds after viewing is what gets written. Block
 * length and plot kind travel through the globals BLOCK and PLOT, which must be set before the
 * viewer starts.
 */
#include "flacon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/util/isospool.h"
#include "measured_tools.h"
#include "orvantie.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {
namespace {

// Keeps a positive status and turns zero or a negative one into 1, so a caller that tests for
// status > 0 sees the failure. The constant false lets a caller report and leave in one return
// statement.
bool failed(std::string_view routine, int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

// The block being built: elements appended at position.
struct NewBlock {
    // xs and ys are views of storage that graphicBlock hands out; the block owns no memory.
    // position moves on with every element written and in the end is the block's length.
    std::span<double> xs, ys;
    int32_t capacity = 0;
    int32_t position = 0;
    bool put(const BlockElement& e, std::span<const double> x, std::span<const double> y, int32_t& status) {
        ISOBLKWT(xs, ys, position, e, x, y, capacity, status);
        return status <= 0;
    }
};

// Starts inside out, so the first point added sets all four sides. This works for coordinates
// between -1e9 and 1e9; with no point added the extent stays inverted and must not be framed.
struct Extent {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Enlarged by 5% of the width and the height on every side.
    Extent framed() const {
        // An extent of 0..200 by 0..100 becomes -10..210 by -5..105.
        const double wx = 0.05 * (x1 - x0), wy = 0.05 * (y1 - y0);
        return {x0 - wx, x1 + wx, y0 - wy, y1 + wy};
    }
};

// The graphic's temporary name: <geotmp> and the first five characters
// of the table's name with ".tlv".
std::string graphicName(const std::string& geotmp, const std::string& name) {
    return geotmp + FIXEDTEXT::trimRight(name).substr(0, 5) + ".tlv";
}

// Elements 1 to 5 of both graphics: the "*file:" lines, the frame twice,
// the layer.
bool blockHead(NewBlock& b, const std::string& geotmp, const std::string& graphic, const Extent& frame,
               int32_t& status) {
    // graphic must begin with geotmp, as graphicName builds it. The limit of 56 comes from the
    // line's 72 characters: 7 for "*file: ", 56 for the folder and at most 9 for five letters and
    // ".tlv" fill it exactly.
    const std::string shortName = graphic.substr(geotmp.size());
    pushCommentLine(FIXEDTEXT::fit("*file: " + (geotmp.size() > 56 ? shortName : graphic), 72));
    const std::array<double, 5> fx{frame.x0, frame.x1, frame.x1, frame.x0, frame.x0};
    const std::array<double, 5> fy{frame.y0, frame.y0, frame.y1, frame.y1, frame.y0};
    // Five points, the last repeating the first, make a closed rectangle. The value -1.0e38 marks
    // an element without a value, here and in the lines below.
    const BlockElement frameElement{5, 1, -1.0e38f, 0, 0, 0, "i"};
    b.position = 0;
    if (!b.put(frameElement, fx, fy, status)) return false;
    // The second comment line has its own rule: a path of up to 64 characters fits whole behind
    // the 7 of "*file: ", and a longer one is cut to the part after its last slash.
    const size_t slash = graphic.find_last_of('/');
    const std::string tail = slash == std::string::npos ? graphic : graphic.substr(slash + 1);
    pushCommentLine(FIXEDTEXT::fit("*file: " + (graphic.size() > 64 ? tail : graphic), 72));
    if (!b.put(frameElement, fx, fy, status)) return false;
    return b.put({0, 0, 0.0f, 0, 0, -1, english() ? "Contour" : "Kontur"}, {}, {}, status);
}

// Stricter than NewBlock::put, which lets a negative status pass: here 0 alone counts as written,
// and failed() turns anything negative into 1.
bool putLine(const std::string& file, int32_t np, int32_t pen, float value, int32_t colour, int32_t style,
             int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
             std::string_view routine, int32_t& status) {
    ISOBLNWT(file, np, pen, value, colour, style, kind, text, x, y, status);
    return status == 0 || failed(routine, status);
}

// A call with an empty name and no points ends the file that the putLine calls before it filled.
// The box that reports the file comes after this, so it is shown once closing has succeeded.
bool closeLines(const std::string& file, std::string_view routine, int32_t& status) {
    int32_t pen = 0;
    ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status != 0) return failed(routine, status);
    DAFFIRM(TLV::shownName(file) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}

// Walks the drawable elements of the block after the first one (the
// frame), frames left out, handing each to take.
template <class Take>
bool eachSavedElement(std::span<const double> xs, std::span<const double> ys, std::vector<double>& x,
                      std::vector<double>& y, Take&& take, int32_t& status) {
    // position carries the place in the block from one read to the next. The buffers x and y are
    // filled anew by each read, so take has to copy whatever it needs later; the shorter of them
    // limits the points an element may have.
    int32_t position = 0;
    bool first = true;
    for (;;) {
        BlockElement e;
        ISOBLKRD(xs, ys, position, e, x, y, static_cast<int32_t>(std::min(x.size(), y.size())), status);
        if (status > 0) return false;
        if (e.np <= 0) return true;  // the end of the block
        // The first element is passed over without a test because blockHead puts the frame there.
        // The second frame, and others like it, are recognised by ISCOOFRAME.
        if (first) {
            first = false;
            continue;
        }
        if (ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) continue;
        if (!take(e)) return false;
    }
}

// The block's elements after its frame written to file by take (false: a
// failure); the file is closed when something was written, and given up
// (an earlier file of the name stays) after a failure.
template <class Take>
void saveElements(std::span<const double> xs, std::span<const double> ys, std::vector<double>& x,
                  std::vector<double>& y, const std::string& file, Take&& take, std::string_view routine,
                  int32_t& status) {
    // Counts the elements that take accepted. At zero no file has been started through take, so
    // there is nothing to close and no message that something was saved.
    int32_t written = 0;
    const bool walked = eachSavedElement(
        xs, ys, x, y,
        [&](const BlockElement& e) {
            if (!take(e)) return false;
            ++written;
            return true;
        },
        status);
    if (!walked) {
        abandonLineFile();
        failed(routine, status);
        return;
    }
    if (written > 0) closeLines(file, routine, status);
}

// Both folders are used by plain joining (geoout + "isoline"), so they have to end in a separator.
// If the first is not found, the second is not looked up.
bool folders(std::string& geoout, std::string& geotmp, std::string_view routine, int32_t& status) {
    if (!folderOf("geoout", geoout, status) || !folderOf("geotmp", geotmp, status)) return failed(routine, status);
    return true;
}

}  // namespace

std::vector<CutPolyline> cutPolylines(ContourCut& c, size_t& segments, bool& full, int32_t& status) {
    status = 0;
    full = false;
    // The shortest of the three spans decides how many points take part, so a longer one is never
    // read past its partner.
    const size_t np = std::min({c.x.size(), c.y.size(), c.value.size()});
    std::vector<PITOUTLINE::Point> points(np);
    for (size_t k = 0; k < np; ++k) points[k] = {c.x[k], c.y[k]};
    // A negative count gives no triangles. Triangles beyond the end of the index list keep the
    // indices 0, 0, 0, which name no point because indices start at 1.
    std::vector<std::array<int32_t, 3>> triangles(static_cast<size_t>(std::max(c.triangleCount, 0)));
    for (size_t t = 0; t < triangles.size() && 3 * t + 2 < c.triangles.size(); ++t)
        triangles[t] = {c.triangles[3 * t], c.triangles[3 * t + 1], c.triangles[3 * t + 2]};
    PITOUTLINE::Rules rules;
    rules.euclideanDrop = true;
    rules.dropThreshold = 1.0e-4;
    std::vector<PITOUTLINE::Segment> pieces =
        PITOUTLINE::cut(points, std::span<const float>(c.value.data(), np), triangles, c.level, SIZE_MAX, rules);
    // Taken before the pieces are moved into the linking below, which leaves the vector unusable
    // for counting. The caller tells "too few pieces" from a failure by this number, since the
    // empty result comes with status 0.
    segments = pieces.size();
    if (pieces.size() < 5) return {};
    PITOUTLINE::Chaining chaining;
    chaining.tol = c.tolerance;
    chaining.grow = c.tolerance;
    chaining.maxLines = kContourPolylines;
    chaining.euclidean = true;
    chaining.stop = 1.0e-6;
    chaining.bothEnds = true;
    size_t left = 0;
    const std::vector<std::vector<PITOUTLINE::Point>> lines = PITOUTLINE::link(std::move(pieces), chaining, &left);
    // Both conditions are needed: exactly 1000 lines with no piece left over is a complete result.
    full = lines.size() >= kContourPolylines && left > 0;
    std::vector<CutPolyline> result;
    for (const auto& line : lines) {
        CutPolyline p;
        PITOUTLINE::coordinates(line, p.x, p.y);
        // A line of 4500 points stays as it is, one of 4501 is thinned. The new length is taken
        // over only when it is at least 1 and smaller than before.
        if (static_cast<int32_t>(p.x.size()) > kThinnedAbove) {
            int32_t nout = 0, ierr = 0;
            const auto n = static_cast<int32_t>(p.x.size());
            ISOSPOOL(p.x, p.y, n, nout, 0.2, ierr);
            if (ierr > 0) {
                status = ierr;
                return {};
            }
            if (nout >= 1 && nout < n) {
                p.x.resize(static_cast<size_t>(nout));
                p.y.resize(static_cast<size_t>(nout));
            }
        }
        const size_t m = p.x.size() - 1;
        // Judged after thinning, on the ends that will be drawn. With a tolerance of 0.05, ends
        // apart by 0.03 and 0.01 add up to 0.04 and close the line; 0.03 and 0.03 give 0.06 and
        // leave it open.
        p.closed = std::fabs(p.x[m] - p.x[0]) + std::fabs(p.y[m] - p.y[0]) < c.tolerance;
        result.push_back(std::move(p));
    }
    // The order matters to the caller: the first line it draws is the first element saved, which
    // carries the level and the name and serves as the outline the others are tested against.
    std::stable_sort(result.begin(), result.end(),
                     [](const CutPolyline& a, const CutPolyline& b) { return a.x.size() > b.x.size(); });
    return result;
}

void FLACON(ContourCut& c, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "flacon";
    const bool en = english();
    const std::string name = FIXEDTEXT::trimRight(c.name);

    // The vertices of the outer contour at or below the level are raised
    // above it, so that the cut closes along the rim; every return puts
    // their values back.
    std::vector<std::pair<size_t, float>> saved;
    // The list is a chain of records: a count, whose sign is ignored, then that many 1-based point
    // indices; a count of 0 ends it. If the first count is 4, the next record starts at offset 5,
    // which is position 6 counted from 1, and is left out when bound is 5.
    for (size_t p = 0; p < c.contour.size() && c.contour[p] != 0 && saved.size() < kRaisedVertices;) {
        const auto m = static_cast<size_t>(std::abs(c.contour[p]));
        if (p > 0 && static_cast<int64_t>(p) + 1 > c.bound) break;
        for (size_t k = 1; k <= m && p + k < c.contour.size() && saved.size() < kRaisedVertices; ++k) {
            const int32_t i = c.contour[p + k];
            if (i < 1 || static_cast<size_t>(i) > c.value.size()) continue;
            float& v = c.value[static_cast<size_t>(i - 1)];
            // Saved whether or not it gets raised, so the limit of 5000 counts the vertices
            // visited. At a level of 12.0 a value of 11.7 becomes 12.01 and one of 12.3 stays.
            saved.emplace_back(static_cast<size_t>(i - 1), v);
            if (v <= c.level) v = c.level + 0.01f;
        }
        p += m + 1;
    }
    // Runs on every way out of FLACON. Going backwards matters when a vertex is listed twice: 11.7
    // is saved first and the raised 12.01 second, so writing 12.01 and then 11.7 ends on the true
    // value.
    struct Restore {
        ContourCut& c;
        std::vector<std::pair<size_t, float>>& saved;
        ~Restore() {
            for (auto it = saved.rbegin(); it != saved.rend(); ++it) c.value[it->first] = it->second;
        }
    } restore{c, saved};

    size_t segments = 0;
    bool full = false;
    const std::vector<CutPolyline> lines = cutPolylines(c, segments, full, status);
    if (status > 0) {
        failed(kRoutine, status);
        return;
    }
    // Tested after status, because too few pieces is an ordinary outcome that ends with status 0
    // and leaves the graphic block untouched.
    if (segments < 5) {
        DAFFIRM(en ? "Impossible to construct a contour for " + name
                   : "Konturkonstruktion f\xFCr " + name + " unm\xF6glich",
                1);
        return;
    }
    if (full)
        DAFFIRM(en ? "More than 1000 contour lines: the remaining pieces of the level are left out"
                   : "Mehr als 1000 Konturlinien: die restlichen St\xFC" "cke der H\xF6he bleiben weg",
                1);

    // The frame: the extent of the segment ends.
    Extent extent;
    for (const CutPolyline& p : lines)
        for (size_t k = 0; k < p.x.size(); ++k) extent.add(p.x[k], p.y[k]);
    std::string geoout, geotmp;
    if (!folders(geoout, geotmp, kRoutine, status)) return;
    NewBlock b;
    if (!graphicBlock(b.xs, b.ys, b.capacity, status)) {
        failed(kRoutine, status);
        return;
    }
    const std::string graphic = graphicName(geotmp, name);
    if (!blockHead(b, geotmp, graphic, extent.framed(), status)) {
        failed(kRoutine, status);
        return;
    }
    // The question about open lines comes up once, at the first open line met, and its answer
    // holds for all later ones. Without an open line it is never asked.
    bool asked = false, areasOnly = true;
    int32_t drawn = 0;
    size_t longest = 0;
    for (const CutPolyline& p : lines) {
        longest = std::max(longest, p.x.size());
        if (!p.closed && !asked) {
            asked = true;
            areasOnly = DAFFIRM(en ? "Do you want to see only areas" : "Ben\xF6tigen Sie nur die geschlossene Konturen", 2);
        }
        if (!p.closed && areasOnly) continue;
        if (p.x.size() <= 2) continue;
        // Colours run from 2 to 8, and the eighth line starts at 2 again. An open line is drawn in
        // colour 1 but still uses up a turn.
        const int32_t colour = 2 + (drawn % 7);
        ++drawn;
        const auto np = static_cast<int32_t>(p.x.size());
        const BlockElement e = p.closed ? BlockElement{np, -30, -1.0e38f, colour, 0, 1, " "}
                                        : BlockElement{np, 1, -1.0e38f, 1, 1, 0, " "};
        if (!b.put(e, p.x, p.y, status)) {
            failed(kRoutine, status);
            return;
        }
    }
    // The viewer call receives the file name and the scratch arrays but not the block, so its
    // length and the plot kind have to stand in the globals by now.
    BLOCK.blockLength = b.position;
    PLOT.plotKind = {1, 0, 0, 0, 0};
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(graphic, 256), FIXEDTEXT::fit("dummy", 32), c.scratchX, c.scratchY,
                           static_cast<int32_t>(std::min(c.scratchX.size(), c.scratchY.size())), false, status);
    if (status > 0) {
        failed(kRoutine, status);
        return;
    }
    if (!DAFFIRM(en ? "Do you want to save this contour" : "Soll diese Kontur gespeichert werden", 2)) return;

    // The water-surface outline: the first element with the level and the
    // name, closed ones as areas (inside the first: colour 0).
    std::error_code ec;
    // With ec given the call does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(geoout + "isoline", ec);
    const std::string file = geoout + "isoline/" + name + ".blh";
    // Holds the longest polyline of the cut plus one point, and never less than kViewerPoints, as
    // the elements are read back after the viewer has run.
    std::vector<double> x(std::max<size_t>(longest + 1, COMPOSE::kViewerPoints)), y(x.size());
    std::vector<double> rx, ry;
    int32_t written = 0;
    saveElements(
        b.xs, b.ys, x, y, file,
        [&](const BlockElement& e) {
            const auto n = static_cast<size_t>(e.np);
            const std::span<const double> ex(x.data(), n), ey(y.data(), n);
            const bool open = std::fabs(ex[n - 1] - ex[0]) + std::fabs(ey[n - 1] - ey[0]) >= c.tolerance;
            int32_t pen = open ? 1 : -30, colour = open ? 1 : 6;
            const int32_t style = open ? 1 : 0, kind = open ? 0 : 1;
            // An area counts as inside only if all its vertices lie in the first element; the
            // search stops at the first one outside. An island within the first outline is thus
            // written with colour 0, a separate pool beside it with 6.
            if (written > 0 && !open) {
                bool inside = true;
                for (size_t k = 0; k < n && inside; ++k)
                    inside = INPOLYD(ex[k], ey[k], rx, ry, static_cast<int32_t>(rx.size()));
                colour = inside ? 0 : 6;
            }
            const float value = written == 0 ? c.level : -1.0e38f;
            const std::string text = written == 0 ? name : " ";
            if (!putLine(file, e.np, pen, value, colour, style, kind, text, ex, ey, kRoutine, status)) return false;
            // The first outline is copied because ex and ey look into buffers that the next read
            // overwrites.
            if (written == 0) {
                rx.assign(ex.begin(), ex.end());
                ry.assign(ey.begin(), ey.end());
            }
            ++written;
            return true;
        },
        kRoutine, status);
}

void FLACONMX(std::string_view tableName, float lowest, float highest, std::span<double> scratchX,
              std::span<double> scratchY, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "flaconmx";
    const bool en = english();
    const std::string name = FIXEDTEXT::trimRight(tableName);
    std::string geoout, geotmp;
    if (!folders(geoout, geotmp, kRoutine, status)) return;
    const std::string con = geoout + "isoline/" + name + ".con";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(con, ec)) {
        pathMessage("ORVANTIE", 20, con, status);
        failed(kRoutine, status);
        return;
    }

    // The outer contours, every element of more than 2 points.
    std::vector<std::vector<double>> px, py;
    Extent extent;
    double sx = 0.0, sy = 0.0;
    int64_t vertices = 0;
    {
        // These buffers live in their own block, so they are released before the graphic is built;
        // the polygons kept are copies.
        std::vector<double> x(COMPOSE::kViewerPoints), y(COMPOSE::kViewerPoints);
        std::string file = con;
        for (;;) {
            int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
            float value = 0.0f;
            std::string text;
            ISOBLNRD(file, np, pen, value, first, second, kind, text, x, y, status);
            if (status > 0) {
                failed(kRoutine, status);
                return;
            }
            // file is a copy of the path because the reader changes it: a blank name after the
            // call means the end of the file. This must be tested before np is used.
            if (FIXEDTEXT::isBlank(file)) break;
            if (np <= 2) continue;
            px.emplace_back(x.begin(), x.begin() + np);
            py.emplace_back(y.begin(), y.begin() + np);
            for (int32_t k = 0; k < np; ++k) {
                sx += x[static_cast<size_t>(k)];
                sy += y[static_cast<size_t>(k)];
                extent.add(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
            }
            vertices += np;
        }
    }
    // Stops before the division by vertices and before the still inverted extent could be framed.
    if (vertices == 0) {
        // Nothing to show: no frame can be formed from the file.
        DAFFIRM(en ? "The outer contour " + con + " holds no polygon" : "Die \xE4u\xDF" "ere Kontur " + con +
                                                                             " enth\xE4lt kein Polygon",
                1);
        return;
    }
    // The mean of the vertices, not the centre of the area: a densely digitised stretch pulls the
    // label towards itself.
    const double lx = sx / static_cast<double>(vertices), ly = sy / static_cast<double>(vertices);

    NewBlock b;
    if (!graphicBlock(b.xs, b.ys, b.capacity, status)) {
        failed(kRoutine, status);
        return;
    }
    const std::string graphic = graphicName(geotmp, name);
    if (!blockHead(b, geotmp, graphic, extent.framed(), status) ||
        !b.put({1, 1, -1.0e38f, 1, -1, 2, name}, std::span(&lx, 1), std::span(&ly, 1), status)) {
        failed(kRoutine, status);
        return;
    }
    size_t longest = 0;
    for (size_t r = 0; r < px.size(); ++r) {
        longest = std::max(longest, px[r].size());
        // Colours run from 1 to 8 and repeat from the ninth contour on.
        const BlockElement e{static_cast<int32_t>(px[r].size()), 2, -1.0e38f, 1 + static_cast<int32_t>(r % 8), 1, 0,
                             " "};
        if (!b.put(e, px[r], py[r], status)) {
            failed(kRoutine, status);
            return;
        }
    }
    BLOCK.blockLength = b.position;
    PLOT.plotKind = {1, 0, 0, 0, 0};
    setGraphicFileName(graphic);
    COMPOSE::ISOGRAPH(scratchX, scratchY, static_cast<int32_t>(std::min(scratchX.size(), scratchY.size())), status);
    if (status > 0) {
        failed(kRoutine, status);
        return;
    }
    if (!DAFFIRM(en ? "Do you want to save this contour" : "Soll diese Kontur gespeichert werden", 2)) return;
    // Proposes a tenth of the way up: a range of 10 to 60 offers 15. An entry below -5.0e37 stands
    // for no value and becomes lowest.
    float connection = lowest + (highest - lowest) / 10.0f;
    GETVALUE(en ? "Connection " + name + " and aquifer from" : "Anbindung " + name + " an den Aquifer ab", lowest,
             highest, connection);
    if (connection < -5.0e37f) connection = lowest;

    // The devastation outline: the label point with the name, every other
    // line with the connection value.
    std::filesystem::create_directories(geoout + "isoline", ec);
    const std::string file = geoout + "isoline/" + name + ".bln";
    std::vector<double> x(std::max<size_t>(longest + 1, COMPOSE::kViewerPoints)), y(x.size());
    saveElements(
        b.xs, b.ys, x, y, file,
        [&](const BlockElement& e) {
            const std::span<const double> ex(x.data(), static_cast<size_t>(e.np)), ey(y.data(), static_cast<size_t>(e.np));
            // A single point is taken as the label, whichever element it is, and gets the table's
            // name in place of the connection value.
            const bool label = e.np == 1;
            return putLine(file, e.np, 1, label ? -1.0e38f : connection, 1, label ? -1 : 1, label ? 2 : 0,
                           label ? name : " ", ex, ey, kRoutine, status);
        },
        kRoutine, status);
}

}  // namespace TLV
