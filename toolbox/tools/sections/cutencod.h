// The drawing codes of the section's layer and class fills: four integers
// icol, ityp, iart and ishad per model layer (of the main grid and of each
// magnifier) or per ISOTH class. They live in text files of the project's
// "isoline" folder, which the user may edit:
//   <project>.mg           layers of the main grid
//   <project>.mg<code>     layers of a magnifier: its character of
//                          "0123456789abcdefghijklmnopqrstuv" (two digits
//                          when the model numbers its magnifiers with two)
//   <project>.ith          classes
// each a table of five columns between "+------+..." lines:
//   +------+------+------+------+------+
//   | MGWL | icol | ityp | iart |ishad |     ("|ISOTH |" in a class file)
//   +------+------+------+------+------+
//   |   1  |   5  |   0  |   1  |  30  |     one row per layer or class
//   +------+------+------+------+------+
//
// A missing file is written with the default codes (a box names it with
// " gespeichert") and read again. A file that is there but cannot be read
// (a short table, a row without five integers) is kept as it is: the
// section takes the default codes in memory and says so (TALVERON 450).
// A layer table has a row for each layer of its grid, up to the 127 layers
// the cell index numbers, the class table up to 100 classes; a grid of more
// layers ends the section with TALVERON 420.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cutmodel.h"

namespace SECTIONS {

struct Encoding {
    int32_t icol = 0, ityp = 0, iart = 0, ishad = 0;
    bool operator==(const Encoding&) const = default;
    bool used() const { return icol > 0 || ityp > 0 || iart > 0 || ishad > 0; }
};

// Rows of the class table, and of a grid's layer table.
inline constexpr int32_t kEncodingRows = 100;
inline constexpr int32_t kLayerEncodingRows = kMaskLayers;

// The default of layer L (1 to 127): row ((L - 1) mod 20) + 1 of the
// twenty-row pattern.
Encoding defaultLayerEncoding(int32_t layer);
// The default of class L: (L, 0, 1, 20) for 1 to 9, (L div 10, 0, 1,
// (L mod 10) x 10) for 10 to 100.
Encoding defaultClassEncoding(int32_t cls);

// The layer codes, kept while the tool box runs: entry m * 127 + L - 1 for
// layer L of magnifier m (0 the main grid).
struct EncodingState {
    std::vector<Encoding> layers;
};
extern EncodingState ENCODINGS;
void resetEncodings();
// The layer code of an element (magnifier m, layer L); zero codes when the
// table does not reach it.
Encoding layerEncoding(int32_t magnifier, int32_t layer);

// The file name of the layer codes of magnifier m (0 the main grid) or of
// the class codes, in folder (ending with its separator).
std::string encodingFile(const std::string& folder, const std::string& project, int32_t magnifier,
                         bool classes, int32_t codeSwitch);

// Sets up the layer codes of the main grid (layerCount layers) and of every
// magnifier present, from the files in folder. Failures (the file cannot be
// asked for, written, or read again after writing) show TALVERON 20 or 30
// with the file name and return a positive status.
void layerEncodings(const std::string& folder, const std::string& project, int32_t layerCount,
                    const SectionGrid& grid, int32_t codeSwitch, int32_t& status);

// The class codes: classes holds the defaults of the classes met by the
// section and returns the codes to draw with; modelClasses are the classes
// of all elements of the model (a file written anew gets a row for each).
void classEncodings(const std::string& folder, const std::string& project, std::array<Encoding, 100>& classes,
                    std::span<const int32_t> modelClasses, int32_t& status);

}  // namespace SECTIONS
