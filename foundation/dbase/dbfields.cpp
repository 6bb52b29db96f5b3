#include "dbfields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/base/safefile.h"

namespace DBFIELDS {

namespace {

constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Writes the last count digits of v (leading zeros where v has fewer),
// two at a time, so that the last ends just before end; returns v without
// them.
uint64_t digitsEndingAt(char* end, uint64_t v, int32_t count) {
    for (; count >= 2; count -= 2) {
        const size_t pair = 2 * static_cast<size_t>(v % 100);
        v /= 100;
        end -= 2;
        end[0] = SHORTFORM::kPairs[pair];
        end[1] = SHORTFORM::kPairs[pair + 1];
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return v;
}

bool place(char* field, int32_t width, const char* text, size_t length) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (length > w) return false;
    std::memset(field, ' ', w - length);
    std::memcpy(field + (w - length), text, length);
    return true;
}

}  // namespace

bool putNumber(char* field, int32_t width, int32_t decimals, double value) {
    decimals = std::clamp(decimals, 0, 15);
    // The value times 10^decimals, rounded to the nearest integer, is the
    // field's digits. The product carries one rounding of at most
    // |scaled| 2^-53: where its fraction is that close to one half, the
    // rounding of the exact value is taken from the exact decimal
    // conversion instead.
    const int written = putShortNumber(field, width, decimals, value);
    if (written >= 0) return written == 1;
    const double scaled = value * kPowers[decimals];
    const double magnitude = std::fabs(scaled);
    if (std::isfinite(scaled) && magnitude < 0x1p52) {
        // Below 2^52 the integer part is the truncation, which needs no
        // call of the library's floor.
        const double whole = static_cast<double>(static_cast<uint64_t>(magnitude));
        const double fraction = magnitude - whole;
        if (std::fabs(fraction - 0.5) > magnitude * 0x1p-50 + 0x1p-70) {
            const uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            // The digits go straight into the field, from its right end.
            const int32_t integralDigits = std::max(SHORTFORM::digitCount64(rounded) - decimals, 1);
            // A negative value keeps its sign also where it rounds to 0.
            const bool negative = std::signbit(value);
            const size_t length = static_cast<size_t>(integralDigits + (decimals > 0 ? decimals + 1 : 0)) +
                                  (negative ? 1 : 0);
            const size_t w = static_cast<size_t>(std::max(width, 0));
            if (length > w) return false;
            char* at = field + w;
            uint64_t integral = rounded;
            if (decimals > 0) {
                integral = digitsEndingAt(at, rounded, decimals);
                at -= decimals;
                *--at = '.';
            }
            digitsEndingAt(at, integral, integralDigits);
            at -= integralDigits;
            if (negative) *--at = '-';
            std::memset(field, ' ', static_cast<size_t>(at - field));
            return true;
        }
    }
    // NaN and the infinities are no numbers of a field.
    if (!std::isfinite(value)) return false;
    char text[512];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return false;
    return place(field, width, text, static_cast<size_t>(end - text));
}

namespace {

// The fit placed in the field: its text where it has one that fits, else
// blanks.
NUMBERFIT::Fitted placed(char* field, int32_t width, NUMBERFIT::Fitted fitted) {
    if (!NUMBERFIT::place(field, width, fitted)) std::memset(field, ' ', static_cast<size_t>(std::max(width, 0)));
    return fitted;
}

}  // namespace

NUMBERFIT::Fitted fitNumber(char* field, int32_t width, int32_t decimals, double value) {
    return placed(field, width, NUMBERFIT::fixed(value, width, std::clamp(decimals, 0, 15)));
}

NUMBERFIT::Fitted fitInteger(char* field, int32_t width, int64_t value) {
    return placed(field, width, NUMBERFIT::integer(value, width));
}

bool putInteger(char* field, int32_t width, int64_t value) {
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    static_cast<void>(ec);
    return place(field, width, text, static_cast<size_t>(end - text));
}

bool putText(char* field, int32_t width, std::string_view text) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    const size_t n = std::min(text.size(), w);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, ' ', w - n);
    return text.size() <= w;
}

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

}  // namespace

TableWriter::TableWriter(std::FILE* file, std::span<const DBASE::ImageField> fields, int64_t records,
                         unsigned char languageDriver)
    : file_(file), fields_(fields.begin(), fields.end()), records_(records) {
    int32_t at = 0;
    for (const DBASE::ImageField& f : fields_) {
        offsets_.push_back(at);
        at += f.width;
    }
    text_.assign(static_cast<size_t>(at), ' ');
    std::vector<unsigned char> image = DBASE::tableImage(fields);
    // The image ends with the end mark of a table without records.
    image.pop_back();
    const uint32_t count = static_cast<uint32_t>(std::max<int64_t>(records, 0));
    for (int k = 0; k < 4; ++k) image[4 + static_cast<size_t>(k)] = static_cast<unsigned char>((count >> (8 * k)) & 0xFF);
    image[29] = languageDriver;
    buffer_.reserve(kBufferBytes + text_.size() + 1);
    buffer_.assign(image.begin(), image.end());
}

bool TableWriter::writeOut() {
    if (ok_ && !buffer_.empty() && !SAFEFILE::putBytes(file_, buffer_.data(), buffer_.size())) ok_ = false;
    buffer_.clear();
    return ok_;
}

bool TableWriter::append() {
    buffer_.push_back(' ');
    buffer_.insert(buffer_.end(), text_.begin(), text_.end());
    std::fill(text_.begin(), text_.end(), ' ');
    ++appended_;
    if (buffer_.size() >= kBufferBytes) return writeOut();
    return ok_;
}

bool TableWriter::appendBlock(const char* block, int64_t count, size_t recordBytes) {
    if (count <= 0) return ok_;
    const size_t bytes = static_cast<size_t>(count) * recordBytes;
    if (recordBytes != text_.size() + 1) ok_ = false;
    // A large block goes to the file as it is, after what is buffered.
    if (bytes >= kBufferBytes) {
        if (!writeOut()) return false;
        if (ok_ && !SAFEFILE::putBytes(file_, block, bytes)) ok_ = false;
    } else {
        buffer_.insert(buffer_.end(), block, block + bytes);
        if (buffer_.size() >= kBufferBytes) writeOut();
    }
    appended_ += count;
    return ok_;
}

bool TableWriter::beginPlacing() {
    if (placedAt_ >= 0 || appended_ != 0 || !writeOut() || std::fflush(file_) != 0) return false;
    const off_t header = ::ftello(file_);
    if (header <= 0 || ::fileno(file_) < 0) return false;
    placedAt_ = static_cast<int64_t>(header);
    // The header, the records and the end mark.
    SAFEFILE::reserve(::fileno(file_), placedAt_ + records_ * (static_cast<int64_t>(text_.size()) + 1) + 1);
    return true;
}

int TableWriter::placeRecords(int64_t first, const char* block, int64_t count) {
    if (placedAt_ < 0 || first < 0 || count < 0 || first + count > records_) return EINVAL;
    const int64_t length = static_cast<int64_t>(text_.size()) + 1;
    const int fd = ::fileno(file_);
    const int64_t at = placedAt_ + first * length;
    const int error = SAFEFILE::writeAt(fd, block, static_cast<size_t>(count * length), at);
    if (error != 0) return error;
    placed_.fetch_add(count);
    // The records start on their way to the disk behind the writer, so that
    // the sync at the end waits for less.
    SAFEFILE::startWriteBack(fd, at, count * length);
    return 0;
}

bool TableWriter::finish() {
    if (placedAt_ >= 0) {
        const int64_t end = placedAt_ + records_ * (static_cast<int64_t>(text_.size()) + 1);
        const char mark = 26;
        if (placed_.load() != records_ || SAFEFILE::writeAt(::fileno(file_), &mark, 1, end) != 0)
            return false;
        return ::fseeko(file_, static_cast<off_t>(end + 1), SEEK_SET) == 0;
    }
    buffer_.push_back(static_cast<char>(26));
    return writeOut() && std::fflush(file_) == 0 && appended_ == records_;
}

}  // namespace DBFIELDS
