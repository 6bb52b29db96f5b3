// Listings of the build: the coupling matrix, the grid cell of every finite
// volume for the random-walk transport, and the fault factors.
//
// All are files below the output folder, written under a temporary
// name beside their final name and renamed over it once complete, so that a
// failed write never leaves half a listing in place of a whole one.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

// The magnifier as one character (narrow layout) or a two-digit number.
std::string magnifierField(int32_t b, bool wide) {
    // The position in the string is the magnifier number: 0 gives a blank, 10 gives "a" and 31
    // "v". Numbers outside the string become "*" in the narrow layout.
    static constexpr std::string_view kCharacters = " 123456789abcdefghijklmnopqrstuv";
    if (wide) return EDIT::I(b, 2);
    return b >= 0 && b < static_cast<int32_t>(kCharacters.size()) ? std::string(1, kCharacters[b]) : "*";
}

bool wideLayout() {
    return RUN.magnifierMode == MagnifierMode::Wide;
}

// Magnifier, column, row and layer of the volume's cell.
std::string cellText(const VolumeCell& cell) {
    // The text takes 9 characters in the narrow layout and 10 in the wide one; the paddings of the
    // callers are reckoned from these widths.
    return magnifierField(cell.magnifier, wideLayout()) + EDIT::I(cell.c, 3) + EDIT::I(cell.r, 3) +
           EDIT::I(cell.s, 2);
}

// The 22-character volume column of the coupling-matrix listing.
std::string volumeColumn(int32_t v, const VolumeCell& cell) {
    std::string text = EDIT::I(v, 7);
    if (cell.entry == 0) {
        // The padding evens out the wider magnifier field: 7 + 3 + 9 and 7 + 2 + 10 both end at
        // column 19.
        text.append(wideLayout() ? 2 : 3, ' ');
        text += cellText(cell);
    } else {
        text += ' ';
        text += cellText(cell);
        text += 'x';
        text += EDIT::I(cell.sx, 1);
        text += EDIT::I(cell.sy, 1);
    }
    return FIXEDTEXT::fit(text, 22);
}

// The 12-character neighbour field. A sub-volume in the wide layout drops
// the "x" before its sub-position, as the 12-character volume names do.
std::string neighbourField(const VolumeCell& cell) {
    if (cell.entry == 0) {
        // Both layouts come to 12 characters, 2 + 9 + 1 or 1 + 10 + 1. The listing has no other
        // alignment, so a change of one width shifts the columns after it.
        std::string text(wideLayout() ? 1 : 2, ' ');
        text += cellText(cell);
        text += ' ';
        return text;
    }
    return cellText(cell) + (wideLayout() ? "" : "x") + EDIT::I(cell.sx, 1) + EDIT::I(cell.sy, 1);
}

// A listing file replaced safely (SAFEFILE): written beside the target and
// renamed over it when complete.
class ListingFile {
  public:
    // A failed start is only remembered here: line() then does nothing and finish() returns false,
    // so callers need to check just once, at the end. errno is cleared first so that an older
    // error is not reported as the cause, and EIO stands in when no cause is set.
    explicit ListingFile(const std::string& target) {
        errno = 0;
        if (!SAFEFILE::begin(target, false, file_)) error_ = errno != 0 ? errno : EIO;
    }
    // An early return before finish() thus leaves no temporary file behind. Copying is ruled out
    // because two objects would otherwise discard or commit the same file.
    ~ListingFile() { SAFEFILE::discard(file_); }
    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;

    void line(std::string_view text) {
        // The first write error stays; later lines are dropped, so errorText() names the original
        // cause.
        if (!file_.active() || error_ != 0) return;
        std::FILE* f = UNITS::handle(file_.unit);
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputc('\n', f) == EOF)
            error_ = errno != 0 ? errno : EIO;
    }
    // Puts the file in place; false after any failure (the temporary file
    // is then removed and the target left as it was).
    bool finish() {
        if (!file_.active()) return false;
        if (error_ != 0) {
            SAFEFILE::discard(file_);
            return false;
        }
        // Putting the file in place can fail even when all lines were accepted, so its error is
        // taken afresh.
        errno = 0;
        if (!SAFEFILE::commit(file_)) {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        return true;
    }
    std::string errorText() const { return std::strerror(error_ != 0 ? error_ : EIO); }

  private:
    SAFEFILE::Replacement file_;
    int error_ = 0;
};

void outputMessage(int32_t number, const std::string& path, int32_t& status) {
    CatValues values;
    values.a(path, 64);
    CATMESS("OUTPUT", number, values, status);
}

// Puts a listing in place and says so (OUTPUT 50); a failure shows OUTPUT
// 30 and leaves a positive status. False after a failure.
bool finishListing(ListingFile& file, const std::string& path, int32_t& status) {
    if (!file.finish()) {
        outputMessage(30, path, status);
        // The message may already have set a status; 4 is used only when it left 0, since the
        // callers take 0 for success.
        if (status == 0) status = 4;
        return false;
    }
    // The success message gets a status of its own, so it cannot turn a finished listing into a
    // failure.
    int32_t messageStatus = 0;
    outputMessage(50, path, messageStatus);
    return true;
}

}  // namespace

// A record has 8 words: word 0 is the 1-based start of the volume's neighbours in entries, words 1
// to 6 are the counts of the six neighbour groups in the order of the heading. The groups follow
// one another in entries without gaps.
void WRTCPLMTX(std::span<const int32_t> divizu, std::span<const int32_t> records,
               std::span<const int32_t> entries, int32_t& status) {
    status = 0;
    std::string folder;
    if (!listingFolder("input", folder, status)) {
        CATERR("wrtcplmtx");
        return;
    }
    // The number counts the calls of the run, so a later listing does not replace an earlier one:
    // comatrix.txt, then comatrix1.txt, then comatrix2.txt. It is taken before the file is
    // written, so a failed listing uses one up too.
    const int32_t call = DIVIERDATA.couplingListings++;
    const std::string path =
        folder + (call == 0 ? std::string("comatrix.txt") : "comatrix" + std::to_string(call) + ".txt");
    const int32_t N = static_cast<int32_t>(divizu.size());
    const std::string caption = "Write comatrix.txt";
    GEOWORK(caption, 0.0f);
    ListingFile file(path);
    file.line("  Index  fin.Volumen    Nachbar->x   Nachbar->y   Nachbar->z   Nachbar<-x   Nachbar<-y   Nachbar<-z");
    int32_t shown = -1;
    for (int32_t v = 1; v <= N; ++v) {
        const float percent = static_cast<float>(v) * 100.0f / static_cast<float>(N) + 0.1f;
        // The display is refreshed only when the whole percent changes; starting from -1 makes the
        // first volume show.
        if (static_cast<int32_t>(percent) != shown) {
            GEOWORK(caption, percent);
            shown = static_cast<int32_t>(percent);
        }
        const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
        const std::string column = volumeColumn(v, unpackVolume(divizu[static_cast<size_t>(v - 1)]));
        int32_t lines = 0;
        // A volume takes as many lines as its largest group has neighbours; shorter groups are
        // filled with blanks.
        for (int32_t g = 0; g < 6; ++g) lines = std::max(lines, rec[1 + g]);
        if (lines == 0) {
            file.line(FIXEDTEXT::trimRight(column));
            continue;
        }
        for (int32_t i = 1; i <= lines; ++i) {
            std::string text = column;
            int32_t start = rec[0];
            for (int32_t g = 0; g < 6; ++g) {
                if (g > 0) text += ' ';
                if (i <= rec[1 + g]) {
                    // Both start and i count from 1, hence the 2. With start 11 and counts 2 and
                    // 1, the first group reads entries[10] and entries[11], and the second, whose
                    // start is 13, reads entries[12].
                    const int32_t w = entries[static_cast<size_t>(start + i - 2)];
                    // A neighbour number outside 1 to N is shown as an empty VolumeCell instead of
                    // being looked up in divizu.
                    const VolumeCell cell =
                        w >= 1 && w <= N ? unpackVolume(divizu[static_cast<size_t>(w - 1)]) : VolumeCell{};
                    text += neighbourField(cell);
                } else {
                    text += std::string(12, ' ');
                }
                // The start moves on by the full count even when this line shows nothing of the
                // group, as the next group begins behind it.
                start += rec[1 + g];
            }
            file.line(text);
        }
    }
    GEOWORK(caption, 100.0f);
    if (!finishListing(file, path, status)) CATERR("wrtcplmtx");
}

void WRTIDRWLK(std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    std::string folder;
    if (!listingFolder("save", folder, status)) {
        CATERR("wrtidrwlk");
        return;
    }
    const std::string path = folder + "rwaindex";
    const int32_t N = static_cast<int32_t>(divizu.size());
    ListingFile file(path);
    file.line(EDIT::I(N, 8) + "  fin.volumen");
    for (int32_t v = 1; v <= N; ++v)
        file.line(EDIT::I(v, 8) + "  " + cellText(unpackVolume(divizu[static_cast<size_t>(v - 1)])));
    // Unlike finishListing, this branch leaves status as it is, so the caller does not see a
    // failed write as an error; the cause goes to the log, cut to 300 characters.
    if (!file.finish()) {
        // The build goes on without the file.
        ERRORLOGMOD::OUTMESS((path + ": " + file.errorText()).substr(0, 300));
        CATERR("wrtidrwlk");
        return;
    }
    int32_t messageStatus = 0;
    outputMessage(50, path, messageStatus);
}

namespace {

// The 13-character name of a volume in the fault factor listings.
std::string faultName(const VolumeCell& cell) {
    static constexpr std::string_view kCharacters = " 123456789abcdefghijklmnopqrstuv";
    std::string code;
    if (wideLayout()) {
        // The global grid is blank here, where magnifierField would print a 0 in the wide layout.
        code = cell.magnifier == 0 ? "  " : EDIT::I(cell.magnifier, 2);
    } else {
        code = cell.magnifier >= 0 && cell.magnifier < static_cast<int32_t>(kCharacters.size())
                   ? std::string(1, kCharacters[static_cast<size_t>(cell.magnifier)])
                   : "*";
    }
    const std::string place = EDIT::I(cell.c, 3) + EDIT::I(cell.r, 3) + EDIT::I(cell.s, 2);
    if (cell.entry != 0)
        return FIXEDTEXT::fit(code + place + "x" + EDIT::I(cell.sx, 1) + EDIT::I(cell.sy, 1), 13);
    // The extra blank of the narrow layout puts column, row and layer of a whole cell at the same
    // place as in the wide layout, behind two characters.
    return FIXEDTEXT::fit((wideLayout() ? "" : " ") + code + place, 13);
}

// A fault factor in 12 columns, one digit before the point and four after
// (every single fits them).
std::string factorField(float value) {
    char text[32];
    // For example, 0.05 becomes "5.0000E-02" with two blanks before it.
    std::snprintf(text, sizeof text, "%12.4E", static_cast<double>(value));
    return text;
}

// The layer index of a volume for the layer files (0 for a sub-volume or a
// layer beyond 99): a magnifier volume lies in the layer of its global cell.
int32_t faultLayer(const VolumeCell& cell) {
    if (cell.entry != 0) return 0;
    // The limit of 99 fits both the 100 flags in marked, whose place 0 stays free, and the
    // two-digit file names.
    return cell.k >= 1 && cell.k <= 99 ? cell.k : 0;
}

}  // namespace

// The factors of a volume lie in the order of its x, y and z neighbours, beginning at the 1-based
// position in pavindst. Declining the first question ends the routine with status 0 and no file;
// declining the second keeps the matrix file and omits the layer files.
void PAVSTOWT(std::span<const int32_t> divizu, std::span<const int32_t> divindst, std::span<const float> factors,
              std::span<const int32_t> divindex, std::span<const int32_t> pavindst, int32_t& status) {
    status = 0;
    const bool english = INSTALL.language == 1;
    const int32_t N = static_cast<int32_t>(divizu.size());
    auto fail = [&]() { CATERR("pavstowt"); };
    auto cellOf = [&](int32_t v) { return unpackVolume(divizu[static_cast<size_t>(v - 1)]); };
    // A position behind the end of factors counts as 1, which means no perturbation. With empty
    // factors the matrix file holds only its heading and no layer is marked.
    auto factor = [&](size_t p) { return p < factors.size() ? factors[p] : 1.0f; };

    // 1.
    if (!AFFIRM(english ? "Do you want to write the perturbation matrix" : "Soll die Stoerungsmatrix ausgegeben werden",
                false))
        return;
    // 2. - 5. The matrix file.
    std::string input;
    if (!listingFolder("input", input, status)) return fail();
    const std::string matrixPath = input + "stmatrix.txt";
    {
        ListingFile file(matrixPath);
        file.line(" f.Volumen     Nachbar->x    Nachbar->y    Nachbar->z    Stoerung x  Stoerung y  Stoerung z");
        Progress progress("Write stmatrix.txt");
        progress.at(0.0f);
        for (int32_t v = 1; v <= N; ++v) {
            progress.at(100.0f * static_cast<float>(v) / static_cast<float>(N) + 0.1f);
            const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
            const std::string own = faultName(cellOf(v));
            const int32_t rows = std::max({rec[1], rec[2], rec[3], 0});
            for (int32_t i = 1; i <= rows; ++i) {
                std::array<std::string, 3> names, values;
                // A start below 1 is read as 1 before it is turned into a 0-based position. With a
                // start of 5 and counts 2 and 1, the x factors are factors[4] and factors[5], and
                // the y factor is factors[6].
                size_t position = static_cast<size_t>(std::max(pavindst[static_cast<size_t>(v - 1)], 1) - 1);
                int32_t start = rec[0];
                bool any = false;
                for (int32_t d = 0; d < 3; ++d) {
                    names[static_cast<size_t>(d)] = std::string(13, ' ');
                    values[static_cast<size_t>(d)] = std::string(12, ' ');
                    const int32_t count = rec[1 + d];
                    if (i <= count) {
                        const int32_t w = divindex[static_cast<size_t>(start + i - 2)];
                        const float f = factor(position + static_cast<size_t>(i - 1));
                        // The comparison with 1 is exact, so even a tiny deviation is listed.
                        // Neighbours with factor 1 stay blank, which keeps the columns of the
                        // others in place.
                        if (w >= 1 && w <= N && f != 1.0f) {
                            names[static_cast<size_t>(d)] = faultName(cellOf(w));
                            values[static_cast<size_t>(d)] = factorField(f);
                            any = true;
                        }
                    }
                    // Neighbours and factors advance together; if only one moved on, the y and z
                    // names would stand beside foreign factors.
                    start += count;
                    position += static_cast<size_t>(std::max(count, 0));
                }
                // Lines without a single perturbation are left out, so a volume may be missing
                // from the file altogether.
                if (any)
                    file.line(" " + own + " " + names[0] + " " + names[1] + " " + names[2] + values[0] + values[1] +
                              values[2]);
            }
        }
        progress.at(100.0f);
        if (!finishListing(file, matrixPath, status)) return fail();
    }

    // 6. Layers with x or y factors other than 1.
    std::array<bool, 100> marked{};
    auto horizontalFault = [&](int32_t v) {
        const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
        const size_t first = static_cast<size_t>(std::max(pavindst[static_cast<size_t>(v - 1)], 1) - 1);
        // The y factors directly follow the x factors, so one range covers both; z factors do not
        // mark a layer.
        for (size_t p = first; p < first + static_cast<size_t>(std::max(rec[1], 0) + std::max(rec[2], 0)); ++p)
            if (factor(p) != 1.0f) return true;
        return false;
    };
    int32_t markedLayers = 0;
    for (int32_t v = 1; v <= N; ++v) {
        const int32_t L = faultLayer(cellOf(v));
        // The test for a marked layer comes before the search through the factors, so a layer is
        // counted once and the search is spared for its remaining volumes.
        if (L == 0 || marked[static_cast<size_t>(L)] || !horizontalFault(v)) continue;
        marked[static_cast<size_t>(L)] = true;
        ++markedLayers;
    }
    if (markedLayers == 0) return;
    // 7.
    if (!AFFIRMW(english ? "Do you want to see values of the perturbations" : "Wollen Sie die Werte der Stoerungen sehen",
                 false))
        return;
    // 8. One line graphics file per marked layer.
    std::string isoline;
    if (!listingFolder("isoline", isoline, status)) return fail();
    // Layer 7 gives "stoexy07.bln" and "07". The list at the end uses the same function, so its
    // entries match the files written.
    auto layerFile = [&](int32_t L) {
        std::string number = std::to_string(L);
        if (number.size() < 2) number.insert(0, 1, '0');
        return std::pair<std::string, std::string>{isoline + "stoexy" + number + ".bln", number};
    };
    Progress progress("Write stoexyal.bln");
    progress.at(0.0f);
    int32_t open = 0;
    const std::array<double, 1> none{};
    for (int32_t v = 1; v <= N; ++v) {
        progress.at(100.0f * static_cast<float>(v) / static_cast<float>(N) + 0.1f);
        const VolumeCell cell = cellOf(v);
        const int32_t L = faultLayer(cell);
        if (L == 0 || !marked[static_cast<size_t>(L)]) continue;
        // One layer file is in work at a time: the call with a blank name ends the current one,
        // the call with a path and -1 begins the next. Volumes of a layer that comes up again
        // later begin its path anew with the same call.
        if (open != L) {
            if (open != 0) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", none, none, status);
            if (status == 0) {
                const auto [path, number] = layerFile(L);
                ISOBLNWT(path, 0, 0, 0.0f, 0, 0, -1, "stxy " + number, none, none, status);
            }
            // This covers both calls above; open changes only after they succeeded.
            if (status != 0) return fail();
            open = L;
        }
        const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
        const size_t first = static_cast<size_t>(std::max(pavindst[static_cast<size_t>(v - 1)], 1) - 1);
        const size_t k = static_cast<size_t>(v - 1);
        const double xc = DIVIERDATA.xfv[k], yc = DIVIERDATA.yfv[k];
        const double hx = DIVIERDATA.dxfv[k] / 2.0, hy = DIVIERDATA.dyfv[k] / 2.0;
        for (int32_t d = 0; d < 2; ++d) {
            // The y factors begin behind all x factors, also when the volume has no x neighbours.
            const size_t from = first + (d == 0 ? 0 : static_cast<size_t>(std::max(rec[1], 0)));
            for (size_t p = from; p < from + static_cast<size_t>(std::max(rec[1 + d], 0)); ++p) {
                const float f = factor(p);
                if (f == 1.0f) continue;
                // An x factor is drawn on the edge at xc + hx, a y factor on the edge at yc + hy.
                // For a volume centred at (100, 50) and 20 by 10 in size, these run from (110, 55)
                // to (110, 45) and from (90, 55) to (110, 55).
                const std::array<double, 2> x =
                    d == 0 ? std::array<double, 2>{xc + hx, xc + hx} : std::array<double, 2>{xc - hx, xc + hx};
                const std::array<double, 2> y =
                    d == 0 ? std::array<double, 2>{yc + hy, yc - hy} : std::array<double, 2>{yc + hy, yc + hy};
                ISOBLNWT("", 2, 4, f, 7, 1, 0, " ", x, y, status);
                if (status != 0) return fail();
            }
        }
    }
    progress.at(100.0f);
    // The loop ends a file only when the layer changes, so the last one is ended here.
    if (open != 0) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", none, none, status);
    if (status != 0) return fail();
    // 9. The list of the layer files.
    if (markedLayers < 2) return;
    // The list is written only for two or more layer files, in ascending layer order whatever the
    // order of the volumes.
    const std::string listPath = isoline + "stoexyal.bln";
    ListingFile list(listPath);
    for (int32_t L = 1; L <= 99; ++L)
        if (marked[static_cast<size_t>(L)]) {
            std::string line(1, '>');
            line += layerFile(L).first;
            list.line(line);
        }
    if (!finishListing(list, listPath, status)) fail();
}
