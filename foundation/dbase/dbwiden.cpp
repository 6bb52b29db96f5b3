/*
 * Makes number fields of a finished table wide enough for values that did not fit, and raises the
 * decimals their descriptors declare. While records are being formatted, TableNumbers returns
 * blanks for a number that is too long and keeps its text with record and field. widen() then
 * copies the table through a replacement file with longer records, puts the kept texts in place,
 * and afterwards patches the decimals in the file itself. Record and field numbers count from 0
 * throughout. The int results are 0 or an errno value.
 */
#include "dbwiden.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbopen.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace DBASE {

namespace {

// Offsets count from the byte after the deletion flag, so a field with offset 0 starts at byte 1
// of the record. The three vectors run in parallel, one entry per field.
struct Layout {
    int64_t records = 0;
    int32_t header = 0, length = 0;
    std::vector<int32_t> offset, width;  // of each field in the record, after the deletion flag
    std::vector<char> type;
};

// Reads an unsigned number stored lowest byte first, of at most 4 bytes. The bytes 2C 01 give 1,
// then 1 * 256 + 44 = 300.
uint32_t little(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

// The layout of the table from its header bytes; false when they do not
// describe a table.
bool readLayout(const std::vector<unsigned char>& head, Layout& l) {
    // The smallest header is 32 bytes and the end mark of the field descriptors, so the fixed
    // positions read below exist.
    if (head.size() < 33) return false;
    l.records = little(&head[4], 4);
    l.header = static_cast<int32_t>(little(&head[8], 2));
    l.length = static_cast<int32_t>(little(&head[10], 2));
    if (l.header > static_cast<int32_t>(head.size()) || l.header < 33 || l.length < 1) return false;
    int32_t at = 0;
    for (size_t d = 32; d + 32 <= static_cast<size_t>(l.header) && head[d] != 0x0D; d += 32) {
        l.type.push_back(static_cast<char>(head[d + 11]));
        l.width.push_back(head[d + 16]);
        l.offset.push_back(at);
        at += head[d + 16];
    }
    // The widths and the deletion flag must fill the record exactly; the copying relies on this to
    // stay inside each record. Widths 5, 8 and 3 give offsets 0, 5 and 13 and need a record length
    // of 17.
    return at + 1 == l.length;
}

bool isNumberType(char t) {
    return t == 'N' || t == 'n' || t == 'F' || t == 'f';
}

// The field's text without its blanks, right-aligned in width bytes at to.
void rightAlign(char* to, int32_t width, std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    const std::string_view t =
        first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
    const size_t w = static_cast<size_t>(width);
    // A text longer than the field loses its end, not its start. With width 8, " 12.5 " becomes
    // four blanks and 12.5.
    const size_t n = std::min(t.size(), w);
    std::memset(to, ' ', w - n);
    if (n > 0) std::memcpy(to + (w - n), t.data(), n);  // a blank field has no text to copy
}

// Reads exactly count bytes or fails with errno set. pread may deliver less than asked, hence the
// loop, and it leaves the file position alone. The end of the file sets no errno itself, so EIO is
// put there for the callers that return errno.
bool readAll(int fd, void* bytes, size_t count, int64_t offset) {
    auto* p = static_cast<char*>(bytes);
    while (count > 0) {
        const ssize_t got = ::pread(fd, p, count, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;
            return false;
        }
        p += got;
        offset += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::string wholeNumber(double value, int32_t decimals) {
    // The one rule writes a number whole in at most kWidestNumber places.
    const std::string t = NUMBERFIT::fixed(value, 1, decimals).text;
    // The min covers a text of blanks only or none at all: substr with npos would throw, with the
    // size it gives an empty string.
    return t.substr(std::min(t.find_first_not_of(' '), t.size()));
}

std::vector<int32_t> widenedWidths(std::span<const int32_t> widths, std::span<const WideValue> values) {
    std::vector<int32_t> w(widths.begin(), widths.end());
    for (const WideValue& v : values) {
        // A value for a field outside the table is passed over here; writeWidened refuses such a
        // value before it calls this.
        if (v.field < 0 || static_cast<size_t>(v.field) >= w.size()) continue;
        w[static_cast<size_t>(v.field)] = std::min(
            std::max(w[static_cast<size_t>(v.field)], static_cast<int32_t>(v.text.size())), kWidestField);
    }
    return w;
}

int writeWidened(int fd, std::FILE* out, std::span<const WideValue> values) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) return errno;
    if (size < 33) return EINVAL;
    std::vector<unsigned char> head(std::min<size_t>(static_cast<size_t>(size), 32 + 32 * 256 + 1));
    if (!readAll(fd, head.data(), head.size(), 0)) return errno;
    Layout l;
    if (!readLayout(head, l)) return EINVAL;
    head.resize(static_cast<size_t>(l.header));
    // All values are checked before the first byte goes to out. Only number fields are accepted,
    // so no other field can change its width below.
    for (const WideValue& v : values) {
        if (v.field < 0 || static_cast<size_t>(v.field) >= l.type.size() || v.record < 0 ||
            v.record >= l.records || !isNumberType(l.type[static_cast<size_t>(v.field)]) ||
            static_cast<int32_t>(v.text.size()) > kWidestField)
            return EINVAL;
    }
    const std::vector<int32_t> widths = widenedWidths(l.width, values);
    std::vector<int32_t> offsets(widths.size());
    // Starts at 1 for the deletion flag. If widths 5, 8 and 3 become 5, 10 and 3, the offsets are
    // 0, 5 and 15 and the length is 19; a third descriptor that gave place 14 then gives 16. Bytes
    // 12 to 15 holding anything but the old place are left as they are.
    int32_t length = 1;
    for (size_t f = 0; f < widths.size(); ++f) {
        offsets[f] = length - 1;
        length += widths[f];
    }
    if (length > kMaxRecordLength) return EFBIG;
    for (size_t f = 0; f < widths.size(); ++f) {
        unsigned char* d = &head[32 + 32 * f];
        d[16] = static_cast<unsigned char>(widths[f]);
        // A descriptor that gives its field's place in the record (bytes 12
        // to 15, the deletion flag at 0) gives its new place.
        if (little(d + 12, 4) == static_cast<uint32_t>(l.offset[f] + 1) && l.offset[f] != offsets[f]) {
            const uint32_t place = static_cast<uint32_t>(offsets[f] + 1);
            for (int k = 0; k < 4; ++k) d[12 + k] = static_cast<unsigned char>((place >> (8 * k)) & 0xFF);
        }
    }
    head[10] = static_cast<unsigned char>(length & 0xFF);
    head[11] = static_cast<unsigned char>((length >> 8) & 0xFF);

    // The values in record order, each record's in field order (the last
    // of a field of one record counts).
    std::vector<const WideValue*> order;
    order.reserve(values.size());
    for (const WideValue& v : values) order.push_back(&v);
    // The sort has to be stable: two values for the same record and field keep the order they were
    // given in, so the later one is written last and stands.
    std::stable_sort(order.begin(), order.end(), [](const WideValue* a, const WideValue* b) {
        return a->record != b->record ? a->record < b->record : a->field < b->field;
    });

    bool ok = SAFEFILE::putBytes(out, head.data(), head.size());
    // Records a block at a time.
    constexpr int64_t kBlock = 4096;
    std::vector<char> in(static_cast<size_t>(kBlock * l.length));
    std::vector<char> wide(static_cast<size_t>(kBlock * length));
    // Runs on through all blocks without being reset, which works because the values are sorted by
    // record and the records are visited in rising order.
    size_t next = 0;
    for (int64_t first = 0; ok && first < l.records; first += kBlock) {
        // The last block may be short: 10000 records are taken as 4096, 4096 and 1808.
        const int64_t count = std::min(kBlock, l.records - first);
        if (!readAll(fd, in.data(), static_cast<size_t>(count * l.length), l.header + first * l.length))
            return errno;
        for (int64_t k = 0; k < count; ++k) {
            const char* from = in.data() + k * l.length;
            char* to = wide.data() + k * length;
            to[0] = from[0];
            for (size_t f = 0; f < widths.size(); ++f) {
                const std::string_view old(from + 1 + l.offset[f], static_cast<size_t>(l.width[f]));
                // Fields of unchanged width are copied byte for byte. Widened ones are aligned
                // anew, so that numbers that did fit stay at the right edge of the wider field.
                if (widths[f] == l.width[f]) {
                    std::memcpy(to + 1 + offsets[f], old.data(), old.size());
                } else {
                    rightAlign(to + 1 + offsets[f], widths[f], old);
                }
            }
            // Comes after the old fields are copied, because the kept text has to replace the
            // blanks that stood in for it.
            for (; next < order.size() && order[next]->record == first + k; ++next)
                rightAlign(to + 1 + offsets[static_cast<size_t>(order[next]->field)],
                           widths[static_cast<size_t>(order[next]->field)], order[next]->text);
        }
        ok = SAFEFILE::putBytes(out, wide.data(), static_cast<size_t>(count * length));
    }
    // What follows the records (the end mark) stays.
    std::vector<char> rest(1 << 16);
    for (int64_t at = l.header + l.records * l.length; ok && at < static_cast<int64_t>(size);) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(rest.size()), size - at));
        if (!readAll(fd, rest.data(), n, at)) return errno;
        ok = SAFEFILE::putBytes(out, rest.data(), n);
        at += static_cast<int64_t>(n);
    }
    if (!ok) return std::ferror(out) && errno != 0 ? errno : EIO;
    return 0;
}

// Reads the old file through fd while the replacement is written beside it, and commits only after
// the whole copy succeeded. The error is held in a variable before discard(), which could change
// errno.
int widenNumberFields(std::string_view path, std::span<const WideValue> values) {
    if (values.empty()) return 0;
    const std::string file(path);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The widened table is the file from here on, also inside a group of
    // files put on disk together: its writer goes on with it (a staged
    // table is moved into place next).
    const SAFEFILE::Direct direct;
    SAFEFILE::Replacement r;
    if (!SAFEFILE::begin(file, false, r)) return errno;
    const int error = writeWidened(fd, UNITS::handle(r.unit), values);
    if (error != 0) {
        SAFEFILE::discard(r);
        return error;
    }
    if (!SAFEFILE::commit(r)) return errno != 0 ? errno : EIO;
    return 0;
}

// Changes single bytes of the existing file, as neither the header nor the records change their
// length.
int declareDecimals(std::string_view path, std::span<const FieldDecimals> fields) {
    if (fields.empty()) return 0;
    const std::string file(path);
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    unsigned char head[12];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return errno != 0 ? errno : EIO;
    const int64_t header = little(&head[8], 2);
    for (const FieldDecimals& f : fields) {
        // A field's descriptor: 32 bytes after the table's 32, its type at
        // byte 11, its width at 16 and its decimals at 17.
        const int64_t at = 32 + 32 * static_cast<int64_t>(f.field);
        // The descriptor must end before the header's last byte, the place of the end mark. With a
        // header of 129 bytes field 2 ends at 128 and is accepted; field 3 would end at 160 and is
        // refused.
        if (f.field < 0 || at + 32 >= header) return EINVAL;
        unsigned char descriptor[32];
        if (::pread(fd, descriptor, sizeof descriptor, at) != static_cast<ssize_t>(sizeof descriptor))
            return errno != 0 ? errno : EIO;
        if (descriptor[11] != 'N' && descriptor[11] != 'F') return EINVAL;
        // At most one less than the width: 10 decimals asked for a field of width 8 become 7. The
        // declared number is only ever raised, so a smaller or equal one leaves the file
        // untouched.
        const int32_t decimals = std::min(f.decimals, static_cast<int32_t>(descriptor[16]) - 1);
        if (decimals <= static_cast<int32_t>(descriptor[17])) continue;
        const auto byte = static_cast<unsigned char>(decimals);
        if (::pwrite(fd, &byte, 1, at + 17) != 1) return errno != 0 ? errno : EIO;
    }
    return 0;
}

std::string fieldText(double value, int32_t width, int32_t decimals) {
    const NUMBERFIT::Fitted f = NUMBERFIT::formatted(value, width, decimals);
    // A number that could not be written leaves the field blank; a negative width counts as 0.
    return f.written() ? f.text : std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string fieldInteger(int64_t value, int32_t width) {
    return NUMBERFIT::integer(value, width).text;
}

// The returned blanks keep the record at its present length until widen() puts the number in. With
// width 4, the text 12345 is kept and four blanks come back.
std::string TableNumbers::placed(const std::string& text, int32_t width, int64_t record, int32_t field) {
    if (static_cast<int32_t>(text.size()) <= width) return text;
    wide_.push_back({record, field, text});
    return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

std::string TableNumbers::fixed(double value, int32_t width, int32_t decimals, int64_t record, int32_t field) {
    return placed(fieldText(value, width, decimals), width, record, field);
}

std::string TableNumbers::integer(int64_t value, int32_t width, int64_t record, int32_t field) {
    return placed(fieldInteger(value, width), width, record, field);
}

void TableNumbers::keep(const NUMBERFIT::Fitted& fitted, int64_t record, int32_t field) {
    // Only a number that needs a wider field is kept; any other result of the fitting adds
    // nothing.
    if (fitted.fit == NUMBERFIT::Fit::Wider) wide_.push_back({record, field, fitted.text});
}

// Holds one entry per field with the largest number asked for: 2, 4 and 3 leave 4.
void TableNumbers::declare(int32_t field, int32_t decimals) {
    for (FieldDecimals& d : declared_)
        if (d.field == field) {
            d.decimals = std::max(d.decimals, decimals);
            return;
        }
    declared_.push_back({field, decimals});
}

int TableNumbers::widen(std::string_view path) {
    int error = widenNumberFields(path, wide_);
    // Comes after the widening, since declareDecimals limits the decimals by the width in the
    // file, which has to be the new one. Both lists are emptied whatever the result, so nothing is
    // carried over to another table.
    if (error == 0) error = declareDecimals(path, declared_);
    wide_.clear();
    declared_.clear();
    return error;
}

}  // namespace DBASE
