// The table menu of tool Duriruzu.
#include "duriruzu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "geotabl.h"
#include "toolbox/graphics/graprim.h"
#include "hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "inpgang.h"
#include "foundation/store/memory.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/routine.h"
#include "series_kinds.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

namespace {

using namespace GANGLINE;

bool english() {
    return INSTALL.language == 1;
}

// The extents of a named array (all 0 without it).
struct Extents {
    int32_t index = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
};
// Returns true for an absent array as well, with index 0, so callers have to test index before
// they use the extents. false means that MEMDIM failed.
bool extentsOf(std::string_view name, Extents& e, int32_t& status) {
    e = Extents{};
    e.index = MEMNR(name);
    if (e.index == 0) return true;
    int32_t length = 0;
    MEMDIM(e.index, length, e.d1, e.d2, e.d3, e.d4, status);
    return status == 0;
}

// A whole named real or double array (empty without it).
bool readReals(std::string_view name, std::vector<float>& out, Extents& e, int32_t& status) {
    out.clear();
    if (!extentsOf(name, e, status)) return false;
    if (e.index == 0) return true;
    // An extent of 0 counts as 1, so that unused dimensions do not empty the product: 6, 4, 0, 0
    // gives 24 values. The cast of the first factor makes the whole product run in size_t.
    out.resize(static_cast<size_t>(std::max(e.d1, 1)) * std::max(e.d2, 1) * std::max(e.d3, 1) * std::max(e.d4, 1));
    MEMRDR(e.index, out, status);
    return status == 0;
}
bool readDoubles(std::string_view name, std::vector<double>& out, Extents& e, int32_t& status) {
    out.clear();
    if (!extentsOf(name, e, status)) return false;
    if (e.index == 0) return true;
    out.resize(static_cast<size_t>(std::max(e.d1, 1)) * std::max(e.d2, 1) * std::max(e.d3, 1) * std::max(e.d4, 1));
    MEMRDD(e.index, out, status);
    return status == 0;
}

// The call mode of entry k of the range first..last.
int32_t callMode(int32_t k, int32_t first, int32_t last) {
    // Gives 0 for a range of one entry, otherwise 1 for the first, 2 in between and 3 for the
    // last: 4..7 yields 1, 2, 2, 3.
    if (first == last) return 0;
    if (k == first) return 1;
    return k == last ? 3 : 2;
}

// Row i of a (rows, times) series over all times.
std::vector<float> row(const Series<float>& s, int32_t i, int32_t nt) {
    // The result has nt values whatever the series holds. Times beyond its extent, an unallocated
    // series or a row number outside it keep the filler of twice kMissing.
    std::vector<float> r(static_cast<size_t>(std::max(nt, 0)), HYDROTABLE::kMissing * 2.0f);
    if (!s.allocated || i < 1 || i > s.extent[0]) return r;
    for (int32_t t = 1; t <= nt && t <= std::max(s.extent[1], 1); ++t) r[static_cast<size_t>(t - 1)] = s.at(i, t);
    return r;
}

// The state of one run of the menu.
struct Menu {
    // TLVGTABL fills this once and the actions take it as const. The series share one numbering
    // from 1: first the nBC boundary conditions, then the nFW filter wells, then the nSW surface
    // waters.
    int32_t timeKind = 0, flowUnit = 0, nt = 0, nDens = 0, nFurther = 0, nGroups = 0, nMeasured = 0;
    SeriesKinds kinds;
    int32_t nBal = 0, nCls = 0, nr = 0;
    std::vector<float> times;
    std::string names;  // georbn, 12 characters each
};

// The display name of series i (13 characters, padded to 17).
std::string displayName(const Menu& m, int32_t i) {
    // i counts from 1 and must lie within the names that were read: i = 3 takes 12 characters from
    // offset 24, and substr throws if the offset is past the end.
    std::string name = FIXEDTEXT::fit(std::string_view(m.names).substr(12 * static_cast<size_t>(i - 1), 12), 12);
    return FIXEDTEXT::fit(TLV::GEORBNAME(name, GNG.ganghead[kNameFormat]), 17);
}

// The densities of series i: components 1 to n of "geoeigt" for every
// time, component fastest.
bool densitiesOf(const Menu& m, int32_t i, int32_t n, std::vector<float>& out, int32_t& status) {
    // out starts as zeros, so components or times that the array does not cover read as 0 and not
    // as missing.
    out.assign(static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(m.nt), 0.0f);
    if (n <= 0) return true;
    static std::vector<float> all;
    Extents e;
    if (!readReals(ARR::geoeigt, all, e, status)) return false;
    if (e.index == 0 || i < 1 || i > e.d1) return true;
    // The source has the series fastest, then the component, then the time. With d1 = 10, d2 = 4
    // and n = 2, series 3, component 2, time 2 is read from 2 + 10 * (1 + 4) = 52 and goes to 1 +
    // 2 * 1 = 3.
    for (int32_t t = 1; t <= m.nt && t <= std::max(e.d3, 1); ++t)
        for (int32_t c = 1; c <= n && c <= e.d2; ++c)
            out[static_cast<size_t>(c - 1) + static_cast<size_t>(n) * (t - 1)] =
                all[static_cast<size_t>(i - 1) + static_cast<size_t>(e.d1) * ((c - 1) + static_cast<size_t>(e.d2) * (t - 1))];
    return true;
}

// A range of objects of a picker; false when it was cancelled or failed.
template <class Pick>
bool chooseRange(Pick pick, int32_t from, int32_t to, int32_t& first, int32_t& last) {
    // Each pass presets the full range from..to. A range picked backwards, with last below first,
    // brings the picker up again; picked above 0 or first below 1 ends the loop. The callers take
    // false as a return to the menu, not as an error.
    while (true) {
        first = from;
        last = to;
        int32_t picked = 0;
        pick(first, last, picked);
        if (picked > 0 || first < 1) return false;
        if (last >= first) return true;
    }
}

// Single hydrographs: boundary conditions, filter wells, surface waters.
bool seriesTables(const Menu& m, int32_t kind, int32_t from, int32_t to, int32_t& status) {
    const Header& h = GNG.ganghead;
    const bool masses = MEMNR(ARR::tramares) != 0;
    int32_t first = 0, last = 0;
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUS(kind, a, b, s); }, from, to, first,
                       last)) {
        for (int32_t k = first; k <= last; ++k) {
            const int32_t mode = callMode(k, first, last);
            const std::vector<float> heads = row(GNG.gnghra, k, m.nt), flows = row(GNG.gngqra, k, m.nt);
            const std::string shown = displayName(m, k);
            // The number of series ahead of the surface waters, so that k - firstWater is the
            // water's own number: with 10 boundary conditions and 5 filter wells, series 17 is
            // water 2.
            const int32_t firstWater = m.kinds.nBC + m.kinds.nFW;
            if (kind == 3 && masses && k <= firstWater + h[kWaters]) {
                GEOTABLRES(shown, m.times, heads, flows, m.nt, m.timeKind, m.flowUnit, k - firstWater, status);
            } else {
                // Surface waters pass no components, and densitiesOf then leaves the vector empty.
                const int32_t components = kind == 3 ? 0 : m.nDens;
                std::vector<float> densities;
                if (!densitiesOf(m, k, components, densities, status)) return false;
                GEOTABLR(shown, m.times, heads, flows, densities, m.nt, m.timeKind, m.flowUnit, components, mode,
                         status);
            }
            // A positive status counts as a failure here; a negative one lets the range go on.
            if (status > 0) return false;
            // A choice cancelled at the first entry of a longer range drops the rest of that range
            // and brings the picker back.
            if (mode == 1 && lastChoiceCancelled()) break;
        }
    }
    return true;
}

// Rivers (gngqfl) and boundary/well groups (geoqgr).
bool flowTables(const Menu& m, bool rivers, int32_t& status) {
    const Header& h = GNG.ganghead;
    std::vector<float> groups;
    Extents e;
    std::string groupNames;
    if (!rivers) {
        if (!readReals(ARR::geoqgr, groups, e, status)) return false;
        const int32_t g = MEMNR(ARR::geogroun);
        if (g != 0 && h[kGroups] > 0) {
            groupNames.assign(8 * static_cast<size_t>(h[kGroups]), ' ');
            MEMRC1(g, groupNames, 1, h[kGroups], status);
            if (status != 0) return false;
        }
    }
    int32_t first = 0, last = 0;
    const int32_t to = rivers ? h[kRiverNodes] : h[kGroups];
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUS(rivers ? 5 : 9, a, b, s); }, 1, to,
                       first, last)) {
        for (int32_t k = first; k <= last; ++k) {
            // The filler stays for a group beyond the first extent of the flow array, for times
            // beyond its second, and for the whole group when there is no array.
            std::vector<float> flows(static_cast<size_t>(m.nt), HYDROTABLE::kMissing * 2.0f);
            std::string name;
            if (rivers) {
                flows = row(GNG.gngqfl, k, m.nt);
                name = displayName(m, k);
            } else {
                for (int32_t t = 1; t <= m.nt && e.index != 0 && t <= std::max(e.d2, 1); ++t)
                    if (k <= e.d1) flows[static_cast<size_t>(t - 1)] = groups[static_cast<size_t>(k - 1) + static_cast<size_t>(e.d1) * (t - 1)];
                // The names take 8 characters per group; a group without one gets 32 blanks.
                name = FIXEDTEXT::fit(groupNames.size() >= 8 * static_cast<size_t>(k)
                                          ? std::string_view(groupNames).substr(8 * static_cast<size_t>(k - 1), 8)
                                          : std::string_view(),
                                      32);
            }
            GEOTABLF(name, m.times, flows, m.nt, m.timeKind, m.flowUnit, callMode(k, first, last), status);
            if (status > 0) return false;
            if (callMode(k, first, last) == 1 && lastChoiceCancelled()) break;
        }
    }
    return true;
}

// Balances: the balance areas and "over all" (GEOTABLB), then the balance
// classes (GEOTABLK), each part with its own call modes.
bool balanceTables(const Menu& m, int32_t& status) {
    std::vector<double> bir, bik;
    Extents eb, ek;
    // Both arrays are read once, ahead of the picker loop. An absent one is no error: its entries
    // keep the -1.0e38 they are filled with below.
    if (!readDoubles(ARR::geobir, bir, eb, status) || !readDoubles(ARR::geobik, bik, ek, status)) return false;
    std::vector<int32_t> areaNames;
    if (const int32_t bl = MEMNR(ARR::geobln); bl != 0 && m.nBal > 0) {
        areaNames.resize(static_cast<size_t>(m.nBal));
        MEMRDI(bl, areaNames, status);
        if (status != 0) return false;
    }
    std::vector<int32_t> classNames;
    if (const int32_t kn = MEMNR(ARR::geoblkn); kn != 0 && m.nCls > 0) {
        classNames.resize(3 * static_cast<size_t>(m.nCls));
        MEMRDI(kn, classNames, status);
        if (status != 0) return false;
    }
    int32_t first = 0, last = 0;
    // The picker's numbers run through the areas, "over all" and the classes. With nBal = 4 and
    // nCls = 3, 1 to 4 are areas, 5 is "over all" and 6 to 8 are classes.
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUS(4, a, b, s); }, 1, m.nBal + 1 + m.nCls,
                       first, last)) {
        // A picked range may span both parts, so it is split here and each part takes its call
        // modes from its own ends. In the example above, 3..7 gives the areas 3..5 the modes 1, 2,
        // 3 and the classes 6..7 the modes 1, 3.
        const int32_t balanceLast = std::min(m.nBal + 1, last);
        for (int32_t k = first; k <= balanceLast; ++k) {
            std::vector<double> storage(static_cast<size_t>(m.nt), -1.0e38), flows(5 * static_cast<size_t>(m.nt), -1.0e38);
            // Area k of geobir (6 terms, areas, times); the last area is the
            // whole model.
            if (eb.index != 0 && k <= eb.d2) {
                for (int32_t t = 1; t <= m.nt && t <= std::max(eb.d3, 1); ++t) {
                    // The first of the six terms is the storage, the other five are the flows.
                    // With d2 = 5, area 2 at time 3 starts at 6 * (1 + 5 * 2) = 66, so the storage
                    // comes from 66 and the flows from 67 to 71.
                    const size_t base = 6 * (static_cast<size_t>(k - 1) + static_cast<size_t>(eb.d2) * (t - 1));
                    storage[static_cast<size_t>(t - 1)] = bir[base];
                    for (int32_t j = 1; j <= 5; ++j) flows[static_cast<size_t>(j - 1) + 5 * static_cast<size_t>(t - 1)] = bir[base + j];
                }
            }
            std::string name;
            if (k == m.nBal + 1) {
                name = "over all";
            } else {
                // One 32-bit word packs the 4 characters of an area name; a class name below takes
                // three words for its 12.
                MOVITC(std::span<const int32_t>(areaNames).subspan(static_cast<size_t>(k - 1), 1), name, 4);
            }
            GEOTABLB(FIXEDTEXT::fit(name, 32), m.times, storage, flows, m.nt, m.timeKind, m.flowUnit,
                     callMode(k, first, balanceLast), status);
            if (status > 0) return false;
            // This ends the area part alone; classes within the picked range are still worked
            // through.
            if (callMode(k, first, balanceLast) == 1 && lastChoiceCancelled()) break;
        }
        const int32_t classFirst = std::max(m.nBal + 2, first);
        for (int32_t k = classFirst; k <= last; ++k) {
            const int32_t j = k - (m.nBal + 1);
            const int32_t per = m.nDens + 1;
            std::vector<double> values(static_cast<size_t>(per) * m.nt, -1.0e38);
            if (ek.index != 0 && j <= ek.d2)
                for (int32_t t = 1; t <= m.nt && t <= std::max(ek.d3, 1); ++t)
                    for (int32_t c = 1; c <= per && c <= ek.d1; ++c)
                        values[static_cast<size_t>(c - 1) + static_cast<size_t>(per) * (t - 1)] =
                            bik[static_cast<size_t>(c - 1) + static_cast<size_t>(ek.d1) * ((j - 1) + static_cast<size_t>(ek.d2) * (t - 1))];
            std::string name;
            MOVITC(std::span<const int32_t>(classNames).subspan(3 * static_cast<size_t>(j - 1), 3), name, 12);
            GEOTABLK(FIXEDTEXT::fit(name, 32), m.times, values, m.nt, m.timeKind, m.flowUnit, m.nDens,
                     callMode(k, classFirst, last), status);
            if (status > 0) return false;
            if (callMode(k, classFirst, last) == 1 && lastChoiceCancelled()) break;
        }
    }
    return true;
}

// Lakes: one file per lake from its column of the limnology values.
bool lakeTables(const Menu& m, int32_t& status) {
    const Header& h = GNG.ganghead;
    // The picker works with series numbers, lakeSections with the lake's own number j, which
    // starts at 1 after the boundary conditions and filter wells.
    const int32_t from = m.kinds.nBC + m.kinds.nFW + 1, to = m.kinds.nBC + m.kinds.nFW + h[kWaters];
    int32_t first = 0, last = 0;
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUS(6, a, b, s); }, from, to, first, last)) {
        for (int32_t k = first; k <= last; ++k) {
            const int32_t j = k - m.kinds.nBC - m.kinds.nFW;
            LakeSections lake;
            lakeSections(j, m.nt, lake);
            // The area is opened and closed once per lake. It is closed before the status of
            // GEOTABLIM is looked at, so that a failed table does not leave it open.
            AREABOPN("tablim", status);
            if (status != 0) return false;
            GEOTABLIM(displayName(m, k), m.times, lake.area, lake.leading, lake.exchange, h[kWaters], m.nr,
                      m.nGroups, m.nt, m.kinds.nBC + m.kinds.nFW, m.flowUnit, GNG.units.hnoffset, status);
            // The close reports into a variable of its own, so that it cannot overwrite the status
            // of the table; its error is passed on when the table gave none.
            int32_t closed = 0;
            AREABCLS("tablim", closed);
            if (status > 0) return false;
            if (closed != 0) {
                status = closed;
                return false;
            }
        }
    }
    return true;
}

// Measured values of the observation wells.
bool measuredTables(const Menu& m, int32_t& status) {
    int32_t first = 0, last = 0;
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUSB(a, b, s); }, 1, m.nMeasured, first,
                       last)) {
        // The picked range goes over as one list in a single call, so there is no call mode per
        // well and no check for a cancelled choice here.
        std::vector<int32_t> wells;
        for (int32_t k = first; k <= last; ++k) wells.push_back(k);
        if (!measuredSeriesTables(wells, m.times, m.nt, m.timeKind, m.flowUnit, m.nDens, m.nFurther, status))
            return false;
    }
    return true;
}

// Measured flows of the groups.
bool groupTables(const Menu& m, int32_t& status) {
    int32_t first = 0, last = 0;
    // The count comes from the name list itself, so k - 1 is a valid index for a k within the
    // range offered.
    const int32_t ngroup = static_cast<int32_t>(GNG.gnggnam.size());
    while (chooseRange([&](int32_t& a, int32_t& b, int32_t& s) { TLV::DIGAUSGP(a, b, s); }, 1, ngroup, first, last)) {
        for (int32_t k = first; k <= last; ++k) {
            GEOTABLGP(FIXEDTEXT::fit(GNG.gnggnam[static_cast<size_t>(k - 1)], 16), m.times, m.nt, m.timeKind,
                      m.flowUnit, callMode(k, first, last), k, status);
            if (status > 0) return false;
            if (callMode(k, first, last) == 1 && lastChoiceCancelled()) break;
        }
    }
    return true;
}

}  // namespace

// Gathers counts, times and names into m, then runs the menu until a choice outside the list or a
// failing action ends it. On failure status keeps its code and CATERR gets this routine's name.
// The header in GNG has to be filled beforehand, since it supplies several of the counts.
void TLVGTABL(int32_t timeKind, int32_t flowUnit, int32_t nTimes, int32_t nDens, int32_t nFurther, int32_t nGroups,
              int32_t nMeasured, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("tlvgtabl"); };
    Header& h = GNG.ganghead;
    Menu m;
    m.timeKind = timeKind;
    m.flowUnit = flowUnit;
    m.nt = std::max(nTimes, 0);
    m.nDens = std::max(nDens, 0);
    m.nFurther = std::max(nFurther, 0);
    m.nGroups = std::max(nGroups, 0);
    m.nMeasured = std::max(nMeasured, 0);
    // The times stay 0 when there is no geotg array.
    m.times.assign(static_cast<size_t>(m.nt), 0.0f);
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0 && m.nt > 0) {
        MEMRDR(tg, m.times, status);
        if (status != 0) return fail();
    }
    for (const std::string_view name : {ARR::isolab, ARR::isoleg}) {
        if (const int32_t index = MEMNR(name); index != 0) {
            MEMDEL(index, status);
            if (status != 0) return fail();
        }
    }
    if (!countSeriesKinds(h[kNodesAndWells], m.kinds, status)) return fail();
    if (m.kinds.names > 0) {
        m.names.assign(12 * static_cast<size_t>(m.kinds.names), ' ');
        MEMRC1(MEMNR(ARR::georbn), m.names, 1, m.kinds.names, status);
        if (status != 0) return fail();
    }
    // Taken before the next line may change h[kWaters], so this count rests on the value the
    // header came with.
    m.nr = h[kSeries] - h[kNodesAndWells] - h[kWaters];
    // Writes to the shared header, not to a copy: seriesTables and lakeTables read the filled-in
    // value, and it outlasts this call.
    if (h[kWaters] <= 0) h[kWaters] = m.kinds.nSW;
    Extents e;
    if (!extentsOf(ARR::geobln, e, status)) return fail();
    m.nBal = e.index != 0 ? e.d1 : 0;
    if (!extentsOf(ARR::geoblkn, e, status)) return fail();
    // The names take three words per class, so the classes are counted by the second extent.
    m.nCls = e.index != 0 ? e.d2 : 0;
    // The names the pickers offer.
    TLV::HYDRONAMES.boundaryNameMode = h[kNameFormat];
    // The list outlives the call; without the clear a second run would offer the wells twice.
    TLV::HYDRONAMES.wells.clear();
    for (const std::string& n : GNG.gngpnam) TLV::HYDRONAMES.wells.push_back({FIXEDTEXT::fit(n, 16)});
    TLV::HYDRONAMES.groupWells = GNG.gnggnam;

    const bool en = english();
    const bool lakes = GNG.gnglake.allocated && !GNG.gnglake.values.empty();
    struct Item {
        int32_t code;
        bool offered;
        const char* english;
        const char* german;
    };
    // The code picks the case of the switch below and is independent of the position, so rows can
    // change places freely, but a new row needs a case of its own. The escapes in the German texts
    // are single Latin-1 bytes for a umlaut and sharp s.
    const std::vector<Item> table = {
        {1, m.kinds.nBC > 0, "Boundary conditions", "Randbedingungen"},
        {2, m.kinds.nFW > 0, "Filter wells", "Filterbrunnen"},
        {9, h[kGroups] > 0, "Boundary/well groups", "RB/Brunnengruppen"},
        {3, m.kinds.nSW > 0, "Surface waters", "Gew\xE4sser"},
        {7, h[kRiverNodes] > 0, "Rivers", "Flie\xDFgew\xE4sser"},
        {4, true, "Balances", "Bilanzen"},
        {5, lakes, "Limnology lakes", "Limnologie Gew\xE4sser"},
        {6, m.nMeasured > 0, "Measured values", "Messwerte"},
        {8, GNG.gnggflg, "Measurements of groups", "Messwerte Gruppen"},
        {10, true, "Output according to gangp.dbf", "Ausgabe nach gangp.dbf"},
    };
    // Both lists grow in step, so a choice c maps to codes[c - 1] even when rows are left out.
    // Balances and the gangp.dbf row are offered unconditionally, so items.front() has an element
    // to return.
    std::vector<std::string> items;
    std::vector<int32_t> codes;
    for (const Item& item : table) {
        if (!item.offered) continue;
        items.push_back(FIXEDTEXT::fit(en ? item.english : item.german, 25));
        codes.push_back(item.code);
    }
    while (true) {
        const int32_t chosen =
            TLV::GETSELKT(en ? "Print-out" : "Ausgabe", items, static_cast<int32_t>(items.size()), items.front());
        if (chosen < 1 || chosen > static_cast<int32_t>(codes.size())) return;
        bool done = true;
        const int32_t base = m.kinds.nBC + m.kinds.nFW;
        switch (codes[static_cast<size_t>(chosen - 1)]) {
            case 1:
                done = seriesTables(m, 1, 1, m.kinds.nBC, status);
                break;
            case 2:
                done = seriesTables(m, 2, m.kinds.nBC + 1, base, status);
                break;
            case 3:
                done = seriesTables(m, 3, base + 1, base + m.kinds.nSW, status);
                break;
            case 4:
                done = balanceTables(m, status);
                break;
            case 5:
                done = lakeTables(m, status);
                break;
            case 6:
                done = measuredTables(m, status);
                break;
            case 7:
                done = flowTables(m, true, status);
                break;
            case 8:
                done = groupTables(m, status);
                break;
            case 9:
                done = flowTables(m, false, status);
                break;
            case 10: {
                // One list file after the other until the choice is
                // cancelled; its status stays until another action.
                do {
                    // A nonzero status ends this loop, but done stays true, so it does not go
                    // through fail and the menu opens again.
                    PROCESSGANGP(m.nDens, m.nFurther, m.nGroups, m.nt, m.timeKind, m.flowUnit, m.times, status);
                } while (status == 0);
                break;
            }
            default:
                break;
        }
        if (!done) return fail();
    }
}

}  // namespace HYDROGRAPH
