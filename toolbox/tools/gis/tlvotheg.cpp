/*
 * Writes the time graph in the form named by the extension, one branch for each form. The
 * extension picks the branch, not the path's own ending, and a positive status from any writer
 * leaves through fail.
 */
#include "tlvotheg.h"

#include <algorithm>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "gis_files.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isoothed.h"
#include "toolbox/base/tlv_screen.h"

namespace GIS {

void TLVOTHEG(std::string_view path, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, std::string_view extension, int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(path);
    const std::string ext = FIXEDTEXT::trimRight(extension);
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvotheg");
    };
    if (ext == ".tlv") {
        TLV::ISOBLPWT(file, xs, ys, TLV::graphicFileSlots(), status);
        if (status > 0) return fail();
        TLV::DAFFIRM(savedText(file), 1);
        // Cleared only once the graphic file is written; the export forms leave the mark as it is.
        TLV::BLOCK.graphicChanged = false;
        return;
    }
    if (ext == ".gl2" || ext == ".eps") {
        const bool eps = ext == ".eps";
        // All bounds are overwritten first, so none from an earlier plot carries over into this
        // export.
        std::fill(std::begin(TLV::EXTENTS.plotBounds), std::end(TLV::EXTENTS.plotBounds), -1e38);
        // The last four characters are replaced for EPS: "plot.gl2" becomes "plot.eps". A shorter
        // name is used as it stands.
        const std::string out = eps && file.size() >= 4 ? file.substr(0, file.size() - 4) + ".eps" : file;
        TLV::PlotExportCall call;
        call.device = eps ? TLV::kDeviceEps : TLV::kDeviceHpgl;
        call.time = true;
        call.graphic = out;
        call.file = out;
        call.xs = xs;
        call.ys = ys;
        call.capacity = capacity;
        call.x = x;
        call.y = y;
        call.maxPoints = maxPoints;
        // Without a registered export service nothing is written and status stays 0.
        if (TLV::graphicsServices().diagramExport == nullptr) return;
        TLV::graphicsServices().diagramExport(call, status);
        if (status > 0) fail();
        return;
    }
    if (ext == ".lin") {
        std::string name = file;
        TLV::ISOOTHEGLIN(name, x, y, maxPoints, xs, ys, status);
        if (status > 0) fail();
    }
}

}  // namespace GIS
