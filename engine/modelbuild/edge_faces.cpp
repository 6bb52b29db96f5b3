/*
 * Works out on which open faces of a volume its boundary head acts, and returns their summed
 * length over distance. factor() sorts the four plan faces with goesOn() and holds(), which both
 * walk the neighbour entries through anyOf(). The volume widths come from the shared DIVIERDATA,
 * so these must be filled before factor() is called.
 */
#include "edge_faces.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "divier_data.h"

EdgeFaces::EdgeFaces(std::span<const int32_t> records, std::span<const int32_t> entries, std::vector<int32_t> held,
                     std::vector<int32_t> cellOf)
    : records_(records), entries_(entries), held_(std::move(held)), cellOf_(std::move(cellOf)) {
    // held() uses a binary search, which needs this order.
    std::sort(held_.begin(), held_.end());
}

double EdgeFaces::factor(int32_t v, double all) const {
    const size_t i = static_cast<size_t>(v - 1);
    if (v < 1 || 8 * static_cast<size_t>(v) > records_.size() || i >= DIVIERDATA.dxfv.size() ||
        i >= DIVIERDATA.dyfv.size())
        return all;
    const double dx = DIVIERDATA.dxfv[i], dy = DIVIERDATA.dyfv[i];
    // The x faces (groups x+ and x-) and the volumes beside them in y,
    // the y faces and the volumes beside them in x.
    struct Faces {
        int32_t plus, minus, alongPlus, alongMinus;
        double length, distance;
    };
    // f: the faces where the edge goes on; rest: the others but those
    // where a line of boundaries meets the edge end-on (cut).
    double f = 0.0, rest = 0.0;
    bool cut = false;
    // An x face has length dy and lies dx / 2 from the centre: with dx 10 and dy 20 it adds 20 / 5
    // = 4, a y face 10 / 10 = 1.
    for (const Faces& p : {Faces{0, 3, 1, 4, dy, 0.5 * dx}, Faces{1, 4, 0, 3, dx, 0.5 * dy}})
        for (const int32_t g : {p.plus, p.minus}) {
            if (!open(v, g) || !(p.distance > 0.0)) continue;
            if (goesOn(v, p.alongPlus, g) || goesOn(v, p.alongMinus, g)) {
                f += p.length / p.distance;
            } else if (holds(v, across(g))) {
                cut = true;
            } else {
                rest += p.length / p.distance;
            }
        }
    if (f > 0.0) return f;
    // Without a cut the caller's own factor is kept; with one and no other face left, rest is 0.
    return cut ? rest : all;
}

int32_t EdgeFaces::count(int32_t v, int32_t g) const {
    return records_[8 * static_cast<size_t>(v - 1) + 1 + static_cast<size_t>(g)];
}

bool EdgeFaces::open(int32_t v, int32_t g) const {
    return v >= 1 && 8 * static_cast<size_t>(v) <= records_.size() && count(v, g) == 0;
}

int32_t EdgeFaces::cell(int32_t v) const {
    return v >= 1 && static_cast<size_t>(v) <= cellOf_.size() ? cellOf_[static_cast<size_t>(v - 1)] : v;
}

bool EdgeFaces::held(int32_t e) const {
    return std::binary_search(held_.begin(), held_.end(), e) ||
           (cell(e) != e && std::binary_search(held_.begin(), held_.end(), cell(e)));
}

template <class Visit>
bool EdgeFaces::anyOf(int32_t v, int32_t g, Visit visit) const {
    if (v < 1 || 8 * static_cast<size_t>(v) > records_.size()) return false;
    int32_t start = records_[8 * static_cast<size_t>(v - 1)];
    // Entries lie in group order: with first entry 5 and counts 2 and 1, group 2 starts at 8.
    for (int32_t q = 0; q < g; ++q) start += std::max(0, count(v, q));
    for (int32_t p = start; p < start + count(v, g); ++p) {
        if (p < 1 || static_cast<size_t>(p) > entries_.size()) break;
        const int32_t e = std::abs(entries_[static_cast<size_t>(p - 1)]);
        // Neighbours within the same divided cell are skipped, or its sub-cells would count as a
        // line of boundaries.
        if (e < 1 || 8 * static_cast<size_t>(e) > records_.size() || cell(e) == cell(v)) continue;
        if (visit(e)) return true;
    }
    return false;
}

bool EdgeFaces::holds(int32_t v, int32_t g) const {
    return anyOf(v, g, [&](int32_t e) { return held(e); });
}

bool EdgeFaces::goesOn(int32_t v, int32_t along, int32_t g) const {
    // For g = 0 (x+), the neighbour must have x+ open and no holder at its x-; otherwise it
    // belongs to a line running inwards.
    return anyOf(v, along, [&](int32_t e) { return held(e) && open(e, g) && !holds(e, across(g)); });
}
