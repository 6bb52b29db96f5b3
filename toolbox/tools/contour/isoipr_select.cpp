// The selection of the elements of a contour map: by aquifer layer (one
// layer, or a range of layers as marked elements, with the layers of the
// local refinements under them) or by theme number inside the plan limits
// (or the aquifer layers listed in "isothema.mgwl"). Unattended, the
// layers and themes come from the map series row.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "geoisol_services.h"
#include "isoipr_internal.h"
#include "isoline_state.h"
#include "isomax.h"
#include "toolbox/graphics/isord.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_text.h"

namespace GEOISOL::PIPE {

namespace {

// Turns a choice of layers or themes into marks on the shared pipeline state P and returns whether
// a pass follows. Each attempt first clears the old marks, then runs the layer selection or the
// theme selection; a cancelled layer dialog leads on to the themes. Both fill the layer table,
// whose row 0 holds main layers and whose row k holds refinement k's own layer numbers. Chosen
// elements carry a negative layer number in P.keys, except when one plain layer is chosen: then no
// element is marked and P.layerSelector names the layer.
PipelineState& P = PIPELINE;

// Rounds halves away from zero, so 2.5 gives 3. The negated comparison also catches NaN, which
// ends at -2000000000, and keeps values too large for an int32_t away from the cast.
int32_t nearestWhole(float x) {
    if (!(std::fabs(x) < 2.0e9f)) return x > 0 ? 2000000000 : -2000000000;
    return static_cast<int32_t>(std::lround(x));
}

// A 10-character entry: the text followed by the number right-aligned in
// three characters.
std::string entry(std::string_view text, int32_t number) {
    char digits[8];
    // The clamp keeps the number within three characters. Theme 7 becomes "Thema  7", with the
    // number in places 6 to 8, where the theme selection reads it back.
    std::snprintf(digits, sizeof digits, "%3d", std::clamp(number, -99, 999));
    return FIXEDTEXT::fit(std::string(text) + digits, 10);
}

// The refinement of an element: its key's magnifier number, or the one of
// its packed cell key.
int32_t refinementOf(const CellRecord& k) {
    // A negative number means the record holds no refinement of its own, so it is unpacked from
    // the cell key in column; 0 is a valid answer and stands for the main grid.
    if (k.refinement >= 0) return k.refinement;
    int32_t key = k.column, lupe = 0, is = 0, jz = 0, mg = 0;
    TLV::INDEXPK(0, key, lupe, is, jz, mg);
    return lupe;
}

// A refinement layer as the main layer above it.
int32_t mainLayerOf(int32_t k, int32_t L) {
    if (k <= 0) return L;
    const Refinement r = refinement(k);
    return CONTOUR_NODES::magnifierModelLayer(L, r.layerFactor, r.mg1);
}

void clearRow(int32_t k, int32_t from = 1, int32_t to = kLayerTableRows) {
    for (int32_t L = from; L <= to; ++L) P.layers.set(L, k, false);
}
void setRange(int32_t k, int32_t lo, int32_t hi) {
    // The bounds are clipped to the table, and a range with lo above hi sets nothing, so callers
    // must order the two first.
    for (int32_t L = std::max(lo, 1); L <= std::min(hi, kLayerTableRows); ++L) P.layers.set(L, k, true);
}

// The sign is the mark, so the layer number survives as its absolute value. Marking twice changes
// nothing, and layer 0 cannot be marked.
void mark(CellRecord& k) {
    if (k.layer > 0) k.layer = -k.layer;
}

// The path of "isothema.mgwl" in <geoout>/isoline.
bool isothemaPath(std::string& path, int32_t& status) {
    std::string folder;
    if (!TLV::folderOf("geoout", folder, status)) return false;
    const char sep = INSTALL.pathSeparator;
    path = folder + "isoline" + sep + "isothema.mgwl";
    return true;
}

// Theme selection; false when no pass follows.
bool themes(Call& c, int32_t& status) {
    const int32_t limits = MEMNR(ARR::limits);
    MEMRDD(limits, P.limitsWindow, status);
    if (status > 0) return false;
    P.themePresence.fill(0);
    P.themesPresent = false;
    P.layers.resize(c.refinementMax);
    for (const CellRecord& k : P.keys) {
        // Only themes 1 to 99 count as present; an element with another number still takes part in
        // the comparison with the chosen themes below.
        if (k.aquifer >= 1 && k.aquifer <= 99) {
            P.themePresence[static_cast<size_t>(k.aquifer)] = k.aquifer;
            P.themesPresent = true;
        }
    }
    std::string path;
    if (!isothemaPath(path, status)) return false;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // A file that is merely absent sets no error and just leaves out the "MGWL" entry; an error
    // here means the path could not be examined.
    if (ec) {
        pathMessage(20, path, status);
        return false;
    }
    const bool unattended = commandLineMode();
    // With the file there, the dialog has something to offer even when no element carries a theme.
    // Unattended runs never read the file, so for them it does not count.
    if (exists && !unattended) P.themesPresent = true;
    if (!P.themesPresent) return false;
    bool isothema = false;
    P.chosenThemes.clear();
    if (unattended) {
        // Entries of zero or below are passed over, and at most 100 themes are kept.
        for (int32_t t : ISOLINE_STATE.seriesRow.themes)
            if (t > 0 && P.chosenThemes.size() < 100) P.chosenThemes.push_back(t);
        GEOISOL_LAKES.themeCount = static_cast<int32_t>(P.chosenThemes.size());
    } else {
        std::vector<std::string> entries;
        for (int32_t t = 1; t <= 99; ++t)
            if (P.themePresence[static_cast<size_t>(t)] != 0) entries.push_back(entry("Thema", t));
        if (exists) entries.push_back(FIXEDTEXT::fit("MGWL", 10));
        GEOISOL_LAKES.themeCount = static_cast<int32_t>(entries.size());
        std::vector<std::string> chosen(100, std::string(10, ' '));
        int32_t count = 0;
        TLV::GETSELGA(INSTALL.language == 1 ? "Isoline subject" : "Isolinienthema", entries,
                      static_cast<int32_t>(entries.size()), chosen, count);
        if (count < 1) {
            GEOISOL_LAKES.themeCount = 0;
            return false;
        }
        for (int32_t k = 0; k < count && k < static_cast<int32_t>(chosen.size()); ++k) {
            // Places 6 to 8 hold the number of a "Thema" entry and are blank in the "MGWL" entry.
            // Blank digits leave t at 0, which is how the file choice is recognised.
            const std::string digits = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(PIPE::chars(chosen[static_cast<size_t>(k)], 6, 8)));
            int32_t t = 0;
            for (char ch : digits) {
                if (ch < '0' || ch > '9') break;
                t = 10 * t + (ch - '0');
            }
            if (t == 0) {
                // The file choice wins over themes picked with it: the loop ends, and the themes
                // gathered so far are not consulted.
                isothema = true;
                break;
            }
            P.chosenThemes.push_back(t);
        }
    }
    P.descending = P.bottomMarker != 3;
    P.firstLayer = 100;
    P.lastLayer = -1;
    // 100 stays the first layer of a selection without elements; the first
    // element taken sets it, a layer from 100 on as well.
    auto take = [&](int32_t L) {
        P.layers.set(L, 0, true);
        // A lastLayer below 0 tells that nothing was taken yet. Layers 120 and then 105 give first
        // 105 and last 120, where a plain minimum would have stayed at 100.
        P.firstLayer = P.lastLayer < 0 ? L : std::min(P.firstLayer, L);
        P.lastLayer = std::max(P.lastLayer, L);
    };
    if (isothema) {
        std::array<float, 99> numbers{};
        // Goes in as the room in the array and comes back as the count read, hence the clamp
        // before it bounds the loop.
        int32_t count = static_cast<int32_t>(numbers.size());
        TLV::ISORD(path, numbers, count, status);
        if (status > 0) return false;
        count = std::clamp(count, 0, 99);
        for (CellRecord& k : P.keys) {
            for (int32_t f = 0; f < count; ++f) {
                if (k.layer != nearestWhole(numbers[static_cast<size_t>(f)])) continue;
                // The number is saved before mark turns it negative. The break then takes the
                // element once, even if the file lists its layer twice.
                const int32_t L = k.layer;
                mark(k);
                take(mainLayerOf(refinementOf(k), L));
                break;
            }
        }
    } else {
        const auto& w = P.limitsWindow;
        for (size_t e = 0; e < P.keys.size(); ++e) {
            CellRecord& k = P.keys[e];
            const CellGeometry& g = P.geometry[e];
            // The window is x from w[0] to w[1] and y from w[2] to w[3], edges included. Written
            // as a negation, the test also drops an element whose coordinate is NaN.
            if (!(g.x >= w[0] && g.x <= w[1] && g.y >= w[2] && g.y <= w[3])) continue;
            if (std::find(P.chosenThemes.begin(), P.chosenThemes.end(), k.aquifer) == P.chosenThemes.end()) continue;
            const int32_t L = std::abs(k.layer);
            const int32_t r = refinementOf(k);
            mark(k);
            take(mainLayerOf(r, L));
            // A refinement's own row is indexed by its own layer numbers,
            // as the layer selection sets it.
            if (r > 0 && r <= c.refinementMax) P.layers.set(L, r, true);
        }
    }
    P.singleLayer = 0;
    P.layerSelector = 0;
    // True even when no element matched; firstLayer 100 and lastLayer -1 then show the empty
    // selection.
    return true;
}

// The layer dialog: the first choice (below 1 when cancelled) and the
// second (0 when none).
int32_t chooseLayers(std::string_view prompt, std::string_view middle, const std::vector<std::string>& entries,
                     int32_t& second) {
    second = 0;
    // The first entry is passed as well, so the list must not be empty. Callers hold to this with
    // at least one main layer or a layer factor of at least 2.
    return TLV::GETSELK2(prompt, middle, entries, static_cast<int32_t>(entries.size()), entries.front(), second);
}

// Layer selection; cancelled true when the user cancelled the first dialog.
bool layers(Call& c, bool& cancelled) {
    cancelled = false;
    const bool english = INSTALL.language == 1;
    const bool unattended = commandLineMode();
    const auto& row = ISOLINE_STATE.seriesRow;
    const int32_t count = std::max(c.mainLayers, 1);
    std::vector<std::string> entries;
    for (int32_t i = 1; i <= count; ++i) entries.push_back(TLV::layerListEntry(i));
    int32_t first = 0, second = 0;
    if (count == 1) {
        first = second = 1;
    } else if (unattended) {
        // A series row gives a range by its first and last layer; the ones between are not looked
        // at. An empty row gives 0 and ends as cancelled.
        first = row.layers.empty() ? 0 : row.layers.front();
        second = row.layers.empty() ? 0 : row.layers.back();
    } else {
        std::string prompt = "Select MGWL";
        if (!english)
            prompt = ISOLINE_STATE.comparisonPass > 1 ? "W\xE4hlen Sie die MGWL f\xFCr " + c.fieldName + " aus"
                                                     : "W\xE4hlen Sie die MGWL aus";
        first = chooseLayers(prompt, english ? "to" : "bis", entries, second);
    }
    if (first < 1) {
        cancelled = true;
        return false;
    }
    if (second == 0) second = first;
    P.firstLayer = first;
    P.lastLayer = second;
    P.layers.resize(c.refinementMax);
    bool marked = false;
    if (first == second) {
        const int32_t L = first;
        P.chosenLayer = L;
        clearRow(0);
        P.layers.set(L, 0, true);
        P.singleLayer = 1;
        for (int32_t k = 1; k <= c.refinementMax; ++k) {
            clearRow(k);
            const Refinement r = refinement(k);
            if (!r.active) continue;
            const int32_t fz = std::max(r.layerFactor, 1);
            // A refinement that spans the whole model undivided numbers its layers as the main
            // grid does, so L is used unchanged.
            if (r.mg1 == 1 && r.mg2 == c.mainLayers && fz == 1) {
                P.layers.set(L, k, true);
                continue;
            }
            if (L < r.mg1 || L > r.mg2) continue;
            // Counts the refinement's layers above those belonging to L. With mg1 = 2, factor 3
            // and L = 3, a is 3 and the layers under L are 4 to 6.
            const int32_t a = (L - r.mg1) * fz;
            if (fz < 2) {
                P.layers.set(a + 1, k, true);
                continue;
            }
            int32_t lo = a + 1, hi = a + fz;
            if (!unattended) {
                std::vector<std::string> own;
                for (int32_t m = a + 1; m <= a + fz; ++m) own.push_back(TLV::layerListEntry(m));
                std::string prompt = english ? "MGWL   : Select MGWL for local grid refinement" : "MGWL   : MGWL f\xFCr Lupe";
                // The layer in 2 places, a layer from 100 on whole.
                prompt.replace(5, 2, NUMBERFIT::integer(L, 2).text);
                prompt += " " + r.code;
                int32_t s = 0;
                const int32_t f = chooseLayers(prompt, english ? "to " : "bis", own, s);
                // A cancelled refinement dialog keeps the whole range of
                // the refinement's layers under L.
                if (f >= 1) {
                    // The dialog answers with positions in its own list, so a is added: with a =
                    // 3, choices 2 and 3 mean layers 5 and 6.
                    lo = a + f;
                    hi = s == 0 ? lo : a + s;
                }
            }
            // Several refinement layers under one main layer can no longer be named by a single
            // number, so the selection changes to marked elements. The order of the two choices
            // sets the direction, which is why lo and hi are sorted only afterwards.
            if (lo != hi) {
                P.singleLayer = 0;
                P.descending = lo < hi;
                marked = true;
            }
            setRange(k, std::min(lo, hi), std::max(lo, hi));
        }
    } else {
        P.chosenLayer = 0;
        P.descending = first < second;
        const int32_t lo = std::min(first, second), hi = std::max(first, second);
        clearRow(0, 1, c.mainLayers);
        setRange(0, lo, hi);
        for (int32_t k = 1; k <= c.refinementMax; ++k) {
            clearRow(k);
            const Refinement r = refinement(k);
            if (!r.active) continue;
            const int32_t fz = std::max(r.layerFactor, 1);
            if (r.mg1 == 1 && r.mg2 == c.mainLayers && fz == 1) {
                setRange(k, lo, hi);
                continue;
            }
            for (int32_t L = lo; L <= hi; ++L) {
                if (L < r.mg1 || L > r.mg2) continue;
                // Each main layer adds its own block, cut off at the refinement's last layer: with
                // mg1 = 2, factor 3 and 5 layers, L = 3 sets 4 and 5.
                setRange(k, (L - r.mg1) * fz + 1, std::min((L - r.mg1 + 1) * fz, r.layers));
            }
        }
        marked = true;
    }
    if (marked) {
        for (int64_t e = 0; e < c.n; ++e) {
            CellRecord& k = P.keys[static_cast<size_t>(e)];
            // Column 1 holds the refinement number, or a negative value when it must come from the
            // key. Together with the layer in column 4 it addresses the table filled above, so
            // marking has to come last.
            const int32_t r = c.at(e, 1) < 0.0f ? refinementOf(k) : nearestWhole(c.at(e, 1));
            const int32_t L = nearestWhole(c.at(e, 4));
            if (r >= 0 && r <= c.refinementMax && P.layers.selected(L, r)) mark(k);
        }
        P.layerSelector = 0;
    } else {
        P.layerSelector = first;
    }
    return true;
}

}  // namespace

// Returns true when a pass follows; false covers a cancelled or empty choice as well as an error,
// which status tells apart. selectionMode is also an output: it is set from the series row, or
// changed to 2 after a cancelled layer dialog. The loop runs at most twice, since mode 2 returns
// at once.
bool selectElements(Call& c, int32_t& selectionMode, int32_t& status) {
    const bool unattended = commandLineMode();
    const auto& row = ISOLINE_STATE.seriesRow;
    for (;;) {
        for (int64_t e = 0; e < c.n; ++e) {
            // Takes back the marks of an earlier selection in both places that hold the layer. The
            // comparisons that follow expect positive numbers, and a leftover minus would count as
            // chosen.
            c.at(e, 4) = std::fabs(c.at(e, 4));
            CellRecord& k = P.keys[static_cast<size_t>(e)];
            k.layer = std::abs(k.layer);
        }
        if (unattended) {
            P.options.database = row.databaseSwitch == 1;
            // Layers go before themes when the row gives both; with neither, mode 0 ends the
            // selection without a pass.
            if (!row.layers.empty() && row.layers.front() >= 1) selectionMode = 1;
            else if (!row.themes.empty() && row.themes.front() >= 1) selectionMode = 2;
            else selectionMode = 0;
        }
        if (selectionMode == 2) return themes(c, status);
        if (selectionMode != 1) return false;
        bool cancelled = false;
        if (layers(c, cancelled)) return true;
        // Only a user who cancelled the layer dialog is offered the themes; an unattended run
        // stops here.
        if (!cancelled || status > 0 || unattended) return false;
        selectionMode = 2;
    }
}

}  // namespace GEOISOL::PIPE
