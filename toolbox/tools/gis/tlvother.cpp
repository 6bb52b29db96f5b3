#include "tlvother.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isolayers.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/compose/mappage.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isotitle.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/display/tlvviewu.h"
#include "toolbox/util/tlv_numbers.h"

namespace GIS {

namespace {


void pendingKind(GraphicKind& kind) {
    std::vector<std::string> lines;
    for (int32_t k = 0; k < std::min<int32_t>(TLV::LINEFILES.comments, 5); ++k)
        lines.push_back(TLV::LINEFILES.comment[static_cast<size_t>(k)]);
    scanComments(lines, kind);
}

// The block holds the graphic as its file does: a section's heights
// stretched by the exaggeration of its "*cut:" line. The line file reader
// sets the current exaggeration to 1 whenever it opens a file (also each
// missing file of a layered set), so after a spool it no longer says how
// the block was built: it is set from the graphic's kind.
void builtExaggeration(const GraphicKind& kind) {
    TLV::DRAW.verticalExaggeration = kind.section ? kind.exaggeration : 1.0f;
}

// The save dialogs of the kind, in order; false after a failure.
bool exportKind(const GraphicKind& kind, const std::string& path, std::span<double> x, std::span<double> y,
                std::span<double> xs, std::span<double> ys, int32_t n, int32_t& status) {
    std::string graphic = graphicName(path);
    const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    auto proposal = [&] { return stem + ".gl2"; };
    int32_t chosen = 0;
    for (bool on : {kind.map, kind.section}) {
        if (!on) continue;
        std::string file = proposal();
        TLV::ISOOTHER(graphic, path, file, {}, 0, chosen, {x, y, kPoints, xs, ys, n}, status);
        if (status > 0) return false;
    }
    if (kind.timeGraph || kind.zAxis) {
        std::string file = proposal();
        TLV::ISOOTHEDSAVE(true, graphic, file, x, y, kPoints, xs, ys, n, status);
        if (status > 0) return false;
    }
    if (kind.diagram) {
        std::string file = proposal();
        TLV::ISOOTHEDSAVE(false, graphic, file, x, y, kPoints, xs, ys, n, status);
        if (status > 0) return false;
    }
    return true;
}

}  // namespace

bool ScratchBlock::take(int32_t& status) {
    AREABOPN("tlvshow", status);
    if (status > 0) return false;
    open = true;
    int64_t address = 0;
    x = AREA::chunkOf<double>(kPoints, address);
    y = AREA::chunkOf<double>(kPoints, address);
    return AREA::enoughSpace("GRAPHIK", 10, status);
}

bool takeBlocks(ScratchBlock& block, std::span<double>& xs, std::span<double>& ys, int32_t& n, int32_t& status) {
    return block.take(status) && DISPLAY::graphicBlock(xs, ys, n, status);
}

bool followProjectRequest(ScratchBlock& block, std::string& file, std::span<double> x, std::span<double> y,
                          int32_t capacity, std::string& folder, int32_t& status) {
    if (!TLV::REQUESTS.project) return true;
    file = std::string(file.size(), ' ');
    DISPLAY::changeProjectAndShowTitle(block.x, block.y, kPoints, x, y, capacity, status);
    if (status != 0) return false;
    folder = toolFolder("");
    return true;
}

void ScratchBlock::close(int32_t& status) {
    if (!open) return;
    open = false;
    int32_t closing = 0;
    AREABCLS("tlvshow", closing);
    if (status <= 0 && closing > 0) status = closing;
}

ScratchBlock::~ScratchBlock() {
    int32_t s = 1;
    close(s);
}

// Reads a graphic file into the block; its kind from the comment lines of
// its first drawable element.
bool readGraphic(const std::string& path, std::span<double> x, std::span<double> y, std::span<double> xs,
                 std::span<double> ys, int32_t n, GraphicKind& kind, int32_t& status) {
    int32_t count = n;
    TLV::ISOBLPRD(path, xs, ys, count, x, y, kPoints, status);
    if (status > 0) return false;
    int32_t position = 0;
    TLV::BlockElement firstElement;
    TLV::LINEFILES.comments = 0;
    TLV::ISOBLKRD(xs, ys, position, firstElement, x, y, kPoints, status);
    if (status > 0) return false;
    pendingKind(kind);
    builtExaggeration(kind);
    return true;
}

// Reads a line graphics file into the block: its first element must be the
// frame; a ".lin" set by its layers, a ".liv" or object file as one layer.
bool readLineGraphic(const std::string& path, std::span<double> x, std::span<double> y, std::span<double> xs,
                     std::span<double> ys, int32_t n, GraphicKind& kind, int32_t& status) {
    std::string file = path;
    int32_t np = 0, pen = 0, first = 0, second = 0, k = 0;
    float value = 0.0f;
    std::string text;
    TLV::ISOBLNRD(file, np, pen, value, first, second, k, text, x, y, status);
    if (status > 0) return false;
    pendingKind(kind);
    const bool frame = np == 5 && TLV::ISCOOFRAME(np, pen, value, first, second, k);
    std::string closing = "close";
    int32_t s = 0;
    TLV::ISOBLNRD(closing, np, pen, value, first, second, k, text, x, y, s);
    if (!frame) {
        CatValues v;
        v.a(FIXEDTEXT::fit(path, 64), 64);
        CATMESS("GRAPHIK", 40, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    if (kind.map) {
        xmin = *std::min_element(x.begin(), x.begin() + 5);
        xmax = *std::max_element(x.begin(), x.begin() + 5);
        ymin = *std::min_element(y.begin(), y.begin() + 5);
        ymax = *std::max_element(y.begin(), y.begin() + 5);
    }
    const std::string trimmed = FIXEDTEXT::trimRight(path);
    if (!trimmed.empty() && trimmed.back() == 'n') {
        bool topDone = true;
        TLV::ISOBLNSP(trimmed, xmin, xmax, ymin, ymax, topDone, {x, y, kPoints, xs, ys, n}, status);
    } else {
        TLV::ISOLIVSP(trimmed, x, y, kPoints, xs, ys, n, status);
    }
    if (status > 0) return false;
    builtExaggeration(kind);
    return true;
}

namespace {

// The window's letter by which every export of a loaded graphic fits its
// texts: the one the screen page of the graphic's frame (its first
// element, a section's at the exaggeration it was built with) takes, as if
// the graphic were shown; a graphic of another kind keeps the devices' own.
// A map whose window hid its coordinate grid (its frame's mark) is
// exported with the ticks and crosses that window drew, as the window's own
// File, Save... exports it; a section's plot files hold its grid whole.
void windowOfGraphic(const GraphicKind& kind, std::span<double> x, std::span<double> y,
                     std::span<const double> xs, std::span<const double> ys) {
    TLV::DRAW.fitLetterHeight = TLV::DRAW.fitLetterWidth = 0.0f;
    TLV::DRAW.fitPlanWidth = TLV::DRAW.fitPlanLeft = 0.0;
    TLV::DRAW.fitPlanBottom = TLV::DRAW.fitPlanHeight = 0.0;
    TLV::DRAW.fitPlanScale = 0;
    TLV::DRAW.fitExaggeration = 0.0f;
    if (!kind.map && !kind.section) return;
    const TLV::LineFileTables comments = TLV::LINEFILES;
    int32_t position = 0, status = 0;
    TLV::BlockElement frame;
    TLV::ISOBLKRD(xs, ys, position, frame, x, y, kPoints, status);
    TLV::LINEFILES = comments;
    if (status > 0 || frame.np < 2) return;
    if (kind.map && TLV::frameGridState(frame.text) == 2) TLV::LAYERS.gridState = 2;
    const auto count = static_cast<size_t>(frame.np);
    const auto [x0, x1] = std::minmax_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
    const auto [y0, y1] = std::minmax_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(count));
    const bool section = kind.section;
    COMPOSE::keepWindowLetterOf(*x0, *x1, *y0, *y1, section ? kind.exaggeration : 1.0f, section);
}

}  // namespace

bool loadGraphic(const std::string& name, ScratchBlock& block, std::span<double> xs, std::span<double> ys, int32_t n,
                 GraphicKind& kind, int32_t& status) {
    // The project of the chosen file becomes the current one.
    DISPLAY::followProject(name);
    for (const char* array : {ARR::isolab, ARR::isoleg})
        if (const int32_t index = MEMNR(array); index != 0) {
            MEMDEL(index, status);
            if (status > 0) return false;
        }
    TLV::BLOCK.title = std::string(64, ' ');
    const bool lineFile = name.find(".li") != std::string::npos || name.find(".tlo") != std::string::npos;
    const bool read = lineFile ? readLineGraphic(name, block.x, block.y, xs, ys, n, kind, status)
                               : readGraphic(name, block.x, block.y, xs, ys, n, kind, status);
    if (!read) return false;
    TLV::BLOCK.title = FIXEDTEXT::fit(kind.title, 64);
    if (FIXEDTEXT::isBlank(TLV::BLOCK.title)) {
        TLV::ISOTITLE(name, status);
        if (status > 0) return false;
    }
    TLV::BLOCK.graphicChanged = false;
    TLV::setGraphicFileName(FIXEDTEXT::fit(name, 256));
    windowOfGraphic(kind, block.x, block.y, xs, ys);
    TLV::GRWSTATUS(9);
    return true;
}

void scanComments(std::span<const std::string> lines, GraphicKind& kind) {
    for (const auto& l : lines) {
        if (l.compare(0, 5, "*cut:") == 0) {
            kind.map = false;
            kind.section = true;
            std::string rest = l.substr(5);
            float value = 0.0f;
            int32_t flag = 0;
            TLV::GEOREA(rest, value, flag);
            kind.exaggeration = flag == 0 && value != 0.0f ? value : 1.0f;
        } else if (l.compare(0, 6, "*tdim:") == 0) {
            kind.map = false;
            kind.timeGraph = true;
        } else if (l.compare(0, 6, "*xdim:") == 0) {
            kind.map = false;
            kind.diagram = true;
        } else if (l.compare(0, 6, "*zdim:") == 0) {
            kind.timeGraph = false;
            kind.zAxis = true;
        } else if (l.compare(0, 7, "*title:") == 0 || l.compare(0, 7, "*titel:") == 0) {
            kind.title = FIXEDTEXT::fit(l.size() > 8 ? l.substr(8) : std::string(), 64);
        }
    }
}

std::string graphicName(std::string_view path) {
    std::string n = FIXEDTEXT::trimRight(path);
    const size_t sep = n.find_last_of(INSTALL.pathSeparator);
    if (sep != std::string::npos) n = n.substr(sep + 1);
    n = n.substr(0, std::min<size_t>(n.size(), 16));
    const size_t dot = n.find('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

void TLVOTHER(std::string_view path, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    (void)x;
    (void)y;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvother");
    };
    ScratchBlock block;
    std::span<double> xs, ys;
    int32_t n = 0;
    if (!takeBlocks(block, xs, ys, n, status)) return fail();
    const std::string name = FIXEDTEXT::trimRight(path);
    GraphicKind kind;
    if (!readGraphic(name, block.x, block.y, xs, ys, n, kind, status)) return fail();
    if (!FIXEDTEXT::isBlank(kind.title)) TLV::BLOCK.title = kind.title;
    if (!exportKind(kind, name, block.x, block.y, xs, ys, n, status)) return fail();
    block.close(status);
    if (status > 0) fail();
}

void TLVTOGIS(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvtogis");
    };
    ScratchBlock block;
    std::span<double> xs, ys;
    int32_t n = 0;
    if (!takeBlocks(block, xs, ys, n, status)) return fail();
    TLV::GRWSTATUS(13);
    std::string folder = toolFolder("");
    std::array<std::string, 3> extensions = {"tlv", "lin", "liv"};
    TLV::GRWSTATUS(10);
    for (;;) {
        // Every graphic starts with its coordinate frame drawn whole (axis
        // numbers and grid), whatever the title page drawn before it left;
        // a graphic that says it has no grid, or a map whose window hid it,
        // sets that as it is read.
        TLV::LAYERS.gridState = 1;
        // A "Project... " request of the last display: the new project's
        // title graphic is shown, and the file choice starts in its folder.
        const int32_t capacity = static_cast<int32_t>(std::min(x.size(), y.size()));
        if (!followProjectRequest(block, file, x, y, capacity, folder, status)) return fail();
        std::string name = FIXEDTEXT::trimRight(file);
        if (name.empty()) {
            std::string full;
            const int32_t result = selectFile(false, folder, "", extensions, full, status);
            if (result == 130) return fail();
            if (result != 0) break;
            name = full;
            folder = name;
            const std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
            if (ext == "tlv") extensions = {"tlv", "lin", "liv"};
            else if (ext == "lin") extensions = {"lin", "tlv", "liv"};
            else if (ext == "liv") extensions = {"liv", "tlv", "lin"};
        }
        GraphicKind kind;
        if (!loadGraphic(name, block, xs, ys, n, kind, status)) return fail();
        // One export of each graphic, then the next one.
        TLV::SAVES.oneSave = true;
        const bool exported = exportKind(kind, name, block.x, block.y, xs, ys, n, status);
        TLV::SAVES.oneSave = false;
        if (!exported) return fail();
        file = std::string(file.size(), ' ');
    }
    block.close(status);
    if (status > 0) fail();
}

}  // namespace GIS
