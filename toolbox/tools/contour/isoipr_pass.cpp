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

void runPass(Call& c, int32_t& status) {
    OverlayServices& overlays = overlayServices();
    ToolServices& tools = toolServices();
    const OPTDLG::IsolineSettings& o = P.options;
    const bool unattended = commandLineMode();
    const auto& row = ISOLINE_STATE.seriesRow;

    // The temporary folder.
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return;
    // The work layers of the previous map.
    if (!clearLayers(tmp, status)) return;

    // Blanking set-up.
    {
        Block block("isorebrd", status);
        if (!block.open()) return;
        const auto c1 = chunk<double>(kChunkWords), c2 = chunk<double>(kChunkWords);
        if (!enough(status)) return;
        P.continueFlag = true;
        if (overlays.isorebrd != nullptr) {
            overlays.isorebrd(P.gaugeArray, P.layerSelector, c1, c2, P.layers, c.bareName, P.themesPresent,
                              P.chosenThemes, P.continueFlag, status);
            if (status > 0) return;
        }
    }
    if (!P.continueFlag) {
        status = 0;
        return;
    }
    // Grid lines.
    int32_t nx = 0, ny = 0;
    {
        Block block("isoxyn", status);
        if (!block.open()) return;
        const auto scratch = chunk<double>(std::max(c.xCapacity, c.yCapacity));
        if (!enough(status)) return;
        const std::string name = P.headMap ? P.gaugeArray : std::string(" ");
        ISOXYN(name, P.geometry, c.xmin, c.xmax, c.ymin, c.ymax,
               c.xlines.first(static_cast<size_t>(std::clamp<int64_t>(c.xCapacity, 0, static_cast<int64_t>(c.xlines.size())))),
               c.ylines.first(static_cast<size_t>(std::clamp<int64_t>(c.yCapacity, 0, static_cast<int64_t>(c.ylines.size())))),
               scratch, nx, ny, status);
        if (status > 0) return;
    }
    // The node arrays and the perturbation flags (block "isowrt" stays
    // open to the end of the pass).
    Block isowrt("isowrt", status);
    if (!isowrt.open()) return;
    const size_t nodes = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    if (!allocate(P.nodeValues, nodes, status) || !allocate(P.nodeMarks, nodes, status)) return;
    const auto px = chunk<uint8_t>(static_cast<int64_t>(nodes));
    const auto py = chunk<uint8_t>(static_cast<int64_t>(nodes));
    const auto c1 = chunk<double>(kChunkWords), c2 = chunk<double>(kChunkWords);
    if (!enough(status)) return;
    std::fill(px.begin(), px.end(), uint8_t{0});
    std::fill(py.begin(), py.end(), uint8_t{0});
    const std::span<double> gx = c.xlines.first(static_cast<size_t>(nx));
    const std::span<double> gy = c.ylines.first(static_cast<size_t>(ny));
    const std::span<const float> values = c.values.first(static_cast<size_t>(c.n));

    // Coverage, gauges and pit lakes, perturbation lines.
    ISORAY(values, P.keys, P.geometry, P.layerSelector, gx, gy, P.nodeValues, P.nodeMarks, P.layers, status);
    if (status > 0) return;
    const std::string res = tmp + "iso.res";
    P.gaugesWritten = false;
    GEOISOL_LAKES.filterWells = 0;
    GEOISOL_LAKES.boundaryPoints = 0;
    if (overlays.isoreb != nullptr) {
        IsorebArguments a;
        a.arrayName = P.gaugeArray;
        a.mapLayer = P.layerSelector;
        a.xLines = gx;
        a.yLines = gy;
        a.nx = nx;
        a.ny = ny;
        a.nodeRefinements = P.nodeMarks;
        a.nodeValues = P.nodeValues;
        a.xBuffer = c1;
        a.yBuffer = c2;
        a.lakeLayerFile = res;
        a.outputTime = P.headMap;
        a.layerSelection = &P.layers;
        a.themeFlag = P.themesPresent;
        a.themeLayers = P.chosenThemes;
        overlays.isoreb(a, P.gaugesWritten, status);
        if (status > 0) return;
    }
    ISOSTOER(px, py, nx, ny, gx, gy, P.layerSelector, c1, c2, static_cast<int32_t>(kChunkWords), status);
    if (status > 0) return;
    const bool perturbationsDrawn = o.perturbationColour >= 1;
    ISOSTOXY(NodeGrid{gx, gy, P.nodeValues, nx, ny, px, py, P.nodeMarks}, P.layers, P.keys, P.geometry,
             o.perturbationThreshold, perturbationsDrawn, o.interruptLines, status);
    if (status > 0) return;

    // Node values.
    {
        Block block("isodatr", status);
        if (!block.open()) return;
        if (!enough(status)) return;
        const int32_t wells =
            P.headMap && GEOISOL_LAKES.filterWells >= 1 && o.filterWells ? GEOISOL_LAKES.filterWells : 0;
        ISOWRT(values, P.keys, P.geometry, NodeGrid{gx, gy, P.nodeValues, nx, ny, px, py, P.nodeMarks}, P.layers,
               NodeValueOptions{P.layerSelector, wells, P.singleLayer, P.descending, P.additiveField, o.extrapolate,
                                P.firstLayer, P.headDifference, o.database},
               status);
        if (status > 0) return;
    }
    // Layer blanking.
    std::string layerPath = res;
    if (ISOLINE_STATE.comparisonPass <= 2) {
        Block block("isobln", status);
        if (!block.open()) return;
        layerPath = tmp + "iso.bln";
        if (overlays.isobln != nullptr) {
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
            a.nx = nx;
            a.ny = ny;
            a.nodeRefinements = P.nodeMarks;
            a.xLines = gx;
            a.yLines = gy;
            a.xBuffer = c1;
            a.yBuffer = c2;
            a.blankingLayer = layerPath;
            a.cellMarks = c.keyGrid;
            a.refinementMax = c.refinementMax;
            a.columnMax = c.columnMax;
            a.rowMax = c.rowMax;
            a.backgroundColour = o.backgroundColour;
            overlays.isobln(a, status);
            if (status > 0) return;
        }
    }
    // Path lines or random-walk points.
    const int32_t walpoint = MEMNR(ARR::walpoint);
    if (ISOLINE_STATE.comparisonPass <= 2 && c.secondName.empty() && walpoint != 0) {
        int32_t length = 0, r = 0, n = 0, d3 = 0, d4 = 0;
        MEMDIM(walpoint, length, r, n, d3, d4, status);
        if (status > 0) return;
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
            if (!block.open()) return;
            // The positions and the step times as saved.
            const auto points = chunk<double>(static_cast<int64_t>(std::max(r, 0)) * times * std::max(n, 0));
            const auto when = chunk<float>(2 * static_cast<int64_t>(times));
            if (!enough(status)) return;
            if (overlays.isowalk != nullptr) {
                readParticles(points);
                if (status > 0) return;
                // (Without the step times ISOWALK draws nothing.)
                if (const int32_t waltim = MEMNR(ARR::waltim); waltim != 0) {
                    MEMRDR(waltim, when, status);
                    if (status > 0) return;
                }
                IsowalkArguments a;
                a.layerSelection = &P.layers;
                a.walpoint = points;
                a.waltim = when;
                a.nv = r;
                a.np = n;
                a.nsteps = times;
                a.pathColour = o.pathColour;
                a.withTime = o.runTimeLabels;
                a.withDate = o.dateLabels;
                overlays.isowalk(a, status);
                if (status > 0) return;
            }
        } else if (times == 0 && o.particleColour != 0) {
            Block block("isorwalk", status);
            if (!block.open()) return;
            const auto points = chunk<double>(static_cast<int64_t>(std::max(r, 0)) * std::max(n, 0));
            if (!enough(status)) return;
            if (overlays.isorwalk != nullptr) {
                readParticles(points);
                if (status > 0) return;
                IsorwalkArguments a;
                a.layerSelection = &P.layers;
                a.walpoint = points;
                a.nv = r;
                a.np = n;
                a.colour = o.particleColour;
                overlays.isorwalk(a, status);
                if (status > 0) return;
            }
        }
    }
    // The contour construction and the display.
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
    pass.nx = nx;
    pass.ny = ny;
    pass.xlines = gx;
    pass.ylines = gy;
    pass.perturbX = px;
    pass.perturbY = py;
    pass.layerSelector = P.layerSelector;
    pass.layers = &P.layers;
    pass.dryAreaSwitch = P.dryAreaSwitch;
    pass.chosenLayer = P.chosenLayer;
    pass.themesPresent = P.themesPresent;
    pass.descending = P.descending;
    pass.firstLayer = P.firstLayer;
    pass.lastLayer = P.lastLayer;
    pass.perturbationsDrawn = perturbationsDrawn;
    pass.chunk1 = c1;
    pass.chunk2 = c2;
    pass.layerPath = layerPath;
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
