// Boundary condition control: before the first time step every boundary
// node is evaluated once over the whole time list. For each interval its
// level and its flow at the interval's start and end are worked out,
// checked against the volume and the other nodes of the volume, and kept in
// the control tables.
#include "subbld_control.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "boundary_control.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/utilit90.h"
#include "series_context.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;
using RGVCONWORK::Walk;

// Fills the shared tables from scratch, with levels and flows for each object and mine flags for
// each node. The dimensions are entered after all three allocations have succeeded, and a failure
// leaves the tables empty, so a reader does not meet half-built ones. Negative counts give zero
// lengths.
bool allocateControlTables(int32_t objects, int32_t nodes, int32_t rows, int32_t& status) {
    ControlTables& t = CONTROL_TABLES;
    t = ControlTables{};
    const size_t r = static_cast<size_t>(std::max(rows, 0));
    if (!allocate(t.levels, static_cast<size_t>(std::max(objects, 0)) * r, kNoValue, "the control levels",
                  status) ||
        !allocate(t.flows, static_cast<size_t>(std::max(objects, 0)) * r, kNoValue, "the control flows",
                  status) ||
        !allocate(t.mineFlags, static_cast<size_t>(std::max(nodes, 0)) * r, 0, "the mine flags", status)) {
        t = ControlTables{};
        return false;
    }
    t.objects = objects;
    t.nodes = nodes;
    t.rows = rows;
    return true;
}

namespace {

// Values above this count as defined. The codes below lie under it, so defined() is false for them
// and they must be replaced before a level is tested.
constexpr float kDefined = -1e35f;
constexpr float kUpper = 1e35f;
constexpr float kBottomCode = -2e35f;
constexpr float kGroundCode = -3e35f;
constexpr float kHeadCode = -4e35f;

bool defined(float v) {
    return v > kDefined;
}

// The caption of the control's progress line.
std::string caption() {
    return FIXEDTEXT::fit(INSTALL.language == 1 ? "Check bound. cond." : "Randbed.-Kontrolle", 25);
}

// Reads a real per-volume array into a local copy.
bool copyOf(std::string_view name, int32_t nvol, std::vector<float>& copy, int32_t& status) {
    // The copy is sized to the volumes before the read. Either failure returns false, with the
    // cause left in status.
    if (!allocate(copy, static_cast<size_t>(nvol), 0.0f, name, status)) return false;
    return MEMORYMOD::readNamed(name, std::span<float>(copy), nvol, status);
}

// The state of one volume during the walk.
struct VolumeState {
    // Made anew for each volume in each interval and shared by that volume's nodes, so the two
    // flags tell a later node what an earlier one has already put in force.
    float hmin = 0.0f, top = 0.0f;
    bool firstKind = false, q = false;
};

// Runs setUp, walk and finish in that order on one Walk: setUp makes the copies and empty tables,
// walk fills the tables interval by interval, and finish hands the results on. All three report
// through the caller's status, so the Walk and the status must outlive the object.
class Control {
  public:
    Control(Walk& walk, int32_t& status) : w_(walk), status_(status) {}

    bool setUp(int32_t seriesRows);
    bool walk();
    bool finish(std::span<const int32_t> divizu, std::span<const int32_t> divindst,
                std::span<const float> pavsto, std::span<const int32_t> divindex,
                std::span<const int32_t> pavindst);

  private:
    struct Values {
        // Level and flow at the interval's start (1) and end (2). They begin at zero, which counts
        // as defined, so a node type that sets just a level is stored with flow 0 and not with a
        // missing flow.
        float h1 = 0.0f, h2 = 0.0f, q1 = 0.0f, q2 = 0.0f;
    };
    // Works out node n in volume v for the interval that ends at row k. State carries over from
    // the volume's earlier slots, so the result can depend on which nodes came before.
    bool evaluate(int32_t n, int32_t v, int32_t k, VolumeState& state, Values& out);
    void store(int32_t n, int32_t type, int32_t k, const Values& values);
    // The series values of node n at the interval's ends: levels, of which
    // a defined one is adjusted and an undefined one leaves no flow at its
    // end; or flows, of which an undefined one leaves no level.
    template <class Adjust>
    bool levelSeries(int32_t n, Values& o, Adjust adjust);
    bool flowSeries(int32_t n, Values& o);
    // Reports the volume once when a second value of a kind is in force.
    void conflict(int32_t v, bool& flag, int32_t message);
    bool river(int32_t n, int32_t& object);
    // Whether volume i has a soil class, which a seepage node's model of the
    // unsaturated zone takes; the classes are read on the first question.
    bool soil(size_t i);

    Walk& w_;
    int32_t& status_;
    RGVCONWORK::Mines mines_;
    float ta_ = 0.0f, tb_ = 0.0f;
    // One mark for each volume, kept through the whole walk and not reset between intervals, so a
    // lasting conflict is reported once and not at every time step.
    std::vector<uint8_t> reported_;
    // Mine flags at the start and end of the current interval, -1 for a defined level. Walk moves
    // the end flags to the start for the next interval.
    std::vector<int32_t> f1_, f2_;
    std::vector<std::string> rivers_;
    int32_t firstRiver_ = 0;
    bool message_ = false;
    bool oneColumnOrRow_ = false;
    std::vector<int32_t> soils_;
    bool soilsRead_ = false;
};

bool Control::soil(size_t i) {
    if (!soilsRead_) {
        // Set before the read, so a failed read is not tried again. The local status keeps such a
        // failure out of the run's status; the classes are then empty and every volume counts as
        // having none.
        soilsRead_ = true;
        int32_t status = 0;
        if (exists(ARR::pavboden) &&
            (!allocate(soils_, static_cast<size_t>(w_.nvol), 0, "the soil classes", status) ||
             !MEMORYMOD::readNamed(ARR::pavboden, std::span<int32_t>(soils_), w_.nvol, status)))
            soils_.clear();
    }
    return i < soils_.size() && soils_[i] != 0;
}

bool Control::setUp(int32_t seriesRows) {
    // 1. Local copies of the volumes' values, the placement, the river names.
    const int32_t N = w_.nvol;
    // Walk overwrites z and dz with the change records, which is why it works on copies and leaves
    // the registered arrays as they are.
    if (!copyOf(ARR::pavha, N, w_.ha, status_) || !copyOf(ARR::divzmn, N, w_.zmn, status_) ||
        !copyOf(ARR::divz, N, w_.z, status_) || !copyOf(ARR::divdz, N, w_.dz, status_))
        return false;
    if (exists(ARR::pavgela)) {
        if (!copyOf(ARR::pavgela, N, w_.ground, status_)) return false;
    } else {
        if (!allocate(w_.ground, static_cast<size_t>(N), 0.0f, "the ground levels", status_)) return false;
        // Without registered ground levels, the top of the volume stands in: a bottom of 40 and a
        // thickness of 5 give 45.
        for (size_t v = 0; v < w_.ground.size(); ++v) w_.ground[v] = w_.z[v] + w_.dz[v];
    }
    if (!allocate(w_.rgvrkl, static_cast<size_t>(w_.maxper) * static_cast<size_t>(N), 0, "the placement",
                  status_) ||
        !MEMORYMOD::readNamed(ARR::rgvrkl, std::span<int32_t>(w_.rgvrkl), int64_t{w_.maxper} * N, status_))
        return false;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    // Rivers are numbered after the three other kinds of object. With ns = 10, nw = 3 and nl = 2
    // the first river is object 16, and with nf = 2 the names of objects 16 to 17 are read.
    firstRiver_ = c.ns + c.nw + c.nl + 1;
    if (c.nf > 0) {
        std::string names(static_cast<size_t>(c.nf) * 12, ' ');
        const int32_t index = MEMORYMOD::required(ARR::georbn, status_);
        if (index == 0) return false;
        MEMRC1(index, names, firstRiver_, firstRiver_ + c.nf - 1, status_);
        if (status_ != 0) return false;
        // Each name takes a fixed 12 characters, and its place in the list plus firstRiver_ gives
        // the object number that river() returns.
        for (int32_t r = 0; r < c.nf; ++r) rivers_.push_back(names.substr(static_cast<size_t>(r) * 12, 12));
    }
    oneColumnOrRow_ = MODEL_SPOOL.m == 1 || MODEL_SPOOL.n == 1;

    // 2. The control tables, anew.
    if (!allocateControlTables(c.sum(), w_.nbn, w_.T(), status_)) return false;

    // 3. The series rows, read whole.
    RGVSERIES.times.clear();
    // Cleared even when there are no rows, so that no series of an earlier call remains in the
    // shared store.
    RGVSERIES.values.clear();
    if (seriesRows > 0) {
        if (!allocate(RGVSERIES.times, static_cast<size_t>(seriesRows), 0.0f, "the series times", status_) ||
            !allocate(RGVSERIES.values, static_cast<size_t>(seriesRows), 0.0f, "the series values",
                      status_) ||
            !MEMORYMOD::readNamed(ARR::georst, std::span<float>(RGVSERIES.times), seriesRows, status_) ||
            !MEMORYMOD::readNamed(ARR::georfw, std::span<float>(RGVSERIES.values), seriesRows, status_))
            return false;
    }

    // 4. The mines, the flags, the flooding nodes.
    mines_.select(w_);
    // The marks and flags need their full length here, because the walk indexes them by volume or
    // node number less one without checking.
    reported_.assign(static_cast<size_t>(N), 0);
    f1_.assign(static_cast<size_t>(w_.nbn), 0);
    f2_.assign(static_cast<size_t>(w_.nbn), 0);
    // The count must start at zero, since evaluate adds to it during the first interval and finish
    // sizes its tables by it.
    GRIMEX_FLOODING = GrimexFlooding{};
    return true;
}

// RGVRD fills both levels for the times ta_ and tb_, then each end is treated separately. A
// defined level passes through adjust and keeps flow 0; an undefined one stays as read and has its
// flow set to kNoValue. One end can therefore be in force while the other is not.
template <class Adjust>
bool Control::levelSeries(int32_t n, Values& o, Adjust adjust) {
    RGVRD(n, ta_, tb_, o.h1, o.h2, status_);
    if (status_ != 0) return false;
    for (auto [h, q] : {std::pair{&o.h1, &o.q1}, std::pair{&o.h2, &o.q2}}) {
        if (defined(*h)) {
            *h = adjust(*h);
        } else {
            *q = kNoValue;
        }
    }
    return true;
}

// The mirror of levelSeries. A level that the caller has set beforehand survives just at the ends
// where the flow is defined, so the caller must set its levels first.
bool Control::flowSeries(int32_t n, Values& o) {
    RGVRD(n, ta_, tb_, o.q1, o.q2, status_);
    if (status_ != 0) return false;
    if (!defined(o.q1)) o.h1 = kNoValue;
    if (!defined(o.q2)) o.h2 = kNoValue;
    return true;
}

// The first call for a kind merely raises the flag; a second one in the same volume and interval
// reports. The walk goes on afterwards so that other volumes can be reported too, and message_
// makes finish stop the run. The message's own status is dropped for the same reason.
void Control::conflict(int32_t v, bool& flag, int32_t message) {
    if (flag && reported_[static_cast<size_t>(v - 1)] == 0) {
        reported_[static_cast<size_t>(v - 1)] = 1;
        CatValues place;
        int32_t ignored = 0;
        CATMESS("RAVIER", message, volumePlace(place, v), ignored);
        message_ = true;
    }
    flag = true;
}

bool Control::river(int32_t n, int32_t& object) {
    std::string name(12, ' ');
    const int32_t index = MEMORYMOD::required(ARR::georbn, status_);
    if (index == 0) return false;
    MEMRC1(index, name, n, n, status_);
    if (status_ != 0) return false;
    // The river is found by the first three characters of the node's name, padded to the full 12:
    // a node "R01-005" looks for the river "R01". The river's stored name must match exactly,
    // blanks included.
    const std::string key = name.substr(0, 3) + std::string(9, ' ');
    for (size_t r = 0; r < rivers_.size(); ++r) {
        if (rivers_[r] == key) {
            object = firstRiver_ + static_cast<int32_t>(r);
            return true;
        }
    }
    // Only an inconsistency of the engine's own input leads here.
    CONSOLE::writeLine("");
    REPORTPAUSE("Program error River: Send an e-mail to UVTZ");
    status_ = 4;
    return false;
}

bool Control::evaluate(int32_t n, int32_t v, int32_t k, VolumeState& s, Values& out) {
    const size_t i = static_cast<size_t>(v - 1);
    // For a negative type the sign marks a link and the amount is the number of the next mine
    // node.
    int32_t type = w_.word(n, 1);
    // A linked mine node: no values of its own while a mine of its chain has
    // a level; where the chain ends at a mine without one, it is a mine
    // node of its own.
    if (type < 0) {
        bool linked = false;
        // Follows the links until a node has a level at row k or the type is no longer negative.
        // If node 7 holds -3 and node 3 holds -5, nodes 3 and 5 are asked in turn. The step count
        // ends the search if the links run in a circle.
        for (int32_t m = -type, steps = 0; m >= 1 && m <= w_.nbn && steps <= w_.nbn; ++steps) {
            if (defined(mines_.level(m, k))) {
                linked = true;
                break;
            }
            const int32_t next = w_.word(m, 1);
            if (next >= 0) break;
            m = -next;
        }
        if (linked) {
            out = {kNoValue, kNoValue, kNoValue, kNoValue};
            return true;
        }
        // Changed just in this local variable. The node's own word stays negative, so the chain is
        // looked at afresh in the next interval, where a mine may have gained or lost its level.
        type = 4;
    }
    // Must come before the record is used: what follows reads the shared series record as that of
    // node n.
    w_.current(n, v);
    // A reference and not a copy, so the words that type 9 replaces below are changed in the
    // shared record itself.
    std::vector<int32_t>& record = RGVSERIES.record;
    // The real in word w (1-based) of the current record.
    auto recordReal = [&](int32_t w) { return BOUNDARY::realWord(record[static_cast<size_t>(w - 1)]); };
    const bool constant = record[2] == 1;
    Values& o = out;
    o = Values{};

    switch (type) {
        case 1:
        case 4:
        case 8:
        case 10:
        case 11: {
            if (constant) {
                // Word 6 holds either a level or one of three codes, which stand for the volume's
                // bottom, ground level or head. The codes are compared exactly, and a resolved
                // level is written back in place of its code.
                const float code = recordReal(6);
                const float value = code == kBottomCode   ? w_.z[i]
                                    : code == kGroundCode ? w_.ground[i]
                                    : code == kHeadCode   ? w_.ha[i]
                                                          : code;
                if (value != code) w_.setReal(n, 6, value);
                // Types 10 and 11 take their level from word 10; for a series, the series value
                // then just tells whether that end is in force. The others are raised to the
                // volume's lowest level: with hmin = 12.0, a value of 10.5 becomes 12.0.
                o.h1 = o.h2 = type >= 10 ? recordReal(10) : std::max(s.hmin, value);
            } else if (!levelSeries(n, o, [&](float h) {
                           return type >= 10 ? recordReal(10) : std::max(s.hmin, h);
                       })) {
                return false;
            }
            // The interval's start alone decides whether the node counts as a fixed level. Type 11
            // is left out and may share a volume with another one.
            if (defined(o.h1) && type != 11) conflict(v, s.firstKind, 40);
            break;
        }
        // The zeros set above remain, so these types are stored with level 0 and flow 0.
        case 0:
        case 7:
            break;
        case 2:
            if (constant) {
                o.q1 = o.q2 = recordReal(6);
            } else if (!flowSeries(n, o)) {
                return false;
            }
            // A flow node joins the check for fixed levels when word 9 is above kDefined or word
            // 10 below kUpper. Without either, several flow nodes may share a volume.
            if (defined(o.q1) && (recordReal(9) > kDefined || recordReal(10) < kUpper))
                conflict(v, s.firstKind, 40);
            break;
        case 3:
        case 13: {
            // The level may fall neither below hmin nor below word 12. With hmin = 4, word 12 = 5
            // and word 6 = 4.5, the level is 5.
            const float base = std::max(s.hmin, recordReal(12));
            if (constant) {
                o.h1 = o.h2 = std::max(base, recordReal(6));
            } else if (!levelSeries(n, o, [&](float h) { return std::max(base, h); })) {
                return false;
            }
            // Type 13 has a flag of its own: two such nodes in a volume conflict with each other,
            // but not with a fixed level.
            if (type == 13 && defined(o.h1)) conflict(v, s.q, 110);
            break;
        }
        case 9: {
            // Set before flowSeries, which removes the level again at an end where the river's
            // flow is undefined.
            o.h1 = o.h2 = std::max({s.hmin, recordReal(12), recordReal(6)});
            int32_t object = 0;
            if (!river(n, object)) return false;
            // The node takes over words 4 and 5 of its river, so these must be in the record
            // before the flow is read. If word 4 is not positive, the flow stays 0.
            record[3] = w_.word(object, 4);
            record[4] = w_.word(object, 5);
            if (record[3] > 0 && !flowSeries(n, o)) return false;
            break;
        }
        case 12: {
            // Every node comes by in each interval, so counting in the first one alone gives the
            // number of nodes. The two checks below are likewise made once, before any later
            // change of bottom or thickness.
            if (k == 2) ++GRIMEX_FLOODING.count;
            if (constant) {
                o.h1 = o.h2 = recordReal(6);
            } else if (!levelSeries(n, o, [](float h) { return h; })) {
                return false;
            }
            if (k == 2 &&
                (std::fabs(w_.ground[i] - s.top) > 0.05f || std::fabs(recordReal(12) - s.top) > 0.05f)) {
                showObject("RAVIER", 30, n, status_);
                return false;
            }
            if (k == 2 && !soil(i)) {
                showObject("RAVIER", 85, n, status_);
                return false;
            }
            // The flow is still 0 here if the level at the start is defined, and kNoValue if
            // levelSeries found none.
            if (o.q1 != kNoValue) {
                o.h1 = std::max(w_.ground[i], o.h1);
                o.h2 = std::max(w_.ground[i], o.h2);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// Enters an interval in rows k - 1 and k. Row k - 1 already holds the end of the interval before,
// so a start value replaces it just where it is defined: if interval 2 left level 4 in row 2 and
// interval 3 starts undefined, row 2 keeps 4. Type is the node's unresolved word, so linked mines
// still arrive as negative.
void Control::store(int32_t n, int32_t type, int32_t k, const Values& o) {
    ControlTables& t = CONTROL_TABLES;
    const bool mine = type == 4 || type < 0;
    const bool single = type == 10 || type == 11;
    if (k == 2) {
        // Row 1 is the end of no interval, so it is written whether the value is defined or not.
        t.level(n, 1) = o.h1;
        if (mine) f1_[static_cast<size_t>(n - 1)] = defined(o.h1) ? -1 : 0;
        t.flow(n, 1) = o.q1;
        if (single) {
            t.level(n, 2) = t.flow(n, 2) = kNoValue;
            return;
        }
    } else {
        if (single) {
            // Types 10 and 11 keep their value in a single row, the first whose start is defined.
            // If that is row 4, it is written at k = 5; from k = 6 on, the search finds it and
            // adds nothing. Row k is left without a value until the next interval decides about
            // it.
            bool any = false;
            for (int32_t j = 1; j <= k - 2 && !any; ++j) any = defined(t.flow(n, j));
            if (!any) {
                t.level(n, k - 1) = o.h1;
                t.flow(n, k - 1) = o.q1;
            }
            t.level(n, k) = t.flow(n, k) = kNoValue;
            return;
        }
        if (defined(o.h1)) t.level(n, k - 1) = o.h1;
        if (defined(o.q1)) t.flow(n, k - 1) = o.q1;
    }
    t.level(n, k) = o.h2;
    if (mine) {
        const int32_t f = defined(o.h2) ? -1 : 0;
        // A level at the interval's end also flags its start, so a mine that first has a level in
        // row 4 is already flagged in row 3.
        if (f == -1) f1_[static_cast<size_t>(n - 1)] = -1;
        f2_[static_cast<size_t>(n - 1)] = f;
    }
    t.flow(n, k) = o.q2;
}

bool Control::walk() {
    const int32_t T = w_.T();
    Progress progress(caption());
    progress.at(0.0f);
    // The time-dependent parameter records from the first whose row is
    // above 1.
    size_t cursor = 0;
    const auto& records = CHANGE_LIST.records;
    while (cursor < records.size() && records[cursor].outputTime <= 1) ++cursor;

    // Interval k runs from row k - 1 to row k, so a time list with a single row has none and the
    // tables keep their initial values. The steps inside depend on their order: the nodes need the
    // bottoms of this row and the mines' levels for it.
    for (int32_t k = 2; k <= T; ++k) {
        // 1.
        progress.at(100.0f * static_cast<float>(k) / static_cast<float>(T));
        ta_ = w_.contim[static_cast<size_t>(k - 2)];
        tb_ = w_.contim[static_cast<size_t>(k - 1)];

        // 2. New bottoms and thicknesses from this row on.
        for (; cursor < records.size(); ++cursor) {
            const ChangeRecord& r = records[cursor];
            // The cursor stays on this record for a later interval, which relies on the records
            // being in ascending order of row.
            if (r.outputTime > k) break;
            if (r.outputTime < k) continue;
            const float bottom = r.zu, thickness = r.thickness;
            const int32_t v = r.key;
            // Two zeros mean no change. If either is set, both are taken over, so a record with
            // thickness 3 and bottom 0 does set the bottom to 0.
            if ((bottom != 0.0f || thickness != 0.0f) && v >= 1 && v <= w_.nvol) {
                w_.z[static_cast<size_t>(v - 1)] = bottom;
                w_.dz[static_cast<size_t>(v - 1)] = thickness;
            }
        }

        // 3. Open-cut mines.
        if (!mines_.interval(w_, k, status_)) return false;

        // 4. The nodes of every volume.
        for (int32_t v = 1; v <= w_.nvol; ++v) {
            // The slots are filled from the front, so an empty first one means a volume without
            // boundary nodes.
            if (w_.node(v, 0) == 0) continue;
            const size_t i = static_cast<size_t>(v - 1);
            VolumeState s;
            // Taken in every interval, since step 2 may have moved the bottom. A model with a
            // single column or row uses the volume's own bottom as the lowest level in place of
            // zmn.
            s.hmin = oneColumnOrRow_ ? w_.z[i] : w_.zmn[i];
            s.top = w_.z[i] + w_.dz[i];
            for (int32_t slot = 0; slot < w_.maxper; ++slot) {
                const int32_t n = w_.node(v, slot);
                if (n == 0) break;
                const int32_t type = w_.word(n, 1);
                Values values;
                // A failure ends the walk at once, unlike a conflict, which is collected until
                // finish.
                if (!evaluate(n, v, k, s, values)) return false;
                store(n, type, k, values);
            }
        }

        // 5. Mine flags.
        ControlTables& t = CONTROL_TABLES;
        // Rows k - 1 and k are both written, so row k - 1 receives any flag that this interval's
        // end has added to it. The end flags then become the start flags and are cleared; nodes
        // that are not mines stay at 0.
        for (int32_t n = 1; n <= w_.nbn; ++n) {
            const size_t m = static_cast<size_t>(n - 1);
            t.mineFlag(n, k - 1) = f1_[m];
            t.mineFlag(n, k) = f2_[m];
            f1_[m] = f2_[m];
            f2_[m] = 0;
        }
    }
    return true;
}

bool Control::finish(std::span<const int32_t> divizu, std::span<const int32_t> divindst,
                     std::span<const float> pavsto, std::span<const int32_t> divindex,
                     std::span<const int32_t> pavindst) {
    // 1. Two values of one kind in a volume at the same time.
    if (message_) {
        status_ = 4;
        return false;
    }
    // 2. - 3.
    GEOWORK(caption(), 100.0f);
    for (int32_t n = 1; n <= w_.nbn; ++n)
        if (w_.word(n, 1) < 0) w_.word(n, 1) = 4;
    // The mine flags become the time-limited activity table of the run.
    {
        const ControlTables& t = CONTROL_TABLES;
        TimeLimitedActivity& a = TIME_LIMITED_ACTIVITY;
        a = TimeLimitedActivity{};
        a.on.resize(t.mineFlags.size());
        // The mine flags use -1 for on, the activity table uses 1; the layout by node and row is
        // the same.
        for (size_t k = 0; k < t.mineFlags.size(); ++k) a.on[k] = t.mineFlags[k] == -1 ? 1 : 0;
        a.nodes = t.nodes;
        a.rows = t.rows;
    }
    // 4. The mines' parameter records.
    if (!mines_.handOver(w_, status_)) return false;
    // 5. The fault factors once more.
    PAVSTOWT(divizu, divindst, pavsto, divindex, pavindst, status_);
    if (status_ != 0) return false;

    // 6. The flooding nodes for GRIMEX.
    GrimexFlooding& g = GRIMEX_FLOODING;
    const int32_t n = g.count;
    if (RUN.control.grimexSecond && n > 0) {
        const size_t count = static_cast<size_t>(n);
        try {
            // Twelve numbers for each node: four corners with x, y and height.
            g.corners.assign(count * 12, 0.0);
            g.second.assign(2 * count, 0.0);
            g.zeros.assign(count, 0.0);
            g.tops.assign(count, 0.0);
        } catch (const std::exception&) {
            // Gives back whatever was obtained before the failure, so no partly sized tables
            // remain. The amount in the message is rounded up: for n = 100, 1400 / 1024 becomes 2.
            g = GrimexFlooding{};
            CatValues values;
            values.i((14 * n + 1023) / 1024);
            CATMESS("SOVIER", 10, values, status_);
            if (status_ == 0) status_ = 4;
            return false;
        }
        g.count = n;
        std::vector<float> z, dz;
        // Read again from the register, because the walk has put the changed bottoms and
        // thicknesses into its own copies.
        if (!copyOf(ARR::divz, w_.nvol, z, status_) || !copyOf(ARR::divdz, w_.nvol, dz, status_)) return false;
        int32_t j = 0;
        for (int32_t v = 1; v <= w_.nvol && j < n; ++v) {
            for (int32_t slot = 0; slot < w_.maxper; ++slot) {
                const int32_t node = w_.node(v, slot);
                if (node == 0) break;
                if (w_.word(node, 1) != 12) continue;
                ++j;
                // The running number j goes into word 2 of the node and is also its place in the
                // tables, which links the two. The numbering follows volumes, then slots.
                w_.word(node, 2) = j;
                const size_t i = static_cast<size_t>(v - 1);
                const double x = DIVIERDATA.xfv[i], y = DIVIERDATA.yfv[i];
                const double hx = 0.5 * DIVIERDATA.dxfv[i], hy = 0.5 * DIVIERDATA.dyfv[i];
                const double top = static_cast<double>(z[i] + dz[i]);
                // Counter-clockwise from the corner with the smallest x and y. With x = 100 and a
                // width of 20, hx is 10 and the corners lie at 90 and 110; all four get the height
                // of the volume's top.
                const double corners[4][2] = {
                    {x - hx, y - hy}, {x + hx, y - hy}, {x + hx, y + hy}, {x - hx, y + hy}};
                for (int32_t c = 0; c < 4; ++c) {
                    g.corner(j, c + 1, 1) = corners[c][0];
                    g.corner(j, c + 1, 2) = corners[c][1];
                    g.corner(j, c + 1, 3) = top;
                }
                g.tops[static_cast<size_t>(j - 1)] = top;
                if (j == n) break;
            }
        }
    }

    // 7. Drainage marks of river elements.
    if (exists(ARR::pavindgl)) {
        const int32_t rows = dimension(ARR::pavindgl, 1);
        std::vector<int32_t> drainage(static_cast<size_t>(std::max(rows, 0)) * 2);
        if (!readIntegers(ARR::pavindgl, drainage, status_)) return false;
        std::vector<int32_t>& marks = CONTROL_TABLES.drainageMarks;
        marks.assign(static_cast<size_t>(std::max(rows, 0)), 0);
        auto riverNode = [&](int32_t v) {
            for (int32_t slot = 0; slot < w_.maxper; ++slot) {
                const int32_t node = w_.node(v, slot);
                if (node == 0) break;
                if (w_.word(node, 1) == 9) return node;
            }
            return 0;
        };
        for (int32_t s = 1; s <= rows; ++s) {
            // The array is stored column by column, and the volume is in the second one: with 5
            // rows, row 2 has it at index 6. A number outside the model leaves the mark at 0.
            const int32_t v = drainage[static_cast<size_t>(rows + s - 1)];
            if (v <= 0 || v > w_.nvol) continue;
            int32_t found = riverNode(v);
            if (found == 0) {
                // The volumes below it.
                const int32_t* record = &divindst[static_cast<size_t>(v - 1) * 8];
                // The first word is a 1-based start in divindex, and the next five are lengths to
                // skip. A record starting 101, 1, 1, 1, 1, 1 gives 106, and a seventh word of 2
                // covers places 106 and 107.
                const int32_t first = record[0] + record[1] + record[2] + record[3] + record[4] + record[5];
                for (int32_t p = first; p < first + record[6] && found == 0; ++p) {
                    // The sign of an entry plays no part here. A zero ends the search, and numbers
                    // above nvol are passed over.
                    const int32_t e = std::abs(divindex[static_cast<size_t>(p - 1)]);
                    if (e == 0) break;
                    if (e <= w_.nvol) found = riverNode(e);
                }
            }
            // The river node's number with a minus sign, or 0 if neither the volume nor those
            // searched after it has one.
            marks[static_cast<size_t>(s - 1)] = -found;
        }
    }
    status_ = 0;
    return true;
}

}  // namespace

// Gathers the caller's arrays in a Walk and runs the control on it. georbg is the one array passed
// as writable; the nodes' records are changed in the course of the control.
void RGVCON(std::span<const float> kf, int32_t seriesRows, std::span<const int32_t> divindst,
            std::span<const int32_t> divindex, std::span<int32_t> georbg, std::span<const int32_t> pavindst,
            std::span<const float> pavsto, std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    Walk walk;
    walk.nbn = BOUNDARY_COUNTS.ns;
    walk.nvol = static_cast<int32_t>(divizu.size());
    // At least one slot, so that the placement has a row even if no boundary condition is counted.
    walk.maxper = std::max(BOUNDARY_COUNTS.maxbc, 1);
    walk.words = std::max(dimension(ARR::georbg, 1), 14);
    walk.georbg = georbg;
    walk.kf = kf;
    walk.divindst = divindst;
    walk.divindex = divindex;
    Control control(walk, status);
    const int32_t T = static_cast<int32_t>(elementCount(ARR::contim));
    // Each step runs only if the one before succeeded. The time list comes first, since the
    // intervals and the table sizes follow from it.
    const bool ok = allocate(walk.contim, static_cast<size_t>(T), 0.0f, "the time list", status) &&
                    MEMORYMOD::readNamed(ARR::contim, std::span<float>(walk.contim), 1, status) && control.setUp(seriesRows) && control.walk() &&
                    control.finish(divizu, divindst, pavsto, divindex, pavindst);
    if (!ok) {
        // Some failures return false without setting a status, so one is supplied here and the
        // caller always sees the failure.
        if (status == 0) status = 4;
        CATERR("rgvcon");
    }
}
