// The pages of the documentation as the tests read them: the README and
// every page below docs/, each with its fenced code blocks, the kind and
// options of each block (the words of its info string, which a renderer
// does not show), the indented code blocks that carry no kind, the
// pictures it shows and its tables.
//
// The kinds of blocks the pages use:
//   ```sh [writes=a,b] [status=N]   commands, run in order on the example
//   ```text                         a layout, a schema or a listing: not run
//   ```text file=PATH [part]        the content of PATH after the commands
//                                   before it (part: a run of its lines)
//   ```text output                  lines that the commands of the block
//                                   before it printed, in their order
//   ```text write=PATH              a file the reader writes with this content
//   ```cpp                          source code
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace DOCPAGES {

namespace fs = std::filesystem;

struct Block {
    int line = 0;      // line of the opening fence, from 1
    std::string kind;  // first word of the info string ("" for none)
    // The other words of the info string: key=value, a bare word as key
    // with an empty value.
    std::map<std::string, std::string> options;
    std::string text;  // the lines between the fences, each with its '\n'
    bool has(const std::string& key) const { return options.count(key) != 0; }
    std::string option(const std::string& key) const {
        const auto it = options.find(key);
        return it == options.end() ? std::string() : it->second;
    }
};

struct Picture {
    int line = 0;
    std::string target;  // the link as written
    fs::path file;       // the file it names
};

// A row of a table of the page, its cells trimmed, with the headings it
// stands under (the nearest first).
struct TableRow {
    int line = 0;
    std::vector<std::string> cells;
    std::vector<std::string> headers;  // the header row of its table
    std::string heading;               // the nearest heading above it
};

struct Page {
    fs::path path;
    std::string name;  // relative to the source root, with '/'
    std::vector<std::string> lines;
    std::vector<Block> blocks;
    std::vector<int> indentedCode;  // first lines of indented code blocks
    std::vector<Picture> pictures;
    std::vector<TableRow> rows;
};

inline std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

inline size_t indentOf(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// The content indent of a list item that the line opens ("- ", "1. "), or
// 0 when it opens none.
inline size_t listItemIndent(const std::string& line) {
    static const std::regex item(R"(^( *)([-*+]|[0-9]+[.)])( +)\S)");
    std::smatch m;
    if (!std::regex_search(line, m, item)) return 0;
    return static_cast<size_t>(m.length(1) + m.length(2) + m.length(3));
}

inline std::vector<std::string> splitCells(const std::string& line) {
    std::string s = trim(line);
    if (!s.empty() && s.front() == '|') s.erase(0, 1);
    if (!s.empty() && s.back() == '|') s.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    bool code = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '`') code = !code;
        if (c == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
            cell += '|';
            ++i;
            continue;
        }
        if (c == '|' && !code) {
            cells.push_back(trim(cell));
            cell.clear();
            continue;
        }
        cell += c;
    }
    cells.push_back(trim(cell));
    return cells;
}

inline Page readPage(const fs::path& root, const fs::path& file) {
    Page page;
    page.path = file;
    page.name = fs::relative(file, root).generic_string();
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        page.lines.push_back(line);
    }
    static const std::regex fence(R"(^( *)(```+|~~~+)(.*)$)");
    static const std::regex picture(R"(!\[[^\]]*\]\(([^)\s]+)[^)]*\))");
    static const std::regex heading(R"(^#{1,6}\s+(.*?)\s*#*\s*$)");
    static const std::regex delimiter(R"(^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$)");
    bool inFence = false;
    std::string closing;
    size_t fenceIndent = 0;
    Block block;
    size_t listIndent = 0;  // content indent of the list the text is in, 0 outside lists
    bool blank = true;      // the line before was blank (or the page begins)
    bool inIndented = false;
    std::string currentHeading;
    std::vector<std::string> header;
    bool inTable = false;
    for (size_t k = 0; k < page.lines.size(); ++k) {
        const std::string& line = page.lines[k];
        const int number = static_cast<int>(k) + 1;
        std::smatch m;
        if (inFence) {
            const std::string t = trim(line);
            if (t.size() >= closing.size() && t.find_first_not_of(closing[0]) == std::string::npos) {
                page.blocks.push_back(block);
                inFence = false;
                blank = false;
                continue;
            }
            // A fence indented in a list item: its lines lose as many blanks.
            block.text += line.substr(std::min(indentOf(line), fenceIndent)) + "\n";
            continue;
        }
        if (std::regex_match(line, m, fence)) {
            inFence = true;
            closing = m[2].str();
            fenceIndent = static_cast<size_t>(m.length(1));
            block = Block{};
            block.line = number;
            std::istringstream words(m[3].str());
            std::string word;
            bool first = true;
            while (words >> word) {
                if (first) {
                    block.kind = word;
                    first = false;
                    continue;
                }
                const size_t eq = word.find('=');
                if (eq == std::string::npos)
                    block.options[word] = "";
                else
                    block.options[word.substr(0, eq)] = word.substr(eq + 1);
            }
            inIndented = false;
            inTable = false;
            continue;
        }
        const std::string t = trim(line);
        if (t.empty()) {
            blank = true;
            inTable = false;
            continue;
        }
        // Indented code: four blanks beyond the list's content indent after
        // a blank line (or continuing such a block).
        const size_t indent = indentOf(line);
        const size_t item = listItemIndent(line);
        if (inIndented && indent >= listIndent + 4) {
            blank = false;
            continue;
        }
        inIndented = false;
        if (blank && item == 0 && indent >= listIndent + 4) {
            page.indentedCode.push_back(number);
            inIndented = true;
            blank = false;
            continue;
        }
        if (item > 0) {
            listIndent = item;
        } else if (blank && indent < listIndent) {
            listIndent = 0;
        }
        blank = false;
        if (std::regex_match(line, m, heading)) {
            currentHeading = m[1].str();
            listIndent = 0;
            inTable = false;
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), picture); it != std::sregex_iterator(); ++it) {
            Picture p;
            p.line = number;
            p.target = (*it)[1].str();
            p.file = (file.parent_path() / p.target).lexically_normal();
            page.pictures.push_back(p);
        }
        if (t.front() == '|') {
            if (!inTable) {
                if (k + 1 < page.lines.size() && std::regex_match(page.lines[k + 1], delimiter)) {
                    header = splitCells(line);
                    inTable = true;
                    ++k;  // the delimiter row
                }
                continue;
            }
            TableRow row;
            row.line = number;
            row.cells = splitCells(line);
            row.headers = header;
            row.heading = currentHeading;
            page.rows.push_back(row);
        } else {
            inTable = false;
        }
    }
    return page;
}

// The README and the pages below docs/, sorted by name.
inline std::vector<fs::path> pageFiles(const fs::path& root) {
    std::vector<fs::path> files = {root / "README.md"};
    for (const auto& e : fs::recursive_directory_iterator(root / "docs"))
        if (e.is_regular_file() && e.path().extension() == ".md") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The words in backticks of a text.
inline std::vector<std::string> codeSpans(const std::string& text) {
    std::vector<std::string> spans;
    size_t a = 0;
    while ((a = text.find('`', a)) != std::string::npos) {
        const size_t b = text.find('`', a + 1);
        if (b == std::string::npos) break;
        spans.push_back(text.substr(a + 1, b - a - 1));
        a = b + 1;
    }
    return spans;
}

}  // namespace DOCPAGES
