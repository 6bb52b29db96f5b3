/*
 * Adds the measuring gauges of a result map to the layer file "iso.peg" and notes their values in
 * GAUGE_TABLE and in the caller's list of protection targets. ISOPEW and ISOPEWI both enter
 * gaugeLayer, which builds one GaugeRun and hands it through the steps. The optional database
 * layer comes first; then the map's date and the gauge texts are read, because the time window
 * depends on both. Protection targets, observation wells and boundary gauges follow, with PegFile
 * writing titles and points. The steps return false on failure, and gaugeLayer then drops the open
 * line file and reports the error.
 */
#include "isopew.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "geoisol.h"
#include "isoline_state.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/util/tlv_numbers.h"

namespace GEOISOL {

// Filled in drawing order: measured observation wells, those without a measurement, boundary
// heads, boundary flows. A gauge of kind 2 can therefore appear twice, once for its head and once
// for its flow.
GaugeTable GAUGE_TABLE;

void resetGaugeTable() {
    GAUGE_TABLE = GaugeTable{};
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Rounds in double, with halves going away from zero: 12.346 becomes 12.35 and -1.256 becomes
// -1.26.
float hundredths(float v) {
    return static_cast<float>(std::round(100.0 * static_cast<double>(v)) / 100.0);
}

// The blanks on both sides must go, because databaseLayer compares the result with "0" and other
// callers put "<" in front or a flag character behind.
std::string encoded(float v) {
    std::string text;
    TLV::GETENCOD(v, text);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

// A number of a text; false when the text holds none.
bool number(std::string text, float& v) {
    int32_t flag = 0;
    // A blank text leaves 0 in v. Some callers ignore the returned flag and go on with v, so it
    // must be set before the first return.
    v = 0.0f;
    if (FIXEDTEXT::isBlank(text)) return false;
    TLV::GEOREA(text, v, flag);
    return flag == 0;
}

// The layer file of the gauges: created by its first element while nothing
// was written for the map, appended to otherwise.
struct PegFile {
    std::string path;
    bool append = false;
    bool open = false;
    // The number of points and the kind tell the calls apart: no points and kind -1 is a title, no
    // points and kind 0 ends the layer, kind 2 is a gauge point and kind 3 a database line.
    bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
        if (append)
            TLV::ISOBLNAP(path, np, pen, value, colour, style, kind, text, x, y, status);
        else
            TLV::ISOBLNWT(path, np, pen, value, colour, style, kind, text, x, y, status);
        // Set whatever the status, so it means that a write was attempted; close() relies on it to
        // know whether there is a layer to end.
        open = true;
        return status == 0;
    }
    bool title(std::string_view name, int32_t& status) { return element(0, 0, 0.0f, 0, 0, -1, name, {}, {}, status); }
    bool close(int32_t& status) {
        // Without an earlier element nothing is written and status stays as it was, so an empty
        // layer leaves no end mark.
        if (!open) return true;
        int32_t pen = 0;
        if (append)
            TLV::ISOBLNAP(path, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        else
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        open = false;
        return status == 0;
    }
};

// The gauge array's texts: element (column, gauge[, component]) of 10
// characters.
struct GaugeTexts {
    std::string text;
    int32_t columns = 0, gauges = 0;
    int32_t component = 1;
    // Columns run fastest, then gauges, then components, all counted from 1. With 4 columns, 3
    // gauges and component 2, column 2 of gauge 1 is k = (1*3 + 0)*4 + 1 = 13, that is characters
    // 130 to 139. An index out of range gives ten blanks, so callers may cut out the first nine
    // characters and the tenth without testing the length.
    std::string at(int32_t column, int32_t gauge) const {
        if (column < 1 || column > columns || gauge < 1 || gauge > gauges) return std::string(10, ' ');
        const size_t k = (static_cast<size_t>(component - 1) * static_cast<size_t>(gauges) + static_cast<size_t>(gauge - 1)) *
                             static_cast<size_t>(columns) +
                         static_cast<size_t>(column - 1);
        return k * 10 + 10 <= text.size() ? text.substr(k * 10, 10) : std::string(10, ' ');
    }
};

// Layers is the run of ISOPEW, Cells that of ISOPEWI. Apart from belongs(), the choice changes the
// database title, the name in error reports and a few rounding limits.
enum class Filter { Layers, Cells };

// What the steps of a gauge layer share: the arguments, the layer file,
// the gauge array's texts, the map's date and the layer being titled.
struct GaugeRun {
    Filter filter;
    // The arguments, the layer table and status are held by reference, so a run must not outlive
    // the gaugeLayer call that builds it.
    const IsopewArguments& a;
    const LayerTable& layers;
    int32_t& status;
    const MESSSTELLEN::MasterRecords& master = MESSSTELLEN::PEGSTAMM;
    const bool en = english();
    // Cell bottoms, target references and the measured heads put into labels are reduced by this
    // height.
    const float offset = PIPELINE.referenceHeight;
    const bool negative = TLV::DRAW.textBackground;
    PegFile peg{};
    GaugeTexts texts{};
    float t0 = 0.0f;   // the map's date
    double window = 0.0;  // half the time window in seconds
    // Counts gauge points, not titles. It decides whether the layer is ended and is what
    // gaugeLayer adds to elementCount.
    int32_t written = 0;
    // Shared by the groups: a step sets it to false before a new group, and layerTitle() sets it
    // again.
    bool titled = false;

    int32_t gaugeCount() const { return static_cast<int32_t>(master.record.size()); }
    const MESSSTELLEN::T_PEGSTAMM& gauge(int32_t g) const { return master.record[static_cast<size_t>(g - 1)]; }

    // 5. Whether the date of column of gauge g lies in the time window.
    bool inWindow(int32_t g, int32_t column) const {
        std::string when = texts.at(column, g);
        // A gauge without a date is outside the window, which is how it reaches the list of
        // unmeasured gauges.
        if (FIXEDTEXT::isBlank(when)) return false;
        float t = 0.0f;
        TLV::GEODAT(when, t, 1);
        return static_cast<double>(t) >= static_cast<double>(t0) - window &&
               static_cast<double>(t) <= static_cast<double>(t0) + window;
    }

    // 6. The layer filter.
    bool belongs(const MESSSTELLEN::T_PEGSTAMM& m) const {
        // With the cell filter a gauge belongs when its cell has a layer below 1. Kinds 1 and 2
        // carry the cell number in weights[0], as volumes[0] holds their negated boundary node;
        // the other kinds carry it in volumes[0].
        if (filter == Filter::Cells) {
            int32_t cell = 0;
            if (m.kind == 1 || m.kind == 2) {
                cell = static_cast<int32_t>(std::trunc(m.weights[0]));
                if (cell <= 0) return true;
            } else {
                cell = m.volumes[0];
            }
            // A gauge whose cell number lies outside the key list is kept, not dropped, since
            // there is no layer to test.
            if (cell < 1 || cell > static_cast<int32_t>(a.keys.size())) return true;
            return a.keys[static_cast<size_t>(cell - 1)].layer < 1;
        }
        int32_t layer = 0, refinement = 0, further = 0;
        MESSSTELLEN::unpackPlace(m.code, layer, refinement, further);
        // A place without a layer passes whatever layers are selected.
        return layer <= 0 || layers.selected(layer, refinement);
    }

    // 7. The computed value.
    float computed(const MESSSTELLEN::T_PEGSTAMM& m) const {
        const std::span<const float> values = a.cellValues;
        const std::span<const CellRecord> keys = a.keys;
        // At most three cells contribute, whatever the record's count says. A gauge without cells
        // yields 0, not the no-value mark -1e38.
        const int32_t n = std::clamp(m.count, 0, 3);
        if (n == 0) return 0.0f;
        double sum = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t cell = m.volumes[static_cast<size_t>(k)];
            // One missing cell or one cell without a value voids the whole sum, because a partial
            // sum of the weights would look like a real value.
            if (cell < 1 || cell > static_cast<int32_t>(values.size())) return -1e38f;
            float v = values[static_cast<size_t>(cell - 1)];
            if (std::fabs(v) >= 5e37f) return -1e38f;
            // A level below the cell's bottom is lifted to the bottom before weighting. With a
            // bottom of 100 and an offset of 95 the floor is 5, so a value of 3 counts as 5.
            if (a.groundwaterFree[0] != 0 && static_cast<size_t>(cell - 1) < keys.size()) {
                const float floor = keys[static_cast<size_t>(cell - 1)].bottom() - offset;
                if (v < floor) v = floor;
            }
            // The weights are used as stored and not normalised: weights 0.5 and 0.5 with values
            // 10 and 12 give 11.
            sum += static_cast<double>(m.weights[static_cast<size_t>(k)]) * static_cast<double>(v);
        }
        return static_cast<float>(sum);
    }

    // A gauge point with its attribute lines.
    bool point(const MESSSTELLEN::T_PEGSTAMM& m, float value, int32_t colour, int32_t symbol,
               const std::vector<std::string>& lines) {
        // The label lines travel through the shared LINEFILES state and not as arguments, so they
        // must be set before the element call. The callers here pass one to three lines.
        TLV::LINEFILES.extraCount = static_cast<int32_t>(lines.size());
        for (size_t k = 0; k < lines.size() && k < TLV::LINEFILES.extra.size(); ++k)
            TLV::LINEFILES.extra[k] = FIXEDTEXT::fit(lines[k], 32);
        // One more than the number of label lines, negated when texts get a background: two lines
        // give 3 or -3.
        const int32_t width = 1 + static_cast<int32_t>(lines.size());
        const double x[1] = {m.x}, y[1] = {m.y};
        ++written;
        return peg.element(1, negative ? -width : width, value, colour, symbol, 2, FIXEDTEXT::fit(m.name, 16), x, y,
                           status);
    }

    // The title of a group, before its first point.
    bool layerTitle(std::string_view english, std::string_view german) {
        // Asking for the title just before a point keeps a group without points from leaving a
        // title behind.
        if (titled) return true;
        titled = true;
        return peg.title(en ? english : german, status);
    }

    // The measured label of a concentration: its text and value.
    void concentration(const std::string& M, std::string& label, float& measured) const {
        float v = 0.0f;
        // A text that is no number becomes the label as it stands, and the measured value is the
        // no-value mark.
        if (!number(M, v)) {
            label = FIXEDTEXT::trimRight(M);
            measured = -1e38f;
            return;
        }
        measured = v * a.unitFactor;
        // Only the label is cut off at the lowest level: with a factor of 1 and a lowest level of
        // 0.5, a measured 0.2 reads "<0.5" while the value stays 0.2.
        label = measured < a.lowestLevel ? "<" + encoded(a.lowestLevel) : encoded(measured);
    }
};

// 2. The database layer: the values of the database array as texts.
bool databaseLayer(GaugeRun& run, int32_t& elementCount) {
    int32_t& status = run.status;
    PegFile& peg = run.peg;
    std::error_code ec;
    const bool exists = std::filesystem::exists(peg.path, ec);
    // A file that does not exist leaves ec clear, so this branch is for a path that could not be
    // examined.
    if (ec) {
        CatValues v;
        v.a(FIXEDTEXT::fit(peg.path, 64), 64);
        CATMESS("TALVERON", 20, v, status);
        return false;
    }
    // Appending needs both an existing file and elements written earlier for this map; a file left
    // from another map is written anew.
    peg.append = exists && elementCount != 0;
    const int32_t index = MEMNR(ARR::isodat);
    int32_t length = 0, d1 = 0, rows = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, rows, d3, d4, status);
    if (status != 0) return false;
    std::vector<double> d(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(rows, 1)));
    MEMRDD(index, d, status);
    if (status != 0) return false;
    bool titled = false;
    for (int32_t r = 0; r < rows && d1 >= 4; ++r) {
        // A row of the array starts with x, y, the value and the width of its text line, which is
        // why fewer than four columns give no elements.
        const double x = d[static_cast<size_t>(r * d1)], y = d[static_cast<size_t>(r * d1 + 1)];
        const double value = d[static_cast<size_t>(r * d1 + 2)], w = d[static_cast<size_t>(r * d1 + 3)];
        // Huge values mark rows without data.
        if (std::fabs(value) >= 1e35) continue;
        float v = static_cast<float>(value);
        if (run.a.headsSwitch && v > 0.5f && v < 999.0f) v = hundredths(v);
        const std::string text = encoded(v);
        // Compared after encoding, so a value that would be displayed as 0 is left out too.
        if (text == "0") continue;
        if (!titled && !peg.title(run.filter == Filter::Cells ? "database" : "Database", status)) return false;
        titled = true;
        // The text sits on a horizontal line centred on the point: x = 100 and w = 20 give a line
        // from 90 to 110. The number is carried by the text; the element's own value is 1e38.
        const double px[2] = {x - w / 2.0, x + w / 2.0}, py[2] = {y, y};
        if (!peg.element(2, run.negative ? -1 : 1, 1e38f, 1, 0, 3, text, px, py, status)) return false;
    }
    if (!peg.close(status)) return false;
    // Counts the rows read, including those skipped above. The gauge layer that follows then
    // appends to the same file.
    elementCount += rows;
    peg.append = elementCount != 0;
    return true;
}

// 4. The gauge array's texts.
bool gaugeTexts(GaugeRun& run, int32_t arrayIndex) {
    int32_t& status = run.status;
    GaugeTexts& texts = run.texts;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(arrayIndex, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    texts.columns = d1;
    texts.gauges = d2;
    // Component 0 selects the array of the head map, whose texts are read as component 1.
    texts.component = std::max(run.a.component, 1);
    // The buffer must have its full size before MEMRDC, which is given the string to fill; ten
    // characters are reserved per element.
    texts.text.assign(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 0)) *
                          static_cast<size_t>(std::max(d3, 1)) * 10,
                      ' ');
    MEMRDC(arrayIndex, texts.text, status);
    return status == 0;
}

// 8. Protection targets: those exceeding their reference first, then the
// others; all of them go to the target table.
bool protectionTargets(GaugeRun& run, std::vector<ProtectionTarget>& targets) {
    const IsopewArguments& a = run.a;
    struct Target {
        // Points into the master records, which must not be changed or moved while the table is in
        // use.
        const MESSSTELLEN::T_PEGSTAMM* m;
        float value, reference;
    };
    std::vector<Target> table;
    for (int32_t g = 1; g <= run.gaugeCount(); ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = run.gauge(g);
        if (m.kind != -2 || !run.inWindow(g, 1) || !run.belongs(m)) continue;
        float value = -1e38f;
        const int32_t first = m.volumes[0];
        // Judged by the first cell alone: a level at or below the cell's bottom means dry. The
        // value then stays at -1e38 and the target is skipped below.
        const bool dry = a.groundwaterFree[0] != 0 && first >= 1 && static_cast<size_t>(first) <= a.keys.size() &&
                         static_cast<size_t>(first) <= a.cellValues.size() &&
                         !(a.keys[static_cast<size_t>(first - 1)].bottom() - run.offset <
                           a.cellValues[static_cast<size_t>(first - 1)]);
        if (!dry) value = run.computed(m);
        if (a.headsSwitch && value > 0.5f && value < 999.0f) value = hundredths(value);
        if (!(value > -5e37f)) continue;
        float reference = 0.0f;
        number(run.texts.at(2, g), reference);
        // Both sides are rounded before they are compared, so 10.004 against a reference of 10
        // does not count as exceeding.
        table.push_back({&m, hundredths(value), hundredths(reference - run.offset)});
    }
    run.titled = false;
    // Two passes over one table put the exceeding targets first, in colour 2, and the rest after
    // them in colour 1. titled is not reset between the passes, so both share one title.
    for (const bool exceeding : {true, false})
        for (const Target& t : table) {
            if ((t.value > t.reference) != exceeding) continue;
            if (!run.layerTitle("Protection goals", "Schutzziele")) return false;
            if (!run.point(*t.m, t.value, exceeding ? 2 : 1, 10, {encoded(t.reference)})) return false;
        }
    // The caller's list keeps the order of the gauges, not the order of drawing.
    for (const Target& t : table) targets.push_back({FIXEDTEXT::fit(t.m->name, 16), t.value, t.reference});
    return true;
}

// One observation well of steps 9 and 10: its computed value, its measured
// one and the colour of their difference.
bool observation(GaugeRun& run, int32_t g, const MESSSTELLEN::T_PEGSTAMM& m, bool measured) {
    const bool headMap = run.a.headsSwitch;
    const float offset = run.offset, tolerance = run.a.tolerance, lowestLevel = run.a.lowestLevel;
    GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
    float value = run.computed(m);
    // The limits leave tiny values and the no-value mark unrounded. The two filters differ here
    // just at exactly 999.
    if (headMap && std::fabs(value) > 0.1f &&
        (run.filter == Filter::Cells ? std::fabs(value) < 999.0f : std::fabs(value) <= 999.0f))
        value = hundredths(value);
    r.first = value;
    const std::string D = FIXEDTEXT::trimRight(run.texts.at(1, g)), M = run.texts.at(2, g);
    std::vector<std::string> lines;
    int32_t colour = 1;
    if (headMap && !measured) {
        // Without a measurement the single label line says that the value is computed, or "<zu"
        // when there is no computed value either.
        lines = {value > -5e37f ? (run.en ? "computed" : "berechnet") : "<zu"};
        colour = 15;
    } else if (headMap) {
        // The value in the first nine characters, the flag in the tenth;
        // a value that does not read is no measured value: its text is
        // shown as it stands and nothing is compared.
        float v = 0.0f;
        const bool readable = number(M.substr(0, 9), v);
        // An escape character in the tenth place counts as no flag. The text "12.5     <" with an
        // offset of 10 gives a second value of 2.5 and the flag "<".
        const char flagChar = M.size() >= 10 && M[9] != '\x1b' ? M[9] : ' ';
        r.second = readable ? v - offset : -1e38f;
        const std::string shown = readable ? encoded(v - offset) : FIXEDTEXT::trimRight(M);
        if (!(value > -5e37f)) {
            lines = {"<zu", D, shown};
        } else if (!readable) {
            lines = {D, shown};
        } else {
            lines = {D, encoded(v - offset) + (flagChar == ' ' ? std::string() : std::string(1, flagChar))};
            // A flag takes precedence over the tolerance, so a flagged measurement has colour 9
            // whatever the difference. A tolerance of 0 turns the comparison off and colour 1
            // remains.
            if (flagChar != ' ')
                colour = 9;
            else if (tolerance != 0.0f && value < v - tolerance)
                colour = 2;
            else if (tolerance != 0.0f && value > v + tolerance)
                colour = 4;
        }
    } else {
        std::string label;
        float c = -1e38f;
        run.concentration(M, label, c);
        if (value >= lowestLevel) {
            lines = {D, label};
            if (c > -5e37f) r.first = c;
        } else {
            // The point gets no value, but r.first still has the computed one. With a lowest level
            // of 0.5, a computed 0.2 is labelled "<0.5" above the date and the measured label.
            value = -1e38f;
            lines = {"<" + encoded(lowestLevel), D, label};
            r.second = c;
        }
    }
    GAUGE_TABLE.gauges.push_back(r);
    return run.point(m, value, colour, 10, lines);
}

// 9. Observation wells in the window; 10. those without a measurement.
bool observationWells(GaugeRun& run, const std::vector<int32_t>& unmeasured) {
    run.titled = false;
    for (int32_t g = 1; g <= run.gaugeCount(); ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = run.gauge(g);
        if ((m.kind != -1 && m.kind != 0) || !run.inWindow(g, 1) || !run.belongs(m)) continue;
        if (!run.layerTitle("Observation wells", "Messstellen")) return false;
        if (!observation(run, g, m, true)) return false;
    }
    run.titled = false;
    for (const int32_t g : unmeasured) {
        const MESSSTELLEN::T_PEGSTAMM& m = run.gauge(g);
        // The kind and the layer are tested here because gaugeLayer collects the unmeasured gauges
        // of all kinds and layers.
        if ((m.kind != -1 && m.kind != 0) || !run.belongs(m)) continue;
        if (!run.layerTitle("Observation wells w/o value", "Messstellen ohne Messwert")) return false;
        if (!observation(run, g, m, false)) return false;
    }
    return true;
}

// The label of a boundary gauge: its date and its value (with the flag of
// the tenth character); a tenth character 255 shows the text as it stands.
std::vector<std::string> boundaryLabel(const GaugeRun& run, const std::string& D, std::string M, bool withOffset,
                                       GaugeRecord& r) {
    // The cast matters: where char is signed, character 255 reads as -1 and would never equal 255.
    // In this case the text is not read as a number and r stays as the caller filled it.
    if (M.size() >= 10 && static_cast<unsigned char>(M[9]) == 255) {
        M[9] = ' ';
        return std::vector<std::string>{D, FIXEDTEXT::trimRight(M)};
    }
    float v = 0.0f;
    number(M.substr(0, 9), v);
    // Heads are reduced by the reference height; flows are passed with withOffset false and shown
    // unchanged.
    const float shown = withOffset ? v - run.offset : v;
    r.first = shown;
    const char flagChar = M.size() >= 10 ? M[9] : ' ';
    return std::vector<std::string>{D, encoded(shown) + (flagChar == ' ' ? std::string() : std::string(1, flagChar))};
}

// 11. Boundary gauges (H); 12. their flows (Q).
bool boundaryGauges(GaugeRun& run) {
    int32_t& status = run.status;
    const bool headMap = run.a.headsSwitch;
    std::vector<float> randpeg;
    // Without this array there are no node values: R becomes 0 and the gauges are entered in the
    // table but not drawn.
    if (const int32_t index = MEMNR(ARR::randpeg); index != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return false;
        randpeg.assign(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)), 0.0f);
        MEMRDR(index, randpeg, status);
        if (status != 0) return false;
    }
    const auto R = static_cast<int32_t>(randpeg.size() / 2);
    // The array holds pairs of node number and value. Node numbers are stored as floats, hence the
    // rounding before they are compared.
    auto node = [&](int32_t r) { return static_cast<int32_t>(std::lround(randpeg[static_cast<size_t>(2 * r)])); };
    run.titled = false;
    for (int32_t g = 1; g <= run.gaugeCount(); ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = run.gauge(g);
        if ((m.kind != 1 && m.kind != 2) || !run.inWindow(g, 1) || !run.belongs(m)) continue;
        GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
        if (!headMap) {
            GAUGE_TABLE.gauges.push_back(r);
            continue;
        }
        // Boundary gauges store their node negated: volumes[0] = -57 means node 57. The first pair
        // with that node holds the head.
        const int32_t n = -m.volumes[0];
        float value = -1e38f;
        for (int32_t k = 0; k < R; ++k)
            if (node(k) == n) {
                value = randpeg[static_cast<size_t>(2 * k + 1)];
                break;
            }
        if (!(value > -5e37f)) {
            GAUGE_TABLE.gauges.push_back(r);
            continue;
        }
        if (std::fabs(value) > 0.05f && std::fabs(value) <= 999.0f) value = hundredths(value);
        r.first = value;
        // The label comes before the table entry because boundaryLabel may change r.first.
        const auto lines = boundaryLabel(run, FIXEDTEXT::trimRight(run.texts.at(1, g)), run.texts.at(2, g), true, r);
        GAUGE_TABLE.gauges.push_back(r);
        if (!run.layerTitle("BC-Observation wells (H)", "RB-Messstellen (H)")) return false;
        if (!run.point(m, value, 7, 18, lines)) return false;
    }
    // Flows need a head map and a gauge array with a third column, which holds their date; their
    // text is in column 4.
    if (!headMap || run.texts.columns < 3) return true;
    run.titled = false;
    for (int32_t g = 1; g <= run.gaugeCount(); ++g) {
        const MESSSTELLEN::T_PEGSTAMM& m = run.gauge(g);
        if (m.kind != 2 || !run.inWindow(g, 3) || !run.belongs(m)) continue;
        GaugeRecord r{FIXEDTEXT::fit(m.name, 16), m.x, m.y, -1e38f, -1e38f};
        const int32_t n = -m.volumes[0];
        float value = -1e38f;
        for (int32_t k = 0; k + 1 < R; ++k)
            if (node(k) == n && node(k + 1) == n) {
                value = randpeg[static_cast<size_t>(2 * (k + 1) + 1)];
                if (run.filter == Filter::Layers && std::fabs(value) < 1e-6f) value = 0.0f;
                break;
            }
        r.first = value;
        const auto lines = boundaryLabel(run, FIXEDTEXT::trimRight(run.texts.at(3, g)), run.texts.at(4, g), false, r);
        GAUGE_TABLE.gauges.push_back(r);
        // A gauge without a flow is already in the table at this point and merely gets no point on
        // the map.
        if (!(value > -1e37f)) continue;
        if (!run.layerTitle("BC-Observation wells (Q)", "RB-Messstellen (Q)")) return false;
        if (!run.point(m, value, 89, 11, lines)) return false;
    }
    return true;
}

void gaugeLayer(Filter filter, const IsopewArguments& a, int32_t& elementCount,
                std::vector<ProtectionTarget>& targets, int32_t& status) {
    static const LayerTable none;
    status = 0;
    GaugeRun run{.filter = filter,
                 .a = a,
                 .layers = a.layerSelection != nullptr ? *a.layerSelection : none,
                 .status = status};
    const std::string_view owner = filter == Filter::Cells ? "isopewi" : "isopew";
    auto fail = [&] {
        // A step can return false without a positive status; callers must still see a failure.
        if (status <= 0) status = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        CATERR(owner);
    };
    // 1. Start.
    const std::string_view arrayName = a.component != 0 ? ARR::masci : ARR::pasci;
    const int32_t arrayIndex = MEMNR(arrayName);
    // Needs loaded master records, the gauge array and the wish to show measurements, and either a
    // head map or a chosen component. The database layer does not depend on it.
    const bool draw =
        run.master.allocated && (a.headsSwitch || a.component > 0) && arrayIndex != 0 && a.showMeasured;
    std::string tmp;
    if (!TLV::folderOf("geotmp", tmp, status)) return CATERR(owner);
    run.peg = PegFile{tmp + "iso.peg", elementCount != 0};
    // Emptied before the early returns, so the caller never keeps the targets of an earlier map.
    targets.clear();
    // 2. The database layer.
    if (a.database && !databaseLayer(run, elementCount)) return fail();
    // 3.
    if (!draw) return;
    // 4. The map's date and the gauge array.
    const std::string date = gaugeMapDate(a.resultName, a.headsSwitch, TOOLSTATE.timeUnit);
    // gaugeMapDate answers with blanks when the name holds no date. There is then no time window
    // and no gauges are drawn.
    if (FIXEDTEXT::isBlank(date)) return;
    std::string mapDate = date;
    TLV::GEODAT(mapDate, run.t0, 1);
    if (!gaugeTexts(run, arrayIndex)) return fail();
    // 5. The time window: the gauges measured in it, and those without a
    // value when they are shown.
    run.window = 31536000.0 * static_cast<double>(a.timeWindow);
    std::vector<int32_t> unmeasured;
    bool anyCounted = false;
    for (int32_t g = 1; g <= run.gaugeCount(); ++g) {
        if (run.inWindow(g, 1))
            anyCounted = true;
        else if (a.includeUnmeasured)
            unmeasured.push_back(g);
    }
    if (!anyCounted && unmeasured.empty()) return;
    // Cleared once there are gauges to look at; the returns above leave the table as it was.
    GAUGE_TABLE.gauges.clear();
    // 8-12. Protection targets, observation wells, boundary gauges.
    if (!protectionTargets(run, targets) || !observationWells(run, unmeasured) || !boundaryGauges(run))
        return fail();
    // 13.
    if (run.written > 0 && !run.peg.close(status)) return fail();
    elementCount += run.written;
}

}  // namespace

std::string gaugeMapDate(std::string_view resultName, bool headMap, int32_t timeUnit) {
    // The substr calls below count on these eight characters being there.
    const std::string name = FIXEDTEXT::fit(resultName, 8);
    std::string date(10, ' ');
    if (timeUnit >= 1 && timeUnit <= 5) return date;
    const bool prefix = headMap ? name.compare(0, 2, "h_") == 0 : name[0] == 'r';
    if (!prefix) return date;
    auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // Tested first because std::stoi throws on a text without digits.
    if (!digits(name.substr(2, 4))) return date;
    const int32_t Y = std::stoi(name.substr(2, 4));
    // Four digits up to 8000 are a full year with the month behind it: "h_200503" gives
    // "01.03.2005". Larger ones are a two-digit year and the month: "h_9607" gives 9607, hence
    // "01.07.1996". The day is the first of the month in both forms.
    if (Y <= 8000) {
        if (!digits(name.substr(6, 2))) return date;
        char b[16];
        std::snprintf(b, sizeof b, "%04d", Y);
        return "01." + name.substr(6, 2) + "." + b;
    }
    const int32_t year = std::stoi(name.substr(2, 2)) + 1900;
    return "01." + name.substr(4, 2) + "." + std::to_string(year);
}

void ISOPEW(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
            int32_t& status) {
    gaugeLayer(Filter::Layers, arguments, elementCount, targets, status);
}

void ISOPEWI(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
             int32_t& status) {
    gaugeLayer(Filter::Cells, arguments, elementCount, targets, status);
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(gauge_table, GEOISOL::resetGaugeTable)
