// The boundary result table of one output time: boundary nodes, the finite
// volumes of the waters and a summary of every water.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "output.h"
#include "output_internal.h"
#include "output_record.h"
#include "foundation/base/runsettings.h"

namespace {

// The fields of the table: in the dated layout DATUM first, LUPE numeric
// and only as many concentration fields as the components need (in steps
// of three); otherwise LUPE is a text of one character, or of two when the
// tables code magnifiers by two characters.
std::vector<DBASE::ImageField> boundaryFields(bool dated, bool wide, int32_t components) {
    // The order is binding: BoundaryTable fills the fields by position, counting from XM, so a
    // field added or moved here needs the offsets in begin() and results() changed too.
    std::vector<DBASE::ImageField> f;
    if (dated) f.push_back({"DATUM", 'D', 8, 0});
    f.push_back({"XM", 'N', 11, 3});
    f.push_back({"YM", 'N', 11, 3});
    f.push_back({"NAME", 'C', 3, 0});
    f.push_back(dated ? DBASE::ImageField{"LUPE", 'N', 2, 0} : DBASE::ImageField{"LUPE", 'C', wide ? 2 : 1, 0});
    f.push_back({"IS", 'N', 3, 0});
    f.push_back({"JZ", 'N', 3, 0});
    f.push_back({"MG", 'N', 2, 0});
    f.push_back({"ART", 'C', 1, 0});
    f.push_back({"BILG", 'C', 8, 0});
    f.push_back(dated ? DBASE::ImageField{"HR", 'N', 7, 2} : DBASE::ImageField{"HR", 'N', 6, 2});
    f.push_back(dated ? DBASE::ImageField{"QR", 'N', 11, 6} : DBASE::ImageField{"QR", 'N', 10, 6});
    // Rounded up to a multiple of three in the dated layout: 4 components give 3 * ((4 + 2) / 3) =
    // 6 fields, none give 0. The other layout has all kMaxComponents fields, whatever the model
    // uses.
    const int32_t k = dated ? 3 * ((std::clamp(components, 0, kMaxComponents) + 2) / 3) : kMaxComponents;
    for (int32_t c = 1; c <= k; ++c) f.push_back({"RH" + std::to_string(c), 'N', 15, 8});
    f.push_back({"COM", 'C', 20, 0});
    return f;
}

// Builds one record at a time in a single buffer. begin() must come first, since it clears the
// buffer and sets where results() writes; results() may be left out. ok() tells whether all
// numbers of the current record were accepted, and text() must be taken before the next begin().
class BoundaryTable {
  public:
    BoundaryTable(bool dated, bool wide, int32_t components)
        : fields_(boundaryFields(dated, wide, components)), record_(fields_), dated_(dated), wide_(wide),
          components_(components) {}

    const std::vector<DBASE::ImageField>& fields() const { return fields_; }

    // Starts a record with the date, coordinates, name text and kind.
    void begin(std::string_view date, double x, double y, std::string_view name, char kind) {
        record_.clear();
        // Records are numbered from 1.
        record_.record(++records_);
        size_t f = 0;
        if (dated_) record_.text(f++, date.substr(0, std::min<size_t>(date.size(), 8)));
        // Assigned afresh, so a failure of the record before does not carry over.
        ok_ = record_.number(f, x) && record_.number(f + 1, y);
        // The name text fills the five fields NAME, LUPE, IS, JZ and MG; the kind then goes to
        // ART, the seventh after XM.
        record_.spread(f + 2, 5, name);
        record_.text(f + 7, std::string(1, kind));
        // Position of BILG: 8, or 9 when DATUM comes first.
        results_ = f + 8;
    }
    // The results: group name, level, flow and concentrations (the last one
    // of a PHREEQC coupling, the hydrogen-ion value, as its pH). The flow
    // takes the further decimals its single precision value needs where
    // the field's width holds them (a flow of 4.32e-7 is 0.00000043, not
    // 0.000000, in the field of 10 of six decimals).
    void results(std::string_view group, double level, double flow, auto concentration, double factor) {
        const size_t f = results_;
        record_.text(f, group);
        // The old ok_ is tested last, so that the fields are written even when a coordinate was
        // refused, and that refusal is still kept.
        ok_ = record_.number(f + 1, level) && record_.numberToSingle(f + 2, flow) && ok_;
        for (int32_t c = 1; c <= components_; ++c) {
            const double v = concentration(c);
            double written = v * factor;
            // The pH is formed from the unscaled value; the unit factor applies to the other
            // components only.
            if (c == components_ && RUN.control.transport.pHLast()) written = OUTPUTWORK::shownPH(v);
            // Component 1 lands in the field after QR, at offset 3 from BILG.
            ok_ = record_.number(f + 2 + static_cast<size_t>(c), written) && ok_;
        }
    }
    bool ok() const { return ok_; }
    const std::string& text() const { return record_.text(); }
    bool wide() const { return wide_; }

  private:
    std::vector<DBASE::ImageField> fields_;
    OUTPUTRECORD::Record record_;
    bool dated_, wide_;
    int32_t components_;
    // Set by begin(), as it depends on the layout.
    size_t results_ = 0;
    int32_t records_ = 0;  // begun so far
    bool ok_ = true;
};

}  // namespace

// Checks the array sizes, reads names and kinds from the store, then writes nodes and waters in
// boundary order. The records follow that order because names, kinds, levels and flows all hold
// the B nodes first, then the wells, then the surface waters.
void OUTRADBF(const BoundaryResults& results, std::string_view table, std::string_view date,
              int32_t& status) {
    // The names are bound by position and must follow the member order of BoundaryResults; several
    // members share a type, so a swap would compile unnoticed.
    const auto& [keys, nodeVolumes, waterVolumes, volumesPerWater, levels, flows, volumeFlows,
                 nodeConcentrations, waterConcentrations, volumeConcentrations] = results;
    status = 0;
    const int32_t B = BOUNDARY_COUNTS.ns, S1 = BOUNDARY_COUNTS.nw, S2 = BOUNDARY_COUNTS.nl;
    // The status is 0 and no table is made.
    const int32_t S = S1 + S2;
    // Rivers alone give no record.
    if (B + S == 0) return;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t N = keys.size();
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [&] {
        CATERR("outradbf");
    };
    // For faults whose cause left no status of its own: the message names the table, and the
    // status is made positive in any case.
    auto writeFault = [&] {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        fail();
    };

    // Every count must be covered by the arrays handed over.
    size_t waterTotal = 0;
    // Runs before the sizes are checked, hence the second bound. Negative counts add nothing, just
    // as the loop over the waters takes them as 0.
    for (int32_t w = 0; w < S && static_cast<size_t>(w) < volumesPerWater.size(); ++w)
        waterTotal += static_cast<size_t>(std::max(volumesPerWater[static_cast<size_t>(w)], 0));
    const size_t BC = static_cast<size_t>(B) * static_cast<size_t>(C);
    // Done before the table is opened, so that arrays which are too short leave no half-written
    // table behind and the loops below can index without tests.
    if (nodeVolumes.size() < static_cast<size_t>(B) || volumesPerWater.size() < static_cast<size_t>(S) ||
        levels.size() < static_cast<size_t>(B + S) || flows.size() < static_cast<size_t>(B + S) ||
        waterVolumes.size() < waterTotal || volumeFlows.size() < waterTotal || nodeConcentrations.size() < BC ||
        waterConcentrations.size() < static_cast<size_t>(S) * static_cast<size_t>(C) ||
        volumeConcentrations.size() < N * static_cast<size_t>(C))
        return writeFault();

    // Names and kinds of the boundary series.
    std::string names;
    std::vector<int32_t> kinds;
    int32_t rows = 0;
    {
        const int32_t rbn = MEMORYMOD::required(ARR::georbn, status), rbg = MEMORYMOD::required(ARR::georbg, status);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(rbg, length, d1, d2, d3, d4, status);
        if (status == 0) {
            rows = d1;
            // At least one element, even for an array without extent.
            kinds.resize(static_cast<size_t>(std::max<int64_t>(int64_t{d1} * std::max(d2, 1), 1)));
            MEMRDI(rbg, kinds, status);
        }
        if (status == 0) MEMDIM(rbn, length, d1, d2, d3, d4, status);
        if (status == 0) {
            // The names lie end to end in one text: entry length times number of entries.
            names.assign(static_cast<size_t>(std::max(length, 0)) * static_cast<size_t>(std::max(d1, 0)), ' ');
            MEMRDC(rbn, names, status);
        }
        if (status != 0) return fail();
        // Each of the B + S series needs a name of 12 characters and a column of kinds. Less than
        // that would be read past the end below.
        if (names.size() < static_cast<size_t>(B + S) * 12 || kinds.size() < static_cast<size_t>(B + S) * rows ||
            rows < 1)
            return writeFault();
    }
    // Series i counts from 1: the name of series 3 is characters 24 to 35, counted from 0.
    auto stored = [&](int32_t i) { return names.substr(static_cast<size_t>(i - 1) * 12, 12); };

    const bool dated = MODEL_SPOOL.datedTables;
    const bool wide = MODEL_SPOOL.codeForm == 2;
    const int32_t nameMode = dated || wide ? 2 : 1;
    BoundaryTable t(dated, wide, C);
    const double flowFactor = timeStepFactor(MODEL_TIME.timeUnit);
    const double factor = OUTPUTWORK::concentrationFactor(MODEL_TIME.densityUnit);
    // A volume number outside the coordinate arrays gives 0, 0 rather than an access beyond them;
    // each axis is tested by itself.
    auto coordinate = [&](int32_t v, double& x, double& y) {
        const size_t k = static_cast<size_t>(v - 1);
        x = v >= 1 && k < DIVIERDATA.xfv.size() ? DIVIERDATA.xfv[k] : 0.0;
        y = v >= 1 && k < DIVIERDATA.yfv.size() ? DIVIERDATA.yfv[k] : 0.0;
    };

    const std::vector<DBASE::ImageField>& fields = t.fields();
    const std::vector<unsigned char> image = DBASE::tableImage(fields);
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), path, 0, status);
    if (status != 0) return fail();
    // Records go to the writer one late, so that the last one closes the
    // table.
    std::string pending;
    bool first = true;
    auto hand = [&](const std::string& text) {
        if (!pending.empty()) {
            // The first record goes out with mode 1 and the following ones with 2. The last is
            // still pending after the loops and gets 3, or 0 when it is the only one. Three
            // records thus go out as 1, 2, 3.
            DBASE::DBWRITS(first ? 1 : 2, pending, status);
            first = false;
        }
        pending = text;
        return status == 0;
    };
    auto give = [&]() -> bool {
        if (!t.ok()) {
            // The close has a status of its own, so that its result does not mix with the one
            // writeFault() sets.
            int32_t closed = 0;
            DBASE::DBCLOS(closed);
            writeFault();
            return false;
        }
        // A failure seen here belongs to the record before, as the current one is only put aside.
        if (!hand(t.text())) {
            fail();
            return false;
        }
        return true;
    };

    // Nodes.
    for (int32_t i = 1; i <= B; ++i) {
        double x = 0.0, y = 0.0;
        coordinate(nodeVolumes[static_cast<size_t>(i - 1)], x, y);
        std::string name = stored(i);
        // The first entry of the node's column: with 4 rows, node 3 is at index 8.
        const int32_t g = kinds[static_cast<size_t>(i - 1) * static_cast<size_t>(rows)];
        // The kind number picks its letter by position, so 0 is "p" and 5 is "q"; a number outside
        // 0 to 11 gives a blank.
        const char kind = g >= 0 && g <= 11 ? "p123tqhmofvg"[g] : ' ';
        t.begin(date, x, y, GEORBNAME(name, nameMode), kind);
        const float level = levels[static_cast<size_t>(i - 1)];
        // A node without results still gets its record, with place and kind but no level, flow or
        // concentrations.
        if (level > kNoValueLimit)
            t.results(
                "", level, flows[static_cast<size_t>(i - 1)] * flowFactor,
                [&, &nodeConcentrations = nodeConcentrations](int32_t c) {
                    // Stored component after component: with B = 10, component 2 of node 3 is at 2
                    // + 10 * 1 = 12.
                    return static_cast<double>(
                        nodeConcentrations[static_cast<size_t>(i - 1) + static_cast<size_t>(B) * (c - 1)]);
                },
                factor);
        if (!give()) return;
    }

    // Waters: a record per finite volume, then the summary.
    size_t next = 0;
    for (int32_t w = 1; w <= S; ++w) {
        std::string water = stored(B + w);
        const std::string marks = water.substr(4, 3);
        // Surface waters are "s". A well is "h" when characters 5 to 7 of its name are blank or a
        // right-aligned 0, else "b".
        const char kind = w > S1 ? 's' : (marks == "   " || marks == "  0") ? 'h' : 'b';
        const float level = levels[static_cast<size_t>(B + w - 1)];
        const int32_t count = std::max(volumesPerWater[static_cast<size_t>(w - 1)], 0);
        auto waterConcentration = [&, &waterConcentrations = waterConcentrations](int32_t c) {
            return static_cast<double>(
                waterConcentrations[static_cast<size_t>(w - 1) + static_cast<size_t>(S) * (c - 1)]);
        };
        // Declared outside the volume loop on purpose: the summary record takes the coordinates of
        // the water's last volume, or 0, 0 when it has none.
        double x = 0.0, y = 0.0;
        for (int32_t e = 0; e < count; ++e, ++next) {
            const int32_t v = waterVolumes[next];
            coordinate(v, x, y);
            SUBBLDWORK::VolumeCell cell;
            // A volume number without a key keeps the cell's default values.
            if (v >= 1 && static_cast<size_t>(v) <= N) cell = SUBBLDWORK::unpackVolume(keys[static_cast<size_t>(v - 1)]);
            std::string name = boundaryNodeName(water, cell.magnifier, cell.c, cell.r, cell.s);
            t.begin(date, x, y, GEORBNAME(name, nameMode), kind);
            const float flow = volumeFlows[next];
            if (level > kNoValueLimit)
                t.results(
                    "", level, flow * flowFactor,
                    [&, &volumeConcentrations = volumeConcentrations](int32_t c) {
                        // A volume with negative flow shows its own concentration; with zero or
                        // positive flow, or without a valid number, it shows that of the water.
                        if (flow < 0.0f && v >= 1 && static_cast<size_t>(v) <= N)
                            return volumeConcentrations[static_cast<size_t>(v - 1) + N * (c - 1)];
                        return waterConcentration(c);
                    },
                    factor);
            if (!give()) return;
        }
        // The summary carries the same level as the volume records, but the flow and
        // concentrations of the whole water. It is written even for a water without volumes.
        t.begin(date, x, y, GEORBNAME(water, nameMode), kind);
        if (level > kNoValueLimit)
            t.results("", level, flows[static_cast<size_t>(B + w - 1)] * flowFactor, waterConcentration, factor);
        if (!give()) return;
    }

    // Without this call the last record would be lost and the table left open.
    DBASE::DBWRITS(first ? 0 : 3, pending, status);
    if (status != 0) return fail();
    // Shown only once the closing write has succeeded.
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    if (status != 0) fail();
}
