// The reader of line graphics files that the engine and the tool box share:
// one element per call from the binary forms (80-byte records, double or
// single precision) or the text form, with include lines (">name" and
// "><x, y>name", at most 40 files deep, a file never including one that is
// already open), circles and arcs of the text form (kind 10, handed back as
// areas), "*ref:" offsets, "*cut:" scaling, calendar time axes ("*tdim:"
// with "k": the point lines then hold dates) and placed object files.
//
// What differs between the programs (where comment lines, extra text
// lines and control elements go, how objects are placed, what a missing
// include does, the message section) is the client's: the reader calls it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "linefile_layout.h"

namespace LINEREAD {

class Client {
  public:
    virtual ~Client() = default;
    // The catalog section of the read errors (message 20).
    virtual std::string_view section() const = 0;
    // The message of that section for a damaged element (a negative point
    // count, a pen word of -2^31, a kind no writer makes, a real number in
    // one of the integer fields of a text header), with the file's name.
    virtual int32_t damageMessage() const { return 20; }
    // The comment table: emptied at every reading call; a line added beyond
    // five drops the oldest.
    virtual void emptyComments() = 0;
    virtual void addComment(std::string_view line) = 0;
    // The extra text lines of the point element handed back (count <= 20).
    virtual void extraLines(int32_t count, const std::array<std::string, 20>& lines) = 0;
    // A new first file is opened; whether its objects are placed (the name
    // ends in "tlo").
    virtual bool opened(bool objectFile) = 0;
    // A control element (kind -1) was consumed.
    virtual void control(const std::string& text) = 0;
    // The first point of a placed object became its reference point.
    virtual void objectReference() = 0;
    // Places a point of an object: (x, y) relative to the reference point.
    virtual void place(double& x, double& y, double xr, double yr) = 0;
    // The scale of the "*cut:" line in force (1 when none) and its setter.
    virtual double cut() const = 0;
    virtual void setCut(double factor) = 0;
    // An include line with coordinates: the insertion point.
    virtual void setInsertion(double x, double y) = 0;
    // A missing include file: true to pass the line over, false to stop
    // reading (status 1, every file closed).
    virtual bool missingInclude(const std::string& name) = 0;
    // Whether an element of more points than the caller holds is a read
    // error (else the first points are stored).
    virtual bool tooManyPointsFail() const = 0;
    // Seconds of a date dd.mm.yyyy counted from 1 January 1900 (1 January
    // 1900 is 86400), 0 for no date.
    virtual double dateSeconds(const std::string& date) const = 0;
    // The progress of the file being read (percent 0 when it is opened,
    // then 0.1 + 100 x records or lines read / their estimated number, 100
    // at its end): caption "Read binary old ", "Read binary " or "Read
    // ASCII " and the file's name after its last separator, at most 32
    // characters. A file named without a separator shows none. Nothing is
    // shown by default.
    virtual void progress(std::string_view caption, float percent) {
        (void)caption;
        (void)percent;
    }
};

// The messages of the client's section that every client's catalog holds:
// an element whose coordinate or value is no number, or whose coordinate
// of a map lies outside the range of map coordinates (value_ranges.h), with
// the element's number, the value and the file; a binary file that ends
// without its end record or holds bytes past it, with the file; a text
// element of one point, with the element's number and the file.
inline constexpr int32_t kCoordinateMessage = 3160;
inline constexpr int32_t kCutMessage = 3161;
inline constexpr int32_t kPointTextMessage = 3164;

// One call: the next element of file (opened at the first call; "close"
// closes; another name closes and opens it). At the end, and for a missing
// file, np is 0 and file blank. An element that no writer makes (a
// negative point count, the pen word -2^31, a kind other than -2, -1, 0 to
// 4 and 10, a real number such as 1e6 in the pen, colour, type or kind of a
// text header) ends the read with the client's damage message and a
// positive status. A kind-10 element that is no circle or sector of the
// text form comes back unchanged. Every element handed out holds finite
// coordinates and a finite value, and, in a map (a file without the axis
// lines "*tdim:", "*xdim:", "*ydim:" or "*zdim:" of a diagram or time
// graph, whose x and y are times and values), coordinates within the
// range of map coordinates; else kCoordinateMessage ends the read. A text
// element (kind 3) of one point ends it with kPointTextMessage. A
// binary file without its end record, or with bytes after it, ends the
// read with kCutMessage.
void read(Client& client, std::string& file, LINEFILE::ElementHeader& e, std::span<double> x, std::span<double> y,
          int32_t& status);
// Closes every file and returns the reader to its start state.
void reset();

}  // namespace LINEREAD
