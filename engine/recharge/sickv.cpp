/*
 * Computes how water entering above the water table is delayed on its way down. RAVSICK turns a
 * river level into an inflow rate and calls VERSICK, which copies the unsaturated volumes into a
 * column ordered from top to bottom. SICKER splits the time step and SICKERUP routes the water
 * through the sub-layers once per sub-step, changing the copies only. VERSICK then writes the
 * copies back into the shared store array. Inside the column, rates are in mm/d, times in days and
 * stores in mm.
 */
#include "sickv.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"
#include "engine/flow/subrun_step.h"
#include "foundation/register/vermdata.h"

namespace {

// 1000 mm per m times 86400 s per day.
constexpr double kMillimetresPerDay = 86400000.0;  // (m/s) -> (mm/d)

// Ends the program with the accessor's text.
[[noreturn]] void refuse(std::string_view name) {
    REPORTPAUSE("Error in " + std::string(name) + ": Parameter inkorrekt");
    CONSOLE::stopProgram(1);
}

// Does the range test for the accessors, so a class outside 1 to 99 ends the program before the
// table is indexed. The name passed in appears in the error text.
const SoilClass& row(int32_t soilClass, std::string_view name) {
    if (soilClass < 1 || soilClass > 99) refuse(name);
    return soilClassRow(soilClass);
}

// The copies of the seepage model: LK for the ceilings and the step length,
// FK with class 81 at 0.
float copiedLk(int32_t soilClass) {
    if (soilClass == 90) return 25.0f;
    if (soilClass == 93) return 15.0f;
    return soilClassRow(soilClass).lk;
}
float copiedFk(int32_t soilClass) {
    return soilClass == 81 ? 0.0f : soilClassRow(soilClass).fk;
}

// The volume index runs fastest: with 1000 volumes, 0-based volume 4 and sub-layer 3 give 4 + 1000
// * 2 = 2004.
size_t slot(size_t volume, int32_t sublayer, size_t volumes) {
    return volume + volumes * static_cast<size_t>(sublayer - 1);
}

// The first volume below volume v (0-based), 0 when none (1-based result).
int32_t volumeBelow(size_t v, std::span<const int32_t> indst, std::span<const int32_t> index) {
    if (8 * v + 7 >= indst.size()) return 0;
    const int32_t* rec = &indst[8 * v];
    // The first six numbers of the record add up to the 1-based position of the first entry below,
    // and rec[6] is the count of such entries. For 11, 2, 1, 1, 1, 1 the search starts at position
    // 17.
    const int64_t first = int64_t{rec[0]} + rec[1] + rec[2] + rec[3] + rec[4] + rec[5];
    for (int64_t p = first; p < first + rec[6]; ++p) {
        if (p < 1 || static_cast<size_t>(p) > index.size()) break;
        const int32_t k = index[static_cast<size_t>(p - 1)];
        if (k > 0) return k;
    }
    return 0;
}

// Moves the excess E of sub-layer j of element e upward: into the sub-layers
// above it in the element, nearest first, then into the elements above,
// each from its lowest sub-layer upward, every sub-layer up to its ceiling.
// Returns what found no room.
double moveUp(std::vector<SeepageElement>& column, size_t e, int32_t j, double E) {
    for (size_t k = e + 1; k-- > 0 && E > 0.0;) {
        SeepageElement& el = column[k];
        // One vol% of a layer 1 m thick is 10 mm of water. A volume of 1 m has sub-layers of 0.2
        // m, which at LK 15 hold 10 * 0.2 * 15 = 30 mm each.
        const double ceiling = 10.0 * (el.dz / kSeepageSublayers) * GIBLK(el.soil);
        const int32_t from = k == e ? j - 1 : kSeepageSublayers - 1;
        for (int32_t i = from; i >= 0 && E > 0.0; --i) {
            double& s = el.store[static_cast<size_t>(i)];
            // The inner maximum keeps a store that already lies above its ceiling from giving a
            // negative take, which would increase E.
            const double take = std::min(E, std::max(0.0, ceiling - s));
            s += take;
            E -= take;
        }
    }
    return E;
}

}  // namespace

// The copied value is tested, so class 81 ends the program here, while GIBPHI accepts it because
// it tests LK alone.
float GIBFK(int32_t soilClass) {
    row(soilClass, "GETFK");
    const float v = copiedFk(soilClass);
    if (v == 0.0f) refuse("GETFK");
    return v;
}

float GIBRW(int32_t soilClass) {
    const float v = row(soilClass, "GETRW").rw;
    if (v == 0.0f) refuse("GETRW");
    return 100.0f * v;
}

float GIBPHI(int32_t soilClass) {
    row(soilClass, "GETPHI");
    const float lk = copiedLk(soilClass);
    if (lk == 0.0f) refuse("GETPHI");
    return lk + copiedFk(soilClass);
}

float GIBLK(int32_t soilClass) {
    row(soilClass, "GETLK");
    const float v = copiedLk(soilClass);
    if (v == 0.0f) refuse("GETLK");
    return v;
}

float GIBKF(int32_t soilClass) {
    const float v = row(soilClass, "GETKF").kf;
    if (v == 0.0f) refuse("GETKF");
    return 10000.0f * v;
}

// Relative conductivity after van Genuchten and Mualem with m = 1 - 1/n. For se = 0.5 and n = 2,
// inner is 0.75, outer about 0.134 and the result about 0.0127.
float GIBKFR(int32_t soilClass, float waterContent) {
    const SoilClass& c = row(soilClass, "GETKFR");
    if (c.lk == 0.0f) refuse("GETKFR");
    const float theta = 0.01f * waterContent;
    // Uses LK straight from the table, not the copied one, so for classes 90 and 93 the water
    // content LK + FK of this model is not the saturation used here.
    const float thetaS = 0.01f * (copiedFk(soilClass) + c.lk);
    const float thetaR = c.rw;
    if (theta <= thetaR) return 1e-6f;
    if (theta >= thetaS) return 1.0f;
    const float se = (theta - thetaR) / (thetaS - thetaR);
    // Must come before the powers, whose exponents divide by n - 1 and by n.
    if (c.n <= 1.0f) return 1e-6f;
    const float inner = 1.0f - std::pow(se, c.n / (c.n - 1.0f));
    const float outer = 1.0f - std::pow(std::max(inner, 0.0f), (c.n - 1.0f) / c.n);
    const float k = std::sqrt(se) * outer * outer;
    return std::isfinite(k) ? std::clamp(k, 1e-6f, 1.0f) : 1e-6f;
}

// With zb 10, dz 5 and head 12.5 the sub-layer bottoms from the top are 14, 13 and 12; the third
// lies below the head, so the result is 2. A head exactly at a bottom leaves that sub-layer
// active.
int32_t activeSublayers(float zb, float dz, double head) {
    const float step = dz / kSeepageSublayers;
    int32_t active = 0;
    for (int32_t j = 1; j <= kSeepageSublayers; ++j) {
        const float bottom = zb + static_cast<float>(kSeepageSublayers - j) * step;
        if (head > static_cast<double>(bottom)) break;
        ++active;
    }
    return active;
}

// The rate a leaving one sub-layer is the inflow of the next, so the order from top to bottom
// matters. dt must be above zero because amounts are divided by it. With no active sub-layer the
// inflow comes out unchanged as outflow.
void SICKERUP(double& inflow, std::vector<SeepageElement>& column, double& outflow, double dt) {
    double a = inflow;
    for (size_t e = 0; e < column.size(); ++e) {
        SeepageElement& el = column[e];
        const double dzs = el.dz / kSeepageSublayers;
        for (int32_t j = 0; j < std::min(el.active, kSeepageSublayers); ++j) {
            double& store = el.store[static_cast<size_t>(j)];
            const double S = store;
            const double H = S + a * dt;
            if (dzs <= 0.0) {
                // No room: the water passes.
                store = 0.0;
                a = H / dt;
                continue;
            }
            const double floor = -10.0 * dzs * GIBRW(el.soil);
            const double ceiling = 10.0 * dzs * GIBLK(el.soil);
            if (H < 0.0) {
                if (H < floor) {
                    store = floor;
                    // What is missing to the floor goes on as a negative rate, so the sum of
                    // stores and flows stays balanced.
                    a = (H - floor) / dt;
                } else {
                    store = H;
                    a = 0.0;
                }
                continue;
            }
            // Converts the store from mm back to vol% above field capacity. The content before
            // this sub-step's inflow sets the conductivity.
            const double theta = S / (10.0 * dzs) + GIBFK(el.soil);
            const double kr = GIBKFR(el.soil, static_cast<float>(theta));
            const double scale = 1000.0 * dzs;
            // Closed solution of a reservoir draining with the square of its content, so it stays
            // between 0 and H for any sub-step length. With H = 20 mm, dzs = 0.2 m, kr * kf = 1000
            // mm/d and dt = 0.1 d the divisor is 1.05, leaving 19.05 mm and an outflow of about
            // 9.5 mm/d.
            const double L = H / (1.0 + kr * el.kf * H * dt / (scale * scale));
            const double next = std::max(floor, L);
            // Taken before the ceiling is applied, so water above the ceiling does not count as
            // drainage; it moves up below.
            a = (H - next) / dt;
            if (next > ceiling) {
                store = ceiling;
                const double left = moveUp(column, e, j, next - ceiling);
                // Only water that finds no room up to the top of the column reduces the accepted
                // inflow. Water stored higher up waits there for the next sub-step.
                inflow -= left / dt;
            } else {
                store = next;
            }
        }
    }
    outflow = a;
}

void SICKER(double& inflow, std::vector<SeepageElement>& column, double& outflow, double dt) {
    const double rate = inflow;
    inflow = 0.0;
    outflow = 0.0;
    if (dt <= 0.0) return;
    // The sub-step.
    double limit = dt;
    for (const SeepageElement& el : column) {
        const double dzs = el.dz / kSeepageSublayers;
        if (dzs <= 0.0) continue;
        const double lk = GIBLK(el.soil);
        const double smax = 10.0 * dzs * lk;
        const double kr = GIBKFR(el.soil, static_cast<float>(lk + GIBFK(el.soil)));
        // Drainage coefficient of a full sub-layer in 1/d. With ce * sub = 0.1 the divisor in
        // SICKERUP is 1.1, so about 9 percent drains in one sub-step.
        const double ce = smax * kr * el.kf / ((1000.0 * dzs) * (1000.0 * dzs));
        if (dt * ce > 0.1) limit = std::min({limit, 0.1 / ce, 1.0});
    }
    const int64_t steps = static_cast<int64_t>(std::max(dt / limit, 1.0));
    // Recomputed from the whole count so that the sub-steps fill dt exactly: 1 d with a limit of
    // 0.3 d gives 3 steps of 0.333 d.
    const double sub = dt / static_cast<double>(steps);
    double in = 0.0, out = 0.0;
    for (int64_t i = 0; i < steps; ++i) {
        // Each sub-step offers the full rate again, since SICKERUP lowers its argument to the
        // accepted part.
        double accepted = rate, leaving = 0.0;
        SICKERUP(accepted, column, leaving, sub);
        in += accepted * sub;
        out += leaving * sub;
    }
    // Turns the summed amounts in mm into mean rates over the whole step.
    inflow = in / dt;
    outflow = out / dt;
}

// The outputs get their zero values before the checks, so the early returns leave them defined.
// The numbered steps build the column, route the water and store the result.
void VERSICK(int32_t K, double inflow, const SeepageColumns& columns, float dt, double& accepted,
             double& outflow, double& change, int32_t& receiver, int32_t& status) {
    const auto& [heads, z, dz, kf, indst, index, soil, store] = columns;
    status = 0;
    accepted = 0.0;
    outflow = 0.0;
    change = 0.0;
    receiver = K;
    const size_t n = z.size();
    if (K < 1 || static_cast<size_t>(K) > n || heads.size() < n || dz.size() < n || kf.size() < n ||
        soil.size() < n || store.size() < n * kSeepageSublayers) {
        ERRORLOGMOD::OUTMESS("The arrays of the unsaturated zone do not fit the finite volumes.");
        status = 1;
        CATERR("versick");
        return;
    }
    auto element = [&, &dz = dz, &kf = kf, &soil = soil, &store = store](size_t v, int32_t active) {
        SeepageElement e;
        e.volume = static_cast<int32_t>(v) + 1;
        e.soil = soil[v] == 0 ? 11 : soil[v];
        e.dz = dz[v];
        e.kf = static_cast<double>(kf[v]) * kMillimetresPerDay;
        e.active = active;
        for (int32_t j = 1; j <= kSeepageSublayers; ++j) {
            if (j <= active) {
                e.store[static_cast<size_t>(j - 1)] = store[slot(v, j, n)];
            } else {
                // Below the water table: full, and no part of the column.
                e.store[static_cast<size_t>(j - 1)] = 10.0 * (e.dz / kSeepageSublayers) * GIBLK(e.soil);
            }
        }
        return e;
    };
    const size_t k = static_cast<size_t>(K - 1);
    // 2. Saturated to the top.
    if (static_cast<double>(heads[k]) > static_cast<double>(z[k]) + dz[k]) return;
    std::vector<SeepageElement> column;
    if (static_cast<double>(heads[k]) > z[k]) {
        // 3. The water table lies in K.
        column.push_back(element(k, activeSublayers(z[k], dz[k], heads[k])));
    } else {
        // 4. The column down to the water table.
        column.push_back(element(k, kSeepageSublayers));
        size_t current = k;
        while (column.size() < static_cast<size_t>(kSeepageColumn)) {
            const int32_t below = volumeBelow(current, indst, index);
            if (below < 1 || static_cast<size_t>(below) > n) break;
            const size_t p = static_cast<size_t>(below - 1);
            // A volume whose head is not above its bottom is wholly unsaturated, so the walk
            // continues below it. The first volume with a higher head ends the column.
            if (static_cast<double>(heads[p]) <= z[p]) {
                column.push_back(element(p, kSeepageSublayers));
                current = p;
                continue;
            }
            const int32_t active = activeSublayers(z[p], dz[p], heads[p]);
            if (active > 0) column.push_back(element(p, active));
            break;
        }
    }
    // 5. - 6.
    double rate = inflow, leaving = 0.0;
    SICKER(rate, column, leaving, static_cast<double>(dt) / 86400.0);
    // 7.
    accepted = rate;
    outflow = leaving;
    for (size_t e = 0; e < column.size(); ++e) {
        const size_t v = static_cast<size_t>(column[e].volume - 1);
        for (int32_t j = 1; j <= column[e].active; ++j) {
            const float value = static_cast<float>(column[e].store[static_cast<size_t>(j - 1)]);
            // Uses the value rounded to float, so the reported change equals the change of the
            // stored array.
            change += static_cast<double>(value) - static_cast<double>(store[slot(v, j, n)]);
            store[slot(v, j, n)] = value;
        }
    }
    // The column holds at least the element of K here, so back() is valid.
    receiver = column.back().volume;
}

// Outputs start as the connected case, code 3 with zero flows, and keep these values if VERSICK
// fails.
void RAVSICK(int32_t K, float& hb, float c, const SeepageColumns& columns, std::span<const float> area,
             float dt, int32_t& code, float& infiltration, float& seepage, int32_t& receiver,
             int32_t& status) {
    const auto& [heads, z, dz, kf, indst, index, soil, store] = columns;
    status = 0;
    code = 3;
    infiltration = 0.0f;
    seepage = 0.0f;
    receiver = K;
    if (K < 1 || static_cast<size_t>(K) > z.size() || area.size() < z.size() || dz.size() < z.size() ||
        heads.size() < z.size()) {
        ERRORLOGMOD::OUTMESS("The arrays of the unsaturated zone do not fit the finite volumes.");
        status = 1;
        CATERR("ravsick");
        return;
    }
    const size_t k = static_cast<size_t>(K - 1);
    const double top = static_cast<double>(z[k]) + dz[k];
    const double A = area[k];
    const double h = heads[k];
    double rate = 0.0;
    if (hb > top) {
        if (h >= top) return;
        // Level difference times c is m3/s; divided by the area it becomes m/s. With 0.5 m, 0.001
        // m2/s and 100 m2 the rate is 432 mm/d.
        rate = A > 0.0 ? (hb - top) * c / A * kMillimetresPerDay : 0.0;
    } else {
        if (h >= top) {
            hb = static_cast<float>(top);
            return;
        }
    }
    double accepted = 0.0, outflow = 0.0, change = 0.0;
    // Runs with rate 0 too when the river lies at or below the top, so water already stored keeps
    // draining.
    VERSICK(K, rate, columns, dt, accepted, outflow, change, receiver, status);
    if (status != 0) {
        CATERR("ravsick");
        return;
    }
    code = 2;
    // Reverses the conversion of the rate: 432 mm/d accepted on 100 m2 is 0.0005 m3/s.
    infiltration = static_cast<float>(accepted * A / kMillimetresPerDay);
    seepage = static_cast<float>(outflow * A / kMillimetresPerDay);
    WATER_BALANCE.seepage += change * A / 1000.0;
}
