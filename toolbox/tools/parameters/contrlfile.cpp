/*
 * Reads the project's control table into one shared set of held rows and answers queries for
 * units, the EPSG code, the run period and the reference date from it. A query first has the
 * table's path worked out and the rows loaded if none from that path are held, then searches them
 * by a literal in the keyword. The results with a fixed default get it before the load, so they
 * hold it when there is no table or no matching row. A missing table is status -1, which the unit
 * and EPSG queries pass on and the two date queries turn into 0.
 */
#include "contrlfile.h"

#include <cmath>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/dbase/project_fields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_fields.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/utilit90.h"
#include "foundation/utilities/time_unit_text.h"

namespace CONTRLFILE {

ControlTable CONTROL;

void resetControlTable() {
    CONTROL = ControlTable{};
}

namespace {

using TABLEFIELDS::kControlFields;
using namespace TABLEFIELDS::CONTROLFIELD;

// The control table of the current project.
bool tablePath(std::string& path, int32_t& status) {
    std::string data;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geodbs", data, sp, blk, status);
    if (status != 0) return false;
    data = FIXEDTEXT::trimRight(data);
    if (!data.empty() && data.back() != '/') data.push_back('/');
    // A folder "/p/data" and a code "ab" give "/p/data/ab.dbf"; the slash is added only where the
    // folder text lacks it.
    path = data + FIXEDTEXT::trimRight(INSTALL.projectCode) + ".dbf";
    return true;
}

// The held rows, loaded when needed; status as CONTRLFILE_RD.
void ensureLoaded(std::string_view query, int32_t& status) {
    status = 0;
    std::string path;
    if (!tablePath(path, status)) {
        CATERR("contrlfile_rd");
        CATERR(query);
        return;
    }
    // Only the path is compared: a table rewritten in place is not noticed until CONTRLFILE_RD or
    // the reset runs. A missing table leaves loaded false, so each query looks for it again.
    if (CONTROL.loaded && CONTROL.path == path) return;
    CONTRLFILE_RD(status);
    if (status > 0) CATERR(query);
}

// The first match in table order, or null. The pointer goes into the held rows and is dead after
// the next load or reset.
const Entry* firstRow(std::string_view literal) {
    for (const auto& e : CONTROL.entries)
        if (e.keyword.find(literal) != std::string::npos) return &e;
    return nullptr;
}

std::string unitText(const Entry& e) {
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(e.unit));
}

// The time unit of the held rows: the default (letter "k", code 6) without
// its row.
void heldTimeUnit(int32_t& code, std::string& letter) {
    code = 6;
    letter = "k";
    for (const auto& e : CONTROL.entries) {
        if (e.keyword.find("#zeite") == std::string::npos && e.keyword.find("#time-u") == std::string::npos)
            continue;
        const std::string unit = FIXEDTEXT::trimLeft(e.unit);
        // Letter and code can disagree: "stunden" gives letter "s" but code 3, while a plain "s"
        // is code 1. Branch on the code.
        letter = std::string(1, unit.empty() ? ' ' : unit[0]);
        // The unit as the engine reads it: a word ("hour", "Tage", "year")
        // by its meaning, else by its letters.
        code = timeUnitOfText(e.unit, 6);
        if (code < 1 || code > 6) code = 6;
        return;
    }
}

}  // namespace

void CONTRLFILE_RD(int32_t& status) {
    status = 0;
    // The old rows go before anything can fail, so no error path leaves another project's rows
    // behind.
    CONTROL = ControlTable{};
    std::string path;
    if (!tablePath(path, status)) {
        CATERR("contrlfile_rd");
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        status = 1;
        CATERR("contrlfile_rd");
        return;
    }
    if (!exists) {
        status = -1;
        return;
    }
    const int32_t n = TLV::requestFields(kControlFields);
    TLV::DBOPEN(path, status);
    if (status != 0) {
        CATERR("contrlfile_rd");
        return;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    for (int32_t k = 1; k <= records; ++k) {
        TLV::DBREADER(k, n, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            // A half-read table is not kept; a query would take a row not reached for one that
            // does not exist.
            CONTROL.entries.clear();
            CATERR("contrlfile_rd");
            return;
        }
        Entry e;
        e.row = k;
        // Cut to 15 characters and lower case, so a literal searched for must be lower case and
        // lie within that length.
        e.keyword = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(TLV::field(kKeyword).textValue, 15));
        e.rowSwitch = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(TLV::field(kSwitch).textValue, 1))[0];
        e.date = FIXEDTEXT::fit(TLV::field(kDateField).textValue, 10);
        e.unit = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(TLV::field(kUnit).textValue, 10));
        e.integer = TLV::field(kIntegerField).intValue;
        const double exponent = TLV::field(kExponent).realValue;
        // A real of 2.5 with exponent 3 is held as 2500; with exponent 0 the real is taken as it
        // is.
        e.value = exponent != 0.0 ? TLV::field(kRealField).realValue * std::pow(10.0, exponent) : TLV::field(kRealField).realValue;
        CONTROL.entries.push_back(e);
    }
    TLV::DBCLOS(status);
    if (status != 0) {
        CATERR("contrlfile_rd");
        return;
    }
    // Set only after the close succeeded, so a failed reading is tried again by the next query.
    CONTROL.loaded = true;
    CONTROL.path = path;
}

void RHO_MASS_UNIT(int32_t& code, std::string& unit, int32_t& status) {
    code = 1;
    unit = "kg/m3";
    ensureLoaded("rho_mass_unit", status);
    if (status != 0) return;
    const Entry* e = firstRow("#rho-ma");
    if (e == nullptr) return;
    unit = unitText(*e);
    if (unit.empty()) {
        unit = "kg/m3";
        return;
    }
    // The micro sign as any code page writes it; the unit is one of the
    // six names, as the engine reads the same row: a text that only holds
    // one ("ug/l" holds "g/l") names none.
    const std::string text = CODEPAGE::windowsMicro(unit);
    const std::pair<std::string_view, int32_t> names[] = {{"kg/m3", 1}, {"g/l", 2},   {"mg/l", 3},
                                                          {"\xB5g/l", 4}, {"mol/l", 6}, {"mmol/l", 5}};
    for (const auto& [name, c] : names)
        if (text == name) {
            code = c;
            return;
        }
    // A unit that names none: its values would be read in a unit the user
    // never meant.
    code = 1;
    CatValues v;
    v.a(FIXEDTEXT::fit(unit, 10), 10);
    v.a(FIXEDTEXT::fit(CONTROL.path, 64), 64);
    CATMESS("TLVTOOLS", 420, v, status);
    // The refusal must reach the caller as a failure even if the message call leaves status at 0
    // or below.
    if (status <= 0) status = 1;
    CATERR("rho_mass_unit");
}

void Q_MASS_UNIT(float& factor, std::string& unit, int32_t& status) {
    factor = 60.0f;
    unit = "m3/min";
    ensureLoaded("q_mass_unit", status);
    if (status != 0) return;
    const Entry* e = firstRow("#q-ma");
    if (e == nullptr) return;
    unit = unitText(*e);
    // Factors multiply a flow in m3/s: 2 m3/s is 7200 m3/h. The year counts 365.25 days of 86400
    // s.
    const std::pair<std::string_view, float> names[] = {
        {"m3/s", 1.0f}, {"m3/min", 60.0f}, {"m3/h", 3600.0f}, {"m3/d", 86400.0f}, {"m3/a", 31557600.0f}};
    for (const auto& [name, f] : names)
        if (unit.find(name) != std::string::npos) factor = f;
}

void GETEPSG(int32_t& code, int32_t& status) {
    code = 0;
    ensureLoaded("getepsg", status);
    if (status != 0) return;
    if (const Entry* e = firstRow("#epsgis"); e != nullptr) code = e->integer;
}

void TIME_UNIT(int32_t& code, std::string& letter, int32_t& status) {
    code = 6;
    letter = "k";
    ensureLoaded("time_unit", status);
    if (status != 0) return;
    heldTimeUnit(code, letter);
}

void SIMRUNTIME(double& begin, double& end, int32_t& status) {
    ensureLoaded("time_unit", status);
    if (status > 0) {
        CATERR("simruntime");
        return;
    }
    // Without a table no rows are held, so the loop below does nothing and the caller's begin and
    // end survive.
    status = 0;
    int32_t code = 6;
    std::string letter;
    heldTimeUnit(code, letter);
    auto valueOf = [&](const Entry& e) {
        if (code != 6) return e.value;
        std::string date = e.date;
        float seconds = 0.0f;
        TLV::GEODAT(date, seconds, 1);
        return static_cast<double>(seconds);
    };
    // Table order decides: "#beginn" 0 followed by an active "#restar" 500 gives begin 500, the
    // reverse order gives 0.
    for (const auto& e : CONTROL.entries) {
        if (e.keyword.find("#beginn") != std::string::npos) begin = valueOf(e);
        if (e.keyword.find("#ende") != std::string::npos) end = valueOf(e);
        if (e.keyword.find("#restar") != std::string::npos && (e.rowSwitch == ' ' || e.rowSwitch == 'j'))
            begin = valueOf(e);
    }
}

void REFERENCE_DATE(double& date, int32_t& status) {
    date = 0.0;
    ensureLoaded("reference_date", status);
    if (status > 0) return;
    status = 0;
    auto seconds = [](const Entry& e) {
        std::string text = e.date;
        double absolute = 0.0;
        GEODAD(text, absolute, 1);
        return absolute;
    };
    // Two passes, unlike SIMRUNTIME: the begin date is settled first, so the place of a restart
    // row in the table does not matter.
    for (const auto& e : CONTROL.entries)
        if (e.keyword.find("#beginn") != std::string::npos) {
            const double d = seconds(e);
            // A row whose date converts to 0 or less does not displace the date of an earlier row.
            if (d > 0.0) date = d;
        }
    for (const auto& e : CONTROL.entries)
        if (e.keyword.find("#restar") != std::string::npos && (e.rowSwitch == ' ' || e.rowSwitch == 'j')) {
            const double d = seconds(e);
            // With a begin of 172800 s (2 January 1900), a restart at 86400 s changes nothing; one
            // at 259200 s replaces it.
            if (d > date) date = d;
        }
}

}  // namespace CONTRLFILE

// The reset named here clears the loaded flag with the rows, so the next query reads the table
// anew.
VELDRA_SUBSYSTEM(control_table, CONTRLFILE::resetControlTable)
