// The listing frame of the console listings.
#include "diaprint_frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "diaprint.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace DIAPRINT {

namespace {

using SUBBLDWORK::chunk;

// Shows OUTPUT 100, the user's abort; the status is positive after it.
void userAbort(int32_t& status) {
    CATMESS("OUTPUT", 100, CatValues{}, status);
    // A zero status here would let runListing take an abort in the area menu for a normal return
    // and show the array menu again, so it is raised to 4.
    if (status == 0) status = 4;
}

// The field is found by its array name; grid is only lent to the viewer as work space, so nothing
// may rely on its contents after the call.
void show(const Choice& choice, std::string_view array, std::string_view caption, float time,
          std::span<float> grid, int32_t& status) {
    if (choice.exponent) {
        DIPRTE(array, caption, time, choice.factor, grid, status);
    } else {
        DIPRTF(array, caption, time, choice.factor, grid, status);
    }
}

// The display stage: the field prepared on the grids and shown, with the
// area menu when the model has magnifiers. end is set when 0 in the area
// menu ends the listing.
void display(const Listing& L, const Choice& choice, bool& end, int32_t& status) {
    end = false;
    const int32_t n = volumes();
    const int64_t cells = int64_t{MODEL_SPOOL.m} * MODEL_SPOOL.n * MODEL_SPOOL.l;
    const int32_t lupes = SUBBLDWORK::magnifierCount();
    bool aborted = false;
    const bool ok = SUBBLDWORK::inBlock("dipauf", status, [&] {
        int64_t S = std::max<int64_t>(n, cells);
        // Taken before S grows by the magnifier grids, because DIPAUF marks global cells only.
        // With 5000 volumes, 4000 global cells and a magnifier of 9000 cells, marks gets 5000
        // elements, while counts and grid get 9000.
        auto marks = chunk<uint8_t>(S);
        for (int32_t M = 1; M <= lupes; ++M)
            if (SUBBLDWORK::magnifier(M).coded) S = std::max(S, SUBBLDWORK::magnifier(M).cells());
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (status != 0) return false;
        if (!SUBBLDWORK::holdsVolumeCounts(bind)) return false;
        auto values = chunk<float>(n);
        auto counts = chunk<int32_t>(S);
        auto grid = chunk<float>(S);
        // Checked once after the last chunk is requested and before DIPAUF writes into them.
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        // DIPAUF replaces the first three characters of the target, so "xxxprint" becomes
        // "geoprint" for the global grid and the magnifier's prefix plus "print" for each
        // magnifier. Mode 0 puts markers, not sums or means, into the refined global cells.
        DIPAUF(choice.array, "xxxprint", 0, divizu, values, counts, marks, grid, status);
        if (status != 0) return false;
        if (MAGNIFIERS.count == 0) {
            show(choice, ARR::geoprint, choice.caption, L.displayTime, grid, status);
            return status == 0;
        }
        // The area menu: the magnifiers in use, then "global".
        const bool english = INSTALL.language == 1;
        const std::string title =
            FIXEDTEXT::fit(english ? "Select magnifier or global area" : "Ausgabe Lupe oder global",
                           static_cast<size_t>(L.titleWidth));
        std::vector<std::string> entries, wide;
        // Runs parallel to entries and turns a menu position back into a magnifier number, since
        // magnifiers with code 0 are left out. With 1 and 3 in use it holds 3 elements, {1, 3, 0},
        // and position 2 means magnifier 3; 0 stands for the global grid.
        std::vector<int32_t> levels;
        for (int32_t M = 1; M <= lupes; ++M) {
            if (MAGNIFIERS.record[static_cast<size_t>(M)].lucode == 0) continue;
            entries.push_back(FIXEDTEXT::fit(MAGNIFIERS.record[static_cast<size_t>(M)].luname, 8) + "  ");
            levels.push_back(M);
        }
        entries.push_back(FIXEDTEXT::fit("global", 10));
        levels.push_back(0);
        const bool twoDigits = MODEL_SPOOL.codeForm == 2;
        for (size_t e = 0; e < entries.size(); ++e) {
            char number[8];
            std::snprintf(number, sizeof number, "%3d", levels[e] == 0 ? MAGNIFIERS.count + 1 : levels[e]);
            wide.push_back(std::string(number).substr(0, 3) + ": " + entries[e]);
        }
        const int32_t count = static_cast<int32_t>(entries.size());
        while (true) {
            const int32_t a = twoDigits ? DIASELUP(title, wide, count) : DIASEL(title, entries, count);
            if (a == -1) {
                // Only noted here; the block ends as a success and the abort message follows after
                // it, so that its status does not pass through the block.
                aborted = true;
                return true;
            }
            if (a == 0) {
                // The listing decides whether 0 ends it altogether or leads back to its array
                // menu.
                end = L.areaZeroEnds;
                return true;
            }
            if (a < 1 || a > count) continue;
            const int32_t M = levels[static_cast<size_t>(a - 1)];
            std::string caption;
            std::string array = ARR::geoprint;
            if (M == 0) {
                caption = choice.caption.substr(0, std::min(choice.caption.size(), static_cast<size_t>(L.titleWidth)));
            } else {
                array = ARR::magnifierName(ARR::geoprint, M);
                // The blanks that pad the caption are dropped before the magnifier's name is
                // added, then the whole is cut to the title width.
                caption = FIXEDTEXT::trimRight(choice.caption) + ", " + entries[static_cast<size_t>(a - 1)];
                if (caption.size() > static_cast<size_t>(L.titleWidth)) caption.resize(static_cast<size_t>(L.titleWidth));
            }
            // The prepared grids stay stored under their names, so the user can go from one area
            // to another without a second DIPAUF, even though the viewer gets the grid buffer.
            show(choice, array, caption, L.displayTime, grid, status);
            if (status != 0) return false;
        }
    });
    if (ok && aborted) userAbort(status);
}

// Called on both ways out through 0, in the array menu and in the area menu. It gathers the names
// first, then deletes whichever arrays exist.
void endStep(const Listing& L, int32_t& status) {
    std::vector<std::string> names{"&print"};
    names.insert(names.end(), L.ownArrays.begin(), L.ownArrays.end());
    names.push_back(ARR::geoprint);
    for (int32_t M = 1; M <= SUBBLDWORK::magnifierCount(); ++M)
        if (MAGNIFIERS.record[static_cast<size_t>(M)].lucode != 0) names.push_back(ARR::magnifierName(ARR::geoprint, M));
    for (const std::string& name : names) {
        const int32_t index = MEMNR(name);
        // A listing left before a field was chosen has prepared nothing, so a missing array is no
        // error.
        if (index == 0) continue;
        MEMDEL(index, status);
        if (status != 0) return;
    }
    status = 0;
}

}  // namespace

int32_t volumes() {
    return DIVIERDATA.nvol;
}

// Overwrites from the 1-based position on, which must be at least 1, and extends the line with
// blanks where it is too short: "xyz" at position 5 of "ab" gives "ab  xyz". The rest of a longer
// line stays.
void place(std::string& line, int32_t position, std::string_view text) {
    const size_t at = static_cast<size_t>(position - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// Keeps the bit pattern and does not convert the number: 1.0 gives 1065353216, not 1.
int32_t bitsOf(float value) {
    return std::bit_cast<int32_t>(value);
}

// A null prompt writes nothing. Trailing blanks are cut, so a blank answer comes back as an empty
// text.
std::string navigationAnswer(const char* prompt, bool lowerCase) {
    if (prompt != nullptr) CONSOLE::write(std::string(" ") + prompt);
    std::string answer(12, ' ');
    INSKEY(answer);
    if (lowerCase) UNCAPSLK(answer);
    return FIXEDTEXT::trimRight(answer);
}

// The order of the table fixes the codes, "r" -1 to "b" -6, which match those of DIPCON and
// DIPCOR. Only lower-case letters match; 0 means no movement key, and the caller must still
// interpret the answer.
int32_t navigationKey(std::string_view answer) {
    static constexpr std::string_view kKeys[] = {"r", "l", "u", "d", "t", "b"};
    for (int32_t k = 0; k < 6; ++k)
        if (answer == kKeys[k]) return -(k + 1);
    return 0;
}

std::string text(const char* english, const char* german, const char* germanUmlauts) {
    if (INSTALL.language == 1) return english;
    if (germanUmlauts != nullptr && INSTALL.umlautConsole) return germanUmlauts;
    return german;
}

void runListing(const Listing& L, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR(L.name); };
    while (true) {
        // Built anew on each pass, so the entries may depend on what earlier choices left behind.
        const std::vector<MenuEntry> entries = L.menu();
        std::vector<std::string> items;
        for (const MenuEntry& e : entries) items.push_back(FIXEDTEXT::fit(e.text, 10));
        const int32_t count = static_cast<int32_t>(items.size());
        const int32_t a = DIASEL(FIXEDTEXT::fit(L.title, static_cast<size_t>(L.titleWidth)), items, count);
        if (a == -1) {
            userAbort(status);
            return fail();
        }
        if (a == 0) {
            endStep(L, status);
            if (status != 0) return fail();
            return;
        }
        if (a > count) continue;
        Choice choice;
        const Selected s = L.select(entries[static_cast<size_t>(a - 1)].code, choice, status);
        if (status != 0) return fail();
        // Any other outcome with status 0 goes back to the menu without a display.
        if (s != Selected::Display) continue;
        bool end = false;
        display(L, choice, end, status);
        if (status != 0) return fail();
        if (end) {
            endStep(L, status);
            if (status != 0) return fail();
            return;
        }
    }
}

// The callback receives at least one buffer of n values, even for inputs 0, and must leave its
// result in the first one, which becomes "&print". When it returns false, nothing is defined.
bool derivedField(std::string_view block, int32_t inputs, int32_t& status,
                  const std::function<bool(std::vector<std::span<float>>&, int32_t&)>& compute) {
    const int32_t n = volumes();
    return SUBBLDWORK::inBlock(block, status, [&] {
        std::vector<std::span<float>> chunks;
        for (int32_t k = 0; k < std::max(inputs, 1); ++k) chunks.push_back(chunk<float>(n));
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        if (!compute(chunks, status)) return false;
        SUBBLDWORK::defineReals("&print", chunks[0].first(static_cast<size_t>(n)), n, 0, status);
        return status == 0;
    });
}

// Reads elements 1 to n of row k; the buffer must hold at least n values.
bool readRow(std::string_view name, int32_t k, std::span<float> buffer, int32_t& status) {
    const int32_t index = MEMNR(name);
    const int32_t n = volumes();
    MEMRR2(index, buffer.first(static_cast<size_t>(n)), k, k, 1, n, status);
    return status == 0;
}

// False can also mean that the folder name could not be found, so the caller has to look at status
// as well.
bool geochemistry(int32_t components, int32_t& status) {
    if (components <= 1) return false;
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const char sep = INSTALL.pathSeparator;
    // Avoids a doubled separator: "out/" with the prefix "ab" gives "out/input/abphre.dat".
    if (!folder.empty() && folder.back() == sep) folder.pop_back();
    const std::string path = folder + sep + "input" + sep + MODEL_SPOOL.tablePrefix + "phre.dat";
    std::error_code error;
    // The error code form does not throw on a file system error; such a path counts as absent.
    return std::filesystem::exists(path, error);
}

bool phField(std::string_view component, int32_t& status) {
    const int32_t n = volumes();
    return SUBBLDWORK::inBlock("ph", status, [&] {
        auto x = chunk<float>(n);
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        if (!SUBBLDWORK::readReals(component, x, status)) return false;
        for (float& v : x)
            if (v > 0.0f) v = -std::log10(v);
        SUBBLDWORK::defineReals("&ph", x, n, 0, status);
        return status == 0;
    });
}

}  // namespace DIAPRINT
