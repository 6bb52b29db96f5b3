// Surveyed lake beds for the pit lake tests: conical pits on polar meshes
// (rings of points around a centre, a fan at the centre and two triangles
// per ring cell), written as the lake's dBase point table and its
// triangulation file.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "line_file_reader.h"

struct BedPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    std::string com, del, art;  // the table's text fields of the row
};

struct LakeBed {
    std::vector<BedPoint> points;               // rows in table order
    std::vector<std::array<int32_t, 3>> tris;  // record numbers (1-based)

    // A polar mesh around (cx, cy): the centre and rings k = 1 .. K of
    // radius k R / K with n points each over the angles span (2 pi: a
    // closed pit); z from the radius.
    void polar(double cx, double cy, double R, int K, int n, const std::function<double(double)>& z,
               double span = 2.0 * std::numbers::pi) {
        const bool closed = span > 6.28;
        const int m = closed ? n : n + 1;  // points per ring
        const auto first = static_cast<int32_t>(points.size()) + 1;
        points.push_back({cx, cy, z(0.0), "", "", ""});
        auto at = [&](int k, int j) { return first + 1 + (k - 1) * m + (closed ? j % n : j); };
        for (int k = 1; k <= K; ++k)
            for (int j = 0; j < m; ++j) {
                const double r = R * k / K, a = span * j / n;
                points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z(r), "", "", ""});
            }
        for (int j = 0; j < n; ++j) {
            tris.push_back({first, at(1, j), at(1, j + 1)});
            for (int k = 1; k < K; ++k) {
                tris.push_back({at(k, j), at(k + 1, j), at(k + 1, j + 1)});
                tris.push_back({at(k, j), at(k + 1, j + 1), at(k, j + 1)});
            }
        }
    }

    // The point table (fields x, y, z, com, del, art and, with zexp, that
    // field of the given value; comWidth the width of com) and the
    // triangulation (header as given, else the five-number form).
    void write(const std::filesystem::path& out, const std::string& name, const std::string& header = "",
               int comWidth = 10, const std::string& zexp = "") const {
        std::vector<dbtest::Field> fields = {{"X", 'N', 14, 4}, {"Y", 'N', 14, 4}, {"Z", 'N', 12, 5},
                                             {"COM", 'C', comWidth}, {"DEL", 'C', 1}, {"ART", 'C', 1}};
        if (!zexp.empty()) fields.push_back({"ZEXP", 'N', 4});
        dbtest::Table t{fields, {}};
        char b[3][40];
        for (const BedPoint& p : points) {
            std::snprintf(b[0], sizeof b[0], "%.4f", p.x);
            std::snprintf(b[1], sizeof b[1], "%.4f", p.y);
            std::snprintf(b[2], sizeof b[2], "%.5f", p.z);
            std::vector<std::string> values = {b[0], b[1], b[2], p.com, p.del, p.art};
            if (!zexp.empty()) values.push_back(zexp);
            t.records.push_back(dbtest::record(fields, values));
        }
        std::filesystem::create_directories(out / "database");
        std::filesystem::create_directories(out / "result");
        const auto bytes = dbtest::tableBytes(t);
        std::ofstream(out / "database" / (name + ".dbf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream tri(out / "result" / (name + ".tri"));
        char line[64];
        if (header.empty()) {
            int used = 0;
            // A pattern row's comment begins with "muster" in any letter case.
            auto pattern = [](std::string com) {
                for (char& c : com) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return com.rfind("muster", 0) == 0;
            };
            for (const BedPoint& p : points) used += pattern(p.com) || p.del == "j" || p.art == "s" ? 0 : 1;
            std::snprintf(line, sizeof line, "%10zu%10d%10d%10d%10d", tris.size(), used, 0, 0, 0);
            tri << line << "\n";
        } else {
            tri << header << "\n";
        }
        for (const auto& t3 : tris) {
            std::snprintf(line, sizeof line, "%10d%10d%10d", t3[0], t3[1], t3[2]);
            tri << line << "\n";
        }
    }
};

// The cone of a pit: bottom zb at the centre, rim zr at radius R.
inline std::function<double(double)> cone(double R, double zb, double zr) {
    return [=](double r) { return zb + (zr - zb) * r / R; };
}

// The area of a closed polygon (shoelace; the last point repeats the first).
inline double polygonArea(const std::vector<double>& x, const std::vector<double>& y) {
    double a = 0.0;
    for (size_t k = 0; k + 1 < x.size(); ++k) a += x[k] * y[k + 1] - x[k + 1] * y[k];
    return std::fabs(a) / 2.0;
}

// A level's line through the cone of 72 points a ring is its circle of r
// about (cx, cy) within the chord error: every vertex between 0.999 r and
// r, the area (the line closed where it does not repeat its first point)
// between that of the regular 72-gon of radius 0.999 r, 0.9967 pi r^2, and
// pi r^2 (times 1 + slack).
inline void expectConeCircle(const LineElement& e, double cx, double cy, double r, double slack = 0.0) {
    for (size_t k = 0; k < e.x.size(); ++k) {
        const double d = std::hypot(e.x[k] - cx, e.y[k] - cy);
        EXPECT_GE(d, 0.999 * r - 1e-4) << k;
        EXPECT_LE(d, r + 1e-4) << k;
    }
    std::vector<double> x = e.x, y = e.y;
    if (x.empty()) {
        ADD_FAILURE() << "no points";
        return;
    }
    if (x.front() != x.back() || y.front() != y.back()) {
        x.push_back(x.front());
        y.push_back(y.front());
    }
    const double area = polygonArea(x, y), circle = std::numbers::pi * r * r;
    EXPECT_GE(area, 0.9967 * circle);
    EXPECT_LE(area, circle * (1.0 + slack));
}
