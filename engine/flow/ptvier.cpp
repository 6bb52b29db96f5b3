// Time-dependent parameter steps: the parameter-step records of the current
// row of the output-time list change single finite volumes, and the parts of
// the discretisation and of the well structures that depend on them are
// rebuilt before the sub-steps of the interval run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/input/recharge_input.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

constexpr float kNoTerrain = -1e38f;

// Fault factor of a record in direction d (0 x, 1 y, 2 z).
float faultFactor(const ChangeRecord& r, int32_t d) {
    return d == 0 ? r.stx : d == 1 ? r.sty : r.stz;
}
bool anyFault(const ChangeRecord& r) {
    return r.stx != 0.0f || r.sty != 0.0f || r.stz != 0.0f;
}

// The further volumes that carry copies of the values of volume M: the
// outer sub-volumes of a subdivided cell whose centre volume M is.
template <class F>
void forCopies(int32_t M, F f) {
    const auto& centres = DIVIERDATA.centreVolumes;
    const auto& subs = DIVIERDATA.subVolumes;
    const int64_t R = RUN.control.magnifierKind;
    for (size_t e = 0; e < centres.size(); ++e) {
        if (centres[e] != M) continue;
        for (int64_t p = 0; p < R * R; ++p) {
            const size_t at = static_cast<size_t>(static_cast<int64_t>(e) * R * R + p);
            if (at < subs.size() && subs[at] >= 1 && subs[at] != M) f(subs[at]);
        }
        return;
    }
}

// The Fortran form of an exponent field of width 11 and 4 decimals:
// "0.dddd" mantissa and a signed two-digit exponent.
std::string exponentField(float value) {
    char buffer[40];
    if (value == 0.0f) return "  0.0000E+00";
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    double mantissa = value / std::pow(10.0, exponent);
    if (std::fabs(std::round(std::fabs(mantissa) * 1e4) / 1e4) >= 1.0) {
        mantissa /= 10.0;
        ++exponent;
    }
    std::snprintf(buffer, sizeof buffer, "%7.4fE%+03d", mantissa, exponent);
    // Every single's exponent has two digits: the text fits its 11 places.
    std::string text = buffer;
    if (text.size() < 11) text = std::string(11 - text.size(), ' ') + text;
    return text;
}

// The record pass over one row: named arrays of the volumes and the sums of
// the storage message.
class RecordPass {
  public:
    RecordPass(std::span<int32_t> records, std::span<int32_t> entries, std::span<const int32_t> pavindst)
        : records_(records), entries_(entries), pavindst_(pavindst) {}

    bool firstRow(const ChangeRecord& r, int32_t& status);
    bool laterRow(const ChangeRecord& r, int32_t& status);
    bool terrainCheck(const ChangeRecord& r, int32_t& status);
    bool sums(int32_t& status);
    bool anyApplied() const { return applied_; }

  private:
    std::array<float, 6> changes_{};  // x old, x new, y old, y new, z old, z new
    double before_ = 0.0, after_ = 0.0;
    std::set<int32_t> noted_;  // the cells whose storage is noted (PTVIER 30)
    bool applied_ = false;
    std::span<int32_t> records_, entries_;
    std::span<const int32_t> pavindst_;

    // Element access of a per-volume named array of reals or doubles (the
    // volume and, with copies, its copies).
    template <class T>
    static void element(int32_t index, T& value, int32_t v, bool write, int32_t& status) {
        if constexpr (std::is_same_v<T, float>) {
            if (write)
                MEMWR1(index, std::span<const float>(&value, 1), v, v, status);
            else
                MEMRR1(index, std::span<float>(&value, 1), v, v, status);
        } else {
            if (write)
                MEMWD1(index, std::span<const double>(&value, 1), v, v, status);
            else
                MEMRD1(index, std::span<double>(&value, 1), v, v, status);
        }
    }
    template <class T = float>
    static T get(std::string_view name, int32_t v, int32_t& status) {
        T value{};
        element(MEMNR(name), value, v, false, status);
        return value;
    }
    template <class T>
    static bool put(std::string_view name, int32_t v, T value, bool copies, int32_t& status) {
        const int32_t index = MEMNR(name);
        if (index == 0) return true;
        element(index, value, v, true, status);
        if (copies) forCopies(v, [&](int32_t c) {
                if (status == 0) element(index, value, c, true, status);
            });
        return status == 0;
    }
    static bool putI(std::string_view name, int32_t v, int32_t value, int32_t& status) {
        const int32_t index = MEMNR(name);
        if (index == 0) return true;
        MEMWI1(index, std::span<const int32_t>(&value, 1), v, v, status);
        return status == 0;
    }

    bool faults(const ChangeRecord& r, bool anySign, int32_t& status);
    bool rechargeClass(int32_t M, float field, int32_t& status);
    float limitedKf(int32_t M, float kf);
    float gapLeakage(int32_t M, float leak);
    double stored(int32_t M, int32_t& status);
};

// Fault factors of the record's directions other than 0 into the volume's
// couplings; the couplings of a direction are counted over the entries with
// a neighbour (first row) or over every entry that is not 0 (later rows).
bool RecordPass::faults(const ChangeRecord& r, bool anySign, int32_t& status) {
    changes_.fill(1.0f);
    const int32_t M = r.key;
    const int32_t* rec = &records_[static_cast<size_t>(M - 1) * 8];
    int32_t coupling = pavindst_[static_cast<size_t>(M - 1)];
    int32_t entry = rec[0];
    const int32_t fault = MEMORYMOD::required(ARR::pavsto, status);
    if (fault == 0) return false;
    for (int32_t d = 0; d < 3; ++d) {
        const float factor = faultFactor(r, d);
        for (int32_t k = 0; k < rec[1 + d]; ++k, ++entry) {
            const int32_t e = entries_[static_cast<size_t>(entry - 1)];
            if (anySign ? e == 0 : e <= 0) continue;
            if (factor != 0.0f) {
                float old = 0.0f;
                MEMRR1(fault, std::span<float>(&old, 1), coupling, coupling, status);
                if (status == 0) MEMWR1(fault, std::span<const float>(&factor, 1), coupling, coupling, status);
                if (status != 0) return false;
                changes_[static_cast<size_t>(2 * d)] = old;
                changes_[static_cast<size_t>(2 * d + 1)] = factor;
            }
            ++coupling;
        }
    }
    bool changed = false;
    for (int32_t d = 0; d < 3; ++d) changed = changed || changes_[2 * d] != changes_[2 * d + 1];
    if (!changed) return true;
    CatValues v;
    volumePlace(v, M);
    for (float c : changes_) v.r(c);
    int32_t messageStatus = 0;
    CATMESS("PTVIER", 40, v, messageStatus);
    return true;
}

// A recharge class number: a class above the classes of the model, or
// undefined, is PTVIER 150.
bool RecordPass::rechargeClass(int32_t M, float field, int32_t& status) {
    const int32_t n = static_cast<int32_t>(std::lround(field));
    const bool table = exists(ARR::pavgwfi);
    const auto& functions = RECHARGE_FUNCTIONS.records;
    const int32_t classes = table ? dimension(ARR::pavgwfi, 3) : static_cast<int32_t>(functions.size());
    const bool defined = n >= 1 && n <= static_cast<int32_t>(functions.size()) &&
                         functions[static_cast<size_t>(n - 1)].defined;
    if (n > classes || (!table && n >= 1 && !defined)) {
        CatValues v;
        v.i(n);
        CATMESS("PTVIER", 150, v, status);
        if (status == 0) status = 4;
        return false;
    }
    return putI(ARR::pavgwi, M, n, status);
}

// kf within the limits of the cells' kf, as the model build holds them: a
// value below #kfmin takes it, with PAVIER 145 naming the volume and the
// value given; a value above the upper limit is PAVIER 140 with the line of
// the volume and the requested value.
float RecordPass::limitedKf(int32_t M, float kf) {
    const float lowest = RUN.control.kfMin;
    if (kf > 0.0f && belowConductivity(kf, lowest)) {
        CatValues v;
        volumePlace(v.i(1).r(lowest), M).r(kf);
        int32_t messageStatus = 0;
        CATMESS("PAVIER", 145, v, messageStatus);
    }
    kf = std::max(kf, lowest);
    const float limit = RUN.control.kfMax;
    if (!(kf > limit)) return kf;
    CatValues v;
    v.r(limit);
    int32_t messageStatus = 0;
    CATMESS("PAVIER", 140, v, messageStatus);
    const std::string line = SUBBLDWORK::elementLine(SUBBLDWORK::volumeCell(M), exponentField(kf));
    CATLIN(line);
    CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
    return limit;
}

// A leakage within the most that a gap between layers in contact takes,
// as the model build holds it: a larger one takes it, with PAVIER 146
// naming the volume and the value given.
float RecordPass::gapLeakage(int32_t M, float leak) {
    if (!RUN.control.advanc || !(leak > kMostGapLeakage)) return leak;
    CatValues v;
    volumePlace(v.i(1), M).r(leak);
    int32_t messageStatus = 0;
    CATMESS("PAVIER", 146, v, messageStatus);
    return kMostGapLeakage;
}

double RecordPass::stored(int32_t M, int32_t& status) {
    const float ne = get(exists(ARR::sovne) ? ARR::sovne : ARR::pavne, M, status);
    const float A = get(ARR::divdf, M, status);
    const double h = get<double>(ARR::solh, M, status);
    const float z = get(ARR::divz, M, status), m = get(ARR::divdz, M, status), s0 = get(ARR::pavs0, M, status);
    return storedVolume(h, z, m, A, ne, s0);
}

bool RecordPass::firstRow(const ChangeRecord& r, int32_t& status) {
    const int32_t M = r.key;
    if (anyFault(r)) return faults(r, false, status);
    changes_.fill(1.0f);
    const float recharge = r.gwn;
    if (exists(ARR::pavgwi) && (recharge >= 1.0f || recharge == 0.0f) && !rechargeClass(M, recharge, status))
        return false;
    if (float kf = r.kf; kf > 0.0f) {
        kf = limitedKf(M, kf);
        if (status != 0 || !put(ARR::pavkf, M, kf, false, status)) return false;
    }
    if (const float ne = r.pe; ne > 0.0f && !put(ARR::pavne, M, ne, false, status)) return false;
    if (const float ns = r.ps; ns > 0.0f && !put(ARR::pavns, M, ns, false, status)) return false;
    if (const float s0 = r.p0;
        s0 > 0.0f && !put(ARR::pavs0, M, cellStorage(s0, get(ARR::divdz, M, status)), false, status))
        return false;
    if (const float leak = gapLeakage(M, r.leak); leak > 0.0f && !put(ARR::pavleak, M, leak, false, status))
        return false;
    return true;
}

bool RecordPass::laterRow(const ChangeRecord& r, int32_t& status) {
    const int32_t M = r.key;
    applied_ = true;
    const bool fault = anyFault(r);
    if (fault) {
        if (!faults(r, true, status)) return false;
        if (r.zu == 0.0f && r.thickness == 0.0f) return true;
    }
    const float kfField = r.kf;
    if (kfField == -1.0f) {
        // A terrain record: recharge class and terrain only.
        if (!rechargeClass(M, r.gwn, status)) return false;
        return put(ARR::pavgela, M, r.gel, false, status);
    }
    PARAMETERS_CHANGED = true;
    const double before = stored(M, status);
    if (status != 0) return false;
    before_ += before;
    const float h = static_cast<float>(get<double>(ARR::solh, M, status));
    const float bottom = r.zu, thickness = r.thickness;
    if (!put(ARR::divz, M, bottom, true, status) || !put(ARR::divdz, M, thickness, true, status)) return false;
    if (exists(ARR::divdzm)) {
        const std::array<float, 3> layers{thickness, 0.0f, 0.0f};
        auto writeLayers = [&](int32_t v) {
            if (status == 0) MEMWR1(MEMORYMOD::required(ARR::divdzm, status), layers, 3 * v - 2, 3 * v, status);
        };
        writeLayers(M);
        forCopies(M, writeLayers);
        if (status != 0) return false;
    }
    if (!put(ARR::pavgela, M, kNoTerrain, false, status)) return false;
    const float kf = limitedKf(M, r.kf);
    if (status != 0 || !put(ARR::pavkf, M, kf, true, status)) return false;
    float ne = r.pe, ns = r.ps;
    float derivedNe = 0.0f, derivedNs = 0.0f;
    PAVKFN(kf, derivedNe, derivedNs);
    if (ne == 0.0f) ne = derivedNe;
    if (ns == 0.0f) ns = derivedNs;
    if (!put(ARR::pavne, M, ne, true, status) || !put(ARR::pavns, M, ns, true, status)) return false;
    if (const float s0 = r.p0; s0 > 0.0f && !put(ARR::pavs0, M, cellStorage(s0, thickness), true, status))
        return false;
    const float headField = r.h;
    const float head = headField > -5e37f ? headField : std::max(h, bottom);
    if (exists(ARR::traeig) && r.mig != 0.0f) {
        // The concentration of the first component: element M of the
        // volumes x components arrays of doubles.
        const double c = r.mig;
        for (std::string_view array : {ARR::traeig, ARR::traeigs}) {
            const int32_t index = MEMNR(array);
            if (index == 0) continue;
            MEMWD1(index, std::span<const double>(&c, 1), M, M, status);
            if (status != 0) return false;
        }
    }
    if (exists(ARR::pavkfs)) {
        const std::array<float, 3> kfs{kf, kf, kf}, nes{ne, ne, ne};
        MEMWR1(MEMORYMOD::required(ARR::pavkfs, status), kfs, 3 * M - 2, 3 * M, status);
        if (status == 0) MEMWR1(MEMORYMOD::required(ARR::pavnes, status), nes, 3 * M - 2, 3 * M, status);
        if (status != 0 || !put(ARR::pavkf, M, kf, false, status) || !put(ARR::sovne, M, ne, false, status) ||
            !put(ARR::pavkfv, M, kf, false, status))
            return false;
    }
    // A recharge class acts with the classes of the terrain table: without
    // them the field is passed over, as in a row at the start.
    const float recharge = r.gwn;
    if (recharge >= 1.0f) {
        if (exists(ARR::pavgwi) && !rechargeClass(M, recharge, status)) return false;
    } else if (recharge > -100.0f) {
        if (!exists(ARR::pavgwn)) {
            int32_t index = 0;
            MEMORYMOD::store().zeroFill = true;
            MEMDEF(ARR::pavgwn, MEMORYMOD::kReal, 4, DIVIERDATA.nvol, 0, 0, 0, index, status);
            MEMORYMOD::store().zeroFill = false;
            if (status != 0) return false;
        }
        // The sealed shares are the volumes' own only beside their own depth
        // tables; beside the classes' tables they are the classes'.
        if (!put(ARR::pavgwn, M, recharge, true, status) ||
            (!exists(ARR::pavgwfi) && !put(ARR::pavrdf, M, 100.0f, false, status)))
            return false;
    }
    if (!put(ARR::sovh, M, head, true, status) || !put<double>(ARR::solh, M, head, true, status) ||
        !put(ARR::sovha, M, head, true, status) || !put<double>(ARR::solha, M, head, true, status))
        return false;
    if (const int32_t isotm = r.isoth; isotm > 0) {
        auto& topics = PAVIERDATA.isolineTopics;
        if (static_cast<size_t>(M) <= topics.size()) topics[static_cast<size_t>(M - 1)] = isotm;
    }
    if (const int32_t iso = r.isot; iso > 0 && !putI(ARR::paviso, M, iso, status)) return false;
    if (PAVIERDATA.codesAllocated && PAVIERDATA.volumeCodes.size() >= static_cast<size_t>(M) * 4) {
        std::string code;
        MOVITC(std::span<const int32_t>(&r.gwl, 1), code, 4);
        PAVIERDATA.volumeCodes.replace(static_cast<size_t>(M - 1) * 4, 4, code);
    }
    if (const float leak = gapLeakage(M, r.leak); leak > 0.0f && !put(ARR::pavleak, M, leak, false, status))
        return false;
    const float terrain = r.gel;
    if (!put(ARR::pavgela, M, terrain == 0.0f ? kNoTerrain : terrain, false, status)) return false;

    const double after = stored(M, status);
    if (status != 0) return false;
    after_ += after;
    const double length = intervalEnd() - intervalStart();
    if (!put<double>(ARR::sovqzp, M, length > 0.0 ? (after - before) / length : 0.0, false, status)) return false;
    WATER_BALANCE.releasedStorage += before - after;
    CatValues v;
    volumePlace(v, M).r(static_cast<float>(before)).r(static_cast<float>(after));
    int32_t messageStatus = 0;
    CATMESS("PTVIER", 30, v, messageStatus);
    noted_.insert(M);
    // The balance areas of the volume and the whole model are marked as
    // changed by a parameter step.
    if (const int32_t bil = MEMNR(ARR::geobil96); bil != 0) {
        std::vector<int32_t> areas;
        if (exists(ARR::pavbin)) {
            std::array<int32_t, 3> bin{};
            MEMRI1(MEMORYMOD::required(ARR::pavbin, status), bin, 3 * M - 2, 3 * M, status);
            if (status != 0) return false;
            for (int32_t b : bin)
                if (b != 0) areas.push_back(b);
        }
        const int32_t rows = dimension(ARR::geobil96, 1), last = dimension(ARR::geobil96, 2);
        areas.push_back(last);
        for (int32_t a : areas) {
            if (a < 1 || a > last) continue;
            const int32_t at = (a - 1) * rows + 1;
            double value = 0.0;
            MEMRD1(bil, std::span<double>(&value, 1), at, at, status);
            value = -std::fabs(value);
            if (status == 0) MEMWD1(bil, std::span<const double>(&value, 1), at, at, status);
            if (status != 0) return false;
        }
    }
    return true;
}

bool RecordPass::terrainCheck(const ChangeRecord& r, int32_t& status) {
    if (r.kf != -1.0f) return true;
    const int32_t M = r.key;
    const float top = get(ARR::divz, M, status) + get(ARR::divdz, M, status);
    if (status != 0) return false;
    if (!(r.gel < top)) return true;
    if (!put(ARR::pavgela, M, top, false, status)) return false;
    CatValues v;
    volumePlace(v, M).r(top);
    int32_t messageStatus = 0;
    CATMESS("PTVIER", 130, v, messageStatus);
    return true;
}

// The total of the stored water of the cells noted at this time, after
// every later row that applied a record, changed or not: PTVIER 35 with
// their count (0 for rows of terrain or fault factors alone), 36 for the
// one cell noted just before it.
bool RecordPass::sums(int32_t& status) {
    CatValues v;
    const bool one = noted_.size() == 1;
    if (!one) v.i(static_cast<int32_t>(noted_.size()));
    v.r(static_cast<float>(before_)).r(static_cast<float>(after_));
    int32_t messageStatus = 0;
    CATMESS("PTVIER", one ? 36 : 35, v, messageStatus);
    return status == 0;
}

}  // namespace

void PTREAD(std::span<int32_t> divindst, std::span<int32_t> divindex, std::span<const int32_t> pavindst,
            int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("ptread"); };
    PARAMETERS_CHANGED = false;
    if (exists(ARR::divindem)) {
        MEMCOP(MEMORYMOD::required(ARR::divindem, status), MEMORYMOD::required(ARR::divindex, status), status);
        if (status != 0) return fail();
    }
    const int32_t row = CURRENT_INTERVAL.row;
    RecordPass pass(divindst, divindex, pavindst);
    if (row == 1) {
        for (const auto& r : CHANGE_LIST.records)
            if (r.outputTime == row && !pass.firstRow(r, status)) return fail();
        return;
    }
    if (!exists(ARR::sovqzp)) {
        int32_t index = 0;
        MEMORYMOD::store().zeroFill = true;
        MEMDEF(ARR::sovqzp, MEMORYMOD::kDouble, 8, DIVIERDATA.nvol, 0, 0, 0, index, status);
        MEMORYMOD::store().zeroFill = false;
        if (status != 0) return fail();
    }
    for (const auto& r : CHANGE_LIST.records)
        if (r.outputTime == row && !pass.laterRow(r, status)) return fail();
    for (const auto& r : CHANGE_LIST.records)
        if (r.outputTime == row && !pass.terrainCheck(r, status)) return fail();
    if (!pass.sums(status)) return fail();
    if (pass.anyApplied() && exists(ARR::solbuf)) {
        MEMDEL(MEMORYMOD::required(ARR::solbuf, status), status);
        if (status != 0) return fail();
    }
}

void PTVIER(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("ptvier"); };
    GEOTIME(1, "ptvier");
    const int32_t nv = DIVIERDATA.nvol;
    // 1. The records of the row.
    bool ok = inBlock("ptvier", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto records = bind.view<int32_t>(ARR::divindst);
        auto entries = bind.view<int32_t>(ARR::divindex);
        auto pavindst = bind.view<const int32_t>(ARR::pavindst);
        if (status != 0 || !enoughSpace("PTVIER", status)) return false;
        PTREAD(records, entries, pavindst, status);
        return status == 0;
    });
    if (!ok) return fail();
    // 2. Coupling coefficients and geometry for the new elevations.
    ok = inBlock("divdco", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto records = bind.view<int32_t>(ARR::divindst);
        auto entries = bind.view<int32_t>(ARR::divindex);
        if (!SUBRUNWORK::holdsFlowCounts(bind, records)) return false;
        auto z = chunk<float>(nv);
        auto thickness = chunk<float>(nv);
        auto pairs = chunk<int32_t>(2 * int64_t{DIVIERDATA.forwardConnections});
        auto result = chunk<float>(nv);
        auto ground = chunk<float>(nv);
        if (!enoughSpace("DIVIER", status)) return false;
        DIVDCO(records, entries, z, thickness, pairs, result, ground, status);
        if (status == 0)
            ZOBEN(
                records, entries, z, thickness,
                [](CatValues& values, int32_t v) -> CatValues& { return volumePlace(values, v); }, status);
        return status == 0;
    });
    if (!ok) return fail();
    // 3. Vertical contacts (warnings only).
    if (exists(ARR::pavleak)) {
        ok = inBlock("pavtkl", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto leak = bind.view<float>(ARR::pavleak);
            auto records = bind.view<const int32_t>(ARR::divindst);
            auto entries = bind.view<const int32_t>(ARR::divindex);
            auto z = bind.view<const float>(ARR::divz);
            auto dz = bind.view<const float>(ARR::divdz);
            auto df = bind.view<const float>(ARR::divdf);
            auto kf = bind.view<const float>(ARR::pavkf);
            if (!SUBRUNWORK::holdsFlowCounts(bind, records)) return false;
            PAVTKL(leak, records, entries, z, dz, df, kf, status);
            status = 0;
            return true;
        });
        if (!ok) return fail();
    }
    // 4. The flow system for the new couplings.
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    int32_t index = 0;
    MEMDEF(ARR::solad, MEMORYMOD::kDouble, 8, std::max(c.nk(), 1), 0, 0, 0, index, status);
    if (status != 0) return fail();
    if (c.nw() != 0) {
        ok = inBlock("bgvind", status, [&]() {
            // Two unknowns per coupling.
            auto couplings = chunk<int32_t>(2 * int64_t{std::max(c.nk(), 1)});
            auto entriesW = chunk<int32_t>(c.nw());
            auto elements = chunk<int32_t>(c.nl());
            if (!enoughSpace("BGVIER", status)) return false;
            BGVIND(couplings, entriesW, elements, c.nr, c.nw(), c.nl(), status);
            return status == 0;
        });
        if (!ok) return fail();
    } else {
        MEMDEF(ARR::solind, MEMORYMOD::kInteger, 4, 2, std::max(c.nk(), 1), 0, 0, index, status);
        if (status == 0 && c.nk() > 0) MEMCOP(MEMORYMOD::required(ARR::divind, status), index, status);
        if (status != 0) return fail();
    }
    // 5. Effective screens of the wells and waters for the new geometry.
    if (c.nwb >= 1) {
        ok = inBlock("brgvied", status, [&]() {
            BRGVIED(status);
            return status == 0;
        });
        if (!ok) return fail();
    }
    // 6. Recharge per volume from the recharge classes.
    if (exists(ARR::pavgwi)) {
        const GridExtents grid = gridExtents();
        ok = inBlock("pavgwci", status, [&]() {
            auto mask = chunk<uint8_t>(int64_t{magnifierCount() + 1} * std::max(grid.columns, 1) *
                                       std::max(grid.rows, 1));
            auto classes = chunk<int32_t>(nv);
            auto rates = chunk<float>(nv);
            auto dz = chunk<float>(nv);
            MEMORYMOD::Binding bind(status);
            auto divizu = bind.view<const int32_t>(ARR::divizu);
            if (status != 0 || !enoughSpace("SOVIER", status)) return false;
            std::fill(mask.begin(), mask.end(), uint8_t{0});
            PAVGWCI(classes, rates, mask, grid.columns, grid.rows, divizu, dz, status);
            return status == 0;
        });
        if (!ok) return fail();
    }
    // 7. The connection flows begin anew.
    MEMDEF(ARR::sovrat, MEMORYMOD::kReal, 4, std::max(c.nr, 1), 0, 0, 0, index, status);
    if (status != 0) return fail();
    GEOTIME(2, "ptvier");
}
