/*
 * Computes the coupling of a remaining pit with a saved model run. CREATECOUPLING leads: it sets
 * the options, lets READGEO choose and load the run, has ISOTOPO turn the topology into element
 * records with footprints, and then runs dialog, height calculation, cut-off, coupling and the
 * chosen outputs. The steps share gData and the arrays of the work area, so their order is fixed:
 * ISOTOPO needs the topology and the subcell division that loadRun leaves behind. Status 0 means
 * go on; anything else stops the chain, and a cancelled file choice also travels this way.
 */
#include "pitcoupling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isomax.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/base/utilit90.h"

namespace PITCOUPLING {

namespace {

namespace fs = std::filesystem;

// The state shared by the steps: run folder, options, element records. Its options are set afresh
// by CREATECOUPLING, its elements by ISOTOPO.
CouplingData gData;
// The height method survives the runs of a program run.
int32_t gMethod = 1;

bool english() {
    return INSTALL.language == 1;
}

void box(const char* englishText, const char* germanText) {
    TLV::DAFFIRM(english() ? englishText : germanText, 1);
}

// TALVERON 20 with the path: an inquiry or read that failed.
void pathMessage(const std::string& path, int32_t& status) {
    CatValues v;
    // Longer paths are cut to their first 64 characters, so the message may lack the file name.
    v.a(path.size() > 64 ? path.substr(0, 64) : path, 64);
    CATMESS("TALVERON", 20, v, status);
    if (status <= 0) status = 1;
}

// Two results: the return value tells whether the inquiry worked, `there` whether a regular file
// was found. A missing file is no failure, which lets loadRun fall back on the run's general file.
bool exists(const std::string& path, bool& there, int32_t& status) {
    std::error_code ec;
    there = fs::is_regular_file(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        pathMessage(path, status);
        return false;
    }
    return true;
}

// Reads an array file into the work area under the name it holds, which
// must be the expected one (an earlier array of that name is replaced).
bool loadAs(const std::string& path, std::string_view expected, int32_t& status) {
    // The old array goes before the new one is read, so a failed read leaves no array of the
    // expected name from an earlier run.
    if (const int32_t old = MEMNR(expected); old != 0) {
        MEMDEL(old, status);
        if (status > 0) return false;
    }
    std::string name(10, ' ');
    MEMIN(name, path, status);
    if (status > 0) return false;
    if (FIXEDTEXT::trimRight(name) != expected) {
        // An array read under another name is taken out of the work area again before the failure
        // is reported.
        if (const int32_t wrong = MEMNR(FIXEDTEXT::trimRight(name)); wrong != 0) MEMDEL(wrong, status);
        pathMessage(path, status);
        return false;
    }
    return true;
}

// The files of one time differ in their first two letters alone: "xx0012" with "fv" gives
// "fv0012".
std::string withPrefix(const std::string& name, std::string_view two) {
    std::string n = name;
    n.replace(0, std::min<size_t>(2, n.size()), two);
    return n;
}

// Metres of a main-grid line as the line tables hold it (hundredths, or
// ten-thousandths after the contour tool's centimetre choice).
double lineMetres(int32_t line) {
    // A line value of 12550 is 125.5 m in hundredths and 1.255 m in ten-thousandths.
    return line / (TLV::STRUCTURE.linesInCentimetres ? 10000.0 : 100.0);
}

int32_t nearestInt(float v) {
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

CouplingData& data() {
    return gData;
}

// Sets the height method back as well, which a new CREATECOUPLING call does not do.
void reset() {
    gData = CouplingData{};
    gMethod = 1;
}

// Loads a run without any file dialog. The folder must end with the separator, because file names
// are appended to it directly. A failure leaves a positive status and "readgeo" on the traceback.
void loadRun(std::string_view folder, std::string_view chosen, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("readgeo");
    };
    gData.runFolder = std::string(folder);
    gData.chosenFile = std::string(chosen);
    const std::string& run = gData.runFolder;
    const std::string name = gData.chosenFile;
    // Local grids.
    bool there = false;
    const std::string magnify = run + "magnify";
    if (!exists(magnify, there, status)) return fail();
    // Emptied even when the run has no magnify file; otherwise the local grids of an earlier run
    // would stay in force.
    TLV::resetModelStructure();
    if (there) {
        TLV::MAGNIFRD(magnify, status);
        if (status > 0) return fail();
    }
    // The neighbour index: divindst, then the time's own finite-volume
    // index, else the run's. A missing file loads nothing, and the
    // structure was emptied above, so that no earlier run's index is used.
    TLV::RDDIVST(run + std::string(ARR::divindst), status);
    if (status > 0) return fail();
    const std::string ownIndex = run + withPrefix(name, "fv");
    if (!exists(ownIndex, there, status)) return fail();
    TLV::RDFVIND(there ? ownIndex : run + "fvindex", status);
    if (status > 0) return fail();
    // The topology: the time's own, else the run's.
    std::string topology = run + withPrefix(name, "to");
    if (!exists(topology, there, status)) return fail();
    if (!there) {
        topology = run + std::string(ARR::topology);
        if (!exists(topology, there, status)) return fail();
    }
    if (!there) {
        TLV::DAFFIRM("Topology not found", 1);
        status = 1;
        return fail();
    }
    if (!loadAs(topology, ARR::topology, status)) return fail();
    int32_t columns = 0, rows = 0;
    if (!TLV::arrayExtents(ARR::topology, columns, rows, status)) return fail();
    // A topology of 14 columns is converted, and its extents are read again since the code after
    // this branch relies on 12 columns.
    if (columns == 14) {
        // The ground level comes with the conversion.
        TLV::TOPO1412(status);
        if (status > 0) return fail();
        if (!TLV::arrayExtents(ARR::topology, columns, rows, status)) return fail();
    } else {
        // The run's ground level when it has one (the element tops serve
        // otherwise).
        if (const int32_t old = MEMNR(ARR::pavgel); old != 0) {
            MEMDEL(old, status);
            if (status > 0) return fail();
        }
        const std::string terrain = run + "terrain";
        if (!exists(terrain, there, status)) return fail();
        if (there) {
            std::string read(10, ' ');
            MEMIN(read, terrain, status);
            if (status > 0) return fail();
            read = FIXEDTEXT::trimRight(read);
            // The terrain file may hold its array under another name. It is then copied into a new
            // pavgel of the same dimensions and the source is deleted; each step runs only if the
            // one before succeeded.
            if (read != ARR::pavgel) {
                const int32_t from = MEMNR(read);
                int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, index = 0;
                MEMDIM(from, length, d1, d2, d3, d4, status);
                if (status <= 0) MEMDEF(ARR::pavgel, MEMORYMOD::kReal, 4, d1, d2, d3, d4, index, status);
                if (status <= 0) MEMCOP(from, index, status);
                if (status <= 0) MEMDEL(from, status);
                if (status > 0) return fail();
            }
        }
    }
    // Tested after both branches, so it catches an unknown column count as well as a conversion
    // that did not give 12.
    if (columns != 12) {
        pathMessage(topology, status);
        return fail();
    }
    // The neighbour index must be there and fit the topology.
    const TLV::ModelStructure& s = TLV::STRUCTURE;
    if (s.divindst.empty() || s.fvindex.empty() || s.divRows < 7) {
        box("The saved run has no neighbour index (divindst and fvindex): the coupling cannot be computed.",
            "Der gespeicherte Lauf hat keinen Nachbarindex (divindst und fvindex): die Kopplung kann nicht "
            "berechnet werden.");
        status = 1;
        return fail();
    }
    // The index has one column per element; with a different count its columns would belong to
    // other elements.
    if (s.divColumns != rows) {
        box("The neighbour index (divindst) of the saved run does not fit its topology.",
            "Der Nachbarindex (divindst) des gespeicherten Laufs passt nicht zu seiner Topologie.");
        status = 1;
        return fail();
    }
    // The model's dimensions and extent, unattended.
    AREABOPN("topo", status);
    if (status > 0) return fail();
    std::vector<float> rowsOf(12 * static_cast<size_t>(std::max(rows, 0)));
    MEMRDR(MEMNR(ARR::topology), rowsOf, status);
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, mainLayers = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // The series flag and the layer count belong to other tools. Both are saved here and put back
    // after the two calls, on failure too, so no return may be placed in between.
    const bool series = GEOISOL::ISOLINE_STATE.seriesRunning;
    const int32_t layerCount = TLVDATA.layerCount;
    GEOISOL::ISOLINE_STATE.seriesRunning = true;
    // The coupling works in the model's unit, never in centimetres.
    if (GEOISOL::EXTENT.cmOutput == 0) GEOISOL::EXTENT.cmOutput = 1;
    if (status <= 0) GEOISOL::ISODIM(rowsOf, refinementMax, columnMax, rowMax, layerMax, mainLayers, status);
    if (status <= 0)
        GEOISOL::ISOMAX(rowsOf, refinementMax, columnMax, rowMax, layerMax, mainLayers, xmin, xmax, ymin, ymax,
                        status);
    GEOISOL::ISOLINE_STATE.seriesRunning = series;
    TLVDATA.layerCount = layerCount;
    // The area is closed even after a failure, with a status of its own so that the earlier error
    // is not overwritten.
    int32_t closing = 0;
    AREABCLS("topo", closing);
    if (status <= 0 && closing > 0) status = closing;
    if (status > 0) return fail();
    // Must follow ISOMAX and ISODIM; ISOTOPO divides the cells by this number.
    gData.subcellDivision = GEOISOL::EXTENT.subcellDivision;
}

// Lets the user pick a file below the save folder and passes its folder and name to loadRun. The
// separator in gData.options has to be set beforehand.
void READGEO(int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("readgeo");
    };
    std::string root;
    if (!TLV::folderOf("geosav", root, status)) return fail();
    // A folder that does not start with the separator is relative and is put behind the directory
    // from GIBCWD, then normalized.
    if (root.empty() || root[0] != INSTALL.pathSeparator) {
        std::string project;
        TLV::GIBCWD(project);
        root = fs::path(project + root).lexically_normal().string();
    }
    while (!root.empty() && root.back() == INSTALL.pathSeparator) root.pop_back();
    std::string path = root + gData.options.sep + "save" + gData.options.sep, name(32, ' '), full(256, ' ');
    const std::array<std::string, 1> extensions{"*"};
    int32_t chosen = 0;
    TLV::FILSELBZ("h", path, name, extensions, 1, full, chosen);
    if (chosen == 130) {
        // The selector could not be shown.
        CATMESS("TALVERON", 130, CatValues(), status);
        if (status <= 0) status = 1;
        return fail();
    }
    // A cancelled choice or a blank path ends without a message or traceback entry here. The
    // status is the selector's positive code, else -1: choice 0 with a blank path gives -1.
    if (chosen != 0 || FIXEDTEXT::isBlank(full)) {
        status = chosen > 0 ? chosen : -1;
        return;
    }
    const std::string fullPath = FIXEDTEXT::trimRight(full);
    const std::string fileName = FIXEDTEXT::trimRight(name);
    TLV::GEOPFAD(fullPath, status);
    if (status > 0) return fail();
    // Cutting off the length of the file name keeps the trailing separator: "/p/save/r1/ab01" with
    // "ab01" gives "/p/save/r1/". The minimum keeps the subtraction from wrapping round when the
    // name is longer than the path.
    const std::string folder = fullPath.substr(0, fullPath.size() - std::min(fullPath.size(), fileName.size()));
    loadRun(folder, fileName, status);
    if (status > 0) CATERR("readgeo");
}

// Works in two passes: the first copies the topology rows into records, the second finds the
// footprint of each element from its grid, column and row. The records of an earlier run are
// cleared first.
void ISOTOPO(int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isotopo");
    };
    gData.elements.clear();
    int32_t columns = 0, nel = 0;
    if (!TLV::arrayExtents(ARR::topology, columns, nel, status) || columns != 12) {
        pathMessage(std::string(ARR::topology), status);
        return fail();
    }
    std::vector<float> t(12 * static_cast<size_t>(std::max(nel, 0)));
    MEMRDR(MEMNR(ARR::topology), t, status);
    if (status > 0) return fail();
    std::vector<float> ground;
    if (const int32_t g = MEMNR(ARR::pavgel); g != 0) {
        int32_t d1 = 0, d2 = 0;
        if (!TLV::arrayExtents(ARR::pavgel, d1, d2, status)) return fail();
        // A second extent of 0 counts as 1, so a one-dimensional array is read in full.
        ground.resize(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)));
        MEMRDR(g, ground, status);
        if (status > 0) return fail();
    }
    std::vector<PitElement>& el = gData.elements;
    el.resize(static_cast<size_t>(nel));
    for (size_t e = 0; e < el.size(); ++e) {
        const float* r = &t[12 * e];
        PitElement& p = el[e];
        // A negative grid number marks an element whose column and row hold packed integers. Their
        // bits are copied unchanged, since rounding them as floats would destroy the keys; the
        // second pass unpacks them.
        if (r[0] >= 0.0f) {
            p.lgrid = nearestInt(r[0]);
            p.col = nearestInt(r[1]);
            p.row = nearestInt(r[2]);
        } else {
            p.lgrid = -1;
            MOVATB(&r[1], &p.col, 4);
            MOVATB(&r[2], &p.row, 4);
        }
        p.layer = nearestInt(r[3]);
        p.zbot = r[6];
        p.thick = r[9];
        p.kf = r[10];
        // Without a ground level for the element its top serves: bottom 80 and thickness 5 give
        // 85.
        p.zbed = e < ground.size() ? ground[e] : p.zbot + p.thick;
    }
    // The geometry, grid by grid: the main grid, then the active local grids.
    const int32_t C = GEOISOL::mainColumns(), R = GEOISOL::mainRows();
    auto mainX = [&](int32_t i) { return lineMetres(GEOISOL::mainXLine(i + 1)); };  // i = 0..C
    auto mainY = [&](int32_t j) { return lineMetres(GEOISOL::mainYLine(j + 1)); };
    struct Lines {
        bool known = false;
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        int32_t s = 0, t = 0;  // columns and rows
        double x(int32_t i) const { return s > 0 ? x0 + i * (x1 - x0) / s : 0.0; }
        double y(int32_t j) const { return t > 0 ? y0 + j * (y1 - y0) / t : 0.0; }
    };
    const int32_t grids = std::clamp(GEOISOL::refinementCount(), 0, 99);
    std::vector<Lines> lines(static_cast<size_t>(grids) + 1);
    if (C > 0 && R > 0) lines[0] = {true, mainX(0), mainX(C), mainY(0), mainY(R), C, R};
    for (int32_t k = 1; k <= grids; ++k) {
        const GEOISOL::Refinement f = GEOISOL::refinement(k);
        // A grid that is inactive, empty or reaches beyond the main grid stays unknown at its own
        // index, so the grid numbers of the elements still fit the list.
        if (!f.active || f.columns < 1 || f.rows < 1 || f.is1 < 1 || f.is2 > C || f.jz1 < 1 || f.jz2 > R) continue;
        lines[static_cast<size_t>(k)] = {true, mainX(f.is1 - 1), mainX(f.is2), mainY(f.jz1 - 1), mainY(f.jz2),
                                         f.columns, f.rows};
    }
    // The cell of column i, row j of grid g; false when the grid or the cell
    // is not known.
    auto cell = [&](int32_t g, int32_t i, int32_t j, double& xa, double& xb, double& ya, double& yb) {
        if (g < 0 || g > grids) return false;
        const Lines& L = lines[static_cast<size_t>(g)];
        if (!L.known || i < 1 || i > L.s || j < 1 || j > L.t) return false;
        xa = L.x(i - 1);
        xb = L.x(i);
        ya = L.y(j - 1);
        yb = L.y(j);
        return true;
    };
    // At least 1, because the sizes of the squares are divided by it.
    const int32_t n = std::max(gData.subcellDivision, 1);
    // Remembers the cell of the latest packed element. The element of the centre square carries
    // plain indices and is recognized by matching this cell, so the records must be walked in
    // topology order.
    struct Divided {
        bool known = false;
        int32_t g = 0, i = 0, j = 0, layer = 0;
    } last;
    int32_t without = 0;
    for (size_t e = 0; e < el.size(); ++e) {
        PitElement& p = el[e];
        double xa = 0.0, xb = 0.0, ya = 0.0, yb = 0.0;
        int32_t g = p.lgrid, i = p.col, j = p.row, layer = p.layer;
        int32_t X = 0, Y = 0;
        bool square = false;
        if (p.lgrid < 0) {
            int32_t key = p.col, sub = p.row, top = 0, entry = 0;
            TLV::INDEXPK(2, key, g, i, j, layer);
            TLV::INDEXPX(2, sub, top, entry, X, Y);
            // Without valid square numbers or a known division the element gets the whole cell as
            // its footprint.
            square = X > 0 && Y > 0 && gData.subcellDivision > 0;
            last = {square, g, i, j, layer};
        } else if (last.known && last.g == g && last.i == i && last.j == j && last.layer == layer) {
            // The centre square of the divided cell.
            square = true;
            // The middle square counted from 1: a division of 3 gives 2, a division of 5 gives 3.
            X = Y = n / 2 + 1;
        }
        if (!cell(g, i, j, xa, xb, ya, yb)) {
            p.footprint = false;
            // Elements without a footprint lose their thickness, which leaves their index in the
            // list intact. Those that had none anyway are not counted for the message.
            if (p.thick > 0.0f) ++without;
            p.thick = 0.0f;
            continue;
        }
        p.footprint = true;
        if (square) {
            p.dx = (xb - xa) / n;
            // X counts from 1, so its centre lies half a square back: in a cell from 100 to 130
            // divided by 3, square 2 is 10 wide with its centre at 115.
            p.xc = xa + (X - 0.5) * p.dx;
            p.dy = (yb - ya) / n;
            p.yc = ya + (Y - 0.5) * p.dy;
        } else {
            p.xc = (xa + xb) / 2.0;
            p.dx = xb - xa;
            p.yc = (ya + yb) / 2.0;
            p.dy = yb - ya;
        }
    }
    // This is a notice, not a failure: status stays as it is and the run goes on.
    if (without > 0) {
        const std::string count = std::to_string(without);
        TLV::DAFFIRM(english() ? count + " elements lie in no known grid and have no footprint: they are left out."
                               : count + " Elemente liegen in keinem bekannten Gitter und haben keine Grundfl\xE4"
                                         "che: sie werden ausgelassen.",
                     1);
    }
}

void CREATECOUPLING(std::string_view code, std::string_view table, std::span<const double> x,
                    std::span<const double> y, std::span<const float> z, int32_t n,
                    std::span<const int32_t> triangles, int32_t ntri, int32_t& status) {
    status = 0;
    // The counts are cut to what the arrays really hold: 500 announced points with 480 values give
    // 480, and an incomplete last triangle is dropped. Negative counts become 0.
    const size_t points = std::min({static_cast<size_t>(std::max(n, 0)), x.size(), y.size(), z.size()});
    const size_t tris = std::min(static_cast<size_t>(std::max(ntri, 0)), triangles.size() / 3);
    const auto np = static_cast<int32_t>(points);
    const auto nt = static_cast<int32_t>(tris);
    // 1. The range of the values.
    float highest = -3.4028235e38f, lowest = 3.4028235e38f;
    for (size_t k = 0; k < points; ++k) {
        highest = std::max(highest, z[k]);
        lowest = std::min(lowest, z[k]);
    }
    Options& o = gData.options;
    // Clears the options of the last run, so the fields below must be filled after this line.
    o = Options{};
    o.zlakemax = highest;
    o.zpmin = lowest;
    // 2. Points without values.
    if (highest > 5.0e37f) {
        TLV::DAFFIRM(english() ? "Please interpolate the measuring points first!"
                               : "Bitte f\xFChren Sie zun\xE4" "chst Interpolation der Messstellen aus!",
                     1);
        status = 0;
        return;
    }
    // 3. Names and options (the height method stays).
    const std::string name = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(std::string(table)));
    o.prefix = FIXEDTEXT::fit(name.substr(0, std::min<size_t>(4, name.size())), 4);
    o.code = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(std::string(code))), 8);
    o.sep = INSTALL.pathSeparator;
    // The dialog starts with the method of the last run that got past it.
    o.zmethod = gMethod;
    o.enteredLevel = highest;
    auto fail = [&] { CATERR("createcoupling"); };
    // 4. The run, the records, the dialog.
    READGEO(status);
    // The status is passed on unchanged, so a cancelled choice reaches the caller as its code or
    // -1, with "createcoupling" on the traceback.
    if (status != 0) return fail();
    ISOTOPO(status);
    if (status != 0) return fail();
    SHOWOPTIONDIALOG(status);
    if (status != 0) return fail();
    // Kept only after the dialog ended with status 0; a cancelled dialog leaves the earlier method
    // in force.
    gMethod = o.zmethod;
    // 5. Selection and heights.
    const std::span<const int32_t> tri = triangles.first(3 * tris);
    // The selection comes before the heights, and both take the trimmed spans so that counts and
    // arrays agree.
    DEACTOUTELS(tri, nt, x.first(points), y.first(points), z.first(points), np);
    // A failed point location has put "ippolm" on the traceback.
    CALCHEIGHT(tri, nt, x.first(points), y.first(points), z.first(points), np, status);
    if (status != 0) return fail();
    // 6. Cut-off and coupling.
    CUTOFF();
    CALCCOUPLING(status);
    if (status != 0) return fail();
    // 7. The outputs.
    if (o.wrpara) {
        // The outputs are independent choices written in a fixed order; a failure in one leaves
        // out those after it, while files already written stay.
        WRITECUTPARA(status);
        if (status != 0) return fail();
    }
    if (o.wrcheck) {
        WRITECHECKPARA(status);
        if (status != 0) return fail();
    }
    if (o.wrrast) {
        WRITERAST(status);
        if (status != 0) return fail();
    }
}

}  // namespace PITCOUPLING

VELDRA_SUBSYSTEM(toolbox_pitcoupling, PITCOUPLING::reset)
