// The gauge tables, the readings' index and the head graph of observation
// wells with their measured values.
#include "measured.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablefolders.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/hydrograph_units.h"
#include "inpgang.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/messagepath.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The fields of the gauge tables.
constexpr const char* kName = "name";
constexpr const char* kExternalName = "name_ext";
constexpr const char* kDate = "datum";
constexpr const char* kTime = "zeit";
constexpr const char* kHead = "h";
constexpr const char* kMark = "bew";
constexpr const char* kFlow = "q";
constexpr const char* kFlowMark = "bq";
// The measured components: "mig1" to "mig15" with their exponents.
constexpr int32_t kMostComponentFields = 15;
constexpr const char* kComment = "com";
constexpr const char* kFilterLower = "fiuk";
constexpr const char* kFilterUpper = "fiok";

// The well names of the run: 16 characters.
constexpr size_t kNameSlot = 16;

std::string field(const std::string& text, std::string_view name) {
    return tableField(text, name);
}

// The well colours of the head graph.
constexpr std::array<int32_t, 8> kColours = {1, 2, 6, 7, 4, 3, 8, 89};

}  // namespace

// ---------------------------------------------------------------------------
// The tables' records.

std::string tableField(const std::string& text, std::string_view name) {
    const int32_t width = TLV::DBFIELDL(name), at = TLV::DBPOSITION(name);
    if (width <= 0 || at <= 0 || static_cast<size_t>(at - 1) >= text.size()) return {};
    return text.substr(static_cast<size_t>(at - 1), static_cast<size_t>(width));
}

bool tableNumber(const std::string& text, std::string_view name, double& value) {
    value = 0.0;
    std::string t = tableField(text, name);
    if (t.find_first_not_of(" *") == std::string::npos) return false;
    int32_t flag = 0;
    TLV::GEOREA8(t, value, flag);
    if (flag == 0) return true;
    value = 0.0;
    return false;
}

std::string_view nameField() {
    return TLV::DBFIELDL(kName) > 0 ? kName : kExternalName;
}

bool dateExists(std::string_view date) {
    const std::string d = FIXEDTEXT::trimRight(date);
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return false;
    std::string text = d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4);
    double seconds = 0.0;
    TLV::GEODAD(text, seconds, 1);
    return seconds != 0.0;
}

bool dbaseDate(std::string_view date, double& time) {
    const std::string d = FIXEDTEXT::trimRight(date);
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return false;
    std::string text = d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4);
    float t = 0.0f;
    TLV::GEODAT(text, t, 1);
    time = t;
    return true;
}

bool eachRecord(const std::string& table, const std::function<bool(const std::string& text)>& row,
                int32_t& status, bool templates) {
    TLV::DBOPEN(table, status);
    if (status != 0) return false;
    std::string text;
    bool end = false;
    while (!end) {
        TLV::DBREADL(text, end, status);
        if (status != 0) return false;
        if (text.empty()) continue;
        const std::string c = tableField(text, kComment);
        if (!templates && c.size() >= 6 && FIXEDTEXT::lowerCopy(c.substr(0, 6)) == "muster") continue;
        if (!row(text)) {
            // The table stays open after a stop before its last record.
            if (!end) TLV::DBCLOS(status);
            return status == 0;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The readings' index.

ReadingsIndex& readingsIndex() {
    static ReadingsIndex index;
    return index;
}

void ReadingsIndex::reset() {
    *this = ReadingsIndex{};
}

bool ReadingsIndex::build(const std::string& table, int32_t& status) {
    names_.clear();
    rows_.clear();
    built_ = false;
    // The fields' places, looked up once when the table is open.
    struct Place {
        size_t at = 0, width = 0;
        std::string of(const std::string& text) const {
            return width == 0 || at >= text.size() ? std::string() : text.substr(at, width);
        }
    };
    auto place = [](std::string_view name) {
        const int32_t width = TLV::DBFIELDL(name), at = TLV::DBPOSITION(name);
        return width > 0 && at > 0 ? Place{static_cast<size_t>(at - 1), static_cast<size_t>(width)} : Place{};
    };
    Place name, date, time, head, mark, flow, flowMark;
    // The components' values, exponents and marks, up to the last
    // component whose value field the table holds.
    std::vector<std::array<Place, 3>> components;
    bool placed = false;
    // The slots of the names, sorted at the end.
    std::unordered_map<std::string, size_t> slots;
    std::vector<std::string> names;
    std::vector<std::vector<Row>> rows;
    const bool read = eachRecord(table, [&](const std::string& text) {
        if (!placed) {
            placed = true;
            name = place(nameField());
            date = place(kDate);
            time = place(kTime);
            head = place(kHead);
            mark = place(kMark);
            flow = place(kFlow);
            flowMark = place(kFlowMark);
            for (int32_t k = 1; k <= kMostComponentFields; ++k) {
                const std::string mig = "mig" + std::to_string(k);
                components.push_back({place(mig), place(mig + "e"), place("bm" + std::to_string(k))});
            }
            while (!components.empty() && components.back()[0].width == 0) components.pop_back();
        }
        std::string well = FIXEDTEXT::trimRight(name.of(text));
        if (well.size() > kNameSlot && !warned_) {
            // A name longer than the run's slot matches no well.
            warned_ = true;
            CatValues v;
            int32_t shown = 0;
            CATMESS("DEDADUR", 140, v.a(FIXEDTEXT::fit(well, 64), 64), shown);
        }
        Row row;
        row.date = date.of(text);
        row.time = time.of(text);
        row.head = head.of(text);
        const std::string m = mark.of(text);
        row.mark = m.empty() ? ' ' : m[0];
        row.flow = flow.of(text);
        for (const auto& c : components) {
            row.components.push_back(c[0].of(text));
            row.components.push_back(c[1].of(text));
            row.components.push_back(c[2].of(text));
        }
        const std::string fm = flowMark.of(text);
        row.flowMark = fm.empty() || fm[0] == '0' ? ' ' : fm[0];
        const auto [at, added] = slots.try_emplace(well, names.size());
        if (added) {
            names.push_back(std::move(well));
            rows.emplace_back();
        }
        rows[at->second].push_back(std::move(row));
        return true;
    }, status);
    if (!read) return false;
    std::vector<size_t> order(names.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
    for (const size_t k : order) {
        names_.push_back(std::move(names[k]));
        rows_.push_back(std::move(rows[k]));
    }
    std::error_code ec;
    size_ = std::filesystem::file_size(table, ec);
    modified_ = std::filesystem::last_write_time(table, ec).time_since_epoch().count();
    table_ = table;
    built_ = true;
    ++builds_;
    return true;
}

bool ReadingsIndex::current(const std::string& table, int32_t& status) {
    status = 0;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(table, ec);
    const int64_t modified = std::filesystem::last_write_time(table, ec).time_since_epoch().count();
    if (built_ && table == table_ && size == size_ && modified == modified_) return true;
    return build(table, status);
}

bool ReadingsIndex::wells(const std::string& table, std::vector<std::string>& names, int32_t& status) {
    names.clear();
    if (!current(table, status)) return false;
    names = names_;
    return true;
}

bool ReadingsIndex::readings(const std::string& table, std::string_view well, bool calendar,
                             std::vector<GaugeReading>& out, int32_t& status, bool anyCase) {
    out.clear();
    if (!current(table, status)) return false;
    const std::string name = FIXEDTEXT::trimRight(well);
    std::vector<const Row*> rows;
    if (anyCase) {
        // Every well of the table whose name equals in all but letter case.
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k].size() == name.size() && TLV::GEOUTILS::GEOEQUAL(names_[k], name))
                for (const Row& row : rows_[k]) rows.push_back(&row);
    } else {
        const auto at = std::lower_bound(names_.begin(), names_.end(), name);
        if (at == names_.end() || *at != name) return true;
        for (const Row& row : rows_[static_cast<size_t>(at - names_.begin())]) rows.push_back(&row);
    }
    // Readings passed over for a date that does not exist (31.02.2020,
    // which the engine refuses) or a head that is no number: counted and
    // said, never dropped without a word.
    int32_t passedOver = 0;
    for (const Row* each : rows) {
        const Row& row = *each;
        GaugeReading r;
        r.mark = row.mark;
        if (calendar) {
            if (!FIXEDTEXT::isBlank(row.date) && !dateExists(row.date)) {
                ++passedOver;
                continue;
            }
            r.timed = dbaseDate(row.date, r.time);
        } else if (!FIXEDTEXT::isBlank(row.time)) {
            std::string text = row.time;
            double t = 0.0;
            int32_t flag = 0;
            TLV::GEOREA8(text, t, flag);
            if (flag != 0) continue;  // an unreadable time: no reading
            r.timed = true;
            r.time = t;
        }
        auto number = [](const std::string& field, double& value) {
            // Blank, or the asterisks of a dBase field without a value.
            if (field.find_first_not_of(" *") == std::string::npos) return false;
            std::string text = field;
            int32_t flag = 0;
            TLV::GEOREA8(text, value, flag);
            return flag == 0;
        };
        r.headed = number(row.head, r.head) && std::isfinite(r.head);
        if (!r.headed && row.head.find_first_not_of(" *") != std::string::npos) {
            ++passedOver;
            continue;
        }
        r.flowed = number(row.flow, r.flow) && std::isfinite(r.flow);
        r.flowMark = row.flowMark;
        bool anyComponent = false;
        for (size_t k = 0; k + 2 < row.components.size(); k += 3) {
            GaugeReading::Component c;
            double power = 0.0;
            c.present = number(row.components[k], c.value);
            if (c.present && number(row.components[k + 1], power) && power != 0.0)
                c.value *= static_cast<double>(std::pow(10.0f, static_cast<int32_t>(power)));
            const std::string& m = row.components[k + 2];
            c.mark = m.empty() ? ' ' : m[0];
            anyComponent = anyComponent || c.present;
            r.components.push_back(c);
        }
        if (!r.components.empty()) {
            r.dense = r.components[0].present;
            r.density = r.components[0].value;
        }
        if (r.headed || r.flowed || anyComponent) out.push_back(r);
    }
    if (passedOver > 0) {
        CatValues v;
        const int32_t number = TLV::countedMessage(610, passedOver, v);
        v.a(FIXEDTEXT::fit(name, 16), 16);
        v.a(shortenedPath(table), 64);
        int32_t shown = 0;
        CATMESS("DEDADUR", number, v, shown);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The gauge tables.

bool gaugeTables(GaugeTables& tables, int32_t& status) {
    status = 0;
    tables = GaugeTables{};
    // Where the engine finds them: the data folder, then the shared
    // database folder.
    std::string folder, shared;
    if (!TLV::tableFolders(folder, shared, status)) return false;
    std::string code = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode));
    code = FIXEDTEXT::trimRight(code.substr(0, std::min<size_t>(4, code.size())));
    std::string readings;
    int error = 0;
    const char where = DBASE::FINDTABLE(folder, shared, code + "pebe.dbf", readings, error);
    if (error != 0) {
        GANGLINE::fileMessage("DEDADUR", 20, readings, status);
        if (status == 0) status = 4;
        return false;
    }
    if (where == ' ') return true;
    tables.readings = readings;
    // The master table beside it gives the filter ranges; without it the
    // graphs have no filter bars.
    std::string master;
    if (DBASE::FINDTABLE(where == 'p' ? shared : folder, "", code + "pest.dbf", master, error) != ' ' && error == 0)
        tables.master = master;
    else if (error != 0) {
        GANGLINE::fileMessage("DEDADUR", 20, master, status);
        if (status == 0) status = 4;
        return false;
    }
    return true;
}

namespace {

std::map<std::string, MeasuredAnswer, std::less<>>& measuredAnswers() {
    static std::map<std::string, MeasuredAnswer, std::less<>> answers;
    return answers;
}

}  // namespace

MeasuredAnswer& measuredAnswer(std::string_view builder) {
    auto& answers = measuredAnswers();
    const auto found = answers.find(builder);
    if (found != answers.end()) return found->second;
    return answers.emplace(std::string(builder), MeasuredAnswer{}).first->second;
}

void resetMeasuredAnswers() {
    measuredAnswers().clear();
}

bool askMeasured(std::string_view builder, MeasuredQuestion question, int32_t& status) {
    status = 0;
    MeasuredAnswer& a = measuredAnswer(builder);
    if (a.asked) return true;
    a.asked = true;
    const bool en = english();
    const std::string text = question == MeasuredQuestion::WhenFoundMarked
                                 ? (en ? "Do you want to see measurements?" : "Sollen Messwerte gezeigt werden?")
                                 : (en ? "Do you want to see measurements" : "Sollen Messwerte gezeigt werden");
    if (question == MeasuredQuestion::First || question == MeasuredQuestion::Alone) {
        a.answer = TLV::DAFFIRM(text, 2);
        if (question == MeasuredQuestion::Alone) {
            a.shown = a.answer;
            return true;
        }
        if (!a.answer) return true;
        if (!gaugeTables(a.tables, status)) return false;
        a.shown = !a.tables.readings.empty();
        return true;
    }
    if (!gaugeTables(a.tables, status)) return false;
    if (!a.tables.readings.empty()) a.answer = a.shown = TLV::DAFFIRM(text, 2);
    return true;
}

bool measuredDensityFactor(double unitFactor, double& factor, int32_t& status) {
    int32_t code = 1, read = 0;
    std::string text;
    CONTRLFILE::RHO_MASS_UNIT(code, text, read);
    if (read > 0) {
        status = read;
        return false;
    }
    factor = unitFactor / HYDROUNITS::density(code).factor;
    return true;
}

bool measuredFlowFactor(double unitFactor, double& factor, int32_t& status) {
    float stored = 1.0f;
    std::string text;
    int32_t read = 0;
    CONTRLFILE::Q_MASS_UNIT(stored, text, read);
    if (read > 0) {
        status = read;
        return false;
    }
    factor = unitFactor / (stored > 0.0f ? stored : 1.0f);
    return true;
}

bool filterRange(const std::string& master, std::string_view well, double& lower, double& upper, int32_t& status,
                 bool anyCase) {
    status = 0;
    lower = upper = 0.0;
    const std::string name = FIXEDTEXT::trimRight(well);
    bool found = false, fields = true;
    const bool read = eachRecord(master, [&](const std::string& text) {
        if (TLV::DBFIELDL(kFilterLower) <= 0) {
            fields = false;
            return false;
        }
        const std::string row = FIXEDTEXT::trimRight(field(text, nameField()));
        if (anyCase ? !(row.size() == name.size() && TLV::GEOUTILS::GEOEQUAL(row, name)) : row != name) return true;
        found = true;
        tableNumber(text, kFilterLower, lower);
        tableNumber(text, kFilterUpper, upper);
        return false;
    }, status);
    if (!read || !fields) return false;
    return found && (lower != 0.0 || upper != 0.0);
}

// ---------------------------------------------------------------------------
// The head graph.

bool drawReadings(TimeGraph& g, std::span<const MeasuredPoint> points, int32_t colour, bool lessOnLine,
                  bool& drawnLine, int32_t& status) {
    drawnLine = false;
    Curve line;
    for (const MeasuredPoint& p : points) {
        if (p.mark != ' ') {
            const std::array<double, 1> px = {p.x}, py = {p.y};
            if (!g.element(px, py, 1, colour, 15, 2, std::string(1, p.mark))) return false;
            if (!(lessOnLine && p.mark == '<')) continue;
        }
        line.x.push_back(p.x);
        line.y.push_back(p.y);
    }
    if (line.x.size() > static_cast<size_t>(kMostPoints)) {
        CatValues none;
        CATMESS("DEDADUR", 40, none, status);
        if (status == 0) status = 4;
        return false;
    }
    if (line.x.empty()) return true;
    if (!g.element(line.x, line.y, 1, colour, 2, 0, " ") || !g.element(line.x, line.y, 1, colour, 15, 2, " "))
        return false;
    drawnLine = true;
    return true;
}

namespace {

// The series of the observation wells in the comparison run (INPGANGC,
// its own output times): heads or flows, each value decoded as the current
// run's; a well that run lacks has none.
struct OtherWells {
    std::vector<bool> there;
    std::vector<std::vector<float>> times, values;
    explicit OtherWells(int32_t ng)
        : there(static_cast<size_t>(std::max(ng, 0)), false), times(there.size()), values(there.size()) {}
    template <class Decode>
    bool read(const ComparisonRun& other, std::span<const std::string> names, int32_t ng, bool flows, Decode& decode,
              int32_t& status) {
        for (int32_t w = 0; w < ng; ++w) {
            ComparisonSeries& c = comparison();
            c.component = 0;
            INPGANGC(other.path, 6, FIXEDTEXT::trimRight(names[static_cast<size_t>(w)]), status);
            if (status != 0) return false;
            if (c.found == 0) continue;
            there[static_cast<size_t>(w)] = true;
            times[static_cast<size_t>(w)] = c.time;
            std::vector<float>& v = values[static_cast<size_t>(w)];
            v = flows ? c.val2 : c.val1;
            v.resize(c.time.size(), -1.0e38f);
            for (float& x : v) decode(x);
        }
        return true;
    }
};

// The graph of GEOGRAFM (heads) or GEOGRAFQ (flows), of one run or of two
// (GECGRAFM, GECGRAFQ); unitCode: the flow unit.
enum class WellKind { Heads, Flows };
void wellGraph(WellKind kind, std::span<const std::string> names, std::span<const float> times,
               std::span<const float> heads, std::span<const float> ranges, int32_t& count, int32_t nt,
               int32_t timeUnit, int32_t unitCode, float headOffset, int32_t& status,
               const ComparisonRun* other = nullptr) {
    status = 0;
    const bool en = english();
    const bool flows = kind == WellKind::Flows;
    const char* routine = flows ? (other != nullptr ? "gecgrafq" : "geografq") : (other != nullptr ? "gecgrafm" : "geografm");
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR(routine);
    };
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(unitCode);
    // The readings' discharges are in the project's discharge unit.
    double measuredFactor = 1.0;
    if (flows && !measuredFlowFactor(unit.factor, measuredFactor, status)) return fail();
    // The value of a reading of the graph's kind.
    auto reading = [&](const GaugeReading& r, double& v, char& mark) {
        if (flows ? !r.flowed : !r.headed) return false;
        v = flows ? r.flow * measuredFactor : r.head;
        mark = flows ? r.flowMark : r.mark;
        return true;
    };
    if (count > kMostCurves) {
        CatValues v;
        CATMESS("DEDADUR", 130, v.i(count), status);
        if (status == 0) status = 4;
        return fail();
    }
    const int32_t ng = std::min({count, static_cast<int32_t>(names.size()), static_cast<int32_t>(ranges.size() / 2)});
    nt = std::min(nt, static_cast<int32_t>(times.size()));
    if (ng >= 1) nt = std::min(nt, static_cast<int32_t>(heads.size() / static_cast<size_t>(ng)));
    // The builder's own question of measured values, once per program run
    // (the discharge graph of one run words it with a question mark).
    const MeasuredAnswer& answer = measuredAnswer(routine);
    if (!askMeasured(routine, flows && other == nullptr ? MeasuredQuestion::WhenFoundMarked : MeasuredQuestion::WhenFound,
                     status))
        return fail();
    TimeGraph g(routine, status);
    if (!g.ok()) return;
    if (ng < 1 || nt < 1) return g.noValues();
    // The header texts and the title of the renaming table, the graph file
    // under the save folder (a stem of 12 characters for the heads of two
    // runs, else 16).
    std::string header1, header2, title, file;
    if (!headerTexts(24, header1, header2, status) || !titleEntry(title, status)) return fail();
    const std::string stem = graphStem(names[0], !flows && other != nullptr ? 12 : 16);
    if (!graphPath(ARR::geosav, "gangline", stem, FIXEDTEXT::trimRight(names[0]), file, status)) return fail();
    if (!g.named(title, file)) return;
    // The time axis from the first to the last output time.
    g.axis(exactTimeAxis(times[0], times[static_cast<size_t>(nt - 1)], timeUnit));
    const TimeAxis& axis = g.axis();
    // The values drawn: a copy; a stored head below -5000 standing for
    // that head plus 10000, less the head offset; flows in the flow unit.
    std::vector<float> drawn(heads.begin(), heads.begin() + static_cast<std::ptrdiff_t>(nt) * ng);
    float lo = 1.0e38f, hi = -1.0e38f;
    const float shift = kind == WellKind::Heads ? headOffset : 0.0f;
    const float scale = kind == WellKind::Heads ? 1.0f : static_cast<float>(unit.factor);
    for (int32_t w = 0; w < ng; ++w) {
        const float a = ranges[2 * static_cast<size_t>(w)], b = ranges[2 * static_cast<size_t>(w) + 1];
        if (std::fabs(a) < 1.0e37f) lo = std::min(lo, (a - shift) * scale);
        if (std::fabs(b) < 1.0e37f) hi = std::max(hi, (b - shift) * scale);
    }
    // A stored value as drawn: a head below -5000 stands for that head plus
    // 10000; the same for both runs.
    auto decode = [&](float& v) {
        if (!(v > -5.0e37f)) return false;
        if (kind == WellKind::Heads && v < -5000.0f) v += 10000.0f;
        v = (v - shift) * scale;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        return true;
    };
    for (float& v : drawn) decode(v);
    // The comparison run's series of every well (its own output times).
    OtherWells others(ng);
    if (other != nullptr && !others.read(*other, names, ng, flows, decode, status)) return fail();
    auto& [otherThere, otherTimes, otherValues] = others;
    if (!(hi > -5.0e37f)) return g.noValues();
    // The readings of the wells, read before the frame so that the frame
    // holds them.
    std::vector<std::vector<GaugeReading>> readings(static_cast<size_t>(ng));
    if (answer.shown) {
        for (int32_t w = 0; w < ng; ++w) {
            if (!readingsIndex().readings(answer.tables.readings, names[static_cast<size_t>(w)], axis.dates,
                                          readings[static_cast<size_t>(w)], status))
                return fail();
            for (const GaugeReading& r : readings[static_cast<size_t>(w)]) {
                double v = 0.0;
                char mark = ' ';
                if (!reading(r, v, mark)) continue;
                lo = std::min(lo, static_cast<float>(v));
                hi = std::max(hi, static_cast<float>(v));
            }
        }
    }
    // The filter range of one well, read before the frame too, so that its
    // bar is drawn whole beside heads that lie above or below the filter.
    bool filter = false;
    double lower = 0.0, upper = 0.0;
    if (kind == WellKind::Heads && answer.shown && ng == 1 && !answer.tables.master.empty()) {
        filter = filterRange(answer.tables.master, names[0], lower, upper, status);
        if (status != 0) return fail();
        if (filter) {
            lo = std::min(lo, static_cast<float>(std::min(lower, upper)));
            hi = std::max(hi, static_cast<float>(std::max(lower, upper)));
        }
    }
    float l1 = lo, h1 = hi, l2 = lo, h2 = hi, s1 = 0.0f, s2 = 0.0f;
    TLV::GEOSCAD(lo, hi, lo, hi, l1, h1, l2, h2, s1, s2);
    std::string axisText = std::string("h in ") + (headOffset == 0.0f ? "m NHN" : "m HN ");
    if (flows) axisText = "Q in " + std::string(unit.text);
    if (!g.frames(axisText, l1, h1)) return;
    const double x1 = axis.dates ? axis.x0 + 0.1 : axis.x(static_cast<float>(times[0] + 0.1));
    const double x2 =
        axis.dates ? axis.x1 - 0.1 : axis.x(static_cast<float>(times[static_cast<size_t>(nt - 1)] - 0.1));
    if (!g.headerBlock(header1, header2, x1, x2, axis.x0, l1, h1)) return;
    auto legend = [&](int32_t colour, int32_t second, int32_t kind, const std::string& text) {
        const std::array<double, 2> x = {x1, x2}, y = {h1 - 0.1, h1 - 0.1};
        return g.tag('r') && g.element(x, y, 3, colour, second, kind, text) && g.tag('y');
    };
    bool measuredLine = false;
    const int32_t entered = ng;
    for (int32_t w = 0; w < entered; ++w) {
        const int32_t colour = kColours[static_cast<size_t>(w)];
        const std::span<const float> column(drawn.data() + static_cast<size_t>(w) * static_cast<size_t>(nt),
                                            static_cast<size_t>(nt));
        const std::vector<Curve> runs = seriesRuns(axis, times, column, nt, 1.0, false, status);
        if (status != 0) return fail();
        for (const Curve& c : runs)
            if (!g.element(c.x, c.y, 3, colour, 1, 0, " ")) return;
        if (!legend(colour, 1, 0, FIXEDTEXT::fit(names[static_cast<size_t>(w)], 16))) return;
        // The comparison run's curve of the well, dashed in its colour, and
        // its legend entry; none for a well that run lacks.
        if (otherThere[static_cast<size_t>(w)]) {
            const auto& t2 = otherTimes[static_cast<size_t>(w)];
            const std::vector<Curve> dashed = seriesRuns(axis, t2, otherValues[static_cast<size_t>(w)],
                                                         static_cast<int32_t>(t2.size()), 1.0, false, status);
            if (status != 0) return fail();
            for (const Curve& c : dashed)
                if (!g.element(c.x, c.y, 3, colour, 2, 0, " ")) return;
            if (!legend(colour, 2, 0, FIXEDTEXT::trimRight(other->name))) return;
        }
        if (!answer.shown) continue;
        // The readings: a marked one as its mark, the others as a line
        // with markers; readings without time make a protection target.
        std::vector<MeasuredPoint> points;
        bool untimed = false;
        double targetHead = 0.0;
        for (const GaugeReading& r : readings[static_cast<size_t>(w)]) {
            double v = 0.0;
            char mark = ' ';
            if (!reading(r, v, mark)) continue;
            if (!r.timed) {
                if (!untimed) targetHead = v;
                untimed = true;
                continue;
            }
            points.push_back({axis.dates ? r.time - axis.origin : r.time, v, mark});
        }
        bool drawnLine = false;
        if (!drawReadings(g, points, colour, false, drawnLine, status)) {
            // A failure of the block is on the traceback already.
            if (g.ok()) fail();
            return;
        }
        if (drawnLine) {
            measuredLine = true;
        } else if (untimed && kind == WellKind::Heads) {
            const std::array<double, 2> px = {x1, x2}, py = {targetHead, targetHead};
            if (!g.element(px, py, 3, colour, 2, 0, " ") || !g.element(px, py, -1, colour, 1, 3, "Schutzziel")) return;
            count = 0;
        }
        // The filter range of one well as a bar at the left margin.
        if (count == 1 && filter) {
            {
                const double a = std::clamp(lower, static_cast<double>(l1), static_cast<double>(h1));
                const double b = std::clamp(upper, static_cast<double>(l1), static_cast<double>(h1));
                const double x0 = axis.x0;
                const std::array<double, 3> px = {x0 + 0.1, x0 + 86400.1, x0 + 86400.1}, py = {a, a, b};
                if (a < b && (!g.tag('l') || !g.element(px, py, -1, 1, 6, 0, " "))) return;
                if (!g.tag('y')) return;
            }
        }
    }
    if (measuredLine && !legend(9, 15, 2, FIXEDTEXT::fit(en ? "measured" : "gemessen", 24))) return;
    g.show();
}

}  // namespace

void GEOGRAFM(std::span<const std::string> names, std::span<const float> times, std::span<const float> heads,
              std::span<const float> ranges, int32_t& count, int32_t nt, int32_t timeUnit, float headOffset,
              int32_t& status, const ComparisonRun* other) {
    wellGraph(WellKind::Heads, names, times, heads, ranges, count, nt, timeUnit, 1, headOffset, status, other);
}

void GEOGRAFQ(std::span<const std::string> names, std::span<const float> times, std::span<const float> flows,
              std::span<const float> ranges, int32_t count, int32_t nt, int32_t timeUnit, int32_t flowUnit,
              int32_t& status, const ComparisonRun* other) {
    wellGraph(WellKind::Flows, names, times, flows, ranges, count, nt, timeUnit, flowUnit, 0.0f, status, other);
}

// ---------------------------------------------------------------------------
// The measured values alone.

namespace {

// The kind mark of a master record: "dummy", "schutzziel" or another
// text, in lower case.
std::string kindMark(const std::string& text) {
    std::string kind = field(text, "namkop");
    kind = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(kind.substr(0, std::min<size_t>(12, kind.size()))));
    return kind;
}

// The aquifer unit of a master record: its first four characters, "ohne"
// for a blank one.
std::string unitOf(const std::string& code) {
    const std::string u = FIXEDTEXT::trimRight(code.substr(0, std::min<size_t>(4, code.size())));
    return u.empty() ? std::string("ohne") : FIXEDTEXT::fit(u, 4);
}

// Colour and line type of the markers of well position 1 to 8.
constexpr std::array<std::pair<int32_t, int32_t>, 8> kMarkerPens = {
    {{1, 21}, {2, 22}, {4, 23}, {7, 25}, {1, 11}, {2, 12}, {4, 13}, {7, 15}}};

}  // namespace

namespace {

// The gauge tables of the measured values alone, which need the readings
// table: without it DEDADUR 50.
bool readingsTables(GaugeTables& tables, int32_t& status) {
    if (!gaugeTables(tables, status)) return false;
    if (!tables.readings.empty()) return true;
    CatValues none;
    CATMESS("DEDADUR", 50, none, status);
    if (status == 0) status = 4;
    return false;
}

}  // namespace

GaugeSelection& gaugeSelection() {
    static GaugeSelection selection;
    return selection;
}

void PEGINP(int32_t& mode, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("peginp");
    };
    GaugeTables tables;
    if (!readingsTables(tables, status)) return fail();
    GaugeSelection& selection = gaugeSelection();
    mode = 1;
    std::vector<Gauge> gauges;
    if (!tables.master.empty()) {
        // The first pass: the dummy question at the first dummy, the units
        // of every record but the hidden dummies (templates included).
        std::vector<std::string> units;
        if (!eachRecord(tables.master, [&](const std::string& text) {
                const std::string kind = kindMark(text);
                if (kind == "dummy") {
                    if (!selection.dummyAsked) {
                        selection.dummyAsked = true;
                        selection.showDummies = TLV::DAFFIRM(
                            en ? "Do you want to see dummies?" : "Wollen Sie Dummy-Messstellen anzeigen?", 2);
                    }
                    if (!selection.showDummies) return true;
                }
                if (TLV::DBFIELDL("gwstock") <= 0) return true;
                std::string code = FIXEDTEXT::trimRight(field(text, "gwstock"));
                if (code.empty()) code = "ohne";
                if (std::find(units.begin(), units.end(), code) == units.end()) units.push_back(code);
                return true;
            }, status, true))
            return fail();
        std::sort(units.begin(), units.end());
        bool all = units.size() <= 1;
        if (!all) {
            if (!selection.unitAsked) {
                selection.unitAsked = true;
                selection.allUnits = !TLV::DAFFIRM(en ? "Do you want to use Gwstock?" : "Wollen Sie Gwstock benutzen?", 2);
            }
            all = selection.allUnits;
        }
        std::vector<std::string> chosen;
        if (!all) {
            mode = 2;
            std::vector<std::string> shown;
            for (const auto& u : units) shown.push_back(FIXEDTEXT::fit(u, std::max<size_t>(10, u.size())));
            std::vector<std::string> picked(units.size(), std::string(shown.front().size(), ' '));
            int32_t count = 0;
            TLV::GETSELDB(en ? "Available Gwstock:" : "Verf\xFCgbare Gwstock:", shown, static_cast<int32_t>(shown.size()),
                          picked, count);
            if (count <= 0) {
                mode = 3;
                status = 0;
                return;
            }
            for (int32_t k = 0; k < std::min(count, static_cast<int32_t>(picked.size())); ++k)
                chosen.push_back(unitOf(picked[static_cast<size_t>(k)]));
        }
        // The second pass: the gauges kept.
        if (!eachRecord(tables.master, [&](const std::string& text) {
                const std::string kind = kindMark(text);
                if ((kind == "dummy" && !selection.showDummies) || kind == "schutzziel") return true;
                Gauge g;
                g.name = FIXEDTEXT::fit(FIXEDTEXT::trimRight(field(text, nameField())), 16);
                g.unit = unitOf(field(text, "gwstock"));
                if (!all && std::find(chosen.begin(), chosen.end(), g.unit) == chosen.end()) return true;
                tableNumber(text, "gwluk", g.aquiferLower);
                tableNumber(text, "gwlok", g.aquiferUpper);
                tableNumber(text, kFilterLower, g.filterLower);
                tableNumber(text, kFilterUpper, g.filterUpper);
                gauges.push_back(g);
                return true;
            }, status))
            return fail();
    }
    if (tables.master.empty()) {
        std::vector<std::string> names;
        if (!readingsIndex().wells(tables.readings, names, status)) return fail();
        for (const auto& n : names) gauges.push_back({FIXEDTEXT::fit(n, 16), "ohne"});
    }
    // The kinds the readings table holds.
    selection.held.fill(false);
    const std::array<const char*, 6> fields = {kHead, "mig1", "mig2", "mig3", "mig4", "mig5"};
    if (!eachRecord(tables.readings, [&](const std::string& text) {
            for (size_t k = 0; k < fields.size(); ++k)
                if (!selection.held[k] && field(text, fields[k]).find_first_of("123456789") != std::string::npos)
                    selection.held[k] = true;
            return true;
        }, status))
        return fail();
    selection.gauges = std::move(gauges);
    selection.built = true;
}

namespace {

// The kinds of the measured values alone: their list entries and axis
// texts (0 the heads, N the partial density N).
struct GaugeKinds {
    std::vector<std::string> entries, axes;
    int32_t highest = 0;  // the highest partial density held
};
bool gaugeKinds(const std::array<bool, 6>& held, float offset, int32_t densityUnit, GaugeKinds& k, int32_t& status) {
    const bool en = english();
    k = GaugeKinds{};
    k.entries.push_back(FIXEDTEXT::fit(en ? "Piezometric head" : "Spiegelh\xF6hen", 20));
    k.axes.push_back(std::string(en ? "Water level in " : "Wasserstand in ") + (offset > 0.0f ? "m HN" : "m NHN"));
    for (int32_t n = 1; n <= 5; ++n)
        if (held[static_cast<size_t>(n)]) k.highest = n;
    const std::string unit = FIXEDTEXT::trimRight(HYDROUNITS::density(std::clamp(densityUnit, 1, 6)).text);
    for (int32_t n = 1; n <= k.highest; ++n) {
        const std::string key = "rh" + std::to_string(n);
        std::string legend, shortName, annotation;
        TLV::GEOTRANS(key, legend, shortName, annotation, status);
        if (status != 0) return false;
        std::string text = FIXEDTEXT::trimRight(legend);
        if (text.empty() || text == key) text = std::string(en ? "Partial density" : "Partialdichte") + "_" + std::to_string(n);
        k.entries.push_back(FIXEDTEXT::fit(text, 20));
        k.axes.push_back(FIXEDTEXT::trimRight(FIXEDTEXT::fit(text, 32)) + " in " + unit);
    }
    return true;
}

}  // namespace

void PEGGANG(int32_t densityUnit, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("peggang");
    };
    GaugeTables tables;
    if (!readingsTables(tables, status)) return fail();
    if (!gaugeSelection().built) {
        int32_t mode = 0;
        PEGINP(mode, status);
        if (status != 0) return fail();
        if (mode > 2) return;
    }
    const GaugeSelection& selection = gaugeSelection();
    const std::vector<Gauge>& wells = selection.gauges;
    // The header texts of the renaming table.
    std::string header1, header2;
    if (!headerTexts(24, header1, header2, status)) return fail();
    // The head offset, when the table holds heads.
    float offset = 0.0f;
    if (selection.held[0]) {
        TLV::GETVALUE(en ? "Output in m HN (m NHN - 0,xx):" : "Ausgabe in m HN (m NHN - 0,xx):", 0.0f, 0.5f, offset);
        if (!(offset > 0.0f)) offset = 0.0f;
    }
    // The kind.
    GaugeKinds kinds;
    if (!gaugeKinds(selection.held, offset, densityUnit, kinds, status)) return fail();
    int32_t kind = selection.held[0] ? 0 : -1;  // -1: no kind, nothing is drawn
    if (kinds.entries.size() > 1) {
        const int32_t chosen = TLV::GETSELKT(en ? "Select type of hydrographs" : "Welche Ganglinien wollen Sie sehen",
                                             kinds.entries, static_cast<int32_t>(kinds.entries.size()),
                                             kinds.entries.front());
        if (chosen < 0) {
            CatValues none;
            CATMESS("GEOISOL", 140, none, status);
            if (status == 0) status = 4;
            return fail();
        }
        if (chosen == 0 || chosen > static_cast<int32_t>(kinds.entries.size())) return;
        kind = chosen - 1;
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::density(std::clamp(densityUnit, 1, 6));
    double measuredFactor = 1.0;
    if (kind >= 1 && !measuredDensityFactor(unit.factor, measuredFactor, status)) return fail();
    auto& picker = TLV::HYDRONAMES;
    picker.masterNames.clear();
    for (const auto& w : wells) picker.masterNames.push_back(w.name);
    picker.sharedCount = 0;
    const int32_t n = static_cast<int32_t>(wells.size());
    while (true) {
        std::vector<int32_t> positions(kMostCurves, 0);
        int32_t count = 0, picked = 0;
        TLV::DIGAUSM(1, n, positions, count, picked);
        if (picked != 0 || count < 1) return;
        if (kind < 0) continue;
        // The values of the kind of every picked well, in record order.
        std::vector<int32_t> chosen;
        std::vector<std::vector<MeasuredPoint>> values;
        double t0 = 1.0e38, t1 = -1.0e38;
        float lo = 1.0e38f, hi = -1.0e38f;
        for (int32_t l = 0; l < std::min(count, kMostCurves); ++l) {
            const int32_t w = positions[static_cast<size_t>(l)];
            if (w < 1 || w > n) continue;
            chosen.push_back(w);
            values.emplace_back();
            std::vector<GaugeReading> readings;
            if (!readingsIndex().readings(tables.readings, wells[static_cast<size_t>(w - 1)].name, true, readings,
                                          status))
                return fail();
            for (const GaugeReading& r : readings) {
                if (!r.timed) continue;
                t0 = std::min(t0, r.time);
                t1 = std::max(t1, r.time);
                double v = 0.0;
                char mark = ' ';
                if (kind == 0) {
                    // A head of 0 is none.
                    if (!r.headed || r.head == 0.0) continue;
                    v = r.head - offset;
                    mark = r.mark;
                } else {
                    const size_t c = static_cast<size_t>(kind - 1);
                    if (c >= r.components.size() || !r.components[c].present || !(r.components[c].value > 0.0))
                        continue;
                    v = r.components[c].value * measuredFactor;
                }
                values.back().push_back({r.time, v, mark});
                lo = std::min(lo, static_cast<float>(v));
                hi = std::max(hi, static_cast<float>(v));
            }
        }
        if (chosen.empty()) continue;
        if (!(t1 > -5.0e37) || !(hi > -5.0e37f)) {
            TLV::DAFFIRM(en ? "No values found" : "Keine Werte vorhanden", 1);
            continue;
        }
        // The value range of the values alone; one value alone gets a
        // range around it.
        if (!(hi > lo)) {
            lo -= 0.5f;
            hi += 0.5f;
        }
        // Each head is a marker of one point, which the display draws only
        // strictly inside the frame: the range reaches a fiftieth of
        // itself beyond the lowest and the highest head, the time range a
        // day beyond the first and the last reading (a reading on the 1st
        // of a month would else lie on the calendar axis's limit), so that
        // no reading is left out.
        if (kind == 0) {
            const float beyond = (hi - lo) / 50.0f;
            lo -= beyond;
            hi += beyond;
            t0 -= 86400.0;
            t1 += 86400.0;
        }
        const Gauge& first = wells[static_cast<size_t>(chosen.front() - 1)];
        std::string stem = graphStem(first.name, 16);
        if (kind >= 1 && kinds.highest > 1) stem += std::to_string(kind);
        std::string file;
        if (!graphPath(ARR::geosav, kind == 0 ? "gangline" : "ganglinr", stem, FIXEDTEXT::trimRight(first.name), file,
                       status))
            return fail();
        TimeGraph g("peggang", status);
        if (!g.ok()) return;
        if (!g.named("", file)) return;
        g.axis(static_cast<float>(t0), static_cast<float>(t1), 6);
        const TimeAxis& axis = g.axis();
        if (!g.frames(kinds.axes[static_cast<size_t>(kind)], lo, hi)) return;
        const double L = axis.x0, R = axis.x1;
        {
            // The frame a second time and its corner point.
            const std::array<double, 5> fx = {L, R, R, L, L}, fy = {lo, lo, hi, hi, lo};
            const std::array<double, 1> cx = {L}, cy = {lo};
            if (!g.element(fx, fy, 1, 0, 0, 0, " ") || !g.element(cx, cy, 1, 0, 0, 0, " ")) return;
        }
        for (const std::string* text : {&header1, &header2}) {
            if (FIXEDTEXT::isBlank(*text)) continue;
            const std::array<double, 2> px = {L + 864.0, R - 864.0}, py = {hi - 0.01, hi - 0.01};
            if (!g.tag('t') || !g.element(px, py, 1, 1, 1, 3, *text)) return;
        }
        if (kind >= 1 && !g.element({}, {}, 0, 0, 0, -1, FIXEDTEXT::fit("ganglinien", 10), 0.0f)) return;
        if (!g.tag('y')) return;
        const bool one = chosen.size() == 1;
        for (size_t i = 0; i < chosen.size(); ++i) {
            const auto [colour, type] = kMarkerPens[i];
            Curve c;
            for (const MeasuredPoint& p : values[i]) {
                c.x.push_back(p.x - axis.origin);
                c.y.push_back(p.y);
            }
            if (c.x.size() > static_cast<size_t>(kMostPoints)) {
                CatValues none;
                CATMESS("DEDADUR", 40, none, status);
                if (status == 0) status = 4;
                return fail();
            }
            const bool single = kind == 0 && c.x.size() == 1;
            if (kind == 0) {
                // Every head as its marker with its mark, then the line.
                for (size_t k = 0; k < c.x.size(); ++k) {
                    const std::array<double, 1> px = {c.x[k]}, py = {c.y[k]};
                    if (!g.element(px, py, 1, colour, type, 2, std::string(1, values[i][k].mark))) return;
                }
                if (c.x.size() >= 2 && !g.element(c.x, c.y, 1, 1, 1, 0, " ")) return;
            } else if (!c.x.empty() && !g.element(c.x, c.y, 1, colour, type, 2, " ")) {
                return;
            }
            if (single) continue;
            const std::array<double, 1> lx = {L + 864.0}, ly = {hi - 0.1};
            if (!g.tag('r') || !g.element(lx, ly, 1, colour, type, 2, wells[static_cast<size_t>(chosen[i] - 1)].name) ||
                !g.tag('y'))
                return;
            if (kind != 0 || !one) continue;
            // The aquifer and the filter of one well as bars at the left
            // margin.
            const std::array<double, 3> px = {L + 864.0, L + 87264.0, L + 87264.0};
            if (first.aquiferLower != 0.0 && first.aquiferLower < first.aquiferUpper) {
                const std::array<double, 3> py = {first.aquiferLower, first.aquiferLower, first.aquiferUpper};
                if (!g.tag('l') || !g.element(px, py, 1, colour, type, 2, " ")) return;
            }
            if (first.filterLower != 0.0 && first.filterLower < first.filterUpper) {
                const std::array<double, 3> py = {first.filterLower, first.filterLower, first.filterUpper};
                if (!g.tag('l') || !g.element(px, py, -1, colour, 6, 0, " ")) return;
            }
            if (!g.tag('y')) return;
        }
        if (!g.show()) return;
    }
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_measured_values, [] {
    HYDROGRAPH::resetMeasuredAnswers();
    HYDROGRAPH::readingsIndex().reset();
    HYDROGRAPH::gaugeSelection() = HYDROGRAPH::GaugeSelection{};
})
