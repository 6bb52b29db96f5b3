/*
 * Formats and parses single lines of text for the lake configuration and for triangle files;
 * reading and writing the files is left to the caller. On the way in, a raw configuration line
 * first goes through configLine, which drops comments and leading blanks, and the cleaned text is
 * then classified and split. On the way out, the number lines share one layout: five leading
 * characters, then fields of three. Triangle and count lines use fixed columns in both directions.
 */
#include "lake_files_layout.h"

#include <algorithm>
#include <cstdio>

#include "fixedtext.h"
#include "geoutil_text.h"

namespace LAKEFILES {

namespace {
// The width of 3 is a minimum: 7 gives two blanks and a 7, while 1000 takes four characters and
// moves the columns after it.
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
    // The literal is split after \xE4 because the c that follows is itself a hexadecimal digit and
    // would be read as part of the escape.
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

// The star makes this a comment line for configLine. With no layers only the star is left after
// trimming.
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

std::string configRecord(std::string_view name, std::span<const int32_t> values) {
    std::string line = "  " + FIXEDTEXT::fit(name, 3);
    for (const int32_t v : values) line += i3(v);
    return FIXEDTEXT::trimRight(line);
}

bool configLine(std::string raw, std::string& text) {
    // The cut comes before the carriage return is removed, so a return beyond the limit simply
    // falls away with the rest.
    if (raw.size() > kConfigLineLimit) raw.resize(kConfigLineLimit);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(' ');
    // This also catches an empty line, so text[0] below exists. Here text keeps its old content,
    // whereas a comment line does overwrite it.
    if (first == std::string::npos) return false;
    text = raw.substr(first);
    return text[0] != '*';
}

bool isAquiferLine(std::string_view text) {
    const std::string_view head = text.substr(0, std::min<size_t>(5, text.size()));
    return head == "ISOTH" || head == "isoth";
}

void splitRecord(std::string_view text, std::string& name, std::string& values) {
    name = FIXEDTEXT::fit(text, 4);
    // The values begin at the fourth character, which is also the last one taken into the name.
    values = text.size() > 3 ? std::string(text.substr(3)) : std::string();
    std::replace(values.begin(), values.end(), '*', ' ');
}

bool recordDate(std::string_view rest, std::string& date) {
    const size_t point = rest.rfind('.');
    // The date starts five characters before its last point: in "  1 01.02.2003" that point is at
    // index 9, so the date begins at index 4.
    if (point == std::string_view::npos || point < 5) return false;
    date = FIXEDTEXT::fit(rest.substr(point - 5), 10);
    return true;
}

bool readTriangle(std::string_view line, std::array<int32_t, 3>& corners) {
    const std::string l = FIXEDTEXT::fit(line, 3 * kTriangleField);
    // A field that fails ends the reading, and the corners before it have already been
    // overwritten.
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

}  // namespace LAKEFILES
