// Tool Tlvgprep.
#include "tlvgprep.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_axis.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// A message of a file name or line (its first 64 characters).
void textMessage(std::string_view section, int32_t number, std::string_view text, int32_t& status) {
    CatValues v;
    CATMESS(section, number, v.a(FIXEDTEXT::fit(text, 64), 64), status);
    if (status == 0) status = 4;
}

// A value in a field of 13: one digit, five decimals, the exponent.
std::string field13(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%13.5E", v);
    return b;
}

std::string line72(const std::string& text) {
    return FIXEDTEXT::fit(text, 72);
}

}  // namespace

bool dateTitle(std::string_view title) {
    const std::string t = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(title));
    return t == "datum" || t == "date" || t == "dat" || t == "dat." || t.rfind("datum_", 0) == 0 ||
           t.rfind("date_", 0) == 0;
}

std::string lineFileName(std::string_view input) {
    std::string name = FIXEDTEXT::trimRight(input);
    const size_t length = name.size();
    for (size_t back = 1; back <= 4 && back <= length; ++back) {
        if (name[length - back] == '.') return name.substr(0, length - back) + ".lin";
        if (name[length - back] == '/' || name[length - back] == '\\') break;
    }
    return name + ".lin";
}

void TLVGPRE(const std::string& input, const std::string& output, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("tlvgpre"); };
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        textMessage("TLVTOOLS", 20, input, status);
        return fail();
    }
    auto record = [&](std::string& line) {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        line = FIXEDTEXT::fit(line, 72);
        return true;
    };
    std::string header;
    if (!record(header) && in.bad()) {
        textMessage("TLVTOOLS", 20, input, status);
        return fail();
    }
    // The titles: the first word, then the rest.
    const std::string trimmed = FIXEDTEXT::trimLeft(header);
    const size_t blank = trimmed.find(' ');
    const std::string xTitle = FIXEDTEXT::trimRight(trimmed.substr(0, blank));
    const std::string yTitle =
        blank == std::string::npos ? std::string() : FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(trimmed.substr(blank)));
    const bool dates = dateTitle(xTitle);
    std::vector<std::string> days;
    std::vector<double> x, y;
    std::string line;
    int64_t lineNumber = 1;
    while (record(line)) {
        ++lineNumber;
        if (FIXEDTEXT::isBlank(line)) continue;
        if (static_cast<int32_t>(y.size()) >= kMostTextPoints) {
            CatValues v;
            CATMESS("DEDADUR", 160, v.i(kMostTextPoints).a(FIXEDTEXT::fit(input, 64), 64), status);
            if (status == 0) status = 4;
            return fail();
        }
        const size_t first = line.find_first_not_of(' ');
        if (first < 10) line = FIXEDTEXT::fit(line.substr(first), 72);
        double xv = 0.0, yv = 0.0;
        int32_t flag = 0;
        if (dates) {
            if (line[2] != '.' || line[5] != '.' ||
                line.substr(0, 2).find_first_not_of("0123456789") != std::string::npos ||
                line.substr(3, 2).find_first_not_of("0123456789") != std::string::npos ||
                line.substr(6, 4).find_first_not_of("0123456789") != std::string::npos) {
                textMessage("TLVTOOLS", 70, line, status);
                return fail();
            }
            days.push_back(line.substr(0, 10));
            line.replace(0, 10, 10, ' ');
        } else {
            // Stars (a number too wide for its writer's field) are no number.
            ::GEOREA8(line, xv, flag, TLV::toolboxTokens(true));
            if (flag != 0) {
                textMessage("TLVTOOLS", 20, input + " (" + std::to_string(lineNumber) + ")", status);
                return fail();
            }
        }
        if (FIXEDTEXT::isBlank(line)) flag = 1;
        if (flag == 0) ::GEOREA8(line, yv, flag, TLV::toolboxTokens(true));
        if (flag != 0) {
            textMessage("TLVTOOLS", 20, input + " (" + std::to_string(lineNumber) + ")", status);
            return fail();
        }
        x.push_back(xv);
        y.push_back(yv);
    }
    if (in.bad()) {
        textMessage("TLVTOOLS", 20, input, status);
        return fail();
    }
    if (y.size() < 2) {
        CatValues v;
        int32_t shown = 0;
        const int32_t number = TLV::countedMessage(150, static_cast<int64_t>(y.size()), v);
        CATMESS("DEDADUR", number, v.a(FIXEDTEXT::fit(input, 64), 64), shown);
        return;
    }
    double yLo = *std::min_element(y.begin(), y.end()), yHi = *std::max_element(y.begin(), y.end()), step = 0.0;
    TLV::GEOSCA8(yLo, yHi, step);
    double xLo = 0.0, xHi = 0.0;
    if (!dates) {
        xLo = *std::min_element(x.begin(), x.end());
        xHi = *std::max_element(x.begin(), x.end());
        TLV::GEOSCA8(xLo, xHi, step);
    }
    // The file.
    std::string text;
    auto put = [&](const std::string& l) { text += l + "\r\n"; };
    put(line72(dates ? "*tdim: k 01.01.2000" : "*xdim: " + xTitle));
    put(line72("*ydim:  " + yTitle));
    put("0 0 0 0 0 -1 \x1by");
    put("5 1 -1.E+38 0 0 0");
    auto point = [&](size_t at, double xv, double yv) {
        put(dates ? days[at] + field13(yv) : field13(xv) + field13(yv));
    };
    const size_t last = y.size() - 1;
    if (dates) {
        for (const auto& [at, v] : {std::pair{size_t{0}, yLo}, std::pair{last, yLo}, std::pair{last, yHi},
                                    std::pair{size_t{0}, yHi}, std::pair{size_t{0}, yLo}})
            point(at, 0.0, v);
    } else {
        for (const auto& [u, v] : {std::pair{xLo, yLo}, std::pair{xHi, yLo}, std::pair{xHi, yHi}, std::pair{xLo, yHi},
                                   std::pair{xLo, yLo}})
            point(0, u, v);
    }
    char count[16];
    std::snprintf(count, sizeof count, "%4d", static_cast<int>(y.size()));
    put(std::string(count) + " 3 -1.E+38 1 1 0");
    for (size_t k = 0; k < y.size(); ++k) point(k, x[k], y[k]);
    // An existing file is replaced only when the user agrees.
    std::error_code ec;
    if (std::filesystem::exists(output, ec) &&
        !TLV::DAFFIRM(FIXEDTEXT::trimRight(output) + (english() ? " exists. Replace it?" : " existiert. Ersetzen?"), 2))
        return;
    if (!SAFEFILE::writeFile(output, text)) {
        textMessage("TLVTOOLS", 30, output, status);
        return fail();
    }
    TLV::saidSaved(output);
}

void TLVGPREP(std::string_view file, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("tlvgprep"); };
    std::string input = FIXEDTEXT::trimRight(file);
    if (input.empty()) {
        std::string start = TLV::projectFolderFor("");
        std::string name(32, ' ');
        const std::string extensions[1] = {"txt"};
        std::string full(256, ' ');
        int32_t result = 0;
        TLV::FILSELBX(false, start, name, extensions, 1, full, result);
        if (result == 130) {
            CATMESS("TALVERON", 130, CatValues{}, status);
            if (status == 0) status = 1;
            return fail();
        }
        if (result < 0) return;
        input = FIXEDTEXT::trimRight(full);
        if (input.empty()) return;
    }
    const std::string output = lineFileName(input);
    if (output == input) {
        textMessage("TLVTOOLS", 330, output, status);
        return fail();
    }
    // Written beside its input: only in the project.
    if (!TLV::outputInProject(output, status)) return fail();
    TLVGPRE(input, output, status);
    if (status != 0) return fail();
}

}  // namespace HYDROGRAPH
