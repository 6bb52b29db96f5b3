// The concentration-dependent decay table ("#lamc"): per decay class and
// component a relation of concentrations and decay rates, kept in the table
// lambdac of the transport data (migdata.h).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/store/memory.h"
#include "migdata.h"
#include "foundation/collections/modliste.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "subinp_transport.h"

namespace {

using namespace TYPEDLISTMODULE;

// The decay table's fields, and their request slots.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"lambcn", kFieldInteger, false},
                                                                  {"mignr", kFieldInteger, true},
                                                                  {"konz", kFieldReal, true},
                                                                  {"lambda", kFieldReal, true},
                                                                  {"lambdae", kFieldInteger, false},
                                                                  {"com", kFieldText, false}})};
constexpr int32_t kClass = kFields.slot("lambcn"), kComponent = kFields.slot("mignr"),
                  kConcentration = kFields.slot("konz"), kRate = kFields.slot("lambda"),
                  kRateExponent = kFields.slot("lambdae");
using INPUTFIELDS::field;

// An "Error:" message about one relation: the reader reports every faulty
// relation of the table before the run stops, so the message's own status
// does not end the reading.
void relationError(int32_t number, const CatValues& values) {
    int32_t shown = 0;
    INPWAR(number, values, shown);
}

// Sorts the points of a relation by ascending concentration (points of equal
// concentration keep their order), rewrites both lists with them and tells
// whether the concentrations increase strictly.
bool sortRelation(MIGDATA::T_LAMBDAC& relation) {
    const std::vector<float> concentrations = TOARRAY_REAL(relation.konzlist);
    const std::vector<float> rates = TOARRAY_REAL(relation.lambdalist);
    std::vector<size_t> order(std::min(concentrations.size(), rates.size()));
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return concentrations[a] < concentrations[b]; });
    bool increasing = true;
    for (size_t k = 1; k < order.size(); ++k)
        increasing = increasing && concentrations[order[k]] > concentrations[order[k - 1]];
    CLEAR_REAL(relation.konzlist);
    CLEAR_REAL(relation.lambdalist);
    for (const size_t k : order) {
        APPEND_REAL(relation.konzlist, concentrations[k]);
        APPEND_REAL(relation.lambdalist, rates[k]);
    }
    TRIM2LENGTH_REAL(relation.konzlist);
    TRIM2LENGTH_REAL(relation.lambdalist);
    return increasing;
}

// Checks every relation: it must exist, have two points at least and rise
// in concentration. Returns false when one did not.
bool checkRelations(int32_t classes, int32_t nrho) {
    bool clean = true;
    for (int32_t i = 1; i <= nrho; ++i) {
        for (int32_t n = 1; n <= classes; ++n) {
            MIGDATA::T_LAMBDAC& relation = MIGDATA::lambdac.at(n, i);
            const int32_t k = LENGTH_REAL(relation.konzlist);
            if (k == 0) {
                CatValues values;
                values.a("MigNr " + std::to_string(i) + " (" + std::to_string(n) + ")", 11);
                relationError(3010, values);
                clean = false;
                continue;
            }
            if (k < 2) {
                relationError(3001, CatValues().i(i));
                clean = false;
                continue;
            }
            if (!sortRelation(relation)) {
                relationError(3000, CatValues().i(i));
                clean = false;
            }
        }
    }
    return clean;
}

}  // namespace

void READLAMBC(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    const int32_t nrho = RUN.control.transport.nrho;
    if (nrho <= 0) return;
    // Constant decay rates ("#lambda") exclude the relations.
    if (MEMNR(ARR::geozer) != 0) {
        CatValues values;
        values.a("#lamc", 8);
        INPWAR(120, values, status);
        if (status > 0) {
            CATERR("readlambc");
            return;
        }
        status = -1;
        return;
    }
    InputTable table = tableOfEntry("readlambc", entry);
    table.stream = true;
    INPUTFIELDS::request(table, kFields);

    // First pass, without a progress line: the largest decay class. A class
    // beyond the table's record count cannot have its relations (two rows
    // per component at least) and is refused, so that a mistyped number
    // cannot ask for a table of millions of empty relations.
    bool faulty = false;
    int32_t classes = 1;
    table.quiet = true;
    TABLEOPEN(table, status);
    if (status > 0) return;
    if (DBASE::DBFIELDL("lambcn") > 0) {
        for (int32_t i = 1; i <= table.records; ++i) {
            const RowKind row = TABLEROW(table, i, status);
            if (status > 0) return;
            if (row != RowKind::Use) continue;
            const int32_t n = field(kClass).intValue;
            if (n > table.records) {
                if (transportRowWarning(table, 525, CatValues(), status)) return;
                faulty = true;
                continue;
            }
            classes = std::max(classes, n);
        }
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    faulty = faulty || table.rejected > 0;

    std::string failure;
    if (!MIGDATA::createLambdac(classes, nrho, failure)) {
        ERRORLOGMOD::OUTMESS(failure.substr(0, 300));
        status = ENOMEM;
        CATERR("readlambc");
        return;
    }

    // Second pass: the points of the relations.
    const double factor = concentrationFactor();
    table.quiet = false;
    TABLEOPEN(table, status);
    if (status > 0) return;
    for (int32_t i = 1; i <= table.records; ++i) {
        const RowKind row = TABLEROW(table, i, status);
        if (status > 0) return;
        if (row != RowKind::Use) continue;
        const float concentration = static_cast<float>(std::fabs(field(kConcentration).realValue) * factor);
        const float rate = scaledValue(std::fabs(field(kRate).realValue), field(kRateExponent).intValue);
        const int32_t component = field(kComponent).intValue;
        const int32_t n = std::max(field(kClass).intValue, 1);
        // Rows of another component are passed over: the check below names
        // the relations that they leave empty.
        if (component < 1 || component > nrho || n > classes) continue;
        MIGDATA::T_LAMBDAC& relation = MIGDATA::lambdac.at(n, component);
        APPEND_REAL(relation.konzlist, concentration);
        APPEND_REAL(relation.lambdalist, rate);
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    faulty = faulty || table.rejected > 0;

    if (!checkRelations(classes, nrho)) faulty = true;
    status = faulty ? -1 : 0;
}
