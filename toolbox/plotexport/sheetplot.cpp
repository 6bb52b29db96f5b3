#include "sheetplot.h"
#include "toolbox/plotdev/plot_output.h"
#include "foundation/base/filefailure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "epsplot.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/greprim.h"
#include "toolbox/plotdev/grhprim.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"

namespace PLOTEXPORT {

SheetPageLayout sheetPageLayout(bool bothTitles, bool hpgl) {
    constexpr double kWidth = 45000.0, kHeight = 30000.0, kPaperLong = 263.0, kPaperShort = 200.0;
    const double m = bothTitles ? 15.0 : 22.5;
    const auto fit = [](double a, double b) { return static_cast<int32_t>(std::max(a, b) + 1.0); };
    const int32_t landscape = fit(kWidth / (kPaperLong - m), kHeight / (kPaperShort - m));
    const int32_t portrait = fit(kWidth / (kPaperShort - m), kHeight / (kPaperLong - m));
    SheetPageLayout page;
    page.landscape = landscape <= portrait;
    const int32_t thousands = 1000 * (page.landscape ? landscape : portrait);
    // A printer's page is drawn 5 per cent smaller, in single precision.
    page.scale = static_cast<int32_t>(static_cast<float>(thousands) * 1.05f);
    page.letterHeight = static_cast<float>(page.scale) * 0.001f * (hpgl ? 1.75f : 2.0f);
    return page;
}

namespace {

// Sets the devices' frame flag for the drawing of a sheet of one value
// axis and clears it when the drawing is over; a sheet of two axes leaves
// it alone.
class OneAxisFrame {
  public:
    explicit OneAxisFrame(bool oneAxis) : set_(oneAxis) {
        if (set_) TLV::DRAW.plotPage.frameFlag = true;
    }
    ~OneAxisFrame() {
        if (set_) TLV::DRAW.plotPage.frameFlag = false;
    }
    OneAxisFrame(const OneAxisFrame&) = delete;
    OneAxisFrame& operator=(const OneAxisFrame&) = delete;

  private:
    bool set_;
};

void sheetExport(const DiagramExportDevice& d, const ExportBlock& block, bool hpgl, int32_t& written,
                 int32_t& status) {
    PLOTDEV::forgetWriteError();
    const char* routine = hpgl ? "hpgaplog" : "epsaplog";
    DiagramHead head;
    if (!readDiagramHead(block, true, head, routine, status)) return;
    // A sheet carries no label or legend lines of an earlier graphic.
    for (const std::string_view array : {ARR::isolab, ARR::isoleg}) {
        if (const int32_t index = MEMNR(array); index != 0) {
            MEMDEL(index, status);
            if (status != 0) {
                CATERR("isaquesg");
                return CATERR(routine);
            }
        }
    }
    // The second axis of a sheet is the frame in the layer of the second
    // axis (its text holds the step, not the layer).
    if (!FIXEDTEXT::isBlank(head.zTitle)) {
        std::span<const double> xs = block.xs.first(static_cast<size_t>(block.capacity));
        std::span<const double> ys = block.ys.first(static_cast<size_t>(block.capacity));
        int32_t position = 0;
        TLV::BlockElement e{.text = std::string(32, ' ')};
        TLV::ISOBLKRD(xs, ys, position, e, block.x, block.y, 5, status);
        if (status == 0) TLV::ISOBLKRD(xs, ys, position, e, block.x, block.y, 5, status);
        if (status != 0) return CATERR(routine);
        if (FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "\x1Bz" && e.np >= 5) {
            double lo = 1e38, hi = -1e38;
            for (int32_t k = 0; k < 5; ++k) {
                lo = std::min(lo, block.y[static_cast<size_t>(k)]);
                hi = std::max(hi, block.y[static_cast<size_t>(k)]);
            }
            head.axes.zmin = static_cast<float>(lo);
            head.axes.zmax = static_cast<float>(hi);
        }
    }
    // The sheet is drawn at the steps its frames carry, as the viewer draws
    // it: the row's steps, or those its axes were scaled to.
    head.axes.ystep = head.firstValue;
    head.axes.zstep = head.secondValue;
    const bool both = !FIXEDTEXT::isBlank(head.yTitle) && !FIXEDTEXT::isBlank(head.zTitle);
    const SheetPageLayout page = sheetPageLayout(both, hpgl);
    // The device's own settings of the interactive export stay as the user
    // left them: the sheet's page is a copy.
    PlotSettings s = *d.settings;
    s.paperFormat = 4;
    s.plotter = false;
    s.printer = true;
    s.rotate = page.landscape;  // landscape: the drawing turned on the A4 page
    s.paperWidth = 263;
    s.paperHeight = 200;
    s.plotWidth = s.plotHeight = 0;
    s.copies = 1;
    s.option1 = true;  // shading (HP-GL/2), the page size in the header (EPS)
    s.option2 = false;
    TimeGraphSize size;
    size.length = 45000.0;
    size.height = 30000.0;
    TLV::DRAW.plotScale = page.scale;
    TLV::DRAW.device = d.device;
    {
        const ExportPage scaled(page.scale, page.letterHeight);
        d.beforeDraw(s, true, size);
        // A sheet of one value axis is drawn with the frame flag set: the
        // device opens its page with the wider left and upper margins of
        // the one-axis time graph. The flag is cleared again after the
        // drawing, whatever became of it.
        const OneAxisFrame frame(FIXEDTEXT::isBlank(head.zTitle));
        drawDiagram(block, true, head, size.length, size.height, status);
    }
    if (status > 0) {
        d.abandon();
        return CATERR(routine);
    }
    TLV::GRASTP();
    if (d.writeFailed()) {
        if (PLOTDEV::lastWriteError() != 0) {
            FILEFAILURE::show("TLVTOOLS", 30, block.file, PLOTDEV::lastWriteError(), status);
        } else {
            CatValues v;
            v.a(FIXEDTEXT::trimRight(block.file).substr(0, 64), 64);
            CATMESS("TLVTOOLS", 30, v, status);
            if (status <= 0) status = 1;
        }
        return CATERR(routine);
    }
    written = -1;
    status = 0;
}

}  // namespace

void HPGAPLOG(const ExportBlock& block, int32_t& written, int32_t& status) {
    sheetExport(hpglTimeDevice(), block, true, written, status);
}

void EPSAPLOG(const ExportBlock& block, int32_t& written, int32_t& status) {
    sheetExport(epsTimeDevice(), block, false, written, status);
}

}  // namespace PLOTEXPORT
