// Pipe hydraulics of horizontal wells: the free-surface depth and the
// pressurised level of a pipe segment, the pipe solution by passes
// (HORIBRUN) and the single march with its level search that the flow
// equations use (SOVHBR, SOVHBV).
#include "horibrun.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"

std::vector<int32_t> WELL_CONTROL_CODES;

namespace HORIBRUNNEN {

namespace {

constexpr double kG = 9.80665;
constexpr double kTwoG = 19.6133;
constexpr double kPi = 3.14159265;
constexpr double kQuarterPi = 0.7853981625;
constexpr double kNu = 1.31e-6;
constexpr double kNu251 = 3.2881e-6;  // 2.51 nu
constexpr double kPi2G = 96.78775737509173;
// The longest step of the level search's bracket, m: the steps double up
// to it, so that a pipe whose discharge never reaches its target still
// ends after the search's count of steps.
constexpr double kLongestLevelStep = 100.0;
// A segment length (or any divisor of a slope) not above 0 counts as 1 mm,
// so that a zero screen length never gives an infinite slope.
constexpr double kShortest = 1e-3;

double length(double l) {
    return l > 0.0 ? l : kShortest;
}

// Prandtl-Colebrook discharge of a full pipe at the effective slope je.
double fullPipeAtSlope(double d, double k, double je) {
    if (!(d > 0.0) || !(je > 0.0)) return 0.0;
    const double s = std::sqrt(kTwoG * d * je);
    const double arg = kNu251 / (d * s) + k / (3.71 * d);
    if (!(arg > 0.0)) return 0.0;
    return -2.0 * s * std::log10(arg) * kQuarterPi * d * d;
}

// The same for the level y above the pipe bottom of a pipe of length l and
// slope j.
double fullPipe(double y, double d, double l, double k, double j) {
    double je = (y - d) / length(l) + j;
    if (je <= 1e-10) je = j;
    return fullPipeAtSlope(d, k, je);
}

// Secant steps on Q_P(y) = target from y0, never below d.
double solveLevel(double target, double y0, double d, double l, double k, double j) {
    double y = y0;
    for (int32_t step = 1; step <= 26; ++step) {
        const double a = 0.99 * y;
        const double b = 1.01 * y;
        const double pa = fullPipe(a, d, l, k, j);
        const double pb = fullPipe(b, d, l, k, j);
        const double slope = pb - pa;
        if (slope == 0.0 || !std::isfinite(slope)) break;
        const double next = std::max(d, a + (target - pa) * (b - a) / slope);
        if (!std::isfinite(next)) break;
        const double change = std::fabs(next - y);
        y = next;
        if (change <= 1e-5) break;
    }
    return y;
}

// Capacity of segment i at the slope delta / length (the free-surface flow
// that just fills it).
float capacity(float r, float k, double slope) {
    return fullCapacity(2.0f * r, k, static_cast<float>(slope));
}

}  // namespace

float fullCapacity(float d, float k, float j) {
    if (!(d > 0.0f) || !(j > 0.0f)) return 0.0f;
    const double kst = 26.0 / std::pow(std::max(static_cast<double>(k), 1e-12), 1.0 / 6.0);
    const double dd = d;
    return static_cast<float>(kst * kPi * (dd / 2) * (dd / 2) * std::pow(dd / 4, 2.0 / 3.0) * std::sqrt(j));
}

float WAGE(float d, float k, float j, float q, int32_t& flag) {
    flag = 1;
    if (q < 1e-5f) return 0.0f;
    const float qf = fullCapacity(d, k, j);
    if (q > qf) {
        flag = 2;
        return d;
    }
    const float ratio = q / qf;
    if (q <= 0.198f * qf) return d * (3.63636f - 10.7143f * ratio) * ratio;
    if (q < 0.928f * qf) return d * (ratio + 0.24f) / 1.46f;
    return 0.8f * d + 2.777778f * d / qf * (q - 0.928f * qf);
}

float WARO(float d, float l, float k, float j, float q, int32_t& flag) {
    flag = 2;
    if (!(d > 0.0f)) return 0.0f;
    const float qf = fullCapacity(d, k, j);
    if (qf > 0.0f && q < 1.1f * qf) {
        const double y = solveLevel(1.1 * qf, d / 0.99, d, l, k, j);
        return static_cast<float>(d + 10.0 * (static_cast<double>(q) / qf - 1.0) * (y - d));
    }
    return static_cast<float>(solveLevel(q, 1.25 * d, d, l, k, j));
}

float WAST(float d, float l, float k, float j, float q, int32_t& flag) {
    flag = 1;
    if (q == 0.0f || q < 1e-5f) return 0.0f;
    if (q <= fullCapacity(d, k, j)) return WAGE(d, k, j, q, flag);
    return WARO(d, l, k, j, q, flag);
}

float WAROHR(float d, float l, float k, float j0, float q) {
    double e = j0;
    double a = 0.99 * e;
    for (int32_t step = 1; step <= 26; ++step) {
        a = 0.99 * e;
        const double b = 1.01 * e;
        const double pa = fullPipeAtSlope(d, k, a);
        const double slope = fullPipeAtSlope(d, k, b) - pa;
        if (slope == 0.0 || !std::isfinite(slope)) break;
        const double u = std::clamp((q - pa) * (b - a) / slope, -0.5 * e, 0.5 * e);
        if (std::fabs(u) < 1e-10) break;
        e += u;
    }
    return static_cast<float>(l * a);
}

float QROHR(float k, float d, float h, float l) {
    if (!(d > 0.0f) || !(h > 0.0f)) return 0.0f;
    const double ratio = static_cast<double>(l) / d;
    double lambda = 0.02;
    double v = std::sqrt(kTwoG * h / (lambda * ratio + 1.0));
    double re = d * v / kNu;
    // The friction factor converges within a few steps; the bound only
    // keeps a degenerate pipe from looping.
    for (int32_t step = 0; step < 100 && re > 0.0; ++step) {
        const double arg = 2.51 / (re * std::sqrt(lambda)) + k / (3.71 * d);
        if (!(arg > 0.0) || arg >= 1.0) break;
        const double root = -2.0 * std::log10(arg);
        const double next = 1.0 / (root * root);
        v = std::sqrt(kTwoG * h / (next * ratio + 1.0));
        re = d * v / kNu;
        const bool settled = std::fabs(lambda - next) <= 1e-6;
        lambda = next;
        if (settled) break;
    }
    return static_cast<float>(kQuarterPi * d * d * v);
}

float REYNOLDS(float v, float d, float nu) {
    return nu != 0.0f ? v * d / nu : 0.0f;
}

float RHY(float d, float& y, float& area) {
    area = 0.0f;
    if (!(d > 0.0f)) return 0.0f;
    const double dd = d;
    double c = 0.0;
    const double product = (dd - y) * y;
    if (product > 0.0) c = 2.0 * std::sqrt(product);
    if (c <= 0.0) {
        y = d;
        c = 0.0;
    }
    const double alpha = std::asin(std::min(c / dd, 1.0));
    const double segment = alpha * dd * dd / 4.0 - std::fabs(dd / 2.0 - y) * c / 2.0;
    double a = 0.0, p = 0.0;
    if (y <= d / 2.0f) {
        a = segment;
        p = alpha * dd;
    } else {
        a = kPi * dd * dd / 4.0 - segment;
        p = kPi * dd - alpha * dd;
    }
    area = static_cast<float>(a);
    return p > 0.0 ? static_cast<float>(a / p) : 0.0f;
}

namespace {

// The friction loss over span of the flow (m3/s) through a pipe of
// diameter d filled to depth: the full pipe's (WAROHR) where the depth
// reaches its crown; below it the full pipe's law on the section of the
// water, its hydraulic diameter 4 A / P of the wetted area A and perimeter
// P, the flow v A at the velocity v that a full pipe of that diameter
// carries at the same slope, and never less than the full pipe's (a section
// near its crown, of a larger hydraulic radius, would carry more than the
// full pipe: the loss would fall as the pipe fills and jump at its crown).
// The depth counts as at least 2 % of d.
double partFullLoss(float d, double span, float k, float j0, double flow, double depth) {
    const double D = d;
    const double y = std::clamp(depth, 0.02 * D, D);
    const double full = WAROHR(d, static_cast<float>(span), k, j0, static_cast<float>(flow));
    if (y >= D) return full;
    const double theta = 2.0 * std::acos(std::clamp(1.0 - 2.0 * y / D, -1.0, 1.0));
    const double area = D * D / 8.0 * (theta - std::sin(theta));
    const double perimeter = theta * D / 2.0;
    if (!(area > 0.0) || !(perimeter > 0.0)) return 0.0;
    const double dh = 4.0 * area / perimeter;
    const double equivalent = flow * (kQuarterPi * dh * dh) / area;
    return std::max(full,
                    static_cast<double>(WAROHR(static_cast<float>(dh), static_cast<float>(span), k, j0,
                                               static_cast<float>(equivalent))));
}

// The pipe of a well whose pump end stands at or above the crown of its
// pipe: full from the pump, its pressure level at the centre of segment i is
// that of the centre before it (the pump level before segment 1) raised by
// the friction loss (WAROHR, Prandtl-Colebrook with the pipe's roughness)
// of the discharge through the face between them over the distance between
// the centres (half of segment 1 from the pump; (L(i-1) + L(i)) / 2 after
// it). Where the level lies below the crown of segment i the pipe is partly
// filled there: a part-full pipe (a pump end below its crown) loses the
// flow towards the pump through the water's section at the mean of the
// face's two levels (partFullLoss); else its level is at least the
// free-surface level of the discharge beyond it (WAST). A segment beyond
// the first whose aquifer head lies below that level stands at its head and
// exchanges nothing.
class FullPipe {
  public:
    FullPipe(const WellPipe& pipe, double hb, bool partFull = false)
        : pipe_(pipe), hb_(hb), n_(static_cast<size_t>(pipe.n)), partFull_(partFull) {}

    size_t size() const { return n_; }

    // The level at which segment i exchanges with its cell for its pipe
    // level.
    double shown(size_t i, double level) const { return i > 0 && head(i) < level ? head(i) : level; }

    // The levels one march from the pump makes of the exchanges at the
    // levels given.
    std::vector<double> march(const std::vector<double>& levels) const {
        const auto& [n, f, r, l, c, h, z, k, y, w, e, s, exact] = pipe_;
        std::vector<double> face(n_ + 1, 0.0), next(n_);
        for (size_t i = n_; i-- > 0;) face[i] = face[i + 1] + c[i] * (shown(i, levels[i]) - head(i));
        double before = hb_;
        for (size_t i = 0; i < n_; ++i) {
            const float d = 2.0f * r[i];
            const double flow = std::fabs(face[i]);
            const double crown = static_cast<double>(z[i]) + d;
            const double span = i == 0 ? length(l[0]) / 2 : (length(l[i - 1]) + length(l[i])) / 2;
            double level = before;
            if (before >= crown) {
                const double loss =
                    flow < 1e-5 ? 0.0
                                : WAROHR(d, static_cast<float>(span), k, s[i], static_cast<float>(flow));
                level = face[i] <= 0.0 ? before + loss : before - loss;
            } else if (partFull_ && face[i] <= 0.0) {
                // Part full towards the pump: the loss of the flow through
                // the water's section at the mean of the face's two levels.
                const double depth = (before + levels[i]) / 2 - z[i];
                level = before + (flow < 1e-5 ? 0.0 : partFullLoss(d, span, k, s[i], flow, depth));
            } else {
                int32_t flag = 0;
                const double beyond = std::fabs(face[i + 1]);
                const double u =
                    beyond < 1e-5 ? 0.0 : WAST(d, l[i], k, s[i], static_cast<float>(beyond), flag);
                level = std::max(before, static_cast<double>(z[i]) + u);
            }
            next[i] = level;
            before = level;
        }
        return next;
    }

  private:
    double head(size_t i) const { return pipe_.h[static_cast<size_t>(pipe_.f[i] - 1)]; }

    const WellPipe& pipe_;
    double hb_;
    size_t n_;
    bool partFull_;
};

double largestOf(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0.0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// Solves A x = b in place (A n x n by rows) by elimination with partial
// pivoting; false for a singular A.
bool eliminate(std::vector<double>& A, std::vector<double>& b) {
    const size_t n = b.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::fabs(A[row * n + col]) > std::fabs(A[pivot * n + col])) pivot = row;
        if (!(std::fabs(A[pivot * n + col]) > 1e-300)) return false;
        if (pivot != col) {
            for (size_t j = 0; j < n; ++j) std::swap(A[col * n + j], A[pivot * n + j]);
            std::swap(b[col], b[pivot]);
        }
        for (size_t row = col + 1; row < n; ++row) {
            const double factor = A[row * n + col] / A[col * n + col];
            if (factor == 0.0) continue;
            for (size_t j = col; j < n; ++j) A[row * n + j] -= factor * A[col * n + j];
            b[row] -= factor * b[col];
        }
    }
    for (size_t col = n; col-- > 0;) {
        double sum = b[col];
        for (size_t j = col + 1; j < n; ++j) sum -= A[col * n + j] * b[j];
        b[col] = sum / A[col * n + col];
    }
    return true;
}

// The levels at which the march gives back the levels it was given. The
// exchanges of a pipe of large losses answer a change of its levels by a
// change of its losses larger than the change (the loss of a face over
// the conductances beyond it), so that passes from level to level swing
// ever wider; Newton steps on the levels, the march's derivatives by
// differences, each step halved until it lessens the disagreement, find
// them from the pump level outwards.
void fullPipeMarch(const WellPipe& pipe, double hb, double& total, bool partFull = false) {
    const auto& [n, f, r, l, c, h, z, k, y, w, e, s, exact] = pipe;
    const FullPipe p(pipe, hb, partFull);
    const size_t N = p.size();
    std::vector<double> level(N, hb);
    if (partFull)
        for (size_t i = 0; i < N; ++i) level[i] = std::max(hb, static_cast<double>(z[i]) + 2.0 * r[i]);
    std::vector<double> next = p.march(level);
    double misfit = largestOf(next, level);
    constexpr double kStep = 1e-4;  // m, the difference of the derivatives
    for (int32_t step = 1; step <= 60 && misfit > 1e-9; ++step) {
        // (I - M') d = M(x) - x with M' the march's derivatives.
        std::vector<double> A(N * N, 0.0), d(N);
        for (size_t m = 0; m < N; ++m) {
            std::vector<double> moved = level;
            moved[m] += kStep;
            const std::vector<double> answer = p.march(moved);
            for (size_t i = 0; i < N; ++i)
                A[i * N + m] = (i == m ? 1.0 : 0.0) - (answer[i] - next[i]) / kStep;
        }
        for (size_t i = 0; i < N; ++i) d[i] = next[i] - level[i];
        if (!eliminate(A, d)) break;
        double factor = 1.0;
        bool better = false;
        for (int32_t half = 0; half < 30; ++half, factor /= 2) {
            std::vector<double> trial(N);
            for (size_t i = 0; i < N; ++i) trial[i] = level[i] + factor * d[i];
            const std::vector<double> answer = p.march(trial);
            const double m = largestOf(answer, trial);
            if (m < misfit) {
                level = trial;
                next = answer;
                misfit = m;
                better = true;
                break;
            }
        }
        if (!better) break;
    }
    total = 0.0;
    for (size_t i = 0; i < N; ++i) {
        const double shown = p.shown(i, level[i]);
        const double head = h[static_cast<size_t>(f[i] - 1)];
        y[i] = static_cast<float>(shown - z[i]);
        w[i] = static_cast<float>(shown);
        if (i < exact.size()) exact[i] = shown;
        e[i] = static_cast<float>(c[i] * (shown - head));
        total += c[i] * (shown - head);
    }
}

}  // namespace

void SOVHBR(const WellPipe& pipe, double hb, double& total) {
    const auto& [n, f, r, l, c, h, z, k, y, w, e, s, exact] = pipe;
    total = 0.0;
    if (n < 1) return;
    auto at = [](int32_t i) { return static_cast<size_t>(i - 1); };
    auto head = [&, &f = f, &h = h](int32_t i) { return h[static_cast<size_t>(f[at(i)] - 1)]; };
    // Slopes.
    if (n == 1) {
        s[0] = static_cast<float>(2.0 * r[0] / length(l[0]));
        if (c[0] * (z[0] - head(1)) > 0.0) {
            c[0] = 0.0f;
            y[0] = 0.0f;
        }
    } else {
        for (int32_t i = 1; i <= n; ++i) {
            double delta = 0.0;
            if (i == 1) {
                delta = (static_cast<double>(z[0]) + z[1]) / 2 - z[0];
            } else if (i == n) {
                delta = z[at(n)] - (static_cast<double>(z[at(n)]) + z[at(n - 1)]) / 2;
            } else {
                delta = (static_cast<double>(z[at(i + 1)]) - z[at(i - 1)]) / 2;
            }
            if (delta <= 0.0) delta = 2.0 * r[at(i)] / n;
            s[at(i)] = static_cast<float>(delta / length(l[at(i)]));
        }
    }
    // A pump end at or above the crown of its pipe: the pipe runs full
    // from the pump, and its levels follow from the pump level outwards.
    if (hb >= static_cast<double>(z[0]) + 2.0 * r[0]) {
        fullPipeMarch(pipe, hb, total);
        return;
    }
    // A pump end within its pipe, below the crown: the pipe part full at
    // the pump, its levels again those that give back their own flows, each
    // face part full towards the pump losing through its water's section,
    // so that the levels and the discharge go over into those of the full
    // pipe at the crown (the march from the far end knows no friction of a
    // part-full pipe: its levels jumped there by the full pipe's loss).
    if (n > 1 && hb >= static_cast<double>(z[0])) {
        fullPipeMarch(pipe, hb, total, true);
        return;
    }
    // March from the far end to the pump.
    double E = 0.0;
    bool pressed = false;
    for (int32_t i = n; i >= 1; --i) {
        const double q = std::fabs(E);
        int32_t flag = 0;
        const float u = (q == 0.0 || q < 1e-5)
                            ? 0.0f
                            : WAST(2.0f * r[at(i)], l[at(i)], k, s[at(i)], static_cast<float>(q), flag);
        pressed = pressed || flag == 2;
        double level = 0.0;
        if (i == 1) {
            y[0] = static_cast<float>(std::max<double>(u, hb - z[0]));
            level = static_cast<double>(z[0]) + y[0];
        } else {
            level = static_cast<double>(z[at(i)]) + u;
            if (head(i) < level) {
                y[at(i)] = static_cast<float>(head(i) - z[at(i)]);
                level = head(i);
            } else {
                y[at(i)] = u;
            }
        }
        const double ei = c[at(i)] * (level - head(i));
        E = i == n ? ei : E + ei;
        bool raised = false;
        for (int32_t m = i + 1; m <= n; ++m) {
            const double before = static_cast<double>(z[at(m - 1)]) + y[at(m - 1)];
            if (before > static_cast<double>(z[at(m)]) + y[at(m)]) {
                y[at(m)] = static_cast<float>(before - z[at(m)]);
                raised = true;
            }
        }
        if (raised) {
            E = 0.0;
            for (int32_t m = i; m <= n; ++m)
                E += c[at(m)] * (static_cast<double>(z[at(m)]) + y[at(m)] - head(m));
        }
    }
    // A flow beyond what a segment carries with a free surface fills the
    // pipe there, and the march's flows, reckoned at the levels of free
    // surfaces, are not those of its levels (a pressure level of some
    // hundred metres above the cells' heads): the pipe's levels are then
    // those that give back their own flows, as for a full pipe, each face
    // part full towards the pump losing through its water's section.
    if (pressed && n > 1) {
        fullPipeMarch(pipe, hb, total, true);
        return;
    }
    for (int32_t i = 1; i <= n; ++i) {
        const double level = static_cast<double>(z[at(i)]) + y[at(i)];
        w[at(i)] = static_cast<float>(level);
        e[at(i)] = static_cast<float>(c[at(i)] * (level - head(i)));
        if (at(i) < exact.size()) exact[at(i)] = level;
    }
    total = E;
}

void SOVHBV(const WellPipe& pipe, double& level, double& target, float lowest, int32_t& status) {
    status = 0;
    auto discharge = [&](double x) {
        double total = 0.0;
        SOVHBR(pipe, x, total);
        return total;
    };
    auto forbidden = [&]() {
        CatValues none;
        CATMESS("BRVIER", 100, none, status);
        if (status == 0) status = 4;
        CATERR("sovhbv");
    };
    const double goal = target;
    const double xmin = lowest;
    double x = level;
    double q = discharge(x);
    const bool atLowest = std::fabs(x - xmin) < 1e-5 && q > goal - 1e-6;
    if (!atLowest) {
        // Bracket the level: steps of 0.02 m that double with each step up
        // to 100 m (a level some metres off is reached in a few steps, not
        // hundreds of marches), never below the lowest level.
        double lo = x, hi = x, qlo = q, qhi = q;
        bool bracketed = true;
        int32_t steps = 0;
        double step = 0.02;
        if (q >= goal) {
            while (q > goal) {
                if (++steps > 65536) return forbidden();
                hi = x;
                qhi = q;
                x = std::max(xmin, x - step);
                step = std::min(2.0 * step, kLongestLevelStep);
                q = discharge(x);
                // At the lowest level: the search ends there where the
                // discharge still lies above the target; a step that passed
                // the target's level brackets it.
                if (x <= xmin) {
                    bracketed = q <= goal;
                    break;
                }
            }
            lo = x;
            qlo = q;
        } else {
            while (q < goal) {
                if (++steps > 65536) return forbidden();
                lo = x;
                qlo = q;
                x += step;
                step = std::min(2.0 * step, kLongestLevelStep);
                q = discharge(x);
            }
            hi = x;
            qhi = q;
        }
        // Within the bracket: false position, the discharge of an end that
        // stays twice in a row halved towards the target (Illinois), and
        // every third step a halving, so that the bracket shrinks however
        // the discharge bends; it ends where the discharge meets the
        // target within 5e-8 or the level moves by less than 1e-8 m.
        if (bracketed && lo != hi) {
            double previous = x;
            int32_t side = 0;
            for (int32_t mids = 1;; ++mids) {
                if (mids > 32767) return forbidden();
                double next = (lo + hi) / 2;
                if (qhi != qlo && mids % 3 != 0) {
                    const double t = lo + (goal - qlo) * (hi - lo) / (qhi - qlo);
                    if (t > lo && t < hi) next = t;
                }
                q = discharge(next);
                if (q < goal) {
                    lo = next;
                    qlo = q;
                    if (side == -1) qhi = goal + (qhi - goal) / 2;
                    side = -1;
                } else {
                    hi = next;
                    qhi = q;
                    if (side == 1) qlo = goal + (qlo - goal) / 2;
                    side = 1;
                }
                x = next;
                if (std::fabs(q - goal) < 5e-8 || std::fabs(next - previous) < 1e-8 || hi - lo < 1e-8) break;
                previous = next;
            }
        }
    }
    double total = 0.0;
    SOVHBR(pipe, x, total);
    level = x;
    target = total;
}

}  // namespace HORIBRUNNEN

void HORIBRUN(int32_t n, std::span<const int32_t> f, std::span<float> c, std::span<const float> r,
              std::span<const float> z, std::span<const float> l, float k, std::span<const float> h,
              std::span<float> hm, std::span<float> q, float hb, float& qtot) {
    using namespace HORIBRUNNEN;
    qtot = 0.0f;
    if (n < 1) return;
    const size_t nodes = static_cast<size_t>(n) + 1;
    auto at = [](int32_t i) { return static_cast<size_t>(i - 1); };
    // The aquifer head at segment i; a segment without a volume of the head
    // array stands at its pipe (it exchanges nothing).
    auto head = [&](int32_t i) {
        const int32_t v = f[at(i)];
        return v >= 1 && static_cast<size_t>(v) <= h.size() ? static_cast<double>(h[static_cast<size_t>(v - 1)])
                                                            : static_cast<double>(z[at(i)]);
    };
    // Node elevations.
    std::vector<double> b(nodes), y(nodes), H(nodes), Hp(nodes), S(nodes, 0.0);
    b[0] = z[0];
    b[nodes - 1] = z[at(n)];
    for (int32_t j = 1; j <= n - 1; ++j)
        b[static_cast<size_t>(j)] = (static_cast<double>(z[at(j)]) + z[at(j + 1)]) / 2;
    // Slope of segment i: its node rise over its length, the rise 2 r / n
    // when the pipe is level there.
    auto slope = [&](int32_t i) {
        double delta = b[static_cast<size_t>(i)] - b[static_cast<size_t>(i - 1)];
        if (delta == 0.0) delta = 2.0 * r[at(i)] / n;
        return std::fabs(delta) / length(l[at(i)]);
    };
    for (int32_t i = 1; i <= n; ++i) S[static_cast<size_t>(i)] = capacity(r[at(i)], k, slope(i));
    for (int32_t j = 0; j < n; ++j) y[static_cast<size_t>(j)] = 2.0 * r[at(j + 1)];
    y[nodes - 1] = 0.0;
    // Pump end: the depth of the discharge through segment 1 when the level
    // lies at or below the pipe, else the level above it.
    auto pumpDepth = [&]() { return std::pow(2.0 * r[0] * S[1] * S[1] / kG, 0.25); };
    if (hb <= b[0]) {
        y[0] = pumpDepth();
    } else {
        std::fill(y.begin(), y.end(), static_cast<double>(hb) - b[0]);
    }
    for (size_t j = 0; j < nodes; ++j) H[j] = b[j] + y[j];
    H[nodes - 1] = H[nodes - 2];
    y[nodes - 1] = H[nodes - 1] - b[nodes - 1];
    for (size_t j = 1; j < nodes; ++j) {
        if (H[j - 1] > H[j]) {
            H[j] = H[j - 1];
            y[j] = H[j] - b[j];
        }
    }
    Hp = H;
    const double eps = r[0] / 2000.0;
    if (eps < r[0]) {
        for (int32_t pass = 1;; ++pass) {
            // Discharge through each segment, summed from the far end.
            double sum = 0.0;
            for (int32_t m = n; m >= 1; --m) {
                const size_t mm = static_cast<size_t>(m);
                sum += c[at(m)] * (std::max<double>(head(m), z[at(m)]) - (H[mm - 1] + H[mm]) / 2);
                S[mm] = sum;
            }
            y[0] = hb <= b[0] ? pumpDepth() : static_cast<double>(hb) - b[0];
            double change = 0.0;
            for (int32_t j = 1; j <= n - 1; ++j) {
                const int32_t i = j + 1;
                const double Q = S[static_cast<size_t>(i)];
                const float d = 2.0f * r[at(i)];
                double depth = 0.0;
                if (Q == 0.0) {
                    depth = std::max(0.0, head(i) - z[at(i)]);
                } else {
                    int32_t flag = 0;
                    depth = WAGE(d, k, static_cast<float>(slope(i)), static_cast<float>(Q), flag);
                    if (flag == 2) {
                        const double level =
                            WARO(d, l[at(i)], k, static_cast<float>(slope(i)), static_cast<float>(Q), flag);
                        const double before = S[static_cast<size_t>(i - 1)];
                        const double d4 = static_cast<double>(d) * d * d * d;
                        depth = level + (before * before - Q * Q) * 8.0 / (kPi2G * d4);
                    }
                }
                if (head(i) > z[at(i)] && head(i) < z[at(i)] + depth) depth = head(i) - z[at(i)];
                change = std::max(change, std::fabs(depth - y[static_cast<size_t>(j)]));
                y[static_cast<size_t>(j)] = depth;
            }
            y[nodes - 1] = 0.0;
            for (size_t j = 0; j < nodes; ++j) H[j] = b[j] + y[j];
            if (pass >= 31) change = 1e-10;
            const bool done = !(change > eps) || pass >= 31;
            for (size_t j = 1; j < nodes; ++j) {
                if (H[j - 1] > H[j]) {
                    H[j] = H[j - 1];
                    if (done) y[j] = y[j - 1] + b[j - 1] - b[j];
                }
            }
            for (size_t j = 0; j < nodes; ++j) {
                H[j] = (H[j] + Hp[j]) / 2;
                Hp[j] = H[j];
            }
            if (done) break;
        }
    }
    // Levels and exchanges of the segments.
    double total = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const size_t ii = static_cast<size_t>(i);
        const double level = (H[ii - 1] + H[ii]) / 2;
        hm[at(i)] = static_cast<float>(level);
        if (level < static_cast<double>(z[at(i)]) + 0.001 && z[at(i)] > head(i)) c[at(i)] = 0.0f;
        const double exchange = (level - std::max<double>(head(i), z[at(i)])) * c[at(i)];
        q[at(i)] = static_cast<float>(exchange);
        total += exchange;
    }
    qtot = static_cast<float>(total);
}
