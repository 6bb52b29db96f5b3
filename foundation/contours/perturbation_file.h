// The perturbation file of a map as barriers of the contour grid, as both
// programs read it: when the file is there, every line of it sets the flag
// on the grid links it crosses, with the progress shown per element. Which
// reader gives the elements and where the progress goes are the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace CONTOUR_NODES {

struct PerturbationFileClient {
    // Reads the next element of the file name (a blank name after the
    // last one, as the line file readers do) with its points into x and y;
    // returns its point count. status > 0 stops the cut.
    std::function<int32_t(std::string& name, std::span<double> x, std::span<double> y, int32_t& status)> readElement;
    // The progress of the cut in percent: 0 once the elements are counted,
    // then after each element, 100 at the end.
    std::function<void(float percent)> progress;
};

// Cuts the links of the grid (flags px, py over the node coordinates gx,
// gy) that the lines of file cross, with flag; x and y hold the points of
// one element. A file that is not there cuts nothing. A file whose presence
// cannot be told shows GEOISOL 20 with its name. False on a failure (the
// status as the message or the reader set it).
bool cutByPerturbationFile(const std::string& file, const PerturbationFileClient& client, std::span<uint8_t> px,
                           std::span<uint8_t> py, std::span<const double> gx, std::span<const double> gy,
                           std::span<double> x, std::span<double> y, uint8_t flag, int32_t& status);

}  // namespace CONTOUR_NODES
