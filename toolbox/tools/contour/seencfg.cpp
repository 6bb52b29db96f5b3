/*
 * Turns the lakes of a saved boundary array into a lake configuration file, and reads such a file
 * back into the shared table LAKE_TYPES. Both writers build the head and column line, let
 * defaults() refill LAKE_TYPES and format the lake lines from it, then hand the text to write().
 * Both readers parse line by line, collect the lakes in a Selection that settles dated repeats
 * against the map's date, and only then copy the result into LAKE_TYPES through keep(). Each call
 * starts the type table afresh, so the table reflects the last file written or read.
 */
#include "seencfg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/lake_config_select.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/messagepath.h"

namespace GEOISOL {

// One table for the whole program run: the writers and readers below change it in place, so a
// caller must use its contents before the next of these calls.
LakeTypes LAKE_TYPES;

void resetLakeTypes() {
    LAKE_TYPES = LakeTypes{};
}

// keep() indexes the rows of a Selection with kLakeColumns, so the two widths must agree.
static_assert(kLakeColumns == LAKECONFIG::kColumns);

int32_t LakeTypes::type(int32_t lake, int32_t column) const {
    // Outside the table the answer is 4, the type of an ignored lake, so callers may ask for a
    // column beyond 99 without a check of their own.
    if (lake < 1 || lake > kLakeNames || column < 1 || column > kLakeColumns) return 4;
    // The table is stored column by column, 250 lakes each, with 1-based arguments: lake 3 in
    // column 2 lies at 1 * 250 + 2 = 252.
    return types[static_cast<size_t>(column - 1) * kLakeNames + static_cast<size_t>(lake - 1)];
}

void LakeTypes::set(int32_t lake, int32_t column, int32_t value) {
    // Values outside the table are dropped silently. defaults() relies on this for lakes cut from
    // the list and for columns it has not limited.
    if (lake < 1 || lake > kLakeNames || column < 1 || column > kLakeColumns) return;
    types[static_cast<size_t>(column - 1) * kLakeNames + static_cast<size_t>(lake - 1)] = value;
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The four characters packed into a real's bits, the first in the high
// byte.
std::string packed(float v) {
    // The bits are copied, not converted, and taken apart by shifts, so the result does not depend
    // on the byte order of the machine: the bits 0x72616E64 give "rand".
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    std::string s(4, ' ');
    for (int k = 0; k < 4; ++k) s[static_cast<size_t>(k)] = static_cast<char>((u >> (24 - 8 * k)) & 0xFF);
    return s;
}

// Column numbers are stored as reals; rounding instead of truncating makes 2.9999 column 3.
int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}

void ioFault(std::string_view file, std::string_view owner, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(file), 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    // The callers take a positive status as failure, so one is forced whatever the message call
    // left there.
    if (status <= 0) status = 1;
    CATERR(owner);
}

// The file name with the part behind its last separator replaced.
std::string beside(std::string_view file, std::string_view name) {
    const std::string f = FIXEDTEXT::trimRight(file);
    const size_t sep = f.rfind(INSTALL.pathSeparator);
    // A name without a separator has no folder part, and the result is then the bare new name.
    return (sep == std::string::npos ? std::string() : f.substr(0, sep + 1)) + std::string(name);
}

// Lines 1 to 9 as the tool box writes them.
std::string head(bool byTheme) {
    std::vector<std::string> lines = LAKEFILES::configHead(english(), byTheme);
    if (english()) lines[1] = "* Handling of lakes in isoline Map";
    if (!english() && byTheme) lines[8] = "* Name Itype [Startdatum optional]";
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// A lake line with its optional start date, chosen against the map's date.
void take(LAKECONFIG::Selection& chosen, const std::string& name, const LAKECONFIG::Row& row, const std::string& rest,
          std::optional<double> shown);

// One box for the lakes beyond the list's room.
void dropped(std::string_view file, size_t lakes) {
    // The count must be the one before the list is cut: 253 lakes report 3 dropped.
    if (lakes <= static_cast<size_t>(kLakeNames)) return;
    const std::string n = std::to_string(lakes - static_cast<size_t>(kLakeNames));
    TLV::DAFFIRM(english() ? FIXEDTEXT::trimRight(file) + ": only the first 250 lakes are used, " + n + " dropped"
                           : FIXEDTEXT::trimRight(file) + ": nur die ersten 250 Seen werden verwendet, " + n +
                                 " nicht",
                 1);
}

// The default types of the saved array's lakes in n columns, the list and
// table set to them, and their lines.
std::string defaults(std::string_view file, std::span<const float> saved, int32_t columns, int32_t n) {
    // Names and types are both replaced here, so no lake of an earlier map remains in the list.
    LAKE_TYPES = LakeTypes{};
    const std::vector<SavedLake> lakes = savedLakes(saved, columns);
    std::vector<std::string> names;
    for (const SavedLake& l : lakes)
        if (std::find(names.begin(), names.end(), l.name) == names.end()) names.push_back(l.name);
    // The bytes are compared as unsigned, otherwise characters above 0x7F would sort before the
    // ASCII letters wherever char is signed.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    // More lakes than the list holds: the list's first ones are written.
    dropped(file, names.size());
    if (names.size() > static_cast<size_t>(kLakeNames)) names.resize(static_cast<size_t>(kLakeNames));
    for (size_t k = 0; k < names.size(); ++k) LAKE_TYPES.names[k] = names[k];
    // A name cut from the full list is not found and gets the number 251, which set() ignores.
    auto number = [&](const std::string& name) {
        return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
    };
    // Two passes are needed: the 3s go in first, for all records, and the 1s afterwards, or a
    // later record of the same lake would overwrite a 1 with a 3. A lake in columns 2 and 4 of 5
    // ends as 3 1 3 1 4, the last one being the table's default.
    for (const SavedLake& l : lakes) {
        const int32_t c = std::min(nearest(l.where), kLakeColumns);
        for (int32_t d = 1; d <= c; ++d) LAKE_TYPES.set(number(l.name), d, 3);
    }
    for (const SavedLake& l : lakes) LAKE_TYPES.set(number(l.name), nearest(l.where), 1);
    std::string s;
    for (size_t k = 0; k < names.size(); ++k) {
        std::vector<int32_t> row(static_cast<size_t>(std::max(n, 0)));
        for (int32_t c = 1; c <= n; ++c) row[static_cast<size_t>(c - 1)] = LAKE_TYPES.type(static_cast<int32_t>(k) + 1, c);
        s += LAKEFILES::configRecord(names[k], row) + "\n";
    }
    return s;
}

void write(std::string& file, std::string_view name, const std::string& content, int32_t& status) {
    status = 0;
    // The caller's name is changed before anything is written, so it holds the new path after a
    // failure too.
    file = beside(file, name);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // An error in making the folder is not reported here; the write that follows then fails and
    // gives the message.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!SAFEFILE::writeFile(file, content)) return ioFault(file, "isorebrd", status);
    TLV::DAFFIRM(TLV::shownName(file) + (english() ? " saved" : " gespeichert"), 1);
}



// The name (three characters and a blank), the types and the start date of
// a lake line.
void lakeLine(const std::string& text, std::string& name, std::string& rest) {
    LAKEFILES::splitRecord(text, name, rest);
    // The same four-character form as savedLakes() builds, so names from a file and from the array
    // compare equal.
    name = FIXEDTEXT::fit(name, 3) + " ";
}

// Expects the rest of a lake line after its types have been taken off; a blank rest or one without
// a date means an undated line, which is no error.
bool startDate(const std::string& rest, double& start) {
    if (FIXEDTEXT::isBlank(rest)) return false;
    std::string date;
    if (!LAKEFILES::recordDate(rest, date)) return false;
    start = 0.0;
    TLV::GEODAD(date, start, 1);
    return true;
}

void take(LAKECONFIG::Selection& chosen, const std::string& name, const LAKECONFIG::Row& row, const std::string& rest,
          std::optional<double> shown) {
    double start = 0.0;
    const bool dated = startDate(rest, start);
    // The empty function discards the notes the selection would give, so a repeated lake raises no
    // box.
    chosen.take(name, row, dated, start, shown, [](const std::string&) {});
}

// The list and table from the lines chosen.
void keep(std::string_view file, const LAKECONFIG::Selection& chosen) {
    dropped(file, chosen.names.size());
    for (size_t k = 0; k < chosen.names.size() && k < static_cast<size_t>(kLakeNames); ++k) {
        LAKE_TYPES.names[k] = chosen.names[k];
        for (int32_t c = 1; c <= kLakeColumns; ++c)
            LAKE_TYPES.set(static_cast<int32_t>(k) + 1, c, chosen.rows[k][static_cast<size_t>(c - 1)]);
    }
}

}  // namespace

std::vector<SavedLake> savedLakes(std::span<const float> saved, int32_t columns) {
    std::vector<SavedLake> lakes;
    // The array's real length limits the walk, so a column count that is too large cannot read
    // past its end.
    const int64_t n = std::min<int64_t>(columns, static_cast<int64_t>(saved.size() / 4));
    for (int64_t c = 1; c <= n;) {
        const float* v = saved.data() + (c - 1) * 4;
        // The test for "rand" comes first because it decides the length whatever the second value
        // is. A wrong length would put the walk out of step and make it take the inside of a
        // record for the start of the next one.
        const int64_t length = packed(v[3]) == "rand" ? 3 : (v[1] < -5e37f || v[1] == 0.0f) ? 1 : 2;
        // A lake's second value also meets the one-column condition above, so lakes in
        // neighbouring columns are all found.
        if (v[1] > -1.05e38f && v[1] < -5e37f)
            lakes.push_back({static_cast<int32_t>(c), v[0], FIXEDTEXT::fit(packed(v[2]), 3) + " ", v[3]});
        c += length;
    }
    return lakes;
}

std::optional<double> mapDate(std::string_view label) {
    const std::string l = FIXEDTEXT::trimRight(label);
    const size_t point = l.rfind('.');
    // f, the 1-based position of the point, at least 7.
    if (l.empty() || point == std::string::npos || point + 1 < 7) return std::nullopt;
    auto part = [&](size_t from, size_t count) {
        return from < l.size() ? FIXEDTEXT::fit(l.substr(from, count), count) : std::string(count, ' ');
    };
    // For "h_201905.17" the point has index 8, which gives "17", "05" and "2019", thus 17.05.2019.
    std::string date = part(point + 1, 2) + "." + part(point - 2, 2) + "." + part(point - 6, 4);
    double t = 0.0;
    TLV::GEODAD(date, t, 1);
    return t;
}

void SEENCFG_CR(std::span<const float> saved, int32_t columns, int32_t layers, std::string& file, int32_t& status) {
    const int32_t n = std::clamp(layers, 0, kLakeColumns);
    std::string s = head(false);
    s += LAKEFILES::layerLine(n) + "\n*\n";
    // The target name is formed here already because write() changes file only later, while the
    // box about dropped lakes should name the new file.
    s += defaults(beside(file, "seen.cfg"), saved, columns, n);
    write(file, "seen.cfg", s, status);
}

void SEENCFG_ISOTH_CR(std::span<const float> saved, int32_t columns, std::span<const int32_t> themes,
                      std::string& file, int32_t& status) {
    // Columns are numbered by their position in themes, not by theme number, and themes beyond the
    // 99th get none.
    const auto n = static_cast<int32_t>(std::min<size_t>(themes.size(), kLakeColumns));
    std::string s = head(true);
    s += LAKEFILES::aquiferLine(themes.first(static_cast<size_t>(n))) + "\n";
    s += defaults(beside(file, "seen_isoth.cfg"), saved, columns, n);
    write(file, "seen_isoth.cfg", s, status);
}

namespace {

// GEOISOL 630: a lake line with a type that is none of 1 to 4.
void unknownLakeType(const std::string& path, const std::string& lake, int32_t type, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(lake, 4), 4).i(type).a(shortenedPath(path), 64);
    CATMESS("GEOISOL", 630, v, status);
    if (status <= 0) status = 1;
    CATERR("seencfg_rd");
}

}  // namespace

void SEENCFG_RD(std::string_view file, bool& exists, std::string_view mapLabel, int32_t layers, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    const std::optional<double> shown = mapDate(mapLabel);
    if (!LAKECONFIG::inquire(path, exists, status, "seencfg_rd", 1) || !exists) return;
    // Reached only when the file exists, so a missing file leaves the table as it was.
    LAKE_TYPES.reset();
    const int32_t n = std::clamp(layers, 0, kLakeColumns);
    LAKECONFIG::Selection chosen;
    LAKECONFIG::readLines(path, [&](const std::string& text) {
        std::string name, rest;
        lakeLine(text, name, rest);
        LAKECONFIG::Row row = LAKECONFIG::ignoredRow();
        // The loop runs to layers, not to n: with 120 layers all 120 types must be taken off the
        // line, or the leftover ones would be read as its date. Only the first 99 are kept.
        for (int32_t d = 1; d <= layers; ++d) {
            int32_t v = 0, flag = 0;
            TLV::GEOINT(rest, v, flag);
            if (flag != 0) {
                ioFault(path, "seencfg_rd", status);
                return false;
            }
            if (v == 0) {
                CATMESS("GEOISOL", 160, CatValues{}, status);
                if (status <= 0) status = 1;
                CATERR("seencfg_rd");
                return false;
            }
            if (!LAKEFILES::lakeTypeKnown(v)) {
                unknownLakeType(path, name, v, status);
                return false;
            }
            if (d <= n) row[static_cast<size_t>(d - 1)] = v;
        }
        // Comes after all types have passed, so a faulty line adds nothing to the selection.
        take(chosen, name, row, rest, shown);
        return true;
    }, [&] { ioFault(path, "seencfg_rd", status); });
    // What was read before a failing line stays.
    keep(path, chosen);
}

void SEENCFG_ISOTH_RD(std::string_view file, bool& exists, std::string_view mapLabel, std::span<const int32_t> themes,
                      int32_t& themeCount, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    const std::optional<double> shown = mapDate(mapLabel);
    if (!LAKECONFIG::inquire(path, exists, status, "seencfg_rd", 1) || !exists) return;
    LAKE_TYPES.reset();
    // The job's themes are fixed before themeCount can be lowered below; lake types are placed by
    // their position in this span.
    const std::span<const int32_t> job =
        themes.first(static_cast<size_t>(std::clamp<int32_t>(themeCount, 0, static_cast<int32_t>(themes.size()))));
    std::vector<int32_t> columnLine;
    bool haveColumns = false;
    LAKECONFIG::Row row{};
    LAKECONFIG::Selection chosen;
    LAKECONFIG::readLines(path, [&](const std::string& text) {
        if (text.compare(0, 5, "ISOTH") == 0) {
            std::string rest = text.substr(5);
            // A further column line replaces the earlier one and applies to the lake lines after
            // it.
            columnLine.clear();
            while (!FIXEDTEXT::isBlank(rest)) {
                int32_t v = 0, flag = 0;
                TLV::GEOINT(rest, v, flag);
                if (flag != 0) {
                    ioFault(path, "seencfg_rd", status);
                    return false;
                }
                columnLine.push_back(v);
            }
            std::string missing;
            for (const int32_t t : job)
                if (std::find(columnLine.begin(), columnLine.end(), t) == columnLine.end()) {
                    char b[16];
                    std::snprintf(b, sizeof b, "%3d", t);
                    missing += b;
                }
            if (!missing.empty()) {
                const std::string box =
                    (english() ? "Missing ISOTH in seen_isoth.cfg:" : "Fehlende ISOTH in seen_isoth.cfg:") + missing;
                // Missing themes are only announced, not treated as an error, and a text of more
                // than 200 characters shows no box at all.
                if (box.size() <= 200) TLV::DAFFIRM(box, 1);
            }
            themeCount = std::min<int32_t>(themeCount, static_cast<int32_t>(columnLine.size()));
            row.fill(0);
            haveColumns = true;
            return true;
        }
        // A lake line needs the column line before it.
        if (!haveColumns) return true;
        std::string name, rest;
        lakeLine(text, name, rest);
        // Starts at 0, not at the ignored type 4, so a job theme that the column line lacks keeps
        // 0 in the table.
        row.fill(0);
        for (const int32_t t : columnLine) {
            int32_t v = 0, flag = 0;
            TLV::GEOINT(rest, v, flag);
            if (flag != 0) {
                ioFault(path, "seencfg_rd", status);
                return false;
            }
            // 0 stands for a theme the lake leaves out.
            if (v != 0 && !LAKEFILES::lakeTypeKnown(v)) {
                unknownLakeType(path, name, v, status);
                return false;
            }
            // The file's column order may differ from the job's. With job themes 3 and 7, the
            // column line "ISOTH 7 3 12" and the types 1 2 4, theme 7 puts 1 in the second place
            // and theme 3 puts 2 in the first; the 4 of theme 12 is read, to stay in step, and
            // dropped.
            const auto k = std::find(job.begin(), job.end(), t);
            if (k != job.end() && k - job.begin() < kLakeColumns) row[static_cast<size_t>(k - job.begin())] = v;
        }
        take(chosen, name, row, rest, shown);
        return true;
    }, [&] { ioFault(path, "seencfg_rd", status); });
    // Runs after a failure as well, so the lakes accepted before the faulty line reach the table
    // while status reports the error.
    keep(path, chosen);
}

}  // namespace GEOISOL

// Registers the reset of the shared table under the name lake_types.
VELDRA_SUBSYSTEM(lake_types, GEOISOL::resetLakeTypes)
