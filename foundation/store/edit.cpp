// Console line editor over text arrays of the memory store.
#include "edit.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace EDITMOD {

namespace {
// The one state of the editor. EDIT starts each call by resetting it, so text position, origin and
// the modified flag do not carry over from one call to the next.
State gState;
}

State& state() {
    return gState;
}

void reset() {
    // Assigns in place, so references obtained from state() stay valid and see the reset values.
    gState = State();
}

}  // namespace EDITMOD

namespace {

using EDITMOD::Command;
using EDITMOD::Origin;

// The working copy that the commands change. This name and the three below are exactly 8
// characters long, because they are compared with names fitted to 8 characters.
constexpr std::string_view kCopy = "*editor*";
// Takes the text form of an array on its way in, and the lines in use on their way out to a
// conversion or a file.
constexpr std::string_view kStaging = "&editor&";
// Holds the lines of a move while the lines between source and target are shifted over their old
// place.
constexpr std::string_view kMoved = "&edimov&";
constexpr std::string_view kListing = "*memcat*";

// A warning or information of the editor; its status is not the command's.
void editorMessage(int32_t number, const CatValues& values = CatValues()) {
    // The message status is dropped so that a wrong operand or a refused command does not look
    // like a store failure, which would end the editor.
    int32_t ignored = 0;
    CATMESS("EDITOR", number, values, ignored);
}

// One line as the editor shows it: its number in 7 columns, a blank, the
// text without trailing blanks (at least one character).
void showText(int32_t number, std::string_view text) {
    std::string t = FIXEDTEXT::trimRight(text);
    if (t.empty()) t.push_back(' ');
    std::string n = std::to_string(number);
    if (n.size() < 7) n.insert(0, 7 - n.size(), ' ');
    CONSOLE::writeLine(n + " " + t);
}

void readCopyLine(int32_t copy, int32_t line, std::string& text, int32_t& status) {
    text.assign(72, ' ');
    MEMRC1(copy, text, line, line, status);
}

void writeCopyLine(int32_t copy, int32_t line, std::string_view text, int32_t& status) {
    // Fitting to 72 columns keeps the lines of the working copy equally long, which the column
    // positions of the header line and the replacement in EDITCH rely on.
    MEMWC1(copy, FIXEDTEXT::fit(text, 72), line, line, status);
}

// Capacity of the working copy: the number of lines and 11/10 of them
// when that is more than 100, else 100 more lines.
int32_t inputCapacity(int32_t lines) {
    // 90 lines give 99 extra, raised to 100, so 190 in all; 200 lines give 220 extra, so 420. The
    // sum is formed in 64 bits and capped, so a very long text cannot overflow it.
    const int64_t extra = 11LL * lines / 10;
    return static_cast<int32_t>(std::min<int64_t>(lines + (extra <= 100 ? 100 : extra), INT32_MAX));
}

// Shows the current line, or its number and "No lines available" when no
// line is left.
void showCurrent(int32_t copy, int32_t& status) {
    const EDITMOD::State& s = EDITMOD::state();
    // Besides an empty text this catches a current line of 0, which "b" or "d" leaves behind when
    // there are no lines.
    if (s.lineCount == 0 || s.current < 1 || s.current > s.lineCount) {
        showText(s.current, "No lines available");
        return;
    }
    std::string text;
    readCopyLine(copy, s.current, text, status);
    if (status == 0) showText(s.current, text);
}

// Moves lines from..to by shift lines (down when positive), the far end
// first so that nothing is overwritten before it moved.
void shiftLines(int32_t copy, int32_t from, int32_t to, int32_t shift, int32_t& status) {
    std::string text;
    if (shift > 0) {
        for (int32_t l = to; l >= from && status == 0; --l) {
            readCopyLine(copy, l, text, status);
            if (status == 0) writeCopyLine(copy, l + shift, text, status);
        }
    } else {
        for (int32_t l = from; l <= to && status == 0; ++l) {
            readCopyLine(copy, l, text, status);
            if (status == 0) writeCopyLine(copy, l + shift, text, status);
        }
    }
}

int32_t capacityOf(int32_t copy) {
    // The first dimension is the number of lines the array was defined with. For the working copy
    // this is the upper limit, while lineCount in the state tells how many of them are in use.
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDM(copy, length, d1, d2, d3, d4);
    return d1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Command lines and operands

void EDITKO(Command& type, std::string& number, std::string& operand, int32_t& status) {
    // Reads until a line is a known command or the input ends, so the caller gets no unknown
    // command. Number and operand start blank and stay so at the end of input.
    status = 0;
    number.assign(6, ' ');
    operand.assign(72, ' ');
    std::string raw;
    while (true) {
        if (!CONSOLE::readLine(raw)) {
            type = Command::EndOfInput;
            return;
        }
        if (raw.size() > 80) raw.resize(80);
        // The line is cut to 72 columns before its leading blanks go, so those blanks use up room.
        // Fitting it again guarantees 72 characters, and the fixed positions read below exist even
        // for an empty line.
        const std::string line = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(FIXEDTEXT::fit(raw, 72)), 72);
        // Only the command letters are lowered; the operand keeps its case for file names and
        // texts.
        const std::string key = FIXEDTEXT::lowerCopy(line.substr(0, 2));
        const std::string rest = line.substr(2);
        // Tried before the single letters, and without asking for a blank after them: "de5" is a
        // delete with operand "5". Each of these pairs also starts with a letter of the second
        // table.
        static const std::array<std::pair<std::string_view, Command>, 4> twoLetter{
            {{"ca", Command::Catalogue},
             {"co", Command::Copy},
             {"de", Command::Delete},
             {"in", Command::Input}}};
        static const std::array<std::pair<char, Command>, 16> oneLetter{{{'b', Command::Bottom},
                                                                         {'c', Command::Change},
                                                                         {'d', Command::Down},
                                                                         {'e', Command::End},
                                                                         {'f', Command::Find},
                                                                         {'h', Command::Help},
                                                                         {'i', Command::Insert},
                                                                         {'l', Command::List},
                                                                         {'m', Command::Move},
                                                                         {'o', Command::Output},
                                                                         {'q', Command::Quit},
                                                                         {'r', Command::Read},
                                                                         {'s', Command::Save},
                                                                         {'t', Command::Top},
                                                                         {'u', Command::Up},
                                                                         {'w', Command::Write}}};
        for (const auto& [word, command] : twoLetter) {
            if (key == word) {
                type = command;
                operand = FIXEDTEXT::fit(rest, 72);
                // The catalogue command is an Input of the listing array. Editor::input recognises
                // that name and has the listing built before it loads it.
                if (command == Command::Catalogue) {
                    type = Command::Input;
                    operand = FIXEDTEXT::fit(" *memcat*", 72);
                }
                return;
            }
        }
        // A single letter counts only when a blank follows, so "l 3" lists but "list" is refused.
        // The padding supplies the blank for a letter typed alone.
        if (key[1] == ' ') {
            for (const auto& [letter, command] : oneLetter) {
                if (key[0] == letter) {
                    type = command;
                    operand = FIXEDTEXT::fit(rest, 72);
                    return;
                }
            }
        }
        // Overwrite: 1 to 6 digits and a blank, then the new text.
        const size_t digits = line.find_first_not_of("0123456789");
        // The upper limit is tested before line[digits] is read, so a line made of digits alone,
        // where the search returns npos, does not index past the end.
        if (digits >= 1 && digits <= 6 && line[digits] == ' ') {
            type = Command::Overwrite;
            // "12 abc" gives a number of four blanks and "12", and the operand "abc". Only one
            // blank after the digits is skipped, so further blanks remain as indentation of the
            // new text.
            number = std::string(6 - digits, ' ') + line.substr(0, digits);
            operand = FIXEDTEXT::fit(line.substr(digits + 1), 72);
            return;
        }
        editorMessage(160);
    }
}

// Takes line numbers from the front of operand and leaves the rest there for EDITTX. The result is
// coded in the numbers: n1 = -1 means a wrong operand whose message was shown, n2 equals n1 when
// one number was given, and n3 = -1 means there was no third. Status stays 0 in each case.
void EDITNU(std::string& operand, int32_t& n1, int32_t& n2, int32_t& n3, int32_t current, int32_t& status) {
    status = 0;
    std::string rest = FIXEDTEXT::trimLeft(operand);
    if (!rest.empty() && rest[0] == '*') {
        n1 = n2 = current;
        n3 = 0;
        operand = rest.substr(1);
        return;
    }
    std::array<int32_t, 3> n{0, 0, 0};
    // Leaves n2, n3 and operand as they were, so callers have to test n1 before they use the
    // others.
    auto bad = [&]() {
        editorMessage(180);
        n1 = -1;
    };
    if (rest.empty()) return bad();
    int32_t read = 0;
    // Stops after three numbers or at a quote. "3 7 'old' 'new'" gives n1 = 3, n2 = 7, n3 = -1 and
    // leaves "'old' 'new'" in operand.
    while (read < 3) {
        const size_t end = std::min(rest.find(' '), rest.size());
        // The limit of six digits keeps the value at 999999 or below, so std::stoi can neither
        // overflow nor meet a non-digit.
        if (end == 0 || end > 6 || rest.find_first_not_of("0123456789") < end) return bad();
        n[read++] = std::stoi(rest.substr(0, end));
        rest = FIXEDTEXT::trimLeft(rest.substr(end));
        if (rest.empty() || rest[0] == '\'' || rest[0] == '"') break;
    }
    n1 = n[0];
    n2 = read >= 2 ? n[1] : n1;
    n3 = read >= 3 ? n[2] : -1;
    operand = rest;
}

// Splits an operand into at most two texts. A text that is absent comes back empty with length 0
// and still counts as success; only a missing closing apostrophe returns false. Callers that need
// a text therefore test its length too.
bool EDITTX(std::string_view operand, std::string& first, int32_t& firstLength, std::string& second,
            int32_t& secondLength, int32_t& status) {
    status = 0;
    first.clear();
    second.clear();
    firstLength = secondLength = 0;
    std::string rest = FIXEDTEXT::trimLeft(operand);
    // Takes one text from the front of rest.
    auto take = [&rest](std::string& text) {
        rest = FIXEDTEXT::trimLeft(rest);
        if (rest.empty()) return true;
        if (rest[0] == '\'') {
            size_t p = 1;
            while (true) {
                if (p >= rest.size()) return false;  // no closing apostrophe
                if (rest[p] == '\'') {
                    // Inside apostrophes a doubled one stands for one: 'it''s' yields it's. A
                    // single one closes the text.
                    if (p + 1 < rest.size() && rest[p + 1] == '\'') {
                        text += '\'';
                        p += 2;
                        continue;
                    }
                    break;
                }
                text += rest[p++];
            }
            // Removes the closing apostrophe as well, so the second text may follow with or
            // without a blank.
            rest.erase(0, p + 1);
        } else {
            const size_t end = std::min(rest.find(' '), rest.size());
            text = rest.substr(0, end);
            rest.erase(0, end);
        }
        // No text can be longer than a line of the working copy.
        if (text.size() > 72) text.resize(72);
        return true;
    };
    if (!take(first) || !take(second)) {
        editorMessage(190);
        first.clear();
        second.clear();
        return false;
    }
    firstLength = static_cast<int32_t>(first.size());
    secondLength = static_cast<int32_t>(second.size());
    return true;
}

void EDITL(int32_t copy, int32_t& first, int32_t& last, int32_t lineCount, int32_t& status) {
    status = 0;
    // The limits are clamped in place because the caller uses them afterwards: Editor::list makes
    // last the current line. With 10 lines, 8 to 3 becomes 8 to 8, and 8 to 99 becomes 8 to 10.
    // Without lines both come back as 0.
    first = std::min(std::max(first, 1), lineCount);
    last = std::min(std::max(last, first), lineCount);
    if (lineCount == 0) {
        showText(0, "No lines available");
        return;
    }
    std::string text;
    for (int32_t l = first; l <= last; ++l) {
        readCopyLine(copy, l, text, status);
        if (status > 0) {
            CATERR("editl");
            return;
        }
        showText(l, text);
    }
}

// ---------------------------------------------------------------------------
// Editing commands

namespace {

// Source lines n1..n2 and target line n3 of a copy or a move: with two
// numbers the second is the target; the source is clamped to the text and
// the target to its last line. A source beyond the last line is refused.
bool sourceAndTarget(int32_t& n1, int32_t& n2, int32_t& n3, int32_t lineCount) {
    // "co 4 9" arrives as n1 = 4, n2 = 9, n3 = -1 and becomes source 4 to 4, target 9. With one
    // number the line's own place is the target.
    if (n3 == -1) {
        n3 = n2;
        n2 = n1;
    }
    n1 = std::max(n1, 1);
    // After the true return below, 1 <= n1 <= n2 <= lineCount and 0 <= n3 <= lineCount hold. A
    // target of 0 means in front of the first line. The callers' shifts depend on these limits.
    n2 = std::max(n1, std::min(n2, lineCount));
    n3 = std::min(n3, lineCount);
    if (n1 <= lineCount) return true;
    editorMessage(130);
    return false;
}

}  // namespace

// Replaces oldText in a range of lines, writing the line back after each replacement. The search
// ignores case by passing both sides through CAPSLK, while the new text goes in as typed. The last
// line changed becomes current; without a hit current stays. An empty oldText would match
// everywhere, so Editor::run refuses it beforehand.
void EDITCH(int32_t copy, int32_t n1, int32_t n2, std::string_view oldText, int32_t oldLength,
            std::string_view newText, int32_t newLength, int32_t& lineCount, int32_t& current,
            int32_t& status) {
    status = 0;
    std::string old(oldText.substr(0, static_cast<size_t>(std::max(oldLength, 0))));
    const std::string replacement(newText.substr(0, static_cast<size_t>(std::max(newLength, 0))));
    CAPSLK(old);
    std::string line;
    for (int32_t l = std::max(n1, 1); l <= std::min(n2, lineCount); ++l) {
        readCopyLine(copy, l, line, status);
        if (status > 0) break;
        bool changed = false;
        size_t p = 0;  // search start, from 0
        for (int32_t k = 1;; ++k) {
            std::string upper = line;
            CAPSLK(upper);
            // The position found in the upper-case copy is applied to the line itself, so the two
            // have to keep the same length.
            const size_t o = upper.find(old, p);
            if (o == std::string::npos) break;
            // The result is brought back to 72 columns: a shorter replacement is filled up with
            // blanks, and with a longer one the text pushed past column 72 is lost.
            line = FIXEDTEXT::fit(
                line.substr(0, o) + replacement + line.substr(std::min(o + old.size(), line.size())), 72);
            writeCopyLine(copy, l, line, status);
            if (status > 0) break;
            changed = true;
            current = l;
            // The search goes on behind the inserted text, so changing 'a' to 'aa' does not find
            // its own result again. The limit of 71 keeps the start inside the line.
            p = std::min(o + replacement.size(), size_t{71});
            // Ten replacements are the limit for one line. The break leaves only the inner loop,
            // so the following lines of the range are still worked on.
            if (k >= 10) {
                editorMessage(140);
                break;
            }
        }
        if (status > 0) break;
        // Shown once, after the last replacement in the line.
        if (changed) showText(l, line);
    }
    if (status > 0) CATERR("editch");
}

void EDITCO(int32_t copy, int32_t n1, int32_t n2, int32_t n3, int32_t& lineCount, int32_t& current,
            int32_t& status) {
    status = 0;
    if (!sourceAndTarget(n1, n2, n3, lineCount)) return;
    // A target inside the source would split the lines being copied. A target equal to n2 is
    // allowed and puts the copy directly behind the source.
    if (n1 <= n3 && n3 < n2) {
        editorMessage(130);
        return;
    }
    const int32_t c = n2 - n1 + 1;
    // Tested before the first shift, so a refused copy leaves the text as it was. The sum is
    // formed in 64 bits.
    if (static_cast<int64_t>(lineCount) + c > capacityOf(copy)) {
        editorMessage(120);
        return;
    }
    shiftLines(copy, n3 + 1, lineCount, c, status);
    lineCount += status == 0 ? c : 0;
    const int32_t from = n3 < n1 ? n1 + c : n1;
    std::string text;
    for (int32_t k = 0; k < c && status == 0; ++k) {
        readCopyLine(copy, from + k, text, status);
        if (status == 0) writeCopyLine(copy, n3 + 1 + k, text, status);
    }
    if (status > 0) {
        CATERR("editco");
        return;
    }
    current = n3 + c;
}

void EDITDE(int32_t copy, int32_t n1, int32_t n2, int32_t& lineCount, int32_t& current, int32_t& status) {
    status = 0;
    // An unusable range is ignored without a message or a status.
    if (n1 < 1 || n1 > lineCount || n2 < n1) return;
    n2 = std::min(n2, lineCount);
    const int32_t c = n2 - n1 + 1;
    shiftLines(copy, n2 + 1, lineCount, -c, status);
    if (status > 0) {
        CATERR("editde");
        return;
    }
    lineCount -= c;
    current = n1 == 1 ? 1 : n1 - 1;
}

void EDITI(int32_t copy, int32_t& after, int32_t& lineCount, int32_t& current, std::string_view text,
           int32_t& status) {
    status = 0;
    after = std::min(std::max(after, 0), lineCount);
    shiftLines(copy, after + 1, lineCount, 1, status);
    if (status == 0) writeCopyLine(copy, after + 1, text, status);
    if (status > 0) {
        CATERR("editi");
        return;
    }
    // Counted only after shift and write succeeded.
    ++lineCount;
    current = after + 1;
}

// Moves lines by way of a separate array: the source is saved there, the lines between source and
// target close up over it, and the saved lines go into the gap. The number of lines stays the
// same, so no capacity test is needed.
void EDITM(int32_t copy, int32_t n1, int32_t n2, int32_t n3, int32_t& lineCount, int32_t& current,
           int32_t& status) {
    status = 0;
    if (!sourceAndTarget(n1, n2, n3, lineCount)) return;
    const int32_t c = n2 - n1 + 1;
    auto fail = [&status]() {
        if (status > 0) CATERR("editm");
        return status > 0;
    };
    // An earlier move that ended early can have left the array behind, and the new one may need
    // another length.
    const int32_t old = MEMNR(kMoved);
    if (old > 0) MEMDEL(old, status);
    int32_t moved = 0;
    if (status == 0) MEMDEF(kMoved, MEMORYMOD::kCharacter, 72, c, 0, 0, 0, moved, status);
    std::string text;
    for (int32_t k = 0; k < c && status == 0; ++k) {
        readCopyLine(copy, n1 + k, text, status);
        if (status == 0) MEMWC1(moved, text, k + 1, k + 1, status);
    }
    if (fail()) return;
    int32_t target = 0;
    if (n3 < n1) {
        shiftLines(copy, n3 + 1, n1 - 1, c, status);
        target = n3 + 1;
    } else if (n3 < n2) {
        editorMessage(130);
        return;
    } else {
        shiftLines(copy, n2 + 1, n3, -c, status);
        target = n3 - c + 1;
    }
    for (int32_t k = 0; k < c && status == 0; ++k) {
        text.assign(72, ' ');
        MEMRC1(moved, text, k + 1, k + 1, status);
        if (status == 0) writeCopyLine(copy, target + k, text, status);
    }
    if (status == 0) MEMDEL(moved, status);
    if (fail()) return;
    current = target + c - 1;
}

// ---------------------------------------------------------------------------
// The editor

namespace {

const std::array<std::string_view, 20> kHelp{
    "----------------------------------------------------------------",
    "Kommando : Eingabe               Kommando : Eingabe",
    "----------------------------------------------------------------",
    "bottom   : b                     catalogue: ca",
    "change   : c n1 (n2) 'o' 'n'     copy     : co n1 (n2) n3",
    "           / c * 'old' 'new'     delete   : de n1 (n2) / de *",
    "down     : d (n)                 end      : e | q",
    "find     : f n1 (n2) ('text')    help     : h",
    "           / f * ('text') / f",
    "input    : in fieldname          insert   : i n1 / i *",
    "                                            line, line, ., enter",
    "                                            (blanc line: blanc)",
    "list     : l n1 (n2) / l * / l   move     : m n1 (n2) n3",
    "output   : o fieldname           overwrite: n1 line",
    "quit     : q | e                 read     : r unitnm /",
    "save     : s                                r full_pathname",
    "top      : t                     up       : u (n)",
    "write    : w unitnm",
    "           w full_pathname",
    "----------------------------------------------------------------",
};

// One editor call. A command returns false when a store operation failed;
// the call then ends with that status.
class Editor {
  public:
    // Both members are references: a store call writes straight into the status of the EDIT call,
    // and changes to s_ are changes to the module's state.
    explicit Editor(int32_t& status) : status_(status), s_(EDITMOD::state()) {}

    bool start(std::string_view name, int32_t startLine) {
        if (FIXEDTEXT::isBlank(name)) return true;
        // A working copy left behind by an earlier call is no text to load:
        // loading replaces it.
        const int32_t index = FIXEDTEXT::fit(name, 8) == kCopy ? 0 : MEMNR(name);
        // An unknown name is no failure: the editor starts without text and waits for an input or
        // read command.
        if (index == 0) return true;
        const int32_t text = textOf(name, index);
        // A failed conversion reports through its own status, so status_ is normally still 0 here
        // and the editor starts without text.
        if (text < 0) return status_ == 0;
        if (!load(text, inputCapacity(lines(text)))) return false;
        s_.editedName = FIXEDTEXT::fit(name, 8);
        s_.current = std::clamp(startLine == 0 ? 1 : startLine, 1, std::max(s_.lineCount, 1));
        s_.origin = Origin::StoreArray;
        return showCurrentLine();
    }

    // Runs commands until the user ends the call; false after a failure.
    bool loop() {
        std::string number, operand;
        Command type{};
        while (true) {
            CONSOLE::write(" command - ");
            // The prompt has no line end, so it is flushed before the program waits for input.
            CONSOLE::flush();
            EDITKO(type, number, operand, status_);
            // At the end of input there is no answer to be had, so the call ends without asking
            // about unsaved changes.
            if (type == Command::EndOfInput) {
                CONSOLE::writeLine("");
                return finish();
            }
            if (type == Command::End || type == Command::Quit) {
                if (!mayDropChanges("End without save")) continue;
                return finish();
            }
            // False from run means a store operation failed. Wrong operands and refused commands
            // return true, and the next command is read.
            if (!run(type, number, operand)) return false;
        }
    }

  private:
    int32_t& status_;
    EDITMOD::State& s_;

    // Looked up by name at each use, since load() deletes the working copy and defines a new one.
    int32_t copy() const { return MEMNR(kCopy); }

    // True when nothing is unsaved or the user agrees to lose the changes.
    bool mayDropChanges(std::string_view question) { return !s_.modified || AFFIRM(question, false); }

    bool failed(std::string_view routine = {}) {
        if (status_ <= 0) return false;
        if (!routine.empty()) CATERR(routine);
        return true;
    }

    static int32_t lines(int32_t index) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDM(index, length, d1, d2, d3, d4);
        return d1;
    }

    static bool isTextArray(int32_t index) {
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(index);
        return e.elementLength() == 72 && e.d2 <= 0 && e.d3 <= 0 && e.d4 <= 0;
    }

    // The text array to load for an array: itself, or its text form in
    // "&editor&"; -1 when the conversion failed (its message was shown).
    int32_t textOf(std::string_view name, int32_t index) {
        if (isTextArray(index)) return index;
        // Kept apart from status_, so that an array that cannot be shown as text does not end the
        // editor.
        int32_t conversion = 0;
        MEMBTC(name, kStaging, conversion);
        if (conversion > 0) return -1;
        return MEMNR(kStaging);
    }

    // Loads a text array into a new working copy of the given capacity.
    bool load(int32_t text, int32_t capacity) {
        const int32_t n = lines(text);
        // The old working copy goes before the new one is filled, so text must not be the working
        // copy itself. start() and input() ensure this by treating its name as not found.
        const int32_t old = MEMNR(kCopy);
        if (old > 0) MEMDEL(old, status_);
        int32_t copyIndex = 0;
        if (status_ == 0)
            MEMDEF(kCopy, MEMORYMOD::kCharacter, 72, std::max(capacity, 1), 0, 0, 0, copyIndex, status_);
        // An empty text has nothing to copy, but the working copy is still defined with at least
        // one line.
        if (status_ == 0 && n >= 1) MEMCOP(text, copyIndex, status_);
        if (failed()) return false;
        s_.hasText = true;
        s_.lineCount = std::max(n, 0);
        return true;
    }

    bool showCurrentLine() {
        showCurrent(copy(), status_);
        return !failed();
    }

    bool needText() {
        if (s_.hasText) return true;
        editorMessage(170);
        return false;
    }

    bool list(int32_t first, int32_t last) {
        EDITL(copy(), first, last, s_.lineCount, status_);
        if (failed()) return false;
        s_.current = last;
        return true;
    }

    // The step count of "d" and "u": 1 when absent or below 1.
    bool steps(std::string& operand, int32_t& n) {
        n = 1;
        if (FIXEDTEXT::isBlank(operand)) return true;
        EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
        if (s_.n1 == -1) return false;
        n = std::max(s_.n1, 1);
        return true;
    }

    // The first text operand; without one EDITOR 190 is shown.
    static bool operandText(const std::string& operand, std::string& text) {
        std::string unused;
        int32_t length = 0, unusedLength = 0, ignored = 0;
        if (!EDITTX(operand, text, length, unused, unusedLength, ignored)) return false;
        if (length > 0) return true;
        editorMessage(190);
        return false;
    }

    // Line 1 of a text that is to be saved and whether it is a header line;
    // false when there are no lines (EDITOR 170) or the read failed.
    bool linesToSave(std::string& header, bool& hasHeader) {
        // False has two meanings here. Callers return !failed(), so an empty text leads to the
        // next command and a failed read ends the call.
        if (s_.lineCount == 0) {
            editorMessage(170);
            return false;
        }
        readCopyLine(copy(), 1, header, status_);
        hasHeader = status_ == 0 && MEMORYMOD::isHeaderLine(header);
        return status_ == 0;
    }

    // Defines an array of exactly the lines in use and copies them into it.
    bool stage(std::string_view name, int32_t& index) {
        // An array of that name is replaced. The name must not be that of the working copy, as its
        // lines would be deleted before they are copied; intoWorkingCopy guards the names that
        // come from the user.
        const int32_t old = MEMNR(name);
        if (old > 0) MEMDEL(old, status_);
        if (status_ == 0) MEMDEF(name, MEMORYMOD::kCharacter, 72, s_.lineCount, 0, 0, 0, index, status_);
        if (status_ == 0) MEMCOP(copy(), index, status_);
        return !failed();
    }

    // Turns the text (with its header line) into the typed array.
    bool convertBack(bool& converted) {
        int32_t staging = 0;
        if (!stage(kStaging, staging)) return false;
        int32_t conversion = 0;
        MEMCTB(kStaging, conversion);
        // The return value speaks of the store, converted of the text. When the conversion fails
        // the editor goes on, and the changes still count as unsaved.
        converted = conversion == 0;
        return true;
    }

    void saved() {
        CatValues v;
        v.i(s_.lineCount);
        editorMessage(30, v);
        // Within a call this is the one place that clears the flag, so a save that did not go
        // through still brings up the question at the end.
        s_.modified = false;
    }

    // A changed text's header line takes the store's date and time.
    bool refreshStamp(bool hasHeader, std::string& header) {
        // An unchanged text keeps the date and time it came with.
        if (!s_.modified || !hasHeader) return true;
        const MEMORYMOD::Store& st = MEMORYMOD::store();
        // The date takes columns 51 to 60 and the time columns 62 to 72. Fitting both to their
        // exact width keeps the line at 72 columns.
        header.replace(50, 10, FIXEDTEXT::fit(st.openDate, 10));
        header.replace(61, 11, FIXEDTEXT::fit(st.openTime, 11));
        writeCopyLine(copy(), 1, header, status_);
        return !failed();
    }

    bool finish() {
        const int32_t old = MEMNR(kCopy);
        if (old > 0) MEMDEL(old, status_);
        if (failed()) return false;
        s_.hasText = false;
        // A negative status does not count as a failure, so it is cleared before the call ends
        // normally.
        status_ = 0;
        return true;
    }

    bool run(Command type, const std::string& number, std::string operand) {
        std::string t1, t2;
        int32_t l1 = 0, l2 = 0, ignored = 0;
        // Commands are handled in two steps: this switch takes those that do not need a loaded
        // text, the second one those that work on its lines. The default case leads on to
        // needText().
        switch (type) {
            case Command::Help:
                for (std::string_view line : kHelp) CONSOLE::writeFree(line);
                return true;
            case Command::Input:
                return input(operand);
            case Command::Read:
                return read(operand);
            // Without text these do nothing.
            case Command::Output:
                return !s_.hasText || output(operand);
            case Command::Save:
                return !s_.hasText || save();
            case Command::Write:
                return !s_.hasText || write(operand);
            default:
                break;
        }
        if (!needText()) return true;
        const int32_t cp = copy();
        switch (type) {
            case Command::Bottom:
                s_.current = s_.lineCount;
                return list(s_.current, s_.current);
            case Command::Top:
                s_.current = 1;
                return list(1, 1);
            case Command::Down:
            case Command::Up: {
                int32_t n = 1;
                if (!steps(operand, n)) return true;
                s_.current = type == Command::Down ? std::min(s_.current + n, s_.lineCount)
                                                   : std::max(s_.current - n, 1);
                return showCurrentLine();
            }
            case Command::List:
                if (FIXEDTEXT::isBlank(operand)) return list(1, s_.lineCount);
                EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
                // Covers both the -1 of a wrong operand and a line number of 0.
                if (s_.n1 < 1) return true;
                return list(s_.n1, s_.n2);
            case Command::Find:
                return find(operand);
            case Command::Overwrite: {
                // The number is right-justified; std::stoi skips the blanks. It has at most six
                // digits, so it fits, and 0 is caught by the range test.
                const int32_t line = std::stoi(number);
                if (line < 1 || line > s_.lineCount) {
                    editorMessage(180);
                    return true;
                }
                writeCopyLine(cp, line, operand, status_);
                if (failed()) return false;
                s_.current = line;
                s_.modified = true;
                return true;
            }
            case Command::Change:
                EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
                if (s_.n1 == -1) return true;
                // EDITNU has removed the line numbers from operand, so the two texts come first
                // here. The old text is required; without a new one its length is 0 and the change
                // deletes the old text.
                if (!EDITTX(operand, t1, l1, t2, l2, ignored) || l1 == 0) return true;
                EDITCH(cp, s_.n1, s_.n2, t1, l1, t2, l2, s_.lineCount, s_.current, status_);
                if (failed()) return false;
                s_.modified = true;
                return true;
            case Command::Copy:
            case Command::Move:
            case Command::Delete:
                s_.current = s_.lineCount;
                EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
                if (s_.n1 == -1) return true;
                if (type == Command::Copy) {
                    EDITCO(cp, s_.n1, s_.n2, s_.n3, s_.lineCount, s_.current, status_);
                } else if (type == Command::Move) {
                    EDITM(cp, s_.n1, s_.n2, s_.n3, s_.lineCount, s_.current, status_);
                } else {
                    EDITDE(cp, s_.n1, s_.n2, s_.lineCount, s_.current, status_);
                }
                if (failed()) return false;
                s_.modified = true;
                return showCurrentLine();
            case Command::Insert:
                return insert(operand);
            default:
                return true;
        }
    }

    // Reads new lines until a blank one or the end of input. Because a blank line ends the
    // insertion, a line starting with "blanc" stands for an empty line, and the rest of that line
    // is dropped.
    bool insert(std::string& operand) {
        int32_t after = s_.current;
        if (!FIXEDTEXT::isBlank(operand)) {
            EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
            if (s_.n1 == -1) return true;
            after = s_.n1;
        }
        const int32_t cp = copy();
        const int32_t capacity = capacityOf(cp);
        std::string line;
        while (CONSOLE::readLine(line)) {
            line = FIXEDTEXT::fit(line, 72);
            if (FIXEDTEXT::isBlank(line)) break;
            if (FIXEDTEXT::lowerCopy(line.substr(0, 5)) == "blanc") line.assign(72, ' ');
            if (s_.lineCount >= capacity) {
                editorMessage(110);
                // The lines that no longer fit are still read up to the blank line, so they are
                // not taken for commands.
                continue;
            }
            EDITI(cp, after, s_.lineCount, s_.current, line, status_);
            if (failed()) return false;
            // EDITI has clamped after to the place used, so the next line lands directly below the
            // one just inserted.
            ++after;
        }
        s_.modified = true;
        return showCurrentLine();
    }

    bool find(std::string& operand) {
        const std::string rest = FIXEDTEXT::trimLeft(operand);
        int32_t first = s_.current, last = s_.lineCount;
        if (rest.empty() || (rest[0] != '\'' && rest[0] != '"')) {
            EDITNU(operand, s_.n1, s_.n2, s_.n3, s_.current, status_);
            if (s_.n1 < 1) return true;
            first = s_.n1;
            last = s_.n1 == s_.n2 ? s_.lineCount : s_.n2;
        }
        std::string text;
        if (!operandText(operand, text)) return true;
        // The first line of the range that holds the text, without regard
        // to case, becomes current.
        CAPSLK(text);
        std::string line;
        for (int32_t l = std::max(first, 1); l <= std::min(last, s_.lineCount); ++l) {
            readCopyLine(copy(), l, line, status_);
            if (failed()) return false;
            CAPSLK(line);
            if (line.find(text) != std::string::npos) {
                s_.current = l;
                return showCurrentLine();
            }
        }
        // Without a hit the current line stays and nothing is shown.
        return true;
    }

    bool input(const std::string& operand) {
        s_.origin = Origin::StoreArray;
        if (!mayDropChanges("Input without save")) {
            s_.origin = Origin::None;
            return true;
        }
        std::string name;
        if (!operandText(operand, name)) return true;
        name = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(name, 8));
        if (name == kListing) {
            // The listing is built anew each time, before it is looked up like any other array.
            MEMCAT(status_);
            if (failed()) return false;
        }
        s_.editedName = name;
        const int32_t index = name == kCopy ? 0 : MEMNR(name);
        if (index == 0) {
            CatValues v;
            v.a(name, 8);
            editorMessage(200, v);
            return true;
        }
        const int32_t text = textOf(name, index);
        if (text < 0) {
            s_.origin = Origin::None;
            return true;
        }
        if (!load(text, inputCapacity(lines(text)))) return false;
        s_.current = 1;
        return showCurrentLine();
    }

    bool read(const std::string& operand) {
        s_.origin = Origin::File;
        if (!mayDropChanges("Read without save")) {
            s_.origin = Origin::None;
            return true;
        }
        std::string file;
        if (!operandText(operand, file)) {
            s_.origin = Origin::None;
            return true;
        }
        // File names keep their case: the file system tells cases apart.
        s_.fileName = file;
        std::string name;
        int32_t step = 0;
        MEMIN(name, file, step);
        const int32_t index = step == 0 ? MEMNR(name) : 0;
        const int32_t text = index > 0 ? textOf(name, index) : -1;
        if (text < 0) {
            s_.origin = Origin::None;
            return true;
        }
        // A file gets 100 spare lines whatever its length: 300 lines make room for 400, where
        // input would give 630.
        if (!load(text, lines(text) + 100)) return false;
        // text is the array that MEMIN brought in or its text form in "&editor&". Its lines are in
        // the working copy now, so it is deleted.
        MEMDEL(text, status_);
        if (failed()) return false;
        s_.current = 1;
        return showCurrentLine();
    }

    // The working copy cannot take the text it holds: replacing it would
    // lose the lines being edited.
    static bool intoWorkingCopy(std::string_view name) {
        // The comparison respects case. output() lowers the name beforehand only for a text
        // without header line, as that is the name it stages under.
        if (FIXEDTEXT::fit(name, 8) != kCopy) return false;
        editorMessage(160);
        return true;
    }

    bool output(const std::string& operand) {
        std::string name, header;
        bool hasHeader = false;
        if (!operandText(operand, name)) return true;
        if (!linesToSave(header, hasHeader)) return !failed();
        // Tested before the header line is changed, so a refused output leaves the working copy as
        // it was.
        if (intoWorkingCopy(hasHeader ? name : FIXEDTEXT::lowerCopy(name))) return true;
        if (hasHeader) {
            // The header line carries the array name in columns 3 to 10; the new name is put there
            // before the text is converted back.
            header.replace(2, 8, FIXEDTEXT::fit(name, 8));
            writeCopyLine(copy(), 1, header, status_);
            if (failed()) return false;
            bool converted = false;
            if (!convertBack(converted)) return false;
            if (!converted) return true;
        } else {
            name = FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(name, 8));
            // The listing is not replaced by an edited text.
            if (name == kListing) return true;
            int32_t index = 0;
            if (!stage(name, index)) return false;
        }
        saved();
        return true;
    }

    bool save() {
        if (s_.origin == Origin::None) return true;
        std::string header;
        bool hasHeader = false;
        if (!linesToSave(header, hasHeader)) return !failed();
        // A text that came from a file goes back to that file: the lines in use are staged as
        // "*input*" and written under the remembered file name. If MEMOUT reports an error, the
        // text stays marked as modified.
        if (s_.origin == Origin::File) {
            if (!refreshStamp(hasHeader, header)) return false;
            int32_t input = 0;
            if (!stage("*input*", input)) return false;
            int32_t step = 0;
            MEMOUT("*input*", s_.fileName, step);
            if (step == 0) saved();
            return true;
        }
        // The target is the name in the header line where there is one, otherwise the name the
        // text was loaded under.
        if (intoWorkingCopy(hasHeader ? header.substr(2, 8) : s_.editedName)) return true;
        if (hasHeader) {
            bool converted = false;
            if (!convertBack(converted)) return false;
            if (!converted) return true;
        } else {
            if (s_.editedName == kListing) return true;
            int32_t index = 0;
            if (!stage(s_.editedName, index)) return false;
        }
        saved();
        return true;
    }

    // Leaves origin and fileName alone, so a later "s" still goes to where the text came from and
    // not to the file written here.
    bool write(const std::string& operand) {
        std::string file, header;
        bool hasHeader = false;
        if (!operandText(operand, file)) return true;
        if (!linesToSave(header, hasHeader)) return !failed();
        if (!refreshStamp(hasHeader, header)) return false;
        int32_t staging = 0;
        if (!stage(kStaging, staging)) return false;
        int32_t step = 0;
        MEMOUT(kStaging, file, step);
        if (step == 0) saved();
        return true;
    }
};

}  // namespace

// Runs one editor session. A start that fails skips the command loop, and the setting changed for
// the session is put back on both paths before the status is looked at.
void EDIT(std::string_view name, int32_t startLine, int32_t& status) {
    status = 0;
    EDITMOD::State& s = EDITMOD::state();
    const bool binary = INSTALL.binaryArrayFiles;
    s = EDITMOD::State();
    s.savedBinary = binary;
    // Turned off for the whole session, so that the MEMIN and MEMOUT calls of read, save and write
    // run with the setting off whatever the caller had chosen.
    INSTALL.binaryArrayFiles = false;
    Editor editor(status);
    const bool ok = editor.start(name, startLine) && editor.loop();
    INSTALL.binaryArrayFiles = binary;
    if (!ok) {
        // A failed session returns a positive status even if the failing step did not leave one.
        if (status <= 0) status = 4;
        CATERR("edit");
    }
}

VELDRA_SUBSYSTEM_AT(line_editor, EDITMOD::reset, kStore)
