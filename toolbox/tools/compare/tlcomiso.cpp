/*
 * Draws contour maps of one saved field from two runs, either both runs' lines in one picture or
 * the difference of the two. Each cycle asks for a file of run 1, derives the matching path of run
 * 2 and loads both into Run records. The drawing pipeline reads its topology, gauge records and
 * structure from global places, so each pass first copies one run's data there. The flag
 * comparisonPass tells the pipeline which part of the comparison is running and goes back to 1
 * afterwards. An outer area block spans the whole tool, and an inner one serves the maps of a
 * single pair.
 */
#include "tlcomiso.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "compare_files.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isomax.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/launcher/projects.h"
#include "foundation/base/routine.h"
#include "tlcompar.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/compose/tlvtitle.h"

namespace COMPARE {

namespace {

namespace fs = std::filesystem;

// Serves both as the size of the two line chunks and as the capacity handed to the pipeline, so
// the two cannot drift apart.
constexpr int32_t kLineCapacity = 6000;

bool english() {
    return INSTALL.language == 1;
}

// What a run brings to the maps.
struct Run {
    // The heads stay in the store under this name, whereas the topology is kept in the record and
    // its stored array is deleted after loading.
    std::string name;  // the heads' array
    // The gauge records of the time, when the run saved them, kept under
    // a name of the run's own.
    std::string gaugeStore;
    bool gauges = false;
    Loaded gaugeArray;
    std::vector<float> topology;
    int32_t count = 0;
    // Its magnifier record and element neighbour tables.
    TLV::ModelStructure structure;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, mainLayers = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};

// Loads a run: its magnifier record, its topology with its dimensions and
// extent, its heads under the name, its gauge records of the time under
// gaugeStore.
bool loadRun(const fs::path& file, const std::string& name, std::string_view gaugeStore, Run& r, int32_t& status) {
    // This and the table reads below fill the global structure, which is copied into the run
    // further down; loading the next run overwrites it.
    if (!loadMagnifiers(file, status)) return false;
    // The element neighbour tables that place the values on the contour
    // grid: the time's, else the run's.
    const fs::path folder = file.parent_path();
    // The label is the file name without its two-character prefix: "hn0815" gives "0815", and from
    // it "fv0815", "pt0815" and "is0815".
    const std::string bare = file.filename().string(), label = bare.substr(std::min<size_t>(2, bare.size()));
    TLV::RDDIVST((folder / ARR::divindst).string(), status);
    if (status > 0) return false;
    // Both tables are emptied first, because an empty table after the first read is the sign to
    // try the run's general file. Leftovers of the other run would suppress that second attempt.
    TLV::STRUCTURE.fvindex.clear();
    TLV::STRUCTURE.perturbation.clear();
    TLV::RDFVIND((folder / ("fv" + label)).string(), status);
    if (status <= 0 && TLV::STRUCTURE.fvindex.empty()) TLV::RDFVIND((folder / "fvindex").string(), status);
    if (status <= 0) TLV::RDPERTURB((folder / ("pt" + label)).string(), status);
    if (status <= 0 && TLV::STRUCTURE.perturbation.empty())
        TLV::RDPERTURB((folder / "perturbation").string(), status);
    if (status > 0) return false;
    const std::string path = file.string();
    const bool extremes = path.find("hmin") != std::string::npos || path.find("hmax") != std::string::npos;
    if (!loadTopology(file, extremes, r.count, status)) return false;
    r.topology.assign(12 * static_cast<size_t>(r.count), 0.0f);
    MEMRDR(MEMNR(ARR::topology), r.topology, status);
    if (status > 0) return false;
    AREABOPN("topo", status);
    if (status > 0) return false;
    GEOISOL::ISODIM(r.topology, r.refinementMax, r.columnMax, r.rowMax, r.layerMax, r.mainLayers, status);
    // Taken between the two steps, so that the extent step can raise the layer count but not lower
    // it: 8 before and 5 after leaves 8.
    const int32_t layerCount = TLVDATA.layerCount;
    if (status <= 0)
        GEOISOL::ISOMAX(r.topology, r.refinementMax, r.columnMax, r.rowMax, r.layerMax, r.mainLayers, r.xmin, r.xmax,
                        r.ymin, r.ymax, status);
    TLVDATA.layerCount = std::max(layerCount, TLVDATA.layerCount);
    // The block is closed even after a failed step, with a status of its own so that the first
    // error is not overwritten.
    int32_t closing = 0;
    AREABCLS("topo", closing);
    if (status > 0) return false;
    if (closing > 0) {
        status = closing;
        return false;
    }
    // The record as the extent step left it: with the main-grid lines.
    r.structure = TLV::STRUCTURE;
    // Read again before the stored array goes, so the run's copy matches the store whatever the
    // two steps did with the working values.
    MEMRDR(MEMNR(ARR::topology), r.topology, status);
    if (status > 0) return false;
    deleteIfThere(ARR::topology, status);
    if (status > 0) return false;
    // The heads: as many as the topology has elements.
    Loaded h;
    if (!loadInto(path, name, h, status)) return false;
    // Heads and topology are matched element by element, so a differing count or a type other than
    // real rejects the file. The array just loaded is removed again before the message.
    if (h.d[0] != r.count || h.type != MEMORYMOD::kReal) {
        MEMDEL(MEMNR(h.name), status);
        pathMessage("GEOISOL", 90, path, status);
        return false;
    }
    r.name = name;
    // The gauge records, which the map of the run's heads draws and puts
    // into its nodes: the run's own, never those another tool or the other
    // run left in the store.
    const std::string gauges = (folder / ("is" + label)).string();
    if (!exists(gauges, r.gauges, status)) return false;
    r.gaugeStore = gaugeStore;
    // A run without gauge records is complete here and counts as loaded.
    return !r.gauges || loadInto(gauges, r.gaugeStore, r.gaugeArray, status);
}

// Puts the run's gauge records under the name the pipeline reads them by
// for the field (both runs' fields give the same name); none when the run
// has none.
bool makeGaugesCurrent(const Run& r, std::string_view field, int32_t& status) {
    // Since the name is shared, the records of the previous pass are deleted even when this run
    // has none; otherwise run 2 would be drawn with the gauges of run 1.
    const std::string name = GEOISOL::storeName("is", field);
    deleteIfThere(name, status);
    if (status > 0 || !r.gauges) return status <= 0;
    const Loaded& g = r.gaugeArray;
    int32_t index = 0;
    MEMDEF(name, g.type, g.length, g.d[0], g.d[1], g.d[2], g.d[3], index, status);
    if (status > 0) return false;
    MEMCOP(MEMNR(r.gaugeStore), index, status);
    return status <= 0;
}

// Makes the run's topology and magnifier record the current ones.
bool makeCurrent(const Run& r, int32_t& status) {
    // Defines the stored topology anew from the run's copy, as the two runs may differ in their
    // element count.
    deleteIfThere(ARR::topology, status);
    if (status > 0) return false;
    int32_t index = 0;
    MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, r.count, 0, 0, index, status);
    if (status > 0) return false;
    MEMWTR(index, r.topology, status);
    if (status > 0) return false;
    TLV::STRUCTURE = r.structure;
    return true;
}

// Carries the state of one call of the tool. The buffers and the save folder belong to the caller
// and must outlive the object. The chunk spans point into area blocks and may be used only while
// their block is open: chunk1_ and chunk2_ in the outer one, the scratch of the passes in the
// inner one opened by maps().
class Maps {
  public:
    Maps(std::span<double> x, std::span<double> y, std::string& saveFolder, std::string_view variant)
        : x_(x), y_(y), save_(saveFolder), variant_(FIXEDTEXT::trimRight(variant)) {}
    void run(int32_t& status);

  private:
    enum class Next { Cycle, End, Fail };
    Next cycle(int32_t& status);
    bool maps(int32_t& status);
    bool pass(const Run& r, std::string_view first, std::string_view second, int32_t& status);
    bool projectChange(int32_t& status);

    std::span<double> x_, y_;
    std::string& save_;
    std::string variant_;
    std::span<double> chunk1_, chunk2_;
    // First dimension of the graphic array, read once at the start; it stays 0 when there is no
    // such array.
    int32_t blockElements_ = 0;
    int32_t mode_ = 1;
    std::string bare_;
    RunNames names_;
    Run run1_, run2_;
    // The common frame and the scratch of the passes.
    double xmin_ = 0.0, xmax_ = 0.0, ymin_ = 0.0, ymax_ = 0.0;
    int32_t mainLayers_ = 0;
    std::span<float> topology_, values_, companion_, keyGrid_;
    std::span<double> xlines_, ylines_;
};

void Maps::run(int32_t& status) {
    // The cleared status matters to the deletions later on, which leave it unchanged when there is
    // nothing to delete.
    status = 0;
    bool open = false;
    // Common way out for errors before the regular close. It makes sure status is positive, closes
    // the outer block if it was opened, and resets the pass flag so that later contour maps do not
    // run as half of a pair.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (open) {
            int32_t closing = 0;
            AREABCLS("tlcomiso", closing);
        }
        GEOISOL::ISOLINE_STATE.comparisonPass = 1;
        CATERR("tlcomiso");
    };
    // 1. The block of the routine, its chunks for the picture after a
    // change of project, the graphic block and the presets.
    AREABOPN("tlcomiso", status);
    if (status > 0) return fail();
    open = true;
    // The shorter buffer sets the length, so one index range fits both buffers and both chunks.
    const int64_t words = static_cast<int64_t>(std::min(x_.size(), y_.size()));
    int64_t address = 0;
    chunk1_ = AREA::chunkOf<double>(words, address);
    chunk2_ = AREA::chunkOf<double>(words, address);
    // The chunk requests are checked together here; the spans must not be used before this test
    // has passed.
    if (!AREA::enoughSpace("TALVERON", 10, status)) return fail();
    if (const int32_t index = MEMNR(ARR::isoxgraf); index != 0) {
        int32_t length = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, blockElements_, d2, d3, d4, status);
        if (status > 0) return fail();
    }
    TLV::GRWSTATUS(13);
    GEOISOL::PIPELINE.options.hnOffset = -1.0f;
    GEOISOL::TOOLSTATE.gaugeLayers = true;
    GEOISOL::resetMapUnits();
    // One turn handles one pair of files; cancelling the selection or an exit request ends the
    // loop without an error.
    for (;;) {
        const Next n = cycle(status);
        if (n == Next::Fail) return fail();
        if (n == Next::End) break;
    }
    // Cleared before closing, and a failure of the close is reported directly, because fail()
    // would otherwise close the block a second time.
    open = false;
    AREABCLS("tlcomiso", status);
    if (status > 0) CATERR("tlcomiso");
}

Maps::Next Maps::cycle(int32_t& status) {
    // 2. The file of run 1.
    mode_ = 1;
    // Arrays left by the previous pair, or by another tool, must not enter the new maps.
    for (const char* name : {ARR::walpoint, ARR::waltim, ARR::pasci, ARR::masci, ARR::isolab, ARR::isoleg}) {
        deleteIfThere(name, status);
        if (status > 0) return Next::Fail;
    }
    fs::path path1;
    const Choice chosen = chooseSavedFile("h", save_, path1, status);
    if (chosen != Choice::Chosen) return chosen == Choice::Failed ? Next::Fail : Next::End;
    // 3. Run 2's file at the same place below its project folder.
    std::string path2;
    if (!comparisonPath(path1.string(), variant_, path2, status)) return Next::Fail;
    TLV::ISOFALTER_RESET();
    deleteIfThere(ARR::limits, status);
    if (status > 0) return Next::Fail;
    // 4 and 5. Both runs.
    bare_ = FIXEDTEXT::fit(path1.filename().string(), 32);
    names_ = runNames(bare_);
    // Run 2 is loaded only after run 1 succeeded. The separate gauge names keep the second load
    // from replacing the records of the first.
    if (!loadRun(path1, names_.first, "&tciso1", run1_, status) ||
        !loadRun(path2, names_.second, "&tciso2", run2_, status))
        return Next::Fail;
    // 6. The common frame.
    xmin_ = std::min(run1_.xmin, run2_.xmin);
    xmax_ = std::max(run1_.xmax, run2_.xmax);
    ymin_ = std::min(run1_.ymin, run2_.ymin);
    ymax_ = std::max(run1_.ymax, run2_.ymax);
    mainLayers_ = std::max(run1_.mainLayers, run2_.mainLayers);
    if (!maps(status)) return Next::Fail;
    // 11. A change of project: the title picture of the new one.
    if (TLV::REQUESTS.project && !projectChange(status)) return Next::Fail;
    // 12.
    return TLV::REQUESTS.exit ? Next::End : Next::Cycle;
}

bool Maps::maps(int32_t& status) {
    // 7. The scratch of the passes.
    AREABOPN("geoisol", status);
    if (status > 0) return false;
    bool ok = false;
    // Used for each exit once the block is open. A failing close changes the result only if the
    // work had succeeded, so an earlier error keeps its status.
    auto close = [&] {
        int32_t closing = 0;
        AREABCLS("geoisol", closing);
        GEOISOL::ISOLINE_STATE.comparisonPass = 1;
        if (ok && closing > 0) {
            status = closing;
            ok = false;
        }
        return ok;
    };
    // The scratch is sized for the larger run in each dimension, so the same chunks serve either
    // run.
    const int64_t e = std::max(run1_.count, run2_.count);
    const int64_t refinements = std::max(run1_.refinementMax, run2_.refinementMax) + 1;
    const int64_t columns = std::max(run1_.columnMax, run2_.columnMax), rows = std::max(run1_.rowMax, run2_.rowMax);
    int64_t address = 0;
    // Chunk lengths count words of 8 bytes. Twelve floats take 48 bytes per element, and adding 7
    // rounds up: 3 elements need 144 bytes, which is 18 words, and their 12 bytes of values become
    // 2 words.
    topology_ = AREA::chunkOf<float>((48 * e + 7) / 8, address);
    values_ = AREA::chunkOf<float>((4 * e + 7) / 8, address);
    companion_ = AREA::chunkOf<float>((4 * e + 7) / 8, address);
    xlines_ = AREA::chunkOf<double>(kLineCapacity, address);
    ylines_ = AREA::chunkOf<double>(kLineCapacity, address);
    // Holds refinements x columns x rows floats and at least six more: for 10 floats 68 / 8 gives
    // 8 words, room for 16.
    keyGrid_ = AREA::chunkOf<float>((4 * refinements * columns * rows + 28) / 8, address);
    if (!AREA::enoughSpace("TALVERON", 10, status)) return close();
    GEOUTILS::ISOTMPDL_ISO(true, true, true, status);
    if (status > 0) return close();
    // 8. The menu of the maps.
    const bool en = english();
    // Menu texts show at most ten characters of a name, so "hmax_20210101_20211231" appears as
    // "hmax_20210".
    const std::string a = FIXEDTEXT::trimRight(names_.first.substr(0, std::min<size_t>(10, names_.first.size())));
    const std::string b = FIXEDTEXT::trimRight(names_.second.substr(0, std::min<size_t>(10, names_.second.size())));
    const std::vector<std::string> menu = {FIXEDTEXT::fit(a + (en ? "  and  " : "  und  ") + b, 48),
                                           FIXEDTEXT::fit(a + " minus " + b, 48),
                                           FIXEDTEXT::fit(b + " minus " + a, 48)};
    for (;;) {
        int32_t choice = 0;
        // A difference needs a value of both runs for each element, so with unequal counts only
        // the joint map is offered, as a yes or no question.
        if (run1_.count == run2_.count) {
            choice = TLV::GETSELKT(en ? "Both isolines or difference:" : "Beide Isolinien oder Differenz:", menu, 3,
                                   menu[0]);
        } else {
            choice = TLV::DAFFIRM((en ? "Isolines " : "Isolinien ") + FIXEDTEXT::trimRight(menu[0]), 2) ? 1 : 0;
        }
        // Leaving the menu or answering no ends the maps of this pair as a success.
        if (choice < 1 || choice > 3) break;
        // 9. The passes.
        GEOISOL::ISOLINE_STATE.thinningOff = false;
        bool done = false;
        // The passes take the whole names, which the menu's ten places may
        // cut (hmax_20210101_20211231).
        const std::string& first = names_.first;
        const std::string& second = names_.second;
        if (choice == 1) {
            // The two passes belong to one picture, and the second is started only if the first
            // went well.
            GEOISOL::ISOLINE_STATE.comparisonPass = 2;
            done = pass(run1_, first, "", status);
            if (done) {
                GEOISOL::ISOLINE_STATE.comparisonPass = 3;
                done = pass(run2_, second, "", status);
            }
        } else {
            GEOISOL::ISOLINE_STATE.comparisonPass = 1;
            // Both differences use the topology and gauges of run 1; only the order of the names
            // changes.
            done = choice == 2 ? pass(run1_, first, second, status) : pass(run1_, second, first, status);
        }
        GEOISOL::ISOLINE_STATE.comparisonPass = 1;
        if (!done) return close();
        // Either request leaves the menu at once and is acted upon in cycle(), after the scratch
        // is closed.
        if (TLV::REQUESTS.exit || TLV::REQUESTS.project) break;
    }
    // 10.
    ok = true;
    return close();
}

bool Maps::pass(const Run& r, std::string_view first, std::string_view second, int32_t& status) {
    if (!makeCurrent(r, status)) return false;
    const auto n = static_cast<size_t>(r.count);
    // Compares addresses, so r must be one of the two members and not a copy. Run 2 keeps its own
    // extent and main layer count; passes on run 1 get the common ones. With the extents above,
    // run 1 is given 0 to 1500 and run 2 is given 200 to 1500.
    const bool own = &r == &run2_;
    GEOISOL::PipelineArguments p;
    p.fieldName = first;
    p.secondName = second;
    p.tag = names_.day;
    p.bareName = bare_;
    p.xmin = own ? r.xmin : xmin_;
    p.xmax = own ? r.xmax : xmax_;
    p.ymin = own ? r.ymin : ymin_;
    p.ymax = own ? r.ymax : ymax_;
    // The chunks may be longer than this run needs, so the spans are cut to its element count.
    p.topology = topology_.first(12 * n);
    p.values = values_.first(n);
    p.companion = companion_.first(n);
    p.xlines = xlines_;
    p.xCapacity = kLineCapacity;
    p.ylines = ylines_;
    p.yCapacity = kLineCapacity;
    p.keyGrid = keyGrid_;
    p.refinementMax = r.refinementMax;
    p.columnMax = r.columnMax;
    p.rowMax = r.rowMax;
    p.layerMax = r.layerMax;
    p.mainLayers = own ? r.mainLayers : mainLayers_;
    p.work1 = x_;
    p.work2 = y_;
    p.workLength = static_cast<int32_t>(std::min(x_.size(), y_.size()));
    // Must come before the pipeline call, which looks for the gauge records under the name made
    // from this field.
    if (!makeGaugesCurrent(r, first, status)) return false;
    GEOISOL::ISOIPR(p, mode_, status);
    return status <= 0;
}

bool Maps::projectChange(int32_t& status) {
    const auto length = static_cast<int32_t>(std::min(x_.size(), y_.size()));
    return GEOISOL::changeProject(blockElements_, x_, y_, length, chunk1_, chunk2_, save_, status);
}

}  // namespace

RunNames runNames(std::string_view fileName) {
    // Padding to 32 places makes the fixed positions below readable for short names: "hn12" has
    // blanks at 8 and 9, so its day is two blanks.
    const std::string n = FIXEDTEXT::fit(FIXEDTEXT::trimRight(fileName), 32);
    RunNames r;
    r.first = FIXEDTEXT::trimRight(SAVEDMAPS::timeLabel(n));
    r.second = comparisonName(r.first);
    const bool dated = n[8] != ' ' || n[9] != ' ';
    r.day = dated && n.substr(2, 4) >= "2000" ? n.substr(9, 2) : "  ";
    return r;
}

void TLCOMISO(std::span<double> xbuffer, std::span<double> ybuffer, std::string& saveFolder, std::string_view variant,
              int32_t& status) {
    Maps maps(xbuffer, ybuffer, saveFolder, variant);
    maps.run(status);
}

}  // namespace COMPARE
