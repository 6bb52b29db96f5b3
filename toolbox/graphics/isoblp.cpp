/*
 * Loads graphic block files into coordinate arrays, saves such arrays as files, and walks the
 * older single-precision block one element at a time. A file is read whole into memory; the counts
 * in its first record decide whether ISOBLPRD takes the doubles directly or has ISOBLPRO load
 * 32-bit words, which ISOBLKRO then walks and ISOBLKWT writes again in the new layout. In both
 * layouts the X records come first, then Y, label lines and legend lines, and the first drawable
 * element has to be a frame before the file is accepted. The calls share state: EXTENTS, the BLOCK
 * fields, the comment and pen tables of LINEFILES, and a reference offset that lasts from one
 * ISOBLKRO call to the next.
 */
#include "isoblp.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/graphic_block.h"
#include "foundation/formats/graphic_labels.h"
#include "grastate.h"
#include "isoblk.h"
#include "isoblnwt.h"
#include "foundation/store/memory.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/utilit90.h"

namespace TLV {

// The window is held as smallest x, largest x, smallest y, largest y. frameOk sets it from the
// frame, and setScales derives the plan and plot values from it, so the frame check has to run
// first.
GraphicExtents EXTENTS;

namespace {

// The slot counts in the readers rest on 1024 bytes: after 12 header bytes (1024 - 12) / 4 = 253
// words fit in record 1, after 16 header bytes (1024 - 16) / 8 = 126 doubles; later records hold
// 256 or 128.
constexpr size_t kRec = GRAFBLOCK::kFileRecord;

// Status is above 0 on return even if the message call leaves it at 0 or below, so a caller can
// test status alone.
void fileMessage(int32_t number, std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(file), 64), 64);
    CATMESS("GRAPHIK", number, v, status);
    if (status <= 0) status = 1;
}

// A name without a slash comes back whole, less its trailing blanks.
std::string namePart(std::string_view file) {
    const std::string f = FIXEDTEXT::trimRight(file);
    const size_t cut = f.find_last_of('/');
    return cut == std::string::npos ? f : f.substr(cut + 1);
}

// An empty file counts as read and gives no bytes, so the callers also compare the size with one
// record before they look at the counts.
bool readBytes(std::string_view file, std::vector<uint8_t>& bytes) {
    std::ifstream in(FIXEDTEXT::trimRight(file), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Rounds up to whole records: 15 lines at 14 per record take (15 + 13) / 14 = 2. A count of 0 or
// less takes none.
int64_t records(int64_t count, int64_t per) {
    return count <= 0 ? 0 : (count + per - 1) / per;
}

// Defines isolab or isoleg with count lines and stores the lines of the
// records from byte at on.
bool storeLines(const char* name, int32_t count, std::span<const uint8_t> bytes, size_t at, int32_t& status) {
    // No lines is a success and defines no array. The record range is not tested here: the callers
    // compare the file's size with all its records beforehand.
    if (count <= 0) return true;
    int32_t index = 0;
    MEMDEF(name, 1, 72, count, 0, 0, 0, index, status);
    if (status > 0) return false;
    for (int32_t line = 1; line <= count; ++line) {
        const size_t record = at + kRec * static_cast<size_t>((line - 1) / 14);
        const auto lines = GRAFBLOCK::recordLines(bytes.subspan(record, kRec));
        MEMWC1(index, lines[static_cast<size_t>((line - 1) % 14)], line, line, status);
        if (status > 0) return false;
    }
    return true;
}

// The extents and scales after a file with label or legend lines.
void setScales(bool lines) {
    GraphicExtents& e = EXTENTS;
    if (lines) {
        std::copy(std::begin(e.window), std::end(e.window), std::begin(e.plan));
        // The longer side of the window gives the scale: a window of 800 by 1000 starts from 1000.
        // The clamp comes before the cast because a double outside the int32_t range must not be
        // converted.
        const double s = std::max(e.window[1] - e.window[0], e.window[3] - e.window[2]);
        int32_t scale = static_cast<int32_t>(std::clamp(std::round(s), 0.0, 2.0e9));
        GEOSCALI(scale);
        e.planScale = scale;
        e.plotScale = scale;
        // The plot sizes follow the scale as it stands after GEOSCALI: a scale of 1000 gives 600
        // and 800.
        e.plotSizes[0] = 0.6f * static_cast<float>(scale);
        e.plotSizes[1] = 0.8f * static_cast<float>(scale);
        for (double& b : e.plotBounds) b = -1e38;
        DRAW.plotScale = scale;
    } else {
        // Without label and legend lines the plot scale and sizes are zeroed, while the plan, its
        // scale and the plot bounds keep their earlier values.
        e.plotScale = 0;
        e.plotSizes[0] = e.plotSizes[1] = 0.0f;
    }
}

// The frame check: the first drawable element has five points, pen 1 and
// no value; its points give the window extent.
bool frameOk(int32_t np, int32_t pen, float value, std::span<const double> xp, std::span<const double> yp) {
    // The negated comparison also turns away a value that is NaN. EXTENTS is written after this
    // test, so a refused frame leaves the window as it was.
    if (np != 5 || pen != 1 || !(static_cast<double>(value) < GRAFBLOCK::kNoValueLimit)) return false;
    GraphicExtents& e = EXTENTS;
    e.window[0] = *std::min_element(xp.begin(), xp.begin() + 5);
    e.window[1] = *std::max_element(xp.begin(), xp.begin() + 5);
    e.window[2] = *std::min_element(yp.begin(), yp.begin() + 5);
    e.window[3] = *std::max_element(yp.begin(), yp.begin() + 5);
    return true;
}

int32_t asInt(uint32_t w) {
    return static_cast<int32_t>(w);
}
// Copies the bit pattern instead of converting the number, since the block keeps reals and
// integers in the same 32-bit words.
float asFloat(uint32_t w) {
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}
// Four characters come from one word, so 36 characters need 9. Words past the end of the array
// count as 0, so a text cut off by the block's end is still read within bounds.
std::string unpack(std::span<const uint32_t> slots, size_t first, size_t chars) {
    std::vector<int32_t> words((chars + 3) / 4, 0);
    for (size_t w = 0; w < words.size(); ++w) words[w] = first + w < slots.size() ? asInt(slots[first + w]) : 0;
    std::string text;
    MOVITC(words, text, static_cast<int32_t>(chars));
    return FIXEDTEXT::fit(text, chars);
}

// ISOBLKRO's own reference offset, set by "*ref:" lines.
float g_refX = 0.0f, g_refY = 0.0f;

}  // namespace

// The file is built complete in memory before anything is written, so arrays that cannot be
// converted leave the disk untouched.
void ISOBLPWT(std::string_view file, std::span<const double> xs, std::span<const double> ys, int32_t n,
              int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isoblpwt");
    };
    std::string bytes;
    if (!GRAFBLOCK::graphicFileOfArrays(xs, ys, n, bytes, status)) return fail();
    GEOWORK(FIXEDTEXT::fit("Write " + namePart(file), 32), 0.1f);
    const bool ok = SAFEFILE::writeFile(FIXEDTEXT::trimRight(file), bytes);
    // errno is taken straight after the write, because the progress call that follows may change
    // it and the failure message needs the system's reason.
    const int error = errno;
    GEOWORK(FIXEDTEXT::fit("Write " + namePart(file), 32), 100.0f);
    if (!ok) {
        FILEFAILURE::show("GRAPHIK", 30, file, error, status);
        return fail();
    }
}

// Gives the number of slots for a file of the current block. A block still as long as when it was
// read keeps the file's larger count: length 100 with 110 slots read gives 110. Once it has grown
// to 120 the read count no longer applies and the result is 120 + 5 = 125.
int32_t graphicFileSlots() {
    const int32_t spec = BLOCK.blockLength + 5;
    if (BLOCK.readEnd >= 0 && BLOCK.blockLength == BLOCK.readEnd && BLOCK.readSlots >= BLOCK.blockLength + 4)
        return std::max(BLOCK.readSlots, spec);
    return spec;
}

// Returns the next drawable element and moves position behind it; control, comment and removed
// elements on the way are used up inside the loop. An element is eight header slots, with its
// numbers in x4 and its text in y4, followed by its points. The end of the words gives np and kind
// 0. Callers pass the same position variable again, as the layer, pen scale and reference offset
// carry over between calls.
void ISOBLKRO(std::span<const uint32_t> x4, std::span<const uint32_t> y4, int32_t& position,
              BlockElement& element, std::span<double> xp, std::span<double> yp, int32_t pointCapacity,
              int32_t& status) {
    auto& [np, pen, value, first, second, kind, text] = element;
    status = 0;
    LineFileTables& t = LINEFILES;
    // The comment lines met during one call belong to the element it returns, so the list starts
    // empty each time.
    t.comments = 0;
    // A position of 0 or less begins a new walk and clears what an earlier walk left: layer, pen
    // scale, layer indexes and reference offset.
    if (position <= 0) {
        position = 0;
        BLOCK.layer = std::string(32, ' ');
        t.penScale = 1.0f;
        BLOCK.screenLayer = BLOCK.exportLayer = 0;
        g_refX = g_refY = 0.0f;
    }
    const auto size = static_cast<int64_t>(std::min(x4.size(), y4.size()));
    for (;;) {
        const auto p = static_cast<size_t>(position);
        // A header needs eight slots; with fewer left the walk is over, and this is not an error.
        if (position + 8 > size) {
            np = kind = 0;
            return;
        }
        np = asInt(x4[p]);
        pen = asInt(x4[p + 1]);
        value = asFloat(x4[p + 2]);
        first = asInt(x4[p + 3]);
        second = asInt(x4[p + 4]);
        kind = asInt(x4[p + 5]);
        // The text has room for 32 characters in eight words of y4, so a damaged length is held to
        // that range.
        const int32_t length = std::clamp(asInt(x4[p + 7]), 0, 32);
        BLOCK.lastElement = position;
        text = std::string(32, ' ');
        if (length > 0) text = FIXEDTEXT::fit(unpack(y4, p, static_cast<size_t>(length)), 32);
        // A negative count is taken as no points, so the steps below lead forward and the loop
        // comes to an end.
        const int32_t points = std::max(np, 0);
        // The pen word -2^31 has no magnitude: no writer makes it, the
        // file is damaged.
        if (pen == INT32_MIN) {
            np = kind = 0;
            status = 1;
            return;
        }
        // Steps beyond the words end the walk there (no position past
        // 2^31 - 1).
        const auto step = [&](int64_t next) { position = static_cast<int32_t>(std::min<int64_t>(next, size)); };
        if (kind == GRAFBLOCK::kControlKind) {
            const std::string txt = FIXEDTEXT::trimRight(text.substr(0, static_cast<size_t>(length)));
            // Escape and "p" before a number set the pen scale. An unreadable number counts as 1,
            // and the range is 0.1 to 5, so 12 becomes 5. pendingPen tells the caller that a new
            // scale came before the element.
            if (txt.size() >= 2 && txt[0] == '\x1b' && txt[1] == 'p') {
                std::string rest = txt.substr(2);
                float v = 0.0f;
                int32_t flag = 0;
                GEOREA(rest, v, flag);
                if (flag != 0 || !std::isfinite(v)) v = 1.0f;
                t.penScale = std::clamp(v, 0.1f, 5.0f);
                t.pendingPen = true;
            } else {
                BLOCK.layer = FIXEDTEXT::fit(txt, 32);
                // The layer's position in the table of the current device.
                const int32_t device = DRAW.device;
                // Texts that begin with escape are kept as the layer but not looked up. The device
                // decides which table is searched, and the index found is stored from 1, so that 0
                // can stand for no layer.
                if (!(txt.size() >= 1 && txt[0] == '\x1b')) {
                    if (device >= 2 && device <= 5) {
                        for (int32_t k = 0; k < std::min(LAYERS.count.load(), LayerTable::kLayers); ++k)
                            if (FIXEDTEXT::fit(LAYERS.names[static_cast<size_t>(k)], 32) == BLOCK.layer)
                                BLOCK.screenLayer = std::min(k + 1, 32);
                    } else if (device == 1 || device == 6 || device == 7) {
                        for (int32_t k = 0; k < std::min(DRAW.plotLayers.count, PlotLayers::kLayers); ++k)
                            if (FIXEDTEXT::fit(DRAW.plotLayers.names[static_cast<size_t>(k)], 32) == BLOCK.layer)
                                BLOCK.exportLayer = k + 1;
                    }
                }
            }
            // The sum is formed in 64 bits, as a damaged point count near 2^31 would overflow
            // position's own type.
            step(int64_t{position} + 8 + points);
            continue;
        }
        if (kind == GRAFBLOCK::kCommentKind) {
            // The table has five places: a sixth line pushes the oldest out, so the last five
            // before the element remain.
            if (t.comments >= 5) {
                for (int32_t k = 0; k < 4; ++k) t.comment[static_cast<size_t>(k)] = t.comment[static_cast<size_t>(k + 1)];
                t.comments = 4;
            }
            // The 72 characters are split, 36 in nine words of x4 and 36 in the same slots of y4.
            // That is why a comment element takes 8 + 9 = 17 slots.
            const std::string line = unpack(x4, p + 8, 36) + unpack(y4, p + 8, 36);
            t.comment[static_cast<size_t>(t.comments++)] = line;
            if (line.compare(0, 6, "*file:") == 0) {
                g_refX = g_refY = 0.0f;
            } else if (line.compare(0, 5, "*ref:") == 0) {
                // The two numbers may be parted by a colon: "*ref:1000:2000" sets the offset to
                // 1000 and 2000. If either cannot be read both become 0, so half an offset is
                // never applied. A "*file:" line also returns the offset to 0.
                std::string rest = line.substr(5, 59);
                float rx = 0.0f, ry = 0.0f;
                int32_t f1 = 0, f2 = 0;
                GEOREA(rest, rx, f1);
                if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
                GEOREA(rest, ry, f2);
                if (f1 != 0 || f2 != 0) rx = ry = 0.0f;
                g_refX = rx;
                g_refY = ry;
            }
            step(int64_t{position} + 17);
            continue;
        }
        if (kind == GRAFBLOCK::kRemovedKind) {
            step(int64_t{position} + 8 + points);
            continue;
        }
        const int32_t magnitude = std::abs(pen);
        if (kind == GRAFBLOCK::kRemovedPointKind) {
            // A removed point element still has its extra text lines between header and points.
            // They have to be stepped over as well, or the next header would be read from the
            // wrong slot.
            step(int64_t{position} + 8 + (magnitude > 1 ? 8 * (magnitude / 2) : 0) + points);
            continue;
        }
        int64_t from = position + 8;
        if (kind == 2 && magnitude > 1) {
            const int32_t lines = std::min(magnitude - 1, 20);
            t.extraCount = lines;
            for (int32_t k = 0; k < lines; ++k) {
                const size_t slot = static_cast<size_t>(from + 8 * (k / 2));
                t.extra[static_cast<size_t>(k)] = k % 2 == 0 ? unpack(x4, slot, 32) : unpack(y4, slot, 32);
            }
            from += 8 * (magnitude / 2);
        }
        // Points beyond the caller's room are left out, yet position later moves by the full
        // count, so the next element is still found.
        const int32_t limit =
            std::min({points, pointCapacity, static_cast<int32_t>(std::min(xp.size(), yp.size()))});
        int32_t out = 0;
        for (int32_t j = 0; j < limit && from + j < size; ++j) {
            const float px = asFloat(x4[static_cast<size_t>(from + j)]);
            const float py = asFloat(y4[static_cast<size_t>(from + j)]);
            // Points without a value are dropped and the rest move up, so np can be smaller than
            // the count in the header.
            if (static_cast<double>(px) <= GRAFBLOCK::kNoValueLimit) continue;
            // A point whose x and y both exceed 1.0e6 is taken as absolute and stays as it is.
            // Other points are shifted: with the offset 1000, 2000 the point 10, 20 becomes 1010,
            // 2020.
            const bool absolute = px > 1.0e6f && py > 1.0e6f;
            xp[static_cast<size_t>(out)] = absolute ? px : static_cast<double>(px + g_refX);
            yp[static_cast<size_t>(out)] = absolute ? py : static_cast<double>(py + g_refY);
            ++out;
        }
        step(from + points);
        np = out;
        if (out > 0 && (LAYERS.count.load() > 1 || DRAW.plotLayers.count > 1)) {
            // Elements on a layer that is switched off are passed over, on the screen by the
            // visible flag and for plots by the code " 0". A frame is returned even then, because
            // the readers need it for the window.
            const bool frameLike = points == 5 && first <= 0 && second == 0 && kind < 0 &&
                                   static_cast<double>(value) <= GRAFBLOCK::kNoValueLimit;
            bool skip = false;
            const int32_t s = BLOCK.screenLayer, e = BLOCK.exportLayer;
            if (s > 0 && s <= LayerTable::kLayers && !LAYERS.visible[static_cast<size_t>(s - 1)]) skip = true;
            if (e > 0 && e <= PlotLayers::kLayers && DRAW.plotLayers.codes[static_cast<size_t>(e - 1)] == " 0")
                skip = true;
            if (skip && !frameLike) continue;
        }
        return;
    }
}

// On entry count is the room in slots, on return the number of slots in the file, which is set
// before the size test so that the caller learns it even when the block does not fit.
void ISOBLPRO(std::string_view file, std::vector<uint32_t>& x4, std::vector<uint32_t>& y4, int32_t& count,
              int32_t& status) {
    status = 0;
    const int32_t capacity = std::max(count, 0);
    auto fail = [&](int32_t number) {
        if (number > 0) fileMessage(number, file, status);
        if (status <= 0) status = 1;
        CATERR("isoblpro");
    };
    std::vector<uint8_t> bytes;
    if (!readBytes(file, bytes) || bytes.size() < kRec) return fail(20);
    const GRAFBLOCK::FileCounts c = GRAFBLOCK::readCounts(bytes);
    count = c.n;
    if (c.n > capacity || c.n < 1 || c.labels < 0 || c.legends < 0) return fail(c.n > capacity ? 20 : 40);
    const int64_t n = c.n;
    // Record 1 takes 253 X words. With n = 600 the other 347 need 2 records and Y needs 3, so the
    // labels start after 1 + 2 + 3 records.
    const int64_t xRecords = n > 253 ? records(n - 253, 256) : 0;
    const int64_t yRecords = records(n, 256);
    const int64_t all = 1 + xRecords + yRecords + records(c.labels, 14) + records(c.legends, 14);
    // This test has to come before the loops below, which read whole records without looking at
    // the file's size again.
    if (static_cast<int64_t>(bytes.size()) < all * static_cast<int64_t>(kRec)) return fail(20);
    GEOWORK(FIXEDTEXT::fit("Read old TLV " + namePart(file), 64), 0.0f);
    // The arrays are filled with zeros over the full capacity, so slots the file does not supply
    // read as a header without points, which ends a walk.
    x4.assign(static_cast<size_t>(capacity), 0u);
    y4.assign(static_cast<size_t>(capacity), 0u);
    auto word = [&](size_t at) { return static_cast<uint32_t>(GRAFBLOCK::get32(bytes, at)); };
    int64_t k = 0;
    // k counts slots of the file even where the array has no room, since it also decides how many
    // X records follow. One slot past n is taken along when it still lies in this record.
    for (size_t at = 12; at < kRec && k < std::min<int64_t>(n + 1, 253); at += 4)
        if (k < capacity) x4[static_cast<size_t>(k++)] = word(at); else ++k;
    size_t rec = 1;
    while (k < n) {
        for (size_t at = 0; at < kRec; at += 4, ++k)
            if (k < capacity) x4[static_cast<size_t>(k)] = word(rec * kRec + at);
        ++rec;
    }
    int64_t last = 0;
    for (int64_t s = 0; s < yRecords; ++s, ++rec) {
        const int64_t lo = 256 * s, hi = s == 0 ? std::min<int64_t>(n + 1, 256) : std::min<int64_t>(n, lo + 256);
        for (int64_t j = lo; j < hi && j < capacity; ++j) y4[static_cast<size_t>(j)] = word(rec * kRec + 4 * static_cast<size_t>(j - lo));
        last = std::min<int64_t>(hi, capacity);
    }
    // The frame.
    std::vector<double> xp(5), yp(5);
    int32_t p = 0;
    BlockElement frame;
    // A damaged first element comes back with np 0, so the frame check below refuses it too.
    ISOBLKRO(x4, y4, p, frame, xp, yp, 5, status);
    if (!frameOk(frame.np, frame.pen, frame.value, xp, yp)) return fail(40);
    BLOCK.blockLength = static_cast<int32_t>(last);
    // rec now stands on the first record after Y. The legends follow the whole records of the
    // labels: 20 labels fill 2 records, so the legends begin at rec + 2. The argument 0 to fail
    // adds no message of its own.
    if (!storeLines(ARR::isolab, c.labels, bytes, rec * kRec, status)) return fail(0);
    if (!storeLines(ARR::isoleg, c.legends, bytes, (rec + static_cast<size_t>(records(c.labels, 14))) * kRec,
                    status))
        return fail(0);
    setScales(c.labels > 0 || c.legends > 0);
    GEOWORK(FIXEDTEXT::fit("Read old TLV " + namePart(file), 64), 100.0f);
}

// Reads either layout into the double arrays and leaves the frame's points in xp and yp. count is
// the room on entry; on success it is the file's slot count, or the length of the new block after
// a conversion.
void ISOBLPRD(std::string_view file, std::span<double> xs, std::span<double> ys, int32_t& count, std::span<double> xp,
              std::span<double> yp, int32_t pointCapacity, int32_t& status) {
    status = 0;
    const int32_t capacity =
        std::min<int32_t>(std::max(count, 0), static_cast<int32_t>(std::min<size_t>(std::min(xs.size(), ys.size()), INT32_MAX)));
    auto fail = [&](int32_t number) {
        if (number > 0) fileMessage(number, file, status);
        if (status <= 0) status = 1;
        CATERR("isoblprd");
    };
    // The frame has five points, and frameOk reads five entries without testing the size.
    if (xp.size() < 5 || yp.size() < 5) return fail(20);
    std::vector<uint8_t> bytes;
    if (!readBytes(file, bytes) || bytes.size() < kRec) return fail(20);
    const GRAFBLOCK::FileCounts c = GRAFBLOCK::readCounts(bytes);
    if (!c.current) {
        // The single-precision layout, converted element by element.
        std::vector<uint32_t> x4, y4;
        int32_t n4 = count;
        ISOBLPRO(file, x4, y4, n4, status);
        if (status > 0) {
            count = n4;
            return fail(0);
        }
        {
            // The frame's points for the caller.
            int32_t p0 = 0;
            BlockElement frame;
            ISOBLKRO(x4, y4, p0, frame, xp, yp, 5, status);
        }
        GEOWORK(FIXEDTEXT::fit("TLV old -> TLV new", 32), 0.0f);
        const int32_t total = std::max(BLOCK.blockLength, 1);
        int32_t p = 0, q = 0;
        std::string remembered(32, ' ');
        // Five is the least room, so that the frame passes through the conversion whole even if
        // the caller asks for fewer points.
        const int32_t room = std::max(pointCapacity, 5);
        std::vector<double> px(static_cast<size_t>(room)), py(static_cast<size_t>(room));
        // The frame has been read twice by now, and each read may have set the flag. The walk
        // below starts again at 0 and meets the same control elements, so a flag left over would
        // write a pen scale twice.
        LINEFILES.pendingPen = false;
        for (;;) {
            GEOWORK(FIXEDTEXT::fit("TLV old -> TLV new", 32), 0.1f + 100.0f * static_cast<float>(p) / static_cast<float>(total));
            BlockElement e;
            ISOBLKRO(x4, y4, p, e, px, py, room, status);
            if (status > 0) return fail(40);
            if (e.np <= 0) break;
            // A new layer and a pending pen scale go before the element as
            // control elements (the first of them carries the comment lines).
            if (BLOCK.layer != remembered) {
                ISOBLKWT(xs, ys, q, {.kind = -1, .text = BLOCK.layer}, {}, {}, capacity, status);
                if (status > 0) return fail(0);
                remembered = BLOCK.layer;
            }
            if (LINEFILES.pendingPen) {
                char buf[16];
                // The scale is at most 5.0, so the text is ten characters wide and fits the
                // buffer.
                std::snprintf(buf, sizeof buf, "%10.1f", static_cast<double>(LINEFILES.penScale));
                LINEFILES.pendingPen = false;
                ISOBLKWT(xs, ys, q, {.kind = -1, .text = std::string("\x1bp") + buf}, {}, {}, capacity,
                         status);
                if (status > 0) return fail(0);
            }
            ISOBLKWT(xs, ys, q, e, std::span<const double>(px).first(static_cast<size_t>(e.np)),
                     std::span<const double>(py).first(static_cast<size_t>(e.np)), capacity, status);
            if (status > 0) return fail(0);
        }
        GEOWORK(FIXEDTEXT::fit("TLV old -> TLV new", 32), 100.0f);
        count = q;
        // ISOBLPRO left the length in slots of the old arrays; from here on the length of the
        // converted block counts.
        BLOCK.blockLength = q;
        BLOCK.editLayer = false;
        return;
    }
    const int64_t n = c.n;
    count = c.n;
    if (c.n > capacity) return fail(20);
    if (c.n < 1 || c.labels < 0 || c.legends < 0) return fail(40);
    // Record 1 takes 126 X values. With n = 300 the other 174 need 2 records and Y needs 3.
    const int64_t xRecords = n > 126 ? records(n - 126, 128) : 0;
    const int64_t yRecords = records(n, 128);
    const int64_t all = 1 + xRecords + yRecords + records(c.labels, 14) + records(c.legends, 14);
    if (static_cast<int64_t>(bytes.size()) < all * static_cast<int64_t>(kRec)) return fail(20);
    const std::string caption = FIXEDTEXT::fit("Read " + namePart(file), 64);
    GEOWORK(caption, 0.0f);
    // X part: record 1 from byte 16, then whole records up to the capacity.
    int64_t k = 0;
    for (size_t at = 16; at < kRec && k < std::min<int64_t>(n + 1, 126); at += 8, ++k)
        if (k < capacity) xs[static_cast<size_t>(k)] = GRAFBLOCK::getDouble(bytes, at);
    size_t rec = 1;
    while (k < n) {
        for (size_t at = 0; at < kRec; at += 8, ++k)
            if (k < capacity) xs[static_cast<size_t>(k)] = GRAFBLOCK::getDouble(bytes, rec * kRec + at);
        ++rec;
        GEOWORK(caption, 100.0f * static_cast<float>(k) / static_cast<float>(2 * n));
    }
    // Y part.
    int64_t last = 0;
    for (int64_t s = 0; s < yRecords; ++s, ++rec) {
        // The first Y record gives one slot past n when it has room: n = 100 reads 101 values, n =
        // 300 stops at exactly 300.
        const int64_t lo = 128 * s, hi = s == 0 ? std::min<int64_t>(n + 1, 128) : std::min<int64_t>(n, lo + 128);
        for (int64_t j = lo; j < hi && j < capacity; ++j)
            ys[static_cast<size_t>(j)] = GRAFBLOCK::getDouble(bytes, rec * kRec + 8 * static_cast<size_t>(j - lo));
        last = std::min<int64_t>(hi, capacity);
        GEOWORK(caption, 50.0f + 100.0f * static_cast<float>(hi) / static_cast<float>(2 * n));
    }
    // The block read ends at an end header, whatever the slots after n held.
    if (n + 4 <= capacity) GRAFBLOCK::writeEndHeader(xs, static_cast<size_t>(n));
    // Elements that no writer makes (a pen word of -2^31, a negative point
    // count) are refused before anything walks the block.
    if (!GRAFBLOCK::elementsSound(xs.first(static_cast<size_t>(capacity)), n)) return fail(40);
    // The frame.
    {
        int32_t p = 0;
        TLV::BlockElement blockElement;
        auto& [np, pen, value, first, second, kind, text] = blockElement;
        ISOBLKRD(xs.first(static_cast<size_t>(capacity)), ys.first(static_cast<size_t>(capacity)), p,
                 blockElement, xp, yp, 5, status);
        if (!frameOk(np, pen, value, xp, yp)) return fail(40);
    }
    GEOWORK(caption, 100.0f);
    // The block length is where the block's end header lies, as a tool
    // leaves it after building the block: a save writes the end header and
    // one slot more behind it, and an append goes over the end header.
    const int64_t end = GRAFBLOCK::endHeaderPosition(xs, static_cast<size_t>(capacity));
    // If no end header is found the number of slots filled from the file serves as the length.
    BLOCK.blockLength = static_cast<int32_t>(end >= 0 ? end : last);
    // graphicFileSlots compares these two with the current length to tell whether the block still
    // has the extent it was read with, so they are set together with it.
    BLOCK.readSlots = c.n;
    BLOCK.readEnd = BLOCK.blockLength;
    // A block read anew holds no edit layer of the editor's yet (a redraw
    // that meets one sets the flag), so that the editor's next drawing is
    // marked as its own layer file again.
    BLOCK.editLayer = false;
    // The line arrays are defined after the block has passed its checks, so a refused file does
    // not touch them.
    if (!storeLines(ARR::isolab, c.labels, bytes, rec * kRec, status)) return fail(0);
    if (!storeLines(ARR::isoleg, c.legends, bytes, (rec + static_cast<size_t>(records(c.labels, 14))) * kRec, status))
        return fail(0);
    setScales(c.labels > 0 || c.legends > 0);
}

}  // namespace TLV

namespace {

// The extents of the last graphic read or written, and the reference point
// of its block.
void resetGraphicExtents() {
    // The offset belongs to the reset as well: a walk continued at a position above 0 would
    // otherwise still shift its points by the old values.
    TLV::EXTENTS = TLV::GraphicExtents{};
    TLV::g_refX = 0.0f;
    TLV::g_refY = 0.0f;
}

// The text includes the reference offset, which is visible in this file alone, so the state can be
// seen from outside without giving access to the variables.
std::string graphicExtentsState() {
    const TLV::GraphicExtents& e = TLV::EXTENTS;
    return SUBSYSTEM::StateText()("window", e.window)("plan", e.plan)("planScale", e.planScale)(
               "plotScale", e.plotScale)("plotSizes", e.plotSizes)("plotBounds", e.plotBounds)("refX", TLV::g_refX)(
               "refY", TLV::g_refY)
        .text();
}

}  // namespace

// Registers the reset and the state text under one name, so a new variable that lives between
// calls belongs in both functions.
VELDRA_SUBSYSTEM(graphic_extents, resetGraphicExtents)
VELDRA_SUBSYSTEM_STATE(graphic_extents, graphicExtentsState)
