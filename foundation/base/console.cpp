#include "console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "state_text.h"
#include "subsystem.h"

namespace CONSOLE {
namespace {

std::istream* g_in = nullptr;   // nullptr: standard input
std::ostream* g_out = nullptr;  // nullptr: standard output
bool g_atEnd = false;

// Windows-1252 code points of the bytes 0x80 to 0x9F; the five bytes the code
// page leaves undefined map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points of the bytes 0x80 to 0xFF of the console code page 850.
constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::ostream& out() {
    return g_out ? *g_out : std::cout;
}

// -1: decide by standard output; 0 or 1: set by a test.
int g_terminalOut = -1;

// Set when an environment variable of the name is set to a text that is
// not empty.
bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// The text without its Select Graphic Rendition sequences (ESC [ digits and
// semicolons m); other bytes stay as they are.
std::string withoutColours(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t j = i + 2;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
            if (j < text.size() && text[j] == 'm') {
                i = j;
                continue;
            }
        }
        plain.push_back(text[i]);
    }
    return plain;
}

// The text converted for the output, its colour sequences left out when the
// output takes none.
std::string forOutput(std::string_view text) {
    if (text.find('\x1B') == std::string_view::npos || colourOutput()) return cp1252ToUtf8(text);
    return cp1252ToUtf8(withoutColours(text));
}

// Switches the terminal into non-canonical mode without echo for the
// lifetime of the object.
class RawMode {
  public:
    RawMode() {
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios raw = saved_;
            // Without ISIG, Ctrl-C arrives as key code 3 and the key
            // readers show their own user-abort message.
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        }
    }
    ~RawMode() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

bool underLauncher() {
    // A process started by an MPI launcher writes into the launcher's
    // forwarding terminal, whose lines end up wherever the launcher's own
    // output goes, often a pipe or a file.
    for (const char* launcher : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
        if (setInEnvironment(launcher)) return true;
    return false;
}

bool coloursWanted(bool terminal) {
    // NO_COLOR set to any text: no colours, also on a terminal.
    return terminal && !underLauncher() && !setInEnvironment("NO_COLOR");
}

bool terminalOutput() {
    if (g_terminalOut >= 0) return g_terminalOut == 1;
    return g_out == nullptr && isatty(STDOUT_FILENO) == 1 && !underLauncher();
}

bool colourOutput() {
    if (g_terminalOut >= 0) return g_terminalOut == 1;
    return coloursWanted(g_out == nullptr && isatty(STDOUT_FILENO) == 1);
}

std::string cp1252ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (unsigned char c : text) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0xA0) {
            appendUtf8(result, kCp1252High[c - 0x80]);
        } else {
            appendUtf8(result, c);
        }
    }
    return result;
}

std::string cp850ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (unsigned char c : text) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else {
            appendUtf8(result, kCp850High[c - 0x80]);
        }
    }
    return result;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        bool valid = len > 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) {
            // Not UTF-8: the byte is taken as a Windows-1252 character.
            result.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        i += len;
        char mapped = '?';
        if (cp >= 0xA0 && cp <= 0xFF) {
            mapped = static_cast<char>(cp);
        } else {
            for (size_t k = 0; k < kCp1252High.size(); ++k) {
                if (kCp1252High[k] == cp) {
                    mapped = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        result.push_back(mapped);
    }
    return result;
}

// Writes the text converted for the output; a text of plain ASCII without
// colour sequences goes out as it is, without a converted copy (the
// progress lines of the hot loops write such texts).
namespace {
uint64_t g_writings = 0;
bool g_lineStart = true;

// One more writing, which ends with text (its line end when lineEnd).
void wrote(std::string_view text, bool lineEnd) {
    ++g_writings;
    if (lineEnd) g_lineStart = true;
    else if (!text.empty()) g_lineStart = text.back() == '\n';
}

void put(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\x1B';
    });
    if (plain) out() << text;
    else out() << forOutput(text);
}
}  // namespace

void writeLine(std::string_view text) {
    put(text);
    out() << '\n';
    out().flush();
    wrote(text, true);
}

void writeFree(std::string_view text) {
    out() << ' ';
    put(text);
    out() << '\n';
    out().flush();
    wrote(text, true);
}

void write(std::string_view text) {
    put(text);
    out().flush();
    wrote(text, false);
}

uint64_t writings() {
    return g_writings;
}

bool atLineStart() {
    return g_lineStart;
}

void writeRaw(std::string_view bytes) {
    if (bytes.find('\x1B') == std::string_view::npos || colourOutput()) {
        out() << bytes;
    } else {
        out() << withoutColours(bytes);
    }
    out().flush();
    wrote(bytes, false);
}

void flush() {
    out().flush();
}

bool readLine(std::string& line) {
    line.clear();
    std::istream& in = g_in ? *g_in : std::cin;
    std::string raw;
    if (!std::getline(in, raw)) {
        g_atEnd = true;
        return false;
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = utf8ToCp1252(raw);
    return true;
}

bool atEnd() {
    return g_atEnd;
}

bool interactive() {
    return g_in == nullptr && isatty(STDIN_FILENO) == 1;
}

bool keyWaiting() {
    if (!interactive()) return false;
    RawMode raw;
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
}

int32_t readKey() {
    if (!interactive()) {
        std::istream& in = g_in ? *g_in : std::cin;
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            g_atEnd = true;
            return -1;
        }
        return c;
    }
    out().flush();
    RawMode raw;
    unsigned char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) {
        g_atEnd = true;
        return -1;
    }
    return c;
}

void stopProgram(int code) {
    out().flush();
    std::fflush(nullptr);
    std::exit(code);
}

void redirect(std::istream* in, std::ostream* outStream) {
    g_in = in;
    g_out = outStream;
    g_atEnd = false;
}

void setTerminalOutput(int terminal) {
    g_terminalOut = terminal;
}

}  // namespace CONSOLE

namespace {

// The end of the input met by a read. The redirection and the terminal
// setting belong to whoever set them (a test's console capture restores
// them itself).
void resetConsole() {
    CONSOLE::g_atEnd = false;
}

std::string consoleState() {
    return SUBSYSTEM::StateText()("atEnd", CONSOLE::g_atEnd).text();
}

}  // namespace

VELDRA_SUBSYSTEM(console, resetConsole)
VELDRA_SUBSYSTEM_STATE(console, consoleState)
