// PHREEQC on the rows of the geochemistry table whose chemistry changed:
// every used row becomes one solution of the input file "phreeqc.inp",
// built from the project's input template, in batches of at most 999
// solutions; each batch is run, its log and error file are checked, and at
// the end the selected output of every batch ("phreeqNN.pun") is read back
// into the table: pe, pH, the element totals, the minerals and the
// molalities that the template asks for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "geochemistry.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

constexpr size_t kTemplateWidth = 256;
constexpr int32_t kTemplateLines = 100;
// Rows per input file. The read-back counts its rows against the same limit to know where one
// answer file ends and the next begins, so both passes must use this one constant.
constexpr int32_t kBatchSize = 999;
// With 999 solutions each, 50 batches carry at most 49,950 used rows. A row that would open batch
// 51 ends the run with TRANS 90.
constexpr int32_t kMaxBatches = 50;

std::string lower(std::string_view text) {
    std::string s(text);
    UNCAPSLK(s);
    return s;
}

bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// Batch 1 gives "phreeq01.pun". The two digits start at offset 6, which solutionLines relies on
// when it cuts the name for the "-file" line.
std::string batchFile(int32_t batch) {
    char name[32];
    std::snprintf(name, sizeof name, "phreeq%02d.pun", batch);
    return name;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The template, its molality species, the field names and the line flags,
// read once per run.
bool readTemplate(Geochemistry& chem, int32_t& status) {
    std::FILE* file = std::fopen(chem.templatePath.c_str(), "rb");
    if (file == nullptr) {
        fileMessage(80, chem.templatePath, status);
        return false;
    }
    chem.templateLines.clear();
    std::string line;
    bool tooLong = false;
    while (UNITS::readLine(file, line, kTemplateWidth)) {
        // A template with CR LF line ends would otherwise keep the carriage return, and the test
        // for "end" below would miss its line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The test stands before the append, so exactly 100 lines are accepted and a 101st is
        // refused. An "end" line leaves the loop first, so whatever follows it in the file does
        // not count.
        if (static_cast<int32_t>(chem.templateLines.size()) >= kTemplateLines) {
            tooLong = true;
            break;
        }
        chem.templateLines.push_back(FIXEDTEXT::fit(line, kTemplateWidth));
        if (FIXEDTEXT::trimRight(lower(line)) == "end") break;
    }
    std::fclose(file);
    if (tooLong) {
        fileMessage(80, chem.templatePath, status);
        return false;
    }
    // The molality species.
    chem.species.clear();
    for (const std::string& t : chem.templateLines) {
        // Only the first 80 characters are searched, so a species name further right is not seen
        // and one that crosses the limit is cut.
        const std::string head = lower(t.substr(0, 80));
        const size_t at = head.find("-molalities ");
        if (at == std::string::npos) continue;
        // Twelve is the length of "-molalities " with its blank. The loop below splits the
        // remainder at blanks, and several such lines add up in one species list.
        std::string rest = head.substr(at + 12);
        size_t p = 0;
        while (p < rest.size()) {
            while (p < rest.size() && rest[p] == ' ') ++p;
            size_t q = p;
            while (q < rest.size() && rest[q] != ' ') ++q;
            if (q > p) {
                Geochemistry::Species s;
                s.name = chemistryName(rest.substr(p, q - p));
                const char last = s.name.empty() ? ' ' : s.name.back();
                // The charge is a magnitude without sign, taken from the last character of the
                // converted name: "ca+2" becomes "ca_2" and gives 2, "na+" becomes "na_" and gives
                // 1. Any last character outside 2 to 5 counts as 1.
                s.charge = (last >= '2' && last <= '5') ? last - '0' : 1;
                chem.species.push_back(s);
            }
            p = q;
        }
    }
    // The names of the value fields.
    DBASE::DBOPEN(RUN.control.transport.transportOutput, status);
    if (status != 0) return false;
    chem.fieldNames = valueFieldNames();
    DBASE::DBCLOS(status);
    if (status != 0) return false;
    // A molality can only be stored where the table has a field of that name, so a species without
    // one ends the run with TRANS 135. The column is kept 1-based, as valueColumnStart and the
    // windows count.
    for (Geochemistry::Species& s : chem.species) {
        const auto f = std::find(chem.fieldNames.begin(), chem.fieldNames.end(), s.name);
        if (f == chem.fieldNames.end()) {
            CATMESS("TRANS", 135, CatValues{}, status);
            if (status == 0) status = 4;
            return false;
        }
        s.column = static_cast<int32_t>(f - chem.fieldNames.begin()) + 1;
    }
    // The line flags, up to the selected-output block.
    chem.lineFlags.assign(chem.templateLines.size(), 0);
    // A flag is the 1-based value column whose number replaces the one on the line; 0 leaves the
    // line as it stands. The loop stops at the selected-output block because element names there
    // are requests for output, not places for values.
    for (size_t n = 0; n < chem.templateLines.size(); ++n) {
        std::string& t = chem.templateLines[n];
        if (contains(lower(t), "selected_output")) break;
        const std::string trimmed = FIXEDTEXT::trimRight(t);
        // A line that holds nothing but "pe" takes the table's pe, column 1. One that begins with
        // "pe" but holds more falls to the next test and gets the fixed value 4 in the copy held
        // in memory; its flag stays 0.
        if (trimmed == "pe") {
            chem.lineFlags[n] = 1;
            continue;
        }
        if (lower(trimmed).rfind("pe", 0) == 0) {
            t = FIXEDTEXT::fit("pe                  4.000000E+00", kTemplateWidth);
            continue;
        }
        // chemistryName looks at the first ten characters only, so the name must have these to
        // itself: "Ca" padded to ten characters matches the field "ca", while "Ca 1.0" becomes "ca
        // 1_0" and matches nothing.
        const std::string key = chemistryName(t);
        for (size_t k = 0; k < chem.fieldNames.size(); ++k)
            if (!key.empty() && key == chem.fieldNames[k]) {
                chem.lineFlags[n] = static_cast<int32_t>(k) + 1;
                break;
            }
    }
    return true;
}

// The values of a row: index, cell text and the value columns (minerals
// scaled to moles); false when the row cannot be read.
struct RowValues {
    int32_t index = 0;
    std::string cell;
    std::vector<double> v;  // v[j - 1] = value column j
    double last = 0.0;      // the last value field as the table holds it
};
bool readRow(std::string_view text, int32_t columns, RowValues& row) {
    if (!readIntegerField(text.substr(0, std::min<size_t>(6, text.size())), row.index)) return false;
    // The cell text occupies characters 21 to 29, so a record shorter than 29 characters cannot
    // supply it.
    if (text.size() < static_cast<size_t>(kRowCellStart + 8)) return false;
    row.cell = std::string(text.substr(kRowCellStart - 1, 9));
    row.v.assign(static_cast<size_t>(columns), 0.0);
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    for (int32_t j = 1; j <= columns; ++j) {
        const size_t at = static_cast<size_t>(valueColumnStart(j) - 1);
        if (at + 15 > text.size()) return false;
        std::string field(text.substr(at, 15));
        double value = 0.0;
        int32_t flag = 0;
        if (FIXEDTEXT::isBlank(field)) {
            value = 0.0;
        } else {
            GEOREA8(field, value, flag);
            if (flag != 0) return false;
        }
        // Taken before the scaling below; the "moles" line of the template is filled from this
        // unscaled number.
        row.last = value;
        // Columns 1 and 2 are pe and pH and 3 to C + 1 the elements; from C + 2 on the table holds
        // millimoles. With C = 5, column 6 is passed on as it is and a 5 in column 7 becomes
        // 0.005. readBack multiplies the same columns by 1000.
        if (j >= C + 2) value *= 0.001;
        row.v[static_cast<size_t>(j - 1)] = value;
    }
    return true;
}

// A value into characters 20 to 32 of a template line; the line's first 32
// characters.
std::string valueLine(const std::string& line, double value) {
    // Everything behind character 32 is lost here, so a caller that needs a keyword from there
    // must append it again, as solutionLines does with "charge".
    std::string out = FIXEDTEXT::fit(line, 32);
    out.replace(19, 13, exponentText(value, 13, 6));
    return out;
}

// The output lines of template line n for one solution.
struct SolutionState {
    bool solutionPart = true;
    bool opening = false;  // the first solution of a batch, up to its "print" line
};
void solutionLines(Geochemistry& chem, size_t n, const RowValues& row, int32_t batch, SolutionState& s,
                   std::string& out) {
    // A reference into the stored template, not a copy: the "-file" replacement further down
    // changes the line for later batches as well.
    std::string& line = chem.templateLines[n];
    const std::string low = lower(line);
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    auto put = [&](const std::string& text) { out += text + "\n"; };
    // The tests run from the most specific to the general and nearly all return, so their order
    // decides what a line becomes. The first template line is settled by position alone and
    // carries the row's nine cell characters behind its text.
    if (n == 0) {
        put(FIXEDTEXT::trimRight(line) + " " + row.cell);
        return;
    }
    // Six ones are the placeholder for the volume number, written right-aligned over the same six
    // characters: volume 42 gives four blanks and "42". readBack later searches the answer for
    // this number to pair it with its row.
    const size_t mark = line.find("111111");
    if (mark != std::string::npos) {
        char index[16];
        std::snprintf(index, sizeof index, "%6d", row.index);
        std::string copy = line;
        copy.replace(mark, 6, std::string(index).substr(0, 6));
        put(FIXEDTEXT::trimRight(copy));
        return;
    }
    if (contains(low, "density")) {
        // Under unit code 5 the density line is left out of the solution.
        if (MODEL_TIME.densityUnit == 5) return;
        double sum = 0.0;
        for (int32_t j = 3; j <= C + 2 && j <= static_cast<int32_t>(row.v.size()); ++j) sum += row.v[static_cast<size_t>(j - 1)];
        char text[32];
        std::snprintf(text, sizeof text, "%10.6f", 1.0 + 1e-6 * sum);
        put(std::string("density   ") + text);
    }
    // From this line to the end of the template no values are filled in, even where a line names
    // an element. PHREEQCD sets the flag back to true before each solution.
    if (contains(low, "selected_output")) s.solutionPart = false;
    if (s.solutionPart) {
        if (low.rfind("x-", 0) == 0) {
            // Sum of charge times molality over the species of the template. For 0.001 of a
            // species with charge 2 and 0.003 of one with charge 1 it is 0.005. The molalities lie
            // in columns that readRow has already scaled to moles.
            double charge = 0.0;
            for (const Geochemistry::Species& sp : chem.species)
                if (sp.column >= 1 && sp.column <= static_cast<int32_t>(row.v.size()))
                    charge += sp.charge * row.v[static_cast<size_t>(sp.column - 1)];
            put(valueLine(line, charge));
            return;
        }
        const int32_t k = chem.lineFlags[n];
        if (k > 0 && k <= static_cast<int32_t>(row.v.size())) {
            put(valueLine(line, row.v[static_cast<size_t>(k - 1)]) + (contains(low, "charge") ? " charge" : ""));
            return;
        }
        if (contains(low, "moles")) {
            put(" " + exponentText(row.last, 13, 6) + " moles");
            return;
        }
    }
    // The first solution of a batch writes the output block in full, up to and including its
    // "print" line. Later solutions drop the lines named below, so that the block is defined once
    // per input file.
    if (s.opening) {
        // Points the run at the file that runBatch will look for: batch 2 gives "phreeq02.pun".
        // The new text still contains "-file", so the next batch finds the line and replaces it
        // again.
        if (contains(low, "-file")) line = FIXEDTEXT::fit("-file     phreeq" + batchFile(batch).substr(6), kTemplateWidth);
        put(line);
        if (contains(low, "print")) s.opening = false;
        return;
    }
    for (const char* skip : {"selected_output", "-file", "-totals", "-equilibrium", "-molalities"})
        if (contains(low, skip)) return;
    put(line);
}

// The log of a plain-heading run: warnings (TRANS 150) or errors (160),
// each naming it.
void checkLog(const std::string& result, int32_t& status) {
    const std::string path = result + "phreeqc.log";
    std::FILE* log = std::fopen(path.c_str(), "rb");
    // A log that does not exist counts as nothing to report.
    if (log == nullptr) return;
    bool warnings = false, errors = false;
    std::string line;
    // One line with "error" settles the result and ends the reading. Any other line that is not
    // blank, whatever it says, counts as a warning.
    while (!errors && UNITS::readLine(log, line, 80)) {
        const std::string low = lower(line);
        if (contains(low, "error")) errors = true;
        else if (!FIXEDTEXT::isBlank(low) && !(low.size() == 1 && low[0] == '\r')) warnings = true;
    }
    std::fclose(log);
    int32_t messageStatus = 0;
    if (errors) {
        fileMessage(160, path, status);
    } else if (warnings) {
        // The warning goes to a status of its own, so the caller's stays 0 and the run continues;
        // an error above sets the caller's status and ends it.
        CATMESS("TRANS", 150, CatValues().a(path.substr(0, std::min<size_t>(path.size(), 64)), 64), messageStatus);
    }
}

// Runs one batch and checks what it left.
bool runBatch(Geochemistry& chem, const std::string& result, int32_t batch, int32_t& status) {
    const std::string pun = result + batchFile(batch);
    int32_t ignored = 0;
    // Both files are removed before the start, so that what is found afterwards comes from this
    // run and not from an earlier step. A failed deletion is not reported.
    FILEDELETE(pun, ignored);
    FILEDELETE(result + "phreeqc.log", ignored);
    CONSOLE::writeLine("");
    runPhreeqc(true, status);
    if (status != 0) return false;
    // A run that left no answer: its file cannot be read.
    if (!exists(pun)) {
        fileMessage(80, pun, status);
        return false;
    }
    // The style is settled by the first answer of the run and kept for all later batches and
    // steps: 2 when the heading line has quoted names, 1 when it is plain. The log is examined for
    // style 1 only.
    if (chem.headingStyle == 0) {
        std::FILE* file = std::fopen(pun.c_str(), "rb");
        std::string first;
        if (file == nullptr || !UNITS::readLine(file, first, 1024)) {
            if (file != nullptr) std::fclose(file);
            fileMessage(80, pun, status);
            return false;
        }
        std::fclose(file);
        chem.headingStyle = contains(first, "\"") ? 2 : 1;
    }
    if (chem.headingStyle == 1) {
        checkLog(result, status);
        if (status != 0) return false;
    }
    // PHREEQCD deletes this file once before the first batch, so its presence here means that a
    // batch of the current call left it.
    if (exists(result + "error.inp")) {
        fileMessage(160, result + "error.inp", status);
        return false;
    }
    return true;
}

// The prepared heading line and data lines of the selected output.
std::string prepareHeading(std::string line, int32_t style) {
    line = lower(line);
    for (char& c : line)
        if (c == '\t' || (style == 1 && (c == '\r' || c == '\x1A'))) c = ' ';
    if (style == 1) {
        // The padding guarantees that characters 10 to 12, overwritten next, exist even in a short
        // heading.
        if (line.size() < 12) line.resize(12, ' ');
        line.replace(9, 3, "sum");
    }
    // The same substitution as in chemistryName, which lets field names be searched in the
    // heading: "m_Ca+2" reads "m_ca_2" here. Quotes survive because the keys of style 2 contain
    // them.
    for (char& c : line)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '"')) c = '_';
    return line;
}
std::string prepareData(std::string line, int32_t style) {
    // Each character is replaced by exactly one blank, so the data columns keep their positions
    // under the heading from which the windows were taken.
    for (char& c : line)
        if (c == '\t' || (style == 1 && (c == '\r' || c == '\x1A'))) c = ' ';
    return line;
}
// The leading solution ordinal of a data line, 0 when it has none.
int32_t ordinalOf(const std::string& line, int32_t style) {
    const size_t width = style == 2 ? 5 : 12;
    int32_t value = 0;
    // Solutions are counted from 1, so the 0 returned for an unreadable number never equals the
    // ordinal that readBack is waiting for.
    if (!readIntegerField(line.substr(0, std::min(width, line.size())), value)) return 0;
    return value;
}

// The windows of the value columns from the first heading of the run.
bool findWindows(Geochemistry& chem, const std::string& heading, const std::string& pun, int32_t& status) {
    const int32_t style = chem.headingStyle;
    // A window is the first and last character, 1-based and inclusive, of a column in the data
    // lines. The windows are found once and then serve every batch and step of the run, which
    // requires the selected output to keep its layout.
    chem.windows.assign(chem.fieldNames.size(), {0, 0});
    for (size_t c = 0; c < chem.fieldNames.size(); ++c) {
        const int32_t j = static_cast<int32_t>(c) + 1;
        const std::string& name = chem.fieldNames[c];
        bool molality = false;
        for (const Geochemistry::Species& s : chem.species) molality = molality || s.column == j;
        std::string key;
        if (style == 1) {
            key = j == 1 ? "pe" : j == 2 ? "ph" : molality ? "m_" + name : name;
        } else if (j <= 2) {
            key = std::string("\"     ") + (j == 1 ? "pe" : "ph") + "\"";
        } else if (molality) {
            key = "\"m_" + FIXEDTEXT::fit(name, 8) + "\"";
        } else {
            // The name is right-aligned in ten characters between quotes: "ca" gets eight blanks
            // in front. At most ten characters of the name are used, the length chemistryName
            // leaves.
            key = "\"" + std::string(10 - std::min<size_t>(10, name.size()), ' ') + name.substr(0, 10) + "\"";
        }
        const std::string trimmed = FIXEDTEXT::trimRight(key);
        const size_t at = heading.find(trimmed);
        if (at == std::string::npos) {
            CONSOLE::writeLine(trimmed + " not found");
            fileMessage(80, pun, status);
            return false;
        }
        const int32_t p = static_cast<int32_t>(at) + 1;
        if (style == 1) {
            // Plain headings are right-aligned over their numbers, so the window reaches left from
            // the end of the name. "pe" at character 30 gives 21 to 31, eleven characters; "ca" at
            // character 50 ends at 51 and gives 39 to 51, thirteen characters.
            if (j <= 2) {
                chem.windows[c] = {p - 9, p + 1};
            } else {
                const int32_t e = p - 1 + static_cast<int32_t>(trimmed.size());
                chem.windows[c] = {e - 12, e};
            }
        } else {
            // A quoted heading is as wide as its column, so the window is the key itself: 9
            // characters for pe and pH, 12 for the others.
            chem.windows[c] = j <= 2 ? std::array<int32_t, 2>{p, p + 8} : std::array<int32_t, 2>{p, p + 11};
        }
    }
    return true;
}

// Reads the selected output of every batch back into the table.
bool readBack(Geochemistry& chem, std::span<const double> volumes, const std::string& result, int32_t batches,
              int32_t& status) {
    const std::string& table = RUN.control.transport.transportOutput;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t n = volumes.size();
    const int32_t columns = static_cast<int32_t>(chem.fieldNames.size());
    GEOWORK("Write phreeqc.dbf", 0.1f);
    DBASE::DBOPEN(table, status);
    if (status != 0) return false;
    const int32_t rows = std::max(DBASE::TABLE.recordCount, 1);
    // Closing uses a status of its own so that the failure already in status is kept. The state
    // test also lets the caller's failure path run afterwards without closing the table a second
    // time.
    auto abandon = [&]() {
        int32_t closing = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
        return false;
    };
    std::string text;
    bool end = false, changed = false;
    int32_t read = 0;
    // Each call hands back the row just edited together with its changed flag and fetches the next
    // one. An edit therefore takes effect only with the following call, and the flag must be
    // cleared at once or the next row would count as edited too.
    auto nextRow = [&]() {
        DBASE::DBUPDATL(text, changed, end, status);
        changed = false;
        ++read;
        GEOWORK("Write phreeqc.dbf", 0.1f + 100.0f * static_cast<float>(read) / static_cast<float>(rows));
        return status == 0;
    };
    for (int32_t b = 1; b <= batches; ++b) {
        const std::string pun = result + batchFile(b);
        std::FILE* file = std::fopen(pun.c_str(), "rb");
        std::string heading, current;
        if (file == nullptr || !UNITS::readLine(file, heading, 1024)) {
            if (file != nullptr) std::fclose(file);
            fileMessage(80, pun, status);
            return abandon();
        }
        const int32_t style = chem.headingStyle;
        heading = prepareHeading(heading, style);
        bool open = UNITS::readLine(file, current, 1024);
        if (open) current = prepareData(current, style);
        if (chem.windows.empty() && !findWindows(chem, heading, pun, status)) {
            std::fclose(file);
            return abandon();
        }
        // Ordinals restart with every batch, since each batch is a run of its own that numbers its
        // solutions from 1.
        int32_t ordinal = 0;
        while (ordinal < kBatchSize) {
            if (!nextRow()) {
                std::fclose(file);
                return abandon();
            }
            if (end) break;
            // The rows skipped here and below must be exactly those that PHREEQCD skipped when it
            // wrote the input: template rows, an index below 1 and volumes without water. If the
            // two passes differed, every later row would be compared with the wrong answer.
            if (templateRow(text)) continue;
            int32_t index = 0;
            if (!readIntegerField(text.substr(0, 6), index)) {
                CONSOLE::writeLine(text.substr(0, 64) + " ...");
                std::fclose(file);
                fileMessage(80, table, status);
                return abandon();
            }
            if (index < 1) continue;
            if (static_cast<size_t>(index) > n) {
                std::fclose(file);
                CATMESS("TRANS", 175, CatValues().i(index).a(table.substr(0, std::min<size_t>(64, table.size())), 64), status);
                if (status == 0) status = 4;
                return abandon();
            }
            if (!(volumes[static_cast<size_t>(index - 1)] > 0.0)) continue;
            ++ordinal;
            char wanted[16];
            // The current answer line must contain the row's volume number. If it does not, or the
            // file has already ended, table and answer have lost step and the run ends with TRANS
            // 170 before the row is touched.
            std::snprintf(wanted, sizeof wanted, "%5d", index);
            if (!open || !contains(current, wanted)) {
                std::fclose(file);
                CATMESS("TRANS", 170, CatValues().i(index), status);
                if (status == 0) status = 4;
                return abandon();
            }
            std::string kept = current;
            // A solution may have several lines with the same ordinal; the last of them wins. The
            // first line with another ordinal is held in current for the next used row, because
            // the file is read only forwards.
            while (true) {
                std::string next;
                if (!UNITS::readLine(file, next, 1024)) {
                    open = false;
                    break;
                }
                next = prepareData(next, style);
                if (ordinalOf(next, style) == ordinal) {
                    kept = next;
                } else {
                    current = next;
                    break;
                }
            }
            kept = prepareData(kept, style);
            for (int32_t j = 1; j <= columns; ++j) {
                const auto w = chem.windows[static_cast<size_t>(j - 1)];
                // A window near the left edge can start before character 1 and is cut there. A
                // line too short to reach the window gives an empty field, which answerValue
                // refuses.
                const int32_t from = std::max(w[0], 1);
                std::string field = from <= static_cast<int32_t>(kept.size())
                                        ? kept.substr(static_cast<size_t>(from - 1), static_cast<size_t>(w[1] - from + 1))
                                        : std::string();
                const std::string shown = field;
                double value = 0.0;
                if (!answerValue(field, value)) {
                    CONSOLE::writeLine(kept.substr(0, 64) + " ... " + shown);
                    std::fclose(file);
                    fileMessage(80, pun, status);
                    return abandon();
                }
                if (value < 1e-15) value = 0.0;
                // PHREEQC answers in moles per kilogram of water. An element's
                // field holds what the table pass wrote, the concentration in
                // mg/l in a run of mass units and in the run's unit, mmol/l
                // or mol/l, in a molar one; the other columns take millimoles.
                const std::string& name = chem.fieldNames[static_cast<size_t>(j - 1)];
                const double mass = molarMassOf(name);
                const int32_t unit = MODEL_TIME.densityUnit;
                // With C = 5 the elements are columns 3 to 6. For a molar mass of 40, an answer of
                // 0.001 becomes 40 in a run of mass units, 1 under unit code 5 and stays 0.001
                // under the next code. A mineral with 0.002 is stored as 2. pe and pH are not
                // scaled.
                if (j >= 3 && j <= C + 1 && mass > 0.0)
                    value *= unit < 5 ? 1000.0 * mass : unit == 5 ? 1000.0 : 1.0;
                else if (j >= 3)
                    value *= 1000.0;
                const std::string written = fractionExponentText(value, 15, 9);
                const size_t at = static_cast<size_t>(valueColumnStart(j) - 1);
                // The text must fill its 15 characters exactly, otherwise the replacement would
                // shift all fields behind it in the fixed record.
                if (written.size() != 15 || at + 15 > text.size()) {
                    std::fclose(file);
                    fileMessage(80, table, status);
                    return abandon();
                }
                text.replace(at, 15, written);
            }
            changed = true;
        }
        std::fclose(file);
        if (end) break;
    }
    // The rest of the table goes through unchanged.
    while (!end) {
        if (!nextRow()) return abandon();
    }
    GEOWORK("Write phreeqc.dbf", 100.0f);
    return true;
}

}  // namespace

void PHREEQCD(std::span<const double> volumes, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        int32_t closing = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
        CATERR("phreeqcd");
    };
    Geochemistry& chem = TRANSPORT_STATE.chemistry;
    std::string result;
    if (!resultFolder(result, status)) return fail();
    // 1. - 3.
    int32_t ignored = 0;
    FILEDELETE(result + "error.inp", ignored);
    // All possible answer files are removed, not just those of this step, so that a step with
    // fewer batches leaves none from an earlier one.
    for (int32_t b = 1; b <= kMaxBatches; ++b) FILEDELETE(result + batchFile(b), ignored);
    if (!chem.databaseCopied) {
        GEOCOPY(chem.databasePath, result + "phreeqc.dat", status);
        if (status != 0) return fail();
        chem.databaseCopied = true;
    }
    // The flag is set only after success. Template, species, field names and line flags then stay
    // valid for the run, which assumes that the fields of the table do not change between steps.
    if (!chem.templateRead) {
        if (!readTemplate(chem, status)) return fail();
        chem.templateRead = true;
    }
    const int32_t columns = std::min(static_cast<int32_t>(chem.fieldNames.size()), kMaxValueColumns);
    const size_t n = volumes.size();
    // 4. - 6. The input file, batch by batch.
    const std::string input = result + "phreeqc.inp";
    CONSOLE::writeLine("");
    GEOWORK("Write phreeqc.inp", 0.1f);
    const std::string& table = RUN.control.transport.transportOutput;
    DBASE::DBOPEN(table, status);
    if (status != 0) return fail();
    // At least 1, because the progress display divides by it.
    const int32_t rows = std::max(DBASE::TABLE.recordCount, 1);
    std::FILE* file = nullptr;
    int32_t batch = 0, solutions = 0, read = 0;
    auto writeFailed = [&]() {
        if (file != nullptr) std::fclose(file);
        file = nullptr;
        fileMessage(90, input, status);
        fail();
    };
    auto run = [&]() {
        // Buffered output may reach the disk only at the close, so a failing close counts as a
        // write error, and PHREEQC is not started on an incomplete input.
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!closed) {
            fileMessage(90, input, status);
            return false;
        }
        GEOWORK("Write phreeqc.inp", 100.0f);
        return runBatch(chem, result, batch, status);
    };
    std::string text;
    bool end = false;
    SolutionState state;
    while (true) {
        // This pass only reads the table. It is changed in readBack after every batch has
        // succeeded, so a failing run leaves the rows as the table pass wrote them.
        DBASE::DBUPDATL(text, false, end, status);
        if (status != 0) {
            if (file != nullptr) std::fclose(file);
            return fail();
        }
        if (end) break;
        ++read;
        GEOWORK("Write phreeqc.inp", 0.1f + 100.0f * static_cast<float>(read) / static_cast<float>(rows));
        if (templateRow(text)) continue;
        RowValues row;
        if (!readRow(text, columns, row)) {
            if (file != nullptr) std::fclose(file);
            fileMessage(80, table, status);
            return fail();
        }
        // The table pass signs unchanged rows negative; they need no reaction and keep their old
        // values.
        if (row.index < 1) continue;
        if (static_cast<size_t>(row.index) > n) {
            if (file != nullptr) std::fclose(file);
            CATMESS("TRANS", 175, CatValues().i(row.index).a(table.substr(0, std::min<size_t>(64, table.size())), 64),
                    status);
            return fail();
        }
        if (!(volumes[static_cast<size_t>(row.index - 1)] > 0.0)) continue;
        // The input file is opened by the first used row that needs it, so there is never a batch
        // without solutions. Opening also resets the solution count and requests the full output
        // block again.
        if (file == nullptr) {
            ++batch;
            if (batch > kMaxBatches) {
                fileMessage(90, input, status);
                return fail();
            }
            file = std::fopen(input.c_str(), "wb");
            if (file == nullptr) return writeFailed();
            solutions = 0;
            state.opening = true;
        }
        ++solutions;
        state.solutionPart = true;
        std::string out;
        for (size_t line = 0; line < chem.templateLines.size(); ++line) solutionLines(chem, line, row, batch, state, out);
        if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) return writeFailed();
        // The table stays open while a full batch runs: the run reads
        // nothing of it.
        if (solutions == kBatchSize && !run()) return fail();
    }
    if (file != nullptr && !run()) return fail();
    // No changed row in a wet volume: PHREEQC was not started, there is no answer to read, and
    // status stays 0.
    if (batch == 0) return;
    // 7. The read-back.
    if (!readBack(chem, volumes, result, batch, status)) return fail();
}

}  // namespace TRANSPORT
