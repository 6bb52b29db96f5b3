// Measures of geometries by GEOS (python3-shapely), an independent geometry
// library, for the tests of the clipping: cases are queued with their
// operation and WKT, measured in one run of tests/data/gis/geos_measure.py,
// and read back by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plot_readers.h"

class GeosMeasure {
  public:
    // Whether shapely can be imported.
    static bool available(const std::filesystem::path& scratch) {
        if (!std::filesystem::exists("/usr/bin/python3")) return false;
        return runCaptured({"/usr/bin/python3", "-c", "import shapely"}, (scratch / "shapely.log").string()) == 0;
    }
    // WKT of a closed ring or a line from coordinate lists.
    static std::string polygon(const std::vector<double>& x, const std::vector<double>& y,
                               const std::vector<std::vector<double>>& holesX = {},
                               const std::vector<std::vector<double>>& holesY = {}) {
        std::string s = "POLYGON (" + ring(x, y);
        for (size_t h = 0; h < holesX.size(); ++h) s += ", " + ring(holesX[h], holesY[h]);
        return s + ")";
    }
    // A multipolygon of POLYGON texts made by polygon().
    static std::string multipolygon(const std::vector<std::string>& polygons) {
        std::string s = "MULTIPOLYGON (";
        for (size_t k = 0; k < polygons.size(); ++k) s += (k ? ", " : "") + polygons[k].substr(8);
        return s + ")";
    }
    static std::string point(double x, double y) { return "POINT (" + number(x) + " " + number(y) + ")"; }
    static std::string line(const std::vector<double>& x, const std::vector<double>& y) {
        std::string s = "LINESTRING (";
        for (size_t k = 0; k < x.size(); ++k) s += (k ? ", " : "") + number(x[k]) + " " + number(y[k]);
        return s + ")";
    }
    void add(const std::string& name, const std::string& op, const std::string& a, const std::string& b = "") {
        cases_ += name + "\t" + op + "\t" + a + (b.empty() ? "" : "\t" + b) + "\n";
    }
    // Runs the measures; false with the script's output in error.
    bool run(const std::filesystem::path& scratch, std::string& error) {
        const auto in = scratch / "geos_cases.txt", out = scratch / "geos_values.txt", log = scratch / "geos.log";
        std::ofstream(in) << cases_;
        if (runCaptured({"/usr/bin/python3", std::string(VELDRA_TEST_DATA) + "/gis/geos_measure.py", in.string(), out.string()},
                        log.string()) != 0) {
            error = readText(log.string());
            return false;
        }
        std::ifstream f(out);
        std::string name;
        double v = 0;
        while (f >> name >> v) values_[name] = v;
        return true;
    }
    double operator[](const std::string& name) const {
        const auto at = values_.find(name);
        EXPECT_NE(at, values_.end()) << name;
        return at == values_.end() ? -1.0 : at->second;
    }

  private:
    static std::string number(double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", v);
        return b;
    }
    static std::string ring(const std::vector<double>& x, const std::vector<double>& y) {
        std::string s = "(";
        for (size_t k = 0; k < x.size(); ++k) s += (k ? ", " : "") + number(x[k]) + " " + number(y[k]);
        if (!x.empty() && (x.front() != x.back() || y.front() != y.back()))
            s += ", " + number(x.front()) + " " + number(y.front());
        return s + ")";
    }
    std::string cases_;
    std::map<std::string, double> values_;
};
