// A hand-made triangulation for the tests of the interpolation on
// triangles: 16 points every 10 m on the square x0..x0 + 30, y0..y0 + 30,
// row by row from the south-west corner, each square of four cut along
// its rising diagonal into two triangles (18, corners in the order lower
// left, lower right, upper right and lower left, upper right, upper
// left), each point carrying the value of a function of its coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SquareSurface {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> t;
    int32_t ntri = 0;
    SquareSurface(const std::function<double(double, double)>& value, double x0 = 0.0, double y0 = 0.0) {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                x.push_back(x0 + 10.0 * i);
                y.push_back(y0 + 10.0 * j);
                z.push_back(static_cast<float>(value(x.back(), y.back())));
            }
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int32_t a = 4 * j + i + 1;
                t.insert(t.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
                ntri += 2;
            }
    }
};
