/*
 * Fills a blank BLOCK.title from the first line of a side file named like the graphic with its
 * last three characters replaced, so "map.tlv" leads to "map.tit"; a title already there is kept
 * and no file is looked for.
 */
#include "isotitle.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "isoblk.h"

namespace TLV {

void ISOTITLE(std::string_view graphic, int32_t& status) {
    if (!FIXEDTEXT::isBlank(BLOCK.title)) return;
    const std::string g = FIXEDTEXT::trimRight(graphic);
    const std::string side = (g.size() >= 3 ? g.substr(0, g.size() - 3) : g) + "tit";
    auto fail = [&] {
        CatValues v;
        v.a(FIXEDTEXT::fit(side, 64), 64);
        CATMESS("GRAPHIK", 20, v, status);
        // Makes sure a failure is seen as a positive status; the other paths leave status as it
        // came in.
        if (status <= 0) status = 1;
        CATERR("isotitle");
    };
    std::error_code ec;
    const auto st = std::filesystem::status(side, ec);
    // Comes before the test of ec, which may be set for a missing file too; having no side file is
    // normal.
    if (st.type() == std::filesystem::file_type::not_found) return;
    if (ec || st.type() != std::filesystem::file_type::regular) return fail();
    std::ifstream in(side, std::ios::binary);
    std::string line;
    // An empty file fails getline without setting bad, so it gives a blank title and no message.
    if (!in || (!std::getline(in, line) && in.bad())) return fail();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    BLOCK.title = FIXEDTEXT::fit(line, 64);
}

}  // namespace TLV
