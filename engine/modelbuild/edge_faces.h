// The open outer faces of a volume on which the head of its boundary acts
// at the model's edge, and the predicates of that rule: whether the edge
// goes on along a face, and whether a line of boundaries meets the edge
// end-on there. The flow's conductances take it for every volume; the
// build takes it for a cell that #lokale divides, seen as one cell.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Whether a boundary holds a head on its faces: a given head (kind 1)
// always, a given flow (kind 2) where it has a head limit, hmin above
// -1e35 or hmax below 1e35 (the marks of no limit); low and high: its hmin
// and hmax. The build and the flow ask it alike.
inline bool holdsHead(int32_t kind, float low, float high) {
    return kind == 1 || (kind == 2 && (low > -1e35f || high < 1e35f));
}

// A line of boundaries along the model's edge gives that edge its head: a
// face acts where the edge goes on, where a volume beside the volume along
// the face holds a given head (or a given flow with a head limit, which
// can hold a head on its faces), has the same face open and lines the edge
// there, none of its neighbours across that face (inwards, away from it)
// holding one; the faces across the line (the sides of a strip whose end
// column holds the heads, closed to the flow) take no head. A given flow
// without limits holds no head and carries no edge on beside it. A
// boundary along none of whose faces the edge goes on acts on its open
// faces but those where a line of boundaries meets the edge end-on (a
// neighbour across the face holding one: the side cells of a line running
// across a strip, whose closed sides carry no head); with none of them left
// it is held in its volume, as the line's cells inside the model are. One
// with no such line beside it (one alone, or at a step of a stair-stepped
// edge) acts on all its open faces, the volume's factor.
//
// The face groups are those of the neighbour records: 0 x+, 1 y+, 3 x-,
// 4 y-. records: the 8 words of every volume (its first entry, then its
// neighbour counts per group, 0 for an open face); entries: the neighbour
// entries they point to.
class EdgeFaces {
  public:
    // held: the volumes that hold a head on their faces (any order).
    // cellOf: per volume (from 1) the volume that stands for its cell, the
    // centre sub-cell of a divided cell; empty where every volume is a cell
    // of its own. With it a divided cell is seen as one cell: a volume holds
    // a head where it or its cell does, and a volume's neighbours are those
    // outside its cell.
    EdgeFaces(std::span<const int32_t> records, std::span<const int32_t> entries, std::vector<int32_t> held,
              std::vector<int32_t> cellOf = {});

    // The factor of the faces where the head of volume v acts (0: held in
    // the volume): each face's length over its own distance from the
    // centre; all, the factor of all its open faces, where the edge goes on
    // along none and no line of boundaries meets it end-on.
    double factor(int32_t v, double all) const;

    // Whether v's face group g is open (no neighbour).
    bool open(int32_t v, int32_t g) const;
    // Whether a volume of v's group "along" holds a head with its face g
    // open and lines the edge there: no volume across its face g holds one.
    bool goesOn(int32_t v, int32_t along, int32_t g) const;
    // Whether a volume of v's group g holds a head.
    bool holds(int32_t v, int32_t g) const;
    // The group of the faces opposite those of group g (x+ and x-, y+ and y-).
    static int32_t across(int32_t g) { return (g + 3) % 6; }

  private:
    int32_t count(int32_t v, int32_t g) const;
    int32_t cell(int32_t v) const;
    bool held(int32_t e) const;
    // Whether visit(e) is true for a valid volume e of v's group g outside
    // v's cell.
    template <class Visit>
    bool anyOf(int32_t v, int32_t g, Visit visit) const;

    std::span<const int32_t> records_, entries_;
    std::vector<int32_t> held_, cellOf_;
};
