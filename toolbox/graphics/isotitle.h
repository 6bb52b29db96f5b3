// The title side file of a graphic: the graphic's name with "tit" for its
// last three characters; its first line (64 characters) is the title.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// Fills a blank graphic title (BLOCK.title) from the side file when there
// is one. A side file that cannot be read: GRAPHIK 20 with its name,
// "isotitle" on the traceback, status 1; status is set only then.
void ISOTITLE(std::string_view graphic, int32_t& status);

}  // namespace TLV
