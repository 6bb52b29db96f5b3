// The small transport tables: the migration table ("#migrat": component and
// mineral-phase counts) and the dispersivity table ("#disper": longitudinal
// dispersivity and two factors, with the check file of verification
// projects).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "subinp_transport.h"
#include "foundation/base/utilit90.h"

bool transportRowWarning(InputTable& table, int32_t number, const CatValues& values, int32_t& status) {
    INPWAR(number, values, status);
    if (status <= 0) return false;
    int32_t ignored = 0;
    TABLECLOSE(table, ignored);
    CATERR(table.routine);
    return true;
}

float scaledValue(double value, int32_t exponent, double factor) {
    const double power = exponent != 0 ? static_cast<double>(static_cast<float>(std::pow(10.0, exponent))) : 1.0;
    return static_cast<float>(value * power * factor);
}

double concentrationFactor() {
    return densityFactor(SPOOL_DENSITY_UNIT);
}

bool negativeDispersivity(std::span<const float> values) {
    for (const float v : values) {
        if (v < 0.0f) return true;
    }
    return false;
}

namespace {

// The fields of the component table, and their request slots.
constexpr INPUTFIELDS::List kComponentFields{std::to_array<FieldRequest>(
    {{"nrho", kFieldInteger, true}, {"nakt", kFieldInteger, true}, {"com", kFieldText, false}})};
constexpr int32_t kComponents = kComponentFields.slot("nrho"), kActive = kComponentFields.slot("nakt");

}  // namespace

void READMIGR(Folder, Folder, int32_t& entry, int32_t& status) {
    TransportSettings& t = RUN.control.transport;
    InputTable table = tableOfEntry("readmigr", entry);
    INPUTFIELDS::request(table, kComponentFields);
    // Every usable row sets both counts: the last one decides.
    READTABLE(
        table,
        [&](int32_t, int32_t&) {
            t.nrho = INPUTFIELDS::field(kComponents).intValue;
            t.nrhm = INPUTFIELDS::field(kActive).intValue;
        },
        status);
    if (status > 0) return;
    status = table.rejected > 0 ? -1 : 0;
}

namespace {

// The check file "dlong.txt" of a verification project: one line of the
// three values, each right-aligned in ten columns with two decimals. The
// contour tool reads the values by the columns of their fields, so a field
// cannot grow: a value that does not fit takes fewer decimals, and one that
// does not fit even without them the exponent form, which that reader
// takes.
void writeCheckFile(Folder data, std::span<const float> values, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(data) + INSTALL.pathSeparator + "dlong.txt";
    std::string line;
    for (const float v : values) {
        const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(v, 10, 2);
        line += f.written() ? f.text : encodedField(ENCODE(realWord(v), 3, 10, 2), 10);
    }
    line += '\n';
    if (SAFEFILE::writeFile(path, line)) return;
    CatValues v;
    v.a(path, 64);
    CATMESS("INPUT", 27, v, status);
    if (status <= 0) status = 4;
    CATERR("readdisp");
}

// A verification project: the project code begins with "verify" in any
// letter case.
bool verificationProject() {
    std::string code = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    UNCAPSLK(code);
    return code.compare(0, 6, "verify") == 0;
}

// The fields of the dispersion table: the longitudinal dispersivity, the
// factors of the vertical longitudinal and of the transverse dispersivity,
// com; a row's values in the order of the first three.
constexpr INPUTFIELDS::List kDispersionFields{std::to_array<FieldRequest>({{"dlong", kFieldReal, true},
                                                                           {"flongv", kFieldReal, false},
                                                                           {"ftrans", kFieldReal, false},
                                                                           {"com", kFieldText, false}})};
constexpr int32_t kFlongv = kDispersionFields.slot("flongv"), kFtrans = kDispersionFields.slot("ftrans");
constexpr std::array<int32_t, 3> kDispersionValues{kDispersionFields.slot("dlong"), kFlongv, kFtrans};

}  // namespace

void READDISP(Folder data, Folder, int32_t& entry, std::span<float> values, int32_t& status) {
    status = 0;
    InputTable table = tableOfEntry("readdisp", entry);
    INPUTFIELDS::request(table, kDispersionFields);
    TABLEOPEN(table, status);
    if (status > 0) return;
    // A table without a field ftransh gives the factors the other way round:
    // the slot of flongv reads ftrans and that of ftrans flongv. Either
    // factor may be left out (0: its default).
    if (DBASE::DBFIELDL("ftransh") == 0) {
        REQUESTFIELD(table, kFlongv, {"ftrans", kFieldReal, false});
        REQUESTFIELD(table, kFtrans, {"flongv", kFieldReal, false});
    }
    bool faulty = false;
    for (int32_t i = 1; i <= table.records; ++i) {
        const RowKind kind = TABLEROW(table, i, status);
        if (status > 0) return;
        if (kind != RowKind::Use) continue;
        std::array<float, 3> row{};
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<float>(INPUTFIELDS::field(kDispersionValues[k]).realValue);
        // A negative dispersivity or factor would turn dispersion into its
        // opposite: the row is refused.
        if (negativeDispersivity(row)) {
            if (transportRowWarning(table, 525, CatValues(), status)) return;
            faulty = true;
            continue;
        }
        for (size_t k = 0; k < row.size() && k < values.size(); ++k) values[k] = row[k];
    }
    TABLECLOSE(table, status);
    if (status > 0) return;
    if (table.rejected > 0 || faulty) {
        status = -1;
        return;
    }
    if (verificationProject()) {
        writeCheckFile(data, values.first(std::min<size_t>(values.size(), 3)), status);
        if (status > 0) return;
    }
    status = 0;
}
