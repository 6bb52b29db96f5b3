// The river overlay of a contour map, read from the waters listing of the
// output time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "linegraphics.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_rivers.h"
#include "engine/output/output_waters.h"
#include "overlay_layer.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

// The first six characters are skipped, the same number sPart drops. A line counts as the head of
// a river table when it holds either pair of column titles.
bool riverHead(const std::string& line) {
    const std::string s = line.size() > 6 ? line.substr(6) : std::string();
    return s.find("hr in m  qr") != std::string::npos || s.find("hb in m  qb") != std::string::npos;
}

// The lines of a listing, 72 characters each; false when it cannot be read.
bool readListing(const std::string& path, std::vector<std::string>& lines) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    lines.clear();
    std::string line;
    int c = 0;
    // This flag tells a last line without a newline, which is kept, from the end right after a
    // newline, which adds no empty line.
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    if (any) lines.push_back(line);
    // The error flag is taken before fclose, since the stream may not be used afterwards. A failed
    // close also makes the listing unreadable.
    const bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

// Columns count from 1 and both ends are included, so 5 to 7 reads three characters from index 4.
// The flag is only ever cleared, which lets a caller read several fields and test once.
int32_t field(const std::string& s, size_t from, size_t to, bool& ok) {
    int32_t v = 0;
    if (!readIntegerField(s.substr(from - 1, to - from + 1), v)) ok = false;
    return v;
}

float real(const std::string& s, size_t from, size_t to, bool& ok) {
    double v = 0.0;
    if (!readRealField(s.substr(from - 1, to - from + 1), v)) ok = false;
    return static_cast<float>(v);
}

}  // namespace

// The listing is gone through twice, first to find out whether there is anything to draw and then
// to draw it. The layer file is not touched before the first pass and the mode test have
// succeeded.
void ISOPEGFL(ContourJobData& job, bool selectedRivers, bool allRivers, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isopegfl");
    };
    auto ioError = [&](const std::string& path) {
        CatValues v;
        v.a(FIXEDTEXT::fit(path, 64), 64);
        CATMESS("GEOISOL", 20, v, status);
        fail();
    };
    if (BOUNDARY_COUNTS.nf < 1 && BOUNDARY_COUNTS.nfe < 1) return;
    // 2. The waters listing of the output time.
    std::string out;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", out, sp, blk, status);
    if (status != 0) return fail();
    out = FIXEDTEXT::trimRight(out);
    const char sep = INSTALL.pathSeparator;
    // A closing separator is taken off, as the next line adds one.
    if (!out.empty() && out.back() == sep) out.pop_back();
    const std::string listing = out + sep + "result" + sep + watersListingName(outputModelTime());
    std::error_code ec;
    const bool exists = fs::exists(listing, ec);
    if (ec) return ioError(listing);
    // A missing listing is produced on demand. The area is closed even when OUTPRTH failed, with a
    // status of its own so that the failure is not lost.
    if (!exists) {
        AREABOPN("outprth", status);
        if (status > 0) return fail();
        OUTPRTH(status);
        int32_t closing = 0;
        AREABCLS("outprth", closing);
        if (status > 0) return fail();
    }
    // 3. First pass: the data lines of the last river table.
    std::vector<std::string> lines;
    if (!readListing(listing, lines)) return ioError(listing);
    // The line is padded to 72 characters, passed through GEOLINE and cut by its first six. The
    // result has 66 characters, so the fixed column positions used below lie inside it even for
    // short lines.
    auto sPart = [](const std::string& line) {
        std::string l = FIXEDTEXT::fit(line, 72);
        std::string cleaned(72, ' ');
        GEOLINE(l, cleaned);
        return cleaned.substr(6, 66);
    };
    // Columns 12 and 13 decide. Both layouts have at least part of the layer number there, and
    // lines blank in both are passed over.
    auto dataLine = [&](const std::string& s) { return !FIXEDTEXT::isBlank(s.substr(11, 2)); };
    int32_t count = 0;
    bool table = false;
    for (const std::string& line : lines) {
        if (line.compare(0, 4, "HDD-") == 0) break;
        if (riverHead(line)) {
            table = true;
            // The count starts again at each table head, so the early return depends on the last
            // table alone.
            count = 0;
            continue;
        }
        if (table && dataLine(sPart(line))) ++count;
    }
    if (count == 0) return;
    // 4. The mode.
    if (!allRivers && !selectedRivers) return;
    // 5. The layer file: appended to when the wells overlay wrote it.
    const std::string peg = job.tempFolder + sep + "jso.peg";
    const bool pegExists = fs::exists(peg, ec);
    if (ec) return ioError(peg);
    OverlayLayer layer(peg, pegExists);
    // The two listing layouts differ in the refinement column: one character here, two digits
    // otherwise. In the second layout the layer, column and row fields therefore lie one place
    // further right.
    const bool letters = MODEL_SPOOL.codeForm != 2;
    const float offset = job.options->datumShift;
    const bool english = INSTALL.language == 1;
    // The position in this string, counted from 1, is the refinement: 9 gives 9, a gives 10 and v
    // gives 31. A blank stands for 0, and any other character marks the line as unreadable.
    static const std::string kLetters = "123456789abcdefghijklmnopqrstuv";
    // 6.
    table = false;
    for (const std::string& line : lines) {
        if (line.compare(0, 4, "HDD-") == 0) break;
        if (riverHead(line)) {
            table = true;
            continue;
        }
        const std::string s = sPart(line);
        if (!table || !dataLine(s)) continue;
        bool ok = true;
        int32_t refinement = 0, column = 0, row = 0, lay = 0;
        float h = 0.0f, level = 0.0f, flow = 0.0f;
        if (letters) {
            const size_t at = s[3] == ' ' ? std::string::npos : kLetters.find(s[3]);
            refinement = s[3] == ' ' ? 0 : (at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1);
            if (s[3] != ' ' && at == std::string::npos) ok = false;
            lay = field(s, 11, 12, ok);
        } else {
            refinement = field(s, 4, 5, ok);
            lay = field(s, 12, 13, ok);
        }
        // The selection needs just the refinement and layer, so it is applied before the other
        // fields are read, and unselected lines reach neither the message nor the cell search.
        if (!allRivers && !job.selection.selected(refinement, lay)) continue;
        if (!layer.written() && !layer.title(english ? "rivers" : "fliessgewaesser", status)) return fail();
        if (letters) {
            column = field(s, 5, 7, ok);
            row = field(s, 8, 10, ok);
            h = real(s, 13, 21, ok);
        } else {
            column = field(s, 6, 8, ok);
            row = field(s, 9, 11, ok);
            h = real(s, 14, 21, ok);
        }
        level = real(s, 22, 30, ok);
        char flag1 = s[31], flag2 = s[32];
        flow = real(s, 50, 62, ok);
        // An unreadable field is reported in the protocol and on the console but does not end the
        // overlay; the line goes on to the cell search with the values obtained.
        if (!ok) {
            const std::string refText = letters ? std::string(1, s[3]) : std::to_string(refinement);
            const std::string note = (english ? "Error in line of the wa-file: " : "Fehler in Zeile der wa-Datei: ") +
                                     s.substr(0, 3) + " " + refText + " " + std::to_string(column) + " " +
                                     std::to_string(row) + " " + std::to_string(lay);
            CATLIN(note);
            CONSOLE::writeLine(note);
        }
        // A flow this small would be labelled as zero anyway, so the flag is set to match and the
        // symbol for zero flow is chosen below.
        if (std::fabs(flow) < 5.0e-5f) {
            flow = 0.0f;
            flag2 = '0';
        }
        const CellGeometry* g = nullptr;
        // The search runs from the end, so the last cell with this refinement, column and row is
        // taken. Testing before the decrement lets the unsigned index stop at 0.
        for (size_t e = job.cells.size(); e-- > 0;) {
            const CellRecord& c = job.cells[e];
            if (c.refinement == refinement && c.column == column && c.row == row) {
                g = &job.geometry[e];
                break;
            }
        }
        if (g == nullptr) {
            CatValues v;
            CATMESS("GEOISOL", 130, v, status);
            return fail();
        }
        // Zero flow has type 10. Otherwise a blank first flag gives 23 and a set one 22.
        const int32_t type = flag2 == '0' ? 10 : (flag1 == ' ' ? 23 : 22);
        // Level and head are both reduced by the datum shift, so that label and value refer to the
        // same datum as the map.
        if (!layer.symbol({labelText(level - offset), labelText(flow)}, h - offset, 4, type, s.substr(0, 13), g->x,
                          g->y, status))
            return fail();
    }
    // 7.
    if (!layer.close(status)) return fail();
    status = 0;
}
