#include "isopshow.h"

#include <algorithm>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/graphics/isoother.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace DISPLAY {

namespace {

constexpr int32_t kScratch = 32767;
constexpr const char* kDummy = "dummy";
constexpr const char* kNoLabel = "no label and legend";

bool english() { return INSTALL.language == 1; }

// Two scratch arrays of n reals from the open block; GRAPHIK 10 when the
// work area is short (the caller goes on when the message returns 0).
bool scratch(int64_t n, std::span<double>& a, std::span<double>& b, int32_t& status) {
    const int64_t address = IAREA(2 * n);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (address == 0 || freeWords < 0) {
        CATMESS("GRAPHIK", 10, CatValues().i(AREA::missingKilobytes(std::min<int64_t>(freeWords, -2 * n))), status);
        if (status > 0) return false;
        status = 0;
        a = b = {};
        return true;
    }
    auto raw = AREA::bytes(address, static_cast<size_t>(2 * n) * sizeof(double));
    const std::span<double> all = AREA::viewAs<double>(raw, static_cast<size_t>(2 * n));
    a = all.subspan(0, static_cast<size_t>(n));
    b = all.subspan(static_cast<size_t>(n));
    return true;
}


// isolab anew with "no label and legend" in its first line, which makes
// the map loop show the graphic without its title block.
bool suppressLabels(int32_t& status) {
    for (const char* name : {ARR::isolab, ARR::isoleg}) {
        const int32_t index = MEMNR(name);
        if (index != 0) MEMDEL(index, status);
        if (status != 0) return false;
    }
    int32_t index = 0;
    MEMDEF(ARR::isolab, 1, 72, 21, 0, 0, 0, index, status);
    if (status != 0) return false;
    MEMWC1(index, FIXEDTEXT::fit(kNoLabel, 72), 1, 1, status);
    return status == 0;
}

// The display, the save question and the saves, repeated for a map when
// asked; the work of ISOPSHOW_CONT and ISOGSHOW after their preparation.
void showAndSave(std::string_view graphic, std::string_view plotFile, std::span<double> labelX,
                 std::span<double> labelY, int32_t labelCapacity, bool withLabels, bool timeGraph,
                 const char* self, int32_t& status) {
    // 5. The recorded graphic name; messages in boxes while it is shown.
    TLV::setGraphicFileName(FIXEDTEXT::fit(graphic, 256));
    const bool windowMode = TLVDATA.windowMode;
    TLVDATA.windowMode = true;
    // A failure ends the display at once; the messages after it go where
    // they went before it, as after its normal end.
    auto failed = [&] {
        TLVDATA.windowMode = windowMode;
        if (status <= 0) status = 1;
        CATERR(self);
    };
    auto finish = [&] {
        TLVDATA.windowMode = windowMode;
        status = 0;
    };
    const bool dummy = FIXEDTEXT::trimRight(plotFile) == kDummy;
    std::string file(plotFile);
    for (;;) {
        // 6. Show.
        // Messages stay in boxes for the whole call when nothing is shown.
        if (!VIEW.plotWithoutShowing) {
            COMPOSE::ISOGRAPH(labelX, labelY, labelCapacity, status);
            if (status != 0) return failed();
            TLVDATA.windowMode = false;
        }
        if (TLV::REQUESTS.mouseState == 3) {
            if (TLV::BLOCK.graphicChanged && !TLV::REQUESTS.save && !dummy) {
                if (TLV::DAFFIRM(english() ? "Do you want to save the changed graphics?"
                                           : "Wollen Sie die redigierte Grafik nicht doch sichern?",
                                 2))
                    TLV::REQUESTS.save = true;
            }
            if ((TLV::REQUESTS.project || TLV::REQUESTS.tool || TLV::REQUESTS.exit) && !TLV::REQUESTS.save)
                return finish();
        }
        // 7. and 8. The plot file name.
        if (VIEW.plotWithoutShowing) file.clear();
        if (dummy) return finish();
        std::string name, base;
        if (!plotFileName(graphic, file, name, base)) return finish();
        // 9. and 10. Save by plot kind.
        AREABOPN("isopoth", status);
        if (status != 0) return failed();
        std::span<double> x, y, xs, ys;
        int32_t size = 0;
        if (!scratch(kScratch, x, y, status) || !graphicBlock(xs, ys, size, status)) return failed();
        const auto& kinds = TLV::PLOT.plotKind;
        TLV::SAVES.confirmedSaves = 0;
        const int32_t points = static_cast<int32_t>(std::min(x.size(), y.size()));
        int32_t chosen = 0;
        if (kinds[0] != 0 || kinds[1] != 0) {
            TLV::ISOOTHER(base, graphic, name, {}, 0, chosen, {x, y, points, xs, ys, size}, status);
            if (status != 0) return failed();
            if (kinds[0] != 0 && VIEW.plotWithoutShowing) {
                AREABCLS("isopoth", status);
                if (status != 0) return failed();
                return;  // the window mode flag stays set
            }
        } else if (kinds[2] != 0 || kinds[3] != 0 || kinds[4] != 0) {
            const bool time = kinds[4] == 0;
            TLV::ISOOTHEDSAVE(time, base, name, x, y, points, xs, ys, size, status);
            if (status != 0) return failed();
        }
        AREABCLS("isopoth", status);
        if (status != 0) return failed();
        // 11. Once more, for a map with something saved.
        if (timeGraph || kinds[0] == 0 || TLV::SAVES.confirmedSaves <= 0) return finish();
        if (!TLV::DAFFIRM(english() ? "Do you want to see the graphic once more?"
                                    : "Soll die Grafik noch einmal angezeigt werden?",
                          2))
            return finish();
        if (!withLabels && !suppressLabels(status)) return failed();
        TLV::REQUESTS.save = false;
        TLV::REQUESTS.mouseState = 1;
    }
}

}  // namespace

bool graphicBlock(std::span<double>& xs, std::span<double>& ys, int32_t& size, int32_t& status) {
    const int32_t index = MEMNR(ARR::isoxgraf);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
    if (status == 0) ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
    if (status != 0) return false;
    size = std::min<int32_t>(d1, static_cast<int32_t>(std::min(xs.size(), ys.size())));
    return true;
}

bool plotFileName(std::string_view graphic, std::string_view plotFile, std::string& file, std::string& base) {
    std::string source = FIXEDTEXT::trimRight(plotFile);
    if (source.empty()) source = FIXEDTEXT::trimRight(graphic);
    if (source.empty()) return false;
    const size_t L = source.size();
    const std::string stem = L >= 4 ? source.substr(0, L - 4) : source;
    const size_t slash = stem.find_last_of(INSTALL.pathSeparator);
    base = FIXEDTEXT::fit(slash == std::string::npos ? stem : stem.substr(slash + 1), 32);
    file = FIXEDTEXT::fit(stem + ".plt", 256);
    return true;
}

void ISOPSHOW(std::string_view graphic, std::string_view plotFile, std::span<double> labelX,
              std::span<double> labelY, int32_t labelCapacity, bool& topography, bool withLabels, int32_t& status) {
    status = 0;
    auto failed = [&] {
        if (status <= 0) status = 1;
        CATERR("isopshow");
    };
    // 1. to 4. The block from the graphic's layer files.
    AREABOPN("isopshow", status);
    if (status != 0) return failed();
    std::span<double> xs, ys, x, y;
    int32_t size = 0;
    if (!graphicBlock(xs, ys, size, status) || !scratch(kScratch, x, y, status)) return failed();
    TLV::ISOBLNSP(graphic, 0.0, 0.0, 0.0, 0.0, topography,
                  {x, y, static_cast<int32_t>(x.size()), xs, ys, size}, status);
    if (status != 0) return failed();
    if (!withLabels && !suppressLabels(status)) return failed();
    AREABCLS("isopshow", status);
    if (status != 0) return failed();
    showAndSave(graphic, plotFile, labelX, labelY, labelCapacity, withLabels, false, "isopshow", status);
}

void ISOPSHOW_CONT(std::string_view graphic, std::string_view plotFile, std::span<double> labelX,
                   std::span<double> labelY, int32_t labelCapacity, bool withLabels, int32_t& status) {
    status = 0;
    // The block is the caller's drawing: its graphic name is the file a
    // save writes, which may not exist yet or hold an earlier map.
    const TLV::ComposedBlock composed;
    showAndSave(graphic, plotFile, labelX, labelY, labelCapacity, withLabels, false, "isopshow", status);
}

void ISOGSHOW(std::string_view graphic, int32_t& status) {
    status = 0;
    auto failed = [&] {
        if (status <= 0) status = 1;
        CATERR("isogshow");
    };
    AREABOPN("isobshow", status);
    if (status != 0) return failed();
    std::span<double> lx, ly;
    if (!scratch(kTimeGraphLabelWords, lx, ly, status)) return failed();
    showAndSave(graphic, graphic, lx, ly, static_cast<int32_t>(lx.size()), false, true, "isogshow", status);
    if (status != 0) return;
    AREABCLS("isobshow", status);
    if (status != 0) return failed();
}

}  // namespace DISPLAY
