// The tables of measured series, of group series and of surface waters
// with their solute masses.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geotabl.h"
#include "hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"

namespace HYDROGRAPH {

namespace {

using HYDROTABLE::kMissing;

bool english() {
    return INSTALL.language == 1;
}

// The 8-character flow unit of the measured and group tables and of the
// surface-water tables (the exponent in braces, as the graphs write it).
std::string graphFlowUnit(int32_t unit) {
    static constexpr std::array<const char*, 6> kUnits = {"m{3}/s  ", "m{3}/min", "m{3}/h  ",
                                                          "m{3}/d  ", "m{3}/a  ", "l/s     "};
    return kUnits[static_cast<size_t>(std::clamp(unit, 1, 6) - 1)];
}

// The proposed name and the name cell of a measured or group series: the
// name in 17 characters, in the proposal every character outside letters,
// digits, "$" and "_" replaced; in the cell cut before a ".txt" and to 16
// characters.
std::string seriesFileName(std::string_view name) {
    return proposedName(FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 17)), kFileNameCharacters);
}
std::string seriesNameCell(std::string_view name) {
    std::string n = FIXEDTEXT::fit(name, 17);
    // Blanks of the same number replace the rest, so the text stays long enough for the cut to 16:
    // "well_7.txt" gives "well_7".
    if (const size_t at = n.find(".txt"); at != std::string::npos) n.replace(at, n.size() - at, n.size() - at, ' ');
    return FIXEDTEXT::trimRight(n.substr(0, 16));
}

// The same split at 5 as in timeCell, so the title fits the cells below it.
std::string timeTitle(int32_t timeKind) {
    const bool en = english();
    return timeKind <= 5 ? (en ? "Time;" : "Zeit;") : (en ? "Date;" : "Datum;");
}

// A density cell: 13 characters, one digit before the point.
std::string densityCell(double v) {
    return HYDROTABLE::scientificForm(v, 13, 6) + ";";
}

// The state of the measured-series tables for the whole program run.
struct MeasuredTable {
    TableFile file;
    // Two labels for each of 15 densities: component k has the calculated one at 2(k - 1) and the
    // measured one behind it.
    std::array<std::string, 30> densityLabels;
    std::array<std::string, 15> soluteLabels;
    // From the stored density to the unit shown in the labels; setDensities sets both together.
    double densityFactor = 1.0;
    // The last density component holds a concentration that is shown as pH.
    bool ph = false;
    bool densitiesSet = false;
};
MeasuredTable g_measured;

void startLabels(MeasuredTable& t) {
    for (int32_t k = 1; k <= 15; ++k) {
        // The number takes two characters, "_3" or "12", so the unit starts at position 6 of each
        // density label and the bracket at position 5 of each solute label. setDensities and the
        // header in GEOTABLP cut the labels at these places.
        const std::string n = k <= 9 ? "_" + std::to_string(k) : std::to_string(k);
        t.densityLabels[static_cast<size_t>(2 * (k - 1))] = "rho" + n + "b(kg/m3);";
        t.densityLabels[static_cast<size_t>(2 * (k - 1) + 1)] = "rho" + n + "g(kg/m3);";
        t.soluteLabels[static_cast<size_t>(k - 1)] = "rhf" + n + "(mmol/l);";
    }
}

// The density labels, their factor and the pH columns, set once in the
// program run by the first opening call that has densities.
bool setDensities(MeasuredTable& t, int32_t nrho, bool withmeas, int32_t& status) {
    if (t.densitiesSet || nrho <= 0) return true;
    const int32_t unit = std::clamp(GNG.units.rhounit, 1, 6);
    static constexpr std::array<const char*, 6> kUnits = {"(kg/m3)", "(g/l)  ", "(mg/l) ", "(\xE6g/l) ", " mmol/l",
                                                          " mol/l "};
    // The unit texts all have seven characters, so the labels keep their length, and the step can
    // be repeated if the check below fails and a later opening comes here again.
    for (auto& label : t.densityLabels) label.replace(6, 7, kUnits[static_cast<size_t>(unit - 1)]);
    t.densityFactor = HYDROUNITS::density(unit).factor;
    // A pH column needs a second density besides the first and a coupled geochemistry run. With
    // nrho = 3 the labels 4 and 5 belong to the last component.
    if (nrho > 1) {
        bool coupled = false;
        if (!geochemistryRun(coupled, status)) return false;
        t.ph = coupled;
        if (coupled) {
            const bool en = english();
            const size_t b = static_cast<size_t>(2 * (nrho - 1));
            if (withmeas) {
                t.densityLabels[b] = en ? "pH_calculated;" : "pH_berechnet;";
                t.densityLabels[b + 1] = en ? "pH_measured;" : "pH_gemessen;";
            } else {
                t.densityLabels[b] = "pH;";
            }
        }
    }
    t.densitiesSet = true;
    return true;
}

// The code uses kMissing * 2.0f for "no value"; as kMissing is negative, this lies below it and
// fails the test.
bool present(float v) {
    return v > kMissing;
}

// The pH of a stored concentration (7 for none).
double pH(double x) {
    // 1e-7 gives 7. The test keeps zero and negative values away from the logarithm.
    return x > 0.0 ? -std::log10(x) : 7.0;
}

// The open table of a run of GEOTABLGP calls, separate from the one in g_measured, so that the two
// runs do not disturb each other.
TableFile g_groups;

}  // namespace

// mode places the call within a run: 0 opens, writes and closes for a single series, 1 opens and
// writes, 2 writes, 3 writes and closes. The header is written once by the opening call, so the
// later ones need the same nrho, nspec and time unit for their rows to fit it.
void GEOTABLP(std::string_view name, const MeasuredSeries& series, int32_t timeunit, int32_t flowunit, int32_t mode,
              int32_t& status) {
    status = 0;
    const std::span<const float> times = series.times, hcalc = series.hcalc, hmeas = series.hmeas,
                                 rhocalc = series.rhocalc, rhomeas = series.rhomeas;
    int32_t ntimes = series.ntimes;
    int32_t nrho = series.nrho, nspec = series.nspec;
    const int32_t iser = series.iser;
    const bool withmeas = series.withmeas, withflow = series.withflow;
    constexpr std::string_view kRoutine = "geotablp";
    // times is indexed directly below, so the count must not exceed it; the other series may be
    // shorter, as at() gives a missing value behind their end.
    ntimes = std::min(ntimes, static_cast<int32_t>(times.size()));
    MeasuredTable& t = g_measured;
    if (t.densityLabels[0].empty()) startLabels(t);
    nrho = std::clamp(nrho, 0, 15);
    nspec = std::clamp(nspec, 0, 15);
    const bool en = english();
    const bool dates = timeunit > 5;
    auto at = [](std::span<const float> s, int32_t i) {
        return static_cast<size_t>(i - 1) < s.size() ? s[static_cast<size_t>(i - 1)] : kMissing * 2.0f;
    };
    int32_t firstPresent = 0;
    for (int32_t i = 1; i <= ntimes && firstPresent == 0; ++i)
        if (present(at(hcalc, i))) firstPresent = i;
    // Flows are kept in the head arrays multiplied by 1e20, so a size of 1e10 or more marks them:
    // 0.5 m3/s is stored as 5e19. The first present value decides on the titles of the table.
    const bool flowSeries = firstPresent > 0 && std::fabs(at(hcalc, firstPresent)) >= 1.0e10f;
    const std::string u = graphFlowUnit(flowunit);
    std::array<std::string, 4> labels;
    if (!flowSeries) {
        const bool nhn = GNG.units.hnoffset == 0.0f;
        labels[0] = std::string(en ? "hc" : "hb") + (nhn ? "(m NHN);" : "(mHN);");
        labels[1] = std::string(en ? "hm" : "hg") + (nhn ? "(m NHN);" : "(mHN);");
        labels[2] = std::string(en ? "qc(" : "qb(") + u + ");";
        labels[3] = std::string(en ? "qm(" : "qg(") + u + ");";
    } else {
        labels[0] = std::string(en ? "qc(" : "qb(") + u + ");";
        labels[1] = std::string(en ? "qm(" : "qg(") + u + ");";
    }
    // An opening call of a run of calls opens the table also for a series
    // without values, so that the later series of the run have their table.
    if ((mode == 0 && firstPresent > 0) || mode == 1) {
        // The labels have to be settled before the header is built from them. A single series
        // without values does not come here, so the user is not asked for a file that would stay
        // empty.
        if (!setDensities(t, nrho, withmeas, status)) return CATERR(kRoutine);
        if (!openTable(t.file, "gangline", seriesFileName(name), AppendText::kFileAlreadyExists, kRoutine, status))
            return;
        // The header has a title for every cell of a row: the flow cells of
        // a flow series have empty titles, every solute value a computed
        // and a (never filled) measured title.
        std::string header = "Name;" + timeTitle(timeunit) + labels[0] + labels[1] + "bew;" +
                             (flowSeries ? std::string(";;") : labels[2] + labels[3]) + "qbew;";
        for (int32_t k = 0; k < 2 * nrho; ++k) header += FIXEDTEXT::trimRight(t.densityLabels[static_cast<size_t>(k)]);
        for (int32_t k = 0; k < nspec; ++k) {
            // A solute gets two titles from one label: "rhf_1(mmol/l);" is followed by
            // "rhf_1m(mmol/l);".
            const std::string& s = t.soluteLabels[static_cast<size_t>(k)];
            header += s + s.substr(0, 5) + "m" + s.substr(5);
        }
        if (!writeTableLine(t.file, header, kRoutine, status)) return;
    }
    // After a cancelled choice no table is open, and the call goes through without writing.
    if (t.file.open && firstPresent > 0) {
        const std::string cell1 = seriesNameCell(name);
        const double f = flowFactor(flowunit);
        const float hn = GNG.units.hnoffset;
        // For one time the densities come first and then the solutes. With 2 densities and 3
        // solutes, density 1 at time 4 is at 0 + 5 * 3 = 15.
        const size_t stride = static_cast<size_t>(nrho + nspec);
        // Gives a missing value when the run has no flows or the series or time lies outside the
        // array, so the cells below stay empty.
        auto flowAt = [&](int32_t v, int32_t i) {
            if (!GNG.gngpeq.allocated || iser < 1 || iser > GNG.gngpeq.extent[0] || i > GNG.gngpeq.extent[2])
                return kMissing * 2.0f;
            return GNG.gngpeq.at(iser, v, i);
        };
        for (int32_t i = 1; i <= ntimes; ++i) {
            const float hc = at(hcalc, i);
            // No line without a computed head.
            if (!present(hc)) continue;
            const float stored = at(hmeas, i);
            // A stored measured head of exactly zero counts as not measured.
            const bool hmThere = withmeas && present(stored) && stored != 0.0f;
            const bool flagged = hmThere && stored <= -5000.0f;
            // Flagged heads are stored lowered by 10000: -9950 stands for 50 and gets a "*" in the
            // column "bew".
            const double hm = flagged ? static_cast<double>(stored) + 10000.0 : static_cast<double>(stored);
            std::string line = cell1 + ";";
            const bool bothHeads = present(stored) && stored != 0.0f;
            // Head or flow is decided anew for each row. In date tables with both values the
            // measured one is tested, otherwise the calculated one.
            const bool rowFlow = std::fabs(dates && bothHeads ? stored : hc) >= 1.0e10f;
            if (!rowFlow) {
                line += timeCell(times[static_cast<size_t>(i - 1)], timeunit, 3) + ";" + singleText(hc - hn, 3) + ";";
                // Value and flag are two cells, so an absent measurement needs two separators to
                // keep the columns in line.
                line += hmThere ? singleText(hm - hn, 3) + ";" + (flagged ? "*" : " ") + ";" : std::string(";;");
                const float qc = flowAt(1, i), qm = flowAt(2, i);
                line += withflow && present(qc) ? singleText(qc * f, 8) + ";" : std::string(";");
                bool qmThere = withflow && present(qm);
                // In tables by time a measured flow of zero without a measured head is taken as
                // not measured. In date tables it is shown, and its flag cell gets a "0".
                if (qmThere && !dates && qm == 0.0f && !hmThere) qmThere = false;
                line += qmThere ? singleText(qm * f, 8) + ";" + (qm * f == 0.0 ? "0" : " ") + ";" : std::string(";;");
            } else {
                // Time and flows get 8 decimals instead of 3 in this case: a table by time with
                // measurements where either there are no flow arrays and this row has a measured
                // value, or there are and it has none.
                const bool wide = !dates && withmeas &&
                                  ((!withflow && present(stored) && stored != 0.0f) || (withflow && !hmThere));
                const int32_t d = wide ? 8 : 3;
                line += timeCell(times[static_cast<size_t>(i - 1)], timeunit, wide ? 8 : 3) + ";";
                // The factor 1e-20 undoes the storage form: 5e19 becomes 0.5 m3/s before the unit
                // factor. The head offset does not apply to flows.
                line += singleText(hc * 1.0e-20 * f, d) + ";";
                line += withmeas && present(stored) && stored != 0.0f ? singleText(stored * 1.0e-20 * f, d) + ";" : ";";
                // The four cells after the two flows, which a row of heads would fill, stay empty.
                line += ";;;;";
            }
            for (int32_t k = 1; k <= nrho; ++k) {
                const size_t c = static_cast<size_t>(k - 1) + stride * static_cast<size_t>(i - 1);
                // The defaults for short arrays differ because the tests do: calculated values go
                // by present(), measured ones have to exceed 1e-9, so 0 leaves an empty cell. The
                // pH is taken from the stored value without the density factor.
                const float calc = c < rhocalc.size() ? rhocalc[c] : kMissing * 2.0f;
                const float meas = c < rhomeas.size() ? rhomeas[c] : 0.0f;
                const bool asPh = t.ph && k == nrho;
                line += present(calc) ? (asPh ? densityCell(pH(calc)) : densityCell(t.densityFactor * calc)) : ";";
                line += meas > 1.0e-9f ? (asPh ? densityCell(pH(meas)) : densityCell(t.densityFactor * meas)) : ";";
            }
            for (int32_t k = nrho + 1; k <= nrho + nspec; ++k) {
                const size_t c = static_cast<size_t>(k - 1) + stride * static_cast<size_t>(i - 1);
                const float calc = c < rhocalc.size() ? rhocalc[c] : kMissing * 2.0f;
                // The second separator is the empty cell under the measured title. Solutes are
                // written as stored, since their label has a fixed unit.
                line += (present(calc) ? densityCell(calc) : std::string(";")) + ";";
            }
            // Name and date keep their points. Without dates the time is a number and is converted
            // as well, so just the name is skipped.
            decimalLine(line, dates ? 2 : 1);
            if (!writeTableLine(t.file, line, kRoutine, status)) return;
        }
    }
    // Also reached by a last series without values, so that the table of the run is still
    // completed. Without an open table it does nothing.
    if (mode == 0 || mode == 3) closeTable(t.file, kRoutine, status);
}

// Fetches the values of the chosen wells and passes them to GEOTABLP one by one as a single run,
// so that they share one table. It returns false on an error; a cancelled choice is no error.
bool measuredSeriesTables(std::span<const int32_t> wells, std::span<const float> times, int32_t nt, int32_t timeKind,
                          int32_t flowUnit, int32_t nDens, int32_t nFurther, int32_t& status) {
    const int32_t C = std::max(nDens, 0) + std::max(nFurther, 0);
    std::vector<float> pem;
    int32_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    // The density array is read just when components are asked for. Otherwise pem stays empty, and
    // property() gives missing values.
    if (const int32_t index = MEMNR(ARR::geopemt); index != 0 && C > 0) {
        int32_t length = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return false;
        // Dimensions reported as 0 count as 1, so that an array with fewer than four dimensions
        // gets its right size.
        pem.resize(static_cast<size_t>(d1) * std::max(d2, 1) * std::max(d3, 1) * std::max(d4, 1));
        MEMRDR(index, pem, status);
        if (status != 0) return false;
    }
    // Indices count from 1 and the well runs fastest. With d1 = 10, d2 = 2 and d3 = 3, well 4, set
    // 2, component 1, time 2 is at 3 + 10 * (1 + 2 * 3) = 73. Set 1 holds the calculated values
    // and set 2 the measured ones.
    auto property = [&](int32_t well, int32_t set, int32_t c, int32_t t) {
        if (pem.empty() || well > d1 || c > d3 || t > std::max(d4, 1)) return kMissing * 2.0f;
        return pem[static_cast<size_t>(well - 1) +
                   static_cast<size_t>(d1) * ((set - 1) + static_cast<size_t>(d2) * ((c - 1) + static_cast<size_t>(d3) * (t - 1)))];
    };
    // The result has nt values in any case; times or wells outside the array stay missing.
    auto series = [&](int32_t well, int32_t set) {
        std::vector<float> s(static_cast<size_t>(std::max(nt, 0)), kMissing * 2.0f);
        if (GNG.gngpeg.allocated && well >= 1 && well <= GNG.gngpeg.extent[0])
            for (int32_t t = 1; t <= nt && t <= GNG.gngpeg.extent[2]; ++t) s[static_cast<size_t>(t - 1)] = GNG.gngpeg.at(well, set, t);
        return s;
    };
    // One flag for all tables of the range: a measured head, or a measured
    // density, at some time of some well.
    bool withmeas = false;
    for (const int32_t w : wells) {
        // Set 2 is the measured head. The search stops at the first find, and of the components
        // just the densities count, not the solutes.
        const std::vector<float> hm = series(w, 2);
        for (int32_t t = 1; t <= nt && !withmeas; ++t) {
            const float v = hm[static_cast<size_t>(t - 1)];
            if (v > kMissing && v != 0.0f) withmeas = true;
            for (int32_t c = 1; c <= nDens && !withmeas; ++c)
                if (property(w, 2, c, t) > 1.0e-9f) withmeas = true;
        }
    }
    const bool withflow = GNG.gngpeq.allocated;
    const int32_t n = static_cast<int32_t>(wells.size());
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t w = wells[static_cast<size_t>(j - 1)];
        std::vector<float> calc(static_cast<size_t>(C) * std::max(nt, 0)), meas(calc.size());
        for (int32_t t = 1; t <= nt; ++t)
            for (int32_t c = 1; c <= C; ++c) {
                // The same layout that GEOTABLP reads: components fastest, then time, with C
                // values for each time.
                calc[static_cast<size_t>(c - 1) + static_cast<size_t>(C) * (t - 1)] = property(w, 1, c, t);
                meas[static_cast<size_t>(c - 1) + static_cast<size_t>(C) * (t - 1)] = property(w, 2, c, t);
            }
        // Four wells give the modes 1, 2, 2, 3, two wells 1 and 3, and a single well 0.
        const int32_t mode = n == 1 ? 0 : (j == 1 ? 1 : (j == n ? 3 : 2));
        const std::string name = FIXEDTEXT::fit(static_cast<size_t>(w - 1) < GNG.gngpnam.size()
                                                    ? std::string_view(GNG.gngpnam[static_cast<size_t>(w - 1)])
                                                    : std::string_view(),
                                                32);
        // The results of series() are temporaries that end with this statement, so GEOTABLP must
        // not keep anything that points into them.
        GEOTABLP(name, {times, series(w, 1), series(w, 2), calc, meas, nt, nDens, nFurther, withmeas, withflow, w},
                 timeKind, flowUnit, mode, status);
        if (status > 0) return false;
        // A cancelled choice ends the series.
        if (mode == 1 && lastChoiceCancelled()) break;
    }
    return true;
}

// Uses the same modes as GEOTABLP, with the table kept in g_groups between the calls. The file
// name is proposed from the group of the opening call. An opening call opens the table even if the
// group has no values.
void GEOTABLGP(std::string_view name, std::span<const float> times, int32_t ntimes, int32_t timeunit,
               int32_t flowunit, int32_t mode, int32_t igrp, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablgp";
    ntimes = std::min(ntimes, static_cast<int32_t>(times.size()));
    const bool en = english();
    const bool dates = timeunit > 5;
    if (mode == 0 || mode == 1) {
        if (!openTable(g_groups, "gangline", seriesFileName(name), AppendText::kFileAlreadyExists, kRoutine, status))
            return;
        const std::string u = graphFlowUnit(flowunit);
        const std::string header = "Name;" + timeTitle(timeunit) + (en ? "qc(" : "qb(") + u + ");" +
                                   (en ? "qm(" : "qg(") + u + ");" + "qbew;";
        if (!writeTableLine(g_groups, header, kRoutine, status)) return;
    }
    if (g_groups.open) {
        const std::string cell1 = seriesNameCell(name);
        const double f = flowFactor(flowunit);
        const Series<float>& g = GNG.gnggval;
        for (int32_t i = 1; i <= ntimes; ++i) {
            // Group and time are checked before the array is read; as the extents do not change
            // within the loop, the first failure ends it.
            if (!g.allocated || igrp < 1 || igrp > g.extent[0] || i > g.extent[2]) break;
            const float qc = g.at(igrp, 1, i), qm = g.at(igrp, 2, i);
            // The calculated flow decides on the row: a time with just a measured value is left
            // out.
            if (!present(qc)) continue;
            std::string line = cell1 + ";" + timeCell(times[static_cast<size_t>(i - 1)], timeunit, 4) + ";" +
                               singleText(qc * f, 4) + ";";
            // The last cell marks a measured flow of zero with "0"; without a measurement both
            // cells stay empty.
            line += present(qm) ? singleText(qm * f, 4) + ";" + (qm * f == 0.0 ? "0" : " ") + ";" : std::string(";;");
            decimalLine(line, dates ? 2 : 1);
            if (!writeTableLine(g_groups, line, kRoutine, status)) return;
        }
    }
    if (mode == 0 || mode == 3) closeTable(g_groups, kRoutine, status);
}

// Writes a complete table for one water in a single call. The file name is fixed and no question
// is asked; an existing file is replaced when the table closes.
void GEOTABLRES(std::string_view name, std::span<const float> times, std::span<const float> levels,
                std::span<const float> discharges, int32_t count, int32_t timeKind, int32_t flowUnit, int32_t water,
                int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablres";
    count = std::min(count, static_cast<int32_t>(times.size()));
    const bool en = english();
    const bool dates = timeKind > 5;
    std::string folder;
    if (!tableFolder("gangline", folder, status)) return CATERR(kRoutine);
    // The file of the water: blanks and "/" of its name become "_".
    const std::string fileName = proposedName(FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 17)));
    TableFile table;
    if (!createTable(table, folder + fileName + ".txt", kRoutine, status)) return;
    // The sixth entry belongs to l/s, for which masses are given per day; fm below has to match
    // it.
    static constexpr std::array<const char*, 6> kMass = {"(kg/s)  ", "(kg/min)", "(kg/h)  ",
                                                         "(kg/d)  ", "(kg/a)  ", "(kg/d)  "};
    const std::string u = graphFlowUnit(flowUnit), mu = kMass[static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1)];
    std::string header = std::string("Name;") + (dates ? (en ? "Date;" : "Datum;") : (en ? "Time;" : "Zeit;"));
    for (const std::string& h :
         {std::string(GNG.units.hnoffset == 0.0f ? "h (m NHN);" : "h (m HN);"), "q " + u + ";", "qzu " + u + ";",
          "mzu " + mu + ";", "qab " + u + ";", "mab " + mu + ";"})
        header += FIXEDTEXT::trimRight(h);
    if (!writeTableLine(table, header, kRoutine, status)) return;
    std::vector<float> masses;
    int32_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    if (const int32_t index = MEMNR(ARR::tramares); index != 0) {
        int32_t length = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status == 0) {
            masses.resize(static_cast<size_t>(d1) * std::max(d2, 1) * std::max(d3, 1) * std::max(d4, 1));
            MEMRDR(index, masses, status);
        }
        if (status != 0) {
            // The header is already written at this point. Abandoning the table keeps it from
            // replacing an existing file.
            abandonTable(table);
            return CATERR(kRoutine);
        }
    }
    // With unit 6, 0.002 m3/s are shown as 2 l/s, but 0.002 kg/s as 0.002 * 86400 = 172.8 kg/d.
    // For the other units both factors are equal.
    const double f = flowFactor(flowUnit), fm = flowUnit == 6 ? 86400.0 : flowFactor(flowUnit);
    const std::string cell1 = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 13));
    for (int32_t i = 1; i <= count; ++i) {
        const size_t at = static_cast<size_t>(i - 1);
        const float level = at < levels.size() ? levels[at] : kMissing * 2.0f;
        const float q = at < discharges.size() ? discharges[at] : kMissing * 2.0f;
        std::string line = cell1 + ";" + (dates ? timeCell(times[at], timeKind, 0)
                                                : HYDROTABLE::fixedForm(times[at] / timeDivisor(timeKind), 11, 0)) +
                           ";";
        // Level and discharge are needed together; without one of them the six cells after the
        // time stay empty, and the row is still written.
        if (!present(level) || !present(q)) {
            line += ";;;;;;";
        } else {
            line += HYDROTABLE::fixedForm(level - GNG.units.hnoffset, 10, 3) + ";";
            line += HYDROTABLE::scientificForm(std::fabs(q) < 1.0e-9f ? 0.0 : q * f, 12, 5) + ";";
            for (int32_t v = 1; v <= 4; ++v) {
                // Value v runs fastest, then the water, and the third dimension stays at its first
                // entry. With d1 = 4, d2 = 5 and d3 = 1, water 2 at time 3 starts at 4 * (1 + 5 *
                // 2) = 44.
                const size_t m = static_cast<size_t>(v - 1) +
                                 static_cast<size_t>(d1) * ((water - 1) + static_cast<size_t>(d2) * static_cast<size_t>(d3) * (i - 1));
                const bool there = !masses.empty() && water >= 1 && water <= d2 && i <= d4 && m < masses.size();
                // Values 1 and 3 are the flows in and out and take f; 2 and 4 are their masses and
                // take fm, in the order of the titles.
                const double value = there ? masses[m] * (v % 2 == 1 ? f : fm) : 0.0;
                line += there ? HYDROTABLE::exponentForm(value, 12, 5) + ";" : std::string(";");
            }
        }
        if (dates) {
            decimalLine(line, 2);
        } else {
            decimalFrom(line, 1);
        }
        if (!writeTableLine(table, line, kRoutine, status)) return;
    }
    closeTable(table, kRoutine, status);
}

}  // namespace HYDROGRAPH

// Puts both runs back to their start. The tables are abandoned before their objects are replaced,
// as the new objects no longer know the open units. With the labels empty again, the next GEOTABLP
// call rebuilds them, and the density unit and pH columns are chosen anew.
VELDRA_SUBSYSTEM(toolbox_series_tables, [] {
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_measured.file);
    HYDROGRAPH::g_measured = HYDROGRAPH::MeasuredTable{};
    HYDROGRAPH::abandonTable(HYDROGRAPH::g_groups);
    HYDROGRAPH::g_groups = HYDROGRAPH::TableFile{};
})
