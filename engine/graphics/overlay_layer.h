// A layer file of overlay symbols being written through ISOBLNWT: group
// titles written once before the first element of their group, symbols
// with their label lines, texts and polylines. The pens of symbols and
// texts are negative (the label switch of the engine's contour job is
// always set).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class OverlayLayer {
  public:
    OverlayLayer(std::string path, bool append);
    // The title of a group, once per file.
    bool title(std::string_view text, int32_t& status);
    // A symbol: one point, its label lines (at most 20), pen -(lines + 1).
    bool symbol(const std::vector<std::string>& lines, float value, int32_t colour, int32_t type,
                std::string_view name, double x, double y, int32_t& status);
    bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                 std::string_view text, const double* x, const double* y, int32_t& status);
    // Closes the file when anything was written.
    bool close(int32_t& status);
    bool written() const { return written_; }

  private:
    std::string path_;
    bool append_ = false;
    bool written_ = false;
    std::set<std::string> titles_;
};

// A number as label text (ISOENCOD into a blank 32-character field).
std::string labelText(float value);
// v rounded to hundredths (halves away from zero).
float hundredths(float v);
