#include "plot_output.h"

#include <cstdio>

#include "foundation/base/utilit90.h"

namespace PLOTDEV {

std::string_view trimmed(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool PlotOutput::open(std::string_view path) {
    discard();
    path_ = std::string(path);
    failed_ = false;
    return SAFEFILE::begin(path_, true, replacement_);
}

bool PlotOutput::bytes(std::string_view data) {
    if (!isOpen() || failed_) return false;
    std::FILE* f = UNITS::handle(replacement_.unit);
    if (f == nullptr || (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size())) {
        failed_ = true;
        return false;
    }
    return true;
}

bool PlotOutput::line(std::string_view text) {
    std::string record(trimmed(text));
    record += "\r\n";
    return bytes(record);
}

bool PlotOutput::commit() {
    if (!isOpen()) return false;
    if (failed_) {
        discard();
        return false;
    }
    return SAFEFILE::commit(replacement_);
}

void PlotOutput::discard() {
    if (isOpen()) SAFEFILE::discard(replacement_);
}

}  // namespace PLOTDEV
