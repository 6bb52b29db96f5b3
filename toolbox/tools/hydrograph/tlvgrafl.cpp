// The sheet of a water of a layout-5 list: its level less the datum
// offset on the first value axis, its exchange flows in the flow unit on
// the second, each flow row that holds a value (inflows, outflows or both)
// in the next colour and line style of the flow curves.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "tlvgraf.h"

namespace HYDROGRAPH {

namespace {

// The colours and line styles of the flow curves, taken in turn from the
// eighth entry on.
constexpr std::array<std::array<int32_t, 2>, 10> kFlowStyles = {
    {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}};

}  // namespace

// exchange holds nw + nr + 2 * np rows for every time, with the row index running fastest; the
// curves come from the first nw + nr rows, as far as flowNames has names for them. Levels and
// exchange are read but not changed, so the datum offset and the unit factor are applied at each
// use. A failing step returns early; a sheet with neither level nor flow closes the graphic and
// returns without touching written.
void TLVGRAFL(std::span<const float> times, std::span<double> levels, std::span<double> exchange,
              std::span<const std::string> flowNames, int32_t nw, int32_t nr, int32_t np, int32_t n, int32_t flowUnit,
              float offset, int32_t& written, int32_t& status) {
    status = 0;
    SheetState& st = sheets();
    SheetValues& v = st.values;
    const bool english = INSTALL.language == 1;
    const size_t rows = static_cast<size_t>(std::max(nw, 0) + std::max(nr, 0) + 2 * std::max(np, 0));
    const size_t drawn = std::min(static_cast<size_t>(std::max(nw, 0) + std::max(nr, 0)), flowNames.size());
    // n shrinks to the shorter of times and levels, then to the number of whole time columns that
    // exchange can hold, so that the indexing below stays in range. With rows = 5 and 450 values,
    // an n of 100 becomes 450 / 5 = 90.
    n = std::max(0, std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(levels.size())}));
    if (rows > 0 && rows * static_cast<size_t>(n) > exchange.size())
        n = static_cast<int32_t>(exchange.size() / rows);
    const auto flow = [&](size_t row, size_t t) { return exchange[row + rows * t]; };
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(std::clamp(flowUnit, 1, 6));
    // The rows that hold a value.
    std::vector<bool> marked(drawn, false);
    // A row of nothing but zeros and missing values stays unmarked and gets neither a curve nor a
    // label; the inner loop stops at the first value that counts.
    for (size_t j = 0; j < drawn; ++j)
        for (size_t t = 0; t < static_cast<size_t>(n) && !marked[j]; ++t)
            marked[j] = flow(j, t) > -5.0e37 && flow(j, t) != 0.0;
    SheetGraphic g("geografl", "tlvgrafl", status);
    if (!g.ok()) return;
    const std::string header = FIXEDTEXT::isBlank(v.title) ? FIXEDTEXT::fit(v.name, 64) : FIXEDTEXT::fit(v.title, 64);
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) return (void)CATERR("tlvgrafl");
    if (!g.fileIn(output, "gangline", sheetFileBase(st), v.ext)) return;
    g.window(times, n, v.tmin, v.tmax);
    // The ranges of the level and of the flows.
    float lmin = 1.0e38f, lmax = -1.0e38f;
    // Keeps the earliest valid level, which later sets the height of the curve labels.
    double first = -1.0e38;
    for (int32_t t = 0; t < n; ++t) {
        const double level = levels[static_cast<size_t>(t)];
        if (level > -1.0e37) {
            if (first < -1.0e37) first = level;
            lmin = std::min(lmin, static_cast<float>(level));
            lmax = std::max(lmax, static_cast<float>(level));
        }
    }
    // hhi keeps -1.0e38 when there is no level, and fmax does the same for the flows; the tests
    // against -5.0e37 below read that as an empty axis.
    float hlo = 0.0f, hhi = -1.0e38f;
    if (lmin < 5.0e37f) headLimits(lmin, lmax, offset, hlo, hhi);
    float fmin = 1.0e38f, fmax = -1.0e38f;
    for (size_t j = 0; j < drawn; ++j)
        for (size_t t = 0; marked[j] && t < static_cast<size_t>(n); ++t)
            if (flow(j, t) > -5.0e37) {
                // The range is taken in the flow unit, since the curves are multiplied by the same
                // factor when they are drawn.
                const float shown = static_cast<float>(unit.factor * flow(j, t));
                fmin = std::min(fmin, shown);
                fmax = std::max(fmax, shown);
            }
    if (fmin == 0.0f && fmax == 0.0f) fmax = -1.0e38f;
    if (!(fmax > -5.0e37f)) fmin = 0.0f;
    if (!(hhi > -5.0e37f) && !(fmax > -5.0e37f)) {
        g.close();
        return;
    }
    // mode is 1 for levels alone, 2 for flows alone and 3 for both. In mode 3 the levels take y
    // and the flows z; in mode 2 the flows move to y.
    const int32_t mode = sheetAxes(v, hlo, hhi, fmin, fmax);
    if (!(v.hmax > -5.0e37f) && !(v.qmax > -5.0e37f)) {
        g.close();
        return;
    }
    if (mode != 2) openAxis(v.hmin, v.hmax);
    if (mode != 1) openAxis(v.qmin, v.qmax);
    // The comment lines and the frames, twice.
    std::vector<std::string> lines = {g.fileLine()};
    if (!FIXEDTEXT::isBlank(header)) lines.push_back("*title: " + FIXEDTEXT::trimRight(header));
    lines.push_back(g.tdim());
    const std::string flowText = "q in " + FIXEDTEXT::trimRight(unit.text);
    if (mode != 2) lines.push_back(std::string("*ydim: h in ") + (offset == 0.0f ? "m NHN" : "m HN "));
    if (mode == 3) lines.push_back("*zdim: " + flowText);
    if (mode == 2) lines.push_back("*ydim: " + flowText);
    const std::vector<SheetAxis> axes = modeAxes(v, mode);
    if (!g.head(lines, axes)) return;
    const SheetAxis& axis = axes.front();
    // The header texts.
    if (!FIXEDTEXT::isBlank(v.header1) || !FIXEDTEXT::isBlank(v.header2)) {
        // The inset of the texts from the axis ends, in axis units; smaller on a flow axis.
        const double d = mode == 2 ? 0.001 : 0.1;
        if (mode != 2 && !g.tag('y')) return;
        const std::array<double, 1> ax = {g.t1() + g.span(864.0)}, ay = {axis.lo + d};
        if (!g.element(1, -1.0e38f, 0, 0, 0, " ", ax, ay) || !g.tag('t')) return;
        const std::array<double, 2> hx = {g.t1() + g.span(864.0), g.t2() - g.span(864.0)},
                                    hy = {axis.hi - d, axis.hi - d};
        for (const std::string* h : {&v.header1, &v.header2})
            if (!FIXEDTEXT::isBlank(*h) && !g.element(1, -1.0e38f, 1, 1, 3, FIXEDTEXT::trimRight(*h), hx, hy)) return;
    }
    // The labels stand at the start of the axis, at the first level.
    const std::array<double, 1> lx = {g.t1()};
    const std::array<double, 1> ly = {first > -1.0e37 ? first - offset : axis.lo};
    if (mode != 2) {
        if (!g.tag('y')) return;
        SheetGraphic::Curve c(g, 3, 4, 1);
        // A missing level goes to gap() rather than add(), so its marker value is not plotted as a
        // height.
        for (int32_t t = 0; t < n; ++t) {
            const double level = levels[static_cast<size_t>(t)];
            const bool ok = level > -5.0e37 ? c.add(g.x(times[static_cast<size_t>(t)]), level - offset) : c.gap();
            if (!ok) return;
        }
        if (!c.finish()) return;
        // A curve without a segment gets no label.
        if (c.segments() > 0 &&
            (!g.tag('r') || !g.element(3, -1.0e38f, 4, 1, 0, english ? "Water level" : "Wasserstand", lx, ly)))
            return;
    }
    if (mode != 1) {
        if (!g.tag(mode == 3 ? 'z' : 'y')) return;
        int32_t k = 0;
        for (size_t j = 0; j < drawn; ++j) {
            if (!marked[j]) continue;
            // k counts the marked rows alone, so a skipped row uses up no style. k = 1 gives (1 +
            // 6) % 10 = 7, the eighth entry {2, 2}; k = 4 wraps round to entry 0, {1, 1}, and the
            // eleventh curve looks like the first again.
            ++k;
            const std::array<int32_t, 2> style = kFlowStyles[static_cast<size_t>((k + 6) % 10)];
            SheetGraphic::Curve c(g, 3, style[0], style[1]);
            for (int32_t t = 0; t < n; ++t) {
                const double q = flow(j, static_cast<size_t>(t));
                const bool ok = q > -5.0e37 ? c.add(g.x(times[static_cast<size_t>(t)]), unit.factor * q) : c.gap();
                if (!ok) return;
            }
            if (!c.finish()) return;
            if (c.segments() > 0 &&
                (!g.tag('r') || !g.element(3, -1.0e38f, style[0], style[1], 0,
                                           "q->" + FIXEDTEXT::trimRight(flowNames[j]), lx, ly)))
                return;
        }
    }
    // The marker lines are values of the first axis.
    if (mode == 3 && (v.wert[0] != 0.0f || v.wert[1] != 0.0f || v.wert[2] != 0.0f) && !g.tag('y')) return;
    // markers() gets a hundredth of the first axis's height, 0.2 for an axis from 10 to 30; the
    // cast makes the subtraction run in double.
    if (!g.markers(v, (static_cast<double>(axis.hi) - axis.lo) / 100.0)) return;
    g.output(v.hmax > -5.0e37f && v.qmax > -5.0e37f, v.ext, written);
}

}  // namespace HYDROGRAPH
