// One column of a table written by the table writer: its header text, width
// and alignment, and the header text broken into lines of at most the
// column's width.
//
// A column is initialised once (INITIALIZE), brought to the table's header
// height once (SET_HEADER: blank lines on top, its own lines at the bottom,
// so that every column's header ends on the table's last header line), read
// with the getters and released with DA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TABLETERMMODULE {

inline constexpr size_t kTextLength = 300;  // length of header texts and lines

struct TABLETERMTYPE {
    bool allocated = false;     // the scalar fields exist
    std::string tag;            // header text, kTextLength characters
    int32_t width = 0;          // column width in characters
    int32_t alignment = 1;      // 0 left, 1 centred, 2 right
    int32_t nlines = 0;         // header line count
    std::vector<std::string> initialLines;  // wrapped header lines
    std::vector<std::string> headerLines;   // lines the table prints
};

// Stores text, width and alignment and breaks the text into lines: words
// (split as the word parser splits a line) longer than the width keep
// width - 1 characters and a "."; the words are joined greedily into lines
// of at most the width.
void INITIALIZE(TABLETERMTYPE& column, std::string_view text, int32_t width, int32_t alignment = 1);
// Creates the scalar fields; the header line count becomes 0.
void ALLOCATE_SCALARS(TABLETERMTYPE& column);
int32_t GET_WIDTH(const TABLETERMTYPE& column);
int32_t GET_ALIGNMENT(const TABLETERMTYPE& column);
int32_t GET_HEADER_LINES(const TABLETERMTYPE& column);
// Builds nlines header lines: blank lines on top, the wrapped lines at the
// bottom. A count below the column's own number of lines keeps all of them.
void SET_HEADER(TABLETERMTYPE& column, int32_t nlines);
// Header line k (1-based) in exactly width characters; outside 1 to the
// count, blanks.
void GET_HEADER(const TABLETERMTYPE& column, int32_t k, std::string& text);
// Releases every field.
void DA(TABLETERMTYPE& column);

}  // namespace TABLETERMMODULE
