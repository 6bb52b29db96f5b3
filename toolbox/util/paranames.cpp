#include "paranames.h"

namespace PARAFILE {

std::vector<std::string> oneCharacterNames(std::string_view prefix, char code) {
    const std::string p(prefix);
    const std::string base = p.size() < 4 ? p + "para" : p + "par";
    if (code == '0') return {base + "0.dbf", p + "para.dbf"};
    return {base + code + ".dbf"};
}

}  // namespace PARAFILE
