// The check of one page of the documentation against what its commands do:
// every fenced block carries its kind, no block is indented code (a block
// without a kind), the commands of its ```sh blocks run in order on the
// example (tests/support/doc_commands.h) and write the files their writes=
// option names, each ```text file= block matches the file it shows (with
// part: a run of its lines) and the lines of each ```text output block come,
// in their order, among those the commands before it printed,
// and each ```text write= block is written where it says before the
// commands after it run; a picture that a block's picture= option names
// must be the page's. A number printed with decimals may differ by one unit
// of the last digit the page shows; a whole number must be the same.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "doc_commands.h"
#include "doc_pages.h"
#include "doc_picture.h"
#include "file_bytes.h"

namespace DOCCHECK {

namespace fs = std::filesystem;

// The kinds of fenced blocks that the pages use.
inline const std::set<std::string>& kinds() {
    static const std::set<std::string> k = {"sh", "text", "cpp"};
    return k;
}

inline std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> t;
    std::string word;
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == ';' || c == '\r') {
            if (!word.empty()) t.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) t.push_back(word);
    return t;
}

// A token as a number (a decimal comma read as a point); false when it is none.
inline bool number(const std::string& token, double& value, double& unit) {
    std::string s = token;
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty() || s.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(value)) return false;
    // The unit of the last digit printed.
    const size_t e = s.find_first_of("eE");
    const std::string mantissa = s.substr(0, e);
    const size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
    unit = std::pow(10.0, exponent - decimals);
    return true;
}

// The shape of a number as printed: how many decimals, whether with an
// exponent.
inline std::pair<size_t, bool> shape(const std::string& token) {
    const size_t e = token.find_first_of("eE");
    const std::string mantissa = token.substr(0, e);
    const size_t point = mantissa.find_first_of(".,");
    return {point == std::string::npos ? 0 : mantissa.size() - point - 1, e != std::string::npos};
}

// Whether a line of the program's matches the page's: word by word the
// same, but that a number printed with decimals or an exponent may differ by
// one unit of the last digit the page shows (a rounding of the last place)
// when the program prints it with as many digits. A whole number, a count or
// a number of a cell, a field or a record, matches only itself. No relative
// tolerance: the example's run is one process whose results are the same
// from run to run, and every number the pages show is the program's to its
// last digit.
inline bool sameLine(const std::string& expected, const std::string& actual) {
    const auto a = tokens(expected), b = tokens(actual);
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] == b[k]) continue;
        double x = 0, y = 0, unit = 0, ignored = 0;
        if (!number(a[k], x, unit) || !number(b[k], y, ignored)) return false;
        if (a[k].find_first_of(".,eE") == std::string::npos || shape(a[k]) != shape(b[k])) return false;
        if (std::fabs(x - y) > unit * 1.0001) return false;
    }
    return true;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        out.push_back(line);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    while (!out.empty() && out.front().empty()) out.erase(out.begin());
    return out;
}

// Whether the page's lines come in the text in their order, others between
// them (a console's output, with its progress lines and headers).
inline bool inOrder(const std::string& expected, const std::string& actual, std::string& why) {
    const auto want = lines(expected), have = lines(actual);
    size_t at = 0;
    for (const auto& w : want) {
        if (w.empty()) continue;
        while (at < have.size() && !sameLine(w, have[at])) ++at;
        if (at == have.size()) {
            why = "the line \"" + w + "\" does not follow";
            return false;
        }
        ++at;
    }
    return true;
}

// Whether the page's lines are the text's (whole, or as a run of its lines).
inline bool matches(const std::string& expected, const std::string& actual, bool part, std::string& why) {
    const auto want = lines(expected), have = lines(actual);
    auto at = [&](size_t start) {
        for (size_t k = 0; k < want.size(); ++k)
            if (start + k >= have.size() || !sameLine(want[k], have[start + k])) return k;
        return want.size();
    };
    if (!part) {
        if (want.size() == have.size() && at(0) == want.size()) return true;
        const size_t k = at(0);
        why = "line " + std::to_string(k + 1) + " differs: the page shows \"" + (k < want.size() ? want[k] : "") +
              "\", the file holds \"" + (k < have.size() ? have[k] : "(nothing)") + "\"";
        return false;
    }
    size_t best = 0, bestStart = 0;
    for (size_t s = 0; s < std::max<size_t>(have.size(), 1); ++s) {
        const size_t k = at(s);
        if (k == want.size()) return true;
        if (k > best) {
            best = k;
            bestStart = s;
        }
    }
    why = "the page's line \"" + (best < want.size() ? want[best] : "") + "\" is not where the text goes on" +
          (have.empty() ? " (it is empty)" : "") + " (after " + std::to_string(best) + " matching lines from line " +
          std::to_string(bestStart + 1) + ")";
    return false;
}

// Checks one page; every failure as one text, naming the page's line.
inline std::vector<std::string> checkPage(const DOCPAGES::Page& page, const DOCCOMMANDS::Setup& setup,
                                          const fs::path& sandbox) {
    std::vector<std::string> failures;
    auto fail = [&](int line, const std::string& what) {
        failures.push_back(page.name + ":" + std::to_string(line) + ": " + what);
    };
    for (const int line : page.indentedCode)
        fail(line, "an indented code block: fence it with the kind of its content (```sh, ```text, ```cpp)");
    bool runs = false;
    for (const auto& b : page.blocks) {
        if (!kinds().count(b.kind)) fail(b.line, "a block of no known kind (\"" + b.kind + "\")");
        runs = runs || b.kind == "sh" || b.has("file") || b.has("output");
    }
    if (!failures.empty() || !runs) return failures;
    DOCCOMMANDS::Session session(setup, sandbox);
    bool ran = false;
    for (const auto& b : page.blocks) {
        if (b.kind == "sh") {
            std::string failure;
            const int status = b.has("status") ? std::atoi(b.option("status").c_str()) : 0;
            if (!session.run(b.text, status, failure)) {
                fail(b.line, failure);
                return failures;  // the later blocks stand on this one
            }
            ran = true;
            // The pictures the block makes for the page: made:shown, made as
            // a command names it, shown as the page names it from the source
            // tree (example/<name>.png); each must be the page's pixel for pixel.
            std::istringstream pictures(b.option("picture"));
            for (std::string p; std::getline(pictures, p, ',');) {
                const size_t colon = p.find(':');
                if (colon == std::string::npos) {
                    fail(b.line, "a picture option without its shown picture (made:shown): " + p);
                    continue;
                }
                const std::string why = DOCPICTURE::difference(session.resolve(p.substr(0, colon)),
                                                               setup.sources / p.substr(colon + 1));
                if (!why.empty()) fail(b.line, why);
            }
            std::istringstream files(b.option("writes"));
            for (std::string f; std::getline(files, f, ',');) {
                if (f.empty()) continue;
                const fs::path file = session.resolve(f);
                std::error_code ec;
                if (!fs::exists(file) || (fs::is_regular_file(file) && fs::file_size(file, ec) == 0)) {
                    fail(b.line, "the commands do not write " + f + " (" + file.string() + "); their output:\n" +
                                     session.output());
                } else if (fs::last_write_time(file, ec) < session.blockStart()) {
                    fail(b.line, f + " was not written by these commands");
                }
            }
        } else if (b.kind == "text" && b.has("write")) {
            // A reader's editor saves into a folder that is there: one the
            // page has not made before fails the page.
            const fs::path file = session.resolve(b.option("write"));
            if (!fs::is_directory(file.parent_path())) {
                fail(b.line, "the page writes " + b.option("write") + " into a folder that is not there (" +
                                 file.parent_path().string() + ")");
                return failures;
            }
            std::ofstream(file, std::ios::binary) << b.text;
        } else if (b.kind == "text" && b.has("file")) {
            const fs::path file = session.resolve(b.option("file"));
            std::string content;
            std::string why;
            if (!FILEBYTES::read(file, content)) {
                fail(b.line, "the file the block shows, " + b.option("file") + ", is not there (" + file.string() + ")");
            } else if (!matches(b.text, content, b.has("part"), why)) {
                fail(b.line, b.option("file") + " is no longer what the page shows: " + why);
            }
        } else if (b.kind == "text" && b.has("output")) {
            std::string why;
            if (!ran) {
                fail(b.line, "an output block before any command");
            } else if (!inOrder(b.text, session.output(), why)) {
                fail(b.line, "the commands no longer print what the page shows: " + why + "; they printed:\n" +
                                 session.output());
            }
        }
    }
    return failures;
}

}  // namespace DOCCHECK
