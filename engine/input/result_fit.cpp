// What the keys of the engine and of its result tables cannot hold,
// refused by the input (result_fit.h).
#include "result_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "change_list.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/register/arrays.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "output_masks.h"

namespace {

using RESULTFIELDS::Field;

// The engine takes no more layers than these (DIVIER 30).
constexpr int32_t kMostLayers = 1000;

bool english() {
    return INSTALL.language == 1;
}

// A table of the run that carries the cell key, and the keyword that asks
// for it.
struct Asked {
    std::string keyword;
    const char* english;
    const char* german;
};

// The table of a field, as the message names it: the element table of grid
// k.
std::string elementTable(int32_t k) {
    return elementTableName(MODEL_SPOOL.tablePrefix, elementTableBase(), k);
}

// A number of the field right-aligned in the 12 places of the message.
std::string number(const Field& f, double value) {
    const std::string text = RESULTFIELDS::shown(f, value);
    return text.size() < 12 ? std::string(12 - text.size(), ' ') + text : text;
}

// INPUT 3080: the field (shown by its name) of the table holds low to high,
// not the value of what; the table is written for the keyword. Every
// refusal is said; the status is 4 after the first.
void refuse(const Field& f, std::string_view name, std::string_view table, double low, double high,
            double value, std::string_view what, const Asked& asked, int32_t& status) {
    CatValues v;
    v.a(name, 10)
        .a(table, 13)
        .a(number(f, low), 12)
        .a(number(f, high), 12)
        .a(number(f, value), 12)
        .a(what, 48);
    v.a(asked.keyword, 8).a(english() ? asked.english : asked.german, 40);
    int32_t shown = 0;
    CATMESS("INPUT", 3080, v, shown);
    status = 4;
}

// The grids of the model: the global one (0) and every magnifier in use.
std::vector<int32_t> grids() {
    std::vector<int32_t> k{0};
    for (int32_t g = 1; g <= MAGNIFIERS.count && g <= kMagnifierRecords; ++g)
        if (MAGNIFIERS.record[static_cast<size_t>(g)].lucode != 0) k.push_back(g);
    return k;
}

// The names of the columns, rows and layers of a grid in a message.
constexpr std::array<std::pair<const char*, const char*>, 3> kCounts{
    {{"columns", "Spalten"}, {"rows", "Zeilen"}, {"layers", "Schichten"}}};
const char* countName(size_t s) {
    return english() ? kCounts[s].first : kCounts[s].second;
}

std::string cellText(std::string_view quantity, int32_t k, int32_t i, int32_t j, int32_t l) {
    return std::string(quantity) + (english() ? " of lupe " : " von lupe ") + std::to_string(k) + ", is " +
           std::to_string(i) + ", jz " + std::to_string(j) + ", mg " + std::to_string(l);
}

// The isotherm class of the cells that the element tables write (0.011 m
// thick or more) and of the changes of the time-dependent tables: the first
// one that ISOTH cannot hold is refused.
class ClassCheck {
  public:
    ClassCheck(const Asked& asked, int32_t& status) : asked_(asked), status_(status) {}

    bool said() const { return said_; }
    void check(int32_t k, int32_t i, int32_t j, int32_t l, int32_t isotherm) {
        const Field& f = RESULTFIELDS::kIsotherm;
        if (said_ || isotherm == 0 || RESULTFIELDS::holds(f, isotherm)) return;
        said_ = true;
        refuse(f, f.name, elementTable(k), RESULTFIELDS::smallest(f), RESULTFIELDS::largest(f), isotherm,
               cellText(english() ? "class isot" : "Klasse isot", k, i, j, l), asked_, status_);
    }

  private:
    const Asked& asked_;
    int32_t& status_;
    bool said_ = false;
};

// The cells of grid k that its element table writes, from its arrays (a
// missing array gives nothing).
void checkClasses(int32_t k, ClassCheck& check) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(k, m, n, l);
    const int64_t cells = int64_t{m} * n * l;
    if (cells <= 0) return;
    int32_t bound = 0;
    MEMORYMOD::Binding bind(bound);
    const auto thickness = bind.optional<const float>(gridArrayName(ARR::geom, k));
    const auto isotherm = bind.optional<const int32_t>(gridArrayName(ARR::geoiso, k));
    if (!bind.ok()) return;
    const size_t count = std::min({static_cast<size_t>(cells), thickness.size(), isotherm.size()});
    for (size_t c = 0; c < count && !check.said(); ++c) {
        if (!(thickness[c] >= 0.011f)) continue;
        const int64_t at = static_cast<int64_t>(c);
        const int32_t i = static_cast<int32_t>(at % m) + 1;
        const int32_t j = static_cast<int32_t>((at / m) % n) + 1;
        const int32_t layer = static_cast<int32_t>(at / (int64_t{m} * n)) + 1;
        check.check(k, i, j, layer, isotherm[c]);
    }
}

// The changes of the time-dependent parameter and terrain tables: a record
// that leaves the class open (0) keeps the cell's.
void checkChangedClasses(ClassCheck& check) {
    for (const ChangeRecord& r : CHANGE_LIST.records) {
        int32_t key = r.key, k = 0, i = 0, j = 0, l = 0;
        INDEXPK(2, key, k, i, j, l);
        check.check(k, i, j, l, r.isot);
    }
}

// The keyword of the result mask, as a message names it.
std::string resultMaskKeyword() {
    return RESULT_MASK.keyword.empty() ? std::string("#rmaske") : RESULT_MASK.keyword;
}

// True when a row of the result mask asks for element tables (result) or
// boundary tables (rand).
bool resultMaskAsks(bool boundaries) {
    if (!RESULT_MASK.allocated) return false;
    return std::any_of(RESULT_MASK.entries.begin(), RESULT_MASK.entries.end(),
                       [&](const ResultMaskEntry& e) { return (boundaries ? e.rand : e.result) >= 1; });
}

const Asked& hydrographTables() {
    static const Asked kAsked{"#gangli", "the hydrograph tables", "die Ganglinientabellen"};
    return kAsked;
}

}  // namespace

void GRIDINDEXFITS(int32_t& status) {
    status = 0;
    int32_t shown = 0;
    const bool tooManyLayers = MODEL_SPOOL.l > kMostLayers;
    if (tooManyLayers) {
        CATMESS("DIVIER", 30, CatValues(), shown);
        status = 4;
    }
    const int32_t field = GRIDKEYS::largestColumn(RUN.magnifierMode);
    const std::array<int32_t, 3> limits{field, field, GRIDKEYS::kLargestLayer};
    for (const int32_t k : grids()) {
        std::array<int32_t, 3> counts{};
        gridSize(k, counts[0], counts[1], counts[2]);
        for (size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] <= limits[s] || (k == 0 && s == 2 && tooManyLayers)) continue;
            const std::string grid = k == 0 ? (english() ? "The global grid" : "Das globale Gitter")
                                            : (english() ? "Magnifier " : "Die Lupe ") + std::to_string(k);
            CatValues v;
            v.a(grid, 24).i(counts[s]).a(countName(s), 10).i(limits[s]);
            CATMESS("INPUT", 3250, v, shown);
            status = 4;
        }
    }
    if (status > 0) CATERR("gridfits");
}

void RESULTFITKEYS(int32_t& status) {
    status = 0;
    if (resultMaskAsks(false)) {
        const Asked asked{resultMaskKeyword(), "the element result tables", "die Elementergebnistabellen"};
        ClassCheck classes(asked, status);
        for (const int32_t k : grids()) checkClasses(k, classes);
        checkChangedClasses(classes);
    }
    if (status > 0) CATERR("resfitky");
}

bool observationWellFits(int32_t row, std::string_view name, int32_t layer, int32_t isoth, int32_t& status) {
    const std::string well = FIXEDTEXT::trimRight(name);
    bool fits = true;
    // The well's key takes neither a negative layer nor a negative class.
    const auto key = [&](int32_t value, int32_t most, const char* en, const char* de) {
        if (value >= 0 && value <= most) return;
        CatValues v;
        v.a(well, 16).i(row).a(english() ? en : de, 8).i(value).i(0).i(most);
        int32_t shown = 0;
        CATMESS("INPUT", 3251, v, shown);
        status = 4;
        fits = false;
    };
    key(layer, GRIDKEYS::kLargestLayer, "layer", "Schicht");
    if (fits) key(isoth, MESSSTELLEN::largestFurther(layer), "class", "Klasse");
    const Field& f = RESULTFIELDS::kIsotherm;
    if (fits && MODEL_TIME.hydrographExport != 0 && isoth > RESULTFIELDS::largest(f)) {
        const std::string table = MODEL_SPOOL.tablePrefix + std::string(RESULTFIELDS::kObservationTable);
        const std::string what = (english() ? "observation well " : "Messstelle ") + well +
                                 (english() ? ", row " : ", Zeile ") + std::to_string(row);
        refuse(f, f.name, table, 0, RESULTFIELDS::largest(f), isoth, what, hydrographTables(), status);
        fits = false;
    }
    return fits;
}
