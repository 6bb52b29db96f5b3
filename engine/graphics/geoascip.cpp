// The boundary hydrograph text table "boundary.txt": the hydrographs of the
// boundary series that the output mask "amaske" selects, one line per series
// and output time, with decimal commas.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/output/output_internal.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/formats/gangturn.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_graphics.h"
#include "foundation/formats/hydrograph_table.h"
#include "foundation/formats/running_store.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

// The table that GEOTABLR holds open between its calls.
SAFEFILE::Replacement g_table;

// A value in the exponent form of 13 columns with 5 decimals and a zero
// before the point (0.12345E+03).
std::string exponentForm(double value) {
    // Width and decimals are fixed here so that the mass, density and pH cells of a row are cut
    // alike and stand under headings of 13 characters.
    return HYDROTABLE::exponentForm(value, 13, 5);
}

// The discharge in scientific form, one digit before the point.
std::string scientific(double value) {
    // The value 123.45 gives 1.23450E+02, eleven characters, which the width of 13 pads with two
    // blanks on the left, as wide as the cells of exponentForm.
    char text[40];
    std::snprintf(text, sizeof text, "%13.5E", value);
    return text;
}

// OUTPUT 35: the table (its last 64 characters) and why it cannot be
// written, errno of the step that failed; status positive.
void writeFailed(std::string_view file, int32_t& status) {
    // A failed step can leave errno at 0, which would read as success in the message; EIO stands
    // in for it then.
    OUTPUTWORK::cannotWrite(file, std::strerror(errno != 0 ? errno : EIO), status);
}

}  // namespace

// The temporary file is dropped first, while the object still knows it; the assignment then clears
// what is left of target, mode and owner. GEOASCIP calls this after any failure.
void resetBoundaryTable() {
    SAFEFILE::discard(g_table);
    g_table = SAFEFILE::Replacement{};
}

namespace {

std::string boundaryTableState() {
    return SUBSYSTEM::StateText()("target", g_table.target)("temporary", g_table.temporary)("unit", g_table.unit)(
               "mode", static_cast<uint32_t>(g_table.mode))("owner", g_table.owner)("group", g_table.group)
        .text();
}

}  // namespace

VELDRA_SUBSYSTEM_AT(boundary_table, resetBoundaryTable, kOpenFiles)
VELDRA_SUBSYSTEM_STATE(boundary_table, boundaryTableState)

std::string boundaryTableFolder() {
    return GANGTURN::markerFolder();
}

// One table takes several calls: state 0 opens it, writes the header and then the rows of series
// j, state 1 appends the rows of a further series, and state 2 puts the finished table in place.
// Between the calls the table lives in g_table, so two tables cannot be written side by side. The
// series number j counts from 1 and is not used in state 2.
void GEOTABLR(std::string_view file, std::string_view shown, int32_t j, const BoundarySeries& series,
              const ModelTime& units, int32_t state, int32_t& status) {
    status = 0;
    const std::span<const float> times = series.times, heads = series.heads, flows = series.flows,
                                 concentrations = series.concentrations;
    const int32_t n = series.n, T = series.T, components = series.components;
    const int32_t timeUnit = units.timeUnit, flowUnit = units.flowUnit, densityUnit = units.densityUnit;
    auto fail = [&] {
        SAFEFILE::discard(g_table);
        CATERR("geotablr");
    };
    if (state == 2) {
        // Without an open table there is nothing to put in place, and status stays 0.
        if (!g_table.active()) return;
        if (!SAFEFILE::commit(g_table)) {
            writeFailed(file, status);
            if (status > 0) return CATERR("geotablr");
            return;
        }
        // A table the run's store holds is named when it goes in place.
        if (RUNNINGSTORE::isOpen()) return;
        CatValues v;
        const std::string name = FIXEDTEXT::trimRight(file);
        // The message takes 64 characters, so a longer path keeps its end, where the file name
        // stands: of 80 characters the first 16 are dropped.
        v.a(name.size() > 64 ? name.substr(name.size() - 64) : name, 64);
        CATMESS("OUTPUT", 50, v, status);
        if (status > 0) CATERR("geotablr");
        return;
    }
    // Time unit 6 means that the rows carry a date instead of a number, which changes the header,
    // the time cell and the start of the comma conversion below.
    const bool calendar = timeUnit == 6;
    // When the last component is the pH, it gets one column of its own at the end instead of a
    // mass and density pair. A single component is still treated as a density.
    const bool ph = RUN.control.transport.pHLast() && components > 1;
    // Four components with pH last give 3 pairs, four without pH give 4, and twenty are cut to 15.
    const int32_t pairs = std::clamp(ph ? components - 1 : components, 0, 15);
    // The clamp keeps the index inside the six-entry tables: a unit of 0 is taken as 1 and a unit
    // of 9 as 6.
    const size_t unitIndex = static_cast<size_t>(std::clamp(flowUnit, 1, 6) - 1);
    static constexpr std::array<const char*, 6> kFlowLabels = {"(m3/s)  ", "(m3/min)", "(m3/h)  ",
                                                                "(m3/d)  ", "(m3/a)  ", "(m3/d)  "};
    // The factors turn m3/s into the labelled unit and must keep the order of kFlowLabels. The
    // year has 365.25 days, 365.25 * 86400 = 31557600; the sixth unit is shown per day like the
    // fourth.
    static constexpr std::array<double, 6> kFlowFactors = {1.0, 60.0, 3600.0, 86400.0, 31557600.0, 86400.0};
    const double flowFactor = kFlowFactors[unitIndex];
    // The concentration label and factor by the concentration unit.
    static constexpr std::array<const char*, 6> kRhoLabels = {"(kg/m3)", "(g/l)  ", "(mg/l) ",
                                                               "(\xB5g/l) ", " mmol/l", " mol/l "};
    static constexpr std::array<double, 6> kRhoFactors = {1.0, 1.0, 1000.0, 1.0e6, 1.0, 0.001};
    // Units 1 to 4 are converted from kg/m3 and units 5 and 6 from mmol/l, so 2 kg/m3 show as 2000
    // mg/l and 2 mmol/l as 0.002 mol/l. Any other unit takes the first label with factor 1, so
    // label and number still agree.
    const bool knownUnit = densityUnit >= 1 && densityUnit <= 6;
    const std::string rhoLabel = knownUnit ? kRhoLabels[static_cast<size_t>(densityUnit - 1)] : kRhoLabels[0];
    const double rhoFactor = knownUnit ? kRhoFactors[static_cast<size_t>(densityUnit - 1)] : 1.0;

    if (state == 0) {
        // A table left open by an earlier run is dropped before a new one begins.
        SAFEFILE::discard(g_table);
        std::error_code ec;
        const std::filesystem::path target(FIXEDTEXT::trimRight(file));
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
        // Written where the run's store keeps it until it goes in place with
        // the hydrographs it shows.
        std::string path;
        bool staged = false;
        // The order matters: begin needs the path that stagedPath fills in, and is skipped when
        // that call fails.
        if (!RUNNINGSTORE::stagedPath(target.string(), path, staged) || !SAFEFILE::begin(path, true, g_table)) {
            writeFailed(file, status);
            if (status > 0) return fail();
            return;
        }
        const bool english = INSTALL.language == 1;
        // The header is put together cell by cell in the order in which the row loop below appends
        // its values; a column added in one place has to be added in the other.
        std::string header = calendar ? (english ? "   Name         Date     " : "   Name         Datum    ")
                                      : (english ? "   Name         Time   " : "   Name         Zeit   ");
        header += "   h(m NHN)  ";
        header += std::string("    q") + kFlowLabels[unitIndex];
        static constexpr std::array<const char*, 6> kMass = {"(kg/s)  ", "(kg/min)", "(kg/h)  ",
                                                             "(kg/d)  ", "(kg/a)  ", "(kg/d)  "};
        static constexpr std::array<const char*, 6> kMolar = {"(mol/s)  ", "(mol/min)", "(mol/h)  ",
                                                              "(mol/d)  ", "(mol/a)  ", "(mol/d)  "};
        // Units 5 and 6 are amounts of substance, so the mass column is then headed in mol per
        // time instead of kg per time. Its time base is that of the flow unit, as both use
        // unitIndex: m3/d goes with kg/d or mol/d.
        const bool molar = densityUnit == 5 || densityUnit == 6;
        for (int32_t k = 1; k <= pairs; ++k) {
            // The molar labels are one character longer than the mass labels, so their heading
            // starts with one blank less and both come out equally wide.
            header += molar ? " m" + HYDROTABLE::componentNumber(k) + kMolar[unitIndex]
                            : "  m" + HYDROTABLE::componentNumber(k) + kMass[unitIndex];
            header += " rho" + HYDROTABLE::componentNumber(k) + rhoLabel;
        }
        if (ph) header += "          pH " + std::string(13, ' ');
        // Trimming takes off the blanks that pad the last heading before the line end is added.
        header = FIXEDTEXT::trimRight(header) + "\n";
        if (std::fwrite(header.data(), 1, header.size(), UNITS::handle(g_table.unit)) != header.size()) {
            writeFailed(file, status);
            if (status > 0) return fail();
        }
    }
    // Rows need an open table; a call with state 1 that finds none writes nothing and leaves
    // status at 0.
    if (!g_table.active()) return;

    const HYDROTABLE::ResultColumns columns{pairs, ph, flowFactor, flowFactor, rhoFactor};
    std::vector<float> densities(static_cast<size_t>(std::max(components, 0)), 0.0f);
    for (int32_t t = 1; t <= T; ++t) {
        // The series run fastest, then the times: with n = 5, series j = 2 at time t = 3 is
        // element 1 + 5 * 2 = 11, counted from 0.
        const size_t at = static_cast<size_t>(j - 1) + static_cast<size_t>(n) * static_cast<size_t>(t - 1);
        // An index past the end reads as a missing value, so a short array gives a row of zeros
        // instead of a read outside it.
        const float hRead = at < heads.size() ? heads[at] : HYDROTABLE::kMissing;
        const float qRead = at < flows.size() ? flows[at] : HYDROTABLE::kMissing;
        // The densities of the series at this time (series fastest, then
        // component, then time).
        for (int32_t k = 1; k <= components; ++k) {
            // With n = 5 series and 2 components, series 2, component 2 at time 3 is element 1 + 5
            // * 1 + 5 * 2 * 2 = 26. When no concentrations were loaded, the bounds check below
            // turns each density into 0.
            const size_t c = static_cast<size_t>(j - 1) + static_cast<size_t>(n) * static_cast<size_t>(k - 1) +
                             static_cast<size_t>(n) * static_cast<size_t>(components) * static_cast<size_t>(t - 1);
            densities[static_cast<size_t>(k - 1)] = c < concentrations.size() ? concentrations[c] : 0.0f;
        }
        // A missing head or flow shows as zeros in every column.
        const HYDROTABLE::ResultRow row = HYDROTABLE::resultRow(hRead, qRead, densities, columns);
        std::string line = FIXEDTEXT::fit(shown, 13);
        char cell[64];
        if (calendar) {
            // GEODAT works on a text of ten characters and on a copy of the time, so the series'
            // own times stay as they are.
            std::string date(10, ' ');
            float time = times[static_cast<size_t>(t - 1)];
            GEODAT(date, time, 2);
            line += " " + FIXEDTEXT::fit(date, 10) + "  ";
        } else {
            // The division brings the stored time into the model's time unit.
            std::snprintf(cell, sizeof cell, "%11.3f", times[static_cast<size_t>(t - 1)] / timeUnitFactor(timeUnit));
            line += cell;
        }
        std::snprintf(cell, sizeof cell, "%10.3f", row.head);
        line += cell;
        line += "   ";
        line += scientific(row.flow);
        for (int32_t k = 1; k <= pairs; ++k) {
            line += exponentForm(row.mass[static_cast<size_t>(k - 1)]);
            line += exponentForm(row.density[static_cast<size_t>(k - 1)]);
        }
        // The row carries no usable pH when head or flow is missing, hence the explicit 0.
        if (ph) line += exponentForm(row.present ? row.pH : 0.0);
        // POITOCOM gets a line of at least 512 characters and reports in length how much of it
        // counts; the resize after it cuts the padding off again. In calendar rows the conversion
        // starts at 26, since name and date take 13 + 1 + 10 + 2 = 26 characters and the points of
        // the date are not decimal points.
        line.resize(std::max<size_t>(line.size(), 512), ' ');
        int32_t length = 0;
        POITOCOM(line, calendar ? 26 : 1, length);
        line.resize(static_cast<size_t>(length));
        line += "\n";
        if (std::fwrite(line.data(), 1, line.size(), UNITS::handle(g_table.unit)) != line.size()) {
            writeFailed(file, status);
            if (status > 0) return fail();
        }
    }
}

// Matches each mask entry against all series names and writes a series through GEOTABLR as soon as
// it fits. The order of the table is therefore that of the mask entries, and within an entry that
// of the series; a series that fits two entries appears twice. The caller must have loaded HRASAV
// and QRASAV with n series and T times.
void GEOASCIUP(std::string_view file, std::span<const float> times, int32_t n, int32_t T, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("geoasciu"); };
    const int32_t names = MEMORYMOD::required(ARR::georbn, status);
    const int32_t mask = MEMORYMOD::required(ARR::amaske, status);
    if (status != 0) return fail();
    int32_t length = 0, entries = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(mask, length, entries, d2, d3, d4, status);
    if (status != 0) return fail();
    const int32_t components = std::max(RUN.control.transport.nrho, 0);
    std::vector<float> concentrations;
    // Concentrations are optional: without the array the vector stays empty and the density
    // columns show zeros.
    if (components >= 1 && MEMNR(ARR::geoeigt) != 0) {
        // The product is formed in size_t because three int32_t factors could overflow.
        concentrations.resize(static_cast<size_t>(n) * static_cast<size_t>(components) * static_cast<size_t>(T));
        if (!MEMORYMOD::readNamed(ARR::geoeigt, concentrations, static_cast<int64_t>(concentrations.size()), status))
            return fail();
    }
    // Names are read once into memory, since the loop over the mask entries goes through them
    // again for each entry.
    std::vector<std::string> seriesNames(static_cast<size_t>(n), std::string(12, ' '));
    for (int32_t j = 1; j <= n; ++j) {
        MEMRC1(names, seriesNames[static_cast<size_t>(j - 1)], j, j, status);
        if (status != 0) return fail();
    }
    const BoundarySeries series{times, GANGDATA::HRASAV.values, GANGDATA::QRASAV.values, concentrations, n, T,
                                components};
    int32_t matches = 0;
    for (int32_t e = 1; e <= entries; ++e) {
        std::string entry(12, ' ');
        MEMRC1(mask, entry, e, e, status);
        if (status != 0) return fail();
        entry = FIXEDTEXT::fit(entry, 12);
        for (size_t c = 0; c < 3; ++c) entry[c] = FIXEDTEXT::lowerCopy(std::string(1, entry[c]))[0];
        // The wildcards of the entry become "?".
        if (entry[0] == '*') {
            // A star also covers the letters behind it, so a star in front leaves the kind fully
            // open and "f*" fits every kind that begins with f.
            entry.replace(0, 3, "???");
        } else if (entry[1] == '*') {
            entry.replace(1, 2, "??");
        } else if (entry[2] == '*') {
            entry[2] = '?';
        }
        if (entry[3] == '\x1F') entry[3] = '?';
        // A right-aligned 0 in a number field stands for any number, so its whole field is opened,
        // blanks included.
        if (entry.compare(4, 3, "  0") == 0) entry.replace(4, 3, "???");
        if (entry.compare(7, 3, "  0") == 0) entry.replace(7, 3, "???");
        if (entry.compare(10, 2, " 0") == 0) entry.replace(10, 2, "??");
        for (int32_t j = 1; j <= n; ++j) {
            std::string name = FIXEDTEXT::fit(seriesNames[static_cast<size_t>(j - 1)], 12);
            // The first three characters are compared without regard to case; the fourth keeps its
            // case on both sides.
            for (size_t c = 0; c < 3; ++c) name[c] = FIXEDTEXT::lowerCopy(std::string(1, name[c]))[0];
            // Overwriting the open places of the name as well reduces the match to a plain
            // comparison of two texts.
            for (size_t c = 0; c < 12; ++c)
                if (entry[c] == '?') name[c] = '?';
            if (name != entry) continue;
            // GEORBNAME gets a copy of the name as it was read, not the lowered and masked one, so
            // the table shows the original letters.
            std::string original = seriesNames[static_cast<size_t>(j - 1)];
            const std::string shown = FIXEDTEXT::fit(GEORBNAME(original, MODEL_SPOOL.codeForm), 13);
            // The first match opens the table and writes the header, later ones append.
            GEOTABLR(file, shown, j, series, MODEL_TIME, matches == 0 ? 0 : 1, status);
            if (status > 0) return fail();
            ++matches;
        }
    }
    // If no series fits, GEOTABLR is not called at all, and a boundary.txt from before stays
    // untouched.
    if (matches >= 1) {
        GEOTABLR(file, "", 0, series, MODEL_TIME, 2, status);
        if (status > 0) return fail();
    }
}

void GEOASCIP(int32_t& status) {
    status = 0;
    const std::string file = boundaryTableFolder() + "boundary.txt";
    // The series as the hydrograph reader loaded them: n series, T times.
    const int32_t n = GANGDATA::HRASAV.allocated ? GANGDATA::HRASAV.extent[0] : 0;
    const int32_t T = GANGDATA::HRASAV.allocated ? GANGDATA::HRASAV.extent[1] : 0;
    // Without usable hydrographs the table is left out and status stays 0. The checks also guard
    // the indexing: the series count must agree with the boundary counts, and heads and flows must
    // have the same size because one index serves both.
    if (n < 1 || T < 1 || n != BOUNDARY_COUNTS.sum() || !GANGDATA::QRASAV.allocated ||
        GANGDATA::QRASAV.values.size() != GANGDATA::HRASAV.values.size())
        return;
    std::vector<float> times(static_cast<size_t>(T));
    MEMRR1(MEMORYMOD::required(ARR::geotg, status), times, 1, T, status);
    if (status != 0) return CATERR("geoascip");
    // The area is opened before GEOASCIUP and closed after it whether that succeeded or not, so
    // the call in between must not be skipped by an early return.
    AREABOPN("geoasciu", status);
    if (status != 0) return CATERR("geoascip");
    GEOASCIUP(file, times, n, T, status);
    // The closing has its own status, so that a good close cannot hide an error of GEOASCIUP; its
    // result counts when there was none before.
    int32_t closed = 0;
    AREABCLS("geoasciu", closed);
    if (status == 0) status = closed;
    if (status != 0) {
        // A failure can leave a half-written table open; it is dropped here so that it cannot go
        // in place later.
        resetBoundaryTable();
        CATERR("geoascip");
    }
}
