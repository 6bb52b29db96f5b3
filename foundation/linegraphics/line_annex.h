// The line-file annex: the shared data of the engine's line graphics
// module. Callers leave comment lines and point attribute texts here for the
// next element that a writer (ISOBLNWT, ISOBLNAP, ISOBLKWT) writes; the
// reader (ISOBLNRD) fills it with what it passes on the way to an element,
// so that a loop that writes each element as it reads it carries the header
// lines and attribute texts of the source along. Texts are held as plain
// text; the binary form packs them when it writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct LineFileAnnex {
    // Point attribute texts (32 characters) of the next point element.
    int32_t natt = 0;
    std::array<std::string, 20> atttext;
    // Pending comment lines (72 characters), written ahead of the next
    // element and then dropped.
    int32_t ncom = 0;
    std::array<std::string, 5> comline;
    // The object name: the text of the last text-only element read (32
    // characters), blank after a file is opened.
    std::string objectName = std::string(32, ' ');
    // The cut factor of the last "*cut:" line read (1 when none).
    double cutFactor = 1.0;
    // Placed drawings: the scale and the origin of an include line.
    int32_t placementScale = 0;
    double placementX = 0.0, placementY = 0.0;
    // The title of the first graphic of a graphic block (64 characters).
    std::string title = std::string(64, ' ');
};
extern LineFileAnnex LINE_ANNEX;

// Appends a comment line to the pending lines; past five the oldest goes.
void pushCommentLine(std::string_view line);
// Puts a comment line first; the others move down, the fifth is dropped.
void insertCommentLine(std::string_view line);

void resetLineAnnex();
