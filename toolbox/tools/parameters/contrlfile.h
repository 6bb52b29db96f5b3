// The project control table as the tool box reads it: the control data set
// of the engine, the dBase table named after the project code in the
// project's data folder (geodbs). Its rows are read once and held; the
// queries search the held rows, whose keyword (its first 15 characters,
// lower case) contains the literal asked for. The rows are read anew when
// the project changed since (another table is named).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace CONTRLFILE {

struct Entry {
    int32_t row = 0;
    std::string keyword;  // 15 characters, lower case
    char rowSwitch = ' ';
    std::string date;     // 10 characters, dd.mm.yyyy
    std::string unit;     // 10 characters, lower case
    int32_t integer = 0;
    double value = 0.0;   // real * 10^exp
};

struct ControlTable {
    bool loaded = false;
    std::string path;  // the table the held rows came from
    std::vector<Entry> entries;
};
extern ControlTable CONTROL;
void resetControlTable();

// Reads the table (fields keyword, jnr, datum, unit, integer, real, com
// required, exp optional) and replaces the held rows. status 0, -1 when
// the project has no control table (no message), positive after a failure
// of the dBase layer ("contrlfile_rd").
void CONTRLFILE_RD(int32_t& status);
// The unit of partial densities of the row "#rho-ma": code 1 "kg/m3"
// (also without the row or with a blank unit), 2 "g/l", 3 "mg/l", 4
// micrograms per litre (the micro sign of any code page: Windows 0xB5, DOS
// 0xE6, UTF-8), 5 "mmol/l", 6 "mol/l": the name the unit is (in lower
// case, without its blanks), as the engine reads the row; unit the row's
// unit text. A unit that is none of them ("ppm", "ug/l") is refused:
// TLVTOOLS 420 with the unit and the table, code 1 and a positive status.
// Otherwise status as CONTRLFILE_RD ("rho_mass_unit").
void RHO_MASS_UNIT(int32_t& code, std::string& unit, int32_t& status);
// The unit of volume flows of the row "#q-ma" and the factor that turns
// m3/s into it: "m3/s" 1, "m3/min" 60 (also without the row), "m3/h"
// 3600, "m3/d" 86400, "m3/a" 31557600. status as CONTRLFILE_RD
// ("q_mass_unit").
void Q_MASS_UNIT(float& factor, std::string& unit, int32_t& status);
// The EPSG code of the row "#epsgis" (0 without it).
void GETEPSG(int32_t& code, int32_t& status);
// The model time unit of the first row "#zeite" or "#time-u": letter the
// first character of its unit text (blank for a blank unit), code the unit
// as the engine reads the text: a unit word ("sec", "hour", "Stunden",
// "day", "Tage", "year", "calendar", ...) by its meaning, otherwise its
// letters "s" 1, "m" 2, "h" 3, "d" 4, "a" 5, "k" or "c" 6; a text of none
// 6 (calendar: times are dates). Without the row letter "k", code 6;
// status as CONTRLFILE_RD ("time_unit").
void TIME_UNIT(int32_t& code, std::string& letter, int32_t& status);
// The simulated period: every row "#beginn" sets begin, every row "#ende"
// sets end, every row "#restar" whose switch is blank or "j" sets begin,
// later rows over earlier ones; begin and end stay as the caller set them
// when no row sets them. A row gives its date as model time in seconds from
// the tool box's reference date (GEODAT) when the time unit is 6, else its
// value in the model time unit. status 0, also without a control table;
// positive after a failure of the reading ("time_unit", "simruntime").
void SIMRUNTIME(double& begin, double& end, int32_t& status);
// The date of model time 0 of a run that counts time in calendar dates, as
// the engine takes it: the date of the last row "#beginn", moved on to the
// date of a row "#restar" whose switch is blank or "j" when that lies later;
// seconds on the day count of GEODAD (1 January 1900 = 86400 s), 0 when no
// row gives a date. status as SIMRUNTIME ("reference_date").
void REFERENCE_DATE(double& date, int32_t& status);

}  // namespace CONTRLFILE
