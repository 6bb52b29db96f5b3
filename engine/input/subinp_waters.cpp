// The waters table ("#gewaes", "#waters"): READGEWA connects waters and
// river reaches with the boundaries they lead to (the waters list) and wells
// with river elements (the well-river couplings).
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_boundary.h"
#include "subinp_grid.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"
#include "waters_list.h"
#include "well_river_couplings.h"

namespace {

// Turns the rows of the waters table into two global lists, WATERS and WELL_RIVER_COUPLINGS.
// READGEWA loads the boundary names and records first, because the row handler it passes to
// READTABLE looks up names and bed elevations in them. A name's position in the index decides what
// a row is: the first ns positions are boundary cells, the next nw wells, the next nl lakes and
// the rest river reaches. Faulty rows are reported and reading goes on, so one run shows several
// faults; the reader then ends with status -1. Only a table without faults is put in order by
// orderWaters and has its couplings stored.
constexpr std::string_view kRoutine = "readgewa";

// The fields of the waters table: the junction, the element's name and
// cell, its overflow height, its rates and heads, the span of the coupling
// (dates in a run in calendar dates, else times), com.
constexpr auto kWaterFields = std::to_array<FieldRequest>({{"von", kFieldText, true},
                                                           {"name", kFieldText, true},
                                                           {"lupe", kFieldText, true},
                                                           {"is", kFieldInteger, true},
                                                           {"jz", kFieldInteger, true},
                                                           {"mg", kFieldInteger, true},
                                                           {"hueber", kFieldReal, false},
                                                           {"qmax", kFieldReal, false},
                                                           {"qmaxe", kFieldInteger, false},
                                                           {"faktdrv", kFieldReal, false},
                                                           {"faktdrve", kFieldInteger, false},
                                                           {"heinlauf", kFieldReal, false},
                                                           {"hauslauf", kFieldReal, false}});
constexpr auto kComField = std::to_array<FieldRequest>({{"com", kFieldText, false}});
constexpr INPUTFIELDS::List kDatedFields{TABLEFIELDS::join(
    TABLEFIELDS::join(kWaterFields,
                      std::to_array<FieldRequest>({{"datuma", kFieldDate, false}, {"datume", kFieldDate, false}})),
    kComField)};
constexpr INPUTFIELDS::List kTimedFields{TABLEFIELDS::join(
    TABLEFIELDS::join(kWaterFields,
                      std::to_array<FieldRequest>({{"zeita", kFieldReal, false}, {"zeite", kFieldReal, false}})),
    kComField)};
constexpr int32_t kVon = kDatedFields.slot("von"), kName = kDatedFields.slot("name"), kLupe = kDatedFields.slot("lupe"),
                  kIs = kDatedFields.slot("is"), kJz = kDatedFields.slot("jz"), kMg = kDatedFields.slot("mg"),
                  kHueber = kDatedFields.slot("hueber"), kQmax = kDatedFields.slot("qmax"),
                  kQmaxe = kDatedFields.slot("qmaxe"), kFakt = kDatedFields.slot("faktdrv"),
                  kFakte = kDatedFields.slot("faktdrve"), kHein = kDatedFields.slot("heinlauf"),
                  kHaus = kDatedFields.slot("hauslauf"), kStart = kDatedFields.slot("datuma"),
                  kEnd = kDatedFields.slot("datume"), kCom = kDatedFields.slot("com");
// The handler reads the span through kStart and kEnd whichever of the two lists was requested, so
// both must hold the span in the same slots. A field inserted ahead of the span in one list alone
// stops the build here.
static_assert(kTimedFields.slot("zeita") == kStart && kTimedFields.slot("zeite") == kEnd);

// The text of a fault of the table, in the language of the run.
std::string fault(std::string_view english, std::string_view german) {
    return std::string(INSTALL.language == 1 ? english : german);
}

// Puts the records whose water is a lake and whose node is a river reach at
// the end of the list, in the order in which they appear.
void orderWaters(std::vector<WatersRecord>& list) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t n = static_cast<int32_t>(list.size());
    std::vector<uint8_t> marked(list.size(), 0);
    std::vector<WatersRecord> side;
    for (int32_t i = 0; i < n; ++i) {
        const WatersRecord& r = list[static_cast<size_t>(i)];
        // The water number already counts from the first lake, while the node is a position in the
        // whole name index, so the cells and wells are taken off before it is compared with nl.
        if (r.water <= bc.nl && r.node - (bc.ns + bc.nw) > bc.nl) {
            marked[static_cast<size_t>(i)] = 1;
            side.push_back(r);
        }
    }
    if (side.empty()) return;
    // Working from the back, each place p takes the first marked record still ahead of it, until
    // the marked ones fill the end of the list. The swaps also move unmarked records: with L1, A,
    // L2, B (L marked) the pass gives B, A, L2, L1.
    for (int32_t p = n - 1; p >= 0; --p) {
        for (int32_t q = 0; q < p; ++q) {
            if (marked[static_cast<size_t>(q)] == 0) continue;
            std::swap(list[static_cast<size_t>(q)], list[static_cast<size_t>(p)]);
            std::swap(marked[static_cast<size_t>(q)], marked[static_cast<size_t>(p)]);
            break;
        }
    }
    // The swaps may have turned the marked records round, so the block is overwritten from the
    // copy in table order: B, A, L2, L1 becomes B, A, L1, L2.
    const auto first = std::find(marked.begin(), marked.end(), uint8_t{1}) - marked.begin();
    std::copy(side.begin(), side.end(), list.begin() + first);
}

}  // namespace

// The caller owns area; as many names as fit are written to it, and a shorter buffer only gets
// fewer. On return a positive status is a failure that ended the reading, and -1 means that rows
// were refused.
void READGEWA(Folder, Folder, int32_t& entry, std::span<int32_t> area, int32_t& status) {
    status = 0;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    // With ns = 100, nw = 5 and nl = 2 this is 105: position 106 is water 1, a lake, and position
    // 108 is water 3, a reach.
    const int32_t heads = bc.ns + bc.nw;  // the last position before the water heads
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    // The names into the caller's buffer, three words each.
    for (int32_t j = 1; j <= std::min<int32_t>(names.size(), static_cast<int32_t>(area.size() / 3)); ++j)
        MOVCTI(names.name(j), area.subspan(static_cast<size_t>(j - 1) * 3, 3), 12);
    // The boundary records, for the junctions of rivers.
    std::vector<int32_t> records;
    const int32_t georbg = MEMNR(ARR::georbg);
    const int32_t words = BOUNDARY::recordWords();
    if (georbg > 0) {
        records.resize(static_cast<size_t>(words) * static_cast<size_t>(std::max(bc.sum(), 0)));
        MEMRDI(georbg, records, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    // Word w of the record of position j, both counted from 1. Without the boundary array, or past
    // its end, the word is 0, so callers need no check of their own.
    auto recordWord = [&](int32_t j, int32_t w) {
        const size_t at =
            static_cast<size_t>(j - 1) * static_cast<size_t>(words) + static_cast<size_t>(w - 1);
        return at < records.size() ? records[at] : 0;
    };

    const bool calendar = MODEL_TIME.timeUnit == 6;
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    if (calendar) INPUTFIELDS::request(table, kDatedFields);
    else INPUTFIELDS::request(table, kTimedFields);
    const float runStart = static_cast<float>(MODEL_TIME.startTime);
    const float runEnd = static_cast<float>(MODEL_TIME.runLength);
    const double rate = BOUNDARY::rateFactor();
    std::vector<WatersRecord> waters;
    struct Coupling {
        int32_t well, element;
        float start, end;
    };
    std::vector<Coupling> couplings;
    bool error = false;
    // Messages about rows get their own status, so that a refused row does not end the reading;
    // the error flag carries the refusal to the end.
    int32_t warnStatus = 0;
    float reference = 0.0f;  // bed elevation of the last junction's river element
    auto reject = [&](int32_t number, const CatValues& values = CatValues()) {
        INPWAR(number, values, warnStatus);
        error = true;
    };
    auto reject676 = [&](std::string_view english, std::string_view german) {
        CatValues values;
        values.a(fault(english, german), 40);
        reject(676, values);
    };
    // A time field: its value in the model's time unit or its date; given
    // tells whether it is not empty.
    auto timeOf = [&](int32_t s, bool& given) {
        const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(s)];
        if (calendar) {
            given =
                r.textValue.size() >= 2 && !FIXEDTEXT::isBlank(std::string_view(r.textValue).substr(0, 2));
            return given ? BOUNDARY::modelTime(0.0, r.textValue) : 0.0f;
        }
        // An empty number field reads as 0, so a time of 0 cannot be told from none and counts as
        // not given.
        given = r.realValue != 0.0;
        return BOUNDARY::modelTime(r.realValue, "");
    };

    READTABLE(
        table,
        [&](int32_t, int32_t&) {
            const auto& q = DBASE::REQUEST;
            int32_t k = 0;
            if (!rowMagnifier(kLupe, k)) return reject676("Boundary condition name", "RB-Name");
            const char code = BOUNDARY::codeOf(k);
            const int32_t is = q[kIs].intValue;
            const std::string node = BOUNDARY::partName(BOUNDARY::stem(q[kName].textValue), code, is,
                                                        q[kJz].intValue, q[kMg].intValue, is >= 1);
            const std::string von = FIXEDTEXT::fit(q[kVon].textValue, 12);
            // The search starts behind the cells. A result up to heads, or 0 for no match, leaves
            // the row to the well branch below.
            const int32_t head = names.find(von, bc.ns + 1, bc.sum());
            if (head > heads) {
                // A water or reach leads to a boundary.
                const int32_t v = head - heads;
                const int32_t p = names.find(node);
                const int32_t target =
                    names.find(FIXEDTEXT::fit(q[kName].textValue, 12), heads + 1, bc.sum());
                if (p == 0 || target == 0) {
                    // In a sub-model the row is dropped without a message when its node or target
                    // is not among the boundaries; elsewhere this is a fault.
                    if (!MODEL_SECTION.subModel) reject(680);
                    return;
                }
                const int32_t g = target - heads;
                const bool toReach = g > bc.nl;
                const bool toCell = p <= bc.ns;
                const double qmax = BOUNDARY::scaled(q[kQmax].realValue, q[kQmaxe].intValue);
                if (v <= bc.nl) {
                    // A lake may lead to a reach only from a node that is not a boundary cell.
                    if (toReach && toCell) return reject676("Coupling", "Kopplung");
                } else if (toCell) {
                    // A junction: the reach flows into a river element.
                    const std::string stem = von.substr(0, 3);
                    // The junction's river element is sought among the cells whose names share the
                    // first three characters of "von" and whose record has 9 in word 1. The loop
                    // does not stop at a match, so the last such cell counts.
                    for (int32_t j = 1; j <= bc.ns; ++j)
                        if (names.name(j).compare(0, 3, stem) == 0 && recordWord(j, 1) == 9)
                            reference = BOUNDARY::realWord(recordWord(j, 12));
                    // The reach's own bed must not lie above the bed it flows into, unless the row
                    // gives a positive QMAX.
                    if (BOUNDARY::realWord(recordWord(p, 12)) > reference && qmax <= 0.0)
                        return reject676("Decreasing river beds? Or set QMAX > 0",
                                         "Sohllagen fallend? Alternativ QMAX > 0 setzen");
                    // A reach may only flow into a water with a smaller number: 5 into 3, but not
                    // into 5 or 7. Junction rows alone can therefore never form a ring.
                    if (g >= v) {
                        CatValues values;
                        values.a(von.substr(0, 4), 4).a(FIXEDTEXT::fit(q[kName].textValue, 4), 4);
                        return reject(677, values);
                    }
                } else if (toReach) {
                    return reject676("Coupling", "Kopplung");
                }
                WatersRecord r;
                r.water = v;
                r.node = p;
                r.discharge = qmax / rate;
                bool given = false;
                float start = timeOf(kStart, given);
                if (!given) start = runStart;
                float end = timeOf(kEnd, given);
                if (!given) end = runEnd;
                // The order is tested before the span is cut to the run, so that only a
                // contradictory row is refused. An end before the run start is also refused when
                // the start is left empty, since the run start then stands in for it.
                if (!(start < end)) return reject676("Date", "Datum");
                start = std::max(start, runStart);
                end = std::min(end, runEnd);
                const double hueber = q[kHueber].realValue;
                r.factor = BOUNDARY::scaled(q[kFakt].realValue, q[kFakte].intValue);
                // Overflow height and factor are accepted for lakes only.
                if (v > bc.nl && (hueber != 0.0 || r.factor != 0.0))
                    return reject676("h | f .ne. 0", "h | f .ne. 0");
                // A height of 0 means not given and is stored as kNoValue, so a level of exactly 0
                // cannot be entered.
                auto orNone = [](double value) {
                    return value == 0.0 ? static_cast<double>(kNoValue) : value;
                };
                r.level = orNone(hueber);
                r.inflow = orNone(q[kHein].realValue);
                r.outflow = orNone(q[kHaus].realValue);
                r.start = start;
                r.end = end;
                r.comment = FIXEDTEXT::fit(q[kCom].textValue, 20);
                // A span wholly outside the run is dropped without a message. In a run from 0 to
                // 100, a row from 80 to 150 is kept as 80 to 100, while one from 120 to 150
                // becomes 120 to 100 and is left out.
                if (end > start) waters.push_back(r);
                return;
            }
            // A well coupled with a river element.
            const int32_t wellHead = names.findPrefix(von.substr(0, 3), bc.ns + 1, heads);
            const int32_t element = names.find(node, 1, bc.nfe);
            if (wellHead == 0 || element == 0) return reject676("Coupling", "Kopplung");
            bool given = false;
            float start = timeOf(kStart, given);
            float end = timeOf(kEnd, given);
            // Here the converted value decides, not the given flag: 0 stands for the run's start
            // or end. Unlike the spans of the waters, these are neither checked for order nor cut
            // to the run.
            if (start == 0.0f) start = runStart;
            if (end == 0.0f) end = runEnd;
            // The well is stored by its number among the wells: with ns = 100, position 103 is
            // well 3.
            couplings.push_back({wellHead - bc.ns, element, start, end});
        },
        status);
    if (status > 0) return;
    BOUNDARY_COUNTS.nk = static_cast<int32_t>(couplings.size());
    // The accepted waters are still handed over, in table order, but the couplings are not stored.
    if (error || table.rejected > 0) {
        WATERS = std::move(waters);
        status = -1;
        return;
    }
    orderWaters(waters);
    WATERS = std::move(waters);
    if (!couplings.empty()) {
        WellRiverCouplings& c = WELL_RIVER_COUPLINGS;
        // Emptied first, because the loop appends and would otherwise add to the couplings of an
        // earlier table. The four vectors run in parallel: one index is one coupling.
        c = WellRiverCouplings{};
        for (const Coupling& k : couplings) {
            c.well.push_back(k.well);
            c.element.push_back(k.element);
            c.start.push_back(k.start);
            c.end.push_back(k.end);
        }
    }
}
