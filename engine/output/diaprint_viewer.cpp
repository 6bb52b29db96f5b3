// Console field viewer: a named real array page by page in fixed-point or
// exponent cells, moved through by single keys.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/numberfit.h"
#include "diaprint.h"
#include "diaprint_frame.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

using DIAPRINT::bitsOf;
using DIAPRINT::place;

// Name of the work-area copy that browse creates, draws its pages from and deletes on quitting.
constexpr const char* kDisplay = "&pfeldp&";
// There are 31 codes, 1 to 9 and then a to v, which is the range cellText checks before it indexes
// them.
constexpr const char* kCodes = "123456789abcdefghijklmnopqrstuv";

// The two page routines differ in their cell width, their columns per page
// and the way they write a value.
struct Cells {
    int32_t width;    // characters per cell
    int32_t columns;  // cells per page
    int32_t step;     // distance of the header's labels
    int32_t rightAt;  // 1-based start of the right label is step n + rightAt
    const char* name;
};
// A full page has n = columns - 1. Fixed: the right label starts at 7 * 9 + 12 = 75 and lines are
// 78 long. Exponent: 11 * 5 + 15 = 70, and lines are 73 long.
constexpr Cells kFixed{7, 10, 7, 12, "dipf80"};
constexpr Cells kExponent{11, 6, 11, 15, "dipe80"};

std::string intText(int32_t value, int32_t width) {
    return NUMBERFIT::integer(value, width).text;
}

// The cell text of a value.
std::string cellText(float v, float scale, const Cells& cells) {
    const int32_t w = cells.width;
    // Missing values, stored far below this limit, give an empty cell. This test and the next use
    // the unscaled value, so scale cannot turn a number into a marker or a marker into a number.
    if (v < -1.0e35f) return std::string(static_cast<size_t>(w), ' ');
    if (v > 1.0e35f) {
        // Huge values carry a code as a multiple of 1e35: 1.25e36 gives M = 12, shown as "c", or
        // as the number 12 when codeForm is 2. A multiple above 31 has no character and shows "?".
        const int32_t M = static_cast<int32_t>(v / 1.0e35f);
        std::string tag = w == 7 ? "[  x ]" : "[    x   ]";
        const size_t x = tag.find('x');
        if (MODEL_SPOOL.codeForm == 2) {
            tag[x] = ' ';
            // The two digits take the place of the x and the blank before it, so the tag keeps its
            // width.
            tag.replace(w == 7 ? 2 : 4, 2, intText(M, 2));
        } else {
            tag[x] = M >= 1 && M <= 31 ? kCodes[M - 1] : '?';
        }
        return " " + tag;
    }
    // The page keeps its columns: a value too wide for F7.1 takes fewer
    // decimals, and one too wide even without them the exponent form.
    if (w == 7) {
        const std::string text = encodedField(ENCODEN(bitsOf(v * scale), 3, 7, 1), 7);
        return text.size() <= 7 ? text : NUMBERFIT::fixedOrExponent(v * scale, 7, 1).text;
    }
    // Exponent pages leave a zero blank, while fixed pages print it.
    if (v == 0.0f) return std::string(11, ' ');
    return exponentText(v * scale, 12, 4).substr(1, 11);
}

// The title line: title, time text and layer text, at most 80 characters.
std::string titleLine(std::string_view title, float time, int32_t kind, int32_t layer) {
    // A time of zero or less adds no time text. Units 1 to 5 give a number with its letter, such
    // as "h" for unit 3; other units give a date.
    std::string timeText = " ";
    const int32_t unit = MODEL_TIME.timeUnit;
    if (time > 0.0f) {
        if (unit >= 1 && unit <= 5) {
            const std::string value =
                FIXEDTEXT::trimLeft(NUMBERFIT::listed(static_cast<double>(time) / timeUnitFactor(unit), 12, 1));
            timeText = ", " + value + " " + std::string(1, "smhda"[unit - 1]);
        } else {
            std::string date(10, ' ');
            float t = time;
            GEODAT(date, t, 2);
            timeText = ", " + date.substr(0, 10);
        }
    }
    std::string layerText = " ";
    if (kind == 1) layerText = (INSTALL.language == 1 ? ", layer:" : ", GWL:") + intText(layer, 3);
    // The title is held to 60 characters so that 20 of the 80 remain for the time and layer texts.
    std::string line = FIXEDTEXT::trimRight(title.substr(0, std::min<size_t>(title.size(), 60))) + timeText + layerText;
    if (line.size() > 80) line.resize(80);
    return FIXEDTEXT::trimRight(line);
}

// The label of column c: element c of "geonkn" when it exists (kinds 1
// and 3), else c itself.
bool columnLabel(int32_t kind, int32_t c, int32_t& label, int32_t& status) {
    label = c;
    const int32_t index = MEMNR(ARR::geonkn);
    if (kind == 2 || index == 0) return true;
    std::array<int32_t, 1> value{};
    MEMRI1(index, value, c, c, status);
    if (status != 0) return false;
    label = value[0];
    return true;
}

// Draws columns c1 to c2 and rows r1 to r2 of one layer, all counted from 1 and both ends
// included. The array is looked up by name, so the same code serves the caller's array and
// browse's copy.
void drawPage(const Cells& cells, std::string_view name, std::string_view title, float time, float scale,
              int32_t kind, int32_t c1, int32_t c2, int32_t r1, int32_t r2, int32_t layer, int32_t& status) {
    status = 0;
    // n is the number of steps between columns, so the page has n + 1 cells.
    const int32_t n = c2 - c1;
    const int32_t right = cells.step * n + cells.rightAt;
    const int32_t length = right + 3;
    CLS();
    CONSOLE::writeFree(titleLine(title, time, kind, layer));

    static constexpr const char* kLeft[] = {" j/i", " k/j", " k/i"};
    static constexpr const char* kRight[] = {" i/j", " j/k", " i/k"};
    // A kind outside 1 to 3 takes the nearest pair of axis labels instead of reading past the
    // tables.
    const int32_t k = std::clamp(kind, 1, 3) - 1;
    std::string header(static_cast<size_t>(length), ' ');
    place(header, 1, kLeft[k]);
    for (int32_t c = c1; c <= c2; ++c) {
        int32_t label = 0;
        if (!columnLabel(kind, c, label, status)) return CATERR(cells.name);
        if (c == c1) {
            // The first label is 5 wide from column 6, later ones 7 wide, so that they end one
            // cell step apart: at 10, 17, 24 on a fixed page and at 10, 21, 32 on an exponent
            // page.
            place(header, 6, intText(label, 5));
        } else {
            place(header, 10 + cells.step * (c - c1) - 6, intText(label, 7));
        }
    }
    place(header, right, kRight[k]);
    CONSOLE::writeFree(header);

    const int32_t index = MEMNR(name);
    std::vector<float> row(static_cast<size_t>(n + 1));
    // Decides which end of the range is printed at the top: for rows 1 to 20 a downward page
    // starts with row 20. Pages of kind 2 or 3 follow the model's layer order instead.
    const bool downwards = kind == 1 || BUILD_INPUT.layerOrder == 1;
    for (int32_t step = 0; step <= r2 - r1; ++step) {
        const int32_t r = downwards ? r2 - step : r1 + step;
        MEMRR3(index, row, c1, c2, r, r, layer, layer, status);
        if (status != 0) return CATERR(cells.name);
        std::string line(static_cast<size_t>(length), ' ');
        place(line, 1, intText(r, 4));
        place(line, right, intText(r, 4));
        // The cells are placed after the right label. Six exponent cells end at column 5 + 66 - 1
        // = 70, where that label begins, so the order keeps the last digit of the sixth cell.
        for (int32_t c = 0; c <= n; ++c)
            place(line, 5 + cells.width * c, cellText(row[static_cast<size_t>(c)], scale, cells));
        line.resize(static_cast<size_t>(length));
        CONSOLE::writeFree(line);
    }
    CONSOLE::writeFree(header);
    CONSOLE::writeLine("");
}

// Reads the whole array into work, stores it again as a three-dimensional copy and pages through
// that until DIPCON answers 0. work must hold the array and also C * R * layers values.
void browse(const Cells& cells, const char* routine, std::string_view name, std::string_view title, float time,
            float scale, std::span<float> work, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR(routine); };
    const int32_t index = MEMNR(name);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return fail();
    if (d3 == 0) d3 = 1;
    MEMRDR(index, work, status);
    if (status != 0) return fail();
    // The page shows the two dimensions that vary. 30 x 20 x 4 is kind 1 with 4 layers of 30 by
    // 20; 1 x 20 x 4 is kind 2, 20 by 4; 30 x 1 x 4 is kind 3, 30 by 4.
    int32_t kind = 3, C = d1, R = d3, layers = 1;
    if (d1 >= 2 && d2 >= 2) {
        kind = 1;
        C = d1;
        R = d2;
        layers = d3;
    } else if (d1 == 1) {
        kind = 2;
        C = d2;
        R = d3;
    }
    // Dimensions of zero count as one, so the copy and the page ranges are never empty.
    C = std::max(C, 1);
    R = std::max(R, 1);
    int32_t display = 0;
    MEMDEF(kDisplay, MEMORYMOD::kReal, 4, C, R, layers, 0, display, status);
    if (status != 0) return fail();
    // The values need no reordering, since a dimension of length 1 drops out without moving any
    // element. The product is formed in 64 bits so that it cannot overflow on the way.
    MEMWTR(display, work.first(static_cast<size_t>(int64_t{C} * R * layers)), status);
    if (status != 0) return fail();

    const int32_t P = cells.columns;
    int32_t c1 = 1, c2 = std::min(C, P), r1 = 1, r2 = std::min(R, 20), layer = 1;
    while (true) {
        drawPage(cells, kDisplay, title, time, scale, kind, c1, c2, r1, r2, layer, status);
        if (status != 0) return fail();
        int32_t command = 0;
        // A layer count of 0 makes DIPCON refuse layer numbers on sections, which have one layer.
        DIPCON(kind == 1 ? layers : 0, command);
        switch (command) {
            case 0:
                CLS();
                MEMDEL(MEMORYMOD::required(kDisplay, status), status);
                if (status != 0) return fail();
                return;
            case -1:
                // The far edge is limited first and the near one counted back, which keeps the
                // last page full: 25 columns at 10 a page show 1 to 10, 11 to 20, then 16 to 25.
                c2 = std::min(c2 + P, C);
                c1 = std::max(c2 - P + 1, 1);
                break;
            case -2:
                c1 = std::max(c1 - P, 1);
                c2 = std::min(c1 + P - 1, C);
                break;
            case -3:
                r2 = std::min(r2 + 20, R);
                r1 = std::max(r2 - 19, 1);
                break;
            case -4:
                // Going back, the near edge is limited first: from rows 31 to 50 the page moves to
                // 11 to 30 and then to 1 to 20.
                r1 = std::max(r1 - 20, 1);
                r2 = std::min(r1 + 19, R);
                break;
            case -5:
                c1 = 1;
                c2 = std::min(C, P);
                r1 = 1;
                r2 = std::min(R, 20);
                break;
            case -6:
                // Goes to the last columns and rows together; the layer stays as it is, as with
                // the other moves.
                c1 = std::max(C - P + 1, 1);
                c2 = C;
                r1 = std::max(R - 19, 1);
                r2 = R;
                break;
            default:
                // A layer number changes the layer alone, so the same columns and rows can be
                // compared between layers.
                layer = command;
                break;
        }
    }
}

}  // namespace

// Draws a single page and returns without waiting for a key; DIPRTF is the interactive form.
void DIPF80(std::string_view name, std::string_view title, float time, float scale, int32_t kind,
            int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow, int32_t layer,
            int32_t& status) {
    drawPage(kFixed, name, title, time, scale, kind, firstColumn, lastColumn, firstRow, lastRow, layer, status);
}

void DIPE80(std::string_view name, std::string_view title, float time, float scale, int32_t kind,
            int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow, int32_t layer,
            int32_t& status) {
    drawPage(kExponent, name, title, time, scale, kind, firstColumn, lastColumn, firstRow, lastRow, layer,
             status);
}

void DIPRTF(std::string_view name, std::string_view title, float time, float scale, std::span<float> work,
            int32_t& status) {
    browse(kFixed, "diprtf", name, title, time, scale, work, status);
}

void DIPRTE(std::string_view name, std::string_view title, float time, float scale, std::span<float> work,
            int32_t& status) {
    browse(kExponent, "diprte", name, title, time, scale, work, status);
}

// Asks until it has a navigation command, a valid layer number or an empty answer, which leaves
// command at 0. Layer numbers count from two layers on.
void DIPCON(int32_t layers, int32_t& command) {
    const bool english = INSTALL.language == 1;
    const bool several = layers >= 2;
    const int32_t mode = INSTALL.keyMode;
    const char* prompt = nullptr;
    if (mode == 0 || mode == 2) {
        prompt = several ? (english ? "->, <-, ..., layer: " : "->, <-, ..., GWL: ")
                         : (english ? "->, <-, ...: " : "->, <-, ...:");
    } else if (mode == 1) {
        prompt = several ? (english ? "r, l, u, d, t, b, layer: " : "r, l, u, d, t, b, GWL: ")
                         : "r, l, u, d, t, b: ";
    } else if (mode == 3) {
        prompt = several ? (english ? "->, <-,..., t, b, layer, enter: " : "->, <-,..., t,b, GWL, enter:")
                         : "->, <-,..., t, b, enter: ";
    } else if (mode >= 4) {
        prompt = several ? (english ? "r, l, u, d, t, b | layer: " : "r, l, u, d, t, b | GWL: ")
                         : (english ? "Functionkey and enter: " : "Funktionstaste, dann Enter: ");
    }
    while (true) {
        const std::string word = DIAPRINT::navigationAnswer(prompt, false);
        // Navigation keys are tried first; a word that is none of them may still be a layer
        // number.
        command = DIAPRINT::navigationKey(word);
        // An empty answer, and the end of the input, leave the viewer.
        if (command != 0 || word.empty()) return;
        if (several && word[0] >= '1' && word[0] <= '9') {
            int32_t number = word[0] - '0';
            // At most two digits are read, so "12" gives 10 * 1 + 2 = 12 and "3x" gives 3. A
            // number above layers is not shortened: with 8 layers "12" leads to a new prompt, not
            // to layer 1.
            if (word.size() > 1 && word[1] >= '0' && word[1] <= '9') number = 10 * number + (word[1] - '0');
            if (number <= layers) {
                command = number;
                return;
            }
        }
    }
}
