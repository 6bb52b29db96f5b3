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

// The points of a listing's LINESTRING line (with or without Z); none for
// another line.
inline std::vector<std::pair<double, double>> lineStringPoints(const std::string& line) {
    std::vector<std::pair<double, double>> p;
    const bool z = line.rfind("  LINESTRING Z (", 0) == 0;
    if (!z && line.rfind("  LINESTRING (", 0) != 0) return p;
    std::string points = line.substr(line.find('(') + 1);
    points = points.substr(0, points.find(')'));
    std::istringstream ps(points);
    for (std::string point; std::getline(ps, point, ',');) {
        std::istringstream xy(point);
        double x = 0.0, y = 0.0;
        if (xy >> x >> y) p.emplace_back(x, y);
    }
    return p;
}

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
        const std::vector<std::pair<double, double>> p = lineStringPoints(line);
        for (size_t i = 1; i < p.size(); ++i) {
            const auto [x0, y0] = p[i - 1];
            const auto [x1, y1] = p[i];
            if (x0 == x1 && y0 != y1) pieces.push_back({true, x0, std::min(y0, y1), std::max(y0, y1)});
            if (y0 == y1 && x0 != x1) pieces.push_back({false, y0, std::min(x0, x1), std::max(x0, x1)});
        }
    }
    return pieces;
}

// The features of a design file's listing on one level (its "Level
// (Integer) = " field), as a listing of their own.
inline std::string ofLevel(const std::string& listing, int level) {
    std::istringstream in(listing);
    std::string kept, feature;
    bool keep = false;
    const std::string mark = "Level (Integer) = " + std::to_string(level);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            if (keep) kept += feature;
            feature.clear();
            keep = false;
        }
        feature += line + "\n";
        if (line.find("Level (Integer) = ") != std::string::npos)
            keep = line.substr(line.find("Level (Integer) = ")) == mark;
    }
    if (keep) kept += feature;
    return kept;
}

// The plan window of a map's coordinates layer: the largest closed
// rectangle along the axes (with or without Z) whose corners lie on whole multiples of unit
// (the page's outer frame, a margin outside it, does not); false when
// there is none.
inline bool planWindow(const std::string& listing, double unit, double& x0, double& x1, double& y0, double& y1) {
    std::istringstream in(listing);
    double best = 0.0;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::pair<double, double>> p = lineStringPoints(line);
        if (p.size() != 5 || p.front() != p.back()) continue;
        double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
        bool onGrid = true, alongAxes = true;
        for (size_t k = 0; k < 5; ++k) {
            lx = std::min(lx, p[k].first), hx = std::max(hx, p[k].first);
            ly = std::min(ly, p[k].second), hy = std::max(hy, p[k].second);
            onGrid = onGrid && std::fmod(p[k].first, unit) == 0.0 && std::fmod(p[k].second, unit) == 0.0;
            if (k > 0) alongAxes = alongAxes && (p[k].first == p[k - 1].first || p[k].second == p[k - 1].second);
        }
        if (!onGrid || !alongAxes || (hx - lx) * (hy - ly) <= best) continue;
        best = (hx - lx) * (hy - ly);
        x0 = lx, x1 = hx, y0 = ly, y1 = hy;
    }
    return best > 0.0;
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

// The lines of a grid over the window x0..x1, y0..y1 (every xStep from x0,
// every yStep from y0, and the window's sides) that the pieces do not draw
// from end to end, and the pieces that lie over one another: empty when
// each stands once.
inline std::vector<std::string> gridFaults(const std::vector<Piece>& pieces, double x0, double x1, double y0, double y1,
                                           double xStep, double yStep, double tolerance) {
    std::vector<std::string> faults;
    for (const std::string& twice : overlaps(pieces, tolerance)) faults.push_back("drawn twice: " + twice);
    std::vector<double> xs, ys;
    for (double x = x0; x <= x1 + tolerance; x += xStep) xs.push_back(x);
    for (double y = y0; y <= y1 + tolerance; y += yStep) ys.push_back(y);
    xs.push_back(x1);
    ys.push_back(y1);
    for (const bool vertical : {true, false})
        for (const double at : vertical ? xs : ys) {
            const double lo = vertical ? y0 : x0, hi = vertical ? y1 : x1;
            const double length = covered(pieces, vertical, at, lo, hi, tolerance);
            if (std::fabs(length - (hi - lo)) > tolerance) {
                std::ostringstream s;
                s << std::fixed << std::setprecision(3) << (vertical ? "x " : "y ") << at << " drawn over " << length
                  << " of " << hi - lo;
                faults.push_back(s.str());
            }
        }
    return faults;
}

}  // namespace LINEPIECES
