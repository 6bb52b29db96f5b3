// The results table of single hydrographs.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geotabl.h"
#include "hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_settings.h"

namespace HYDROGRAPH {

namespace {

// What the opening call of a table settles for its later calls.
struct ResultsTable {
    // The file stays open between calls, so a table can be built from several calls, one
    // hydrograph each.
    TableFile file;
    // Set by the opening call only. Later calls reuse these columns and factors and do not look at
    // their own flowUnit, so every line agrees with the header.
    HYDROTABLE::ResultColumns columns;
    int32_t pairs = 0;
};
// One shared state: only one results table can be under way at a time. The flow table has its own
// in g_flows.
ResultsTable g_results;

// The density title of a column, from its sixth character (after "rho_1"),
// by the partial-density unit; the micro sign as the tables write it.
std::string densityTitle(int32_t unit) {
    // Each title brings its own semicolon, so the header code adds none after it; the mass titles
    // below come without one.
    static constexpr std::array<const char*, 6> kTitles = {"(kg/m3);", "(g/l);", "(mg/l);", "(\xE6g/l);", " mmol/l;",
                                                           " mol/l;"};
    return kTitles[static_cast<size_t>(std::clamp(unit, 1, 6) - 1)];
}

// The mass-flow unit of a column by the flow unit: kilograms, or moles for
// the molar density units; per day for l/s.
std::string massTitle(int32_t flowUnit, int32_t densityUnit) {
    static constexpr std::array<const char*, 6> kMass = {"(kg/s)  ", "(kg/min)", "(kg/h)  ",
                                                         "(kg/d)  ", "(kg/a)  ", "(kg/d)  "};
    static constexpr std::array<const char*, 6> kMolar = {"(mol/s)  ", "(mol/min)", "(mol/h)  ",
                                                          "(mol/d)  ", "(mol/a)  ", "(mol/d)  "};
    // A unit outside 1 to 6 takes the nearest end instead of reading past the arrays: 0 gives
    // index 0, 9 gives index 5.
    const size_t u = static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1);
    return HYDROUNITS::molar(densityUnit) ? kMolar[u] : kMass[u];
}

// Must stay in step with massTitle. Unit 6 is l/s, whose mass column is titled per day, so its
// factor is the 86400 seconds of a day and not the litre factor of the flow column.
double massFactor(int32_t flowUnit) {
    return flowUnit == 6 ? 86400.0 : flowFactor(flowUnit);
}

}  // namespace

// Mode 0 writes a whole table in one call. Mode 1 opens it, writes the header and the first lines
// and leaves it open; mode 3 adds lines and closes; other modes only add lines.
void GEOTABLR(std::string_view name, std::span<const float> times, std::span<const float> heads,
              std::span<const float> flows, std::span<const float> densities, int32_t rows, int32_t timeKind,
              int32_t flowUnit, int32_t components, int32_t mode, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablr";
    ResultsTable& t = g_results;
    const bool english = INSTALL.language == 1;
    if (mode == 0 || mode == 1) {
        const int32_t rhounit = std::clamp(GNG.units.rhounit, 1, 6);
        bool coupled = false;
        if (components >= 2 && !geochemistryRun(coupled, status)) return CATERR(kRoutine);
        t.columns = HYDROTABLE::ResultColumns{};
        t.columns.ph = coupled;
        // In a coupled run the last component fills the pH column and gets no mass and density
        // pair: 4 components give 3 pairs and pH, otherwise 4 pairs.
        t.pairs = std::clamp(coupled ? components - 1 : components, 0, HYDROTABLE::kMostComponents);
        t.columns.pairs = t.pairs;
        t.columns.flowFactor = flowFactor(flowUnit);
        t.columns.massFactor = massFactor(flowUnit);
        t.columns.densityFactor = HYDROUNITS::density(rhounit).factor;
        if (!openTable(t.file, "gangline", proposedName(name), AppendText::kDatasetExists, kRoutine, status)) return;
        // The header, also in front of the lines added to an old table.
        std::string header = timeKind > 5 ? (english ? "Name;Date;" : "Name;Datum;")
                                          : (english ? "Name;Time;" : "Name;Zeit;");
        header += GNG.units.hnoffset == 0.0f ? "h(m NHN);" : "h(m HN);";
        header += "q(" + flowUnitLabel(flowUnit) + ");";
        for (int32_t k = 1; k <= t.pairs; ++k) {
            header += "m" + HYDROTABLE::componentNumber(k) + massTitle(flowUnit, rhounit) + ";";
            header += "rho" + HYDROTABLE::componentNumber(k) + densityTitle(rhounit);
        }
        if (t.columns.ph) header += "          pH;";
        if (!writeTableLine(t.file, header, kRoutine, status)) return;
    }
    // A later call without an open table, for example after a failed opening, ends here with
    // status 0 and writes nothing.
    if (!t.file.open) return;
    const std::string shown = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 13));
    // The stride counts all components, including the one shown as pH, and not t.pairs. Later
    // calls must therefore pass the same components as the opening call.
    const size_t stride = static_cast<size_t>(std::max(components, 0));
    std::vector<float> row(stride, 0.0f);
    for (int32_t i = 1; i <= rows; ++i) {
        const size_t at = static_cast<size_t>(i - 1);
        for (size_t k = 0; k < stride; ++k) {
            // Densities lie component by component within each time: with 3 components, the first
            // value of the second row is at 0 + 3 * 1 = 3. Values beyond the end count as 0, while
            // heads and flows beyond theirs count as missing.
            const size_t d = k + stride * at;
            row[k] = d < densities.size() ? densities[d] : 0.0f;
        }
        const float h = at < heads.size() ? heads[at] : HYDROTABLE::kMissing;
        const float q = at < flows.size() ? flows[at] : HYDROTABLE::kMissing;
        const HYDROTABLE::ResultRow r = HYDROTABLE::resultRow(h, q, row, t.columns);
        std::string line = shown + ";" + timeCell(at < times.size() ? times[at] : 0.0f, timeKind, 3) + ";";
        // The number of semicolons must match the header: 2 pairs with pH give 2 + 4 + 1 = 7, for
        // h, q, two m, two rho and pH.
        if (!r.present) {
            // No value: empty cells under every title.
            line += std::string(static_cast<size_t>(2 + 2 * t.pairs + (t.columns.ph ? 1 : 0)), ';');
        } else {
            line += singleText(r.head - GNG.units.hnoffset, 3) + ";" + singleText(r.flow, 6) + ";";
            for (int32_t k = 0; k < t.pairs; ++k)
                line += singleText(r.mass[static_cast<size_t>(k)], 7) + ";" +
                        singleText(r.density[static_cast<size_t>(k)], 7) + ";";
            if (t.columns.ph) line += singleText(r.pH, 7) + ";";
        }
        decimalLine(line, timeKind > 5 ? 2 : 1);
        if (!writeTableLine(t.file, line, kRoutine, status)) return;
    }
    if (mode == 0 || mode == 3) closeTable(t.file, kRoutine, status);
}

namespace {
TableFile g_flows;
}  // namespace

// Works in the modes of GEOTABLR, but any mode from 3 upwards closes the table. The factor is
// worked out anew in each call, so later calls must pass the flowUnit the header was written with.
void GEOTABLF(std::string_view name, std::span<const float> times, std::span<const float> flows, int32_t rows,
              int32_t timeKind, int32_t flowUnit, int32_t mode, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablf";
    const bool english = INSTALL.language == 1;
    const bool dates = timeKind > 5;
    if (mode == 0 || mode == 1) {
        if (!openTable(g_flows, "gangline", proposedName(name), AppendText::kFileAlreadyExists, kRoutine, status))
            return;
        std::string header = dates ? (english ? "Name;Date;" : "Name;Datum;") : (english ? "Name;Time;" : "Name;Zeit;");
        header += "q (" + flowUnitLabel(flowUnit) + ");";
        if (!writeTableLine(g_flows, header, kRoutine, status)) return;
    }
    if (g_flows.open) {
        const std::string shown = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 13));
        const double factor = flowFactor(flowUnit);
        for (int32_t i = 1; i <= rows; ++i) {
            const size_t at = static_cast<size_t>(i - 1);
            const float q = at < flows.size() ? flows[at] : HYDROTABLE::kMissing;
            // A time without a flow has no line.
            if (q <= HYDROTABLE::kMissing) continue;
            // The limit is tested on the flow before conversion, so the same flows become a plain
            // 0 in every unit and tiny negative ones show no sign.
            const double shownFlow = std::fabs(static_cast<double>(q)) < 1.0e-9 ? 0.0 : q * factor;
            std::string line = shown + ";" + timeCell(at < times.size() ? times[at] : 0.0f, timeKind, 3) + ";" +
                               singleText(shownFlow, 6) + ";";
            decimalLine(line, dates ? 2 : 1);
            if (!writeTableLine(g_flows, line, kRoutine, status)) return;
        }
    }
    if (mode == 0 || mode >= 3) closeTable(g_flows, kRoutine, status);
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_flow_table, [] {
    // Abandon first: the assignment below overwrites the state that abandonTable needs.
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_flows);
    HYDROGRAPH::g_flows = HYDROGRAPH::TableFile{};
})

VELDRA_SUBSYSTEM(toolbox_results_table, [] {
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_results.file);
    // This also clears the columns and pairs, so the next table has to begin with mode 0 or 1.
    HYDROGRAPH::g_results = HYDROGRAPH::ResultsTable{};
})
