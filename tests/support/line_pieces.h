// The straight pieces of the lines in GDAL's listing (ogrinfo -al) of a
// drawing: each LINESTRING cut at its points, the pieces that run along x
// or y kept, so that a test can tell a frame or grid line drawn twice (one
// entity over another, or over a side of a rectangle) from one drawn once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace LINEPIECES {

struct Piece {
    bool vertical = false;  // along y at x = at; else along x at y = at
    double at = 0.0, from = 0.0, to = 0.0;  // from < to
};

// The pieces along x or y of every LINESTRING (with or without Z) of the
// features whose layer begins with layerPrefix ("" for every feature, as
// a listing without a layer field has).
inline std::vector<Piece> axisPieces(const std::string& listing, const std::string& layerPrefix) {
    std::vector<Piece> pieces;
    std::istringstream in(listing);
    std::string layer;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) layer.clear();
        if (const size_t t = line.find("Layer (String) = "); t != std::string::npos) layer = line.substr(t + 17);
        if (layer.rfind(layerPrefix, 0) != 0) continue;
        const bool z = line.rfind("  LINESTRING Z (", 0) == 0;
        if (!z && line.rfind("  LINESTRING (", 0) != 0) continue;
        std::string points = line.substr(line.find('(') + 1);
        points = points.substr(0, points.find(')'));
        std::vector<std::pair<double, double>> p;
        std::istringstream ps(points);
        for (std::string point; std::getline(ps, point, ',');) {
            std::istringstream xy(point);
            double x = 0.0, y = 0.0;
            if (xy >> x >> y) p.emplace_back(x, y);
        }
        for (size_t i = 1; i < p.size(); ++i) {
            const auto [x0, y0] = p[i - 1];
            const auto [x1, y1] = p[i];
            if (x0 == x1 && y0 != y1) pieces.push_back({true, x0, std::min(y0, y1), std::max(y0, y1)});
            if (y0 == y1 && x0 != x1) pieces.push_back({false, y0, std::min(x0, x1), std::max(x0, x1)});
        }
    }
    return pieces;
}

// The pieces that lie in the window x0..x1, y0..y1 (its sides included).
inline std::vector<Piece> inWindow(const std::vector<Piece>& pieces, double x0, double x1, double y0, double y1,
                                   double tolerance) {
    std::vector<Piece> kept;
    for (const Piece& p : pieces) {
        const double atLo = p.vertical ? x0 : y0, atHi = p.vertical ? x1 : y1;
        const double lo = p.vertical ? y0 : x0, hi = p.vertical ? y1 : x1;
        if (p.at >= atLo - tolerance && p.at <= atHi + tolerance && p.from >= lo - tolerance && p.to <= hi + tolerance)
            kept.push_back(p);
    }
    return kept;
}

// Each pair of pieces on one line that overlap by more than tolerance,
// as "x 500: 500..1500 over 500..1500".
inline std::vector<std::string> overlaps(const std::vector<Piece>& pieces, double tolerance) {
    std::vector<std::string> found;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &a = pieces[i], &b = pieces[j];
            if (a.vertical != b.vertical || std::fabs(a.at - b.at) > tolerance) continue;
            if (std::min(a.to, b.to) - std::max(a.from, b.from) <= tolerance) continue;
            std::ostringstream s;
            s << std::fixed << std::setprecision(3);
            s << (a.vertical ? "x " : "y ") << a.at << ": " << a.from << ".." << a.to << " over " << b.from << ".."
              << b.to;
            found.push_back(s.str());
        }
    return found;
}

// The length of the line at `at` (along y when vertical) from lo to hi
// that the pieces cover.
inline double covered(const std::vector<Piece>& pieces, bool vertical, double at, double lo, double hi,
                      double tolerance) {
    std::vector<std::pair<double, double>> spans;
    for (const Piece& p : pieces)
        if (p.vertical == vertical && std::fabs(p.at - at) <= tolerance)
            spans.emplace_back(std::max(p.from, lo), std::min(p.to, hi));
    std::sort(spans.begin(), spans.end());
    double length = 0.0, reached = lo;
    for (const auto& [a, b] : spans) {
        if (b <= reached) continue;
        length += b - std::max(a, reached);
        reached = b;
    }
    return length;
}

}  // namespace LINEPIECES
