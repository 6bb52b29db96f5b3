// The end of the input phase for a restart or a fresh run: the restart load
// replaces the initial state by the saved state of the restart time, the
// clean-up of a fresh run deletes the saved results of its start time, and
// the file copy of the input phase.
//
// The saved state is a set of dumps in the saved-run folder, each a named
// array written by the result output under the name of the array it saved
// ("h_" + label holds "sovh", "topology" holds "topology", ...). The restart
// load takes a dump only when it holds the array expected for it, so that no
// file can replace a live array of another name, and it reads and checks
// every dump before it changes any array of the initial state: a damaged or
// foreign dump ends the restart with its message and leaves the initial
// state as the input tables made it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "change_list.h"
#include "continued_hydrographs.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/formats/running_store.h"
#include "foundation/utilities/geoutil.h"
#include "inpgang.h"
#include "input_walk.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/magnifiers.h"
#include "mean_head.h"
#include "migdata.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "output_masks.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/subdivided_cells.h"
#include "subinp.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

void INPCOPY(std::string_view source, std::string_view target, int32_t& status) {
    GEOCOPY(source, target, status);
    if (status > 0) CATERR("inpcopy");
}

int32_t LOADSAVED(std::string_view path, const std::vector<std::string>& expected, std::string_view routine,
                  int32_t& status) {
    std::string stored;
    MEMINNAM(stored, path, status);
    if (status > 0) {
        CATERR(routine);
        return 0;
    }
    const std::string_view name = FIXEDTEXT::trimmedView(stored);
    bool known = false;
    for (const std::string& e : expected) known = known || name == e;
    if (!known) {
        CatValues values;
        values.a(expected.empty() ? std::string() : expected.front(), 8).a(shortenedPath(path), 64);
        CATMESS("INPUT", 28, values, status);
        if (status == 0) status = 4;
        CATERR(routine);
        return 0;
    }
    MEMIN(stored, path, status);
    const int32_t index = status > 0 ? 0 : MEMNR(name);
    if (status > 0 || index == 0) {
        if (status == 0) status = 4;
        CATERR(routine);
    }
    return index;
}

namespace {

constexpr float kMissing = -1.0e38f;
constexpr float kMissingBelow = -5.0e37f;

// Characters of the transported components 1 to 17 in the dump names.
constexpr std::string_view kMigrantCharacters = "123456789abcdefp6";

// Message `number` of `section` with the path.
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(shortenedPath(path), 64);
    CATMESS(section, number, values, status);
}

// An error message with the path; the status becomes positive.
void pathError(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    pathMessage(section, number, path, status);
    if (status == 0) status = 4;
}

// Whether a dump exists. A test that fails as an operation (not a missing
// file) shows OUTPUT 20 with the path and gives a positive status.
bool dumpExists(const std::string& path, int32_t& status) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec && st.type() != std::filesystem::file_type::not_found) {
        pathError("OUTPUT", 20, path, status);
        return false;
    }
    return std::filesystem::exists(st);
}

// The saved-run folder; false after a failure, with routine added to the
// traceback.
bool savedRunFolder(std::string& folder, std::string_view routine, int32_t& status) {
    SAVEDRUNFOLDER(folder, status);
    if (status > 0) CATERR(routine);
    return status <= 0;
}

// The time label of the run's start time: for calendar times the start
// date as yyyymm.dd, else the start time in the time unit, rounded.
std::string startLabel() {
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit >= 6) {
        std::string date(10, ' ');
        double time = MODEL_REFERENCE_DATE + MODEL_TIME.startTime;
        GEODAD(date, time, 2);
        return restartLabel(unit, date, 0.0);
    }
    return restartLabel(unit, "", MODEL_TIME.startTime / timeUnitFactor(unit));
}

// Element length and extents of an array, the unused extents 1.
struct Shape {
    int32_t type = 0;
    int32_t length = 0;
    std::array<int32_t, 4> d{};
    int64_t count() const {
        int64_t n = 1;
        for (int32_t e : d) n *= std::max(e, 1);
        return n;
    }
};
Shape shapeOf(int32_t index, int32_t& status) {
    Shape s;
    MEMDIM(index, s.length, s.d[0], s.d[1], s.d[2], s.d[3], status);
    if (status == 0) MEMTYP(index, s.type, status);
    return s;
}

// One kind of saved values: the dump's name, the names of the arrays it may
// hold, and the global array it goes into (its magnifier variants for the
// magnifiers).
enum class Missing { Skip, Error, Warn, StartHeads };
struct Kind {
    std::string file;                   // name of the dump in the saved-run folder
    std::vector<std::string> expected;  // array names the dump may hold
    std::string target;                 // ARR::geoh: "geoh" and "lu!h" ...
    Missing missing = Missing::Skip;
    int32_t extra = 0;  // values after those of the elements ("hqu": the mean-head weight)
    std::string array;  // the dump's array, once loaded
};

Kind kindOf(std::string file, std::vector<std::string> expected, std::string target,
            Missing missing = Missing::Skip, int32_t extra = 0) {
    Kind k;
    k.file = std::move(file);
    k.expected = std::move(expected);
    k.target = std::move(target);
    k.missing = missing;
    k.extra = extra;
    return k;
}

// The kinds of a restart in the order in which they are loaded.
std::vector<Kind> restartKinds(const std::string& label) {
    std::vector<Kind> kinds;
    const int32_t migrants =
        std::clamp(RUN.control.transport.nrho, 0, static_cast<int32_t>(kMigrantCharacters.size()));
    using ARR::componentName;
    namespace F = ARR::FAMILY;
    kinds.push_back(kindOf("qgqu", {ARR::pavqgqu}, ARR::geoqgqu));
    if (migrants > 0) kinds.push_back(kindOf("ds" + label, {ARR::trads}, ARR::geods));
    if (RUN.control.transport.tracer == 0)
        kinds.push_back(kindOf("r_" + label, {ARR::pavrho, ARR::trarho}, ARR::georho));
    kinds.push_back(kindOf("hqu", {ARR::pavhqu}, ARR::geohqu, Missing::Skip, 1));
    kinds.push_back(kindOf("hmin", {ARR::pavhmin}, ARR::geohmin));
    kinds.push_back(kindOf("hmax", {ARR::pavhmax}, ARR::geohmax));
    kinds.push_back(kindOf("h_" + label, {ARR::pavha, ARR::sovh}, ARR::geoh, Missing::Error));
    // The heads of the saved run's start: the transport counts the water
    // of the elastic storage from them, as the run through did (a saved
    // run without them: from the restart's heads, which the listing says).
    if (migrants > 0) kinds.push_back(kindOf("h0" + label, {ARR::pavh0}, ARR::geoh0, Missing::StartHeads));
    for (int32_t c = 1; c <= migrants; ++c) {
        const std::string m(1, kMigrantCharacters[static_cast<size_t>(c - 1)]);
        // With PHREEQC the last component is saved as the PHREEQC result.
        const bool phreeqc = RUN.control.transport.pHLast() && c == migrants;
        kinds.push_back(
            kindOf((phreeqc ? std::string("rp") : "r" + m) + label,
                   phreeqc ? std::vector<std::string>{componentName(F::trarh, c)}
                           : std::vector<std::string>{componentName(F::pavrh, c), componentName(F::trarh, c)},
                   componentName(F::georh, c), Missing::Warn));
    }
    for (int32_t c = 1; c <= migrants; ++c) {
        const std::string m(1, kMigrantCharacters[static_cast<size_t>(c - 1)]);
        kinds.push_back(kindOf("s" + m + label, {componentName(F::trarhos, c)}, componentName(F::geors, c),
                               Missing::Warn));
    }
    return kinds;
}

// The grids that take saved values: the global grid and the defined
// magnifiers in ascending number.
std::vector<int32_t> grids() {
    std::vector<int32_t> g = {0};
    for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        if (MAGNIFIERS.record[static_cast<size_t>(k)].lucode != 0) g.push_back(k);
    }
    return g;
}

// The array of a kind for grid k and its extents: those of an existing
// array, else those of the grid.
std::string targetName(const Kind& kind, int32_t k) {
    return gridArrayName(kind.target, k);
}
std::array<int32_t, 3> targetExtents(const Kind& kind, int32_t k, int32_t& status) {
    const int32_t index = MEMNR(targetName(kind, k));
    std::array<int32_t, 3> e{};
    if (index != 0) {
        const Shape s = shapeOf(index, status);
        for (size_t c = 0; c < 3; ++c) e[c] = std::max(s.d[c], 1);
        return e;
    }
    gridSize(k, e[0], e[1], e[2]);
    return e;
}

// The saved elements: grid (magnifier number, negative for a cell of the
// automatic refinement) and cell, from the first four topology values.
struct Element {
    int32_t grid;
    int32_t column, row, layer;  // the nearest whole numbers
    float second, third;         // the second and third values as saved
};

// Position of a cell in an array of the extents; -1 when it lies outside.
int64_t cellPosition(const Element& e, const std::array<int32_t, 3>& d) {
    if (e.column < 1 || e.column > d[0] || e.row < 1 || e.row > d[1] || e.layer < 1 || e.layer > d[2])
        return -1;
    return (e.column - 1) +
           static_cast<int64_t>(d[0]) * ((e.row - 1) + static_cast<int64_t>(d[1]) * (e.layer - 1));
}

// The arrays loaded for a restart (by name), deleted again when it fails.
struct Loaded {
    std::vector<std::string> names;
    void add(std::string_view name) { names.emplace_back(name); }
    void drop() {
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            const int32_t index = MEMNR(*it);
            int32_t ignored = 0;
            if (index != 0) MEMDEL(index, ignored);
        }
        names.clear();
    }
};

// Loads a dump that holds one of the expected names: its index, 0 after an
// error (status above 0, "inplodi" in the traceback).
int32_t loadDump(const std::string& path, const std::vector<std::string>& expected, Loaded& loaded,
                 int32_t& status) {
    const int32_t index = LOADSAVED(path, expected, "inplodi", status);
    if (index != 0) loaded.add(MEMORYMOD::entry(index).nameText());
    return index;
}

// Error INPUT 26: the saved run does not fit the model.
void dimensionsChanged(int32_t& status) {
    CATMESS("INPUT", 26, std::span<const int32_t>(), 0, status);
    if (status == 0) status = 4;
    CATERR("inplodi");
}

// A real array of at least `least` and at most `most` values.
bool realValues(int32_t index, int64_t least, int64_t most, int32_t& status) {
    const Shape s = shapeOf(index, status);
    return status == 0 && s.type == 4 && s.length == 4 && s.count() >= least && s.count() <= most;
}

// The saved growth limit of the transport's sub-steps, loaded from `file`:
// one 8-byte value above 0 s and up to the longest growth limit. Any other
// form or value is no state of a run: INPUT 2891 names the file and what it
// holds, and the status becomes positive.
bool growthLimitFits(int32_t index, const std::string& file, int32_t& status) {
    const Shape s = shapeOf(index, status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    const int64_t count = s.count();
    double first = 0.0;
    if (s.type == MEMORYMOD::kDouble || s.type == MEMORYMOD::kReal) {
        std::vector<double> values(static_cast<size_t>(count));
        std::vector<float> reals(s.type == MEMORYMOD::kReal ? values.size() : 0);
        if (s.type == MEMORYMOD::kDouble) MEMRDD(index, values, status);
        else MEMRDR(index, reals, status);
        if (status > 0) {
            CATERR("inplodi");
            return false;
        }
        first = reals.empty() ? values.front() : static_cast<double>(reals.front());
    }
    if (s.type == MEMORYMOD::kDouble && s.length == 8 && count == 1 && first > 0.0 &&
        first <= MIGDATA::kLongestSubStepGrowth)
        return true;
    CatValues values;
    values.a(shortenedPath(file), 64).i(static_cast<int32_t>(std::min<int64_t>(count, 999999))).i(s.length);
    // The value's shortest digits, right-aligned: a value just past the
    // limit is told from it, where a real of the message would round onto it.
    const std::string shown = NUMBERFIT::shown(first);
    values.a(std::string(shown.size() < 24 ? 24 - shown.size() : 0, ' ') + shown, 24);
    CATMESS("INPUT", 2891, values, status);
    if (status == 0) status = 4;
    CATERR("inplodi");
    return false;
}

// The saved state of the filling heads and held wells, loaded from `file`:
// integers of 4 bytes in rows of one head or well each (the first extent
// the words of a row, the second the rows). Any other form is no state of
// a run: INPUT 2893 names the file, the type, the length and the extents it
// holds, and the status becomes positive.
bool fillingStateFits(int32_t index, const std::string& file, int32_t& status) {
    const Shape s = shapeOf(index, status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    if (s.type == MEMORYMOD::kInteger && s.length == 4 && s.d[0] == kFillingHeadWords && s.d[2] <= 1 &&
        s.d[3] <= 1)
        return true;
    static constexpr const char* kTypes[] = {"", "character", "logical", "integer", "real", "double"};
    const char* type = s.type >= 1 && s.type <= 5 ? kTypes[s.type] : "unknown";
    CatValues values;
    values.a(shortenedPath(file), 64).a(type, 12).i(s.length);
    for (int32_t e : s.d) values.i(e);
    CATMESS("INPUT", 2893, values, status);
    if (status == 0) status = 4;
    CATERR("inplodi");
    return false;
}

// The saved run as read and checked before any array of the initial state
// changes.
struct SavedRun {
    std::vector<Element> elements;
    std::vector<Kind> kinds;  // those whose dump was loaded
    bool lakes = false;       // the lake columns were loaded
};

bool readSavedRun(const std::string& folder, const std::string& label, std::span<float> topology,
                  std::span<float> values, std::span<float> grid, SavedRun& run, Loaded& loaded,
                  int32_t& status) {
    const char sep = INSTALL.pathSeparator;
    auto path = [&](const std::string& name) { return folder + sep + name; };

    // The topology of the label, else the fixed one.
    std::string topologyPath = path("to" + label);
    const bool ofLabel = dumpExists(topologyPath, status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    if (!ofLabel) topologyPath = path(ARR::topology);
    const int32_t top = loadDump(topologyPath, {ARR::topology}, loaded, status);
    if (status > 0) return false;
    Shape t = shapeOf(top, status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    const int64_t elements = t.d[0] >= 4 ? std::max(t.d[1], 1) : 0;
    int64_t cells = 0;
    for (int32_t k : grids()) cells += gridCells(k);
    const int64_t factor = RUN.control.magnifierKind;
    cells += static_cast<int64_t>(SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0]) * factor * factor;
    if (t.type != 4 || t.length != 4 || elements == 0 || cells < elements ||
        4 * elements > static_cast<int64_t>(topology.size()) ||
        elements + 1 > static_cast<int64_t>(values.size())) {
        dimensionsChanged(status);
        return false;
    }
    MEMRR2(top, topology, 1, 4, 1, static_cast<int32_t>(elements), status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    run.elements.resize(static_cast<size_t>(elements));
    for (size_t e = 0; e < run.elements.size(); ++e) {
        const float* v = topology.data() + 4 * e;
        run.elements[e] = {static_cast<int32_t>(std::lround(v[0])),
                           static_cast<int32_t>(std::lround(v[1])),
                           static_cast<int32_t>(std::lround(v[2])),
                           static_cast<int32_t>(std::lround(v[3])),
                           v[1],
                           v[2]};
    }

    // Arrays that keep their own names: the storage terms, the GRIMEX
    // exchange, the state of the filling heads and held wells and the
    // growth limit of the transport's sub-steps.
    struct Own {
        bool wanted;
        std::string file;
        std::string name;
    };
    const Own own[] = {{MEMNR(ARR::gwvert) != 0, "ve" + label, ARR::vermosp},
                       {RUN.control.grimexFirst || RUN.control.grimexSecond, "ws" + label, ARR::sovwsag},
                       {BOUNDARY_COUNTS.ns + BOUNDARY_COUNTS.nw > 0, "fh" + label, ARR::fillsave},
                       {RUN.control.transport.nrho > 0 && RUN.control.randomWalkCount == 0, "tg" + label, ARR::tragrow}};
    for (const Own& o : own) {
        if (!o.wanted) continue;
        const bool there = dumpExists(path(o.file), status);
        const int32_t index = status == 0 && there ? loadDump(path(o.file), {o.name}, loaded, status) : 0;
        if (status > 0) {
            CATERR("inplodi");
            return false;
        }
        if (o.name == ARR::fillsave && there && !fillingStateFits(index, path(o.file), status)) return false;
        if (o.name != ARR::tragrow) continue;
        if (there && !growthLimitFits(index, path(o.file), status)) return false;
        // A saved run of a time before the transport carried an interval
        // has none: the growth limit starts anew.
        int32_t ignored = 0;
        if (!there) pathMessage("INPUT", 2892, path(o.file), ignored);
    }

    // The values of every kind, each checked against the topology.
    for (Kind& kind : restartKinds(label)) {
        const std::string file = path(kind.file);
        const bool there = dumpExists(file, status);
        if (status > 0) {
            CATERR("inplodi");
            return false;
        }
        if (!there) {
            if (kind.missing == Missing::Error) {
                pathError("INPUT", 25, file, status);
                CATERR("inplodi");
                return false;
            }
            if (kind.missing == Missing::Warn || kind.missing == Missing::StartHeads) {
                int32_t ignored = 0;
                pathMessage("INPUT", kind.missing == Missing::Warn ? 280 : 2890, file, ignored);
            }
            continue;
        }
        const int32_t index = loadDump(file, kind.expected, loaded, status);
        if (status > 0) return false;
        kind.array = MEMORYMOD::entry(index).nameText();
        if (!realValues(index, elements + kind.extra, static_cast<int64_t>(values.size()), status)) {
            if (status > 0) {
                CATERR("inplodi");
                return false;
            }
            dimensionsChanged(status);
            return false;
        }
        // Every saved cell must lie in the array it goes into.
        for (int32_t k : grids()) {
            const std::array<int32_t, 3> d = targetExtents(kind, k, status);
            if (status > 0) {
                CATERR("inplodi");
                return false;
            }
            bool fits = static_cast<int64_t>(d[0]) * d[1] * d[2] <= static_cast<int64_t>(grid.size());
            for (const Element& e : run.elements) {
                if (e.grid == k && cellPosition(e, d) < 0) fits = false;
            }
            if (!fits) {
                dimensionsChanged(status);
                return false;
            }
        }
        run.kinds.push_back(kind);
    }

    // The levels of the residual pit lakes.
    const std::string lakes = path("is" + label);
    const bool withLakes = BOUNDARY_COUNTS.nl > 0 && dumpExists(lakes, status);
    if (status > 0) {
        CATERR("inplodi");
        return false;
    }
    if (withLakes) {
        const int32_t index = loadDump(lakes, {ARR::isosave}, loaded, status);
        if (status > 0) return false;
        run.lakes = true;
        const Shape s = shapeOf(index, status);
        if (status == 0 && (s.type != 4 || s.length != 4 || s.d[0] != 4)) dimensionsChanged(status);
        if (status > 0) return false;
    }
    return true;
}

// Puts the values of one kind into its arrays: the cells of each grid,
// -1e38 where nothing was saved, and the cells of the automatic refinement
// in the restart array of the kind's target.
void distribute(const Kind& kind, const SavedRun& run, std::span<const float> values, std::span<float> grid,
                int32_t& status) {
    for (int32_t k : grids()) {
        const std::array<int32_t, 3> d = targetExtents(kind, k, status);
        if (status > 0) return;
        const std::string name = targetName(kind, k);
        int32_t index = MEMNR(name);
        if (index == 0) MEMDEF(name, 4, 4, d[0], d[1], d[2], 0, index, status);
        if (status > 0) return;
        const size_t count =
            static_cast<size_t>(d[0]) * static_cast<size_t>(d[1]) * static_cast<size_t>(d[2]);
        std::span<float> cells = grid.first(count);
        std::fill(cells.begin(), cells.end(), kMissing);
        for (size_t e = 0; e < run.elements.size(); ++e) {
            if (run.elements[e].grid != k) continue;
            cells[static_cast<size_t>(cellPosition(run.elements[e], d))] = values[e];
        }
        MEMWTR(index, cells, status);
        if (status > 0) return;
    }
    std::vector<float> refined;
    for (size_t e = 0; e < run.elements.size(); ++e) {
        const Element& element = run.elements[e];
        if (element.grid >= 0) continue;
        refined.insert(refined.end(), {element.second, element.third, values[e]});
    }
    if (refined.empty()) return;
    int32_t index = 0;
    const int32_t count = static_cast<int32_t>(refined.size() / 3);
    MEMDEF(ARR::restartName(kind.target), 4, 4, 3, count, 0, 0, index, status);
    if (status == 0) MEMWR2(index, refined, 1, 3, 1, count, status);
}

// The start levels of the residual pit lakes, "georanf": those of the
// boundary time series, replaced by the saved levels of the lakes named in
// the lake columns.
void lakeLevels(int32_t& status) {
    const int32_t a = BOUNDARY_COUNTS.nw;
    const int32_t b = BOUNDARY_COUNTS.ns;
    const int32_t c = BOUNDARY_COUNTS.nl;
    std::vector<float> levels(static_cast<size_t>(c), kMissing);
    const std::vector<float> series = namedReals(ARR::geobgh, status);
    if (status > 0) return;
    for (int32_t i = 1; i <= c; ++i) {
        if (a + i <= static_cast<int32_t>(series.size()))
            levels[static_cast<size_t>(i - 1)] = series[static_cast<size_t>(a + i - 1)];
    }
    std::vector<std::string> names(static_cast<size_t>(c), std::string(12, ' '));
    const int32_t georbn = MEMNR(ARR::georbn);
    if (georbn != 0) {
        for (int32_t i = 1; i <= c && status == 0; ++i)
            MEMRC1(georbn, names[static_cast<size_t>(i - 1)], b + a + i, b + a + i, status);
        if (status > 0) return;
    }
    const std::vector<float> columns = namedReals(ARR::isosave, status);
    if (status > 0) return;
    for (size_t col = 0; col + 4 <= columns.size(); col += 4) {
        if (columns[col + 1] >= kMissingBelow) continue;
        std::string lake;
        MOVITC(std::array<int32_t, 1>{std::bit_cast<int32_t>(columns[col + 2])}, lake, 4);
        for (int32_t i = 0; i < c; ++i) {
            if (names[static_cast<size_t>(i)].compare(0, 3, lake, 0, 3) != 0) continue;
            levels[static_cast<size_t>(i)] = columns[col + 3];
            break;
        }
    }
    int32_t index = 0;
    MEMDEF(ARR::georanf, 4, 4, c, 0, 0, 0, index, status);
    if (status == 0) MEMWTR(index, levels, status);
}

}  // namespace

void INPLODI(std::span<float> topology, std::span<float> values, std::span<float> grid, int32_t& status) {
    status = 0;
    std::string folder;
    if (!savedRunFolder(folder, "inplodi", status)) return;
    SavedRun run;
    Loaded loaded;
    if (!readSavedRun(folder, startLabel(), topology, values, grid, run, loaded, status)) {
        loaded.drop();
        return;
    }
    // From here on the saved state replaces the initial state.
    for (const Kind& kind : run.kinds) {
        const int32_t index = MEMNR(kind.array);
        const Shape s = shapeOf(index, status);
        const std::span<float> held = values.first(static_cast<size_t>(s.count()));
        if (status == 0) MEMRDR(index, held, status);
        if (status == 0 && kind.extra > 0) {
            MEAN_HEAD.weight = held.back();
            MEAN_HEAD.loaded = true;
        }
        if (status == 0) MEMDEL(index, status);
        if (status == 0) distribute(kind, run, held, grid, status);
        if (status > 0) {
            CATERR("inplodi");
            return;
        }
    }
    const int32_t top = MEMNR(ARR::topology);
    if (top != 0) MEMDEL(top, status);
    if (status == 0 && run.lakes) lakeLevels(status);
    if (status > 0) CATERR("inplodi");
}

void INPLOD(std::span<float> topology, std::span<float> values, std::span<float> grid, int32_t& status) {
    status = 0;
    std::string folder;
    if (!savedRunFolder(folder, "inplod", status)) return;
    const std::string heads = folder + INSTALL.pathSeparator + "h_" + startLabel();
    int32_t tested = 0;
    if (!dumpExists(heads, tested)) {
        pathError("INPUT", 27, heads, status);
        CATERR("inplod");
        return;
    }
    INPLODI(topology, values, grid, status);
    if (status > 0) {
        CATERR("inplod");
        return;
    }
    // Heads that the time-dependent tables give for the restart time itself.
    if (!CHANGE_LIST.allocated) return;
    for (const ChangeRecord& record : CHANGE_LIST.records) {
        const float time = record.time;
        const float head = record.h;
        if (time != static_cast<float>(MODEL_TIME.startTime) || head <= kMissingBelow) continue;
        int32_t key = record.key;
        int32_t k = 0;
        int32_t i = 0;
        int32_t j = 0;
        int32_t l = 0;
        INDEXPK(2, key, k, i, j, l);
        const int32_t index = MEMNR(gridArrayName(ARR::geoh, k));
        if (index == 0) continue;
        const std::array<float, 1> value{head};
        MEMWR3(index, value, i, i, j, j, l, l, status);
        if (status > 0) {
            CATERR("inplod");
            return;
        }
    }
}

void INPLODD(int32_t& status) {
    status = 0;
    std::string folder;
    if (!savedRunFolder(folder, "inplodd", status)) return;
    // Exact names in the saved-run folder, never a path beyond it: a name
    // holds no separator, and a label that cannot be built names nothing.
    const std::string label = startLabel();
    std::vector<std::string> names = {ARR::topology};
    if (!label.empty() && label.find(INSTALL.pathSeparator) == std::string::npos) {
        for (const char* code : {"h_", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "ra", "rb", "rc",
                                 "rd", "re", "rf", "rp", "to", "fh"})
            names.push_back(code + label);
    }
    names.emplace_back("fvindex");
    // The hydrographs and the running extremes of the run before stay until
    // this run's go in place at its end, which then removes those it did not
    // write: a run that is stopped or fails leaves them whole.
    RUNNINGSTORE::startAfresh();
    for (const std::string& name : names) {
        const std::string path = folder + INSTALL.pathSeparator + name;
        // A symbolic link is removed itself; the file it points to stays.
        FILEDELETE(path, status);
        if (status != 0) {
            status = 0;
            pathError("INPUT", 27, path, status);
            CATERR("inplodd");
            return;
        }
    }
}

void RESTARTORFRESHSTART(int32_t& status) {
    status = 0;
    if (RUN.control.freshStart) {
        // A run that saves results starts without the saved results of its
        // start time, unless it saves at given times. A PEST command saves
        // no results (its build releases the masks): the saved run it is
        // called beside keeps every file.
        if (SAVE_MASK.allocated && MEMNR(ARR::geosav) == 0 && !RUN.pestMode) {
            INPLODD(status);
            if (status > 0) return;
        }
        INPGNGDF(status);
        return;
    }
    // The saved state of the restart time: buffers for every cell of the
    // model, the largest grid and the cells of the automatic refinement.
    const int64_t factor = RUN.control.magnifierKind;
    const int64_t refined =
        static_cast<int64_t>(SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0]) * factor * factor;
    int64_t cells = refined;
    for (int32_t k : grids()) cells += gridCells(k);
    const int64_t largest = std::max<int64_t>(WALK.largestCells, 1) + refined;
    auto areas =
        OPENREADERBLOCK("input", {16 * cells, 4 * std::max(largest, cells + 1), 4 * largest}, status);
    if (status > 0) return;
    INPLOD(areaAs<float>(areas[0]), areaAs<float>(areas[1]), areaAs<float>(areas[2]), status);
    int32_t hydrographs = 0;
    if (status == 0) INPGNG96(hydrographs, status);
    // The hydrograph times of the run continued ("geotg"), cut at the
    // restart time: the run's own follow them.
    if (status == 0) CONTINUED_HYDROGRAPHS.count = hydrographs;
    // Without saved hydrographs the residual pit lakes start at the levels
    // saved with the state, or at the levels the user enters.
    const int32_t pits = BOUNDARY_COUNTS.nl;
    if (status == 0 && hydrographs == 0 && pits > 0) {
        const std::vector<float> levels = namedReals(ARR::georanf, status);
        const int32_t series = MEMNR(ARR::geobgh);
        if (status == 0 && !levels.empty() && series != 0) {
            const int32_t first = BOUNDARY_COUNTS.nw + 1;
            const int32_t count = std::min(pits, static_cast<int32_t>(levels.size()));
            MEMWR1(series, std::span<const float>(levels).first(static_cast<size_t>(count)), first,
                   first + count - 1, status);
        } else if (status == 0) {
            int32_t ignored = 0;
            CATMESS("INPUT", 288, std::span<const int32_t>(), 0, ignored);
            if (!AFFIRM(INSTALL.language == 1 ? "Continue" : "Fortsetzen", true)) {
                CATMESS("INPUT", 289, std::span<const int32_t>(), 0, status);
                if (status == 0) status = 4;
            }
        }
    }
    int32_t closed = 0;
    AREABCLS("input", closed);
}
