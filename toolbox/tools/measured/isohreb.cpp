/*
 * Settles how each standing water is treated in the contour plan, refreshes its shore line where
 * needed and gathers outlines, shore lines and labels in one pit file. ISOHREB passes over the
 * waters three times: it first asks for treatments and constructs shore lines, then reads the
 * outlines and remembers label positions, and finally copies the shore lines and sets the labels.
 * The passes share STANDINGWATERS, indexed by a water's place in the list, so answers outlast the
 * call. The line file reader and writer keep state between calls, so leaving a file half read
 * means closing the reader, and a failed write means abandoning the output.
 */
#include "isohreb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isohecon.h"
#include "measured_tools.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/messagepath.h"

namespace TLV {

// A code of 0 means not yet decided. Codes belong to list positions, not to names, so a reordered
// list without a reset gives a water the answer of another.
StandingWaterState STANDINGWATERS;

void resetStandingWaters() {
    STANDINGWATERS = StandingWaterState{};
}

namespace {

VELDRA_SUBSYSTEM(isohreb, resetStandingWaters)

bool present(const std::string& path, bool& exists) {
    // The error_code overload reports trouble through the return value instead of throwing. A file
    // that is simply absent returns true with exists false, so callers have to look at both
    // results.
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    return !ec;
}

void fail(int32_t& status) {
    // A positive status from a deeper call is kept; zero or negative becomes 1, so the caller sees
    // a failure in every case.
    if (status <= 0) status = 1;
    CATERR("isohreb");
}

void failPath(const std::string& path, int32_t& status) {
    pathMessage("ORVANTIE", 20, path, status);
    fail(status);
}

// One element of a line graphics file.
struct Element {
    // The coordinates are not held here: they go into the caller's x and y spans and are
    // overwritten by the next element read.
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
};

// The next element; false at the end of the file (file blanked).
bool next(std::string& file, Element& e, std::span<double> x, std::span<double> y, int32_t& status) {
    // Starts from defaults so that no text or value of the previous element can linger.
    e = Element{};
    ISOBLNRD(file, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, x, y, status);
    // A read error also ends the caller's loop, so status has to be tested after the loop to tell
    // it from the end of the file.
    if (status != 0) return false;
    // Limits the count to the room in both spans; callers take first(np) of them and would
    // otherwise run past the end.
    e.np = std::clamp<int32_t>(e.np, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    // The name is blanked at the end, which is why callers pass a copy of the path and not one
    // they still need.
    return !FIXEDTEXT::isBlank(file);
}

// The word "close" in place of a file name ends a partly read file. Its status is dropped so that
// an error already being reported is not overwritten.
void closeReader(std::span<double> x, std::span<double> y) {
    std::string closing = "close";
    Element e;
    int32_t ignored = 0;
    ISOBLNRD(closing, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, x, y, ignored);
}

// The level a shore line was built for: the value of its first element
// above -5e37; false when no element carries one.
bool shoreLevel(const std::string& path, std::span<double> x, std::span<double> y, float& level,
                int32_t& status) {
    const bool held = TLVDATA.progressSwitch;
    TLVDATA.progressSwitch = true;  // the reader's own progress stays hidden
    std::string file = path;
    bool found = false;
    Element e;
    // Reads on to the end even after the level is found, so the reader finishes by itself and
    // needs no closeReader.
    while (next(file, e, x, y, status))
        if (!found && e.value > -5.0e37f) {
            level = e.value;
            found = true;
        }
    // Also reached after a read error, so the caller's progress setting is restored in either
    // case.
    TLVDATA.progressSwitch = held;
    return found;
}

// The choice list's entries in the installation's language.
std::vector<std::string> treatments() {
    // The order must match the codes tested by showsShore and showsDevastation: entry 5, " 2 + 3",
    // is code 5 and passes both, while entry 7 passes neither.
    static const char* german[] = {" integriert",       " View Wasserflaec", " View Devastation", "Blank Devastation",
                                   " View R + View D",  " View R +Blank D",  " nichts tun"};
    static const char* english_[] = {" integrated", " View waters", " View devast", "Blank devast",
                                     " 2 + 3",      " 2 + 4",       " do nothing"};
    std::vector<std::string> entries;
    for (int k = 0; k < 7; ++k) entries.push_back(FIXEDTEXT::fit(english() ? english_[k] : german[k], 17));
    return entries;
}

bool showsShore(int32_t code) {
    return code == 1 || code == 2 || code == 5 || code == 6;
}
bool showsDevastation(int32_t code) {
    return code >= 3 && code <= 6;
}

// The shore line of the water for its level: read the triangle count of
// its contour table's triangulation and construct.
bool construct(const std::string& geoout, const std::string& stem, float level, int32_t& status) {
    const std::string tri = geoout + "result/" + stem + ".tri";
    bool exists = false;
    if (!present(tri, exists) || !exists) {
        failPath(tri, status);
        return false;
    }
    int32_t n = 0;
    {
        std::ifstream in(tri, std::ios::binary);
        std::string head;
        // Stays -1 if the file cannot be opened or has no first line, so these cases fail the same
        // test as an unreadable number.
        int32_t flag = -1;
        if (in && std::getline(in, head)) GEOINT(head, n, flag);
        if (flag != 0 || n < 0) {
            failPath(tri, status);
            return false;
        }
    }
    // Once opened, the work area has to be closed on every way out below.
    AREABOPN("isorecon", status);
    if (status != 0) {
        fail(status);
        return false;
    }
    int64_t free = 0;
    AREAFR(free);
    if (free < 0) {
        int32_t closing = 0;
        AREABCLS("isorecon", closing);
        CatValues v;
        // A negative free count is the shortage in units of 8 bytes, turned into kilobytes rounded
        // up: -1000 gives (8000 + 1023) / 1024 = 8. The cap keeps the number to five digits.
        v.i(static_cast<int32_t>(std::min<int64_t>((8 * -free + 1023) / 1024, 99999)));
        CATMESS("ORVANTIE", 10, v, status);
        fail(status);
        return false;
    }
    bool ok = false;
    // The first size is at least 65535: 20000 triangles would give 60000 and are raised, 30000
    // give 90000.
    ISOHECON(stem, std::max(3 * n, 65535), n, 10000, level, 0.5, ok, status);
    int32_t closing = 0;
    AREABCLS("isorecon", closing);
    // The closing status counts only if the construction succeeded, so the first error is the one
    // reported.
    if (status == 0) status = closing;
    if (status != 0) {
        fail(status);
        return false;
    }
    // An incorrect contour is announced but is no failure: the run goes on with the next water.
    if (!ok) {
        std::string h;
        GETENCOD(level, h);
        DAFFIRM(FIXEDTEXT::fit((english() ? "Contour " + stem + " for" : "Kontur " + stem + " f\xFCr") + " " + h + " " +
                                   (english() ? " m is incorrect" : " m ist inkorrekt"),
                               80),
                1);
    }
    return true;
}

// The writer of the pit-contour file: the layer element ahead of the first
// element, a comment line ahead of every element.
struct PitWriter {
    std::string file;
    bool any = false;

    void element(std::string_view comment, int32_t np, int32_t pen, float value, int32_t first, int32_t second,
                 int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
                 int32_t& status) {
        // The layer element is written on first use, so a run with nothing to show never starts
        // the file.
        if (!any) {
            int32_t p = 0;
            LINEFILES.comments = 0;
            ISOBLNWT(file, 0, p, 0.0f, 0, 0, -1, english() ? "Reservoir" : "Wasserflaechen", {}, {}, status);
            if (status != 0) return;
            any = true;
        }
        // LINEFILES is shared with the writer, so the comment count is set anew before each
        // element; an empty comment sets it to 0.
        LINEFILES.comments = comment.empty() ? 0 : 1;
        LINEFILES.comment[0] = FIXEDTEXT::fit(comment, 72);
        ISOBLNWT(file, np, pen, value, first, second, kind, text, x, y, status);
    }
};

std::string codeComment(int32_t code) {
    return "*isel: " + std::to_string(code);
}

}  // namespace

// Cuts the name at its first underscore: "LAKE_2" becomes "LAKE", but "_A_B" stays whole because
// the underscore comes first. Names with the same stem share the same files.
std::string waterStem(std::string_view name) {
    std::string stem = FIXEDTEXT::trimRight(name);
    const size_t bar = stem.find('_');
    if (bar != std::string::npos && bar > 0) stem = stem.substr(0, bar);
    return FIXEDTEXT::trimRight(stem);
}

void ISOHREB(StandingWaterStep& step, int32_t& status) {
    status = 0;
    step.changed = false;
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return fail(status);
    const bool en = english();
    auto waters = step.waters;
    if (waters.size() > static_cast<size_t>(kMaxStandingWaters)) {
        // The treatments are kept for 250 waters: the further ones take no
        // part rather than taking another water's treatment.
        DAFFIRM(en ? "More than 250 standing waters: only the first 250 are treated."
                   : "Mehr als 250 Standgew\xE4sser: nur die ersten 250 werden behandelt.",
                1);
        waters = waters.first(static_cast<size_t>(kMaxStandingWaters));
    }
    const auto count = static_cast<int32_t>(waters.size());
    auto& S = STANDINGWATERS;
    // Without a reset, earlier answers stand and those waters are not asked about again.
    if (step.reset)
        for (int32_t k = 0; k < count; ++k) S.code[static_cast<size_t>(k)] = 0;
    const std::string title = en ? "Lake" : "Standgew\xE4sser";
    GEOWORK(FIXEDTEXT::fit(title, 32), 0.0f);

    // Decisions and shore lines.
    bool asked = false;
    const std::vector<std::string> entries = treatments();
    for (int32_t k = 1; k <= count; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        const std::string whole = FIXEDTEXT::trimRight(waters[i].first);
        const float level = waters[i].second;
        GEOWORK(title + " " + whole, 0.01f + 100.0f * static_cast<float>(k) / static_cast<float>(count));
        const std::string stem = waterStem(waters[i].first);
        char h[32];
        std::snprintf(h, sizeof h, "%6.1f", static_cast<double>(level));
        if (S.code[i] == 0) {
            const std::string prompt =
                en ? "What is to do with " + stem + " (" + h + " m) ?"
                   : "Wie soll " + stem + " (" + h + " m) im Isolinienplan behandelt werden ?";
            const int32_t chosen = GETSELKT(FIXEDTEXT::fit(prompt, 80), entries, 7, entries[0]);
            // A negative choice ends the whole step with a message, before the pit file is begun.
            if (chosen < 0) {
                CATMESS("ORVANTIE", 120, CatValues{}, status);
                return fail(status);
            }
            S.code[i] = chosen == 0 || chosen > 7 ? 6 : chosen;
            // Offered once per run, at the first question. Accepting overwrites the codes of all
            // later waters, including those already decided, so none of them is asked about.
            if (!asked && count > 1 &&
                DAFFIRM(en ? "Do you want this selection for all open-cut-mines ?"
                           : "Soll diese Wahl f\xFCr alle Restl\xF6" "cher \xFC" "bernommen werden ?",
                        2))
                for (int32_t j = k + 1; j <= count; ++j) S.code[static_cast<size_t>(j - 1)] = S.code[i];
            asked = true;
        }
        if (!showsShore(S.code[i])) continue;
        const std::string shore = geoout + "isoline/" + stem + ".blh";
        bool exists = false;
        if (!present(shore, exists)) return failPath(shore, status);
        if (exists) {
            float built = 0.0f;
            const bool levelled = shoreLevel(shore, step.x, step.y, built, status);
            if (status != 0) return fail(status);
            // A shore line within 0.1 of the wanted level is kept: built at 75.00 it serves 75.05,
            // but for 75.20 it is constructed anew.
            if (levelled && std::fabs(built - level) < 0.1f) continue;
            if (!levelled)
                DAFFIRM(en ? "The shore line " + shortenedPath(shore) + " carries no water level: it is constructed anew."
                           : "Die Uferlinie " + shortenedPath(shore) +
                                 " tr\xE4gt keinen Wasserstand: sie wird neu konstruiert.",
                        1);
            step.changed = true;
            std::error_code ec;
            // The old file goes first because the last pass copies whatever shore line it finds;
            // after an incorrect construction that would be one for the wrong level.
            if (!std::filesystem::remove(shore, ec) || ec) return failPath(shore, status);
        }
        // The error has already been reported inside construct, so fail is not called again.
        if (!construct(geoout, stem, level, status)) return;
    }
    GEOWORK(FIXEDTEXT::fit(title, 32), 100.0f);

    PitWriter pit{FIXEDTEXT::trimRight(step.pitFile)};
    // Devastation outlines: the label position of each water, the elements
    // of those treated 3 to 6.
    for (int32_t k = 1; k <= count; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        const std::string stem = waterStem(waters[i].first);
        std::string file = geoout + "isoline/" + stem + ".bln";
        Element e;
        // Outlines are read for every water, whatever its code, since codes 1 and 2 need the label
        // position too.
        while (next(file, e, step.x, step.y, status)) {
            // An element of kind 2 holds the label point; the element after it is the outline it
            // belongs to.
            if (e.kind == 2) {
                S.label[i] = true;
                S.labelX[i] = e.np > 0 ? step.x[0] : 0.0;
                S.labelY[i] = e.np > 0 ? step.y[0] : 0.0;
                if (!next(file, e, step.x, step.y, status)) break;
            } else {
                // An outline without a label element before it clears the flag, so the last
                // outline read decides.
                S.label[i] = false;
            }
            const auto n = static_cast<size_t>(e.np);
            // The limits start reversed. With a frame from 0 to 100 and no points, lx stays 100
            // and ux 0, so the test below drops the label and leaves the rest of this file unread.
            double lx = step.xmax, ux = step.xmin, ly = step.ymax, uy = step.ymin;
            for (size_t p = 0; p < n; ++p) {
                lx = std::min(lx, step.x[p]);
                ux = std::max(ux, step.x[p]);
                ly = std::min(ly, step.y[p]);
                uy = std::max(uy, step.y[p]);
            }
            if (lx >= ux || ly >= uy) {
                S.label[i] = false;
                closeReader(step.x, step.y);
                break;
            }
            if (!showsDevastation(S.code[i])) continue;
            pit.element(codeComment(S.code[i]), e.np, e.pen, 1.0e38f, 1, 1, e.kind, stem,
                        std::span<const double>(step.x).first(n), std::span<const double>(step.y).first(n), status);
            if (status != 0) {
                closeReader(step.x, step.y);
                abandonLineFile();
                return fail(status);
            }
        }
        if (status != 0) {
            abandonLineFile();
            return fail(status);
        }
    }
    // Shore lines and labels.
    for (int32_t k = 1; k <= count; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        const int32_t code = S.code[i];
        if (!showsShore(code)) continue;
        const std::string stem = waterStem(waters[i].first);
        const float level = waters[i].second;
        std::string file = geoout + "isoline/" + stem + ".blh";
        bool exists = false;
        // A missing shore line is accepted here, as after an incorrect construction; only a file
        // that cannot be examined stops the run.
        if (!present(file, exists)) {
            abandonLineFile();
            return failPath(file, status);
        }
        std::string comment = codeComment(code);
        // Code 1 also records the level: 75.5 gives "*isel: 1, h=   75.50".
        if (code == 1) {
            char h[32];
            std::snprintf(h, sizeof h, "%8.2f", static_cast<double>(level));
            comment = std::string("*isel: 1, h=") + h;
        }
        Element e;
        while (exists && next(file, e, step.x, step.y, status)) {
            const auto n = static_cast<size_t>(e.np);
            // The element's own value is replaced by -1.0e38, which lies below the -5.0e37 limit
            // that shoreLevel uses for a real level.
            pit.element(comment, e.np, e.pen, -1.0e38f, e.first, e.second, e.kind, " ",
                        std::span<const double>(step.x).first(n), std::span<const double>(step.y).first(n), status);
            if (status != 0) {
                closeReader(step.x, step.y);
                break;
            }
        }
        if (status == 0 && S.label[i]) {
            const double lx = S.labelX[i], ly = S.labelY[i];
            // The label is written as kind 2, the kind the outline pass reads as a label point,
            // and carries the water level as its value.
            pit.element("", 1, 1, level, 1, -1, 2, stem, std::span(&lx, 1), std::span(&ly, 1), status);
            S.label[i] = false;
        }
        if (status != 0) {
            abandonLineFile();
            return fail(status);
        }
    }
    if (pit.any) {
        int32_t pen = 0;
        // A blank name finishes the pit file; this is done only if an element has started it.
        LINEFILES.comments = 0;
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) {
            abandonLineFile();
            return fail(status);
        }
    }
}

}  // namespace TLV
