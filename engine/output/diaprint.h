// Console listings of the output: the text pager, the field viewer, the
// listings of model fields and the hydrograph listing.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <string_view>

// ---------------------------------------------------------------------------
// Console text pager. The text is the named array "help" (80 characters per
// line, line l element l), which the caller fills. A page holds 23 lines on
// the console of 80 columns and 42 on the wide console (INSTALL.largeScreen).
// The user moves by keys or letters (b bottom, d or Enter down, p page down,
// t top, u up, o page up, q quit) or types a text that is searched for,
// without regard to case, from the line after the page's first line on.
// A failed read of a line of "help" ends a routine with its status and its
// name on the traceback.

// Pages lines 1..n of "help" until the user quits (or the input ends).
void HELPPRT(int32_t n, int32_t& status);
// One page of lines first..last on the console of 80 columns: cleared, an
// empty line, each line after one blank (at most 78 characters), an empty
// line.
void HELPP80(int32_t first, int32_t last, int32_t& status);
// The same on the wide console: each line after 26 blanks.
void HELPP132(int32_t first, int32_t last, int32_t& status);
// Shows the prompt and reads the command: -1 bottom, -2 down, -3 top, -4 up,
// -5 page down, -6 page up, 0 quit, or the line (at least 1) in which a
// searched text was found. A text that no line from first + 1 to n holds is
// reported and the prompt shown again; the end of the input quits.
void HELPD(int32_t first, int32_t n, int32_t& command, int32_t& status);
// The first line of first..last that contains the text (lower case, up to
// its last non-blank character) in its lower-case form; 0 when none does.
void HELPF(int32_t first, int32_t last, std::string_view text, int32_t& found, int32_t& status);

// ---------------------------------------------------------------------------
// Field preparation for the console listings. The per-volume real array
// source is spread onto the cell grids: the global array, named "geo" and
// characters 4 to 8 of target, with (columns, rows, layers) of the global
// grid, and one array per magnifier in use, named by its prefix and the same
// characters, on its own grid. Cells without a volume hold -1e38; so does a
// volume thinner than 0.011 m. Mode 0 marks a global cell refined by
// magnifier M with (M + 0.1) 1e35 and, where magnifiers overlap, a
// magnifier cell without a value that lies in a global cell of a later
// magnifier b with b's marker; mode 1 gives a refined global cell the sum of
// the present values of the magnifier volumes inside it, mode 2 their mean.
// The buffers are the caller's: values one real per volume, counts one per
// global cell, marks one byte per global cell, grid the largest of the
// global cells, the volumes and the largest magnifier grid. A failure of the
// work area adds "dipauf" to the traceback; arrays written before it stay.
void DIPAUF(std::string_view source, std::string_view target, int32_t mode, std::span<const int32_t> divizu,
            std::span<float> values, std::span<int32_t> counts, std::span<uint8_t> marks, std::span<float> grid,
            int32_t& status);

// ---------------------------------------------------------------------------
// Console field viewer. Shows a named real array page by page: DIPRTF in
// fixed-point cells (10 columns of 7 characters), DIPRTE in exponent cells
// (6 columns of 11). The shape comes from the array's catalogue entry: an
// array of at least 2 x 2 is shown by layers, one of first extent 1 as
// (d2, d3), any other as (d1, d3). The user moves by r, l, u, d, t, b (or the
// cursor keys, Home, End), picks a layer by its number and leaves with Enter
// alone or at the end of the input. Values are multiplied by scale; a value
// below -1e35 is a blank cell and a magnifier marker shows the magnifier's
// code. time (s) above 0 is shown in the title. The display copy "&pfeldp&"
// lives while the viewer runs. A failure of the work area adds the routine's
// name to the traceback.
void DIPRTF(std::string_view name, std::string_view title, float time, float scale, std::span<float> work,
            int32_t& status);
void DIPRTE(std::string_view name, std::string_view title, float time, float scale, std::span<float> work,
            int32_t& status);
// One page of the display copy: kind 1 to 3 as above, the window's columns,
// rows and layer.
void DIPF80(std::string_view name, std::string_view title, float time, float scale, int32_t kind,
            int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow, int32_t layer,
            int32_t& status);
void DIPE80(std::string_view name, std::string_view title, float time, float scale, int32_t kind,
            int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow, int32_t layer,
            int32_t& status);
// Prompts for a command and reads it: -1 right, -2 left, -3 up, -4 down,
// -5 top, -6 bottom, a layer 1 to layers (only when layers is 2 or more),
// 0 to leave. Any other answer is asked again.
void DIPCON(int32_t layers, int32_t& command);

// ---------------------------------------------------------------------------
// Console listings of the model fields. Each shows an array menu, prepares
// the chosen field on the grids (DIPAUF) and shows it in the field viewer,
// through an area menu of the magnifiers when the model has any. 0 in the
// array menu ends the listing with status 0; "e" ends it with OUTPUT 100
// (the user's abort); a shortage of the work area gives OUTPUT 10. The
// derived fields are left as "&print"; the prepared arrays are deleted at
// the end. Nothing is written to a file.
//
// The parameters and the initial state, at the output of the initial state;
// the density model adds "&hrho" and "&p", the geochemistry coupling "&ph".
void DIPRTB(int32_t& status);
// The stored parameters, at any output time (from the result listing); 0
// in the area menu ends it as well.
void DIPRTI(int32_t& status);
// The results of the current output time; divindst and divindex are the
// neighbour tables of the discretisation (8 words per volume and the
// neighbour list), from which the mean flows across the faces are taken.
void DIPRTR(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t& status);

// ---------------------------------------------------------------------------
// Hydrograph console listing: the heads, discharges and (at later output
// times) component values of the boundary conditions, wells, waters and
// rivers, 20 series and 5 times per page. At the output of the initial
// state it shows the control tables the build prepared for the run's output
// times ("contim"); later the series read back from the run's hydrograph
// files ("geotg", the saved heads and discharges, "geoeigt"). The user moves
// by r, l, u, d, t, b, jumps to the first series whose name contains a
// typed text, and returns to the menu with Enter alone (or at the end of
// the input). 0 in the menu ends the listing; "e" is OUTPUT 100.
void DIPRTG(int32_t& status);
// One page: quantity c (1 heads, 2 discharges, 3 on components) times the
// factor, the array prefix ("out" or "geo"), the window of times and series.
void DIPG80(float factor, int32_t c, std::string_view prefix, int32_t firstColumn, int32_t lastColumn,
            int32_t firstSeries, int32_t lastSeries, int32_t& status);
// Prompts for a command and reads it: -1 right, -2 left, -3 up, -4 down,
// -5 top, -6 bottom, the series whose stored name contains the answer, 0 to
// return. An answer that no name contains is asked again.
void DIPCOR(int32_t& command, int32_t& status);
