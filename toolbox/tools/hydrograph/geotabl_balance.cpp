// The balance tables: the water balance of balance areas and the flows and
// masses of balance classes.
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
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"

namespace HYDROGRAPH {

namespace {

using HYDROTABLE::exponentForm;
using HYDROTABLE::fixedForm;
using HYDROTABLE::kMissing;
using HYDROTABLE::scientificForm;

// Language 1 selects the English titles; any other value falls through to the German ones.
bool english() {
    return INSTALL.language == 1;
}

// A NaN compares false here and so counts as present. The accessors below return -1.0e38 for an
// index past their data, which lies under the threshold, so short input gives empty cells instead
// of a read out of bounds.
bool missing(double v) {
    return v <= static_cast<double>(kMissing);
}

// Kept between calls so that modes 1, 2 and 3 write into one file. Only one series of balance
// areas can therefore be under way at a time; the balance classes have their own table.
TableFile g_balances;

// What the opening call of a balance-class table settles.
struct ClassTable {
    // Settled with the header by mode 0 or 1 and reused by modes 2 and 3, so the columns of later
    // lines match that header. The calls of one series must pass the same component count, since
    // the row stride is taken anew from each call's argument.
    TableFile file;
    int32_t pairs = 0;
    // When set, the last component leaves the mass and density pairs and fills one pH column at
    // the end of the line.
    bool ph = false;
    double densityFactor = 1.0, massUnitFactor = 1.0;
};
ClassTable g_classes;

}  // namespace

// Opens, writes and closes according to the mode, with g_balances carrying the table from call to
// call. Each line gives times relative to the first entry of this call's times and flows in the
// chosen unit, while storage and error stay in m3.
void GEOTABLB(std::string_view name, std::span<const float> times, std::span<const double> storage,
              std::span<const double> flows, int32_t rows, int32_t timeKind, int32_t flowUnit, int32_t mode,
              int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablb";
    rows = std::min(rows, static_cast<int32_t>(times.size()));
    const bool en = english();
    const bool dates = timeKind > 5;
    if (mode == 0 || mode == 1) {
        const std::string proposed = proposedName(FIXEDTEXT::fit(name, 17), kFileNameCharacters);
        if (!openTable(g_balances, "ganglinb", proposed, AppendText::kDatasetBalances, kRoutine, status)) return;
        // An extended table already has its titles, so the header goes only into a new one. After
        // a cancelled choice the table is not open, and both this block and the rows are skipped
        // with status 0.
        if (g_balances.open && !g_balances.appended) {
            std::string header = dates ? (en ? "Balance;Date;Time(d);" : "Bilanz;Datum;Zeit(d);")
                                       : (en ? "Balance;Time;" : "Bilanz;Zeit;");
            const std::string unit = flowUnitLabel(flowUnit).substr(0, 4);
            const std::array<std::string, 7> titles =
                en ? std::array<std::string, 7>{"Storage(m3)", "Boundary", "GWR(" + unit + ")", "Boundary cond",
                                                "Wells", "Surf. waters", "Error(m3)"}
                   : std::array<std::string, 7>{"Vorrat(m3)", "Begrenzung", "GWN(" + unit + ")", "Randbeding.",
                                                "Brunnen", "Gewaesser", "Error(m3)"};
            for (const std::string& t : titles) header += FIXEDTEXT::trimRight(t) + ";";
            if (!writeTableLine(g_balances, header, kRoutine, status)) return;
        }
    }
    if (g_balances.open) {
        const std::string shown = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 9));
        const double factor = flowFactor(flowUnit);
        // Rows count from 1. For i = 0 the unsigned index wraps to a huge number, fails the size
        // test and gives a missing value.
        auto storageAt = [&](int32_t i) {
            return static_cast<size_t>(i - 1) < storage.size() ? storage[static_cast<size_t>(i - 1)] : -1.0e38;
        };
        // Five flows per time with j running fastest: i = 2, j = 3 reads index 2 + 5 = 7.
        auto flowAt = [&](int32_t i, int32_t j) {
            const size_t at = static_cast<size_t>(j - 1) + 5 * static_cast<size_t>(i - 1);
            return at < flows.size() ? flows[at] : -1.0e38;
        };
        const double t1 = times.empty() ? 0.0 : times[0];
        for (int32_t i = 1; i <= rows; ++i) {
            const double t = static_cast<size_t>(i - 1) < times.size() ? times[static_cast<size_t>(i - 1)] : t1;
            std::string line = shown + ";";
            if (dates) {
                // A dated line carries the date and also the whole days since the first time:
                // 172800 s after it shows as 2.
                line += timeCell(static_cast<float>(t), timeKind, 0) + ";" + fixedForm((t - t1) / 86400.0, 8, 0) + ";";
            } else {
                line += fixedForm((t - t1) / timeDivisor(timeKind), 10, 0) + ";";
            }
            const double S = storageAt(i);
            line += missing(S) ? ";" : (dates ? scientificForm(std::fabs(S), 19, 12) : scientificForm(std::fabs(S), 15, 8)) + ";";
            // Stays true only while the storage and all five flows of this time are present; a
            // partial sum would give a false balance error.
            bool complete = !missing(S);
            double sum = 0.0;
            for (int32_t j = 1; j <= 5; ++j) {
                const double q = flowAt(i, j);
                if (missing(q)) {
                    complete = false;
                    line += ";";
                    continue;
                }
                // Summed before the unit factor is applied, because the error needs m3/s whatever
                // unit the cells show.
                sum += q;
                double shownFlow = q * factor;
                // Only tables without dates suppress tiny flows, and the limit applies to the
                // converted value.
                if (!dates && std::fabs(shownFlow) < 1.0e-9) shownFlow = 0.0;
                line += (dates ? scientificForm(shownFlow, 17, 10) : scientificForm(shownFlow, 16, 7)) + ";";
            }
            // The balance error in m3 over the step to this time.
            if (complete && (i == 1 || !missing(storageAt(i - 1)))) {
                double error = 0.0;
                if (i > 1) {
                    const double t0 = times[static_cast<size_t>(i - 2)];
                    // The flows at the end of the step are taken as constant over it. Storage
                    // rising from 1000 to 1600 m3 in 60 s with a flow sum of 10 m3/s gives 600 -
                    // 600 = 0.
                    error = std::fabs(S) - std::fabs(storageAt(i - 1)) - (t - t0) * sum;
                }
                line += (dates ? scientificForm(error, 11, 4) : scientificForm(error, 16, 7)) + ";";
            } else {
                line += ";";
            }
            if (dates) {
                // Two separators are skipped so that points in the name and the date stay as they
                // are.
                decimalLine(line, 2);
            } else {
                decimalFrom(line, 2);
            }
            if (!writeTableLine(g_balances, line, kRoutine, status)) return;
        }
    }
    // Modes 1 and 2 leave the table open for the next call of the series.
    if (mode == 0 || mode >= 3) closeTable(g_balances, kRoutine, status);
}

// Writes one line per time from rows of components + 1 values, the volume flow first. The opening
// modes settle the column layout in g_classes, and later calls rely on it.
void GEOTABLK(std::string_view name, std::span<const float> times, std::span<const double> values, int32_t rows,
              int32_t timeKind, int32_t flowUnit, int32_t components, int32_t mode, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablk";
    ClassTable& t = g_classes;
    const bool dates = timeKind > 5;
    if (mode == 0 || mode == 1) {
        const int32_t rhounit = std::clamp(GNG.units.rhounit, 1, 6);
        bool coupled = false;
        // With fewer than two components the lookup is skipped and no pH column arises, so a
        // coupled run keeps at least one mass and density pair.
        if (components >= 2 && !geochemistryRun(coupled, status)) return CATERR(kRoutine);
        t.ph = coupled;
        // In a coupled run with 3 components, 2 become pairs and the third becomes the pH.
        t.pairs = std::clamp(coupled ? components - 1 : components, 0, HYDROTABLE::kMostComponents);
        t.densityFactor = HYDROUNITS::density(rhounit).factor;
        t.massUnitFactor = 1.0;
        if (!openTable(t.file, "ganglinb", proposedName(name, kFileNameCharacters), AppendText::kFileExists, kRoutine,
                       status))
            return;
        if (t.file.open && !t.file.appended) {
            static constexpr std::array<const char*, 6> kTime = {"s", "min", "h", "d", "a", "s"};
            // Unit 6 differs from unit 1 only in its volume, so its mass flows are also per
            // second.
            const std::string time = kTime[static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1)];
            const std::string massTitle = (HYDROUNITS::molar(rhounit) ? "(mol/" : "(kg/") + time + ")";
            // The hex escape ends before "g", which is no hex digit; a letter from a to f there
            // would be drawn into it.
            static constexpr std::array<const char*, 6> kDensity = {"(kg/m3)", "(g/l)", "(mg/l)", "(\xE6g/l)",
                                                                    "(mmol/l)", "(mol/l)"};
            const std::string densityTitle = kDensity[static_cast<size_t>(rhounit - 1)];
            std::string header = english() ? (dates ? "Balance class;Date;" : "Balance class;Time;")
                                           : (dates ? "Bilanzklasse;Datum;" : "Bilanzklasse;Zeit;");
            header += "Volume flow (" + FIXEDTEXT::trimRight(flowUnitLabel(flowUnit)) + ");";
            for (int32_t k = 1; k <= t.pairs; ++k) {
                header += "M_flow" + HYDROTABLE::componentNumber(k) + " " + massTitle + ";";
                header += "P_density" + HYDROTABLE::componentNumber(k) + " " + densityTitle + ";";
            }
            if (t.ph) header += "pH;";
            if (!writeTableLine(t.file, header, kRoutine, status)) return;
        }
    }
    if (t.file.open) {
        const std::string shown = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 12));
        // With 3 components the stride is 4, so the first mass of the second time is at index 1 +
        // 4 = 5. It follows the component count, not the pairs, which may be fewer.
        const size_t stride = static_cast<size_t>(std::max(components, 0)) + 1;
        const double volumeFactor = flowFactor(flowUnit);
        // The factor 1000 of unit 6 turns m3 into litres and must not scale masses.
        const double massFactor = flowUnit == 6 ? 1.0 : flowFactor(flowUnit);
        // Lines with a time and no pH column show the masses with a zero
        // before the point.
        auto number = [&](double v) {
            return !dates && !t.ph ? exponentForm(v, 12, 5) : scientificForm(v, 12, 5);
        };
        for (int32_t i = 1; i <= rows; ++i) {
            auto value = [&](int32_t j) {
                const size_t at = static_cast<size_t>(j) + stride * static_cast<size_t>(i - 1);
                return at < values.size() ? values[at] : -1.0e38;
            };
            // Magnitudes under 1e-12 after conversion become 0, which also keeps such volumes out
            // of the divisions below. Callers test for a missing value first, as scaling could
            // hide the marker.
            auto converted = [&](int32_t j) {
                double c = value(j) * (j == 0 ? volumeFactor : massFactor);
                return std::fabs(c) < 1.0e-12 ? 0.0 : c;
            };
            const float time = static_cast<size_t>(i - 1) < times.size() ? times[static_cast<size_t>(i - 1)] : 0.0f;
            // Unlike the water balance, the time is not taken relative to the first one.
            std::string line = shown + ";" + (dates ? timeCell(time, timeKind, 0)
                                                   : fixedForm(time / timeDivisor(timeKind), 12, 0)) + ";";
            const bool volumeThere = !missing(value(0));
            const double volume = volumeThere ? converted(0) : 0.0;
            line += volumeThere ? scientificForm(volume, 12, 5) + ";" : ";";
            for (int32_t k = 1; k <= t.pairs; ++k) {
                if (missing(value(k))) {
                    // Two empty cells, for mass and density, keep the following columns under
                    // their titles.
                    line += ";;";
                    continue;
                }
                double mass = converted(k);
                double density = 0.0;
                if (volumeThere && volume > 0.0 && mass > 0.0) {
                    // Uses the stored values, both per second, so the flow unit has no influence:
                    // 2 kg/s over 4 m3/s gives 0.5 kg/m3 before the density factor. Without
                    // positive volume and mass the density stays 0.
                    density = t.densityFactor * value(k) / value(0);
                    mass *= t.massUnitFactor;
                }
                line += number(mass) + ";" + (volumeThere ? number(density) : "") +
                        ";";
            }
            if (t.ph) {
                // The hydrogen ion's concentration as stored (mass over
                // volume flow, without the unit's factor).
                const int32_t last = std::max(components, 1);
                if (missing(value(last)) || !volumeThere) {
                    line += ";";
                } else {
                    const double x = volume > 0.0 && value(last) > 0.0 ? value(last) / value(0) : 0.0;
                    // A ratio of 1e-5 shows as pH 5. Where volume or mass is not positive no
                    // logarithm exists, and the neutral 7 is written.
                    line += number(x > 0.0 ? -std::log10(x) : 7.0) + ";";
                }
            }
            decimalLine(line, dates ? 2 : 1);
            if (!writeTableLine(t.file, line, kRoutine, status)) return;
        }
    }
    if (mode == 0 || mode == 3) closeTable(t.file, kRoutine, status);
}

}  // namespace HYDROGRAPH

// Each table is given up before its state is overwritten, since the assignment alone would drop
// the record of a file still open. The tables have internal linkage, so this reset has to stand in
// the same source file.
VELDRA_SUBSYSTEM(toolbox_balance_tables, [] {
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_balances);
    HYDROGRAPH::g_balances = HYDROGRAPH::TableFile{};
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_classes.file);
    HYDROGRAPH::g_classes = HYDROGRAPH::ClassTable{};
})
