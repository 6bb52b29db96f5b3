/*
 * Connects the parameter-table tools to the rest of the tool box. install() first fills the hooks
 * through which the shapefile export, the map display and the measured-value tools call into this
 * subsystem, then enters the tools in the tool list under their names. Each entry is a launcher
 * without captures that turns the lent arguments into the parameters of its tool and passes the
 * status through by reference. Tools that need large arrays work in the lent chunks, or in vectors
 * that last for that one call when a chunk is too small or absent.
 */
#include "parameters_install.h"

#include <vector>

#include "foundation/store/area.h"
#include "asctodbf.h"
#include "co31to99.h"
#include "contrlfile.h"
#include "dbftopar.h"
#include "toolbox/graphics/grastate.h"
#include "isoparasw.h"
#include "toolbox/tools/measured/measured_services.h"
#include "isoparrd.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/plotexport/shpplot.h"
#include "toolbox/launcher/tlvdata.h"
#include "tlvdelet.h"
#include "tlvmessz.h"
#include "grdtodbf.h"
#include "tlvinter.h"
#include "tlvpoint.h"
#include "tlvrwalk.h"
#include "tlvsatop.h"
#include "tlvtopar.h"
#include "tlvtopas.h"
#include "tlvwator.h"
#include "toolbox/launcher/tool_scratch.h"
#include "ztopara.h"

namespace PARAMETERS {

namespace {

// The arrays the tool list lends a tool (the graphic block's point arrays
// and the tool's chunks), or the tool's own when it is started without
// them.
struct Scratch : TLV::ToolPointBuffers {
    // The spans view either the lent chunks or these vectors. A Scratch therefore has to stay
    // alive until its tool returns, and a copy's spans would still point into the original.
    std::vector<double> ownColumns, ownRows;
    std::vector<int64_t> ownStore;
    std::span<double> columns, rows;
    std::span<int64_t> store;
    Scratch(const TLV::ToolArguments& a, bool elementStore) : TLV::ToolPointBuffers(a) {
        columns = AREA::viewAs<double>(a.chunk1);
        rows = AREA::viewAs<double>(a.chunk2);
        // Both arrays are replaced as soon as one is too short, so the tool gets two lent arrays
        // or two of its own, each with room for kGridLines values.
        if (columns.size() < static_cast<size_t>(TLV::kGridLines) || rows.size() < static_cast<size_t>(TLV::kGridLines)) {
            ownColumns.assign(TLV::kGridLines, 0.0);
            ownRows.assign(TLV::kGridLines, 0.0);
            columns = ownColumns;
            rows = ownRows;
        }
        store = a.chunk3;
        // Just an empty chunk is replaced. A short one is lent on as it is, and elementStore()
        // then yields fewer records, which the size checks in parupdat.cpp measure against the
        // grid.
        if (elementStore && store.empty()) {
            // The size is counted in 8-byte words: 1,000,000 records of 40 bytes make 5,000,000
            // words. The zeros do not stand for a cleared store, because colour 0 counts as
            // covered; clearElementStore sets the -1 that means uncovered.
            ownStore.assign(static_cast<size_t>(TLV::kElementStoreRecords) * sizeof(TLV::ElementRecord) / 8, 0);
            store = ownStore;
        }
    }
};

}  // namespace

// The hooks are plain assignments, so whichever assignment runs last is the one in force.
void install() {
    // The shapefile export's projection file names the project's system.
    SHAPE::shapeExportServices().projectEpsg = CONTRLFILE::GETEPSG;
    // The parameters of the cell under the mouse pointer in the map loops.
    TLV::graphicsServices().readParameters = &ISOPARRD;
    // Control + left click on a parameter map edits the cell's values.
    TLV::graphicsServices().editParameter = &editParameterAtMouse;
    // The edited cells drawn again whenever the map is redrawn.
    DISPLAY::mapRedrawServices().parameterOverlay = &drawEditedCells;
    // The interpolation onto parameter tables writes through the update by
    // cell key.
    TLV::measuredServices().pupdat = TLV::PUPDAT;
    TLV::registerTool("Grdtodbf", [](const TLV::ToolArguments& a, int32_t& status) { TLV::GRDTODBF(a.file, status); });
    TLV::registerTool("Asctodbf", [](const TLV::ToolArguments& a, int32_t& status) { TLV::ASCTODBF(a.file, status); });
    TLV::registerTool("Co31to99", [](const TLV::ToolArguments&, int32_t& status) { TLV::CO31TO99(status); });
    // The path is copied into a string that lasts until the tool returns; a change the tool makes
    // to it does not reach the arguments. The other launchers with a local file string work the
    // same way.
    TLV::registerTool("Tlvinter", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVINTER(file, status);
    });
    TLV::registerTool("Tlvpoint", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVPOINT(file, status);
    });
    TLV::registerTool("Tlvrwalk", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVRWALK(file, status);
    });
    TLV::registerTool("Dbftopar", [](const TLV::ToolArguments& a, int32_t& status) { TLV::DBFTOPAR(a.file, status); });
    TLV::registerTool("Tlvsatop", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVSATOP(a.file, status); });
    // This tool and Tlvtopal fill an element store, so Scratch is asked for one with true.
    TLV::registerTool("Tlvtopar", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a, true);
        TLV::TLVTOPAR(a.file, s.columns, s.rows, s.x, s.y, TLV::elementStore(s.store), status);
    });
    TLV::registerTool("Tlvtopal", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a, true);
        TLV::TLVTOPAL(a.file, s.columns, s.rows, s.x, s.y, TLV::elementStore(s.store), status);
    });
    // This tool takes its grid lines in single precision, so the chunks are viewed as float here
    // and not through Scratch. A chunk holds twice as many floats as doubles and can be long
    // enough here while Scratch would replace it.
    TLV::registerTool("Tlvtopas", [](const TLV::ToolArguments& a, int32_t& status) {
        std::vector<float> ownX, ownY;
        std::span<float> xl = AREA::viewAs<float>(a.chunk1), yl = AREA::viewAs<float>(a.chunk2);
        if (xl.size() < static_cast<size_t>(TLV::kGridLines) || yl.size() < static_cast<size_t>(TLV::kGridLines)) {
            ownX.assign(TLV::kGridLines, 0.0f);
            ownY.assign(TLV::kGridLines, 0.0f);
            xl = ownX;
            yl = ownY;
        }
        std::string file(a.file);
        TLV::TLVTOPAS(file, xl, yl, status);
    });
    TLV::registerTool("Tlvdelet", [](const TLV::ToolArguments& a, int32_t& status) {
        // With false no element store is allocated when chunk3 is empty, since this tool uses just
        // the point arrays x and y.
        Scratch s(a, false);
        std::string file(a.file);
        TLV::TLVDELET(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvmessz", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::TLVMESSZ(file, status);
    });
    TLV::registerTool("Ztopara", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string file(a.file);
        TLV::ZTOPAR(file, status);
    });
    TLV::registerTool("Tlvwator", [](const TLV::ToolArguments& a, int32_t& status) { TLV::TLVWATOR(a.file, status); });
}

}  // namespace PARAMETERS
