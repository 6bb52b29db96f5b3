/*
 * Decides which lakes a contour map shows and keeps their water outlines on disk in step with
 * their levels. ISOREBRD empties LAKE_TABLE, takes the lakes from the saved array, gets the
 * configuration and activates those that matter for the map's layers and lie near its window. The
 * position of a name in LAKE_TYPES.names is the lake's number and also its place in LAKE_TABLE, so
 * the configuration has to be read before any lake is entered. keepOutlineCurrent then rebuilds an
 * outdated outline from a triangulation; ISOREB calls it again later under its own rules.
 */
#include "isorebrd.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "geoisol_services.h"
#include "isoline_state.h"
#include "isorecon.h"
#include "foundation/formats/lake_files_layout.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "seencfg.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"

namespace GEOISOL {

// A record is in use when active is above 0; a level of -1e38 means none. A record may hold a name
// and still be inactive.
LakeTable LAKE_TABLE;

void resetLakeTable() {
    LAKE_TABLE = LakeTable{};
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

// Shows the path, cut to 64 characters, and makes sure the status is positive, so callers can
// return false right after it without setting one.
void pathFault(std::string_view path, int32_t& status, std::string_view owner = "isorebrd") {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(path), 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    if (status <= 0) status = 1;
    CATERR(owner);
}

// A failed inquiry counts as "not there". Where such a failure must be reported, variant and
// keepOutlineCurrent ask the file system themselves.
bool present(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

// Closes an element file the reader still holds.
void closeReader(std::span<double> x, std::span<double> y) {
    std::string closing = "close";
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, ignored = 0;
    float value = 0.0f;
    std::string text;
    TLV::ISOBLNRD(closing, np, pen, value, first, second, kind, text, x, y, ignored);
}

// Whether a line element of the pit contour has a point within 500 m of the
// map window (strictly).
bool nearTheMap(const std::string& path, const std::array<double, 4>& w, std::span<double> x, std::span<double> y,
                int32_t& status) {
    std::string name = path;
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status != 0) return false;
        // At the end of the file the reader has blanked the name, and no closing call is needed.
        if (FIXEDTEXT::isBlank(name)) return false;
        if (kind != 0) continue;
        const auto n = static_cast<size_t>(std::clamp<int32_t>(np, 0, static_cast<int32_t>(std::min(x.size(), y.size()))));
        for (size_t k = 0; k < n; ++k)
            if (x[k] > w[0] - 500.0 && x[k] < w[1] + 500.0 && y[k] > w[2] - 500.0 && y[k] < w[3] + 500.0) {
                closeReader(x, y);
                return true;
            }
    }
}

// The lake's type for the map: its layer's column, else the smallest over
// the theme columns or the selected layers.
int32_t mapType(int32_t lake, int32_t layer, const LayerTable& layers, bool themesPresent,
                std::span<const int32_t> themes) {
    // A map of one layer takes its column directly, without a search for the smallest.
    if (layer != 0) return LAKE_TYPES.type(lake, layer);
    int32_t t = 4;
    if (themesPresent) {
        const auto n = static_cast<int32_t>(std::min<size_t>(themes.size(), kLakeColumns));
        for (int32_t m = 1; m <= n; ++m) t = std::min(t, LAKE_TYPES.type(lake, m));
        return t;
    }
    // When the number of main layers is not known, all kLakeColumns columns are searched; the
    // start value 4 remains if none is selected.
    const int32_t n = GEOISOL_LAKES.mainLayers > 0 ? std::min(GEOISOL_LAKES.mainLayers, kLakeColumns) : kLakeColumns;
    for (int32_t l = 1; l <= n; ++l)
        if (layers.selected(l, 0)) t = std::min(t, LAKE_TYPES.type(lake, l));
    return t;
}

// The lakes configuration: read, or created on request; false when the map
// goes without lakes (or after a failure).
bool configuration(const std::string& out, std::span<const float> saved, int32_t columns, std::string_view mapName,
                   bool themesPresent, std::span<const int32_t> themes, int32_t& status) {
    const std::string name = themesPresent ? "seen_isoth.cfg" : "seen.cfg";
    std::string file = out + "isoline/" + name;
    int32_t themeCount = static_cast<int32_t>(themes.size());
    auto read = [&](bool& exists) {
        if (themesPresent)
            SEENCFG_ISOTH_RD(file, exists, mapName, themes, themeCount, status);
        else
            SEENCFG_RD(file, exists, mapName, GEOISOL_LAKES.mainLayers, status);
        if (status != 0) CATERR("isorebrd");
        return status == 0;
    };
    bool exists = present(file);
    if (exists) return read(exists);
    const bool en = english();
    // An unattended series takes the dialog's default (the lakes are not
    // drawn) and says so in its closing box.
    if (ISOLINE_STATE.seriesRunning) {
        ISOLINE_STATE.noteForSeries(en ? "isoline/" + name + " not found: the lakes are not drawn"
                                       : "isoline/" + name + " nicht gefunden: die Seen werden nicht gezeichnet");
        return false;
    }
    // Repeats until the file is found or given up. Choice 1 creates it and choice 2 expects it to
    // have been copied in; both then go through the same read, so a creation that left no file
    // brings the dialog back. Any other answer drops the lakes.
    for (;;) {
        int32_t choice = 3;
        const std::string shown = FIXEDTEXT::trimRight(file);
        TLV::SHOWSEENCFG(en ? "File " + shown + " could not be found. Please choose an option below how to proceed."
                            : "Datei " + shown +
                                  " wurde nicht gefunden. Bitte w\xE4hlen Sie eine Option, wie weiter verfahren "
                                  "werden soll.",
                         en ? "Create and use a new file" : "Datei neu erstellen und verwenden",
                         en ? "File was copied into the folder isoline and can be used"
                            : "Datei wurde in den Ordner Isoline kopiert und kann nun verwendet werden",
                         en ? "Do not use the file (lakes will not be displayed)"
                            : "Datei nicht verwenden (Seefl\xE4" "chen werden nicht dargestellt)",
                         en ? "Reading file " + name : "Einlesen der Datei " + name, choice);
        if (choice != 1 && choice != 2) return false;
        if (choice == 1) {
            int32_t written = 0;
            if (themesPresent)
                SEENCFG_ISOTH_CR(saved, columns, themes, file, written);
            else
                SEENCFG_CR(saved, columns, GEOISOL_LAKES.mainLayers, file, written);
        }
        exists = false;
        if (!read(exists)) return false;
        if (exists) return true;
    }
}

// The triangulation variant of the lake to build from: its path (empty
// when no folder holds one; the information then names the places looked
// at); false after a message (Cancel in the choice of variants, a failed
// inquiry).
bool variant(const std::string& out, const std::string& alternative, const std::string& lake, float level,
             const OutlineRules& rules, std::string& path, char& chosen, int32_t& status) {
    path.clear();
    // The order matters: with a single variant found the first hit is used, and the choice list
    // keeps this order.
    const std::string letters = "i123456789";
    std::vector<char> found;
    std::vector<std::string> looked;
    std::string folder;
    for (const std::string& root : {out, alternative}) {
        if (root.empty()) continue;
        folder = root;
        // One place is noted for each folder, under the ending .tri, to stand for all the variants
        // tried there.
        looked.push_back(root + "result/" + lake + ".tri");
        for (const char v : letters) {
            const std::string p = root + "result/" + lake + ".tr" + v;
            std::error_code ec;
            const bool e = std::filesystem::exists(p, ec);
            if (ec) {
                pathFault(p, status, rules.owner);
                return false;
            }
            if (e) found.push_back(v);
        }
        // Leaving the loop here keeps folder at the root where the variants were found; the path
        // is built from it at the end.
        if (!found.empty()) break;
    }
    if (found.empty()) {
        if (ISOLINE_STATE.seriesRunning) {
            // Unattended: the closing box names the lake with the notes of
            // the series, and every place looked at.
            std::string places;
            for (const std::string& p : looked) places += (places.empty() ? "" : english() ? " or " : " oder ") + p;
            ISOLINE_STATE.noteForSeries(english() ? "lake " + lake + ": no triangulation at " + places +
                                                        ", the lake is not drawn"
                                                  : "See " + lake + ": keine Triangulation unter " + places +
                                                        ", der See wird nicht gezeichnet");
        } else {
            LAKEFILES::noteNoTriangulation(lake, looked);
        }
        return true;
    }
    chosen = found.front();
    // The variant i is left out of the list when others exist. If i, 1 and 3 are found for lake
    // S01, the entries are S01.bl1 and S01.bl3, with S01.bl3 proposed. The list cannot be empty,
    // because i occurs at most once among two or more hits.
    if (found.size() > 1) {
        std::vector<std::string> entries;
        for (const char v : found)
            if (v != 'i') entries.push_back(FIXEDTEXT::fit(lake + ".bl" + v, 10));
        std::string text;
        TLV::GETENCOD(level, text);
        const std::string prompt = (english() ? "Select open-cut mine contour (" : "Welche Restlochkontur soll verwendet werden (") +
                                   FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text)) + " m)";
        const int32_t k = TLV::GETSELKT(prompt, entries, static_cast<int32_t>(entries.size()), entries.back());
        // A negative answer is Cancel and ends with the message named by the caller's rules; an
        // answer of 0 or beyond the list takes the first entry.
        if (k < 0) {
            CATMESS(rules.cancelSection, rules.cancelNumber, CatValues{}, status);
            if (status <= 0) status = 1;
            CATERR(rules.owner);
            return false;
        }
        const std::string& e = entries[static_cast<size_t>(k >= 1 && k <= static_cast<int32_t>(entries.size()) ? k - 1 : 0)];
        // The entry was padded to 10 characters, so the blanks must go before its last character
        // can serve as the variant.
        chosen = FIXEDTEXT::trimRight(e).back();
    }
    path = folder + "result/" + lake + ".tr" + chosen;
    return true;
}

}  // namespace

// The first element with a real value gives the level, and the rest of the file is not read.
// Without one the result is false and level keeps what the caller put in.
bool outlineLevel(const std::string& path, std::span<double> x, std::span<double> y, float& level, int32_t& status) {
    std::string name = path;
    bool levelled = false;
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        TLV::ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status != 0 || FIXEDTEXT::isBlank(name)) break;
        if (value > -5e37f) {
            level = value;
            levelled = true;
            closeReader(x, y);
            break;
        }
    }
    return levelled;
}

void ISOREBRD(std::string_view gaugeArray, int32_t layer, std::span<double> chunk1, std::span<double> chunk2,
              const LayerTable& layers, std::string_view mapName, bool themesPresent,
              std::span<const int32_t> themes, bool& continueFlag, int32_t& status) {
    status = 0;
    // Turned false at one place below, when the user declines to go on without a contour file;
    // failures show in the status instead.
    continueFlag = true;
    // Whatever happens below, no lake of an earlier map stays active.
    const int32_t asked = LAKE_TABLE.missingAsked;
    LAKE_TABLE = LakeTable{};
    LAKE_TABLE.missingAsked = asked;
    // 1. The map window, the saved array, the folders.
    std::array<double, 4> window = {-1e300, 1e300, -1e300, 1e300};
    if (const int32_t limits = MEMNR(ARR::limits); limits != 0) {
        MEMRDD(limits, window, status);
        if (status != 0) return CATERR("isorebrd");
    }
    const int32_t index = MEMNR(gaugeArray);
    // No saved array means no lakes; the table is already empty, so the caller finds none active.
    if (index == 0) return;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return CATERR("isorebrd");
    // 4 values a column, one column per saved record.
    const int32_t columns = d1 == 4 ? std::max(d2, 1) : std::max(d1, 0) * std::max(d2, 1) / 4;
    std::vector<float> saved(static_cast<size_t>(std::max(d1, 0)) * static_cast<size_t>(std::max(d2, 1)));
    MEMRDR(index, saved, status);
    if (status != 0) return CATERR("isorebrd");
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return CATERR("isorebrd");
    std::string alternative;
    TLV::ISOFALTER(alternative, status);
    if (status != 0) return CATERR("isorebrd");
    alternative = FIXEDTEXT::trimRight(alternative);
    // 2. The lakes configuration; a map whose saved array holds no lake
    // asks nothing about it.
    const std::vector<SavedLake> lakes = savedLakes(saved, columns);
    if (lakes.empty()) return;
    if (!configuration(out, saved, columns, mapName, themesPresent, themes, status)) return;
    // 4. The lakes of the saved array.
    std::array<bool, kLakeNames> handled{};
    for (const SavedLake& l : lakes) {
        const auto at = std::find(LAKE_TYPES.names.begin(), LAKE_TYPES.names.end(), l.name);
        // A lake the configuration does not know has no number and is left out.
        if (at == LAKE_TYPES.names.end()) continue;
        const auto p = static_cast<int32_t>(at - LAKE_TYPES.names.begin()) + 1;
        // Raised before the type is looked at, so the number also covers lakes that end up
        // inactive; loops up to it must check each record.
        LAKE_TABLE.highest = std::max(LAKE_TABLE.highest, p);
        const int32_t type = mapType(p, layer, layers, themesPresent, themes);
        bool& done = handled[static_cast<size_t>(p - 1)];
        if (done) continue;
        done = true;
        LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(p - 1)];
        // The name is entered before the tests below, so a lake that fails one of them is known
        // but inactive.
        r = LakeRecord{l.name, -1e38f, 0.0f};
        if (type >= 4) continue;
        const std::string lake = FIXEDTEXT::trimRight(l.name);
        std::string contour = out + "isoline/" + lake + ".bln";
        if (!present(contour) && !alternative.empty()) contour = alternative + "isoline/" + lake + ".bln";
        if (!present(contour)) {
            if (ISOLINE_STATE.seriesRunning) {
                // Unattended: the lake goes without its outline, as after
                // "continue", and the closing box names it.
                ISOLINE_STATE.noteForSeries(english() ? "lake " + lake + ": isoline/" + lake +
                                                            ".bln not found, the lake is not drawn"
                                                      : "See " + lake + ": isoline/" + lake +
                                                            ".bln nicht gefunden, der See wird nicht gezeichnet");
            } else if (++LAKE_TABLE.missingAsked <= 3) {
                const bool go = TLV::DAFFIRM(english() ? "File " + lake + ".bln not found, continue?"
                                                       : "Datei " + lake + ".bln nicht gefunden, fortfahren?",
                                             3);
                if (!go) {
                    continueFlag = false;
                    return;
                }
            }
            continue;
        }
        const bool near = nearTheMap(contour, window, chunk1, chunk2, status);
        // Must come before the test of near, which is false after a read failure too.
        if (status != 0) return CATERR("isorebrd");
        if (!near) continue;
        // The level is rounded to one decimal: 101.27 gives 1012.7, then 1013, then 101.3. The
        // rounded level is used for the outline and later for the grid, so both agree.
        r.level = static_cast<float>(std::round(10.0 * static_cast<double>(l.level)) / 10.0);
        r.active = 1.0f;
    }
    // 6. An outline current for each active lake's level.
    const OutlineRules rules{"isorebrd", false, "TALVERON", 100};
    for (int32_t i = 1; i <= LAKE_TABLE.highest; ++i) {
        LakeRecord& r = LAKE_TABLE.lakes[static_cast<size_t>(i - 1)];
        if (r.active <= 0.0f) continue;
        bool outlined = true;
        // The failure has been reported under this name already, so a further CATERR would repeat
        // it.
        if (!keepOutlineCurrent(r.name, r.level, out, alternative, rules, chunk1, chunk2, outlined, status)) return;
        if (!outlined) r = LakeRecord{r.name, -1e38f, 0.0f};
    }
}

// False means a failure that was reported under the owner in the rules. True with outlined false
// means that there is nothing to build from, and the caller should make the lake inactive. Where
// no file of a matching level exists, the new one is built from the triangulation variant.
bool keepOutlineCurrent(std::string_view name, float level, const std::string& out, const std::string& alternative,
                        const OutlineRules& rules, std::span<double> x, std::span<double> y, bool& outlined,
                        int32_t& status) {
    outlined = true;
    const std::string lake = FIXEDTEXT::trimRight(name);
    const std::string outline = out + "isoline/" + lake + ".blh";
    std::error_code ec;
    const bool onDisk = std::filesystem::exists(outline, ec);
    if (ec) {
        pathFault(outline, status, rules.owner);
        return false;
    }
    if (onDisk) {
        float d = 0.0f;
        const bool levelled = outlineLevel(outline, x, y, d, status);
        if (status != 0) {
            CATERR(rules.owner);
            return false;
        }
        // Levels less than 0.1 apart count as the same: an outline at 101.3 serves a level of
        // 101.35, while one at 101.6 is rebuilt. An outline without any level is rebuilt as well.
        if (levelled && std::fabs(d - level) < 0.1f) return true;
        // An outdated outline stays until ISORECON puts its replacement in
        // place whole.
    }
    std::string tri;
    char v = 'i';
    if (!variant(out, alternative, lake, level, rules, tri, v, status)) return false;
    // Nothing to build the outline from: the lake is left out of the map
    // (an outdated outline stays on disk for its own level).
    if (tri.empty()) {
        outlined = false;
        return true;
    }
    std::ifstream in(tri, std::ios::binary);
    std::string head;
    int32_t triangles = 0, points = 0;
    if (!in || !std::getline(in, head)) {
        pathFault(tri, status, rules.owner);
        return false;
    }
    // The file is opened in binary mode, so a line end of two characters leaves a carriage return
    // that would spoil the last field.
    if (!head.empty() && head.back() == '\r') head.pop_back();
    // The first record holds the triangle count, and the point count in
    // its second field; a record with the triangle count only gives no
    // point count (the capacity for the points is then the least one). A
    // record whose counts do not read is a damaged file.
    const bool countOnly = FIXEDTEXT::isBlank(FIXEDTEXT::fit(head, 2 * LAKEFILES::kTriangleField)
                                                  .substr(LAKEFILES::kTriangleField));
    const std::string counts = countOnly ? FIXEDTEXT::fit(head, LAKEFILES::kTriangleField) + "         0" : head;
    if (FIXEDTEXT::isBlank(head) || !LAKEFILES::readTriangulationCounts(counts, triangles, points)) {
        pathFault(tri, status, rules.owner);
        return false;
    }
    // Just the first record is needed here; the file is released before ISORECON starts on the
    // triangulation.
    in.close();
    AREABOPN("isorecon", status);
    if (status != 0) {
        CATERR(rules.owner);
        return false;
    }
    bool closed = false;
    // ISORECON gets the lake as three characters and a blank, with the variant passed separately.
    const std::string name4 = FIXEDTEXT::fit(lake, 3) + " ";
    // The tolerance grows from try to try, and the loop ends at the first closed outline, at a
    // failure, or after one try when the rules allow no retry.
    for (const double tol : {0.05, 20.0, 50.0}) {
        // The capacity for points is one and a half times their count but at least 32767: 40000
        // points give 60000, while a record without a point count gives 32767.
        ISORECON(name4, v, std::max(3 * points / 2, 32767), triangles, 10000, level, tol, closed, status);
        if (status != 0 || closed || !rules.retry) break;
    }
    // The area is closed after a failed build too. The result of closing goes into a variable of
    // its own and counts only when the build succeeded, so the first error is the one reported.
    int32_t closing = 0;
    AREABCLS("isorecon", closing);
    if (status == 0) status = closing;
    if (status != 0) {
        CATERR(rules.owner);
        return false;
    }
    // An outline that stays open after the last tolerance is announced but is not a failure: the
    // result is still true and the lake stays in the map.
    if (rules.retry && !closed) {
        std::string text;
        TLV::GETENCOD(level, text);
        const bool en = english();
        lakeBox((en ? "Contour " : "Kontur ") + lake + (en ? " for " : " f\xFCr ") +
                FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text)) + (en ? "  m is incorrect" : "  m ist inkorrekt"));
    }
    return true;
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(lake_table, GEOISOL::resetLakeTable)
