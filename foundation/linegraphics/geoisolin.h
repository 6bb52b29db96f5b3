// Line graphics files: the engine's writer of new line graphics files and
// the clipping of one element to a window.
//
// The byte and line layouts of both forms are those of
// foundation/formats/linefile_layout.h, which the tool box shares. The installation's binary-output
// switch (INSTALL.binaryArrayFiles, line 11 of talveron.cfg) decides the
// form of a new file when it is opened; it must not change while a file is
// open. Comment lines and point attribute texts come from the line-file
// annex (line_annex.h).
//
// The writer keeps one file open at a time. The file is written under a
// temporary name beside its final name and put in place by the close
// request, so that an old file of that name stays whole until the new one
// is complete. A graphic that cannot be written never stops a run: every
// failure (open, write, read-back of record 1, close) shows the warning
// GEOISOL 40 with the file name and gives the file up (an old file of that
// name stays as it was); the status stays 0, and the elements of that file
// that follow are dropped until the close request. An element whose value
// or one of whose coordinates is no number (NaN, an infinity) gives the
// file up the same way, after the warning GEOISOL 3162.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writes one element, by np and kind, after opening the named file when no
// file is open (the name is ignored otherwise; a blank name opens nothing):
//   np > 0       the pending comment lines and an element of np points (x
//                and y hold at least np values; fewer points cut np);
//   np = 0, -1   the pending comment lines and an element without points
//                (a layer element);
//   np = 0, else the close request: the open file is completed and put in
//                place (nothing when no file is open);
//   np < 0       nothing.
// Text form: a "*title:" line with a text is written once per file, a bare
// "*title:" and blank lines never; "*cut:", "*tdim:" and "*xdim:" lines set
// the style of the point lines that follow. Binary form: every comment line
// but a bare "*title:" becomes a comment record. A point element's pen is
// held to -21..21 and carries |pen| - 1 attribute texts of the annex (natt
// is set to that count). The status is always 0.
void ISOBLNWT(std::string_view fileName, int32_t np, int32_t pen, float value, int32_t colour,
              int32_t lineType, int32_t kind, std::string_view text, std::span<const double> x,
              std::span<const double> y, int32_t& status);

// The text form's handling of comment lines and point lines within one
// file, shared by the writer and the appender (ISOBLNAP).
struct LineTextStyle {
    int32_t style = 1;        // 1 plain, 2 scaled, 3 calendar, 4 exponent, 5 object
    double scale = 1.0;       // y factor of the scaled style
    double startDate = 0.0;   // calendar style: the date the x seconds count from
    bool titleWritten = false;
    // Whether the pending comment line is written (a bare "*title:", a
    // blank line and a second "*title:" with a text are not); a written
    // line sets the style of the point lines that follow.
    bool comment(std::string_view line);
    // A point line in the current style.
    std::string pointLine(double x, double y) const;
};

// True while a file is open in the writer (also one given up after a
// failure, until its close request).
bool isoblnwtOpen();

// The failure of the file last opened in the writer (its open, a write, the
// read-back of record 1 or its close), which GEOISOL 40 reported: the error
// number of the step that failed (EIO when it gave none), 0 while the file
// is written well and once it is in place. Opening the next file clears it.
// A writer whose files must not be skipped silently (the graphs of a run)
// turns it into its error.
int isoblnwtFailure();

// Gives up an open file and returns the writer to its start state (tests).
void resetIsoblnwt();

// The window of the clipping of a line graphics element (bounds included).
struct ClipWindow {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

// Clips one element of np points to the window xmin..xmax, ymin..ymax and
// returns the visible parts in xout, yout as a piece list (CLIPL): each
// piece headed by its point count + 0.5, a 0 after the last. nmax is the
// capacity of xout and yout. By kind: a control element (text beginning
// with the escape character and "l ", "r " or "t ") is copied whole as one
// piece; lines (0) and texts (3) are cut as polylines, areas (1) as
// polygons (CLIPF); a point element (2) keeps its points inside the window
// (bounds included), and a raster pixel row (type -1, two points, value n
// > 0: n pixels evenly from the first to the second point) stays whole when
// every pixel lies inside, else becomes its pixels inside with value
// -1e38. Other kinds leave xout and yout unchanged.
void ISOCLIP(const ClipWindow& window, std::span<const double> x, std::span<const double> y, int32_t np,
             std::span<double> xout, std::span<double> yout, int32_t nmax, int32_t lineType, int32_t kind,
             float& value, std::string_view text);
