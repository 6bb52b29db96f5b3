// Record texts of the result tables.
#include "output_record.h"

#include <cmath>
#include <cstdio>

namespace OUTPUTRECORD {

Record::Record(std::span<const DBASE::ImageField> fields) : fields_(fields.begin(), fields.end()) {
    size_t at = 0;
    for (const DBASE::ImageField& f : fields_) {
        offset_.push_back(at);
        at += static_cast<size_t>(f.width);
    }
    text_.assign(at, ' ');
}

void Record::clear() {
    text_.assign(text_.size(), ' ');
}

bool Record::number(size_t k, double value) {
    const DBASE::ImageField& f = fields_[k];
    if (!std::isfinite(value)) return false;
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%*.*f", static_cast<int>(f.width),
                                static_cast<int>(f.decimals), value);
    if (n < 0 || n > f.width) return false;
    // A value that rounds to zero is written without its sign.
    std::string written(buffer, static_cast<size_t>(n));
    if (const size_t minus = written.find('-'); minus != std::string::npos &&
                                                written.find_first_of("123456789") == std::string::npos)
        written[minus] = ' ';
    text_.replace(offset_[k], static_cast<size_t>(f.width), written);
    return true;
}

void Record::text(size_t k, std::string_view value) {
    const size_t width = static_cast<size_t>(fields_[k].width);
    std::string field(value.substr(0, std::min(value.size(), width)));
    field.resize(width, ' ');
    text_.replace(offset_[k], width, field);
}

void Record::spread(size_t first, size_t n, std::string_view value) {
    size_t at = 0;
    for (size_t k = first; k < first + n && k < fields_.size(); ++k) {
        const size_t width = static_cast<size_t>(fields_[k].width);
        text(k, at < value.size() ? value.substr(at, width) : std::string_view{});
        at += width;
    }
}

}  // namespace OUTPUTRECORD
