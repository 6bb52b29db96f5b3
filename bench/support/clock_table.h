// The rows of the engine's clock table at the end of its console output, by
// routine name: calls, processor and wall seconds.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

struct ClockRow {
    int64_t calls = 0;
    double cpu = 0.0, wall = 0.0;
};

inline std::map<std::string, ClockRow> clockRows(const std::string& console) {
    std::map<std::string, ClockRow> rows;
    // Its title in the language of the installation.
    size_t start = console.find("Veldra computing times");
    if (start == std::string::npos) start = console.find("Veldra Rechenzeiten");
    if (start == std::string::npos) return rows;
    std::istringstream lines(console.substr(start));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        ClockRow r;
        if (!(words >> name >> r.calls >> r.cpu >> r.wall)) break;
        rows[name] = r;
    }
    return rows;
}
