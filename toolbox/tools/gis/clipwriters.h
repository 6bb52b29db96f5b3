// The three writers of the clipping pass: ISOBLNWI the inside file,
// ISOBLNWA the outside file, ISOBLNWE the error file. Each keeps its own
// open file and state (TLV::LineFileWriter), so that the three write at the
// same time; they take ISOBLNWT's calls (a non-blank name opens, point
// count 0 with kind -1 a layer element, 0 with another kind closes, below
// 0 nothing more) and write its binary form, the text form in the clipped
// layout (isoblnwt.h, WriterLayout). Their comment lists: the inside
// writer has one, the outside and the error writer share one, so that of
// those two the one that writes first takes the lines. A failure shows
// TLVTOOLS 30 with the file's name, sets status 1 and puts "isoblnwi",
// "isoblnwa" or "isoblnwe" on the traceback; the file is given up and an
// earlier file of its name stays.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "toolbox/graphics/isoblnwt.h"

namespace GIS {

void ISOBLNWI(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);
void ISOBLNWA(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);
void ISOBLNWE(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status);

// The comment lists that the clipping pass fills after every read.
TLV::CommentList& insideComments();
TLV::CommentList& outsideComments();

// Whether a writer has a file open (0 inside, 1 outside, 2 error).
bool clipWriterOpen(int32_t which);
// Gives the open files up and empties the lists (tests, failed passes).
void resetClipWriters();

}  // namespace GIS
