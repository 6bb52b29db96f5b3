// Tool Vivedede.
#include "vivedede.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/hydrograph_units.h"
#include "measured.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

constexpr std::array<int32_t, 8> kColours = {1, 2, 6, 7, 4, 3, 8, 89};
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
        double time = 0.0;
        char mark = ' ';
        std::array<std::array<double, 2>, 3> value{};
    };
    std::vector<Point> points;
};

bool readObjects(const std::string& table, std::vector<Object>& out, int32_t& status) {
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
        dbaseDate(fieldText(text, "datum"), p.time);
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

// The graph of the picked objects: the first series as the curve, the
// nonzero values of the second as markers (heads less the offset).
bool graph(const std::vector<const Object*>& picked, Kind kind, const std::string& unitText, float offset,
           int32_t& status) {
    const bool en = english();
    float t0 = 1.0e38f, t1 = -1.0e38f, lo = 1.0e38f, hi = -1.0e38f;
    const double shift = kind == kHeads ? offset : 0.0;
    for (const Object* o : picked) {
        for (const Object::Point& p : o->points) {
            t0 = std::min(t0, static_cast<float>(p.time));
            t1 = std::max(t1, static_cast<float>(p.time));
            for (size_t s = 0; s < 2; ++s) {
                const double v = p.value[kind][s];
                if (s == 1 && v == 0.0) continue;
                lo = std::min(lo, static_cast<float>(v - shift));
                hi = std::max(hi, static_cast<float>(v - shift));
            }
        }
    }
    TimeGraph g("vivedede", status);
    if (!g.ok()) return false;
    if (picked.empty() || !(t1 > -5.0e37f) || !(hi > -5.0e37f)) {
        g.noValues();
        return true;
    }
    if (!g.name(picked.front()->name, "", kind == kDensities ? "ganglinr" : "gangline", 16, 0, kNoLabels))
        return false;
    g.axis(t0, t1, 6);
    float l1 = lo, h1 = hi, step = 0.0f;
    TLV::GEOSCA(l1, h1, step);
    if (!(h1 > l1)) {
        l1 -= 0.5f;
        h1 += 0.5f;
    }
    std::string axisText;
    if (kind == kHeads) axisText = std::string("h in ") + (offset > 0.0f ? "m HN" : "m NHN");
    if (kind == kFlows) axisText = "Q in " + unitText;
    if (kind == kDensities) axisText = (en ? "Partial density in " : "Partialdichte in ") + unitText;
    if (!g.frames(axisText, l1, h1)) return false;
    const TimeAxis& axis = g.axis();
    for (size_t i = 0; i < picked.size(); ++i) {
        const int32_t colour = kColours[i];
        Curve first, second;
        for (const Object::Point& p : picked[i]->points) {
            const double x = p.time - axis.origin;
            first.x.push_back(x);
            first.y.push_back(p.value[kind][0] - shift);
            if (p.value[kind][1] == 0.0) continue;
            second.x.push_back(x);
            second.y.push_back(p.value[kind][1] - shift);
        }
        if (first.x.size() > static_cast<size_t>(kMostPoints)) {
            CatValues none;
            CATMESS("DEDADUR", 40, none, status);
            if (status == 0) status = 4;
            CATERR("vivedede");
            return false;
        }
        if (first.x.size() >= 2 && !g.element(first.x, first.y, 3, colour, 1, 0, " ")) return false;
        if (!second.x.empty() && !g.element(second.x, second.y, 1, colour, 15, 2, " ")) return false;
        const std::array<double, 2> lx = {axis.x0 + 864.0, axis.x1 - 864.0}, ly = {h1 - 0.1, h1 - 0.1};
        if (!g.tag('r') || !g.element(lx, ly, 3, colour, 1, 0, picked[i]->name) || !g.tag('y')) return false;
    }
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
    if (!FIXEDTEXT::isBlank(file)) {
        tables.push_back(FIXEDTEXT::trimRight(file));
        shown.push_back(FIXEDTEXT::trimRight(file).substr(FIXEDTEXT::trimRight(file).find_last_of("/\\") + 1));
    } else {
        std::string folder;
        if (!TLV::folderOf("geoout", folder, status)) return fail();
        std::string prefix = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode));
        prefix = FIXEDTEXT::trimRight(prefix.substr(0, std::min<size_t>(4, prefix.size())));
        const char separator = INSTALL.pathSeparator;
        for (const char* name : {"mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf"}) {
            const std::string path = folder + "result" + separator + prefix + name;
            bool failed = false;
            if (!GANGLINE::fileExists(path, failed) || failed) continue;
            tables.push_back(path);
            shown.push_back(prefix + name);
        }
    }
    if (tables.empty()) {
        TLV::DAFFIRM(en ? "No result tables of observation points found" : "Keine Ergebnistabellen der Messstellen gefunden",
                     1);
        return;
    }
    if (!graphicBlock(status)) return fail();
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
        if (!readObjects(tables[static_cast<size_t>(t - 1)], all, status)) return fail();
        std::array<bool, 3> present{false, false, false};
        for (const Object& o : all)
            for (size_t k = 0; k < 3; ++k) present[k] = present[k] || o.holds[k];
        // The questions: the head offset, the units the table holds.
        float offset = 0.0f;
        if (present[kHeads]) {
            TLV::GETVALUE(en ? "Output in m HN (m NHN - 0,xx):" : "Ausgabe in m HN (m NHN - 0,xx):", 0.0f, 0.5f,
                          offset);
            if (!(offset > 0.0f)) offset = 0.0f;
        }
        std::string flowUnit = "m{3}/min", densityUnit = "mg/l";
        const std::string& entry = shown[static_cast<size_t>(t - 1)];
        if (present[kFlows]) {
            const std::vector<std::string> units = {"m3/s", "m3/min", "m3/h", "m3/d", "m3/a", "l/s"};
            const int32_t u = TLV::GETSELKT((en ? "Dimension volume flux in " : "Dimension Volumenstrom in ") + entry, units,
                                            6, units[1]);
            flowUnit = std::string(HYDROUNITS::flow(u >= 1 ? u : 2).text);
        }
        if (present[kDensities]) {
            const std::vector<std::string> units = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};
            const int32_t u = TLV::GETSELKT((en ? "Dimension partial density in " : "Dimension Partialdichte in ") + entry,
                                            units, 6, units[2]);
            densityUnit = std::string(HYDROUNITS::density(u >= 1 ? u : 3).text);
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
        if (kinds.empty()) {
            TLV::DAFFIRM(en ? "No values found" : "Keine Werte vorhanden", 1);
            if (tables.size() == 1) return;
            continue;
        }
        int32_t chosen = 1;
        if (kinds.size() > 1) {
            chosen = TLV::GETSELKT(en ? "Output" : "Ausgabe", kindTexts, static_cast<int32_t>(kindTexts.size()),
                                   kindTexts.front());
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
            if (!graph(curves, kind, kind == kFlows ? flowUnit : densityUnit, offset, status)) return fail();
        }
        // One table: the tool ends with the graphs of its kind.
        if (tables.size() == 1) return;
    }
}

}  // namespace HYDROGRAPH
