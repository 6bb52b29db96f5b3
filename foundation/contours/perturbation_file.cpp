/*
 * Reads the elements of a line file twice through the caller's reader, first to count them for the
 * progress and then to cut the grid links they cross. Both passes begin with the file name and run
 * until the reader hands back a blank name, with x and y reused for one element at a time. A
 * positive status from the reader ends either pass at once.
 */
#include "perturbation_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "contour_nodes.h"
#include "foundation/base/caterror.h"

namespace CONTOUR_NODES {

namespace {

bool blank(const std::string& name) {
    return name.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

bool cutByPerturbationFile(const std::string& file, const PerturbationFileClient& client, std::span<uint8_t> px,
                           std::span<uint8_t> py, std::span<const double> gx, std::span<const double> gy,
                           std::span<double> x, std::span<double> y, uint8_t flag, int32_t& status) {
    status = 0;
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (ec) {
        CatValues v;
        v.a(file, 64);
        CATMESS("GEOISOL", 20, v, status);
        return false;
    }
    if (!there) return true;
    // Counting pass.
    int64_t elements = 0;
    // The reader changes the name, so it works on a copy and file stays intact for the second
    // pass.
    std::string name = file;
    for (;;) {
        client.readElement(name, x, y, status);
        if (status > 0) return false;
        if (blank(name)) break;
        ++elements;
    }
    client.progress(0.0f);
    // Cutting pass; the progress after each element.
    name = file;
    const size_t room = std::min(x.size(), y.size());
    for (int64_t e = 1;; ++e) {
        const int32_t np = client.readElement(name, x, y, status);
        if (status > 0) return false;
        if (blank(name)) break;
        // A count of 120 with room for 100 points is held to 100, and a negative count to 0.
        const size_t n = static_cast<size_t>(std::clamp<int64_t>(np, 0, static_cast<int64_t>(room)));
        cutCrossedLinks(px, py, gx, gy, x.first(n), y.first(n), flag);
        client.progress(0.1f + static_cast<float>(100 * e / std::max<int64_t>(elements, 1)));
    }
    client.progress(100.0f);
    status = 0;
    return true;
}

}  // namespace CONTOUR_NODES
