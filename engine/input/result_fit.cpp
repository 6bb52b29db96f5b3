// What the result tables cannot hold, refused by the input (result_fit.h).
#include "result_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "change_list.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/register/arrays.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"

namespace {

using RESULTFIELDS::Field;

bool english() {
    return INSTALL.language == 1;
}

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

// INPUT 3080: the field of the table holds low to high, not the value of
// what. Every refusal is said; the status is 4 after the first.
void refuse(const Field& f, std::string_view table, double low, double high, double value,
            std::string_view what, int32_t& status) {
    CatValues v;
    v.a(f.name, 10).a(table, 13).a(number(f, low), 12).a(number(f, high), 12).a(number(f, value), 12).a(what, 48);
    int32_t shown = 0;
    CATMESS("INPUT", 3080, v, shown);
    status = 4;
}

// "of the global grid", "of magnifier k".
std::string ofGrid(int32_t k) {
    if (k == 0) return english() ? "of the global grid" : "des globalen Gitters";
    return (english() ? "of magnifier " : "der Lupe ") + std::to_string(k);
}

std::string cellText(std::string_view quantity, int32_t k, int32_t i, int32_t j, int32_t l) {
    return std::string(quantity) + (english() ? " of lupe " : " von lupe ") + std::to_string(k) + ", is " +
           std::to_string(i) + ", jz " + std::to_string(j) + ", mg " + std::to_string(l);
}

// What the element tables write of one cell, each where it is given.
struct CellBuild {
    bool hasBottom = false, hasThickness = false, hasGround = false;
    float bottom = 0.0f, thickness = 0.0f, ground = 0.0f;
    int32_t isotherm = 0;  // 0: none
};

// The build of the cells as the element tables write it: a field that does
// not hold its value is refused once, at the first cell that gives one.
class CellCheck {
  public:
    explicit CellCheck(int32_t& status) : status_(status) {}

    void check(int32_t k, int32_t i, int32_t j, int32_t l, const CellBuild& c) {
        if (c.hasBottom) real(kZu, RESULTFIELDS::kBottom, c.bottom, k, i, j, l);
        if (c.hasThickness) real(kM1, RESULTFIELDS::kThickness, c.thickness, k, i, j, l);
        // The top as the table forms it, in single precision.
        if (c.hasBottom && c.hasThickness) real(kZo, RESULTFIELDS::kTop, c.bottom + c.thickness, k, i, j, l);
        if (c.hasGround) real(kGel, RESULTFIELDS::kGround, c.ground, k, i, j, l);
        if (c.isotherm != 0) real(kIso, RESULTFIELDS::kIsotherm, static_cast<double>(c.isotherm), k, i, j, l);
    }
    bool allSaid() const {
        for (const bool s : said_)
            if (!s) return false;
        return true;
    }

  private:
    enum { kZu, kM1, kZo, kGel, kIso, kFields };

    void real(int field, const Field& f, double value, int32_t k, int32_t i, int32_t j, int32_t l) {
        if (said_[static_cast<size_t>(field)] || RESULTFIELDS::holds(f, value)) return;
        said_[static_cast<size_t>(field)] = true;
        static constexpr std::array<const char*, kFields> kEnglish{"bottom", "thickness", "top", "ground level",
                                                                   "class isot"};
        static constexpr std::array<const char*, kFields> kGerman{"Sohle", "M\xE4" "chtigkeit", "Oberkante",
                                                                  "Gel\xE4" "ndeh\xF6he", "Klasse isot"};
        const char* quantity = (english() ? kEnglish : kGerman)[static_cast<size_t>(field)];
        refuse(f, elementTable(k), RESULTFIELDS::smallest(f), RESULTFIELDS::largest(f), value,
               cellText(quantity, k, i, j, l), status_);
    }

    int32_t& status_;
    std::array<bool, kFields> said_{};
};

// The cells of grid k that its element table writes (0.011 m thick or
// more), from its arrays (a missing array gives nothing).
void checkGrid(int32_t k, CellCheck& check) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(k, m, n, l);
    const int64_t cells = int64_t{m} * n * l;
    if (cells <= 0) return;
    int32_t bound = 0;
    MEMORYMOD::Binding bind(bound);
    const auto bottom = bind.optional<const float>(gridArrayName(ARR::geoz, k));
    const auto thickness = bind.optional<const float>(gridArrayName(ARR::geom, k));
    const auto ground = bind.optional<const float>(gridArrayName(ARR::geogel, k));
    const auto isotherm = bind.optional<const int32_t>(gridArrayName(ARR::geoiso, k));
    if (!bind.ok()) return;
    const size_t count = std::min(static_cast<size_t>(cells), thickness.size());
    for (size_t c = 0; c < count && !check.allSaid(); ++c) {
        if (!(thickness[c] >= 0.011f)) continue;
        CellBuild b;
        b.hasThickness = true;
        b.thickness = thickness[c];
        b.hasBottom = c < bottom.size();
        b.bottom = b.hasBottom ? bottom[c] : 0.0f;
        // The missing value (-1e38) leaves the field blank.
        b.hasGround = c < ground.size() && ground[c] > -1.0e35f;
        b.ground = b.hasGround ? ground[c] : 0.0f;
        b.isotherm = c < isotherm.size() ? isotherm[c] : 0;
        const int64_t at = static_cast<int64_t>(c);
        const int32_t i = static_cast<int32_t>(at % m) + 1;
        const int32_t j = static_cast<int32_t>((at / m) % n) + 1;
        const int32_t layer = static_cast<int32_t>(at / (int64_t{m} * n)) + 1;
        check.check(k, i, j, layer, b);
    }
}

// The changes of the time-dependent parameter and terrain tables: what a
// record leaves open (0) keeps the cell's value, which the grid's check
// saw.
void checkChanges(CellCheck& check) {
    for (const ChangeRecord& r : CHANGE_LIST.records) {
        int32_t key = r.key, k = 0, i = 0, j = 0, l = 0;
        INDEXPK(2, key, k, i, j, l);
        CellBuild b;
        b.hasBottom = r.zu != 0.0f;
        b.bottom = r.zu;
        b.hasThickness = std::fabs(r.thickness) >= 0.011f;
        b.thickness = std::fabs(r.thickness);
        b.hasGround = r.gel != 0.0f;
        b.ground = r.gel;
        b.isotherm = r.isot;
        check.check(k, i, j, l, b);
    }
}

// The centres of the columns (or rows) of the global grid, from the origin
// and the widths of the named array, as the tables place them.
void checkCentres(const Field& f, bool columns, double origin, std::string_view widths, int32_t count,
                  int32_t& status) {
    int32_t bound = 0;
    MEMORYMOD::Binding bind(bound);
    const auto w = bind.optional<const float>(widths);
    if (!bind.ok()) return;
    double edge = origin;
    for (int32_t c = 1; c <= count && static_cast<size_t>(c) <= w.size(); ++c) {
        const double width = w[static_cast<size_t>(c - 1)];
        const double centre = edge + 0.5 * width;
        edge += width;
        if (RESULTFIELDS::holds(f, centre)) continue;
        const char* what = english() ? (columns ? "centre of column " : "centre of row ")
                                     : (columns ? "Mitte der Spalte " : "Mitte der Zeile ");
        refuse(f, elementTable(0), RESULTFIELDS::smallest(f), RESULTFIELDS::largest(f), centre,
               what + std::to_string(c) + " " + ofGrid(0), status);
        return;
    }
}

}  // namespace

void RESULTFITSIZES(int32_t& status) {
    status = 0;
    struct Size {
        const Field& field;
        const char* english;
        const char* german;
    };
    static constexpr std::array<Size, 3> kSizes{{{RESULTFIELDS::kColumn, "columns ", "Spalten "},
                                                 {RESULTFIELDS::kRow, "rows ", "Zeilen "},
                                                 {RESULTFIELDS::kLayer, "layers ", "Schichten "}}};
    for (int32_t k = 0; k <= MAGNIFIERS.count && k <= kMagnifierRecords; ++k) {
        if (k > 0 && MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
        std::array<int32_t, 3> counts{};
        gridSize(k, counts[0], counts[1], counts[2]);
        for (size_t s = 0; s < kSizes.size(); ++s) {
            const Field& f = kSizes[s].field;
            // A count below 1 is the readers' to refuse.
            if (counts[s] <= RESULTFIELDS::largest(f)) continue;
            refuse(f, elementTable(k), 1, RESULTFIELDS::largest(f), counts[s],
                   (english() ? kSizes[s].english : kSizes[s].german) + ofGrid(k), status);
        }
    }
    if (status > 0) CATERR("resfitsz");
}

void RESULTFITCELLS(int32_t& status) {
    status = 0;
    CellCheck check(status);
    for (int32_t k = 0; k <= MAGNIFIERS.count && k <= kMagnifierRecords; ++k) {
        if (k > 0 && MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
        checkGrid(k, check);
    }
    checkChanges(check);
    checkCentres(RESULTFIELDS::kCentreX, true, MODEL_SPOOL.x0, ARR::geodx, MODEL_SPOOL.m, status);
    checkCentres(RESULTFIELDS::kCentreY, false, MODEL_SPOOL.y0, ARR::geody, MODEL_SPOOL.n, status);
    if (status > 0) CATERR("resfitcl");
}

bool observationWellFits(int32_t row, std::string_view name, int32_t layer, int32_t isoth, int32_t& status) {
    const std::string table = MODEL_SPOOL.tablePrefix + std::string(RESULTFIELDS::kObservationTable);
    const std::string what = (english() ? "observation well " : "Messstelle ") + FIXEDTEXT::trimRight(name) +
                             (english() ? ", row " : ", Zeile ") + std::to_string(row);
    bool fits = true;
    // The key takes neither a negative layer nor a negative class.
    for (const auto& [f, value] : {std::pair{&RESULTFIELDS::kLayer, layer}, std::pair{&RESULTFIELDS::kIsotherm, isoth}}) {
        if (value >= 0 && value <= RESULTFIELDS::largest(*f)) continue;
        refuse(*f, table, 0, RESULTFIELDS::largest(*f), value, what, status);
        fits = false;
    }
    return fits;
}
