// Cell keys (as divizu holds them) that put a grid volume at a given place:
// a cell of the global grid, of a magnifier or a sub-cell of a cell divided
// by #lokale, for the tests of the messages that name a volume's cell (see
// cell_place.h). A magnifier's place sets its magnifier, a sub-cell's the
// divided cell; both are returned to what they were when the object ends.
#pragma once

#include <cstdint>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "foundation/register/magnifiers.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/utilities/geoutil.h"
#include "tests/support/cell_place.h"
#include "tests/support/magnifier_record.h"

class PlacedVolumes {
  public:
    PlacedVolumes() : magnifiers_(MAGNIFIERS), divided_(SUBDIVIDED_CELLS) {}
    ~PlacedVolumes() {
        MAGNIFIERS = magnifiers_;
        SUBDIVIDED_CELLS = divided_;
    }
    PlacedVolumes(const PlacedVolumes&) = delete;
    PlacedVolumes& operator=(const PlacedVolumes&) = delete;

    // The key of place p. A magnifier's cell lies in a magnifier that
    // refines global cells from 1, 1, 1 by 2 x 2 x 1 far enough to hold it;
    // a sub-cell (p.subColumn > 0) is one of the first divided cell, the
    // cell of p's column, row, layer and magnifier.
    int32_t key(const Place& p) {
        if (p.magnifier > 0)
            setMagnifier(p.magnifier, 1, (p.column + 1) / 2, 1, (p.row + 1) / 2, 1, p.layer, 2, 2, 1);
        int32_t cell = 0, magnifier = p.magnifier, column = p.column, row = p.row, layer = p.layer;
        INDEXPK(1, cell, magnifier, column, row, layer);
        if (p.subColumn == 0) return cell;
        SUBDIVIDED_CELLS = {1, cell};
        int32_t key = 0, top = MAGNIFIERS.count + 1, entry = 1, first = p.subColumn, second = p.subRow;
        INDEXPX(1, key, top, entry, first, second);
        return key;
    }

    // The keys of the volumes of a box of columns x rows cells, each volume
    // v (from 0, by rows) in the cell of its column and row in layer 1 but
    // volume at, which lies at place p.
    std::vector<int32_t> box(int32_t columns, size_t volumes, size_t at, const Place& p) {
        std::vector<int32_t> keys(volumes);
        for (size_t v = 0; v < volumes; ++v) {
            const int32_t i = static_cast<int32_t>(v);
            keys[v] = v == at ? key(p) : key({i % columns + 1, i / columns + 1, 1});
        }
        return keys;
    }

    // The places the message tests take: the last column and the last
    // layer that a 3-place column and a 2-place layer wrote (999, 99), the
    // first beyond them (column 1,000, layer 100 of 101), a magnifier's
    // cell and a sub-cell.
    static std::vector<Place> cases() {
        return {{999, 1, 99}, {1000, 3, 1}, {2, 1, 100}, {7, 4, 2, 3}, {5, 2, 101, 0, 1, 3}};
    }

  private:
    MagnifierGeometry magnifiers_;
    std::vector<int32_t> divided_;
};

// Checks that text holds the message that begins with what (a regular
// expression) once, naming the cell p, and the end of the run's warnings
// after it: a volume named twice, or the wrong one, fails.
inline void expectNamedOnceBeforeTheEnd(const std::string& text, const std::string& what, const Place& p) {
    expectPlace(text, what, p);
    const std::regex message(what);
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), message), std::sregex_iterator()), 1)
        << text;
    EXPECT_NE(text.find("Error: End of veldra because of the warnings listed above."), std::string::npos) << text;
}
