/*
 * Keeps the command-line arguments for later fetches and gives console prompts, clearing, the
 * Escape key and the clock the forms the tool box uses. setCommandLine has to run before GIBARG or
 * GIBARGN can find anything, and both read the shared list through fetchArgument. The subsystem
 * entries at the end register the list's reset and its state text.
 */
#include "tlv_console.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "tlv_questions.h"
#include "tlv_screen.h"
#include "tlv_settings.h"
#include "tlv_text.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

std::vector<std::string> g_arguments;  // without the program's name

// Argument i (from 1) cut into a text of the given width (0: any length);
// false when there is none or it does not fit.
bool fetchArgument(size_t i, size_t width, std::string& text) {
    if (i < 1 || i > g_arguments.size()) return false;
    const std::string& a = g_arguments[i - 1];
    // An argument that is too long is refused, not cut, and text keeps its old content; fit
    // therefore only has to pad.
    if (width > 0 && a.size() > width) return false;
    text = width > 0 ? FIXEDTEXT::fit(a, width) : a;
    return true;
}

}  // namespace

bool AFFIRM(std::string_view question, bool defaultAnswer) {
    return QUESTIONS::askAtConsole(question, defaultAnswer, 80);
}

bool AFFIRMW(std::string_view question, bool defaultAnswer) {
    return AFFIRM(question, defaultAnswer);
}

void ESCKEY(int32_t& pressed) {
    bool escape = false;
    ::ESCKEY(escape);
    pressed = escape ? -1 : 0;
    // Only ever set here: a later call without Escape reports 0 but leaves an earlier request
    // standing.
    if (escape) TLVDATA.escapeRequest = -1;
}

void CLS() {
    GRWFOCUS(6);
    ::CLS();
}

void CLEARTXT() {
    CLS();
}

void CLEARBOX(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn) {
    GRWFOCUS(6);
    // Cells count from 1 and pixels from 0, and the - 1 ends on the last pixel of the last cell.
    // Rows 2 to 3 and columns 1 to 10 give x 0 to 79 and y 12 to 35.
    SCREEN::backend().fillTextArea(8 * (firstColumn - 1), 12 * (firstRow - 1), 8 * lastColumn - 1,
                                   12 * lastRow - 1, 7);
}

void DATUMI(const std::tm& local, int32_t milliseconds, std::span<int32_t, 2> stamp) {
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    stamp[0] = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    // 14:05:09 with 870 milliseconds gives 14050987.
    stamp[1] = local.tm_hour * 1000000 + local.tm_min * 10000 + local.tm_sec * 100 + milliseconds / 10;
}

void DATUMI(std::span<int32_t, 2> stamp) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Taken from the same reading as the seconds; a second reading could fall into the next second
    // and pair the wrong parts.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    DATUMI(local, static_cast<int32_t>(ms), stamp);
}

void resetCommandLine() {
    g_arguments.clear();
}

namespace {

std::string commandLineState() {
    return SUBSYSTEM::StateText()("arguments", g_arguments).text();
}

}  // namespace

void setCommandLine(int argc, const char* const* argv) {
    // A repeated call replaces the earlier arguments instead of adding to them.
    g_arguments.clear();
    for (int k = 1; k < argc; ++k) g_arguments.emplace_back(argv[k]);
}

void GIBARG(std::string& argument, int32_t& status) {
    // The status is left alone too, so a caller must preset it to recognise this case.
    if (g_arguments.empty()) return;
    if (!fetchArgument(1, argument.size(), argument)) {
        argument.assign(argument.size(), ' ');
        status = 1;
        return;
    }
    status = 0;
}

void GIBARGN(std::span<std::string> arguments, int16_t n, int32_t& status) {
    // A negative n counts as 0, and n never reaches past the caller's span.
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(n, 0)), arguments.size());
    for (size_t i = 0; i < count; ++i) arguments[i].assign(arguments[i].size(), ' ');
    for (size_t i = 0; i < count; ++i) {
        // Each text's own length is the width allowed. If the second of three arguments is too
        // long, the first is filled and the other two stay blank, even if the third would fit.
        if (!fetchArgument(i + 1, arguments[i].size(), arguments[i])) break;
    }
    status = 0;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_command_line, TLV::resetCommandLine)
VELDRA_SUBSYSTEM_STATE(toolbox_command_line, TLV::commandLineState)
