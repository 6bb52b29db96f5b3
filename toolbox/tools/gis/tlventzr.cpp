/*
 * Moves line elements to new coordinates by affine maps fitted through pairs of old and new
 * control points. Both tools run rectify: three pairs give one map for the whole plane, four give
 * two maps that meet along the diagonal through points 0 and 2. Control goes from the graphic's
 * name to TLVPLANP, which reads and confirms the pairs, then to fitThrough and to elementLoop,
 * which handles one element at a time in the caller's x and y. TLVPLANP sets the shared flag
 * LINEFILES.binary, so the output name is built after it, and rectify restores the earlier flag at
 * its end.
 */
#include "tlventzr.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/numerics/dense_lu.h"
#include "foundation/base/fixedtext.h"
#include "gis_files.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/numberfit.h"

namespace GIS {

namespace {

namespace fs = std::filesystem;

// A coordinate of the confirmation: rounded to whole units (halves away
// from zero), right-aligned in 9 columns with a trailing point; a wider
// one whole (the message grows), 9 asterisks for one that is no number.
std::string nineColumns(double v) {
    // Adding 0.0 turns a negative zero into a plain one: -0.3 rounds to -0.0 and would otherwise
    // keep its sign. Eight columns are asked for because the point added below is the ninth.
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(std::round(v) + 0.0, 8, 0);
    return f.written() ? f.text + "." : std::string(9, '*');
}

// The numbers of a line: separated by blanks, tabs or commas; false at a
// word that is no number.
bool numbersOf(const std::string& line, std::vector<double>& values) {
    std::string word;
    auto take = [&] {
        if (word.empty()) return true;
        std::string text = word;
        word.clear();
        double v = 0.0;
        int32_t flag = 0;
        // Stars (a number too wide for its writer's field) are no number.
        ::GEOREA8(text, v, flag, TLV::toolboxTokens(true));
        if (flag != 0 || !FIXEDTEXT::isBlank(text)) return false;
        values.push_back(v);
        return true;
    };
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
            if (!take()) return false;
        } else {
            word += c;
        }
    }
    // The last word has no separator behind it and is taken here.
    return take();
}

bool sameName(std::string_view a, std::string_view b) {
    return FIXEDTEXT::trimRight(a) == FIXEDTEXT::trimRight(b);
}

// The element loop shared by both tools: map takes one point.
template <typename Map>
void elementLoop(std::string_view input, std::string_view output, std::span<double> x, std::span<double> y,
                 const char* routine, Map map, int32_t& status) {
    // Refuses to write onto its own input, which is still being read while the output grows. This
    // happens for roads.bla with ascii output, since rectifiedName gives roads.bla again.
    status = 0;
    const std::string in = FIXEDTEXT::trimRight(input), out = FIXEDTEXT::trimRight(output);
    if (sameName(in, out)) {
        nameMessage("TLVTOOLS", 330, out, status);
        return CATERR(routine);
    }
    std::error_code ec;
    const bool exists = fs::exists(in, ec);
    if (ec) {
        nameMessage("TLVTOOLS", 20, in, status);
        return CATERR(routine);
    }
    // A graphic that is not there is said; an earlier output stays.
    if (!exists) {
        nameMessage("TLVTOOLS", 380, in, status);
        return CATERR(routine);
    }
    // A copy, because the reader blanks the name it was given to signal the end of the file; in is
    // still needed for messages.
    std::string reading = in;
    // Starts as 32 blanks, the width that layers are fitted to below, so elements on a blank layer
    // at the start cause no layer record.
    std::string lastLayer(32, ' ');
    bool written = false;
    for (;;) {
        TLV::BlockElement e;
        TLV::ISOBLNRD(reading, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
        if (status > 0) {
            // The output is open from the first element written on; a read failure before that has
            // nothing to abandon.
            if (TLV::lineFileOpen()) TLV::abandonLineFile();
            return CATERR(routine);
        }
        // The end is zero points together with a blanked name. Zero points alone is an entry
        // without geometry, skipped by the next line, so this test has to come first.
        if (e.np == 0 && FIXEDTEXT::isBlank(reading)) break;
        if (e.np <= 0) continue;
        for (int32_t k = 0; k < e.np; ++k) map(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
        const std::string layer = FIXEDTEXT::fit(TLV::BLOCK.layer, 32);
        // A layer record (kind -1, no points) goes out only when the layer changes, and just
        // before the element it applies to. Layers that hold no points leave no record.
        if (layer != lastLayer) {
            lastLayer = layer;
            int32_t pen = 0;
            TLV::ISOBLNWT(out, 0, pen, 0.0f, 0, 0, -1, layer, {}, {}, status);
            if (status > 0) return CATERR(routine);
        }
        const auto n = static_cast<size_t>(e.np);
        TLV::ISOBLNWT(out, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x.first(n), y.first(n), status);
        if (status > 0) return CATERR(routine);
        written = true;
    }
    // Without a written element no output was opened, so there is nothing to close or to report as
    // saved; status stays 0.
    if (!written) return;
    int32_t pen = 0;
    // The blank name ends the output; only after this has succeeded is the file reported as saved.
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return CATERR(routine);
    TLV::saidSaved(out);
}

// The control points of the last run (they keep their values from one run
// to the next, as the file is read anew each time).
ControlPoints g_points;

// The main flow of both tools.
void rectify(std::string& file, std::span<double> x, std::span<double> y, int32_t count, const char* routine,
             int32_t& status) {
    status = 0;
    // TLVPLANP changes this flag even when the user then declines its confirmation, so the ways
    // out below go through end or fail.
    const bool binary = TLV::LINEFILES.binary;
    auto end = [&] { TLV::LINEFILES.binary = binary; };
    auto fail = [&] {
        // Callers see a failure only in a positive status, so one is set if the failing step left
        // none.
        if (status <= 0) status = 1;
        end();
        CATERR(routine);
    };
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        std::string full;
        const int32_t result = selectLineGraphic(full, status);
        if (result == 130) return fail();
        if (result != 0) return end();
        name = full;
        file = name;
    }
    // The graphic first: its control points are asked for only when it is
    // there.
    if (!fileExists(name)) {
        nameMessage("TLVTOOLS", 380, name, status);
        return fail();
    }
    // TLVPLANP sets its count to 0 when the user cancels; the copy keeps count for choosing
    // between the two tools further down.
    int32_t n = count;
    TLVPLANP(name, g_points, n, status);
    if (status > 0) return fail();
    if (n == 0) return end();
    AffineFit f1{}, f2{};
    // The second triangle runs 2, 3, 0 and shares points 0 and 2 with the first. Two affine maps
    // that agree in two points agree on the whole line through them, so the drawing does not tear
    // at the diagonal.
    const bool fitted = count == 3 ? fitThrough(g_points, 0, 1, 2, f1)
                                   : fitThrough(g_points, 0, 1, 2, f1) && fitThrough(g_points, 2, 3, 0, f2);
    if (!fitted) {
        CATMESS("TLVTOOLS", 340, CatValues(), status);
        return fail();
    }
    const std::string output = rectifiedName(name, TLV::LINEFILES.binary);
    if (count == 3)
        ISOBLNR3(name, output, f1, x, y, status);
    else
        ISOBLNRS(name, output, g_points, f1, f2, x, y, status);
    if (status > 0) return fail();
    end();
}

}  // namespace

// Solves six equations for newX = fit[0] + fit[1] * oldX + fit[2] * oldY and newY = fit[3] +
// fit[4] * oldX + fit[5] * oldY. For (0,0) to (10,20), (1,0) to (12,20) and (0,1) to (10,23) the
// fit is 10, 2, 0, 20, 0, 3.
bool fitThrough(const ControlPoints& p, int a, int b, int c, AffineFit& fit) {
    std::vector<double> m(36, 0.0), r(6), vv(6);
    std::vector<int32_t> indx(6);
    const int idx[3] = {a, b, c};
    // Row i, column j at m[j * 6 + i].
    for (int k = 0; k < 3; ++k) {
        const auto q = static_cast<size_t>(idx[k]);
        const auto i = static_cast<size_t>(k);
        m[0 * 6 + i] = 1.0;
        m[1 * 6 + i] = p.oldX[q];
        m[2 * 6 + i] = p.oldY[q];
        m[3 * 6 + i + 3] = 1.0;
        m[4 * 6 + i + 3] = p.oldX[q];
        m[5 * 6 + i + 3] = p.oldY[q];
        r[i] = p.newX[q];
        r[i + 3] = p.newY[q];
    }
    // Three old points on one line, or two that coincide, have no single solution. When the matrix
    // is refused, fit stays untouched.
    if (!DENSELU::LUDCMP(m, 6, indx, vv)) return false;
    DENSELU::LUBKSB(m, 6, indx, r);
    for (size_t k = 0; k < 6; ++k) fit[k] = r[k];
    return true;
}

// Compares the signs of two cross products with the diagonal from point 0 to point 2. With points
// 0 to 2 at (0,0), (10,0), (10,10), side2 is -100; (8,2) gives -60 and true, (2,8) gives 60 and
// false. A point on the diagonal gives false, which does no harm as both maps agree there.
bool onSideOfPoint2(const ControlPoints& p, double x, double y) {
    const double dx = p.oldX[2] - p.oldX[0], dy = p.oldY[2] - p.oldY[0];
    const double side2 = dx * (p.oldY[1] - p.oldY[0]) - dy * (p.oldX[1] - p.oldX[0]);
    const double side = dx * (y - p.oldY[0]) - dy * (x - p.oldX[0]);
    return (side2 > 0.0 && side > 0.0) || (side2 < 0.0 && side < 0.0);
}

std::string controlFileName(std::string_view input, int32_t count) {
    const std::string name = FIXEDTEXT::trimRight(input);
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    // Without a folder: the current folder.
    const std::string folder = sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
    return folder + (count == 3 ? "tlvshift.dat" : "tlventzr.dat");
}

std::string rectifiedName(std::string_view input, bool binary) {
    const std::string name = FIXEDTEXT::trimRight(input);
    const std::string ext = binary ? "blb" : "bla";
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    const size_t dot = name.find_last_of('.');
    // Only a point in the file's own name with at most three characters after it starts an
    // extension: roads.lin becomes roads.bla, while area.shape becomes area.shape.bla.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep) && name.size() - dot <= 4)
        return name.substr(0, dot + 1) + ext;
    return name + "." + ext;
}

// Count goes in as the number of pairs wanted and comes back as 0, with status not raised here,
// when the user declines. Points is replaced only once the whole file has been read and its values
// accepted.
void TLVPLANP(std::string_view input, ControlPoints& points, int32_t& count, int32_t& status) {
    status = 0;
    const bool english = GIS::english();
    std::string file = controlFileName(input, count);
    // Takes file by reference, so after another file is chosen the message names that one.
    auto fail = [&] {
        nameMessage("TLVTOOLS", 20, file, status);
        CATERR("tlvplanp");
    };
    if (!fileExists(file)) {
        const std::string shortName = FIXEDTEXT::fit(afterSeparator(file), 12);
        const std::vector<std::string> lines = {
            " ", english ? "File " + shortName + " was not found" : "Datei " + shortName + " wurde nicht gefunden",
            english ? "Shall another file be used" : "Soll eine andere Datei benutzt werden"};
        if (!TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 3)) {
            count = 0;
            return;
        }
        std::string folder = toolFolder("isoline"), full;
        const std::vector<std::string> types = {"dat"};
        const int32_t result = selectFile(false, folder, "", types, full, status);
        if (result == 130) return CATERR("tlvplanp");
        if (result != 0) {
            count = 0;
            return;
        }
        file = full;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail();
    // The values of this file only: a short file is an error, never filled
    // up with the values of an earlier call.
    ControlPoints read;
    std::string line;
    int32_t number = 0;
    for (int32_t k = 0; k < count; ++k) {
        std::vector<double> values;
        // The four numbers of a pair may be spread over several lines, but each pair starts on a
        // new line: numbers beyond the fourth are dropped with their line. Number counts the lines
        // read, blank ones included, for the message below.
        while (values.size() < 4) {
            if (!std::getline(in, line) || !numbersOf(line, values)) return fail();
            ++number;
        }
        // Coordinates a map can hold: the line that gives another is
        // refused, never shown as asterisks and fitted.
        for (size_t v = 0; v < 4; ++v)
            if (!TLV::coordinateUsable(values[v])) {
                TLV::coordinateRefused(number, values[v], file, status);
                return CATERR("tlvplanp");
            }
        const auto q = static_cast<size_t>(k);
        read.oldX[q] = values[0];
        read.oldY[q] = values[1];
        read.newX[q] = values[2];
        read.newY[q] = values[3];
    }
    std::string form;
    // The line after the last pair is optional and picks the output form: a "b" or "B" anywhere in
    // its first 72 characters means binary, everything else ascii.
    if (std::getline(in, line)) form = line.substr(0, std::min<size_t>(line.size(), 72));
    if (in.bad()) return fail();
    if (FIXEDTEXT::isBlank(form)) form = "a";
    const bool binary = form.find_first_of("bB") != std::string::npos;
    std::vector<std::string> lines = {"Tlventzr"};
    for (int32_t k = 0; k < count; ++k) {
        const auto q = static_cast<size_t>(k);
        lines.push_back((english ? " Control point " : " Passpunkt ") + std::to_string(k + 1) + ":" +
                        nineColumns(read.oldX[q]) + "," + nineColumns(read.oldY[q]) + " -> " +
                        nineColumns(read.newX[q]) + "," + nineColumns(read.newY[q]));
    }
    lines.push_back(binary ? (english ? " Output: binary" : " Ausgabe: binary")
                           : (english ? " Output: ascii" : " Ausgabe: ascii"));
    points = read;
    TLV::LINEFILES.binary = binary;
    if (!TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 3)) count = 0;
}

void ISOBLNRS(std::string_view input, std::string_view output, const ControlPoints& points, const AffineFit& fit1,
              const AffineFit& fit2, std::span<double> x, std::span<double> y, int32_t& status) {
    // The side is judged from the old coordinates, before applyFit overwrites them, since the
    // control points' diagonal is given in old coordinates too.
    elementLoop(input, output, x, y, "isoblnrs",
                [&](double& px, double& py) { applyFit(onSideOfPoint2(points, px, py) ? fit1 : fit2, px, py); },
                status);
}

void ISOBLNR3(std::string_view input, std::string_view output, const AffineFit& fit, std::span<double> x,
              std::span<double> y, int32_t& status) {
    elementLoop(input, output, x, y, "isoblnr3", [&](double& px, double& py) { applyFit(fit, px, py); }, status);
}

void TLVENTZR(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    rectify(file, x, y, 4, "tlventzr", status);
}

void TLVSHIFT(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    rectify(file, x, y, 3, "tlvshift", status);
}

}  // namespace GIS
