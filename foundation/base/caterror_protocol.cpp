// The protocol file of the messages: CATINI opens it on a file unit under
// the logical name "catpro" and writes its banner, CATCLS and the module's
// reset close it, and the note of an ending signal is left for the safe
// replace's signal handler. It stands above the files (names, units, the
// rename, the safe replace); the message routines below write their lines
// to the stream it opened (CATLIN).
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "caterror.h"
#include "caterror_internal.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "routine.h"
#include "safefile.h"
#include "subsystem.h"
#include "utilit90.h"

#ifndef VELDRA_COMPILER_NAME
#define VELDRA_COMPILER_NAME "GNU C++ compiler"
#endif

using ERRORLOGMOD::state;

namespace ERRORLOGMOD {

void reset() {
    SAFEFILE::setSignalNotes({});
    if (state().protocolUnit != 0) UNITS::close(state().protocolUnit);
    state() = State{};
}

void CATCLS() {
    auto& st = state();
    SAFEFILE::setSignalNotes({});
    if (st.protocolUnit != 0) UNITS::close(st.protocolUnit);
    st.protocolUnit = 0;
    st.protocolFile = nullptr;
}

}  // namespace ERRORLOGMOD

namespace {

// The protocol cannot be named or opened: said, with the file (when it
// has a name) and the system's reason, and the program ends with the stop
// code of the protocol, 8.
[[noreturn]] void protocolFailure(std::string_view unitName, std::string_view path = {}, int error = 0) {
    CONSOLE::writeLine("");
    CONSOLE::writeLine(std::string(" Error 2 in CATERR: i/o-error unit ") + std::string(unitName));
    if (!path.empty()) CONSOLE::writeLine("  " + std::string(path));
    if (error != 0) CONSOLE::writeLine("  " + std::string(std::strerror(error)));
    CONSOLE::stopProgram(8);
}

// Centring rule of the banner: the text's first L characters (L at most 60)
// replace the middle of the frame line, the rest keeps the template.
void centreInto(std::string& line, std::string_view text) {
    std::string t = FIXEDTEXT::trimRight(text);
    if (t.size() > 60) t.resize(60);
    const size_t l = t.size();
    const size_t start = 4 + (60 - l) / 2;  // 0-based column of 5 + (60 - L) div 2
    line.replace(start, l, t);
}

std::string frameRow(std::string_view inner61) {
    return FIXEDTEXT::fit("    |" + FIXEDTEXT::fit(inner61, 61) + "|", 72);
}

void writeBanner() {
    const bool english = INSTALL.language == 1;
    const std::string border = FIXEDTEXT::fit("    +" + std::string(61, '-') + "+", 72);

    std::string version =
        FIXEDTEXT::fit("    |" + std::string(24, ' ') + "TALVERON (TM)" + std::string(24, ' ') + "|", 72);
    std::string versionText = "Veldra Version " + FIXEDTEXT::fit(INSTALL.versionLabel, 10) +
                              (english ? ", Release  " : ", Release ") +
                              FIXEDTEXT::fit(INSTALL.releaseText, 12);
    centreInto(version, FIXEDTEXT::fit(versionText, 82));

    std::string compiler(82, ' ');
    GEOCENTR(61, VELDRA_COMPILER_NAME, compiler);
    std::string compilerVersion(82, ' ');
    GEOCENTR(61, std::string("Version ") + __VERSION__, compilerVersion);

    int32_t year = 0, month = 0, day = 0;
    GIBDAT(year, month, day);
    char date[16];
    if (english) {
        std::snprintf(date, sizeof date, "%4d.%2d.%2d", year, month, day);
    } else {
        std::snprintf(date, sizeof date, "%2d.%2d.%4d", day, month, year);
    }
    std::string dateText =
        FIXEDTEXT::fit(english ? "Protocol from" : "Protokoll vom", 14) + FIXEDTEXT::fit(date, 10);
    for (size_t k = 14; k < 24; ++k) {
        if (dateText[k] == ' ') dateText[k] = '0';
    }
    std::string dateLine =
        FIXEDTEXT::fit("    |" + std::string(22, ' ') + "Protocol from ..." + std::string(22, ' ') + "|", 72);
    centreInto(dateLine, dateText);

    CATLIN(border);
    CATLIN(version);
    CATLIN(frameRow(compiler));
    CATLIN(frameRow(compilerVersion));
    CATLIN(dateLine);
    CATLIN(border);
    CATLIN("");
}

}  // namespace

void CATINI(std::string_view programName, bool openProtocol) {
    auto& st = state();
    SAFEFILE::setSignalNotes({});
    if (st.protocolUnit != 0) UNITS::close(st.protocolUnit);
    st.protocolFile = nullptr;
    for (auto& entry : st.traceback) entry.assign(8, ' ');
    st.programName = FIXEDTEXT::fit(programName, 8);
    CAPSLK(st.programName);
    st.protocolUnit = 0;
    st.noRepeats = false;
    if (!openProtocol) return;

    std::string path;
    int32_t sp = 0, blk = 0, status = 0;
    FILENAME("catpro", path, sp, blk, status);
    if (status > 0) protocolFailure("caterr");
    path = FIXEDTEXT::trimRight(path);
    std::string lowered = path;
    UNCAPSLK(lowered);
    if (lowered.find("dummy") != std::string::npos) return;
    // No name for the protocol: a file without a name cannot be opened.
    if (path.empty()) protocolFailure("catpro");
    // Paths keep their case here: file names are case-sensitive on this platform.
    st.protocolPath = path;

    const int32_t unit = LUNTMP();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) protocolFailure("catpro", path, ec.value());
    // The previous protocol becomes the backup, replacing an older one
    // without a question: runs one after the other (scripts, "#run") keep
    // the last two protocols and never wait for an answer.
    const bool append = st.appendProtocol && exists;
    if (exists && !append) {
        std::string backup = path;
        backup.back() = 'm';
        FILRENAM(path, backup, status);
        if (status > 0) protocolFailure("catpro", backup);
    }
    if (!UNITS::open(unit, path, append ? "a" : "w")) protocolFailure("catpro", path, errno);
    st.protocolUnit = unit;
    st.protocolFile = UNITS::handle(unit);
    writeBanner();
}

namespace ERRORLOGMOD {

namespace {

// The notes of the message for each ending signal, as CATMESS shows it,
// as the notes' variant; false when the catalog has no such message or
// its fields do not take the signal's name.
bool signalNotesOf(const std::string& key, int32_t number, int32_t variant, int protocol,
                   std::vector<SAFEFILE::SignalNote>& notes) {
    static CatalogLines lines;
    int32_t lineCount = 0;
    CATERTXT(key, lines, lineCount);
    int32_t first = -1, last = -1;
    if (!findMessage(lines, lineCount, number, first, last)) return false;
    for (const int signal : SAFEFILE::endingSignals()) {
        const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGQUIT";
        CatValues values;
        values.a(name, 8);
        // As CATMESS shows it: an empty line and the header, then the
        // filled lines (the console's without trailing blanks, in its
        // encoding).
        const std::string header = "Message " + encodedField(ENCODE(number, 1, 4, 0), 4) + " in " + key + ":";
        std::string protocolText = "\n" + header + "\n";
        std::string consoleText = "\n " + FIXEDTEXT::trimRight(header) + "\n";
        int32_t consumed = 0;
        bool filled = true;
        for (int32_t k = first; k <= last && filled; ++k) {
            std::string line = FIXEDTEXT::fit(lines[k], kLineWidth);
            FieldFault fieldFault = FieldFault::None;
            filled = fillLine(line, 6, kLineWidth, values.words(), values.count(), consumed, kCatalogKinds,
                              fieldFault) == LineFault::None;
            const std::string output = FIXEDTEXT::trimRight(std::string_view(line).substr(4));
            protocolText += output + "\n";
            consoleText += CONSOLE::cp1252ToUtf8(output) + "\n";
        }
        if (!filled || consumed != values.count()) return false;
        notes.push_back(
            SAFEFILE::SignalNote{signal, {{protocol, protocolText}, {STDOUT_FILENO, consoleText}}, variant});
    }
    return true;
}

}  // namespace

void noteSignalEnd(std::string_view section, int32_t number, int32_t numberWhenPlaced) {
    auto& st = state();
    if (st.protocolUnit == 0 || UNITS::handle(st.protocolUnit) == nullptr) return;
    const int protocol = ::fileno(UNITS::handle(st.protocolUnit));
    std::string key = FIXEDTEXT::fit(section, 8);
    CAPSLK(key);
    std::vector<SAFEFILE::SignalNote> notes;
    if (!signalNotesOf(key, number, 0, protocol, notes)) return;
    if (numberWhenPlaced > 0 && !signalNotesOf(key, numberWhenPlaced, 1, protocol, notes)) return;
    SAFEFILE::setSignalNotes(std::move(notes));
}

}  // namespace ERRORLOGMOD

VELDRA_SUBSYSTEM_AT(messages, ERRORLOGMOD::reset, kOpenFiles)
