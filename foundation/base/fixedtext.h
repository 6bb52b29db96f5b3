// Small helpers for fixed-width texts: blank-padded fields, trailing blanks,
// ASCII case. Only blanks (' ') count as padding here, never tabs or other
// white space; letters outside A-Z/a-z keep their case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace FIXEDTEXT {

// The text without trailing blanks (or, when given, without any trailing
// characters out of padding), as a view into the text.
inline std::string_view trimmedView(std::string_view text, std::string_view padding = " ") {
    if (padding.size() == 1) {
        // One padding character (the usual blank): a plain backward scan.
        size_t end = text.size();
        while (end > 0 && text[end - 1] == padding[0]) --end;
        return text.substr(0, end);
    }
    const size_t last = text.find_last_not_of(padding);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// The text without trailing blanks (or trailing characters out of padding).
inline std::string trimRight(std::string_view text, std::string_view padding = " ") {
    return std::string(trimmedView(text, padding));
}

// The text without leading blanks.
inline std::string_view trimmedLeftView(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The text without leading blanks.
inline std::string trimLeft(std::string_view text) {
    return std::string(trimmedLeftView(text));
}

// The text without leading and trailing blanks, as a view into the text.
inline std::string_view trimmedBothView(std::string_view text) {
    return trimmedView(trimmedLeftView(text));
}

// True when the text holds nothing but blanks (or nothing).
inline bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The text in a field of the given width: cut, or filled with blanks.
inline std::string fit(std::string_view text, size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

// The text copied into the target, which keeps its width: cut, or filled
// with blanks.
inline void fitInto(std::string& target, std::string_view text) {
    target = fit(text, target.size());
}

// Letters a-z to A-Z in place.
inline void toUpper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

// Letters A-Z to a-z in place.
inline void toLower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

inline std::string upperCopy(std::string_view text) {
    std::string out(text);
    toUpper(out);
    return out;
}

inline std::string lowerCopy(std::string_view text) {
    std::string out(text);
    toLower(out);
    return out;
}

}  // namespace FIXEDTEXT
