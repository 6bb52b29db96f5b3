// Recharge methods of a sub-step: the rate "pavgwnf" of every grid volume
// from depth tables per volume or per class, from recharge functions that
// change with time, or from the soil-water balance, chosen by the arrays the
// input gave. The depth below ground is ground level minus the head of the
// previous iteration. After the depth-table methods only one volume of each
// column keeps recharge, and recharge that lands on a dry, nearly
// impermeable volume goes to the volumes below it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/build_services.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

namespace {

// A ground level counts as given only above this bound; a volume at or below it is left out by all
// the methods.
constexpr float kNoGround = -5e37f;

// Start of a method: the input rates (or 0); true for a volume that the
// method treats (thick enough, no input rate, a ground level).
void startRates(std::span<float> rate, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    auto input = bind.optional<const float>(ARR::pavgwn);
    // The rates array outlives the sub-step, so it has to be reset here. Left as they were, the
    // rates of the last sub-step would look like input to treated(), which would then skip those
    // volumes.
    if (input.empty()) {
        std::fill(rate.begin(), rate.end(), 0.0f);
    } else {
        std::copy_n(input.begin(), std::min(input.size(), rate.size()), rate.begin());
    }
}
// The exact comparison with 0 works because startRates has just copied or zeroed the rates. An
// input rate of exactly 0 counts as none, so the method still computes that volume.
bool treated(float thickness, float rate, float ground) {
    return thickness > kThin && rate == 0.0f && ground > kNoGround;
}

// Defines "pavgwnf" (one real per volume) unless it exists.
bool defineRates(int32_t ngrid, int32_t& status) {
    // The array is created once and then reused by later sub-steps. Its length is at least 1, even
    // for a model without volumes.
    if (exists(ARR::pavgwnf)) return true;
    int32_t index = 0;
    MEMDEF(ARR::pavgwnf, MEMORYMOD::kReal, 4, std::max(ngrid, 1), 0, 0, 0, index, status);
    return status == 0;
}

}  // namespace

// Each volume has 14 reals of its own in the table, so the volume at position 3 reads entries 42
// to 55. The depth is passed on unclamped: ground 52 and head 49.5 give 2.5, and a head above
// ground gives a negative depth.
void SOVGWF(std::span<const float> groundlevel, std::span<const float> table, std::span<const float> sealed,
            std::span<const double> head, std::span<const float> thickness, std::span<float> rate,
            int32_t& status) {
    status = 0;
    for (size_t v = 0; v < rate.size(); ++v) {
        if (!treated(thickness[v], rate[v], groundlevel[v])) continue;
        const float D = groundlevel[v] - static_cast<float>(head[v]);
        rate[v] = rechargeTableRate(D, &table[14 * v], sealed[v]);
    }
}

// Same rule as SOVGWF, but the 14 reals and the sealed value are looked up by class. Classes count
// from 1: class 2 reads entries 14 to 27. A volume whose class is below 1 or above the number of
// sealed values keeps its start rate.
void SOVGWFI(std::span<const float> groundlevel, std::span<const int32_t> classes, std::span<const float> table,
             std::span<const float> sealed, std::span<const double> head, std::span<const float> thickness,
             std::span<float> rate, int32_t& status) {
    status = 0;
    const size_t K = sealed.size();
    for (size_t v = 0; v < rate.size(); ++v) {
        const int32_t k = classes[v];
        if (k < 1 || static_cast<size_t>(k) > K || !treated(thickness[v], rate[v], groundlevel[v])) continue;
        const float D = groundlevel[v] - static_cast<float>(head[v]);
        const size_t c = static_cast<size_t>(k - 1);
        rate[v] = rechargeTableRate(D, &table[14 * c], sealed[c]);
    }
}

// Each volume names a function, counted from 1. The function's time row is picked first, then the
// rate at the volume's depth is taken from that row. A volume whose function has no usable row or
// depth keeps its start rate.
void SOVGWFU(std::span<const float> groundlevel, std::span<const int32_t> functions, std::span<const double> head,
             std::span<const float> thickness, double time, double dt, std::span<float> rate,
             std::span<float> lysimeter, int32_t& status) {
    status = 0;
    const RechargeFunctions& store = RECHARGE_FUNCTIONS;
    // The concentrations of the lysimeter series: one column per volume.
    const size_t nly = rate.empty() ? 0 : lysimeter.size() / rate.size();
    const double t = rechargeSelectionTime(time, dt);
    // The depth limits: those of the first function that has any.
    int32_t nd = 0;
    // This count is also the row stride in the rates of all functions, not only of the function it
    // was found in.
    for (const T_GWFU& f : store.records) {
        if (f.points > 0) {
            nd = f.points;
            break;
        }
    }
    for (size_t v = 0; v < rate.size(); ++v) {
        const int32_t fn = functions[v];
        if (fn < 1 || static_cast<size_t>(fn) > store.records.size()) continue;
        if (!treated(thickness[v], rate[v], groundlevel[v])) continue;
        const T_GWFU& f = store.records[static_cast<size_t>(fn - 1)];
        const int32_t rows = std::min<int32_t>(f.rows, static_cast<int32_t>(f.times.size()));
        const int32_t points = std::min<int32_t>(nd, static_cast<int32_t>(f.depths.size()));
        if (rows < 1 || points < 1) continue;
        // The time row in force.
        int32_t row = rows;
        // times[r] belongs to row r + 1, so the first later time found makes the row before it the
        // one in force. With three rows, where the second time has passed and the third has not,
        // row 2 is taken. The first time is never tested: row 1 also holds before its own time. If
        // no time is later, the last row stays.
        for (int32_t r = 1; r <= rows - 1; ++r) {
            if (rechargeRowAfter(f.times[static_cast<size_t>(r)], t)) {
                row = r;
                break;
            }
        }
        // Rows lie one after another, nd rates each: with nd = 5, row 3 starts at entry 10. A
        // function whose rates end before the row is complete is skipped, which keeps the reads
        // below inside the array.
        const size_t offset = static_cast<size_t>(row - 1) * static_cast<size_t>(nd);
        if (offset + static_cast<size_t>(points) > f.rates.size()) continue;
        const float* d = f.depths.data();
        const float* R = f.rates.data() + offset;
        // Unlike in the table methods, a head above ground counts as depth 0 here.
        const float D = std::max(0.0f, groundlevel[v] - static_cast<float>(head[v]));
        // The separate value for the row is used only when the first depth limit is not 0 and the
        // list reaches that row; otherwise the rate at the first limit stands in for it.
        const bool above = store.withoutFactorFields && d[0] != 0.0f && static_cast<size_t>(row) <= f.above.size();
        const float Z = above ? f.above[static_cast<size_t>(row - 1)] : R[0];
        rate[v] = rechargeFunctionRate(D, d, R, points, Z);
        // Concentrations are stored nly per time row and written nly per volume. With nly = 2, row
        // 3 is read from entry 4, and the volume at position 5 is written from entry 10.
        const size_t column = static_cast<size_t>(row - 1) * nly;
        if (nly > 0 && column + nly <= f.concentrations.size())
            std::copy_n(f.concentrations.begin() + static_cast<long>(column), nly, lysimeter.begin() + static_cast<long>(nly * v));
    }
}

// Works in three stages: the climate row in force, the parameter row of each class in force, then
// one call of the soil-water service per volume. The service gets the records in state, which
// carry over between steps, so the elements must keep their numbering during a run.
void SOVGWV(const SoilWaterArrays& arrays, double time, float dt, int32_t& status) {
    const auto& [groundlevel, classes, elements, state, head, thickness, rate, classrows, nclass, worktable,
                 nrows] = arrays;
    status = 0;
    FlowState& s = FLOW_STATE;
    // Tested before anything is changed, so a run without the service leaves rates and climate
    // state untouched.
    if (BUILD_SERVICES.vermgwr == nullptr) {
        flowStepMissing("VERMGWR", status);
        return;
    }
    const double t = rechargeSelectionTime(time, dt);
    // Input rates play no part in this method: volumes skipped below end with 0.
    std::fill(rate.begin(), rate.end(), 0.0f);
    // 2. Climate row.
    MEMORYMOD::Binding bind(status);
    auto climate = bind.optional<const float>(ARR::gwfun);
    // The position of the climate rows and their times are read once and kept in the flow state
    // for later calls. A row beyond the end of the climate array gets time 0.
    if (s.climateFirstCall) {
        auto fuc = bind.optional<const int32_t>(ARR::gwfuc);
        if (status != 0) return;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        if (!fuc.empty()) MEMDIM(MEMORYMOD::required(ARR::gwfuc, status), length, d1, d2, d3, d4, status);
        const int32_t column = d2 - 3;
        if (column >= 1 && static_cast<size_t>(2 * column) <= fuc.size()) {
            s.climateFirstRow = fuc[static_cast<size_t>(2 * (column - 1))];
            s.climateRows = fuc[static_cast<size_t>(2 * (column - 1) + 1)];
        }
        s.climateTimes.clear();
        for (int32_t i = 0; i < s.climateRows; ++i) {
            const size_t p = 3 * static_cast<size_t>(s.climateFirstRow + i - 1);
            s.climateTimes.push_back(p < climate.size() ? climate[p] : 0.0f);
        }
        // The search begins with the second time, so the first row is in force from the beginning,
        // even before its own time.
        s.climateIndex = 2;
        s.climateFirstCall = false;
    }
    float rateA = 0.0f, rateB = 0.0f;
    if (s.climateRows >= 1) {
        // After the last time the last row stays in force.
        int32_t found = s.climateRows + 1;
        for (int32_t i = std::max(s.climateIndex, 1); i <= s.climateRows; ++i) {
            if (rechargeRowAfter(s.climateTimes[static_cast<size_t>(i - 1)], t)) {
                found = i;
                break;
            }
        }
        // The next call resumes at this index and does not look at earlier rows, so the time must
        // not go back between calls unless climateFirstCall is set again.
        s.climateIndex = std::min(found, s.climateRows);
        // found is the first row whose time is still to come, so the row in force is the one
        // before it. With first row 4 and three rows, found = 3 gives row 5; found = 4, nothing
        // later, gives row 6. The clamp keeps the result within the rows of this series.
        const int32_t row = std::clamp(s.climateFirstRow + found - 2, s.climateFirstRow,
                                       s.climateFirstRow + s.climateRows - 1);
        const size_t p = 3 * static_cast<size_t>(row - 1);
        // A climate row is three reals with the time first: row 5 starts at entry 12 and has its
        // two rates at 13 and 14. If the row is not fully in the array, both rates stay 0.
        if (p + 2 < climate.size()) {
            rateA = climate[p + 1] * 8.64e7f;
            rateB = climate[p + 2] * 8.64e7f;
        }
    }
    // 3. The parameters of every class in force at the time.
    std::vector<std::array<float, 6>> current(static_cast<size_t>(std::max(nclass, 0)));
    for (int32_t c = 1; c <= nclass; ++c) {
        const int32_t H = classrows[static_cast<size_t>(2 * (c - 1))];
        const int32_t G = classrows[static_cast<size_t>(2 * (c - 1) + 1)];
        // H is the class's first row and G its number of rows. A class whose rows do not fit in
        // the table keeps six zeros as its parameters.
        if (H < 1 || G < 1 || H + G - 1 > nrows) continue;
        int32_t chosen = H + G - 1;
        // worktable[6 * r] is the time of row r + 1, so the loop stops at the last row that has
        // begun. With H = 3 and G = 4 it tests the times of rows 4 to 6 and falls back to row 6.
        for (int32_t r = H; r < H + G - 1; ++r) {
            if (rechargeRowAfter(worktable[static_cast<size_t>(6 * r)], t)) {
                chosen = r;
                break;
            }
        }
        std::copy_n(&worktable[static_cast<size_t>(6 * (chosen - 1))], 6, current[static_cast<size_t>(c - 1)].begin());
    }
    // 4.
    auto upper = bind.optional<const float>(ARR::pavgelo);
    if (status != 0) return;
    std::string keyA(4, ' '), keyB(4, ' ');
    // The records continue from step to step: the build has started them
    // (or taken them from a saved run).
    int32_t mode = 0;
    // One record takes 13 words. Elements above this count are skipped below, since their record
    // would lie outside the store.
    const int32_t records = static_cast<int32_t>(state.size() / 13);
    for (size_t v = 0; v < rate.size(); ++v) {
        const float ground = v < upper.size() ? upper[v] : groundlevel[v];
        const int32_t c = classes[v];
        const int32_t element = v < elements.size() ? elements[v] : 0;
        if (!(thickness[v] > kThin) || !(ground > kNoGround) || c < 1 || c > nclass) continue;
        if (element < 1 || element > records) continue;
        const std::array<float, 6>& p = current[static_cast<size_t>(c - 1)];
        // Three of the six reals are really words: two keys of four characters and an integer.
        // Copying the bytes keeps their bits; a numeric conversion would destroy them.
        std::array<int32_t, 3> words{};
        std::memcpy(words.data(), &p[1], sizeof words);
        MOVITC(std::span<const int32_t>(&words[0], 1), keyA, 4);
        MOVITC(std::span<const int32_t>(&words[1], 1), keyB, 4);
        // The depth is kept at 0.1 or more: ground 30 and head 29.95 still give 0.1.
        const float D = std::max(0.1f, ground - static_cast<float>(head[v]));
        float a1 = 0.0f, a2 = 0.0f;
        const float r = BUILD_SERVICES.vermgwr({time, dt, rateA, rateB, p[5], keyA, keyB, words[2], D},
                                               element, state, records, a1, a2, mode);
        // The service is called in any case, but its rate is stored only under this condition;
        // otherwise the 0 set at the start remains. A result that is not finite also becomes 0.
        if (a1 - a2 > 0.0f || p[4] > 0.01f) rate[v] = std::isfinite(r) ? r : 0.0f;
    }
}

// Walks the volumes from last to first, and the first one with a rate claims its column. If
// volumes 7, 20 and 33 share a column with rates 0.2, 0.5 and 0, volume 20 keeps 0.5 and volume 7
// is set to 0. Input rates fall under the same rule.
void SOVGWC(std::span<float> rate, std::span<const float> thickness, std::span<const int32_t> divizu) {
    int32_t columns = MODEL_SPOOL.m, rows = MODEL_SPOOL.n;
    const int32_t refinements = MAGNIFIERS.count;
    // The largest extents over the base grid and all refinements give one common stride, so a
    // single array of marks serves every grid.
    for (int32_t b = 1; b <= refinements; ++b) {
        columns = std::max(columns, MAGNIFIERS.record[static_cast<size_t>(b)].nxlu);
        rows = std::max(rows, MAGNIFIERS.record[static_cast<size_t>(b)].nylu);
    }
    const int64_t cells = int64_t{refinements + 1} * std::max(columns, 1) * std::max(rows, 1);
    auto marks = chunk<uint8_t>(cells);
    if (marks.empty()) return;
    std::fill(marks.begin(), marks.end(), uint8_t{0});
    for (size_t v = rate.size(); v-- > 0;) {
        // A thin volume loses its rate before the mark is looked at, so it cannot claim the column
        // from a thicker one.
        if (thickness[v] < kThin) rate[v] = 0.0f;
        int32_t key = divizu[v], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        if (b < 0 || b > refinements || c < 1 || c > columns || r < 1 || r > rows) continue;
        // The grid number runs fastest, then column, then row. With 2 refinements and 10 columns,
        // grid 1, column 3, row 2 is mark 1 + 3 * (2 + 10) = 37. The fourth unpacked value, s, is
        // left out, so volumes differing only in it share a mark.
        uint8_t& mark = marks[static_cast<size_t>(b) +
                              static_cast<size_t>(refinements + 1) *
                                  (static_cast<size_t>(c - 1) + static_cast<size_t>(columns) * static_cast<size_t>(r - 1))];
        if (mark != 0) {
            rate[v] = 0.0f;
        } else if (rate[v] != 0.0f) {
            mark = 1;
        }
    }
}

// The rate replaces what the receiver had and is not added to it; several receivers each get the
// full rate. A receiver with a smaller index is visited later in the same pass and can hand the
// rate on again.
void SOVGWD(std::span<float> rate, std::span<const double> head, std::span<const float> bottom,
            std::span<const float> thickness, std::span<const float> kf, std::span<const int32_t> indst,
            std::span<const int32_t> index) {
    for (size_t v = rate.size(); v-- > 0;) {
        const float r = rate[v];
        if (r == 0.0f) continue;
        const bool dry = head[v] < bottom[v] + 0.01;
        // Positive recharge moves only from a volume that is both dry and nearly impermeable, a
        // negative rate from any dry one. With bottom 10 and head 10.005 the volume is dry, so
        // -0.3 moves whatever its kf.
        if (!((r > 0.0f && dry && kf[v] < 1e-6f) || (r < 0.0f && dry))) continue;
        const int32_t* rec = &indst[8 * v];
        // rec[0] is the start of the volume's entries, counted from 1, and rec[1] to rec[5] are
        // the lengths of the lists before the wanted one. A start of 101 and five lists of one
        // entry give 106; with rec[6] = 2, entries 106 and 107 are read.
        const int32_t first = rec[0] + rec[1] + rec[2] + rec[3] + rec[4] + rec[5];
        bool handed = false;
        for (int32_t p = first; p < first + rec[6]; ++p) {
            const int32_t k = index[static_cast<size_t>(p - 1)];
            if (k < 1) continue;
            const size_t kk = static_cast<size_t>(k - 1);
            // The receiver's top must reach the bottom of this volume to within 0.01: for bottom
            // 10, a top of 9.995 is accepted and one of 9.98 is not.
            if (bottom[kk] + thickness[kk] > bottom[v] - 0.01f) {
                rate[kk] = r;
                handed = true;
            }
        }
        // Without a receiver the volume keeps its rate, so no recharge disappears here.
        if (handed) rate[v] = 0.0f;
    }
}

// Classes take precedence over tables per volume. With classes, class tables come first, then the
// soil-water balance, then the recharge functions.
void runRechargeMethod(double time, double dt, int32_t& status) {
    status = 0;
    const bool classes = exists(ARR::pavgwi), classTables = exists(ARR::pavgwfi), balance = exists(ARR::gwvert);
    const bool tables = exists(ARR::pavgwf);
    const int32_t ngrid = DIVIERDATA.nvol;
    auto fail = [&](std::string_view name) { CATERR(name); };
    const bool three = exists(ARR::divdzm);
    // The arrays every method reads; kf only for the hand-down.
    struct Common {
        std::span<float> rate;
        std::span<const double> head;
        std::span<const float> thickness, bottom, kf;
        std::span<const int32_t> indst, index, divizu;
    };
    auto common = [&](Common& c) {
        MEMORYMOD::Binding bind(status);
        c.rate = bind.view<float>(ARR::pavgwnf);
        c.head = bind.view<const double>(ARR::solh);
        c.thickness = bind.view<const float>(ARR::divdz);
        c.bottom = bind.view<const float>(ARR::divz);
        c.kf = bind.view<const float>(three ? ARR::sovkf : ARR::pavkf);
        c.indst = bind.view<const int32_t>(ARR::divindst);
        c.index = bind.view<const int32_t>(ARR::divindex);
        c.divizu = bind.view<const int32_t>(ARR::divizu);
        return status == 0;
    };
    if (!classes && !tables) {
        // Given input rates need no method, so nothing is changed. Without them the volume flows
        // are set to 0.
        if (exists(ARR::pavgwn)) return;
        inBlock("sov0", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto flow = bind.view<float>(ARR::sovq);
            if (!holdsFlowCounts(bind)) return false;
            std::fill(flow.begin(), flow.end(), 0.0f);
            return true;
        });
        return;
    }
    // Has to come before common(), which binds this array.
    if (!defineRates(ngrid, status)) return;
    if (classes && balance && !classTables) {
        inBlock("sovgwfv", status, [&]() {
            Common c;
            if (!common(c)) return false;
            MEMORYMOD::Binding bind(status);
            auto classTable = bind.view<const int32_t>(ARR::gwvert);
            auto ground = bind.view<const float>(ARR::pavgela);
            auto classOf = bind.view<const int32_t>(ARR::pavgwi);
            auto elements = bind.view<const int32_t>(ARR::pavvsp);
            auto store = bind.view<int32_t>(ARR::vermosp);
            auto rows = bind.view<const float>(ARR::gwverm);
            if (!holdsFlowCounts(bind)) return false;
            auto work = chunk<float>(static_cast<int64_t>(rows.size()));
            if (!enoughSpace("SOVIER", status)) return false;
            std::copy(rows.begin(), rows.end(), work.begin());
            // The counts follow from the array lengths, two words per class and six reals per row:
            // 12 words mean 6 classes, 60 reals mean 10 rows.
            SOVGWV({.groundlevel = ground,
                    .classes = classOf,
                    .elements = elements,
                    .state = store,
                    .head = c.head,
                    .thickness = c.thickness,
                    .rate = c.rate,
                    .classrows = classTable,
                    .nclass = static_cast<int32_t>(classTable.size() / 2),
                    .worktable = work,
                    .nrows = static_cast<int32_t>(rows.size() / 6)},
                   time, static_cast<float>(dt), status);
            return status == 0;
        });
        if (status != 0) fail("sovgwv");
        // The balance path ends here, so neither the column rule nor the hand-down is applied to
        // its rates.
        return;
    }
    const std::string_view block = classes ? (classTables ? "sovgwfi" : "sovgwfu") : "sovgwf";
    inBlock(block, status, [&]() {
        Common c;
        if (!common(c)) return false;
        startRates(c.rate, status);
        if (status != 0) return false;
        bool handDown = true, columnRule = true;
        if (classes && classTables) {
            MEMORYMOD::Binding bind(status);
            auto ground = bind.view<const float>(ARR::pavgela);
            auto classOf = bind.view<const int32_t>(ARR::pavgwi);
            auto table = bind.view<const float>(ARR::pavgwfi);
            auto sealed = bind.view<const float>(ARR::pavrdf);
            if (!holdsFlowCounts(bind)) return false;
            // SOVGWFI takes the number of classes from the length of sealed, so it is cut to the
            // classes the table covers: 70 table reals allow 5.
            SOVGWFI(ground, classOf, table, sealed.first(std::min(sealed.size(), table.size() / 14)), c.head,
                    c.thickness, c.rate, status);
        } else if (classes) {
            MEMORYMOD::Binding bind(status);
            auto ground = bind.view<const float>(ARR::pavgela);
            auto classOf = bind.view<const int32_t>(ARR::pavgwi);
            if (!holdsFlowCounts(bind)) return false;
            // The concentrations of the lysimeter series go to "pavgwe".
            const RechargeFunctions& f = RECHARGE_FUNCTIONS;
            const int32_t nly = f.lysimeter && f.concentrationsPresent ? f.solutes : 0;
            std::span<float> lysimeter;
            if (nly > 0) {
                if (!exists(ARR::pavgwe)) {
                    int32_t index = 0;
                    MEMDEF(ARR::pavgwe, MEMORYMOD::kReal, 4, nly, std::max(ngrid, 1), 0, 0, index, status);
                    if (status != 0) return false;
                }
                MEMORYMOD::Binding concentrations(status);
                lysimeter = concentrations.view<float>(ARR::pavgwe);
                if (status != 0) return false;
                // SOVGWFU gets nly back by dividing this length by the number of volumes, so the
                // span must not be longer than their product: 3 series and 1000 volumes give 3000.
                lysimeter = lysimeter.first(std::min(lysimeter.size(), static_cast<size_t>(nly) * c.rate.size()));
            }
            SOVGWFU(ground, classOf, c.head, c.thickness, time, dt, c.rate, lysimeter, status);
            // Several volumes of a column may keep a rate from the functions.
            columnRule = false;
            handDown = RUN.control.wasim == 0 && !f.lysimeter;
        } else {
            MEMORYMOD::Binding bind(status);
            auto ground = bind.view<const float>(ARR::pavgel);
            auto table = bind.view<const float>(ARR::pavgwf);
            auto sealed = bind.view<const float>(ARR::pavrdf);
            if (!holdsFlowCounts(bind)) return false;
            SOVGWF(ground, table, sealed, c.head, c.thickness, c.rate, status);
        }
        if (status != 0) return false;
        // The column rule must run before the hand-down: run afterwards, it could clear rates that
        // SOVGWD had just given to volumes below.
        if (columnRule) SOVGWC(c.rate, c.thickness, c.divizu);
        if (handDown) SOVGWD(c.rate, c.head, c.bottom, c.thickness, c.kf, c.indst, c.index);
        return true;
    });
    if (status != 0) fail(block);
}
