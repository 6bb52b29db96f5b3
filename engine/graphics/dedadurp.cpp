// Hydrograph graph files of the boundary elements that the graph mask
// "#gmaske" names: heads, flows or both of up to 8 elements per graph file
// in the project's folder "gangline".
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/formats/running_store.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/graph_masks.h"
#include "hydrograph_graphics.h"
#include "hydrograph_work.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPHWORK {

// Sets the form of the graph files for the output time: text at the last
// output step of the run, binary at every other; the previous form is put
// back on every way out.
GraphForm::GraphForm() : before_(INSTALL.binaryArrayFiles) {
    // The last output step is recognised by the row being one less than the number of elements in
    // contim: with 11 elements, row 10 gives text and rows 0 to 9 give binary.
    const int64_t times = SUBBLDWORK::elementCount(ARR::contim);
    INSTALL.binaryArrayFiles = CURRENT_INTERVAL.row != static_cast<int32_t>(times) - 1;
}
GraphForm::~GraphForm() {
    INSTALL.binaryArrayFiles = before_;
}

// An array that is not in the store counts as deleted and leaves status as it was; false comes
// back just when MEMDEL ends with a non-zero status.
bool deleteArray(std::string_view name, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) return true;
    MEMDEL(index, status);
    return status == 0;
}

std::string graphFolder() {
    const std::string folder = GANGTURN::markerFolder();
    // The turn on the folder makes it; a run without the turn finds it too.
    std::error_code ec;
    // The form with an error code throws nothing, and ec is not looked at, so a folder that could
    // not be made does not stop the run here.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// GEOGRAFR cuts the number of output times to the size of its work buffers, so they must hold at
// least T elements. T = 500 gives 30000, T = 40000 gives 40000.
int64_t workSize(int32_t T) {
    return std::max<int64_t>(30000, T);
}

// The name is taken by value because GEORBNAME can change its argument in place; the caller's key
// must stay as it is for the later lookup by name.
std::string displayName(std::string name) {
    return FIXEDTEXT::fit(GEORBNAME(name, MODEL_SPOOL.codeForm), 13);
}

void noteWritten(const std::string& path, int32_t& status) {
    // A graph the run's store holds is named when it goes in place.
    if (RUNNINGSTORE::isOpen()) return;
    CatValues v;
    // A long path loses its front, so the file name at its end stays readable: of 80 characters
    // the first 16 are dropped.
    v.a(path.size() > 64 ? path.substr(path.size() - 64) : path, 64);
    CATMESS("OUTPUT", 50, v, status);
}

}  // namespace HYDROGRAPHWORK

using namespace HYDROGRAPHWORK;

namespace {

// Limit between real values and the missing mark -1e38. It lies well above the mark, so the tests
// need no exact comparison of reals.
constexpr float kMissing = -5.0e37f;

// The attributes of curve j (1 to 8) of a graph of several curves.
constexpr std::array<int32_t, 8> kFirst = {1, 2, 3, 4, 1, 2, 3, 4};
// Read together with kFirst this gives eight different pairs: the second attribute changes after
// four curves, so curve 6 gets 2 and 2.
constexpr std::array<int32_t, 8> kSecond = {1, 1, 1, 1, 2, 2, 2, 2};

}  // namespace

// Draws one graph in fixed order: value ranges, axis limits, header lines, then the curves.
// written is set only after the file has closed; a graph without data returns with status 0, makes
// no file and leaves written alone. kind 0 draws heads, 1 flows, any other value both.
void GEOGRAFR(std::string_view file, std::span<const int32_t> curves, const BoundarySeries& series, int32_t kind,
              bool depth, std::span<double> x, std::span<double> y, bool& written, int32_t& status) {
    status = 0;
    const std::span<const float> times = series.times, heads = series.heads, flows = series.flows;
    const int32_t n = series.n;
    int32_t T = series.T;
    // The times and both buffers are indexed up to T without further checks, so T is cut to the
    // shortest of them. The head and flow tables are checked on each access instead.
    T = std::min({T, static_cast<int32_t>(times.size()), static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
    if (T < 1 || curves.empty()) return;
    auto value = [&](std::span<const float> table, int32_t e, int32_t t) {
        // The element index runs fastest: with n = 10, element 3 at time 2 stands at 2 + 10 * 1 =
        // 12. A position beyond the table reads as missing.
        const size_t at = static_cast<size_t>(e - 1) + static_cast<size_t>(n) * static_cast<size_t>(t - 1);
        return at < table.size() ? table[at] : -1.0e38f;
    };
    // 2. The ranges over all curves and output times.
    float hLo = 1.0e38f, hHi = -1.0e38f, qLo = 1.0e38f, qHi = -1.0e38f;
    for (const int32_t e : curves)
        for (int32_t t = 1; t <= T; ++t) {
            const float h = value(heads, e, t);
            if (h > -1.0e37f) {
                hLo = std::min(hLo, h);
                hHi = std::max(hHi, h);
            }
            float q = value(flows, e, t);
            if (q > kMissing) {
                // Tiny flows count as zero for the range only; the curve is drawn later from the
                // unchanged table value.
                if (std::fabs(q) < 1.0e-6f) q = 0.0f;
                qLo = std::min(qLo, q);
                qHi = std::max(qHi, q);
            }
        }
    // 3. and 4.
    if (hHi > kMissing) GRAPHFILES::roundHeads(hLo, hHi);
    // Setting the upper limit back to the missing mark makes the unwanted quantity look like one
    // without data, so the single test below covers both cases.
    if (kind == 0) qHi = -1.0e38f;
    if (kind == 1) hHi = -1.0e38f;
    const bool withHeads = hHi > kMissing, withFlows = qHi > kMissing;
    if (!withHeads && !withFlows) return;
    // 5. and 6. The value axes.
    const double factor = GRAPHFILES::flowFactor(MODEL_TIME.flowUnit);
    if (withFlows) {
        // The limits are turned into the output unit before scaling. The flow curves get the same
        // factor when they are drawn, otherwise they would not fit their axis.
        qLo = static_cast<float>(qLo * factor);
        qHi = static_cast<float>(qHi * factor);
    }
    float hStep = 0.0f, qStep = 0.0f;
    if (withHeads && withFlows) {
        float a = hLo, b = hHi, c = qLo, d = qHi;
        // Both axes are scaled together so that they have the same number of tick intervals and
        // can share one grid.
        GEOSCAD(a, b, c, d, hLo, hHi, qLo, qHi, hStep, qStep);
    } else if (withHeads) {
        GEOSCA(hLo, hHi, hStep);
    } else {
        GEOSCA(qLo, qHi, qStep);
    }
    // Both limits move by whole steps, so the number of intervals, and with it the match to a flow
    // axis, is kept: -3 to 2 with step 1 becomes 0 to 5. Without the test for a positive step the
    // loop might not end.
    if (depth && withHeads && hStep > 0.0f)
        while (hLo < 0.0f) {
            hLo += hStep;
            hHi += hStep;
        }
    const bool both = withHeads && withFlows;
    // 7. The header lines.
    const GRAPHFILES::TimeAxis axis = GRAPHFILES::timeAxis(times[0], times[static_cast<size_t>(T - 1)], MODEL_TIME.timeUnit);
    std::vector<std::string> lines = {axis.line};
    const std::string headLine = depth ? "*ydim: Tiefe in m" : "*ydim: h in m NHN";
    const std::string flowLine = "Q in " + GRAPHFILES::flowText(MODEL_TIME.flowUnit);
    if (both) {
        lines.push_back(headLine);
        lines.push_back("*zdim: " + flowLine);
    } else {
        lines.push_back(withHeads ? headLine : "*ydim: " + flowLine);
    }
    std::string title = curves.size() == 1 ? "*title: Ganglinie"
                                           : (INSTALL.language == 1 ? "*title: Ganglines:" : "*title: Ganglinien:");
    std::vector<std::string> names;
    for (const int32_t e : curves) {
        std::string name(12, ' ');
        MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, e, e, status);
        if (status != 0) return CATERR("geografr");
        names.push_back(displayName(name));
    }
    for (size_t c = 0; c < names.size(); ++c) {
        const std::string used = FIXEDTEXT::trimRight(title);
        const std::string name = FIXEDTEXT::trimRight(names[c]);
        // The limit is tested before a name is added: 57 + 10 characters still fit and give at
        // most 69 with blank and comma, 58 + 10 end the list. With " , ..." the title thus stays
        // within 75 characters.
        if (used.size() + name.size() >= 68) {
            title = used + " , ...";
            break;
        }
        title = used + " " + name + (c + 1 < names.size() ? "," : "");
    }
    lines.push_back(title);
    GRAPHFILES::headerLines(lines);
    // 8. Axis switches and range rectangles with the step as their text.
    GRAPHFILES::Writer w(file, "geografr", status);
    auto stepText = [](float step) {
        std::string text;
        ISOENCOD(step, text);
        return FIXEDTEXT::fit(text, 72);
    };
    // Each writer call returns false on failure, and the routine then leaves at once with written
    // unset. A single quantity uses axis y whichever it is; z is needed only when both are drawn.
    if (!w.axis('y')) return;
    if (withHeads && !w.rectangle(axis.x0, axis.x1, hLo, hHi, stepText(hStep))) return;
    if (both && !w.axis('z')) return;
    if (withFlows && !w.rectangle(axis.x0, axis.x1, qLo, qHi, stepText(qStep))) return;
    const double top = withHeads ? hHi : qHi;
    std::vector<char> valid(static_cast<size_t>(T));
    const std::span<double> xs = x.first(static_cast<size_t>(T)), ys = y.first(static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) xs[static_cast<size_t>(t - 1)] = axis.x(times[static_cast<size_t>(t - 1)]);
    auto legend = [&]() {
        // A single curve is already named in the title and needs no legend.
        if (curves.size() < 2) return true;
        if (!w.axis('r')) return false;
        const std::array<double, 2> lx = {axis.x0, axis.x1}, ly = {top, top};
        for (size_t c = 0; c < curves.size(); ++c)
            if (!w.line(lx, ly, 4, kFirst[c % 8], kSecond[c % 8], names[c])) return false;
        return true;
    };
    // Draws one table curve by curve, reusing ys and valid for each; xs is filled once because the
    // curves share their times. valid marks the gaps, since ys receives a number even for a
    // missing value.
    auto curvesOf = [&](std::span<const float> table, double scale, bool heads) {
        for (size_t c = 0; c < curves.size(); ++c) {
            for (int32_t t = 1; t <= T; ++t) {
                const float v = value(table, curves[c], t);
                valid[static_cast<size_t>(t - 1)] = v > kMissing;
                ys[static_cast<size_t>(t - 1)] = v * scale;
            }
            // With both quantities the attributes tell heads from flows, not curve from curve.
            // GEOGANUP asks for both only with a single element, so no two curves look alike.
            const int32_t a1 = both ? (heads ? 4 : 2) : kFirst[c % 8];
            const int32_t a2 = both ? (heads ? 1 : 2) : kSecond[c % 8];
            if (!w.pieces(xs, ys, valid, 4, a1, a2)) return false;
        }
        return true;
    };
    // 9. to 11. The head curves.
    if (withHeads) {
        if (!w.axis('y') || !curvesOf(heads, 1.0, true) || !legend()) return;
        if (!withFlows) {
            if (w.close()) written = true;
            return;
        }
    }
    // 12. The flow curves.
    if (!w.axis(both ? 'z' : 'y') || !curvesOf(flows, factor, false) || !legend()) return;
    if (w.close()) written = true;
}

// Turns the mask entries into graph files. Kinds 0 and 1 gather entries of the same kind and file
// name into one graph; kind 2 draws heads and flows of one element. The protocol lines follow
// after the last graph, so a failure on the way names none of the files.
void GEOGANUP(std::string_view folder, std::span<const float> times, int32_t n, int32_t T, std::span<double> x,
              std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("geoganup"); };
    if (!deleteArray(ARR::isolab, status) || !deleteArray(ARR::isoleg, status)) return fail();
    // The element-name index: each distinct name with its first element.
    const int32_t names = MEMORYMOD::required(ARR::georbn, status);
    if (status != 0) return fail();
    std::vector<std::string> elementNames(static_cast<size_t>(n));
    std::unordered_map<std::string, int32_t> index;
    index.reserve(static_cast<size_t>(n));
    for (int32_t e = 1; e <= n; ++e) {
        std::string name(12, ' ');
        MEMRC1(names, name, e, e, status);
        if (status != 0) return fail();
        // Names and mask keys are both brought to 12 characters, otherwise differing trailing
        // blanks would make equal names miss each other.
        elementNames[static_cast<size_t>(e - 1)] = FIXEDTEXT::fit(name, 12);
        // emplace keeps the entry already there, so for a repeated name kinds 0 and 1 draw the
        // first element that bears it.
        index.emplace(elementNames[static_cast<size_t>(e - 1)], e);
    }
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    // Elements from this number on can get the depth axis. Counts of 3, 2 and 1 before them make
    // it 7.
    const int32_t firstRiver = bc.ns + bc.nw + bc.nl + 1;
    const BoundarySeries series{times, GANGDATA::HRASAV.values, GANGDATA::QRASAV.values, {}, n, T, 0};
    const std::vector<BoundaryGraphEntry>& entries = GMASKE.entries;
    std::vector<char> done(entries.size(), 0);
    // The graph files written, each named in the protocol.
    std::vector<std::string> writtenFiles;
    const std::string base(FIXEDTEXT::trimRight(folder));
    // The graph's name: the entry's file name, or the element's display
    // name with its inner blanks as "_".
    auto graphName = [](const BoundaryGraphEntry& e) {
        if (!FIXEDTEXT::isBlank(e.file)) return FIXEDTEXT::fit(e.file, 13);
        std::string name = displayName(e.key);
        const size_t last = name.find_last_not_of(' ');
        // The loop stops at the last character that is not blank, so the padding stays blank and
        // is trimmed off later: "AB 12" with padding becomes "AB_12" with padding.
        for (size_t c = 0; last != std::string::npos && c < last; ++c)
            if (name[c] == ' ') name[c] = '_';
        return name;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const BoundaryGraphEntry& e = entries[i];
        const std::string graph = graphName(e);
        // Nothing is put between the two parts, so the folder must bring its own closing
        // separator.
        const std::string stem = base + FIXEDTEXT::trimRight(graph);
        bool wrote = false;
        if (e.kind == 0 || e.kind == 1) {
            if (done[i]) continue;
            done[i] = 1;
            std::vector<int32_t> curves;
            if (auto it = index.find(FIXEDTEXT::fit(e.key, 12)); it != index.end()) curves.push_back(it->second);
            for (size_t j = i + 1; j < entries.size(); ++j) {
                const BoundaryGraphEntry& later = entries[j];
                if (later.kind != e.kind || FIXEDTEXT::trimRight(later.file) != FIXEDTEXT::trimRight(graph)) continue;
                auto it = index.find(FIXEDTEXT::fit(later.key, 12));
                if (it == index.end()) continue;
                if (curves.size() < 8) curves.push_back(it->second);
                // Entries beyond the eighth curve are marked as well, though not drawn. Otherwise
                // the ninth would start a graph of its own under the same file name.
                done[j] = 1;
            }
            if (curves.empty()) continue;
            // One element below firstRiver is enough to give the whole graph the ordinary head
            // axis, because all curves share one scale.
            const bool depth =
                e.kind == 0 && std::all_of(curves.begin(), curves.end(), [&](int32_t c) { return c >= firstRiver; });
            // The letter keeps a head graph and a flow graph of the same name in separate files.
            const std::string file = stem + (e.kind == 0 ? "h.lin" : "q.lin");
            GEOGRAFR(file, curves, series, e.kind, depth, x, y, wrote, status);
            if (status != 0) return fail();
            if (wrote) writtenFiles.push_back(file);
        } else if (e.kind == 2) {
            const std::string key = FIXEDTEXT::fit(e.key, 12);
            for (int32_t el = 1; el <= n; ++el) {
                if (elementNames[static_cast<size_t>(el - 1)] != key) continue;
                const std::array<int32_t, 1> curve = {el};
                wrote = false;
                GEOGRAFR(stem + ".lin", curve, series, 2, el >= firstRiver, x, y, wrote, status);
                if (status != 0) return fail();
                // Elements with the same name lead to the same path, so the list is searched first
                // and the protocol names the file once.
                if (wrote && std::find(writtenFiles.begin(), writtenFiles.end(), stem + ".lin") == writtenFiles.end())
                    writtenFiles.push_back(stem + ".lin");
            }
        }
    }
    for (const std::string& file : writtenFiles) {
        noteWritten(file, status);
        if (status > 0) return fail();
    }
}

// Takes the number of elements and times from the extents of the stored heads, gets the buffers
// and the output times, and hands them to GEOGANUP.
void DEDADURP(int32_t& status) {
    status = 0;
    // This object must live until the routine ends, as its destructor puts the file form back.
    GraphForm form;
    const std::string folder = graphFolder();
    const int32_t n = GANGDATA::HRASAV.allocated ? GANGDATA::HRASAV.extent[0] : 0;
    const int32_t T = GANGDATA::HRASAV.allocated ? GANGDATA::HRASAV.extent[1] : 0;
    // An element number serves as index into the names as well as into both series, so their sizes
    // must agree. If they do not, or nothing is stored, the routine ends with status 0 and draws
    // nothing.
    if (n < 1 || T < 1 || n != BOUNDARY_COUNTS.sum() || GANGDATA::QRASAV.values.size() != GANGDATA::HRASAV.values.size()) {
        return;
    }
    const bool ok = SUBBLDWORK::inBlock("geoganup", status, [&]() {
        auto times = SUBBLDWORK::chunk<float>(T);
        auto x = SUBBLDWORK::chunk<double>(workSize(T));
        auto y = SUBBLDWORK::chunk<double>(workSize(T));
        if (!SUBBLDWORK::enoughSpace("GEOISOL", status) || times.empty() || x.empty() || y.empty()) {
            // An empty buffer without a status would look like success to the caller, so it gets
            // status 4.
            if (status == 0) status = 4;
            return false;
        }
        MEMRR1(MEMORYMOD::required(ARR::geotg, status), times, 1, T, status);
        if (status != 0) return false;
        GEOGANUP(folder, times, n, T, x, y, status);
        return status == 0;
    });
    if (!ok) CATERR("dedadurp");
}
