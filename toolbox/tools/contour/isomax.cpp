// Model dimensions, main-grid lines, map extent and plan limits.
#include "isomax.h"

#include <cerrno>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/planextent.h"
#include "foundation/register/arrays.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablefolders.h"
#include "isogrid.h"
#include "isoline_state.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/plotexport/isoplan.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace GEOISOL {

ExtentState EXTENT;

void resetExtentState() {
    EXTENT = ExtentState{};
}

void resetMapUnits() {
    EXTENT.cmOutput = 0;
    GRID::planExtentState().planUnit = 0;
    TLV::DRAW.planUnitsPerMetre = 1;
}

VELDRA_SUBSYSTEM(isomax, resetExtentState)

namespace {

// Words (1-based) of the magnifier record.
int32_t& word(int32_t w) {
    return TLV::STRUCTURE.magnify[static_cast<size_t>(w - 1)];
}
constexpr int32_t kCountsWord = 1487;
constexpr int32_t kXLinesWord = 1490;
constexpr int32_t kYLinesWord = 2490;

}  // namespace

int32_t refinementCount() {
    return word(1);
}

Refinement refinement(int32_t k) {
    Refinement r;
    if (k < 1 || k > 99) return r;
    r.active = word(199 + k) != 0;
    r.is1 = word(590 + 6 * k);
    r.is2 = word(591 + 6 * k);
    r.jz1 = word(592 + 6 * k);
    r.jz2 = word(593 + 6 * k);
    r.mg1 = word(594 + 6 * k);
    r.mg2 = word(595 + 6 * k);
    r.columns = word(1187 + 3 * k);
    r.rows = word(1188 + 3 * k);
    r.layers = word(1189 + 3 * k);
    r.layerFactor = word(298 + 3 * k);
    // The name: two words of four characters each, the code its first two.
    const int32_t name = word(2 * k);
    r.code.assign(2, ' ');
    for (size_t c = 0; c < 2; ++c) {
        const char ch = static_cast<char>((static_cast<uint32_t>(name) >> (8 * c)) & 0xFFu);
        r.code[c] = ch == '\0' ? ' ' : ch;
    }
    r.name.assign(8, ' ');
    for (size_t c = 0; c < 8; ++c) {
        const auto w = static_cast<uint32_t>(word(2 * k + static_cast<int32_t>(c / 4)));
        const char ch = static_cast<char>((w >> (8 * (c % 4))) & 0xFFu);
        r.name[c] = ch == '\0' ? ' ' : ch;
    }
    return r;
}

int32_t& mainColumns() {
    return word(kCountsWord);
}
int32_t& mainRows() {
    return word(kCountsWord + 1);
}
int32_t& mainLayers() {
    return word(kCountsWord + 2);
}
namespace {

static_assert(TLV::ModelStructure::kRecordLines + TLV::ModelStructure::kFurtherLines == kMainLines);

// Line k (1 to 1024) of the table at first in the record; lines beyond the
// record's 1000 at offset in the lines beside it.
int32_t& line(int32_t first, size_t offset, int32_t k) {
    using TLV::ModelStructure;
    k = std::clamp(k, 1, kMainLines);
    if (k <= ModelStructure::kRecordLines) return word(first + k - 1);
    return TLV::STRUCTURE.furtherLines[offset + static_cast<size_t>(k - ModelStructure::kRecordLines - 1)];
}

}  // namespace

int32_t& mainXLine(int32_t i) {
    return line(kXLinesWord, 0, i);
}
int32_t& mainYLine(int32_t j) {
    return line(kYLinesWord, TLV::ModelStructure::kFurtherLines, j);
}

bool cellSize(int32_t level, int32_t column, int32_t row, int32_t& width, int32_t& height) {
    width = height = 0;
    if (level == 0) {
        const int32_t c = mainColumns(), r = mainRows();
        if (c < 1 || r < 1 || c >= kMainLines || r >= kMainLines) return false;
        if (column < 1 || column > c || row < 1 || row > r) return false;
        width = mainXLine(column + 1) - mainXLine(column);
        height = mainYLine(row + 1) - mainYLine(row);
        return true;
    }
    const Refinement g = refinement(level);
    if (!g.active || g.columns < 1 || g.rows < 1) return false;
    if (g.is1 < 1 || g.is2 < g.is1 || g.is2 >= kMainLines || g.jz1 < 1 || g.jz2 < g.jz1 || g.jz2 >= kMainLines)
        return false;
    if (column < 1 || column > g.columns || row < 1 || row > g.rows) return false;
    width = (mainXLine(g.is2 + 1) - mainXLine(g.is1)) / g.columns;
    height = (mainYLine(g.jz2 + 1) - mainYLine(g.jz1)) / g.rows;
    return true;
}

namespace {

int32_t nearest(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return v > 0 ? std::numeric_limits<int32_t>::max() : (v < 0 ? -2000000000 : 0);
    return static_cast<int32_t>(std::lround(v));
}

// A real of the topology row e (columns 1 to 12).
float at(std::span<const float> topology, size_t e, int32_t c) {
    return topology[e * kTopologyColumns + static_cast<size_t>(c - 1)];
}

// Shows a message with a path (64 characters) as its value.
void pathMessage(int32_t number, std::string_view path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("GEOISOL", number, v, status);
}

// Shows GEOISOL 10 for a grid that does not fit the line tables.
void tooManyLines(int32_t& status) {
    CatValues v;
    v.i(10);
    CATMESS("GEOISOL", 10, v, status);
}


// The lines of the main-grid element (column i, row j) from its centre and
// widths, cut toward zero. Computed in double precision: in single
// precision the hundredths of map coordinates of millions (Gauss-Krueger,
// UTM) would be lost. False when the element's lines lie outside the
// tables (status positive after GEOISOL 10).
bool elementLines(std::span<const float> topology, size_t e, int32_t& status) {
    const int32_t i = nearest(at(topology, e, 2)), j = nearest(at(topology, e, 3));
    if (i < 1 || j < 1) return true;  // no cell of the grid: no lines
    if (i >= kMainLines || j >= kMainLines) {
        tooManyLines(status);
        return false;
    }
    const double x = at(topology, e, 5), y = at(topology, e, 6), wx = at(topology, e, 8), wy = at(topology, e, 9);
    auto hundredths = [](double v) {
        const double h = v * 100.0;
        if (!(std::fabs(h) < 2.0e9)) return h > 0 ? 2000000000 : -2000000000;
        return static_cast<int32_t>(h);
    };
    mainXLine(i) = hundredths(x - 0.5f * wx);
    mainXLine(i + 1) = hundredths(x + 0.5f * wx);
    mainYLine(j) = hundredths(y - 0.5f * wy);
    mainYLine(j + 1) = hundredths(y + 0.5f * wy);
    return true;
}

// The text of a field of a record text (blank when the table has no such
// field), at most limit characters.
std::string field(const std::string& record, std::string_view name, size_t limit) {
    const int32_t p = TLV::DBPOSITION(name), w = TLV::DBFIELDL(name);
    if (p < 1 || w < 1 || static_cast<size_t>(p - 1) >= record.size()) return "";
    std::string t = record.substr(static_cast<size_t>(p - 1), static_cast<size_t>(w));
    if (t.size() > limit) t.resize(limit);
    return t;
}

// Reads the main-grid lines of a parameter table: the records of layer 1
// in column 1 give the y lines, those in row 1 the x lines; C, R and L the
// largest is - 1, jz - 1 and mg.
bool readParameterTable(const std::string& table, int32_t& h, int32_t& o, int32_t& status) {
    TLV::DBOPEN(table, status);
    if (status > 0) return false;
    const bool longCom = TLV::DBFIELDL("com") >= 6;
    int32_t c = 0, r = 0, l = 0;
    bool end = false;
    std::string record(2048, ' ');
    bool tooMany = false;
    while (!end) {
        TLV::DBREADL(record, end, status);
        if (status > 0) return false;
        if (longCom && field(record, "com", 6) == "muster") continue;
        std::string tx = field(record, "x", 32), ty = field(record, "y", 32);
        std::string tis = field(record, "is", 32), tjz = field(record, "jz", 32), tmg = field(record, "mg", 32);
        double x = 0.0, y = 0.0;
        int32_t is = 0, jz = 0, mg = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
        TLV::GEOREA8(tx, x, f1);
        TLV::GEOREA8(ty, y, f2);
        TLV::GEOINT(tis, is, f3);
        TLV::GEOINT(tjz, jz, f4);
        TLV::GEOINT(tmg, mg, f5);
        if (f1 != 0 || f2 != 0 || f3 != 0 || f4 != 0 || f5 != 0 || !std::isfinite(x) || !std::isfinite(y)) {
            if (!end) TLV::DBCLOS(status);
            pathMessage(20, table, status);
            return false;
        }
        if (is > kMainLines || jz > kMainLines) {
            tooMany = true;
        } else if (mg == 1) {
            auto hundredths = [](double v) {
                const double t = std::trunc(100.0 * v);
                return static_cast<int32_t>(std::clamp(t, -2.0e9, 2.0e9));
            };
            if (is == 1 && jz >= 1) mainYLine(jz) = hundredths(y);
            if (jz == 1 && is >= 1) mainXLine(is) = hundredths(x);
        }
        c = std::max(c, is);
        r = std::max(r, jz);
        l = std::max(l, mg);
        h = std::min(h, is);
        o = std::min(o, jz);
    }
    if (tooMany) {
        tooManyLines(status);
        return false;
    }
    mainColumns() = std::max(c - 1, 0);
    mainRows() = std::max(r - 1, 0);
    mainLayers() = l;
    return true;
}

// Whether every line of the tables stays within the 32-bit range when
// multiplied by 100.
bool centimetresFit() {
    for (int32_t i = 1; i <= mainColumns() + 1; ++i)
        if (std::abs(static_cast<int64_t>(mainXLine(i))) * 100 > std::numeric_limits<int32_t>::max()) return false;
    for (int32_t j = 1; j <= mainRows() + 1; ++j)
        if (std::abs(static_cast<int64_t>(mainYLine(j))) * 100 > std::numeric_limits<int32_t>::max()) return false;
    return true;
}

// The cut-out file holds metres; the map's limits are in its unit (times
// 100 for a map in centimetres).
double cutOutToPlan() {
    return EXTENT.cmOutput == 2 ? 100.0 : 1.0;
}
bool centimetres() {
    return EXTENT.cmOutput == 2;
}

// The limits dialog of a map: the preset (its x limits both 0: the extent)
// shown against the extent; the chosen limits in limits. Status 4 when it
// returns equal x and equal y limits (also after Cancel, which returns
// zeros).
void planLimits(const std::array<double, 4>& extent, std::array<double, 4>& limits, int32_t& status) {
    PLOTEXPORT::ISOPLAN(extent[0], extent[1], extent[2], extent[3], limits[0], limits[1], limits[2], limits[3],
                        status);
}

}  // namespace

void ISODIM(std::span<const float> topology, int32_t& refinementMax, int32_t& columnMax, int32_t& rowMax,
            int32_t& layerMax, int32_t& mainLayersOut, int32_t& status) {
    status = 0;
    refinementMax = columnMax = rowMax = layerMax = 0;
    mainLayersOut = 1;
    const size_t n = topology.size() / kTopologyColumns;
    const int32_t k = refinementCount();
    for (size_t e = 0; e < n; ++e) {
        if (at(topology, e, 1) < 0.0f) continue;
        const int32_t r = nearest(at(topology, e, 1));
        if (r > k) continue;
        refinementMax = std::max(refinementMax, r);
        columnMax = std::max(columnMax, nearest(at(topology, e, 2)));
        rowMax = std::max(rowMax, nearest(at(topology, e, 3)));
        layerMax = std::max(layerMax, nearest(at(topology, e, 4)));
        if (r == 0) mainLayersOut = std::max(mainLayersOut, nearest(at(topology, e, 4)));
    }
    TLVDATA.layerCount = mainLayersOut;
}

namespace {

// 5. The source of the grid lines when the lines or the main layers are
// not known yet: the global parameter table where the engine finds it (the
// data folder, then the shared database folder), else the main-grid
// elements; false when neither gives them.
bool gridLineSource(int32_t& h, int32_t& o, int32_t mainColumnMax, int32_t mainRowMax, int32_t mainLayersOut,
                    int32_t& status) {
    // The global parameter table where the engine finds it: the data
    // folder, then the shared database folder.
    std::string folder, shared;
    if (!TLV::tableFolders(folder, shared, status)) return false;
    std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    code = code.substr(0, std::min<size_t>(4, code.size()));
    std::string found, last;
    for (const char* suffix : {"par0.dbf", "para.dbf", "pa00.dbf"}) {
        std::string table;
        int error = 0;
        const char where = DBASE::FINDTABLE(folder, shared, code + suffix, table, error);
        if (error != 0) {
            pathMessage(20, table, status);
            return false;
        }
        last = table;
        if (where != ' ') {
            found = table;
            break;
        }
    }
    if (!found.empty()) {
        if (mainColumns() == 0) {
            mainRows() = mainLayers() = 0;
            if (!readParameterTable(found, h, o, status)) return false;
            TLV::STRUCTURE.linesInCentimetres = false;
        }
    } else if (mainColumnMax > 0 || mainColumns() == 0) {
        mainColumns() = mainColumnMax;
        mainRows() = mainRowMax;
        mainLayers() = mainLayersOut;
        if (mainColumns() == 0 || mainRows() == 0) {
            // Neither lines nor main-grid elements nor a table: the
            // dBase layer names the last table tried.
            TLV::DBOPEN(last, status);
            if (status <= 0) {
                TLV::DBCLOS(status);
                status = 1;
            }
            return false;
        }
    }
    return true;
}

// 9. The named array "limits", defined with the main grid's extent, then
// taking the limits of the cut-out file, or of the older binary one.
bool newLimitsArray(const std::array<double, 4>& extent, const std::string& cutout, int32_t& limitsIndex,
                    int32_t& status) {
    EXTENT.working = extent;
    EXTENT.workingFrom = PLOTEXPORT::CutOutFrom::None;
    if (!PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status)) return false;
    limitsIndex = MEMNR(ARR::limits);
    PLOTEXPORT::CutOutFrom from = PLOTEXPORT::CutOutFrom::None;
    if (!PLOTEXPORT::readAnyCutOut(cutout, EXTENT.cmOutput == 2, EXTENT.working, from, status, "GEOISOL", true))
        return false;
    EXTENT.workingFrom = from;
    // The older file replaced "limits", which step 11 defines anew.
    if (from == PLOTEXPORT::CutOutFrom::CutOutFile)
        return PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status);
    return true;
}

enum class Next { Go, Stop, Fail };

// 10. The limits of the map into EXTENT.working and the array "limits":
// unattended, the remembered limits where they span an extent; kept, the
// limits "limits" holds when the dialog settled them for this cut-out file
// already; else the limits the user plans, written to the cut-out file.
// Stop when the plan was given up (status 4).
Next mapLimits(const std::array<double, 4>& extent, bool unattended, bool kept, const std::string& cutout,
               int32_t& status) {
    if (!unattended && kept && EXTENT.settledCutout == cutout) {
        // The window kept, taken into this map's unit where another map
        // left it in the other one, and so noted.
        std::array<double, 4> read{};
        MEMRDD(MEMNR(ARR::limits), read, status);
        if (status > 0) return Next::Fail;
        EXTENT.working = PLOTEXPORT::limitsInUnit(read, centimetres());
        return PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status) ? Next::Go : Next::Fail;
    }
    if (unattended) {
        EXTENT.mapFrom = PLOTEXPORT::CutOutFrom::None;
        for (size_t k = 0; k < 4; k += 2) {
            if (EXTENT.remembered[k] != EXTENT.remembered[k + 1]) {
                EXTENT.working[k] = EXTENT.remembered[k];
                EXTENT.working[k + 1] = EXTENT.remembered[k + 1];
            } else {
                EXTENT.mapFrom = EXTENT.workingFrom;
            }
        }
        // The limits given for the unattended map are the map's limits.
        if (MEMNR(ARR::limits) != 0 && !PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status))
            return Next::Fail;
    } else {
        EXTENT.remembered = EXTENT.working;
        planLimits(extent, EXTENT.remembered, status);
        if (status == 4) return Next::Stop;
        EXTENT.working = EXTENT.remembered;
        EXTENT.workingFrom = PLOTEXPORT::CutOutFrom::CutOutFile;  // written to the cut-out file below
        if (MEMNR(ARR::limits) != 0 && !PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status))
            return Next::Fail;
        std::array<double, 4> metres = EXTENT.working;
        for (double& v : metres) v /= cutOutToPlan();
        if (!PLOTEXPORT::writeCutOut(cutout, metres, status, "GEOISOL")) return Next::Fail;
        EXTENT.settledCutout = cutout;
    }
    return Next::Go;
}

}  // namespace

void ISOMAX(std::span<float> topology, int32_t& refinementMax, int32_t& columnMax, int32_t& rowMax,
            int32_t& layerMax, int32_t& mainLayersOut, double& xmin, double& xmax, double& ymin, double& ymax,
            int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isomax");
    };
    // 1. The topology as the work area holds it.
    MEMRDR(MEMNR(ARR::topology), topology, status);
    if (status > 0) return fail();
    // A run from the command line or a map of a series asks nothing.
    const bool unattended = commandLineMode();
    // 2. Command-line mode: the incoming extent is the remembered limits.
    // A map of a series takes the window its rows give (xmin ... ymax of
    // the map list), on each axis where it spans one.
    if (unattended) {
        EXTENT.remembered = {xmin, xmax, ymin, ymax};
        const IsolineState& s = ISOLINE_STATE;
        if (s.presetX1 != s.presetX2 && s.presetY1 != s.presetY2) {
            EXTENT.remembered[0] = std::min(s.presetX1, s.presetX2);
            EXTENT.remembered[1] = std::max(s.presetX1, s.presetX2);
            EXTENT.remembered[2] = std::min(s.presetY1, s.presetY2);
            EXTENT.remembered[3] = std::max(s.presetY1, s.presetY2);
        }
    }
    // 3. Resets.
    xmin = 1e38;
    xmax = -1e38;
    ymin = 1e38;
    ymax = -1e38;
    refinementMax = columnMax = rowMax = layerMax = mainLayersOut = 0;
    EXTENT.subcellMax = EXTENT.subcellDivision = 0;
    int32_t h = kMainLines, o = kMainLines;
    int32_t mainColumnMax = 0, mainRowMax = 0;
    // 4. The elements.
    const size_t n = topology.size() / kTopologyColumns;
    const bool linesKnown = mainColumns() != 0;
    bool linesWritten = false;
    for (size_t e = 0; e < n; ++e) {
        const float g = at(topology, e, 1);
        refinementMax = std::max(refinementMax, nearest(g));
        if (g >= 0.0f) {
            const int32_t c = nearest(at(topology, e, 2)), r = nearest(at(topology, e, 3));
            columnMax = std::max(columnMax, c);
            rowMax = std::max(rowMax, r);
            layerMax = std::max(layerMax, nearest(at(topology, e, 4)));
            h = std::min(h, c);
            o = std::min(o, r);
        }
        if (g == 0.0f) {
            mainColumnMax = std::max(mainColumnMax, nearest(at(topology, e, 2)));
            mainRowMax = std::max(mainRowMax, nearest(at(topology, e, 3)));
            mainLayersOut = std::max(mainLayersOut, nearest(at(topology, e, 4)));
            if (!linesKnown) {
                if (!elementLines(topology, e, status)) return fail();
                linesWritten = true;
            }
        } else if (g < 0.0f && TLVDATA.lupewidth != 0) {
            TLV::noteDividedPart(at(topology, e, 2), at(topology, e, 3), EXTENT.subcellTable, EXTENT.subcellMax,
                                 EXTENT.subcellDivision);
        }
    }
    if (linesWritten) TLV::STRUCTURE.linesInCentimetres = false;
    // 5. The source of the grid lines.
    if (!(mainColumns() != 0 && mainLayersOut != 0) &&
        !gridLineSource(h, o, mainColumnMax, mainRowMax, mainLayersOut, status))
        return fail();
    if (mainColumns() < 0 || mainColumns() >= kMainLines || mainRows() < 0 || mainRows() >= kMainLines) {
        tooManyLines(status);
        return fail();
    }
    // 6. The centimetre choice.
    h = std::clamp(h, 1, mainColumns() + 1);
    o = std::clamp(o, 1, mainRows() + 1);
    const int64_t spanX = static_cast<int64_t>(mainXLine(mainColumns() + 1)) - mainXLine(h);
    const int64_t spanY = static_cast<int64_t>(mainYLine(mainRows() + 1)) - mainYLine(o);
    if (spanX <= kCentimetreSpan && spanY <= kCentimetreSpan && EXTENT.cmOutput == 0) {
        if (!TLV::STRUCTURE.linesInCentimetres && !centimetresFit()) {
            EXTENT.cmOutput = 1;  // coordinates too large to be shown in centimetres
        } else {
            const bool english = INSTALL.language == 1;
            EXTENT.cmOutput = TLV::DAFFIRM(english ? "Do you want to show isolinemap in cm"
                                                   : "Wollen Sie den Isolinienplan in cm ausgeben",
                                           3)
                                  ? 2
                                  : 1;
        }
    }
    // The pages of the maps state the scale of the ground.
    TLV::DRAW.planUnitsPerMetre = EXTENT.cmOutput == 2 ? 100 : 1;
    if (EXTENT.cmOutput == 2 && !TLV::STRUCTURE.linesInCentimetres) {
        if (!centimetresFit()) {
            tooManyLines(status);
            return fail();
        }
        for (int32_t i = 1; i <= mainColumns() + 1; ++i) mainXLine(i) *= 100;
        for (int32_t j = 1; j <= mainRows() + 1; ++j) mainYLine(j) *= 100;
        TLV::STRUCTURE.linesInCentimetres = true;
    }
    // 7. The extent of the main grid.
    xmin = mainXLine(h) / 100.0;
    xmax = mainXLine(mainColumns() + 1) / 100.0;
    ymin = mainYLine(o) / 100.0;
    ymax = mainYLine(mainRows() + 1) / 100.0;
    const std::array<double, 4> extent = {xmin, xmax, ymin, ymax};
    // 8. The cut-out files.
    std::string cutout;
    if (!PLOTEXPORT::cutOutPath(cutout, status)) return fail();
    // 9. The named array "limits" and the cut-out file.
    int32_t limitsIndex = MEMNR(ARR::limits);
    const bool kept = limitsIndex != 0;
    if (limitsIndex == 0 && !newLimitsArray(extent, cutout, limitsIndex, status)) return fail();
    // 10. The limits: the unattended map's own, those settled already for
    // this cut-out, or those the user plans (kept in the cut-out file); a
    // plan given up ends the map.
    const Next limits = mapLimits(extent, unattended, kept, cutout, status);
    if (limits == Next::Fail) return fail();
    if (limits == Next::Stop) {
        CATERR("isomax");
        return;
    }
    // 11. "limits" present with the limits.
    if (MEMNR(ARR::limits) == 0 && !PLOTEXPORT::writeLimits(EXTENT.working, centimetres(), status)) return fail();
    status = 0;
}

}  // namespace GEOISOL
