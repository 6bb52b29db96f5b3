/*
 * Reads the statements in one pass over the lines and settles what depends on the whole text only
 * after the last of them. A file statement may stand before the case's tolerances and a mask
 * before its file, so a file's own tolerances and the masks wait in side lists until then. The
 * list of own tolerances grows in step with the files, one index serving both. The first mistake
 * ends the parse with false and its reason, which leaves the result partly filled.
 */
#include "casefile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "mask.h"

namespace regression {

namespace {

// The result is a view into the argument's characters and lives no longer than they do. Stripping
// "\r" lets files with CRLF line ends read like the others. A blank line must leave early, since
// substr from npos would throw.
std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A run of blanks separates once, so "run  -batch" gives two words and no empty one between them.
// There is no quoting: an argument cannot hold a blank. The min turns the npos after the last word
// into the end of the text.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> result;
    size_t k = 0;
    while ((k = s.find_first_not_of(" \t", k)) != std::string_view::npos) {
        const size_t end = std::min(s.find_first_of(" \t", k), s.size());
        result.emplace_back(s.substr(k, end - k));
        k = end;
    }
    return result;
}

// The whole text must be the number: for "1e-6x" strtod stops at the x and the end check refuses
// it. An empty text would pass that check, hence the first line. strtod also reads "nan" and
// "inf", which isfinite turns away. The value may be overwritten even when the answer is false.
bool readTolerance(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value) && value >= 0.0;
}

// A relative path that stays inside its folder.
bool insideFolder(const std::string& name) {
    // Judged by the name's parts alone, without looking at the disk: "a/../b" is refused too,
    // although it would end inside the folder.
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// No value means that the key is no file statement, and the parse goes on to its remaining
// branches.
std::optional<Kind> kindOf(std::string_view key) {
    if (key == "text") return Kind::Text;
    if (key == "dbf") return Kind::Dbase;
    if (key == "array") return Kind::ArrayFile;
    if (key == "arraytext") return Kind::ArrayText;
    if (key == "reals") return Kind::Reals;
    if (key == "doubles") return Kind::Doubles;
    if (key == "bytes") return Kind::Bytes;
    return std::nullopt;
}

// A file statement's own tolerances, before the case's fill the gaps.
struct OwnTolerance {
    // Optional, so that a stated 0 differs from nothing stated: "relative=0" stays 0 and does not
    // take the case's value.
    std::optional<double> absolute, relative;
};

}  // namespace

bool parseCase(std::string_view text, Case& result, std::string& error) {
    // A Case used before keeps nothing of its earlier contents.
    result = Case{};
    std::optional<double> absolute, relative;
    bool haveRun = false;
    std::vector<OwnTolerance> own;
    std::vector<std::pair<std::string, std::string>> masks;  // file, expression
    int number = 0;
    size_t from = 0;
    // A last line without a line end sets from to size + 1, which ends the loop. A text that ends
    // in "\n" gives one more, empty line, which is skipped.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(from, end - from));
        from = end + 1;
        // Counted before the skip, so that blank and comment lines count and the number in an
        // error is the one an editor shows.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const size_t keyEnd = std::min(line.find_first_of(" \t"), line.size());
        const std::string key(line.substr(0, keyEnd));
        const std::string_view rest = trimmed(line.substr(keyEnd));
        const auto args = words(rest);
        if (key == "run") {
            // A later run statement replaces an earlier one.
            if (args.empty()) return fail("run names no program");
            result.command = args;
            haveRun = true;
        } else if (key == "status") {
            char* e = nullptr;
            // No argument or several become an empty text, so that the one check below refuses
            // them along with "one" and "-1".
            const std::string s = args.size() == 1 ? args[0] : "";
            const long v = std::strtol(s.c_str(), &e, 10);
            if (s.empty() || e != s.c_str() + s.size() || v < 0 || v > 255)
                return fail("status takes one exit status 0 to 255");
            result.expectedStatus = static_cast<int>(v);
        } else if (key == "project") {
            // Unlike the overlay, the project may climb out of the case folder with "..", so that
            // several cases can share one project.
            if (args.size() != 1 || std::filesystem::path(args[0]).is_absolute())
                return fail("project takes one folder relative to the case folder");
            result.project = args[0];
        } else if (key == "overlay") {
            if (args.size() != 1 || !insideFolder(args[0]))
                return fail("overlay takes one folder inside the case folder");
            result.overlay = args[0];
        } else if (key == "absolute" || key == "relative") {
            double v = 0.0;
            if (args.size() != 1 || !readTolerance(args[0], v))
                return fail(key + " takes one number 0 or more");
            (key == "absolute" ? absolute : relative) = v;
        } else if (const auto kind = kindOf(key)) {
            if (args.empty() || !insideFolder(args[0]))
                return fail(key + " takes a file name inside the project folder");
            // Names stay unique, so that a mask finds one entry at most.
            for (const auto& f : result.files) {
                if (f.file == args[0]) return fail(args[0] + " is compared twice");
            }
            FileCheck check;
            check.kind = *kind;
            check.file = args[0];
            OwnTolerance t;
            const bool records = check.kind == Kind::Reals || check.kind == Kind::Doubles;
            for (size_t k = 1; k < args.size(); ++k) {
                const size_t eq = args[k].find('=');
                // Without "=" eq is npos and the name is the whole argument; the test of eq below
                // must come before substr(eq + 1), which would wrap round to 0.
                const std::string name = args[k].substr(0, eq);
                if (records && name == "record" && eq != std::string::npos) {
                    char* e = nullptr;
                    const std::string s = args[k].substr(eq + 1);
                    const long long v = std::strtoll(s.c_str(), &e, 10);
                    if (s.empty() || e != s.c_str() + s.size() || v < 1)
                        return fail("record takes the number of values of a record, 1 or more");
                    check.record = v;
                    continue;
                }
                double v = 0.0;
                if (eq == std::string::npos || (name != "absolute" && name != "relative") ||
                    !readTolerance(args[k].substr(eq + 1), v))
                    return fail("\"" + args[k] + "\" is not absolute=x or relative=y" +
                                (records ? " or record=n" : ""));
                (name == "absolute" ? t.absolute : t.relative) = v;
            }
            result.files.push_back(check);
            own.push_back(t);
        } else if (key == "mask") {
            // Cut from the line and not from the split words, because the expression may hold
            // blanks of its own, as in "Time: +[0-9.]+ s".
            const size_t nameEnd = std::min(rest.find_first_of(" \t"), rest.size());
            const std::string expression(trimmed(rest.substr(nameEnd)));
            if (nameEnd == 0 || expression.empty()) return fail("mask takes a file name and an expression");
            // Compiled here only to refuse a bad expression while its line number is known; the
            // text is what is kept.
            if (!Mask::compile(expression)) return fail("\"" + expression + "\" is not a regular expression");
            masks.emplace_back(std::string(rest.substr(0, nameEnd)), expression);
        } else {
            return fail("unknown statement \"" + key + "\"");
        }
    }
    // These mistakes belong to the case as a whole, so their reasons carry no line number.
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    if (!haveRun) return fail("no run statement");
    if (!absolute || !relative) return fail("the case states no absolute or no relative tolerance");
    // With 1e-6 and 1e-4 for the case, a file that states only relative=1e-3 ends with 1e-6 and
    // 1e-3.
    for (size_t k = 0; k < result.files.size(); ++k) {
        result.files[k].tolerance.absolute = own[k].absolute.value_or(*absolute);
        result.files[k].tolerance.relative = own[k].relative.value_or(*relative);
    }
    for (const auto& [file, expression] : masks) {
        auto it = std::find_if(result.files.begin(), result.files.end(),
                               [&](const FileCheck& f) { return f.file == file; });
        if (it == result.files.end() || it->kind != Kind::Text)
            return fail("mask names " + file + ", which is no text file of the case");
        it->masks.push_back(expression);
    }
    return true;
}

}  // namespace regression
