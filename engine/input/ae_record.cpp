/*
 * Turns the shared coupling record into its fixed 320-byte image and back by copying each field at
 * a byte offset. Packing and unpacking each write out the offsets and the order of the counts, so
 * a change to one must be made in the other as well.
 */
#include "ae_record.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"

AeRecord AE_RECORD;

void resetAeRecord() {
    AE_RECORD = AeRecord{};
}

namespace {

template <class T>
void put(std::array<unsigned char, kAeRecordBytes>& image, size_t offset, T value) {
    // The type of the argument sets the width written: the 16-bit program kind fills bytes 52 and
    // 53, and a wider type would run into the date at 54.
    std::memcpy(image.data() + offset, &value, sizeof value);
}
template <class T>
T get(std::span<const unsigned char, kAeRecordBytes> image, size_t offset) {
    T value{};
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}
void putText(std::array<unsigned char, kAeRecordBytes>& image, size_t offset, size_t width, const std::string& text) {
    const std::string fitted = FIXEDTEXT::fit(text, width);
    // Copies exactly width bytes, so the fitted text must be at least that long.
    std::memcpy(image.data() + offset, fitted.data(), width);
}

}  // namespace

std::array<unsigned char, kAeRecordBytes> packAeRecord(const AeRecord& r) {
    std::array<unsigned char, kAeRecordBytes> image{};
    put(image, 0, r.t);
    put(image, 8, r.dt);
    const int32_t counts[] = {r.ngrid, r.nsch, r.nfgw, r.ngridFgw, r.nQflAeToTlv,
                              r.nQflTlvToAe, r.nQflTlv4Ae, r.nRand, r.nEgz};
    // Count k lies at 16 + 4k: nRand, k = 7, at 44; the last one ends at 52, where the program
    // kind begins.
    for (size_t k = 0; k < std::size(counts); ++k) put(image, 16 + 4 * k, counts[k]);
    put(image, 52, r.programKind);
    putText(image, 54, 10, r.datumakt);
    putText(image, 64, 256, r.arcegmoDir);
    return image;
}

AeRecord unpackAeRecord(std::span<const unsigned char, kAeRecordBytes> image) {
    AeRecord r;
    r.t = get<double>(image, 0);
    r.dt = get<double>(image, 8);
    int32_t* counts[] = {&r.ngrid, &r.nsch, &r.nfgw, &r.ngridFgw, &r.nQflAeToTlv,
                         &r.nQflTlvToAe, &r.nQflTlv4Ae, &r.nRand, &r.nEgz};
    for (size_t k = 0; k < std::size(counts); ++k) *counts[k] = get<int32_t>(image, 16 + 4 * k);
    r.programKind = get<int16_t>(image, 52);
    r.datumakt.assign(reinterpret_cast<const char*>(image.data() + 54), 10);
    r.arcegmoDir = FIXEDTEXT::trimRight(std::string(reinterpret_cast<const char*>(image.data() + 64), 256));
    return r;
}

VELDRA_SUBSYSTEM(ae_record, resetAeRecord)
