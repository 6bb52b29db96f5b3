// The batch driver of the hydrograph sheets: the storage every sheet
// shares, the measured-values choice, the sheet list read once, the branch
// of its layout and the closing count.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/graphics/gradat.h"
#include "hydrograph_data.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "sheet_batch.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvgangp.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace HYDROGRAPH {

namespace {

// The rows of the batch that named a series the run does not hold.
int32_t g_missingRows = 0;

// Set to 0 when TLVGANUP starts and to the batch's count once the layout branch has returned. A
// failure before that point therefore reports no saved files.
int32_t lastWritten = 0;

bool english() {
    return INSTALL.language == 1;
}

// "     1 file saved", "     5 files saved" (German "Datei", "Dateien").
void savedFiles(int32_t n) {
    // The longest 32-bit number printed with "%6d" has 11 characters, so 16 hold it with the
    // closing zero. Shorter numbers are padded on the left: 5 gives five blanks and the digit.
    char text[16];
    std::snprintf(text, sizeof text, "%6d", n);
    const char* what = english() ? (n == 1 ? " file saved" : " files saved")
                                 : (n == 1 ? " Datei gespeichert" : " Dateien gespeichert");
    TLV::DAFFIRM(FIXEDTEXT::fit(text + std::string(what), 64), 1);
}

}  // namespace

namespace SHEETBATCH {


// Replaces whatever list held before. False means the table could not be opened, read or closed; a
// table without records is no failure and gives a list with its fields but no records.
bool readList(const std::string& path, SheetList& list, int32_t& status) {
    list = SheetList{};
    list.path = path;
    TLV::DBOPEN(path, status);
    if (status != 0) return false;
    const DBASE::OpenTable& t = DBASE::TABLE;
    for (int32_t j = 1; j <= t.fieldCount; ++j) {
        // Field names are kept in lower case and without padding, so the lookups elsewhere use
        // lower-case names whatever the table wrote.
        const std::string name = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(t.fieldName[static_cast<size_t>(j)]));
        // Of two columns with the same name the first entry stays.
        if (!list.fields.count(name)) list.fields[name] = {TLV::DBPOSITION(name), TLV::DBFIELDL(name)};
    }
    const int32_t records = t.recordCount;
    bool end = records <= 0;
    if (end) {
        TLV::DBCLOS(status);
        return status == 0;
    }
    std::string text;
    while (!end) {
        TLV::DBREADL(text, end, status);
        if (status != 0) return false;
        // The record is stored before the loop looks at end, because the read that reports the end
        // also delivers the last record.
        list.records.push_back(text);
    }
    return true;
}

// A dBase date yyyymmdd as dd.mm.yyyy; blank when its first 4 characters are.
std::string listDate(const std::string& d) {
    // The padding to 10 characters keeps the cuts at positions 4 and 6 valid for a short text too.
    // "20240307" is cut into "07", "03" and "2024" and becomes "07.03.2024".
    const std::string s = FIXEDTEXT::fit(d, 10);
    if (FIXEDTEXT::isBlank(s.substr(0, 4))) return std::string(10, ' ');
    return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4);
}

// The failing row: its number and its fields in the message, once.
namespace {

// The row as a message shows it: the values of its fields in the list's
// order, each without its padding, two blanks apart (a blank field shows
// nothing), so that no two fields run into one another as in the record.
std::string shownRow(const SheetList& list, size_t record) {
    std::vector<SheetList::Field> fields;
    for (const auto& [name, f] : list.fields)
        if (f.width > 0) fields.push_back(f);
    // The fields are looked up by name in the list; sorting by position brings back the order in
    // which they stand in the record.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    const std::string& r = list.records[record];
    std::string shown;
    for (const SheetList::Field& f : fields) {
        // Field positions count from 1 and string offsets from 0; a position of 0 is read as the
        // record's start.
        const size_t at = static_cast<size_t>(std::max(f.position - 1, 0));
        // The fields are in ascending order, so once one starts behind the end of the record the
        // later ones do as well.
        if (at >= r.size()) break;
        const std::string value = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(r.substr(at, static_cast<size_t>(f.width))));
        if (value.empty()) continue;
        shown += (shown.empty() ? "" : "  ") + value;
    }
    return shown;
}

// The message of the row (and of its column when one is named) with the
// row's number and fields.
void reportRow(const SheetList& list, size_t record, std::string_view column, int32_t& status) {
    CatValues v;
    // Rows are counted from 1 in the messages, so record 0 is shown as row 1. The values go in the
    // order number, column (only when named), fields, and the message number at the end is chosen
    // by the same test on the column.
    v.i(static_cast<int32_t>(record + 1));
    if (!column.empty()) v.a(FIXEDTEXT::fit(column, 10), 10);
    v.a(FIXEDTEXT::fit(shownRow(list, record), 64), 64);
    CATMESS("TLVTOOLS", column.empty() ? 400 : 410, v, status);
}

}  // namespace

// For a row that stops the batch: status is positive afterwards even if the message itself left it
// at 0 or below, so the callers' tests see a failure.
void rowError(const SheetList& list, size_t record, int32_t& status) {
    reportRow(list, record, {}, status);
    if (status <= 0) status = 1;
}

// For a row that only loses its sheet: the status of the message is dropped and the caller gets 0.
// The caller has to mark the row as not usable itself.
void columnError(const SheetList& list, size_t record, std::string_view column, int32_t& status) {
    int32_t information = 0;  // the other rows go on
    reportRow(list, record, column, information);
    status = 0;
}

// Besides the message it counts the row. TLVGANUP looks at the count at the end to tell a list
// that drew nothing because its series are absent from one that had nothing to draw.
void seriesMissing(const SheetList& list, size_t record) {
    ++g_missingRows;
    CatValues v;
    v.i(static_cast<int32_t>(record + 1));
    v.a(FIXEDTEXT::fit(shownRow(list, record), 64), 64);
    int32_t information = 0;  // the other rows go on
    CATMESS("TLVTOOLS", 415, v, information);
}

namespace {

// The texts of a row's sheet: headers, title, date and time limits.
void rowTexts(const SheetList& list, const std::string& r, SheetValues& v) {
    v.header1 = list.text(r, "header1", 32);
    v.header2 = list.text(r, "header2", 32);
    v.title = list.text(r, "title", 64);
    v.datum = list.text(r, "datum", 10);
    v.tmin = list.text(r, "tmin", 10);
    v.tmax = list.text(r, "tmax", 10);
}

}  // namespace

// Two results have to be told apart: false is a failure that ends the batch, while true with
// usable false means that the row was reported and makes no sheet. The values go into the shared
// sheets().values, so they hold only until the next row is read.
bool rowValues(const SheetList& list, size_t record, bool densities, bool& usable, int32_t& status) {
    SheetValues& v = sheets().values;
    const std::string& r = list.records[record];
    usable = true;
    v.name = list.text(r, "name", 16);
    rowTexts(list, r, v);
    // A number column of the list that holds no number is named with its
    // row; a missing column or a blank field reads 0.
    const auto number = [&](std::string_view column, float& value) {
        // The 0 is written before any test, so a missing column cannot leave the value of the row
        // before in the shared sheet values.
        value = 0.0f;
        // After the first unreadable column the others are not read any more, so a row gets at
        // most one such message.
        if (!usable || !list.has(column)) return;
        if (!list.real(r, column, value)) {
            columnError(list, record, column, status);
            value = 0.0f;
            usable = false;
        }
    };
    const auto power = [&](std::string_view column, float& value) {
        // The value column must have been read before its exponent column, since the power is
        // applied in place: 2.5 with an exponent of 3 becomes 2500. A value of 0 stays 0 under any
        // power, so its exponent is not even read.
        if (!usable || !list.has(column) || value == 0.0f) return;
        int32_t e = 0;
        if (!list.integer(r, column, e)) {
            columnError(list, record, column, status);
            usable = false;
            return;
        }
        value = static_cast<float>(static_cast<double>(value) * std::pow(10.0, e));
    };
    // Only one set of axis values is written. With densities the fields hmin to dq keep what they
    // held, otherwise the mig1 fields do.
    if (densities) {
        number("mig1min", v.mig1min);
        power("mig1mine", v.mig1min);
        number("mig1max", v.mig1max);
        power("mig1maxe", v.mig1max);
        number("dmig1", v.dmig1);
    } else {
        number("hmin", v.hmin);
        number("hmax", v.hmax);
        number("dh", v.dh);
        number("qmin", v.qmin);
        number("qmax", v.qmax);
        number("dq", v.dq);
    }
    for (size_t m = 0; m < 3; ++m) {
        const std::string k = std::to_string(m + 1);
        v.attr[m] = list.text(r, "attrlinie" + k, 32);
        v.texo[m] = list.text(r, "texolinie" + k, 32);
        v.texu[m] = list.text(r, "texulinie" + k, 32);
        number("wertlinie" + k, v.wert[m]);
    }
    // An unusable row ends here, before its date is handed to the graphic by rowDates.
    if (!usable) return true;
    return rowDates(status);
}

// Expects datum, tmin and tmax as they came from the list (yyyymmdd) and rewrites them in place as
// dd.mm.yyyy. It may run only once for each row read: a second run would cut the rewritten dates
// at the wrong places.
bool rowDates(int32_t& status) {
    SheetValues& v = sheets().values;
    // A blank date becomes today's date, whereas blank time limits stay blank.
    v.datum = FIXEDTEXT::isBlank(v.datum.substr(0, 4)) ? TLV::todayDate() : listDate(v.datum);
    TLV::GRADATSET(v.datum, status);
    if (status != 0) return false;
    v.tmin = listDate(v.tmin);
    v.tmax = listDate(v.tmax);
    // A marker value of 0 counts as no marker, so its blank attributes stay blank. Any other value
    // without attributes gets the default text, so that the marker has attributes to be read from.
    for (size_t m = 0; m < 3; ++m)
        if (v.wert[m] != 0.0f && FIXEDTEXT::isBlank(v.attr[m])) v.attr[m] = FIXEDTEXT::fit("1 -1.e+38 1 1 0", 32);
    return true;
}

// Steps 1 to 5 of the sheet values from one row, then the dates and the
// marker defaults. flowsRequired: hmin .. dq must read. A number column
// that holds no number is named with the row (an information) and the row
// is not usable: it makes no sheet, and the batch goes on (the whole batch
// ended there). False after a failure.
bool fillValues(const SheetList& list, size_t record, bool flowsRequired, bool& usable, int32_t& status) {
    SheetValues& v = sheets().values;
    const std::string& r = list.records[record];
    rowTexts(list, r, v);
    usable = true;
    // Returns true so that fillValues can pass the result straight on: the row is reported and not
    // usable, but nothing has failed that should end the batch.
    const auto unread = [&](std::string_view column) {
        columnError(list, record, column, status);
        usable = false;
        return true;
    };
    // With flowsRequired false a column that cannot be read is passed over without a message. In
    // layout 1 the group sheets are read that way, the single-row sheets with true.
    for (const auto& [column, value] : {std::pair<const char*, float*>{"hmin", &v.hmin}, {"hmax", &v.hmax},
                                        {"dh", &v.dh}, {"qmin", &v.qmin}, {"qmax", &v.qmax}, {"dq", &v.dq}})
        if (!list.real(r, column, *value) && flowsRequired) return unread(column);
    for (size_t m = 0; m < 3; ++m) {
        const std::string k = std::to_string(m + 1);
        v.attr[m] = list.text(r, "attrlinie" + k, 32);
        v.texo[m] = list.text(r, "texolinie" + k, 32);
        v.texu[m] = list.text(r, "texulinie" + k, 32);
        // Set before the column test, because a list without this marker's attribute column skips
        // the rest and must not keep the marker value of the row before.
        v.wert[m] = 0.0f;
        if (!list.has("attrlinie" + k)) continue;
        const bool read = list.real(r, "wertlinie" + k, v.wert[m]);
        // An unreadable marker value matters only when the marker has attributes; with blank ones
        // the row simply has no such marker.
        if (!read && !FIXEDTEXT::isBlank(v.attr[m])) return unread("wertlinie" + k);
    }
    return rowDates(status);
}

// Appends one entry for each row that is not a template and counts the rows of each group name,
// the empty name included. Each entry keeps its record number, since skipped templates shift the
// entries against the records. groups.keep() may run only after the last row is counted. A row
// without a valid key ends the census with false, already reported by rowKey.
bool rowCensus(const SheetList& list, size_t keyWidth, std::vector<CensusRow>& rows, Groups& groups, int32_t& status) {
    for (size_t r = 0; r < list.records.size(); ++r) {
        if (templateRow(list, list.records[r])) continue;
        std::string key;
        if (!rowKey(list, r, key, status)) return false;
        const std::string group = rowGroup(list, list.records[r]);
        rows.push_back({r, key.substr(0, keyWidth), group});
        groups.count(group);
    }
    groups.keep();
    return true;
}

// An empty result stands for a row without a sheet name, either because the column is absent or
// because its field is blank. Trimming makes names comparable whatever the column's width.
std::string rowGroup(const SheetList& list, const std::string& record) {
    return list.has("namegang") ? FIXEDTEXT::trimRight(list.text(record, "namegang")) : std::string();
}

// A row whose "com" field begins with "muster", in any mix of capitals, is a template and makes no
// sheet. A column narrower than 6 characters cannot hold the word, so no row of such a list is a
// template.
bool templateRow(const SheetList& list, const std::string& record) {
    if (list.field("com").width < 6) return false;
    return FIXEDTEXT::lowerCopy(list.text(record, "com", 6)) == "muster";
}


// The series names of the loaded run (16 characters each).
bool seriesNames(std::vector<std::string>& names, int32_t& status) {
    names.clear();
    const int32_t index = MEMNR(ARR::georbn);
    // Without the array the run has no names: the result is true with an empty list, and looking
    // up a key then finds nothing.
    if (index == 0) return true;
    const int32_t s = GNG.ganghead[GANGLINE::kSeries];
    // The order of the array is kept, so that names[j - 1] belongs to series number j. The number
    // found by name is later used to index the value tables.
    for (int32_t j = 1; j <= s; ++j) {
        std::string name(12, ' ');
        MEMRC1(index, name, j, j, status);
        if (status != 0) return false;
        // The stored names have 12 characters; they are padded to 16 because they are compared
        // with 16-character keys as whole strings.
        names.push_back(FIXEDTEXT::fit(name, 16));
    }
    return true;
}

// Series and times count from 1. Outside the table, or without one, the result is -1.0e38, the
// mark for no value, so callers can loop over all output times without checking the extents. A
// second extent of 0 is taken as 1.
float seriesValue(const Series<float>& table, int32_t j, int32_t t) {
    if (!table.allocated || j < 1 || j > table.extent[0] || t < 1 || t > std::max(table.extent[1], 1))
        return -1.0e38f;
    return table.at(j, t);
}

// The same rule with one more index: the first extent is checked as it stands, the second and
// third count as at least 1.
float seriesValue3(const Series<float>& table, int32_t i, int32_t j, int32_t t) {
    if (!table.allocated || i < 1 || i > table.extent[0] || j < 1 || j > std::max(table.extent[1], 1) || t < 1 ||
        t > std::max(table.extent[2], 1))
        return -1.0e38f;
    return table.at(i, j, t);
}

// Closes one sheet, whether it was drawn or not, with the number of list rows it used up. It has
// to follow each sheet before the next one starts, because it clears written and declined;
// otherwise the next sheet would inherit them.
void Batch::after(int32_t rows) {
    if (written != 0) {
        ++saved;
    } else if (!sheets().declined) {
        CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(sheets().displayName) +
                           (english() ? ": no values, no sheet" : ": keine Werte, kein Blatt"));
    }
    written = 0;
    sheets().declined = false;
    progress += rows;
    const std::string shown = FIXEDTEXT::fit(FIXEDTEXT::trimRight(sheets().displayName) + FIXEDTEXT::trimRight(ext), 32);
    // The share is counted in list rows, not in sheets: a group of 3 rows in a list of 12 moves
    // the display on by 25 percent.
    const float percent = records > 0 ? 100.0f * static_cast<float>(progress) / static_cast<float>(records) : 100.0f;
    if (job != nullptr) {
        job->step(shown, percent);
    } else {
        TLV::GEOWORK(shown, percent);
    }
}


// The series key of a layout-1 row; false after a row error (reported).
bool rowKey(const SheetList& list, size_t record, std::string& key, int32_t& status) {
    const std::string& r = list.records[record];
    int32_t refinement = 0, column = 0, row = 0, layer = 0;
    bool ok = true;
    // A column of two or more characters holds the refinement as a number; a single character is a
    // code, where "a" stands for 10.
    if (list.field("lupe").width >= 2) {
        ok &= list.integer(r, "lupe", refinement);
    } else {
        refinement = refinementOf(list.text(r, "lupe", 1)[0]);
    }
    // The &= evaluates its right side even when ok is already false, so the remaining numbers are
    // still read and one report at the end covers the row.
    ok &= list.integer(r, "is", column);
    ok &= list.integer(r, "jz", row);
    ok &= list.integer(r, "mg", layer);
    if (ok) ok = seriesKey(list.text(r, "name", 16), refinement, column, row, layer, key);
    if (!ok) rowError(list, record, status);
    return ok;
}

// The title of a cell's sheet that its row does not give: the series'
// kind and the cell as numbers ("brn: magnifier 1, column 10, row 12"; a
// layer of 0, none, left out), never the letters of the series key.
std::string cellTitle(const SheetList& list, size_t record) {
    // The results of the number reads are not tested here. In layoutOne rowKey has already read
    // the same columns of the row successfully.
    const std::string& r = list.records[record];
    int32_t refinement = 0, column = 0, row = 0, layer = 0;
    if (list.field("lupe").width >= 2) {
        list.integer(r, "lupe", refinement);
    } else {
        refinement = refinementOf(list.text(r, "lupe", 1)[0]);
    }
    list.integer(r, "is", column);
    list.integer(r, "jz", row);
    list.integer(r, "mg", layer);
    const bool en = english();
    std::string t = FIXEDTEXT::trimRight(list.text(r, "name", 16)) + ":";
    if (refinement > 0) t += (en ? " magnifier " : " Lupe ") + std::to_string(refinement) + ",";
    t += (en ? " column " : " Spalte ") + std::to_string(column) + (en ? ", row " : ", Zeile ") + std::to_string(row);
    if (layer > 0) t += (en ? ", layer " : ", Schicht ") + std::to_string(layer);
    return t;
}

// Gives a notice only and changes no status. In layoutOne the caller stops adding curves and draws
// the first 8.
void tooMany(const std::string& displayName) {
    const bool english = INSTALL.language == 1;
    TLV::DAFFIRM(FIXEDTEXT::fit(FIXEDTEXT::trimRight(displayName) +
                                    (english ? ": More than 8 hydrographs found" : ": Mehr als 8 Ganglinien vorgegeben"),
                                64),
                 1);
}

// The search stops at the last record without comparing it, so the result is always taken as a
// match. The name must therefore be one that occurs in the list, trimmed as rowGroup returns it.
size_t groupRow(const SheetList& list, const std::string& group) {
    size_t record = 0;
    while (record + 1 < list.records.size() &&
           FIXEDTEXT::trimRight(list.text(list.records[record], "namegang")) != group)
        ++record;
    return record;
}

bool groupValues(Batch& b, const SheetList& list, const Groups& groups, size_t g, bool densities, bool& usable,
                 int32_t& status) {
    const std::string& group = groups.names[g];
    if (!rowValues(list, groupRow(list, group), densities, usable, status)) return false;
    if (!usable) {
        // A group that makes no sheet still moves the progress on by all its rows, as this path
        // does not go through Batch::after.
        b.progress += groups.counts[g];
        return true;
    }
    SheetValues& v = sheets().values;
    // The group's name serves as title only when its row gives none.
    if (FIXEDTEXT::isBlank(v.title)) v.title = FIXEDTEXT::fit(group, 64);
    return true;
}

}  // namespace SHEETBATCH

namespace {

using namespace SHEETBATCH;

// Works in three passes: the census of keys and group names, then one sheet for each kept group,
// then one for each remaining row. The census comes first because a row can be known as a member
// of a group only after all rows are counted. False ends the batch with status set.
bool layoutOne(Batch& b, const SheetList& list, int32_t& status) {
    SheetState& st = sheets();
    SheetValues& v = st.values;
    v.ext = FIXEDTEXT::fit(b.ext, 4);
    const size_t w = static_cast<size_t>(b.nameWidth);
    const int32_t s = static_cast<int32_t>(b.series.size());
    // The number of the last series that is a node, well or water. Pass 3 compares the series
    // number with it to choose the depth axis.
    const int32_t bw = GNG.ganghead[GANGLINE::kNodesAndWells] + GNG.ganghead[GANGLINE::kWaters];
    // Pass 1: the rows' keys and sheet names.
    std::vector<CensusRow> entries;
    Groups groups;
    if (!rowCensus(list, w, entries, groups, status)) return false;
    // Returns the series number counted from 1, or 0 when the run has no such name. With duplicate
    // names last chooses between the first and the last of them.
    const auto find = [&](const std::string& key, bool last) {
        int32_t found = 0;
        for (int32_t j = 1; j <= s; ++j)
            if (b.series[static_cast<size_t>(j - 1)] == key) {
                found = j;
                if (!last) break;
            }
        return found;
    };
    // Pass 2: the group sheets.
    b.written = 0;
    for (size_t g = 0; g < groups.names.size(); ++g) {
        const std::string& group = groups.names[g];
        bool usable = true;
        if (!fillValues(list, groupRow(list, group), false, usable, status)) return false;
        st.displayName = group;
        if (!usable) {
            // Named with its row and column: the group makes no sheet.
            st.declined = true;
            // With declined set, after() counts the rows but prints no second line about missing
            // values, since the column was already named.
            b.after(groups.counts[g]);
            continue;
        }
        if (FIXEDTEXT::isBlank(v.title)) v.title = FIXEDTEXT::fit(group, 64);
        // The absent members are reported before anything is drawn, and the sheet is then made
        // from those that exist.
        for (const CensusRow& e : entries)
            if (e.group == group && find(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(e.key, 16)), false) == 0)
                seriesMissing(list, e.record);
        std::fill(b.sums.begin(), b.sums.end(), 0.0f);
        // A head range together with equal flow limits, such as hmin 10, hmax 20 and both flow
        // limits 0, asks for heads without looking at the flows. Otherwise the members' flows are
        // summed, and a total of 0 leads to the head sheet as well.
        bool headsSheet = v.hmax > v.hmin && v.qmin == v.qmax;
        if (!headsSheet) {
            double total = 0.0;
            StepSum steps;
            steps.reset(b.sums.size());
            for (const CensusRow& e : entries) {
                if (e.group != group) continue;
                const std::string key = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(e.key, 16));
                v.name = key;
                const int32_t j = find(key, true);
                if (j == 0) continue;
                for (int32_t t = 1; t <= b.n; ++t) {
                    const float q = seriesValue(GNG.gngqra, j, t);
                    // Leaves out the mark for no value, -1.0e38, which would swamp the sum.
                    if (std::fabs(q) < 1.0e10f) {
                        b.sums[static_cast<size_t>(t - 1)] += q;
                        steps.add(static_cast<size_t>(t - 1), q);
                        total += q;
                    }
                }
            }
            // Has to come after the last member was added: a time is a step only when every member
            // with a flow at that time is one.
            steps.apply(b.sums);
            headsSheet = total == 0.0;
        }
        if (headsSheet) {
            int32_t k = 0;
            bool full = false;
            for (const CensusRow& e : entries) {
                if (full) break;
                if (e.group != group) continue;
                const std::string key = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(e.key, 16));
                v.name = key;
                for (int32_t j = 1; j <= s && !full; ++j) {
                    if (b.series[static_cast<size_t>(j - 1)] != key) continue;
                    // The matrix has room for 8 curves of two columns each. A ninth series ends
                    // both loops by way of full, and the 8 already taken are drawn.
                    if (k == 8) {
                        tooMany(st.displayName);
                        full = true;
                        break;
                    }
                    ++k;
                    for (int32_t t = 1; t <= b.n; ++t) {
                        const size_t at = static_cast<size_t>(t - 1);
                        // Curve k takes columns 2k-2 and 2k-1, counted from 0. With 100 times,
                        // curve 2 has its computed heads at 200 to 299 and its measured ones at
                        // 300 to 399; the latter are filled with the mark for no value, which also
                        // removes what an earlier group left there.
                        b.matrix[static_cast<size_t>(2 * k - 2) * static_cast<size_t>(b.n) + at] =
                            seriesValue(GNG.gnghra, j, t);
                        b.matrix[static_cast<size_t>(2 * k - 1) * static_cast<size_t>(b.n) + at] = -1.0e38f;
                    }
                    b.curveNames[static_cast<size_t>(k - 1)] = key;
                }
            }
            if (k > 0) {
                TLVGRAFG(st.displayName, b.curveNames, b.times, b.matrix, k, b.n, 6, b.offset, b.written, status);
                if (status != 0) return false;
            }
        } else {
            // TLVGRAFR takes heads and flows together; heads without a value and a head range of 0
            // to 0 leave the sheet to the summed flows.
            std::fill(b.heads.begin(), b.heads.end(), -1.0e38f);
            v.hmin = v.hmax = 0.0f;
            TLVGRAFR(b.times, b.heads, b.sums, b.n, b.flowUnit, b.offset, b.written, status);
            if (status != 0) return false;
        }
        // Also reached when no curve was found; written is then still 0, and after() notes that
        // there is no sheet.
        b.after(groups.counts[g]);
    }
    // Pass 3: the single-row sheets.
    b.written = 0;
    for (size_t r = 0; r < list.records.size(); ++r) {
        if (templateRow(list, list.records[r])) continue;
        std::string key;
        if (!rowKey(list, r, key, status)) return false;
        bool usable = true;
        if (!fillValues(list, r, true, usable, status)) return false;
        if (!usable) {
            // Named with its row and column: the row makes no sheet.
            st.declined = true;
            b.after(1);
            continue;
        }
        st.displayName = list.has("namegang") ? list.text(list.records[r], "namegang") : std::string(" ");
        // Only the three letters of the name are made lower case. The fourth character is 32 plus
        // the refinement, a code whose value must not change.
        for (size_t c = 0; c < 3 && c < key.size(); ++c)
            key[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[c])));
        v.name = FIXEDTEXT::fit(key, 16);
        // These rows were drawn in pass 2. The test needs the sheet name from the list and so
        // comes before a blank one is replaced by the series key.
        if (groups.kept(st.displayName)) continue;
        if (FIXEDTEXT::isBlank(st.displayName)) st.displayName = v.name;
        const int32_t j = find(v.name, false);
        if (j == 0) {
            seriesMissing(list, r);
            continue;
        }
        for (int32_t t = 1; t <= b.n; ++t) {
            b.heads[static_cast<size_t>(t - 1)] = seriesValue(GNG.gnghra, j, t);
            b.flows[static_cast<size_t>(t - 1)] = seriesValue(GNG.gngqra, j, t);
        }
        if (FIXEDTEXT::isBlank(v.title)) v.title = FIXEDTEXT::fit(cellTitle(list, r), 64);
        st.depth = j > bw;
        TLVGRAFR(b.times, b.heads, b.flows, b.n, b.flowUnit, b.offset, b.written, status);
        // Reset before the status is tested, so that the shared flag does not stay set after a
        // failure.
        st.depth = false;
        if (status != 0) return false;
        b.after(1);
    }
    return true;
}

}  // namespace

int32_t sheetsWritten() {
    return lastWritten;
}

int32_t refinementOf(char c) {
    if (c == ' ') return 0;
    constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuv";
    const size_t at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// The key keeps its 16 characters, as each part replaces as many as it writes. For "brn",
// refinement 1, column 10, row 12 and layer 0 the fourth character is "!" (code 33), followed by
// the column in places 5 to 7, the row in 8 to 10 and two blanks for the layer.
bool seriesKey(std::string_view name, int32_t refinement, int32_t column, int32_t row, int32_t layer,
               std::string& key) {
    key = FIXEDTEXT::fit(name, 16);
    bool fits = true;
    // A 0 is left blank.
    const auto put = [&](size_t at, int width, int32_t value) {
        const std::string places = CELLKEY::field(value, width, true);
        // An asterisk in the written field shows that the number did not fit its places. The key
        // is still completed, but the false result keeps rowKey from using it.
        if (places.find('*') != std::string::npos) fits = false;
        key.replace(at, static_cast<size_t>(width), places);
    };
    const int32_t code = 32 + refinement;
    // A character holds codes 0 to 255, so a refinement above 223 or below -32 has none.
    key[3] = code >= 0 && code <= 255 ? static_cast<char>(code) : '*';
    if (code < 0 || code > 255) fits = false;
    put(4, 3, column);
    put(7, 3, row);
    put(10, 2, layer);
    return fits;
}

void TLVGANUP(int32_t flowUnit, int32_t n, float offset, int32_t densityUnit, const std::string& listName,
              std::string_view ext, int32_t layout, int32_t nameWidth, int32_t& status) {
    status = 0;
    lastWritten = 0;
    SheetState& st = sheets();
    st.declined = false;
    // The common way out after a failure: it makes status positive and adds the routine to the
    // error report. Being without a result, it can be used as "return fail();".
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvganup");
        if (lastWritten > 0) {
            // What was written before the failure stays; the user learns how much.
            savedFiles(lastWritten);
        }
    };
    Batch b;
    b.flowUnit = flowUnit;
    b.densityUnit = densityUnit;
    b.n = std::max(0, n);
    b.offset = offset;
    b.ext = FIXEDTEXT::fit(ext, 4);
    b.nameWidth = nameWidth;
    const size_t nn = static_cast<size_t>(b.n);
    b.times.assign(nn, 0.0f);
    b.heads.assign(nn, -1.0e38f);
    b.flows.assign(nn, -1.0e38f);
    b.sums.assign(nn, 0.0f);
    // Two columns, computed and measured, for each of at most 8 curves.
    b.matrix.assign(nn * 16, -1.0e38f);
    // Layout 5 has no observation points to measure, so p is 0, the ranges stay empty and the
    // choice below is set to results without a question.
    const int32_t p = layout == 5 ? 0 : static_cast<int32_t>(GNG.gngpnam.size());
    std::vector<float> ranges(2 * static_cast<size_t>(p));
    for (int32_t k = 0; k < p; ++k) {
        // The limits start reversed, so the first value found replaces both, and a point without
        // values can be told by its smallest value being above its largest.
        ranges[2 * static_cast<size_t>(k)] = 1.0e38f;
        ranges[2 * static_cast<size_t>(k) + 1] = -1.0e38f;
    }
    // The label and legend lines of an earlier graphic.
    for (const std::string_view array : {ARR::isolab, ARR::isoleg}) {
        if (const int32_t index = MEMNR(array); index != 0) {
            MEMDEL(index, status);
            if (status != 0) return fail();
        }
    }
    // The output times.
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0 && b.n > 0) {
        std::vector<float> all;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(tg, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        // The stored array may be longer than the n times wanted: it is read whole into a buffer
        // of the larger size and the first n are copied. If it is shorter, the times behind its
        // end stay 0.
        all.assign(static_cast<size_t>(std::max(d1, b.n)), 0.0f);
        MEMRDR(tg, all, status);
        if (status != 0) return fail();
        std::copy_n(all.begin(), nn, b.times.begin());
    }
    // The measured values; the drawing mode of the head sheets is
    // settled anew for every batch.
    st.headMode = 0;
    st.wellMode = 0;
    st.wellModeSettled = false;
    st.flowReadings = 0;
    if (p == 0) {
        st.choice = 1;
    } else {
        TLVGPEBE(p, ranges, st.choice, status);
        if (status != 0) return fail();
    }
    // The list, read whole.
    SheetList list;
    if (!readList(listName, list, status)) return fail();
    b.records = static_cast<int32_t>(list.records.size());
    if (!seriesNames(b.series, status)) return fail();
    // The progress display.
    // A row that stops the batch ends the job with its message: the bar
    // goes as the job goes.
    WorkJob job(english() ? "Write hydrographs" : "Ganglinien schreiben");
    // Batch::after reports through this pointer. The job lives until the function ends and so
    // outlasts the branch that uses it.
    b.job = &job;
    // The branch of the layout.
    bool ok = true;
    g_missingRows = 0;
    if (layout == 1) {
        ok = layoutOne(b, list, status);
    } else if (layout == 2) {
        ok = layoutTwo(b, list, ranges, status);
    } else if (layout == 3) {
        ok = layoutThree(b, list, status);
    } else if (layout == 4) {
        ok = layoutFour(b, list, status);
    } else if (layout == 5) {
        ok = layoutFive(b, list, status);
    } else {
        // A layout without a branch gives a message only; no sheet is made and the call ends with
        // status 0.
        CatValues v;
        v.a(FIXEDTEXT::fit("Tlvgangp layout " + std::to_string(layout), 64), 64);
        int32_t information = 0;  // an information: the run goes on
        CATMESS("GEOISOL", 190, v, information);
    }
    // Taken over before the result is tested, so that fail() can tell how many sheets were written
    // before a batch broke off.
    lastWritten = b.saved;
    if (!ok) return fail();
    job.finish();
    // Rows of series the run does not hold and no sheet at all: the list
    // gave nothing to draw, which is no success.
    if (b.saved == 0 && g_missingRows > 0) {
        // Reached only when the branch itself succeeded. A batch that saved at least one sheet
        // counts as a success even with rows missing, as each of these was already reported.
        CatValues v;
        const int32_t number = TLV::countedMessage(416, g_missingRows, v);
        v.a(shortenedPath(TLV::shownName(FIXEDTEXT::trimRight(listName))), 64);
        CATMESS("TLVTOOLS", number, v, status);
        if (status <= 0) status = 1;
        return fail();
    }
    if (b.saved > 0) {
        savedFiles(b.saved);
    }
    status = 0;
}

}  // namespace HYDROGRAPH
