// The lake configuration files "seen.cfg" and "seen_isoth.cfg": their
// defaults and their reading into the lake table; the pit lake state of the
// run and the shared database folder.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/lake_config_select.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_rivers.h"
#include "pit_lakes.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

// Holds the pit lake state of the run, writes default configuration files from a lake-level table
// and reads such files back into the type table in PIT_LAKES. Both readers work alike: each line
// is split into name, values and optional date, the records are gathered in an Entries selection,
// lakes the file lacks are appended, and reorder then stores the rows by lake number. Both fill
// the same table, so a later successful reading replaces an earlier one. Failures come back in
// status as nonzero values. ISOFALTER finds the shared database folder once and keeps it in the
// same state object.
PitLakeState PIT_LAKES;

// Replacing the whole object also drops the remembered shared folder and the two flags for lines
// already shown, so the next reading reports missing lakes again and ISOFALTER looks its folder up
// afresh.
void resetPitLakes() {
    PIT_LAKES = PitLakeState{};
}
VELDRA_SUBSYSTEM(pit_lakes, resetPitLakes)

namespace {
// Index into the flat type table, stored column by column with both numbers counted from 1: lake 3
// in column 2 is element kLakes + 2. It does no range check, so inTable has to be asked first.
constexpr size_t at(int32_t lake, int32_t column) {
    return static_cast<size_t>(column - 1) * PITLAKES::kLakes + static_cast<size_t>(lake - 1);
}
bool inTable(int32_t lake, int32_t column) {
    return lake >= 1 && lake <= PITLAKES::kLakes && column >= 1 && column <= PITLAKES::kColumns;
}
// Target for writes outside the table. The non-const type() must return a reference even for a
// lake or column that does not exist, and whatever is stored here is overwritten on the next
// access of that kind.
int32_t g_spare = PITLAKES::kIgnored;
}  // namespace

int32_t& PitLakeState::type(int32_t lake, int32_t column) {
    if (!inTable(lake, column)) {
        // Lakes and columns beyond the table are ignored.
        g_spare = PITLAKES::kIgnored;
        return g_spare;
    }
    return itype[at(lake, column)];
}

// Reading outside the table gives kIgnored, the same value a cell has after the table is cleared,
// so callers need no range check of their own.
int32_t PitLakeState::type(int32_t lake, int32_t column) const {
    return inTable(lake, column) ? itype[at(lake, column)] : PITLAKES::kIgnored;
}

// Entry of a lake and layer, both counted from 1, with all lakes of layer 1 stored first, then
// those of layer 2. An entry outside the ranges, or past the end of a table shorter than lakes
// times layers, gives a blank name and a level of -1e38, which the level tests below take as no
// level. The static object keeps the returned reference valid.
const LakeLevel& LakeLevels::at(int32_t lake, int32_t layer) const {
    static const LakeLevel none{"    ", -1e38f};
    if (lake < 1 || lake > lakes || layer < 1 || layer > layers) return none;
    const size_t k = static_cast<size_t>(layer - 1) * static_cast<size_t>(lakes) + static_cast<size_t>(lake - 1);
    return k < table.size() ? table[k] : none;
}

// The name is taken from the layer 1 entry alone and brought to exactly 4 characters, so names can
// be compared directly; an unknown lake gives four blanks.
std::string LakeLevels::name(int32_t lake) const {
    return FIXEDTEXT::fit(at(lake, 1).name, 4);
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Reports message 20 with the file name and puts the owner on the traceback. Callers test status
// for nonzero, so a message that leaves it at 0 or below still has to end as an error, here 4.
void ioMessage(std::string_view file, std::string_view owner, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(file), 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    if (status <= 0) status = 4;
    CATERR(owner);
}

void plainMessage(int32_t number, std::string_view owner, int32_t& status) {
    CATMESS("GEOISOL", number, CatValues{}, status);
    if (status <= 0) status = 4;
    CATERR(owner);
}

// GEOISOL 630: a lake line with a type that is none of 1 to 4.
void unknownLakeType(const std::string& path, const std::string& lake, int32_t type, int32_t& status) {
    CatValues v;
    // The end of a long path tells more than its start, so the last 64 characters are kept: a path
    // of 80 characters loses its first 16.
    v.a(FIXEDTEXT::fit(lake, 4), 4).i(type).a(FIXEDTEXT::fit(path.size() > 64 ? path.substr(path.size() - 64) : path, 64), 64);
    CATMESS("GEOISOL", 630, v, status);
    if (status <= 0) status = 4;
    CATERR("seencfg_rd");
}

// A line to the console and the protocol.
void tell(std::string_view line) {
    const std::string text = FIXEDTEXT::trimRight(line);
    CONSOLE::writeLine(text);
    CATLIN(text);
}

std::string i3(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%3d", v);
    return b;
}

// Lines 1 to 9 of a configuration file.
std::string head(bool byAquifer) {
    std::string s;
    for (const std::string& line : LAKEFILES::configHead(english(), byAquifer)) s += line + "\n";
    return s;
}

// The lake names in ascending byte order (a blank list of 250 entries with
// the model's names first, sorted by selection).
std::vector<std::string> sortedNames(const LakeLevels& levels) {
    // The list grows beyond kLakes when the model has more lakes, so the loop below cannot write
    // past its end.
    std::vector<std::string> names(static_cast<size_t>(std::max(PITLAKES::kLakes, levels.lakes)), "    ");
    for (int32_t i = 1; i <= levels.lakes; ++i) names[static_cast<size_t>(i - 1)] = levels.name(i);
    // Bytes are compared as unsigned because plain char may be signed; an accented letter above
    // 127 would otherwise sort before the ASCII letters. Exactly four bytes are read, which the
    // fixed length of the names guarantees.
    auto less = [](const std::string& a, const std::string& b) {
        for (size_t k = 0; k < 4; ++k) {
            const auto ca = static_cast<unsigned char>(a[k]), cb = static_cast<unsigned char>(b[k]);
            if (ca != cb) return ca < cb;
        }
        return false;
    };
    for (size_t p = 0; p < names.size(); ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < names.size(); ++q)
            if (less(names[q], names[best])) best = q;
        std::swap(names[p], names[best]);
    }
    return names;
}

// The records of a default file, one per entry of the sorted list that
// names a lake, with the values of its first lake.
std::string records(const LakeLevels& levels, const std::vector<std::vector<int32_t>>& values) {
    std::string s;
    for (const std::string& n : sortedNames(levels)) {
        for (int32_t i = 1; i <= levels.lakes; ++i) {
            // The blank entries that pad the list match no lake and give no record, unless a lake
            // itself has a blank name.
            if (levels.name(i) != n) continue;
            s += LAKEFILES::configRecord(n, values[static_cast<size_t>(i - 1)]) + "\n";
            break;
        }
    }
    return s;
}

void writeDefault(std::string_view file, const std::string& content, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure to create the folder is not reported here; it shows up when the file cannot be
    // written below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!SAFEFILE::writeFile(path, content)) ioMessage(path, "isorebrd", status);
}

}  // namespace

// Writes a default seen.cfg with one value per layer: 1 where the lake has a level, 3 for a layer
// without one above such a layer, and kIgnored below the last level. With four layers and a level
// in layer 3 alone, the row becomes 3, 3, 1, kIgnored.
void SEENCFG_CR(const LakeLevels& levels, std::string_view file, int32_t& status) {
    std::string s = head(false);
    s += LAKEFILES::layerLine(levels.layers) + "\n*\n";
    std::vector<std::vector<int32_t>> values(static_cast<size_t>(levels.lakes));
    for (int32_t i = 1; i <= levels.lakes; ++i) {
        std::vector<int32_t>& row = values[static_cast<size_t>(i - 1)];
        row.assign(static_cast<size_t>(levels.layers), PITLAKES::kIgnored);
        for (int32_t d = 1; d <= levels.layers; ++d)
            if (levels.at(i, d).level > -1e35f) row[static_cast<size_t>(d - 1)] = 1;
        // Layers above a layer with a level that lack one: shown.
        for (int32_t d = 1; d <= levels.layers; ++d) {
            // Only layers with a level fill those above them. The 3s set here are not 1, so they
            // start no filling of their own when the loop reaches them.
            if (row[static_cast<size_t>(d - 1)] != 1) continue;
            for (int32_t e = 1; e < d; ++e)
                if (row[static_cast<size_t>(e - 1)] != 1) row[static_cast<size_t>(e - 1)] = 3;
        }
    }
    s += records(levels, values);
    writeDefault(file, s, status);
}

// Writes a default seen_isoth.cfg that gives every lake type 3 in each theme of present. The line
// with the aquifer numbers has to come before the records, since SEENCFG_ISOTH_RD rejects a record
// it meets before that line.
void SEENCFG_ISOTH_CR(const LakeLevels& levels, std::span<const int32_t> present, std::string_view file,
                      int32_t& status) {
    std::string s = head(true);
    s += LAKEFILES::aquiferLine(present) + "\n";
    std::vector<std::vector<int32_t>> values(static_cast<size_t>(levels.lakes),
                                             std::vector<int32_t>(present.size(), 3));
    s += records(levels, values);
    writeDefault(file, s, status);
}

namespace {

// One record of a configuration file as read.
struct Record {
    std::string name;  // 4 characters
    std::string values;
};


// The optional start date after the values; false when the rest carries
// none.
bool startDate(const std::string& rest, double& s) {
    std::string date;
    // Without a date s keeps the caller's value, so it means something only together with a true
    // result.
    if (!LAKEFILES::recordDate(rest, date)) return false;
    s = 0.0;
    GEODAD(date, s, 1);
    return true;
}

// The record list of a reading: the names and their value rows, chosen
// by the rules both programs share (lake_config_select.h) against the
// current simulation date.
static_assert(PITLAKES::kColumns == LAKECONFIG::kColumns);
struct Entries : LAKECONFIG::Selection {
    template <typename Duplicate>
    void take(const std::string& n, const std::array<int32_t, PITLAKES::kColumns>& row, bool dated, double s,
              Duplicate&& duplicate) {
        // The model time is counted from the reference date, so adding that date puts it on the
        // scale of the start dates in the file. The sum is formed in double to keep the fraction
        // of a day beside a large day number.
        Selection::take(n, row, dated, s, static_cast<double>(outputModelTime()) + MODEL_REFERENCE_DATE,
                        duplicate);
    }
    // The lake-level table's lakes that the file lacks, appended (the lines
    // about them shown when show).
    template <typename Row>
    void missing(const LakeLevels& levels, bool show, Row&& rowOf) {
        // Tracks whether a lake was missing, so that the blank lines around the block of messages
        // appear only when the block has content.
        bool any = false;
        for (int32_t i = 1; i <= levels.lakes; ++i) {
            const std::string n = levels.name(i);
            if (has(n)) continue;
            if (show) {
                if (!any) CONSOLE::writeLine("");
                tell(n + (english() ? " not defined in seen.cfg" : " nicht in seen.cfg definiert"));
            }
            any = true;
            append(n, rowOf(i));
        }
        if (show && any) CONSOLE::writeLine("");
    }
    // The rows in the order of the lake-level table, columns 1 to n.
    void reorder(const LakeLevels& levels, int32_t n) {
        // Run this after missing(): a lake without an entry is skipped and keeps what the table
        // already holds. File entries for lakes outside the level table get no row, and lake
        // numbers above kLakes fall into the ignored cell of type().
        for (int32_t i = 1; i <= levels.lakes; ++i) {
            const auto j = std::find(names.begin(), names.end(), levels.name(i));
            if (j == names.end()) continue;
            const auto& row = rows[static_cast<size_t>(j - names.begin())];
            for (int32_t c = 1; c <= std::min(n, PITLAKES::kColumns); ++c)
                PIT_LAKES.type(i, c) = row[static_cast<size_t>(c - 1)];
        }
        PIT_LAKES.names = names;
    }
};


}  // namespace

// Reads seen.cfg, whose records carry one type per layer. The table is cleared before the outcome
// is known, so a missing file or a bad record leaves every cell at kIgnored; a missing file is no
// error. Rows reach the table only after the whole file has been read.
void SEENCFG_RD(std::string_view file, const LakeLevels& levels, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    bool exists = false;
    if (!LAKECONFIG::inquire(path, exists, status, "seencfg_rd", 4)) return;
    std::fill(PIT_LAKES.itype.begin(), PIT_LAKES.itype.end(), PITLAKES::kIgnored);
    if (!exists) return;
    const int32_t N = std::min(levels.layers, PITLAKES::kColumns);
    Entries entries;
    bool failed = false;
    const bool read = LAKECONFIG::readLines(path, [&](const std::string& text) {
        std::string name, rest;
        LAKEFILES::splitRecord(text, name, rest);
        std::array<int32_t, PITLAKES::kColumns> row;
        row.fill(PITLAKES::kIgnored);
        // All layers are read, even those beyond the table's columns. GEOINT takes each number off
        // the front of rest, so stopping early would leave values where the start date is
        // expected.
        for (int32_t d = 1; d <= levels.layers; ++d) {
            int32_t v = 0, flag = 0;
            GEOINT(rest, v, flag);
            if (flag != 0) {
                ioMessage(path, "seencfg_rd", status);
                failed = true;
                return false;
            }
            // Zero has its own message here, ahead of the general type check; in seen_isoth.cfg
            // the same value is accepted.
            if (v == 0) {
                plainMessage(160, "seencfg_rd", status);
                failed = true;
                return false;
            }
            if (!LAKEFILES::lakeTypeKnown(v)) {
                unknownLakeType(path, name, v, status);
                failed = true;
                return false;
            }
            if (d <= N) row[static_cast<size_t>(d - 1)] = v;
        }
        double s = 0.0;
        const bool dated = startDate(rest, s);
        entries.take(name, row, dated, s, [&](const std::string& n) {
            tell(n + (english() ? " is already defined in seen.cfg" : " ist bereits in seen.cfg definiert"));
        });
        return true;
    }, [&] { ioMessage(path, "seencfg_rd", status); });
    // read covers trouble with the file and failed a record the callback turned down; either way
    // the error is already reported and the gathered entries are dropped.
    if (!read || failed) return;
    // Missing lakes are announced on the first complete reading only. Later readings still append
    // their rows, but silently.
    const bool show = !PIT_LAKES.seenMissingShown;
    PIT_LAKES.seenMissingShown = true;
    entries.missing(levels, show, [](int32_t) {
        std::array<int32_t, PITLAKES::kColumns> row;
        row.fill(PITLAKES::kIgnored);
        return row;
    });
    entries.reorder(levels, N);
}

// Reads seen_isoth.cfg, where values belong to numbered themes instead of layers. Unlike
// SEENCFG_RD it returns before clearing when the file is missing, so types from an earlier reading
// stay in force.
void SEENCFG_ISOTH_RD(std::string_view file, const LakeLevels& levels, std::span<const int32_t> present,
                      int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(file);
    bool exists = false;
    PIT_LAKES.presentCount = std::min(static_cast<int32_t>(present.size()), PITLAKES::kColumns);
    if (!LAKECONFIG::inquire(path, exists, status, "seencfg_rd", 4)) return;
    if (!exists) return;
    std::fill(PIT_LAKES.itype.begin(), PIT_LAKES.itype.end(), PITLAKES::kIgnored);
    int32_t M = std::min(static_cast<int32_t>(present.size()), PITLAKES::kColumns);
    std::vector<int32_t> isoth;
    bool haveIsoth = false, failed = false;
    std::array<int32_t, PITLAKES::kColumns> row{};
    Entries entries;
    const bool read = LAKECONFIG::readLines(path, [&](const std::string& text) {
        if (LAKEFILES::isAquiferLine(text)) {
            // Blanks or colons separate the numbers.
            std::string rest = text.substr(5);
            std::replace(rest.begin(), rest.end(), ':', ' ');
            // A further line of this kind replaces the list, and the records after it are read
            // against the new numbers.
            isoth.clear();
            while (!FIXEDTEXT::isBlank(rest)) {
                int32_t v = 0, flag = 0;
                GEOINT(rest, v, flag);
                if (flag != 0) {
                    ioMessage(path, "seencfg_rd", status);
                    failed = true;
                    return false;
                }
                isoth.push_back(v);
            }
            std::string missing;
            for (const int32_t a : present)
                if (std::find(isoth.begin(), isoth.end(), a) == isoth.end()) missing += i3(a);
            if (!missing.empty()) tell((english() ? "Missing ISOTH in cfg:" : "Fehlende ISOTH in cfg:") + missing);
            M = std::min(M, static_cast<int32_t>(isoth.size()));
            row.fill(0);
            haveIsoth = true;
            return true;
        }
        // Without the list of themes the values of a record cannot be assigned to columns, so
        // reading stops at once.
        if (!haveIsoth) {
            plainMessage(170, "seencfg_rd", status);
            failed = true;
            return false;
        }
        std::string name, rest;
        LAKEFILES::splitRecord(text, name, rest);
        row.fill(0);
        // The values follow the order of the file's theme list, while the columns follow present.
        // With present 2, 5, 7, a file list of 7, 2, 5 and the values 1, 3, 4, the row becomes 3,
        // 4, 1.
        for (const int32_t a : isoth) {
            int32_t v = 0, flag = 0;
            GEOINT(rest, v, flag);
            if (flag != 0) {
                ioMessage(path, "seencfg_rd", status);
                failed = true;
                return false;
            }
            // 0 stands for a theme the lake leaves out.
            if (v != 0 && !LAKEFILES::lakeTypeKnown(v)) {
                unknownLakeType(path, name, v, status);
                failed = true;
                return false;
            }
            // The value of a theme the model does not have is read and checked like the others,
            // then dropped, so the values behind it keep their places.
            const auto k = std::find(present.begin(), present.end(), a);
            if (k != present.end() && k - present.begin() < PITLAKES::kColumns)
                row[static_cast<size_t>(k - present.begin())] = v;
        }
        double s = 0.0;
        const bool dated = startDate(rest, s);
        entries.take(name, row, dated, s, [&](const std::string& n) {
            tell(n + (english() ? " is already defined in seen_isoth.cfg"
                                : " ist bereits in seen_isoth.cfg definiert"));
        });
        return true;
    }, [&] { ioMessage(path, "seencfg_rd", status); });
    if (!read || failed) return;
    const bool show = !PIT_LAKES.isothMissingShown;
    PIT_LAKES.isothMissingShown = true;
    entries.missing(levels, show, [&](int32_t i) {
        std::array<int32_t, PITLAKES::kColumns> r;
        r.fill(PITLAKES::kIgnored);
        // Ends as the last layer whose level is within the bounds; the -1e38 of an absent entry
        // fails the lower one. Gaps are filled as well: levels in layers 1 and 3 alone set columns
        // 1 to 3 to type 1, and a lake without levels stays at kIgnored throughout.
        int32_t highest = 0;
        for (int32_t d = 1; d <= std::min(levels.layers, PITLAKES::kColumns); ++d) {
            const float z = levels.at(i, d).level;
            if (z > -5e37f && z < 1.1e38f) highest = d;
        }
        for (int32_t d = 1; d <= highest; ++d) r[static_cast<size_t>(d - 1)] = 1;
        return r;
    });
    entries.reorder(levels, M);
    PIT_LAKES.presentCount = M;
}

// Gives the shared database folder. It is worked out on the first successful call and remembered,
// so a later change of the path option has no effect until the state is reset. After a failure
// nothing is remembered and the next call tries again.
void ISOFALTER(std::string& folder, int32_t& status) {
    status = 0;
    if (!PIT_LAKES.sharedFolder) {
        std::string data;
        int32_t sp = 0, blk = 0;
        FILENAME("geodbs", data, sp, blk, status);
        if (status != 0) {
            if (status < 0) status = 4;
            CATERR("isofalte");
            return;
        }
        const std::string item = FIXEDTEXT::trimRight(PATHOPTION());
        const char sep = INSTALL.pathSeparator;
        if (item.empty()) {
            // An empty text is a remembered result too, distinct from a folder not yet looked up,
            // and it is returned without a separator.
            PIT_LAKES.sharedFolder = std::string();
        } else {
            // Backwards from the last character, or the one before it when
            // that is the separator.
            const size_t end = item.back() == sep ? item.size() - 1 : item.size();
            // Finds the separator in front of the last path component: with "/" both "/a/b" and
            // "/a/b/" give "/a/". An option with no such separator, or one that is the separator
            // alone, leads to the data folder instead. The test for 0 keeps end - 1 from wrapping
            // round to a huge position.
            const size_t i = end == 0 ? std::string::npos : item.rfind(sep, end - 1);
            PIT_LAKES.sharedFolder = i == std::string::npos ? FIXEDTEXT::trimRight(data) : item.substr(0, i + 1);
            // Always ending with the separator (the data folder may lack it).
            std::string& f = *PIT_LAKES.sharedFolder;
            if (!f.empty() && f.back() != sep) f.push_back(sep);
        }
    }
    folder = *PIT_LAKES.sharedFolder;
}
