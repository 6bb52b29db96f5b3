// The writer of new line graphics files, both forms, and the clipping of
// one element.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "line_annex.h"
#include "foundation/formats/linefile_layout.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

LineFileAnnex LINE_ANNEX;

// Callers can set ncom directly, so it is brought into 0..5 before it serves as an index. When
// five lines are pending, the rotation brings the oldest to the last slot, where the new line
// overwrites it.
void pushCommentLine(std::string_view line) {
    LineFileAnnex& a = LINE_ANNEX;
    a.ncom = std::clamp(a.ncom, 0, 5);
    if (a.ncom == 5) {
        std::rotate(a.comline.begin(), a.comline.begin() + 1, a.comline.end());
        a.ncom = 4;
    }
    a.comline[static_cast<size_t>(a.ncom++)] = FIXEDTEXT::fit(line, 72);
}

void insertCommentLine(std::string_view line) {
    LineFileAnnex& a = LINE_ANNEX;
    a.ncom = std::clamp(a.ncom, 0, 5);
    // The rotation to the right brings the last slot round to the front, where the new line
    // overwrites it. With five lines pending that slot held the fifth line; with fewer it held
    // none that counts.
    std::rotate(a.comline.rbegin(), a.comline.rbegin() + 1, a.comline.rend());
    a.comline[0] = FIXEDTEXT::fit(line, 72);
    a.ncom = std::min(a.ncom + 1, 5);
}

void resetLineAnnex() {
    LINE_ANNEX = LineFileAnnex{};
}

VELDRA_SUBSYSTEM(line_file_annex, resetLineAnnex)

bool LineTextStyle::comment(std::string_view text) {
    const std::string line = FIXEDTEXT::fit(text, 72);
    const bool bare = FIXEDTEXT::trimRight(line) == "*title:";
    if (FIXEDTEXT::isBlank(line) || bare) return false;
    // The title flag belongs to the style object, so "once per file" holds because the writer
    // starts each file with a fresh one.
    if (LINEFILE::hasTag(line, "*title:")) {
        if (titleWritten) return false;
        titleWritten = true;
    }
    // A time dimension line gives exponent style unless it also carries the calendar mark. Then
    // its date, converted to seconds by GEODAD, becomes the base that pointLine passes on for
    // every x.
    if (LINEFILE::hasTag(line, "*tdim:")) {
        style = LINEFILE::kExponent;
        if (LINEFILE::calendarMark(line)) {
            std::string date = LINEFILE::calendarDate(line);
            double start = 0.0;
            GEODAD(date, start, 1);
            startDate = start;
            style = LINEFILE::kCalendar;
        }
    } else if (LINEFILE::hasTag(line, "*cut:")) {
        std::string rest = line.substr(5);
        double v = 0.0;
        int32_t flag = 0;
        GEOREA8(rest, v, flag);
        // The factor is the inverse of the cut value: after a cut of 4, a y of 10 is written as
        // 2.5. A value that can't be read, or 0, gives the factor 1 and so avoids a division by
        // zero.
        scale = flag == 0 && v != 0.0 ? 1.0 / v : 1.0;
        style = LINEFILE::kScaled;
    } else if (LINEFILE::hasTag(line, "*xdim:")) {
        style = LINEFILE::kExponent;
    }
    return true;
}

std::string LineTextStyle::pointLine(double x, double y) const {
    switch (style) {
        case LINEFILE::kScaled:
            return LINEFILE::scaledPointLine(x, scale * y);
        case LINEFILE::kCalendar: {
            std::string date(10, ' ');
            // Only the offset from the start date goes through single precision; the start date
            // itself is passed separately as a double.
            auto seconds = static_cast<float>(x);
            GEODAT(date, seconds, 2, startDate);
            return LINEFILE::calendarPointLine(date, y);
        }
        // The exponent and object styles share one line form. comment() never selects the object
        // style, so it has to be set on the struct directly.
        case LINEFILE::kExponent:
        case LINEFILE::kObject:
            return LINEFILE::exponentPointLine(x, y);
        default:
            return LINEFILE::plainPointLine(x, y);
    }
}

namespace {

using LINEFILE::Record;

// The warning for an element that holds a number that is no number.
constexpr int32_t kNotANumberMessage = 3162;

// The state of the one file being written. After a failure both open and failed are true: open
// keeps the next element from opening the file again, and failed drops it. Only the close request,
// or a reset, ends that state.
struct Writer {
    bool open = false;      // a file is open (or was given up and awaits its close request)
    bool failed = false;    // given up: its elements are dropped
    SAFEFILE::Replacement file;
    bool binary = false;
    std::string name;       // the first 64 characters of the name, for messages
    // The number of records written so far in the binary form; closeFile derives the number of the
    // end record from it.
    int32_t lastRecord = 0;
    LineTextStyle text;
};
Writer g_writer;

// The failure of the file last opened: its error number (0 while it is
// written well).
int g_lastFailure = 0;

std::FILE* handle() {
    return UNITS::handle(g_writer.file.unit);
}

// Shows the warning (GEOISOL 40, or the one given) and gives the file up;
// an old file of its name stays.
void giveUp(int32_t message = 40) {
    Writer& w = g_writer;
    // errno is taken before CATMESS and discard run, since either may change it. Only the first
    // failure of a file is kept, so a later one doesn't hide the cause.
    if (g_lastFailure == 0) g_lastFailure = errno != 0 ? errno : EIO;
    CatValues values;
    values.a(w.name, 64);
    int32_t warning = 0;
    CATMESS("GEOISOL", message, values, warning);
    SAFEFILE::discard(w.file);
    w.failed = true;
}

// A false result means that giveUp has already run, so callers just return. A missing handle
// counts as a failed write, and the record count rises only after a full write.
bool writeRecord(const Record& r) {
    Writer& w = g_writer;
    std::FILE* f = handle();
    if (f == nullptr || std::fwrite(r.data(), 1, r.size(), f) != r.size()) {
        giveUp();
        return false;
    }
    ++w.lastRecord;
    return true;
}

bool writeLine(std::string_view text) {
    std::FILE* f = handle();
    const std::string_view t = FIXEDTEXT::trimmedView(text);
    if (f == nullptr || std::fwrite(t.data(), 1, t.size(), f) != t.size() || std::fputc('\n', f) == EOF) {
        giveUp();
        return false;
    }
    return true;
}

void openFile(std::string_view fileName) {
    Writer& w = g_writer;
    // Starting from a fresh Writer also resets the text style, so neither the title flag nor a cut
    // factor carries over from the file before.
    w = Writer{};
    w.open = true;
    w.name = FIXEDTEXT::fit(FIXEDTEXT::trimRight(fileName), 64);
    w.binary = INSTALL.binaryArrayFiles;
    g_lastFailure = 0;
    // Cleared so that giveUp doesn't report an error number left by some earlier call; a step that
    // sets none then yields EIO.
    errno = 0;
    if (!SAFEFILE::begin(FIXEDTEXT::trimRight(fileName), true, w.file)) return giveUp();
    if (w.binary && writeRecord(LINEFILE::firstRecord())) w.lastRecord = 1;
}

// Completes the file and puts it in place. In the binary form the number of the end record is
// known only now, so record 1 is read back, given that number and rewritten before the end record
// is appended. The text form gets no closing line. A file already given up is only discarded.
void closeFile() {
    Writer& w = g_writer;
    if (!w.failed && w.binary) {
        std::FILE* f = handle();
        Record first{};
        // With record 1 and three more written, lastRecord is 4 and the end record becomes number
        // 5.
        const int32_t end = w.lastRecord + 1;
        if (f == nullptr || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0 ||
            std::fread(first.data(), 1, first.size(), f) != first.size()) {
            giveUp();
        } else {
            LINEFILE::setEndRecordNumber(first, end);
            // A stream open for update needs a repositioning between reading and writing, and the
            // first seek also returns to record 1. The second seek goes back to the end, or the
            // end record would overwrite record 2.
            if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(first.data(), 1, first.size(), f) != first.size() ||
                std::fseek(f, 0, SEEK_END) != 0)
                giveUp();
            else
                writeRecord(LINEFILE::endRecord());
        }
    }
    // A failed write of the end record shows up here through the failed flag, so an incomplete
    // file is never committed.
    if (!w.failed && !SAFEFILE::commit(w.file)) giveUp();
    SAFEFILE::discard(w.file);
    // Comes last because giveUp still needs the name for its message. The error number lives
    // outside the Writer and so can still be asked for after the close.
    w = Writer{};
}

bool bareTitle(std::string_view line) {
    return FIXEDTEXT::trimRight(line) == "*title:";
}

bool writeComments() {
    Writer& w = g_writer;
    LineFileAnnex& a = LINE_ANNEX;
    const int32_t count = std::clamp(a.ncom, 0, 5);
    // Emptied before the first write, so the lines are used up even if a write fails halfway.
    a.ncom = 0;
    for (int32_t k = 0; k < count; ++k) {
        std::string line = FIXEDTEXT::fit(a.comline[static_cast<size_t>(k)], 72);
        if (w.binary) {
            // The binary form doesn't go through LineTextStyle: repeated titles and blank lines
            // are written too, and no style is tracked.
            if (bareTitle(line)) continue;
            if (!writeRecord(LINEFILE::commentRecord(line))) return false;
            continue;
        }
        if (!w.text.comment(line)) continue;
        if (!writeLine(line)) return false;
    }
    return true;
}

void writeElement(int32_t np, int32_t pen, float value, int32_t colour, int32_t lineType, int32_t kind,
                  std::string_view text, std::span<const double> x, std::span<const double> y) {
    Writer& w = g_writer;
    LineFileAnnex& a = LINE_ANNEX;
    if (!writeComments()) return;
    const bool point = kind == 2;
    if (point) {
        if (pen < -21 || pen > 21) a.natt = 20;
        pen = std::clamp(pen, -21, 21);
    }
    // A pen of -4 carries three texts, from slots 0 to 2. The limit of 21 on the pen keeps the
    // count within the 20 slots of atttext.
    const int32_t attributes = point && std::abs(pen) > 1 ? std::abs(pen) - 1 : 0;
    if (attributes > 0) a.natt = attributes;
    const LINEFILE::ElementHeader h{np, pen, value, colour, lineType, kind, std::string(text)};
    auto attribute = [&](int32_t k) -> const std::string& { return a.atttext[static_cast<size_t>(k)]; };
    if (w.binary) {
        constexpr LINEFILE::Form form = LINEFILE::Form::BinaryDouble;
        if (!writeRecord(LINEFILE::headerRecord(form, h, x, y))) return;
        // Attribute texts go two to a record: three texts give one full record and one whose flag
        // says that the second is absent.
        for (int32_t k = 0; k < attributes; k += 2)
            if (!writeRecord(LINEFILE::attributeRecord(attribute(k), k + 1 < attributes ? attribute(k + 1) : "",
                                                       k + 1 < attributes)))
                return;
        const int32_t words = LINEFILE::textWords(static_cast<int32_t>(LINEFILE::storedText(text).size()));
        // An element whose points fit in its header record gets no point records. Otherwise they
        // follow five to a record, so 12 points take records of 5, 5 and 2.
        if (!LINEFILE::pointsInHeader(form, words, np))
            for (int32_t k = 0; k < np; k += 5)
                if (!writeRecord(LINEFILE::pointRecord(form, x, y, static_cast<size_t>(k), std::min(5, np - k))))
                    return;
        return;
    }
    if (!writeLine(LINEFILE::headerLine(h, 5))) return;
    for (int32_t k = 0; k < attributes; k += 2)
        if (!writeLine(LINEFILE::attributeLine(attribute(k), k + 1 < attributes ? attribute(k + 1) : "",
                                               k + 1 < attributes)))
            return;
    for (int32_t k = 0; k < np; ++k)
        if (!writeLine(w.text.pointLine(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]))) return;
}

}  // namespace

void ISOBLNWT(std::string_view fileName, int32_t np, int32_t pen, float value, int32_t colour,
              int32_t lineType, int32_t kind, std::string_view text, std::span<const double> x,
              std::span<const double> y, int32_t& status) {
    status = 0;
    Writer& w = g_writer;
    if (!w.open) {
        if (FIXEDTEXT::isBlank(fileName)) return;  // no file to go to: the element is dropped
        openFile(fileName);
    }
    if (np < 0) return;
    // Tested before the failed flag, so that a file given up can still be closed and the next one
    // opened. Kind -1 marks a layer element, which has no points but is written.
    if (np == 0 && kind != -1) return closeFile();
    if (w.failed) return;
    // Cut only after the close test, so an element whose coordinate spans are empty isn't taken
    // for a close request.
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    // A coordinate or value that is no number is written into no file.
    if (!LINEFILE::finiteElement(value, x, y, np)) {
        // Gives giveUp a definite error number, which isoblnwtFailure then returns.
        errno = EDOM;
        return giveUp(kNotANumberMessage);
    }
    writeElement(np, pen, value, colour, lineType, kind, text, x, y);
}

bool isoblnwtOpen() {
    return g_writer.open;
}

int isoblnwtFailure() {
    return g_lastFailure;
}

// Discards the file without a commit, so a file already under the final name isn't replaced.
void resetIsoblnwt() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
    g_lastFailure = 0;
}

VELDRA_SUBSYSTEM_AT(line_graphics_writer, resetIsoblnwt, kOpenFiles)

// ---------------------------------------------------------------------------

void ISOCLIP(const ClipWindow& window, std::span<const double> x, std::span<const double> y, int32_t np,
             std::span<double> xout, std::span<double> yout, int32_t nmax, int32_t lineType, int32_t kind,
             float& value, std::string_view text) {
    const auto& [xmin, xmax, ymin, ymax] = window;
    np = std::clamp<int32_t>(np, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    const size_t cap = std::min({xout.size(), yout.size(), static_cast<size_t>(std::max(nmax, 0))});
    // A piece of points copied in order (as many as fit).
    auto piece = [&](auto&& take) {
        // Even an empty piece needs two slots, one for the count and one for the closing 0. With
        // less room the output stays unchanged.
        if (cap < 2) return;
        size_t n = 0;
        take([&](double px, double py) {
            // Keeps a slot free for the closing 0: a capacity of 5 takes three points in slots 1
            // to 3, the count 3.5 in slot 0 and the 0 in slot 4. Further points are dropped.
            if (n + 2 < cap) {
                xout[n + 1] = px;
                yout[n + 1] = py;
                ++n;
            }
        });
        xout[0] = yout[0] = static_cast<double>(n) + 0.5;
        xout[n + 1] = yout[n + 1] = 0.0;
    };
    const bool control = text.size() >= 3 && text[0] == '\x1b' &&
                         (text.substr(1, 2) == "l " || text.substr(1, 2) == "r " || text.substr(1, 2) == "t ");
    auto inside = [&, &xmax = xmax, &xmin = xmin, &ymax = ymax, &ymin = ymin](double px, double py) {
        return px >= xmin && px <= xmax && py >= ymin && py <= ymax;
    };
    // Tested before the kind, so a control element is copied whole whatever its kind and position.
    if (control) {
        piece([&](auto add) {
            for (int32_t k = 0; k < np; ++k) add(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
        });
    } else if (kind == 0 || kind == 3) {
        CLIPL(xmin, xmax, ymin, ymax, x, y, np, xout, yout, static_cast<int32_t>(cap));
    } else if (kind == 1) {
        int32_t m = static_cast<int32_t>(cap);
        CLIPF(xmin, xmax, ymin, ymax, x, y, np, xout, yout, m);
    } else if (kind == 2) {
        // A raster row stores only its two end points. With value 5 and x from 0 to 8 its pixels
        // lie at 0, 2, 4, 6 and 8; a window from x = 3 to 9 that holds their y keeps 4, 6 and 8 as
        // single points.
        if (lineType == -1 && np == 2 && value > 0.0f) {
            const auto n = static_cast<int64_t>(std::lround(value));
            auto pixel = [&](int64_t i, double& px, double& py) {
                // A single pixel lies on the first point, which also avoids dividing by zero.
                const double f = n > 1 ? static_cast<double>(i - 1) / (static_cast<double>(value) - 1.0) : 0.0;
                px = x[0] + (x[1] - x[0]) * f;
                py = y[0] + (y[1] - y[0]) * f;
            };
            bool all = true;
            for (int64_t i = 1; i <= n && all; ++i) {
                double px = 0.0, py = 0.0;
                pixel(i, px, py);
                all = inside(px, py);
            }
            if (all) {
                piece([&](auto add) {
                    add(x[0], y[0]);
                    add(x[1], y[1]);
                });
            } else {
                piece([&](auto add) {
                    for (int64_t i = 1; i <= n; ++i) {
                        double px = 0.0, py = 0.0;
                        pixel(i, px, py);
                        if (inside(px, py)) add(px, py);
                    }
                });
                // Set only after the piece is built, because pixel() reads value. No longer
                // positive, it keeps two remaining pixels from being taken for the ends of a row
                // if the element is clipped again.
                value = -1e38f;
            }
        } else {
            piece([&](auto add) {
                for (int32_t k = 0; k < np; ++k)
                    if (inside(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]))
                        add(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
            });
        }
    }
}
