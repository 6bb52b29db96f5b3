/*
 * Runs the menu actions 9 to 23 on a triangulated run. surfaceAction selects by code; the larger
 * actions have helpers of their own, the others are set up in its switch and passed to the
 * interpolation, section and contour routines. Those routines work on views of the run's vectors,
 * not on copies, so the vectors must keep their size while an action runs. Scratch space is either
 * a named block of the work area, opened and closed within one action, or the caller's two buffers
 * arguments.a and arguments.b. A positive status means that a message was given and the run ends,
 * while a cancelled dialog leads back to the menu.
 */
#include "orvantie_actions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "flacon.h"
#include "flafit.h"
#include "flagrd.h"
#include "geoipolv.h"
#include "ipol3.h"
#include "ipolgri.h"
#include "ippol.h"
#include "isohcut.h"
#include "isohisol.h"
#include "measured_services.h"
#include "measured_tools.h"
#include "points.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {

namespace {

// The view ends at the triangles in use, since the vector may be longer than that: a count of 5
// gives 15 entries, or 12 if only 12 are stored. A negative count gives an empty view.
std::span<const int32_t> corners(const MeasuredRun& run) {
    return std::span<const int32_t>(run.triangles).first(
        std::min(run.triangles.size(), 3 * static_cast<size_t>(std::max(run.triangleCount, 0))));
}

// Cuts the coordinates and values to the np measured points, because the run's vectors may have
// spare room behind them. Each of the three vectors must hold at least np entries, as first(n)
// does not check this.
TriangulatedSurface surfaceOf(const MeasuredRun& run) {
    const size_t n = static_cast<size_t>(std::max(run.np, 0));
    return {corners(run), run.triangleCount, std::span<const double>(run.x).first(n),
            std::span<const double>(run.y).first(n), std::span<const float>(run.value).first(n), run.np};
}

// Whether the chunks taken in the open block found room (taken) and the
// work area is not short: otherwise ORVANTIE 10 with the missing
// kilobytes, the block closed and status 1.
bool roomInBlock(const char* block, bool taken, int32_t& status) {
    // After a false result the block is already closed, so the caller returns at once and does not
    // close it again.
    if (taken && AREA::enoughSpace("ORVANTIE", 10, status)) return true;
    // A positive status is kept as it stands and no second message is given.
    if (status <= 0) {
        int64_t f = 0;
        AREAFR(f);
        CatValues v;
        // The argument is held at -1 or below, so a shortage is reported even when some words are
        // free: f = 500 is passed as -1, f = -3000 as it is.
        v.i(AREA::missingKilobytes(std::min<int64_t>(f, -1)));
        CATMESS("ORVANTIE", 10, v, status);
        status = 1;
    }
    // Closing gets a status variable of its own, so that its result cannot overwrite the error in
    // status.
    int32_t closing = 0;
    AREABCLS(block, closing);
    return false;
}

// The raster grids: the capacity from the free words f of the work area
// (ASCII and Surfer grids 2 f - 2 cells up to 50 000 000, the binary grid
// f - 100 up to 25 000 000), the triangle table in a chunk of block
// "flagrd".
void rasterGrid(MeasuredRun& run, int32_t code, int32_t& status) {
    AREABOPN("flagrd", status);
    if (status != 0) return;
    int64_t f = 0;
    AREAFR(f);
    // n counts 4-byte cells, two to a word of the work area. With f = 1000 the ASCII and Surfer
    // grids get 1998 cells in 999 words, the binary grid 900 cells in 450 words. When f is too
    // small n is zero or negative, no chunk is asked for and roomInBlock reports the shortage.
    const int64_t n = code == 11 ? std::min<int64_t>(f - 100, 25000000) : std::min<int64_t>(2 * f - 2, 50000000);
    int64_t address = 0;
    std::span<int32_t> table;
    if (n > 0) table = AREA::chunkOf<int32_t>((n + 1) / 2, address);
    if (!roomInBlock("flagrd", n > 0, status)) return;
    const TriangulatedSurface s = surfaceOf(run);
    // The grid routine is told the size of the chunk really obtained if that is less than n, so it
    // cannot count on cells that are not there.
    const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(n, table.size()));
    if (code == 10) FLAGRDAA(run.dataSet, s, table, capacity, run.xmin, run.xmax, run.ymin, run.ymax, status);
    if (code == 11) FLAGRDAB(run.dataSet, s, table, capacity, run.xmin, run.xmax, run.ymin, run.ymax, status);
    if (code == 12) FLAGRDSA(run.dataSet, s, table, capacity, run.xmin, run.xmax, run.ymin, run.ymax, status);
    int32_t closing = 0;
    AREABCLS("flagrd", closing);
    // An error of the grid routine goes before one from closing the block, which is passed on only
    // when the grid itself ended with 0.
    if (status == 0) status = closing;
}

// The points table chosen in the data folder (Cancel: back to the menu).
void pointsTable(MeasuredRun& run, int32_t& status) {
    std::string folder;
    if (!folderOf("geodbs", folder, status)) return;
    std::string path = folder, name, full;
    const std::array<std::string, 1> extensions{"dbf"};
    int32_t selector = 0;
    FILSELBX(false, path, name, extensions, 1, full, selector);
    // Selector 130 is treated as a failure of the dialog: it gives message 190 and ends the run,
    // unlike the negative selector below.
    if (selector == 130) {
        CATMESS("ORVANTIE", 190, CatValues{}, status);
        status = 1;
        return;
    }
    // Trailing blanks are cut first, so that an answer of blanks only counts as no choice. Status
    // is left alone in that case.
    const std::string chosen = FIXEDTEXT::trimRight(full);
    if (selector < 0 || chosen.empty()) return;
    const TriangulatedSurface s = surfaceOf(run);
    IPOL3(chosen, s.x, s.y, s.z, s.np, s.triangles, s.ntri, status);
}

// The parameter tables: the question, the tables, per table the layers.
void parameterTables(MeasuredRun& run, int32_t code, int32_t& status) {
    const bool en = english();
    const bool centre = code == 14;
    // Asked once, before the tables are chosen, and valid for all of them. The interpolation
    // routines take the opposite sense, hence !blank in their calls.
    const bool blank = DAFFIRM(en ? (centre ? "Do you want to zero all w and wexp before the interpolation process"
                                            : "Do you want to zero all w and wexp before the interpolation is done")
                                  : "Sollen vor der Interpolation alle w und wexp Null gesetzt werden",
                               3);
    const std::vector<std::string> names = parameterTableNames(INSTALL.projectCode);
    std::vector<std::string> shown;
    // The list shows names in fields of 12 characters, just enough for a four-letter prefix with
    // "para.dbf". The padding is cut off again before the table is looked up.
    for (const std::string& n : names) shown.push_back(FIXEDTEXT::fit(n, 12));
    // Holds at least one entry, so that the selection has a place to write to even when the
    // project has no parameter tables.
    std::vector<std::string> chosen(std::max<size_t>(shown.size(), 1));
    int32_t nchosen = 0;
    GETSELDB(en ? (centre ? "Interpolation parameter datasets" : "Interpolation with average parameter datasets")
                : (centre ? "Interpolation Parameterdateien" : "Interpolation mit Mittelung Parameterdateien"),
             shown, static_cast<int32_t>(shown.size()), chosen, nchosen);
    const TriangulatedSurface s = surfaceOf(run);
    for (int32_t k = 0; k < nchosen; ++k) {
        const std::string table = FIXEDTEXT::trimRight(chosen[static_cast<size_t>(k)]);
        if (table.empty()) continue;
        std::string path;
        // A failure at one table ends the whole action. Tables handled earlier in the loop are not
        // put back.
        if (!findTable(table, path, true, "orvantie", status)) return;
        int32_t ni1 = 0, nj1 = 0, nl = 0;
        SPLDIM(path, ni1, nj1, nl, status);
        if (status != 0) return;
        std::vector<std::string> layers;
        // The labels are numbered from 1 without gaps, so the position chosen in the list is also
        // the layer number given to the interpolation.
        for (int32_t l = 1; l <= nl; ++l) {
            char t[16];
            std::snprintf(t, sizeof t, "MGWL%4d", l);
            layers.push_back(t);
        }
        int32_t second = 0;
        const int32_t first = GETSELK2(
            (en ? (centre ? "Model aquifer " : "Model groundwater layer ") : "Modellgrundwasserleiter ") + table,
            en ? "to" : "bis", layers, nl, layers.empty() ? std::string() : layers[0], second);
        // No layer chosen skips this table only; the next chosen table is still offered.
        if (first < 1) continue;
        // The two layers may be picked in either order: 5 and then 2 gives layers 2 to 5. Without
        // a second choice, 5 alone gives 5 to 5.
        const int32_t lo = second > 0 ? std::min(first, second) : first, hi = second > 0 ? std::max(first, second) : first;
        // The table's edit, from the reading of its grid to its
        // replacement, under its lock.
        TABLELOCK::Lock lock;
        // The lock is taken after the layers are chosen, so the table is not held while that
        // dialog is open.
        if (!lock.take(path, TABLELOCK::Mode::Edit, "orvantie", status)) return;
        AREABOPN("ippol", status);
        if (status != 0) return;
        if (centre)
            IPPOL(path, s, lo, hi, !blank, status);
        else
            IPPOLM(path, s, lo, hi, !blank, status);
        // The block is closed in each pass, also after a failed interpolation, because the next
        // table opens it again under the same name.
        int32_t closing = 0;
        AREABCLS("ippol", closing);
        if (status == 0) status = closing;
        if (status != 0) return;
    }
}

// The characteristic of the pit whose floor the run's surface is: the
// pit level table <geoout>/database/<data set>res.dbf, the curves and the
// text tables.
void pitCharacteristic(MeasuredRun& run, const ToolArguments& arguments, int32_t& status) {
    std::string output;
    if (!folderOf("geoout", output, status)) return;
    // The folders of the results are made when the output folder has
    // none yet.
    std::error_code ec;
    // The folder names are appended directly, so output must end with a path separator. The error
    // code form does not throw on a file system error, and a folder that exists already is no
    // error.
    for (const char* sub : {"database", "result"}) std::filesystem::create_directories(output + sub, ec);
    std::string table =
        FIXEDTEXT::fit(output + "database" + INSTALL.pathSeparator + FIXEDTEXT::trimRight(run.dataSet) + "res.dbf", 256);
    std::vector<double> levels(kMostPitLevels), areas(kMostPitLevels);
    int32_t nlev = 0;
    const std::span<double> labelX = AREA::viewAs<double>(arguments.a), labelY = AREA::viewAs<double>(arguments.b);
    const TriangulatedSurface s = surfaceOf(run);
    // The label capacity is the smaller of the two buffer sizes, since x and y are filled in
    // pairs.
    FLACAL(run.dataSet, table, s.triangles, s.x, s.y, s.z, s.ntri, levels, areas, nlev, labelX, labelY,
           static_cast<int32_t>(std::min(labelX.size(), labelY.size())), status);
    if (status > 0) return;
    // A negative status becomes 0 here, so that the caller goes back to the menu.
    status = 0;
}

// The extent points of the run's surface, with room for one per measured
// point in the block "ipolv" while the file is written (more than that are
// kept all the same).
void arealExtent(MeasuredRun& run, int32_t& status) {
    AREABOPN("ipolv", status);
    if (status != 0) return;
    // At least one point is asked for, so that a chunk of size zero is not mistaken for a
    // shortage.
    const int64_t n = std::max(run.np, 1);
    int64_t address = 0;
    // Only whether the chunks can be had matters; their addresses are not used and the points go
    // into the ExtentPoints object. For 1000 points this asks for 1000 + 1000 + 500 words.
    const bool room = !AREA::chunkOf<double>(n, address).empty() && !AREA::chunkOf<double>(n, address).empty() &&
                      !AREA::chunkOf<int32_t>((n + 1) / 2, address).empty();
    if (!roomInBlock("ipolv", room, status)) return;
    const TriangulatedSurface s = surfaceOf(run);
    ExtentPoints points;
    GEOIPOLV(run.path, s.x, s.y, s.z, points, s.triangles, s.ntri, status);
    int32_t closing = 0;
    AREABCLS("ipolv", closing);
    if (status == 0) status = closing;
}

// The coupling of the pit lake with the groundwater model, by the mining
// family's driver; a cancel is no error.
void pitCoupling(MeasuredRun& run, int32_t& status) {
    const auto couple = measuredServices().createCoupling;
    // The coupling is a function pointer that may be unset. The user is then told so, and status
    // stays as it was, so the menu goes on.
    if (couple == nullptr) {
        DAFFIRM(english() ? "This action is not available yet." : "Diese Aktion ist noch nicht verf\xFC" "gbar.", 1);
        return;
    }
    const TriangulatedSurface s = surfaceOf(run);
    couple(INSTALL.projectCode, run.dataSet, s.x, s.y, s.z, s.np, s.triangles, s.ntri, status);
    if (status < 0) status = 0;
}

}  // namespace

float contourLevel(float lowest, float highest) {
    const bool en = english();
    char prompt[120];
    std::snprintf(prompt, sizeof prompt, en ? " Value between %7.2f m and%7.2f m" : " Wert zwischen %7.2f m und%7.2f m",
                  static_cast<double>(lowest), static_cast<double>(highest));
    // The answer starts as 20 blanks in each round, so nothing of a rejected entry remains. If
    // lowest is above highest, as valueRange leaves them when it finds no value, no number can
    // pass and only a blank answer ends the loop.
    for (;;) {
        std::string text(20, ' ');
        GETTEXT(prompt, text);
        if (FIXEDTEXT::isBlank(text)) return -10000.0f;
        float value = 0.0f;
        int32_t flag = 0;
        GEOREA(text, value, flag);
        // Both bounds are allowed. Text that cannot be read as a number sets flag and leads to the
        // question again, without a message from here.
        if (flag == 0 && value >= lowest && value <= highest) return value;
    }
}

// Starts from a reversed range, so the first accepted value sets both ends. The values 3.5, 1e38
// and 7.0 give 3.5 to 7.0, because 1e38 marks a missing value.
void valueRange(const MeasuredRun& run, float& lowest, float& highest) {
    lowest = 1.0e38f;
    highest = -1.0e38f;
    for (size_t k = 0; k < std::min(run.value.size(), static_cast<size_t>(std::max(run.np, 0))); ++k) {
        const float v = run.value[k];
        // Written as a negated test so that a NaN is skipped as well, since it fails both
        // comparisons.
        if (!(v > -1.0e35f && v < 1.0e35f)) continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
}

// The result only says whether the code belongs here: true also comes back after a failure or a
// cancel, so the caller must look at status too.
bool surfaceAction(MeasuredRun& run, const ToolArguments& arguments, int32_t code, RunRequest& /*request*/,
                   int32_t& status) {
    status = 0;
    switch (code) {
        case 9: {
            ISOINTR(run.x, run.y, run.value, run.np, corners(run), run.triangleCount, status);
            return true;
        }
        case 10:
        case 11:
        case 12:
            rasterGrid(run, code, status);
            return true;
        case 13:
            pointsTable(run, status);
            return true;
        case 14:
        case 15:
            parameterTables(run, code, status);
            return true;
        case 16:
        case 17: {
            const size_t n = static_cast<size_t>(std::max(run.np, 0));
            ScatteredContourRun c;
            c.menuCode = code;
            c.cut = run.cut;
            c.riverPoints = run.riverPoints;
            // Tracing needs three neighbours for each triangle: 100 triangles call for 300
            // entries.
            c.tracing = run.neighbours.size() >= 3 * static_cast<size_t>(std::max(run.triangleCount, 0));
            c.np = run.np;
            c.ntri = run.triangleCount;
            c.xmin = run.xmin;
            c.xmax = run.xmax;
            c.ymin = run.ymin;
            c.ymax = run.ymax;
            c.dataSet = run.dataSet;
            c.triangles = corners(run);
            c.neighbours = std::span<int32_t>(run.neighbours).first(c.triangles.size());
            c.usable = run.usable;
            c.numbers = run.number;
            c.x = std::span<const double>(run.x).first(n);
            c.y = std::span<const double>(run.y).first(n);
            c.value = std::span<const float>(run.value).first(n);
            c.names = run.name;
            c.colour = run.colour;
            c.symbol = run.symbol;
            c.workX = AREA::viewAs<double>(arguments.a);
            c.workY = AREA::viewAs<double>(arguments.b);
            // The label arrays are the same memory as the work arrays, so whatever is written to
            // one pair replaces the content of the other.
            c.labelX = c.workX;
            c.labelY = c.workY;
            ISOHISOL(c, status);
            // The contour routine may change the data set name in c. Copying it back makes the
            // later actions of this run build their file names from the new one.
            run.dataSet = c.dataSet;
            return true;
        }
        case 18: {
            // x and y are passed as writable views of the run, the values as read-only. The point
            // count must not be negative, as it is converted to a size directly.
            const std::span<double> labelX = AREA::viewAs<double>(arguments.a), labelY = AREA::viewAs<double>(arguments.b);
            ISOHCUT(run.dataSet, std::span<double>(run.x).first(size_t(run.np)), std::span<double>(run.y).first(size_t(run.np)),
                    std::span<const float>(run.value).first(size_t(run.np)), run.np, corners(run), run.triangleCount,
                    labelX, labelY, static_cast<int32_t>(std::min(labelX.size(), labelY.size())), status);
            return true;
        }
        case 19: {
            // The range anew, without the markers.
            valueRange(run, run.vmin, run.vmax);
            // The new range stays in the run, so a later contour polygon (20) asks for its level
            // within these bounds.
            FLACONMX(run.dataSet, run.vmin, run.vmax, AREA::viewAs<double>(arguments.a),
                     AREA::viewAs<double>(arguments.b), status);
            return true;
        }
        case 20: {
            const float level = contourLevel(run.vmin, run.vmax);
            // The value -10000 is contourLevel's sign for no answer; nothing in the run has been
            // changed at this point.
            if (level <= -10000.0f) return true;
            // A run without an outer contour counts its first contour as
            // one point.
            int32_t first = run.contour.empty() ? 0 : run.contour[0];
            if (first == 0) {
                if (!run.contour.empty()) run.contour[0] = 0;
                first = 1;
            }
            ContourCut cut;
            cut.name = run.dataSet;
            const size_t n = static_cast<size_t>(std::max(run.np, 0));
            cut.x = std::span<const double>(run.x).first(n);
            cut.y = std::span<const double>(run.y).first(n);
            // The values go as a writable view, so a change made by the contour routine would
            // remain in the run.
            cut.value = std::span<float>(run.value).first(n);
            cut.triangles = corners(run);
            cut.triangleCount = run.triangleCount;
            cut.contour = run.contour;
            // The length of the first contour entry, its count included. The count may be
            // negative, so its size is taken: 40 or -40 gives 41, and a run without an outer
            // contour gives 2.
            cut.bound = std::abs(first) + 1;
            cut.level = level;
            cut.tolerance = 0.05;
            cut.scratchX = AREA::viewAs<double>(arguments.a);
            cut.scratchY = AREA::viewAs<double>(arguments.b);
            FLACON(cut, status);
            return true;
        }
        case 21:
            pitCharacteristic(run, arguments, status);
            return true;
        case 22:
            arealExtent(run, status);
            return true;
        case 23:
            pitCoupling(run, status);
            return true;
        // Codes outside 9 to 23 are left to the caller, with status 0.
        default:
            return false;
    }
}

}  // namespace TLV
