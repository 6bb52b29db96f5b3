// Table columns.
#include "tableterm.h"

#include <algorithm>

#include "foundation/base/fixedtext.h"
#include "inputoutput.h"

namespace TABLETERMMODULE {

void INITIALIZE(TABLETERMTYPE& column, std::string_view text, int32_t width, int32_t alignment) {
    ALLOCATE_SCALARS(column);
    column.tag = FIXEDTEXT::fit(text, kTextLength);
    column.width = width;
    column.alignment = alignment;
    const size_t wide = static_cast<size_t>(std::max(width, 0));

    std::string line = column.tag;
    int32_t nwords = 0;
    std::vector<std::string> words;
    INPUTOUTPUTMODULE::PARSELINE(line, nwords, words, kTextLength);

    // Words longer than the width end in "." at the last kept character.
    for (auto& word : words) {
        if (FIXEDTEXT::trimmedView(word).size() > wide) {
            std::string cut = word.substr(0, wide);
            if (!cut.empty()) cut.back() = '.';
            word = FIXEDTEXT::fit(cut, kTextLength);
        }
    }
    // Greedy joining: line i takes the following words while they fit;
    // taken words are emptied and picked up by no later line.
    for (size_t i = 0; i < words.size(); ++i) {
        std::string current(FIXEDTEXT::trimmedBothView(words[i]));
        for (size_t j = i + 1; j < words.size(); ++j) {
            const std::string_view next = FIXEDTEXT::trimmedBothView(words[j]);
            std::string candidate = current.empty() ? std::string(next) : current + " " + std::string(next);
            if (candidate.size() > wide) break;
            current = std::move(candidate);
            words[j] = std::string(kTextLength, ' ');
        }
        words[i] = FIXEDTEXT::fit(current, kTextLength);
    }
    column.initialLines.clear();
    for (const auto& word : words) {
        if (!FIXEDTEXT::isBlank(word)) column.initialLines.push_back(FIXEDTEXT::fit(word.substr(0, wide), kTextLength));
    }
    column.nlines = static_cast<int32_t>(column.initialLines.size());
}

void ALLOCATE_SCALARS(TABLETERMTYPE& column) {
    column.allocated = true;
    column.tag = std::string(kTextLength, ' ');
    column.width = 0;
    column.alignment = 1;
    column.nlines = 0;
}

int32_t GET_WIDTH(const TABLETERMTYPE& column) {
    return column.width;
}

int32_t GET_ALIGNMENT(const TABLETERMTYPE& column) {
    return column.alignment;
}

int32_t GET_HEADER_LINES(const TABLETERMTYPE& column) {
    return column.nlines;
}

void SET_HEADER(TABLETERMTYPE& column, int32_t nlines) {
    const int32_t own = static_cast<int32_t>(column.initialLines.size());
    const int32_t n = std::max(nlines, own);
    column.headerLines.assign(static_cast<size_t>(n), std::string(kTextLength, ' '));
    for (int32_t k = 0; k < own; ++k) {
        column.headerLines[static_cast<size_t>(n - own + k)] = column.initialLines[static_cast<size_t>(k)];
    }
    column.initialLines.clear();
    column.nlines = n;
}

void GET_HEADER(const TABLETERMTYPE& column, int32_t k, std::string& text) {
    const size_t wide = static_cast<size_t>(std::max(column.width, 0));
    if (k >= 1 && k <= static_cast<int32_t>(column.headerLines.size())) {
        text = FIXEDTEXT::fit(column.headerLines[static_cast<size_t>(k - 1)], wide);
    } else {
        text = std::string(wide, ' ');
    }
}

void DA(TABLETERMTYPE& column) {
    column = TABLETERMTYPE{};
}

}  // namespace TABLETERMMODULE
