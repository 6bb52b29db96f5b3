// The isotherm records of the transport: the sorption-isotherm table
// ("#isothe") and the Monod table ("#monodk") fill the named array
// "geoisoth" (8 x nisot x nrho reals: eight elements per isotherm class and
// component). Both readers define the array anew, so the table read later
// replaces every record of the other.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "subinp_transport.h"

namespace {

constexpr int32_t kElements = 8;

enum class IsothermTable { Sorption, Monod };

// "j" or "y" as the whole field value (blank-padded; "J" is neither).
bool yes(const std::string& text) {
    const std::string_view value = FIXEDTEXT::trimmedView(text);
    return value == "j" || value == "y";
}

// The integer in two columns, right-aligned; an integer of more digits
// whole (the place text of a message grows).
std::string twoColumns(int32_t value) {
    return NUMBERFIT::integer(value, 2).text;
}

// The place of a record without a row, as INPUT 821 names it: "rho", the
// component, its class in brackets ("rho_1( 3)", "rho12( 3)").
std::string missingRecordName(int32_t component, int32_t isothermClass) {
    std::string name = "rho" + twoColumns(component) + "(" + twoColumns(isothermClass) + ")";
    if (name[3] == ' ') name[3] = '_';
    return FIXEDTEXT::fit(name, 12);
}

// The Monod table's fields.
constexpr INPUTFIELDS::List kMonodFields{std::to_array<FieldRequest>({{"isot", kFieldInteger, true},
                                                                     {"ieig", kFieldInteger, true},
                                                                     {"k1d", kFieldReal, true},
                                                                     {"k1e", kFieldInteger, false},
                                                                     {"e", kFieldReal, true},
                                                                     {"k2d", kFieldReal, true},
                                                                     {"k2e", kFieldInteger, false},
                                                                     {"lambda", kFieldReal, true},
                                                                     {"laexp", kFieldInteger, false},
                                                                     {"kso4", kFieldReal, true},
                                                                     {"kso4exp", kFieldInteger, false},
                                                                     {"forgso4", kFieldReal, true},
                                                                     {"lfzero", kFieldText, true},
                                                                     {"com", kFieldText, false}})};

// The slots of a table's fields: the class and the component, and the
// eight elements' fields (a mantissa with its power of ten where the
// element has one).
struct IsothermSlots {
    int32_t isot = 0, ieig = 0;
    int32_t k1 = 0, k1e = 0, e = 0, k2 = 0, k2e = 0, lambda1 = 0, l1e = 0, lambda2 = 0, l2e = 0;
    int32_t rho1 = 0, r1e = 0, rho2 = 0, r2e = 0, forgso4 = 0, lfzero = 0, larciso = 0;
};
constexpr IsothermSlots kMonodSlots{.isot = kMonodFields.slot("isot"),
                                    .ieig = kMonodFields.slot("ieig"),
                                    .k1 = kMonodFields.slot("k1d"),
                                    .k1e = kMonodFields.slot("k1e"),
                                    .e = kMonodFields.slot("e"),
                                    .k2 = kMonodFields.slot("k2d"),
                                    .k2e = kMonodFields.slot("k2e"),
                                    .lambda1 = kMonodFields.slot("lambda"),
                                    .l1e = kMonodFields.slot("laexp"),
                                    .rho1 = kMonodFields.slot("kso4"),
                                    .r1e = kMonodFields.slot("kso4exp"),
                                    .forgso4 = kMonodFields.slot("forgso4"),
                                    .lfzero = kMonodFields.slot("lfzero")};

// The sorption table's fields; the sorption coefficients have two
// spellings, first (k1d or kd1) and second (k2d or kd2) the table's own.
// false after a fault of the list (status positive).
bool sorptionFields(InputTable& table, std::string_view first, std::string_view second, IsothermSlots& s,
                    int32_t& status) {
    INPUTFIELDS::Fields f(table.name);
    f.add(std::to_array<FieldRequest>({{"isot", kFieldInteger, true},
                                       {"ieig", kFieldInteger, true},
                                       {first, kFieldReal, true},
                                       {"e", kFieldReal, true},
                                       {second, kFieldReal, true},
                                       {"lambda1", kFieldReal, true},
                                       {"l1e", kFieldInteger, false},
                                       {"lambda2", kFieldReal, true},
                                       {"l2e", kFieldInteger, false},
                                       {"rho1", kFieldReal, true},
                                       {"r1e", kFieldInteger, false},
                                       {"rho2", kFieldReal, true},
                                       {"r2e", kFieldInteger, false},
                                       {"lfzero", kFieldText, true},
                                       {"larciso", kFieldText, false},
                                       {"com", kFieldText, false}}));
    s.isot = f.slot("isot", status);
    s.ieig = f.slot("ieig", status);
    s.k1 = f.slot(first, status);
    s.e = f.slot("e", status);
    s.k2 = f.slot(second, status);
    s.lambda1 = f.slot("lambda1", status);
    s.l1e = f.slot("l1e", status);
    s.lambda2 = f.slot("lambda2", status);
    s.l2e = f.slot("l2e", status);
    s.rho1 = f.slot("rho1", status);
    s.r1e = f.slot("r1e", status);
    s.rho2 = f.slot("rho2", status);
    s.r2e = f.slot("r2e", status);
    s.lfzero = f.slot("lfzero", status);
    s.larciso = f.slot("larciso", status);
    if (status > 0) return false;
    INPUTFIELDS::request(table, f);
    return true;
}

// The eight elements of the current row.
std::array<float, kElements> rowElements(IsothermTable kind, const IsothermSlots& s, double factor) {
    using INPUTFIELDS::field;
    const auto real = [](int32_t slot) { return static_cast<float>(field(slot).realValue); };
    const auto scaled = [](int32_t slot, int32_t power, double f = 1.0) {
        return scaledValue(field(slot).realValue, field(power).intValue, f);
    };
    if (kind == IsothermTable::Sorption) {
        const float flag =
            (yes(field(s.lfzero).textValue) ? 0.0f : 1.0f) + (yes(field(s.larciso).textValue) ? 2.0f : 0.0f);
        return {real(s.k1),
                real(s.e),
                real(s.k2),
                scaled(s.lambda1, s.l1e),
                scaled(s.lambda2, s.l2e),
                scaled(s.rho1, s.r1e, factor),
                scaled(s.rho2, s.r2e, factor),
                flag};
    }
    return {scaled(s.k1, s.k1e),
            real(s.e),
            scaled(s.k2, s.k2e),
            scaled(s.lambda1, s.l1e),
            scaled(s.rho1, s.r1e, factor),
            real(s.forgso4),
            0.0f,
            yes(field(s.lfzero).textValue) ? 0.0f : 1.0f};
}

void readIsotherms(IsothermTable kind, int32_t& entry, int32_t& status) {
    status = 0;
    TransportSettings& transport = RUN.control.transport;
    const int32_t nrho = transport.nrho;
    if (nrho <= 0) return;
    InputTable table = tableOfEntry(kind == IsothermTable::Sorption ? "readisot" : "readmono", entry);
    IsothermSlots slots = kMonodSlots;
    if (kind == IsothermTable::Sorption) {
        // The sorption coefficients have two spellings; k1d and k2d win.
        TABLEOPEN(table, status);
        if (status > 0) return;
        // (A table with neither is refused by the name its page gives.)
        const std::string_view first =
            DBASE::DBFIELDL("k1d") == 0 && DBASE::DBFIELDL("kd1") > 0 ? "kd1" : "k1d";
        const std::string_view second =
            DBASE::DBFIELDL("k2d") == 0 && DBASE::DBFIELDL("kd2") > 0 ? "kd2" : "k2d";
        if (!sorptionFields(table, first, second, slots, status)) {
            int32_t ignored = 0;
            TABLECLOSE(table, ignored);
            CATERR(table.routine);
            return;
        }
    } else {
        INPUTFIELDS::request(table, kMonodFields);
        TABLEOPEN(table, status);
        if (status > 0) return;
    }

    // One class per nrho records, template rows counted; every record starts
    // as the default (flag -1: no row gave it).
    const int32_t nisot = table.records / nrho;
    transport.nisot = nisot;
    // The decay rules of the transport tell the two tables apart.
    transport.monod = kind == IsothermTable::Monod;
    std::vector<float> records(static_cast<size_t>(kElements) * static_cast<size_t>(nisot) * static_cast<size_t>(nrho),
                               0.0f);
    for (size_t r = kElements - 1; r < records.size(); r += kElements) records[r] = -1.0f;
    int32_t index = 0;
    if (nisot > 0) {
        MEMDEF(ARR::geoisoth, MEMORYMOD::kReal, 4, kElements, nisot, nrho, 0, index, status);
        if (status > 0) {
            int32_t ignored = 0;
            TABLECLOSE(table, ignored);
            CATERR(table.routine);
            return;
        }
    }

    const double factor = concentrationFactor();
    bool faulty = false;
    for (int32_t i = 1; i <= table.records; ++i) {
        const RowKind row = TABLEROW(table, i, status);
        if (status > 0) return;
        if (row != RowKind::Use) continue;
        const std::array<float, kElements> elements = rowElements(kind, slots, factor);
        const int32_t isothermClass = INPUTFIELDS::field(slots.isot).intValue;
        const int32_t component = INPUTFIELDS::field(slots.ieig).intValue;
        // A component or class that the array has no place for: the row
        // is refused.
        const bool knownComponent = component >= 1 && component <= nrho;
        if (!knownComponent || isothermClass < 1 || isothermClass > nisot) {
            if (transportRowWarning(table, knownComponent ? 825 : 820, CatValues(), status)) return;
            faulty = true;
            continue;
        }
        const size_t at = static_cast<size_t>(kElements) *
                          (static_cast<size_t>(isothermClass - 1) +
                           static_cast<size_t>(nisot) * static_cast<size_t>(component - 1));
        std::copy(elements.begin(), elements.end(), records.begin() + static_cast<std::ptrdiff_t>(at));
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    if (nisot > 0) {
        MEMWTR(index, records, status);
        if (status > 0) {
            CATERR(table.routine);
            return;
        }
    }

    // Every class of every component needs its row.
    for (int32_t component = 1; component <= nrho; ++component) {
        for (int32_t isothermClass = 1; isothermClass <= nisot; ++isothermClass) {
            const size_t flag = static_cast<size_t>(kElements) *
                                    (static_cast<size_t>(isothermClass - 1) +
                                     static_cast<size_t>(nisot) * static_cast<size_t>(component - 1)) +
                                kElements - 1;
            if (records[flag] >= 0.0f) continue;
            CatValues values;
            values.a(missingRecordName(component, isothermClass), 12);
            INPWAR(821, values, status);
            if (status > 0) {
                CATERR(table.routine);
                return;
            }
            faulty = true;
        }
    }
    status = faulty || table.rejected > 0 ? -1 : 0;
}

}  // namespace

void READISOT(Folder, Folder, int32_t& entry, int32_t& status) {
    readIsotherms(IsothermTable::Sorption, entry, status);
}

void READMONO(Folder, Folder, int32_t& entry, int32_t& status) {
    readIsotherms(IsothermTable::Monod, entry, status);
}
