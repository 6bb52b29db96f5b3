// The line graphics fill the contour job's hooks (contour_services.h).
#pragma once

namespace LINE_GRAPHICS {
void install();
}  // namespace LINE_GRAPHICS
