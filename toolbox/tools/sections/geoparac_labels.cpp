// Tool Geopara_xs: the cell under the mouse and the label field choice.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "geoparac.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"

namespace MODGEOPARAC {

// A field's number is its position here plus one: the same 1 to 14 that cellLabel switches on and
// GETSYMFIELD returns. The order must stay in step with kWords and that switch.
const std::array<const char*, kLabelFields> kFieldNames = {"kf",   "zu",   "m1",  "gwr",  "colb", "cola",  "bil1",
                                                           "bil2", "bil3", "gwl", "isot", "isoth", "asci", "com"};

namespace {

// The prefix of a label, looked up with the field number less one.
constexpr std::array<const char*, kLabelFields> kWords = {"KF: ",   "ZU: ",   "M1: ",  "GWR: ",  "COLB: ",
                                                          "COLA: ", "BIL1: ", "BIL2: ", "BIL3: ", "GWL: ",
                                                          "ISOT: ", "ISOTH: ", "ASCI: ", "COM: "};

bool english() {
    return INSTALL.language == 1;
}

// The current choice of the field dialog (six characters).
std::string gChoice = std::string(6, ' ');

// snprintf cuts a longer result to the 63 characters that fit, so a huge number yields a shortened
// text and no overrun.
std::string formatted(const char* format, double v) {
    char t[64];
    std::snprintf(t, sizeof t, format, v);
    return t;
}

// Fixed point with two decimals and no digit before the point below 1.
std::string withoutLeadingZero(double v) {
    // Rounding comes first, so 0.999 becomes "1.00" and keeps its digit, while 0.25 becomes ".25"
    // and -0.5 becomes "-.50".
    std::string t = formatted("%.2f", v);
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
    return t;
}

}  // namespace

// Builds the label of one cell: the field's value as text behind its prefix, brought to 32
// characters. Field 4 with a gwr of 0.25 gives "GWR: .25". The position must come from c.at for
// the same grid, as it is not checked here.
std::string cellLabel(const SAVEDMAPS::SectionCells& c, size_t at, int32_t field) {
    std::string value;
    switch (field) {
        case 1: value = formatted("%.3E", static_cast<double>(c.kf[at])); break;
        case 2: value = formatted("%.2f", static_cast<double>(c.zu[at])); break;
        case 3: value = formatted("%.2f", static_cast<double>(c.m1[at])); break;
        case 4: value = withoutLeadingZero(static_cast<double>(c.gwr[at])); break;
        case 5: value = std::to_string(c.colb[at]); break;
        case 6: value = std::to_string(c.cola[at]); break;
        case 7: value = c.bil1[at]; break;
        case 8: value = c.bil2[at]; break;
        case 9: value = c.bil3[at]; break;
        case 10: value = c.gwl[at]; break;
        case 11: value = std::to_string(c.isot[at]); break;
        case 12: value = std::to_string(c.isoth[at]); break;
        case 13: value = c.asci[at]; break;
        case 14: value = c.com[at]; break;
        // An unknown field number gives a blank label of the usual width and never reaches the
        // lookup in kWords below.
        default: return std::string(32, ' ');
    }
    return FIXEDTEXT::fit(kWords[static_cast<size_t>(field - 1)] + value, 32);
}

// Finds the element that holds the point by a linear search; the first hit wins. The index counts
// from 1, and 0 means no element. Lower bounds belong to an element and upper bounds do not, so
// with x1 = 10 and x2 = 20 a point at x = 20 falls to the neighbour that starts there.
void GRIDXSSEARCH(double x, double y, int32_t& index) {
    index = 0;
    ToolData& t = toolData();
    for (size_t k = 0; k < t.gridxs.size(); ++k) {
        const GridElement& e = t.gridxs[k];
        if (e.x1 <= x && x < e.x2 && e.y1 <= y && y < e.y2) {
            index = static_cast<int32_t>(k + 1);
            // Remembers the hit in the shared tool data. A miss leaves the element picked before
            // in place.
            t.picked = {index, e.x1, e.x2, e.y1, e.y2};
            return;
        }
    }
}

// Describes the element under the point in exactly the requested number of characters. Outside the
// grid the text is blank and key keeps the value the caller passed in, so test the text or preset
// the key. Through GRIDXSSEARCH a hit also changes the picked element.
void GRIDXSASS(double x, double y, std::string& text, int32_t& key, int32_t length) {
    // A negative length counts as 0; cast directly to size_t it would become an enormous size.
    const size_t n = static_cast<size_t>(std::max(length, 0));
    text.assign(n, ' ');
    int32_t index = 0;
    GRIDXSSEARCH(x, y, index);
    if (index == 0) return;
    const GridElement& e = toolData().gridxs[static_cast<size_t>(index - 1)];
    key = e.key;
    text = FIXEDTEXT::fit("Element: " + FIXEDTEXT::trimRight(TLV::GEOFVNAME_C(e.key)) + " " +
                              FIXEDTEXT::trimRight(e.label),
                          n);
}

// Rewrites the labels of the drawn elements from the chosen field. Elements carry no reference to
// their cell: the n-th cell with m1 above 0, counted grid by grid, layer, row and column, belongs
// to the n-th element. With m1 values of 2.0, 0 and 1.5 the first and third cells label elements 0
// and 1. WRITESHPFILE relies on the same order and the same test, so change them together. A field
// outside 1 to 14 leaves the labels as they are, with status 0.
void UPDATEGRIDXSASCI(int32_t field, int32_t& status) {
    status = 0;
    if (field < 1 || field > kLabelFields) return;
    ToolData& t = toolData();
    size_t element = 0;
    for (const SAVEDMAPS::SectionCells& c : t.paraxs) {
        if (!c.allocated) continue;
        for (int32_t k = 1; k <= c.layers; ++k)
            for (int32_t r = 1; r <= c.rows; ++r)
                for (int32_t i = 1; i <= c.columns; ++i) {
                    const size_t at = c.at(i, r, k);
                    // Written as a negation so that a NaN is skipped too. A skipped cell must not
                    // advance the element counter.
                    if (!(c.m1[at] > 0.0f)) continue;
                    // Ends the walk once the elements run out, so the index stays within gridxs.
                    if (element >= t.gridxs.size()) return;
                    t.gridxs[element++].label = cellLabel(c, at, field);
                }
    }
}

namespace {

// The list box's routine: the selection becomes the current choice.
void SELECTEVENT(PLATFORM::Dialog& d, int32_t control) {
    if (control != 1082) return;
    const int32_t k = d.selection(1082);
    const auto items = d.items(1082);
    // Selections count from 1; a call without a valid selection keeps the current choice.
    if (k < 1 || static_cast<size_t>(k) > items.size()) return;
    // The choice leaves the callback through this shared variable, which GETSYMFIELD reads after
    // the dialog has closed.
    gChoice = FIXEDTEXT::fit(items[static_cast<size_t>(k - 1)], 6);
    d.setText(1081, FIXEDTEXT::trimRight(gChoice));
}

}  // namespace

// Lets the user pick a field by name and returns its number. Status is -1 with field 0 when the
// dialog cannot be made or is not confirmed. After OK the status is 0, yet field stays 0 if the
// choice matches none of the names.
void GETSYMFIELD(std::string_view title, std::string_view prompt, std::string_view preset, int32_t& field,
                 int32_t& status) {
    field = 0;
    std::vector<std::string> names;
    // Brought to the six characters of gChoice, because the two are later compared as whole
    // strings.
    for (const char* n : kFieldNames) names.push_back(FIXEDTEXT::fit(n, 6));
    auto d = TLV::createDialog(TLV::templateForLanguage(114));
    if (!d) {
        status = -1;
        return;
    }
    d->setCaption(FIXEDTEXT::trimRight(title));
    d->setText(1080, FIXEDTEXT::trimRight(prompt));
    d->setItems(1082, names);
    d->setCallback(1082, SELECTEVENT);
    // Set before the dialog runs, so OK without a new selection returns the preset.
    gChoice = FIXEDTEXT::fit(preset, 6);
    d->setText(1081, FIXEDTEXT::trimRight(gChoice));
    if (d->run() != PLATFORM::kOk) {
        status = -1;
        return;
    }
    status = 0;
    // Turns the name back into its number: "colb" stands at index 4 and gives field 5.
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == gChoice) {
            field = static_cast<int32_t>(k + 1);
            break;
        }
}

namespace {

// The field choice with the title and prompt of the language and the
// preset, then the relabelling; false unless both went through.
bool chooseAndRelabel(const char* englishTitle, const char* germanTitle, const char* englishPrompt,
                      const char* germanPrompt, std::string_view preset, int32_t& field, int32_t& status) {
    const bool en = english();
    GETSYMFIELD(FIXEDTEXT::fit(en ? englishTitle : germanTitle, 30), FIXEDTEXT::fit(en ? englishPrompt : germanPrompt, 62),
                preset, field, status);
    // After a cancelled dialog status is -1 and the labels stay unchanged.
    if (status != 0) return false;
    UPDATEGRIDXSASCI(field, status);
    return status <= 0;
}

constexpr const char* kTitle = "Selection ASCI description";
constexpr const char* kPrompt = "Please choose a field for the description of the legend";

}  // namespace

// The caller learns only the status; the chosen field shows in the new labels. The preset "asci"
// is field 13.
void SETASCIFIELD(int32_t& status) {
    int32_t field = 0;
    chooseAndRelabel(kTitle, "Auswahl f\xFCr ASCI Beschreibung", kPrompt,
                     "Bitte ein Feld f\xFCr die Beschreibung in der Legende w\xE4hlen", "asci", field, status);
}

// Relabels the elements by the chosen field, then looks for the symbol file belonging to that
// field. A cancelled choice returns before any folder is looked up.
void SETSYMBOLCOLOR(int32_t& status) {
    int32_t field = 0;
    if (!chooseAndRelabel(kTitle, "Auswahl Klassifizierungsfeld", kPrompt,
                          "Bitte ein Klassifizierungsfeld f\xFCr die Farbsymbologie w\xE4hlen", "colb", field, status))
        return;
    std::string output;
    if (!TLV::folderOf("geoout", output, status)) {
        CATERR("geoparac");
        return;
    }
    while (!output.empty() && output.back() == INSTALL.pathSeparator) output.pop_back();
    // gChoice still holds the confirmed name, padded to six characters; the blanks must go before
    // it becomes part of a file name. Choosing colb leads to input, project code, "colb.sym" below
    // the output folder.
    const std::string name = FIXEDTEXT::trimRight(gChoice);
    const std::string path = output + INSTALL.pathSeparator + "input" + INSTALL.pathSeparator +
                             FIXEDTEXT::trimRight(INSTALL.projectCode) + name + ".sym";
    std::error_code ec;
    // A missing file is a normal end. With the error code overload, a failing file system query
    // also ends here instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Its content is not settled; its first three lines are read.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int32_t k = 0; k < 3; ++k) {
        if (!std::getline(in, line)) {
            status = 0;  // a short file is no error
            return;
        }
    }
}

}  // namespace MODGEOPARAC
