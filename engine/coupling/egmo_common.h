// Helpers shared by the routines of the ArcEGMO coupling: the neighbour
// groups of a finite volume, the cell of a volume, the project prefix of the
// coupling tables and the messages with a path.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace EGMO {

// The neighbour lists of the finite volumes ("divindst", "divindex"):
// group g = 1 .. 6 of volume v (1-based), 3 the volumes above, 6 the
// volumes below. Entries are volume numbers, signed; 0 marks no volume.
struct Neighbours {
    std::span<const int32_t> divindst, divindex;
    std::span<const int32_t> group(int32_t v, int32_t g) const;
};

// The cell of a volume from its packed key: a sub-cell as the model cell
// it subdivides.
struct Cell {
    int32_t magnifier = 0, column = 0, row = 0, layer = 0;
};
Cell cellOf(int32_t packed);

// The first four characters of the project code without trailing blanks.
std::string projectPrefix();
// The folder with the path separator at its end (trailing blanks gone).
std::string withSeparator(std::string_view folder);
// The output folder ("geoout") lower-cased, with the separator at its end.
// status: the failure of the name look-up.
std::string outputFolder(int32_t& status);

// A catalog message whose only value is a path of up to 64 characters
// (its first 64); status 4 when the message itself gave none.
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status);
// The same for a message that reports success (OUTPUT 50): status is what
// showing it gave, 0 unless the message could not be shown.
void pathInformation(std::string_view section, int32_t number, std::string_view path, int32_t& status);

}  // namespace EGMO
