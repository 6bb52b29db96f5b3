#include "plot_output.h"

#include <cerrno>
#include <cstdio>

#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

namespace {
int g_lastError = 0;
bool g_refusalSaid = false;
}  // namespace

int lastWriteError() {
    return g_lastError;
}

void forgetWriteError() {
    g_lastError = 0;
    g_refusalSaid = false;
}

void noteRefusalSaid() {
    g_refusalSaid = true;
}

bool refusalSaid() {
    return g_refusalSaid;
}

std::string_view trimmed(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool PlotOutput::open(std::string_view path) {
    discard();
    path_ = std::string(path);
    failed_ = false;
    error_ = 0;
    if (SAFEFILE::begin(path_, true, replacement_)) return true;
    error_ = g_lastError = errno;
    return false;
}

bool PlotOutput::bytes(std::string_view data) {
    if (!isOpen() || failed_) return false;
    std::FILE* f = UNITS::handle(replacement_.unit);
    if (f == nullptr || (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size())) {
        error_ = g_lastError = f == nullptr ? EBADF : errno;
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
    if (SAFEFILE::commit(replacement_)) return true;
    error_ = g_lastError = errno;
    return false;
}

void PlotOutput::discard() {
    if (isOpen()) SAFEFILE::discard(replacement_);
}

}  // namespace PLOTDEV

VELDRA_SUBSYSTEM(plot_output_error, [] { PLOTDEV::forgetWriteError(); })
