// Console questions, keys, bell, clearing, outside commands and console menus.
#include "utilit90.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "mcpu.h"
#include "numberfit.h"
#include "routine.h"
#include "runsettings.h"
#include "state_text.h"
#include "subsystem.h"


// ---------------------------------------------------------------------------
// Console questions

namespace {
// Declared ahead because AFFIRM takes a key before the key section defines this function; both
// unnamed namespaces are the same one, so the names refer to one function.
int32_t nextKey();
}  // namespace

// Serves AFFIRM and AFFIRMW. A whole line is read but only its first character decides, and the
// letters of both languages are accepted whatever the prompt shows. Any other first letter makes
// it read another line without repeating the prompt.
bool askYesNo(std::string_view question, bool defaultAnswer, size_t width,
              void (*plainLetters)(std::string_view, std::string&), std::string* asked) {
    std::string q = FIXEDTEXT::trimRight(question.substr(0, std::min(question.size(), width)));
    if (!INSTALL.umlautConsole) {
        // The converter gets a buffer already filled with width blanks, and the trim afterwards
        // removes those left unused.
        std::string converted(width, ' ');
        plainLetters(q, converted);
        q = FIXEDTEXT::trimRight(converted);
    }
    const bool english = INSTALL.language == 1;
    // The capital letter marks the answer that a blank line gives.
    const char* suffix =
        defaultAnswer ? (english ? " (Y/n) ?" : " (J/n) ?") : (english ? " (y/N) ?" : " (j/N) ?");
    std::string prompt = q + suffix;
    // The suffix counts towards the width: at width 80 a question of 75 characters keeps only the
    // first five characters of it, " (J/n".
    if (prompt.size() > width) prompt.resize(width);
    // Filled before reading, so the caller has the prompt text even when the input ends without an
    // answer. The leading blank of the screen line is not part of it.
    if (asked != nullptr) *asked = FIXEDTEXT::trimRight(prompt);
    CONSOLE::write(" " + FIXEDTEXT::trimRight(prompt));
    std::string line;
    while (true) {
        // At the end of input the open prompt line is finished and the default stands, so the loop
        // cannot spin on exhausted input.
        if (!CONSOLE::readLine(line)) {
            CONSOLE::writeLine("");
            return defaultAnswer;
        }
        // An empty line is treated like a leading blank, so " n" also gives the default and not a
        // no.
        const char c = line.empty() ? ' ' : line[0];
        if (c == ' ') return defaultAnswer;
        if (c == 'J' || c == 'Y' || c == 'j' || c == 'y') return true;
        if (c == 'N' || c == 'n') return false;
    }
}

// In an unattended run the default is returned without printing the question. Escape ends the
// unattended mode, and this same question is then put to the person.
bool AFFIRM(std::string_view question, bool defaultAnswer) {
    if (RUN.unattended) {
        // keyWaiting() is tested first so that an unattended run does not stop to wait for a key.
        // A waiting key other than Escape is taken and dropped.
        if (CONSOLE::keyWaiting() && nextKey() == 27) RUN.unattended = false;
        if (RUN.unattended) return defaultAnswer;
    }
    return askYesNo(question, defaultAnswer, 80, GEOASTOAT);
}

// Unlike AFFIRM, this asks even in an unattended run, and it allows a prompt of 160 characters.
bool AFFIRMW(std::string_view question, bool defaultAnswer) {
    return askYesNo(question, defaultAnswer, 160, GEOASTOAT);
}

// REPORTPAUSE and ABORTPAUSE wait only when this holds; GEOPAUSE does not consult it.
bool PERSONATCONSOLE() {
    return CONSOLE::interactive() && !RUN.unattended && !RUN.pestMode;
}

// The pause (geoutil_text.h) is the console's: the text, the Enter prompt
// and one line read.
namespace {

bool pauseInEnglish() {
    return INSTALL.language == 1;
}

std::string_view enterPrompt() {
    return pauseInEnglish() ? "Press Enter to continue" : "Geben Sie Enter ein, um fortzusetzen";
}

// Prompts for Enter and reads one line, whose content is not used.
void waitForEnter() {
    CONSOLE::write(std::string(" ") + std::string(enterPrompt()));
    std::string ignored;
    if (!CONSOLE::readLine(ignored)) CONSOLE::writeLine("");
}

}  // namespace

// Waits unconditionally. A blank text leaves just the Enter prompt, which is how drawItemBox uses
// it between screens of a long menu.
void GEOPAUSE(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    if (!t.empty()) CONSOLE::writeFree(t);
    waitForEnter();
}

// The text is written in both cases; only the wait for Enter depends on a person being there.
void REPORTPAUSE(std::string_view text) {
    if (PERSONATCONSOLE()) {
        GEOPAUSE(text);
        return;
    }
    const std::string t = FIXEDTEXT::trimRight(text);
    if (!t.empty()) CONSOLE::writeFree(t);
}

// With nobody at the console not even the prompt is written. The caller's text stands in place of
// the usual Enter prompt, so a blank one waits silently.
void ABORTPAUSE(std::string_view prompt) {
    if (!PERSONATCONSOLE()) return;
    const std::string p = FIXEDTEXT::trimRight(prompt);
    if (!p.empty()) CONSOLE::write(" " + p);
    std::string ignored;
    if (!CONSOLE::readLine(ignored)) CONSOLE::writeLine("");
}

// ---------------------------------------------------------------------------
// Keys, bell, clearing and outside commands
namespace {
// Key codes one at a time; a cursor or function key gives the prefix 224
// and then its scan code (the terminal's escape sequences are translated).
std::vector<int32_t> g_pendingKeys;

// Expects the sequence without its leading Escape byte. Terminals send different forms for the
// same key, so several entries share a code: "[H", "OH", "[1~" and "[7~" all give 71.
int32_t scanCodeOf(const std::string& seq) {
    static const std::pair<const char*, int32_t> kSequences[] = {
        {"[A", 72},  {"[B", 80},  {"[C", 77},  {"[D", 75},  {"[H", 71},  {"[F", 79},  {"OA", 72},
        {"OB", 80},  {"OC", 77},  {"OD", 75},  {"OH", 71},  {"OF", 79},  {"[1~", 71}, {"[7~", 71},
        {"[4~", 79}, {"[8~", 79}, {"[5~", 73}, {"[6~", 81}, {"[2~", 82}, {"[3~", 83}};
    for (const auto& [text, code] : kSequences) {
        if (seq == text) return code;
    }
    return 0;  // another function key
}

// Queued codes go out before the console is read again. The cursor-up sequence Escape, "[", "A"
// returns 224 now and 72 on the next call, so a caller that gets 224 must call once more to take
// the scan code.
int32_t nextKey() {
    if (!g_pendingKeys.empty()) {
        const int32_t c = g_pendingKeys.front();
        g_pendingKeys.erase(g_pendingKeys.begin());
        return c;
    }
    const int32_t c = CONSOLE::readKey();
    // An Escape with nothing waiting behind it is the Escape key itself and is returned as 27.
    // Input that is not interactive is passed on untranslated.
    if (c != 27 || !CONSOLE::interactive() || !CONSOLE::keyWaiting()) return c;
    // An escape sequence of the terminal: read it whole.
    std::string seq;
    // The limit of 8 characters ends the loop when no closing character comes.
    while (CONSOLE::keyWaiting() && seq.size() < 8) {
        const int32_t k = CONSOLE::readKey();
        if (k < 0) break;
        seq.push_back(static_cast<char>(k));
        // A letter closes the sequence only from the second character on, because the "O" of "OA"
        // is itself a capital letter and would otherwise end it too early.
        if (seq.size() >= 2 && ((k >= 'A' && k <= 'Z') || k == '~')) break;
    }
    g_pendingKeys.push_back(scanCodeOf(seq));
    return 224;
}

// Negative codes count as Enter, so INSKEY and abortQuestion finish when no key can be read
// instead of looping or ending the program.
bool isEnter(int32_t c) {
    return c == 13 || c == 10 || c < 0;
}

// Does not return, which is why INSKEY needs no branch after calling it. The message names INKEY
// for the first position of the field and INSKEY for later ones.
[[noreturn]] void userAbort(bool firstPosition) {
    CONSOLE::writeLine("");
    CONSOLE::writeFree(firstPosition ? "Message 10 in INKEY:" : "Message 10 in INSKEY:");
    CONSOLE::writeFree("Warning: User abort: Control C found");
    CONSOLE::writeFree("");
    CONSOLE::stopProgram(1);
}

// Asks whether to end the program after Escape; returns when the answer is
// Enter, n or N (or the end of input), ends the program otherwise.
void abortQuestion() {
    CONSOLE::writeLine("");
    CONSOLE::writeFree("Message 10 in INKEY:");
    CONSOLE::writeFree("Warning: Escape found");
    CONSOLE::writeFree("");
    CONSOLE::writeFree("User abort (y/N)?");
    const int32_t c = nextKey();
    if (isEnter(c) || c == 'n' || c == 'N') return;
    CONSOLE::stopProgram(1);
}

// Gives a letter and a blank, or two blanks for an unlisted code, including the 0 that scanCodeOf
// gives for an unknown sequence. INSKEY then fits the text to its field.
const char* keyText(int32_t scan) {
    switch (scan) {
        case 71:
            return "t ";
        case 72:
            return "u ";
        case 73:
            return "o ";
        case 75:
            return "l ";
        case 77:
            return "r ";
        case 79:
            return "b ";
        case 80:
            return "d ";
        case 81:
            return "p ";
        case 82:
            return "i ";
        default:
            return "  ";
    }
}
}  // namespace

// Reads a whole line and not a single key, so Enter is needed. An empty line and the end of input
// both give a blank.
char INKEY() {
    std::string line;
    if (!CONSOLE::readLine(line) || line.empty()) return ' ';
    return line[0];
}

// Returns at once when no key waits. Otherwise one key is taken, and it is lost to later readers
// if it is not Escape.
void ESCKEY(bool& escape) {
    escape = false;
    if (!CONSOLE::keyWaiting()) return;
    escape = nextKey() == 27;
}

// A poll for long unattended work: Escape switches the unattended mode off, so that later AFFIRM
// calls ask their questions. Another waiting key is consumed without effect.
void GEOBREAK() {
    if (!CONSOLE::keyWaiting()) return;
    if (nextKey() == 27) RUN.unattended = false;
}

// The size of key on entry is the field length, so the caller must size the string first; an empty
// one returns without reading. The result keeps that length, padded with blanks.
void INSKEY(std::string& key) {
    const size_t length = key.size();
    key.assign(length, ' ');
    if (length == 0) return;
    size_t pos = 0;
    while (true) {
        const int32_t c = nextKey();
        if (c == 3) userAbort(pos == 0);
        if (c == 27) {
            abortQuestion();
            // When the person declines to end the program, the characters typed so far are
            // discarded and the caller gets a blank field.
            key.assign(length, ' ');
            return;
        }
        if (isEnter(c)) return;
        // Only at the first position are 0 and 224 taken as the prefix of a cursor or function
        // key. The second nextKey() fetches the scan code, and the field is complete without
        // Enter.
        if (pos == 0 && (c == 0 || c == 224)) {
            std::string code = keyText(nextKey());
            code.resize(length, ' ');
            key = code.substr(0, length);
            return;
        }
        key[pos] = static_cast<char>(c);
        // Keys are echoed here, with a blank ahead of the one stored at position 0.
        CONSOLE::write(pos == 0 ? std::string(" ") + static_cast<char>(c)
                                : std::string(1, static_cast<char>(c)));
        // Past the last place the position returns to the start. In a field of 3 the fourth key
        // overwrites the first, and in a field of 1 each key replaces the one before until Enter.
        pos = pos + 1 >= length ? 0 : pos + 1;
    }
}

void CLS() {
    // The sequences move the cursor home and erase the screen. They are sent to a terminal only,
    // so redirected output stays free of control bytes.
    if (CONSOLE::terminalOutput()) CONSOLE::writeRaw("\x1B[H\x1B[2J");
}

void CLEARTXT() {
    CLS();
}

void TON() {
    CONSOLE::writeLine(" \a");
}

int32_t runAndWait(std::span<const std::string> arguments, int32_t& exitCode) {
    return runAndWait(arguments, exitCode, std::string());
}

// The return value says whether the command could be started and waited for: 0, or an error
// number. The command's own result is in exitCode, which stays 0 when the start fails, so a caller
// must check both.
int32_t runAndWait(std::span<const std::string> arguments, int32_t& exitCode, const std::string& workingFolder) {
    exitCode = 0;
    if (arguments.empty()) return EINVAL;
    // The child shares the output streams, so text still buffered here must go out first or it
    // would appear after the child's.
    CONSOLE::flush();
    std::fflush(nullptr);
    // The spawn call wants writable, null-terminated strings, hence copies of size() + 1 bytes.
    // Their addresses are collected in a second pass, after texts has stopped growing.
    std::vector<std::vector<char>> texts;
    std::vector<char*> argv;
    for (const auto& a : arguments) texts.emplace_back(a.c_str(), a.c_str() + a.size() + 1);
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    if (!workingFolder.empty()) {
        // The folder change is an action of the child alone; the current folder of this program
        // stays as it is.
        const int set = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        if (set != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return set;
        }
    }
    // Finds the program through PATH when its name has no slash. The error number comes back as
    // the return value and not in errno.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return started;
    int wstatus = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again; another
    // error is returned to the caller.
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    if (WIFEXITED(wstatus)) {
        exitCode = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        // Follows the shell's convention for a command ended by a signal: signal 9 gives 137.
        exitCode = 128 + WTERMSIG(wstatus);
    }
    return 0;
}

// The command goes through the shell, so pipes, redirections and wildcards work in it. It blocks
// until the shell ends, and neither the start error nor the exit code reaches the caller.
void TLVSYS(std::string_view command) {
    const std::string arguments[] = {"/bin/sh", "-c", std::string(command)};
    int32_t exitCode = 0;
    runAndWait(arguments, exitCode);
}

// ---------------------------------------------------------------------------
// Console menus
namespace {
// down, cross and up are the column joints of DIAKEY5: down where columns begin, cross between
// rows, up at the bottom edge. The item menus have no column lines and use only the corners, side
// joints and straight pieces.
struct BoxChars {
    char topLeft, topRight, bottomLeft, bottomRight, leftJoin, rightJoin, horizontal, side, down, cross, up;
};

const BoxChars& boxChars() {
    static const BoxChars drawn{'\xC9', '\xBB', '\xC8', '\xBC', '\xCC', '\xB9',
                                '\xCD', '\xBA', '\xCB', '\xCE', '\xCA'};
    static const BoxChars plain{'+', '+', '+', '+', '+', '+', '-', '|', '+', '+', '+'};
    return INSTALL.umlautConsole ? drawn : plain;
}

// Frame characters are bytes of the console code page; the texts between
// them are Windows code page bytes.
std::string frame(std::string_view bytes) {
    return CONSOLE::cp850ToUtf8(bytes);
}

// The content must already be fitted to the inner width, since nothing is padded here. Fitting
// comes before the conversion because one character may take several bytes in UTF-8.
void writeBoxLine(char left, std::string_view content, char right) {
    CONSOLE::writeRaw(" " + frame(std::string(1, left)) + CONSOLE::cp1252ToUtf8(content) +
                      frame(std::string(1, right)) + "\n");
}

void writeRule(char left, size_t width, char horizontal, char right) {
    CONSOLE::writeRaw(
        " " + frame(std::string(1, left) + std::string(width, horizontal) + std::string(1, right)) + "\n");
}

size_t innerWidth() {
    return INSTALL.umlautConsole ? 77 : 76;
}

// The result is exactly as wide as innerWidth(): 2 + 75 = 77 with umlauts, 1 + 75 = 76 without.
std::string titleText(std::string_view title) {
    if (INSTALL.umlautConsole) return "  " + FIXEDTEXT::fit(title, 75);
    std::string converted(75, ' ');
    GEOASTOAT(FIXEDTEXT::fit(title, 75), converted);
    return " " + converted;
}

std::string menuPrompt() {
    return INSTALL.language == 1 ? " Select: " : " Ihre Wahl: ";
}

// Draws the box of the item menus; cell(i) gives the cell of item i (1-based).
void drawItemBox(std::string_view title, int32_t n, int32_t perRow, size_t cellWidth, int32_t firstPause,
                 int32_t pauseStep, const std::function<std::string(int32_t)>& cell) {
    const auto& b = boxChars();
    const size_t w = innerWidth();
    CONSOLE::writeLine("");
    writeRule(b.topLeft, w, b.horizontal, b.topRight);
    if (!FIXEDTEXT::trimRight(title).empty()) {
        writeBoxLine(b.side, FIXEDTEXT::fit(titleText(title), w), b.side);
        writeRule(b.leftJoin, w, b.horizontal, b.rightJoin);
    }
    // The threshold is compared with the first item number of a row. With 5 per row, 96 and 115,
    // the first pause follows the 20th row (items 96 to 100), and the next comes at 211, which is
    // 23 rows later.
    int32_t threshold = firstPause;
    for (int32_t first = 1; first <= n; first += perRow) {
        // The row buffer must hold perRow * cellWidth characters, and the callers need 5 * 15 = 75
        // or 4 * 19 = 76. The narrower box is 76 wide, so the cut to w loses no cell text.
        std::string work(80, ' ');
        for (int32_t k = 0; k < perRow && first + k <= n; ++k) {
            const std::string c = FIXEDTEXT::fit(cell(first + k), cellWidth);
            work.replace(static_cast<size_t>(k) * cellWidth, cellWidth, c);
        }
        writeBoxLine(b.side, work.substr(0, w), b.side);
        if (first >= threshold) {
            GEOPAUSE("");
            threshold += pauseStep;
        }
    }
    writeBoxLine(b.side, FIXEDTEXT::fit("  0: return      e: exit", w), b.side);
    writeRule(b.bottomLeft, w, b.horizontal, b.bottomRight);
}

// The number of a menu item in 3 places, whole where it is wider (the one
// rule of a number in a field).
std::string number3(int32_t i) {
    return NUMBERFIT::integer(i, 3).text;
}

// Reads an answer line cut to width; false at the end of input.
bool readAnswer(std::string& answer, size_t width) {
    std::string line;
    if (!CONSOLE::readLine(line)) {
        CONSOLE::writeLine("");
        return false;
    }
    // A short line is padded with blanks, so DIAKEY5 may look at answer[0] even after an empty
    // line.
    answer = FIXEDTEXT::fit(line, width);
    return true;
}

// Unreadable text gives 0, which the menus do not accept as an item, so it needs no error path of
// its own.
int32_t readNumber(std::string text) {
    int32_t value = 0, flag = 0;
    GEOINT(text, value, flag);
    return flag != 0 ? 0 : value;
}
}  // namespace

namespace {
// Reads menu answers until one is chosen: -1 exit, 0 return (also at the end
// of input), else the number that choose() accepts (choose gives 0 to read on).
int32_t readChoice(const std::function<int32_t(int32_t)>& choose) {
    CONSOLE::write(menuPrompt());
    std::string answer;
    while (readAnswer(answer, 9)) {
        const std::string a = FIXEDTEXT::trimRight(answer);
        if (a == "e" || a == "E") return -1;
        if (a.empty() || a == "0") return 0;
        // A refused number is not reported: the next line is read without a message or a new
        // prompt.
        const int32_t chosen = choose(readNumber(answer));
        if (chosen > 0) return chosen;
    }
    return 0;
}
}  // namespace

// The number typed is the item's position, counted from 1. n is lowered to the size of items so
// that the cell function cannot index past the end.
int32_t DIASEL(std::string_view title, std::span<const std::string> items, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    drawItemBox(title, n, 5, 15, 96, 115, [&](int32_t i) {
        const std::string& item = items[i - 1];
        // Items are cut to 10 characters or set to the right in 10, so a cell is 3 + 2 + 10 = 15
        // wide.
        std::string field =
            item.size() >= 10 ? item.substr(0, 10) : std::string(10 - item.size(), ' ') + item;
        // A number wider than its 3 places takes them from the front of the
        // field, so that the cells keep their columns.
        const std::string number = number3(i);
        // Item 1000 needs 4 places, so one character leaves the front of the field: 4 + 2 + 9 =
        // 15. For short items that character is only a padding blank.
        return number + ": " + field.substr(std::min(number.size() - 3, field.size()));
    });
    return readChoice([n](int32_t k) { return k >= 1 && k <= n ? k : 0; });
}

// The items carry their own numbers in their first 3 characters, and the person types that number.
// The result is the position of the item: if the first item begins with "  7", typing 7 returns 1.
int32_t DIASELUP(std::string_view title, std::span<const std::string> items, int32_t n) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    drawItemBox(title, n, 5, 15, 96, 115, [&](int32_t i) { return FIXEDTEXT::fit(items[i - 1], 15); });
    return readChoice([&](int32_t k) {
        if (k < 1 || k > 100) return 0;
        for (int32_t i = 0; i < n; ++i) {
            // The first match wins when two items carry the same number.
            if (readNumber(FIXEDTEXT::fit(items[i], 3) + " ") == k) return i + 1;
        }
        // A number from 1 to 100 that no item carries is returned as typed, so the result can be
        // greater than n.
        return k;
    });
}

// first is -1 for exit and 0 for return or the end of input, and last is not set in these cases,
// so test first before reading last. A single number sets last to 0.
void DIASEL20(std::string_view title, std::span<const std::string> items, int32_t n, int32_t& first,
              int32_t& last) {
    n = std::min<int32_t>(n, static_cast<int32_t>(items.size()));
    // A cell is 3 + 2 + 12 + 2 = 19 wide, with two blanks separating it from the next column.
    drawItemBox(title, n, 4, 19, 76, 96,
                [&](int32_t i) { return number3(i) + ": " + FIXEDTEXT::fit(items[i - 1], 12) + "  "; });
    std::string prompt;
    if (INSTALL.language == 1) {
        prompt = " Select number_1 [- number_2]: ";
    } else {
        // The umlaut is a byte of the console code page, so this prompt is converted from that
        // page when written; the other spelling needs no conversion.
        prompt = INSTALL.umlautConsole ? " W\x84hlen Sie Nummer_1 [- Nummer_2]: "
                                       : " Waehlen Sie Nummer_1 [- Nummer_2]: ";
    }
    CONSOLE::writeRaw(INSTALL.umlautConsole ? CONSOLE::cp850ToUtf8(prompt) : prompt);
    std::string answer;
    while (true) {
        if (!readAnswer(answer, 10)) {
            first = 0;
            return;
        }
        const std::string a = FIXEDTEXT::trimRight(answer);
        if (a == "e" || a == "E") {
            first = -1;
            return;
        }
        if (a.empty() || a == "0") {
            first = 0;
            return;
        }
        std::string firstText, lastText;
        const size_t dash = answer.find('-');
        // "12-15" is split into "12" and "15". Without a dash lastText stays empty and l remains
        // 0, meaning one item.
        if (dash != std::string::npos) {
            firstText = answer.substr(0, std::min<size_t>(dash, 9));
            lastText = answer.substr(dash + 1, 9);
        } else {
            firstText = answer.substr(0, 9);
        }
        int32_t f = 0, flag = 0;
        GEOINT(firstText, f, flag);
        int32_t l = 0;
        if (flag != 0) {
            f = 0;
        } else if (!FIXEDTEXT::trimRight(lastText).empty()) {
            int32_t lflag = 0;
            GEOINT(lastText, l, lflag);
            // An unreadable second number is set far too high so that the test l <= n refuses the
            // answer; an unreadable first number becomes 0 and fails f >= 1.
            if (lflag != 0) l = 10000000;
        }
        // "5" gives 5 and 0, "3-7" gives 3 and 7, and "4-4" is allowed. "7-3" is refused because
        // the range must not run backwards.
        if (f >= 1 && f <= n && l >= 0 && l <= n && (l == 0 || l >= f)) {
            first = f;
            last = l;
            return;
        }
        CONSOLE::writeFree("Input-Error: " + answer);
    }
}

// Returns 1 to 5 for a key, 0 for return or the end of input, and -1 for exit. The box is drawn
// once, and unusable answers are passed over silently.
int32_t DIAKEY5(std::string_view title, std::span<const std::string, 5> labels1,
                std::span<const std::string, 5> labels2) {
    const auto& b = boxChars();
    // The columns add up to 71, and the 6 lines between them make 77, the width of the title row.
    // A change here must keep that sum.
    const size_t widths[7] = {10, 10, 10, 10, 10, 10, 11};
    auto rule = [&](char left, char join, char right) {
        std::string s(1, left);
        for (size_t k = 0; k < 7; ++k) {
            s += std::string(widths[k], b.horizontal);
            s.push_back(k == 6 ? right : join);
        }
        return frame(s);
    };
    auto row = [&](const std::array<std::string, 7>& cells) {
        std::string s = frame(std::string(1, b.side));
        for (size_t k = 0; k < 7; ++k)
            s += CONSOLE::cp1252ToUtf8(FIXEDTEXT::fit(cells[k], widths[k])) + frame(std::string(1, b.side));
        return s;
    };
    CONSOLE::writeLine("");
    // Without a title the top edge itself carries the column joints. With one, the top edge is
    // plain and the joints move to the rule below the title.
    if (FIXEDTEXT::trimRight(title).empty()) {
        CONSOLE::writeRaw(" " + rule(b.topLeft, b.down, b.topRight) + "\n");
    } else {
        writeRule(b.topLeft, 77, b.horizontal, b.topRight);
        writeBoxLine(b.side, FIXEDTEXT::fit(titleText(title), 77), b.side);
        CONSOLE::writeRaw(" " + rule(b.leftJoin, b.down, b.rightJoin) + "\n");
    }
    CONSOLE::writeRaw(
        " " + row({labels1[0], labels1[1], labels1[2], labels1[3], labels1[4], "   exit   ", "  return   "}) +
        "\n");
    bool second = false;
    // The second label row appears only if one of its labels has text. It has no influence on
    // which keys are accepted.
    for (const auto& l : labels2) second = second || !FIXEDTEXT::trimRight(l).empty();
    if (second)
        CONSOLE::writeRaw(" " + row({labels2[0], labels2[1], labels2[2], labels2[3], labels2[4], "", ""}) +
                          "\n");
    CONSOLE::writeRaw(" " + rule(b.leftJoin, b.cross, b.rightJoin) + "\n");
    CONSOLE::writeRaw(" " +
                      row({"    1     ", "    2     ", "    3     ", "    4     ", "    5     ", "    e     ",
                           "   enter   "}) +
                      "\n");
    CONSOLE::writeRaw(" " + rule(b.bottomLeft, b.up, b.bottomRight) + "\n");
    CONSOLE::write(menuPrompt());
    std::string answer;
    while (readAnswer(answer, 1)) {
        const char c = answer[0];
        // A key counts only if its label in labels1 is not blank: '3' looks at labels1[2] and
        // returns 3.
        if (c >= '1' && c <= '5' && !FIXEDTEXT::trimRight(labels1[c - '1']).empty()) return c - '0';
        if (c == 'e' || c == 'E') return -1;
        if (c == ' ' || c == '0') return 0;
    }
    return 0;
}

namespace {

// The keys read ahead from the console and not yet taken.
void resetPendingKeys() {
    // The queue outlives the call that filled it: a reader that took 224 and went no further
    // leaves the scan code behind. Clearing it keeps that code from being read as a later key.
    g_pendingKeys.clear();
}

std::string pendingKeysState() {
    return SUBSYSTEM::StateText()("pendingKeys", g_pendingKeys).text();
}

}  // namespace

VELDRA_SUBSYSTEM(pending_keys, resetPendingKeys)
VELDRA_SUBSYSTEM_STATE(pending_keys, pendingKeysState)
