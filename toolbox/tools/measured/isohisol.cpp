/*
 * Builds a contour map from scattered points as a sequence of steps that share one HisolSteps
 * record and the caller's run. Each step answers next, stop (the user cancelled or nothing is left
 * to build) or fail, and ISOHISOL turns a fail into a positive status with a traceback entry. The
 * order of the steps matters: the first settles whether files are new or appended to, the choice
 * of products sets the mode that the later steps branch on, and writeLines fills the shifted
 * coordinates, the value span and the work capacity that the bands and the display use.
 */
#include "isohisol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geofiltr.h"
#include "toolbox/dialog/getisyl.h"
#include "toolbox/graphics/graline.h"
#include "isoaggr.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isolin3.h"
#include "isopfeil.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isord.h"
#include "toolbox/launcher/levels.h"
#include "toolbox/compose/mappage.h"
#include "measured_tools.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_steps.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRoutine = "isohisol";

// False can mean absent or not answerable, so callers look at status after it. A successful
// look-up sets status to 0 and so wipes out whatever was in it before.
bool exists(const std::string& path, int32_t& status) {
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    if (ec) {
        pathMessage("ORVANTIE", 30, path, status);
        return false;
    }
    status = 0;
    return there;
}

// One writer for a file: new (ISOBLNWT) or appended (ISOBLNAP).
struct Writer {
    std::string file;
    bool append = false;
    // Set by the first put, whether or not it succeeded; writePoints uses it to close a file only
    // after something was written to it.
    bool wrote = false;
    void put(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind,
             std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
        int32_t p = pen;
        if (append) ISOBLNAP(file, np, p, value, first, second, kind, text, x, y, status);
        else ISOBLNWT(file, np, p, value, first, second, kind, text, x, y, status);
        wrote = true;
    }
    void layer(std::string_view name, int32_t& status) {
        // A layer change is an element without points of kind -1, its name filled to 32
        // characters. It applies to the elements that follow it.
        put(0, 0, 0.0f, 0, 0, -1, FIXEDTEXT::fit(name, 32), {}, {}, status);
    }
    void close(int32_t& status) {
        // The two forms close differently: the appending writer is called with the file's name,
        // the new one with a blank name.
        int32_t p = 0;
        if (append) ISOBLNAP(file, 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else ISOBLNWT(" ", 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
};

int32_t nint(double v) {
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(v));
}

// The class layer names.
std::string className(int32_t l) {
    // Classes are counted from 1, and writeBands uses these names for iso-areas as well as for
    // iso-solids.
    return "isosolid_" + std::to_string(l);
}

// What the steps of a run share.
struct HisolSteps {
    explicit HisolSteps(ScatteredContourRun& r) : run(r) {}
    // A reference, so what the steps change in it (menu code, extent, neighbours, data set name)
    // is seen by the caller.
    ScatteredContourRun& run;
    bool en = false;
    std::string tmp, iso, name, lin;
    size_t np = 0, ntri = 0;
    int32_t maxAggregations = 8;
    bool append = false;
    OPTDLG::MeasuredContourOptions options;
    std::string classFile;
    // 1 builds contour lines alone, 2 bands alone, 3 both; 0 stands until chooseProducts has run.
    int32_t mode = 0;
    LevelTables tables;
    // The smaller size of the two work arrays, set in writeLines; before that step it is 0.
    int32_t workCapacity = 0;
    double ox = 0.0, oy = 0.0;            // the smallest x and y of all points
    std::vector<double> rx, ry;           // the points relative to them
    // A view into the caller's values, not a copy.
    std::span<const float> values;
};

// 1, 2. A new graphic, or the line file to append to.
Step chooseTarget(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    // Code 17 asks to append to a line file, 16 to begin a new one. When 17 finds no file, or none
    // is chosen, the code is changed to 16 and the second branch below runs as well.
    if (run.menuCode == 17) {
        const bool there = exists(s.lin, status);
        if (status > 0) return Step::fail;
        // The line file in the temporary folder is continued in place only with binary line files;
        // otherwise one is chosen from the contour folder and brought over to s.lin first.
        if (LINEFILES.binary && there) {
            s.append = true;
        } else {
            // The line files of the contour folder are offered whatever the
            // system (the list once depended on its code).
            std::vector<std::string> names(99, std::string(16, ' '));
            // Goes in as the room in names and comes back as the number of files found.
            int32_t count = 99;
            GETFILNM(s.iso + "*.lin", names, count);
            if (count >= 1 && !FIXEDTEXT::isBlank(names[0])) {
                const int32_t chosen = GETSELKT(s.en ? "Append contour lines on" : "Anf\xFCgen der Isolinien an",
                                                names, count, names[0]);
                if (chosen >= 1) {
                    // The chosen name keeps its case (the folders too).
                    const std::string file = s.iso + FIXEDTEXT::trimRight(names[static_cast<size_t>(chosen - 1)]);
                    ISOBLNRW(file, s.lin, 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
                    if (status > 0) return Step::fail;
                    // Swaps the last three characters, so a.lin leads to a.peg. The measuring
                    // points belonging to the chosen lines come along, and writePoints then
                    // appends to them.
                    const std::string peg = file.substr(0, file.size() - 3) + "peg";
                    if (exists(peg, status)) {
                        ISOBLNRW(peg, s.tmp + s.name + ".peg", 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
                        if (status > 0) return Step::fail;
                    }
                    if (status > 0) return Step::fail;
                    s.append = true;
                }
            }
        }
        if (!s.append) run.menuCode = 16;
    }
    if (run.menuCode == 16) {
        int32_t ierr = 0;
        GEOUTILS::ISOTMPDL_FNAME(s.name, false, true, true, ierr);
        if (ierr != 0) status = 1;
        if (status > 0) return Step::fail;
    }
    return Step::next;
}

// 3. The options.
Step readOptions(HisolSteps& s, int32_t&) {
    const ScatteredContourRun& run = s.run;
    // The longer side of the extent sets the arrow sizes offered in the dialog: a value of 1000
    // after GEOSCALI gives arrows of length 15 at a spacing of 30.
    int32_t extent = nint(std::max(run.xmax - run.xmin, run.ymax - run.ymin));
    GEOSCALI(extent);
    s.options.arrowLength = 0.015f * static_cast<float>(extent);
    s.options.arrowSpacing = 2.0f * s.options.arrowLength;
    // Iso-areas need a new graphic and tracing switched on; when lines are appended to a file they
    // are not allowed.
    const bool areasAllowed = run.menuCode == 16 && run.tracing;
    int32_t result = 0;
    OPTDLG::GETISYL(s.iso + "orvantie.cfg", s.options, areasAllowed, areasAllowed, result);
    // A negative result ends the run without a message.
    if (result < 0) return Step::stop;
    // Repeated after the dialog, so that a setting already present in the options cannot bring the
    // areas back.
    if (!areasAllowed) s.options.isoAreas = false;
    // Drops comment lines set earlier; writeLines sets one again for a cut.
    LINEFILES.comments = 0;
    return Step::next;
}

// 4. The measuring points.
Step writePoints(HisolSteps& s, int32_t& status) {
    if (!s.options.database) return Step::next;
    const ScatteredContourRun& run = s.run;
    const bool en = s.en;
    // Appending depends on whether the file is there, not on s.append.
    Writer peg{s.tmp + s.name + ".peg", exists(s.tmp + s.name + ".peg", status)};
    if (status > 0) return Step::fail;
    // A point shared by several triangles is written once. Since the loop goes over triangle
    // corners, a point that no triangle uses is not written at all.
    std::vector<uint8_t> written(s.np, 0);
    std::string current;
    LINEFILES.extraCount = 0;
    for (size_t t = 0; t < s.ntri; ++t)
        for (size_t k = 0; k < 3; ++k) {
            const int32_t r = run.triangles[3 * t + k];
            // Corners are 1-based; one that names no point is passed over.
            if (r < 1 || static_cast<size_t>(r) > s.np || written[static_cast<size_t>(r - 1)]) continue;
            const auto p = static_cast<size_t>(r - 1);
            // Filled to 16 characters, so that pname[0] can be read below even for an empty name.
            // The lists of names, symbols, colours and numbers may be shorter than the points; a
            // missing entry counts as blank or 0.
            const std::string pname = FIXEDTEXT::fit(p < run.names.size() ? run.names[p] : "", 16);
            const bool dummy = pname.find("dummy") != std::string::npos;
            const int8_t sym = p < run.symbol.size() ? run.symbol[p] : 0;
            const int8_t col = p < run.colour.size() ? run.colour[p] : 0;
            const bool flow = pname[0] == '>' || pname[0] == '<';
            // Invisible wins over flow: a dummy whose name begins with > still goes to the
            // invisible layer.
            const char* layer = dummy || sym == 50 ? (en ? "well_invisible" : "mess_invisible")
                                : flow               ? (en ? "well_flow" : "mess_fliess")
                                                     : (en ? "observation wells" : "messstellen");
            const int32_t number = p < run.numbers.size() ? run.numbers[p] : 0;
            // With 20 river points a dummy numbered -20 is written and one numbered -21 is not.
            if (dummy && number < -run.riverPoints) continue;
            // The layer element is written when the layer changes. The points come in triangle
            // order, so the same layer may be opened several times.
            if (current != layer) {
                current = layer;
                peg.layer(layer, status);
                if (status > 0) return Step::fail;
            }
            const int32_t symbol = dummy ? 10 : sym == 9 ? -1 : sym;
            const int32_t colour = dummy ? 1 : col;
            const std::array<double, 1> px{run.x[p]}, py{run.y[p]};
            peg.put(1, -1, run.value[p], colour, symbol, 2, pname, px, py, status);
            if (status > 0) return Step::fail;
            written[p] = 1;
        }
    if (peg.wrote) {
        peg.close(status);
        if (status > 0) return Step::fail;
    }
    return Step::next;
}

// 5. The stored edits; 6. the class file of iso-areas and iso-solids;
// 7. what is built.
Step chooseProducts(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    const std::string edt = s.iso + s.name + ".edt";
    if (exists(edt, status)) {
        ISOBLNRW(edt, s.tmp + s.name + ".edt", 0.0, 0.0, 0.0, 0.0, run.workX, run.workY, status);
        if (status > 0) return Step::fail;
    }
    if (status > 0) return Step::fail;

    OPTDLG::MeasuredContourOptions& options = s.options;
    if (options.isoAreas || options.isoSolids) {
        std::string folder = s.iso, chosenName = " ", full;
        const std::vector<std::string> extensions{"czs"};
        FILSELBX(false, folder, chosenName, extensions, 1, full, status);
        if (status == 130) {
            CatValues none;
            CATMESS("ORVANTIE", 190, none, status);
            return Step::fail;
        }
        // Without a class file both kinds of bands are dropped, but contour lines can still be
        // built.
        if (status < 0 || FIXEDTEXT::isBlank(full)) {
            options.isoAreas = options.isoSolids = false;
        } else {
            s.classFile = FIXEDTEXT::trimRight(full);
        }
        // A cancelled choice is not a failure, so its negative status is not passed on.
        status = 0;
    }

    // Decided after the file choice, which may have taken the bands away: with bands alone wanted
    // and the choice cancelled, nothing is left and the run stops.
    if (options.contourLines) s.mode = options.isoAreas || options.isoSolids ? 3 : 1;
    else if (options.isoAreas || options.isoSolids) s.mode = 2;
    else return Step::stop;
    return Step::next;
}

// 8. The levels; 9. label and legend.
Step chooseLevels(HisolSteps& s, int32_t& status) {
    const ScatteredContourRun& run = s.run;
    // Bands alone need no level dialog, as their levels come from the class file.
    if (s.mode != 2) {
        float lowest = 1.0e38f, highest = -1.0e38f;
        // Values of magnitude 1e25 or more are kept out of the limits, so that a single huge entry
        // does not stretch the range given to GETWERT.
        for (size_t p = 0; p < s.np; ++p)
            if (std::abs(run.value[p]) < 1.0e25f) {
                lowest = std::min(lowest, run.value[p]);
                highest = std::max(highest, run.value[p]);
            }
        float step = 0.0f;
        GETWERT(s.name, lowest, highest, step, " ", s.options.lineColour, s.options.lineColour, s.tables, status);
        if (status > 0) return Step::fail;
        if (s.tables.levels.empty()) return Step::stop;
    }
    if (s.options.labelLegend) {
        GEOFILTR(s.iso + s.name + ".lab", s.tmp + s.name + ".lab", status);
        if (status > 0) return Step::fail;
        GEOFILTR(s.iso + s.name + ".leg", s.tmp + s.name + ".leg", status);
        if (status > 0) return Step::fail;
    }
    return Step::next;
}

// 10. The frame of the line file appended to, which widens the extent.
Step readFrame(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    // A copy, because the loop below takes a blanked name as the end of the file while s.lin is
    // still needed.
    std::string file = s.lin;
    int32_t n = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    // The first drawn element (a copied file may begin with layer
    // and pen-scale controls).
    do {
        ISOBLNRD(file, n, pen, value, first, second, kind, text, run.workX, run.workY, status);
    } while (status == 0 && n == 0 && kind == -1 && !FIXEDTEXT::isBlank(file));
    // Matches the frame as writeLines puts it: five points, pen 1 and the value -1e38.
    const bool frame = n == 5 && pen == 1 && value < -5.0e37f;
    std::string closing = "close";
    int32_t ignored = 0, cn = 0, cp = 0, cf = 0, cs = 0, ck = 0;
    float cv = 0.0f;
    std::array<double, 5> fx{}, fy{};
    // Saved before the closing call, which is handed the same work arrays.
    for (size_t k = 0; k < 5 && frame; ++k) {
        fx[k] = run.workX[k];
        fy[k] = run.workY[k];
    }
    // Closes with a status of its own, so that an error from the read above is still there to be
    // tested.
    ISOBLNRD(closing, cn, cp, cv, cf, cs, ck, text, run.workX, run.workY, ignored);
    if (status > 0) return Step::fail;
    if (!frame) {
        pathMessage("ORVANTIE", 20, s.lin, status);
        return Step::fail;
    }
    // The extent can only grow: 0 to 100 joined with a frame from 50 to 200 becomes 0 to 200.
    for (size_t k = 0; k < 5; ++k) {
        run.xmin = std::min(run.xmin, fx[k]);
        run.xmax = std::max(run.xmax, fx[k]);
        run.ymin = std::min(run.ymin, fy[k]);
        run.ymax = std::max(run.ymax, fy[k]);
    }
    return Step::next;
}

// 10. The line of one level: its colour and line type from the tables.
Step traceLevel(HisolSteps& s, int32_t k, bool first, int32_t& status) {
    ScatteredContourRun& run = s.run;
    const float level = s.tables.levels[static_cast<size_t>(k)];
    int32_t colour = s.options.lineColour;
    // Searched from the last zone down, so among ascending zones the highest start not above the
    // level wins. With zones (0, 2) and (10, 4), level 12 gets colour 4 and level 5 colour 2;
    // level -1 keeps the line colour of the options.
    for (size_t z = s.tables.zones.size(); z-- > 0;)
        if (s.tables.zones[z].first <= level) {
            colour = nint(s.tables.zones[z].second);
            break;
        }
    // A level without a line-type row is drawn with line type 1.
    int32_t code = 1;
    // The tolerance is relative: level 100 accepts a row within 0.01 of it, while level 0 needs an
    // exact match.
    for (const auto& [at, c] : s.tables.lineTypes)
        if (std::abs(at - level) <= 1.0e-4f * std::abs(level)) {
            code = nint(c);
            break;
        }
    TriangleContour c;
    c.file = s.lin;
    c.value = s.values;
    c.np = static_cast<int32_t>(s.np);
    c.triangles = run.triangles.first(3 * s.ntri);
    c.neighbours = run.neighbours;
    c.usable = run.usable;
    c.ntri = static_cast<int32_t>(s.ntri);
    c.level = level;
    c.colour = colour;
    c.lineCode = code;
    c.capacity = s.workCapacity;
    c.firstLevel = first;
    c.levels = s.tables.levels;
    c.append = s.append;
    c.maxDeviation = s.options.maxDeviation;
    c.interpolated = s.options.dashInterpolated;
    c.originX = s.ox;
    c.originY = s.oy;
    // ISOLIN3N is used when no rounding is wanted and the neighbour table has three entries for
    // every triangle. It gets the shifted coordinates; ISOLIN3, which also does the rounding, gets
    // the original ones.
    const bool tracing = !s.options.roundLines && run.tracing && run.neighbours.size() >= 3 * s.ntri;
    const char* block = tracing ? "isolin3n" : "isolin3";
    AREABOPN(block, status);
    if (status > 0) return Step::fail;
    if (tracing) {
        c.x = s.rx;
        c.y = s.ry;
        ISOLIN3N(c, status);
    } else {
        c.x = run.x.first(s.np);
        c.y = run.y.first(s.np);
        c.smoothing = s.options.roundLines;
        ISOLIN3(c, status);
    }
    // A separate variable, so that closing the block does not overwrite the status of the tracing.
    int32_t closing = 0;
    AREABCLS(block, closing);
    if (status > 0) {
        // Negative entries are turned positive again here, because on a failure the same loop at
        // the end of writeLines is not reached.
        for (int32_t& e : run.neighbours) e = std::abs(e);
        return Step::fail;
    }
    return Step::next;
}

// 10. The frame and the contour lines.
Step writeLines(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    s.workCapacity = static_cast<int32_t>(std::min(run.workX.size(), run.workY.size()));
    // Has to run before the frame arrays are built, since it widens the extent.
    if (run.menuCode == 17 && readFrame(s, status) == Step::fail) return Step::fail;
    ISOSPL3(s.name, run.workX, run.workY, s.workCapacity, status);
    if (status > 0) return Step::fail;
    Writer lines{s.lin, s.append};
    {
        // Lower left, lower right, upper right, upper left and the first corner again, which
        // closes the line. A file being appended to already has its frame.
        const std::array<double, 5> fx{run.xmin, run.xmax, run.xmax, run.xmin, run.xmin};
        const std::array<double, 5> fy{run.ymin, run.ymin, run.ymax, run.ymax, run.ymin};
        if (!s.append) {
            if (run.cut != 0.0f) {
                char t[40];
                std::snprintf(t, sizeof t, "*cut: %.1f", static_cast<double>(run.cut));
                // Has to be set before the frame is put, the first element of the new file. A cut
                // of 2.5 gives the line "*cut: 2.5".
                LINEFILES.comments = 1;
                LINEFILES.comment[0] = FIXEDTEXT::fit(t, 72);
            }
            lines.put(5, 1, -1.0e38f, 0, 0, 0, "i", fx, fy, status);
            if (status > 0) return Step::fail;
        }
    }
    // The points relative to the smallest x and y of all points.
    const size_t np = s.np;
    // Without points the smallest element would be the end of the range, which must not be read;
    // the origin then stays 0, 0.
    if (np > 0) {
        s.ox = *std::min_element(run.x.begin(), run.x.begin() + static_cast<std::ptrdiff_t>(np));
        s.oy = *std::min_element(run.y.begin(), run.y.begin() + static_cast<std::ptrdiff_t>(np));
    }
    s.rx.assign(np, 0.0);
    s.ry.assign(np, 0.0);
    for (size_t p = 0; p < np; ++p) {
        // An x of 4500100 with a smallest x of 4500000 becomes 100; the origin travels along in
        // the inputs of the tracing and the bands.
        s.rx[p] = run.x[p] - s.ox;
        s.ry[p] = run.y[p] - s.oy;
    }
    s.values = run.value.first(np);
    if (s.mode != 2) {
        const std::string caption = s.en ? "Contour line construction" : "Isolinienkonstruktion";
        GEOWORK(caption, 0.0f);
        bool first = true;
        const auto count = static_cast<int32_t>(s.tables.levels.size());
        for (int32_t k = 0; k < count; ++k) {
            if (first) {
                lines.layer(s.en ? "contour line" : "isolinien", status);
                if (status > 0) return Step::fail;
            }
            if (traceLevel(s, k, first, status) == Step::fail) return Step::fail;
            first = false;
            GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
        }
        GEOWORK(caption, 100.0f);
    }
    // Reached in mode 2 as well, where a new file then holds just the frame.
    lines.close(status);
    if (status > 0) return Step::fail;
    for (int32_t& e : run.neighbours) e = std::abs(e);
    return Step::next;
}

// One class of the class file: its steps f to t, each step an iso-area or
// iso-solid band.
struct BandClass {
    // f and t are pattern numbers from 1 to 9 with f not above t, so a class has at least one
    // step; step below is the height of one of them.
    int32_t f = 1, t = 1, colour = 0;
    float level = 0.0f, step = 0.0f;
};

// 11. The classes of the class file (4 numbers a row: level, colour, first
// and last pattern in tens).
Step readClasses(const HisolSteps& s, std::vector<BandClass>& classes, int32_t& rows, int32_t& total,
                 int32_t& status) {
    // Room for 100 rows of four numbers.
    std::vector<float> numbers(400);
    int32_t read = static_cast<int32_t>(numbers.size());
    ISORD(s.classFile, numbers, read, status);
    if (status > 0) return Step::fail;
    // The division drops an incomplete last row.
    rows = read / 4;
    const auto num = [&](int32_t l, int32_t j) { return numbers[static_cast<size_t>(4 * (l - 1) + j)]; };
    total = 0;
    // Stops before the last row, which serves only as the upper limit of the class below it: four
    // rows give three classes.
    for (int32_t l = 1; l < rows; ++l) {
        BandClass c;
        // Tens are rounded by adding 5 and cutting off: 34 gives 3 and 35 gives 4. Results below 1
        // become 1 and those above 9 become 9.
        c.f = static_cast<int32_t>((5.0f + num(l, 2)) / 10.0f);
        if (c.f < 2) c.f = 1;
        c.f = std::min(c.f, 9);
        c.t = std::min(std::max(static_cast<int32_t>((5.0f + num(l, 3)) / 10.0f), c.f), 9);
        c.level = num(l, 0);
        // The class height is shared evenly among its patterns: a row with level 10 and patterns
        // 20 to 40, followed by level 16, gives f 2, t 4 and three steps of 2.
        c.step = (num(l + 1, 0) - num(l, 0)) / static_cast<float>(c.t - c.f + 1);
        c.colour = nint(num(l, 1));
        classes.push_back(c);
        total += c.t - c.f + 1;
    }
    return Step::next;
}

// 11. Iso-areas and iso-solids.
Step writeBands(HisolSteps& s, int32_t& status) {
    if (s.mode == 1) return Step::next;
    ScatteredContourRun& run = s.run;
    const bool en = s.en;
    const OPTDLG::MeasuredContourOptions& options = s.options;
    const std::string bls = s.tmp + s.name + ".bls";
    // Appending needs both an appended line file and band data already there; otherwise the file
    // is begun anew.
    bool areasAppend = s.append;
    if (!exists(bls, status)) areasAppend = false;
    if (status > 0) return Step::fail;
    std::vector<BandClass> classes;
    int32_t n = 0, total = 0;
    if (readClasses(s, classes, n, total, status) == Step::fail) return Step::fail;
    Writer areas{bls, areasAppend};
    // With 3 to 20 rows, that is 2 to 19 classes, each class gets a layer of its own; otherwise
    // all bands share the one layer written here.
    const bool classLayers = n >= 3 && n <= 20;
    if (!classLayers) {
        areas.layer(options.isoAreas ? (en ? "isoareas" : "isoflaechen") : "isosolids", status);
        if (status > 0) return Step::fail;
    }
    const BandInput in{run.triangles.first(3 * s.ntri), static_cast<int32_t>(s.ntri), s.rx, s.ry, s.values,
                       static_cast<int32_t>(s.np), s.ox, s.oy};
    // The literal is split after the escape because the following c is a hexadecimal digit and
    // would be read as part of it.
    const std::string caption = options.isoAreas ? (en ? "Isoarea construction" : "Isofl\xE4" "chenkonstruktion")
                                                 : (en ? "Isosolid construction" : "Isosolidkonstruktion");
    // Iso-areas are built with an open graphic whose legend line shows the progress; iso-solids
    // use the progress display instead. If both options are set, the areas are built.
    if (options.isoAreas) {
        COMPOSE::GRAOPIS(run.xmin, run.xmax, run.ymin, run.ymax, 1.0f, status);
        if (status > 0) return Step::fail;
        GRALEG(caption);
        float answer = 8.0f;
        GETVALUE(en ? "Maximum of aggregations" : "Maximalzahl Aggregationen", 3.0f, 30.0f, answer);
        // The fraction is cut off. An answer below 1 becomes 3, one above 30 becomes 30.
        s.maxAggregations = static_cast<int32_t>(answer);
        if (s.maxAggregations < 1) s.maxAggregations = 3;
        s.maxAggregations = std::min(s.maxAggregations, 30);
    } else {
        GEOWORK(caption, 0.0f);
    }
    int32_t done = 0;
    for (size_t l = 0; l < classes.size(); ++l) {
        const BandClass& c = classes[l];
        float level = c.level;
        // Patterns are negative tens going down with each step: f 2 and t 4 give -20, -30 and -40.
        int32_t pattern = -10 * c.f;
        for (int32_t step = c.f; step <= c.t; ++step) {
            if (classLayers) {
                areas.layer(className(static_cast<int32_t>(l + 1)), status);
                if (status > 0) return Step::fail;
            }
            if (options.isoAreas) {
                // Writes to the same file as the layer elements, so it is given the same append
                // setting as the writer.
                ISOAGGR(bls, in, level, c.step, c.colour, pattern, areasAppend, s.maxAggregations, status);
            } else {
                ISOFAD(bls, in, level, c.step, c.colour, pattern, areasAppend, status);
            }
            if (status > 0) return Step::fail;
            areas.wrote = true;
            level += c.step;
            pattern -= 10;
            ++done;
            const float percent = 100.0f * static_cast<float>(done) / static_cast<float>(std::max(total, 1));
            if (options.isoAreas) {
                char t[40];
                std::snprintf(t, sizeof t, ":%5.0f %%", static_cast<double>(percent));
                GRALEG(FIXEDTEXT::fit(caption + t, 72));
            } else {
                GEOWORK(caption, 0.1f + percent);
            }
        }
    }
    if (!options.isoAreas) GEOWORK(caption, 100.0f);
    areas.close(status);
    if (status > 0) return Step::fail;
    return Step::next;
}

// 12. Gradient arrows; 14. the display.
Step showGraphic(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    const OPTDLG::MeasuredContourOptions& options = s.options;
    // Arrows are drawn with contour lines alone; colour 0 switches them off.
    if (s.mode == 1 && options.arrowColour != 0) {
        ISOPFEIL(s.tmp + s.name + ".arr", run.triangles.first(3 * s.ntri), static_cast<int32_t>(s.ntri),
                 run.x.first(s.np), run.y.first(s.np), s.values, static_cast<int32_t>(s.np), s.append,
                 options.arrowLength, options.arrowSpacing, options.arrowColour, status);
        if (status > 0) return Step::fail;
    }

    std::span<double> xs, ys;
    int32_t size = 0;
    if (!DISPLAY::graphicBlock(xs, ys, size, status)) return Step::fail;
    // Holds the choice for this display only; each way out below sets it back to true.
    BLOCK.topography = options.topography;
    // With no topography wanted it counts as already done.
    bool topDone = !options.topography;
    ISOBLNSP(s.lin, run.xmin, run.xmax, run.ymin, run.ymax, topDone,
             {run.workX, run.workY, s.workCapacity, xs, ys, size}, status);
    if (status > 0) {
        BLOCK.topography = true;
        return Step::fail;
    }
    BLOCK.section = false;
    BLOCK.mapView = true;
    BLOCK.diagram = false;
    // A contour map: the second of the graphic kinds.
    PLOT.plotKind = {0, 1, 0, 0, 0};
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(s.lin, 256), FIXEDTEXT::fit(s.iso + s.name + ".gl2", 256), run.labelX,
                           run.labelY, static_cast<int32_t>(std::min(run.labelX.size(), run.labelY.size())), true,
                           status);
    BLOCK.topography = true;
    if (status > 0) return Step::fail;
    return Step::next;
}

// 15. Names beginning with "hi".
Step offerCopy(HisolSteps& s, int32_t& status) {
    ScatteredContourRun& run = s.run;
    std::string& name = s.name;
    const std::string& iso = s.iso;
    if (name.size() >= 2 && name[0] == 'h' && name[1] == 'i' && exists(iso + name + ".lin", status)) {
        // The name changes from hi12 to h_12 here and in the caller's data set, and it stays
        // changed when the copy is declined.
        name[1] = '_';
        run.dataSet[1] = '_';
        if (exists(iso + name + ".lin", status)) {
            const std::string target = iso + name + ".bln";
            const std::string question = s.en ? "Saving the Lin-file as " + target
                                              : "Lin-File als " + target + " speichern";
            if (DAFFIRM(question.substr(0, 72), 2)) {
                int32_t ierr = 0;
                // The source name is put together again from "hi" and the rest, because name
                // already carries the underscore.
                GEOCOPY(iso + "hi" + name.substr(2) + ".lin", target, ierr);
                if (ierr != 0) return Step::fail;
                bool top = true;
                DISPLAY::ISOPSHOW(FIXEDTEXT::fit(iso + name + ".lin", 256), " ", run.labelX, run.labelY,
                                  static_cast<int32_t>(std::min(run.labelX.size(), run.labelY.size())), top, true,
                                  status);
                if (status > 0) return Step::fail;
            }
        }
    }
    return Step::next;
}

}  // namespace

void ISOHISOL(ScatteredContourRun& run, int32_t& status) {
    status = 0;
    const auto fail = [&] {
        // A step may fail without setting a status, as a failed copy does; the caller still gets a
        // positive one.
        if (status <= 0) status = 1;
        CATERR(kRoutine);
    };
    HisolSteps s{run};
    s.en = english();
    std::string out;
    if (!folderOf("geotmp", s.tmp, status) || !folderOf("geoout", out, status)) return fail();
    s.iso = out + "isoline/";
    std::error_code ec;
    fs::create_directories(s.iso, ec);
    s.name = FIXEDTEXT::trimRight(run.dataSet);
    s.lin = s.tmp + s.name + ".lin";
    // Cut to the shortest of the arrays, with a negative count taken as 0, so that the steps can
    // index x, y and value up to np without further tests.
    s.np = std::min({run.x.size(), run.y.size(), run.value.size(), static_cast<size_t>(std::max(run.np, 0))});
    s.ntri = std::min(run.triangles.size() / 3, static_cast<size_t>(std::max(run.ntri, 0)));

    const Step ended = runSteps(s, status,
                                {chooseTarget, readOptions, writePoints, chooseProducts, chooseLevels, writeLines,
                                 writeBands, showGraphic, offerCopy});
    if (ended == Step::fail) return fail();
    // A stop leaves status as the step set it; a run that went through to the end returns 0.
    if (ended == Step::stop) return;
    status = 0;
}

}  // namespace TLV
