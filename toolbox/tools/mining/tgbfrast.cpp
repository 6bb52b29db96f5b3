// The boundary nodes (tgbfrast.dbf) and boundary time series (tgbfrabe.dbf)
// of the excavated cells, and the excavation date stamped into the
// project's boundary table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tgbforts.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace MINING {

namespace {

// The result is both the width of the LUPE field and the first argument of codeText, so field and
// code text agree. A layoutKind other than 1 gives 2.
int32_t codeWidthOfRun() {
    return GRID::gridDescription().layoutKind == 1 ? 1 : 2;
}


// An integer right-aligned in the width, a wider one whole: the keys of
// two cells (a layer of 100 and one of 101) never become the same.
std::string integer(int64_t value, int32_t width) {
    return NUMBERFIT::integer(value, width).text;
}

// The image of a table over its fields, with 1 in byte 20 of every
// descriptor and in byte 30 of the descriptors named.
std::vector<unsigned char> image(const std::vector<DBASE::ImageField>& fields, std::initializer_list<const char*> marked) {
    std::vector<unsigned char> bytes = DBASE::tableImage(fields);
    // A dBase header has 32 bytes before its field descriptors of 32 bytes each, so field k starts
    // at 32 + 32 * k: field 0 at byte 32, field 1 at byte 64. The order of the fields must
    // therefore be that of the descriptors.
    for (size_t k = 0; k < fields.size(); ++k) {
        unsigned char* d = &bytes[32 + 32 * k];
        d[20] = 1;
        for (const char* m : marked)
            if (fields[k].name == m) d[30] = 1;
    }
    return bytes;
}

// The cell's part of a pair key: the magnifier code text, column, row (I3)
// and layer (I2).
std::string cellText(const CellChange& c, int32_t codeWidth) {
    // Column 12, row 7 and layer 3 give " 12", "  7" and " 3" behind the code. The padding keeps
    // column 1, row 12 apart from column 11, row 2.
    return codeText(codeWidth, c.magnifier) + integer(c.column, 3) + integer(c.row, 3) + integer(c.layer, 2);
}

// The boundary node's fields of a record: name, magnifier code, column, row
// and layer of the cell.
TLV::RecordValues nodeValues(const CellChange& c, int32_t codeWidth) {
    // The name is cut to the three characters of its field, the same cut that the pair keys use,
    // so records and keys agree on what one boundary is.
    TLV::RecordValues r;
    r.set("name", c.name.substr(0, 3)).set("lupe", codeText(codeWidth, c.magnifier));
    r.set("is", c.column).set("jz", c.row).set("mg", c.layer);
    return r;
}

// The magnifier number of a code of the boundary table: one character of
// "123456789abcdefghijklmnopqrstuv" (code width 1) or a number of two
// digits (a leading blank allowed); blank for the main grid. -1 for a code
// that is neither.
int32_t magnifierOf(const std::string& code, int32_t codeWidth) {
    // Blanks go from both sides first, so " 7" and "7" are the same magnifier in a table of code
    // width 2.
    const std::string c = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(code));
    if (c.empty() || c == "0" || c == "00") return 0;
    if (codeWidth == 1) {
        static constexpr std::string_view kCodes = "123456789abcdefghijklmnopqrstuv";
        // The place in the list plus one is the number: "9" gives 9, "a" gives 10 and "v" gives
        // 31. A text longer than one character is refused before the search.
        const size_t at = c.size() == 1 ? kCodes.find(c[0]) : std::string_view::npos;
        return at == std::string_view::npos ? -1 : static_cast<int32_t>(at) + 1;
    }
    int32_t value = 0;
    for (const char d : c) {
        if (d < '0' || d > '9') return -1;
        value = 10 * value + (d - '0');
    }
    return value;
}

}  // namespace

// Writes one node for each pair of boundary name and cell, however often the cell is excavated.
// The number of pairs goes back to the caller, and TGBFRABE expects it in its count argument on
// entry.
void TGBFRAST(std::string_view path, int32_t& pairs, int32_t& status) {
    status = 0;
    pairs = 0;
    const MiningRun& run = miningRun();
    const int32_t w = codeWidthOfRun();
    const std::vector<DBASE::ImageField> fields = {
        {"NAME", 'C', 3, 0},  {"LUPE", 'C', w, 0},   {"IS", 'N', 3, 0},       {"JZ", 'N', 3, 0},
        {"MG", 'N', 2, 0},    {"ART", 'C', 1, 0},    {"STEU", 'C', 1, 0},     {"ZEIT", 'C', 1, 0},
        {"QMIN", 'N', 6, 3},  {"QMINE", 'N', 2, 0},  {"QMAX", 'N', 6, 3},     {"QMAXE", 'N', 2, 0},
        {"HMIN", 'N', 6, 1},  {"HMAX", 'N', 6, 1},   {"LA", 'N', 4, 0},       {"KFK", 'N', 3, 1},
        {"KEK", 'N', 3, 0},   {"D_R", 'N', 4, 2},    {"FL", 'N', 8, 1},       {"SOHLE", 'N', 6, 1},
        {"X", 'N', 7, 0},     {"Y", 'N', 7, 0},      {"NAME_EXT", 'C', 15, 0}, {"COM", 'C', 20, 0}};
    std::vector<unsigned char> header = image(fields, {});
    // Field 1 is LUPE. Its byte 30 is set only for two-character codes, which is why image gets no
    // marked names here.
    if (w == 2) header[32 + 32 * 1 + 30] = 1;
    const std::string caption = FIXEDTEXT::fit("Write tgbfrast.dbf", 32);
    TLV::GEOWORK(caption, 0.0f);
    std::set<std::string> keys;
    std::vector<TLV::RecordValues> records;
    const size_t n = run.changes.size();
    for (size_t k = 0; k < n; ++k) {
        const CellChange& c = run.changes[k];
        TLV::GEOWORK(caption, 100.0f * static_cast<float>(k + 1) / static_cast<float>(n) + 0.1f);
        if (!c.excavation()) continue;
        // The code is fitted to two characters so that the parts behind it start at the same place
        // for either code width.
        const std::string key = c.name.substr(0, 3) + FIXEDTEXT::fit(codeText(w, c.magnifier), 2) +
                                integer(c.column, 3) + integer(c.row, 3) + integer(c.layer, 2);
        // The first excavation of a pair in list order supplies the coordinates and comment of the
        // node; later ones are dropped without being counted.
        if (!keys.insert(key).second) continue;
        ++pairs;
        TLV::RecordValues r = nodeValues(c, w);
        r.set("art", "t").set("zeit", "p");
        // Adding 0.5 before cutting rounds coordinates from zero upwards to whole numbers: 2500.6
        // becomes 2501 and 2500.4 becomes 2500.
        r.set("x", static_cast<int64_t>(std::trunc(c.x + 0.5))).set("y", static_cast<int64_t>(std::trunc(c.y + 0.5)));
        r.set("com", std::string_view(c.com).substr(0, 20));
        records.push_back(r);
    }
    if (!TLV::writeNewTable(header, path, records, status)) return CATERR("tgbfrast");
    TLV::GEOWORK(caption, 100.0f);
}

// On entry count holds the pairs found by TGBFRAST, on return the number of records, so the entry
// value is kept in pairs before it is overwritten. With no pairs the table is still written,
// without records.
void TGBFRABE(std::string_view path, int32_t& count, int32_t& status) {
    status = 0;
    const MiningRun& run = miningRun();
    const int32_t w = codeWidthOfRun();
    const int32_t pairs = count;
    const std::vector<DBASE::ImageField> fields = {
        {"NAME", 'C', 3, 0}, {"LUPE", 'C', w, 0}, {"IS", 'N', 3, 0}, {"JZ", 'N', 3, 0},       {"MG", 'N', 2, 0},
        {"DATUM", 'D', 8, 0}, {"NB", 'N', 2, 0},  {"HZ", 'C', 1, 0}, {"RANDWERT", 'N', 8, 3}, {"COM", 'C', 20, 0}};
    const std::vector<unsigned char> header = image(fields, {"LUPE", "COM"});
    const std::string caption = FIXEDTEXT::fit("Write tgbfrabe.dbf", 32);
    // Three records per excavation: before, at and a year after its date.
    struct Group {
        std::string key;  // name (3) and cell
        std::array<TLV::RecordValues, 3> records;
    };
    std::vector<Group> groups;
    // Six records per pair leave room for two excavations per pair on average. The lower bound of
    // 0 keeps a negative count from turning into a huge unsigned limit.
    const size_t limit = 6 * static_cast<size_t>(std::max(pairs, 0));
    if (pairs > 0) {
        TLV::GEOWORK(caption, 0.0f);
        const size_t n = run.changes.size();
        for (size_t k = 0; k < n; ++k) {
            const CellChange& c = run.changes[k];
            TLV::GEOWORK(caption, 100.0f * static_cast<float>(k + 1) / static_cast<float>(n) + 0.1f);
            if (!c.excavation()) continue;
            // Tested before the group is built: 2 pairs allow 12 records, so a fifth excavation,
            // needing 15, ends the run with message 290 and no table is written.
            if (3 * (groups.size() + 1) > limit) {
                CatValues v;
                CATMESS("TALVERON", TLV::countedMessage(290, pairs, v), v, status);
                if (status <= 0) status = 1;
                return CATERR("tgbfrabe");
            }
            // Dates are texts of ten characters with the day at 0, the month at 3 and the year at
            // 6; the cuts below rely on these places. GEODAT turns the text into a time with mode
            // 1 and a time into text with mode 2.
            std::string date = c.date;
            float t0 = 0.0f;
            TLV::GEODAT(date, t0, 1);
            std::string before(10, ' ');
            float t = t0 - 15768000.0f;
            TLV::GEODAT(before, t, 2);
            const std::string day = before.substr(0, 2);
            // The day of the earlier date is drawn to the 1st or the 15th: 07 becomes 01 and 14
            // becomes 15. Comparing as text works because both sides have two characters.
            if (day < "10") {
                before.replace(0, 2, "01");
            } else if (day > "20") {
                // For a day after the 20th the time is worked out again with a smaller offset,
                // which gives a later date, and the day of that date becomes 01.
                t = t0 - 14472000.0f;
                TLV::GEODAT(before, t, 2);
                before.replace(0, 2, "01");
            } else {
                before.replace(0, 2, "15");
            }
            int32_t year = 0;
            int32_t flag = 0;
            std::string yearText = date.substr(6, 4);
            TLV::GEOINT(yearText, year, flag);
            // Day and month stay and only the year is raised: 14.05.2031 becomes 14.05.2032.
            const std::string after = date.substr(0, 6) + integer(year + 1, 4);
            // Turns the text round into the order of a dBase date: 14.05.2031 becomes 20310514.
            auto dbase = [](const std::string& d) { return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2); };
            const std::string key = c.name.substr(0, 3) + cellText(c, w);
            const std::string_view com = std::string_view(c.com).substr(0, 20);
            // A marker record carries a letter in HZ and no RANDWERT; a valued record carries
            // RANDWERT, one below the excavation level, and no letter.
            auto marker = [&](const std::string& d, char letter) {
                TLV::RecordValues r = nodeValues(c, w);
                r.set("datum", dbase(d)).set("hz", std::string(1, letter)).set("com", com);
                return r;
            };
            auto valued = [&](const std::string& d) {
                TLV::RecordValues r = nodeValues(c, w);
                r.set("datum", dbase(d)).set("randwert", static_cast<double>(c.level) - 1.0).set("com", com);
                return r;
            };
            Group g;
            g.key = key;
            // True when less than 0.5 of the layer would remain below the level: with level 50.0 a
            // bottom of 49.7 gives "z" records, a bottom of 45.0 the value 49.0. The bottom is
            // read as the list holds it now, and TGBFPARZ changes bottoms in this same list, so
            // the order of the calls can affect the choice.
            const bool full = c.bottom > c.level - 0.5f;
            g.records = {marker(before, 'h'), full ? marker(date, 'z') : valued(date),
                         full ? marker(after, 'z') : valued(after)};
            groups.push_back(g);
        }
        TLV::GEOWORK(caption, 100.0f);
    }
    // Each pair once, in the order of its first excavation: its "h" record,
    // then the records of every excavation of the pair.
    std::vector<TLV::RecordValues> records;
    std::map<std::string, std::vector<size_t>> ofPair;
    // Indices are added in rising order, so the front of each list is the pair's first excavation,
    // which the next loop relies on.
    for (size_t i = 0; i < groups.size(); ++i) ofPair[groups[i].key].push_back(i);
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::vector<size_t>& of = ofPair[groups[i].key];
        if (of.front() != i) continue;  // written with the pair's first
        for (const TLV::RecordValues& r : groups[i].records) records.push_back(r);
        // Later excavations leave out their record 0, the "h" one. A pair excavated twice thus
        // gives 3 + 2 = 5 records.
        for (size_t j = 1; j < of.size(); ++j) {
            records.push_back(groups[of[j]].records[1]);
            records.push_back(groups[of[j]].records[2]);
        }
    }
    count = static_cast<int32_t>(records.size());
    if (!TLV::writeNewTable(header, path, records, status)) return CATERR("tgbfrabe");
}

// Gives each record of an existing boundary table the date of a matching excavation in datum_tgb.
// A false result with status 0 means that the field is missing and the user has been told; the
// other failures return a status above 0.
bool TGBFRABU(std::string_view path, std::string_view prefix, int32_t& status) {
    status = 0;
    const MiningRun& run = miningRun();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tgbfrabu");
        return false;
    };
    // Only 1 and 2 are accepted because the layout also serves as the code width for magnifierOf.
    const int32_t layout = GRID::gridDescription().layoutKind;
    if (layout != 1 && layout != 2) {
        CATMESS("TALVERON", 310, CatValues{}, status);
        return fail();
    }
    TLV::DBOPEN(path, status);
    if (status != 0) return fail();
    const int32_t width = TLV::DBFIELDL("datum_tgb");
    if (width == 0) {
        const bool en = INSTALL.language == 1;
        const std::string p = FIXEDTEXT::trimRight(prefix);
        const std::vector<std::string> lines = {
            " ", en ? "Field datum_tgb not found," : "Feld datum_tgb existiert nicht,",
            en ? "update " + p + "rabe.dbf is impossible." : "update " + p + "rabe ist unm\xF6glich."};
        TLV::GRWMESSG(lines, 3, 1);
        // The result of closing goes into its own variable so that status stays 0 for the missing
        // field.
        int32_t closing = 0;
        TLV::DBCLOS(closing);
        return false;
    }
    const int32_t datumAt = TLV::DBPOSITION("datum"), datumWidth = TLV::DBFIELDL("datum");
    // The magnifiers that some excavation touches, and the list's entries
    // of each column in list order (by date first).
    std::array<bool, 100> marked{};
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<const CellChange*>> ofColumn;
    for (const CellChange& c : run.changes) {
        // Dump entries mark their magnifier too; whether an entry is an excavation is tested only
        // when a record is matched. The marks spare records of other magnifiers the search in the
        // map.
        if (c.magnifier >= 0 && c.magnifier < 100) marked[static_cast<size_t>(c.magnifier)] = true;
        ofColumn[{c.magnifier, c.column, c.row}].push_back(&c);
    }
    const std::string file = [&] {
        const std::string p = FIXEDTEXT::trimRight(path);
        const size_t slash = p.find_last_of(INSTALL.pathSeparator);
        return slash == std::string::npos ? p : p.substr(slash + 1);
    }();
    const std::string caption = FIXEDTEXT::fit("Update " + file, 32);
    TLV::GEOWORK(caption, 0.0f);
    const int32_t records = DBASE::TABLE.recordCount;
    int32_t done = 0;
    const bool passed = TLV::updateRecords([&](std::string& text, bool& changed) {
        ++done;
        TLV::GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(done) / static_cast<float>(std::max(records, 1)));
        std::string stamp;
        std::string lupe;
        bool e1 = false, e2 = false, e3 = false, e4 = false;
        TLV::DBASCI(text, "lupe", lupe, e1);
        int32_t is = 0, jz = 0, mg = 0;
        TLV::DBINT(text, "is", is, e2);
        TLV::DBINT(text, "jz", jz, e3);
        TLV::DBINT(text, "mg", mg, e4);
        // A failed layer stops the whole update, whereas a failed magnifier code counts as the
        // main grid and a failed column or row only leaves the record without a match.
        if (e4) {
            DBASE::DBDISCARD();
            GRID::pathMessage("TALVERON", 20, path, status);
            return false;
        }
        const int32_t magnifier = e1 ? 0 : magnifierOf(lupe, layout);
        // Field positions count from 1, hence the subtraction. Without a usable date field the
        // eight blanks sort before any digits, so no excavation date passes the test below.
        const std::string own = datumAt > 0 && datumWidth >= 8
                                    ? text.substr(static_cast<size_t>(datumAt - 1), 8)
                                    : std::string(8, ' ');
        if (magnifier >= 0 && magnifier < 100 && marked[static_cast<size_t>(magnifier)] && !e2 && !e3) {
            const auto column = ofColumn.find({magnifier, is, jz});
            for (const CellChange* entry : column == ofColumn.end() ? std::vector<const CellChange*>{} : column->second) {
                const CellChange& c = *entry;
                if (!c.excavation()) continue;
                // Layer 0 in the record matches an excavation in any layer of the column.
                if (mg != 0 && mg != c.layer) continue;
                const std::string date = c.dbaseDate();
                // Year, month and day in this order compare as text like dates. With entries of
                // 20310514 and 20310520 and an own date of 20310601, the first fits and the loop
                // stops, so the earliest date is stamped; this needs the list sorted by date.
                if (date > own) continue;
                stamp = date;
                break;
            }
        }
        // The stamp goes into a copy, and the record is reported as changed only if the text
        // differs, so a record that already has its stamp is left alone.
        std::string stamped = text;
        if (!TLV::writeField(stamped, "datum_tgb", stamp, done, path, status)) {
            DBASE::DBDISCARD();
            return false;
        }
        if (stamped != text) {
            text = stamped;
            changed = true;
        }
        return true;
    }, status);
    if (!passed) return fail();
    TLV::GEOWORK(caption, 100.0f);
    return true;
}

}  // namespace MINING
