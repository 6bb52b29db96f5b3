// Every refusal of a damaged input names where the fault lies: the table
// (or the keyword of the control data set), and for a fault of a record the
// record's number and the field, and for a value outside what its field
// takes, what it takes ("Allowed: 2 to 1000000."). Each case damages one
// value (or a row: given twice, left out) of a copy of the bundled example
// project (or of the whole-run case "transport-column"), runs the built
// engine on it and reads the protocol: the run ends with the catalog
// message and a non-zero status before the model is built (or, for a fault
// the build finds, before the first step), and the lines of the message
// name the place. Most cases
// are made in loops over the fields of the tables, each given a value that
// no aquifer, boundary or well has; their ranges are stated here again,
// from what the fields mean, not taken from the engine.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "damaged_run.h"
#include "project_damage.h"

namespace fs = std::filesystem;

namespace {

using damaged::cellRecord;
using damaged::columnKeywordRow;
using damaged::columnTable;
using damaged::keywordRow;
using damaged::setCell;
using damaged::setKeywordField;
using damaged::table;

const char* const kExample = EXAMPLE_PROJECT;
const char* const kColumn = TRANSPORT_COLUMN_CASE;

struct PlaceCase {
    std::string name;
    std::function<void(const fs::path& project)> damage;
    std::string message;  // the head line of the catalog message, "Message  550 in INPUT"
    std::string table;    // the table (its file name) or the keyword the refusal names
    // The record it names, taken from the project before the damage; none
    // for a fault of the table or the keyword as a whole.
    std::function<uint32_t(const fs::path& project)> record = {};
    std::string field = {};  // the field it names (upper case), empty for none
    // What the refusal says the field allows ("1 to 1000000"), empty for
    // nothing stated.
    std::string allowed = {};
    // A text the refusal's lines hold (the range of a value outside it),
    // empty for none.
    std::string said = {};
    const char* source = kExample;
    // Refused by the input phase (else by the run phase, before its first
    // step, once the model is built).
    bool beforeTheBuild = true;
    // A text of the refusal that gives its cause (a line after the
    // message's text), empty for none.
    std::string cause = {};
    // A fault of the table's header: the refusal names no record.
    bool wholeTable = false;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// A record of a table found by a field's text.
std::function<uint32_t(const fs::path&)> recordOf(const char* file, const char* field, const char* text) {
    return [=](const fs::path& p) {
        const uint32_t r = damage::findRecord(table(p, file), field, text);
        if (r == 0) throw std::runtime_error(std::string("no record ") + text + " in " + file);
        return r;
    };
}
std::function<uint32_t(const fs::path&)> fixedRecord(uint32_t r) {
    return [r](const fs::path&) { return r; };
}

// A name of a test from a text: letters and digits.
std::string testName(std::string text) {
    std::string name;
    bool upper = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

// The parameter table's fields, each given values no cell has, in a cell of
// the first record (read alone) and a cell read among the many after it.
void parameterCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* field;
        const char* text;
        const char* message;
        const char* named;  // the field the refusal names
        const char* why;
        const char* beside = nullptr;  // a second field and its text
        const char* besideText = nullptr;
        const char* allowed = nullptr;  // what the refusal says the field takes
    };
    const Value values[] = {
        // Elevations and heads: no aquifer lies 1,000 km above or below the sea.
        {"ZU", "1.00E+06", "Message 3040 in INPUT", "ZU", "bottom 1000 km up"},
        {"ZU", "-1.0E+06", "Message 3040 in INPUT", "ZU", "bottom 1000 km down"},
        {"HAN", "1.00E+06", "Message 3040 in INPUT", "HAN", "head 1000 km up"},
        // A layer of 200 km (1,500 m and 100 km are layers a model can mean).
        {"M1", "2.00E+05", "Message 3040 in INPUT", "M1", "layer 200 km thick"},
        {"M1", "-5.00", "Message  911 in INPUT", "M1", "negative thickness"},
        // Conductivities: none, negative, beyond single precision either way
        // (1,000 m/s and 1e-30 m/s are conductivities a model can mean).
        {"KF1", "0", "Message  550 in INPUT", "KF1", "no conductivity", nullptr, nullptr, "above 0"},
        {"KF1", "-1.00", "Message  550 in INPUT", "KF1", "negative conductivity", nullptr, nullptr, "above 0"},
        {"KE1", "99", "Message 3040 in INPUT", "KE1", "conductivity beyond single precision"},
        {"KE1", "-38", "Message 3040 in INPUT", "KF1", "conductivity of 1e-38 m per s", "KF1", "1.00"},
        {"KE1", "-99", "Message 3040 in INPUT", "KE1", "conductivity of 1e-99 m per s"},
        {"KF1", "0.05", "Message 3040 in INPUT", "KF1", "conductivity of 5e-40 m per s", "KE1", "-38"},
        // Recharge: a million times 1e-9 m/s taken out is 86 m a day.
        {"GWR", "-1E+06", "Message 3040 in INPUT", "GWR", "recharge of minus 86 m a day"},
        {"GWR", "-2E+05", "Message 3040 in INPUT", "GWR", "recharge of minus 17 m a day"},
        {"GWR", "2E+05", "Message 3040 in INPUT", "GWR", "recharge of 17 m a day"},
        // Porosities and storage.
        {"NE", "1.50", "Message 3040 in INPUT", "NE", "porosity above 1"},
        {"NE", "-0.10", "Message 3040 in INPUT", "NE", "negative porosity"},
        {"NS", "2.00", "Message 3040 in INPUT", "NS", "storage porosity above 1"},
        {"S0", "-1.0", "Message 3040 in INPUT", "S0", "negative storage"},
        {"S0", "5.0", "Message 3040 in INPUT", "S0", "storage above 1", "S0EXP", "0"},
        {"S0EXP", "99", "Message 3040 in INPUT", "S0EXP", "storage power 99"},
        {"S0EXP", "-99", "Message 3040 in INPUT", "S0EXP", "storage power minus 99"},
        // Keys outside the grid of 60 x 60 x 3, with its closing grid lines
        // 61.
        {"IS", "0", "Message  550 in INPUT", "IS", "column 0", nullptr, nullptr, "1 to 61"},
        {"JZ", "99", "Message  550 in INPUT", "JZ", "row 99", nullptr, nullptr, "1 to 61"},
        {"MG", "4", "Message  550 in INPUT", "MG", "layer 4", nullptr, nullptr, "1 to 3"},
    };
    struct Cell {
        int is, jz, mg;
        const char* where;
    };
    const Cell cells[] = {{1, 1, 1, "first record"}, {30, 30, 2, "middle cell"}, {60, 60, 3, "last cell"}};
    for (const Cell& cell : cells) {
        for (const Value& v : values) {
            PlaceCase c;
            c.name = testName(std::string("parameters ") + v.why + " " + cell.where);
            c.damage = [v, cell](const fs::path& p) {
                if (v.beside != nullptr) setCell(p, cell.is, cell.jz, cell.mg, v.beside, v.besideText);
                setCell(p, cell.is, cell.jz, cell.mg, v.field, v.text);
            };
            c.message = v.message;
            c.table = "exampar0.dbf";
            c.record = [cell](const fs::path& p) { return cellRecord(p, cell.is, cell.jz, cell.mg); };
            c.field = v.named;
            if (v.allowed != nullptr) c.allowed = v.allowed;
            cases.push_back(c);
        }
    }
}

// The boundary table's master data, its values over time and the wells.
void boundaryCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* file;
        const char* at;  // the comment of the record damaged
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
        const char* named;
        const char* why;
        const char* allowed = nullptr;
        const char* cause = nullptr;
    };
    const std::vector<Value> values = {
        // The master data: limits crossed, a length, a bed and a bed
        // elevation no river has, letters of no kind.
        {"examrast.dbf",
         "well of the field",
         {{"QMIN", "5.000"}, {"QMAX", "1.000"}},
         "Message  582 in INPUT",
         "QMAX",
         "rate limits crossed",
         nullptr,
         "qmin       5.00 lies above qmax       1.00"},
        {"examrast.dbf",
         "well of the field",
         {{"HMIN", "100.00"}, {"HMAX", "90.00"}},
         "Message  582 in INPUT",
         "HMAX",
         "head limits crossed",
         nullptr,
         "hmin     100.00 lies above hmax      90.00"},
        {"examrast.dbf",
         "well of the field",
         {{"HMIN", "100.00"}, {"HMAX", "0.00"}},
         "Message  582 in INPUT",
         "HMAX",
         "a lower head limit alone",
         nullptr,
         "hmin     100.00 lies above hmax       0.00: a lower limit alone needs a large hmax (99999)"},
        {"examrast.dbf",
         "river element",
         {{"LA", "-5.00"}},
         "Message 3040 in INPUT",
         "LA",
         "negative river length"},
        {"examrast.dbf",
         "river element",
         {{"LA", "1.00E+07"}},
         "Message 3040 in INPUT",
         "LA",
         "river element of 10000 km"},
        {"examrast.dbf",
         "river element",
         {{"KFK", "999.99"}, {"KEK", "0"}},
         "Message  190 in INPUT",
         "KFK",
         "river bed of 1000 m per s"},
        {"examrast.dbf",
         "screen, lower aquifer",
         {{"KFK", "999.99"}, {"KEK", "0"}},
         "Message  585 in INPUT",
         "KFK",
         "well screen of 1000 m per s"},
        {"examrast.dbf",
         "river element",
         {{"KFK", "0.05"}, {"KEK", "-38"}},
         "Message 3040 in INPUT",
         "KFK",
         "river bed of 5e-40 m per s"},
        {"examrast.dbf",
         "river element",
         {{"KEK", "-99"}},
         "Message 3040 in INPUT",
         "KEK",
         "river bed power -99"},
        {"examrast.dbf",
         "river element",
         {{"D_R", "0"}},
         "Message  583 in INPUT",
         "D_R",
         "river bed without thickness"},
        {"examrast.dbf",
         "river element",
         {{"D_R", "999999"}},
         "Message 3040 in INPUT",
         "D_R",
         "river bed 1000 km thick"},
        {"examrast.dbf",
         "river element",
         {{"FL", "-800.00"}},
         "Message  583 in INPUT",
         "FL",
         "negative river width"},
        {"examrast.dbf",
         "river element",
         {{"FL", "1.00E+12"}},
         "Message 3040 in INPUT",
         "FL",
         "river width of 1e12"},
        {"examrast.dbf",
         "river element",
         {{"SOHLE", "1.00E+06"}},
         "Message 3040 in INPUT",
         "SOHLE",
         "river bed 1000 km up"},
        {"examrast.dbf",
         "screen, lower aquifer",
         {{"SOHLE", "-1.0E+06"}},
         "Message 3040 in INPUT",
         "SOHLE",
         "well screen 1000 km down"},
        {"examrast.dbf", "west: fixed head", {{"ART", "x"}}, "Message  581 in INPUT", "ART", "kind letter x",
         "p, 1, 2, 3, t, o, m, v, g, u, q, b, r, h, f, s"},
        // A fixed head does not read its control, but x is no control.
        {"examrast.dbf", "west: fixed head", {{"STEU", "x"}}, "Message  581 in INPUT", "STEU",
         "control letter x of a fixed head", "blank, q, h"},
        {"examrast.dbf",
         "well of the field",
         {{"STEU", "z"}},
         "Message  581 in INPUT",
         "STEU",
         "control letter z",
         "q, h"},
        {"examrast.dbf",
         "east: fixed head",
         {{"ZEIT", "y"}},
         "Message  581 in INPUT",
         "ZEIT",
         "time letter y",
         "blank, k, s, p, t"},
        // A cell outside the grid of 60 x 60 x 3 (the example's east
        // boundary stands in column 60): the field outside, what it takes,
        // the cell and the grid's extent.
        {"examrast.dbf",
         "east: fixed head",
         {{"IS", "999"}},
         "Message  575 in INPUT",
         "IS",
         "boundary column 999",
         "1 to 60",
         "Cell 999, 1, 1 lies outside the global grid of 60 columns, 60 rows and 3 layers."},
        {"examrast.dbf",
         "east: fixed head",
         {{"IS", "61"}},
         "Message  575 in INPUT",
         "IS",
         "boundary column 61",
         "1 to 60",
         "Cell 61, 1, 1 lies outside the global grid of 60 columns, 60 rows and 3 layers."},
        {"examrast.dbf",
         "east: fixed head",
         {{"JZ", "61"}},
         "Message  575 in INPUT",
         "JZ",
         "boundary row 61",
         "1 to 60",
         "Cell 60, 61, 1 lies outside the global grid"},
        {"examrast.dbf",
         "east: fixed head",
         {{"MG", "4"}},
         "Message  575 in INPUT",
         "MG",
         "boundary layer 4",
         "1 to 3",
         "Cell 60, 1, 4 lies outside the global grid"},
        {"examrast.dbf",
         "well of the field",
         {{"IS", "31"}},
         "Message  575 in INPUT",
         "IS",
         "well column 31 of the magnifier",
         "1 to 30",
         "Cell 31, 12, 0 lies outside magnifier 1 of 30 columns, 30 rows and 3 layers."},
        {"examrast.dbf",
         "east: fixed head",
         {{"MG", "-1"}},
         "Message  580 in INPUT",
         "MG",
         "boundary layer -1"},
        {"examrast.dbf",
         "east: fixed head",
         {{"LUPE", "Z"}},
         "Message  570 in INPUT",
         "LUPE",
         "boundary in magnifier Z"},
        {"examrast.dbf",
         "east: fixed head",
         {{"LUPE", "9"}},
         "Message  575 in INPUT",
         "LUPE",
         "boundary in magnifier 9"},
        // The values over time: a boundary that the master data do not
        // have, a negative attribute, values no head, flow or water has.
        {"examrabe.dbf",
         "west",
         {{"IS", "9999"}},
         "Message  600 in INPUT",
         "IS",
         "values of boundary column 9999",
         nullptr,
         "The boundary table examrast.dbf has no boundary of this name and cell."},
        {"examrabe.dbf",
         "east",
         {{"NB", "-1"}},
         "Message  678 in INPUT",
         "NB",
         "negative attribute of a value"},
        {"examrabe.dbf",
         "east",
         {{"RANDWERT", "1.0E+38"}},
         "Message 3040 in INPUT",
         "RANDWERT",
         "boundary value of 1e38"},
        {"examrabe.dbf",
         "east",
         {{"MIG1", "-1.0000"}},
         "Message 3040 in INPUT",
         "MIG1",
         "negative boundary concentration"},
        {"examrabe.dbf",
         "east",
         {{"DATUM", "20190230"}},
         "Message  400 in INPUT",
         "DATUM",
         "boundary value on 30 February"},
        // The wells: a name the boundary table does not have, a place
        // beyond any map, no external name.
        {"exambrun.dbf",
         "lower aquifer",
         {{"NAME", "xyz"}},
         "Message  671 in INPUT",
         "NAME",
         "well of no boundary",
         nullptr,
         "The boundary table examrast.dbf has no well of this name whose head row lies in this cell."},
        // A well's head in a column beyond its magnifier's 30: no head row
        // of the boundary table lies there; a magnifier the model lacks.
        {"exambrun.dbf",
         "lower aquifer",
         {{"IS", "99"}},
         "Message  671 in INPUT",
         "IS",
         "well beyond its magnifier",
         nullptr,
         "The boundary table examrast.dbf has no well of this name whose head row lies in this cell."},
        {"exambrun.dbf",
         "lower aquifer",
         {{"LUPE", "z"}},
         "Message  678 in INPUT",
         "LUPE",
         "well of a magnifier the model lacks",
         nullptr,
         "LUPE names no grid of the model: blank the global grid, else a magnifier's code."},
        {"exambrun.dbf",
         "lower aquifer",
         {{"X", "1.000000E+12"}},
         "Message 3040 in INPUT",
         "X",
         "well 1e12 m east"},
        {"exambrun.dbf",
         "lower aquifer",
         {{"Y", "-1.00000E+12"}},
         "Message 3040 in INPUT",
         "Y",
         "well 1e12 m south"},
        {"exambrun.dbf",
         "lower aquifer",
         {{"NAME_EXT", ""}},
         "Message  608 in INPUT",
         "NAME_EXT",
         "well without a name"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        c.name = testName(v.why);
        c.damage = [v](const fs::path& p) {
            const uint32_t r = damage::findRecord(table(p, v.file), "COM", v.at);
            for (const auto& [field, text] : v.fields) damage::setField(table(p, v.file), r, field, text);
        };
        c.message = v.message;
        c.table = v.file;
        c.record = recordOf(v.file, "COM", v.at);
        c.field = v.named;
        if (v.allowed != nullptr) c.allowed = v.allowed;
        if (v.cause != nullptr) c.cause = v.cause;
        cases.push_back(c);
    }
}

// Dates and times of the other tables, and the rating curve of the river.
void otherTableCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* file;
        uint32_t record;
        const char* field;
        const char* text;
        const char* message;
        const char* why;
    };
    const Value values[] = {
        {"examzeit.dbf", 2, "DATUM2", "20200231", "Message  400 in INPUT", "output time on 31 February"},
        {"exampebe.dbf", 2, "DATUM", "20200231", "Message  400 in INPUT", "reading on 31 February"},
        {"examrmas.dbf", 2, "DATUM", "20200231", "Message  400 in INPUT", "result mask on 31 February"},
        {"examsmas.dbf", 4, "DATUM", "20201399", "Message  400 in INPUT", "save mask in month 13"},
        {"examstro.dbf", 2, "DATUM", "20200231", "Message  400 in INPUT", "path line start on 31 February"},
        // A start point at a place no map has (the tool box refuses it too).
        // An observation well's weight below 0 weighs no reading.
        {"exampest.dbf", 1, "WEIGHT", "-1", "Message 3040 in INPUT", "observation well of weight -1"},
        {"examstro.dbf", 1, "X", "9.9E+30", "Message 3040 in INPUT", "path line start 1e30 m east"},
        {"examstro.dbf", 13, "Y", "-1.00E+10", "Message 3040 in INPUT", "path line start 1e10 m south"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        c.name = testName(v.why);
        c.damage = [v](const fs::path& p) { damage::setField(table(p, v.file), v.record, v.field, v.text); };
        c.message = v.message;
        c.table = v.file;
        c.record = fixedRecord(v.record);
        c.field = v.field;
        cases.push_back(c);
    }
    // A rating curve whose discharge falls from its second point on.
    PlaceCase curve;
    curve.name = "RatingCurveWhoseDischargeFalls";
    curve.damage = [](const fs::path& p) {
        const fs::path t = table(p, "examschl.dbf");
        damage::setField(t, 2, "Q", damage::field(t, 1, "Q").substr(1));
    };
    curve.message = "Message  817 in INPUT";
    curve.table = "examschl.dbf";
    curve.record = fixedRecord(2);
    curve.field = "Q";
    cases.push_back(curve);
    // The block of a river element given again at the end of the table:
    // taken, it would replace the element's curve of five points by one of
    // two.
    PlaceCase twice;
    twice.name = "RatingCurveGivenTwice";
    twice.damage = [](const fs::path& p) { damage::appendCopy(table(p, "examschl.dbf"), 2); };
    twice.message = "Message 3450 in INPUT";
    twice.table = "examschl.dbf";
    twice.record = [](const fs::path& p) { return damage::layoutOf(damage::readFile(table(p, "examschl.dbf"))).records + 1; };
    twice.field = "NAME";
    cases.push_back(twice);
}

// Keywords of the control data set: the refusal names the keyword, the
// record of its row and the field of the row, and what the field allows.
void keywordCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* keyword;
        const char* field;
        const char* text;
        const char* message;
        const char* why;
        const char* named = nullptr;  // what names the place, when not the keyword
        bool beforeTheBuild = true;
        const char* namedField = nullptr;  // the field named (upper case), none when not given
        const char* allowed = nullptr;
        const char* said = nullptr;  // a text of the refusal's lines
    };
    const char* const kDates = "a date from 01.01.1900 to 31.12.9999";
    const Value values[] = {
        // The largest step in days: at least twice the time tolerance, and
        // no longer than the latest time a run reaches.
        {"#dtmax", "REAL", "-30", "Message  525 in INPUT", "negative largest step", nullptr, true, "REAL",
         "0.02 to 3.7037e+07"},
        {"#dtmax", "REAL", "-1000000", "Message  525 in INPUT", "largest step of minus a million days",
         nullptr, true, "REAL", "0.02 to 3.7037e+07"},
        {"#dtmax", "REAL", "0", "Message  525 in INPUT", "no largest step", nullptr, true, "REAL",
         "0.02 to 3.7037e+07"},
        {"#dtmax", "REAL", "1E+38", "Message 3040 in INPUT", "largest step of 1e38 days", nullptr, true, "REAL",
         nullptr, "the value  1.00000E+38 lies outside"},
        // (One solve converges in no model: a sub-step takes two.)
        {"#iterat", "INTEGER", "1", "Message  525 in INPUT", "one iteration", nullptr, true, "INTEGER",
         "2 to 1000000"},
        {"#iterat", "INTEGER", "0", "Message  525 in INPUT", "no iterations", nullptr, true, "INTEGER",
         "2 to 1000000"},
        {"#iterat", "INTEGER", "-5", "Message  525 in INPUT", "negative iterations", nullptr, true, "INTEGER",
         "2 to 1000000"},
        {"#iterat", "INTEGER", "99999999", "Message  525 in INPUT", "a hundred million iterations", nullptr,
         true, "INTEGER", "2 to 1000000"},
        // A power of ten beyond single precision is named in its own field,
        // with its range; a value that decodes and lies outside the range of
        // its setting is said to lie outside it.
        {"#epsg", "EXP", "999", "Message 3040 in INPUT", "infinite accuracy", nullptr, true, "EXP", nullptr,
         "EXP       : the value  9.99000E+02 lies outside"},
        {"#epsg", "REAL", "0", "Message 3040 in INPUT", "zero accuracy", nullptr, true, "REAL", nullptr,
         "the value  0.00000E+00 lies outside"},
        {"#epsg", "REAL", "-1000000", "Message 3040 in INPUT", "negative accuracy", nullptr, true, "REAL",
         nullptr, "the value -1.00000E+04 lies outside"},
        {"#nemin", "REAL", "0", "Message 3040 in INPUT", "no smallest porosity", nullptr, true, "REAL", nullptr,
         "1.00000E-03 to  5.00000E-01"},
        {"#nemin", "REAL", "1E+30", "Message 3040 in INPUT", "smallest porosity of 1e30", nullptr, true, "REAL",
         nullptr, "the value  1.00000E+30 lies outside"},
        {"#nemin", "REAL", "1", "Message 3040 in INPUT", "smallest porosity of 1", nullptr, true, "REAL", nullptr,
         "the value  1.00000E+00 lies outside"},
        // A value that no single holds: the field of the value, with what
        // the accuracy takes.
        {"#epsg", "EXP", "-38", "Message  510 in INPUT", "accuracy of 1e-38", nullptr, true, "REAL",
         "1.2e-38 to 3.4e+38"},
        // A power of ten of 1e30 in the row of the density unit: its own
        // field, and the powers that single precision holds.
        {"#rho-mass", "EXP", "1e30", "Message 3040 in INPUT", "density unit's power of 1e30", nullptr, true,
         "EXP", nullptr, "EXP       : the value  1.00000E+30 lies outside"},
        {"#lokale", "JNR", "x", "Message  525 in INPUT", "unknown switch letter", nullptr, true, "JNR",
         "blank, j, y, n"},
        // A keyword that always reads its table takes n and r only (blank
        // and j are refused as its table's missing switch, below); one
        // that reads a table or gives its value in its row takes all five.
        {"#rmaske", "JNR", "x", "Message  525 in INPUT", "unknown switch letter of a table", nullptr, true, "JNR",
         "n, r; the keyword reads a table"},
        {"#smaske", "JNR", "x", "Message  525 in INPUT", "unknown switch letter of the save mask", nullptr, true,
         "JNR", "n, r; the keyword reads a table"},
        {"#imaske", "JNR", "x", "Message  525 in INPUT", "unknown switch letter of the contour jobs", nullptr,
         true, "JNR", "n, r; the keyword reads a table"},
        {"#zeit", "JNR", "x", "Message  525 in INPUT", "unknown switch letter of the output times", nullptr, true,
         "JNR", "blank, j, y, n, r"},
        {"#smaske", "JNR", "j", "Message  525 in INPUT", "save mask switched on without its table", nullptr, true,
         "JNR", "r, the keyword reads a table"},
        {"#time-unit", "UNIT", "fortnight", "Message  525 in INPUT", "unknown time unit", nullptr, true,
         "UNIT", "sec, min, hour, day, year, calendar or one of s, m, h, d, a, k, c"},
        {"#q-unit", "UNIT", "xyz", "Message  525 in INPUT", "unknown flow unit", nullptr, true, "UNIT",
         "m3/s, m3/m, m3/h, m3/d"},
        {"#rho-mass", "UNIT", "xyz", "Message  525 in INPUT", "unknown density unit", nullptr, true, "UNIT",
         "kg/m3, g/l, mg/l, \xB5g/l, mmol/l, mol/l"},  // (the protocol's code page)
        {"#gangli", "UNIT", "xyz", "Message  525 in INPUT", "unknown hydrograph interval", nullptr, true,
         "UNIT", "s_all, save or an interval d (or t), w, m, q, h, a"},
        {"#migrat", "INTEGER", "0", "Message  500 in INPUT", "no components", nullptr, true, "INTEGER",
         "1 to 15"},
        {"#migrat", "INTEGER", "99", "Message   55 in INPUT", "99 components", nullptr, true, "INTEGER",
         "1 to 15"},
        {"#disper", "REAL", "-1000000", "Message  525 in INPUT", "negative dispersivity", nullptr, true,
         "REAL", "0 to 100000"},
        {"#beginn", "DATUM", "20190230", "Message  400 in INPUT", "start on 30 February", nullptr, true,
         "DATUM", kDates},
        {"#beginn", "DATUM", "20201332", "Message  400 in INPUT", "start in month 13", nullptr, true, "DATUM",
         kDates},
        {"#end", "DATUM", "20201332", "Message  400 in INPUT", "end in month 13", nullptr, true, "DATUM",
         kDates},
        {"#save", "DATUM", "20201332", "Message  400 in INPUT", "save time in month 13", nullptr, true,
         "DATUM", kDates},
        // A keyword that reads a table given without its switch "r".
        {"#rmaske", "JNR", "", "Message  525 in INPUT", "result mask without its table", nullptr, true, "JNR",
         "r, the keyword reads a table"},
        {"#end", "DATUM", "20181231", "Message 3042 in INPUT", "end before the start", "#ende", false},
        {"#retard", "REAL", "-2", "Message 3040 in INPUT", "negative retardation"},
        {"#disper", "REAL", "1.0E+38", "Message 3040 in INPUT", "dispersivity of 1e38"},
        // The row of another keyword turned into a second start, and into a
        // keyword the engine does not know: the control data set's own row.
        {"#save", "KEYWORD", "#begin", "Message 3041 in INPUT", "a keyword given twice", "example.dbf", true,
         "DATUM", "01.01.2019 as in the first row of #beginn (record 4)"},
        {"#gangli", "KEYWORD", "#nosuch", "Message   70 in SPOOL", "an unknown keyword", "#nosuch"},
        // Turned into a sub-model without the table of its section.
        {"#couran", "KEYWORD", "#teilmo", "Message  525 in INPUT", "sub-model without its table", "#teilmo",
         true, "JNR", "r, the keyword reads a table"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        c.name = testName(std::string(v.keyword) + " " + v.why);
        c.damage = [v](const fs::path& p) { setKeywordField(p, v.keyword, v.field, v.text); };
        c.message = v.message;
        c.table = v.named != nullptr ? v.named : v.keyword;
        const std::string keyword = v.keyword;
        if (v.beforeTheBuild) c.record = [keyword](const fs::path& p) { return keywordRow(p, keyword); };
        c.beforeTheBuild = v.beforeTheBuild;
        if (v.namedField != nullptr) c.field = v.namedField;
        if (v.allowed != nullptr) c.allowed = v.allowed;
        if (v.said != nullptr) c.said = v.said;
        cases.push_back(c);
    }
    // Rows of settings the example does not give, in place of its Courant
    // number's row, with numbers that decode and lie outside what the
    // setting takes: the refusal says so and gives the range.
    struct Turned {
        const char* keyword;
        const char* text;
        const char* allowed;
    };
    const Turned turned[] = {
        {"#anisot", "5", " 1.00000E-03 to  1.00000E+00"},
        {"#anisot", "0.0001", " 1.00000E-03 to  1.00000E+00"},
        {"#kfmax", "0", " 1.20000E-38 to  1.00000E+04"},
        {"#kfmin", "-1", " 1.20000E-38 to  1.00000E+04"},
        {"#kfmax", "100000", " 1.20000E-38 to  1.00000E+04"},
        {"#dhmax", "0", " 1.20000E-38 to  3.40000E+38"},
    };
    for (const Turned& t : turned) {
        PlaceCase c;
        c.name = testName(std::string(t.keyword) + " of " + t.text);
        c.damage = [t](const fs::path& p) {
            setKeywordField(p, "#couran", "REAL", t.text);
            setKeywordField(p, "#couran", "KEYWORD", t.keyword);
        };
        c.message = "Message 3040 in INPUT";
        c.table = t.keyword;
        c.record = [](const fs::path& p) { return keywordRow(p, "#couran"); };
        c.field = "REAL";
        c.said = t.allowed;
        cases.push_back(c);
    }
    // Keywords left out: the refusal names the keyword that is missing, or
    // the row that needs it.
    struct Missing {
        const char* keyword;  // the row switched off
        const char* message;
        const char* named;
        const char* why;
        const char* rowOf = nullptr;  // the keyword whose row is named
    };
    const Missing missing[] = {
        {"#rabe-d", "Message 3103 in INPUT", "Keyword #rabe-d (not in example.dbf)", "boundary values"},
        {"#dimens", "Message 1500 in INPUT", "Keyword #dimens (not in example.dbf)", "grid spacing"},
        {"#pest-d", "Message  910 in INPUT", "Keyword #pest-d (not in example.dbf)", "observation wells"},
        {"#parame", "Message 3030 in INPUT", "#parame", "parameter table", "#dimens"},
    };
    for (const Missing& m : missing) {
        PlaceCase c;
        c.name = testName(std::string(m.why) + " switched off");
        c.damage = [m](const fs::path& p) { setKeywordField(p, m.keyword, "JNR", "n"); };
        c.message = m.message;
        c.table = m.named;
        if (m.rowOf != nullptr) {
            const std::string row = m.rowOf;
            c.record = [row](const fs::path& p) { return keywordRow(p, row); };
        }
        cases.push_back(c);
    }
    // And the other way round: the boundary table left out, its values'
    // table (and those of the rating curves and the wells) names
    // boundaries that no table defines.
    PlaceCase nodes;
    nodes.name = "BoundaryNodesSwitchedOff";
    nodes.damage = [](const fs::path& p) { setKeywordField(p, "#rast-d", "JNR", "n"); };
    nodes.message = "Message 3451 in INPUT";
    nodes.table = "#rabe-d";
    nodes.record = [](const fs::path& p) { return keywordRow(p, "#rabe-d"); };
    cases.push_back(nodes);
}

// The transport column's settings and boundary values.
void columnCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* keyword;  // the row turned into the setting's
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
        const char* named;  // the keyword named
        const char* why;
    };
    const std::vector<Value> values = {
        {"#disper", {{"REAL", "1.0E+38"}}, "Message 3040 in INPUT", "#disper", "dispersivity of 1e38"},
        {"#retard", {{"REAL", "-2"}}, "Message 3040 in INPUT", "#retard", "negative retardation"},
        {"#tracer", {{"KEYWORD", "#diffus"}, {"REAL", "-1.0E-09"}}, "Message 3040 in INPUT", "#diffus",
         "negative diffusion"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        c.name = testName(std::string("column ") + v.why);
        c.damage = [v](const fs::path& p) {
            const uint32_t row = columnKeywordRow(p, v.keyword);
            for (const auto& [field, text] : v.fields) damage::setField(columnTable(p, "demo.dbf"), row, field, text);
        };
        c.message = v.message;
        c.table = v.named;
        const std::string keyword = v.keyword;
        c.record = [keyword](const fs::path& p) { return columnKeywordRow(p, keyword); };
        c.source = kColumn;
        cases.push_back(c);
    }
    PlaceCase time;
    time.name = "ColumnBoundaryTimeOf1e38Days";
    time.damage = [](const fs::path& p) { damage::setField(columnTable(p, "demorabe.dbf"), 2, "ZEIT", "1.0E+38"); };
    time.message = "Message 3040 in INPUT";
    time.table = "demorabe.dbf";
    time.record = fixedRecord(2);
    time.field = "ZEIT";
    time.source = kColumn;
    cases.push_back(time);
    PlaceCase day;
    day.name = "ColumnBoundaryTimeAMillionYearsAhead";
    day.damage = [](const fs::path& p) { damage::setField(columnTable(p, "demorabe.dbf"), 2, "ZEIT", "4.0E+08"); };
    day.message = "Message 3040 in INPUT";
    day.table = "demorabe.dbf";
    day.record = fixedRecord(2);
    day.field = "ZEIT";
    day.source = kColumn;
    cases.push_back(day);
}

// Records and tables that the dBase layer cannot read.
void layerCases(std::vector<PlaceCase>& cases) {
    PlaceCase deleted;
    deleted.name = "DeletedBoundaryValue";
    deleted.damage = [](const fs::path& p) { damage::setDeletionFlag(table(p, "examrabe.dbf"), 7, '*'); };
    deleted.message = "Message   70 in DBOPEN";
    deleted.table = "examrabe.dbf";
    deleted.record = fixedRecord(7);
    cases.push_back(deleted);
    PlaceCase flag;
    flag.name = "ForeignDeletionFlag";
    flag.damage = [](const fs::path& p) { damage::setDeletionFlag(table(p, "examrabe.dbf"), 7, '1'); };
    flag.message = "Message   75 in DBOPEN";
    flag.table = "examrabe.dbf";
    cases.push_back(flag);
    PlaceCase number;
    number.name = "ConductivityThatIsNoNumber";
    number.damage = [](const fs::path& p) { setCell(p, 30, 30, 2, "KF1", "x"); };
    number.message = "Message   15 in DBOPEN";
    number.table = "exampar0.dbf";
    number.field = "KF1";
    cases.push_back(number);
    // An output time set late: the time after it is the first out of
    // order, and the late one is named beside it as the lower bound.
    PlaceCase late;
    late.name = "OutputTimeSetLate";
    late.damage = [](const fs::path& p) { damage::setField(table(p, "examzeit.dbf"), 2, "DATUM1", "20201215"); };
    late.message = "Message 3671 in INPUT";
    late.table = "examzeit.dbf";
    late.record = fixedRecord(2);
    late.field = "DATUM2";
    late.cause = "The time before it, the lower bound: Table examzeit.dbf, record 2, field DATUM1.";
    cases.push_back(late);
    // The catalogue's data folder not there: said as such, not as a control
    // data set of no name in it.
    PlaceCase folder;
    folder.name = "DataFolderMissing";
    folder.damage = [](const fs::path& p) {
        std::string names = damage::readFile(p / "filname");
        const std::string data = "./talveron/example/data/";
        const size_t at = names.find(data);
        if (at == std::string::npos) throw std::runtime_error("no data folder in filname");
        names.replace(at, data.size(), "./nowhere/");
        std::ofstream(p / "filname", std::ios::binary) << names;
    };
    folder.message = "Message   12 in SPOOL";
    folder.table = "./nowhere";
    cases.push_back(folder);
    PlaceCase missing;
    missing.name = "RatingCurvesMissing";
    missing.damage = [](const fs::path& p) { fs::remove(table(p, "examschl.dbf")); };
    missing.message = "Message 3180 in SPOOL";
    missing.table = "examschl.dbf";
    cases.push_back(missing);
}

// Table headers whose field descriptors no dBase table holds, and one that
// lacks a field the reader needs: a byte of a field's descriptor changed.
void headerCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* name;
        const char* file;
        const char* field;  // the descriptor changed
        size_t at;          // its byte changed: 2 in the name, 11 the type, 17 the decimals
        char byte;
        const char* message;
        const char* named;  // the field named
    };
    const Value values[] = {
        {"ParameterFieldOf89Decimals", "exampar0.dbf", "S0EXP", 17, 89, "Message 3101 in DBOPEN", "S0EXP"},
        {"ParameterFieldNameWithAControlByte", "exampar0.dbf", "S0EXP", 2, '\x01', "Message 3100 in DBOPEN",
         "S0?XP"},
        // (A table without its heads runs: 0 is no head.)
        {"ParameterTableWithoutItsBottomField", "exampar0.dbf", "ZU", 2, 'X', "Message   60 in DBOPEN", "ZU"},
        {"BoundaryFieldOfNoType", "examrast.dbf", "SOHLE", 11, '\x02', "Message 3102 in DBOPEN", "SOHLE"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        c.name = v.name;
        c.damage = [v](const fs::path& p) {
            const fs::path t = table(p, v.file);
            const std::string bytes = damage::readFile(t);
            const std::string name = std::string(v.field) + '\0';
            for (size_t d = 32; d + 32 <= bytes.size() && bytes[d] != '\r'; d += 32) {
                if (bytes.compare(d, name.size(), name) != 0) continue;
                damage::setByte(t, d + v.at, v.byte);
                return;
            }
            throw std::runtime_error(std::string("no field ") + v.field);
        };
        c.message = v.message;
        c.table = v.file;
        c.field = v.named;
        c.wholeTable = std::string_view(v.message).find("  60 in DBOPEN") != std::string_view::npos;
        cases.push_back(c);
    }
}

// Tables without a field their readers require: refused before their first
// record, the table and the field named (the field the page lists first
// where the table lacks several), no record.
void requiredFieldCases(std::vector<PlaceCase>& cases) {
    struct Value {
        const char* file;
        std::vector<const char*> fields;  // left out
        const char* named;
    };
    const Value values[] = {
        {"examrast.dbf", {"ART"}, "ART"},
        {"examrast.dbf", {"NAME", "ART"}, "NAME"},
        // The operating count of a model with wells.
        {"examrabe.dbf", {"NB"}, "NB"},
        {"examrabe.dbf", {"RANDWERT"}, "RANDWERT"},
        {"exambrun.dbf", {"LUPE"}, "LUPE"},
        {"exampar0.dbf", {"KF1", "M1"}, "M1"},
        // The key of the parameter table, which gives the grid's size.
        {"exampar0.dbf", {"IS"}, "IS"},
        {"exampar0.dbf", {"JZ"}, "JZ"},
        {"exampar0.dbf", {"MG"}, "MG"},
        {"examlupe.dbf", {"KZ"}, "KZ"},
        {"exampest.dbf", {"MG"}, "MG"},
    };
    for (const Value& v : values) {
        PlaceCase c;
        std::string left;
        for (const char* f : v.fields) left += std::string(" ") + f;
        c.name = testName(std::string(v.file).substr(4, 4) + " without" + left);
        c.damage = [v](const fs::path& p) {
            for (const char* f : v.fields) damage::removeField(table(p, v.file), f);
        };
        c.message = "Message   60 in DBOPEN";
        c.table = v.file;
        c.field = v.named;
        std::string lower = v.named;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        c.cause = "The required field " + lower;
        c.wholeTable = true;
        cases.push_back(c);
    }
}

// Key rows given twice or left out, keys and values of rows whose fault
// another table or a later step finds: each refusal names the row at fault.
void keyRowCases(std::vector<PlaceCase>& cases) {
    const auto add = [&](const char* name, std::function<void(const fs::path&)> damage, const char* message,
                         const char* table, std::function<uint32_t(const fs::path&)> record,
                         const char* field, const char* allowed = "", bool beforeTheBuild = true) {
        PlaceCase c;
        c.name = name;
        c.damage = std::move(damage);
        c.message = message;
        c.table = table;
        c.record = std::move(record);
        c.field = field;
        c.allowed = allowed;
        c.beforeTheBuild = beforeTheBuild;
        cases.push_back(c);
    };
    const auto set = [](const char* file, uint32_t record, const char* field, const char* text) {
        return [=](const fs::path& p) { damage::setField(table(p, file), record, field, text); };
    };
    const auto records = [](const fs::path& p, const char* file) {
        return damage::layoutOf(damage::readFile(table(p, file))).records;
    };
    // A record of a table written again in front of record `at`, or at its
    // end (at 0); a record left out.
    const auto twice = [](const char* file, uint32_t record, uint32_t at) {
        return [=](const fs::path& p) { damage::copyRecord(table(p, file), record, at); };
    };
    const auto dropped = [](const char* file, uint32_t record) {
        return [=](const fs::path& p) { damage::removeRecord(table(p, file), record); };
    };
    const auto lastRecord = [records](const char* file, uint32_t more) {
        return [=](const fs::path& p) { return records(p, file) + more; };
    };
    const auto none = std::function<uint32_t(const fs::path&)>{};
    // A field of the last record.
    const auto setLast = [records](const char* file, const char* field, const char* text) {
        return [=](const fs::path& p) { damage::setField(table(p, file), records(p, file), field, text); };
    };

    // The parameter table: the upper layer's bottom put below that of the
    // layer under it (found by the build), a cell without thickness under a
    // boundary, a cell given twice, a row left out, the closing record that
    // gives the grid's size.
    add("ParametersUpperLayerBottomBlank", set("exampar0.dbf", 1, "ZU", ""), "Message  110 in DIVIER",
        "exampar0.dbf", fixedRecord(1), "ZU", "", false);
    add("ParametersUpperLayerBottomAtSeaLevel", set("exampar0.dbf", 1, "ZU", "0"), "Message  110 in DIVIER",
        "exampar0.dbf", fixedRecord(1), "ZU", "", false);
    add("ParametersBoundaryOnACellWithoutThickness", set("exampar0.dbf", 1, "M1", "0"),
        "Message  575 in INPUT", "exampar0.dbf", fixedRecord(1), "M1");
    add("ParametersCellGivenTwice", twice("exampar0.dbf", 5582, 5582), "Message  532 in INPUT",
        "exampar0.dbf", fixedRecord(5583), "IS");
    add("ParametersMiddleCellLeftOut", dropped("exampar0.dbf", 5582), "Message  180 in INPUT", "exampar0.dbf",
        fixedRecord(5582), "IS");
    add("ParametersFirstCellLeftOut", dropped("exampar0.dbf", 1), "Message  531 in INPUT", "exampar0.dbf",
        none, "X");
    add("ParametersFirstCellAgainAtTheEnd", twice("exampar0.dbf", 1, 0), "Message   60 in SPOOL",
        "exampar0.dbf", lastRecord("exampar0.dbf", 1), "IS", "at least 2");
    add("ParametersClosingRowZero", setLast("exampar0.dbf", "JZ", "0"), "Message   60 in SPOOL",
        "exampar0.dbf", lastRecord("exampar0.dbf", 0), "JZ", "at least 2");
    add("ParametersClosingColumnZero", setLast("exampar0.dbf", "IS", "0"), "Message   80 in DBOPEN",
        "exampar0.dbf", lastRecord("exampar0.dbf", 0), "IS", "at least 2");
    // The magnifiers: a block outside the grid, a factor of none, a code
    // given twice.
    add("MagnifierFromColumn0", set("examlupe.dbf", 1, "I1", "0"), "Message   80 in INPUT", "examlupe.dbf",
        fixedRecord(1), "I1", "1 to 60");
    add("MagnifierToRow99", set("examlupe.dbf", 1, "J2", "99"), "Message   80 in INPUT", "examlupe.dbf",
        fixedRecord(1), "J2", "26 to 60");
    add("MagnifierFactor0", set("examlupe.dbf", 1, "ITEIL", "0"), "Message   70 in INPUT", "examlupe.dbf",
        fixedRecord(1), "ITEIL", "1 to 64");
    add("MagnifierGivenTwice", twice("examlupe.dbf", 1, 1), "Message   60 in INPUT", "examlupe.dbf",
        fixedRecord(2), "KZ");
    // A factor and a block that give the magnifier no cells: refused by
    // the magnifier table, and the boundaries in the magnifier have no
    // cells to lie in.
    add("MagnifierFactorBelowOne", set("examlupe.dbf", 1, "ITEIL", "-1"), "Message   70 in INPUT",
        "examlupe.dbf", fixedRecord(1), "ITEIL", "1 to 64");
    add("MagnifierBlockEndingBeforeItsStart", set("examlupe.dbf", 1, "I2", "-1"), "Message   80 in INPUT",
        "examlupe.dbf", fixedRecord(1), "I2", "26 to 60");
    // The boundaries: the values of a boundary left out; a rating curve of
    // no boundary.
    add("BoundaryValuesLeftOut", dropped("examrabe.dbf", 1), "Message  670 in INPUT", "examrabe.dbf", none,
        "NAME");
    // The refusals of a boundary that lacks its values, of a row of the
    // values that names no boundary, of a boundary given twice, of a
    // magnifier that the magnifier table lost or gained, and of a grid cell
    // a table left out, each with the table that holds the cause.
    const auto cause = [&](const char* text) { cases.back().cause = text; };
    add("BoundaryValuesLeftOutNameTheBoundarysRow", dropped("examrabe.dbf", 1), "Message  670 in INPUT",
        "examrast.dbf", fixedRecord(1), "NAME");
    cause("The values table examrabe.dbf gives it no values.");
    add("BoundaryMovedAwayFromItsValues", set("examrast.dbf", 99, "IS", "6"), "Message  670 in INPUT",
        "examrast.dbf", fixedRecord(99), "IS");
    cause("The values table examrabe.dbf gives it no values.");
    add("ValuesOfABoundaryMovedAway", set("examrast.dbf", 99, "IS", "6"), "Message  600 in INPUT",
        "examrast.dbf", fixedRecord(99), "IS");
    cause("The boundary table examrast.dbf has no boundary of this name and cell.");
    // (The later row's master data stand; its own boundary takes no
    // values.)
    add("BoundaryRowGivenTwice", twice("examrast.dbf", 2, 2), "Message  670 in INPUT", "examrast.dbf",
        fixedRecord(3), "NAME");
    cause("Its name and cell are those of the boundary of record 2 of examrast.dbf");
    add("MagnifierRowLeftOut", dropped("examlupe.dbf", 1), "Message  575 in INPUT", "examlupe.dbf",
        recordOf("examrast.dbf", "COM", "well of the field"), "LUPE");
    cause("The model has no magnifier: its table examlupe.dbf defines none.");
    add("MagnifierTemplateRowTurnedOn", set("examlupe.dbf", 2, "COM", ""), "Message  575 in INPUT",
        "examlupe.dbf", fixedRecord(1), "LUPE");
    cause("Cell 1, 1, 1 of the global grid lies under magnifier 2 of examlupe.dbf.");
    add("ParametersCellLeftOutNearTheEnd", dropped("exampar0.dbf", 10000), "Message 3045 in INPUT",
        "exampar0.dbf", none, "IS");
    cause("The first of them: cell 40, 55, 1 of the global grid.");
    add("ObservationWellRenamed", set("exampest.dbf", 1, "NAME_EXT", "xyz"), "Message  920 in INPUT",
        "exampest.dbf", none, "NAME");
    cause("The observation well table exampest.dbf has no well of this name.");
    add("ControlTemplateRowTurnedOn", set("example.dbf", 1, "COM", ""), "Message 3180 in SPOOL",
        "example.dbf", fixedRecord(1), "JNR");
    cause("Keyword #kf (record 1 of example.dbf), field JNR.");
    add("RatingCurveOfNoBoundary", set("examschl.dbf", 1, "NAME", ""), "Message  816 in INPUT",
        "examschl.dbf", fixedRecord(1), "NAME");
    // The observation wells and their readings.
    add("ObservationWellLeftOutOfTheWellGraphs", dropped("exampest.dbf", 1), "Message  920 in INPUT",
        "exammmas.dbf", fixedRecord(1), "NAME");
    add("ReadingOfNoObservationWell", set("exampebe.dbf", 1, "NAME_EXT", "xyz"), "Message  920 in INPUT",
        "exampebe.dbf", fixedRecord(1), "NAME_EXT");
    add("ReadingsOfAWellInTwoBlocks", twice("exampebe.dbf", 1, 0), "Message  930 in INPUT", "exampebe.dbf",
        fixedRecord(11), "NAME_EXT");
    add("ReadingGivenTwice", twice("exampebe.dbf", 1, 1), "Message  651 in INPUT", "exampebe.dbf",
        fixedRecord(2), "DATUM");
    add("ReadingWithoutDate", set("exampebe.dbf", 1, "DATUM", ""), "Message  696 in INPUT", "exampebe.dbf",
        fixedRecord(1), "DATUM");
    add("WellGraphWithoutName", set("exammmas.dbf", 1, "NAME", ""), "Message  540 in INPUT", "exammmas.dbf",
        fixedRecord(1), "NAME");
    add("ObservationWellInMagnifierZ", set("exampest.dbf", 1, "LUPE", "Z"), "Message  570 in INPUT",
        "exampest.dbf", fixedRecord(1), "LUPE");
    add("ObservationWellOfNoBoundary", set("exampest.dbf", 1, "NAME_INT", "0"), "Message   40 in PIVIER",
        "exampest.dbf", fixedRecord(1), "NAME_INT", "", false);
    add("ObservationWellWestOfTheGrid", set("exampest.dbf", 1, "X", "-1"), "Message   30 in PIVIER",
        "exampest.dbf", fixedRecord(1), "X", "", false);
}

std::vector<PlaceCase> allCases() {
    std::vector<PlaceCase> cases;
    parameterCases(cases);
    boundaryCases(cases);
    otherTableCases(cases);
    keywordCases(cases);
    keyRowCases(cases);
    columnCases(cases);
    layerCases(cases);
    headerCases(cases);
    requiredFieldCases(cases);
    return cases;
}

// Whether the text holds the word (not as a part of a longer name).
bool holdsWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
        const bool before = at > 0 && nameChar(text[at - 1]);
        const bool after = at + word.size() < text.size() && nameChar(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The lines of the protocol that belong to the first refusal with the head
// line: the three lines before it (the place, the record and an empty line)
// and the message's own lines up to the next empty line.
std::string refusalLines(const std::string& protocol, const std::string& head) {
    const size_t at = protocol.find(head);
    if (at == std::string::npos) return {};
    size_t from = protocol.rfind('\n', at);
    for (int lines = 0; lines < 3 && from != std::string::npos && from > 0; ++lines) from = protocol.rfind('\n', from - 1);
    from = from == std::string::npos ? 0 : from + 1;
    size_t to = protocol.find("\n\n", at);
    if (to == std::string::npos) to = protocol.size();
    return protocol.substr(from, to - from);
}

// The head line of the first warning or error of the input in the
// protocol ("Message  550 in INPUT"), empty when there is none: the
// refusal a run gave in place of the one a case expects.
std::string firstRefusal(const std::string& protocol) {
    for (size_t at = protocol.find("\nMessage "); at != std::string::npos; at = protocol.find("\nMessage ", at + 1)) {
        const size_t end = protocol.find('\n', at + 1);
        if (end == std::string::npos) break;
        const std::string head = protocol.substr(at + 1, end - at - 1);
        const std::string next = protocol.substr(end + 1, protocol.find('\n', end + 1) - end - 1);
        if (next.find("Warning:") == std::string::npos && next.find("Error:") == std::string::npos) continue;
        return head.substr(0, head.find_last_not_of(" :") + 1);
    }
    return {};
}

class RefusalPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(RefusalPlaceTest, NamesItsTableRecordAndField) {
    const PlaceCase& c = GetParam();
    uint32_t record = 0;
    damaged::DamagedRun r;
    ASSERT_NO_THROW(r = damaged::runDamaged("place", c.name, c.source, [&](const fs::path& p) {
        if (c.record) record = c.record(p);
        c.damage(p);
    }));
    ASSERT_GE(r.status, 0) << r.error;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output.find("Successful run"), std::string::npos) << r.output;
    // Refused by the input, before the model is built; else before the
    // run's first step.
    if (c.beforeTheBuild) {
        EXPECT_EQ(r.output.find(": SUBBLD "), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find(": GEOFIL "), std::string::npos) << r.output;
    const std::string protocol = damage::readFile(r.project / "protokol.txt");
    std::string lines = refusalLines(protocol, c.message);
    EXPECT_FALSE(lines.empty()) << "no \"" << c.message << "\" in the protocol:\n" << protocol;
    // The place named by the refusal expected, or else by the one given.
    if (lines.empty()) lines = refusalLines(protocol, firstRefusal(protocol));
    char text[32];
    std::snprintf(text, sizeof text, "record %u", record);
    const bool refused = r.status > 0 && !lines.empty();
    const bool table = refused && lines.find(c.table) != std::string::npos;
    const bool row = refused && (record == 0 || holdsWord(lines, text));
    const bool field = refused && (c.field.empty() || holdsWord(lines, c.field));
    EXPECT_TRUE(table) << "the refusal does not name its table " << c.table << ":\n" << lines;
    EXPECT_TRUE(row) << "the refusal does not name its record " << record << ":\n" << lines;
    EXPECT_TRUE(field) << "the refusal does not name its field " << c.field << ":\n" << lines;
    // The cause, and no record for a fault of the table's header.
    if (!c.cause.empty()) {
        EXPECT_NE(lines.find(c.cause), std::string::npos)
            << "the refusal does not give its cause \"" << c.cause << "\":\n"
            << lines;
    }
    if (c.wholeTable) {
        EXPECT_EQ(lines.find("record"), std::string::npos) << "the refusal names a record:\n" << lines;
        EXPECT_EQ(lines.find("Record:"), std::string::npos) << "the refusal shows a record:\n" << lines;
    }
    // The range or the words the field allows, after the message's text.
    if (!c.allowed.empty()) {
        EXPECT_NE(lines.find("Allowed: " + c.allowed + "."), std::string::npos)
            << "the refusal does not say what its field allows (" << c.allowed << "):\n"
            << lines;
    }
    if (!c.said.empty()) {
        EXPECT_NE(lines.find(c.said), std::string::npos) << "the refusal does not say " << c.said << ":\n" << lines;
    }
    std::printf("place of %s: %s, table %s, record %s, field %s\n", c.name.c_str(),
                refused ? "refused" : "not refused", table ? "named" : "not named", row ? "named" : "not named",
                field ? "named" : "not named");
    // No file of the project was changed.
    for (const auto& [file, bytes] : r.before) {
        if (file == "protokol.txt") continue;
        EXPECT_TRUE(damage::readFile(r.project / file) == bytes) << file << " was changed";
    }
    fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Damaged, RefusalPlaceTest, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Fields left out that the readers do not require: a table without the
// column runs as the same table with the column blank in every row (to the
// same results, or to the same first refusal where a blank is refused,
// such as the wells' control letter), never with DBOPEN 60. The example's
// run is cut to January 2020 (its steady year and one month), as it is in
// both runs.

struct LeftOutCase {
    const char* file;
    const char* field;
};

void PrintTo(const LeftOutCase& c, std::ostream* os) {
    *os << c.file << " " << c.field;
}

void shortRun(const fs::path& p) {
    setKeywordField(p, "#end", "DATUM", "20200131");
    setKeywordField(p, "#save", "DATUM", "20200131");
}

// The files of the run's result folder.
std::map<fs::path, std::string> results(const damaged::DamagedRun& r) {
    std::map<fs::path, std::string> files;
    for (const auto& [file, bytes] : damage::snapshot(r.project / "result")) files[file] = bytes;
    return files;
}

// Whether two runs wrote the same result folder, file by file.
void expectSameResults(const damaged::DamagedRun& expected, const damaged::DamagedRun& run) {
    const auto a = results(expected), b = results(run);
    EXPECT_FALSE(a.empty());
    for (const auto& [file, bytes] : a) {
        const auto it = b.find(file);
        ASSERT_NE(it, b.end()) << file << " is missing";
        EXPECT_TRUE(it->second == bytes) << file << " differs";
    }
    EXPECT_EQ(a.size(), b.size());
}

class LeftOutFieldTest : public testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutFieldTest, RunsAsTheFieldBlank) {
    const LeftOutCase& c = GetParam();
    const std::string name = testName(std::string(c.file).substr(4, 4) + " " + c.field);
    damaged::DamagedRun without, blank;
    ASSERT_NO_THROW(without = damaged::runDamaged("without", name, kExample, [&](const fs::path& p) {
                        shortRun(p);
                        damage::removeField(table(p, c.file), c.field);
                    }));
    ASSERT_NO_THROW(blank = damaged::runDamaged("blank", name, kExample, [&](const fs::path& p) {
                        shortRun(p);
                        damage::blankField(table(p, c.file), c.field);
                    }));
    ASSERT_GE(without.status, 0) << without.error;
    const std::string protocol = damage::readFile(without.project / "protokol.txt");
    EXPECT_EQ(protocol.find("in DBOPEN"), std::string::npos) << protocol;
    EXPECT_EQ(without.status, blank.status) << without.output;
    if (blank.status == 0) {
        EXPECT_NE(without.output.find("Successful run"), std::string::npos) << without.output;
        expectSameResults(blank, without);
    } else {
        // The same first refusal, in the same place.
        const std::string head = firstRefusal(damage::readFile(blank.project / "protokol.txt"));
        ASSERT_FALSE(head.empty());
        EXPECT_EQ(refusalLines(protocol, head),
                  refusalLines(damage::readFile(blank.project / "protokol.txt"), head));
    }
    fs::remove_all(without.work);
    fs::remove_all(blank.work);
}

INSTANTIATE_TEST_SUITE_P(
    Example, LeftOutFieldTest,
    testing::Values(LeftOutCase{"examrast.dbf", "STEU"}, LeftOutCase{"examrast.dbf", "ZEIT"},
                    LeftOutCase{"examrast.dbf", "QMIN"}, LeftOutCase{"examrast.dbf", "QMAX"},
                    LeftOutCase{"examrast.dbf", "HMIN"}, LeftOutCase{"examrast.dbf", "HMAX"},
                    LeftOutCase{"examrast.dbf", "LA"}, LeftOutCase{"examrast.dbf", "KFK"},
                    LeftOutCase{"examrast.dbf", "KEK"}, LeftOutCase{"examrast.dbf", "D_R"},
                    LeftOutCase{"examrast.dbf", "FL"}, LeftOutCase{"examrast.dbf", "SOHLE"},
                    LeftOutCase{"examrabe.dbf", "HZ"}, LeftOutCase{"exampar0.dbf", "HAN"},
                    LeftOutCase{"exampest.dbf", "NAME_INT"}, LeftOutCase{"exampest.dbf", "FIUK"},
                    LeftOutCase{"exampest.dbf", "FIOK"}, LeftOutCase{"exampest.dbf", "GWLUK"}),
    [](const testing::TestParamInfo<LeftOutCase>& info) {
        return testName(std::string(info.param.file).substr(4, 4) + " " + info.param.field);
    });

// The wells table without its names, and without its places: the run takes
// the wells by their boundary names, and without places, where a blank
// name would be refused (608) and a blank place would put the wells at 0.
TEST(LeftOutWellFields, NamesAndPlaces) {
    for (const char* field : {"NAME_EXT", "X", "Y"}) {
        damaged::DamagedRun r;
        ASSERT_NO_THROW(r = damaged::runDamaged("wells", field, kExample, [&](const fs::path& p) {
                            shortRun(p);
                            damage::removeField(table(p, "exambrun.dbf"), field);
                        }));
        EXPECT_EQ(r.status, 0) << field << "\n" << r.output;
        EXPECT_NE(r.output.find("Successful run"), std::string::npos) << field << "\n" << r.output;
        fs::remove_all(r.work);
    }
}

// A row "r" of the control data set given twice reads its table once: the
// values table of the transport column read twice would give every
// boundary its values twice (610).
TEST(ControlRowGivenTwice, ReadsItsTableOnce) {
    damaged::DamagedRun once, twice;
    ASSERT_NO_THROW(once = damaged::runDamaged("once", "rabe", kColumn, [](const fs::path&) {}));
    ASSERT_NO_THROW(twice = damaged::runDamaged("twice", "rabe", kColumn, [](const fs::path& p) {
                        const uint32_t row = columnKeywordRow(p, "#rabe-d");
                        damage::copyRecord(columnTable(p, "demo.dbf"), row, row);
                    }));
    ASSERT_EQ(once.status, 0) << once.output;
    EXPECT_EQ(twice.status, 0) << twice.output;
    EXPECT_EQ(damage::readFile(twice.project / "protokol.txt").find("Message  610"), std::string::npos);
    expectSameResults(once, twice);
    fs::remove_all(once.work);
    fs::remove_all(twice.work);
}

// Refusals said once, before what would follow from them: a time unit of
// no meaning (the rest of the input is read in the unit the run's start is
// given in, a date: calendar times, so the example's tables of dates are
// not refused for the values of a list of times they do not have); an end
// before the start (said before the lists and masks of times are read,
// none of whose times is then said to lie outside the run); a key of the
// parameter table outside the grid, which both the grid spacing's and the
// parameters' readings read. Each run ends after the input.
struct OnceCase {
    const char* name;
    std::function<void(const fs::path& project)> damage;
    const char* message;              // said once
    std::vector<const char*> absent;  // messages not said
    const char* said = nullptr;       // a text of the protocol besides
};

void PrintTo(const OnceCase& c, std::ostream* os) {
    *os << c.name;
}

const OnceCase kOnceCases[] = {
    {"TimeUnitOfNoMeaning", [](const fs::path& p) { setKeywordField(p, "#time-unit", "UNIT", "fortnight"); },
     "Message  525 in INPUT", {"in DBOPEN"}, "Message   45 in INPUT"},
    {"EndBeforeTheStart", [](const fs::path& p) { setKeywordField(p, "#end", "DATUM", "20181231"); },
     "Message 3042 in INPUT", {"Message 3061 in INPUT", "Message 3063 in INPUT", "Message 3067 in INPUT"}},
    {"ParameterKeyOutsideTheGrid", [](const fs::path& p) { setCell(p, 30, 30, 2, "JZ", "99"); },
     "Message  550 in INPUT", {}, "Allowed: 1 to 61."},
};

class SaidOnceTest : public testing::TestWithParam<OnceCase> {};

TEST_P(SaidOnceTest, BeforeWhatFollowsFromIt) {
    const OnceCase& c = GetParam();
    damaged::DamagedRun r;
    ASSERT_NO_THROW(r = damaged::runDamaged("once", c.name, kExample, c.damage));
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string protocol = damage::readFile(r.project / "protokol.txt");
    size_t said = 0;
    for (size_t at = protocol.find(c.message); at != std::string::npos; at = protocol.find(c.message, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << protocol;
    for (const char* other : c.absent) EXPECT_EQ(protocol.find(other), std::string::npos) << other << "\n" << protocol;
    if (c.said != nullptr) {
        EXPECT_NE(protocol.find(c.said), std::string::npos) << protocol;
    }
    EXPECT_EQ(protocol.find(": SUBBLD "), std::string::npos) << protocol;
    if (!::testing::Test::HasFailure()) fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Damaged, SaidOnceTest, testing::ValuesIn(kOnceCases),
                         [](const testing::TestParamInfo<OnceCase>& info) { return info.param.name; });

}  // namespace
