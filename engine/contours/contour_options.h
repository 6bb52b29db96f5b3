// The contour options: the look and the extras of every contour map of a
// run, read from the options file "isoline.cfg" in the folder "isoline" of
// the output folder at the first contour job of the run and kept for the
// rest of it.
//
// The file: lines beginning with "*" are comments wherever they stand;
// every other line is a value line, counted from 1 (lines 31 and later are
// ignored), read as 64 characters: the value in columns 1 to 8, its text
// from column 9. Kinds of value:
//   flag     "ja"/"yes" or "nein"/"no" padded to 8 characters; a lower-case
//            "n" in column 1 reads as no, anything else as yes;
//   integer  one digit and seven blanks; read from columns 1 to 5;
//   real     the short text of GETENCOD ("250", "0.5"); read from columns 1
//            to 5 (the fault threshold from 1 to 6), "," as a decimal point;
//   width    one of the line width texts, then four blanks.
// Lines in order: 1 draw_lines, 2 draw_areas, 3 the unit line (dimension
// text and datum shift), 4 line_colour, 5 line width, 6 background_colour,
// 7 arrow_colour, 8 arrow_length, 9 arrow_spacing, 10 the velocity line,
// 11 path_colour, 12 path_label_time, 13 path_label_date, 14 walk_colour,
// 15 well_interval, 16 well_tolerance, 17 show_measured, 18 the dry-area
// line, 19 use_filter_wells (always no), 20 extrapolate_boundary,
// 21 show_database, 22 show_selected_rivers, 23 show_all_rivers,
// 24 show_topography, 25 show_legend (always no), 26 draw_scale,
// 27 fault_colour, 28 fault_threshold, 29 break_at_faults,
// 30 show_wells_without_value. A missing file is written with the defaults
// in the run's language (three comment lines, then the 30 value lines), so
// that the first run of a project leaves an editable file behind.
//
// Colours: 0 none, 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 cyan,
// 7 magenta, 8 brown, 9 grey.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/contours/contour_options_file.h"

struct ContourOptions {
    bool drawLines = true;
    bool drawAreas = false;
    std::string dimensionText = std::string(10, ' ');  // unit of the contoured values (10 characters)
    float datumShift = 0.0f;                           // subtracted from every value when not 0
    int32_t lineColour = 4;                            // 1 to 8
    int32_t lineWidthIndex = 2;                        // 0 to 7, into kLineWidths
    int32_t backgroundColour = 0;
    int32_t arrowColour = 0;
    float arrowLength = 250.0f;   // m, 10 to 1000
    float arrowSpacing = 500.0f;  // m, 10 to 1000
    int32_t velocityKind = 3;     // 0 none, 1 Darcy, 2 distance, 3 migration velocity
    int32_t pathColour = 0;
    bool pathLabelTime = true;
    bool pathLabelDate = false;
    int32_t walkColour = 0;
    float wellInterval = 1.0f;    // years, 0.015 to 100
    float wellTolerance = 0.5f;   // m, 0.05 to 100
    bool showMeasured = true;
    bool showDryAreas = false;
    int32_t dryAreaKind = 0;      // 0 none, 1 "GWL", 2 "MGWL"
    bool useFilterWells = false;  // the engine always holds no
    bool extrapolateBoundary = false;
    bool showDatabase = false;
    bool showSelectedRivers = false;
    bool showAllRivers = false;
    bool showTopography = false;
    bool showLegend = false;  // the engine always holds no
    bool drawScale = true;
    int32_t faultColour = 0;
    float faultThreshold = 0.1f;
    bool breakAtFaults = false;
    bool showWellsWithoutValue = false;
};

// Line widths in millimetres, by lineWidthIndex.
inline constexpr const auto& kLineWidths = CONTOUR_OPTIONS_FILE::kLineWidths;

// Reads the options file of the folder that path names (everything up to
// and including its last path separator, followed by "isoline.cfg"), or
// writes it with the options' values when it does not exist. All options
// take their defaults first, except dimensionText, arrowLength and
// arrowSpacing, which keep the caller's values. Status 0 when the options
// were read or the file was written, -1 (no message) when the file could
// not be examined, opened, written or closed. GETISOPG writes and searches
// the German texts, GETISOPE the English ones.
void GETISOPG(std::string_view path, ContourOptions& options, int32_t& status);
void GETISOPE(std::string_view path, ContourOptions& options, int32_t& status);
// At its first call of the run: the twin of the run's language, and a copy
// of every option but dimensionText kept; at every later call the kept
// values are copied back, no file is read and dimensionText and the status
// stay as the caller gave them.
void GETISOPA(std::string_view path, ContourOptions& options, int32_t& status);
