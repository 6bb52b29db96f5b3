// The line graphics fill the contour job's hooks (contour_services.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ContourJobData;

namespace LINE_GRAPHICS {
void install();
// The routines of the hooks: the overlays with the options of the job, and
// the spooling into the job's graphic block.
void lakes(ContourJobData& job, int32_t& status);
void pits(ContourJobData& job, std::string_view res, int32_t& status);
void aquiferExtent(ContourJobData& job, std::string_view bln, int32_t& status);
void wells(ContourJobData& job, int32_t& status);
void rivers(ContourJobData& job, int32_t& status);
void pathLines(ContourJobData& job, int32_t& status);
void spool(ContourJobData& job, std::string_view lin, std::span<double> x, std::span<double> y, int32_t& status);
}  // namespace LINE_GRAPHICS
