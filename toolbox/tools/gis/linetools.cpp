/*
 * Holds tools that read a line graphics file element by element and either write a changed copy or
 * measure it. The densifying and thinning tools share one copy loop, copyReshaped, and differ only
 * in the function that turns an element's points into new ones; their dialogs pick input, output
 * and value before the copying routine is called. The measuring tool has its own loop, because an
 * area can be counted only after its holes have been read. The values chosen last are kept in
 * LINETOOLS and offered again on the next call.
 */
#include "linetools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/util/isospool.h"
#include "foundation/formats/linefile_layout.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/util/tlv_areas.h"
#include "toolbox/base/tlv_files.h"

namespace GIS {

LineToolState LINETOOLS;

void resetLineTools() {
    LINETOOLS = LineToolState{};
}

namespace {

namespace fs = std::filesystem;

// The name part's point, npos when the name (after its folder) has none.
size_t extensionPoint(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    // A point counts only behind the last separator: with "/" as separator, "/a.b/map" has no
    // extension and "/a.b/map.lin" has one.
    return dot == std::string::npos || (sep != std::string::npos && dot < sep) ? std::string::npos : dot;
}

// The input: the given name, or the user's choice (false: cancelled or the
// box could not be shown, status telling which). A given file that does
// not exist shows TLVTOOLS 20.
bool chooseInput(std::string& file, std::span<const std::string> filters, std::string& name, int32_t& status) {
    name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        std::string folder = TLV::projectFolderFor("isoline"), full;
        const int32_t result = selectFile(false, folder, "", filters, full, status);
        if (result != 0) return false;
        name = full;
        // The chosen name is handed back to the caller; a name that was given stays as it came.
        file = name;
        return true;
    }
    if (!fileExists(name)) {
        nameMessage("TLVTOOLS", 20, name, status);
        return false;
    }
    return true;
}

// What a copy does with a line or area element: the points to write
// (np, wx, wy), from the element's points (n in x, y).
using Reshape = std::function<void(int32_t n, std::span<double> x, std::span<double> y, int32_t& np,
                                   std::span<const double>& wx, std::span<const double>& wy, int32_t& status)>;

// Copies input into output element by element: a layer element before the
// first element of each new layer, line and area elements through reshape,
// the others unchanged; closes the output when anything was written.
void copyReshaped(const std::string& input, const std::string& output, std::span<double> x, std::span<double> y,
                  const Reshape& reshape, bool& written, int32_t& status) {
    written = false;
    // The reader takes the name by reference and blanks it at the end of the file, so it works on
    // a copy. The last layer starts as 32 blanks, the width used for the comparison below, so
    // elements on a blank layer at the start get no layer element.
    std::string file = input, lastLayer(32, ' ');
    for (;;) {
        int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
        float value = 0;
        std::string text;
        TLV::ISOBLNRD(file, np, pen, value, colour, style, kind, text, x, y, status);
        if (status > 0) break;
        if (np == 0 && FIXEDTEXT::isBlank(file)) break;
        // Elements without points, layer elements among them, are not copied. The layer is taken
        // from TLV::BLOCK.layer instead, and the marker is written anew when the next element with
        // points needs it.
        if (np <= 0) continue;
        const std::string layer = FIXEDTEXT::fit(TLV::BLOCK.layer, 32);
        if (layer != lastLayer) {
            int32_t none = 0;
            // No points and kind -1 make this a layer element, with the layer's name as its text.
            TLV::ISOBLNWT(output, 0, none, 0.0f, 0, 0, -1, layer, {}, {}, status);
            if (status > 0) break;
            lastLayer = layer;
            written = true;
        }
        // Preset to the element's own points: a reshape that returns without setting its results
        // leaves the element unchanged.
        std::span<const double> wx = x.first(static_cast<size_t>(np)), wy = y.first(static_cast<size_t>(np));
        int32_t out = np;
        // Every frame of the drawing stays a frame (a clip's inside result
        // may join the parts of several passes, each with its frame).
        const bool frame = TLV::ISCOOFRAME(np, pen, value, colour, style, kind);
        if ((kind == 0 || kind == 1) && !frame) reshape(np, x, y, out, wx, wy, status);
        if (status > 0) break;
        TLV::ISOBLNWT(output, out, pen, value, colour, style, kind, text, wx, wy, status);
        if (status > 0) break;
        written = true;
    }
    if (status > 0) {
        // The name "close" ends the reading of the unfinished input. It gets a status of its own,
        // so that the error that stopped the copy is not overwritten.
        std::string closing = "close";
        int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0, ignored = 0;
        float value = 0;
        std::string text;
        TLV::ISOBLNRD(closing, np, pen, value, colour, style, kind, text, x, y, ignored);
        // A failure can come before the first write, when there is no output to give up.
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        return;
    }
    if (written) {
        int32_t pen = 0;
        // The blank name closes the output. It is skipped when nothing was written, as no output
        // was opened then.
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
}

// The common steps of Tlvdicht and Tlvlift up to the output name and the
// value: false when the tool ends (status tells how).
bool prepare(std::string& file, const char* trace, std::string& input, std::string& output, int32_t& status) {
    static const std::array<std::string, 10> kFilters = {"tlv", "lin", "arr", "bln", "bls", "peg", "res", "top", "wlk", "*"};
    if (!chooseInput(file, kFilters, input, status)) {
        if (status > 0) CATERR(trace);
        return false;
    }
    const size_t dot = extensionPoint(input);
    // The selector offers "tlv" files too, and a given name may be one; both are turned down here,
    // in capital or small letters.
    if (dot != std::string::npos && FIXEDTEXT::lowerCopy(input.substr(dot + 1)) == "tlv") {
        CatValues v;
        CATMESS("TLVTOOLS", 50, v, status);
        if (status <= 0) status = 1;
        CATERR(trace);
        return false;
    }
    output = thinnedName(input);
    return true;
}

}  // namespace

// "map.lin" and "map" both give "map.bll". An input that already ends in ".bll" gives its own
// name, which the tools check for before they write.
std::string thinnedName(const std::string& input) {
    const std::string name = FIXEDTEXT::trimRight(input);
    const size_t dot = extensionPoint(name);
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".bll";
}

// Marks the name by a final v: "map.lin" gives "map.liv", and "map.liv" gives "map.livv". For a
// name that is not empty the result always differs from the input, so a file is never read and
// written at once.
std::string joinedName(const std::string& input) {
    std::string name = FIXEDTEXT::trimRight(input);
    if (name.empty()) return name;
    if (name.back() == 'v' || name.back() == 'V') return name + "v";
    name.back() = 'v';
    return name;
}

void ISOBLNVD(const std::string& input, const std::string& output, double spacing, std::span<double> xi,
              std::span<double> yi, std::span<double> xo, std::span<double> yo, int32_t& status) {
    status = 0;
    // Input and output of the same name would overwrite the file while it is being read; the call
    // ends without a message and with status 0.
    if (FIXEDTEXT::trimRight(input) == FIXEDTEXT::trimRight(output)) return;
    if (!fileExists(input)) {
        nameMessage("TLVTOOLS", 20, input, status);
        CATERR("isoblnvd");
        return;
    }
    const size_t room = std::min(xo.size(), yo.size());
    const Reshape densify = [&](int32_t n, std::span<double> x, std::span<double> y, int32_t& np,
                                std::span<const double>& wx, std::span<const double>& wy, int32_t&) {
        if (n < 2) return;
        size_t m = 0;
        for (int32_t k = 1; k < n; ++k) {
            const double x0 = x[static_cast<size_t>(k - 1)], y0 = y[static_cast<size_t>(k - 1)];
            const double dx = x[static_cast<size_t>(k)] - x0, dy = y[static_cast<size_t>(k)] - y0;
            const double length = std::sqrt(dx * dx + dy * dy);
            // A segment longer than the spacing is cut into equal parts shorter than the spacing.
            // With spacing 10, a length of 25 gives trunc(3.5) = 3 parts of about 8.33, a length
            // of 20 gives 3 parts of about 6.67, and a length of 10 stays whole.
            const double parts = length > spacing ? std::trunc(length / spacing + 1.0) : 1.0;
            // The count is compared as a double first, because a huge one could not be converted
            // to an integer. The extra 1 keeps a place for the end point. Nothing has been handed
            // over yet, so an element that does not fit is copied as it was, even if xo and yo are
            // partly filled.
            if (parts > static_cast<double>(room) || m + static_cast<size_t>(parts) + 1 > room) return;  // unchanged
            const auto p = static_cast<int64_t>(parts);
            // Writes the segment's start and the points between, not its end, which is the start
            // of the next segment. So no corner appears twice: from (0,0) to (25,0) with spacing
            // 10 this gives x = 0, 8.33 and 16.67, and the end point 25 is added after the loop.
            for (int64_t j = 0; j < p; ++j) {
                xo[m] = x0 + static_cast<double>(j) * dx / parts;
                yo[m++] = y0 + static_cast<double>(j) * dy / parts;
            }
        }
        xo[m] = x[static_cast<size_t>(n - 1)];
        yo[m++] = y[static_cast<size_t>(n - 1)];
        np = static_cast<int32_t>(m);
        wx = xo.first(m);
        wy = yo.first(m);
    };
    bool written = false;
    copyReshaped(input, output, xi, yi, densify, written, status);
    if (status > 0) return CATERR("isoblnvd");
    // An input without elements that have points creates no file, and so none is reported.
    if (written) TLV::saidSaved(output);
}

void TLVDICHT(std::string& file, std::span<double> xi, std::span<double> yi, std::span<double> x, std::span<double> y,
              int32_t& status) {
    status = 0;
    std::string input, output;
    if (!prepare(file, "tlvdicht", input, output, status)) return;
    float spacing = LINETOOLS.spacing;
    TLV::GETVALUE(english() ? "Please choose the distance" : "W\xE4hlen Sie den Abstand aus", 0.01f, 1000.0f, spacing);
    // Zero or less lies below the range offered and ends the tool with status 0, before the
    // remembered value is changed.
    if (spacing <= 0.0f) return;
    LINETOOLS.spacing = spacing;
    // Happens when the input is itself a ".bll" file. The value chosen is already remembered by
    // then.
    if (input == output) return;
    if (!mayReplace(output)) return;
    ISOBLNVD(input, output, spacing, xi, yi, x, y, status);
    if (status > 0) CATERR("tlvdicht");
}

void ISOBLNLF(const std::string& input, const std::string& output, double distance, std::span<double> x,
              std::span<double> y, int32_t& status) {
    status = 0;
    if (FIXEDTEXT::trimRight(input) == FIXEDTEXT::trimRight(output)) return;
    if (!fileExists(input)) {
        nameMessage("TLVTOOLS", 20, input, status);
        CATERR("isoblnlf");
        return;
    }
    const Reshape thin = [&](int32_t n, std::span<double> px, std::span<double> py, int32_t& np,
                             std::span<const double>& wx, std::span<const double>& wy, int32_t& ierr) {
        int32_t out = n;
        // The thinned points are taken from the front of the element's own arrays, so this tool
        // needs no second pair as densifying does. An error goes back through ierr, which is the
        // copy's status, and stops the copy.
        TLV::ISOSPOOL(px, py, n, out, distance, ierr);
        if (ierr > 0) return;
        np = out;
        wx = px.first(static_cast<size_t>(out));
        wy = py.first(static_cast<size_t>(out));
    };
    bool written = false;
    copyReshaped(input, output, x, y, thin, written, status);
    if (status > 0) return CATERR("isoblnlf");
    if (written) TLV::saidSaved(output);
}

void TLVLIFT(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    std::string input, output;
    if (!prepare(file, "tlvlift", input, output, status)) return;
    float distance = LINETOOLS.distance;
    TLV::GETVALUE(english() ? "Select the distance" : "W\xE4hlen Sie den Abstand aus", 1.0f, 1000.0f, distance);
    if (distance <= 0.0f) return;
    LINETOOLS.distance = distance;
    if (input == output) return;
    if (!mayReplace(output)) return;
    ISOBLNLF(input, output, distance, x, y, status);
    if (status > 0) {
        // Callers of this tool see 1 for every failure, whatever number the copy gave.
        status = 1;
        CATERR("tlvlift");
    }
}

void TLVLINVK(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    static const std::array<std::string, 4> kFilters = {"lin", "bln", "top", "*"};
    std::string input;
    // A cancelled choice leaves status at 0 and ends without an entry in the traceback.
    if (!chooseInput(file, kFilters, input, status)) {
        if (status > 0) CATERR("tlvlinvk");
        return;
    }
    const std::string output = joinedName(input);
    if (!mayReplace(output)) return;
    TLV::ISOBLNRV(input, output, x, y, status);
    if (status > 0) return CATERR("tlvlinvk");
    // An input without a line to join gives no file, which is said.
    TLV::saidSaved(output);
}

namespace {

std::string tableNumber(double v) {
    // Rounds to whole units, halves upwards: 12.4 gives 12 and 12.5 gives 13.
    const double r = std::trunc(v + 0.5);
    // A value too large for an exact conversion, or one that is not a number, fails the comparison
    // and is shown as 0.
    return LINEFILE::integerField(static_cast<int64_t>(std::fabs(r) < 9.0e15 ? r : 0.0), 10);
}

// A table line: the header fields in columns 1-36, the text from column
// 41, the length in 61-70, the area in 71-80.
std::string tableLine(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                      const std::string& text, const std::string& length, const std::string& area) {
    std::string line = LINEFILE::integerField(np, 4) + LINEFILE::integerField(pen, 4) + " " +
                       LINEFILE::exponentField(value, 13, 5) + LINEFILE::integerField(colour, 4) +
                       LINEFILE::integerField(style, 5) + LINEFILE::integerField(kind, 5);
    // The header fields take 4 + 4 + 1 + 13 + 4 + 5 + 5 = 36 columns; filling up to 40 makes the
    // text start in column 41. A line has a blank area and an area a blank length, so each number
    // keeps its own column.
    line = FIXEDTEXT::fit(line, 40) + FIXEDTEXT::fit(text, 20) + FIXEDTEXT::fit(length, 10) + area;
    return FIXEDTEXT::trimRight(line);
}

}  // namespace

// Adds up the lengths of the lines and the areas less their holes, in one pass over the file. The
// table is collected in memory and written only after the last element, so a read error leaves an
// existing table file as it was.
void TLVAREA(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const bool en = english();
    static const std::array<std::string, 1> kAll = {"*"};
    std::string input;
    if (!chooseInput(file, kAll, input, status)) {
        if (status > 0) CATERR("tlvarea");
        return;
    }
    // The proposal: the input's name without its extension.
    std::string base = afterSeparator(input).substr(0, 32);
    const size_t dot = base.find('.');
    // Cuts at the first point, if it is among the first 16 characters: "map.v2.lin" proposes
    // "map". A later point leaves the name with its extension.
    if (dot != std::string::npos && dot < 16) base = base.substr(0, dot);
    std::string folder = TLV::projectFolderFor("result"), table;
    static const std::array<std::string, 1> kText = {"txt"};
    const int32_t chosen = selectFile(true, folder, base, kText, table, status);
    if (chosen == 130) return CATERR("tlvarea");
    // Without a table name the tool goes on: it measures everything and shows only the totals.
    if (chosen != 0) table.clear();
    std::string text;
    if (!table.empty())
        text = FIXEDTEXT::fit("Header", 60) + (en ? " length(m)  area(m2)" : " L\xE4nge(m) Fl\xE4" "che(m2)") + "\r\n";
    int32_t lines = 0, areas = 0;
    double totalLength = 0.0, totalArea = 0.0;
    // An area is listed once the elements after it show its holes: its
    // enclosed area less theirs.
    struct PendingArea {
        bool open = false;
        int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
        float value = 0;
        std::string label;
        double area = 0.0;
    } pending;
    auto flush = [&] {
        // Makes a second call harmless, and also a call before the first area.
        if (!pending.open) return;
        pending.open = false;
        // Holes that together exceed their area count as no area, not as a negative one that would
        // lower the total.
        const double area = std::max(pending.area, 0.0);
        ++areas;
        totalArea += area;
        if (!table.empty())
            text += tableLine(pending.np, pending.pen, pending.value, pending.colour, pending.style, pending.kind,
                              pending.label, "", tableNumber(area)) +
                    "\r\n";
    };
    std::string name = input;
    TLV::HoleFollower holes;
    for (;;) {
        int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
        float value = 0;
        std::string label;
        TLV::ISOBLNRD(name, np, pen, value, colour, style, kind, label, x, y, status);
        if (status > 0) return CATERR("tlvarea");
        if (np == 0 && FIXEDTEXT::isBlank(name)) break;
        // A negative count would turn into a huge length when converted to an unsigned number, so
        // it is raised to 0.
        const std::span<const double> px = x.first(static_cast<size_t>(std::max(np, 0)));
        const std::span<const double> py = y.first(static_cast<size_t>(std::max(np, 0)));
        // Must come before the flush: a hole is taken off while its area is still pending. A ring
        // of 100 followed by a hole of 30 is listed as 70.
        if (holes.next(kind, np, label, px, py)) {
            pending.area -= TLV::ringArea(px, py);
            continue;
        }
        // Elements without points, such as layer elements, do not end the pending area, so holes
        // may still follow them.
        if (np > 0) flush();
        // Every frame of the drawing is its frame, not a line (a clip's
        // inside result may join the parts of several passes).
        if (np > 0 && TLV::ISCOOFRAME(np, pen, value, colour, style, kind)) continue;
        // A line needs two points and an area three; shorter ones are neither counted nor listed.
        if (kind == 0 && np > 1) {
            double length = 0.0;
            for (int32_t k = 1; k < np; ++k)
                length += std::hypot(x[static_cast<size_t>(k)] - x[static_cast<size_t>(k - 1)],
                                     y[static_cast<size_t>(k)] - y[static_cast<size_t>(k - 1)]);
            ++lines;
            totalLength += length;
            if (!table.empty()) text += tableLine(np, pen, value, colour, style, kind, label, tableNumber(length), "") + "\r\n";
        } else if (kind == 1 && np > 2) {
            // The area before this one has already been listed by the flush above, so nothing is
            // lost by overwriting it.
            pending = PendingArea{true, np, pen, colour, style, kind, value, label, TLV::ringArea(px, py)};
        }
    }
    // The last area of the file has no later element that would list it.
    flush();
    if (!table.empty()) {
        // The totals stand under their columns, length in 61-70 and area in 71-80. They are
        // rounded from the exact sums, so they can differ slightly from the sum of the rounded
        // lines.
        text += FIXEDTEXT::trimRight(FIXEDTEXT::fit(en ? "Sum:" : "Summe:", 60) + tableNumber(totalLength) +
                                     tableNumber(totalArea)) +
                "\r\n";
        if (!SAFEFILE::writeFile(table, text)) {
            nameMessage("TALVERON", 30, table, status);
            return CATERR("tlvarea");
        }
        TLV::DAFFIRM(savedText(table), 1);
    }
    // The numbers as they read, without the blanks of a column.
    const std::string count1 = " " + std::to_string(lines);
    const std::string count2 = " " + std::to_string(areas);
    const std::string length = FIXEDTEXT::trimLeft(LINEFILE::exponentField(totalLength, 12, 5));
    const std::string area = FIXEDTEXT::trimLeft(LINEFILE::exponentField(totalArea, 12, 5));
    const std::array<std::string, 3> box{
        "Tlvarea",
        en ? std::string(" The lines have") + count1 + " a total length of " + length + " m"
           : std::string(" Es existieren") + count1 + " Linien mit einer Gesamtl\xE4nge von " + length + " m",
        en ? std::string(" There are") + count2 + " partial areas of " + area + " m2"
           : std::string(" Es existieren") + count2 + " Teilfl\xE4" "chen mit " + area + " m2"};
    // The totals are shown with or without a table.
    TLV::GRWMESSG(box, 3, 2);
}

}  // namespace GIS

// Ties the reset to the subsystem name line_tools, which puts spacing and distance back to their
// initial values.
VELDRA_SUBSYSTEM(line_tools, GIS::resetLineTools)
