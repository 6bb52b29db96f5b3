// The names on the error traceback, lower case, in the order entered.
#pragma once

#include <string>
#include <vector>

#include "caterror.h"
#include "fixedtext.h"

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
