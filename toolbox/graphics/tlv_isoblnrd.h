// The tool box's reader of line graphics files: the reader shared with the
// engine (foundation/formats/linefile_reader.h) with the tool box's shared state as its
// client. Comment lines go to the comment table, extra text lines of point
// elements to the extra-lines table (LINEFILES), control elements set the
// current layer name (BLOCK.layer) or the pen scale and the pending pen
// flag; "*cut:" lines set the vertical exaggeration that scales every y
// read; an object file (".tlo") read while an insertion point is set is
// placed there, scaled by the plot scale, its first point the reference;
// a missing include file asks whether to go on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The next element of the file (opened at the first call; "close" closes
// every file; another name closes and opens it). np 0 and file blank at the
// end and for a missing file. text returns 32 characters. A read error, an
// element of more points than x and y hold, a file that ends inside an
// element: GRAPHIK 20 with the file name, "isoblnrd" on the traceback.
void ISOBLNRD(std::string& file, int32_t& np, int32_t& pen, float& value, int32_t& first, int32_t& second,
              int32_t& kind, std::string& text, std::span<double> x, std::span<double> y, int32_t& status);

// Hands every comment line read from now on to the watcher as well, all of
// them, not only the last five of the comment table (an empty watcher
// ends it).
void watchComments(std::function<void(std::string_view)> watcher);

}  // namespace TLV
