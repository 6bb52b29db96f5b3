/*
 * Appends elements to a line graphics file by working on a replacement copy that takes the file's
 * place only on a successful close. open checks the form, makes the copy and finds the writing
 * position; element then adds its lines or records through putLine or putRecord, and close or
 * discard ends the work. Text lines follow the stream's position, whereas binary records are
 * placed by next_, which open, putRecord and close have to keep in step.
 */
#include "linefile_appender.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"

namespace LINEFILE {

std::FILE* Appender::handle() const {
    return UNITS::handle(file_.unit);
}

bool Appender::open(std::string_view file, bool binary) {
    discard();
    name_ = FIXEDTEXT::trimRight(file);
    // Until the file is read, its form is the one the switch names (the
    // caller's message on a missing file goes by it).
    form_ = binary ? Form::BinaryDouble : Form::Text;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name_, ec)) return false;
    std::FILE* probe = std::fopen(name_.c_str(), "rb");
    if (probe == nullptr) return false;
    std::array<uint8_t, 8> head{};
    // A file of fewer than 8 bytes cannot hold the tag and counts as text.
    const size_t got = std::fread(head.data(), 1, 8, probe);
    std::fclose(probe);
    const Form found = got == 8 ? formOf(head) : Form::Text;
    // The switch names the form; a file of the other form is refused.
    if (binary != (found != Form::Text)) return false;
    form_ = found;
    bool sourceFailed = false;
    if (!SAFEFILE::begin(name_, true, file_) || !SAFEFILE::copyInto(name_, -1, file_, sourceFailed)) {
        SAFEFILE::discard(file_);
        return false;
    }
    open_ = true;
    std::FILE* f = handle();
    if (form_ == Form::Text) return f != nullptr && std::fseek(f, 0, SEEK_END) == 0;
    Record first{};
    if (f == nullptr || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(first.data(), 1, 80, f) != 80) return false;
    // Writing starts on the old end record, so the first appended record overwrites it: number 12
    // means byte offset 880.
    next_ = endRecordNumber(first);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    // An end record beyond the file, or none, appends after the last record.
    if (next_ < 2 || static_cast<long>(next_ - 1) * 80 > size) next_ = static_cast<int32_t>(size / 80) + 1;
    return true;
}

// Seeks for each record, so the stream's position beforehand does not matter. next_ advances only
// after a complete write.
bool Appender::putRecord(const Record& r) {
    std::FILE* f = handle();
    if (f == nullptr || std::fseek(f, static_cast<long>(next_ - 1) * 80, SEEK_SET) != 0 ||
        std::fwrite(r.data(), 1, r.size(), f) != r.size())
        return false;
    ++next_;
    return true;
}

bool Appender::putLine(std::string_view line, std::string_view lineEnd) {
    std::FILE* f = handle();
    const std::string t = FIXEDTEXT::trimRight(line) + std::string(lineEnd);
    return f != nullptr && std::fwrite(t.data(), 1, t.size(), f) == t.size();
}

bool Appender::element(const ElementHeader& h, int32_t attributes,
                       const std::function<const std::string&(int32_t)>& attribute, std::span<const double> x,
                       std::span<const double> y, const std::function<std::string(double, double)>& pointLine,
                       std::string_view lineEnd) {
    const int32_t np = h.np;
    if (form_ == Form::Text) {
        if (!putLine(headerLine(h, 5), lineEnd)) return false;
        for (int32_t k = 0; k < attributes; k += 2)
            if (!putLine(attributeLine(attribute(k), k + 1 < attributes ? attribute(k + 1) : "", k + 1 < attributes),
                         lineEnd))
                return false;
        for (int32_t k = 0; k < np; ++k)
            if (!putLine(pointLine(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]), lineEnd)) return false;
        return true;
    }
    if (!putRecord(headerRecord(form_, h, x, y))) return false;
    for (int32_t k = 0; k < attributes; k += 2)
        if (!putRecord(attributeRecord(attribute(k), k + 1 < attributes ? attribute(k + 1) : "", k + 1 < attributes)))
            return false;
    // The word count has to come from storedText, as in headerRecord, so that both decide alike
    // whether the points already stand in the header. Otherwise points would be written twice or
    // left out.
    const int32_t words = textWords(static_cast<int32_t>(storedText(h.text).size()));
    if (!pointsInHeader(form_, words, np)) {
        const int32_t per = pointsPerRecord(form_);
        // Twelve points in the double form, five to a record, take records of 5, 5 and 2.
        for (int32_t k = 0; k < np; k += per)
            if (!putRecord(pointRecord(form_, x, y, static_cast<size_t>(k), std::min(per, np - k)))) return false;
    }
    return true;
}

bool Appender::close() {
    bool ok = true;
    if (form_ != Form::Text) {
        Record first{};
        std::FILE* f = handle();
        // Kept aside because putRecord raises next_ when it writes the end record. With end 15
        // that record is the 15th and the file is cut to 1200 bytes.
        const int32_t end = next_;
        ok = f != nullptr && std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 &&
             std::fread(first.data(), 1, 80, f) == 80;
        if (ok) {
            setEndRecordNumber(first, end);
            // A stream open for update needs a seek between reading and writing, besides the
            // return to the first record.
            ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(first.data(), 1, 80, f) == 80 &&
                 putRecord(endRecord());
            // Whatever stood after the old end record is cut off.
            ok = ok && std::fflush(f) == 0 && ::ftruncate(::fileno(f), static_cast<off_t>(end) * 80) == 0;
        }
    }
    // The replacement is over either way: put in place, or given up.
    if (ok) {
        ok = SAFEFILE::commit(file_);
    } else {
        SAFEFILE::discard(file_);
    }
    open_ = false;
    next_ = 0;
    return ok;
}

void Appender::discard() {
    SAFEFILE::discard(file_);
    file_ = SAFEFILE::Replacement{};
    open_ = false;
    form_ = Form::Text;
    name_.clear();
    next_ = 0;
}

}  // namespace LINEFILE
