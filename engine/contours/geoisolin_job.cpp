// The contour job: one contour map of the current heads for one topic of
// the contour-output mask, and the files its switches ask for.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "foundation/base/placecode.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/contour_jobs.h"
#include "foundation/contours/contour_nodes.h"
#include "contour_options.h"
#include "contour_services.h"
#include "contour_state.h"
#include "contour_steps.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/graphic_block.h"
#include "foundation/formats/graphic_labels.h"
#include "isolines.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

constexpr std::array<const char*, 8> kTemporaryLayers = {"jso.lin", "jso.bln", "jso.peg", "jso.arr",
                                                         "jso.wlk", "jso.res", "jso.top", "jso.bls"};
constexpr std::array<const char*, 8> kKeptLayers = {"bls", "arr", "bln", "lin", "peg", "res", "wlk", "top"};

std::string first64(std::string_view text) {
    return FIXEDTEXT::fit(FIXEDTEXT::trimRight(text), 64);
}

void pathMessage(int32_t number, const std::string& name, int32_t& status) {
    CatValues v;
    v.a(name, 64);
    CATMESS("GEOISOL", number, v, status);
}

// A settings file problem of "grid.cfg": its items fall back to their
// defaults without a message.
void quietly(SettingsProblem, std::string_view, int32_t) {}

// The raster export of the grid by the grid settings "grid.cfg" of the
// folder isoline: gridtype 1 ArcView ASCII grid, 2 binary grid, 3 Surfer
// ASCII grid (the default), deltax and deltay the spacing (0 to 500 m).
void gridExport(const ContourJobData& job, const std::string& isoline, const std::string& file, int32_t& status) {
    const std::string settings = isoline + "grid.cfg";
    int32_t gridtype = 3;
    double dx = 0.0, dy = 0.0;
    std::error_code ec;
    if (std::filesystem::exists(settings, ec)) {
        auto item = [&](std::string_view name) {
            std::string value;
            int32_t s = 0;
            READCFGITEM(settings, name, value, s, quietly);
            return value;
        };
        std::string text = item("gridtype");
        int32_t type = 0, error = 0;
        GEOINT(text, type, error);
        gridtype = error != 0 || type < 1 || type > 3 ? 3 : type;
        text = item("deltax");
        float v = 0.0f;
        GEOREA(text, v, error);
        dx = std::clamp(error != 0 ? 0.0 : static_cast<double>(v), 0.0, 500.0);
        if (gridtype == 3) {
            text = item("deltay");
            GEOREA(text, v, error);
            dy = std::clamp(error != 0 ? dx : static_cast<double>(v), 0.0, 500.0);
        }
        if (dx == 0.0) gridtype = 3;
    }
    const std::span<const double> gx = job.gridX.first(static_cast<size_t>(job.nx));
    const std::span<const double> gy = job.gridY.first(static_cast<size_t>(job.ny));
    const std::span<const float> nodes = job.nodeValues.first(gx.size() * gy.size());
    if (gridtype == 1) {
        ISOGRDA(file, gx, gy, nodes, dx, status);
    } else if (gridtype == 2) {
        ISOGRDB(file, gx, gy, nodes, dx, status);
    } else {
        ISOGRD(file, gx, gy, nodes, dx, dy, status);
    }
}

// Steps 3 to 8 of the job: the cell values, datum shift, dry cells, the
// cell records and the layer column.
void cellValues(ContourJobData& job, const ContourOptions& o, int32_t& status) {
    const size_t n = job.cells.size();
    const std::span<float> t = job.topology;
    // Dry cells: those whose value lies less than 1 cm above their bottom.
    std::vector<float> bottoms;
    if (o.dryAreaKind != 2 && MEMNR(ARR::divzmn) != 0) {
        bottoms.resize(n);
        MEMRDR(MEMNR(ARR::divzmn), bottoms, status);
        if (status > 0) return;
    }
    for (size_t e = 0; e < n; ++e) {
        job.cellBottoms[e] = bottoms.empty() ? t[14 * e + 6] : bottoms[e];
        float& v = job.cellValues[e];
        if (o.datumShift != 0.0f && std::fabs(v) < 5e37f) v -= o.datumShift;
    }
    CONTOUR_NODES::dryElements(job.cellValues.first(n), job.cellBottoms.first(n), o.datumShift,
                               o.showDryAreas ? CONTOUR_NODES::DryRule::Mark : CONTOUR_NODES::DryRule::Clamp);
    ISOTOPO(t, job.cells, job.geometry, status);
    for (size_t e = 0; e < n; ++e) t[14 * e + 3] = std::fabs(t[14 * e + 3]);
}

// The scale class of a window: 1000 to 200000.
float scaleClass(const ContourJob& topic) {
    const int64_t e = static_cast<int64_t>(std::max(topic.xMax - topic.xMin, topic.yMax - topic.yMin));
    for (int64_t c : {1000, 2000, 5000, 10000, 25000, 50000, 100000})
        if (e <= c) return static_cast<float>(c);
    return 200000.0f;
}

}  // namespace

void selectContourCells(ContourJobData& job) {
    ContourJob& topic = *job.topic;
    LayerSelection& s = job.selection;
    const int32_t K = std::max(MAGNIFIERS.count, 0);
    s.flags.assign(static_cast<size_t>(K + 1) * CONTOUR::kSelectionFlagsPerLevel, 0);
    s.aquiferMode = false;
    s.selectedAquifers.clear();
    s.presentAquifers.clear();
    // The global layer of every cell, for layer mode.
    auto layerMode = [&] {
        for (CellRecord& c : job.cells) {
            int32_t k = 0, L = 0;
            cellLevelAndLayer(c, k, L);
            if (k >= 1 && k <= MAGNIFIERS.count) {
                const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(k)];
                L = CONTOUR_NODES::magnifierModelLayer(L, m.kteil, m.k1);
            }
            c.aquifer = L;
        }
    };
    const int32_t F = topic.layers.empty() ? 0 : topic.layers.front();
    if (F >= 1) {
        layerMode();
        topic.themes = topic.layers;
    } else {
        std::array<bool, 100> present{};
        for (const CellRecord& c : job.cells)
            if (c.aquifer >= 1 && c.aquifer <= 99) present[static_cast<size_t>(c.aquifer)] = true;
        if (std::none_of(present.begin(), present.end(), [](bool p) { return p; })) {
            layerMode();
        } else {
            s.aquiferMode = true;
            for (int32_t a = 1; a <= 99; ++a)
                if (present[static_cast<size_t>(a)]) s.presentAquifers.push_back(a);
            for (int32_t a : topic.themes)
                if (a > 0 && s.selectedAquifers.size() < 100) s.selectedAquifers.push_back(a);
        }
    }
    const std::vector<int32_t>& list = topic.themes;
    s.smallestLayer = CONTOUR::kSelectionFlagsPerLevel;
    for (CellRecord& c : job.cells) {
        if (std::find(list.begin(), list.end(), c.aquifer) == list.end()) continue;
        int32_t k = 0, L = 0;
        cellLevelAndLayer(c, k, L);
        c.layer = -L;
        s.set(k, L);
        if (k > 0 && k <= MAGNIFIERS.count) {
            const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(k)];
            s.set(0, CONTOUR_NODES::magnifierModelLayer(L, m.kteil, m.k1));
        }
        s.smallestLayer = std::min(s.smallestLayer, L);
    }
    s.reverseOrder = !list.empty() && list.back() >= list.front();
}

void ISORWALK(const LayerSelection& selection, std::span<const float> particles, int32_t m, std::string_view walk,
              std::span<double> x, std::span<double> y, int32_t batch, int32_t colour, int32_t& status) {
    status = 0;
    const size_t limit = static_cast<size_t>(std::clamp<int64_t>(batch, 1, static_cast<int64_t>(std::min(x.size(), y.size()))));
    size_t count = 0;
    bool written = false;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isorwalk");
    };
    auto flush = [&] {
        if (!written) {
            ISOBLNWT(walk, 0, 0, 0.0f, 0, 0, -1, "random-walk", {}, {}, status);
            if (status > 0) return false;
            written = true;
        }
        ISOBLNWT(walk, static_cast<int32_t>(count), 1, CONTOUR::kMissing, colour, 0, 2, " ", x.first(count),
                 y.first(count), status);
        count = 0;
        return status <= 0;
    };
    const size_t values = static_cast<size_t>(std::max(m, 3));
    for (size_t p = 0; (p + 1) * values <= particles.size(); ++p) {
        const float* v = &particles[p * values];
        if (!(v[0] < 10000.0f)) continue;
        int32_t layer = 0, grid = 0;
        if (!PLACECODE::particlePlace(static_cast<int32_t>(std::lround(v[0])), layer, grid) ||
            !selection.selected(grid, layer))
            continue;
        if (count == limit && !flush()) return fail();
        x[count] = v[1];
        y[count] = v[2];
        ++count;
    }
    if (count > 0 && !flush()) return fail();
    if (written) {
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status > 0) return fail();
    }
}

void ISOBLPWT(std::string_view file, std::span<const double> x, std::span<const double> y, int64_t fill,
              int32_t& status) {
    status = 0;
    auto fail = [&] {
        pathMessage(30, first64(file), status);
        if (status <= 0) status = 4;
        CATERR("isoblpwt");
    };
    std::string bytes;
    if (!GRAFBLOCK::graphicFileOfArrays(x, y, fill, bytes, status)) return fail();
    if (!SAFEFILE::writeFile(FIXEDTEXT::trimRight(file), bytes)) return fail();
}

namespace {

// What the steps of a contour job share: the job, its options, the
// folders and the grid of the nodes.
struct JobRun {
    ContourJobData& job;
    int32_t& status;
    ContourOptions options{};
    const char separator = INSTALL.pathSeparator;
    size_t n = 0, nodes = 0;
    bool lakes = false, faultSwitch = false;
    std::string isoline{}, tmp{};
    std::span<const double> gx{}, gy{};
    std::span<float> nodeValues{};
};

// A step of the line graphics: shown when missing only where the map would
// be wrong without it; an overlay is left out quietly.
template <typename Hook, typename... Arguments>
void runStep(JobRun& r, Hook hook, std::string_view name, bool needed, Arguments&&... arguments) {
    if (hook == nullptr) {
        if (needed) CONTOUR::missingStep(name);
        return;
    }
    hook(r.job, arguments..., r.status);
}

enum class Next { Go, Stop, Fail };

// 1-11. The options, the heads, the cell values and the selection; options
// that cannot be read stop the job quietly.
Next optionsAndCells(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    ContourOptions& options = r.options;
    // 1. Arrow defaults offered to the options reader, by the scale class.
    job.options = &options;
    const float c = scaleClass(*job.topic);
    options.arrowLength = 0.015f * c;
    options.arrowSpacing = 2.0f * 0.015f * c;
    // 2. The options file.
    if (!SUBBLDWORK::listingFolder("isoline", r.isoline, status)) return Next::Fail;
    // 3. The heads; cells without thickness get no value.
    MEMRDR(MEMNR(ARR::sovh), job.cellValues, status);
    if (status > 0) return Next::Fail;
    for (size_t e = 0; e < r.n; ++e)
        if (job.topology[14 * e + 9] < 0.011f) job.cellValues[e] = CONTOUR::kMissing;
    // 4. The options, read at the first job of the run.
    options.dimensionText = FIXEDTEXT::fit("m NHN", 10);
    GETISOPA(r.isoline + "isoline.cfg", options, status);
    if (status < 0) {
        status = 0;
        return Next::Stop;
    }
    // 5-8. The cell values and records.
    cellValues(job, options, status);
    if (status > 0) return Next::Fail;
    // 9-11. The selection.
    selectContourCells(job);
    return Next::Go;
}

// 12. The temporary layer files of the previous job go.
bool temporaryLayers(JobRun& r) {
    int32_t& status = r.status;
    std::string tmp;
    int32_t sp = 0, blk = 0;
    FILENAME("geotmp", tmp, sp, blk, status);
    if (status != 0) return false;
    tmp = FIXEDTEXT::trimRight(tmp);
    if (!tmp.empty() && tmp.back() == r.separator) tmp.pop_back();
    r.job.tempFolder = tmp;
    r.tmp = tmp;
    {
        // A missing temporary folder is made (the layer files are written
        // there first).
        std::error_code ec;
        if (!tmp.empty()) std::filesystem::create_directories(tmp, ec);
    }
    for (const char* layer : kTemporaryLayers) {
        const std::string path = tmp + r.separator + layer;
        FILEDELETE(path, status);
        if (status != 0) {
            pathMessage(20, first64(path), status);
            return false;
        }
    }
    return true;
}

// 13. Residual lakes; 14. the grid lines.
bool lakesAndGridLines(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    if (r.lakes) {
        AREABOPN("isorebrd", status);
        if (status > 0) return false;
        runStep(r, CONTOUR_SERVICES.lakes, "isorebrd", true);
        int32_t closing = 0;
        AREABCLS("isorebrd", closing);
        if (status > 0) return false;
    }
    AREABOPN("isoxyn", status);
    if (status > 0) return false;
    auto work = SUBBLDWORK::chunk<double>(CONTOUR::kGridLineCapacity);
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return false;
    ISOXYN(job.geometry, job.xmin, job.xmax, job.ymin, job.ymax, job.gridX, job.gridY, work, job.nx, job.ny, status);
    int32_t closing = 0;
    AREABCLS("isoxyn", closing);
    return status <= 0;
}

// 15. The node arrays (in the work block "isowrt", which the caller opened).
bool nodeArrays(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    r.nodes = static_cast<size_t>(job.nx) * static_cast<size_t>(job.ny);
    job.nodeValues = SUBBLDWORK::chunk<float>(static_cast<int64_t>(std::max(r.n, r.nodes)));
    job.nodeCodes = SUBBLDWORK::chunk<int32_t>(static_cast<int64_t>(r.nodes));
    job.faultX = SUBBLDWORK::chunk<uint8_t>(static_cast<int64_t>(r.nodes));
    job.faultY = SUBBLDWORK::chunk<uint8_t>(static_cast<int64_t>(r.nodes));
    job.lineX = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    job.lineY = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return false;
    {
        MEMORYMOD::Binding bind(status);
        job.divindst = bind.view<const int32_t>(ARR::divindst);
        job.divindex = bind.view<const int32_t>(ARR::divindex);
        if (!bind.ok()) return false;
    }
    r.gx = job.gridX.first(static_cast<size_t>(job.nx));
    r.gy = job.gridY.first(static_cast<size_t>(job.ny));
    r.nodeValues = job.nodeValues.first(r.nodes);
    return true;
}

// 16. Coverage; 17. residual pits and lakes; 18. the fault file of the
// layer (named after the first entry of the selection list); 19. the
// faults of the model.
bool coverageAndFaults(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    const ContourOptions& options = r.options;
    // The cells' boxes on the grid, for the steps that look them up.
    try {
        job.boxes = CONTOURGRID::cellBoxes(job.geometry, r.gx, r.gy);
        job.boxesGridX = job.gridX.data();
        job.boxesGridY = job.gridY.data();
        job.boxesNx = job.nx;
        job.boxesNy = job.ny;
    } catch (const std::bad_alloc&) {
        job.boxes = {};
    }
    ISORAY(job.cellValues, job.cells, job.geometry, 0, r.gx, r.gy, r.nodeValues, job.nodeCodes, job.selection,
           job.cellBoxes(), status);
    if (r.lakes) runStep(r, CONTOUR_SERVICES.pits, "isoreb", true, r.tmp + r.separator + "jso.res");
    if (status > 0) return false;
    const ContourJob& topic = *job.topic;
    ISOSTOER(job.faultX, job.faultY, r.gx, r.gy, topic.themes.empty() ? 0 : topic.themes.front(), job.lineX,
             job.lineY, status);
    if (status > 0) return false;
    r.faultSwitch = options.faultColour >= 1;
    AREABOPN("isostoxy", status);
    if (status > 0) return false;
    {
        MEMORYMOD::Binding bind(status);
        const auto pavsto = bind.optional<const float>(ARR::pavsto);
        const auto pavindst = bind.optional<const int32_t>(ARR::pavindst);
        if (bind.ok() && !pavsto.empty() && !pavindst.empty())
            ISOSTOXY(job.faultX, job.faultY, r.gx, r.gy, job.selection, job.cells, job.geometry,
                     options.faultThreshold, r.faultSwitch, options.breakAtFaults, {job.divindst, pavsto, pavindst},
                     status);
        int32_t closing = 0;
        AREABCLS("isostoxy", closing);
    }
    return status <= 0;
}

// 20. The node values; a map whose nodes cannot be filled is skipped with
// a warning.
Next nodeValues(JobRun& r) {
    int32_t& status = r.status;
    AREABOPN("isodatr", status);
    if (status > 0) return Next::Fail;
    auto scattered = SUBBLDWORK::chunk<float>(4 * static_cast<int64_t>(r.n));
    if (!AREA::enoughSpace("GEOISOL", 10, status)) {
        int32_t closing = 0;
        AREABCLS("isodatr", closing);
        return Next::Fail;
    }
    ISOWRT(r.job, scattered, r.options.extrapolateBoundary, status);
    int32_t closing = 0;
    AREABCLS("isodatr", closing);
    if (status > 0) {
        int32_t warning = 0;
        pathMessage(40, first64(r.job.outputName), warning);
        status = 0;
        return Next::Stop;
    }
    return Next::Go;
}

// 21. The aquifer extent; 22. particles: path lines, or the particles of a
// random-walk run.
bool extentAndParticles(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    const ContourOptions& options = r.options;
    AREABOPN("isobln", status);
    if (status > 0) return false;
    runStep(r, CONTOUR_SERVICES.aquiferExtent, "isobln", false, r.tmp + r.separator + "jso.bln");
    {
        int32_t closing = 0;
        AREABCLS("isobln", closing);
    }
    if (status > 0) return false;
    if (MEMNR(ARR::walpoint) == 0) return true;
    if (PARTICLE_COUNTS.randomWalkParticles == 0 && options.pathColour != 0) {
        AREABOPN("isowalk", status);
        if (status <= 0) runStep(r, CONTOUR_SERVICES.pathLines, "isowalk", false);
        int32_t closing = 0;
        AREABCLS("isowalk", closing);
    } else if (PARTICLE_COUNTS.randomWalkParticles > 0 && options.walkColour != 0) {
        AREABOPN("isorwalk", status);
        if (status <= 0) {
            MEMORYMOD::Binding bind(status);
            const auto points = bind.view<const double>(ARR::walpoint);
            const MEMORYMOD::Extents extents = bind.extents(ARR::walpoint);
            auto values = SUBBLDWORK::chunk<float>(static_cast<int64_t>(points.size()));
            if (bind.ok() && AREA::enoughSpace("GEOISOL", 10, status)) {
                std::transform(points.begin(), points.end(), values.begin(),
                               [](double v) { return static_cast<float>(v); });
                ISORWALK(job.selection, values, extents[0], r.tmp + r.separator + "jso.wlk", job.lineX, job.lineY,
                         5000, options.walkColour, status);
            }
            if (status > 0) CATERR("isorwalk");
        }
        int32_t closing = 0;
        AREABCLS("isorwalk", closing);
    }
    return status <= 0;
}

// 23. The drawing; a skipped map stops the job quietly.
Next drawing(JobRun& r) {
    ISOLINE(r.job, true, r.faultSwitch, r.status);
    if (r.status > 0) return Next::Fail;
    if (r.job.skipped) {
        r.status = 0;
        return Next::Stop;
    }
    return Next::Go;
}

// 24-25. The raster export; 26. the layer files beside the map's name;
// 27. the graphic file (when the layers were gathered into the block).
bool mapFiles(JobRun& r) {
    ContourJobData& job = r.job;
    int32_t& status = r.status;
    const ContourJob& topic = *job.topic;
    const std::string combined = r.tmp + r.separator + "jso.lin";
    if (topic.grid == 1) {
        gridExport(job, r.isoline, CONTOUR::replaceEnd(job.outputName, "grd"), status);
        if (status > 0) return false;
    }
    if (topic.line == 1) {
        for (const char* extension : kKeptLayers) {
            FILRENAM(CONTOUR::replaceEnd(combined, extension), CONTOUR::replaceEnd(job.outputName, extension), status);
            if (status > 0) return false;
        }
        int32_t note = 0;
        pathMessage(50, shortenedPath(CONTOUR::replaceEnd(job.outputName, "lin")), note);
    }
    if (topic.graphic == 1 && CONTOUR_SERVICES.spool != nullptr) {
        const std::string tlv = CONTOUR::replaceEnd(job.outputName, "tlv");
        const size_t filled =
            static_cast<size_t>(std::clamp<int64_t>(job.blockFill + 4, 0, static_cast<int64_t>(job.blockX.size())));
        ISOBLPWT(tlv, job.blockX.first(filled), job.blockY.first(filled), job.blockFill + 9, status);
        if (status > 0) return false;
        int32_t note = 0;
        pathMessage(50, shortenedPath(tlv), note);
    }
    return true;
}

}  // namespace

void ISOIPR(ContourJobData& job, int32_t& status) {
    status = 0;
    JobRun r{.job = job, .status = status};
    r.n = job.cells.size();
    r.lakes = BOUNDARY_COUNTS.nl > 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoipr");
    };
    auto closeNodes = [&] {
        int32_t closing = 0;
        AREABCLS("isowrt", closing);
    };
    // 1-11. The options and the cells.
    const Next first = optionsAndCells(r);
    if (first == Next::Fail) return fail();
    if (first == Next::Stop) return;
    // 12-14. The temporary layers, residual lakes and the grid lines.
    if (!temporaryLayers(r) || !lakesAndGridLines(r)) return fail();
    // 15. The node arrays.
    AREABOPN("isowrt", status);
    if (status > 0) return fail();
    // 16-19. Coverage, pits and lakes, and faults.
    if (!nodeArrays(r) || !coverageAndFaults(r)) {
        closeNodes();
        return fail();
    }
    // 20. The node values.
    if (const Next values = nodeValues(r); values != Next::Go) {
        closeNodes();
        if (values == Next::Fail) return fail();
        return;
    }
    // 21-23. The aquifer extent, particles and the drawing.
    const Next drawn = extentAndParticles(r) ? drawing(r) : Next::Fail;
    if (drawn != Next::Go) {
        closeNodes();
        if (drawn == Next::Fail) return fail();
        return;
    }
    // 24-27. The raster export, the layer files and the graphic file.
    if (!mapFiles(r)) {
        closeNodes();
        return fail();
    }
    // 28.
    AREABCLS("isowrt", status);
    if (status > 0) return fail();
    status = 0;
}
