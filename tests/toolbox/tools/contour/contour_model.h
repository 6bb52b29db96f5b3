// A small model for the tests of the contour map tool's node values: a
// rectangle of elements of the given column widths and row heights, its
// element key and geometry tables as the pipeline hands them over, the
// contour grid through the element edges and centres, and the grid's nodes
// as the node coverage leaves them (every node under an element without
// value, mark 0 of the main grid).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/contours/contour_nodes.h"
#include "toolbox/tools/contour/isogrid.h"

struct ContourModel {
    std::vector<double> columns, rows;  // widths and heights
    std::vector<CellRecord> keys;
    std::vector<CellGeometry> geometry;
    std::vector<float> values;  // one per element
    std::vector<double> gx, gy;
    std::vector<float> nodes;
    std::vector<int32_t> marks;
    std::vector<uint8_t> px, py;
    GEOISOL::LayerTable layerTable;

    int32_t nx() const { return static_cast<int32_t>(gx.size()); }
    int32_t ny() const { return static_cast<int32_t>(gy.size()); }
    size_t at(int32_t i, int32_t j) const {
        return static_cast<size_t>(j - 1) * gx.size() + static_cast<size_t>(i - 1);
    }
    size_t elements() const { return values.size(); }

    // The elements, each of layer word layerWord (negative: marked for the
    // map), thickness 10 and the value f at its centre; layer 1 of the main
    // grid shown in the layer table.
    ContourModel(std::vector<double> widths, std::vector<double> heights,
                 std::function<double(double, double)> f, int32_t layerWord = -1)
        : columns(std::move(widths)), rows(std::move(heights)) {
        std::vector<double> xe{0.0}, ye{0.0};
        for (double w : columns) xe.push_back(xe.back() + w);
        for (double h : rows) ye.push_back(ye.back() + h);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                const double x = (xe[c] + xe[c + 1]) / 2.0, y = (ye[r] + ye[r + 1]) / 2.0;
                keys.push_back(CellRecord{0, static_cast<int32_t>(c + 1), static_cast<int32_t>(r + 1),
                                          layerWord, std::bit_cast<int32_t>(0.0f),
                                          std::bit_cast<int32_t>(10.0f), 0, 1});
                geometry.push_back(CellGeometry{x, columns[c], y, rows[r]});
                values.push_back(static_cast<float>(f(x, y)));
            }
        }
        for (size_t c = 0; c < columns.size(); ++c) gx.insert(gx.end(), {xe[c], (xe[c] + xe[c + 1]) / 2.0});
        gx.push_back(xe.back());
        for (size_t r = 0; r < rows.size(); ++r) gy.insert(gy.end(), {ye[r], (ye[r] + ye[r + 1]) / 2.0});
        gy.push_back(ye.back());
        cover();
        layerTable.resize(1);
        layerTable.set(1, 0);  // layer 1 of the main grid
    }
    // Every node under an element: no value yet, mark 0; no perturbation.
    void cover() {
        nodes.assign(gx.size() * gy.size(), CONTOUR_NODES::kEmpty);
        marks.assign(nodes.size(), 0);
        px.assign(nodes.size(), 0);
        py.assign(nodes.size(), 0);
    }
};
