/*
 * Turns a text file of scattered points into a raster table, a triangle file and a contour file.
 * ASCTODBF drives the work: textLines gives an upper bound for the number of points, takeChunks
 * reserves work area for that many, ASCTODBU fills it through pointOfLine, and the extent of the
 * points then feeds the raster dialog, IPPOLASC and ASCTRI. The point arrays live in the block
 * "asctodbf", which stays open while "ippolasc" and "asctri" are opened and closed inside it, one
 * after the other. A way out taken while a block is open has to close it first.
 */
#include "asctodbf.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "asctri.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "ippolasc.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/dialog/smalldialogs.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {
namespace {

// Opens the block and takes the chunks of the word counts; false after
// TLVTOOLS 10 (the block closed again).
bool takeChunks(std::string_view block, std::span<const int64_t> words, std::span<int64_t> at, int32_t& status) {
    AREABOPN(block, status);
    bool all = status == 0;
    for (size_t k = 0; k < words.size(); ++k) {
        // At least one word is asked for, even for an empty array. An offset of 0 is taken as a
        // refused request, and one refusal fails the whole set.
        at[k] = IAREA(std::max<int64_t>(words[k], 1));
        all = all && at[k] != 0;
    }
    // enoughSpace stands first so that it runs, and can set status, even when a chunk came back as
    // 0. Either failure closes the block here, so a caller that gets false has nothing of this
    // block left to close.
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || !all) {
        // The closing gets a status of its own, so that it cannot replace the failure already held
        // in status. The other closings in this file do the same.
        int32_t closing = 0;
        AREABCLS(block, closing);
        status = status > 0 ? status : 1;
        return false;
    }
    return true;
}

// The count elements must fit into the words reserved at this offset: a double fills one word, two
// float or int32_t values share one.
template <class T>
std::span<T> chunk(int64_t at, int64_t words, size_t count) {
    return AREA::viewAs<T>(AREA::words(at, static_cast<size_t>(words)), count);
}

}  // namespace

int64_t textLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    int64_t lines = 0;
    // Starting as if after a line end keeps an empty file at 0 lines. The variable outlives the
    // buffer, so a CR LF pair split between two reads is still one line end.
    char previous = '\n';
    bool any = false;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            const char c = buffer[static_cast<size_t>(k)];
            // A CR LF pair is counted at its CR, and the LF behind it is passed over: "a\r\nb"
            // gives 1 here and 1 more for the unfinished last line, so 2.
            if (c == '\n' && previous != '\r') ++lines;
            if (c == '\r') ++lines;
            previous = c;
            any = true;
        }
    }
    if (in.bad()) return -1;
    if (any && previous != '\n' && previous != '\r') ++lines;
    return lines;
}

bool pointOfLine(std::string line, double& x, double& y, float& value) {
    line = line.substr(0, std::min<size_t>(line.size(), 128));
    std::string cleaned;
    GEOLINE(line, cleaned);
    // Stars (a number too wide for its writer's field) are no number.
    const TokenRules rules = toolboxTokens(true);
    // The three reads share cleaned and run in the order x, y, value; the first flag other than 0
    // skips the rest. On false, x and y may therefore already be overwritten.
    int32_t flag = 0;
    ::GEOREA8(cleaned, x, flag, rules);
    if (flag == 0) ::GEOREA8(cleaned, y, flag, rules);
    if (flag == 0) ::GEOREA(cleaned, value, flag, rules);
    return flag == 0;
}

void ASCTODBU(std::string_view file, std::span<double> x, std::span<double> y, std::span<float> value, int32_t& n,
              int32_t& status) {
    status = 0;
    const std::string path(file);
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A line that is no point ends the reading with its message: the bar
    // goes as the reading goes.
    WorkJob job("Read " + base);
    // On entry n is the room in the three spans, a negative one counting as 0. It becomes the
    // number of points only at the successful end; after a failure it still holds the room.
    const auto capacity = static_cast<size_t>(std::max(n, 0));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        pathMessage("TLVTOOLS", 20, path, status);
        return CATERR("asctodbu");
    }
    size_t i = 0;
    int64_t number = 0;
    std::string line;
    while (i < capacity && std::getline(in, line)) {
        // Blank lines are counted too, so the number given to coordinateRefused is the line's
        // place in the file and not the index of the point.
        ++number;
        // getline splits at LF only, so the CR of a CR LF file is still on the line and has to go
        // before the tests below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 4, "#eof") == 0) break;
        if (FIXEDTEXT::isBlank(line)) continue;
        float v = 0.0f;
        if (!pointOfLine(line, x[i], y[i], v)) {
            DAFFIRM("Error: " + line.substr(0, std::min<size_t>(line.size(), 128)), 1);
            pathMessage("TLVTOOLS", 20, path, status);
            return CATERR("asctodbu");
        }
        // A point of the map: its coordinates as every reader takes them.
        if (!coordinateUsable(x[i]) || !coordinateUsable(y[i])) {
            coordinateRefused(number, coordinateUsable(x[i]) ? y[i] : x[i], path, status);
            return CATERR("asctodbu");
        }
        value[i] = v;
        // The index moves on only for an accepted point, so blank lines leave no gaps in the
        // arrays.
        ++i;
        job.step(0.1f + 100.0f * static_cast<float>(i) / static_cast<float>(std::max<size_t>(capacity, 1)));
    }
    if (in.bad()) {
        pathMessage("TLVTOOLS", 20, path, status);
        return CATERR("asctodbu");
    }
    job.finish();
    n = static_cast<int32_t>(i);
}

void ASCTODBF(std::string_view file, int32_t& status) {
    // A blank argument makes the loop below ask for one file after another. A failure ends the
    // tool in both modes, without going back to the selector.
    status = 0;
    const bool en = english();
    const bool given = !FIXEDTEXT::isBlank(file);
    std::string path = FIXEDTEXT::trimRight(file);
    int32_t type = 0;
    auto fail = [&] {
        status = status > 0 ? status : 1;
        CATERR("asctodbf");
    };
    for (;;) {
        if (path.empty()) {
            const std::string extensions[3] = {"asc", "dat", "txt"};
            chooseFile(false, projectFolderFor("input"), "", extensions, path, "asctodbf", status);
            if (path.empty()) return;
        }
        // The type is asked for once: it keeps its value when the loop comes round for the next
        // file. An answer of 0 or above 3 repeats the question, a negative one leaves the tool.
        while (type == 0) {
            const std::string items[3] = {FIXEDTEXT::fit(en ? "Mean value" : "Mittelwert", 12), FIXEDTEXT::fit("1/r**2", 12),
                                          FIXEDTEXT::fit("1/r**3", 12)};
            // The umlaut is written as its Latin-1 byte; the escape ends there because the "h"
            // after it is no hexadecimal digit.
            const int32_t chosen = GETSELKT(en ? "Select interpolation type" : "W\xE4hlen Sie die Interpolationsart aus",
                                            items, 3, items[0]);
            if (chosen < 0) return;
            if (chosen >= 1 && chosen <= 3) type = chosen;
        }
        const size_t slash = path.rfind('/');
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        if (base.size() > 16) {
            // The outputs' names would be cut.
            pathMessage("TLVTOOLS", 540, path, status);
            return fail();
        }
        // The dot stays in the stem, so that "dbf" can be appended directly. ASCTRI cuts its name
        // by the same rule, and the two must stay alike for the outputs to share a stem.
        const std::string stem = base.substr(0, base.size() >= 3 ? base.size() - 3 : 0);

        const int64_t lines = textLines(path);
        if (lines <= 0) {
            pathMessage("TLVTOOLS", 20, path, status);
            return fail();
        }
        // Floats take 4 bytes of an 8-byte word, rounded up: 5 lines need 20 bytes, and (20 + 7) /
        // 8 gives 3 words.
        const int64_t single = (4 * lines + 7) / 8;
        std::array<int64_t, 3> at{};
        const std::array<int64_t, 3> words = {lines, lines, single};
        if (!takeChunks("asctodbf", words, at, status)) return fail();
        const auto cap = static_cast<size_t>(lines);
        std::span<double> x = chunk<double>(at[0], lines, cap), y = chunk<double>(at[1], lines, cap);
        std::span<float> v = chunk<float>(at[2], single, cap);
        // The line count is an upper bound, since blank lines and whatever follows "#eof" give no
        // points. ASCTODBU replaces it by the real number.
        int32_t n = static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
        ASCTODBU(path, x, y, v, n, status);
        if (status != 0) {
            int32_t closing = 0;
            AREABCLS("asctodbf", closing);
            return fail();
        }
        // The starting limits are crossed, so the first point sets all four, and a file without
        // points leaves xmin above xmax.
        double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            xmin = std::min(xmin, x[k]);
            xmax = std::max(xmax, x[k]);
            ymin = std::min(ymin, y[k]);
            ymax = std::max(ymax, y[k]);
        }
        // The sizes stay 0 when the dialog is not called. Any size below 2 skips the writers and
        // goes on to the closing with status still 0.
        int32_t nx = 0, ny = 0;
        // Points on one line (or none) span no raster: nothing for the file.
        if (n > 0 && xmin < xmax && ymin < ymax) OPTDLG::GETRASTER(xmin, xmax, ymin, ymax, nx, ny);
        if (nx > 1 && ny > 1) {
            std::string data;
            if (!folderOf("geodbs", data, status)) {
                int32_t closing = 0;
                AREABCLS("asctodbf", closing);
                return fail();
            }
            const int64_t nodes = int64_t{nx} * ny, nodeWords = (4 * nodes + 7) / 8;
            std::array<int64_t, 5> ra{};
            const std::array<int64_t, 5> rw = {nx + 1, ny + 1, nodeWords, nodeWords, nodeWords};
            bool ok = takeChunks("ippolasc", rw, ra, status);
            if (ok) {
                const auto N = static_cast<size_t>(nodes);
                // The point spans are cut to the n points read, as the chunks were sized by lines
                // and may have unused room at their end.
                IPPOLASC(data + stem + "dbf", x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)),
                         v.first(static_cast<size_t>(n)), n, chunk<double>(ra[0], nx + 1, static_cast<size_t>(nx + 1)),
                         chunk<double>(ra[1], ny + 1, static_cast<size_t>(ny + 1)), chunk<float>(ra[2], nodeWords, N),
                         chunk<float>(ra[3], nodeWords, N), chunk<int32_t>(ra[4], nodeWords, N), nx, ny, type, xmin,
                         xmax, ymin, ymax, status);
                int32_t closing = 0;
                // This block goes back before "asctri" is opened, so the two writers' work arrays
                // are not held at the same time.
                AREABCLS("ippolasc", closing);
                ok = status == 0;
            }
            if (ok) {
                // A raster has 2 (nx - 1) (ny - 1) triangles, fewer than two per node, with 3
                // integers each. So 6 integers per node, or 3 words, are enough: 3 x 2 nodes give
                // 4 triangles, 12 integers in a room of 36.
                const int64_t triangleWords = 3 * nodes;
                std::array<int64_t, 2> ta{};
                const std::array<int64_t, 2> tw = {triangleWords, triangleWords};
                ok = takeChunks("asctri", tw, ta, status);
                if (ok) {
                    const auto room = static_cast<size_t>(2 * triangleWords);
                    ASCTRI(base, chunk<int32_t>(ta[0], triangleWords, room), chunk<int32_t>(ta[1], triangleWords, room),
                           nx, ny, xmin, xmax, ymin, ymax, status);
                    int32_t closing = 0;
                    AREABCLS("asctri", closing);
                    ok = status == 0;
                }
            }
            if (!ok) {
                int32_t closing = 0;
                AREABCLS("asctodbf", closing);
                CATERR("asctodbu");
                return fail();
            }
        }
        int32_t closing = 0;
        AREABCLS("asctodbf", closing);
        if (given) return;
        path.clear();
    }
}

}  // namespace TLV
