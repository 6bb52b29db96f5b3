// Listings of the discretisation: the coupling matrix, and the grid cell of
// every finite volume for the random-walk transport.
//
// Both are text files below the output folder, written under a temporary
// name beside their final name and renamed over it once complete, so that a
// failed write never leaves half a listing in place of a whole one.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "caterror.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "routine.h"
#include "runsettings.h"
#include "subbld.h"
#include "subbld_work.h"
#include "utilit90.h"

using namespace SUBBLDWORK;

namespace {

// An integer right-aligned in width columns; asterisks when it does not fit.
std::string field(int64_t value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

// The magnifier as one character (narrow layout) or a two-digit number.
std::string magnifierField(int32_t b, bool wide) {
    static constexpr std::string_view kCharacters = " 123456789abcdefghijklmnopqrstuv";
    if (wide) return field(b, 2);
    return b >= 0 && b < static_cast<int32_t>(kCharacters.size()) ? std::string(1, kCharacters[b]) : "*";
}

bool wideLayout() {
    return RUN.magnifierMode == MagnifierMode::Wide;
}

// Magnifier, column, row and layer of the volume's cell.
std::string cellText(const VolumeCell& cell) {
    return magnifierField(cell.magnifier, wideLayout()) + field(cell.c, 3) + field(cell.r, 3) + field(cell.s, 2);
}

// The 22-character volume column of the coupling-matrix listing.
std::string volumeColumn(int32_t v, const VolumeCell& cell) {
    std::string text = field(v, 7);
    if (cell.entry == 0) {
        text.append(wideLayout() ? 2 : 3, ' ');
        text += cellText(cell);
    } else {
        text += ' ';
        text += cellText(cell);
        text += 'x';
        text += field(cell.sx, 1);
        text += field(cell.sy, 1);
    }
    return FIXEDTEXT::fit(text, 22);
}

// The 12-character neighbour field. A sub-volume in the wide layout drops
// the "x" before its sub-position, as the 12-character volume names do.
std::string neighbourField(const VolumeCell& cell) {
    if (cell.entry == 0) {
        std::string text(wideLayout() ? 1 : 2, ' ');
        text += cellText(cell);
        text += ' ';
        return text;
    }
    return cellText(cell) + (wideLayout() ? "" : "x") + field(cell.sx, 1) + field(cell.sy, 1);
}

// The folder below the output folder that receives a listing, with a
// trailing separator.
bool listingFolder(std::string_view subfolder, std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return false;
    const char separator = INSTALL.pathSeparator;
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    folder += separator;
    folder += subfolder;
    folder += separator;
    return true;
}

// A listing file written under a temporary name and renamed over the
// target when complete.
class ListingFile {
  public:
    explicit ListingFile(std::string target) : target_(std::move(target)) {
        temp_ = target_ + ".tmp" + std::to_string(::getpid());
        unit_ = LUNTMP();
        if (!UNITS::open(unit_, temp_, "wb")) {
            error_ = errno;
            unit_ = 0;
        }
    }
    ~ListingFile() {
        if (unit_ != 0) UNITS::close(unit_, true);
    }
    ListingFile(const ListingFile&) = delete;
    ListingFile& operator=(const ListingFile&) = delete;

    void line(std::string_view text) {
        if (unit_ == 0 || error_ != 0) return;
        std::FILE* f = UNITS::handle(unit_);
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputc('\n', f) == EOF)
            error_ = errno != 0 ? errno : EIO;
    }
    // Closes the file and puts it in place; false after any failure (the
    // temporary file is then removed and the target left as it was).
    bool finish() {
        if (unit_ == 0) return false;
        if (error_ == 0 && std::fflush(UNITS::handle(unit_)) != 0) error_ = errno;
        const int32_t unit = unit_;
        unit_ = 0;
        if (error_ != 0) {
            UNITS::close(unit, true);
            return false;
        }
        if (!UNITS::close(unit)) {
            error_ = errno != 0 ? errno : EIO;
            std::remove(temp_.c_str());
            return false;
        }
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
            error_ = errno;
            std::remove(temp_.c_str());
            return false;
        }
        return true;
    }
    std::string errorText() const { return std::strerror(error_ != 0 ? error_ : EIO); }

  private:
    std::string target_, temp_;
    int32_t unit_ = 0;
    int error_ = 0;
};

void outputMessage(int32_t number, const std::string& path, int32_t& status) {
    CatValues values;
    values.a(path, 64);
    CATMESS("OUTPUT", number, values, status);
}

}  // namespace

void WRTCPLMTX(std::span<const int32_t> divizu, std::span<const int32_t> records,
               std::span<const int32_t> entries, int32_t& status) {
    status = 0;
    std::string folder;
    if (!listingFolder("input", folder, status)) {
        CATERR("wrtcplmtx");
        return;
    }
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
        if (static_cast<int32_t>(percent) != shown) {
            GEOWORK(caption, percent);
            shown = static_cast<int32_t>(percent);
        }
        const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
        const std::string column = volumeColumn(v, unpackVolume(divizu[static_cast<size_t>(v - 1)]));
        int32_t lines = 0;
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
                    const int32_t w = entries[static_cast<size_t>(start + i - 2)];
                    const VolumeCell cell =
                        w >= 1 && w <= N ? unpackVolume(divizu[static_cast<size_t>(w - 1)]) : VolumeCell{};
                    text += neighbourField(cell);
                } else {
                    text += std::string(12, ' ');
                }
                start += rec[1 + g];
            }
            file.line(text);
        }
    }
    GEOWORK(caption, 100.0f);
    if (!file.finish()) {
        outputMessage(30, path, status);
        if (status == 0) status = 4;
        CATERR("wrtcplmtx");
        return;
    }
    int32_t messageStatus = 0;
    outputMessage(50, path, messageStatus);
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
    file.line(field(N, 8) + "  fin.volumen");
    for (int32_t v = 1; v <= N; ++v)
        file.line(field(v, 8) + "  " + cellText(unpackVolume(divizu[static_cast<size_t>(v - 1)])));
    if (!file.finish()) {
        // The build goes on without the file.
        ERRORLOGMOD::OUTMESS((path + ": " + file.errorText()).substr(0, 300));
        CATERR("wrtidrwlk");
        return;
    }
    int32_t messageStatus = 0;
    outputMessage(50, path, messageStatus);
}
