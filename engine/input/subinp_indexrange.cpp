// Index-range parameter tables: a per-cell quantity given under its own
// keyword, as one constant for the global grid or as a table of boxes of
// cells with one value each; the global table of a keyword can be followed
// by tables of single magnifiers. The array is "geo" and the five characters
// of the keyword after "#"; every magnifier in use gets its own from its
// parent cells. For "#ne", "#ns" and "#s0" the values of the cell parameter
// table win afterwards (the merges).
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/runsettings.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "keyword_ranges.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_handlers.h"
#include "subinp_readers.h"

namespace {

// The fields of a table of index ranges: the box, the value with its power
// of ten, com; a table without "w" names the value "wert" and its power
// "exp".
constexpr auto kComField = std::to_array<FieldRequest>({{"com", kFieldText, false}});
constexpr INPUTFIELDS::List kShortFields{TABLEFIELDS::join(
    TABLEFIELDS::join(kBoxFields, std::to_array<FieldRequest>({{"w", kFieldReal, true}, {"wexp", kFieldInteger, false}})),
    kComField)};
constexpr INPUTFIELDS::List kLongFields{TABLEFIELDS::join(
    TABLEFIELDS::join(kBoxFields, std::to_array<FieldRequest>({{"wert", kFieldReal, true}, {"exp", kFieldInteger, false}})),
    kComField)};
constexpr int32_t kValue = kShortFields.slot("w"), kPower = kShortFields.slot("wexp");
constexpr BoxSlots kBox = boxSlots(kShortFields);
static_assert(kLongFields.slot("wert") == kValue && kLongFields.slot("exp") == kPower &&
              boxSlots(kLongFields) == kBox);

// Whether the array holds the initial concentrations of a component.
bool isConcentrationArray(std::string_view name);

// The range of the values of an array where its quantity has one, the
// range of its keyword (keyword_ranges.h): the retardation factor, the
// longitudinal dispersivity (m) and the initial concentrations of the
// components. Other arrays take any finite value. A table's value of
// exactly 0 stands for one not given (the cell keeps the value it has) and
// passes.
const KeywordRange* rangeOf(std::string_view name) {
    if (name == ARR::georetar) return KEYWORDRANGE("#retard", "real");
    if (name == ARR::geoldisp) return KEYWORDRANGE("#ldisp", "real");
    if (isConcentrationArray(name)) return KEYWORDRANGE("#" + std::string(name.substr(3)), "real");
    return nullptr;
}

// Whether the array holds the initial concentrations of a component.
bool isConcentrationArray(std::string_view name) {
    for (int32_t k = 1; k <= kMaxComponents; ++k)
        if (name == ARR::componentName(ARR::FAMILY::georh, k)) return true;
    return false;
}

// With PHREEQC the last component is the pH: its rows give a pH, which the
// transport carries as the hydrogen-ion concentration 10^-pH (0, not given,
// stays 0 here and keeps the value the cell has; the build starts such a
// cell at pH 7).
bool isPHArray(std::string_view name) {
    const int32_t n = RUN.control.transport.nrho;
    return RUN.control.transport.pHLast() && n >= 1 && n <= kMaxComponents &&
           name == ARR::componentName(ARR::FAMILY::georh, n);
}

// The magnifier's array from the global one: each cell its parent's value
// (the recharge only in the highest sub-layer of a parent layer), in a
// block "readindl" of its own.
void READINDL(std::string_view name, int32_t k, std::span<const float> global, int32_t& status) {
    const GridShape g = gridShape(k);
    auto areas = OPENREADERBLOCK("readindl", {4 * std::max<int64_t>(g.cells(), 1)}, status);
    if (status > 0) return CATERR("readindl");
    const std::span<float> work = areaAs<float>(areas[0]).first(static_cast<size_t>(g.cells()));
    if (name == ARR::geogwn)
        inheritSource(k, global, work);
    else
        inheritValues(k, global, work);
    writeReals(gridArrayName(name, k), g.m, g.n, g.l, work, status);
    int32_t closeStatus = 0;
    AREABCLS("readindl", closeStatus);
    if (status > 0) CATERR("readindl");
}

// Fills the array of grid `k` (0 global, -1 a magnifier table that names no
// magnifier in use): a constant, or the boxes of the table. Cells whose new
// value is exactly 0, or no value, keep the value of an array of that name
// that exists; the global array is then given to every magnifier in use.
void READINDG(int32_t k, bool constant, std::string_view path, bool shared, std::string_view name,
              float factor, float fill, std::span<float> work, int32_t& status) {
    const char* routine = "readindg";
    const GridShape g = gridShape(std::max(k, 0));
    const std::string array = gridArrayName(name, std::max(k, 0));
    bool mark = false;
    int32_t rejected = 0;
    const KeywordRange* keywordRange = rangeOf(name);
    const RangeContext context = runRangeContext({});
    const bool ranged = keywordRange != nullptr;
    // A value outside the keyword's range: INPUT 3040 names the field.
    const auto outside = [&](std::string_view field, double value) {
        if (!ranged || RANGEHOLDS(*keywordRange, context, value)) return false;
        REFUSEVALUE(field, value, keywordRange->bounds(context), status);
        return true;
    };
    const bool pH = isPHArray(name);
    if (constant) {
        // A constant outside its quantity's range fills nothing (INPUT 3040
        // names the keyword); the run ends after the input phase.
        if (outside("#" + std::string(name.substr(3)), static_cast<double>(factor) * fill)) {
            if (status > 0) return CATERR(routine);
            status = -1;
            return;
        }
        float value = factor * fill;
        // A concentration given in the row is in the unit of "#rho-mass",
        // as the values of its tables are (their entry carries the unit's
        // factor); the run holds kg/m3. A pH stays a pH.
        if (!pH && isConcentrationArray(name))
            value = static_cast<float>(static_cast<double>(value) * densityFactor(SPOOL_DENSITY_UNIT));
        std::fill(work.begin(), work.end(),
                  pH && value > 0.0f ? static_cast<float>(TransportSettings::hydrogenIon(value)) : value);
    } else {
        const size_t cut = path.find_last_of(INSTALL.pathSeparator);
        InputTable t =
            tableAt(routine, path, cut == std::string_view::npos ? path : path.substr(cut + 1), shared);
        t.stream = true;
        INPUTFIELDS::request(t, kShortFields);
        TABLEOPEN(t, status);
        if (status > 0) return;
        // (A table with neither w nor wert is refused by w, as its page
        // names it first.)
        const bool longForm = DBASE::DBFIELDL("w") == 0 && DBASE::DBFIELDL("wert") > 0;
        if (longForm) INPUTFIELDS::request(t, kLongFields);
        if (k == 0) {
            std::fill(work.begin(), work.end(), factor * fill);
        } else {
            std::vector<float> present;
            const bool exists = k > 0 && readReals(array, present, status);
            if (status > 0) {
                TABLEABANDON();
                return CATERR(routine);
            }
            if (!exists) {
                // The magnifier named by the table is not in use.
                CatValues values;
                values.a(name, 8);
                INPWAR(565, values, status);
                TABLEABANDON();
                if (status > 0) return CATERR(routine);
                status = -1;
                return;
            }
            std::copy_n(present.begin(), std::min(present.size(), work.size()), work.begin());
        }
        for (int32_t i = 1; i <= t.records; ++i) {
            const RowKind kind = TABLEROW(t, i, status);
            if (status > 0) return;
            if (kind != RowKind::Use) continue;
            std::array<int32_t, 6> b{};
            const bool valid = rowBox(g, kBox, b);
            float value = 0.0f;
            const bool representable =
                scaledDouble(INPUTFIELDS::field(kValue).realValue, INPUTFIELDS::field(kPower).intValue, value);
            if (!valid || !representable) {
                // A box outside the grid, or a value beyond the single
                // precision range (the line after it gives the array's range,
                // or what a single holds).
                if (valid) {
                    INPWAR(510, CatValues(), longForm ? "wert" : "w",
                           ranged ? RANGEALLOWED(*keywordRange, context) : allowedSingle(), status);
                } else {
                    INPWAR(1255, std::span<const int32_t>(), 0, status);
                }
                if (status > 0) {
                    TABLEABANDON();
                    return CATERR(routine);
                }
                mark = true;
                continue;
            }
            // A concentration's range is that of the table's unit (the
            // unit of "#rho-mass", which the entry's factor turns into the
            // run's kg/m3), as for a value given in the row; other ranges
            // are those of the value the array takes.
            const float checked = isConcentrationArray(name) ? value : value * factor;
            value *= factor;
            if (value != 0.0f && outside(DBASE::DBFIELDL("w") == 0 ? "wert" : "w", checked)) {
                if (status > 0) {
                    TABLEABANDON();
                    return CATERR(routine);
                }
                mark = true;
                continue;
            }
            if (pH && value > 0.0f) value = static_cast<float>(TransportSettings::hydrogenIon(value));
            for (int32_t z = b[4]; z <= b[5]; ++z)
                for (int32_t y = b[2]; y <= b[3]; ++y)
                    for (int32_t x = b[0]; x <= b[1]; ++x) work[g.at(x, y, z)] = value;
        }
        TABLECLOSE(t, status);
        if (status > 0) return;
        rejected = t.rejected;
    }
    // Step 6: merge with an array of that name, write. A cell that no box
    // gives a value (the default "no value" of #kf, #h, #z, ...) keeps the
    // value it has, from the parameter table or an earlier entry, as one of
    // 0 does; only the pressures of #p replace those of the initial state
    // there, so that a cell without a pressure takes its head.
    std::vector<float> present;
    if (readReals(array, present, status)) {
        const bool keepsWhereMissing = name != ARR::geop;
        for (size_t c = 0; c < work.size() && c < present.size(); ++c)
            if (work[c] == 0.0f || (keepsWhereMissing && isMissing(work[c]))) work[c] = present[c];
    }
    if (status == 0) writeReals(array, g.m, g.n, g.l, work, status);
    if (status > 0) return CATERR(routine);
    if (k == 0) {
        for (int32_t magnifier = 1; magnifier <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++magnifier) {
            if (!magnifierInGrid(magnifier)) continue;
            READINDL(name, magnifier, work, status);
            if (status > 0) return CATERR(routine);
        }
    }
    status = mark || rejected > 0 ? -1 : 0;
}

// The merge of the index-range values with those of the cell parameter
// table (the partner array, whose fourth character is "p"): a partner
// value other than 0 wins; the partner goes. A model without a parameter
// table has no partner: its own values stand.
void merge(std::string_view name, std::span<float> a, std::span<float> b, const char* routine,
           int32_t& status) {
    std::string partner = FIXEDTEXT::fit(name, 8);
    partner[3] = 'p';
    const int32_t own = MEMNR(name);
    const int32_t other = MEMNR(partner);
    if (own != 0 && other == 0) return;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    if (own != 0) MEMDIM(own, length, d1, d2, d3, d4, status);
    const size_t cells = static_cast<size_t>(std::max(d1, 0)) * std::max(d2, 1) * std::max(d3, 1);
    const std::span<float> values = b.first(std::min(cells, b.size()));
    const std::span<float> partners = a.first(values.size());
    MEMRDR(own, own == 0 ? b : values, status);
    if (status == 0) MEMRDR(other, other == 0 ? a : partners, status);
    if (status > 0) return CATERR(routine);
    for (size_t c = 0; c < values.size(); ++c)
        if (partners[c] == 0.0f) partners[c] = values[c];
    MEMWTR(own, partners, status);
    if (status == 0) MEMDEL(other, status);
    if (status > 0) CATERR(routine);
}

}  // namespace

void READINDF(Folder data, Folder shared, int32_t& entry, float defaultValue, int32_t& status) {
    status = 0;
    const char* routine = "readindf";
    const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(std::clamp(entry, 1, kSpoolSlots))];
    const std::string keyword = FIXEDTEXT::fit(e.keyword, 8);
    const std::string name = FIXEDTEXT::trimRight("geo" + keyword.substr(1, 5));
    const GridShape global = gridShape(0);
    const auto block = [&](const GridShape& g) {
        return OPENREADERBLOCK(routine, {4 * std::max<int64_t>(g.cells(), 1)}, status);
    };
    const auto close = [&]() {
        int32_t closeStatus = 0;
        AREABCLS(routine, closeStatus);
        if (status > 0) CATERR(routine);
    };
    // A keyword that begins with a magnifier table gets its global array
    // from its default first.
    if (keyword != PARAMETER_READERS.indexKeyword && e.sw[1] == 'l') {
        auto areas = block(global);
        if (status > 0) return CATERR(routine);
        READINDG(0, true, "", false, name, 1.0f, defaultValue,
                 areaAs<float>(areas[0]).first(static_cast<size_t>(global.cells())), status);
        close();
        if (status > 0) return;
    }
    PARAMETER_READERS.indexKeyword = keyword;

    const float value = static_cast<float>(e.value);
    const bool constant = e.sw == "  ";
    const float factor = constant || value == 0.0f ? 1.0f : value;
    const float fill = constant && value != 0.0f ? value : defaultValue;
    // A table of one magnifier: the magnifier its name carries (one not in
    // use gets the warning of a missing global array).
    int32_t k = 0;
    if (e.sw[1] == 'l') {
        k = LUPENNR(FIXEDTEXT::trimmedView(e.table));
        if (!magnifierInGrid(k)) k = -1;
    }
    const GridShape g = gridShape(std::max(k, 0));
    auto areas = block(k < 0 ? GridShape{} : g);
    if (status > 0) return CATERR(routine);
    const bool inShared = e.sw[0] != 'r';
    const std::string path =
        std::string(inShared ? shared : data) + INSTALL.pathSeparator + FIXEDTEXT::trimRight(e.table);
    const std::span<float> work = areaAs<float>(areas[0]).first(k < 0 ? 0 : static_cast<size_t>(g.cells()));
    READINDG(k, constant, path, inShared, name, factor, fill, work, status);
    close();
}

void READINDS0(std::string_view name, int32_t, int32_t, int32_t, std::span<float> a, std::span<float> b,
               int32_t& status) {
    merge(name, a, b, "readinds0", status);
}

void READINDNS(std::string_view name, int32_t, int32_t, int32_t, std::span<float> a, std::span<float> b,
               int32_t& status) {
    merge(name, a, b, "readindn", status);
}

void READINDNE(std::string_view name, int32_t, int32_t, int32_t, std::span<float> a, std::span<float> b,
               int32_t& status) {
    merge(name, a, b, "readindn", status);
}
