/*
 * Walks the bytes of a design file, held whole in memory, one element at a time. DGNOPEN, or a
 * caller that fills info.bytes itself, starts the walk. DGNLOADRAWELEMENT copies the element at
 * info.offset into info.element and moves the offset on, and the parse functions read only that
 * copy. What is needed from an element has to be taken before the next load replaces the buffer.
 */
#include "dgnlib.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "foundation/base/fixedtext.h"
#include "grnprim.h"

namespace DGNLIB {

bool DGNTESTOPEN(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    if (b0 == 8 && b1 == 5 && b2 == 23 && b3 == 0) return true;
    return (b0 == 8 || b0 == 200) && b1 == 9 && b2 == 254 && b3 == 2;
}

int32_t DGN_INT32(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    // The masks keep a sign-extended byte from spilling into its neighbours. Bytes 1, 0, 2, 0 give
    // 65536 + 2 = 65538, and four bytes of 255 give -1.
    const uint32_t u = (static_cast<uint32_t>(b1 & 0xFF) << 24) | (static_cast<uint32_t>(b0 & 0xFF) << 16) |
                       (static_cast<uint32_t>(b3 & 0xFF) << 8) | static_cast<uint32_t>(b2 & 0xFF);
    return static_cast<int32_t>(u);
}

void DGN2IEEEDOUBLE(std::array<uint8_t, 8>& value) {
    const double d = PLOTDEV::VAXTOD(value);
    std::memcpy(value.data(), &d, 8);
}

double vaxDouble(std::span<const uint8_t> bytes, size_t at) {
    // A field past the end reads as 0.0 instead of failing, so a caller that must tell damage from
    // a true zero checks the length first.
    if (at + 8 > bytes.size()) return 0.0;
    std::array<uint8_t, 8> v{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 8, v.begin());
    return PLOTDEV::VAXTOD(v);
}

bool DGNELEMTYPEHASDISPHDR(int32_t type) {
    switch (type) {
        case 0: case 1: case 9: case 10: case 32: case 44: case 48: case 49: case 50: case 51: case 57: case 60:
        case 61: case 62: case 63:
            return false;
        default:
            return true;
    }
}

Handle DGNOPEN(std::string_view file, bool update) {
    (void)update;  // the reader never writes
    std::ifstream in(FIXEDTEXT::trimRight(file), std::ios::binary);
    if (!in) return nullptr;
    auto info = std::make_unique<DgnInfo>();
    info->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || info->bytes.size() < 4) return nullptr;
    const auto& b = info->bytes;
    if (!DGNTESTOPEN(b[0], b[1], b[2], b[3])) return nullptr;
    info->dimension = b[0] == 200 ? 3 : 2;
    int32_t type = 0, level = 0;
    if (DGNLOADRAWELEMENT(*info, type, level)) DGNPROCESSELEMENT(*info, type, level);
    return info;
}

bool DGNLOADRAWELEMENT(DgnInfo& info, int32_t& type, int32_t& level) {
    const auto& b = info.bytes;
    if (info.offset + 4 > b.size()) return false;
    const uint8_t* h = b.data() + info.offset;
    // Like the other failures, this returns before offset moves, so the caller can look at the
    // bytes there to tell the end marker from damage.
    if (h[0] == 255 && h[1] == 255) return false;
    level = h[0] & 63;
    type = h[1] & 127;
    // The count is in 16-bit words and leaves out the 4-byte header: 16 and 1 in bytes 2 and 3
    // give 272 words and a size of 548.
    const size_t words = static_cast<size_t>(h[2]) + 256u * h[3];
    const size_t size = 4 + 2 * words;
    if (info.offset + size > b.size()) return false;
    info.element.assign(b.begin() + static_cast<std::ptrdiff_t>(info.offset),
                        b.begin() + static_cast<std::ptrdiff_t>(info.offset + size));
    info.elementOffset = info.offset;
    info.offset += size;
    info.elementSize = static_cast<int32_t>(size);
    ++info.nextElement;
    return true;
}

void DGNPARSECORE(const DgnInfo& info, ElementCore& core) {
    core.level = info.element.size() > 0 ? info.element[0] & 63 : 0;
    core.type = info.element.size() > 1 ? info.element[1] & 127 : 0;
    core.complex = core.deleted = 0;
    core.graphicGroup = core.properties = core.colour = core.weight = core.style = 0;
}

std::unique_ptr<ElementTcb> DGNPARSETCB(const DgnInfo& info) {
    auto tcb = std::make_unique<ElementTcb>();
    DGNPARSECORE(info, *tcb);
    tcb->structureType = 4;
    tcb->dimension = 2;
    const auto& e = info.element;
    // The working units need bytes 1112 to 1123. A shorter element leaves them at 0 with empty
    // names, and each origin below falls back to 0.0 in vaxDouble.
    if (e.size() >= 1124) {
        tcb->resolutionPerSub = DGN_INT32(e[1112], e[1113], e[1114], e[1115]);
        tcb->subPerMaster = DGN_INT32(e[1116], e[1117], e[1118], e[1119]);
        tcb->subName = std::string{static_cast<char>(e[1120]), static_cast<char>(e[1121])};
        tcb->masterName = std::string{static_cast<char>(e[1122]), static_cast<char>(e[1123])};
    }
    tcb->originX = vaxDouble(e, 1240);
    tcb->originY = vaxDouble(e, 1248);
    tcb->originZ = vaxDouble(e, 1256);
    return tcb;
}

std::unique_ptr<ElementCore> DGNPROCESSELEMENT(DgnInfo& info, int32_t type, int32_t level) {
    (void)level;
    if (type == 9) return DGNPARSETCB(info);
    return nullptr;
}

std::unique_ptr<ElementCore> DGNREADELEMENT(DgnInfo& info) {
    int32_t type = 0, level = 0;
    if (!DGNLOADRAWELEMENT(info, type, level)) return nullptr;
    return DGNPROCESSELEMENT(info, type, level);
}

// The buffer keeps the element last loaded until the next load brings the file's first element
// again.
void DGNREWIND(DgnInfo& info) {
    info.offset = 0;
    info.nextElement = 0;
}

void DGNTRANSFORMPOINT(const DgnInfo& info, double& x, double& y, double& z) {
    x = x * info.scale - info.originX;
    y = y * info.scale - info.originY;
    z = z * info.scale - info.originZ;
}

void DGNINVERSETRANSFORMPOINT(const DgnInfo& info, double& x, double& y, double& z) {
    // Keeps the result within a signed 32-bit coordinate. With scale 0.01 and origin 5, 1000
    // transforms to 5, and (5 + 5) / 0.01 gives 1000 back.
    auto limit = [](double v) { return std::clamp(v, -2147483647.0, 2147483647.0); };
    x = limit((x + info.originX) / info.scale);
    y = limit((y + info.originY) / info.scale);
    z = limit((z + info.originZ) / info.scale);
}

}  // namespace DGNLIB
