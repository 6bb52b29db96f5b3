// A reader of DGN version 7 design files: the file's elements one after the
// other (a 4-byte header: level in byte 0 bits 0-5, type in byte 1 bits
// 0-6, the deleted flag bit 7 of byte 1, the body's word count in bytes 2-3;
// then the body), the design-file header (the type control block, type 9)
// with its working units and global origin, 32-bit integers stored high
// word first, and VAX D reals. Every read is bounded by the file: an
// element that runs past its end is a read failure, never a read beyond.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DGNLIB {

// The open file: its bytes and the element last loaded.
struct DgnInfo {
    std::vector<uint8_t> bytes;  // the whole file
    size_t offset = 0;           // byte offset of the next element
    size_t elementOffset = 0;    // byte offset of the element in the buffer
    int32_t nextElement = 0;     // elements read since the open or the rewind
    int32_t elementSize = 0;     // 4 + 2 w of the element in the buffer
    std::vector<uint8_t> element;  // the element's bytes
    int32_t dimension = 2;       // 3 for a file whose first byte is 200
    double scale = 1.0;
    double originX = 0.0, originY = 0.0, originZ = 0.0;
};
using Handle = std::unique_ptr<DgnInfo>;

// The core of an element and the type control block.
struct ElementCore {
    virtual ~ElementCore() = default;
    int32_t level = 0, type = 0, complex = 0, deleted = 0;
    int32_t graphicGroup = 0, properties = 0, colour = 0, weight = 0, style = 0;
    int32_t structureType = 0;  // 4 for a type control block
};
struct ElementTcb : ElementCore {
    int32_t dimension = 2;
    int64_t resolutionPerSub = 0, subPerMaster = 0;
    std::string subName, masterName;  // two characters each
    double originX = 0.0, originY = 0.0, originZ = 0.0;
};

// The four first bytes of a design file: 8 5 23 0, or 8 or 200 then 9 254 2.
bool DGNTESTOPEN(int32_t b0, int32_t b1, int32_t b2, int32_t b3);
// Opens a design file (none for a missing file, a failed read or a failed
// test) and reads its first element; the next read gives the second.
Handle DGNOPEN(std::string_view file, bool update);
// The next element into the buffer: false at the end marker (255 255), at
// the end of the file or for an element that runs past it.
bool DGNLOADRAWELEMENT(DgnInfo& info, int32_t& type, int32_t& level);
// The next element decoded: a type control block, or none for any other.
std::unique_ptr<ElementCore> DGNREADELEMENT(DgnInfo& info);
std::unique_ptr<ElementCore> DGNPROCESSELEMENT(DgnInfo& info, int32_t type, int32_t level);
void DGNPARSECORE(const DgnInfo& info, ElementCore& core);
std::unique_ptr<ElementTcb> DGNPARSETCB(const DgnInfo& info);
// VAX D to IEEE, in place (8 bytes, words low byte first).
void DGN2IEEEDOUBLE(std::array<uint8_t, 8>& value);
double vaxDouble(std::span<const uint8_t> bytes, size_t at);
void DGNREWIND(DgnInfo& info);
void DGNTRANSFORMPOINT(const DgnInfo& info, double& x, double& y, double& z);
void DGNINVERSETRANSFORMPOINT(const DgnInfo& info, double& x, double& y, double& z);
// b1 2^24 + b0 2^16 + b3 2^8 + b2.
int32_t DGN_INT32(int32_t b0, int32_t b1, int32_t b2, int32_t b3);
// Whether elements of the type carry a display header.
bool DGNELEMTYPEHASDISPHDR(int32_t type);

}  // namespace DGNLIB
