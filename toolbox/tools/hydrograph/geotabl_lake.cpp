// The balance tables of lakes (limnology values of the saved run).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "geotabl.h"
#include "hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Layer l takes character l: 9 gives "9", 10 gives "a", 35 gives "z". The 36th is "*", which
// layerLabel also uses for higher layers.
constexpr std::string_view kLayerCharacters = "123456789abcdefghijklmnopqrstuvwxyz*";

std::string sci(double v) {
    return HYDROTABLE::scientificForm(v, 12, 5);
}

// The label of groundwater layer l (at most 8 characters).
bool layerLabel(int32_t l, const std::string& code, const std::string& groups, std::string& label, int32_t& status) {
    // A group name of two or more characters is the label itself. Otherwise a key is looked up
    // with GEOTRANS: code "abc" with group "3" gives "abc_3", and without groups layer 10 gives
    // "abca". groups must hold 8 characters for each layer up to l.
    const bool named = !groups.empty();
    const std::string group =
        named ? FIXEDTEXT::trimRight(std::string_view(groups).substr(8 * static_cast<size_t>(l - 1), 8)) : "*";
    if (group.size() >= 2) {
        label = group;
        return true;
    }
    const char character = l >= 1 && l <= 36 ? kLayerCharacters[static_cast<size_t>(l - 1)] : '*';
    const std::string key = named ? code + "_" + group : code + std::string(1, character);
    std::string legend, shortName, annotation;
    TLV::GEOTRANS(FIXEDTEXT::fit(key, 12), legend, shortName, annotation, status);
    if (status != 0) return false;
    label = FIXEDTEXT::trimRight(FIXEDTEXT::fit(legend, 8));
    // A blank legend would leave a column without a name, so the layer's character takes its
    // place.
    if (label.empty()) label = std::string(1, character);
    return true;
}

}  // namespace

// Splits the values of one lake into area, leading values and exchanges, with the value index
// running fastest and then time. nt must not be negative, as it sizes the arrays.
void lakeSections(int32_t lake, int32_t nt, LakeSections& s) {
    s = LakeSections{};
    const Series<double>& g = GNG.gnglake;
    const int32_t version = GNG.ganghead[GANGLINE::kGroupVariant];
    // Variant 7 has the area in front of the leading values, and variant 5 has one leading value
    // less. Of 16 values, variant 7 leaves 16 - 6 - 1 = 9 exchanges and variant 5 leaves 16 - 5 =
    // 11.
    const int32_t lead = version == 5 ? 5 : 6, skip = version == 7 ? 1 : 0;
    const int32_t nv = g.allocated ? g.extent[0] : 0;
    const int32_t m = std::max(nv - lead - skip, 0);
    s.exchangeCount = m;
    s.area.assign(static_cast<size_t>(nt), 0.0);
    s.leading.assign(static_cast<size_t>(lead) * nt, 0.0);
    s.exchange.assign(static_cast<size_t>(m) * nt, 0.0);
    // The sections are already sized and filled with zeros, so a lake outside the array still
    // gives GEOTABLIM sections for nt times. Times beyond the stored ones stay zero in the same
    // way.
    if (!g.allocated || lake < 1 || lake > g.extent[1]) return;
    for (int32_t t = 1; t <= nt && t <= g.extent[2]; ++t) {
        if (skip == 1) s.area[static_cast<size_t>(t - 1)] = g.at(1, lake, t);
        for (int32_t v = 1; v <= lead; ++v) s.leading[static_cast<size_t>(v - 1) + static_cast<size_t>(lead) * (t - 1)] = g.at(skip + v, lake, t);
        for (int32_t v = 1; v <= m; ++v)
            s.exchange[static_cast<size_t>(v - 1) + static_cast<size_t>(m) * (t - 1)] = g.at(skip + lead + v, lake, t);
    }
}

// Reads the names, finds the series and layers that have something to show, and then builds
// heading and rows from the same two activity lists. A column added to one of them has to be added
// to the other at the same place.
void GEOTABLIM(std::string_view name, std::span<const float> times, std::span<const double> areas,
               std::span<const double> records, std::span<const double> exchanges, int32_t A, int32_t B, int32_t L,
               int32_t N, int32_t offset, int32_t flowUnit, float hnoffset, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "geotablim";
    const bool en = english();
    // The offset is stored for the whole program and stays in force after this call.
    GNG.units.hnoffset = hnoffset;
    const int32_t version = GNG.ganghead[GANGLINE::kGroupVariant];
    const int32_t lead = version == 5 ? 5 : 6;
    const int32_t S = std::max(A, 0) + std::max(B, 0);
    L = std::max(L, 0);
    // Values for one time: S series first, then an inflow and an outflow for each layer. With S =
    // 5 and L = 4 that is 5 + 8 = 13, and the exchanges must be laid out with this stride.
    const size_t per = static_cast<size_t>(S) + 2 * static_cast<size_t>(L);
    std::string folder;
    if (!tableFolder("ganglinb", folder, status)) return CATERR(kRoutine);
    if (N > 30000 || S > 5000) {
        CatValues v;
        CATMESS("DEDADUR", 40, v, status);
        if (status == 0) status = 4;
        return CATERR(kRoutine);
    }
    // The lambdas below index these spans without a check of their own, so their sizes have to be
    // settled here.
    if (records.size() < static_cast<size_t>(lead) * std::max(N, 0) || exchanges.size() < per * std::max(N, 0) ||
        times.size() < static_cast<size_t>(std::max(N, 0))) {
        GANGLINE::damagedFile(name, status);
        return CATERR(kRoutine);
    }
    std::vector<std::string> dates(static_cast<size_t>(std::max(N, 0)));
    // Kind 6 selects the date form of timeCell; the decimals do not matter there.
    for (int32_t m = 1; m <= N; ++m) dates[static_cast<size_t>(m - 1)] = timeCell(times[static_cast<size_t>(m - 1)], 6, 0);
    std::string names(12 * static_cast<size_t>(S), ' ');
    if (S > 0) {
        // The names of this lake's exchange partners, 12 characters each, start behind the offset
        // that the caller counted.
        MEMRC1(MEMNR(ARR::georbn), names, offset + 1, offset + S, status);
        if (status != 0) return CATERR(kRoutine);
    }
    std::string groups;
    if (const int32_t g = MEMNR(ARR::geobilgn); g != 0 && L > 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(g, length, d1, d2, d3, d4, status);
        if (status != 0) return CATERR(kRoutine);
        // Sized for the larger of d1 and L and filled with blanks, so that layerLabel can cut out
        // a name for layers beyond the stored groups. Without the array groups stays empty, and
        // layerLabel goes by the layer number.
        groups.assign(8 * static_cast<size_t>(std::max(d1, L)), ' ');
        MEMRC1(g, groups, 1, d1, status);
        if (status != 0) return CATERR(kRoutine);
    }
    auto ex = [&](int32_t m, size_t j) { return exchanges[j + per * static_cast<size_t>(m - 1)]; };
    auto missing = [](double v) { return v <= static_cast<double>(HYDROTABLE::kMissing); };
    // The active series and layers.
    std::vector<bool> activeSeries(static_cast<size_t>(S), false), activeLayer(static_cast<size_t>(L), false);
    // A series gets a column as soon as one present value exceeds 1e-12 in size; series with
    // nothing but zeros or missing values are left out.
    for (int32_t j = 0; j < S; ++j)
        for (int32_t m = 1; m <= N && !activeSeries[static_cast<size_t>(j)]; ++m)
            if (!missing(ex(m, static_cast<size_t>(j))) && std::fabs(ex(m, static_cast<size_t>(j))) > 1.0e-12)
                activeSeries[static_cast<size_t>(j)] = true;
    // Side 0 is the inflow and side 1 the outflow. With S = 5, layer 3 and side 1 the index is 5 +
    // 4 + 1 = 10. Values below 1e-12 in size count as exactly zero, which the activity test relies
    // on.
    auto layerValue = [&](int32_t m, int32_t l, int32_t side) {
        const double v = ex(m, static_cast<size_t>(S) + 2 * static_cast<size_t>(l - 1) + static_cast<size_t>(side));
        return std::fabs(v) < 1.0e-12 ? 0.0 : v;
    };
    // One missing value in one layer switches the activity rule below for all layers.
    bool anyMissing = false;
    for (int32_t m = 1; m <= N; ++m)
        for (int32_t l = 1; l <= L; ++l)
            for (int32_t side = 0; side <= 1; ++side) anyMissing = anyMissing || layerValue(m, l, side) < -1.0e37;
    for (int32_t l = 1; l <= L; ++l) {
        bool active = false;
        // Under this rule one time decides, the second or, with a single time, the first: a layer
        // whose inflow is present there gets its columns even if it is zero. The other rule wants
        // a nonzero value at some time.
        if (A == 1 || anyMissing) {
            active = N >= 1 && layerValue(std::min(2, N), l, 0) > -1.0e37;
        } else {
            for (int32_t m = 1; m <= N && !active; ++m) {
                const double a = layerValue(m, l, 0), b = layerValue(m, l, 1);
                active = a >= -5.0e37 && b >= -5.0e37 && (a != 0.0 || b != 0.0);
            }
        }
        activeLayer[static_cast<size_t>(l - 1)] = active;
    }
    const bool layers = std::find(activeLayer.begin(), activeLayer.end(), true) != activeLayer.end();
    const std::string code = FIXEDTEXT::fit(name, 3);

    // The heading.
    std::string heading;
    // The three headings follow the record variants: 5 has no precipitation, and 7 adds the area.
    // The open "Q_" at the end is completed by the flow unit below, as in "Q_m{3}/d".
    if (version == 5) {
        heading = en ? "xxx__Date;Day;Volume;Water level;Surf._runoff;Evaporation;Q_"
                     : "xxx__Datum;Tag;Volumen;Wasserstand;Ober_Zufluss;Zehrung;Q_";
    } else if (version == 6) {
        heading = en ? "xxx__Date;Day;Volume;Water level;Surf.runoff;Precipitation;Evaporation;Q_"
                     : "xxx__Datum;Tag;Volumen;Wasserstand;Ober_Zufluss;Niederschlag;Verdunstung;Q_";
    } else {
        // The German word is split into two literals because the "c" after the escape is a
        // hexadecimal digit and would be read as part of it.
        heading = en ? "xxx__Date;Day;Area;Volume;Water level;Surf.runoff;Precipitation;Evaporation;Q_"
                     : "xxx__Datum;Tag;Fl\xE4" "che;Volumen;Wasserstand;Ober_Zufluss;Niederschlag;Verdunstung;Q_";
    }
    // code is padded to exactly three characters, so it takes the place of "xxx" without moving
    // the rest.
    heading.replace(0, 3, code);
    static constexpr std::array<const char*, 6> kUnits = {"m{3}/s", "m3_min", "m{3}/h", "m{3}/d", "m{3}/a", "l/s"};
    heading += kUnits[static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1)];
    for (int32_t j = 0; j < S; ++j)
        if (activeSeries[static_cast<size_t>(j)])
            heading += ";" + FIXEDTEXT::trimRight(code + "_to_" + names.substr(12 * static_cast<size_t>(j), 3));
    // Kept apart from the heading because variant 7 puts the sums before the layer columns and the
    // others put them after.
    std::string layerHeadings;
    for (int32_t l = 1; l <= L; ++l) {
        if (!activeLayer[static_cast<size_t>(l - 1)]) continue;
        std::string label;
        if (!layerLabel(l, code, groups, label, status)) return CATERR(kRoutine);
        layerHeadings += ";" + FIXEDTEXT::trimRight(FIXEDTEXT::fit((en ? "qin_" : "qzu_") + label, 12));
        // Both prefixes have four characters, so that a label of eight fills the 12 characters of
        // the title; this is why the English "qout" has no underscore.
        layerHeadings += ";" + FIXEDTEXT::trimRight(FIXEDTEXT::fit((en ? "qout" : "qab_") + label, 12));
    }
    const std::string closing =
        layers ? (en ? ";qin_sum_gwl;qout_sum_gwl;error(m3)" : ";qzu_sum_gwl;qab_sum_gwl;error(m3)") : ";error(m3)";
    heading += version == 7 ? closing + layerHeadings : layerHeadings + closing;

    const std::string file = folder + FIXEDTEXT::trimRight(name) + ".lim";
    TableFile table;
    // No CATERR on these returns: createTable and writeTableLine have already put the routine on
    // the traceback.
    if (!createTable(table, file, kRoutine, status)) return;
    if (!writeTableLine(table, heading, kRoutine, status)) return;

    std::string first = dates.empty() ? std::string(10, ' ') : dates[0];
    float t1 = 0.0f;
    // The start is read back from the date text, as tm is for each row, so the day number counts
    // calendar dates: a difference of 172800 s gives day 2.
    TLV::GEODAT(first, t1, 1);
    const double f = flowFactor(flowUnit);
    auto rec = [&](int32_t m, int32_t v) { return records[static_cast<size_t>(v - 1) + static_cast<size_t>(lead) * (m - 1)]; };
    for (int32_t m = 1; m <= N; ++m) {
        const double volume = rec(m, 1), level = rec(m, 2), inflow = rec(m, 3);
        // Before the lake exists.
        if (volume == 0.0 && level == 0.0 && inflow == 0.0) continue;
        std::string date = dates[static_cast<size_t>(m - 1)];
        float tm = 0.0f;
        TLV::GEODAT(date, tm, 1);
        const double day = std::round(static_cast<float>((tm - t1) / 86400.0f));
        // Variant 5 has evaporation in fourth place, where the others have precipitation. The
        // outflow is the last leading value in either case.
        const double precipitation = version == 5 ? 0.0 : rec(m, 4) * f;
        const double evaporation = (version == 5 ? rec(m, 4) : rec(m, 5)) * f;
        double outflow = rec(m, lead) * f;
        if (std::fabs(rec(m, lead)) < 1.0e-9) outflow = 0.0;
        std::string line = dates[static_cast<size_t>(m - 1)] + ";" + std::to_string(static_cast<long long>(day)) + ";";
        if (version == 7) line += std::to_string(static_cast<long long>(std::round(areas[static_cast<size_t>(m - 1)]))) + ";";
        line += fixedText(volume, 3) + ";" + fixedText(level - hnoffset, 3) + ";" + sci(inflow * f);
        if (version != 5) line += ";" + sci(precipitation);
        line += ";" + sci(evaporation) + ";" + sci(outflow);
        // The balance in the chosen flow unit. The outflow is added, so it counts with its stored
        // sign; the series are subtracted further down, and the layers enter as inflow minus
        // outflow.
        double R = inflow * f + precipitation - evaporation + outflow;
        for (int32_t j = 0; j < S; ++j) {
            if (!activeSeries[static_cast<size_t>(j)]) continue;
            const double v = ex(m, static_cast<size_t>(j));
            // A missing value leaves an empty cell, which keeps the later columns in place, and
            // does not enter the balance.
            if (missing(v)) {
                line += ";";
                continue;
            }
            line += ";" + sci(v * f);
            R -= v * f;
        }
        std::string layerCells;
        double inSum = 0.0, outSum = 0.0;
        for (int32_t l = 1; l <= L; ++l) {
            if (!activeLayer[static_cast<size_t>(l - 1)]) continue;
            for (int32_t side = 0; side <= 1; ++side) {
                const double v = layerValue(m, l, side);
                if (missing(v)) {
                    layerCells += ";";
                    continue;
                }
                layerCells += ";" + sci(v * f);
                (side == 0 ? inSum : outSum) += v * f;
            }
        }
        R += inSum - outSum;
        double error = 0.0;
        // Change of volume not explained by the flows, in m3; R / f is back in m3/s. From 1000 to
        // 1500 m3 in 100 s with R / f = 5 the error is 1500 - 1000 - 500 = 0. The first time has
        // no predecessor and gets 0. The previous record is used even if its row was skipped.
        if (m > 1) error = volume - rec(m - 1, 1) - (static_cast<double>(times[static_cast<size_t>(m - 1)]) - times[static_cast<size_t>(m - 2)]) * R / f;
        const std::string sums = (layers ? ";" + sci(inSum) + ";" + sci(outSum) : std::string()) + ";" + sci(error);
        // The same order as in the heading, where closing and layerHeadings change places for
        // variant 7.
        line += version == 7 ? sums + layerCells : layerCells + sums;
        // One field is skipped so that the points of the date stay.
        decimalLine(line, 1);
        if (!writeTableLine(table, line, kRoutine, status)) return;
    }
    closeTable(table, kRoutine, status);
}

}  // namespace HYDROGRAPH
