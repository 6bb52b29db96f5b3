/*
 * Keeps one line file writer each for the inside, outside and error file of a clipping pass,
 * together with the comment lists they are built with. All functions reach the same single Writers
 * object, so an open file carries over from one call to the next until resetClipWriters abandons
 * it.
 */
#include "clipwriters.h"

#include "foundation/base/subsystem.h"

namespace GIS {

namespace {

const TLV::WriterLayout kInside{"TLVTOOLS", "isoblnwi"};
const TLV::WriterLayout kOutside{"TLVTOOLS", "isoblnwa"};
const TLV::WriterLayout kError{"TLVTOOLS", "isoblnwe"};

struct Writers {
    // Declared ahead of the writers because members are initialised in this order and the writers'
    // constructors take these lists.
    TLV::CommentList inside, outside;
    // The error writer is given the outside list, so there is no separate list for error comments.
    TLV::LineFileWriter in{kInside, inside}, out{kOutside, outside}, error{kError, outside};
};

Writers& writers() {
    // Built on the first call of any function here, not at program start.
    static Writers w;
    return w;
}

}  // namespace

void ISOBLNWI(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    writers().in.write(fileName, np, pen, value, colour, style, kind, text, x, y, status);
}

void ISOBLNWA(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    writers().out.write(fileName, np, pen, value, colour, style, kind, text, x, y, status);
}

void ISOBLNWE(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    writers().error.write(fileName, np, pen, value, colour, style, kind, text, x, y, status);
}

TLV::CommentList& insideComments() {
    return writers().inside;
}

TLV::CommentList& outsideComments() {
    return writers().outside;
}

bool clipWriterOpen(int32_t which) {
    Writers& w = writers();
    // Any value other than 0 and 1 asks about the error writer.
    return which == 0 ? w.in.open() : which == 1 ? w.out.open() : w.error.open();
}

void resetClipWriters() {
    Writers& w = writers();
    w.in.abandon();
    w.out.abandon();
    w.error.abandon();
    // Assigned in place, so references handed out by insideComments and outsideComments stay valid
    // and then see an empty list.
    w.inside = TLV::CommentList{};
    w.outside = TLV::CommentList{};
}

}  // namespace GIS

VELDRA_SUBSYSTEM_AT(clip_writers, GIS::resetClipWriters, kOpenFiles)
