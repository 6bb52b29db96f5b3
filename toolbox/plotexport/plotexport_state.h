// The records of the plot export that live for the whole run: the answers
// of the output questions that each export device keeps between exports
// (its plot settings), the scale and letter height that all exports share,
// the values of one export of a map or section (plot limits, section flag)
// and what the questions remember from one call to the next.
//
// Everything here belongs to the program's thread; resetPlotExport()
// returns it to the start state (tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace PLOTEXPORT {

// The answers of the output questions for one device.
struct PlotSettings {
    int32_t paperFormat = 0;  // 0 A0 .. 4 A4, 5 "Maximum", 6 "Max. 10 m"; -1 after Cancel
    bool plotter = false;
    bool printer = true;
    bool rotate = false;
    int32_t paperWidth = 0, paperHeight = 0;  // usable paper in mm
    int32_t plotWidth = 0, plotHeight = 0;    // free plot dimensions (or the strip page) in mm
    float widthFactor = 0.875f;               // letter width relative to its height
    // The per-format check boxes (EPS: "Write page", "Centre plot"; the
    // third: "Save changes" of a settings file).
    bool option1 = false, option2 = false, option3 = false;
    int32_t copies = 1;
};

// The paper formats of maps (width x height, mm); -1 where the free plot
// dimensions decide.
struct Paper {
    int32_t width, height;
};
constexpr std::array<Paper, 5> kPapers{{{1155, 831}, {807, 584}, {560, 410}, {386, 287}, {263, 200}}};
// The strip paper of sections (format 5).
constexpr Paper kSectionStrip{2307, 896};

struct PlotExportState {
    // The pair that every export hands to the questions.
    int32_t scale = 0;
    float letterHeight = 0.0f;  // drawing units: 0.001 x mm x scale

    // The plot settings of the EPS, HP-GL/2, DXF, DGN and shapefile devices.
    PlotSettings eps{4, false, true, false, 0, 0, 0, 0, 0.875f, true, true, false, 1};
    PlotSettings hpgl{0, true, false, false, 0, 0, 0, 0, 0.875f, false, false, false, 1};
    PlotSettings dxf{0, false, false, false, 0, 0, 0, 0, 1.0f, false, false, false, 1};
    PlotSettings dgn{0, false, false, false, 0, 0, 0, 0, 0.875f, false, false, false, 1};
    PlotSettings shp{0, false, false, false, 0, 0, 0, 0, 0.875f, true, true, false, 1};

    // One export of a map or section.
    bool section = false;
    std::array<double, 4> limits{};  // xmin, xmax, ymin, ymax

    // Remembered by the questions.
    std::string mapDate = std::string(10, ' ');
    std::string sectionDate = std::string(10, ' ');
    float mapFreeWidth = 0.0f, mapFreeHeight = 0.0f;
    float diagramLetterMm = 0.0f;  // 0: not asked yet
    float timeLetterMm = 0.0f;
    int32_t timePrinterPaper = -1;  // -1: not asked yet
    int32_t timePlotterPaper = -1;
    bool timeStrip = false;

    // The axis titles that the diagram and time-graph exports keep.
    std::string diagramDTitle = std::string(32, ' ');
    std::string timeUnit = std::string(4, ' ');
};

extern PlotExportState EXPORT;

void resetPlotExport();

// Whether the work area holds label or legend lines (isolab, isoleg).
bool labelOrLegend();

}  // namespace PLOTEXPORT
