// Helpers of the tests of the plot file devices: running the independent
// readers (Ghostscript, GDAL, ezdxf, hp2xx) with an argument vector, their
// output captured in a file, reading the pictures Ghostscript renders, and a
// small reader of HP-GL/2 files: their commands, the polylines the pen
// draws and the scale of their user units on paper.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "file_bytes.h"

extern char** environ;

// Runs the program (looked up on PATH) with the arguments, its standard
// output and error into the file (and its standard input from the file
// input, when one is named); the exit status, or -1 when it did not start
// or end normally.
inline int runCaptured(const std::vector<std::string>& arguments, const std::string& output,
                       const std::string& input = std::string()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether a program can be found on PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

inline std::string readText(const std::string& file) {
    return FILEBYTES::read(file);
}

// The box an EPS file declares ("%%BoundingBox:") and the box Ghostscript's
// bbox device finds drawn on each of its pages (its output into the file
// scratch): false when the file declares none or Ghostscript fails.
struct EpsBoxes {
    int declared[4] = {0, 0, 0, 0};
    int drawn[4] = {0, 0, 0, 0};  // of the first page
    int pages = 0;
    std::string found;  // Ghostscript's output
};
inline bool epsBoxes(const std::string& eps, const std::string& scratch, EpsBoxes& b) {
    const std::string text = readText(eps);
    const size_t at = text.find("%%BoundingBox: ");
    if (at == std::string::npos) return false;
    std::istringstream declared(text.substr(at + 15));
    declared >> b.declared[0] >> b.declared[1] >> b.declared[2] >> b.declared[3];
    if (runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", eps}, scratch) != 0) return false;
    b.found = readText(scratch);
    b.pages = 0;
    for (size_t p = b.found.find("%%BoundingBox:"); p != std::string::npos; p = b.found.find("%%BoundingBox:", p + 1))
        ++b.pages;
    const size_t colon = b.found.find(':');
    if (colon == std::string::npos) return false;
    std::istringstream drawn(b.found.substr(colon + 1));
    drawn >> b.drawn[0] >> b.drawn[1] >> b.drawn[2] >> b.drawn[3];
    return true;
}

// A run of text on a page as Ghostscript's text device writes it with
// -dTextFormat=1: the start (x0, y0) and end (x1, y1) of its baseline in
// points from the top left of the page (the end before the start for a
// turned text), its letter size and its characters ("&#x2212;" read as "-").
struct PageText {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0, size = 0.0;
    std::string text;
};
inline std::vector<PageText> pageTexts(const std::string& xml) {
    std::vector<PageText> texts;
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        line.erase(0, start);
        if (line.rfind("<span bbox=\"", 0) == 0) {
            PageText t;
            std::istringstream box(line.substr(12));
            box >> t.x0 >> t.y0 >> t.x1 >> t.y1;
            const size_t at = line.find("size=\"");
            if (at != std::string::npos) t.size = std::atof(line.c_str() + at + 6);
            texts.push_back(t);
        } else if (!texts.empty() && line.rfind("<char ", 0) == 0) {
            const size_t at = line.find(" c=\"");
            const size_t end = at == std::string::npos ? at : line.find("\"/>", at + 4);
            if (end == std::string::npos) continue;
            std::string c = line.substr(at + 4, end - at - 4);
            const std::pair<const char*, const char*> entities[] = {
                {"&#x2212;", "-"}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
            for (const auto& [entity, letter] : entities)
                if (c == entity) c = letter;
            texts.back().text += c;
        }
    }
    return texts;
}

// The texts of an EPS page of the tool box, in their order: each string
// it measures before showing it ("0 0 mt (text) dup"), trimmed on both
// sides; and its page as Ghostscript's text device reads it (into the file
// scratch), a minus (U+2212) read as "-", empty when Ghostscript fails.
inline std::vector<std::string> epsStrings(const std::string& eps) {
    const std::string page = readText(eps);
    std::vector<std::string> strings;
    for (size_t at = page.find("mt ("); at != std::string::npos; at = page.find("mt (", at + 1)) {
        const size_t end = page.find(") dup", at);
        if (end == std::string::npos) continue;
        std::string s = page.substr(at + 4, end - at - 4);
        const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
        strings.push_back(first == std::string::npos ? std::string() : s.substr(first, last - first + 1));
    }
    return strings;
}
// The value labels among a page's texts in the label tests: names of two
// letters starting with a capital other than P (P marks the plotted points),
// and signed values.
inline bool isValueLabelText(const std::string& s) {
    const bool name = s.size() == 2 && std::isupper(static_cast<unsigned char>(s[0])) && s[0] != 'P';
    return name || (!s.empty() && (s[0] == '+' || s[0] == '-'));
}
// The font size of an EPS page of the tool box set last before the first
// showing of the text ("... SizeFont" on a line of its own); 0 where the
// text is not on the page.
inline double epsFontBefore(const std::string& eps, const std::string& text) {
    const std::string page = readText(eps);
    const size_t at = page.find("(" + text + ")");
    if (at == std::string::npos) return 0.0;
    const size_t size = page.rfind(" SizeFont", at);
    if (size == std::string::npos) return 0.0;
    const size_t line = page.rfind('\n', size);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return std::atof(page.substr(from, size - from).c_str());
}
inline std::string epsPageText(const std::string& eps, const std::string& scratch) {
    if (runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dEPSCrop",
                     "-sOutputFile=" + scratch, eps},
                    scratch + ".log") != 0)
        return std::string();
    std::string read = readText(scratch);
    for (size_t at = read.find("\xE2\x88\x92"); at != std::string::npos; at = read.find("\xE2\x88\x92", at))
        read.replace(at, 3, "-");
    return read;
}

// The texts of an EPS page that keep chooses (epsStrings), each of them
// also looked for on the page Ghostscript reads (epsPageText): those it
// does not find go to missing (all of them when Ghostscript fails). The
// page read goes to page where given (empty when Ghostscript failed).
template <typename Keep>
std::multiset<std::string> epsTextsRead(const std::string& eps, const std::string& scratch, Keep keep,
                                        std::vector<std::string>& missing, std::string* page = nullptr) {
    const std::string read = epsPageText(eps, scratch);
    if (page != nullptr) *page = read;
    std::multiset<std::string> texts;
    for (const std::string& s : epsStrings(eps))
        if (keep(s)) {
            texts.insert(s);
            if (read.find(s) == std::string::npos) missing.push_back(s);
        }
    return texts;
}

// The texts of GDAL's listing (ogrinfo -al) of a DXF file and their
// insertion points (each text's "POINT Z" after its "Text (String)").
inline std::multimap<std::string, std::pair<double, double>> ogrTextPoints(const std::string& listing) {
    std::multimap<std::string, std::pair<double, double>> texts;
    std::istringstream in(listing);
    std::string line, text;
    while (std::getline(in, line)) {
        const size_t t = line.find("Text (String) = ");
        if (t != std::string::npos) text = line.substr(t + 16);
        const size_t p = line.find("POINT Z (");
        if (p != std::string::npos && !text.empty()) {
            double px = 0.0, py = 0.0;
            std::sscanf(line.c_str() + p + 9, "%lf %lf", &px, &py);
            texts.insert({text, {px, py}});
            text.clear();
        }
    }
    return texts;
}

// A picture of 8-bit red, green and blue, as Ghostscript's ppmraw writes it.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> data;
    bool read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxval = 0;
        in >> magic;
        const auto skip = [&] {
            in >> std::ws;
            while (in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
                in >> std::ws;
            }
        };
        skip();
        in >> width;
        skip();
        in >> height;
        skip();
        in >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return false;
        data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return static_cast<size_t>(in.gcount()) == data.size();
    }
    // Red, green and blue of the pixel in column c and row r (row 0 at the
    // top); white outside the picture.
    void at(int c, int r, int& red, int& green, int& blue) const {
        if (c < 0 || r < 0 || c >= width || r >= height) {
            red = green = blue = 255;
            return;
        }
        const size_t k = (static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)) * 3;
        red = data[k];
        green = data[k + 1];
        blue = data[k + 2];
    }
};

// A small reader of the HP-GL/2 command set written from its byte forms
// (two-letter mnemonics, numeric parameters separated by commas, labels
// ended by ETX, PCL escape sequences and PJL lines around them).
namespace hpgl {

struct Command {
    std::string name;
    std::string params;  // blanks removed; the text of a label
};

// Reads the records of a plot file into commands, checking the byte forms:
// records end with CR LF, PJL lines begin with "@PJL", an escape sequence
// ends with its upper-case letter, every other command is two upper-case
// letters with numeric parameters.
inline std::vector<Command> parse(const std::string& bytes, std::vector<std::string>* problems) {
    std::vector<Command> commands;
    std::vector<std::string> records;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            problems->push_back("record without CR LF");
            break;
        }
        records.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    for (const std::string& r : records) {
        if (r.rfind("@PJL", 0) == 0) continue;
        size_t i = 0;
        while (i < r.size()) {
            const char c = r[i];
            if (c == ' ' || c == ';' || c == ',') {
                ++i;
                continue;
            }
            if (c == '\x1b') {
                size_t j = i + 1;
                while (j < r.size() && !std::isupper(static_cast<unsigned char>(r[j]))) ++j;
                commands.push_back({"ESC", r.substr(i + 1, j + 1 - (i + 1))});
                i = j + 1;
                if (r.compare(i, 4, "@PJL") == 0) break;  // the job language after the escape
                continue;
            }
            if (i + 1 >= r.size() || !std::isupper(static_cast<unsigned char>(c)) ||
                !std::isupper(static_cast<unsigned char>(r[i + 1]))) {
                // A coordinate list that continues on the next record.
                if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
                    size_t j = i;
                    while (j < r.size() && !std::isupper(static_cast<unsigned char>(r[j]))) ++j;
                    if (commands.empty()) problems->push_back("numbers before any command");
                    std::string p = r.substr(i, j - i);
                    p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
                    if (!commands.empty()) commands.back().params += "," + p;
                    i = j;
                    continue;
                }
                problems->push_back("not a command at: " + r.substr(i, 10));
                break;
            }
            Command cmd{r.substr(i, 2), ""};
            i += 2;
            if (cmd.name == "LB") {
                const size_t end = r.find('\x03', i);
                if (end == std::string::npos) {
                    problems->push_back("label without ETX");
                    break;
                }
                cmd.params = r.substr(i, end - i);
                i = end + 1;
            } else if (cmd.name == "SM") {
                if (i < r.size() && r[i] != ';') cmd.params = r.substr(i++, 1);
            } else if (cmd.name == "MG") {
                const size_t end = r.find(')', i);
                cmd.params = r.substr(i, end + 1 - i);
                i = end + 1;
            } else if (cmd.name == "BP") {
                size_t j = i;
                while (j < r.size() && (r[j] != '"' || j == r.find('"', i))) ++j;
                cmd.params = r.substr(i, j + 1 - i);
                i = j + 1;
            } else {
                size_t j = i;
                while (j < r.size() && !std::isupper(static_cast<unsigned char>(r[j])) && r[j] != ';' && r[j] != '\x1b')
                    ++j;
                std::string p = r.substr(i, j - i);
                p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
                while (!p.empty() && p.back() == ',') p.pop_back();
                for (char ch : p)
                    if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ','))
                        problems->push_back(cmd.name + " with a parameter that is no number: " + p);
                cmd.params = p;
                i = j;
            }
            commands.push_back(cmd);
        }
    }
    return commands;
}

inline std::vector<double> numbers(const std::string& params) {
    std::vector<double> v;
    std::stringstream in(params);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) v.push_back(std::stod(item));
    return v;
}

// The polylines that the pen draws: PA moves or draws (pen state), PD and
// PU lower or lift the pen and move.
inline std::vector<std::vector<std::pair<double, double>>> drawnLines(const std::vector<Command>& commands) {
    std::vector<std::vector<std::pair<double, double>>> lines;
    bool down = false;
    std::pair<double, double> at{0, 0};
    bool open = false;
    const auto go = [&](double x, double y) {
        if (down) {
            if (!open) {
                lines.push_back({at});
                open = true;
            }
            lines.back().emplace_back(x, y);
        } else {
            open = false;
        }
        at = {x, y};
    };
    for (const Command& c : commands) {
        if (c.name != "PA" && c.name != "PD" && c.name != "PU") continue;
        if (c.name == "PD") down = true;
        if (c.name == "PU") {
            down = false;
            open = false;
        }
        const auto v = numbers(c.params);
        for (size_t k = 0; k + 1 < v.size(); k += 2) go(v[k], v[k + 1]);
    }
    return lines;
}

// Millimetres on paper per user unit along x and y: the scaling points
// (IP, in plotter units of 0.025 mm) over the user window (SC) of the
// last scaling commands.
inline bool millimetresPerUnit(const std::vector<Command>& commands, double& mx, double& my) {
    std::vector<double> ip, sc;
    for (const Command& c : commands) {
        if (c.name == "IP") ip = numbers(c.params);
        if (c.name == "SC") sc = numbers(c.params);
    }
    if (ip.size() < 4 || sc.size() < 4 || sc[1] == sc[0] || sc[3] == sc[2]) return false;
    mx = (ip[2] - ip[0]) / (sc[1] - sc[0]) * 0.025;
    my = (ip[3] - ip[1]) / (sc[3] - sc[2]) * 0.025;
    return true;
}

}  // namespace hpgl
