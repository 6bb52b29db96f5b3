// The type of a file by its name, as the save boxes and the exports tell
// it.
#pragma once

#include <string>
#include <string_view>

namespace TLV {

// The extension of a name: the text after the last point of its last
// part (after the last "/" or "\"), trailing blanks removed, in lower case
// ("plan.TLV" and "plan.Tlv" tlv, "x.dxf.bak" bak); "" for a name without
// a point there or with a point at its end ("plan", "plan.", ".",
// "h_2020/plan").
inline std::string fileType(std::string_view name) {
    const size_t end = name.find_last_not_of(' ');
    if (end == std::string_view::npos) return {};
    name = name.substr(0, end + 1);
    const size_t part = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (part != std::string_view::npos && dot < part)) return {};
    std::string type(name.substr(dot + 1));
    for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return type;
}

}  // namespace TLV
