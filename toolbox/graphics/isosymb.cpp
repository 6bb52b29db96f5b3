/*
 * Builds a symbol's outline by scaling a table of unit offsets and adding the centre. A switch on
 * the number picks the table, and one helper appends its points behind those already stored, so
 * several tables can be chained into one polyline. The arc alone is computed instead of looked up,
 * and it takes its two angles from the output arrays. When an array is full the outline is cut
 * short without a report, so the count returned is what was really stored.
 */
#include "isosymb.h"

#include <array>
#include <cmath>
#include <utility>

namespace TLV {

namespace {

// The cosine of 30 degrees, half the root of 3; with 0.5 it gives the circle's corners between the
// axes, exact to six decimals.
constexpr double c = 0.866025;
using Point = std::pair<double, double>;

constexpr Point kCircle[] = {{-1, 0},  {-c, 0.5},  {-0.5, c},  {0, 1},      {0.5, c},     {c, 0.5}, {1, 0},
                             {c, -0.5}, {0.5, -c}, {0, -1},    {-0.5, -c}, {-c, -0.5}, {-1, 0}};
// The line passes the centre twice, since a single stroke cannot draw both bars otherwise.
constexpr Point kPlus[] = {{0, 1}, {0, 0}, {-1, 0}, {1, 0}, {0, 0}, {0, -1}};
// The bar is drawn in two halves: from the left end to the top of the circle, once round
// clockwise, then on to the right end.
constexpr Point kBarTop[] = {{-1.25, 1}, {0, 1},     {0.5, c},   {c, 0.5},  {1, 0},   {c, -0.5}, {0.5, -c},   {0, -1},
                             {-0.5, -c}, {-c, -0.5}, {-1, 0},    {-c, 0.5}, {-0.5, c}, {0, 1},   {1.25, 1}};
// The upper half of the circle comes first, then the right stub out and back, the lower half and
// the left stub, so the bar does not cross the inside.
constexpr Point kBarMiddle[] = {{-1.75, 0}, {-1, 0},    {-c, 0.5},  {-0.5, c},  {0, 1},    {0.5, c},
                                {c, 0.5},   {1, 0},     {1.75, 0},  {1, 0},     {c, -0.5}, {0.5, -c},
                                {0, -1},    {-0.5, -c}, {-c, -0.5}, {-1, 0},    {-1.75, 0}};
constexpr Point kBarBottom[] = {{-1.25, -1}, {0, -1},  {-0.5, -c}, {-c, -0.5}, {-1, 0},   {-c, 0.5},  {-0.5, c}, {0, 1},
                                {0.5, c},    {c, 0.5}, {1, 0},     {c, -0.5},  {0.5, -c}, {0, -1},    {1.25, -1}};
// d is the cosine of 45 degrees, which puts the ray's foot on the circle. D is 1.875 times d, so
// each ray ends 1.875 radii from the centre; the line runs out and back over it.
constexpr double d = 0.707107, D = 1.325825;
constexpr Point kRays[] = {{-D, D},   {-d, d},   {-0.5, c}, {0, 1},    {0.5, c},   {d, d},     {D, D},
                           {d, d},    {0.5, c},  {c, 0.5},  {1, 0},    {c, -0.5},  {d, -d},    {D, -D},
                           {d, -d},   {0.5, -c}, {0, -1},   {-0.5, -c}, {-d, -d},  {-D, -D},   {-d, -d},
                           {-c, -0.5}, {-1, 0},  {-c, 0.5}, {-d, d},   {-D, D}};
// Each hook is a quarter circle of radius 1, the upper one around (1, 1), the lower one around
// (-1, -1). Between them the line goes down the right half, up the diameter and down the left
// half.
constexpr Point kHooks[] = {{1, 2},      {0.5, 1.866025},   {0.133975, 1.5}, {0, 1},    {0.5, c},   {c, 0.5},
                            {1, 0},      {c, -0.5},         {0.5, -c},       {0, -1},   {0, 1},     {-0.5, c},
                            {-c, 0.5},   {-1, 0},           {-c, -0.5},      {-0.5, -c}, {0, -1},   {-0.133975, -1.5},
                            {-0.5, -1.866025}, {-1, -2}};
// Symbols 7 and 8 after the circle: the half circle of radius 0.75 (its
// seven points, y negated for 8), then the inner circle of radius 0.5.
constexpr Point kHalfUpper[] = {{-0.75, 0}, {-0.6495, 0.375}, {-0.375, 0.6495}, {0, 0.75},
                                {0.375, 0.6495}, {0.6495, 0.375}, {0.75, 0}};
// Starts on the outer circle at the right and goes in to radius 0.5, round the lower half, out to
// -0.75 and back, then round the upper half. The steps outward draw the links between the circles.
constexpr Point kInner[] = {{1, 0},       {0.5, 0},    {0.433, -0.25}, {0.25, -0.433}, {0, -0.5},    {-0.25, -0.433},
                            {-0.433, -0.25}, {-0.5, 0}, {-0.75, 0},     {-0.5, 0},      {-0.433, 0.25}, {-0.25, 0.433},
                            {0, 0.5},     {0.25, 0.433}, {0.433, 0.25}, {0.5, 0}};
constexpr Point kTriangleUp[] = {{0, 1}, {0.866, -0.5}, {-0.866, -0.5}, {0, 1}};
constexpr Point kTriangleDown[] = {{0, -1}, {0.866, 0.5}, {-0.866, 0.5}, {0, -1}};
constexpr Point kSquare[] = {{-0.866, -0.866}, {-0.866, 0.866}, {0.866, 0.866}, {0.866, -0.866}, {-0.866, -0.866}};
constexpr Point kDiamond[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}};
constexpr Point kHammer[] = {
    {-0.65, -0.55}, {-0.55, -0.65}, {0, -0.1},    {0.55, -0.65}, {0.65, -0.55}, {0.1, 0},      {0.55, 0.45},
    {0.9, 0.1},     {0.9, 0.5},     {0.75, 0.65}, {0.85, 0.75},  {0.75, 0.85},  {0.65, 0.75},  {0.75, 0.65},
    {0.65, 0.75},   {0.4, 1},       {0.2, 0.8},   {0.45, 0.55},  {0.55, 0.45},  {0.45, 0.55},  {0, 0.1},
    {0.1, 0},       {0, 0.1},       {-0.45, 0.55}, {-0.3, 0.7},  {-0.5, 0.9},   {-0.65, 0.75}, {-0.75, 0.85},
    {-0.85, 0.75},  {-0.75, 0.65},  {-0.65, 0.75}, {-0.75, 0.65}, {-0.9, 0.5},  {-0.7, 0.3},   {-0.55, 0.45},
    {-0.45, 0.55},  {-0.55, 0.45},  {-0.1, 0},    {0, -0.1},     {-0.1, 0},     {-0.65, -0.55}};
constexpr Point kGround[] = {{-0.886, -1}, {0, -1}, {0.866, 0.5}, {-0.866, 0.5}, {0, -1}, {0.886, -1}, {-0.886, -1}};

// These stop the build when a point is lost or added. The hammer is the longest outline and sets
// the 41 points of kSymbolPoints; the 36 is 13 + 7 + 16 for the three chained tables.
static_assert(std::size(kHammer) == 41);
static_assert(std::size(kRays) == 26);
static_assert(std::size(kHooks) == 20);
static_assert(std::size(kCircle) + std::size(kHalfUpper) + std::size(kInner) == 36);

// Appends the offsets, scaled by r (y negated when mirrored), around (x, y).
template <size_t N>
void put(const Point (&points)[N], double x, double y, double r, bool mirror, std::span<double> ox,
         std::span<double> oy, int32_t& n) {
    // With centre (10, 20) and r 2 the offset (-1, 0) becomes (8, 20). n is both the write
    // position and the running count, so the next call goes on where this one stopped.
    for (const auto& [u, v] : points) {
        if (static_cast<size_t>(n) >= ox.size() || static_cast<size_t>(n) >= oy.size()) return;
        ox[static_cast<size_t>(n)] = x + u * r;
        // The sign changes on the offset, not on the result, so the mirror line is the horizontal
        // through the centre.
        oy[static_cast<size_t>(n)] = y + (mirror ? -v : v) * r;
        ++n;
    }
}

}  // namespace

void ISOSYMB(int32_t number, double x, double y, float size, std::span<double> outX, std::span<double> outY,
             int32_t& n) {
    const double r = size;
    // The arc's angles are read before any point is written.
    const double start = number == 29 && !outX.empty() ? outX[0] : 0.0;
    // For number 29 the first point stored overwrites both angles, so a caller has to set them
    // again before each arc. An empty array counts as angle 0.
    const double end = number == 29 && !outY.empty() ? outY[0] : 0.0;
    // Whatever count came in is dropped, and an unknown number leaves it at 0.
    n = 0;
    switch (number) {
        case 0:
            put(kPlus, x, y, r, false, outX, outY, n);
            break;
        case 1:
        case 10:
        case 11:
        case 21:
            put(kCircle, x, y, r, false, outX, outY, n);
            break;
        case 2:
            put(kBarTop, x, y, r, false, outX, outY, n);
            break;
        case 3:
            put(kBarMiddle, x, y, r, false, outX, outY, n);
            break;
        case 4:
            put(kBarBottom, x, y, r, false, outX, outY, n);
            break;
        case 5:
            put(kRays, x, y, r, false, outX, outY, n);
            break;
        case 6:
            put(kHooks, x, y, r, false, outX, outY, n);
            break;
        case 7:
        case 8:
            put(kCircle, x, y, r, false, outX, outY, n);
            // The half circle begins and ends on the horizontal axis, so mirroring it does not
            // move its joins with the tables before and after.
            put(kHalfUpper, x, y, r, number == 8, outX, outY, n);
            put(kInner, x, y, r, false, outX, outY, n);
            break;
        case 12:
        case 22:
            put(kTriangleUp, x, y, r, false, outX, outY, n);
            break;
        case 13:
        case 23:
            put(kTriangleDown, x, y, r, false, outX, outY, n);
            break;
        case 14:
        case 24:
            put(kSquare, x, y, r, false, outX, outY, n);
            break;
        case 15:
        case 25:
            put(kDiamond, x, y, r, false, outX, outY, n);
            break;
        case 16:
        case 26:
            put(kHammer, x, y, r, false, outX, outY, n);
            break;
        case 17:
        case 27:
            put(kHammer, x, y, r, true, outX, outY, n);
            break;
        case 18:
        case 28:
            put(kGround, x, y, r, false, outX, outY, n);
            break;
        case 29:
            for (int32_t a = 0; a <= 360; a += 30) {
                // The angles only select among the 30 degree points and add none of their own: 45
                // to 130 gives 60, 90 and 120. A start above the end gives no point.
                if (a < start || a > end) continue;
                if (static_cast<size_t>(n) >= outX.size() || static_cast<size_t>(n) >= outY.size()) break;
                const double rad = a * 3.14159265358979 / 180.0;
                // The minus sign puts 0 degrees on the left and makes the angle grow clockwise, in
                // step with the circle table: 30 degrees gives (x - 0.866 r, y + 0.5 r), its
                // second point.
                outX[static_cast<size_t>(n)] = x - r * std::cos(rad);
                outY[static_cast<size_t>(n)] = y + r * std::sin(rad);
                ++n;
            }
            break;
        default:
            break;
    }
}

}  // namespace TLV
