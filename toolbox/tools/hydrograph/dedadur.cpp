// Tool 1, Dedadur, and the hydrograph menu of a saved run.
#include "dedadur.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area.h"
#include "arrays.h"
#include "caterror.h"
#include "dialog.h"
#include "fixedtext.h"
#include "gangline_layout.h"
#include "graprim.h"
#include "hydrograph_data.h"
#include "inpgang.h"
#include "memory.h"
#include "routine.h"
#include "subsystem.h"
#include "timegraph.h"
#include "tlv_files.h"
#include "tlv_hydrograph.h"
#include "tlv_screen.h"
#include "tlvdata.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The slots of the graphic block.
constexpr int32_t kGraphicBlock = 1000000;

// Whether the project has a gauge readings table ("<prefix>pebe.dbf" in
// the data folder or in the alternative folder of its "path(" item).
bool gaugeTable(bool& there, int32_t& status) {
    there = false;
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geodbs", folder, sp, blk, status);
    if (status != 0) return false;
    std::string code = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode));
    code = FIXEDTEXT::trimRight(code.substr(0, std::min<size_t>(4, code.size())));
    const char separator = INSTALL.pathSeparator;
    std::string alternative;
    int32_t ierr = 0;
    TLV::ISOFALTER(alternative, ierr);
    for (std::string base : {FIXEDTEXT::trimRight(folder), FIXEDTEXT::trimRight(alternative)}) {
        if (base.empty()) continue;
        if (base.back() != separator) base += separator;
        const std::string table = base + code + "pebe.dbf";
        bool failed = false;
        there = GANGLINE::fileExists(table, failed);
        if (failed) {
            GANGLINE::fileMessage("TALVERON", 20, table, status);
            if (status == 0) status = 4;
            return false;
        }
        if (there) return true;
    }
    return true;
}

// The balance areas of the run as the menu names them: the numbers of
// "geobln" and "over_all" for the last area, the whole model.
std::vector<std::string> balanceNames(int32_t areas, int32_t& status) {
    std::vector<std::string> names;
    const int32_t index = MEMNR(ARR::geobln);
    std::vector<int32_t> numbers(static_cast<size_t>(std::max(areas - 1, 0)));
    if (index != 0 && !numbers.empty()) MEMRDI(index, numbers, status);
    for (const int32_t number : numbers) names.push_back(FIXEDTEXT::fit(std::to_string(number), 16));
    if (areas >= 1) names.push_back(FIXEDTEXT::fit("over_all", 16));
    return names;
}

// The balance graphs of a range of balance areas, from copies of the
// loaded balances.
bool balanceGraphs(int32_t timeUnit, int32_t flowUnit, int32_t n, int32_t& status) {
    const GANGLINE::Header& h = GNG.ganghead;
    const int32_t areas = h[GANGLINE::kAreas];
    const std::vector<std::string> names = balanceNames(areas, status);
    if (status != 0 || names.empty()) return status == 0;
    std::vector<float> times(static_cast<size_t>(n));
    std::vector<double> bir(static_cast<size_t>(6) * areas * n);
    const int32_t tg = MEMNR(ARR::geotg), br = MEMNR(ARR::geobir);
    if (tg == 0 || br == 0) {
        TLV::DAFFIRM(english() ? "No values found" : "Keine Werte vorhanden", 1);
        return true;
    }
    MEMRDR(tg, times, status);
    if (status == 0) MEMRDD(br, bir, status);
    if (status != 0) return false;
    while (true) {
        int32_t second = 0;
        const int32_t first = TLV::GETSELK2(english() ? "Balances" : "Bilanzen", english() ? "to" : "bis", names,
                                            static_cast<int32_t>(names.size()), names.back(), second);
        if (first < 1) return true;
        int32_t last = second >= 1 ? second : first;
        int32_t from = std::min(first, last);
        last = std::max(first, last);
        for (int32_t a = from; a <= last; ++a) {
            std::vector<double> volumes(static_cast<size_t>(n)), flows(static_cast<size_t>(5) * n);
            for (int32_t t = 0; t < n; ++t) {
                const size_t at = static_cast<size_t>(6) * (static_cast<size_t>(a - 1) + static_cast<size_t>(areas) * t);
                volumes[static_cast<size_t>(t)] = bir[at];
                for (size_t k = 0; k < 5; ++k) flows[static_cast<size_t>(t) * 5 + k] = bir[at + 1 + k];
            }
            GEOGRAFB(names[static_cast<size_t>(a - 1)], times, volumes, flows, n, timeUnit, flowUnit, status);
            if (status != 0) return false;
        }
    }
}

// The head-and-flow graphs of a range of the series first to last (1-based
// positions in "georbn"), from copies of the loaded heads and flows.
bool seriesGraphs(const char* title, int32_t first, int32_t last, int32_t timeUnit, int32_t flowUnit, int32_t n,
                  int32_t& status) {
    const GANGLINE::Header& h = GNG.ganghead;
    const int32_t N = h[GANGLINE::kSeries];
    if (first > last || last > N || !GNG.gnghra.allocated || !GNG.gngqra.allocated) {
        TLV::DAFFIRM(english() ? "No values found" : "Keine Werte gefunden", 1);
        return true;
    }
    std::string stored(12 * static_cast<size_t>(N), ' ');
    const int32_t rb = MEMNR(ARR::georbn), tg = MEMNR(ARR::geotg);
    if (rb == 0 || tg == 0) return true;
    MEMRC1(rb, stored, 1, N, status);
    std::vector<float> times(static_cast<size_t>(n));
    if (status == 0) MEMRDR(tg, times, status);
    if (status != 0) return false;
    std::vector<std::string> names;
    for (int32_t i = first; i <= last; ++i) {
        std::string name = stored.substr(12 * static_cast<size_t>(i - 1), 12);
        names.push_back(FIXEDTEXT::fit(TLV::GEORBNAME(name, h[GANGLINE::kNameFormat]), 13));
    }
    const int32_t count = static_cast<int32_t>(names.size());
    while (true) {
        int32_t second = 0;
        const int32_t from = TLV::GETSELK2(title, english() ? "to" : "bis", names, count, names.front(), second);
        if (from < 1) return true;
        const int32_t to = second >= 1 ? second : from;
        for (int32_t k = std::min(from, to); k <= std::max(from, to); ++k) {
            const int32_t i = first + k - 1;
            std::vector<float> heads(static_cast<size_t>(n)), flows(static_cast<size_t>(n));
            for (int32_t t = 1; t <= n; ++t) {
                heads[static_cast<size_t>(t - 1)] = GNG.gnghra.at(i, t);
                flows[static_cast<size_t>(t - 1)] = GNG.gngqra.at(i, t);
            }
            GEOGRAFR(names[static_cast<size_t>(k - 1)], times, heads, flows, n, timeUnit, flowUnit, GNG.units.hnoffset,
                     false, status);
            if (status != 0) return false;
        }
    }
}

}  // namespace

DedadurUnits& dedadurUnits() {
    static DedadurUnits units;
    return units;
}

int32_t densityIndexOf(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    for (int32_t code = 1; code <= 6; ++code)
        if (t == densityUnitText(code) || (code == 1 && t == "kg/m{3}")) return code;
    return 0;
}

void TLVGSHUP(int32_t timeUnit, int32_t flowUnit, int32_t n, int32_t nspec, int32_t nextra, int32_t npair,
              std::string_view densityUnit, int32_t& status) {
    status = 0;
    (void)nspec;
    (void)nextra;
    (void)npair;
    (void)densityUnit;
    const GANGLINE::Header& h = GNG.ganghead;
    // The kinds the run holds of those this menu draws.
    enum Kind { kBoundary, kWaters, kBalances };
    std::vector<std::string> kinds;
    std::vector<Kind> offered;
    if (h[GANGLINE::kNodesAndWells] > 0) {
        kinds.push_back(english() ? "Boundary conditions and wells" : "Randbedingungen und Brunnen");
        offered.push_back(kBoundary);
    }
    if (h[GANGLINE::kWaters] > 0) {
        kinds.push_back(english() ? "Surface waters" : "Gew\xE4sser");
        offered.push_back(kWaters);
    }
    if (h[GANGLINE::kAreas] > 0) {
        kinds.push_back(english() ? "Balances" : "Bilanzen");
        offered.push_back(kBalances);
    }
    if (kinds.empty()) {
        TLV::DAFFIRM(english() ? "No values found" : "Keine Werte vorhanden", 1);
        return;
    }
    while (true) {
        const int32_t kind = TLV::GETSELKT(english() ? "Hydrographs of" : "Ganglinien von", kinds,
                                           static_cast<int32_t>(kinds.size()), kinds.front());
        if (kind < 1 || kind > static_cast<int32_t>(offered.size())) return;
        const std::string& title = kinds[static_cast<size_t>(kind - 1)];
        const int32_t w7 = h[GANGLINE::kNodesAndWells];
        bool done = true;
        switch (offered[static_cast<size_t>(kind - 1)]) {
            case kBoundary:
                done = seriesGraphs(title.c_str(), 1, w7, timeUnit, flowUnit, n, status);
                break;
            case kWaters:
                done = seriesGraphs(title.c_str(), w7 + 1, w7 + h[GANGLINE::kWaters], timeUnit, flowUnit, n, status);
                break;
            case kBalances:
                done = balanceGraphs(timeUnit, flowUnit, n, status);
                break;
        }
        if (!done) return CATERR("tlvgshup");
    }
}

void DEDADUR(int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("dedadur"); };
    TLV::GRWSTATUS(13);
    bool table = false;
    if (!gaugeTable(table, status)) return fail();
    if (table) {
        const std::vector<std::string> choice = {english() ? "Measured values" : "Messwerte",
                                                 english() ? "Results" : "Ergebnisse"};
        if (TLV::GETSELKT(english() ? "Hydrographs from" : "Ganglinien von", choice, 2, choice[1]) == 1) {
            // The hydrographs of measured values come with their own tool
            // part; until then the choice says so.
            TLV::DAFFIRM(english() ? "Hydrographs of measured values are not available."
                                   : "Ganglinien von Messwerten sind nicht verf\xFCgbar.",
                         1);
            return;
        }
    }
    std::string path;
    if (!savedRunHeader(path, status)) return fail();
    INPGANG(path, false, false, status);
    if (status != 0) return fail();
    if (!GNG.loaded) return;
    // The graphic block the graphs are drawn in.
    int32_t block = 0;
    MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, kGraphicBlock, 0, 0, 0, block, status);
    if (status == 0) MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, kGraphicBlock, 0, 0, 0, block, status);
    if (status != 0) return fail();
    AREABOPN("tlvgshup", status);
    if (status != 0) return fail();
    GANGLINE::Header& h = GNG.ganghead;
    const int32_t tg = MEMNR(ARR::geotg);
    if (tg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(tg, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        h[GANGLINE::kTimesWritten] = d1;
    }
    // The unit the loader asked for, and its index for the measured values.
    DedadurUnits& units = dedadurUnits();
    units.densityText = FIXEDTEXT::fit(densityUnitText(GNG.units.rhounit), 10);
    units.densityIndex = densityIndexOf(units.densityText);
    TLVGSHUP(h[GANGLINE::kTimeUnit], h[GANGLINE::kFlowUnit], h[GANGLINE::kTimesWritten], h[GANGLINE::kComponents],
             h[GANGLINE::kExtraValues], h[GANGLINE::kBalanceGroups], units.densityText, status);
    if (status != 0) return fail();
    AREABCLS("tlvgshup", status);
    if (status != 0) return fail();
}

void install() {
    TLV::registerTool("Dedadur", [](const TLV::ToolArguments&, int32_t& status) { DEDADUR(status); });
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_dedadur_units, [] { HYDROGRAPH::dedadurUnits() = HYDROGRAPH::DedadurUnits{}; })
