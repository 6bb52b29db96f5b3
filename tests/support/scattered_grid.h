// Scattered values on a regular point grid for the tests of the contour
// constructions on triangles: (n + 1) x (n + 1) points every h from
// (x0, y0), row by row from the south-west corner, each square cut along
// its rising diagonal into two triangles (corners lower left, lower right,
// upper right and lower left, upper right, upper left), the neighbour
// table across edges 1 (corner 1 to 2), 2 and 3 (0 at the border), every
// triangle flag set and the values of a function of the coordinates. With
// a jitter every point is moved at random by up to that much in x and y
// (the grid's triangles stay valid for a jitter below h / 2).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

struct ScatteredGrid {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> t, neighbours;
    std::vector<uint8_t> usable;
    int32_t np = 0, ntri = 0;
    ScatteredGrid(int32_t n, double h, const std::function<double(double, double)>& value, double x0 = 0.0,
                  double y0 = 0.0, double jitter = 0.0) {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> move(-jitter, jitter);
        for (int32_t j = 0; j <= n; ++j)
            for (int32_t i = 0; i <= n; ++i) {
                x.push_back(x0 + h * i + (jitter > 0.0 ? move(random) : 0.0));
                y.push_back(y0 + h * j + (jitter > 0.0 ? move(random) : 0.0));
                z.push_back(static_cast<float>(value(x.back(), y.back())));
            }
        np = static_cast<int32_t>(x.size());
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i) {
                const int32_t a = (n + 1) * j + i + 1;
                t.insert(t.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
                ntri += 2;
            }
        std::map<std::pair<int32_t, int32_t>, int32_t> edgeOf;
        for (int32_t k = 0; k < ntri; ++k)
            for (int32_t e = 0; e < 3; ++e)
                edgeOf[{t[static_cast<size_t>(3 * k + e)], t[static_cast<size_t>(3 * k + (e + 1) % 3)]}] = k + 1;
        for (int32_t k = 0; k < ntri; ++k)
            for (int32_t e = 0; e < 3; ++e) {
                const auto it = edgeOf.find({t[static_cast<size_t>(3 * k + (e + 1) % 3)], t[static_cast<size_t>(3 * k + e)]});
                neighbours.push_back(it == edgeOf.end() ? 0 : it->second);
            }
        usable.assign(static_cast<size_t>(ntri), 1);
    }
    // x and y less the smallest x and y (the measured-values origin).
    std::vector<double> relative(const std::vector<double>& v) const {
        double m = v.empty() ? 0.0 : v[0];
        for (double a : v) m = std::min(m, a);
        std::vector<double> out;
        for (double a : v) out.push_back(a - m);
        return out;
    }
};
