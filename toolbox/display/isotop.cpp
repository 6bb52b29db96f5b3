/*
 * Draws a line graphics file element by element on the open page and, separately, reads
 * text-record files one record per call. ISOTOP has the block reader deliver one element at a time
 * into the caller's x and y, settles its colour and label, and branches by kind; it stops once the
 * reader has blanked the name. ISOTXTRD keeps one stream open between calls and signals the end by
 * blanking the caller's file name. Text sizes and the plan window come from the shared DRAW state.
 */
#include "isotop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/linework_hooks.h"
#include "foundation/base/subsystem.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

namespace {

using TLV::DRAW;

void readFailure(std::string_view file, std::string_view trace, int32_t& status) {
    // A status that is still 0 or below after CATMESS becomes 1, so a caller testing for a
    // positive status sees the failure.
    CatValues v;
    v.a(FIXEDTEXT::fit(file, 64), 64);
    CATMESS("GRAPHIK", 20, v, status);
    if (status <= 0) status = 1;
    CATERR(trace);
}

// The value's short text, or blank when the element has no value.
std::string valueText(float value) {
    // A magnitude of 5.0e37 or more stands for no value; the negated test also catches NaN, which
    // therefore never reaches ISOENCOD.
    if (!(std::fabs(value) < 5.0e37f)) return std::string();
    std::string t;
    ISOENCOD(value, t);
    return FIXEDTEXT::trimRight(t);
}

// A point on the window's edge counts as outside, whereas textElement accepts a midpoint on the
// edge.
bool strictlyInside(double x, double y) {
    const TLV::WorldWindow& p = DRAW.plan;
    return x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax;
}

// Reads x[0] and y[0] unchecked, relying on ISOTOP to skip elements without points.
void pointElement(std::span<const double> x, std::span<const double> y, int32_t symbol, float value,
                  const std::string& text, int32_t colour) {
    const double x0 = x[0], y0 = y[0];
    const bool hasText = !text.empty();
    const bool hasValue = std::fabs(value) < 5.0e37f;
    if (!strictlyInside(x0, y0) || !(hasText || hasValue)) return;
    const float ch = DRAW.charHeight, cw = DRAW.charWidth;
    const float d = std::sqrt(ch * ch + cw * cw);
    const float size = symbol == 10 ? 0.2305f * d : 0.4709f * TLV::LINEFILES.penScale * d;
    if (symbol == -1) {
        std::string value2;
        if (hasValue) {
            value2 = valueText(value);
            // A text without a point gains ".0" and one without a minus gains a plus: "12" becomes
            // "+12.0", while "-3.5" stays as it is.
            if (value2.find('.') == std::string::npos) value2 += ".0";
            if (value2.find('-') == std::string::npos) value2 = "+" + value2;
        }
        // The rows lie 0.75 character heights above and below the point and the box reaches half a
        // height beyond them, so two rows give a box 2.5 heights tall. Its width is the longer row
        // plus one character: five characters give 6 * cw. A single row keeps its place and the
        // box shrinks to it.
        const double upper = y0 + 0.75 * ch, lower = y0 - 0.75 * ch;
        const bool show1 = hasText, show2 = !value2.empty();
        const size_t longest = std::max(show1 ? text.size() : 0, show2 ? value2.size() : 0);
        const double half = 0.5 * (static_cast<double>(longest) + 1.0) * cw;
        const double bottom = (show2 ? lower : upper) - 0.5 * ch;
        const double top = (show1 ? upper : lower) + 0.5 * ch;
        const std::array<double, 2> bx{x0 - half, x0 + half}, by{bottom, top};
        // Filled before the texts, which it would otherwise cover.
        COMPOSE::fillRectangle(bx, by, DRAW.background, 0);
        if (show1) TLV::GRATXTP(x0, upper, 0.0f, 1, text, colour);
        if (show2) TLV::GRATXTP(x0, lower, 0.0f, 1, value2, colour);
        return;
    }
    const double h = 0.5 * ch + (symbol == 6 ? 2.0 * size : size);
    if (hasText) {
        TLV::GRATXTP(x0, y0 + h, 0.0f, 1, text, colour);
        if (hasValue) TLV::GRATXTP(x0, y0 - h, 0.0f, 1, valueText(value), colour);
    } else {
        // A value on its own takes the place above the symbol; it goes below only when a text is
        // there too.
        TLV::GRATXTP(x0, y0 + h, 0.0f, 1, valueText(value), colour);
    }
    TLV::GRASYMB(x0, y0, symbol, size, colour);
}

void textElement(std::span<const double> x, std::span<const double> y, int32_t n, const std::string& text,
                 int32_t colour) {
    if (n < 2 || text.empty()) return;
    const double mx = (x[0] + x[1]) / 2.0, my = (y[0] + y[1]) / 2.0;
    const TLV::WorldWindow& p = DRAW.plan;
    if (!(mx >= p.xmin && mx <= p.xmax && my >= p.ymin && my <= p.ymax)) return;
    // Rounding down makes the test slightly lenient: 10 characters of width 0.25 need 2.5, but
    // points 2.2 apart still pass because room is 2.
    const double room = std::floor(static_cast<double>(text.size()) * DRAW.charWidth);
    if (std::hypot(x[1] - x[0], y[1] - y[0]) < room) return;
    const float angle = WINKEL(static_cast<float>(x[1] - x[0]), static_cast<float>(y[1] - y[0]));
    TLV::GRATXTP(mx, my, angle, 1, text, colour);
}

}  // namespace

void ISOTOP(std::string_view file, std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // Tested before ec, because a missing file can set ec as well and would then be reported as a
    // failure instead of drawing nothing.
    if (st.type() == std::filesystem::file_type::not_found) {
        status = 0;
        return;
    }
    if (ec) return readFailure(path, "isotop", status);
    // The shorter of the two arrays bounds both, and a negative capacity counts as 0.
    const size_t points = std::min({x.size(), y.size(), static_cast<size_t>(std::max(capacity, 0))});
    x = x.first(points);
    y = y.first(points);
    // Set once outside the loop and handed to every labelled line, so the label grid is not
    // restarted for each element.
    bool reset = true;
    std::string name = FIXEDTEXT::fit(path, 256);
    std::string text;
    while (!FIXEDTEXT::isBlank(name)) {
        int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0, rd = 0;
        float value = 0.0f;
        TLV::ISOBLNRD(name, np, pen, value, colour, type, kind, text, x, y, rd);
        if (rd > 0) {
            status = rd;
            CATERR("isotop");
            return;
        }
        if (np < 1) continue;
        if (kind == 1) {
            if (colour <= 0) colour = DRAW.background;
        } else if (colour == 0) {
            colour = 1;
        }
        std::string label = FIXEDTEXT::trimRight(text);
        switch (kind) {
            case 0: {
                // A label takes precedence over the line type: a labelled line goes to
                // labelledLine even with a type above 6, which would draw nothing unlabelled.
                if (type == 0) type = 1;
                TLV::GRALPW(static_cast<float>(std::clamp(pen, 1, 7)));
                if (label.empty()) label = valueText(value);
                if (!label.empty()) {
                    COMPOSE::labelledLine(x, y, np, type, colour, label, colour, reset);
                } else if (type <= 2) {
                    TLV::GRAFCT(x, y, np, type, 0, colour);
                } else if (type <= 6) {
                    TLV::GRAFCT(x, y, np, type % 2 == 1 ? 1 : 2, type <= 4 ? 7 : 8, colour);
                }
                // The width is device state, so it goes back to 1 before the next element is
                // drawn.
                TLV::GRALPW(1.0f);
                break;
            }
            case 1:
                // The fill comes first so that the label stays visible on top of it.
                TLV::GRAPFL(x, y, np, colour, pen, type);
                if (label.empty()) label = valueText(value);
                if (!label.empty())
                    COMPOSE::areaLabel(x, y, np, label, DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin,
                                       DRAW.plan.ymax);
                break;
            case 2:
                pointElement(x, y, type, value, label, colour);
                break;
            case 3:
                textElement(x, y, np, label, colour);
                break;
            default:
                break;
        }
    }
    status = 0;
}

namespace {

// At most one file is open at a time; its name decides whether a call continues or starts afresh,
// so alternating between two names restarts each file.
struct TextRecordFile {
    std::unique_ptr<std::ifstream> in;
    std::string name;
};
TextRecordFile& records() {
    static TextRecordFile f;
    return f;
}

void closeRecords() {
    records().in.reset();
    records().name.clear();
}

}  // namespace

void resetTextRecords() {
    closeRecords();
}

void ISOTXTRD(std::string& file, double& first, double& second, float& real1, float& real2, float& real3,
              int32_t& integer, std::string& text, int32_t& status) {
    TextRecordFile& f = records();
    const std::string path = FIXEDTEXT::trimRight(file);
    // Closing first means that a later call with the same name begins at the first line again.
    auto fail = [&] {
        closeRecords();
        readFailure(path, "isotxtrd", status);
    };
    auto atEnd = [&] {
        closeRecords();
        // Blanks of the same length replace the name, which is how a caller's read loop tells the
        // end from a record, status being 0 in both cases.
        file = std::string(file.size(), ' ');
        status = 0;
    };
    if (f.in && f.name != path) closeRecords();
    if (!f.in) {
        std::error_code ec;
        const auto st = std::filesystem::status(path, ec);
        if (path.empty() || st.type() == std::filesystem::file_type::not_found) return atEnd();
        if (ec) return fail();
        // Binary mode leaves line ends untouched on every platform; next strips the carriage
        // return before the cut to 72, so it takes up no column.
        f.in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*f.in) return fail();
        f.name = path;
    }
    auto next = [&](std::string& line) {
        if (!std::getline(*f.in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = FIXEDTEXT::fit(line, 72);
        return true;
    };
    std::string line;
    if (!next(line)) return f.in->bad() ? fail() : atEnd();
    // Only one star line is skipped: a second one directly after it is parsed as data. A star line
    // at the very end of the file counts as the end.
    if (line[0] == '*' && !next(line)) return f.in->bad() ? fail() : atEnd();
    int32_t flag = 0, bad = 0;
    // The order of the calls is the order of the columns, since each takes its number off the
    // front of line. "10.5 20.0 1 2 3 7 North edge" gives 10.5 and 20.0, the reals 1, 2, 3, the
    // integer 7 and the text "North edge". The flags are gathered and tested once, so outputs may
    // already have changed when the record fails.
    TLV::GEOREA8(line, first, flag);
    bad |= flag;
    TLV::GEOREA8(line, second, flag);
    bad |= flag;
    TLV::GEOREA(line, real1, flag);
    bad |= flag;
    TLV::GEOREA(line, real2, flag);
    bad |= flag;
    TLV::GEOREA(line, real3, flag);
    bad |= flag;
    TLV::GEOINT(line, integer, flag);
    bad |= flag;
    if (bad != 0) return fail();
    const size_t from = line.find_first_not_of(' ');
    // A record without a text yields a single blank, not an empty string.
    text = from == std::string::npos ? std::string(1, ' ') : FIXEDTEXT::trimRight(line.substr(from));
    status = 0;
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(text_records, DISPLAY::resetTextRecords)
