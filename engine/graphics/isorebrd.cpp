// The residual pit lakes of a contour job: which lakes take part (ISOREBRD),
// their outline files kept current for their levels, and the lakes and pits
// in the contour grid with their layer file (ISOREB).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/input/contour_jobs.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/lake_files_layout.h"
#include "pit_lakes.h"
#include "pit_lakes_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

// Language 1 selects the English texts; with any other value the German ones are used.
bool english() {
    return INSTALL.language == 1;
}

// The level of an outline file: the value of its first element that carries
// one (above -5e37); false when none does.
bool fileLevel(const std::string& path, float& level, int32_t& status) {
    // The reader changes the name it is given and blanks it at the end of the file, so it works on
    // a copy and path stays usable.
    std::string name = path;
    std::vector<double> x(CONTOUR::kLinePoints), y(CONTOUR::kLinePoints);
    bool found = false;
    for (;;) {
        LineElementHeader h;
        ISOBLNRD(name, h, x, y, status);
        if (status != 0) return false;
        if (FIXEDTEXT::isBlank(name)) break;
        // The scan runs on after the first value is found, because reaching the end, where the
        // name comes back blank, is what finishes the read. Later elements cannot replace the
        // level.
        if (!found && h.value > -5e37f) {
            level = h.value;
            found = true;
        }
    }
    return found;
}

// The triangle and point counts of a triangulation's header (two fields of
// 10 columns); false after GEOISOL 20.
bool triangulationCounts(const std::string& path, int32_t& triangles, int32_t& points, std::string_view owner,
                         int32_t& status) {
    std::ifstream in(path);
    std::string head;
    // An empty file has no header line and is treated like one that cannot be opened.
    if (!in || !std::getline(in, head)) {
        PITLAKES::readFailure(path, owner, status);
        return false;
    }
    // A file with Windows line ends leaves a carriage return after getline; it is removed before
    // the columns are read.
    if (!head.empty() && head.back() == '\r') head.pop_back();
    if (!LAKEFILES::readTriangulationCounts(head, triangles, points)) {
        PITLAKES::readFailure(path, owner, status);
        return false;
    }
    return true;
}

}  // namespace

// Compares the stored outline's level with the wanted one and, if they differ, deletes the file
// and has ISORECON build a new one from the lake's triangulation. Returning with status 0 does not
// mean that an outline exists: the triangulation may be missing, or no tolerance may have
// succeeded. Callers therefore have to look for the file themselves, as ISOREB does.
void PITLAKES::keepOutlineCurrent(std::string_view name, float level, const OutlineRules& rules, int32_t& status) {
    status = 0;
    // ISOREB passes names padded with blanks to four columns; the padding must not get into the
    // file names.
    const std::string lake = FIXEDTEXT::trimRight(name);
    std::string out;
    if (!outputFolder(out, rules.owner, status)) return;
    const std::string outline = lakeFile(out, "isoline", lake, ".blh");
    bool exists = false;
    if (!inquire(outline, exists)) return readFailure(outline, rules.owner, status);
    // Keeps the answer for the outline, because exists is used again below for the triangulation.
    const bool outlined = exists;
    if (outlined) {
        float e = -1e38f;
        const bool levelled = fileLevel(outline, e, status);
        if (status != 0) return CATERR(rules.owner);
        // Levels less than 0.1 m apart count as equal: an outline stored for 57.30 still serves
        // 57.35, while 57.50 has it rebuilt.
        if (levelled && std::fabs(e - level) < 0.1f) return;
        if (!levelled && rules.keepLevelless) return;
    }
    // The triangulation: in the output folder, else beside the shared
    // database.
    std::string shared;
    ISOFALTER(shared, status);
    if (status != 0) return CATERR(rules.owner);
    std::string tri = lakeFile(out, "result", lake, ".tri");
    // Collects the places searched, so that the notice about a missing triangulation can name
    // them.
    std::vector<std::string> looked = {tri};
    if (!inquire(tri, exists)) return readFailure(tri, rules.owner, status);
    if (!exists && !FIXEDTEXT::isBlank(shared)) {
        tri = lakeFile(shared, "result", lake, ".tri");
        looked.push_back(tri);
        if (!inquire(tri, exists)) return readFailure(tri, rules.owner, status);
    }
    // The outdated outline goes (unless nothing could take its place and
    // the caller keeps it then).
    if (outlined && (exists || !rules.keepWithoutTriangulation)) {
        FILEDELETE(outline, status);
        if (status != 0) return readFailure(outline, rules.owner, status);
    }
    if (!exists) {
        if (rules.reportMissingTri) LAKEFILES::noteNoTriangulation(lake, looked);
        return;
    }
    int32_t triangles = 0, points = 0;
    if (!triangulationCounts(tri, triangles, points, rules.owner, status)) return;
    AREABOPN("isorecon", status);
    if (status != 0) return CATERR(rules.owner);
    // Closes the area on the ways out below. The closing status is taken over only when nothing
    // has failed before, so the first error is the one the caller sees.
    auto close = [&] {
        int32_t closing = 0;
        AREABCLS("isorecon", closing);
        if (status == 0) status = closing;
    };
    int64_t free = 0;
    AREAFR(free);
    // A negative amount means that the area is too small; the shortfall is reported in kilobytes.
    if (free < 0) {
        CatValues v;
        v.i(AREA::missingKilobytes(free));
        CATMESS("GEOISOL", 10, v, status);
        // The message call may leave status at zero or below; 4 makes sure that the caller sees a
        // failure.
        if (status <= 0) status = 4;
        close();
        return CATERR(rules.owner);
    }
    const std::string name4 = FIXEDTEXT::fit(lake, 4);
    // The limit grows with the triangulation but has a floor: 20000 points give 30000, raised to
    // 32767, while 30000 points give 45000.
    const int32_t nmax = std::max(32767, 3 * points / 2);
    bool done = false;
    // The finest tolerance comes first, and the coarser ones are tried only when it does not
    // succeed and the caller allows retries. Without retry the loop ends after 0.05, whatever the
    // result.
    for (const double tol : {0.05, 20.0, 50.0}) {
        ISORECON(name4, 'i', nmax, triangles, 10000, level, tol, done, status);
        if (status != 0) {
            close();
            return CATERR(rules.owner);
        }
        if (done || !rules.retry) break;
    }
    // Reached with done still false after the three tolerances. This is a notice on the console
    // and in the log, not an error: status stays 0.
    if (!done && rules.retry && rules.sayIncorrect) {
        CONSOLE::writeLine("");
        CATLIN(" ");
        std::string text;
        GETENCOD(level, text);
        const bool en = english();
        std::string line = (en ? "Contour " : "Kontur ") + lake + (en ? " for " : " fuer ") +
                           FIXEDTEXT::trimRight(text) + " " + (en ? " m is incorrect" : " m ist inkorrekt");
        // The line is cut to 80 columns.
        if (line.size() > 80) line.resize(80);
        CONSOLE::writeLine(line);
        CATLIN(line);
    }
    close();
    if (status != 0) CATERR(rules.owner);
}

// Prepares PIT_LAKES for ISOREB, which works from the pit list and count left here. A lake takes
// part when it has a level in some layer, a type of at most 3 for the map, and rim lines with a
// point in or near the plan. The buffers x and y are overwritten by the reads.
void ISOREBRD(const ContourJobData& job, int32_t layer, const LakeLevels& levels, std::span<double> x,
              std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        // Raises a status of zero or below to 4, so that an exit through here is seen as a
        // failure.
        if (status <= 0) status = 4;
        CATERR("isorebrd");
    };
    PitLakeState& P = PIT_LAKES;
    const LayerSelection& sel = job.selection;
    const char sep = INSTALL.pathSeparator;
    // 2. The lake configuration file.
    std::string out;
    if (!PITLAKES::outputFolder(out, "isorebrd", status)) return;
    const std::string C = sel.aquiferMode ? "seen_isoth.cfg" : "seen.cfg";
    const std::string first = out + "isoline" + sep + C;
    // The second place: beside the shared database (the folder above it,
    // or the relative isoline folder when there is none).
    std::string shared;
    ISOFALTER(shared, status);
    if (status != 0) return fail();
    const std::string second = FIXEDTEXT::trimRight(shared) + "isoline" + sep + C;
    bool exists = false;
    // Starts as the first place and changes only if the file is found in the second. When neither
    // has it, the file is created in the first place and read from there, so the levels come from
    // a configuration file in either case.
    std::string config = first;
    PITLAKES::inquire(first, exists);
    if (!exists) {
        PITLAKES::inquire(second, exists);
        if (exists) config = second;
    }
    const std::span<const int32_t> present = sel.presentAquifers;
    if (!exists) {
        if (sel.aquiferMode)
            SEENCFG_ISOTH_CR(levels, present, first, status);
        else
            SEENCFG_CR(levels, first, status);
        if (status != 0) return fail();
    }
    if (sel.aquiferMode)
        SEENCFG_ISOTH_RD(config, levels, present, status);
    else
        SEENCFG_RD(config, levels, status);
    if (status != 0) return fail();
    // 3. The pit lake list, nothing taking part.
    P.pits.assign(static_cast<size_t>(levels.lakes), PitLake{});
    // The count stays 0 until a lake is known to take part. ISOREB returns at once on 0, so an
    // early return from here leaves the map without pit lakes.
    P.pitCount = 0;
    const ContourJob& topic = *job.topic;
    // The plan is widened by 500 on each side, so lakes just beyond its edge still take part: with
    // xMin at 4000, points from just above 3500 count.
    const double wx1 = static_cast<double>(topic.xMin) - 500.0, wx2 = static_cast<double>(topic.xMax) + 500.0;
    const double wy1 = static_cast<double>(topic.yMin) - 500.0, wy2 = static_cast<double>(topic.yMax) + 500.0;
    const int32_t M = sel.aquiferMode ? P.presentCount : 0;
    bool any = false;
    // 4. The lakes that take part.
    for (int32_t i = 1; i <= levels.lakes; ++i) {
        const std::string name = levels.name(i);
        int32_t d = 0;
        // Finds the first layer with a defined level; values of 5e37 and beyond mean none. The
        // level of that layer is later used for the whole lake.
        for (int32_t L = 1; L <= levels.layers && d == 0; ++L)
            if (std::fabs(levels.at(i, L).level) < 5e37f) d = L;
        if (d == 0) continue;
        // The smallest type among the layers or aquifers of the map wins, so one layer in which
        // the lake takes part is enough.
        int32_t b = PITLAKES::kIgnored;
        if (sel.aquiferMode) {
            // Types in aquifer mode are stored by the position k in the list of present aquifers,
            // not by the aquifer number.
            for (int32_t k = 1; k <= M && static_cast<size_t>(k) <= present.size(); ++k)
                if (std::find(sel.selectedAquifers.begin(), sel.selectedAquifers.end(),
                              present[static_cast<size_t>(k - 1)]) != sel.selectedAquifers.end())
                    b = std::min(b, P.type(i, k));
        } else if (layer != 0) {
            b = P.type(i, layer);
        } else {
            for (int32_t L = 1; L <= levels.layers; ++L)
                if (sel.selected(0, L)) b = std::min(b, P.type(i, L));
        }
        if (b > 3) continue;
        // The pit rim lines: in the output folder, else beside the shared
        // database; a lake without them stays out.
        std::string rim = PITLAKES::lakeFile(out, "isoline", name, ".bln");
        if (!PITLAKES::inquire(rim, exists)) continue;
        if (!exists) {
            std::string shared;
            ISOFALTER(shared, status);
            if (status != 0) return fail();
            if (FIXEDTEXT::isBlank(shared)) continue;
            rim = PITLAKES::lakeFile(shared, "isoline", name, ".bln");
            if (!PITLAKES::inquire(rim, exists) || !exists) continue;
        }
        bool inPlan = false;
        std::string file = rim;
        while (!inPlan) {
            LineElementHeader h;
            ISOBLNRD(file, h, x, y, status);
            if (status != 0) return fail();
            if (FIXEDTEXT::isBlank(file)) break;
            // Elements of another kind, such as the label point of kind 2, do not decide whether
            // the lake lies in the plan.
            if (h.kind != 0) continue;
            const int32_t np = std::min<int32_t>(h.np, static_cast<int32_t>(std::min(x.size(), y.size())));
            // One vertex strictly inside the widened plan is enough; the lines between the
            // vertices are not tested.
            for (int32_t p = 0; p < np && !inPlan; ++p) {
                const double px = x[static_cast<size_t>(p)], py = y[static_cast<size_t>(p)];
                inPlan = px > wx1 && px < wx2 && py > wy1 && py < wy2;
            }
        }
        if (inPlan) {
            // The scan stopped at the first point found, before the end of the file, so the reader
            // is told to close it. Otherwise the next lake's read would begin with this file
            // unfinished.
            std::string closing = "close";
            LineElementHeader h;
            ISOBLNRD(closing, h, x, y, status);
            if (status != 0) return fail();
        } else {
            continue;
        }
        // The contour level: the level brought to a multiple of 0.1 m.
        const float level = levels.at(i, d).level;
        PitLake& pit = P.pits[static_cast<size_t>(i - 1)];
        pit.name = name;
        // Rounds to the nearest tenth: 57.26 becomes 572.6, then 573, then 57.3.
        pit.level = static_cast<float>(std::lround(10.0f * level)) / 10.0f;
        pit.active = 1.0f;
        any = true;
    }
    if (!any) return;
    // 6. Their outline files, current for their levels.
    P.pitCount = levels.lakes;
    for (const PitLake& pit : P.pits) {
        if (pit.active <= 0.0f) continue;
        PITLAKES::keepOutlineCurrent(pit.name, pit.level, {"isorebrd", true, true, true}, status);
        if (status != 0) return fail();
    }
}

namespace {

// What the grid step of the pit lakes shares: the grid and its node arrays,
// the point buffers and the lakes' layer file.
struct PitGridRun {
    std::span<const double> gx{}, gy{};
    size_t nx = 0, ny = 0;
    std::span<float> values{};
    std::span<int32_t> codes{};
    std::span<double> x{}, y{};
    std::string layerFile{}, title{};
    bool layerExisted = false, integrate = false, headerWritten = false;
    int32_t& status;

    // Writes the title element before the first real element and does nothing on later calls.
    // Since it is called just ahead of a write, no layer file is begun when there is nothing to
    // put in it.
    void header() {
        if (headerWritten) return;
        ISOBLNWT(layerFile, 0, 0, 0.0f, 0, 0, -1, title, {}, {}, status);
        headerWritten = true;
    }
};

// Every element of a line graphics file: its header and its point count
// (at most the buffers' sizes) to each; false after a read failure.
template <typename Each>
bool eachElement(std::string file, std::span<double> x, std::span<double> y, int32_t& status, Each&& each) {
    for (;;) {
        LineElementHeader h;
        ISOBLNRD(file, h, x, y, status);
        if (status != 0) return false;
        if (FIXEDTEXT::isBlank(file)) return true;
        each(h, std::min<int32_t>(h.np, static_cast<int32_t>(std::min(x.size(), y.size()))));
    }
}

// The node range around an extent, one node wider on each side.
void nodeRange(std::span<const double> g, double lo, double hi, size_t& a, size_t& b) {
    a = static_cast<size_t>(std::lower_bound(g.begin(), g.end(), lo) - g.begin());
    b = static_cast<size_t>(std::upper_bound(g.begin(), g.end(), hi) - g.begin());
    a = a > 0 ? a - 1 : 0;
    b = std::min(b + 1, g.size());
}

// The type of lake k in the layers of the map (kIgnored: none).
int32_t pitType(const LayerSelection& sel, const PitLakeState& P, int32_t layer, int32_t k) {
    int32_t type = PITLAKES::kIgnored;
    const int32_t M = sel.aquiferMode ? P.presentCount : 0;
    if (sel.aquiferMode) {
        const auto end = sel.presentAquifers.begin() +
                         static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(M), sel.presentAquifers.size()));
        for (const int32_t a : sel.selectedAquifers) {
            const auto at = std::find(sel.presentAquifers.begin(), end, a);
            // The position in the present list plus one is the column of the type: with aquifers
            // 3, 5, 8 present, aquifer 5 reads column 2. Selected aquifers that are not present
            // are passed over.
            if (at != end) type = std::min(type, P.type(k, static_cast<int32_t>(at - sel.presentAquifers.begin()) + 1));
        }
    } else if (layer != 0) {
        type = P.type(k, layer);
    } else {
        for (int32_t L = 1; L <= PITLAKES::kColumns; ++L)
            if (sel.selected(0, L)) type = std::min(type, P.type(k, L));
    }
    return type;
}

// d. The rim lines of lake k: its label point, the nodes inside its areas
// (lake code, or above its water) and the areas above its water into a new
// layer file.
bool rimLines(PitGridRun& r, const std::string& rim, const PitLake& pit, const std::string& name, int32_t k,
              int32_t type, float& labelLevel, double& labelX, double& labelY) {
    int32_t& status = r.status;
    const size_t nx = r.nx, ny = r.ny;
    const std::span<const double> gx = r.gx, gy = r.gy;
    // Codes from 100 upwards name the lake: lake 1 has 100, lake 2 has 101.
    const int32_t lakeCode = 99 + k;
    return eachElement(rim, r.x, r.y, status, [&](const LineElementHeader& h, int32_t np) {
        if (np < 1) return;
        // An element of kind 2 carries the label's position in its first point. If there are
        // several, the last one counts.
        if (h.kind == 2) {
            labelX = r.x[0];
            labelY = r.y[0];
            labelLevel = pit.level;
            return;
        }
        const std::span<const double> px = r.x.first(static_cast<size_t>(np)), py = r.y.first(static_cast<size_t>(np));
        const auto [minX, maxX] = std::minmax_element(px.begin(), px.end());
        const auto [minY, maxY] = std::minmax_element(py.begin(), py.end());
        if (nx == 0 || ny == 0) return;
        const double xa = std::min(*minX, gx[nx - 1]), xb = std::max(*maxX, gx[0]);
        const double ya = std::min(*minY, gy[ny - 1]), yb = std::max(*maxY, gy[0]);
        if (!(xa < xb && ya < yb)) return;
        // The element's value is compared with the lake's level to tell areas above the water from
        // those below.
        const bool above = h.value > pit.level;
        if (type == 1 && r.integrate) {
            size_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
            nodeRange(gx, *minX, *maxX, i0, i1);
            nodeRange(gy, *minY, *maxY, j0, j1);
            for (size_t j = j0; j < j1; ++j)
                for (size_t i = i0; i < i1; ++i) {
                    const double nxp = gx[i], nyp = gy[j];
                    auto inside = [&](double qx, double qy) { return INPOLYD(qx, qy, px, py, np); };
                    // A node counts as touched when it lies inside, or when a point three quarters
                    // of the way to one of its four neighbours does. With a spacing of 100, the
                    // node at 500 is also tested at 425 and 575, so an area narrower than a grid
                    // cell can still mark nodes.
                    bool touched = inside(nxp, nyp);
                    if (!touched && i > 0) touched = inside(nxp + 0.75 * (gx[i - 1] - nxp), nyp);
                    if (!touched && i + 1 < nx) touched = inside(nxp + 0.75 * (gx[i + 1] - nxp), nyp);
                    if (!touched && j > 0) touched = inside(nxp, nyp + 0.75 * (gy[j - 1] - nyp));
                    if (!touched && j + 1 < ny) touched = inside(nxp, nyp + 0.75 * (gy[j + 1] - nyp));
                    if (!touched) continue;
                    // The value -1.0e38 marks the node as having none, and the code tells why.
                    r.values[j * nx + i] = -1.0e38f;
                    r.codes[j * nx + i] = above ? CONTOUR::kPitAboveWater : lakeCode;
                }
        }
        // Depends on neither integrate nor the grid: these areas are drawn in a new layer file
        // even when the nodes are left alone.
        if (!r.layerExisted && above && type == 1) {
            r.header();
            ISOBLNWT(r.layerFile, np, h.pen, -1.0e38f, 1, 1, 0, name, px, py, status);
        }
    });
}

// e. The lake outline of lake k: the nodes inside it take the lake's level
// and code.
bool outlineNodes(PitGridRun& r, const std::string& outline, const PitLake& pit, int32_t k, int32_t type) {
    int32_t& status = r.status;
    const int32_t lakeCode = 99 + k;
    return eachElement(outline, r.x, r.y, status, [&](const LineElementHeader&, int32_t np) {
        // Fewer than three points enclose no area. A lake of type 3 keeps its node values, though
        // its outline can still be drawn by ISOREB.
        if (np < 3 || (type != 1 && type != 2)) return;
        const std::span<const double> px = r.x.first(static_cast<size_t>(np)), py = r.y.first(static_cast<size_t>(np));
        const auto [minX, maxX] = std::minmax_element(px.begin(), px.end());
        const auto [minY, maxY] = std::minmax_element(py.begin(), py.end());
        size_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
        nodeRange(r.gx, *minX, *maxX, i0, i1);
        nodeRange(r.gy, *minY, *maxY, j0, j1);
        for (size_t j = j0; j < j1; ++j)
            for (size_t i = i0; i < i1; ++i)
                if (INPOLYD(r.gx[i], r.gy[j], px, py, np)) {
                    r.values[j * r.nx + i] = pit.level;
                    r.codes[j * r.nx + i] = lakeCode;
                }
    });
}

}  // namespace

// Expects the state left by ISOREBRD. The grid is changed on each run, but the layer file res is
// written only if it did not exist at the start. Without integrate no outline is used, so nodes,
// lake outlines and labels are left out and only the rim areas above water can be drawn.
void ISOREB(ContourJobData& job, int32_t layer, std::string_view res, bool integrate, std::span<double> x,
            std::span<double> y, int32_t& status) {
    status = 0;
    PitLakeState& P = PIT_LAKES;
    if (P.pitCount == 0) return;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoreb");
    };
    // Guards against a count larger than the list.
    const int32_t lakes = std::min<int32_t>(P.pitCount, static_cast<int32_t>(P.pits.size()));
    std::vector<std::string> names(static_cast<size_t>(lakes));
    std::vector<float> labelLevel(static_cast<size_t>(lakes), 0.0f);
    std::vector<double> labelX(static_cast<size_t>(lakes), 0.0), labelY(static_cast<size_t>(lakes), 0.0);
    std::vector<std::string> outlinePath(static_cast<size_t>(lakes));
    // Three characters and a blank make the four-column name: "AB" becomes "AB" and two blanks,
    // while a longer name is cut to its first three characters.
    for (int32_t k = 0; k < lakes; ++k) names[static_cast<size_t>(k)] = FIXEDTEXT::fit(P.pits[static_cast<size_t>(k)].name.substr(0, 3), 3) + " ";
    PitGridRun r{.status = status};
    r.layerFile = FIXEDTEXT::trimRight(res);
    r.integrate = integrate;
    const std::string& layerFile = r.layerFile;
    // Asked once, before anything is written; asking later would find the file begun by this run
    // and stop the rest of the output.
    if (!PITLAKES::inquire(layerFile, r.layerExisted)) return PITLAKES::readFailure(layerFile, "isoreb", status);
    std::string out;
    if (!PITLAKES::outputFolder(out, "isoreb", status)) return;
    // 2. Current outlines.
    for (int32_t k = 0; k < lakes; ++k) {
        const PitLake& pit = P.pits[static_cast<size_t>(k)];
        if (pit.active <= 0.0f) continue;
        // Usually finds the outline fresh from ISOREBRD and returns quickly, but the levels or
        // files may have changed since.
        PITLAKES::keepOutlineCurrent(names[static_cast<size_t>(k)], pit.level, {"isoreb", false, false, false},
                                     status);
        if (status != 0) return fail();
    }
    // 3. Progress.
    const bool en = english();
    const std::string caption = FIXEDTEXT::fit(en ? "Processing pit lakes" : "Restlochbearbeitung", 32);
    CONSOLE::writeLine("");
    GEOWORK(caption, 0.0f);
    r.nx = static_cast<size_t>(job.nx);
    r.ny = static_cast<size_t>(job.ny);
    r.gx = job.gridX.first(r.nx);
    r.gy = job.gridY.first(r.ny);
    r.values = job.nodeValues;
    r.codes = job.nodeCodes;
    r.x = x;
    r.y = y;
    r.title = en ? "Remaining pits" : "Restloecher";
    // 4. The grid step, lake by lake.
    for (int32_t k = 1; k <= lakes; ++k) {
        const PitLake& pit = P.pits[static_cast<size_t>(k - 1)];
        const std::string& name = names[static_cast<size_t>(k - 1)];
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(lakes));
        int32_t type = pitType(job.selection, P, layer, k);
        if (type == PITLAKES::kIgnored || type > 3) continue;
        // Type 0 is handled as type 2: the nodes inside the outline take the lake's level, but the
        // rim lines neither blank nodes nor draw areas.
        if (type == 0) type = 2;
        // c. The files.
        const std::string outline = PITLAKES::lakeFile(out, "isoline", name, ".blh");
        bool useOutline = false;
        // The outline may still be missing after keepOutlineCurrent, so its presence is asked for
        // here.
        if (pit.active > 0.0f && integrate) {
            if (!PITLAKES::inquire(outline, useOutline)) return PITLAKES::readFailure(outline, "isoreb", status);
        }
        std::string rim = PITLAKES::lakeFile(out, "isoline", name, ".bln");
        bool haveRim = false;
        // A failed inquiry counts as a missing rim file and leads on to the shared place, unlike
        // the outline above, where it ends the run.
        if (!PITLAKES::inquire(rim, haveRim)) haveRim = false;
        if (!haveRim) {
            std::string shared;
            ISOFALTER(shared, status);
            if (status != 0) return fail();
            if (!FIXEDTEXT::isBlank(shared)) {
                rim = PITLAKES::lakeFile(shared, "isoline", name, ".bln");
                if (!PITLAKES::inquire(rim, haveRim)) haveRim = false;
            }
        }
        // d. The rim lines; e. the lake outline.
        const size_t at = static_cast<size_t>(k - 1);
        if (haveRim && !rimLines(r, rim, pit, name, k, type, labelLevel[at], labelX[at], labelY[at])) return fail();
        if (useOutline) {
            // A path left empty makes the last step pass this lake over.
            outlinePath[at] = outline;
            if (!outlineNodes(r, outline, pit, k, type)) return fail();
        }
    }
    // 5.
    if (lakes > 5) GEOWORK(caption, 100.0f);
    // 6. Outlines and labels into a new layer file.
    if (!r.layerExisted) {
        // The shift changes just the written levels: 57.3 with a shift of 0.2 is labelled 57.1,
        // while the grid nodes keep 57.3.
        const float shift = job.options != nullptr ? job.options->datumShift : 0.0f;
        for (int32_t k = 1; k <= lakes; ++k) {
            const std::string& outline = outlinePath[static_cast<size_t>(k - 1)];
            if (outline.empty()) continue;
            // The outline carries the lake's level (the label level is the
            // same when the rim file gives a label, and 0 when it does not,
            // which would mark the water with a level of 0).
            std::string number;
            ISOENCOD(P.pits[static_cast<size_t>(k - 1)].level - shift, number);
            // An escape character and nine columns of number make a text of ten characters.
            const std::string text = std::string(1, '\x1b') + FIXEDTEXT::fit(number, 9);
            const bool read = eachElement(outline, x, y, status, [&](const LineElementHeader& h, int32_t np) {
                if (np < 1) return;
                r.header();
                ISOBLNWT(layerFile, np, h.pen, -1.0e38f, h.colour, h.type, h.kind, text, x.first(static_cast<size_t>(np)),
                         y.first(static_cast<size_t>(np)), status);
            });
            if (!read) return fail();
            float& label = labelLevel[static_cast<size_t>(k - 1)];
            // The value starts at 0 and is set by a label point in the rim file, so 0 stands for
            // no label.
            if (label != 0.0f) {
                r.header();
                const double lx = labelX[static_cast<size_t>(k - 1)], ly = labelY[static_cast<size_t>(k - 1)];
                ISOBLNWT(layerFile, 1, 1, label - shift, 1, -1, 2, FIXEDTEXT::trimRight(names[static_cast<size_t>(k - 1)]),
                         std::span<const double>(&lx, 1), std::span<const double>(&ly, 1), status);
                label = 0.0f;
            }
        }
    }
    // 7.
    if (r.headerWritten) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    status = 0;
}
