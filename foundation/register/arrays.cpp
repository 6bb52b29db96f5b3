// The register of named arrays.
#include <algorithm>
#include "arrays.h"

#include <cctype>

namespace ARR {
namespace {

// The elements as the lists write them.
namespace element {
constexpr ElementType Integer{Element::Integer, 4};
constexpr ElementType Integer2{Element::Integer2, 2};
constexpr ElementType Integer1{Element::Integer1, 1};
constexpr ElementType Real{Element::Real, 4};
constexpr ElementType Double{Element::Double, 8};
constexpr ElementType Logical{Element::Logical, 4};
constexpr ElementType Logical1{Element::Logical1, 1};
// A placeholder without a type code of its own; elementOf replaces it with the type of the global
// array.
constexpr ElementType LikeBase{Element::LikeBase, 0};
// Length 0 makes admits accept texts of any length.
constexpr ElementType Texts{Element::Character, 0};
constexpr ElementType Character(int32_t length) {
    return {Element::Character, length};
}
}  // namespace element

// The lists are expanded twice, here for the single arrays with the family lines empty, and below
// the other way round. kOwner has to be visible wherever a list line expands.
#define VELDRA_ARRAY(n, e, x, m) Entry{#n, element::e, x, kOwner, m},
#define VELDRA_ARRAY_AS(c, n, e, x, m) Entry{n, element::e, x, kOwner, m},
#define VELDRA_ARRAY_FAMILY(p, e, r, x, m)
const Entry kEntries[] = {
#include "arrays_all.inc"
};
#undef VELDRA_ARRAY
#undef VELDRA_ARRAY_AS
#undef VELDRA_ARRAY_FAMILY

#define VELDRA_ARRAY(n, e, x, m)
#define VELDRA_ARRAY_AS(c, n, e, x, m)
#define VELDRA_ARRAY_FAMILY(p, e, r, x, m) Family{#p, element::e, Rule::r, x, kOwner, m},
const Family kFamilies[] = {
#include "arrays_all.inc"
};
#undef VELDRA_ARRAY
#undef VELDRA_ARRAY_AS
#undef VELDRA_ARRAY_FAMILY

// The characters of components 1 to 17 in the names of a component family
// (16 and 17 occur only in the names of saved states).
constexpr std::string_view kComponentCharacters = "123456789abcdefp6";

// The result views the caller's characters, so it must not outlive them. Leading blanks stay, and
// a name of blanks becomes empty.
std::string_view trimmed(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

bool isDecimal(std::string_view text) {
    // Refusing leading zeros leaves one spelling per number, the one periodName produces: "0" and
    // "12" pass, "07" does not.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The name of the global array that a magnifier variant varies, or that a
// restart array belongs to.
std::string globalName(std::string_view variant) {
    // Both kinds of name have three characters in front of the shared part, so "lu!git" and
    // "lnvgit" both lead to "geogit". The name must have at least three characters, or substr
    // throws; builds checks the length before it gets here.
    return "geo" + std::string(variant.substr(3));
}

}  // namespace

namespace {

// A magnifier variant and a restart array belong to a global array of the
// register (or of a family of its own).
bool knownGlobal(std::string_view name) {
    const std::string global = globalName(name);
    if (find(global) != nullptr) return true;
    const Family* f = familyOf(global);
    // The global array may itself belong to a family, but not to one that is derived from another
    // array. As the name now starts with "geo", it fails the "lu" and "lnv" prefix tests, which
    // ends the mutual calls between familyOf and builds.
    return f != nullptr && f->rule != Rule::Magnifier && f->rule != Rule::Restart;
}

}  // namespace

int32_t ElementType::typeCode() const {
    switch (kind) {
        case Element::Character:
            return 1;
        case Element::Logical:
        case Element::Logical1:
            return 2;
        case Element::Integer:
        case Element::Integer2:
        case Element::Integer1:
            return 3;
        case Element::Real:
            return 4;
        case Element::Double:
            return 5;
        case Element::LikeBase:
            break;
    }
    return 0;
}

// Types of one kind share a code, so the length tells them apart: Integer2 admits code 3 with
// length 2 but not with length 4.
bool ElementType::admits(int32_t type, int32_t elementLength) const {
    return type == typeCode() && (elementLength == length || (kind == Element::Character && length == 0));
}

std::span<const Entry> entries() { return kEntries; }
std::span<const Family> families() {
    return kFamilies;
}

// The pointer leads into a static table and stays valid. If a name were listed twice, the first
// entry would be found.
const Entry* find(std::string_view name) {
    name = trimmed(name);
    for (const Entry& e : kEntries)
        if (e.name == name) return &e;
    return nullptr;
}

bool Family::builds(std::string_view name) const {
    name = trimmed(name);
    if (!name.starts_with(prefix)) return false;
    const std::string_view rest = name.substr(prefix.size());
    switch (rule) {
        case Rule::Magnifier:
            // The character of a magnifier (code 33 for magnifier 1 and up),
            // then the rest of the global array's name.
            return rest.size() >= 2 && static_cast<unsigned char>(rest.front()) > 32 && knownGlobal(name);
        case Rule::Restart:
            return !rest.empty() && knownGlobal(name);
        case Rule::Component:
            return rest.size() == 1 && kComponentCharacters.find(rest.front()) != std::string_view::npos;
        case Rule::Period:
            return isDecimal(rest);
        case Rule::Grid:
            // The name is already trimmed, so a blank can occur only as the first of two
            // characters.
            return (rest.size() == 1 || rest.size() == 2) &&
                   std::all_of(rest.begin(), rest.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == ' ';
                   });
    }
    return false;
}

const Family* familyOf(std::string_view name) {
    name = trimmed(name);
    // Registered names are sorted out before any rule is tried, since a rule looks at the form of
    // a name and may fit one by chance. Among the families, the first in list order that builds
    // the name is taken.
    if (name.empty() || find(name) != nullptr) return nullptr;
    for (const Family& f : kFamilies)
        if (f.builds(name)) return &f;
    return nullptr;
}

// On false, element keeps its former value.
bool elementOf(std::string_view name, ElementType& element) {
    name = trimmed(name);
    if (const Entry* e = find(name)) {
        element = e->element;
        return true;
    }
    const Family* f = familyOf(name);
    if (f == nullptr) return false;
    if (f->element.kind != Element::LikeBase) {
        element = f->element;
        return true;
    }
    // A magnifier variant has the elements of its global array.
    return elementOf(globalName(name), element);
}

// Magnifier 1 gives "lu!" and magnifier 33 "luA". k must be at least 1: 0 would append a blank,
// which builds refuses.
std::string magnifierPrefix(int32_t k) {
    return std::string(FAMILY::lu) + static_cast<char>(32 + k);
}

std::string magnifierName(std::string_view name, int32_t k) {
    // A name of fewer than three characters has nothing to carry over and is returned unchanged.
    if (k == 0 || name.size() < 3) return std::string(name);
    return magnifierPrefix(k) + std::string(name.substr(3));
}

std::string restartName(std::string_view name) {
    // The start is limited to the length of the name, because substr throws beyond its end; a
    // shorter name gives the bare prefix.
    return std::string(FAMILY::lnv) + std::string(name.substr(name.size() < 3 ? name.size() : 3));
}

std::string componentName(std::string_view prefix, int32_t k) {
    // Component 10 has the character 'a'. A number outside the list gives '?', which builds does
    // not accept, so the name belongs to no component family.
    const bool known = k >= 1 && k <= static_cast<int32_t>(kComponentCharacters.size());
    return std::string(prefix) + (known ? kComponentCharacters[static_cast<size_t>(k - 1)] : '?');
}

std::string periodName(std::string_view prefix, int32_t window) {
    // A negative window would put a minus sign into the name, and isDecimal refuses that.
    return std::string(prefix) + std::to_string(window);
}

std::string gridName(std::string_view prefix, std::string_view code) {
    // The code is cut before its blanks are dropped: "a " gives "a", "12x" gives "12", and an
    // empty or blank code stands for the global grid.
    std::string c(code.substr(0, std::min<size_t>(2, code.size())));
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return std::string(prefix) + (c.empty() ? std::string("0") : c);
}

}  // namespace ARR
