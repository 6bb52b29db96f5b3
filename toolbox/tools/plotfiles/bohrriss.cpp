/*
 * Copies a plot file while turning its label placeholders into numbered labels. BOHRRISS reads the
 * whole file first, because the label for a placeholder depends on the others found: collect
 * gathers the distinct ones, sorting fixes their order, and two label lists are built to match
 * them by index. A second pass over the records then swaps the texts. The output is opened only
 * after the checks on name and content, so a refused file does not get as far as a copy.
 */
#include "bohrriss.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/plot_output.h"
#include "plotfiles_common.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace PLOTFILES {

namespace {

constexpr char kTerminator = '\x03';
constexpr size_t kRecord = 1025;
constexpr size_t kListSize = 9;
constexpr std::string_view kScaleText = "1:  5000";

// The distinct placeholders of the records by category ('4' and '5').
void collect(const std::vector<std::string>& records, std::vector<std::string>& digits,
             std::vector<std::string>& letters, bool& scale) {
    const std::string marker = std::string("500") + kTerminator;
    // Works on a copy of each record, since the search blanks out what it has found and the caller
    // still needs the original text.
    for (std::string record : records) {
        if (record.find(kScaleText) != std::string::npos) scale = true;
        for (size_t p = record.find(marker); p != std::string::npos; p = record.find(marker)) {
            // Six characters before "500" complete the placeholder.
            if (p >= 6) {
                // With the marker at p = 6 the ten characters 0 to 9 are taken, and the category
                // stands at p - 4 = 2, right after LB.
                const std::string holder = record.substr(p - 6, 10);
                std::vector<std::string>* list = nullptr;
                if (record[p - 4] == '4') list = &digits;
                if (record[p - 4] == '5') list = &letters;
                if (list != nullptr && list->size() < kListSize &&
                    std::find(list->begin(), list->end(), holder) == list->end())
                    list->push_back(holder);
            }
            // Blanking the marker is what moves the search on, as it starts from the front each
            // time. This must also happen for a hit with p below 6, or the loop would not end.
            record.replace(p, 4, "    ");
        }
    }
}

std::string label(char shown) {
    return std::string("LB- ") + shown + " -" + kTerminator + "  ";
}

void replaceAll(std::string& record, const std::string& holder, const std::string& with) {
    for (size_t p = record.find(holder); p != std::string::npos; p = record.find(holder, p + with.size()))
        record.replace(p, holder.size(), with);
}

}  // namespace

void BOHRRISS(std::string_view file, int32_t& status) {
    status = 0;
    std::string input = FIXEDTEXT::trimRight(file);
    if (input.empty() && !chooseFile("gl2", input, "bohrriss", status)) return;

    // The numbering variant: the digit before a four-character extension.
    int32_t variant = 0;
    if (input.size() >= 5) {
        // The fifth character from the end: plan3.gl2 gives variant 3, plan.gl2 gives none.
        const char c = input[input.size() - 5];
        if (c >= '1' && c <= '4') variant = c - '0';
    }
    std::string output = input;
    output.back() = 's';
    // An input whose name already ends in "s" would be its own output.
    if (sameFile(input, output)) return fileMessage(190, output, "bohrriss", status);
    // Written beside its input: only in the project.
    if (!TLV::outputInProject(output, status)) return CATERR("bohrriss");

    std::vector<std::string> records;
    if (!readLines(input, kRecord, records)) return fileMessage(20, input, "bohrriss", status);
    std::vector<std::string> digits, letters;
    bool scale = false;
    collect(records, digits, letters, scale);
    // A file that holds no plot (no placeholder, no initialization of
    // HP-GL/2, no switch from PCL to it) is refused: its copy would be no
    // numbered plot.
    const bool plot = !digits.empty() || !letters.empty() ||
                      std::any_of(records.begin(), records.end(), [](const std::string& r) {
                          return r.compare(0, 2, "IN") == 0 || r.find("IN;") != std::string::npos ||
                                 r.find("\x1b%") != std::string::npos;
                      });
    if (!plot) {
        CatValues values;
        values.a(shortenedPath(input), 64);
        CATMESS("TLVTOOLS", 1860, values, status);
        if (status <= 0) status = 1;
        return CATERR("bohrriss");
    }
    PLOTDEV::PlotOutput out;
    if (!out.open(output)) return fileMessage(30, output, "bohrriss", status);

    std::sort(digits.begin(), digits.end());
    std::sort(letters.begin(), letters.end());
    const int32_t v = scale ? variant : 0;
    const auto nl = static_cast<int32_t>(letters.size());
    std::vector<std::string> digitLabels, letterLabels;
    for (int32_t i = 0; i < static_cast<int32_t>(digits.size()); ++i) {
        // Variants 2 and 4 start at 5, so the fifth label is 9 and a sixth, being 10, becomes '*'
        // because a label has room for one character.
        const int32_t number = i + ((v == 2 || v == 4) ? 5 : 1);
        digitLabels.push_back(label(number > 9 ? '*' : static_cast<char>('0' + number)));
    }
    for (int32_t i = 0; i < nl; ++i) {
        // Three letters without an offset give 3, 2, 1, thus c, b, a; with the offset 2 they give
        // e, d, c. Nine letters with the offset start at 11 and 10, which both become '*'.
        const int32_t letter = nl - i + ((v == 1 || v == 2) ? 2 : 0);
        letterLabels.push_back(label(letter >= 1 && letter <= 9 ? "abcdefghi"[letter - 1] : '*'));
    }

    for (std::string record : records) {
        for (size_t k = 0; k < digits.size(); ++k) replaceAll(record, digits[k], digitLabels[k]);
        for (size_t k = 0; k < letters.size(); ++k) replaceAll(record, letters[k], letterLabels[k]);
        if (!out.line(record)) break;
    }
    if (!out.commit()) return fileMessage(30, output, "bohrriss", status);
    TLV::saidSaved(output);
}

}  // namespace PLOTFILES
