// The boundary-condition result table of an output time: a record for every
// boundary condition, for every element of every well and surface water,
// and a summary record for every well and surface water.
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/flow/flow_state.h"
#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "output_internal.h"
#include "engine/flow/river_discharges.h"
#include "foundation/base/runsettings.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/water_couplings.h"
#include "engine/input/well_geometry.h"

using namespace OUTRMASWORK;

namespace {

// Writes the dBase table of an output time in a fixed order: the boundary conditions first, then
// each well and water with its elements followed by its summary. OUTRRAND collects counts, unit
// factors and the output path in one RandTable, takeArrays binds and checks the arrays, and
// readNames loads the names; only after that is the file created, because its record count depends
// on the elements counted by takeArrays. The record functions share this RandTable and take the
// next record number from it, so their order is the order of the rows. The Column values are
// positions in the list that randDefinitions builds, so the two must change together.
enum Column { kZeit, kXm, kYm, kName, kLupe, kIs, kJz, kMg, kArt, kBilg, kHr, kQr, kH, kRh };

// The letters of the boundary kinds 0 to 13.
constexpr std::string_view kKindLetters = "p123tqhmofvguq";

// Thirteen fixed fields come before the partial densities, so RH1 lands at index 13, which is kRh,
// and RHi at kRh + i - 1. COM follows the variable part at index 13 + nc; a field inserted
// anywhere before RH1 shifts every later enum value.
std::vector<Definition> randDefinitions(int32_t nc) {
    const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
    std::vector<Definition> d = {timeDefinition(),         RESULTFIELDS::kCentreX, RESULTFIELDS::kCentreY,
                                 {"NAME", FTString, 3, 0}, lupeDefinition(),       RESULTFIELDS::column(keys),
                                 RESULTFIELDS::row(keys),  RESULTFIELDS::layer(keys), {"ART", FTString, 1, 0},
                                 {"BILG", FTString, 8, 0}, {"HR", FTDouble, 8, 3}, {"QR", FTDouble, 12, 6},
                                 {"H", FTDouble, 8, 3}};
    for (int32_t i = 1; i <= nc; ++i) d.push_back({"RH" + std::to_string(i), FTDouble, 14, 8});
    d.push_back({"COM", FTString, 20, 0});
    return d;
}

// What the records of the boundary table share: the counts, the arrays
// they read, the names, the table being written and its next record.
struct RandTable {
    double time = 0.0;
    int32_t nb = 0, nw = 0, nwat = 0, nc = 0;
    double factor = 0.0, density = 0.0;
    bool phreeqc = false, section = false, dzm = false;
    std::span<const int32_t> divizu{}, ravinr{}, bgvinl{}, bgvnrb{}, georbg{};
    std::span<const float> sovhr{}, sovvr{}, sovh{}, raveig{}, sovvrl{}, brveig{}, thickness{}, divz{};
    std::span<const double> traeig{};
    int32_t words = 0;
    // The first-dimension lengths of raveig, traeig and brveig, used as strides from one component
    // to the next.
    size_t nn = 0, nvol = 0, nbr = 0;
    int64_t ne = 0, elements = 0;  // the elements of the wells, and of wells and waters
    std::vector<std::string> names{}, groups{};
    ResultFile* file = nullptr;
    int32_t r = 0;  // the next record

    Columns& w() const { return file->columns(); }
    // A partial density of component i as written.
    double converted(int32_t i, double v) const {
        // With pHLast set, the last component is a pH and not a density, so the unit factor must
        // not touch it. Component numbers are 1-based, which is why the test is against nc itself.
        if (i == nc && phreeqc) return OUTPUTWORK::shownPH(v);
        return v * density;
    }
    double centre(int32_t v, bool xAxis) const {
        // Volume numbers are 1-based. Clamping keeps a number below 1 from wrapping to a huge
        // size_t, and an index past the end yields 0.0 instead of a read outside the vector.
        const size_t i = static_cast<size_t>(std::max(v - 1, 0));
        const std::vector<double>& c = xAxis ? DIVIERDATA.xfv : DIVIERDATA.yfv;
        return i < c.size() ? c[i] : 0.0;
    }
    void cellColumns(const Cell& c, const std::string& display) const {
        Columns& w = this->w();
        if (MODEL_SPOOL.pa00) {
            // The LUPE column holds a number under pa00 and otherwise the fourth character of the
            // display name; a short name or a blank in that place leaves it unset.
            w.integer(kLupe, c.magnifier);
        } else if (display.size() >= 4 && display[3] != ' ') {
            w.text(kLupe, display.substr(3, 1));
        }
        w.integer(kIs, c.column);
        w.integer(kJz, c.row);
        w.integer(kMg, c.layer);
    }
};

// The arrays of the table, each checked to hold what the counts ask for.
bool takeArrays(RandTable& t, MEMORYMOD::Binding& bind) {
    const int32_t nb = t.nb, nw = t.nw, nwat = t.nwat, nc = t.nc;
    const int32_t nriv = BOUNDARY_COUNTS.nf;
    t.divizu = bind.view<const int32_t>(ARR::divizu);
    t.sovhr = bind.view<const float>(ARR::sovhr);
    t.sovvr = bind.view<const float>(ARR::sovvr);
    // Arrays that exist only for some models are bound under the same condition that later guards
    // their use, so a model without boundary conditions or without components is not refused for
    // lacking them.
    t.ravinr = bind.viewIf<const int32_t>(nb >= 1, ARR::ravinr);
    t.sovh = bind.view<const float>(ARR::sovh);
    t.raveig = bind.viewIf<const float>(nc >= 1 && nb >= 1, ARR::raveig);
    const bool structures = nw + nwat >= 1;
    t.bgvinl = bind.viewIf<const int32_t>(structures, ARR::bgvinl);
    t.bgvnrb = bind.viewIf<const int32_t>(structures, ARR::bgvnrb);
    t.sovvrl = bind.viewIf<const float>(structures, ARR::sovvrl);
    const bool transport = structures && nc >= 1;
    const bool traeigThere = MEMORYMOD::Binding::present(ARR::traeig);
    // The partial densities of the volumes come from traeig when it is present and from rwaeig
    // otherwise; elementRecord reads both through the same view.
    t.traeig = bind.viewIf<const double>(transport, traeigThere ? ARR::traeig : ARR::rwaeig);
    t.brveig = bind.viewIf<const float>(transport, ARR::brveig);
    // The choice of thickness array also fixes its stride: divdzm is read at 3 * vi and divdz at
    // vi, so dzm has to be remembered for boundaryRecord.
    t.dzm = t.section && MEMORYMOD::Binding::present(ARR::divdzm);
    t.thickness = bind.viewIf<const float>(t.section, t.dzm ? ARR::divdzm : ARR::divdz);
    t.divz = bind.viewIf<const float>(t.section, ARR::divz);
    t.georbg = bind.view<const int32_t>(ARR::georbg);
    t.words = BOUNDARY::recordWords();
    // The node arrays hold boundary conditions, wells, waters and rivers one after another. A well
    // q is therefore found at nb + q - 1, and the length check covers all four groups.
    const int32_t nAll = nb + nw + nwat + nriv;
    if (!bind.holds(ARR::sovhr, t.sovhr, nAll) || !bind.holds(ARR::sovvr, t.sovvr, nAll) ||
        !bind.holds(ARR::ravinr, t.ravinr, nb) || !bind.holds(ARR::bgvnrb, t.bgvnrb, structures ? nw + nwat : 0) ||
        !bind.holds(ARR::georbg, t.georbg, static_cast<int64_t>(t.words) * nb))
        return false;
    // The stride is taken from the real array size, not from nb, since the array may be longer
    // than nb asks for. With 300 values and nc = 3 it is 100, so condition 5, component 2 sits at
    // 4 + 100 = 104.
    t.nn = nb >= 1 && nc >= 1 ? t.raveig.size() / static_cast<size_t>(nc) : 0;
    t.nvol = t.divizu.size();
    t.nbr = transport ? t.brveig.size() / static_cast<size_t>(nc) : 0;
    // Wells precede waters in the element arrays, so ne is also the index of the first water
    // element. Two wells with 3 and 2 elements and a water with 4 give ne = 5 and elements = 9.
    for (int32_t q = 1; q <= nw + nwat; ++q) {
        // A negative count is taken as none, just as in structureRecords; both must agree or the
        // announced record count no longer matches the rows written.
        const int64_t n = std::max(t.bgvnrb[static_cast<size_t>(q - 1)], 0);
        if (q <= nw) t.ne += n;
        t.elements += n;
    }
    // These lengths can be checked only now, because they are the sum of the counts read from
    // bgvnrb above.
    if (!bind.holds(ARR::bgvinl, t.bgvinl, t.elements) || !bind.holds(ARR::sovvrl, t.sovvrl, t.elements)) return false;
    return bind.holds(ARR::raveig, t.raveig, nc >= 1 ? static_cast<int64_t>(nb) * nc : 0) &&
           bind.holdsIfBound(ARR::traeig, t.traeig, static_cast<int64_t>(t.nvol) * nc) &&
           bind.holdsIfBound(ARR::brveig, t.brveig, static_cast<int64_t>(nw + nwat) * nc);
}

// The names of the boundary conditions, wells and waters, and the
// balance-group names of the water elements.
bool readNames(RandTable& t, int32_t& status) {
    const int32_t all = t.nb + t.nw + t.nwat;
    t.names.assign(static_cast<size_t>(all), std::string());
    // One list serves all three groups in node order, so boundaryRecord reads it at p - 1 and
    // structureRecords at nb + q - 1.
    for (int32_t p = 1; p <= all; ++p) {
        t.names[static_cast<size_t>(p - 1)] = displayName(RIVERDISCHARGES::nodeName(p, status));
        if (status != 0) return false;
    }
    if (t.nwat >= 1 && MEMORYMOD::Binding::present(ARR::geobilgn)) {
        const int32_t geobilgn = MEMORYMOD::required(ARR::geobilgn, status);
        int32_t e1 = 0, e2 = 0, e3 = 0, e4 = 0, length = 0;
        MEMDIM(geobilgn, length, e1, e2, e3, e4, status);
        for (int32_t g = 1; g <= e1 && status == 0; ++g) {
            std::string name(8, ' ');
            // The buffer already has the eight characters of a group name before the read. Group g
            // ends up at groups[g - 1], the place where elementRecord looks it up.
            MEMRC1(geobilgn, name, g, g, status);
            t.groups.push_back(FIXEDTEXT::fit(name, 8));
        }
        if (status != 0) return false;
    }
    return true;
}

// The record of boundary condition p: its place (the node's coordinates,
// else its volume's centre, in a section its volume's middle), kind, head,
// flow and partial densities.
void boundaryRecord(RandTable& t, int32_t p) {
    Columns& w = t.w();
    const int32_t v = t.ravinr[static_cast<size_t>(p - 1)];
    const Cell c = volumeCell(t.divizu, v);
    double x = 0.0, y = 0.0;
    // Zero stands for a missing coordinate from here on: both an absent record and a value below
    // the limit become 0.0. A stored 0.0 therefore takes the fallback below as well.
    if (BOUNDARY_COORDINATES.allocated && static_cast<size_t>(p - 1) < BOUNDARY_COORDINATES.records.size()) {
        const BoundaryCoordinate& bc = BOUNDARY_COORDINATES.records[static_cast<size_t>(p - 1)];
        x = bc.x < kNoValueLimit ? 0.0 : bc.x;
        y = bc.y < kNoValueLimit ? 0.0 : bc.y;
    }
    const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
    if (x == 0.0) x = t.centre(v, true);
    if (y == 0.0) {
        // In a section Y is a height, the volume's bottom plus half its thickness: a bottom at
        // 10.0 and a thickness of 4.0 give 12.0. If either array is too short for the volume, the
        // centre is used instead.
        y = t.section && vi < t.divz.size() && vi < t.thickness.size()
                ? static_cast<double>(t.divz[vi]) + 0.5 * t.thickness[t.dzm ? 3 * vi : vi]
                : t.centre(v, false);
    }
    const std::string& display = t.names[static_cast<size_t>(p - 1)];
    t.file->row(t.r++);
    w.whole(kZeit, t.time);
    w.real(kXm, x);
    w.real(kYm, y);
    w.text(kName, display.substr(0, 3));
    t.cellColumns(c, display);
    // The kind is the first word of the condition's record. Records lie one after another, so with
    // 14 words each, condition 3 starts at index 28.
    const int32_t kind = t.georbg[static_cast<size_t>(t.words) * static_cast<size_t>(p - 1)];
    // The letter is picked by position, so kind 5 gives \"q\"; a kind outside 0 to 13 leaves ART
    // unset.
    if (kind >= 0 && kind < static_cast<int32_t>(kKindLetters.size()))
        w.text(kArt, kKindLetters.substr(static_cast<size_t>(kind), 1));
    const float hr = t.sovhr[static_cast<size_t>(p - 1)];
    // A head at or below the limit means that the condition has no result in this step; HR, QR, H
    // and all RH columns then stay unset, while place, name and kind are still written.
    if (hr > kNoValueLimit) {
        w.real(kHr, hr);
        w.level(kQr, t.sovvr[static_cast<size_t>(p - 1)] * t.factor);
        // H is the head of the volume and is indexed by volume, whereas HR is the head of the
        // condition and is indexed by p. It has its own no-value test.
        if (vi < t.sovh.size() && t.sovh[vi] > kNoValueLimit) w.real(kH, t.sovh[vi]);
        for (int32_t i = 1; i <= t.nc; ++i)
            w.real(kRh + static_cast<size_t>(i - 1),
                   t.converted(i, t.raveig[static_cast<size_t>(p - 1) + t.nn * static_cast<size_t>(i - 1)]));
    }
    t.file->append();
}

// A well or surface water as its records see it.
struct Structure {
    int32_t q = 0;
    bool well = false;
    // Refers to an entry of RandTable::names, so that vector must not be resized while a Structure
    // is in use.
    const std::string& display;
    std::string letter;
    const WellGeometry* g = nullptr;
    float hr = 0.0f;
    bool off = false;  // a well switched off in the step: no level, no water
};

// The record of element e of structure s in volume v: its place, balance
// group (waters), head, flow and the partial densities of what flows in or
// out.
void elementRecord(RandTable& t, const Structure& s, int64_t e, int32_t v) {
    Columns& w = t.w();
    const Cell c = volumeCell(t.divizu, v);
    double x = 0.0, y = 0.0;
    if (s.g != nullptr) {
        x = s.g->x[0] < kNoValueLimit ? 0.0 : s.g->x[0];
        y = s.g->y[0] < kNoValueLimit ? 0.0 : s.g->y[0];
    }
    if (x == 0.0) x = t.centre(v, true);
    if (y == 0.0) y = t.centre(v, false);
    t.file->row(t.r++);
    w.whole(kZeit, t.time);
    w.real(kXm, x);
    w.real(kYm, y);
    w.text(kName, s.display.substr(0, 3));
    t.cellColumns(c, s.display);
    w.text(kArt, s.letter);
    // From ne on the elements belong to waters, and e - ne is their position in the coupling list.
    // Wells leave BILG unset.
    if (e >= t.ne) {
        const size_t entry = static_cast<size_t>(e - t.ne);
        std::string group(8, ' ');
        if (entry < WATER_COUPLINGS.code.size()) {
            // The last three decimal digits of the code are the group number: 12003 gives group 3.
            // A number of 0 or beyond the list leaves eight blanks.
            const int32_t gi = WATER_COUPLINGS.code[entry] % 1000;
            if (gi >= 1 && static_cast<size_t>(gi) <= t.groups.size()) group = t.groups[static_cast<size_t>(gi - 1)];
        }
        w.text(kBilg, group);
    }
    // A switched-off well still gets its flow and the head of the volume; just its own level HR is
    // left out.
    if (s.hr > kNoValueLimit || s.off) {
        const float flow = t.sovvrl[static_cast<size_t>(e)];
        if (!s.off) w.real(kHr, s.hr);
        w.level(kQr, flow * t.factor);
        const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
        if (vi < t.sovh.size() && t.sovh[vi] > kNoValueLimit) w.real(kH, t.sovh[vi]);
        for (int32_t i = 1; i <= t.nc; ++i) {
            // The sign of the flow decides whose water is meant. From zero upwards it carries the
            // structure's own partial densities, indexed by q; below zero it carries those of the
            // volume, indexed by vi. The volume's double is narrowed to float so that both sources
            // have the same precision.
            const double value =
                flow >= 0.0f
                    ? static_cast<double>(t.brveig[static_cast<size_t>(s.q - 1) + t.nbr * static_cast<size_t>(i - 1)])
                    : static_cast<double>(static_cast<float>(t.traeig[vi + t.nvol * static_cast<size_t>(i - 1)]));
            w.real(kRh + static_cast<size_t>(i - 1), t.converted(i, value));
        }
    }
    t.file->append();
}

// The summary record of structure s, whose last element lies in volume
// lastVolume.
void summaryRecord(RandTable& t, const Structure& s, int32_t lastVolume) {
    Columns& w = t.w();
    t.file->row(t.r++);
    w.whole(kZeit, t.time);
    // Waters, and wells without a geometry record, keep XM and YM unset in the summary.
    if (s.well && s.g != nullptr) {
        double x = s.g->x[0], y = s.g->y[0];
        if (x < kNoValueLimit || x == 0.0) x = t.centre(lastVolume, true);
        if (y < kNoValueLimit || y == 0.0) y = t.centre(lastVolume, false);
        // Without an element and without a full pair of coordinates there is no place to give. The
        // test keeps centre from answering for volume 0 with the entry at index 0.
        if (lastVolume >= 1 || (s.g->x[0] > kNoValueLimit && s.g->y[0] > kNoValueLimit)) {
            w.real(kXm, x);
            w.real(kYm, y);
        }
    }
    w.text(kName, s.display.substr(0, 3));
    // The cell read back from the display name; the columns stay empty for
    // a name that holds no cell.
    if (const std::optional<Cell> c = nameCell(s.display)) t.cellColumns(*c, s.display);
    w.text(kArt, s.letter);
    if (s.hr > kNoValueLimit || s.off) {
        if (!s.off) w.real(kHr, s.hr);
        w.level(kQr, t.sovvr[static_cast<size_t>(t.nb + s.q - 1)] * t.factor);
    }
    // Unlike the element records, the summary takes the structure's own partial densities whatever
    // the sign of the flow, and writes them even when it has no level.
    for (int32_t i = 1; i <= t.nc; ++i)
        w.real(kRh + static_cast<size_t>(i - 1),
               t.converted(i, t.brveig[static_cast<size_t>(s.q - 1) + t.nbr * static_cast<size_t>(i - 1)]));
    t.file->append();
}

// Wells and surface waters: their elements, then their summary.
bool structureRecords(RandTable& t, int32_t& status) {
    // Runs on across all structures and is not reset for each one, because bgvinl and sovvrl hold
    // the elements of all of them in a single sequence.
    int64_t e = 0;  // element index, 0-based
    for (int32_t q = 1; q <= t.nw + t.nwat; ++q) {
        const bool well = q <= t.nw;
        Structure s{q, well, t.names[static_cast<size_t>(t.nb + q - 1)], "s"};
        if (well) {
            // Fitting to 12 characters makes sure that positions 5 to 7 exist. If they are blank
            // or hold \"  0\" the well gets the letter \"h\", otherwise \"b\"; waters keep the
            // \"s\" set above.
            const std::string stored = FIXEDTEXT::fit(RIVERDISCHARGES::nodeName(t.nb + q, status), 12);
            if (status != 0) return false;
            const std::string digits = stored.substr(4, 3);
            s.letter = digits == "   " || digits == "  0" ? "h" : "b";
        }
        s.g = well && WELL_GEOMETRY.allocated && static_cast<size_t>(q - 1) < WELL_GEOMETRY.records.size()
                  ? &WELL_GEOMETRY.records[static_cast<size_t>(q - 1)]
                  : nullptr;
        s.hr = t.sovhr[static_cast<size_t>(t.nb + q - 1)];
        const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
        // The state list starts with the wells, so q - 1 indexes it directly, and a state of 1
        // means off. A list too short for the well counts as not off.
        s.off = well && static_cast<size_t>(q - 1) < states.size() && states[static_cast<size_t>(q - 1)] == 1;
        const int32_t count = std::max(t.bgvnrb[static_cast<size_t>(q - 1)], 0);
        // Stays 0 for a structure without elements, which summaryRecord takes to mean that there
        // is no volume to place it in.
        int32_t lastVolume = 0;
        for (int32_t n = 0; n < count; ++n, ++e) {
            const int32_t v = t.bgvinl[static_cast<size_t>(e)];
            lastVolume = v;
            elementRecord(t, s, e, v);
        }
        summaryRecord(t, s, lastVolume);
    }
    return true;
}

}  // namespace

namespace OUTRMAS {

void OUTRRAND(double time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    RandTable t;
    t.time = time;
    t.nb = b.ns, t.nw = b.nw, t.nwat = b.nl;
    t.nc = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    // The last eight characters of the table name give way to \"rand\": a 13-character
    // \"run1_abcdefgh\" becomes \"run1_rand\". A name of eight characters or fewer leaves just
    // \"rand\".
    const std::string stem = (trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string()) + "rand";
    const std::string path = stem + ".dbf";
    t.factor = flowFactor();
    t.density = OUTPUTWORK::concentrationFactor(MODEL_TIME.densityUnit);
    t.phreeqc = RUN.control.transport.pHLast();
    t.section = MODEL_SPOOL.m > 1 && MODEL_SPOOL.n == 1 && MODEL_SPOOL.l > 1;

    const bool ok = OUTPUTWORK::inBlock("outrrand", status, [&] {
        MEMORYMOD::Binding bind(status);
        if (!takeArrays(t, bind) || !readNames(t, status)) return false;
        ResultFile file(path, std::string(), SHPT_NULL);
        const std::vector<Definition> definitions = randDefinitions(t.nc);
        // The count must equal the rows written below, one per condition, element and structure: 4
        // conditions, 9 elements, 2 wells and 1 water make 16.
        if (!file.create(definitions, t.nb + t.elements + t.nw + t.nwat, path, status)) return false;
        // Points at a local of this block, so the record functions can be called only from inside
        // it.
        t.file = &file;
        for (int32_t p = 1; p <= t.nb; ++p) boundaryRecord(t, p);
        if (!structureRecords(t, status)) return false;
        file.finish(path, status);
        return status == 0;
    });
    // A step that failed without setting a status is reported as 4, so the caller cannot take it
    // for success.
    if (!ok && status == 0) status = 4;
    if (status != 0) CATERR("outrrand");
}

}  // namespace OUTRMAS
