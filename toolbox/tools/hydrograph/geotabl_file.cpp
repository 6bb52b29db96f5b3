// The conventions of the hydrograph tables: folders, the file choice, the
// append question, writing, closing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "geotabl.h"
#include "foundation/formats/hydrograph_table.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_append.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

namespace {

// Language 1 gives the English texts; other values give the German ones.
bool english() {
    return INSTALL.language == 1;
}

// kFileAlreadyExists leaves the switch and shares the last return with values outside the enum.
// The umlaut is the single byte FC, so these texts are not UTF-8.
std::string appendQuestion(AppendText question) {
    const bool en = english();
    switch (question) {
        case AppendText::kFileExists:
            return en ? "File exists, append?" : "Datei existiert schon, anf\xFCgen?";
        case AppendText::kDatasetExists:
            return en ? "Dataset exists, append" : "Datei existiert schon, anf\xFCgen";
        case AppendText::kDatasetBalances:
            return en ? "Dataset exists, append" : "Datei existiert bereits, anf\xFCgen";
        case AppendText::kFileAlreadyExists:
            break;
    }
    return en ? "File already exists, append" : "Datei existiert schon, anf\xFCgen";
}

// DEDADUR 30 with the path; the writer's name on the traceback.
void writeFailed(const std::string& path, std::string_view routine, int32_t& status) {
    // The message call may leave status at 0; the 4 then makes sure that callers testing status
    // see the failure. A status it did set is kept.
    GANGLINE::fileMessage("DEDADUR", 30, path, status);
    if (status == 0) status = 4;
    CATERR(routine);
}

// Cleared at the start of createTable and openTable and set when the file choice is cancelled, so
// it speaks of the latest of those calls.
bool g_cancelled = false;

}  // namespace

// openTable returns true with status 0 for an open table and for a cancelled choice alike; a
// caller that has to tell them apart asks here.
bool lastChoiceCancelled() {
    return g_cancelled;
}

std::FILE* TableFile::handle() const {
    return UNITS::handle(appended ? unit : replacement.unit);
}

// Subfolder and separator are added directly, so the "geoout" folder has to arrive with its own
// separator at the end. Nothing is created on disk here; that is left to the callers.
bool tableFolder(std::string_view subfolder, std::string& folder, int32_t& status) {
    status = 0;
    if (!TLV::folderOf("geoout", folder, status)) return false;
    folder += std::string(subfolder) + INSTALL.pathSeparator;
    return true;
}

// The appended flag decides how the work is taken back: an append through its unit and keptBytes,
// a new table by discarding the replacement. It is also called for a table that was not opened, so
// the discard has to cope with an empty replacement.
void abandonTable(TableFile& table) {
    if (table.appended) {
        TLV::abandonAppend(table.unit, table.path, table.keptBytes);
    } else {
        SAFEFILE::discard(table.replacement);
    }
    table.open = false;
    table.appended = false;
    table.unit = 0;
}

// A table still open in the same object is abandoned before the object is reset, as the reset
// would lose its unit. The path is read after that reset, so it must not refer to table.path.
bool createTable(TableFile& table, const std::string& path, std::string_view routine, int32_t& status) {
    g_cancelled = false;
    abandonTable(table);
    table = TableFile{};
    table.path = path;
    std::error_code ec;
    const std::filesystem::path target(path);
    // The error_code overload reports a failure through ec instead of throwing; ec is not read,
    // and the opening below decides whether the table can be written.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (!SAFEFILE::begin(path, true, table.replacement)) {
        writeFailed(path, routine, status);
        return false;
    }
    table.open = true;
    return true;
}

// There are three outcomes: true with an open table, true without one after a cancelled choice,
// and false with status set. Callers may go on writing after a cancel, because writeTableLine and
// closeTable do nothing for a table that is not open.
bool openTable(TableFile& table, std::string_view subfolder, std::string_view proposed, AppendText question,
               std::string_view routine, int32_t& status) {
    status = 0;
    g_cancelled = false;
    abandonTable(table);
    table = TableFile{};
    std::string folder;
    if (!tableFolder(subfolder, folder, status)) {
        CATERR(routine);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string start = folder, name = std::string(proposed), chosen;
    const std::vector<std::string> extensions = {"txt"};
    int32_t picked = 0;
    TLV::FILSELBX(true, start, name, extensions, 1, chosen, picked);
    // Cancel: nothing is written, the later calls of the series find no
    // table open.
    if (picked < 0) {
        g_cancelled = true;
        return true;
    }
    // A positive picked is an error number and becomes the status; 0 means that a path was chosen.
    if (picked > 0) {
        status = picked;
        CATERR(routine);
        return false;
    }
    const std::string path = FIXEDTEXT::trimRight(chosen);
    if (!TLV::outputInProject(path, status)) {
        CATERR(routine);
        return false;
    }
    // The question is asked just for an existing file, as the test on its left ends the condition
    // otherwise. Answering no leads on to createTable, which replaces the file.
    if (std::filesystem::is_regular_file(path, ec) && TLV::DAFFIRM(appendQuestion(question), 2)) {
        table.path = path;
        int32_t appended = 0;
        TLV::APPEND(table.unit, path, table.keptBytes, appended);
        if (appended != 0) {
            // appended is still false here, so a later abandonTable does not try to take back an
            // append that did not start.
            table.unit = 0;
            writeFailed(path, routine, status);
            return false;
        }
        table.appended = true;
        table.open = true;
        return true;
    }
    // A new table, or one that replaces the old file when it is complete.
    return createTable(table, path, routine, status);
}

// Blanks at the end of the line are dropped before the line feed. A short write abandons the whole
// table, so after a false return the caller must neither write nor close.
bool writeTableLine(TableFile& table, std::string_view line, std::string_view routine, int32_t& status) {
    if (!table.open) return true;
    std::string text = FIXEDTEXT::trimRight(line);
    text += '\n';
    if (std::fwrite(text.data(), 1, text.size(), table.handle()) != text.size()) {
        // The name is copied before the table is abandoned, so the message does not depend on what
        // that leaves in replacement.
        const std::string path = table.path.empty() ? table.replacement.target : table.path;
        abandonTable(table);
        writeFailed(path, routine, status);
        return false;
    }
    return true;
}

bool closeTable(TableFile& table, std::string_view routine, int32_t& status) {
    if (!table.open) return true;
    const std::string path = table.path;
    bool done = false;
    if (table.appended) {
        std::FILE* f = UNITS::handle(table.unit);
        // Flushing first brings out write errors that were still buffered while the unit is open.
        // If the flush fails, abandonAppend gets the live unit; if the close fails, it gets 0.
        done = std::fflush(f) == 0 && std::ferror(f) == 0;
        if (done) {
            done = UNITS::close(table.unit);
            table.unit = 0;
        }
        if (!done) TLV::abandonAppend(table.unit, path, table.keptBytes);
    } else {
        // Until this commit the lines stand in the replacement, and an old file of the same name
        // is kept.
        done = SAFEFILE::commit(table.replacement);
    }
    table.open = false;
    table.appended = false;
    table.unit = 0;
    if (!done) {
        writeFailed(path, routine, status);
        return false;
    }
    TLV::DAFFIRM(TLV::shownName(FIXEDTEXT::trimRight(path)) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}

// Factor from m3/s to the units of flowUnitLabel, in the same order: 0.5 m3/s with unit 3 gives
// 0.5 * 3600 = 1800 m3/h. The year has 365.25 days. Units outside 1 to 6 are clamped, so 0 counts
// as m3/s and 9 as l/s.
double flowFactor(int32_t unit) {
    static constexpr std::array<double, 6> kFactors = {1.0, 60.0, 3600.0, 86400.0, 31557600.0, 1000.0};
    return kFactors[static_cast<size_t>(std::clamp(unit, 1, 6) - 1)];
}

// Seconds in a time unit, taken from the flow factors. The clamp to 5 keeps the l/s factor out;
// 172800 s with kind 4 become 2 days.
double timeDivisor(int32_t kind) {
    return flowFactor(std::clamp(kind, 1, 5));
}

std::string flowUnitLabel(int32_t unit) {
    static constexpr std::array<const char*, 6> kLabels = {"m3/s  ", "m3/min", "m3/h  ", "m3/d  ", "m3/a  ", "l/s   "};
    return kLabels[static_cast<size_t>(std::clamp(unit, 1, 6) - 1)];
}

// Removes the sign of a value that rounds to zero: -0.0004 with 3 decimals is printed as "-0.000"
// and returned as "0.000". "-0.500" keeps its sign because of the 5.
std::string fixedText(double value, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value);
    std::string t = text;
    if (t.size() > 1 && t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
    return t;
}

// Rounds to seven significant digits first, about what a float holds, so that its conversion noise
// does not show. 1234.56775 has floor(log10) = 3, so digits is 3, and with 8 decimals the text is
// "1234.56800000". Zero and non-finite values skip this step, as their logarithm gives no usable
// digit count.
std::string singleText(double value, int32_t decimals) {
    if (value != 0.0 && std::isfinite(value)) {
        const int32_t digits = 7 - 1 - static_cast<int32_t>(std::floor(std::log10(std::fabs(value))));
        const double scale = std::pow(10.0, digits);
        value = std::round(value * scale) / scale;
    }
    return fixedText(value, decimals);
}

// Kinds above 5 give a date of ten characters and ignore decimals; the others divide the seconds,
// so 7200 with kind 3 and 3 decimals gives "2.000".
std::string timeCell(float time, int32_t kind, int32_t decimals) {
    if (kind > 5) {
        std::string date(10, ' ');
        float t = time;
        TLV::GEODAT(date, t, 0);
        return FIXEDTEXT::fit(date, 10);
    }
    return singleText(static_cast<double>(time) / timeDivisor(kind), decimals);
}

// With an empty keep just blanks and "/" are replaced, so "Well A/3" becomes "Well_A_3"; otherwise
// each character that keep does not list is.
std::string proposedName(std::string_view name, std::string_view keep) {
    std::string n = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 64));
    for (char& c : n) {
        const bool kept = keep.empty() ? (c != ' ' && c != '/') : keep.find(c) != std::string_view::npos;
        if (!kept) c = '_';
    }
    return n;
}

// A run counts as coupled when its input file exists: project code "ABCD12" leads to
// "abcdphre.dat" in the folder "input". An absent file is no error; false is returned just when
// the output folder cannot be found.
bool geochemistryRun(bool& coupled, int32_t& status) {
    coupled = false;
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return false;
    const char separator = INSTALL.pathSeparator;
    while (!out.empty() && out.back() == separator) out.pop_back();
    // The project prefix is lower-cased; the folder keeps its case.
    const std::string prefix =
        FIXEDTEXT::trimRight(FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(INSTALL.projectCode, 8).substr(0, 4)));
    const std::string file = out + separator + "input" + separator + prefix + "phre.dat";
    std::error_code ec;
    coupled = std::filesystem::is_regular_file(file, ec);
    return true;
}

// Skips the given number of fields and converts the rest, so that points in names and dates
// survive. In "A;01.02.2000;3.5" with 2 fields, at becomes 2 and then 13, and conversion starts at
// character 14, counted from 1. With too few separators the start lies behind the end of the line.
void decimalLine(std::string& line, int32_t fields) {
    size_t at = 0;
    for (int32_t f = 0; f < fields; ++f) {
        const size_t p = line.find(';', at);
        if (p == std::string::npos) {
            at = line.size();
            break;
        }
        at = p + 1;
    }
    decimalFrom(line, static_cast<int32_t>(at) + 1);
}

// first counts from 1. POITOCOM returns the length that is valid after the conversion, and the
// line is set to it.
void decimalFrom(std::string& line, int32_t first) {
    int32_t length = 0;
    POITOCOM(line, first, length);
    line.resize(static_cast<size_t>(length));
}

}  // namespace HYDROGRAPH

// The tool box starts with the decimal comma, as the engine writes its
// tables; the table tool asks.
VELDRA_SUBSYSTEM(toolbox_decimal_comma, [] { HYDROTABLE::decimalComma() = true; })
