/*
 * Writes line graphics files in text or binary form, one element per call. The first call with a
 * file name opens a replacement file, later calls append to it, and a call with np 0 and a kind
 * other than -1 completes and commits it. Waiting comment lines are written ahead of the next
 * element and, in the text form, can change how the points after them are laid out. ISOBLNWT uses
 * one global writer and each LineFileWriter its own; the helpers reach whichever is in use through
 * g_active. After a failure the file is discarded and the writer is ready for a new one.
 */
#include "isoblnwt.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/base/caterror.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/formats/linefile_layout.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/utilit90.h"

namespace TLV {

LineFileTables LINEFILES;

namespace {

constexpr size_t kRecord = LINEFILE::kRecordBytes;
using Record = LINEFILE::Record;
using LINEFILE::putText;
using LINEFILE::put32;

// Point-line layouts of the text form.
enum Style { kPlain = LINEFILE::kPlain, kCut = LINEFILE::kScaled, kCalendar = LINEFILE::kCalendar,
             kExponent = LINEFILE::kExponent, kObject = LINEFILE::kObject };

// The state of one file between calls. Assigning a fresh Writer ends a file, but layout and
// comments belong to the writer and not to the file, so code that resets a LineFileWriter's state
// has to carry these two pointers over.
struct Writer {
    SAFEFILE::Replacement file;
    CommentList* comments = nullptr;  // the list written ahead of elements (LINEFILES' when null)
    const WriterLayout* layout = nullptr;  // another writer's layout and names (ISOBLNWT's when null)
    bool coordinates = false;   // another layout: coordinate mode switched on
    float yScale = 1.0f;        // another layout: factor of y in coordinate mode
    std::string name;  // the file's name, for messages
    int error = 0;     // the system's error of the first write that failed (0: none seen)
    bool binary = false;
    // Counted for the binary form only; close derives the number of the end record from it.
    int32_t records = 0;  // the number of the last record written
    bool titleWritten = false;
    int32_t style = kPlain;
    // Holds the reciprocal of the "*cut:" value, and writeText multiplies y by it.
    double cutDivisor = 1.0;
    double baseDate = 0.0;
    bool failed = false;
};
Writer g_writer;
// The helpers take no writer argument but read this pointer, so it must be set before any of them
// runs.
Writer* g_active = &g_writer;  // the writer of the call under way

std::FILE* handle() {
    return UNITS::handle(g_active->file.unit);
}

// Notes the failure of a step on the file and the system's reason for it.
void failedStep(Writer& w, int error) {
    // The first failure keeps its error number; a later one, often only a consequence, does not
    // replace it.
    if (!w.failed) w.error = error;
    w.failed = true;
}

void writeRecord(const Record& r) {
    Writer& w = *g_active;
    // After a failure further writes do nothing, so callers may write a whole element and test
    // failed once at the end.
    if (w.failed) return;
    std::FILE* f = handle();
    if (f == nullptr) return failedStep(w, EBADF);
    if (std::fwrite(r.data(), 1, r.size(), f) != r.size()) return failedStep(w, errno);
    ++w.records;
}

void writeLine(std::string_view text) {
    Writer& w = *g_active;
    if (w.failed) return;
    std::FILE* f = handle();
    const std::string_view t = FIXEDTEXT::trimmedView(text);
    if (f == nullptr) return failedStep(w, EBADF);
    // The line end is always written as CR LF. An error in either write marks the file as failed,
    // and writeCall then gives it up.
    if (std::fwrite(t.data(), 1, t.size(), f) != t.size() || std::fputs("\r\n", f) == EOF) failedStep(w, errno);
}

// The refusal of an element that holds a number that is no number.
constexpr int32_t kNotANumberMessage = 3162;

// Shows the failure (message 30 of the writer's section with the file and
// the system's reason, or GRAPHIK's refusal of an element that is no
// number), gives the file up and sets the status.
void fail(int32_t& status, bool notANumber = false) {
    Writer& w = *g_active;
    // Name, error and the two pointers are copied first because the reset erases them and the
    // message still needs them. The file is discarded before the message is shown.
    const std::string name = w.name;
    const int error = w.error;
    const WriterLayout* layout = w.layout;
    CommentList* comments = w.comments;
    SAFEFILE::discard(w.file);
    w = Writer{};
    w.layout = layout;
    w.comments = comments;
    if (notANumber) {
        CatValues values;
        values.a(name, 64);
        CATMESS("GRAPHIK", kNotANumberMessage, values, status);
    } else {
        FILEFAILURE::show(layout ? layout->section : "GRAPHIK", 30, name, error, status);
    }
    // Set after the message, so the caller gets 1 whatever status the message call left behind.
    status = 1;
    CATERR(layout ? layout->traceName : "isoblnwt");
}

// Only the text is put in lower case, so head must be given in lower case; "*TITLE:" then matches
// "*title:".
bool startsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && FIXEDTEXT::lowerCopy(text.substr(0, head.size())) == head;
}

// The point-line layout that a written comment line sets.
void commentSetsStyle(std::string_view line) {
    Writer& w = *g_active;
    if (w.layout != nullptr) {
        // The other layout: control lines switch the coordinate mode on;
        // "*tdim:" with "k" sets the date reference, "*cut:" the y factor.
        if (startsWith(line, "*tdim:")) {
            w.coordinates = true;
            // Without the calendar mark the line only switches the coordinate mode on. A blank
            // date leaves the reference at 0.
            if (LINEFILE::calendarMark(line)) {
                std::string date = FIXEDTEXT::fit(LINEFILE::calendarDate(line), 10);
                double base = 0.0;
                if (!FIXEDTEXT::isBlank(date)) ::GEODAD(date, base, 1);
                w.baseDate = base;
                w.style = kCalendar;
            }
        } else if (startsWith(line, "*cut:")) {
            w.coordinates = true;
            std::string rest(line.size() > 5 ? line.substr(5) : std::string_view());
            double v = 0.0;
            int32_t flag = 0;
            GEOREA8(rest, v, flag);
            // "*cut:2" gives a factor of 0.5. Zero or an unreadable number gives 1, which avoids a
            // division by zero and leaves y as it is.
            w.yScale = (flag == 0 && v != 0.0) ? static_cast<float>(1.0 / v) : 1.0f;
        } else if (startsWith(line, "*xdim:") || startsWith(line, "*ydim:") || startsWith(line, "*zdim:") ||
                   startsWith(line, "*objekt:") || startsWith(line, "*ref:")) {
            w.coordinates = true;
        }
        return;
    }
    // The style is simply overwritten, so the last line that sets one decides: an "*xdim:" after
    // "*cut:" turns to the exponent layout, in which the cut factor is not applied. "*cut:4" makes
    // y 10 come out as 2.5.
    if (startsWith(line, "*cut:")) {
        std::string rest(line.size() > 5 ? line.substr(5) : std::string_view());
        double v = 0.0;
        int32_t flag = 0;
        GEOREA8(rest, v, flag);
        w.style = kCut;
        w.cutDivisor = (flag == 0 && v != 0.0) ? 1.0 / v : 1.0;
    } else if (startsWith(line, "*tdim:")) {
        // Exponent layout is the default for a time axis; the "k" below replaces it with dates.
        w.style = kExponent;
        // Padding to 20 characters makes the two mark positions and the 12 characters of date
        // behind them readable in a short line as well.
        const std::string padded = FIXEDTEXT::fit(line, 20);
        if (padded[6] == 'k' || padded[7] == 'k') {
            // Dates in the point lines; without a date of its own the file
            // counts from 01.01.2000, as the reader takes it.
            std::string date = FIXEDTEXT::trimLeft(padded.substr(8, 12));
            date = FIXEDTEXT::fit(date, 10);
            if (FIXEDTEXT::isBlank(date)) date = "01.01.2000";
            double base = 0.0;
            ::GEODAD(date, base, 1);
            w.baseDate = base;
            w.style = kCalendar;
        }
    } else if (startsWith(line, "*xdim:")) {
        w.style = kExponent;
    }
}

bool exactlyTitle(std::string_view line) {
    return FIXEDTEXT::trimRight(line) == "*title:";
}

// The comment table ahead of the element, then emptied.
void writeComments() {
    Writer& w = *g_active;
    // References to whichever list the writer uses, so setting count to 0 at the end empties the
    // real list.
    int32_t& count = w.comments ? w.comments->count : LINEFILES.comments;
    std::array<std::string, 5>& comment = w.comments ? w.comments->line : LINEFILES.comment;
    bool titleThisCall = false;
    for (int32_t k = 0; k < std::clamp(count, 0, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(comment[static_cast<size_t>(k)], 72);
        // Blank lines and a "*title:" without text are left out; in the text form such a title
        // does not use up the file's one title either.
        if (exactlyTitle(line) || FIXEDTEXT::isBlank(line)) continue;
        // The binary form writes these lines as they are, without a limit on titles and without a
        // change of style, since its points are stored as numbers and not laid out as text.
        if (w.binary) {
            writeRecord(LINEFILE::commentRecord(line));
            continue;
        }
        if (startsWith(line, "*title:")) {
            // One title a file; in the other layout one a call.
            bool& seen = w.layout ? titleThisCall : w.titleWritten;
            if (seen) continue;
            seen = true;
        }
        writeLine(line);
        commentSetsStyle(line);
    }
    // Emptied even after a failed write, so the lines are not repeated ahead of a later element.
    count = 0;
}

void open(std::string_view fileName, std::string_view text, int32_t& status) {
    Writer& w = *g_active;
    // Saved across the reset; without them a LineFileWriter would fall back to the layout and
    // comment list of ISOBLNWT.
    const WriterLayout* layout = w.layout;
    CommentList* comments = w.comments;
    w = Writer{};
    w.layout = layout;
    w.comments = comments;
    // An object file starts in a layout that writeText treats like the exponent one; a comment
    // line written later can still change it.
    if (text.find("TLV-Objekt") != std::string_view::npos) w.style = kObject;
    w.name = FIXEDTEXT::trimRight(fileName);
    // Taken over once at opening, so changing LINEFILES.binary while the file is open does not mix
    // the two forms.
    w.binary = LINEFILES.binary;
    if (!SAFEFILE::begin(FIXEDTEXT::trimRight(fileName), true, w.file)) {
        failedStep(w, errno);
        return fail(status);
    }
    if (w.binary) {
        // The first record goes out without the final end record number, which is known only in
        // close.
        writeRecord(LINEFILE::firstRecord());
    }
    if (w.failed) return fail(status);
    // The carried header lines come first, then the comments that are no
    // axis lines, five at most.
    LineFileTables& t = LINEFILES;
    int32_t& pending = w.comments ? w.comments->count : t.comments;
    std::array<std::string, 5>& comment = w.comments ? w.comments->line : t.comment;
    // Axis lines among the waiting comments are dropped when header lines are carried. Two header
    // lines and four comments, one of them "*xdim:", give five lines; had none been an axis line,
    // the fourth comment would fall away. The merged list is not written here but by writeComments
    // ahead of the first element.
    if (t.headers >= 1) {
        std::array<std::string, 5> merged;
        int32_t count = 0;
        for (int32_t k = 0; k < std::min(t.headers, 5); ++k) merged[static_cast<size_t>(count++)] = t.header[static_cast<size_t>(k)];
        for (int32_t k = 0; k < std::clamp(pending, 0, 5) && count < 5; ++k) {
            const std::string& line = comment[static_cast<size_t>(k)];
            if (startsWith(line, "*tdim:") || startsWith(line, "*xdim:") || startsWith(line, "*ydim:") ||
                startsWith(line, "*zdim:"))
                continue;
            merged[static_cast<size_t>(count++)] = line;
        }
        comment = merged;
        pending = count;
    }
}

void close(int32_t& status) {
    Writer& w = *g_active;
    // Closing without an open file does nothing and leaves the status alone.
    if (!w.file.active()) return;
    if (w.binary && !w.failed) {
        // The end record follows the last one written: after 8 records, the first included, it is
        // number 9.
        const int32_t end = w.records + 1;
        std::FILE* f = handle();
        Record first{};
        // The first record is read back, given the end record number and written over itself. The
        // seek between reading and writing is required by C for a stream used both ways, and the
        // last seek returns to the end so that the end record is appended.
        if (f == nullptr || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(first.data(), 1, kRecord, f) != kRecord) {
            failedStep(w, f == nullptr ? EBADF : errno);
        } else {
            LINEFILE::setEndRecordNumber(first, end);
            if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(first.data(), 1, kRecord, f) != kRecord ||
                std::fseek(f, 0, SEEK_END) != 0) {
                failedStep(w, errno);
            } else {
                writeRecord(LINEFILE::endRecord());
            }
        }
    }
    // The replacement is committed only when every step before it succeeded; otherwise fail
    // discards it.
    if (!w.failed && !SAFEFILE::commit(w.file)) failedStep(w, errno);
    if (w.failed) return fail(status);
    const WriterLayout* layout = w.layout;
    CommentList* comments = w.comments;
    w = Writer{};
    w.layout = layout;
    w.comments = comments;
}

void writeBinary(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y) {
    LineFileTables& t = LINEFILES;
    // Another layout does not take the waiting pen scale. For ISOBLNWT it becomes a control record
    // of kind -1 with a text of 5 characters: ESC, "p" and three for the scale, which the clamp to
    // 0.1 to 5.0 keeps to that width.
    if (t.pendingPen && g_active->layout == nullptr) {
        Record r{};
        put32(r, 20, -1);
        put32(r, 24, 5);
        char scale[8];
        std::snprintf(scale, sizeof scale, "%3.1f", static_cast<double>(std::clamp(t.penScale, 0.1f, 5.0f)));
        std::string control = "\x1bp";
        control += std::string(scale).substr(0, 3);
        putText(r, 28, control);
        writeRecord(r);
        t.pendingPen = false;
    }
    const bool point = kind == 2;
    if (point) t.extraCount = 20;
    constexpr LINEFILE::Form form = LINEFILE::Form::BinaryDouble;
    const LINEFILE::ElementHeader h{np, pen, value, colour, style, kind, std::string(text)};
    writeRecord(LINEFILE::headerRecord(form, h, x, y));
    if (point && std::abs(pen) >= 2) {
        const int32_t lines = std::abs(pen) - 1;
        // Two extra lines share a record, and the flag tells whether the second exists: pen -4
        // means three lines and two records. The index stays below 20 because writeCall has
        // limited the pen to 21 either way.
        for (int32_t k = 0; k < lines; k += 2)
            writeRecord(LINEFILE::attributeRecord(t.extra[static_cast<size_t>(k)],
                                                  k + 1 < lines ? t.extra[static_cast<size_t>(k + 1)] : "", k + 1 < lines));
    }
    const auto words = LINEFILE::textWords(static_cast<int32_t>(LINEFILE::storedText(text).size()));
    // The length of the text decides how much room the header record has left. If the points do
    // not fit there, they follow five to a record: 12 points give records of 5, 5 and 2.
    if (!LINEFILE::pointsInHeader(form, words, np)) {
        for (int32_t k = 0; k < np; k += 5)
            writeRecord(LINEFILE::pointRecord(form, x, y, static_cast<size_t>(k), std::min(5, np - k)));
    }
}

void writeText(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
               std::string_view text, std::span<const double> x, std::span<const double> y) {
    Writer& w = *g_active;
    LineFileTables& t = LINEFILES;
    const bool point = kind == 2;
    writeLine(LINEFILE::headerLine(LINEFILE::ElementHeader{np, pen, value, colour, style, kind, std::string(text)},
                                   w.layout ? 5 : 6));
    if (point && std::abs(pen) >= 2) {
        t.extraCount = std::abs(pen) - 1;
        // Two lines at a time as in the binary form, with an empty second half when the number is
        // odd.
        for (int32_t k = 0; k < t.extraCount; k += 2)
            writeLine(LINEFILE::attributeLine(t.extra[static_cast<size_t>(k)],
                                              k + 1 < t.extraCount ? t.extra[static_cast<size_t>(k + 1)] : "",
                                              k + 1 < t.extraCount));
    }
    for (int32_t k = 0; k < np; ++k) {
        const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
        std::string line;
        if (w.layout != nullptr) {
            // Another layout writes plain fields with three decimals until a control line has
            // switched the coordinate mode on; from then on x appears as a date or both values in
            // exponent form.
            if (!w.coordinates) {
                line = LINEFILE::fixedField(xk, 11, 3) + LINEFILE::fixedField(yk, 12, 3);
            } else if (w.style == kCalendar) {
                std::string date(10, ' ');
                auto seconds = static_cast<float>(xk);
                ::GEODAT(date, seconds, 2, w.baseDate);
                line = " " + date + " " + LINEFILE::exponentField(yk, 14, 6);
            } else {
                line = LINEFILE::exponentField(xk, 13, 6) + LINEFILE::exponentField(yk * w.yScale, 14, 6);
            }
            writeLine(line);
            continue;
        }
        switch (w.style) {
            case kCut:
                line = LINEFILE::scaledPointLine(xk, yk * w.cutDivisor);
                break;
            case kCalendar: {
                // The date takes the place of x, which counts from the reference date set by the
                // "*tdim:" line; the layout needs that line to be written before the points.
                std::string date(10, ' ');
                auto seconds = static_cast<float>(xk);
                ::GEODAT(date, seconds, 2, w.baseDate);
                line = LINEFILE::calendarPointLine(date, yk);
                break;
            }
            case kExponent:
            case kObject:
                line = LINEFILE::exponentPointLine(xk, yk);
                break;
            default:
                line = LINEFILE::plainPointLine(xk, yk);
                break;
        }
        writeLine(line);
    }
}

// One call of the writer w.
void writeCall(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
               int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
               int32_t& status) {
    Writer& w = *g_active;
    // The name matters only while no file is open. With a file open it is ignored, so one file
    // must be closed before another can be started.
    if (!w.file.active()) {
        if (FIXEDTEXT::isBlank(fileName)) return;
        open(fileName, text, status);
        if (status != 0) return;
    }
    // A negative count writes nothing, yet the file has been opened by now, so such a call can
    // serve to open it alone.
    if (np < 0) return;
    if (np == 0 && kind != -1) return close(status);
    // Cut to the arrays only after the closing test, so that empty x or y do not close the file by
    // accident.
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    // The limit is written back to the caller's pen. A pen of 21 stands for 20 extra lines, as
    // many as writeBinary and writeText may index.
    if (kind == 2) pen = std::clamp(pen, -21, 21);
    // A coordinate or value that is no number goes into no file.
    if (!LINEFILE::finiteElement(value, x, y, np)) return fail(status, true);
    // Runs after the check for numbers and before the points, because the comment lines set the
    // layout the points are written in.
    writeComments();
    if (w.binary) {
        writeBinary(np, pen, value, colour, style, kind, text, x, y);
    } else {
        writeText(np, pen, value, colour, style, kind, text, x, y);
    }
    if (w.failed) fail(status);
}

// Makes w the writer of the calls until the end of the scope.
struct Active {
    explicit Active(Writer& w) { g_active = &w; }
    // Goes back to the global writer and not to the one active before, so these scopes must not be
    // nested.
    ~Active() { g_active = &g_writer; }
};

}  // namespace

struct LineFileWriter::State {
    Writer writer;
};

// Only the addresses are kept: layout and comments must outlive the writer.
LineFileWriter::LineFileWriter(const WriterLayout& layout, CommentList& comments) : state_(new State) {
    state_->writer.layout = &layout;
    state_->writer.comments = &comments;
}

// A file that was not closed by a write with np 0 is thrown away here; after a close there is no
// active file left to discard.
LineFileWriter::~LineFileWriter() {
    SAFEFILE::discard(state_->writer.file);
}

void LineFileWriter::write(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour,
                           int32_t style, int32_t kind, std::string_view text, std::span<const double> x,
                           std::span<const double> y, int32_t& status) {
    const Active active(state_->writer);
    // The call works on a status of its own, so success leaves the caller's value alone and an
    // earlier error survives a series of writes. ISOBLNWT, in contrast, starts by setting it to 0.
    int32_t own = 0;
    writeCall(fileName, np, pen, value, colour, style, kind, text, x, y, own);
    if (own > 0) status = own;
}

bool LineFileWriter::open() const {
    return state_->writer.file.active();
}

// Gives up the file without a message or status. The two pointers are kept, so the same object can
// write another file.
void LineFileWriter::abandon() {
    Writer& w = state_->writer;
    SAFEFILE::discard(w.file);
    const WriterLayout* layout = w.layout;
    CommentList* comments = w.comments;
    w = Writer{};
    w.layout = layout;
    w.comments = comments;
}

void ISOBLNWT(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    status = 0;
    writeCall(fileName, np, pen, value, colour, style, kind, text, x, y, status);
}

bool lineFileOpen() {
    return g_writer.file.active();
}

// Drops the open file and the writer's state but leaves LINEFILES with its comments and headers;
// resetLineFileWriter clears those too.
void abandonLineFile() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
}

void resetLineFileWriter() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
    LINEFILES = LineFileTables{};
}

}  // namespace TLV

VELDRA_SUBSYSTEM_AT(line_graphics_files, TLV::resetLineFileWriter, kOpenFiles)
