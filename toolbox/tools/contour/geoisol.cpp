#include "geoisol.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_job_check.h"
#include "foundation/formats/walk_layout.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_services.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/compose/isograph.h"
#include "isoline_state.h"
#include "isomax.h"
#include "isoname.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/launcher/projects.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/compose/tlvtitle.h"
#include "foundation/base/messagepath.h"

namespace GEOISOL {

ToolState TOOLSTATE;

void resetToolState() {
    TOOLSTATE = ToolState{};
}

namespace {

constexpr int32_t kLineCapacity = 6000;
constexpr int64_t kSectionValues = 1000000;

// The isoline types: entries of 24 characters and the prefix letters.
constexpr std::array<const char*, 6> kTypesGerman = {"Spiegelh\xF6he", "H\xF6hendifferenz", "Partialdichte",
                                                     "Schnitt h",      "Schnitt rho",       "Volumenstrom"};
constexpr std::array<const char*, 6> kTypesEnglish = {
    "Piezometric heads", "Differences h", "Partial densities", "Sections h", "Sections rho", "Volume flows"};
constexpr char kPrefixLetters[] = "hhrhrq";

bool english() {
    return INSTALL.language == 1;
}

char sep() {
    return INSTALL.pathSeparator;
}

// Character k (1-based) of a text, blank past its end.
char at(std::string_view text, size_t k) {
    return k >= 1 && k <= text.size() ? text[k - 1] : ' ';
}

bool holds(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// The store name of the array of a prefix at the time of a label.
std::string arrayName(std::string_view prefix, std::string_view label) {
    return storeName(prefix, label);
}

void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(path), 64), 64);
    CATMESS(section, number, v, status);
}

// Whether the file exists; a failed query shows TALVERON 20 with the path.
bool exists(const std::string& path, bool& found, int32_t& status) {
    std::error_code ec;
    found = std::filesystem::exists(std::filesystem::path(path), ec);
    if (ec) {
        found = false;
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    return true;
}

// An array read from a file: its catalogue index, name, type and shape.
struct Loaded {
    int32_t index = 0;
    std::string name;
    int32_t type = 0, length = 0;
    std::array<int32_t, 4> d{};
};

// Refreshes index, type and shape of the named array.
bool measure(Loaded& a, int32_t& status) {
    a.index = MEMNR(a.name);
    MEMDIM(a.index, a.length, a.d[0], a.d[1], a.d[2], a.d[3], status);
    if (status > 0) return false;
    MEMTYP(a.index, a.type, status);
    return status <= 0;
}

bool load(const std::string& path, Loaded& a, int32_t& status) {
    a.name.assign(10, ' ');
    MEMIN(a.name, path, status);
    if (status > 0) return false;
    a.name = FIXEDTEXT::trimRight(a.name);
    return measure(a, status);
}

// Moves the array to the target name: defined with the given type, length
// and dimensions, the contents copied, the array read deleted. Nothing to
// do when it bears that name already.
bool moveTo(Loaded& a, std::string_view target, int32_t type, int32_t length, std::array<int32_t, 4> d,
            int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(target);
    if (name == a.name) return true;
    int32_t index = 0;
    MEMDEF(name, type, length, d[0], d[1], d[2], d[3], index, status);
    if (status > 0) return false;
    MEMCOP(MEMNR(a.name), index, status);
    if (status > 0) return false;
    MEMDEL(MEMNR(a.name), status);
    if (status > 0) return false;
    a.name = name;
    return measure(a, status);
}

bool moveAsRead(Loaded& a, std::string_view target, int32_t& status) {
    return moveTo(a, target, a.type, a.length, a.d, status);
}

// Moves an array of reals or doubles to the target name as doubles, the
// element type both programs give the target (the reals of a saved dump
// widen exactly); an array of doubles moves as it is.
bool moveAsDoubles(Loaded& a, std::string_view target, int32_t& status) {
    if (a.type != MEMORYMOD::kReal || a.length != 4) return moveAsRead(a, target, status);
    size_t count = static_cast<size_t>(std::max(a.d[0], 0));
    for (size_t k = 1; k < 4; ++k)
        if (a.d[k] >= 1) count *= static_cast<size_t>(a.d[k]);
    std::vector<float> reals(count);
    MEMRDR(a.index, reals, status);
    if (status > 0) return false;
    MEMDEL(a.index, status);
    if (status > 0) return false;
    int32_t index = 0;
    MEMDEF(target, MEMORYMOD::kDouble, 8, a.d[0], a.d[1], a.d[2], a.d[3], index, status);
    if (status > 0) return false;
    MEMWTD(index, std::vector<double>(reals.begin(), reals.end()), status);
    if (status > 0) return false;
    a.name = FIXEDTEXT::trimRight(target);
    return measure(a, status);
}

// Copies the named array into a new one of the target name and shape.
bool copyInto(std::string_view source, std::string_view target, int32_t type, int32_t length,
              std::array<int32_t, 4> d, int32_t& status) {
    int32_t index = 0;
    MEMDEF(target, type, length, d[0], d[1], d[2], d[3], index, status);
    if (status > 0) return false;
    MEMCOP(MEMNR(source), index, status);
    return status <= 0;
}

void deleteIfThere(std::string_view name, int32_t& status) {
    if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
}

// A text with character 2 replaced.
std::string withSecond(std::string_view label, char c) {
    std::string s = FIXEDTEXT::fit(label, 20);
    s[1] = c;
    return s;
}

// The run of the tool: its state between the steps of a pass.
class Tool {
  public:
    Tool(std::span<double> work1, std::span<double> work2, int32_t n) : work1_(work1), work2_(work2), n_(n) {}

    void run(int32_t& status);
    // One map of a map series: the saved result (and the reference of a
    // difference map) named, nothing asked.
    void seriesMap(const SeriesMap& map, int32_t& status);
    // The layers of the series' current map within the saved run's layers
    // (GEOISOL 610 naming the map list's row and field otherwise).
    bool seriesLayersInModel(int32_t& status);

  private:
    enum class Next { Pass, End, Fail };

    bool start(int32_t& status);
    bool saveFolder(int32_t& status);
    Next pass(int32_t& status);
    bool structureFiles(int32_t& status);
    bool readTopology(const std::string& path, bool perTime, bool measureAlways, int32_t& status);
    bool surfaces(int32_t& status);
    bool mainField(int32_t& status);
    bool companions(int32_t& status);
    bool datePathTimes(int32_t& status);
    Next secondFile(int32_t& status);
    Next loadSecond(const std::string& bare2, int32_t& status);
    bool passStart(int32_t& status);
    bool fieldLoop(int32_t& status);
    bool makeCurrent(std::string_view firstName, int32_t& status);
    bool section(std::string_view name, int32_t& status);
    bool projectChange(int32_t& status);

    std::string fixedFile(std::string_view name) const { return folder_ + std::string(name); }

    // The contour pipeline's arguments for a field (minus a second one):
    // the pass's extent, grid dimensions, tag, bare name and work arrays
    // with the field loop's chunks.
    PipelineArguments pipelineArguments(std::string_view first, std::string_view second, std::span<float> topology,
                                        std::span<float> values, std::span<float> companion,
                                        std::span<double> xlines, std::span<double> ylines,
                                        std::span<float> keyGrid) const {
        PipelineArguments a;
        a.fieldName = first, a.secondName = second, a.tag = tag_, a.bareName = bare_;
        a.xmin = xmin_, a.xmax = xmax_, a.ymin = ymin_, a.ymax = ymax_;
        a.topology = topology, a.values = values, a.companion = companion;
        a.xlines = xlines, a.xCapacity = kLineCapacity, a.ylines = ylines, a.yCapacity = kLineCapacity;
        a.keyGrid = keyGrid;
        a.refinementMax = refinementMax_, a.columnMax = columnMax_, a.rowMax = rowMax_, a.layerMax = layerMax_;
        a.mainLayers = TLVDATA.layerCount;
        a.work1 = work1_, a.work2 = work2_, a.workLength = n_;
        return a;
    }

    std::span<double> work1_, work2_;
    int32_t n_;
    std::span<double> graphik1_, graphik2_;
    bool graphikOpen_ = false;
    int32_t blockElements_ = 0;
    std::string save_;
    // A map of a series: no dialogs, one map per pass.
    bool series_ = false;

    // The pass.
    int32_t type_ = 0;
    std::string path_, bare_, folder_;
    std::string label_, tag_, secondLabel_;
    std::string chosenArray_;  // the name of the array the chosen file holds
    bool hmhq_ = false;
    int32_t listCount_ = 1;
    int32_t magnifierLayers_ = 0;
    int32_t columns_ = 0;  // of the topology read
    int32_t b_ = 0;        // the largest topology row count of the pass
    std::string bottomFile_;
    bool perTime_ = false;
    std::string firstTopology_, secondTopology_;
    // The extent and dimensions that ISOMAX left.
    double xmin_ = 0.0, xmax_ = 0.0, ymin_ = 0.0, ymax_ = 0.0;
    int32_t refinementMax_ = 0, columnMax_ = 0, rowMax_ = 0, layerMax_ = 0, mainLayers_ = 0;
};

bool Tool::saveFolder(int32_t& status) {
    return resultSaveFolder(save_, status);
}

bool Tool::start(int32_t& status) {
    // 1. The block of the tool run and its two chunks for the final
    // display of a project change.
    AREABOPN("graphik", status);
    if (status > 0) return false;
    graphikOpen_ = true;
    int64_t address = 0;
    graphik1_ = AREA::chunkOf<double>(n_, address);
    graphik2_ = AREA::chunkOf<double>(n_, address);
    if (!AREA::enoughSpace("TALVERON", 10, status)) return false;
    // 2. The graphic block's element count.
    blockElements_ = 0;
    if (const int32_t index = MEMNR(ARR::isoxgraf); index != 0) {
        int32_t length = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, blockElements_, d2, d3, d4, status);
        if (status > 0) return false;
    }
    // 3. The window's menus of the tool and the presets.
    TLV::GRWSTATUS(13);
    PIPELINE.options.hnOffset = -1.0f;
    TOOLSTATE.gaugeLayers = true;
    TOOLSTATE.extentKnown = false;
    resetMapUnits();
    // The negative-width switch: the gauge, river and overlay labels of
    // every map of the run, the first one too, ask for their background
    // box (the map drawers raise the same flag, but only after the first
    // map's layers are written).
    TLV::DRAW.textBackground = true;
    // 4. The save folder.
    return saveFolder(status);
}

void Tool::run(int32_t& status) {
    status = 0;
    // A failure ends the tool at once; the block of the tool run is given
    // back all the same, so that the work area is whole for the next tool.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (graphikOpen_) {
            int32_t closing = 0;
            AREABCLS("graphik", closing);
        }
        CATERR("geoisol");
    };
    if (!start(status)) return fail();
    for (;;) {
        const Next next = pass(status);
        if (next == Next::Fail) return fail();
        if (next == Next::End) break;
    }
    // 24. Tool end.
    AREABCLS("graphik", status);
    if (status > 0) CATERR("geoisol");
}

bool Tool::passStart(int32_t& status) {
    TOOLSTATE.topologyRows = 0;
    ISOLINE_STATE.pathTimeCount = 0;
    ISOLINE_STATE.pathCalendar = false;
    ISOLINE_STATE.pathReference = 0.0;
    b_ = 0;
    columns_ = 0;
    for (const char* name :
         {ARR::walpoint, ARR::waltim, ARR::pasci, ARR::masci, ARR::isolab, ARR::isoleg}) {
        deleteIfThere(name, status);
        if (status > 0) return false;
    }
    return true;
}

void Tool::seriesMap(const SeriesMap& map, int32_t& status) {
    status = 0;
    series_ = true;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("geoisol");
    };
    const bool difference = !FIXEDTEXT::isBlank(map.referenceName);
    type_ = difference ? kHeadDifferences : kHeads;
    save_ = map.saveFolder;
    // The presets of a series: the gauge layers drawn, lake levels without
    // offset, the labels on their background boxes.
    PIPELINE.options.hnOffset = 0.0f;
    TOOLSTATE.gaugeLayers = true;
    TOOLSTATE.extentKnown = false;
    resetMapUnits();
    TLV::DRAW.textBackground = true;
    if (!passStart(status)) return fail();
    deleteIfThere(ARR::limits, status);
    if (status > 0) return fail();
    TLV::ISOFALTER_RESET();
    const std::string name = FIXEDTEXT::trimRight(map.name);
    path_ = save_ + name;
    bare_ = FIXEDTEXT::fit(name, 32);
    folder_ = save_;
    listCount_ = 1;
    secondLabel_.clear();
    perTime_ = false;
    firstTopology_.clear();
    secondTopology_.clear();
    if (!structureFiles(status) || !mainField(status) || !companions(status)) return fail();
    if (difference && loadSecond(FIXEDTEXT::trimRight(map.referenceName), status) != Next::Pass) return fail();
    if (TOOLSTATE.topologyRows == 0) {
        CATMESS("GEOISOL", 100, CatValues(), status);
        return fail();
    }
    if (!seriesLayersInModel(status)) return fail();
    if (!fieldLoop(status)) return fail();
}

bool Tool::seriesLayersInModel(int32_t& status) {
    // The layers of the map's rows against the saved run's, by the rule of
    // the engine's contour jobs: a row beyond them draws a map of no values.
    const MapSeriesRow& row = ISOLINE_STATE.seriesRow;
    const int32_t layers = std::max(mainLayers_, magnifierLayers_);
    if (layers <= 0) return true;
    for (size_t k = 0; k < row.layers.size(); ++k) {
        CONTOURJOB::Row job;
        job.layer = row.layers[k];
        job.theme = k < row.themes.size() ? row.themes[k] : 0;
        CONTOURJOB::Fault fault;
        if (CONTOURJOB::rowInRange(job, layers, fault)) continue;
        std::string name = fault.field;
        CAPSLK(name);
        const std::string table = shortenedPath(row.table);
        CatValues v;
        v.i(k < row.rows.size() ? row.rows[k] : 0).a(name, 10).a(NUMBERFIT::messageReal(fault.value), 12);
        v.r(static_cast<float>(fault.range.low)).r(static_cast<float>(fault.range.high)).a(table, 64);
        CATMESS("GEOISOL", 610, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    return true;
}

Tool::Next Tool::pass(int32_t& status) {
    // 5. Pass start.
    if (!passStart(status)) return Next::Fail;
    // 6. The isoline type.
    const bool en = english();
    std::vector<std::string> types;
    for (size_t k = 0; k < 6; ++k)
        types.push_back(FIXEDTEXT::fit(en ? kTypesEnglish[k] : kTypesGerman[k], 24));
    type_ = TLV::GETSELKT(
        en ? "Which isoline type shall be shown?" : "Welcher Isolinientyp soll ausgegeben werden?", types, 6,
        "");
    if (type_ < 1 || type_ > 6) return Next::End;
    // 7. The saved result file.
    std::string path = save_, name(32, ' '), full(256, ' ');
    const std::array<std::string, 1> extensions{"*"};
    int32_t cancel = 0;
    TLV::FILSELBZ(std::string(1, kPrefixLetters[type_ - 1]), path, name, extensions, 1, full, cancel);
    if (cancel == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        return Next::Fail;
    }
    if (cancel != 0 || FIXEDTEXT::isBlank(full)) return Next::End;
    path_ = FIXEDTEXT::trimRight(full);
    bare_ = FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 32);
    // 8. Path check, the cut-out read anew, the folder part.
    TLV::GEOPFAD(path_, status);
    if (status > 0) return Next::Fail;
    TLV::ISOFALTER_RESET();
    if (const int32_t index = MEMNR(ARR::limits); index != 0) {
        MEMDEL(index, status);
        if (status > 0) return Next::Fail;
        TOOLSTATE.extentKnown = false;
    }
    listCount_ = 1;
    const std::string trimmedBare = FIXEDTEXT::trimRight(bare_);
    folder_ = path_.size() >= trimmedBare.size() && path_.ends_with(trimmedBare)
                  ? path_.substr(0, path_.size() - trimmedBare.size())
                  : path_.substr(0, path_.rfind(sep()) + 1);
    secondLabel_.clear();
    perTime_ = false;
    firstTopology_.clear();
    secondTopology_.clear();
    // 9 to 12.
    if (!structureFiles(status)) return Next::Fail;
    // 13 to 15.
    if (!mainField(status) || !companions(status)) return Next::Fail;
    // 16. The second file of a head difference.
    if (type_ == kHeadDifferences) {
        if (const Next n = secondFile(status); n != Next::Pass) return n;
    }
    // 18. A topology without rows.
    if (TOOLSTATE.topologyRows == 0) {
        CATMESS("GEOISOL", 100, CatValues(), status);
        return Next::Fail;
    }
    // 19 to 21.
    if (!fieldLoop(status)) return Next::Fail;
    // 22. A project change: the title picture of the new project.
    if (TLV::REQUESTS.project && !projectChange(status)) return Next::Fail;
    // 23.
    return TLV::REQUESTS.exit ? Next::End : Next::Pass;
}

bool Tool::structureFiles(int32_t& status) {
    // 9.1 The magnifier record; the layers its present magnifiers reach.
    const std::string magnify = fixedFile("magnify");
    bool found = false;
    if (!exists(magnify, found, status)) return false;
    magnifierLayers_ = 0;
    if (found) {
        TLV::MAGNIFRD(magnify, status);
        if (status > 0) return false;
        for (int32_t k = 1; k <= std::min(refinementCount(), 99); ++k) {
            const Refinement r = refinement(k);
            if (r.active) magnifierLayers_ = std::max(magnifierLayers_, r.mg2);
        }
    } else {
        TLV::STRUCTURE.magnify[0] = 0;
    }
    // 9.2 The element neighbour table.
    TLV::RDDIVST(fixedFile("divindst"), status);
    if (status > 0) return false;
    // 9.3 The chosen file: its array's name gives the label.
    Loaded chosen;
    if (!load(path_, chosen, status)) return false;
    chosenArray_ = chosen.name;
    hmhq_ = holds(chosen.name, "hm") || holds(chosen.name, "hq");
    const FieldLabel fl = fieldLabel(bare_, chosen.name, false);
    label_ = fl.label;
    tag_ = fl.tag;
    // 9.4 The element neighbour list: the time's, else the run's.
    TLV::RDFVIND(companionPath(folder_, bare_, "fv"), status);
    if (status > 0) return false;
    if (TLV::STRUCTURE.fvindex.empty()) {
        TLV::RDFVIND(fixedFile("fvindex"), status);
        if (status > 0) return false;
    }
    // 9.5 The perturbations likewise.
    TLV::RDPERTURB(companionPath(folder_, bare_, "pt"), status);
    if (status > 0) return false;
    if (TLV::STRUCTURE.perturbation.empty()) {
        TLV::RDPERTURB(fixedFile("perturbation"), status);
        if (status > 0) return false;
    }
    // 10. The topology: the time's own, else the run's.
    const std::string trimmedBare = FIXEDTEXT::trimRight(bare_);
    const std::string perTimeName =
        hmhq_ ? folder_ + "to" + trimmedBare : companionPath(folder_, bare_, "to");
    if (!exists(perTimeName, found, status)) return false;
    if (found) {
        bottomFile_ = companionPath(folder_, bare_, "bo");
        if (!readTopology(perTimeName, true, true, status)) return false;
        if (type_ == kHeadDifferences) {
            // 10.5 The first field's copy of its topology.
            firstTopology_ = arrayName("to", label_);
            if (!copyInto(ARR::topology, firstTopology_, MEMORYMOD::kReal, 4,
                          {12, TOOLSTATE.topologyRows, 0, 0}, status))
                return false;
            MEMDEL(MEMNR(ARR::topology), status);
            if (status > 0) return false;
            perTime_ = true;
        }
    } else {
        const std::string topology = fixedFile("topology");
        if (!exists(topology, found, status)) return false;
        if (!found) {
            pathMessage("TALVERON", 20, topology, status);
            return false;
        }
        bottomFile_ = fixedFile("bottom");
        if (!readTopology(topology, false, false, status)) return false;
    }
    // 11. The element neighbour table must fit the topology.
    if (!TLV::STRUCTURE.divindst.empty() && TLV::STRUCTURE.divColumns != TOOLSTATE.topologyRows) {
        CATMESS("GEOISOL", 162, CatValues(), status);
        return false;
    }
    // 12. Surfaces and records.
    if (type_ != kHeadDifferences && type_ != kVolumeFlows) return surfaces(status);
    return true;
}

// Reads a topology file into "topology" (12 reals per element, a 14-column
// one converted), measures it and, when asked or while the extent is not
// known, runs ISODIM and ISOMAX on it in block "topo".
bool Tool::readTopology(const std::string& path, bool perTime, bool measureAlways, int32_t& status) {
    Loaded t;
    if (!load(path, t, status)) return false;
    // A per-time topology of a running extreme (or any stored under another
    // name) becomes "topology".
    if (!moveTo(t, ARR::topology, MEMORYMOD::kReal, t.length, {t.d[0], t.d[1], 0, 0}, status)) return false;
    columns_ = t.d[0];
    if (columns_ == 14) {
        TLV::TOPO1412(status);
        if (status > 0) return false;
        if (!perTime) bottomFile_.clear();
        if (!measure(t, status)) return false;
    }
    if (t.d[0] != 12 || t.type != MEMORYMOD::kReal || t.length != 4) {
        // No element table of this system: it cannot be read as one.
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    TOOLSTATE.topologyRows = std::max(t.d[1], 0);
    b_ = std::max(b_, TOOLSTATE.topologyRows);
    if (!measureAlways && TOOLSTATE.extentKnown) return true;
    AREABOPN("topo", status);
    if (status > 0) return false;
    std::vector<float> topology(12 * static_cast<size_t>(TOOLSTATE.topologyRows));
    MEMRDR(MEMNR(ARR::topology), topology, status);
    if (status <= 0) ISODIM(topology, refinementMax_, columnMax_, rowMax_, layerMax_, mainLayers_, status);
    const int32_t layerCount = TLVDATA.layerCount;
    if (status <= 0)
        ISOMAX(topology, refinementMax_, columnMax_, rowMax_, layerMax_, mainLayers_, xmin_, xmax_, ymin_,
               ymax_, status);
    TLVDATA.layerCount = layerCount;
    int32_t closing = 0;
    AREABCLS("topo", closing);
    if (status > 0) return false;
    if (closing > 0) {
        status = closing;
        return false;
    }
    TOOLSTATE.extentKnown = true;
    return true;
}

bool Tool::surfaces(int32_t& status) {
    bool found = false;
    if (columns_ == 14) {
        // The converted topology brought the bottom and the terrain.
        TOOLSTATE.bottomLoaded = TOOLSTATE.terrainLoaded = true;
    } else {
        const std::string terrain = fixedFile("terrain");
        if (!exists(terrain, found, status)) return false;
        TOOLSTATE.terrainLoaded = found;
        if (found) {
            Loaded t;
            if (!load(terrain, t, status)) return false;
            if (!moveTo(t, ARR::pavgel, MEMORYMOD::kReal, t.length, {TOOLSTATE.topologyRows, 0, 0, 0},
                        status))
                return false;
        }
        std::string bottom = bottomFile_;
        if (!bottom.empty()) {
            if (!exists(bottom, found, status)) return false;
            if (!found) bottom = fixedFile("bottom");
        } else {
            bottom = fixedFile("bottom");
        }
        if (!exists(bottom, found, status)) return false;
        TOOLSTATE.bottomLoaded = found;
        if (found) {
            Loaded b;
            if (!load(bottom, b, status)) return false;
        }
    }
    // 12.3 The gauge records of the initial or steady state.
    const std::string isosave = fixedFile("isosave");
    if (!exists(isosave, found, status)) return false;
    if (found) {
        Loaded s;
        if (!load(isosave, s, status) || !moveAsRead(s, ARR::isosaver, status)) return false;
    }
    // 12.4 The observation-well master of heads and densities.
    if (type_ == kHeads || type_ == kDensities) {
        const std::string pegstamm = fixedFile("pegstamm");
        if (!exists(pegstamm, found, status)) return false;
        TOOLSTATE.wellMaster = found;
        if (found) {
            int32_t inner = 0;
            MESSSTELLEN::PEGST2PEGTYPE(pegstamm, inner);
            if (inner != 0) {
                pathMessage("TALVERON", 20, pegstamm, status);
                return false;
            }
        }
    }
    return true;
}

bool Tool::mainField(int32_t& status) {
    // 13. The chosen file under the store name of its label.
    Loaded f;
    if (!load(path_, f, status)) return false;
    // The running mean of the heads (the dump "hqu", its array "pavhqu")
    // holds the weight of the mean after the heads, one value more than
    // the elements: the map takes the heads alone.
    const bool meanHeads = f.name.find("hqu") != std::string::npos && f.d[0] == TOOLSTATE.topologyRows + 1 &&
                           f.d[1] <= 1;
    if (f.d[0] != TOOLSTATE.topologyRows && !meanHeads) {
        // A field of another grid: its values would land on the wrong
        // elements.
        pathMessage("GEOISOL", 90, path_, status);
        return false;
    }
    if (!moveTo(f, storeName(label_), MEMORYMOD::kReal, f.length, {TOOLSTATE.topologyRows, 0, 0, 0},
                status))
        return false;
    // 14. A partial density: the head of the same time.
    if (at(label_, 1) == 'r') {
        const std::string head = companionPath(folder_, bare_, "h_");
        Loaded h;
        if (!load(head, h, status)) return false;
        if (h.d[0] != f.d[0]) {
            pathMessage("GEOISOL", 90, head, status);
            return false;
        }
        if (!moveTo(h, arrayName("h_", label_), MEMORYMOD::kReal, h.length, {h.d[0], 0, 0, 0}, status))
            return false;
    }
    return true;
}

bool Tool::companions(int32_t& status) {
    bool found = false;
    // Reads the companion, when it exists, and moves it to its name.
    auto companion = [&](std::string_view prefix, bool& there) {
        const std::string path = companionPath(folder_, bare_, prefix);
        if (!exists(path, there, status)) return false;
        if (!there) return true;
        Loaded c;
        return load(path, c, status) && moveAsRead(c, arrayName(prefix, label_), status);
    };
    // 15.1 The gauge records of the time.
    if (type_ == kHeads || type_ == kDensities || type_ == kHeadSections) {
        if (!companion("is", found)) return false;
    }
    // 15.2 The saved gauge values (heads or densities).
    if ((type_ == kHeads || type_ == kDensities) && TOOLSTATE.wellMaster) {
        if (!companion(type_ == kHeads ? "pe" : "pm", found)) return false;
        if (!found) {
            MESSSTELLEN::DEALLOCPEGSTAMM(status);
            if (status > 0) return false;
            TOOLSTATE.wellMaster = false;
        }
    }
    // 15.3 The velocities.
    if (type_ == kHeads || type_ == kHeadSections) {
        for (const char* p : {"vx", "vy"})
            if (!companion(p, found)) return false;
        if (type_ == kHeadSections && !companion("vz", found)) return false;
    }
    // 15.4 The time unit (once), the path lines and their times.
    if (type_ == kHeads || type_ == kDensities) {
        if (!TOOLSTATE.timeUnitKnown) {
            const ToolServices& s = toolServices();
            // Without the project table's reader: days, from time 0.
            TOOLSTATE.timeUnit = 4;
            TOOLSTATE.timeLetter = "d";
            TOOLSTATE.startTime = 0.0;
            TOOLSTATE.timeUnitKnown = true;
            if (s.timeUnit != nullptr && s.simRunTime != nullptr) {
                int32_t code = 0;
                std::string letter;
                double start = 0.0, end = 0.0;
                s.timeUnit(code, letter, status);
                if (status > 0) return false;
                s.simRunTime(start, end, status);
                if (status > 0) return false;
                TOOLSTATE.timeUnit = code;
                TOOLSTATE.timeLetter = letter;
                TOOLSTATE.startTime = start;
                TOOLSTATE.timeUnitKnown = true;
                if (code == 6 && s.referenceDate != nullptr) {
                    s.referenceDate(TOOLSTATE.referenceDate, status);
                    if (status > 0) return false;
                    status = 0;
                }
            }
        }
        const std::string wa = companionPath(folder_, bare_, "wa");
        if (!exists(wa, found, status)) return false;
        if (found) {
            Loaded w;
            if (!load(wa, w, status) || !moveAsDoubles(w, ARR::walpoint, status)) return false;
            const std::string wt = companionPath(folder_, bare_, "wt");
            if (!exists(wt, found, status)) return false;
            if (found) {
                Loaded t;
                if (!load(wt, t, status)) return false;
                if (!moveTo(t, ARR::waltim, MEMORYMOD::kReal, t.length, {t.d[0], 2, 0, 0}, status))
                    return false;
                ISOLINE_STATE.pathTimeCount = t.d[0];
                if (!datePathTimes(status)) return false;
            }
        }
    }
    return true;
}

// The dates of the loaded path-line times: in a run with dates the model
// time 0 of the times lies on the day the file's time label names less
// their last time (a walk saved before a restart counts from its own run);
// without a label that reads as a date the project's reference date.
bool Tool::datePathTimes(int32_t& status) {
    ISOLINE_STATE.pathCalendar = TOOLSTATE.timeUnit == 6;
    ISOLINE_STATE.pathReference = TOOLSTATE.referenceDate;
    const int32_t n = ISOLINE_STATE.pathTimeCount;
    const std::string bare = FIXEDTEXT::trimRight(bare_);
    if (!ISOLINE_STATE.pathCalendar || n < 1 || bare.size() < 11) return true;
    std::string date = bare.substr(9, 2) + "." + bare.substr(6, 2) + "." + bare.substr(2, 4);
    double labelDay = 0.0;
    GEODAD(date, labelDay, 1);
    if (labelDay <= 0.0) return true;
    std::vector<float> times(2 * static_cast<size_t>(n));
    MEMRDR(MEMNR(ARR::waltim), times, status);
    if (status > 0) return false;
    ISOLINE_STATE.pathReference = WALKLAYOUT::referenceOf(labelDay, times[static_cast<size_t>(n - 1)]);
    return true;
}

Tool::Next Tool::secondFile(int32_t& status) {
    // 16.1 The files the selector listed, without the chosen one.
    std::vector<std::string> list;
    const std::string chosen = FIXEDTEXT::trimRight(bare_);
    for (const auto& e : TLV::FILESELECTOR.offered)
        if (FIXEDTEXT::trimRight(e) != chosen) list.push_back(FIXEDTEXT::fit(FIXEDTEXT::trimRight(e), 256));
    TLV::FILESELECTOR.offered = list;
    if (list.empty()) return Next::Pass;
    // 16.2 The second file.
    const int32_t k = TLV::GETSELKT(english() ? "Piezometric head" : "Standrohrspiegelh\xF6he", list,
                                    static_cast<int32_t>(list.size()), "");
    if (k < 1 || static_cast<size_t>(k) > list.size()) return Next::Pass;
    return loadSecond(FIXEDTEXT::trimRight(list[static_cast<size_t>(k - 1)]), status);
}

// 16.3 The second file read, labelled and moved, with its topology.
Tool::Next Tool::loadSecond(const std::string& bare2, int32_t& status) {
    listCount_ = 2;
    const std::string path2 = folder_ + bare2;
    Loaded s;
    if (!load(path2, s, status)) {
        pathMessage("TALVERON", 20, path2, status);
        return Next::Fail;
    }
    const FieldLabel fl = fieldLabel(bare2, s.name, true);
    secondLabel_ = fl.label;
    const bool secondHm = holds(s.name, "hm");
    if (!moveTo(s, storeName(secondLabel_), MEMORYMOD::kReal, s.length, {s.d[0], 0, 0, 0}, status))
        return Next::Fail;
    const int32_t secondLength = s.d[0];
    // 16.4 Its topology.
    const std::string toName =
        secondHm ? folder_ + "to" + bare2 : folder_ + "to" + bare2.substr(std::min<size_t>(2, bare2.size()));
    bool found = false;
    if (!exists(toName, found, status)) return Next::Fail;
    const int32_t firstRows = TOOLSTATE.topologyRows;
    if (found) {
        if (!perTime_) {
            // The first field's topology (the run's) is kept under its own
            // name before the second one replaces "topology".
            firstTopology_ = arrayName("to", label_);
            if (!copyInto(ARR::topology, firstTopology_, MEMORYMOD::kReal, 4, {12, firstRows, 0, 0}, status))
                return Next::Fail;
        }
        if (!readTopology(toName, true, false, status)) return Next::Fail;
        secondTopology_ = arrayName("to", secondLabel_);
        if (!copyInto(ARR::topology, secondTopology_, MEMORYMOD::kReal, 4, {12, TOOLSTATE.topologyRows, 0, 0},
                      status))
            return Next::Fail;
        MEMDEL(MEMNR(ARR::topology), status);
        if (status > 0) return Next::Fail;
        perTime_ = true;
    } else {
        const std::string topology = fixedFile("topology");
        if (!exists(topology, found, status)) return Next::Fail;
        if (!found) {
            pathMessage("TALVERON", 20, topology, status);
            return Next::Fail;
        }
        if (!readTopology(topology, false, false, status)) return Next::Fail;
        if (perTime_) secondTopology_ = FIXEDTEXT::trimRight(ARR::topology);
    }
    if (secondLength != TOOLSTATE.topologyRows) {
        pathMessage("GEOISOL", 90, path2, status);
        return Next::Fail;
    }
    TOOLSTATE.topologyRows = perTime_ ? firstRows : TOOLSTATE.topologyRows;
    return Next::Pass;
}

// Makes the topology of the field current when per-time topologies are in
// use: the store name of "to" at the time of the name, else the first
// topology name.
bool Tool::makeCurrent(std::string_view firstName, int32_t& status) {
    if (!perTime_) return true;
    std::string source = arrayName("to", firstName);
    if (MEMNR(source) == 0) source = firstTopology_;
    if (source.empty() || source == ARR::topology) return true;
    const int32_t index = MEMNR(source);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    TOOLSTATE.topologyRows = d2;
    return copyInto(source, ARR::topology, MEMORYMOD::kReal, 4, {12, d2, 0, 0}, status);
}

bool Tool::fieldLoop(int32_t& status) {
    // 17. The field list.
    const std::vector<std::string> list =
        fieldList(type_, label_, listCount_ == 2 ? secondLabel_ : std::string(), TOOLSTATE.bottomLoaded,
                  TOOLSTATE.terrainLoaded, INSTALL.language);
    const int32_t count = static_cast<int32_t>(list.size());
    // 19. The block of the field loop and its chunks.
    AREABOPN("geoisol", status);
    if (status > 0) return false;
    bool ok = false;
    auto close = [&] {
        int32_t closing = 0;
        AREABCLS("geoisol", closing);
        if (ok && closing > 0) {
            status = closing;
            ok = false;
        }
    };
    const int64_t b = std::max(b_, TOOLSTATE.topologyRows);
    int64_t address = 0;
    const auto topology = AREA::chunkOf<float>((48 * b + 7) / 8, address);
    if (!AREA::enoughSpace("TALVERON", 10, status)) {
        close();
        return false;
    }
    TLVDATA.layerCount = std::max(TLVDATA.layerCount, magnifierLayers_);
    const auto values = AREA::chunkOf<float>((4 * b + 7) / 8, address);
    const auto companion = AREA::chunkOf<float>((4 * b + 7) / 8, address);
    const auto third = AREA::chunkOf<float>((4 * b + 7) / 8, address);
    const auto xlines = AREA::chunkOf<double>(kLineCapacity, address);
    const auto ylines = AREA::chunkOf<double>(kLineCapacity, address);
    const int64_t keyWords =
        (4 * (static_cast<int64_t>(refinementMax_) + 1) * columnMax_ * static_cast<int64_t>(rowMax_) + 28) /
        8;
    const auto keyGrid = AREA::chunkOf<float>(keyWords, address);
    const auto sectionValues = AREA::chunkOf<float>((4 * kSectionValues + 28) / 8, address);
    if (!AREA::enoughSpace("TALVERON", 10, status)) {
        close();
        return false;
    }
    (void)third;
    (void)sectionValues;
    // 20. The field loop.
    const bool en = english();
    for (;;) {
        int32_t v = 1, c = 0;
        bool asked = false;
        // A map of a series: the field itself, minus the reference of a
        // difference map.
        if (series_ && listCount_ == 2) c = 2;
        if (!series_ && (type_ == kHeads || type_ == kHeadDifferences || type_ == kDensities ||
             type_ == kDensitySections) &&
            count > 1) {
            asked = true;
            c = 0;
            v = TLV::GETSELK2(en ? "Available fields:"
                                 : "Verf\xFC"
                                   "gbare Felder:",
                              "minus", list, count, "", c);
            if (v < 1) break;
        }
        FieldChoice choice = fieldChoice(type_, list, v, c, TOOLSTATE.bottomLoaded);
        if (choice.refused) {
            TLV::DAFFIRM(
                "Differenzbildung mit min(h,Erdoberfl\xE4"
                "che) ist nicht m\xF6glich",
                1);
            c = 0;
        }
        if (!makeCurrent(choice.first, status)) {
            close();
            return false;
        }
        const auto rows = static_cast<size_t>(TOOLSTATE.topologyRows);
        int32_t mode = 1;
        if (!FIXEDTEXT::isBlank(choice.second)) {
            // 20.3 A difference map.
            ISOLINE_STATE.thinningOff = false;
            TOOLSTATE.pipeline(pipelineArguments(choice.first, choice.second, topology.first(12 * rows),
                                                 values.first(rows), companion.first(rows), xlines, ylines, keyGrid),
                               mode, status);
            if (status > 0) {
                close();
                return false;
            }
            if (series_) break;
            continue;
        }
        // 20.4 A single field: its saved gauge values for the gauge layers.
        const std::string first = FIXEDTEXT::trimRight(choice.first);
        for (const auto& [prefix, target] :
             {std::pair<std::string, const char*>{"h_", ARR::pasci}, {"r", ARR::masci}}) {
            if (!first.starts_with(prefix)) continue;
            const std::string source = arrayName(prefix == "h_" ? "pe" : "pm", first);
            const int32_t index = MEMNR(source);
            if (index == 0) continue;
            int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
            MEMDIM(index, length, d1, d2, d3, d4, status);
            if (status > 0 || !copyInto(source, target, MEMORYMOD::kCharacter, length,
                                        {d1, d2, prefix == "h_" ? 0 : d3, 0}, status)) {
                close();
                return false;
            }
        }
        ISOLINE_STATE.thinningOff = true;
        if (type_ == kHeadSections || type_ == kDensitySections) {
            if (!section(choice.first, status)) {
                close();
                return false;
            }
            break;
        }
        const std::string noSecond(8, ' ');
        TOOLSTATE.pipeline(pipelineArguments(choice.first, noSecond, topology.first(12 * rows), values.first(rows),
                                             companion.first(rows), xlines, ylines, keyGrid),
                           mode, status);
        if (status > 0) {
            close();
            return false;
        }
        if (TLV::REQUESTS.exit || TLV::REQUESTS.project || TLV::REQUESTS.tool) break;
        if (type_ == kDensities || type_ == kVolumeFlows) break;
        // A field taken without the dialog would come back unchanged: one
        // map, then the next pass.
        if (!asked) break;
    }
    // 21. The per-time copies go with the pass.
    ok = true;
    close();
    if (!ok) return false;
    if (perTime_) {
        for (const std::string& name : {firstTopology_, secondTopology_}) {
            if (name.empty() || name == ARR::topology) continue;
            deleteIfThere(name, status);
            if (status > 0) return false;
        }
    }
    return true;
}

// Sections: the trace, then the cross-section view, in block "geocut".
bool Tool::section(std::string_view name, int32_t& status) {
    const ToolServices& s = toolServices();
    if (s.isopcut == nullptr || s.geocut == nullptr) {
        // No section view in this program: said, and the pass goes on.
        CatValues v;
        v.a("geocut", 64);
        int32_t information = 0;
        CATMESS("GEOISOL", 190, v, information);
        return true;
    }
    std::vector<double> x(1000), y(1000);
    int32_t points = 1000;
    std::string trace(64, ' ');
    s.isopcut(xmin_, xmax_, ymin_, ymax_, x, y, points, trace, status);
    if (status > 0) return false;
    if (points < 1) return true;
    AREABOPN("geocut", status);
    if (status > 0) return false;
    int64_t address = 0;
    AREA::chunkOf<float>((4 * static_cast<int64_t>(n_) + 7) / 8, address);
    AREA::chunkOf<double>(1500000, address);
    if (!AREA::enoughSpace("TALVERON", 10, status)) {
        int32_t closing = 0;
        AREABCLS("geocut", closing);
        return false;
    }
    s.geocut(FIXEDTEXT::fit(name, 72), trace, std::span<const double>(x).first(static_cast<size_t>(points)),
             std::span<const double>(y).first(static_cast<size_t>(points)), points, status);
    int32_t closing = 0;
    AREABCLS("geocut", closing);
    // Cancel of the section's exaggeration (4) is the user's end of the
    // section, not a failure: the pass goes on.
    if (status == 4) status = 0;
    if (status > 0) return false;
    if (closing > 0) {
        status = closing;
        return false;
    }
    return true;
}

bool Tool::projectChange(int32_t& status) {
    return changeProject(blockElements_, work1_, work2_, n_, graphik1_, graphik2_, save_, status);
}

}  // namespace

FieldLabel fieldLabel(std::string_view bareName, std::string_view arrayName, bool secondFile) {
    const std::string name = FIXEDTEXT::fit(bareName, 32);
    FieldLabel f;
    f.tag = "  ";
    if (at(name, 9) == ' ' && at(name, 10) == ' ') {
        f.label = name.substr(0, 8);
    } else if (unitTimeName(name)) {
        // A run in time units: the whole number of units (h_12345678),
        // which no date rule cuts.
        f.label = FIXEDTEXT::trimRight(name);
    } else if (name.substr(2, 4) < "2000") {
        f.label = name.substr(0, 2) + name.substr(4, 4) + name.substr(9, 2);
    } else if (holds(arrayName, "hm") || (!secondFile && holds(arrayName, "hq"))) {
        f.label = FIXEDTEXT::trimRight(name);
    } else {
        f.label = name.substr(0, 20);
        f.tag = name.substr(9, 2);
    }
    f.label = FIXEDTEXT::fit(f.label, 20);
    return f;
}

std::string companionPath(std::string_view folder, std::string_view bareName, std::string_view prefix) {
    const std::string bare = FIXEDTEXT::trimRight(bareName);
    return std::string(folder) + std::string(prefix) + bare.substr(std::min<size_t>(2, bare.size()));
}

std::vector<std::string> fieldList(int32_t type, std::string_view label, std::string_view secondLabel,
                                   bool bottomLoaded, bool terrainLoaded, int32_t language) {
    std::vector<std::string> list{FIXEDTEXT::fit(label, 20)};
    if (type == kHeadDifferences && !FIXEDTEXT::isBlank(secondLabel))
        list.push_back(FIXEDTEXT::fit(secondLabel, 20));
    if (type != kHeads) return list;
    const bool en = language == 1;
    list.push_back(FIXEDTEXT::fit(en ? "GW - surface"
                                     : "GW -Oberfl\xE4"
                                       "che",
                                  20));
    list.push_back(FIXEDTEXT::fit(en ? "MGWL-bottom" : "MGWL-Unterkante", 20));
    list.push_back(FIXEDTEXT::fit(en ? "MGWL-surface" : "MGWL-Oberkante", 20));
    if (bottomLoaded) list.push_back(FIXEDTEXT::fit(en ? "GWL -bottom" : "GWL-Sohle", 20));
    if (terrainLoaded) {
        list.push_back(FIXEDTEXT::fit(en ? "Surface"
                                         : "Erdoberfl\xE4"
                                           "che",
                                      20));
        list.push_back(FIXEDTEXT::fit(en ? "min(h,surface)" : "min(h,Erdoberfl)", 20));
    }
    return list;
}

FieldChoice fieldChoice(int32_t type, std::span<const std::string> list, int32_t v, int32_t c,
                        bool bottomLoaded) {
    FieldChoice f;
    const int32_t count = static_cast<int32_t>(list.size());
    const std::string label = list.empty() ? std::string(20, ' ') : FIXEDTEXT::fit(list[0], 20);
    std::string first, second;
    if (type == kHeads) {
        switch (v) {
            case 2:
                first = withSecond(label, 'o');
                break;
            case 3:
                first = "zu";
                break;
            case 4:
                first = "zo";
                break;
            case 5:
                first = bottomLoaded ? "zs" : count > 5 ? ARR::pavgel : withSecond(label, 'e');
                break;
            case 6:
                first = count <= 6 ? withSecond(label, 'e') : ARR::pavgel;
                break;
            case 7:
                first = withSecond(label, 'e');
                break;
            default:
                first = label;
                break;
        }
        switch (c) {
            case 0:
                break;
            case 1:
                second = label;
                break;
            case 2:
                second = withSecond(label, 'o');
                break;
            case 3:
                second = "zu";
                break;
            case 4:
                second = "zo";
                break;
            case 5:
                if (bottomLoaded)
                    second = "zs";
                else if (c < count)
                    second = ARR::pavgel;
                else
                    f.refused = true;
                break;
            case 6:
                if (c < count)
                    second = ARR::pavgel;
                else
                    f.refused = true;
                break;
            default:
                f.refused = true;
                break;
        }
    } else {
        if (v >= 1 && v <= count) first = list[static_cast<size_t>(v - 1)];
        if (c >= 1 && c <= count) second = list[static_cast<size_t>(c - 1)];
    }
    f.first = FIXEDTEXT::fit(FIXEDTEXT::trimRight(first), 72);
    // The whole label, which ten places would cut to the label of another
    // time (h_100000000 to h_10000000, h_202007.15 to h_202007.1).
    const std::string s = FIXEDTEXT::trimRight(second);
    f.second = f.refused ? std::string(10, ' ') : FIXEDTEXT::fit(s, std::max<size_t>(s.size(), 10));
    return f;
}

bool changeProject(int32_t slots, std::span<double> work1, std::span<double> work2, int32_t n, std::span<double> chunk1,
                   std::span<double> chunk2, std::string& saveFolder, int32_t& status) {
    for (const char* name : {ARR::isolab, ARR::isoleg}) {
        deleteIfThere(name, status);
        if (status > 0) return false;
    }
    int64_t ax = 0, ay = 0;
    MEMADR(ARR::isoxgraf, ax, status);
    if (status > 0) return false;
    MEMADR(ARR::isoygraf, ay, status);
    if (status > 0) return false;
    const auto count = static_cast<size_t>(std::max(slots, 0));
    const auto bx = AREA::bytes(ax, count * 8), by = AREA::bytes(ay, count * 8);
    const std::span<double> xs = AREA::viewAs<double>(bx, count);
    const std::span<double> ys = AREA::viewAs<double>(by, count);
    int32_t elements = slots;
    COMPOSE::ISOTITRP(xs, ys, elements, work1, work2, n, status);
    if (status > 0) return false;
    TLV::TLVPROJ(status);
    if (status > 0) return false;
    TLV::REQUESTS.project = false;
    TLV::ISOFALTER_RESET();
    COMPOSE::ISOGRAPH(chunk1, chunk2, n, status);
    if (status > 0) return false;
    return resultSaveFolder(saveFolder, status);
}

bool resultSaveFolder(std::string& folder, int32_t& status) {
    std::string root;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geosav", root, sp, blk, status);
    if (status > 0) return false;
    root = FIXEDTEXT::trimRight(root);
    if (root.empty() || root[0] != sep()) {
        // A folder relative to the project (as "./save" in the project's
        // catalogue): the chosen files get whole paths, which the path
        // check needs.
        std::string project;
        TLV::GIBCWD(project);
        root = std::filesystem::path(project + root).lexically_normal().string();
    }
    while (!root.empty() && root.back() == sep()) root.pop_back();
    folder = root + sep() + "save" + sep();
    return true;
}

void GEOISOL(std::span<double> work1, std::span<double> work2, int32_t n, int32_t& status) {
    Tool tool(work1, work2, n);
    tool.run(status);
}

void GEOISOLSERIES(const SeriesMap& map, std::span<double> work1, std::span<double> work2, int32_t n,
                   int32_t& status) {
    Tool tool(work1, work2, n);
    tool.seriesMap(map, status);
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(geoisol_tool, GEOISOL::resetToolState)
