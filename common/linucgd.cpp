/*
 * Solves a symmetric system of linear equations by conjugate gradients with an incomplete
 * factorisation as preconditioner. The matrix is held as a diagonal and a list of connections,
 * each a pair of 1-based node numbers with one coefficient that serves both directions. The solver
 * first turns the conductances into matrix terms in place, then factorises, forms the first
 * residual and improves x step by step. The factorisation and both sweeps depend on the same order
 * of the connection list. Status 0 means converged, 4 too many zero pivots and 5 not converged.
 */
#include "linucgd.h"

#include <array>
#include <cmath>

#include "utilit90.h"

namespace {

// The limit counts connections, not nodes: a node with a zero pivot takes one entry for each
// connection that lists it first.
constexpr int32_t kMaxZeroPivots = 1000;

struct ZeroPivot {
    int32_t node = 0;  // 0-based
    double head = 0.0;
};

// y = A x with the completed matrix.
void multiply(const double* d, const double* ad, const int32_t* ind, const double* x, double* y, int32_t n,
              int32_t m) {
    // This pass assigns, so y needs no start value, but y must not be the same array as x, which
    // is still read below.
    for (int32_t v = 0; v < n; ++v) y[v] = d[v] * x[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1;
        const int32_t j = ind[2 * k + 1] - 1;
        y[i] += ad[k] * x[j];
        y[j] += ad[k] * x[i];
    }
}

// r = rs - A x.
void residual(const double* d, const double* ad, const int32_t* ind, const double* rs, const double* x, double* r,
              int32_t n, int32_t m) {
    for (int32_t v = 0; v < n; ++v) r[v] = rs[v] - d[v] * x[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k] - 1;
        const int32_t j = ind[2 * k + 1] - 1;
        r[i] -= ad[k] * x[j];
        r[j] -= ad[k] * x[i];
    }
}

// z = M^-1 r: forward sweep along the connection list, diagonal, backward
// sweep. A pivot of magnitude up to 1e-20 gives 0.
void precondition(const double* piv, const double* c, const int32_t* ind, const double* r, double* z, int32_t n,
                  int32_t m) {
    for (int32_t v = 0; v < n; ++v) z[v] = r[v];
    // The sweep must follow the order of the factorisation, since a connection uses values that
    // earlier ones have already changed.
    for (int32_t k = 0; k < m; ++k) z[ind[2 * k + 1] - 1] -= z[ind[2 * k] - 1] * c[k];
    for (int32_t v = 0; v < n; ++v) z[v] = std::fabs(piv[v]) > 1e-20 ? z[v] / piv[v] : 0.0;
    // The backward sweep is the transpose of the forward one, hence the reversed order and the
    // swapped ends.
    for (int32_t k = m - 1; k >= 0; --k) z[ind[2 * k] - 1] -= z[ind[2 * k + 1] - 1] * c[k];
}

double dot(const double* a, const double* b, int32_t n) {
    double s = 0.0;
    for (int32_t v = 0; v < n; ++v) s += a[v] * b[v];
    return s;
}

}  // namespace

// A single conductance of 5 between two nodes adds 5 to both diagonals and becomes the matrix term
// -5. The diagonals come first because they need the value before its sign changes.
void completeMatrix(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind, int32_t m) {
    for (int32_t k = 0; k < m; ++k) {
        d[ind[2 * k] - 1] += ad[k];
        d[ind[2 * k + 1] - 1] += ad[k];
    }
    // 0 - a, so that a conductance of 0 stays +0.
    for (int32_t k = 0; k < m; ++k) ad[k] = 0.0 - ad[k];
}

// On entry x holds the start heads, maxit the step limit and tolh the tolerance for the head
// change. When the iteration ends, maxit holds the steps made and tolh the last change. A second
// call needs fresh d and ad, because both are altered here.
void LINUCGD(std::span<double> d, std::span<double> ad, std::span<const int32_t> ind, std::span<const double> rs,
             std::span<double> x, std::span<double> r, std::span<double> z, std::span<double> p,
             std::span<double> q, std::span<double> w, std::span<double> piv, std::span<double> c, int32_t n,
             int32_t m, float& tolh, float tolr, int32_t& maxit, int32_t& node, int32_t& status) {
    GEOTIME(1, "linucg");
    double* const dd = d.data();
    double* const a = ad.data();
    const int32_t* const nodes = ind.data();
    double* const xx = x.data();
    double* const rr = r.data();
    double* const zz = z.data();
    double* const pp = p.data();
    double* const qq = q.data();
    double* const pv = piv.data();
    double* const cc = c.data();

    completeMatrix(d, ad, ind, m);

    // Incomplete factorisation along the connection list.
    std::array<ZeroPivot, kMaxZeroPivots> zeroPivots;
    int32_t zeroCount = 0;
    for (int32_t v = 0; v < n; ++v) pv[v] = dd[v];
    for (int32_t k = 0; k < m; ++k) {
        const int32_t i = nodes[2 * k] - 1;
        const int32_t j = nodes[2 * k + 1] - 1;
        if (std::fabs(pv[i]) > 1e-25) {
            cc[k] = a[k] / pv[i];
            // With a pivot of 4 and a term of -2 the factor is -0.5, and the pivot of the other
            // node falls by 1. Only pivots change; no new connections arise, which is what makes
            // the factorisation incomplete.
            pv[j] -= a[k] * cc[k];
        } else {
            // A factor of 0 takes the connection out of both sweeps of the preconditioner.
            cc[k] = 0.0;
            if (zeroCount == kMaxZeroPivots) {
                status = 4;
                node = i + 1;
                GEOTIME(2, "linucg");
                return;
            }
            zeroPivots[zeroCount++] = ZeroPivot{i, xx[i]};
        }
    }

    residual(dd, a, nodes, rs.data(), xx, rr, n, m);
    precondition(pv, cc, nodes, rr, zz, n, m);
    for (int32_t v = 0; v < n; ++v) pp[v] = zz[v];

    // The limit is copied because finish overwrites maxit with the step count.
    const int32_t limit = maxit;
    double tolerance = tolh;
    double dmax = 0.0;
    int32_t it = 1;
    const auto finish = [&](int32_t code) {
        status = code;
        maxit = it;
        tolh = static_cast<float>(dmax);
        GEOTIME(2, "linucg");
    };
    for (;;) {
        multiply(dd, a, nodes, pp, qq, n, m);
        const double rz = dot(rr, zz, n);
        double pq = 0.0;
        double pmax = 0.0;
        for (int32_t v = 0; v < n; ++v) {
            pq += pp[v] * qq[v];
            pmax = std::fmax(pmax, std::fabs(pp[v]));
        }
        // A term, a right-hand side or a start head that is not a finite
        // number makes every further step meaningless, and so does a step
        // that overflows: not converged, x stays at the last finite iterate.
        if (!std::isfinite(rz) || !std::isfinite(pq)) return finish(5);
        // If the start heads already solve the system, direction and pq are 0; the step is then 0
        // and the change passes any positive tolerance.
        const double alpha = pq == 0.0 ? 0.0 : rz / pq;
        const double change = std::fabs(alpha) * pmax;
        if (!std::isfinite(alpha) || !std::isfinite(change)) return finish(5);
        for (int32_t v = 0; v < n; ++v) xx[v] += alpha * pp[v];
        dmax = change;
        if (dmax < tolerance) {
            // Nodes with a zero pivot get their start heads back before the residual is checked,
            // so the check sees the heads that are returned.
            for (int32_t e = 0; e < zeroCount; ++e) xx[zeroPivots[e].node] = zeroPivots[e].head;
            bool converged = true;
            if (tolr != 0.0f) {
                double* const ww = w.data();
                residual(dd, a, nodes, rs.data(), xx, ww, n, m);
                // These heads are prescribed by the restore above, not solved for, so their
                // residuals must not prevent convergence.
                for (int32_t e = 0; e < zeroCount; ++e) ww[zeroPivots[e].node] = 0.0;
                double rmax = 0.0;
                for (int32_t v = 0; v < n; ++v) rmax = std::fmax(rmax, std::fabs(ww[v]));
                if (rmax > tolr && dmax > 1e-12) {
                    // A residual still too large tightens the head tolerance: with 0.001 and a
                    // last change of 0.0004 the next limit is 0.00004. A change of 1e-12 or less
                    // is accepted without this.
                    tolerance = 0.1f * std::fmin(static_cast<float>(tolerance), static_cast<float>(dmax));
                    converged = false;
                }
            }
            if (converged) return finish(0);
        }
        // The test follows the step, so even a limit of 0 makes one step.
        if (it > limit) return finish(5);
        ++it;
        // The residual is carried along with the product already in qq, which saves a second
        // multiplication per step.
        for (int32_t v = 0; v < n; ++v) rr[v] -= alpha * qq[v];
        precondition(pv, cc, nodes, rr, zz, n, m);
        // (r, z) of the previous step is 0 only after a step of length 0:
        // the direction starts anew instead of dividing by it.
        const double beta = rz == 0.0 ? 0.0 : dot(rr, zz, n) / rz;
        if (!std::isfinite(beta)) return finish(5);
        for (int32_t v = 0; v < n; ++v) pp[v] = zz[v] + beta * pp[v];
    }
}
