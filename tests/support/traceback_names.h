// The names on the error traceback, lower case, in the order entered.
#pragma once

#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"

inline std::vector<std::string> tracebackNames() {
    std::vector<std::string> names;
    for (const auto& n : ERRORLOGMOD::state().traceback) {
        std::string t = FIXEDTEXT::trimRight(n);
        if (t.empty()) continue;
        FIXEDTEXT::toLower(t);
        names.push_back(t);
    }
    return names;
}
