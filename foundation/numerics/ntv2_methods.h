// NTv2 grid-shift files (.gsb): loading the grids into memory and the
// interpolation of the latitude and longitude shift of a geographic point,
// which carries a position from the Gauss-Krueger datum (Bessel) to the UTM
// datum (GRS80). Both programs compile this module; the datum
// transformation (kootrans.h) is its only user.
//
// File layout (little-endian; header records are an 8-byte label and its
// value, labels are not read): the overview header (NUM_OREC at 8, which
// must be 11; the int32 at 12 is 0 in the padded layout, anything else
// selects the unpadded one; NUM_FILE at 40 (36 unpadded); GS_TYPE at 56
// (48 unpadded)), then per sub-file a header of 176 bytes (172 unpadded)
// from 176 (168 unpadded): SUB_NAME at +8, PARENT at +24, S_LAT +72,
// N_LAT +88, E_LONG +104, W_LONG +120 (longitudes positive west), LAT_INC
// +136, LONG_INC +152 (float64), GS_COUNT +168 (int32), followed by
// GS_COUNT records of 16 bytes: latitude shift, longitude shift (positive
// west), two accuracies (float32). Records run row by row from the south,
// each row from the east.
//
// Every read is bounded by the file's size: a file shorter than its headers
// announce, a record count that is not rows x columns, or a grid of fewer
// than two rows or columns fails the load with status 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NTV2_METHODS {

// One sub-file of the grid file.
struct T_NTV2_REC {
    std::string name = std::string(12, ' ');        // SUB_NAME, blank-padded to 12
    std::string parentName = std::string(12, ' ');  // PARENT, blank-padded to 12
    int32_t next = 0;                               // next top-level grid (1-based), 0 at the end
    bool inUse = false;
    int32_t index = 0;        // 1-based position in the file
    int32_t recordCount = 0;  // GS_COUNT
    int32_t rows = 0;
    int32_t columns = 0;
    double south = 0.0, north = 0.0, latSpacing = 0.0;  // degrees
    double west = 0.0, east = 0.0, lonSpacing = 0.0;    // degrees, positive east
    int64_t dataPosition = 0;                           // byte position of the first shift record
    // Per record k (0-based) the longitude shift (positive west) at 2k and
    // the latitude shift at 2k + 1, in GS_TYPE units.
    std::vector<float> shifts;
};

// The module state: the grid set, the chain of top-level grids, the unit
// factors and the grid of the most recent successful search.
struct Ntv2State {
    std::vector<T_NTV2_REC> grids;
    int32_t head = 0;   // first top-level grid (1-based), 0 none
    int32_t count = 0;  // number of top-level grids
    double degreeFactor = 0.0;
    double secondsFactor = 0.0;
    int32_t lastSelected = 0;  // 0 none
    // During a load: the file's bytes, the read position and the layout.
    std::vector<unsigned char> file;
    int64_t position = 0;
    bool padded = true;
};
extern Ntv2State NTV2;

// Sub-file header as read (176 bytes; the unpadded layout fills 172).
using SubFileHeader = std::array<unsigned char, 176>;

// Loads the overview header, every sub-file header and the top-level chain;
// status 0, or 1 with "read_gsb_file" (and "read_sf") on the traceback.
void READ_GSB_HDR(std::string_view path, int32_t& status);
// Reads the sub-file header at the current read position and advances it.
void READ_SF(SubFileHeader& header, int32_t& status);
// Fills grid record i (1-based) from the header.
void SF2REC(const SubFileHeader& header, int32_t i, int32_t& status);
// Builds the chain of top-level grids; status 1 with "fix_ptr" when a grid
// names itself as parent or there is no top-level grid.
void FIX_PTR(int32_t& status);
// Reads the shift records of every grid and releases the file's bytes.
void READ_DATA(int32_t& status);

// Position class of a point on a grid: 1 inside, 2 on the northern edge,
// 4 the north-western corner, 5 the margin of one spacing around the grid,
// 6 outside every grid.
// Returns the grid (1-based) for latitude and longitude (degrees, positive
// east): the last top-level grid that holds the point, or the sub-grid of
// it (and of that sub-grid, and so on) that covers the point, with its
// class in cls; with none, class 6 and the grid of an earlier search (0 if none).
int32_t FIND_REC(double lat, double lon, int32_t& cls);

// Indices, flags and fractions of a point on a grid for its class.
struct CellPosition {
    int32_t column = 0, row = 0;
    int32_t columnFlag = 0, rowFlag = 0;
    double x = 0.0, y = 0.0;
};
CellPosition cellPosition(int32_t grid, int32_t cls, double lat, double lon);

// One interpolated shift in degrees: component 1 longitude (positive west),
// 2 latitude.
double CALC_ONESHIFT(int32_t grid, int32_t cls, const CellPosition& p, int32_t component);
// Longitude shift (positive east) and latitude shift in degrees; sets cls
// to 0.
void CALC_SHIFTS(int32_t grid, double lon, double lat, int32_t& cls, double& dlon, double& dlat);
// The stored node value (row from the south, column from the east, 0-based)
// in GS_TYPE units; 0 outside the grid.
float GET_SHIFT(int32_t grid, int32_t row, int32_t column, int32_t component);

// Back to the start state (tests).
void reset();

}  // namespace NTV2_METHODS
