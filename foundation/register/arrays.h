// The register of named arrays: every array of the work area that the
// engine's layers pass to each other, listed once with its element type,
// its extents, the layer that defines it and what it holds.
//
// The lists are one file per owning layer (arrays_<owner>.inc), each line
//     VELDRA_ARRAY(name, element, "extents", "meaning")
// for a scratch array whose name is no identifier ("&names"),
//     VELDRA_ARRAY_AS(constant, "name", element, "extents", "meaning")
// and, for the arrays whose names are built at run time,
//     VELDRA_ARRAY_FAMILY(prefix, element, rule, "extents", "meaning")
// The register serves both programs: the engine's layers and the tool box's
// parts (arrays_toolbox.inc) list their arrays here, and an array that both
// use has one entry and one element type.
// Code names an array by its constant, ARR::name, and builds the name of a
// family member with the helper of its rule (below), never from a string
// literal; a test of the sources of engine/, toolbox/ and foundation/ above
// the store fails on a literal array name outside the register and on an
// array defined or read through another element type than its entry's, and
// tests of whole runs compare the arrays the store holds with their
// registered element types. A new subsystem lists its arrays here first.
//
// Elements: Integer (4 bytes), Integer2 (2 bytes), Integer1 (1 byte), Real (4 bytes), Double
// (8 bytes), Logical (4-byte words), Logical1 (one byte each), Character(n)
// (texts of n characters), Texts (texts of the length that the definer
// chooses at each definition); LikeBase only for the magnifier variants, whose
// elements are those of the global array they vary.
//
// Extents are written in the counts of the model:
//   N      finite volumes                  m, n, l  columns, rows, layers of
//   C      transported components                   a grid (a magnifier's own
//   T      rows of the time list                    for its variants)
//   T'     output times stored by another (saved) run
//   NE     unknowns of the flow system     NK       its connections
//   nC     connections between volumes     A        active forward connections
//   NN     boundary nodes                  NB       boundary entries (nodes,
//   NS     hydrograph series                        wells, waters, rivers)
//   nw     wells                           nwe      well elements
//   nl     waters                          nle      water elements
//   nR     rivers                          nfe      river elements
//   NP     observation points              NBA      balance areas
//   K      balance pairs
// Other extents are named in words.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ARR {

enum class Element { Integer, Integer2, Integer1, Real, Double, Logical, Logical1, Character, LikeBase };

// The element of an array: its kind and its length in bytes (the length of
// the texts for Character, 0 for LikeBase).
struct ElementType {
    Element kind;
    int32_t length;
    // Type code of the store's catalogue (1 character, 2 logical, 3 integer,
    // 4 real, 5 double); 0 for LikeBase.
    int32_t typeCode() const;
    // True when an array of the store's type code and element length has
    // these elements (texts of any length for Texts, whose length is 0).
    bool admits(int32_t typeCode, int32_t length) const;
    friend constexpr bool operator==(const ElementType&, const ElementType&) = default;
};

// How the names of a family are built.
enum class Rule {
    Magnifier,  // "lu", the character of code 32 + k, characters 4 to 8 of the global array's name
    Restart,    // "lnv", characters 4 to 8 of the array's name
    Component,  // the prefix and the character of component k in "123456789abcdef"
    Period,     // the prefix and the number of the time window, from 0, without leading zeros
    Grid,       // the prefix and "0" for the global grid, or a magnifier's code (one or two characters)
};

struct Entry {
    std::string_view name;
    ElementType element;
    std::string_view extents;  // the rule of its extents, in the counts of the model
    std::string_view owner;    // the layer that defines it
    std::string_view meaning;
};

struct Family {
    std::string_view prefix;
    ElementType element;
    Rule rule;
    std::string_view extents;
    std::string_view owner;
    std::string_view meaning;
    // True when the rule builds the name (whatever else the register says
    // of it).
    bool builds(std::string_view name) const;
};

#define VELDRA_ARRAY(n, e, x, m) inline constexpr char n[] = #n;
#define VELDRA_ARRAY_AS(c, n, e, x, m) inline constexpr char c[] = n;
#define VELDRA_ARRAY_FAMILY(p, e, r, x, m)
#include "arrays_all.inc"
#undef VELDRA_ARRAY
#undef VELDRA_ARRAY_AS
#undef VELDRA_ARRAY_FAMILY

// The prefixes of the families, ARR::FAMILY::prefix, for the helpers below.
namespace FAMILY {
#define VELDRA_ARRAY(n, e, x, m)
#define VELDRA_ARRAY_AS(c, n, e, x, m)
#define VELDRA_ARRAY_FAMILY(p, e, r, x, m) inline constexpr char p[] = #p;
#include "arrays_all.inc"
#undef VELDRA_ARRAY
#undef VELDRA_ARRAY_AS
#undef VELDRA_ARRAY_FAMILY
}  // namespace FAMILY

// Every registered array and every family, in the order of the lists.
std::span<const Entry> entries();
std::span<const Family> families();
// The entry of a name (compared without trailing blanks), null for a name
// the register does not list.
const Entry* find(std::string_view name);
// The family whose rule builds the name, null for none. A registered name
// belongs to no family ("luigit" is no magnifier variant of "geogit").
const Family* familyOf(std::string_view name);
// The element type of any array the register knows: a registered array's,
// a family member's (a magnifier variant's is its global array's). False
// for a name the register does not know.
bool elementOf(std::string_view name, ElementType& element);

// The names of the families.
// "lu" and the character of code 32 + k: the prefix of magnifier k.
std::string magnifierPrefix(int32_t k);
// The array of magnifier k (1 or more) that varies the global array
// `name`; the global array itself for k = 0.
std::string magnifierName(std::string_view name, int32_t k);
// The array of the cells of the automatic local refinement that a restart
// loads beside `name`.
std::string restartName(std::string_view name);
// The array of component k (1 to 15) of a component family.
std::string componentName(std::string_view prefix, int32_t k);
// The array of time window `window` (0, 1, ...) of a period family.
std::string periodName(std::string_view prefix, int32_t window);
// The array of a grid of a grid family: the prefix and "0" for the global
// grid, else the magnifier's code (its first two characters, trailing
// blanks dropped).
std::string gridName(std::string_view prefix, std::string_view code);

}  // namespace ARR
