// Tool Tgb_fort: the driver of the mining progress.
#include "tgbforts.h"

#include <array>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/util/paranames.h"
#include "toolbox/util/tlv_dbase.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/contour/isoline.h"
#include "toolbox/display/isopshow.h"
#include "engine/output/output_files.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"

namespace MINING {

namespace {

constexpr int32_t kWorkWords = 150000;
constexpr const char* kOutputs[] = {"tgbfparz", "tgbfrast", "tgbfrabe"};

bool english() {
    return INSTALL.language == 1;
}


// The table where the engine finds it: in the data folder, else in the
// shared one; false with TALVERON 20 when the question fails; found empty
// when in neither, else the file's own path (its name's case as it is:
// the table is copied by it).
bool findTable(const std::string& data, const std::string& shared, const std::string& name, std::string& found,
               int32_t& status) {
    if (!TLV::findTableIn(data, shared, name, found, status)) return false;
    if (!found.empty()) found = DBASE::TABLEPATH(found, false);
    return true;
}

// The table of grid g (its paths in both folders); false for a grid
// passed over.
bool gridTable(int32_t g, const std::string& data, const std::string& shared, const std::string& prefix,
               const std::string& global, GridScan& scan) {
    const GRID::GridDescription& d = GRID::gridDescription();
    scan = GridScan{};
    scan.grid = g;
    scan.layers = d.l;
    if (g == 0) {
        const size_t slash = global.find_last_of(INSTALL.pathSeparator);
        if (slash == std::string::npos || slash + 1 >= global.size()) return false;
        scan.first = global;
        scan.columns = d.m;
        scan.rows = d.n;
        return true;
    }
    const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(g)];
    if (!a.exists()) return false;
    scan.columns = a.nc;
    scan.rows = a.nr;
    const std::string name = magnifierTableName(prefix, a.code);
    scan.first = data + name;
    scan.second = shared + name;
    return true;
}

}  // namespace

std::string magnifierTableName(const std::string& prefix, const std::string& code) {
    const GRID::GridDescription& d = GRID::gridDescription();
    if (d.layoutKind == 1) return PARAFILE::oneCharacterNames(prefix, code.empty() ? '0' : code[0]).front();
    const std::string two = FIXEDTEXT::fit(code, 2);
    return d.newLayout ? prefix + "pa" + two + ".dbf" : prefix + "para.d" + two;
}

void TGBFWRITE(const std::string& data, const std::string& shared, const std::string& prefix, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tgbfwrite");
    };
    // The tables put in place are edited one at a time, by this tool or
    // another, and never while a run reads them: their locks are held from
    // here (the boundary table's from before its copy) to their placing.
    std::array<TABLELOCK::Lock, std::size(kOutputs) + 1> locks;
    for (size_t k = 0; k < std::size(kOutputs); ++k)
        if (!locks[k].take(data + kOutputs[k] + ".dbf", TABLELOCK::Mode::Edit, "tgbfwrite", status)) return;
    // Made complete beside their places first.
    OUTPUTFILES::StagingFolder staging;
    if (!staging.create(data + "tgbfparz.dbf")) {
        GRID::pathMessage("TALVERON", 30, data + "tgbfparz.dbf", status);
        return fail();
    }
    TGBFPARZ(staging.path("tgbfparz.dbf"), status);
    if (status > 0) return fail();
    int32_t pairs = 0;
    TGBFRAST(staging.path("tgbfrast.dbf"), pairs, status);
    if (status > 0) return fail();
    TGBFRABE(staging.path("tgbfrabe.dbf"), pairs, status);
    if (status > 0) return fail();
    std::string boundary;
    if (!findTable(data, shared, prefix + "rabe.dbf", boundary, status)) return fail();
    const std::string boundaryName = prefix + "rabe.dbf";
    // Whether its stamps were entered: a table without the field keeps its
    // bytes and its .bak, since the notice said that no update is made.
    bool updated = false;
    if (!boundary.empty() && !locks.back().take(boundary, TABLELOCK::Mode::Edit, "tgbfwrite", status)) return;
    if (!boundary.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(boundary, staging.path(boundaryName), ec);
        if (ec) {
            GRID::pathMessage("TALVERON", 30, boundary, status);
            return fail();
        }
        updated = TGBFRABU(staging.path(boundaryName), prefix, status);
        if (status > 0) return fail();
    }
    // Every output in place as one set: a program ended at any point of it
    // leaves the four tables of the run before or those of this run (once
    // the next program has tidied the folders). The boundary table keeps
    // its previous content beside it.
    SAFEFILE::FileSet set;
    for (const std::string name : kOutputs) {
        if (!staging.publish(name + ".dbf", data + name + ".dbf")) {
            GRID::pathMessage("TALVERON", 30, data + name + ".dbf", status);
            return fail();
        }
    }
    if (updated && !OUTPUTFILES::publishKeepingPrevious(staging, boundaryName, boundary)) {
        GRID::pathMessage("TALVERON", 30, boundary, status);
        return fail();
    }
    std::string failed;
    if (!set.place(&failed)) {
        GRID::pathMessage("TALVERON", 30, failed, status);
        return fail();
    }
}

void TGBFORTS(int32_t& status, std::string_view table) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tgbforts");
    };
    // 1. and 2. The work arrays and the graphic block.
    std::vector<double> work1(kWorkWords), work2(kWorkWords);
    std::span<double> xs, ys;
    int32_t capacity = 0;
    if (!GEOISOL::graphicBlockThere(status) || !DISPLAY::graphicBlock(xs, ys, capacity, status)) return fail();
    int32_t position = 0;
    // 3. A new run.
    startRun();
    TLV::GRWSTATUS(13);
    // 4. The prefix and the folders.
    const std::string prefix = GRID::tablePrefix(INSTALL.projectCode);
    std::string data, shared, output;
    if (!TLV::tableFolders(data, shared, status)) return fail();
    if (FIXEDTEXT::isBlank(shared)) shared = data;
    if (!TLV::folderOf("geoout", output, status)) return fail();
    // 5. and 6. The progress table: the one given, else the project's.
    std::string progress = FIXEDTEXT::trimRight(table);
    if (progress.empty() && !findTable(data, shared, prefix + "tgbf.dbf", progress, status)) return fail();
    if (progress.empty()) {
        GRID::pathMessage("TALVERON", 20, shared + prefix + "tgbf.dbf", status);
        return fail();
    }
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    READTGBF(progress, xmin, xmax, ymin, ymax, status);
    if (status > 0) return fail();
    // 7. The grid.
    std::string global;
    TGBFLUP(data, shared, prefix, global, status);
    if (status > 0) return fail();
    global = FIXEDTEXT::trimRight(global);
    // The outputs, asked for first: a table is replaced only when the user
    // says so (the safe answer keeps it, and nothing is written).
    for (const char* name : kOutputs) {
        std::error_code ec;
        const std::string path = data + name + ".dbf";
        const std::string file = name;
        const bool there = std::filesystem::exists(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            GRID::pathMessage("TLVTOOLS", 20, path, status);
            return fail();
        }
        if (!there) continue;
        const int32_t unanswered = TLV::QUESTIONS::note().count;
        const std::string question = english() ? "File " + file + ".dbf exists, overwrite?"
                                               : "Datei " + file + " existiert, \xFC" "berschreiben?";
        if (TLV::DAFFIRM(question, 3)) continue;
        // No, or no answer at all (Cancel, or the end of the input): the
        // user keeps the tables, and the tool ends as cancelled there, with
        // nothing written.
        if (TLV::QUESTIONS::note().count == unanswered) TLV::QUESTIONS::unanswered(question);
        return;
    }
    // 8. to 10. The plan's frame, topography and layer comments.
    auto frame = [&] {
        const double x[5] = {xmin, xmax, xmax, xmin, xmin}, y[5] = {ymin, ymin, ymax, ymax, ymin};
        TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 0, 0, 0, "i"}, x, y, capacity, status);
        return status <= 0;
    };
    if (!frame()) return fail();
    bool topDone = false;
    const std::string top = SAVEDMAPS::asciplanPath(output, "asciplan.top");
    TLV::ISOTOPSK(TLV::TopographyLayer{top, xmin, xmax, ymin, ymax, xs, ys, capacity, work1, work2, kWorkWords},
                  topDone, position, status);
    if (status > 0) return fail();
    TLV::MOUSE.parameterPick = false;
    TLV::MOUSE.volumesShown = false;
    TLV::pushCommentLine(FIXEDTEXT::fit(SAVEDMAPS::asciplanComment(output, "asciplan.lin"), 72));
    if (!frame()) return fail();
    TLV::pushCommentLine(FIXEDTEXT::fit(SAVEDMAPS::asciplanComment(output, "asciplan.bln"), 72));
    // 11. Every grid's cells between the outlines.
    const GRID::GridDescription& d = GRID::gridDescription();
    for (int32_t g = 0; g <= d.magnifierCount; ++g) {
        GridScan scan;
        if (!gridTable(g, data, shared, prefix, global, scan)) continue;
        scan.xmin = xmin;
        scan.xmax = xmax;
        scan.ymin = ymin;
        scan.ymax = ymax;
        READPARA(xs, ys, capacity, position, scan, status);
        if (status > 0) return fail();
    }
    TGBFSORT();
    // 12. and 13. The tables and the boundary table's stamps.
    TGBFWRITE(data, shared, prefix, status);
    if (status > 0) return fail();
    // 14. and 15. The outlines and the grid.
    TGBFCURV(xs, ys, capacity, position, status);
    if (status > 0) return fail();
    TGBFGIT(xs, ys, capacity, position, xmin, xmax, ymin, ymax, status);
    if (status > 0) return fail();
    // 16. The plan.
    TLV::BLOCK.blockLength = position;
    DISPLAY::ISOPSHOW_CONT(FIXEDTEXT::fit(SAVEDMAPS::asciplanPath(output, "asciplan.lin"), 256), " ", work1, work2,
                           kWorkWords, false, status);
    if (status > 0) return fail();
    status = 0;
}

}  // namespace MINING
