// The flow arrows of a head map, as both programs draw them: one two-point
// arrow per cell, centred on the cell and pointing along its horizontal
// velocity, of length L (1.4 U / (U + 1) + 0.3) for the speed U in m/d and
// the standard length L (0.3 L near rest, L at 1 m/d, below 1.7 L), the
// speed as its 5-character label, the velocity kind's layer title, and the
// thinning that keeps no two arrows closer than the spacing. The search
// for the cells within the spacing of a drawn arrow goes through buckets
// of the spacing's size (the cells of the 3 x 3 buckets around it), so
// that its cost grows with the cells, not with their square. What differs
// between the programs (the order of the walk, which cells qualify, the
// label's decimals) stays with each program's ISOARROW.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace FLOWARROWS {

// Metres per day of a speed in metres per second.
constexpr double kSecondsPerDay = 86400.0;

// The factor the saved velocity is multiplied by for velocity kind 1
// (Darcy: ne + nr), 2 (distance: (ne + nr) / ne); 1 for any other kind.
float kindFactor(int32_t kind, float ne, float nr);

// The layer title of velocity kind 1 to 3 ("Darcy-v (m/d)", "distance-v
// (m/d)", "migration-v (m/d)"; German "filter-v", "abstands-v",
// "migrations-v"); empty for any other kind.
std::string kindTitle(int32_t kind, bool english);

// The label of the speed u (m/d) with the decimals (1 or 2) in a field of 5,
// by the one rule of a number in a field (NUMBERFIT::fixed): with fewer
// decimals where they do not fit (123.4 for 123.45), the number whole and
// longer than 5 where not even no decimals fit. At its decimals a blank
// just before the point becomes "0" and a "0" in the fifth place a blank;
// in the 5 places a leading blank moves the text one place left. Blanks for
// a speed that is no number.
std::string speedLabel(double u, int32_t decimals);

// The arrow of the velocity (vx, vy) (m/s, not both 0) at the cell centre
// (x, y) with the standard length: tail (x[0], y[0]) and head (x[1], y[1]);
// speed the speed in m/d.
struct Arrow {
    double x[2] = {0.0, 0.0}, y[2] = {0.0, 0.0};
    double speed = 0.0;
};
Arrow arrow(double x, double y, float vx, float vy, float length);

// The cells' centres in buckets of the spacing: near(x, y, f) calls f for
// every cell added in the 3 x 3 buckets around (x, y), which holds every
// cell closer to (x, y) than the spacing (the caller tests the distance).
class SpacingBuckets {
  public:
    explicit SpacingBuckets(double spacing) : spacing_(spacing) {}
    void add(std::size_t cell, double x, double y);
    template <class F>
    void near(double x, double y, F&& f) const {
        const int64_t bx = bucket(x), by = bucket(y);
        for (int64_t ax = bx - 1; ax <= bx + 1; ++ax)
            for (int64_t ay = by - 1; ay <= by + 1; ++ay) {
                const auto it = cells_.find(key(ax, ay));
                if (it == cells_.end()) continue;
                for (const std::size_t c : it->second) f(c);
            }
    }

  private:
    int64_t bucket(double v) const;
    static int64_t key(int64_t bx, int64_t by) { return bx * 2147483659LL + by; }
    double spacing_;
    std::unordered_map<int64_t, std::vector<std::size_t>> cells_;
};

}  // namespace FLOWARROWS
