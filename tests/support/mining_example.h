// The progress table of the mining-progress sessions on the bundled
// example: a pit "pit" whose front advances eastwards across the example's
// upper aquifer (cells of 100 m from 4,590,000 / 5,710,000) in three dated
// outlines, each a line from y = 5,712,000 to 5,714,000: at x = 4,592,000
// on 1 January 2015, bent out to 4,592,500 on 1 July 2016 (mining level
// 75 m) and to 4,593,000 on 1 January 2018 (65 m).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "test_folder.h"

namespace miningexample {

struct Outline {
    const char* date;
    const char* level;
    std::vector<std::pair<double, double>> points;
};
inline const std::vector<Outline>& outlines() {
    static const std::vector<Outline> o = {
        {"20150101", "85", {{4592000, 5712000}, {4592000, 5714000}}},
        {"20160701", "75", {{4592400, 5712000}, {4592500, 5713000}, {4592400, 5714000}}},
        {"20180101", "65", {{4592900, 5712000}, {4593000, 5713000}, {4592900, 5714000}}}};
    return o;
}

// The progress table of the outlines of the pit "pit" (at most three
// points each).
inline void writeProgressTable(const std::filesystem::path& file, const std::vector<Outline>& pit) {
    std::vector<dbtest::Field> fields = {{"NAME", 'C', 12},    {"DATUM", 'D', 8}, {"A_EBENE", 'N', 8, 2},
                                         {"KF1", 'N', 5, 2},   {"KE1", 'N', 3}};
    for (int k = 1; k <= 3; ++k) {
        fields.push_back({"X" + std::to_string(k), 'N', 12, 2});
        fields.push_back({"Y" + std::to_string(k), 'N', 12, 2});
    }
    fields.push_back({"COM", 'C', 20});
    dbtest::Table t{fields, {}};
    for (const Outline& o : pit) {
        std::vector<std::string> v = {"pit", o.date, o.level, "0", ""};
        for (size_t k = 0; k < 3; ++k) {
            v.push_back(k < o.points.size() ? std::to_string(o.points[k].first) : "");
            v.push_back(k < o.points.size() ? std::to_string(o.points[k].second) : "");
        }
        v.push_back("front of the pit");
        t.records.push_back(dbtest::record(fields, v));
    }
    writeBytes(file, dbtest::tableBytes(t));
}

inline void writeProgressTable(const std::filesystem::path& file) { writeProgressTable(file, outlines()); }

}  // namespace miningexample
