// Tool Vivedede.
#include "vivedede.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/hydrograph_units.h"
#include "measured.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

constexpr std::array<int32_t, 8> kColours = {1, 2, 6, 7, 4, 3, 8, 89};
// A table that is no result table of observation points.
constexpr int32_t kNoResultTable = 3168;
constexpr size_t kMostObjects = 200000;

// The kinds of values and their fields (first and second series, the
// exponents of the densities).
enum Kind { kHeads = 0, kFlows = 1, kDensities = 2 };
struct KindFields {
    const char *first, *second, *firstExponent, *secondExponent;
};
constexpr std::array<KindFields, 3> kFields = {{{"hb", "hm", nullptr, nullptr},
                                                {"qb", "qm", nullptr, nullptr},
                                                {"mig1b", "mig1m", "mig1eb", "mig1em"}}};

std::string fieldText(const std::string& text, const char* name) {
    return tableField(text, name);
}

// A number of the record, 0 when the table has no such field or it holds
// no value.
double number(const std::string& text, const char* name) {
    double v = 0.0;
    if (name != nullptr) tableNumber(text, name, v);
    return v;
}

// One object of the table: a run of records of one name, with the values
// of both series of every kind per record.
struct Object {
    std::string name;  // 16 characters
    std::array<bool, 3> holds{false, false, false};
    struct Point {
        double time = 0.0;  // seconds: of the date calendar, or since the time 0 of a run in a time unit
        bool dated = false;      // datum holds a day
        double modelTime = 0.0;  // the day as the readings table's dates are read
        char mark = ' ';
        std::array<std::array<double, 2>, 3> value{};
    };
    std::vector<Point> points;
};

// The records of an object at which the project's readings table holds a
// reading of the kind: each reading of the object's name (heads a head
// other than 0, flows a discharge, partial densities component 1) goes to
// the record nearest to its day, the earlier of two equally near, as the
// engine gives a reading to its output time. Without a readings table
// there is none. A table that cannot be read: its message and false.
bool readingRecords(const Object& o, int kind, const std::string& readings, std::vector<bool>& held,
                    int32_t& status) {
    held.assign(o.points.size(), false);
    if (readings.empty() || o.points.empty()) return true;
    std::vector<GaugeReading> found;
    if (!readingsIndex().readings(readings, FIXEDTEXT::trimRight(o.name), true, found, status)) return false;
    for (const GaugeReading& r : found) {
        if (!r.timed) continue;
        const bool value = kind == 0 ? r.headed && r.head != 0.0 : kind == 1 ? r.flowed : r.dense;
        if (!value) continue;
        size_t nearest = o.points.size();
        double distance = 1.0e38;
        for (size_t k = 0; k < o.points.size(); ++k) {
            if (!o.points[k].dated) continue;
            const double d = std::fabs(o.points[k].modelTime - r.time);
            if (d < distance) distance = d, nearest = k;
        }
        if (nearest < held.size()) held[nearest] = true;
    }
    return true;
}

// A dBase date (yyyymmdd) as seconds of the date calendar (GEODAD), in
// double precision; a date that is none gives 0.
double calendarSeconds(const std::string& field) {
    const std::string d = FIXEDTEXT::trimRight(field);
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return 0.0;
    std::string text = d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4);
    double t = 0.0;
    GEODAD(text, t, 1);
    return t;
}

// The time unit of the run that wrote a table of times (zeit): the unit
// of the project's control table, code 1 to 5; a project without a unit
// of its own counts in seconds, as the engine does.
bool runTimeUnit(int32_t& code, int32_t& status) {
    std::string letter;
    CONTRLFILE::TIME_UNIT(code, letter, status);
    if (status > 0) return false;
    status = 0;
    if (code < 1 || code > 5) code = 1;
    return true;
}

// Whether the table is a result table of observation points: a name
// (name, or name_ext), the time (datum, the day; or zeit, the time in the
// run's unit) and at least one series of the kinds; another table is
// refused, DEDADUR 3168 with its name, status positive. timed: the table
// holds zeit and no datum.
bool resultTable(const std::string& table, bool& timed, int32_t& status) {
    TLV::DBOPEN(table, status);
    if (status != 0) return false;
    const bool named = TLV::DBFIELDL("name") > 0 || TLV::DBFIELDL("name_ext") > 0;
    timed = TLV::DBFIELDL("datum") <= 0 && TLV::DBFIELDL("zeit") > 0;
    const bool dated = TLV::DBFIELDL("datum") > 0 || timed;
    bool series = false;
    for (const KindFields& f : kFields) series = series || TLV::DBFIELDL(f.first) > 0 || TLV::DBFIELDL(f.second) > 0;
    TLV::DBCLOS(status);
    if (status != 0) return false;
    if (named && dated && series) return true;
    CatValues v;
    v.a(shortenedPath(table), 64);
    CATMESS("DEDADUR", kNoResultTable, v, status);
    if (status <= 0) status = 1;
    return false;
}

// The objects of the table; seconds: the seconds of the run's time unit
// in a table of times (zeit), 0 in a table of days (datum).
bool readObjects(const std::string& table, double seconds, std::vector<Object>& out, int32_t& status) {
    out.clear();
    bool full = false;
    const bool read = eachRecord(table, [&](const std::string& text) {
        const std::string name = FIXEDTEXT::fit(tableField(text, nameField()), 16);
        if (FIXEDTEXT::isBlank(name) && out.empty()) return true;
        if (out.empty() || name != out.back().name) {
            if (out.size() == kMostObjects) {
                full = true;
                return false;
            }
            out.push_back(Object{name, {false, false, false}, {}});
        }
        Object& o = out.back();
        Object::Point p;
        if (seconds > 0.0) {
            p.time = number(text, "zeit") * seconds;
        } else {
            const std::string datum = fieldText(text, "datum");
            p.time = calendarSeconds(datum);
            p.dated = dateExists(datum) && dbaseDate(datum, p.modelTime);
        }
        const std::string mark = fieldText(text, "bew");
        p.mark = mark.empty() ? ' ' : mark[0];
        for (size_t k = 0; k < 3; ++k) {
            for (int32_t series = 0; series < 2; ++series) {
                const KindFields& f = kFields[k];
                double v = number(text, series == 0 ? f.first : f.second);
                const double e = number(text, series == 0 ? f.firstExponent : f.secondExponent);
                if (v != 0.0 && e != 0.0) v *= std::pow(10.0, static_cast<int32_t>(e));
                p.value[k][static_cast<size_t>(series)] = v;
                o.holds[k] = o.holds[k] || v != 0.0;
            }
        }
        o.points.push_back(p);
        return true;
    }, status);
    if (!read) return false;
    if (full) {
        CatValues v;
        CATMESS("DEDADUR", 170, v.i(static_cast<int32_t>(kMostObjects)).a(FIXEDTEXT::fit(table, 64), 64), status);
        if (status == 0) status = 4;
        return false;
    }
    return true;
}

// The units the tool names for the kinds: the head unit by the offset, the
// flow unit and the density unit the user named for the table.
struct GraphUnits {
    float offset = 0.0f;
    int32_t timeCode = 6;  // the time axis: 6 dates, 1 to 5 the run's unit
    int32_t flowCode = 2;
    std::string densityText = "mg/l    ";
};

// A value of a series that is drawn: above -5e37 and not 0.
bool drawn(double v) {
    return v > -5.0e37 && v != 0.0;
}

// The legend text of the dashed line, the table's column of the second
// series: the engine writes the readings there, at the output times they
// fall on, and fills the other times of the heads with its computed head;
// the flows and partial densities it leaves blank there. At most 16
// characters, the room of a legend column.
std::string columnLegend(Kind kind, bool en) {
    if (kind == kHeads) return en ? "hm, gaps comp." : "hm, L\xFC" "cken ber.";
    return std::string(kind == kFlows ? "qm" : "mig1m") + (en ? ": readings" : ": Messwerte");
}

// The graph of the picked objects (PROJGRAH heads, PROJGRAQ flows,
// PROJGRAR partial densities): per object the runs of its first series
// (a single point before a gap joins the next value, a single last point
// is not drawn), its second series as a dashed line through all its
// values, markers on it only where the project's readings table (readings,
// blank without one) holds a reading (heads: each marker's code from "bew"
// as a label above it), a legend entry per object, one "measured" entry
// for the markers and one that says what the dashed column holds. The
// values are drawn as the table holds them: the unit the user named is the
// table's (heads less the offset).
bool graph(const std::vector<const Object*>& picked, Kind kind, const GraphUnits& units, const std::string& readings,
           int32_t& status) {
    const bool en = english();
    const char* routine = kind == kHeads ? "projgrah" : kind == kFlows ? "projgraq" : "projgrar";
    const double shift = kind == kHeads ? units.offset : 0.0;
    // The time limits: the earliest first and the latest last time; the
    // value range over the ranges of the curve set (every first value, the
    // second ones but 0).
    double t0 = 1.0e38, t1 = -1.0e38;
    float lo = 1.0e38f, hi = -1.0e38f;
    for (const Object* o : picked) {
        if (o->points.empty()) continue;
        t0 = std::min(t0, o->points.front().time);
        t1 = std::max(t1, o->points.back().time);
        float top = -1.0e38f, bottom = 1.0e38f;
        for (const Object::Point& p : o->points) {
            for (size_t s = 0; s < 2; ++s) {
                const double v = p.value[kind][s];
                if (s == 1 && v == 0.0) continue;
                top = std::max(top, static_cast<float>(v));
                bottom = std::min(bottom, static_cast<float>(v));
            }
        }
        lo = std::min(lo, static_cast<float>(bottom - shift));
        hi = std::max(hi, static_cast<float>(top - shift));
    }
    TimeGraph g(routine, status);
    if (!g.ok()) return false;
    if (picked.empty() || !(hi > -5.0e37f)) {
        g.noValues();
        return true;
    }
    std::string header1, header2, title, file;
    if (!headerTexts(24, header1, header2, status) || !titleEntry(title, status)) return false;
    if (!graphPath(ARR::geosav, "gangline", graphStem(picked.front()->name, 12), FIXEDTEXT::trimRight(picked.front()->name),
                   file, status))
        return false;
    if (!g.named(title, file)) return false;
    // The limits in double precision: the dates are seconds of the date
    // calendar, which single precision would round by minutes. A table of
    // times counts in the run's unit.
    if (units.timeCode >= 6) {
        TimeAxis dates = exactTimeAxis(0.0f, 0.0f, 6);
        std::string y2000 = "01.01.2000";
        GEODAD(y2000, dates.origin, 1);
        dates.x0 = t0 - dates.origin;
        dates.x1 = t1 - dates.origin;
        g.axis(dates);
    } else {
        g.axis(static_cast<float>(t0), static_cast<float>(t1), units.timeCode);
    }
    const TimeAxis& axis = g.axis();
    auto at = [&](const Object::Point& p) { return (p.time - axis.origin) / axis.factor; };
    // Round limits; tiny values keep their own, the frame lies around them.
    float l1 = lo, h1 = hi, l2 = lo, h2 = hi, s1 = 0.0f, s2 = 0.0f;
    const bool tiny = tinyValues(lo, hi);
    if (!tiny) TLV::GEOSCAD(lo, hi, lo, hi, l1, h1, l2, h2, s1, s2);
    if (!tiny && !(h1 > l1)) {
        l1 -= 0.5f;
        h1 += 0.5f;
    }
    std::string axisText;
    if (kind == kHeads) axisText = std::string("h in ") + (units.offset == 0.0f ? "m NHN" : "m HN ");
    if (kind == kFlows) axisText = "Q in " + FIXEDTEXT::fit(HYDROUNITS::flow(units.flowCode).text, 8);
    if (kind == kDensities) axisText = "Partialdichte in " + FIXEDTEXT::fit(units.densityText, 8);
    if (!g.frames(axisText, l1, h1)) return false;
    if (tiny) {
        double a = l1, b = h1;
        rangeAroundValues(a, b);
        l1 = static_cast<float>(a);
        h1 = static_cast<float>(b);
    }
    const double x1 = axis.x0 + 0.1, x2 = axis.x1 - 0.1;
    if (!g.headerBlock(header1, header2, x1, x2, axis.x0, l1, h1)) return false;
    auto tooMany = [&](size_t n) {
        if (n <= static_cast<size_t>(kMostPoints)) return false;
        CatValues none;
        CATMESS("DEDADUR", 40, none, status);
        if (status == 0) status = 4;
        CATERR(routine);
        return true;
    };
    bool marked = false, column = false;
    for (size_t i = 0; i < picked.size(); ++i) {
        const int32_t colour = kColours[i];
        // The first series in runs.
        Curve run;
        auto close = [&] {
            if (run.x.size() < 2) return true;
            const bool ok = g.element(run.x, run.y, 3, colour, 1, 0, " ");
            run = Curve{};
            return ok;
        };
        for (const Object::Point& p : picked[i]->points) {
            const double v = p.value[kind][0];
            if (!drawn(v)) {
                if (!close()) return false;
                continue;
            }
            run.x.push_back(at(p));
            run.y.push_back(v - shift);
            if (tooMany(run.x.size())) return false;
        }
        if (!close()) return false;
        // The second series, the table's column as it is: a line through
        // all its values. Markers only where the project's readings table
        // holds a reading (the column fills the other times: the engine's
        // own values there), the codes above the markers of heads.
        std::vector<bool> held;
        if (!readingRecords(*picked[i], kind, readings, held, status)) {
            CATERR(routine);
            return false;
        }
        Curve second, read;
        std::vector<char> codes;
        for (size_t k = 0; k < picked[i]->points.size(); ++k) {
            const Object::Point& p = picked[i]->points[k];
            const double v = p.value[kind][1];
            if (!drawn(v)) continue;
            second.x.push_back(at(p));
            second.y.push_back(v - shift);
            if (!held[k]) continue;
            read.x.push_back(second.x.back());
            read.y.push_back(second.y.back());
            codes.push_back(p.mark);
        }
        if (tooMany(second.x.size())) return false;
        if (second.x.size() >= 2) {
            if (!g.element(second.x, second.y, 1, colour, 2, 0, " ")) return false;
            column = true;
        }
        if (!read.x.empty()) {
            if (!g.element(read.x, read.y, 1, colour, 15, 2, " ")) return false;
            marked = true;
            if (kind == kHeads) {
                const double dy = (static_cast<double>(h1) - l1) / 50.0;
                const double dx = (read.x.back() - read.x.front()) / 100.0;
                for (size_t k = 0; k < read.x.size(); ++k) {
                    if (codes[k] == ' ') continue;
                    const std::array<double, 2> px = {read.x[k] - dx, read.x[k] + dx},
                                                py = {read.y[k] + dy, read.y[k] + dy};
                    if (!g.element(px, py, 1, colour, 1, 3, std::string(1, codes[k]), 1.5f)) return false;
                }
            }
        }
        const std::array<double, 2> lx = {x1, x2}, ly = {h1 - 0.1, h1 - 0.1};
        if (!g.tag('r') || !g.element(lx, ly, 3, colour, 1, 0, picked[i]->name) || !g.tag('y')) return false;
    }
    const std::array<double, 2> lx = {x1, x2}, ly = {h1 - 0.1, h1 - 0.1};
    if (marked) {
        if (!g.tag('r') || !g.element(lx, ly, 3, 1, 15, 2, FIXEDTEXT::fit(en ? "measured" : "gemessen", 32)) ||
            !g.tag('y'))
            return false;
    }
    // What the dashed line is: the table's column of the measured values,
    // which the engine fills between the readings.
    if (column && !g.tag('r')) return false;
    if (column && (!g.element(lx, ly, 3, 1, 2, 0, FIXEDTEXT::fit(columnLegend(kind, en), 32)) || !g.tag('y')))
        return false;
    return g.show();
}

}  // namespace

void VIVEDEDE(std::string_view file, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("vivedede");
    };
    // The tables: the given one, or those of the folder "result".
    std::vector<std::string> tables, shown;
    std::string resultFolder;
    if (!FIXEDTEXT::isBlank(file)) {
        tables.push_back(FIXEDTEXT::trimRight(file));
        shown.push_back(FIXEDTEXT::trimRight(file).substr(FIXEDTEXT::trimRight(file).find_last_of("/\\") + 1));
    } else {
        std::string folder;
        if (!TLV::folderOf("geoout", folder, status)) return fail();
        std::string prefix = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode));
        prefix = FIXEDTEXT::trimRight(prefix.substr(0, std::min<size_t>(4, prefix.size())));
        const char separator = INSTALL.pathSeparator;
        resultFolder = folder + "result";
        for (const char* name : {"mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf"}) {
            const std::string path = resultFolder + separator + prefix + name;
            bool failed = false;
            if (!GANGLINE::fileExists(path, failed) || failed) continue;
            tables.push_back(path);
            shown.push_back(prefix + name);
        }
    }
    // No result table: said, naming the folder looked in, status 4 (the
    // launcher shows the traceback).
    if (tables.empty()) {
        CatValues v;
        v.a(shortenedPath(resultFolder), 64);
        CATMESS("DEDADUR", 3181, v, status);
        status = 4;
        return CATERR("vivedede");
    }
    if (!graphicBlock(status)) return fail();
    // The project's readings table, where the markers come from.
    GaugeTables gauges;
    if (!gaugeTables(gauges, status)) return fail();
    std::vector<std::string> choice;
    for (const auto& s : shown) choice.push_back(FIXEDTEXT::fit(s, 32));
    while (true) {
        int32_t t = 1;
        if (tables.size() > 1) {
            t = TLV::GETSELKT(en ? "Select file" : "Dateiauswahl", choice, static_cast<int32_t>(choice.size()),
                              choice.front());
            if (t < 1 || t > static_cast<int32_t>(tables.size())) return;
        }
        std::vector<Object> all;
        const std::string& table = tables[static_cast<size_t>(t - 1)];
        bool timed = false;
        int32_t timeCode = 6;
        if (!resultTable(table, timed, status) || (timed && !runTimeUnit(timeCode, status)) ||
            !readObjects(table, timed ? HYDROUNITS::time(timeCode).factor : 0.0, all, status))
            return fail();
        std::array<bool, 3> present{false, false, false};
        for (const Object& o : all)
            for (size_t k = 0; k < 3; ++k) present[k] = present[k] || o.holds[k];
        // The questions: the head offset, the units the table holds. Each
        // has its default, which Cancel (and a run without a display)
        // takes: no offset, the units proposed. A question so answered is
        // no end of the run.
        float offset = 0.0f;
        if (present[kHeads]) {
            TLV::GETVALUE(en ? "Output in m HN (m NHN - 0,xx):" : "Ausgabe in m HN (m NHN - 0,xx):", 0.0f, 0.5f,
                          offset);
            if (!(offset > 0.0f)) offset = 0.0f;
            TLV::QUESTIONS::defaultsTaken();
        }
        // The units in which the table holds its flows and densities: the
        // answers name them, the values are drawn as they are.
        GraphUnits units;
        units.offset = offset;
        units.timeCode = timeCode;
        const std::string& entry = shown[static_cast<size_t>(t - 1)];
        if (present[kFlows]) {
            const std::vector<std::string> list = {"m3/s", "m3/min", "m3/h", "m3/d", "m3/a", "l/s"};
            const int32_t u = TLV::GETSELKT((en ? "Dimension volume flux in " : "Dimension Volumenstrom in ") + entry, list,
                                            6, list[1]);
            if (u >= 1 && u <= 6) units.flowCode = u;
            TLV::QUESTIONS::defaultsTaken();
        }
        if (present[kDensities]) {
            const std::vector<std::string> list = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};
            const int32_t u = TLV::GETSELKT((en ? "Dimension partial density in " : "Dimension Partialdichte in ") + entry,
                                            list, 6, list[2]);
            if (u >= 1 && u <= 6) units.densityText = u == 1 ? std::string("kg/m{3} ") : FIXEDTEXT::fit(list[static_cast<size_t>(u - 1)], 8);
            TLV::QUESTIONS::defaultsTaken();
        }
        // The kind.
        std::vector<std::string> kindTexts;
        std::vector<Kind> kinds;
        const char* texts[3][2] = {{"Piezometric head", "Spiegelh\xF6he"},
                                   {"Volume flux", "Volumenstrom"},
                                   {"Partial density", "Partialdichte"}};
        for (const Kind k : {kHeads, kFlows, kDensities}) {
            if (!present[static_cast<size_t>(k)]) continue;
            kindTexts.push_back(FIXEDTEXT::fit(texts[k][en ? 0 : 1], 32));
            kinds.push_back(k);
        }
        // One kind is taken without the list; a table without values shows
        // the list without entries, and any answer ends the tool.
        int32_t chosen = 1;
        if (kinds.size() != 1) {
            chosen = TLV::GETSELKT(en ? "Output" : "Ausgabe", kindTexts, static_cast<int32_t>(kindTexts.size()),
                                   kindTexts.empty() ? std::string(32, ' ') : kindTexts.front());
            if (chosen < 1 || chosen > static_cast<int32_t>(kinds.size())) return;
        }
        const Kind kind = kinds[static_cast<size_t>(chosen - 1)];
        std::vector<const Object*> offered;
        std::vector<std::string> names;
        for (const Object& o : all) {
            if (!o.holds[kind]) continue;
            offered.push_back(&o);
            names.push_back(o.name);
        }
        // The graphs, until the user picks none.
        while (true) {
            std::vector<int32_t> positions(kMostCurves, 0);
            int32_t count = 0, picked = 0;
            TLV::DIGGNG(names, static_cast<int32_t>(names.size()), positions, count, picked);
            if (picked != 0 || count < 1) break;
            std::vector<const Object*> curves;
            for (int32_t l = 0; l < std::min(count, kMostCurves); ++l) {
                const int32_t p = positions[static_cast<size_t>(l)];
                if (p >= 1 && p <= static_cast<int32_t>(offered.size())) curves.push_back(offered[static_cast<size_t>(p - 1)]);
            }
            if (!graph(curves, kind, units, gauges.readings, status)) return fail();
        }
        // One table: the tool ends with the graphs of its kind.
        if (tables.size() == 1) return;
    }
}

}  // namespace HYDROGRAPH
