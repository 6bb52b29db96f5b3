#include "gaworld.h"

#include "foundation/base/caterror.h"
#include "epsplot.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isoplan.h"

namespace PLOTEXPORT {

namespace {

void objectExport(const ExportBlock& block, bool time, int32_t& status) {
    const char* routine = time ? "gaworlg" : "gaworld";
    DiagramHead head;
    if (!readDiagramHead(block, time, head, routine, status)) return;
    if (time) {
        // Time graphs mark a frame without coordinate labels with "v".
        const char c = head.text.empty() ? ' ' : head.text[0];
        const int32_t mode = c == 'o' ? 3 : c == 'v' ? 2 : 1;
        TLV::DRAW.plotPage.coordinateFrameMode = mode;
        TLV::BLOCK.frameMark = mode;
    }
    DiagramAxes& a = head.axes;
    a.xstep = 0.0f;
    const bool yBlank = FIXEDTEXT::isBlank(head.yTitle), zBlank = FIXEDTEXT::isBlank(head.zTitle);
    // A time graph of volumes (m{3}) without a second axis is asked on the
    // Z axis; a flow (m{3}/d, m{3}/s) is no volume and keeps its axis.
    const size_t volume = head.yTitle.find("m{3}");
    if (time && !yBlank && zBlank && volume != std::string::npos && head.yTitle.compare(volume, 5, "m{3}/") != 0) {
        a.zmin = a.ymin, a.zmax = a.ymax, a.zstep = a.ystep;
        a.ymin = a.ymax = -1.0e38f;
    }
    int32_t scale = 0;
    float letter = 0.0f;
    if (time) windowCalendarAxis(head);
    if (time)
        ISOQUESGW(head.origin, a, head.dTitle, head.yTitle, head.zTitle, scale, letter, status);
    else
        ISOQUESDW(a, head.dTitle, head.yTitle, head.zTitle, scale, letter, status);
    if (status > 0) return CATERR(routine);
    // Cancel of any question: both value steps 0; nothing is written.
    if (a.ystep == 0.0f && a.zstep == 0.0f) return;
    EXPORT.scale = scale;
    EXPORT.letterHeight = letter;
    const double w = labelOrLegend() ? 40000.0 : 45000.0;
    const ObjectQuestions& q = objectQuestions();
    TLV::ObjectFileState& o = TLV::DRAW.object;
    o.x0 = q.frameLeft, o.x1 = q.frameRight, o.y0 = q.frameLower, o.y1 = q.frameUpper;
    TLV::DRAW.device = TLV::kDeviceObject;
    TLV::DRAW.page = TLV::WorldWindow{0.0, w, 0.0, 30000.0};
    const float previous = TLV::DRAW.labelLetterSize;
    TLV::DRAW.labelLetterSize = letter;
    drawDiagram(block, time, head, w, 30000.0, status);
    TLV::DRAW.labelLetterSize = previous;
    if (status > 0) {
        // The object file of a failed drawing is given up, not closed.
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        return CATERR(routine);
    }
    TLV::GRASTP();
    reportSaved(block.file, TLV::DRAW.object.errorSwitch != 0, status);
    if (status > 0) return CATERR(routine);
    status = 0;
}

}  // namespace

void GAWORLD(const ExportBlock& block, int32_t& status) {
    objectExport(block, false, status);
}

void GAWORLG(const ExportBlock& block, int32_t& status) {
    objectExport(block, true, status);
}

}  // namespace PLOTEXPORT
