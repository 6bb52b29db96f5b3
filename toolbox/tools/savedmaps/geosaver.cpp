#include "geosaver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <tuple>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablefolders.h"
#include "geosav.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/plotexport/isoplan.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/display/tlvviewu.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/projects.h"
#include "toolbox/base/tlv_steps.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/base/utilit90.h"

namespace SAVEDMAPS {

namespace {

namespace fs = std::filesystem;

std::string gLastCutOut;

bool english() {
    return INSTALL.language == 1;
}

void pathMessage(std::string_view section, int32_t number, const std::string& path, int32_t& status) {
    CatValues v;
    v.a(path.size() > 64 ? path.substr(0, 64) : path, 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

bool exists(const std::string& path, bool& there, int32_t& status) {
    std::error_code ec;
    there = fs::is_regular_file(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    return true;
}

// Reads a saved array file; its name comes back.
bool load(const std::string& path, std::string& name, int32_t& status) {
    name.assign(10, ' ');
    MEMIN(name, path, status);
    if (status > 0) return false;
    name = FIXEDTEXT::trimRight(name);
    return true;
}

// Moves an array to another name (a saved array's label: its store name,
// GEOISOL::storeName) as 4-byte reals of its shape (nothing to do when it
// bears that name).
bool moveTo(const std::string& from, const std::string& target, int32_t& status) {
    const std::string to = GEOISOL::storeName(target);
    if (from == to) return true;
    const int32_t source = MEMNR(from);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(source, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    if (const int32_t old = MEMNR(to); old != 0) {
        MEMDEL(old, status);
        if (status > 0) return false;
    }
    int32_t index = 0;
    MEMDEF(to, MEMORYMOD::kReal, length, d1, d2, d3, d4, index, status);
    if (status > 0) return false;
    MEMCOP(MEMNR(from), index, status);
    if (status > 0) return false;
    MEMDEL(MEMNR(from), status);
    return status <= 0;
}

std::vector<float> topologyRows(int32_t& status) {
    int32_t columns = 0, rows = 0;
    std::vector<float> t;
    if (!TLV::arrayExtents(ARR::topology, columns, rows, status) || columns != 12) return t;
    t.resize(static_cast<size_t>(12) * static_cast<size_t>(rows));
    MEMRDR(MEMNR(ARR::topology), t, status);
    return t;
}

// Reads a topology file into the array of the topology; 14 columns are converted.
bool readTopology(const std::string& path, bool& converted, int32_t& status) {
    std::string name;
    if (!load(path, name, status)) return false;
    if (!moveTo(name, ARR::topology, status)) return false;
    int32_t columns = 0, rows = 0;
    if (!TLV::arrayExtents(ARR::topology, columns, rows, status)) return false;
    converted = columns == 14;
    if (converted) {
        TLV::TOPO1412(status);
        if (status > 0) return false;
    }
    if (!TLV::arrayExtents(ARR::topology, columns, rows, status)) return false;
    if (columns != 12) {
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    return true;
}

// Name characters from..to (1-based) replaced.
std::string withPrefix(const std::string& folder, const std::string& name, std::string_view two) {
    std::string n = name;
    n.replace(0, std::min<size_t>(2, n.size()), two);
    return folder + n;
}

// The cell of a row: grid, column, row, layer; false for parts of divided
// cells.
using CellKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;
bool keyOf(std::span<const float> t, size_t e, CellKey& key) {
    if (t[e * 12] < 0.0f) return false;
    key = {static_cast<int32_t>(std::lround(t[e * 12])), static_cast<int32_t>(std::lround(t[e * 12 + 1])),
           static_cast<int32_t>(std::lround(t[e * 12 + 2])), static_cast<int32_t>(std::lround(t[e * 12 + 3]))};
    return true;
}

// The save folder: the folder geosav (a relative one taken from the
// project's folder, so that the chosen files get whole paths), then "save".
bool savedRunFolder(std::string& folder, int32_t& status) {
    std::string root;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geosav", root, sp, blk, status);
    if (status > 0) return false;
    root = FIXEDTEXT::trimRight(root);
    if (root.empty() || root[0] != INSTALL.pathSeparator) {
        std::string project;
        TLV::GIBCWD(project);
        root = fs::path(project + root).lexically_normal().string();
    }
    while (!root.empty() && root.back() == INSTALL.pathSeparator) root.pop_back();
    folder = root + INSTALL.pathSeparator + "save" + INSTALL.pathSeparator;
    return true;
}

// The grid description from the saved run's magnifier record (MAGNIFRD)
// for a project without a parameter table, while none is loaded and the
// record knows the global grid's lines (the table, where there is one,
// also gives the magnifier code width of the run's cell keys).
void describeFromRun() {
    GRID::GridDescription& g = GRID::gridDescription();
    const int32_t m = std::min(GEOISOL::mainColumns(), GRID::kLines - 1);
    const int32_t n = std::min(GEOISOL::mainRows(), GRID::kLines - 1);
    if (g.mx != 0 || m <= 0 || n <= 0) return;
    g = GRID::GridDescription{};
    g.m = m;
    g.n = n;
    g.l = std::max(GEOISOL::mainLayers(), 1);
    g.mx = m + 1;
    g.ny = n + 1;
    g.nz = g.l;
    g.layoutKind = TLVDATA.lupewidth;
    for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = GEOISOL::mainXLine(i);
    for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = GEOISOL::mainYLine(j);
    // Lines a contour map in centimetres left scaled stay marked so, and
    // are taken back to metres with the others.
    g.linesInCentimetres = TLV::STRUCTURE.linesInCentimetres;
    g.magnifierCount = std::clamp(GEOISOL::refinementCount(), 0, GRID::kMagnifiers);
    for (int32_t k = 1; k <= g.magnifierCount; ++k) {
        const GEOISOL::Refinement r = GEOISOL::refinement(k);
        if (!r.active) continue;
        GRID::Magnifier& a = g.magnifier[static_cast<size_t>(k)];
        // The name: the record's two words of four characters.
        std::string name;
        for (const int32_t w : {TLV::STRUCTURE.magnify[static_cast<size_t>(2 * k - 1)],
                                TLV::STRUCTURE.magnify[static_cast<size_t>(2 * k)]})
            for (int c = 0; c < 4; ++c) {
                const char ch = static_cast<char>((static_cast<uint32_t>(w) >> (8 * c)) & 0xFFu);
                name += ch == '\0' ? ' ' : ch;
            }
        a.name = name;
        a.code = FIXEDTEXT::fit(r.code, 4);
        a.i1 = r.is1;
        a.i2 = r.is2;
        a.j1 = r.jz1;
        a.j2 = r.jz2;
        a.k1 = r.mg1;
        a.k2 = r.mg2;
        a.nc = r.columns;
        a.nr = r.rows;
        a.nl = r.layers;
        a.kteil = std::max(r.layerFactor, 1);
        a.iteil = r.is2 >= r.is1 ? std::max(r.columns / (r.is2 - r.is1 + 1), 1) : 1;
        a.jteil = r.jz2 >= r.jz1 ? std::max(r.rows / (r.jz2 - r.jz1 + 1), 1) : 1;
    }
}

// Points of the title graphic's scratch.
constexpr int32_t kTitleWords = 32767;

struct Pass {
    int32_t kind = 0;
    std::string folder, name, path;  // the chosen file
    std::string label, label2;
    std::vector<std::string> fields;
    bool bottom = false, terrain = false;
    // The second file of a difference has another topology than the first
    // (one of the two times has one of its own): matched cell by cell;
    // divided: one of them divides cells, so no difference of the two.
    bool twoTopologies = false, divided = false;
};

const char* const kKindsEnglish[5] = {"Piezometric heads", "Differences h", "Partial densities", "Volume flows",
                                      "Velocities"};
const char* const kKindsGerman[5] = {"Spiegelh\xF6hen", "H\xF6hendifferenz", "Partialdichten", "Volumenstr\xF6me",
                                     "Geschwindigkeiten"};
constexpr char kPrefixes[5] = {'h', 'h', 'r', 'q', 'v'};

// The first name of field f of a heads pass (1-based).
std::string headsField(const Pass& p, int32_t f) {
    std::string o = p.label;
    switch (f) {
        case 1:
            return p.label;
        case 2:
            if (o.size() >= 2) o[1] = 'o';
            return o;
        case 3:
            return "zu";
        case 4:
            return "zo";
        default:
            break;
    }
    // The further entries in the order the list offers them.
    int32_t k = 5;
    if (p.bottom) {
        if (f == k) return "zs";
        ++k;
    }
    if (p.terrain) {
        if (f == k) return ARR::pavgel;
        if (f == k + 1) {
            if (o.size() >= 2) o[1] = 'p';
            return o;
        }
    }
    return p.label;
}

// The cell of a row of either kind: grid, column, row, layer of a cell;
// for a part of a divided cell (grid below 0) -1, the bits of the packed
// key of the divided cell and of the part's packed position, and the layer.
CellKey anyKeyOf(std::span<const float> t, size_t e, bool& part) {
    CellKey key;
    part = !keyOf(t, e, key);
    if (!part) return key;
    int32_t cell = 0, position = 0;
    std::memcpy(&cell, &t[e * 12 + 1], sizeof cell);
    std::memcpy(&position, &t[e * 12 + 2], sizeof position);
    return {-1, cell, position, static_cast<int32_t>(std::lround(t[e * 12 + 3]))};
}

// The second file of a difference, aligned onto the first's topology cell
// by cell (a part of a divided cell by its cell and position); divided
// tells whether either topology divides cells, which leaves a difference
// of the two without a cell-by-cell match.
bool alignSecond(const std::string& label2, std::span<const float> first, std::span<const float> second,
                 bool& divided, int32_t& status) {
    divided = false;
    std::map<CellKey, size_t> rows;
    for (size_t e = 0; e < second.size() / 12; ++e) {
        bool part = false;
        rows[anyKeyOf(second, e, part)] = e;
        divided = divided || part;
    }
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    const std::string name = GEOISOL::storeName(label2);
    const int32_t index = MEMNR(name);
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    std::vector<float> values(static_cast<size_t>(std::max(d1, 1)));
    MEMRDR(index, values, status);
    if (status > 0) return false;
    std::vector<float> aligned(first.size() / 12, -1.0e38f);
    for (size_t e = 0; e < aligned.size(); ++e) {
        bool part = false;
        const auto at = rows.find(anyKeyOf(first, e, part));
        divided = divided || part;
        if (at != rows.end() && at->second < values.size()) aligned[e] = values[at->second];
    }
    MEMDEL(index, status);
    if (status > 0) return false;
    int32_t fresh = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, static_cast<int32_t>(aligned.size()), 0, 0, 0, fresh, status);
    if (status > 0) return false;
    MEMWTR(fresh, aligned, status);
    return status <= 0;
}

// Step 7: the saved flows of the heads' time (qf, qg, qr, qw), those that
// the run saved, under their own names.
bool loadFlows(const Pass& p, int32_t& status) {
    for (const char* pair : {"qf", "qg", "qr", "qw"}) {
        const std::string file = withPrefix(p.folder, p.name, pair);
        bool there = false;
        if (!exists(file, there, status)) return false;
        if (!there) continue;
        std::string read;
        if (!load(file, read, status) || !moveTo(read, pair, status)) return false;
    }
    return true;
}

// Whether the request is a difference of the pass's two times of their own
// topologies (matched cell by cell), and whether divided cells refuse it.
void twoTimes(const Pass& p, MapRequest& request) {
    const std::string a = FIXEDTEXT::trimRight(request.name1), b = FIXEDTEXT::trimRight(request.name2);
    const bool both = !p.label2.empty() && !b.empty() && (a == p.label2 || b == p.label2) && a != b;
    request.matchedByCell = p.twoTopologies && both;
    request.refused = request.matchedByCell && p.divided;
}

}  // namespace

std::string& lastCutOutPath() {
    return gLastCutOut;
}

void GEOMAX(int32_t& grids, int32_t& columns, int32_t& rows, int32_t& layers, double& xmin, double& xmax,
            double& ymin, double& ymax, int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("geomax"); };
    const std::vector<float> t = topologyRows(status);
    if (status > 0) return fail();
    xmin = ymin = 1.0e38;
    xmax = ymax = -1.0e38;
    grids = columns = rows = layers = 0;
    int32_t mainColumns = 0, mainRows = 0, mainLayers = 0;
    DividedCells& divided = dividedCells();
    divided = DividedCells{};
    for (size_t e = 0; e < t.size() / 12; ++e) {
        const float* r = &t[e * 12];
        const int32_t g = static_cast<int32_t>(std::lround(r[0]));
        grids = std::max(grids, g);
        if (r[0] < 0.0f && TLVDATA.lupewidth > 0)
            TLV::noteDividedPart(r[1], r[2], divided.keys, divided.largest, divided.parts);
        if (r[0] >= 0.0f) {
            columns = std::max(columns, static_cast<int32_t>(std::lround(r[1])));
            rows = std::max(rows, static_cast<int32_t>(std::lround(r[2])));
            layers = std::max(layers, static_cast<int32_t>(std::lround(r[3])));
            if (g == 0) {
                mainColumns = std::max(mainColumns, static_cast<int32_t>(std::lround(r[1])));
                mainRows = std::max(mainRows, static_cast<int32_t>(std::lround(r[2])));
                mainLayers = std::max(mainLayers, static_cast<int32_t>(std::lround(r[3])));
            }
        }
        xmin = std::min(xmin, static_cast<double>(r[4]) - r[7] / 2.0);
        xmax = std::max(xmax, static_cast<double>(r[4]) + r[7] / 2.0);
        ymin = std::min(ymin, static_cast<double>(r[5]) - r[8] / 2.0);
        ymax = std::max(ymax, static_cast<double>(r[5]) + r[8] / 2.0);
    }
    if (xmin > xmax || ymin > ymax) {
        CATMESS("GEOISOL", 100, CatValues(), status);
        return fail();
    }

    // The grid lines: the project's grid description, loaded once.
    GRID::GridDescription& g = GRID::gridDescription();
    if (g.mx == 0) {
        std::string data, shared;
        if (!TLV::tableFolders(data, shared, status)) return fail();
        std::string file;
        bool table = false;
        for (const char* name : {"par0.dbf", "para.dbf", "pa00.dbf"}) {
            // Where the engine finds it: the data folder, then the shared one.
            const std::string prefix = GRID::tablePrefix(INSTALL.projectCode);
            std::string path;
            int error = 0;
            const char where = DBASE::FINDTABLE(data, shared, prefix + name, path, error);
            if (error != 0) {
                pathMessage("TALVERON", 20, path, status);
                return fail();
            }
            table = table || where != ' ';
        }
        if (table) {
            GRID::GEOPLUP(data, shared, INSTALL.projectCode, false, file, status);
            if (status > 0) return fail();
        } else if (describeFromRun(); g.mx == 0) {
            // Neither a parameter table nor the run's magnifier record: even
            // lines over the cells' extent, as many as the global grid's
            // columns and rows (at least one).
            g = GRID::GridDescription{};
            g.m = std::clamp(mainColumns, 1, GRID::kLines - 1);
            g.n = std::clamp(mainRows, 1, GRID::kLines - 1);
            g.l = std::max(mainLayers, 1);
            g.mx = g.m + 1;
            g.ny = g.n + 1;
            g.nz = g.l;
            g.layoutKind = TLVDATA.lupewidth;
            for (int32_t i = 1; i <= g.mx; ++i)
                g.gx[static_cast<size_t>(i)] = static_cast<int32_t>(std::trunc((xmin + (xmax - xmin) * (i - 1) / g.m) * 100.0));
            for (int32_t j = 1; j <= g.ny; ++j)
                g.gy[static_cast<size_t>(j)] = static_cast<int32_t>(std::trunc((ymin + (ymax - ymin) * (j - 1) / g.n) * 100.0));
            // Where the global grid has its cells, their own edges (a grid
            // of uneven widths).
            for (size_t e = 0; e < t.size() / 12; ++e) {
                const float* r = &t[e * 12];
                if (r[0] != 0.0f) continue;
                const int32_t a = static_cast<int32_t>(std::lround(r[1])), c = static_cast<int32_t>(std::lround(r[2]));
                if (a < 1 || a > g.m || c < 1 || c > g.n) continue;
                g.gx[static_cast<size_t>(a)] = static_cast<int32_t>(std::trunc((r[4] - r[7] / 2.0) * 100.0));
                g.gx[static_cast<size_t>(a + 1)] = static_cast<int32_t>(std::trunc((r[4] + r[7] / 2.0) * 100.0));
                g.gy[static_cast<size_t>(c)] = static_cast<int32_t>(std::trunc((r[5] - r[8] / 2.0) * 100.0));
                g.gy[static_cast<size_t>(c + 1)] = static_cast<int32_t>(std::trunc((r[5] + r[8] / 2.0) * 100.0));
            }
        }
    }
    g.l = std::max(g.l, mainLayers);
    // Saved-result maps are drawn in metres: lines an earlier parameter
    // map of this program run left in centimetres are taken back.
    GRID::linesInUnit(g, false);

    // The cut-out.
    std::string clip;
    if (!PLOTEXPORT::cutOutPath(clip, status)) return fail();
    std::array<double, 4> limits = {xmin, xmax, ymin, ymax};
    if (const int32_t index = MEMNR(ARR::limits); index != 0) {
        std::vector<double> v(4);
        MEMRDD(index, v, status);
        if (status > 0) return fail();
        std::copy(v.begin(), v.end(), limits.begin());
        limits = PLOTEXPORT::limitsInUnit(limits, false);
    } else {
        // The cut-out file, or without it the older binary one (metres,
        // as this map).
        PLOTEXPORT::CutOutFrom from = PLOTEXPORT::CutOutFrom::None;
        if (!PLOTEXPORT::readAnyCutOut(clip, false, limits, from, status)) return fail();
    }
    if (gLastCutOut != clip) {
        // The whole model in the dialog's header, the kept cut-out (the
        // whole model when none is kept) in its fields, as every map asks.
        double a = limits[0], b = limits[1], c = limits[2], d = limits[3];
        PLOTEXPORT::ISOPLAN(xmin, xmax, ymin, ymax, a, b, c, d, status);
        if (status > 0) return fail();
        limits = {a, b, c, d};
        if (!PLOTEXPORT::writeCutOut(clip, limits, status)) return fail();
        gLastCutOut = clip;
    }
    // The window of this map, in metres, in the named array.
    if (!PLOTEXPORT::writeLimits(limits, false, status)) return fail();
    xmin = limits[0];
    xmax = limits[1];
    ymin = limits[2];
    ymax = limits[3];
}

namespace {

// What the steps of the viewer's passes share.
struct SaverRun {
    SaverRun(std::span<double> xs, std::span<double> ys, int32_t c) : x(xs), y(ys), capacity(c) {}
    std::span<double> x, y;
    int32_t capacity;
    bool en = false;
    std::string saveFolder;
    bool done = false;  // the viewer ends after this pass
    // Of the pass.
    Pass p;
    bool converted = false, perTime = false;
    std::string bottomPath;
};

using TLV::Step;

// 2. The kind; 3. the file.
Step chooseFile(SaverRun& s, int32_t& status) {
    const bool en = s.en;
    s.p = Pass{};
    s.converted = s.perTime = false;
    s.bottomPath.clear();
    Pass& p = s.p;
    std::vector<std::string> kinds;
    for (int k = 0; k < 5; ++k) kinds.push_back(FIXEDTEXT::fit(en ? kKindsEnglish[k] : kKindsGerman[k], 24));
    p.kind = TLV::GETSELKT(en ? "What do you want to see?" : "Was soll angezeigt werden?", kinds, 5, kinds[0]);
    s.done = true;
    if (p.kind < 1 || p.kind > 5) return Step::stop;
    std::string path = s.saveFolder, name(32, ' '), full(256, ' ');
    const std::array<std::string, 1> extensions{"*"};
    int32_t cancel = 0;
    TLV::FILSELBZ(std::string(1, kPrefixes[p.kind - 1]), path, name, extensions, 1, full, cancel);
    if (cancel == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        return Step::fail;
    }
    if (cancel != 0 || FIXEDTEXT::isBlank(full)) return Step::stop;
    s.done = false;
    p.path = FIXEDTEXT::trimRight(full);
    p.name = FIXEDTEXT::trimRight(name);
    TLV::GEOPFAD(p.path, status);
    if (status > 0) return Step::fail;
    p.folder = p.path.substr(0, p.path.size() - std::min(p.path.size(), p.name.size()));
    if (const int32_t index = MEMNR(ARR::limits); index != 0) {
        MEMDEL(index, status);
        if (status > 0) return Step::fail;
    }
    gLastCutOut.clear();
    p.label = FIXEDTEXT::trimRight(timeLabel(p.name));
    p.fields = {FIXEDTEXT::fit(p.label, 16)};
    return Step::next;
}

// 7. The flows of the time; 8. the topology: the time's own, else the
// run's; 9. the magnifiers of the run (none without a magnify file).
Step readTopologies(SaverRun& s, int32_t& status) {
    Pass& p = s.p;
    if (p.kind == 1 && !loadFlows(p, status)) return Step::fail;
    const bool extreme = p.name.find("hmin") != std::string::npos || p.name.find("hmax") != std::string::npos;
    const std::string own = extreme ? p.folder + "to" + p.name : withPrefix(p.folder, p.name, "to");
    bool there = false;
    if (!exists(own, there, status)) return Step::fail;
    if (there) {
        s.perTime = true;
        s.bottomPath = withPrefix(p.folder, p.name, "bo");
        if (!readTopology(own, s.converted, status)) return Step::fail;
    } else {
        const std::string run = p.folder + ARR::topology;
        if (!exists(run, there, status)) return Step::fail;
        if (!there) {
            pathMessage("TALVERON", 20, run, status);
            return Step::fail;
        }
        s.bottomPath = p.folder + "bottom";
        if (!readTopology(run, s.converted, status)) return Step::fail;
    }
    if (!exists(p.folder + "magnify", there, status)) return Step::fail;
    // The run's record read anew holds its lines in hundredths of metres,
    // whatever unit a contour map left the record's lines in before.
    TLV::MAGNIFRD(p.folder + "magnify", status);
    if (status > 0) return Step::fail;
    return Step::next;
}

// 10. Terrain and bottom; 11. the chosen field under its label;
// 12. densities: the heads of the time.
Step readFields(SaverRun& s, int32_t& status) {
    Pass& p = s.p;
    bool there = false;
    if (p.kind <= 2) {
        if (s.converted) {
            p.terrain = p.bottom = true;
        } else {
            const std::string terrain = p.folder + "terrain";
            if (!exists(terrain, there, status)) return Step::fail;
            if (there) {
                std::string read;
                if (!load(terrain, read, status) || !moveTo(read, ARR::pavgel, status)) return Step::fail;
                p.terrain = true;
            }
            if (!exists(s.bottomPath, there, status)) return Step::fail;
            if (!there) {
                s.bottomPath = p.folder + "bottom";
                if (!exists(s.bottomPath, there, status)) return Step::fail;
            }
            if (there) {
                std::string read;
                if (!load(s.bottomPath, read, status)) return Step::fail;
                p.bottom = true;
            }
        }
    }
    std::string read;
    if (!load(p.path, read, status) || !moveTo(read, p.label, status)) return Step::fail;
    if (p.kind == 3) {
        const std::string heads = withPrefix(p.folder, p.name, "h_");
        std::string h;
        if (!load(heads, h, status)) return Step::fail;
        int32_t a = 0, b = 0, c = 0, d = 0;
        if (!TLV::arrayExtents(h, a, b, status) || !TLV::arrayExtents(GEOISOL::storeName(p.label), c, d, status) || a != c) {
            pathMessage("GEOISOL", 90, heads, status);
            return Step::fail;
        }
        if (!moveTo(h, "h_" + p.label.substr(2), status)) return Step::fail;
    }
    return Step::next;
}

// 13. The second file of a difference, once chosen: under its label, and
// matched onto the first cell by cell where the two have two topologies.
Step readSecond(SaverRun& s, const std::string& second, int32_t& status) {
    Pass& p = s.p;
    p.label2 = FIXEDTEXT::trimRight(timeLabel(second, true));
    if (p.label2 == p.label) p.label2 = "d" + p.label.substr(1);
    const std::vector<float> first = topologyRows(status);
    if (status > 0) return Step::fail;
    std::string r2;
    if (!load(p.folder + second, r2, status) || !moveTo(r2, p.label2, status)) return Step::fail;
    const std::string own2 = withPrefix(p.folder, second, "to");
    bool there2 = false;
    if (!exists(own2, there2, status)) return Step::fail;
    if (s.perTime || there2) {
        const std::string firstCopy = "&geosav1";
        int32_t i1 = 0;
        MEMDEF(firstCopy, MEMORYMOD::kReal, 4, 12, static_cast<int32_t>(first.size() / 12), 0, 0, i1, status);
        if (status > 0) return Step::fail;
        MEMWTR(i1, first, status);
        if (status > 0) return Step::fail;
        bool c2 = false;
        if (!readTopology(there2 ? own2 : p.folder + ARR::topology, c2, status)) return Step::fail;
        const std::vector<float> secondRows = topologyRows(status);
        if (status > 0) return Step::fail;
        const bool aligned = alignSecond(p.label2, first, secondRows, p.divided, status);
        int32_t ignored = 0;
        if (!moveTo(firstCopy, ARR::topology, ignored) || !aligned) return Step::fail;
        p.twoTopologies = true;
    }
    p.fields.push_back(FIXEDTEXT::fit(p.label2, 16));
    return Step::next;
}

// 13. The second file of a difference; 14. the further fields of heads.
Step chooseSecond(SaverRun& s, int32_t& status) {
    Pass& p = s.p;
    const bool en = s.en;
    if (p.kind == 2) {
        std::vector<std::string> others;
        for (const std::string& o : TLV::FILESELECTOR.offered) {
            const std::string n = FIXEDTEXT::trimRight(o);
            const size_t slash = n.find_last_of(INSTALL.pathSeparator);
            const std::string bare = slash == std::string::npos ? n : n.substr(slash + 1);
            if (!bare.empty() && bare != p.name) others.push_back(FIXEDTEXT::fit(bare, 256));
        }
        if (!others.empty()) {
            const int32_t k = TLV::GETSELKT(en ? "Piezometric heads" : "Spiegelh\xF6hen", others,
                                            static_cast<int32_t>(others.size()), others[0]);
            if (k >= 1 && readSecond(s, FIXEDTEXT::trimRight(others[static_cast<size_t>(k - 1)]), status) == Step::fail)
                return Step::fail;
        }
    }
    if (p.kind == 1) {
        for (const char* f : {en ? "GW - surface" : "GW -Oberfl\xE4" "che", en ? "MGWL-bottom" : "MGWL-Unterkante",
                              en ? "MGWL-surface" : "MGWL-Oberkante"})
            p.fields.push_back(FIXEDTEXT::fit(f, 16));
        if (p.bottom) p.fields.push_back(FIXEDTEXT::fit(en ? "GWL -bottom" : "GWL-Sohle", 16));
        if (p.terrain) {
            p.fields.push_back(FIXEDTEXT::fit(en ? "Surface" : "Erdoberfl\xE4" "che", 16));
            p.fields.push_back(FIXEDTEXT::fit(en ? "min(h,surface)" : "min(h,Erdoberfl)", 16));
        }
    }
    return Step::next;
}

// 15. to 17. The extent; 19. to 21. the fields, shown one after another.
Step showFields(SaverRun& s, int32_t& status) {
    Pass& p = s.p;
    const bool en = s.en;
    int32_t grids = 0, columns = 0, rows = 0, layers = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    GEOMAX(grids, columns, rows, layers, xmin, xmax, ymin, ymax, status);
    if (status == 4) {
        status = 0;  // the cut-out dialog cancelled: the next pass
        return Step::stop;
    }
    if (status > 0) return Step::fail;
    std::vector<double> chunk1(32767), chunk2(32767);
    MapRequest request{"", "", xmin, xmax, ymin, ymax, chunk1, chunk2};
    const int32_t count = static_cast<int32_t>(p.fields.size());
    int32_t f = 1, minus = 0;
    bool dialog = count > 1 && p.kind != 4;
    for (;;) {
        if (dialog) {
            minus = 0;
            f = TLV::GETSELK2(en ? "Available fields:" : "Verf\xFCgbare Felder:", "minus", p.fields, count,
                              p.fields[0], minus);
            if (f <= 0) break;
        }
        auto nameOf = [&](int32_t k) -> std::string {
            if (k <= 0) return "";
            if (p.kind == 1) return headsField(p, k);
            // The whole labels, which the list's 16 places may cut
            // (hmax_20210101_20211231).
            if (k == 1) return p.label;
            if (k == 2 && !p.label2.empty()) return p.label2;
            return FIXEDTEXT::trimRight(p.fields[static_cast<size_t>(k - 1)]);
        };
        request.name1 = nameOf(f);
        request.name2 = nameOf(minus);
        twoTimes(p, request);
        GEOSAV(request, status);
        if (status > 0) return Step::fail;
        if (TLV::REQUESTS.tool || TLV::REQUESTS.project || TLV::REQUESTS.exit || !dialog) break;
    }
    return Step::next;
}

// 22. The end of the pass.
Step endPass(SaverRun& s, int32_t& status) {
    if (TLV::REQUESTS.exit) {
        TLV::REQUESTS.exit = false;
        s.done = true;
        return Step::stop;
    }
    TLV::REQUESTS.tool = false;
    if (TLV::REQUESTS.project) {
        // The new project's title graphic, as the viewer shows it after
        // its own project change; then the new project's grid.
        std::vector<double> px(kTitleWords), py(kTitleWords);
        DISPLAY::changeProjectAndShowTitle(px, py, kTitleWords, s.x, s.y,
                                           std::min(s.capacity, static_cast<int32_t>(std::min(s.x.size(), s.y.size()))),
                                           status);
        if (status > 0) return Step::fail;
        status = 0;
        TLV::REQUESTS.project = false;
        GRID::resetGridDescription();
        if (!savedRunFolder(s.saveFolder, status)) return Step::fail;
    }
    return Step::next;
}

}  // namespace

void GEOSAVER(std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geosaver");
    };
    TLV::GRWSTATUS(13);
    savedMapChoices().boundaryFlowUnit = 0;
    // As the other map tools do at their start: the parameter maps' unit
    // is asked again after this tool, which draws in metres.
    GEOISOL::resetMapUnits();
    SaverRun s(x, y, capacity);
    if (!savedRunFolder(s.saveFolder, status)) return fail();
    s.en = english();
    while (!s.done) {
        const Step ended = TLV::runSteps(
            s, status, {chooseFile, readTopologies, readFields, chooseSecond, showFields, endPass});
        if (ended == Step::fail) return fail();
    }
}

}  // namespace SAVEDMAPS
