// The mass-flow graph of a balance class.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The curve style of one mass flow. name is the key whose legend text is looked up for the label
// at the curve.
struct Species {
    const char* name;
    int32_t colour, lineType;
};
// Entry s - 1 belongs to value column s, so the order must follow the columns. The colours repeat
// from the eighth entry on and the line type then tells the curves apart: rh1 is colour 2 with
// type 1, rh8 colour 2 with type 2.
constexpr std::array<Species, kMostSpecies> kSpecies = {{{"rh1  ", 2, 1},
                                                          {"rh2  ", 1, 1},
                                                          {"rh3  ", 3, 1},
                                                          {"rh4  ", 6, 1},
                                                          {"rh5  ", 7, 1},
                                                          {"rh6  ", 8, 1},
                                                          {"rh7  ", 5, 1},
                                                          {"rh8  ", 2, 2},
                                                          {"rh9  ", 1, 2},
                                                          {"rha  ", 3, 2},
                                                          {"rhb  ", 4, 2},
                                                          {"rhc  ", 6, 2},
                                                          {"rhd  ", 7, 2},
                                                          {"rhe  ", 8, 2},
                                                          {"rhf  ", 5, 2}}};

}  // namespace

// densityCode only decides between mol and kg. flowUnit doubles as the time code from 1 to 5, and
// any other value falls back to time code 1.
std::string massFlowUnit(int32_t densityCode, int32_t flowUnit) {
    // A flow in l/s has no time unit of its own: its mass flow is per second.
    const int32_t time = flowUnit >= 1 && flowUnit <= 5 ? flowUnit : 1;
    return FIXEDTEXT::fit((HYDROUNITS::molar(densityCode) ? "mol/" : "kg/") +
                              FIXEDTEXT::trimRight(HYDROUNITS::time(time).text),
                          8);
}

// Compares without trailing blanks, as the unit arrives padded to a fixed width. Codes 1 and 4
// also match a plain spelling besides the table's own text.
int32_t densityCodeOf(std::string_view unit) {
    const std::string u = FIXEDTEXT::trimRight(unit);
    for (int32_t code = 1; code <= 6; ++code) {
        const std::string t = FIXEDTEXT::trimRight(HYDROUNITS::density(code).text);
        if (u == t || (code == 1 && u == "kg/m3") || (code == 4 && u == "\xB5g/l")) return code;
    }
    // An unknown text is no error, it counts as code 1.
    return 1;
}

// values holds one row per time: the flow first, then nspec mass flows. With nspec 2 a row has 3
// values, so species 2 at time i is at 3 * i + 2.
void GEOGRAFK(std::string_view name, std::span<const float> times, std::span<const double> values, int32_t n,
              int32_t timeUnit, int32_t flowUnit, int32_t nspec, std::string& densityUnit, int32_t& status) {
    status = 0;
    // Must come before the drawing, since the species number indexes kSpecies unchecked there.
    if (nspec > kMostSpecies) {
        CatValues v;
        CATMESS("DEDADUR", 120, v.i(nspec), status);
        // The message may leave status at 0; the caller must still see a failure.
        if (status == 0) status = 4;
        return CATERR("geografk");
    }
    // Keeps stride at 1 or more; nspec -1 would make it 0, the divisor two lines below.
    nspec = std::max(nspec, 0);
    const size_t stride = static_cast<size_t>(nspec) + 1;
    // Only complete rows count: 10 values at a stride of 3 give at most 3 times.
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(values.size() / stride)});
    TimeGraph g("geografk", status);
    if (!g.ok()) return;
    if (!g.name(name, english() ? "Balance " : "Bilanz ", "ganglinb", 12, 8)) return;
    // Has to precede the axis, which reads the first and the last time.
    if (n <= 0) return g.noValues();
    g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    // The ranges, the small mass flows as 0 in the copy the curves are
    // drawn from.
    std::vector<double> v(values.begin(), values.begin() + static_cast<ptrdiff_t>(stride) * n);
    double qMin = 1.0e38, qMax = -1.0e38, mMin = 1.0e38, mMax = -1.0e38;
    for (int32_t i = 0; i < n; ++i) {
        const double q = v[static_cast<size_t>(i) * stride];
        qMin = std::min(qMin, q);
        qMax = std::max(qMax, q);
        for (size_t s = 1; s < stride; ++s) {
            double& m = v[static_cast<size_t>(i) * stride + s];
            // The limit applies before the unit factor and to both signs. A species that never
            // exceeds it, say 5e-10 throughout, becomes all zero and gets no curve below.
            if (std::fabs(m) < 1.0e-9) m = 0.0;
            mMin = std::min(mMin, m);
            mMax = std::max(mMax, m);
        }
    }
    // A maximum still near its start value of -1e38 means that no real value was found.
    const bool flow = qMax > -5.0e37, species = nspec > 0 && mMax > -5.0e37;
    if (!flow && !species) return g.noValues();
    int32_t code = 1;
    if (species) {
        if (FIXEDTEXT::isBlank(densityUnit)) {
            // The chosen position is used directly as the density code, so the order here must
            // match the codes.
            const std::vector<std::string> units = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l"};
            const int32_t chosen = TLV::GETSELCT(english() ? "Dimension partial density" : "Dimension Partialdichte",
                                                 units, 5, "mg/l");
            // A negative choice ends the graph with an error status and leaves densityUnit blank.
            if (chosen < 0) {
                CatValues none;
                CATMESS("TALVERON", 100, none, status);
                if (status == 0) status = 4;
                return CATERR("geografk");
            }
            code = std::max(chosen, 1);
            // Handed back to the caller, so a later call with the same string does not ask again.
            densityUnit = FIXEDTEXT::fit(HYDROUNITS::density(code).text, 8);
        } else {
            code = densityCodeOf(densityUnit);
        }
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(flowUnit);
    const std::string flowAxis = "Volumenstrom in " + std::string(unit.text);
    const bool framed = species ? g.frames(flowAxis, qMin * unit.factor, qMax * unit.factor,
                                           "Massenstrom in " + massFlowUnit(code, flowUnit), mMin * unit.factor,
                                           mMax * unit.factor)
                                : g.frames(flowAxis, qMin * unit.factor, qMax * unit.factor);
    if (!framed) return;
    std::vector<double> x, y;
    for (int32_t i = 0; i < n; ++i) x.push_back(g.axis().x(times[static_cast<size_t>(i)]));
    // One check serves all curves, as each has exactly n points on this shared x.
    if (x.size() > static_cast<size_t>(kMostPoints)) {
        CatValues none;
        CATMESS("DEDADUR", 40, none, status);
        if (status == 0) status = 4;
        return CATERR("geografk");
    }
    if (flow) {
        for (int32_t i = 0; i < n; ++i) y.push_back(v[static_cast<size_t>(i) * stride] * unit.factor);
        if (!g.tag('y') || !g.curve(x, y, 4, 1)) return;
        // The label index is a quarter of the points but at least 2: 40 points give 10, 5 points
        // give 2.
        if (n >= 2 && !g.label(x, y, std::max(2, 2 * n / 8), 4, "V")) return;
    }
    if (species) {
        if (!g.tag('z')) return;
        for (int32_t s = 1; s <= nspec; ++s) {
            y.clear();
            bool any = false;
            for (int32_t i = 0; i < n; ++i) {
                // The factor is rounded to single precision here, while the frame's range used it
                // in double.
                y.push_back(v[static_cast<size_t>(i) * stride + static_cast<size_t>(s)] *
                            static_cast<double>(static_cast<float>(unit.factor)));
                any = any || y.back() != 0.0;
            }
            // A skipped species keeps its table entry, so the others hold their colours.
            if (n < 2 || !any) continue;
            const Species& sp = kSpecies[static_cast<size_t>(s - 1)];
            if (!g.curve(x, y, sp.colour, sp.lineType)) return;
            if (!g.labelsOn()) {
                std::string legend, shortName, annotation;
                TLV::GEOTRANS(sp.name, legend, shortName, annotation, status);
                if (status != 0) return CATERR("geografk");
                // Spreads the labels along the time axis: 100 points and 3 species give 25, 50 and
                // 75. The upper bound wins, so 2 points give 1.
                const int32_t k = std::min(std::max(s * n / (nspec + 1), 2), n - 1);
                if (!g.label(x, y, k, sp.colour, FIXEDTEXT::fit(legend, 24))) return;
            }
        }
    }
    g.show();
}

}  // namespace HYDROGRAPH
