/*
 * Writes the file that starts a program in a project folder, either a desktop entry or a shell
 * script. GEOLINK and TLVLINK go through link, where startFileFor works out from the path what to
 * start, where and by which kind of file, and writeStartFile turns that into text and passes it to
 * writeExecutable. The path is put into the text by quoting functions, one set for the shell and
 * one for desktop entries, which must not be exchanged.
 */
#include "tlv_startfiles.h"

#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

// A string value of a desktop entry: backslash, line feed, tab and carriage
// return escaped.
std::string entryString(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

// One argument of a desktop entry's command: in double quotes, with double
// quote, backquote, dollar and backslash escaped by a backslash and a
// percent sign doubled, then escaped as a string value.
std::string entryArgument(std::string_view text) {
    // Two layers of escaping, undone in reverse order by the reader: a$b becomes "a\$b" here and
    // "a\\$b" after entryString, and a single backslash ends up as four. A lone percent sign would
    // be read as the start of a field code.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    return entryString(quoted);
}

std::string scriptText(const StartFile& s) {
    std::string text = "#!/bin/sh\n";
    // If the folder is gone the script stops instead of starting the program in the wrong place;
    // "--" keeps a folder name with a leading dash from being read as an option.
    text += "cd -- " + shellWord(s.folder) + " || exit 1\n";
    if (s.console) {
        text += "exec " + shellWord(s.program) + "\n";
    } else {
        text += shellWord(s.program) + " &\n";
    }
    return text;
}

std::string desktopText(const StartFile& s) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + entryString(std::filesystem::path(s.program).filename().string()) + "\n";
    text += "Exec=" + entryArgument(s.program) + "\n";
    text += "Path=" + entryString(s.folder) + "\n";
    text += std::string("Terminal=") + (s.console ? "true" : "false") + "\n";
    return text;
}

void writeFailure(const std::string& file, std::string_view routine, int32_t& ierr) {
    CatValues values;
    values.a(file, 64);
    int32_t status = 0;
    CATMESS("TALVERON", 30, values, status);
    CATERR(routine);
    ierr = 1;
}

void link(std::string_view path, std::string_view program, std::string_view routine, int32_t& ierr) {
    ierr = 0;
    writeStartFile(startFileFor(path, program), routine, ierr);
}

}  // namespace

StartFile startFileFor(std::string_view path, std::string_view program) {
    const char sep = INSTALL.pathSeparator;
    std::string buffer = FIXEDTEXT::trimRight(path);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(buffer, ec);
    // Resolves "." and ".." by text alone, so the comparison with the installation folder below
    // sees the real beginning. If no absolute path can be formed, the trimmed path is used as
    // given.
    if (!ec) buffer = absolute.lexically_normal().string();
    const size_t last = buffer.rfind(sep);
    StartFile s;
    // The minimum of 1 keeps the root: for /veldra.lnk the last separator is at 0 and the folder
    // is "/", not empty.
    s.folder = last == std::string::npos ? std::string(1, sep) : buffer.substr(0, std::max<size_t>(last, 1));
    std::string stem = buffer;
    if (stem.size() >= 4 && FIXEDTEXT::lowerCopy(stem.substr(stem.size() - 4)) == ".lnk")
        stem.resize(stem.size() - 4);
    s.console = program == "veldra";

    const std::string lower = FIXEDTEXT::lowerCopy(buffer);
    const std::string install = std::string(1, sep) + "talveron" + sep;
    // Positions in lower are used in buffer, so both must have the same length. The second
    // condition asks for a folder below the installation: /talveron/p1/veldra.lnk has its last
    // separator at 12, not below 10, and gets a desktop entry; /talveron/veldra.lnk has it at 9
    // and gets a script.
    if (lower.starts_with(install) && last >= install.size()) {
        s.desktopEntry = true;
        s.file = stem + ".desktop";
        s.program = buffer.substr(0, install.size()) + std::string(program);
        return s;
    }
    s.file = stem + ".sh";
    const size_t e = lower.find(install);
    // /home/u/Talveron/p1/veldra.lnk matches at 7, so the prefix is the first 17 characters,
    // /home/u/Talveron/, in the path's own case.
    std::string prefix = e == std::string::npos ? INSTALL.rootFolder : buffer.substr(0, e + install.size());
    if (prefix.empty() || prefix.back() != sep) prefix += sep;
    s.program = prefix + std::string(program);
    return s;
}

std::string shellWord(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quoted part is closed, an
            // escaped quote added and a new part opened.
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

void writeExecutable(const std::string& file, std::string_view text, std::string_view routine, int32_t& ierr) {
    ierr = 0;
    SAFEFILE::Replacement out;
    if (!SAFEFILE::begin(file, false, out)) {
        writeFailure(file, routine, ierr);
        return;
    }
    std::FILE* f = UNITS::handle(out.unit);
    // A short write drops the replacement, so an existing file of that name is not exchanged for
    // an incomplete one.
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        SAFEFILE::discard(out);
        writeFailure(file, routine, ierr);
        return;
    }
    // Executable wherever it is readable, so that it can be started.
    out.mode |= (out.mode & 0444) >> 2;
    // The mode is set before the commit, so the file is executable once it is in place: 0640 has
    // become 0750.
    if (!SAFEFILE::commit(out)) writeFailure(file, routine, ierr);
}

void writeStartFile(const StartFile& start, std::string_view routine, int32_t& ierr) {
    writeExecutable(start.file, start.desktopEntry ? desktopText(start) : scriptText(start), routine, ierr);
}

void GEOLINK(std::string_view path, int32_t& ierr) {
    link(path, "veldra", "geolink", ierr);
}

void TLVLINK(std::string_view path, int32_t& ierr) {
    link(path, "talveron", "tlvlink", ierr);
}

}  // namespace TLV
