// One pass of the contour pipeline: the contour work layers of the previous
// map are cleared, then the contouring steps run in their work-area blocks
// (blanking set-up, grid lines, node coverage, gauges and pit lakes,
// perturbation lines, node values, layer blanking, path lines), the
// contour construction draws and shows the map, and the save and export
// stage follows.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_nodes.h"
#include "geoisol_services.h"
#include "isogrid.h"
#include "isoipr_internal.h"
#include "isoline.h"
#include "isoline_state.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace GEOISOL::PIPE {

namespace {

PipelineState& P = PIPELINE;

// A chunk of count elements of T from the open work-area block; empty when
// the work area has no room (the free count is then negative).
template <class T>
std::span<T> chunk(int64_t count) {
    int64_t address = 0;
    const std::span<T> all =
        AREA::chunkOf<T>((std::max<int64_t>(count, 1) * static_cast<int64_t>(sizeof(T)) + 7) / 8, address);
    return all.empty() ? all : all.first(static_cast<size_t>(std::max<int64_t>(count, 0)));
}

// The free-space check after a block's chunks were taken.
bool enough(int32_t& status) {
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords >= 0) return true;
    shortage(freeWords, status);
    return false;
}

// An open work-area block, closed when it goes out of scope.
class Block {
  public:
    Block(std::string_view name, int32_t& status) : name_(name) {
        AREABOPN(name_, status);
        open_ = status <= 0;
    }
    ~Block() { close(); }
    void close() {
        if (!open_) return;
        int32_t closing = 0;
        AREABCLS(name_, closing);
        open_ = false;
    }
    bool open() const { return open_; }

  private:
    std::string name_;
    bool open_ = false;
};

// Deletes a work layer; false with GEOISOL 20 and its path when that fails.
bool remove(const std::string& path, int32_t& status) {
    int32_t s = 0;
    FILEDELETE(path, s);
    if (s != 0) {
        pathMessage(20, path, status);
        return false;
    }
    return true;
}

// Clears the work layers of the previous map (not for the second run of a
// two-run overlay). The pit-lake layer is kept on request.
bool clearLayers(const std::string& tmp, int32_t& status) {
    if (ISOLINE_STATE.comparisonPass == 3) return true;
    for (const char* layer : {"iso.lin", "iso.bln", "iso.peg", "iso.arr", "iso.wlk"})
        if (!remove(tmp + layer, status)) return false;
    const std::string res = tmp + "iso.res";
    std::error_code ec;
    const bool there = std::filesystem::exists(res, ec);
    if (ec) {
        pathMessage(20, res, status);
        return false;
    }
    if (there) {
        bool keep = false;
        if (!P.headMap)
            keep = TLV::DAFFIRM(INSTALL.language == 1
                                    ? "Do you want to plot the pit lake contours from the previous run?"
                                    : "Wollen Sie die Restlochkonturen vom vorangegangenen Lauf \xFC"
                                      "bernehmen?",
                                2);
        if (!keep && !remove(res, status)) return false;
    }
    for (const char* layer : {"iso.top", "iso.bls", "iso.pof", "iso.lab", "iso.leg", "iso.edt", "iso.edm"})
        if (!remove(tmp + layer, status)) return false;
    return true;
}

}  // namespace

namespace {

// What the steps of a pass share: the call, the options, the grid, the
// node chunks and the layer files.
struct PassRun {
    Call& c;
    int32_t& status;
    const OPTDLG::IsolineSettings& o = P.options;
    std::string tmp{}, res{}, layerPath{};
    int32_t nx = 0, ny = 0;
    std::span<uint8_t> px{}, py{};
    std::span<double> c1{}, c2{}, gx{}, gy{};
    std::span<const float> values{};
    bool perturbationsDrawn = false;
};

enum class Next { Go, Stop, Fail };

// Blanking set-up; a set-up that does not continue ends the pass (status 0).
Next blankingSetUp(PassRun& r) {
    int32_t& status = r.status;
    OverlayServices& overlays = overlayServices();
    Block block("isorebrd", status);
    if (!block.open()) return Next::Fail;
    const auto c1 = chunk<double>(kChunkWords), c2 = chunk<double>(kChunkWords);
    if (!enough(status)) return Next::Fail;
    P.continueFlag = true;
    if (overlays.isorebrd != nullptr) {
        overlays.isorebrd(P.gaugeArray, P.layerSelector, c1, c2, P.layers, r.c.bareName, P.themesPresent,
                          P.chosenThemes, P.continueFlag, status);
        if (status > 0) return Next::Fail;
    }
    if (!P.continueFlag) {
        status = 0;
        return Next::Stop;
    }
    return Next::Go;
}

// Grid lines.
bool gridLines(PassRun& r) {
    Call& c = r.c;
    int32_t& status = r.status;
    Block block("isoxyn", status);
    if (!block.open()) return false;
    const auto scratch = chunk<double>(std::max(c.xCapacity, c.yCapacity));
    if (!enough(status)) return false;
    const std::string name = P.headMap ? P.gaugeArray : std::string(" ");
    ISOXYN(name, P.geometry, c.xmin, c.xmax, c.ymin, c.ymax,
           c.xlines.first(static_cast<size_t>(std::clamp<int64_t>(c.xCapacity, 0, static_cast<int64_t>(c.xlines.size())))),
           c.ylines.first(static_cast<size_t>(std::clamp<int64_t>(c.yCapacity, 0, static_cast<int64_t>(c.ylines.size())))),
           scratch, r.nx, r.ny, status);
    return status <= 0;
}

// The node arrays and the perturbation flags, in the block "isowrt" that
// stays open to the end of the pass.
bool nodeArrays(PassRun& r) {
    int32_t& status = r.status;
    const size_t nodes = static_cast<size_t>(r.nx) * static_cast<size_t>(r.ny);
    if (!allocate(P.nodeValues, nodes, status) || !allocate(P.nodeMarks, nodes, status)) return false;
    r.px = chunk<uint8_t>(static_cast<int64_t>(nodes));
    r.py = chunk<uint8_t>(static_cast<int64_t>(nodes));
    r.c1 = chunk<double>(kChunkWords);
    r.c2 = chunk<double>(kChunkWords);
    if (!enough(status)) return false;
    std::fill(r.px.begin(), r.px.end(), uint8_t{0});
    std::fill(r.py.begin(), r.py.end(), uint8_t{0});
    r.gx = r.c.xlines.first(static_cast<size_t>(r.nx));
    r.gy = r.c.ylines.first(static_cast<size_t>(r.ny));
    r.values = r.c.values.first(static_cast<size_t>(r.c.n));
    return true;
}

// Coverage, gauges and pit lakes, perturbation lines.
bool coverageGaugesPerturbations(PassRun& r) {
    int32_t& status = r.status;
    OverlayServices& overlays = overlayServices();
    ISORAY(r.values, P.keys, P.geometry, P.layerSelector, r.gx, r.gy, P.nodeValues, P.nodeMarks, P.layers, status);
    if (status > 0) return false;
    r.res = r.tmp + "iso.res";
    P.gaugesWritten = false;
    GEOISOL_LAKES.filterWells = 0;
    GEOISOL_LAKES.boundaryPoints = 0;
    if (overlays.isoreb != nullptr) {
        IsorebArguments a;
        a.arrayName = P.gaugeArray;
        a.mapLayer = P.layerSelector;
        a.xLines = r.gx;
        a.yLines = r.gy;
        a.nx = r.nx;
        a.ny = r.ny;
        a.nodeRefinements = P.nodeMarks;
        a.nodeValues = P.nodeValues;
        a.xBuffer = r.c1;
        a.yBuffer = r.c2;
        a.lakeLayerFile = r.res;
        a.outputTime = P.headMap;
        a.layerSelection = &P.layers;
        a.themeFlag = P.themesPresent;
        a.themeLayers = P.chosenThemes;
        overlays.isoreb(a, P.gaugesWritten, status);
        if (status > 0) return false;
    }
    ISOSTOER(r.px, r.py, r.nx, r.ny, r.gx, r.gy, P.layerSelector, r.c1, r.c2, static_cast<int32_t>(kChunkWords),
             status);
    if (status > 0) return false;
    r.perturbationsDrawn = r.o.perturbationColour >= 1;
    ISOSTOXY(NodeGrid{r.gx, r.gy, P.nodeValues, r.nx, r.ny, r.px, r.py, P.nodeMarks}, P.layers, P.keys, P.geometry,
             r.o.perturbationThreshold, r.perturbationsDrawn, r.o.interruptLines, status);
    return status <= 0;
}

// Node values.
bool nodeValues(PassRun& r) {
    int32_t& status = r.status;
    const OPTDLG::IsolineSettings& o = r.o;
    Block block("isodatr", status);
    if (!block.open()) return false;
    if (!enough(status)) return false;
    const int32_t wells = P.headMap && GEOISOL_LAKES.filterWells >= 1 && o.filterWells ? GEOISOL_LAKES.filterWells : 0;
    ISOWRT(r.values, P.keys, P.geometry, NodeGrid{r.gx, r.gy, P.nodeValues, r.nx, r.ny, r.px, r.py, P.nodeMarks},
           P.layers,
           NodeValueOptions{P.layerSelector, wells, P.singleLayer, P.descending, P.additiveField, o.extrapolate,
                            P.firstLayer, P.headDifference, o.database},
           status);
    return status <= 0;
}

// Layer blanking (not for the second run of a two-run overlay, which
// keeps the pit-lake layer as its layer path).
bool layerBlanking(PassRun& r) {
    Call& c = r.c;
    int32_t& status = r.status;
    r.layerPath = r.res;
    if (ISOLINE_STATE.comparisonPass > 2) return true;
    OverlayServices& overlays = overlayServices();
    Block block("isobln", status);
    if (!block.open()) return false;
    r.layerPath = r.tmp + "iso.bln";
    if (overlays.isobln == nullptr) return true;
    IsoblnArguments a;
    a.keys = P.keys;
    a.geometry = P.geometry;
    a.mapLayer = P.layerSelector;
    a.layerSelection = &P.layers;
    a.xmin = c.xmin;
    a.xmax = c.xmax;
    a.ymin = c.ymin;
    a.ymax = c.ymax;
    a.nodeValues = P.nodeValues;
    a.nx = r.nx;
    a.ny = r.ny;
    a.nodeRefinements = P.nodeMarks;
    a.xLines = r.gx;
    a.yLines = r.gy;
    a.xBuffer = r.c1;
    a.yBuffer = r.c2;
    a.blankingLayer = r.layerPath;
    a.cellMarks = c.keyGrid;
    a.refinementMax = c.refinementMax;
    a.columnMax = c.columnMax;
    a.rowMax = c.rowMax;
    a.backgroundColour = r.o.backgroundColour;
    overlays.isobln(a, status);
    return status <= 0;
}

// Path lines or random-walk points.
bool particles(PassRun& r) {
    int32_t& status = r.status;
    const OPTDLG::IsolineSettings& o = r.o;
    OverlayServices& overlays = overlayServices();
    const int32_t walpoint = MEMNR(ARR::walpoint);
    if (!(ISOLINE_STATE.comparisonPass <= 2 && r.c.secondName.empty() && walpoint != 0)) return true;
    int32_t length = 0, rows = 0, n = 0, d3 = 0, d4 = 0;
    MEMDIM(walpoint, length, rows, n, d3, d4, status);
    if (status > 0) return false;
    const int32_t times = ISOLINE_STATE.pathTimeCount;
    // The particles as doubles, whatever the stored element type (map
    // coordinates of millions keep their centimetres).
    auto readParticles = [&](std::span<double> points) {
        if (length == 8) {
            MEMRDD(walpoint, points, status);
        } else {
            std::vector<float> stored(points.size());
            MEMRDR(walpoint, stored, status);
            std::copy(stored.begin(), stored.end(), points.begin());
        }
    };
    if (times > 0 && o.pathColour != 0) {
        Block block("isowalk", status);
        if (!block.open()) return false;
        // The positions and the step times as saved.
        const auto points = chunk<double>(static_cast<int64_t>(std::max(rows, 0)) * times * std::max(n, 0));
        const auto when = chunk<float>(2 * static_cast<int64_t>(times));
        if (!enough(status)) return false;
        if (overlays.isowalk == nullptr) return true;
        readParticles(points);
        if (status > 0) return false;
        // (Without the step times ISOWALK draws nothing.)
        if (const int32_t waltim = MEMNR(ARR::waltim); waltim != 0) {
            MEMRDR(waltim, when, status);
            if (status > 0) return false;
        }
        IsowalkArguments a;
        a.layerSelection = &P.layers;
        a.walpoint = points;
        a.waltim = when;
        a.nv = rows;
        a.np = n;
        a.nsteps = times;
        a.pathColour = o.pathColour;
        a.withTime = o.runTimeLabels;
        a.withDate = o.dateLabels;
        a.calendar = ISOLINE_STATE.pathCalendar;
        a.reference = ISOLINE_STATE.pathReference;
        overlays.isowalk(a, status);
        return status <= 0;
    }
    if (times == 0 && o.particleColour != 0) {
        Block block("isorwalk", status);
        if (!block.open()) return false;
        const auto points = chunk<double>(static_cast<int64_t>(std::max(rows, 0)) * std::max(n, 0));
        if (!enough(status)) return false;
        if (overlays.isorwalk == nullptr) return true;
        readParticles(points);
        if (status > 0) return false;
        IsorwalkArguments a;
        a.layerSelection = &P.layers;
        a.walpoint = points;
        a.nv = rows;
        a.np = n;
        a.colour = o.particleColour;
        overlays.isorwalk(a, status);
        return status <= 0;
    }
    return true;
}

// The state the contour construction and the save stage read.
PassState passState(const PassRun& r) {
    const Call& c = r.c;
    PassState pass;
    pass.fieldName = c.fieldName;
    pass.secondName = c.secondName;
    pass.tag = c.tag;
    pass.xmin = c.xmin;
    pass.xmax = c.xmax;
    pass.ymin = c.ymin;
    pass.ymax = c.ymax;
    pass.keyGrid = c.keyGrid;
    pass.refinementMax = c.refinementMax;
    pass.columnMax = c.columnMax;
    pass.rowMax = c.rowMax;
    pass.work1 = c.work1;
    pass.work2 = c.work2;
    pass.workLength = c.workLength;
    pass.values = c.values.first(static_cast<size_t>(c.n));
    pass.unit = P.unit;
    pass.options = &P.options;
    pass.headMap = P.headMap;
    pass.densityComponent = P.densityComponent;
    pass.valueFactor = P.valueFactor;
    pass.gaugeSum = P.gaugesWritten ? GEOISOL_LAKES.filterWells + GEOISOL_LAKES.boundaryPoints : 0;
    pass.keys = P.keys;
    pass.geometry = P.geometry;
    pass.nodeValues = P.nodeValues;
    pass.nodeMarks = P.nodeMarks;
    pass.nx = r.nx;
    pass.ny = r.ny;
    pass.xlines = r.gx;
    pass.ylines = r.gy;
    pass.perturbX = r.px;
    pass.perturbY = r.py;
    pass.layerSelector = P.layerSelector;
    pass.layers = &P.layers;
    pass.dryAreaSwitch = P.dryAreaSwitch;
    pass.chosenLayer = P.chosenLayer;
    pass.themesPresent = P.themesPresent;
    pass.descending = P.descending;
    pass.firstLayer = P.firstLayer;
    pass.lastLayer = P.lastLayer;
    pass.perturbationsDrawn = r.perturbationsDrawn;
    pass.chunk1 = r.c1;
    pass.chunk2 = r.c2;
    pass.layerPath = r.layerPath;
    return pass;
}

}  // namespace

void runPass(Call& c, int32_t& status) {
    ToolServices& tools = toolServices();
    const bool unattended = commandLineMode();
    const auto& row = ISOLINE_STATE.seriesRow;
    PassRun r{.c = c, .status = status};

    // The temporary folder; the work layers of the previous map.
    if (!TLV::folderOf("geotmp", r.tmp, status)) return;
    if (!clearLayers(r.tmp, status)) return;
    // Blanking set-up; grid lines.
    if (blankingSetUp(r) != Next::Go || !gridLines(r)) return;
    // The node arrays (block "isowrt" stays open to the end of the pass);
    // coverage, gauges and pit lakes, perturbation lines; node values;
    // layer blanking; path lines or random-walk points.
    Block isowrt("isowrt", status);
    if (!isowrt.open()) return;
    if (!nodeArrays(r) || !coverageGaugesPerturbations(r) || !nodeValues(r) || !layerBlanking(r) || !particles(r))
        return;
    // The contour construction and the display.
    PassState pass = passState(r);
    // The built stages unless the record names others.
    const auto construct = tools.contourConstruction != nullptr ? tools.contourConstruction : constructionPass;
    const auto save = tools.saveAndExport != nullptr ? tools.saveAndExport : savePass;
    construct(pass, status);
    if (status > 0) return;
    // Save and export (unattended: the grid export of the row); a negative
    // status of the construction (no level) skips it.
    if (status == 0 && (!unattended || (row.grid && !row.differenceMap))) {
        save(pass, status);
        if (status > 0) return;
    }
    isowrt.close();
    status = 0;
}

}  // namespace GEOISOL::PIPE
