// The contour map series, tool Tlvisol: every map of the project's map list
// table ("<code>imas.dbf", the first four characters of the project code,
// in the project's own data folder geodbs) drawn and saved without a
// window's dialogs, the plain maps of one saved result first, then the
// difference maps of a result minus its reference result, each in the
// order of the table. Rows with the same map name (fname) form one map of
// several layers or themes; the files of a map go into the folder
// "isoline" beside the temporary folder, named after the map name or, when
// that is blank, after the result and the first layer or theme
// (h20200701_m01). At the end one box says how many maps were written,
// "N isoline maps saved" (a map counts once, whatever files it wrote;
// ", K in the extent of save/clipsave.dat" when K of them have no extent
// of their own and took the cut-out the contour map tool keeps, ", J in
// the extent of save/clipsave" when J took the older binary cut-out file
// read in its place), and
// names every row of the table that gave no map with its reason (a
// template row, no layer and no theme, no time, the result or its
// reference missing from the save folder, outside the simulated period).
// A date of zeros ("00000000", as GDAL fills a date column it adds) is no
// date: a refdat of zeros makes a plain map. A file whose existence cannot
// be asked (TALVERON 20 with its path) ends the series as a failure.
//
// Columns of the table: zeit (real; calendar projects datum, a date),
// mgwl, isothema (integers), xmin, xmax, ymin, ymax, hmin, hmax, dh
// (reals), grd, lin, tlv, shp, caption, result (integer switches), fname
// (text), refzeit (real; calendar projects refdat), hextname (text), com
// (text; "muster" marks a template row). zeit or datum, mgwl, isothema, lin
// and tlv are required.
//
// The table lives in the project of the catalogue the program started in:
// a table path given on the command line is taken as it is written (its
// case kept) and never changes the project folder. A map name that holds a
// path separator or ".." would write outside the folder "isoline" and is
// refused, naming its row; so is a row that cannot be read, and a map name
// given twice with different times. A run without a window asks nothing:
// the question about the simulation period takes its default answer (all
// results) and the closing box goes to the console.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GEOISOL {

// One map of the series.
struct MapEntry {
    std::string name = std::string(24, ' ');  // the saved result's file name
    std::vector<int32_t> layers, themes;       // mgwl and isothema of its rows
    std::string mapName = std::string(64, ' ');
    float time = 0.0f;
    float lowest = 0.0f, highest = 0.0f, interval = 0.0f;
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
    int32_t grid = 0, lineLayer = 0, graphicFile = 0, shapefiles = 0, labels = 0, database = 0;
    float referenceTime = -1.0e38f;
    std::string referenceName = std::string(12, ' ');
    bool lakeMessages = true;
    bool difference = false;
    int32_t firstRow = 0;  // the table row that made the entry
    std::vector<int32_t> rows;  // the table row of each layer
};

// The series of the last start of the tool.
struct SeriesData {
    std::vector<MapEntry> entries;
    MapEntry current;
    bool periodFilter = false;
    double simulationBegin = 0.0, simulationEnd = 0.0;
    std::string saveFolder;
    std::string tablePath;
    // The maps written (each map that wrote a file counts once).
    int32_t mapsSaved = 0;
    // Those of them whose rows give no extent (on an axis) and which took
    // the one of the cut-out file save/clipsave.dat that the contour map
    // tool keeps (isomax.h), and those which took the one of the older
    // binary file save/clipsave, read when there was no clipsave.dat.
    int32_t mapsInCutout = 0;
    int32_t mapsInOldCutout = 0;
    // The rows that gave no map, each with its reason ("Row 3: ..."), as
    // they were found; the closing box names them in the order of the
    // table.
    struct Skipped {
        int32_t row = 0;
        std::string text;
    };
    std::vector<Skipped> skipped;
};
extern SeriesData TLVISOLDATA;
void resetSeriesData();

// Reads the map list table into TLVISOLDATA's entries (calendar: the time
// unit code is 6). Status 0, or positive after the table layer's message,
// TALVERON 20 (a map name given again with another time, the table path on
// the second line) or GEOISOL 400 (a row that cannot be read or whose map
// name leaves the output folder, with the row number and its text).
void readMapList(std::string_view path, bool calendar, int32_t& status);

// The tool: tablePath blank (the table of the project) or the table's path;
// work1 and work2 n words each. Status 0 after the series (also when the
// file choice was cancelled), positive after a failure ("tlvisol" on the
// traceback); the batch state is cleared on every way out.
void TLVISOL(std::string_view tablePath, std::span<double> work1, std::span<double> work2, int32_t n,
             int32_t& status);

}  // namespace GEOISOL
