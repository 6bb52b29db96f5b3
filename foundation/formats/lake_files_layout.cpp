/*
 * Writes and parses the fixed-column lines of the lake configuration and triangulation files, and
 * reports lakes whose files were not found. The text functions keep no state between calls;
 * results go into a returned string or the caller's variables. A configuration line passes through
 * configLine first, because isAquiferLine and splitRecord count columns from its first non-blank
 * character. readTriangulation loads a file completely and checks its count before its triangle
 * lines, and triangulationText writes the same layout.
 */
#include "lake_files_layout.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/messagepath.h"

namespace LAKEFILES {

namespace {
// Right-aligns a number in at least three columns. Values from -9 to 99 keep a blank in front,
// which the blank-separated reading of a record needs.
std::string i3(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%3d", v);
    return b;
}
}  // namespace

std::vector<std::string> configHead(bool english, bool byAquifer) {
    std::vector<std::string> lines = {"*"};
    lines.push_back(english ? "* Handling of lakes in isoline map" : "* Behandlung von Seen im Isolinienplan");
    lines.push_back("*");
    lines.push_back(english ? "* Itype = 1: Lake will be integrated (*.blh and *.bln)"
                            : "* Itype = 1: See wird integriert (*.blh und *.bln)");
    // The literal is split after \xE4 because a hex escape takes in all hex digits that follow,
    // and the c of "che" would become part of it.
    lines.push_back(english ? "* Itype = 2: Water area of lake will be integrated (*.blh)"
                            : "* Itype = 2: Wasserfl\xE4" "che des Sees wird integriert (*.blh)");
    lines.push_back(english ? "* Itype = 3: Water area of lake will be shown (*.blh)"
                            : "* Itype = 3: Wasserfl\xE4" "che des Sees wird gezeigt (*.blh)");
    lines.push_back(english ? "* Itype = 4: Lake is being ignored" : "* Itype = 4: See wird ignoriert");
    lines.push_back("*");
    const std::string columns = byAquifer ? "ISOTH" : "MG";
    lines.push_back("* Name " + columns + (english ? " [start date optional]" : " [Startdatum optional]"));
    return lines;
}

std::string layerLine(int32_t layers) {
    std::string line = "*    ";
    for (int32_t d = 1; d <= layers; ++d) line += i3(d);
    return FIXEDTEXT::trimRight(line);
}

std::string aquiferLine(std::span<const int32_t> aquifers) {
    std::string line = "ISOTH";
    for (const int32_t a : aquifers) line += i3(a);
    return line;
}

// Name "ABC" with the values 1 and 4 gives "  ABC  1  4". configLine strips the two blanks again,
// so that the name starts at the first character for splitRecord.
std::string configRecord(std::string_view name, std::span<const int32_t> values) {
    std::string line = "  " + FIXEDTEXT::fit(name, 3);
    for (const int32_t v : values) line += i3(v);
    return FIXEDTEXT::trimRight(line);
}

// The cut to the limit comes before the CR is dropped, so a CR beyond the limit goes with the cut.
// Only blanks are skipped at the front, not tabs. For an empty line text keeps its old content,
// while for a comment it is overwritten although the result is false.
bool configLine(std::string raw, std::string& text) {
    if (raw.size() > kConfigLineLimit) raw.resize(kConfigLineLimit);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = raw.substr(first);
    return text[0] != '*';
}

bool isAquiferLine(std::string_view text) {
    const std::string_view head = text.substr(0, std::min<size_t>(5, text.size()));
    return head == "ISOTH" || head == "isoth";
}

// The fourth character goes into both parts: "ABC  1" gives the name "ABC " and the values "  1".
void splitRecord(std::string_view text, std::string& name, std::string& values) {
    name = FIXEDTEXT::fit(text, 4);
    values = text.size() > 3 ? std::string(text.substr(3)) : std::string();
    std::replace(values.begin(), values.end(), '*', ' ');
}

bool recordDate(std::string_view rest, std::string& date) {
    const size_t point = rest.rfind('.');
    // The second test keeps point - 5 from wrapping below zero. In "  01.04.1998" the last point
    // is at index 7, so the date starts at index 2. The characters are not checked to be digits.
    if (point == std::string_view::npos || point < 5) return false;
    date = FIXEDTEXT::fit(rest.substr(point - 5), 10);
    return true;
}

bool readTriangle(std::string_view line, std::array<int32_t, 3>& corners) {
    // Padding to 30 columns lets a short line be cut into three fields without substr starting
    // past its end. On false, corners before the bad field are already overwritten.
    const std::string l = FIXEDTEXT::fit(line, 3 * kTriangleField);
    for (size_t k = 0; k < 3; ++k)
        if (!readIntegerField(std::string_view(l).substr(kTriangleField * k, kTriangleField), corners[k])) return false;
    return true;
}

std::string triangleLine(const std::array<int32_t, 3>& corners) {
    char b[64];
    std::snprintf(b, sizeof b, "%10d%10d%10d", corners[0], corners[1], corners[2]);
    return b;
}

bool readTriangulationCounts(std::string_view line, int32_t& triangles, int32_t& points) {
    const std::string l = FIXEDTEXT::fit(line, 2 * kTriangleField);
    return readIntegerField(std::string_view(l).substr(0, kTriangleField), triangles) &&
           readIntegerField(std::string_view(l).substr(kTriangleField, kTriangleField), points);
}

std::string triangulationHead(const std::array<int32_t, 5>& head) {
    char b[64];
    std::snprintf(b, sizeof b, "%10d%10d%10d%10d%10d", head[0], head[1], head[2], head[3], head[4]);
    return b;
}

std::string triangleRecord(const std::array<int32_t, 3>& corners, const std::array<int32_t, 3>& neighbours) {
    char b[80];
    std::snprintf(b, sizeof b, "%10d%10d%10d%10d%10d%10d", corners[0], corners[1], corners[2], neighbours[0],
                  neighbours[1], neighbours[2]);
    return b;
}

std::string triangulationText(const Triangulation& t) {
    std::string text = triangulationHead(t.head) + "\n";
    // 61 is six fields of 10 columns and the line feed; wider numbers merely make the string grow.
    text.reserve(text.size() + 61 * t.corners.size());
    for (size_t k = 0; k < t.corners.size(); ++k)
        text += triangleRecord(t.corners[k], k < t.neighbours.size() ? t.neighbours[k] : std::array<int32_t, 3>{}) +
                "\n";
    return text;
}

namespace {

// Fields of 10 columns; a blank field reads 0.
bool readFields(std::string_view line, std::span<int32_t> values) {
    // The file is opened in binary mode, so a CR before the line feed is still on the line and
    // would otherwise end up in the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string l = FIXEDTEXT::fit(line, kTriangleField * values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        const std::string_view field = std::string_view(l).substr(kTriangleField * k, kTriangleField);
        if (FIXEDTEXT::isBlank(field)) {
            values[k] = 0;
            continue;
        }
        if (!readIntegerField(field, values[k])) return false;
    }
    return true;
}

}  // namespace

TriangulationRead readTriangulation(const std::string& path, Triangulation& t) {
    // Clears what an earlier read left in t. After kDamaged it may hold the header and some of the
    // triangles, so its content counts only with kRead.
    t = Triangulation{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return TriangulationRead::kMissing;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || !readFields(line, t.head)) return TriangulationRead::kDamaged;
    // Every triangle takes a line of its own: three corner fields, or six
    // with the neighbours, so the count can be no larger than the lines.
    const auto lineCount = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // Checked before the resizes, so that a damaged header claiming 2000000000 triangles in a
    // three-line file gives kDamaged instead of a huge allocation. The one added to lineCount
    // covers a last line without a line feed.
    if (t.head[0] < 0 || static_cast<uint64_t>(t.head[0]) > lineCount) return TriangulationRead::kDamaged;
    t.corners.resize(static_cast<size_t>(t.head[0]));
    t.neighbours.resize(static_cast<size_t>(t.head[0]));
    for (size_t k = 0; k < t.corners.size(); ++k) {
        std::array<int32_t, 6> v{};
        if (!std::getline(lines, line) || !readFields(line, v)) return TriangulationRead::kDamaged;
        t.corners[k] = {v[0], v[1], v[2]};
        t.neighbours[k] = {v[3], v[4], v[5]};
    }
    return TriangulationRead::kRead;
}

namespace {

// GEOISOL number (one place) or number + 1 (two) with the lake and the
// places.
void notePlaces(int32_t number, std::string_view lake, std::span<const std::string> places, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(lake), 4), 4);
    const size_t named = std::min<size_t>(places.size(), 2);
    for (size_t k = 0; k < named; ++k) v.a(shortenedPath(places[k]), 64);
    // With number 640 one place gives 640, and two or more give 641 with the first two named. No
    // place at all would also select number + 1, which is why both callers test for an empty list
    // first.
    CATMESS("GEOISOL", named == 1 ? number : number + 1, v, status);
}

}  // namespace

void noteNoTriangulation(std::string_view lake, std::span<const std::string> places) {
    if (places.empty()) return;
    int32_t shown = 0;  // an information: status 0
    notePlaces(640, lake, places, shown);
}

void noteNoBedTable(std::string_view lake, std::span<const std::string> places, int32_t& status) {
    if (!places.empty()) notePlaces(660, lake, places, status);
}

}  // namespace LAKEFILES
