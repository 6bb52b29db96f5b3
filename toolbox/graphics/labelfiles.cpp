/*
 * Finds, reads and checks the label and legend files beside a graphic and keeps their lines in
 * named character arrays. ISOLAP drives the work: for an array that does not exist yet it builds
 * the file name, asks whether the file exists, has it read, and finally sets the label block in
 * DRAW. Both readers share one line loop that hands numbered lines to a callback. Later calls find
 * the arrays by name, so an array already there keeps its file from being read.
 */
#include "labelfiles.h"

#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "grastate.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_cells.h"
#include "tlv_isoblnsp.h"
#include "foundation/base/utilit90.h"

namespace TLV {

// Trailing blanks go first, so that the three characters cut belong to the name; the dot stays.
// "map.lin  " with "lab" gives "map.lab"; a name under three characters is kept whole and the kind
// appended.
std::string layerFile(std::string_view graphic, std::string_view kind) {
    const std::string g = FIXEDTEXT::trimRight(graphic);
    return (g.size() >= 3 ? g.substr(0, g.size() - 3) : g) + std::string(kind);
}


namespace {

namespace fs = std::filesystem;

// Both the read limit per line and the element length of the two arrays, so a cleaned line fills
// its element exactly.
constexpr int32_t kLine = 72;

void ioMessage(const std::string& file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(file, 64), 64);
    CATMESS("GRAPHIK", 20, v, status);
    status = 1;
}

// One line of a label or legend file: its first 72 characters, cleaned.
std::string cleaned(std::string& raw) {
    std::string out;
    GEOLINE(raw, out);
    return FIXEDTEXT::fit(out, kLine);
}

// Reads up to limit lines of the file into lines (stopping early at its
// end or at a read error); false when it cannot be opened or closed.
template <typename Sink>
bool readLines(const std::string& file, int32_t limit, Sink sink) {
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, file, "rb")) return false;
    std::FILE* f = UNITS::handle(unit);
    std::string raw;
    // The limit is tested before the read, so no line past it is fetched; the sink gets line
    // numbers from 1.
    for (int32_t k = 1; k <= limit && UNITS::readLine(f, raw, kLine); ++k) sink(k, raw);
    return UNITS::close(unit);
}

bool isBorderLine(int32_t k) {
    return k == 1 || k == 5 || k == 14 || k == 17 || k == 19 || k == 21;
}

// Deletes the named array when it exists.
bool deleteArray(const char* name, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) return true;
    MEMDEL(index, status);
    return status <= 0;
}

}  // namespace

bool labelFileExists(const std::string& file, int32_t& status) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    // A missing file may also set the error code, so the type decides: not found is a plain "no",
    // other errors are reported.
    if (ec && st.type() != fs::file_type::not_found) {
        ioMessage(file, status);
        return false;
    }
    return st.type() == fs::file_type::regular;
}

int32_t labelFileViolation(const std::string (&lines)[kLabelLines], int32_t& reason) {
    reason = 0;
    for (int32_t k = 1; k <= kLabelLines; ++k) {
        const std::string& line = lines[k - 1];
        const char first = line.empty() ? ' ' : line[0];
        // The order decides which reason wins: an overlong border line without "+" gives 1, not 2.
        if (LENGTH_S(line) > kLabelWidth) {
            reason = 1;
        } else if (isBorderLine(k) && first != '+') {
            reason = 2;
        } else if (!isBorderLine(k) && std::string_view("nkifb").find(first) == std::string_view::npos) {
            reason = 3;
        }
        if (reason != 0) return k;
    }
    return 0;
}

bool readLabelFile(const std::string& file, std::string_view routine, int32_t& status) {
    int32_t index = 0;
    MEMDEF(ARR::isolab, 1, kLine, kLabelLines, 0, 0, 0, index, status);
    if (status > 0) {
        CATERR(routine);
        return false;
    }
    std::string lines[kLabelLines];
    for (auto& line : lines) line.assign(kLine, ' ');
    const bool ok = readLines(file, kLabelLines, [&](int32_t k, std::string& raw) { lines[k - 1] = cleaned(raw); });
    if (!ok) {
        ioMessage(file, status);
        CATERR(routine);
        return false;
    }
    for (int32_t k = 1; k <= kLabelLines; ++k) {
        MEMWC1(index, lines[k - 1], k, k, status);
        if (status > 0) {
            CATERR(routine);
            return false;
        }
    }
    int32_t reason = 0;
    const int32_t bad = labelFileViolation(lines, reason);
    if (bad == 0) return true;
    // Indexed by reason - 1; each text is exactly 16 characters, the width passed to v.a.
    static constexpr const char* kEnglish[] = {"Line length     ", "no \"+\"-line     ", "no text line    "};
    static constexpr const char* kGerman[] = {"Zeilenl\xE4nge     ", "keine \"+\"-Zeile ", "keine Textzeile "};
    CatValues v;
    v.i(bad);
    v.a(INSTALL.language == 1 ? kEnglish[reason - 1] : kGerman[reason - 1], 16);
    // The message gets its own status, so a broken rule does not reach the caller as a failure.
    int32_t shown = 0;
    CATMESS("GRAPHIK", 80, v, shown);
    if (!deleteArray(ARR::isolab, status)) {
        CATERR(routine);
        return false;
    }
    status = 0;
    return false;
}

bool readLegendFile(const std::string& file, std::string_view routine, int32_t& status) {
    int32_t count = 0;
    // The first pass only counts; the last number passed to the sink is the line count, at most
    // kLegendLines.
    if (!readLines(file, kLegendLines, [&](int32_t k, std::string&) { count = k; })) {
        ioMessage(file, status);
        CATERR(routine);
        return false;
    }
    if (count == 0) return false;
    int32_t index = 0;
    MEMDEF(ARR::isoleg, 1, kLine, count, 0, 0, 0, index, status);
    if (status > 0) {
        CATERR(routine);
        return false;
    }
    // The file may have changed between the passes: lines it no longer has
    // stay blank, further ones are not read.
    std::string blank(kLine, ' ');
    for (int32_t k = 1; k <= count && status <= 0; ++k) MEMWC1(index, blank, k, k, status);
    bool stored = status <= 0;
    const bool ok = stored && readLines(file, count, [&](int32_t k, std::string& raw) {
                        // After a failed write the remaining lines are still read but no longer
                        // stored, which keeps the failing status.
                        if (stored) {
                            MEMWC1(index, cleaned(raw), k, k, status);
                            stored = status <= 0;
                        }
                    });
    // Tested before ok, which is also false when storing failed before the second pass; the file
    // is blamed only for its own failures.
    if (!stored) {
        CATERR(routine);
        return false;
    }
    if (!ok) {
        ioMessage(file, status);
        CATERR(routine);
        return false;
    }
    return true;
}

void setLabelBlock(bool on, int32_t size) {
    if (on) {
        DRAW.labelBlockSize = size;
        DRAW.labelBlockWidth = 0.6f * static_cast<float>(size);
        // The corner callback is optional and runs only when switching on.
        if (graphicsServices().unsetLabelCorners != nullptr) graphicsServices().unsetLabelCorners();
    } else {
        DRAW.labelBlockSize = 0;
        DRAW.labelBlockWidth = 0.0f;
    }
}

void ISOLAP(std::string_view graphic, int32_t& status) {
    status = 0;
    bool label = MEMNR(ARR::isolab) != 0;
    if (!label) {
        const std::string file = layerFile(graphic, "lab");
        const bool exists = labelFileExists(file, status);
        if (status > 0) return CATERR("isolap");
        if (exists) {
            label = readLabelFile(file, "isolap", status);
            // No CATERR here: readLabelFile has already put the routine on the traceback, unlike
            // labelFileExists above.
            if (status > 0) return;
        }
    }
    // Taken before the legend is read, because the switch below depends on the earlier state.
    const bool legendBefore = MEMNR(ARR::isoleg) != 0;
    if (!legendBefore) {
        const std::string file = layerFile(graphic, "leg");
        const bool exists = labelFileExists(file, status);
        if (status > 0) return CATERR("isolap");
        if (exists) {
            readLegendFile(file, "isolap", status);
            if (status > 0) return;
        }
    }
    setLabelBlock(label || legendBefore, 1);
    status = 0;
}

}  // namespace TLV
