/*
 * Keeps a drawing as a chain of elements in two parallel slot arrays and appends, reads, shifts,
 * rewrites and splits them in place. A drawable element is four header slots, optional text blocks
 * of four slots and one slot per point. A walk finds the next header by adding up these lengths,
 * so an edit must keep header and slot count in agreement and leave an end header behind the last
 * element. ISOBLKRD and ISOBLKRV share one walk, readNext, which ISOBLKBR also uses to find the
 * block's end. BLOCK and LINEFILES carry title, layer, comments and pen scale between calls, so
 * two passes cannot be interleaved.
 */
#include "isoblk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/graphic_block.h"
#include "graprim.h"
#include "grastate.h"
#include "isoblnwt.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"

namespace TLV {

GraphicBlockState BLOCK;

// Puts back the defaults of BLOCK alone; the comment table, extra lines and pen scale sit in
// LINEFILES, which resetLineFileWriter restores.
void resetGraphicBlock() {
    BLOCK = GraphicBlockState{};
}

namespace {

using GRAFBLOCK::Header;
constexpr char kEsc = '\x1b';

bool removedX(double x) {
    return x <= GRAFBLOCK::kNoValueLimit;
}

bool begins(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

// The status is raised to 1 when the message leaves it at 0 or below, so a caller testing for a
// positive status sees the full block.
void blockFull(int32_t& status) {
    if (BLOCK.plotPageOpen) GRASTP();
    CATMESS("GRAPHIK", 70, CatValues(), status);
    if (status <= 0) status = 1;
    CATERR("isoblkwt");
}

// The title of a "*title:" line: characters 9..72 when character 8 is
// blank, else 8..71.
std::string titleOf(std::string_view line) {
    // The fit to 72 characters makes index 7 exist even for a short line. "*title: Map" has a
    // blank there and is read from index 8, "*title:Map" from index 7; both give "Map" padded to
    // 64.
    const std::string l = FIXEDTEXT::fit(line, 72);
    return FIXEDTEXT::fit(l[7] == ' ' ? l.substr(8, 64) : l.substr(7, 64), 64);
}

// Pen scale of a control element's text (ESC, "p", then the number).
float penScaleOf(std::string_view text) {
    std::string rest = text.size() > 2 ? std::string(text.substr(2)) : std::string();
    float v = 0.0f;
    int32_t flag = 0;
    GEOREA(rest, v, flag);
    // An unreadable number counts as scale 1. The test for a finite value must come before the
    // clamp, because a NaN would pass through the clamp unchanged. A text of ESC, "p", "9.0" gives
    // 5.0.
    if (flag != 0 || !std::isfinite(v)) v = 1.0f;
    return std::clamp(v, 0.1f, 5.0f);
}

// The 1-based position of name in the screen or export layer table, or
// the remembered one when the table does not hold it.
void rememberLayer(const std::string& name) {
    // The device picks the table: 2 to 5 search the screen layers, 1, 6 and 7 the export layers.
    // The other position stays as it was, as do both when the name is not found.
    const int32_t device = DRAW.device;
    if (device >= 2 && device <= 5) {
        const int32_t count = std::clamp(LAYERS.count.load(), 0, LayerTable::kLayers);
        for (int32_t k = 0; k < count; ++k)
            if (FIXEDTEXT::fit(LAYERS.names[static_cast<size_t>(k)], 32) == name) {
                BLOCK.screenLayer = std::min(k + 1, 32);
                return;
            }
    } else if (device == 1 || device == 6 || device == 7) {
        const PlotLayers& p = DRAW.plotLayers;
        const int32_t count = std::clamp(p.count, 0, PlotLayers::kLayers);
        for (int32_t k = 0; k < count; ++k)
            if (FIXEDTEXT::fit(p.names[static_cast<size_t>(k)], 32) == name) {
                BLOCK.exportLayer = k + 1;
                return;
            }
    }
}

// A control element: pen scale or layer name.
void control(const std::string& text, bool lookUp) {
    // The text decides the meaning: ESC and "p" set the scale, and pendingPen makes the next
    // writer put that scale in front of its element. Other text becomes the current layer; text
    // beginning with ESC is stored as well but not looked up in the layer tables.
    LineFileTables& t = LINEFILES;
    if (text.size() >= 2 && text[0] == kEsc && text[1] == 'p') {
        t.pendingPen = true;
        t.penScale = penScaleOf(text);
        return;
    }
    BLOCK.layer = FIXEDTEXT::fit(text, 32);
    if (lookUp && !(text.size() >= 1 && text[0] == kEsc)) rememberLayer(BLOCK.layer);
}

// The extra lines of a point element's text blocks from slot at.
void readExtraLines(std::span<const double> xs, std::span<const double> ys, size_t at, int32_t pen) {
    LineFileTables& t = LINEFILES;
    // A point element carries abs(pen) - 1 extra lines, of which the table takes 20. Two lines
    // share one block of four slots, the even one in xs and the odd one in ys, since 32 characters
    // fill four 8-byte slots. Pen -4 gives three lines: xs at slot at, ys at slot at, xs at slot
    // at + 4.
    const int32_t lines = std::min(std::abs(pen) - 1, 20);
    t.extraCount = std::max(lines, 0);
    for (int32_t k = 0; k < lines; ++k) {
        const size_t slot = at + 4 * static_cast<size_t>(k / 2);
        t.extra[static_cast<size_t>(k)] =
            k % 2 == 0 ? GRAFBLOCK::getText(xs, slot, 32) : GRAFBLOCK::getText(ys, slot, 32);
    }
}

// Copies the points that are not removed; returns how many.
int32_t copyPoints(std::span<const double> xs, std::span<const double> ys, size_t at, int32_t np,
                   std::span<double> x, std::span<double> y, int32_t maxPoints) {
    // The limit counts slots looked at, removed ones included, so with np 10, maxPoints 4 and one
    // removed point among the first four the result is 3.
    const int32_t limit = std::min({np, maxPoints, static_cast<int32_t>(std::min(x.size(), y.size()))});
    int32_t out = 0;
    for (int32_t j = 0; j < limit; ++j) {
        const size_t s = at + static_cast<size_t>(j);
        if (s >= xs.size() || s >= ys.size()) break;
        if (removedX(xs[s])) continue;
        x[static_cast<size_t>(out)] = xs[s];
        y[static_cast<size_t>(out)] = ys[s];
        ++out;
    }
    return out;
}

// Adds a comment line read from the block; full: ISOBLKRD drops a "*ref:"
// line first, ISOBLKRV drops the new line.
void addComment(const std::string& line, bool refRule) {
    LineFileTables& t = LINEFILES;
    if (t.comments >= 5 && refRule) {
        for (int32_t k = 0; k < 5; ++k)
            if (begins(t.comment[static_cast<size_t>(k)], "*ref:")) {
                for (int32_t m = k; m < 4; ++m) t.comment[static_cast<size_t>(m)] = t.comment[static_cast<size_t>(m + 1)];
                t.comments = 4;
                break;
            }
    }
    if (t.comments < 5) t.comment[static_cast<size_t>(t.comments++)] = line;
}

// Cuts the comment table to its first "*file:" line.
void keepFileLine() {
    // Used when an element on a switched-off layer is passed over: its comments must not reach the
    // next drawn element, but the "*file:" line is kept for it.
    LineFileTables& t = LINEFILES;
    for (int32_t k = 0; k < t.comments; ++k)
        if (begins(t.comment[static_cast<size_t>(k)], "*file:")) {
            t.comment[0] = t.comment[static_cast<size_t>(k)];
            t.comments = 1;
            return;
        }
    t.comments = 0;
}

bool layerSkipped() {
    // The filter works only if one of the tables holds more than one layer. A remembered position
    // of 0 means that no layer was found yet and hides nothing; positions are 1-based, hence the -
    // 1 at each lookup.
    const bool tables = LAYERS.count.load() > 1 || DRAW.plotLayers.count > 1;
    if (!tables) return false;
    const int32_t s = BLOCK.screenLayer;
    if (s > 0 && s <= LayerTable::kLayers && LAYERS.count.load() > 1 && !LAYERS.visible[static_cast<size_t>(s - 1)])
        return true;
    const int32_t e = BLOCK.exportLayer;
    if (e > 0 && e <= PlotLayers::kLayers && DRAW.plotLayers.codes[static_cast<size_t>(e - 1)] == " 0") return true;
    return false;
}

// The common walk of ISOBLKRD (full) and ISOBLKRV (!full).
void readNext(bool full, std::span<const double> xs, std::span<const double> ys, int32_t& position,
              BlockElement& element, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status, bool* ended = nullptr) {
    // These names refer to the caller's element, so results are written straight into it. At the
    // end of the block value, attributes and text keep what the previous call left there.
    auto& [np, pen, value, first, second, kind, text] = element;
    status = 0;
    if (ended != nullptr) *ended = false;
    LineFileTables& t = LINEFILES;
    t.comments = 0;
    // Position 0 starts a pass, so a layer left over from an earlier pass is cleared. The full
    // reader also forgets the pen scale and both layer positions; otherwise the first elements
    // would be filtered by the last layer of the previous pass.
    if (position <= 0) {
        position = 0;
        BLOCK.layer = std::string(32, ' ');
        if (full) {
            t.penScale = 1.0f;
            BLOCK.screenLayer = BLOCK.exportLayer = 0;
        }
    }
    const auto size = static_cast<int32_t>(std::min(xs.size(), ys.size()));
    for (;;) {
        if (position + 4 > size) {
            // A block without an end header ends at its arrays' end.
            np = kind = 0;
            if (ended != nullptr) *ended = true;
            return;
        }
        // The full reader stays on the end header, so calling it again reports the end again and
        // an append can overwrite that header. The other reader steps over it, and ISOBLKBR relies
        // on this when it looks for the end header at position - 4.
        const Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(position));
        if (GRAFBLOCK::isEndHeader(h)) {
            np = 0;
            kind = 0;
            pen = 0;
            if (!full) position += 4;
            if (ended != nullptr) *ended = true;
            return;
        }
        // Noted before position moves on, so after a return it is the header of the element handed
        // out, the kind of position that ISOBLKUP and ISOBLKBR take as at.
        BLOCK.lastElement = position;
        t.extraCount = 0;
        if (full) BLOCK.tag = std::string(12, ' ');
        // The stored length is limited before it is used to fetch text. The fit to 32 afterwards
        // pads with blanks, so the tag test below may index txt[11] even when the text is empty.
        const int32_t length = std::clamp(h.textLength, 0, 32);
        std::string txt = FIXEDTEXT::fit(GRAFBLOCK::getText(ys, static_cast<size_t>(position), static_cast<size_t>(length)), 32);
        const int32_t points = std::max(h.np, 0);
        if (h.kind == GRAFBLOCK::kControlKind) {
            control(FIXEDTEXT::trimRight(txt.substr(0, static_cast<size_t>(length))), full);
            position += 4 + points;
            continue;
        }
        // A comment element has a fixed length and does not follow the rule of header plus points,
        // so it is handled before the general step is computed.
        if (h.kind == GRAFBLOCK::kCommentKind) {
            addComment(GRAFBLOCK::readComment(xs, ys, static_cast<size_t>(position)), full);
            position += GRAFBLOCK::kCommentSlots;
            continue;
        }
        const int32_t blocks = GRAFBLOCK::textBlocks(h.kind, h.pen);
        if (full && h.kind == GRAFBLOCK::kRemovedKind) {
            position += 4 + points;
            continue;
        }
        // A removed point element still has its text blocks, which must be counted in; the plain
        // removed kind above is stepped over by header and points alone.
        if (full && h.kind == GRAFBLOCK::kRemovedPointKind) {
            position += 4 + 4 * blocks + points;
            continue;
        }
        // A kind 1 text with "<" first and ">" as its twelfth character is a tag, not a label: it
        // goes to BLOCK.tag and the caller gets blank text, so that it is not drawn.
        if (full && h.kind == 1 && txt[0] == '<' && txt[11] == '>') {
            BLOCK.tag = txt.substr(0, 12);
            txt = std::string(32, ' ');
        }
        if (blocks > 0) readExtraLines(xs, ys, static_cast<size_t>(position + 4), h.pen);
        const size_t first0 = static_cast<size_t>(position + 4 + 4 * blocks);
        const int32_t copied = copyPoints(xs, ys, first0, points, x, y, maxPoints);
        // Moves over the full stored point count, not over the copied one. Otherwise removed
        // points or a small maxPoints would leave position in the middle of the coordinates, and
        // the next call would read them as a header.
        position += 4 + 4 * blocks + points;
        np = copied;
        pen = h.pen;
        value = h.value;
        first = h.first;
        second = h.second;
        kind = h.kind;
        text = txt;
        if (full && copied > 0 && layerSkipped()) {
            // A five-point frame with pen 0, zero attributes and a value below the limit is handed
            // out even when its layer is off. The test needs the copied count, so the layer filter
            // runs after the copy.
            const bool invisibleFrame = copied == 5 && h.pen == 0 && h.first == 0 && h.second == 0 && h.kind == 0 &&
                                        static_cast<double>(h.value) < GRAFBLOCK::kNoValueLimit;
            if (!invisibleFrame) {
                keepFileLine();
                continue;
            }
        }
        return;
    }
}

}  // namespace

bool titleIsCaptionCut(std::string_view title, std::string_view caption) {
    const std::string t = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(title));
    // A blank title is refused first, because an empty text is a prefix of any caption and would
    // match them all.
    return !t.empty() && caption.starts_with(t);
}

std::string penScaleText(float scale) {
    char buf[16];
    // Scales from 0.1 to 5.0 take three characters, so 0.5 gives ESC, "p", "0.5": the five
    // characters that ISOBLKWT enters as the control element's text length.
    std::snprintf(buf, sizeof buf, "%3.1f", static_cast<double>(scale));
    return std::string(1, kEsc) + "p" + buf;
}

void pushCommentLine(std::string_view line) {
    LineFileTables& t = LINEFILES;
    // The count is brought into 0 to 5 before it serves as an index. The shift then runs from the
    // back, so a line is copied up before its place is overwritten.
    t.comments = std::clamp(t.comments, 0, 5);
    for (int32_t k = std::min(t.comments, 4); k > 0; --k)
        t.comment[static_cast<size_t>(k)] = t.comment[static_cast<size_t>(k - 1)];
    t.comment[0] = FIXEDTEXT::fit(line, 72);
    t.comments = std::min(t.comments + 1, 5);
}

bool ISCOOFRAME(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind) {
    return GRAFBLOCK::isFrame(np, pen, value, first, second, kind);
}

void ISOBLKWT(std::span<double> xs, std::span<double> ys, int32_t& position, const BlockElement& element,
              std::span<const double> x, std::span<const double> y, int32_t capacity, int32_t& status) {
    status = 0;
    int32_t np = element.np;
    const int32_t pen = element.pen, first = element.colour, second = element.type, kind = element.kind;
    const float value = element.value;
    const std::string_view text = element.text;
    LineFileTables& t = LINEFILES;
    // The capacity given by the caller cannot reach past the shorter array, so the room checks
    // below also guard the slot accesses.
    capacity = std::min<int32_t>(capacity, static_cast<int32_t>(std::min<size_t>(std::min(xs.size(), ys.size()), INT32_MAX)));
    bool noEnd = false;
    // The position comes back positive, so a caller that goes on without end headers must negate
    // it before each call. Zero has no negative form; an element starting a new block therefore
    // gets an end header.
    if (position < 0) {
        position = -position;
        noEnd = true;
    }
    t.comments = std::clamp(t.comments, 0, 5);
    // 2. A new block: the title line.
    if (position == 0) {
        // A new block drops the remembered frame and the link to the file last read, so neither is
        // applied to other contents.
        BLOCK.framePosition = 0;
        BLOCK.readSlots = 0;
        BLOCK.readEnd = -1;
        if (t.comments == 0) {
            t.comment[0] = FIXEDTEXT::fit("*title: " + FIXEDTEXT::fit(BLOCK.title, 64), 72);
            t.comments = 1;
        } else {
            // A title line already waiting wins over BLOCK.title, and both spellings are accepted.
            // If there are comments but no title line, one is put in front.
            bool found = false;
            for (int32_t k = 0; k < t.comments && !found; ++k) {
                const std::string& line = t.comment[static_cast<size_t>(k)];
                if (begins(line, "*title:") || begins(line, "*titel:")) {
                    // The line holds a longer caption's first 64
                    // characters: the caption stays whole.
                    if (!titleIsCaptionCut(titleOf(line), FIXEDTEXT::trimRight(BLOCK.title)))
                        BLOCK.title = titleOf(line);
                    found = true;
                }
            }
            if (!found) pushCommentLine("*title: " + FIXEDTEXT::fit(BLOCK.title, 64));
        }
    }
    // 3. The comment lines.
    if (t.comments > 0) {
        // A comment takes 13 slots here: two comments at position 100 need 126 < capacity, so at
        // least 127. On failure the comments stay in the table, since the count is cleared only
        // after writing.
        if (!(13 * t.comments + position < capacity)) return blockFull(status);
        bool file = false;
        for (int32_t k = 0; k < t.comments; ++k) {
            const std::string line = FIXEDTEXT::fit(t.comment[static_cast<size_t>(k)], 72);
            if (begins(line, "*file:")) {
                // Later "*file:" lines and blank lines are left out, so fewer slots may be used
                // than were checked for.
                if (file) continue;
                file = true;
            }
            if (FIXEDTEXT::isBlank(line)) continue;
            GRAFBLOCK::writeComment(xs, ys, static_cast<size_t>(position), line);
            position += GRAFBLOCK::kCommentSlots;
        }
        // Closes the block already here, because a call without an element ends after the comments
        // and would otherwise leave no end header.
        GRAFBLOCK::writeEndHeader(xs, static_cast<size_t>(position));
        t.comments = 0;
    }
    // 4. The element.
    if (!(np > 0 || (np == 0 && kind == GRAFBLOCK::kControlKind))) return;
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    // The scale goes in as its own control element. The flag may be cleared even when there was no
    // room, since the larger room check for the element then fails too and the block is reported
    // full.
    if (t.pendingPen) {
        if (position + 8 < capacity) {
            GRAFBLOCK::writeHeader(xs, static_cast<size_t>(position),
                                   Header{0, 0, 0.0f, 0, 0, GRAFBLOCK::kControlKind, 1, 5});
            GRAFBLOCK::putText(ys, static_cast<size_t>(position), penScaleText(t.penScale), 5);
            position += 4;
        }
        t.pendingPen = false;
    }
    const int32_t blocks = GRAFBLOCK::textBlocks(kind, pen);
    // Room is needed for header, text blocks, points and the new end header: 5 points without text
    // blocks at position 100 need 113 < capacity. The end header is written again on failure
    // because a pen-scale element may just have overwritten the old one.
    if (!(static_cast<int64_t>(position) + 8 + np + 4 * blocks < capacity)) {
        GRAFBLOCK::writeEndHeader(xs, static_cast<size_t>(position));
        return blockFull(status);
    }
    // Trailing blanks are not stored and the header holds the trimmed length; readNext pads the
    // text to 32 characters again.
    const std::string stored = FIXEDTEXT::trimRight(text.substr(0, std::min<size_t>(text.size(), 32)));
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(position),
                           Header{np, pen, value, first, second, kind, 1, static_cast<int32_t>(stored.size())});
    GRAFBLOCK::putText(ys, static_cast<size_t>(position), stored, stored.size());
    position += 4;
    // Only the first frame of a block is noted. The position already lies behind the header, so it
    // is at least 4 and cannot be mistaken for the 0 that stands for no frame.
    if (BLOCK.framePosition == 0 && ISCOOFRAME(np, pen, value, first, second, kind)) BLOCK.framePosition = position;
    if (blocks > 0) {
        const int32_t lines = std::abs(pen) - 1;
        for (int32_t k = 0; k < lines; ++k) {
            // Lines beyond the table's 20 are written empty, because the reader derives the number
            // of blocks from the pen and the slots must all be filled.
            const std::string line = k < 20 ? t.extra[static_cast<size_t>(k)] : std::string();
            const size_t slot = static_cast<size_t>(position + 4 * (k / 2));
            GRAFBLOCK::putText(k % 2 == 0 ? xs : ys, slot, line, 32);
        }
        position += 4 * blocks;
    }
    for (int32_t j = 0; j < np; ++j) {
        xs[static_cast<size_t>(position)] = x[static_cast<size_t>(j)];
        ys[static_cast<size_t>(position)] = y[static_cast<size_t>(j)];
        ++position;
    }
    if (!noEnd) GRAFBLOCK::writeEndHeader(xs, static_cast<size_t>(position));
}

void ISOBLKRD(std::span<const double> xs, std::span<const double> ys, int32_t& position,
              BlockElement& element, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status) {
    readNext(true, xs, ys, position, element, x, y, maxPoints, status);
}

void ISOBLKRV(std::span<const double> xs, std::span<const double> ys, int32_t& position,
              BlockElement& element, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status) {
    readNext(false, xs, ys, position, element, x, y, maxPoints, status);
}

// Walks the chain once and moves the points in place, leaving headers, text blocks, comments and
// removed elements alone. The origin stays set in BLOCK, so a second call would shift the block
// again. An element without points that is neither control, comment nor removed ends the walk;
// this includes the end header.
void ISOBLKSH(std::span<double> xs, std::span<double> ys, int32_t& status) {
    status = 0;
    LINEFILES.comments = 0;
    LINEFILES.penScale = 1.0f;
    const double ox = BLOCK.originX, oy = BLOCK.originY;
    const auto size = static_cast<int64_t>(std::min(xs.size(), ys.size()));
    int64_t p = 0;
    while (p + 4 <= size) {
        const Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(p));
        const int64_t points = std::max(h.np, 0);
        if (h.kind == GRAFBLOCK::kCommentKind) {
            p += GRAFBLOCK::kCommentSlots;
        } else if (h.kind == GRAFBLOCK::kRemovedKind || h.kind == GRAFBLOCK::kRemovedPointKind) {
            p += 4 + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen) + points;
        } else if (h.np == 0 && h.kind == GRAFBLOCK::kControlKind) {
            p += 4;
        } else if (h.np <= 0) {
            return;
        } else {
            const int64_t from = p + 4 + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen);
            for (int64_t s = from; s < from + points && s < size; ++s) {
                // The removed mark is a value in the x slot itself; subtracting the origin could
                // change it until the point counts as a real one.
                if (removedX(xs[static_cast<size_t>(s)])) continue;
                xs[static_cast<size_t>(s)] -= ox;
                ys[static_cast<size_t>(s)] -= oy;
            }
            p = from + points;
        }
    }
}

void ISOBLKUP(std::span<double> xs, std::span<double> ys, int32_t at, int32_t n, std::span<double> x,
              std::span<double> y, int32_t capacity, int32_t& status) {
    status = 0;
    const auto size = static_cast<int32_t>(std::min<size_t>(std::min(xs.size(), ys.size()), INT32_MAX));
    capacity = std::min(capacity, size);
    if (at < 0 || at + 4 > capacity) return;
    // 1. Compact the new points.
    const int32_t given = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    int32_t m = 0;
    for (int32_t j = 0; j < given; ++j) {
        // Points marked as removed are squeezed out in the caller's own arrays first, so m is the
        // true new count: four points with one removed give 3.
        if (removedX(x[static_cast<size_t>(j)])) continue;
        x[static_cast<size_t>(m)] = x[static_cast<size_t>(j)];
        y[static_cast<size_t>(m)] = y[static_cast<size_t>(j)];
        ++m;
    }
    Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(at));
    const int32_t p = std::max(h.np, 0);
    const int32_t from = at + 4 + 4 * GRAFBLOCK::textBlocks(h.kind, h.pen);
    // 2. No points: the element is removed.
    if (m == 0 || n <= 0) {
        // Only the kind changes. Point count, points and text blocks stay, so walks still find the
        // next header, and kind 2 gets a removed kind of its own because its text blocks must
        // still be counted.
        h.kind = h.kind == 2 ? GRAFBLOCK::kRemovedPointKind : GRAFBLOCK::kRemovedKind;
        GRAFBLOCK::writeHeader(xs, static_cast<size_t>(at), h);
        return;
    }
    if (m > p) {
        // 4. Grow in place: find the end header.
        const int32_t d = m - p;
        // The walk starts at the element itself with its old count. If the arrays end before an
        // end header is found, the element is left unchanged.
        int32_t e = at;
        for (;;) {
            if (e + 4 > size) return;
            const Header g = GRAFBLOCK::readHeader(xs, static_cast<size_t>(e));
            if (GRAFBLOCK::isEndHeader(g)) break;
            e += g.kind == GRAFBLOCK::kCommentKind ? GRAFBLOCK::kCommentSlots
                                                   : 4 + 4 * GRAFBLOCK::textBlocks(g.kind, g.pen) + std::max(g.np, 0);
        }
        // The end header moves up by d and must still fit. Without room the call returns with
        // status 0 and none of the new points stored.
        if (!(static_cast<int64_t>(e) + d + 4 < capacity)) return;
        const int32_t tailFrom = from + p;
        // Copies from the back because the ranges overlap. With points from slot 20, 3 old and 5
        // new points and the end header at 40, slots 43 down to 23 move to 45 down to 25.
        for (int32_t s = e + 3; s >= tailFrom; --s) {
            xs[static_cast<size_t>(s + d)] = xs[static_cast<size_t>(s)];
            ys[static_cast<size_t>(s + d)] = ys[static_cast<size_t>(s)];
        }
        h.np = m;
        GRAFBLOCK::writeHeader(xs, static_cast<size_t>(at), h);
    }
    // 3. Write the points; slots left over become removed points.
    const int32_t slots = std::max(p, m);
    // When the element shrinks, its header keeps the old count. Six stored points replaced by four
    // leave the last two slots as removed points, so the following header stays where walks expect
    // it.
    for (int32_t j = 0; j < slots && from + j < size; ++j) {
        const auto s = static_cast<size_t>(from + j);
        xs[s] = j < m ? x[static_cast<size_t>(j)] : GRAFBLOCK::kNoValue;
        ys[s] = j < m ? y[static_cast<size_t>(j)] : GRAFBLOCK::kNoValue;
    }
}

void ISOBLKBR(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t at, int32_t k,
              std::span<double> x, std::span<double> y, int32_t maxPoints, bool keepLength, int32_t& status) {
    status = 0;
    const auto size = static_cast<int32_t>(std::min<size_t>(std::min(xs.size(), ys.size()), INT32_MAX));
    capacity = std::min(capacity, size);
    if (at < 0 || at + 4 > size) return;
    const Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(at));
    // k runs from 1 to the point count; with k equal to it the second part holds just the copied
    // point. Elements with text blocks are not split.
    if (k < 1 || k > h.np || GRAFBLOCK::textBlocks(h.kind, h.pen) > 0) return;
    // 1. Walk to the end of the block as ISOBLKRV reads.
    int32_t position = at;
    if (position == 0) BLOCK.layer = std::string(32, ' ');
    BlockElement walked;
    const int32_t savedLast = at;
    // The caller's x and y serve as scratch space and are overwritten. The walk also empties the
    // comment table and may change the current layer and the pen scale.
    for (bool ended = false; !ended;)
        readNext(false, xs, ys, position, walked, x, y, maxPoints, status, &ended);
    // Off the arrays without an end header: nothing can move.
    if (position < 4 || !GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(xs, static_cast<size_t>(position - 4)))) return;
    BLOCK.lastElement = savedLast;
    // E lies one past the end header, as readNext without full steps over it. The five extra slots
    // are four for the second header and one for the repeated point.
    const int32_t E = position;
    // 2. Room for 5 more slots.
    if (E + 9 > capacity) {
        DAFFIRM(INSTALL.language == 1 ? "Break is impossible, the memory is too small"
                                      : "Break nicht m\xF6glich, weil der Speicherplatz nicht ausreicht",
                1);
        return;
    }
    // 3. Move the tail up by 5 and put a copy of the header and of point k
    // in front of it.
    const int32_t split = at + 4 + k;
    // For an element at 100 with 6 points and k 3, split is 107. The tail moves to 112, the new
    // header takes 107 to 110 and the copy of point 3 takes 111; the parts then count 3 and 6 - 3
    // + 1 = 4 points. Copying runs from the back because the ranges overlap.
    for (int32_t s = E + 3; s >= split; --s) {
        xs[static_cast<size_t>(s + 5)] = xs[static_cast<size_t>(s)];
        ys[static_cast<size_t>(s + 5)] = ys[static_cast<size_t>(s)];
    }
    for (int32_t s = 0; s < 4; ++s) {
        xs[static_cast<size_t>(split + s)] = xs[static_cast<size_t>(at + s)];
        ys[static_cast<size_t>(split + s)] = ys[static_cast<size_t>(at + s)];
    }
    // Slot split - 1 is point k, the last of the first part; repeating it lets the two lines meet
    // without a gap.
    xs[static_cast<size_t>(split + 4)] = xs[static_cast<size_t>(split - 1)];
    ys[static_cast<size_t>(split + 4)] = ys[static_cast<size_t>(split - 1)];
    Header firstPart = h;
    firstPart.np = k;
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(at), firstPart);
    Header secondPart = h;
    secondPart.np = h.np - k + 1;
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(split), secondPart);
    // 4. The block length.
    if (!keepLength) BLOCK.blockLength = E + 9;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(graphic_block, TLV::resetGraphicBlock)
