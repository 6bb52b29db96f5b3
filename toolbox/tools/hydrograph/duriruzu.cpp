// Tool 2, Duriruzu: the entry of the table tool.
#include "duriruzu.h"

#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/graphics/graprim.h"
#include "hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/launcher/tlvdata.h"

namespace HYDROGRAPH {

namespace {

using namespace GANGLINE;

bool english() {
    return INSTALL.language == 1;
}

}  // namespace

// The loader and the menu share GNG.ganghead: several header words are replaced here from the
// sizes of the loaded arrays, and TLVGTABL then gets its counts from that header.
void DURIRUZU(int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("duriruzu"); };
    TLV::GRWSTATUS(13);
    std::string path;
    if (!savedRunHeader(path, status)) return fail();
    path = FIXEDTEXT::fit(path, 256);
    int32_t flag = 0;
    INPGASCI(path, flag, status);
    if (status != 0) return fail();
    // Any flag but -1 ends the tool with status 0, before the work-area block is opened, so there
    // is nothing to close.
    if (flag != -1) return;
    const bool en = english();
    // Only answer 1 selects the comma; every other result gives the point.
    HYDROTABLE::decimalComma() =
        TLV::ALTERL(en ? "Print-out ASCII-tables with" : "Ausgabe ASCII-Tabellen mit", en ? "Decimal comma" : "Dezimalkomma",
                    en ? "Decimal point" : "Dezimalpunkt") == 1;
    AREABOPN("tlvtabl", status);
    if (status != 0) return fail();
    Header& h = GNG.ganghead;
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(tg, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        h[kTimesWritten] = d1;
    }
    if (GNG.gnglake.allocated) {
        // nr needs the header's own kWaters, so it is taken before the next line overwrites that
        // word.
        const int32_t nr = h[kSeries] - h[kNodesAndWells] - h[kWaters];
        h[kWaters] = GNG.gnglake.extent[1];
        // With 12 series, 8 nodes and wells and 2 waters, nr is 2; extents 15 and 4 and a group
        // variant of 1 then give (15 - 1 - 4 - 2) / 2 = 4 groups.
        h[kBalanceGroups] = ((GNG.gnglake.extent[0] - h[kGroupVariant] - GNG.gnglake.extent[1]) - nr) / 2;
    } else {
        h[kBalanceGroups] = 0;
    }
    // Stays 0 when the run has no geobik array; otherwise its second dimension is the count.
    h[kKeyedAreas] = 0;
    if (const int32_t bik = MEMNR(ARR::geobik); bik != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(bik, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        h[kKeyedAreas] = d2;
    }
    TLVGTABL(h[kTimeUnit], h[kFlowUnit], h[kTimesWritten], h[kComponents], h[kExtraValues], h[kBalanceGroups],
             h[kWells], status);
    // A list-file output that ended the menu with a cancelled choice is a
    // normal end.
    if (status < 0) status = 0;
    // Negative codes are already 0 here, so a cancelled list output still reaches AREABCLS and the
    // block is closed.
    if (status > 0) return fail();
    AREABCLS("tlvtabl", status);
    if (status != 0) return fail();
}

void installTables() {
    TLV::registerTool("Duriruzu", [](const TLV::ToolArguments&, int32_t& status) { DURIRUZU(status); });
}

}  // namespace HYDROGRAPH
