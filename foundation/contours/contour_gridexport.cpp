/*
 * Writes a raster of values as a Surfer text grid, an Arc ASCII grid or a block of 4-byte binary
 * words, with the raster sizing, line search, interpolation and number forms that go with it. A
 * writer steps through the points of a Raster with Walk, asks a sampler callback for each value
 * and puts in its own no-data value where the callback returns false. Bytes go through Output,
 * which keeps the first error, so the check of commit at the end covers all writes. sample
 * interpolates between the lines that bracket finds, from search starts kept in the caller's
 * hints.
 */
#include "contour_gridexport.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace GRIDEXPORT {

namespace {

// GEOISOL 30 with the file and the system's reason for error.
void failed(std::string_view routine, std::string_view messageName, int error, int32_t& status) {
    FILEFAILURE::show("GEOISOL", 30, messageName, error, status);
    CATERR(routine);
}

void show(const Progress& progress, float percent) {
    if (progress) progress("Griding", percent);
}

// Before row r of rows: 0.1 + (100 r div rows).
void rowProgress(const Progress& progress, int64_t r, int64_t rows) {
    // The integer division moves the figure in whole percents: row 50 of 200 shows 25.1. The max
    // keeps a raster without rows from dividing by zero.
    show(progress, 0.1f + static_cast<float>((100 * r) / std::max<int64_t>(rows, 1)));
}

// An export file written beside its final name.
class Output {
  public:
    explicit Output(std::string_view file) {
        ok_ = SAFEFILE::begin(FIXEDTEXT::trimRight(file), true, r_);
        // errno is copied at once, since a later library call may overwrite it.
        if (!ok_) error_ = errno;
    }
    // Runs on every way out of a writer, after a successful commit as well, so discard also meets
    // replacements that are already committed.
    ~Output() { SAFEFILE::discard(r_); }
    bool ok() const { return ok_; }
    // The system's error of the step that failed.
    int error() const { return error_; }
    void line(std::string_view text) {
        bytes(text.data(), text.size());
        bytes("\n", 1);
    }
    void bytes(const void* data, size_t n) {
        // After the first failure nothing more is written, so error_ keeps the first cause and
        // callers may go on without testing each line.
        if (!ok_) return;
        std::FILE* f = UNITS::handle(r_.unit);
        if (f == nullptr || std::fwrite(data, 1, n, f) != n) {
            // Without a stream fwrite has not run and errno tells nothing about it, so EBADF is
            // reported.
            error_ = f == nullptr ? EBADF : errno;
            ok_ = false;
        }
    }
    bool commit() {
        // A failed write ends here, so a partly written file is not committed.
        if (!ok_) return false;
        ok_ = SAFEFILE::commit(r_);
        if (!ok_) error_ = errno;
        return ok_;
    }

  private:
    SAFEFILE::Replacement r_;
    bool ok_ = false;
    int error_ = 0;
};

// The coordinate of point k (1-based) of a walk that starts at first.
// With a count and an edge, the repeated addition puts the count-th point
// on the edge: the sum drifts by rounding and would otherwise leave the
// last node of a Surfer grid just outside the grid lines (no data).
class Walk {
  public:
    Walk(RasterWalk kind, double first, double step, int64_t count = 0, double edge = 0.0)
        : kind_(kind), first_(first), step_(step), at_(first), count_(count), edge_(edge) {}
    // The next coordinate: the first on the first call.
    double next() {
        ++k_;
        // Each point is computed from the first, so rounding does not build up; count and edge
        // have no effect on this kind of walk.
        if (kind_ == RasterWalk::kMultiplication) return first_ + static_cast<double>(k_ - 1) * step_;
        if (k_ > 1) at_ += step_;
        // From 0 in steps of 0.1 the eleventh sum is 0.9999999999999999; with count 11 and edge 1
        // the walk returns 1. A last point more than half a step from the edge stays as summed,
        // and the default count of 0 turns the snap off.
        if (count_ > 1 && k_ == count_ && std::fabs(at_ - edge_) <= std::fabs(step_) / 2.0) return edge_;
        return at_;
    }

  private:
    RasterWalk kind_;
    double first_, step_, at_;
    int64_t count_ = 0;
    double edge_ = 0.0;
    int64_t k_ = 0;
};

std::string fixed(double value, int width, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

// A header coordinate or cell size: three decimals when they give the
// value back, else the shortest text that does.
std::string headerNumber(double value) {
    // 2500.125 reads back equal and stays; 0.0625 does not with three decimals and goes on to
    // to_chars.
    std::string text = fixed(value, 11, 3);
    if (std::strtod(text.c_str(), nullptr) == value) return text;
    char shortest[64];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, value);
    return std::string(shortest, r.ptr);
}

// An integer right-aligned in width columns; one of more digits whole (the
// header's readers split its lines at their blanks).
std::string integerField(int64_t value, int width) {
    return NUMBERFIT::integer(value, width).text;
}

// The measured-values tool's header numbers: the corner a whole number
// (I7), the cell size whole (I7) when it is one, else with two decimals
// (F8.2).
std::string wholeCorner(double value) {
    return integerField(nearest(value), 7);
}
std::string cellSizeText(double cell) {
    // 25 takes the integer form, 12.5 the one with two decimals.
    if (cell == std::floor(cell + 0.5) && std::fabs(cell) < 1e9) return integerField(nearest(cell), 7);
    // Fewer decimals where the field is too narrow for them, the whole
    // number where not even that fits.
    return NUMBERFIT::fixed(cell, 8, 2).text;
}

}  // namespace

// Keeps the label of ISOENCOD when it reads back close enough to the value, else takes the fewest
// significant digits, up to six, that do.
std::string measuredValueText(float value) {
    std::string label;
    ISOENCOD(value, label);
    label = FIXEDTEXT::trimRight(label);
    const double v = value;
    const double a = std::fabs(v);
    // Zero has no logarithm, and infinite or NaN values have no sixth digit, so these keep the
    // label.
    if (!std::isfinite(v) || a == 0.0) return label;
    // Half a unit of the value's sixth significant digit.
    const double tolerance = 0.5 * std::pow(10.0, std::floor(std::log10(a)) - 5.0);
    // For 12.5 the floor of the logarithm is 1, which makes the tolerance 0.5 * 10^-4 = 0.00005.
    if (std::fabs(std::strtod(label.c_str(), nullptr) - v) <= tolerance) return label;
    char text[40];
    // 2.4 gives 2 with one digit, off by 0.4, then 2.4 with two, and the loop stops. If no count
    // passes, the text with six digits stands.
    for (int32_t digits = 1; digits <= 6; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::fabs(std::strtod(text, nullptr) - v) <= tolerance) break;
    }
    return text;
}

std::string arcValueText(float value) {
    char text[32];
    // The value must stay a float here: 0.1f gives 0.1, while the same value widened to double
    // would give 0.10000000149011612.
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

Raster cellRaster(double xmin, double xmax, double ymin, double ymax, double cell, RasterWalk walk) {
    Raster r;
    r.walk = walk;
    r.xmin = xmin;
    r.ymin = ymin;
    r.xmax = xmax;
    r.ymax = ymax;
    const double ex = xmax - xmin, ey = ymax - ymin;
    // The negated comparisons also catch NaN. A raster returned here has the given limits, but its
    // counts and cell sizes are not set.
    if (!(cell > 0.0) || !(ex > 0.0) || !(ey > 0.0) || !std::isfinite(ex / cell) || !std::isfinite(ey / cell))
        return r;
    auto cover = [cell](double extent) {
        const double n = extent / cell;
        const double whole = std::round(n);
        // A quotient of 4.0000001 counts as 4 cells and 4.01 as 5, so rounding noise adds no extra
        // column or row. The max gives at least one cell when a tiny extent rounds to 0.
        return std::max<int64_t>(nearest(std::fabs(n - whole) <= 1e-6 ? whole : std::ceil(n)), 1);
    };
    r.ncols = cover(ex);
    r.nrows = cover(ey);
    r.dx = r.dy = cell;
    // The upper limits move out to the edge of the last cell: an extent of 1000 with cells of 300
    // gives 4 columns and xmax = xmin + 1200.
    r.xmax = xmin + static_cast<double>(r.ncols) * cell;
    r.ymax = ymin + static_cast<double>(r.nrows) * cell;
    return r;
}

bool enoughNodes(size_t nx, size_t ny, size_t nodes, std::string_view routine, int32_t& status) {
    if (nx >= 2 && ny >= 2 && nodes >= nx * ny) return true;
    CatValues v;
    CATMESS("GEOISOL", 200, v, status);
    // The status must be positive after a refusal, even if the message left it at zero or below.
    if (status <= 0) status = 4;
    CATERR(routine);
    return false;
}

int64_t nearest(double v) {
    // 9e18 lies just below 2^63, so llround stays in range; larger values are clamped and NaN
    // gives 0. Halves round away from zero: 2.5 to 3, -2.5 to -3.
    if (!(std::fabs(v) < 9e18)) return v > 0.0 ? INT64_MAX : (v < 0.0 ? INT64_MIN : 0);
    return static_cast<int64_t>(std::llround(v));
}

// Finds the neighbouring lines lo and hi = lo + 1 (1-based) around p by walking from hint, upwards
// when p is at or above that line, else downwards. The lines must ascend. For a point outside
// them, a NaN or fewer than two lines, both results are 0 and the hint goes back to 1.
void bracket(std::span<const double> lines, double p, int32_t& hint, int32_t& lo, int32_t& hi, bool beyondToLast) {
    const int32_t n = static_cast<int32_t>(lines.size());
    lo = hi = 0;
    if (n < 2 || std::isnan(p)) {
        hint = 1;
        return;
    }
    int32_t s = hint;
    // A hint can exceed n when it was kept from a longer set of lines.
    if (s > n) s = beyondToLast ? n : 1;
    if (s < 1) s = 1;
    auto c = [&](int32_t k) { return lines[static_cast<size_t>(k - 1)]; };
    if (p >= c(s)) {
        int32_t k = s;
        while (k <= n && !(p <= c(k))) ++k;
        if (k > n) {
            hint = 1;
            return;
        }
        lo = std::max(k - 1, 1);
        hi = std::max(k, 2);
        hint = k;
    } else {
        int32_t k = s;
        while (k >= 1 && !(p >= c(k))) --k;
        if (k < 1) {
            hint = 1;
            return;
        }
        // From hint 3 the same p = 10 goes down to k = 2 and gives 2 and 3: a point on an inner
        // line gets the pair on either side, depending on the start.
        hi = std::min(k + 1, n);
        lo = hi - 1;
        hint = k;
    }
}

void ISOGSU(std::span<const double> gx, std::span<const double> gy, double px, double py, SearchHints& hints,
            int32_t& i1, int32_t& i2, int32_t& j1, int32_t& j2) {
    bracket(gx, px, hints.x, i1, i2, hints.beyondToLast);
    bracket(gy, py, hints.y, j1, j2, hints.beyondToLast);
}

// Interpolates along y on the two x lines around the point, then along x between the two results.
// value is set only when the result is true.
bool sample(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double x,
            double y, SearchHints& hints, float& value) {
    if (nodes.size() < gx.size() * gy.size()) return false;
    int32_t i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    ISOGSU(gx, gy, x, y, hints, i1, i2, j1, j2);
    if (i1 == 0 || j1 == 0) return false;
    const size_t nx = gx.size();
    auto at = [&](int32_t i, int32_t j) { return nodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)]; };
    const float z11 = at(i1, j1), z21 = at(i2, j1), z12 = at(i1, j2), z22 = at(i2, j2);
    // All four corners must be usable, even one whose weight is zero because the point lies on a
    // line. The negated test also rejects NaN.
    for (float z : {z11, z21, z12, z22})
        if (!(std::fabs(z) < kUsableBound)) return false;
    const double ya = gy[static_cast<size_t>(j1 - 1)], yb = gy[static_cast<size_t>(j2 - 1)];
    const double xa = gx[static_cast<size_t>(i1 - 1)], xb = gx[static_cast<size_t>(i2 - 1)];
    const double t = yb != ya ? (y - ya) / (yb - ya) : 0.0;
    const float a = static_cast<float>(z11 + static_cast<double>(z12 - z11) * t);
    const float b = static_cast<float>(z21 + static_cast<double>(z22 - z21) * t);
    // Corners 10 and 20 on the left line and 30 and 40 on the right give a = 15, b = 35 and the
    // value 25 in the middle of the cell. Two lines at one coordinate would divide by zero, so the
    // first is taken alone.
    value = xb != xa ? static_cast<float>(a + (x - xa) * static_cast<double>(b - a) / (xb - xa)) : a;
    return true;
}

void valueRange(std::span<const float> nodes, float& zmin, float& zmax) {
    // The start values are reversed: if no node is usable, zmin stays above zmax.
    zmin = 1e38f;
    zmax = -1e38f;
    for (float z : nodes) {
        if (!(std::fabs(z) < kUsableBound)) continue;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
}

std::string arcHeaderLine(std::string_view key, const std::string& number) {
    std::string line = FIXEDTEXT::fit(key, 14);
    // The numbers come padded on the left for a fixed width; without the trim those blanks would
    // follow the key field.
    line += FIXEDTEXT::trimLeft(number);
    return FIXEDTEXT::trimRight(line);
}

void writeSurfer(std::string_view file, const Raster& raster, float zmin, float zmax, const Sampler& sampler,
                 const Progress& progress, std::string_view routine, std::string_view messageName,
                 int32_t& status) {
    status = 0;
    Output out(file);
    if (!out.ok()) return failed(routine, messageName, out.error(), status);
    char text[64];
    out.line("DSAA");
    std::snprintf(text, sizeof text, "%5lld%5lld", static_cast<long long>(raster.ncols),
                  static_cast<long long>(raster.nrows));
    out.line(text);
    // A format with no decimals prints no point, so it is added as text.
    out.line(fixed(raster.xmin, 9, 0) + "." + fixed(raster.xmax, 9, 0) + ".");
    out.line(fixed(raster.ymin, 9, 0) + "." + fixed(raster.ymax, 9, 0) + ".");
    out.line(exponentText(zmin, 12, 5) + exponentText(zmax, 12, 5));
    show(progress, 0.0f);
    std::string line;
    Walk rows(raster.walk, raster.ymin, raster.dy, raster.nrows, raster.ymax);
    for (int64_t r = 1; r <= raster.nrows; ++r) {
        rowProgress(progress, r, raster.nrows);
        const double y = rows.next();
        // A walk remembers its place, so each row needs a new one for its columns, while the walk
        // over the rows is advanced once per row.
        Walk columns(raster.walk, raster.xmin, raster.dx, raster.ncols, raster.xmax);
        line.clear();
        for (int64_t c = 1; c <= raster.ncols; ++c) {
            const double x = columns.next();
            float value = 0.0f;
            // Set again on false, whatever the sampler left in value.
            if (!sampler(x, y, value)) value = kSurferNoData;
            line += raster.measuredValueForms && (c - 1) % 10 != 0 ? fractionExponentText(value, 13, 5)
                                                                     : exponentText(value, 13, 5);
            // 25 columns give lines of 10, 10 and 5 values; the second condition writes the short
            // last one.
            if (c % 10 == 0 || c == raster.ncols) {
                out.line(line);
                line.clear();
            }
        }
        out.line(" ");
        // Leaving early loses no error: commit below returns false and the kept error is reported.
        if (!out.ok()) break;
    }
    show(progress, 100.0f);
    if (!out.commit()) return failed(routine, messageName, out.error(), status);
}

void writeArcAscii(std::string_view file, const Raster& raster, const Sampler& sampler, const Progress& progress,
                   std::string_view routine, std::string_view messageName, int32_t& status) {
    status = 0;
    Output out(file);
    if (!out.ok()) return failed(routine, messageName, out.error(), status);
    out.line(arcHeaderLine("ncols", fixed(static_cast<double>(raster.ncols), 5, 0)));
    out.line(arcHeaderLine("nrows", fixed(static_cast<double>(raster.nrows), 5, 0)));
    const double cell = raster.dx;
    // Cells of two sizes: both are written (dx, dy), never one for both.
    const double rowCell = raster.dy > 0.0 && raster.dy != raster.dx ? raster.dy : cell;
    const bool forms = raster.measuredValueForms;
    out.line(arcHeaderLine("xllcorner", forms ? wholeCorner(raster.xmin) : headerNumber(raster.xmin)));
    out.line(arcHeaderLine("yllcorner", forms ? wholeCorner(raster.ymin) : headerNumber(raster.ymin)));
    auto size = [&](double v) { return forms ? cellSizeText(v) : headerNumber(v); };
    if (rowCell == cell) {
        out.line(arcHeaderLine("cellsize", size(cell)));
    } else {
        out.line(arcHeaderLine("dx", size(cell)));
        out.line(arcHeaderLine("dy", size(rowCell)));
    }
    out.line("NODATA_value  -9999");
    show(progress, 0.0f);
    std::string row;
    // Rows from north to south: the first centre half a cell below the top.
    Walk rows(raster.walk, raster.ymin + (static_cast<double>(raster.nrows) - 0.5) * rowCell, -rowCell);
    for (int64_t r = 1; r <= raster.nrows; ++r) {
        rowProgress(progress, r, raster.nrows);
        // With ymin 0, three rows and a cell height of 10 the calls return 25, 15 and 5.
        const double y = rows.next();
        // No count or edge is given, as the points are cell centres and the last one lies half a
        // cell inside the limit.
        Walk columns(raster.walk, raster.xmin + cell / 2.0, cell);
        row.clear();
        for (int64_t c = 1; c <= raster.ncols; ++c) {
            const double x = columns.next();
            float value = kArcNoData;
            if (!sampler(x, y, value)) value = kArcNoData;
            if (c > 1) row += ' ';
            if (forms) {
                row += measuredValueText(value);
            } else {
                row += arcValueText(value);
            }
        }
        out.line(row);
        if (!out.ok()) break;
    }
    show(progress, 100.0f);
    if (!out.commit()) return failed(routine, messageName, out.error(), status);
}

void writeArcBinary(std::string_view file, const Raster& raster, const Sampler& sampler, const Progress& progress,
                    std::string_view routine, std::string_view messageName,
                    const std::function<void(int32_t)>& allocationFailed, int32_t& status) {
    status = 0;
    std::vector<float> words;
    try {
        // Twelve header words come before the values; those not set below stay 0.
        words.assign(static_cast<size_t>(12 + raster.ncols * raster.nrows), 0.0f);
    } catch (const std::exception&) {
        status = ENOMEM;
        if (allocationFailed) allocationFailed(status);
        CATERR(routine);
        return;
    }
    words[0] = static_cast<float>(raster.ncols);
    words[1] = static_cast<float>(raster.nrows);
    words[2] = static_cast<float>(raster.xmin);
    words[3] = static_cast<float>(raster.ymin);
    words[4] = static_cast<float>(raster.dx);
    words[5] = kArcNoData;
    show(progress, 0.0f);
    // Computed from south to north, stored from north to south.
    const double cell = raster.dx;
    Walk rows(raster.walk, raster.ymin + cell / 2.0, cell);
    for (int64_t r = 1; r <= raster.nrows; ++r) {
        rowProgress(progress, r, raster.nrows);
        const double y = rows.next();
        Walk columns(raster.walk, raster.xmin + cell / 2.0, cell);
        for (int64_t c = 1; c <= raster.ncols; ++c) {
            const double x = columns.next();
            float value = kArcNoData;
            if (!sampler(x, y, value)) value = kArcNoData;
            // With 3 columns and 2 rows the first value of the southern row (r = 1) goes to word
            // 15 and that of the northern row (r = 2) to word 12, right after the header.
            words[static_cast<size_t>(11 + (raster.nrows - r) * raster.ncols + c)] = value;
        }
    }
    show(progress, 100.0f);
    // Little-endian 4-byte words, whatever the machine.
    std::vector<unsigned char> bytes(4 * words.size());
    for (size_t w = 0; w < words.size(); ++w) {
        const uint32_t u = std::bit_cast<uint32_t>(words[w]);
        // The lowest byte goes first: 1.0f has the bits 3F800000 and is stored as 00 00 80 3F.
        for (size_t b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<unsigned char>((u >> (8 * b)) & 0xFFu);
    }
    // Opened only after all values are computed. A failed opening needs no test of its own: bytes
    // then does nothing, and commit returns false with the error kept.
    Output out(file);
    out.bytes(bytes.data(), bytes.size());
    if (!out.commit()) return failed(routine, messageName, out.error(), status);
}

}  // namespace GRIDEXPORT
