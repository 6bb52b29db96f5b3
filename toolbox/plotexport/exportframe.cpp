#include "exportframe.h"
#include "toolbox/plotdev/plot_output.h"
#include "foundation/base/filefailure.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/display/graphic_arrays.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isolayers.h"
#include "isoques.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/graphics/linwrite.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace PLOTEXPORT {

namespace {

namespace fs = std::filesystem;

// The raster buffers of a map redraw, in words each.
constexpr int64_t kRasterWords = 5000000;
// The label block of a redraw, in slots.
constexpr int32_t kLabelSlots = 100000;

bool startsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

int32_t rebuildCounter = 0;

// The screen's layer count, which the export's layer list borrows (the
// block reader filters by the export's table while it is 0), given back
// when the export ends: a second export of the same graphic, and a
// section rebuilt for it from its visible layers, find the layers again.
class ScreenLayerCount {
  public:
    ScreenLayerCount() : count_(TLV::LAYERS.count.load()) {}
    ~ScreenLayerCount() { TLV::LAYERS.count = count_; }
    ScreenLayerCount(const ScreenLayerCount&) = delete;
    ScreenLayerCount& operator=(const ScreenLayerCount&) = delete;

  private:
    int32_t count_;
};

// The section flag of the page for the redraw, put back when the export
// ends.
class SectionFlag {
  public:
    explicit SectionFlag(bool section) : section_(TLV::BLOCK.section) { TLV::BLOCK.section = section; }
    ~SectionFlag() { TLV::BLOCK.section = section_; }
    SectionFlag(const SectionFlag&) = delete;
    SectionFlag& operator=(const SectionFlag&) = delete;

  private:
    bool section_;
};

// A section's plot file holds its coordinate grid whole, as Tlvtogis
// exports the saved section: the crosses by which the window marks the
// grid of a section (its grid hidden there) become the grid's lines for
// the export, the same set of lines by both routes; a graphic without
// coordinates stays without. A map keeps the grid its window shows. The
// window's own state is put back when the export ends.
class SectionGrid {
  public:
    explicit SectionGrid(bool section) : state_(TLV::LAYERS.gridState.load()) {
        if (section && state_ == 2) TLV::LAYERS.gridState = 1;
    }
    ~SectionGrid() { TLV::LAYERS.gridState = state_; }
    SectionGrid(const SectionGrid&) = delete;
    SectionGrid& operator=(const SectionGrid&) = delete;

  private:
    int32_t state_;
};

// The slots of the block up to its end header and four more, as the
// graphic file of the block holds them: found by walking the block, since
// the block length of the last drawing pass may not be known.
int32_t usedSlots(const ExportBlock& block) {
    const std::span<const double> xs = block.xs.first(static_cast<size_t>(block.capacity));
    const std::span<const double> ys = block.ys.first(static_cast<size_t>(block.capacity));
    int32_t position = 0, status = 0;
    for (;;) {
        TLV::BlockElement element;
        auto& [np, pen, value, first, second, kind, text] = element;
        const int32_t before = position;
        TLV::ISOBLKRV(xs, ys, position, element, block.x, block.y, block.maxPoints, status);
        if (status > 0 || np < 1 || position <= before) break;
    }
    return std::clamp(std::max(position, TLV::BLOCK.blockLength) + 5, 5, block.capacity);
}

// What the saved box of a map adds after "saved" for the gauge label list
// written beside the export: the list by its name.
std::string gaugeListNote(const std::string& list) {
    if (list.empty()) return std::string();
    const size_t cut = list.find_last_of(INSTALL.pathSeparator);
    const std::string name = CONSOLE::utf8ToCp1252(cut == std::string::npos ? list : list.substr(cut + 1));
    return (INSTALL.language == 1 ? ", with the gauge list " : ", mit der Pegelliste ") + name;
}

}  // namespace

void answerStartingMenuChoice() {
    TLV::REQUESTS.menuEvent = false;
}

ExportPage::ExportPage(int32_t scale, float letterHeight)
    : screenScale_(COMPOSE::PAGE.screenPageScale), letter_(TLV::DRAW.labelLetterSize) {
    COMPOSE::PAGE.screenPageScale = scale;
    COMPOSE::PAGE.exportScale = scale;
    TLV::DRAW.labelLetterSize = letterHeight;
}

ExportPage::~ExportPage() {
    COMPOSE::PAGE.screenPageScale = screenScale_;
    COMPOSE::PAGE.exportScale = 0;
    TLV::DRAW.labelLetterSize = letter_;
}

bool readBlockHead(const ExportBlock& block, BlockHead& head, int32_t& status) {
    int32_t position = 0;
    head.text.assign(32, ' ');
    TLV::ISOBLKRD(block.xs.first(static_cast<size_t>(block.capacity)),
                  block.ys.first(static_cast<size_t>(block.capacity)), position, head, block.x, block.y, 5,
                  status);
    if (status > 0) return false;
    std::string t = head.text;
    UNCAPSLK(t);
    head.text = t;
    const int32_t mode = TLV::frameGridState(t);
    TLV::DRAW.plotPage.coordinateFrameMode = mode;
    TLV::BLOCK.frameMark = mode;
    head.section = false;
    head.titleFound = false;
    const TLV::LineFileTables& c = TLV::LINEFILES;
    std::string caption;
    for (int32_t k = 0; k < std::min<int32_t>(c.comments, 5); ++k) {
        std::string line = FIXEDTEXT::fit(c.comment[static_cast<size_t>(k)], 72);
        if (startsWith(line, "*title:") || startsWith(line, "*titel:")) {
            line = FIXEDTEXT::trimRight(line.substr(7));
            if (!FIXEDTEXT::trimRight(line).empty() && line.find_first_not_of(' ') != std::string::npos) {
                TLV::BLOCK.title = FIXEDTEXT::fit(line, 64);
                head.titleFound = true;
            }
        }
        if (startsWith(line, "*cut:")) {
            head.section = true;
            std::string rest = line.size() > 5 ? line.substr(5) : std::string();
            float e = 0.0f;
            int32_t flag = 0;
            TLV::GEOREA(rest, e, flag);
            head.exaggeration = flag != 0 || e == 0.0f ? 1.0f : e;
        }
        if ((startsWith(line, "*Schnitt von") || startsWith(line, "*Cross section from")) && caption.empty())
            caption = FIXEDTEXT::trimRight(line.substr(1));
    }
    // A section's caption line, unless a title of its own stands before it;
    // a title that is the caption cut to the title's 64 characters (as a
    // line file keeps it) gives way to the whole caption.
    if (!caption.empty() && (!head.titleFound || COMPOSE::titleIsCaptionCut(TLV::BLOCK.title, caption)))
        COMPOSE::setGraphicTitle(caption);
    return true;
}

PLOTDEV::BlockWalk blockLayers(const ExportBlock& block, bool withoutFrames) {
    auto position = std::make_shared<int32_t>(0);
    return [block, position, withoutFrames](PLOTDEV::BlockElement& e, int32_t& status) {
        TLV::BlockElement element{.text = std::string(32, ' ')};
        do {
            element = TLV::BlockElement{.text = std::string(32, ' ')};
            TLV::ISOBLKRD(block.xs.first(static_cast<size_t>(block.capacity)),
                          block.ys.first(static_cast<size_t>(block.capacity)), *position, element, block.x, block.y,
                          block.maxPoints, status);
        } while (withoutFrames && status <= 0 && element.np >= 1 &&
                 TLV::ISCOOFRAME(element.np, element.pen, element.value, element.colour, element.type, element.kind));
        if (status > 0 || element.np < 1) return false;
        e.layer = TLV::BLOCK.layer;
        e.text = element.text;
        return true;
    };
}

std::string listedFiles(const std::string& list, const std::vector<std::string>& files, bool shapefiles) {
    const bool en = INSTALL.language == 1;
    const auto nameOf = [](const std::string& path) {
        const size_t cut = path.find_last_of(INSTALL.pathSeparator);
        return CONSOLE::utf8ToCp1252(cut == std::string::npos ? path : path.substr(cut + 1));
    };
    std::string text = TLV::shownName(list);
    if (files.empty()) return text;
    const std::string count = std::to_string(files.size());
    if (files.size() == 1)
        text += en ? (shapefiles ? " and its shapefile " : " and its layer file ")
                   : (shapefiles ? " und sein Shapefile " : " und seine Layerdatei ");
    else
        text += en ? " and its " + count + (shapefiles ? " shapefiles " : " layer files ")
                   : " und seine " + count + (shapefiles ? " Shapefiles " : " Layerdateien ");
    text += nameOf(files.front());
    if (files.size() == 2) text += (en ? " and " : " und ") + nameOf(files.back());
    if (files.size() > 2) text += (en ? " to " : " bis ") + nameOf(files.back());
    return text;
}

void reportSaved(std::string_view file, bool failed, int32_t& status, bool formed, std::string_view after) {
    if (failed && PLOTDEV::refusalSaid()) {
        // The device said why it gave the plot up.
        if (status <= 0) status = 1;
        return;
    }
    if (failed) {
        // The plot file could not be written: the file as it was given, as
        // every writer's failure names it, and the reason.
        FILEFAILURE::show("GRAPHIK", 30, file, PLOTDEV::lastWriteError(), status);
        return;
    }
    const std::string name = formed ? FIXEDTEXT::trimRight(file) : TLV::shownName(file);
    TLV::DAFFIRM(name + (INSTALL.language == 1 ? " saved" : " gespeichert") + std::string(after), 1);
}

bool rebuildFile(std::string& path, int32_t& status) {
    std::string folder;
    if (!TLV::folderOf("geotmp", folder, status)) return false;
    path = folder + "kso_" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(++rebuildCounter) +
           ".tlv";
    return true;
}

void exportMap(const MapExportDevice& d, const ExportBlock& block, float& exaggeration, int32_t& status) {
    status = 0;
    PLOTDEV::forgetWriteError();
    const ScreenLayerCount screenLayers;
    auto fail = [&] { CATERR(d.routine); };
    EXPORT.section = false;
    BlockHead head;
    head.exaggeration = exaggeration;
    if (!readBlockHead(block, head, status)) return fail();
    EXPORT.section = head.section;
    if (head.section) exaggeration = head.exaggeration;
    if (!TLV::ISCOOFRAME(head.np, head.pen, head.value, head.colour, head.type, head.kind)) {
        const std::string name = FIXEDTEXT::trimRight(block.graphic);
        CatValues v;
        v.a(name.substr(0, std::min<size_t>(name.size(), 64)), 64);
        CATMESS("GRAPHIK", 40, v, status);
        if (status <= 0) status = 1;
        return fail();
    }
    std::array<double, 4>& L = EXPORT.limits;
    L = {1e38, -1e38, 1e38, -1e38};
    for (size_t k = 0; k < 5; ++k) {
        L[0] = std::min(L[0], block.x[k]);
        L[1] = std::max(L[1], block.x[k]);
        L[2] = std::min(L[2], block.y[k]);
        L[3] = std::max(L[3], block.y[k]);
    }
    if (d.beforeQuestions != nullptr && !d.beforeQuestions(block, status)) return fail();
    PlotSettings& s = *d.settings;
    if (EXPORT.section) {
        const float shown = exaggeration;
        ISOQUESC(block.file, L[0], L[1], L[2], L[3], exaggeration, s, status);
        if (status > 0 || s.paperFormat < 0) exaggeration = shown;
    } else
        ISOQUESK(block.file, L[0], L[1], L[2], L[3], s, status);
    if (status > 0) return fail();
    if (d.scaleOnCancel || s.paperFormat >= 0) TLV::DRAW.plotScale = EXPORT.scale;
    if (s.paperFormat < 0) return;  // Cancel: nothing drawn, nothing written
    if (d.afterQuestions != nullptr && !d.afterQuestions(status)) return fail();

    // A section whose exaggeration changed is rebuilt from its visible
    // layers; the block as it was is kept in a temporary graphic of its own
    // and put back however the export ends.
    std::string saved;
    const float built = TLV::DRAW.verticalExaggeration;
    bool rebuilt = false;
    auto restore = [&](int32_t& st) {
        if (!rebuilt) return;
        rebuilt = false;
        int32_t count = block.capacity;
        int32_t rs = 0;
        TLV::ISOBLPRD(saved, block.xs, block.ys, count, block.x, block.y, block.maxPoints, rs);
        TLV::DRAW.verticalExaggeration = built;
        std::error_code ec;
        if (rs == 0) fs::remove(saved, ec);
        if (rs > 0 && st == 0) st = rs;
    };
    if (EXPORT.section && exaggeration != built) {
        if (!rebuildFile(saved, status)) return fail();
        TLV::ISOBLPWT(saved, block.xs, block.ys, usedSlots(block), status);
        if (status > 0) return fail();
        rebuilt = true;
        TLV::LINWRITMP(L[0], L[1], L[2], L[3], exaggeration, block.x, block.y, block.maxPoints, block.xs, block.ys,
                       block.capacity, status);
        if (status > 0) {
            restore(status);
            return fail();
        }
    }

    TLV::DRAW.device = d.device;
    const ExportPage page(EXPORT.scale, EXPORT.letterHeight);
    const SectionFlag sectionFlag(EXPORT.section);
    const SectionGrid sectionGrid(EXPORT.section);
    if (d.beforeDraw != nullptr && !d.beforeDraw(block, status)) {
        restore(status);
        if (status <= 0) {
            status = 0;
            return;
        }
        return fail();
    }
    const std::string drawn = d.drawFile != nullptr ? d.drawFile(block) : std::string(block.file);
    // A map's files, the device's and the gauge label list beside them, are
    // one set: put in place together once all are written, and given up
    // together when the export fails or is cancelled, the earlier files
    // then as they were.
    std::optional<SAFEFILE::FileSet> files;
    if (!EXPORT.section) files.emplace();
    DISPLAY::MAPREDRAW.gaugeList.clear();
    std::vector<double> lx(kLabelSlots), ly(kLabelSlots);
    answerStartingMenuChoice();
    if (EXPORT.section) {
        const DISPLAY::GraphicArrays g{drawn, block.xs, block.ys, block.capacity, lx, ly, kLabelSlots,
                                       block.x, block.y, block.maxPoints, {}, {}, 0};
        DISPLAY::ISOSHUC(g, L, exaggeration, status);
    } else {
        AREABOPN("isoshuk", status);
        if (status > 0) {
            restore(status);
            return fail();
        }
        const int64_t first = IAREA(kRasterWords);
        const int64_t second = IAREA(kRasterWords);
        if (!AREA::enoughSpace("GRAPHIK", 10, status) || first == 0 || second == 0) {
            if (status <= 0) status = 1;
            int32_t cs = 0;
            AREABCLS("isoshuk", cs);
            restore(status);
            return fail();
        }
        const std::span<double> rx = AREA::viewAs<double>(AREA::words(first, kRasterWords));
        const std::span<double> ry = AREA::viewAs<double>(AREA::words(second, kRasterWords));
        const DISPLAY::GraphicArrays g{drawn, block.xs, block.ys, block.capacity, lx, ly, kLabelSlots,
                                       block.x, block.y, block.maxPoints, rx, ry, static_cast<int32_t>(kRasterWords)};
        DISPLAY::ISOSHUK(g, L, status);
        int32_t cs = 0;
        AREABCLS("isoshuk", cs);
        if (status == 0 && cs > 0) status = cs;
    }
    if (status > 0) {
        if (d.abandon != nullptr) d.abandon();
        restore(status);
        return fail();
    }
    TLV::GRASTP();
    const bool failed = d.writeFailed != nullptr && d.writeFailed();
    if (!failed && d.afterClose != nullptr && !d.afterClose(block, status)) {
        restore(status);
        return fail();
    }
    std::string unplaced;
    if (!failed && files && !files->place(&unplaced)) {
        const int error = errno != 0 ? errno : EIO;
        FILEFAILURE::show("GRAPHIK", 30, unplaced.empty() ? std::string(block.file) : unplaced, error, status);
        restore(status);
        return fail();
    }
    const std::string savedFiles = !failed && d.savedFiles != nullptr ? d.savedFiles(block) : std::string();
    const std::string gaugeList = EXPORT.section ? std::string() : DISPLAY::MAPREDRAW.gaugeList;
    reportSaved(savedFiles.empty() ? std::string(block.file) : savedFiles, failed, status, !savedFiles.empty(),
                gaugeListNote(gaugeList));
    restore(status);
    if (failed || status > 0) return fail();
    status = 0;
}

}  // namespace PLOTEXPORT
