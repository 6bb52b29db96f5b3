// The print, result and save masks: small tables of model times at which
// the output writes result tables ("#pmaske", "#rmaske", both into the
// result mask) or saves the result arrays ("#smaske", the save mask).
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/register/model_time.h"
#include "output_masks.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"

namespace {

using INPUTFIELDS::field;

// The fields of the print, result and save masks after their time column.
constexpr auto kPrintFields =
    INPUTFIELDS::timedList(std::to_array<FieldRequest>({{"dr", kFieldInteger, true}, {"com", kFieldText, false}}));
constexpr auto kResultFields = INPUTFIELDS::timedList(std::to_array<FieldRequest>({{"result", kFieldInteger, true},
                                                                                  {"rand", kFieldInteger, true},
                                                                                  {"lakecon", kFieldInteger, false},
                                                                                  {"para", kFieldText, false},
                                                                                  {"kfw", kFieldInteger, false},
                                                                                  {"com", kFieldText, false}}));
constexpr auto kSaveFields =
    INPUTFIELDS::timedList(std::to_array<FieldRequest>({{"qs", kFieldInteger, false},
                                                        {"qg", kFieldInteger, false},
                                                        {"qr", kFieldInteger, false},
                                                        {"qf", kFieldInteger, false},
                                                        {"qw", kFieldInteger, false},
                                                        {"com", kFieldText, false}}));
// The time column is the first of each.
constexpr int32_t kTime = kPrintFields.timeSlot();
static_assert(kResultFields.timeSlot() == kTime && kSaveFields.timeSlot() == kTime);

int32_t flag(int32_t slot) {
    return field(slot).intValue != 0 ? 1 : 0;
}

// Reads a mask table into the entries of the rows used: the mask time of a
// row is its first column, in model seconds. A row whose date is blank or
// impossible is not taken (warning INPUT 400): its output would never
// happen. (A result mask's row after the end is told by the build, INPUT
// 3061, which knows the output times.) The status is -1 after such warnings or rejected rows.
// With lateNoted, a row whose time lies after the end of the run (where it
// does nothing) is noted (INPUT 3454) and taken.
template <class Entry>
std::vector<Entry> readMask(InputTable& t, Entry (*entryOfRow)(float time), bool lateNoted, int32_t& status) {
    std::vector<Entry> entries;
    READTABLE(
        t,
        [&](int32_t i, int32_t& s) {
            float time = 0.0f;
            if (!FIELDTIME(kTime, time, s)) {
                t.warned = true;
                return;
            }
            const Entry e = entryOfRow(time);
            if (lateNoted && !TIMEINTHERUN(field(kTime).name, e.time, s) && s > 0) return;
            entries.push_back(e);
            if constexpr (requires(Entry e) { e.row; }) entries.back().row = i;
        },
        status);
    if (status <= 0) status = READERSTATUS(t);
    return entries;
}

ResultMaskEntry printRow(float time) {
    ResultMaskEntry e;
    e.time = time;
    e.result = flag(kPrintFields.slot("dr"));
    return e;
}

ResultMaskEntry resultRow(float time) {
    ResultMaskEntry e;
    e.time = time;
    e.result = field(kResultFields.slot("result")).intValue;
    e.rand = field(kResultFields.slot("rand")).intValue;
    e.lakecon = field(kResultFields.slot("lakecon")).intValue != 0;
    e.kfw = field(kResultFields.slot("kfw")).intValue != 0;
    return e;
}

SaveMaskEntry saveRow(float time) {
    SaveMaskEntry e;
    e.time = time;
    // A steady plain flow run without path lines saves at its start or its
    // end only.
    const double start = MODEL_TIME.startTime;
    const double end = MODEL_TIME.runLength;
    if (RUN.control.flowRegime == 1 && RUN.control.calculationKind == 1 && RUN.control.pathMode == 0 &&
        e.time != start)
        e.time = static_cast<float>(e.time < start ? start : end);
    e.qs = flag(kSaveFields.slot("qs"));
    e.qg = flag(kSaveFields.slot("qg"));
    e.qr = flag(kSaveFields.slot("qr"));
    e.qf = flag(kSaveFields.slot("qf"));
    e.qw = flag(kSaveFields.slot("qw"));
    return e;
}

void replaceResultMask(std::vector<ResultMaskEntry> entries, std::string_view keyword, std::string_view table) {
    RESULT_MASK.allocated = true;
    RESULT_MASK.entries = std::move(entries);
    RESULT_MASK.keyword = keyword;
    RESULT_MASK.table = FIXEDTEXT::trimRight(table);
}

}  // namespace

void READPMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readpmas", entry);
    INPUTFIELDS::request(t, kPrintFields);
    std::vector<ResultMaskEntry> entries = readMask(t, printRow, false, status);
    if (status > 0) return;
    replaceResultMask(std::move(entries), "#pmaske", t.name);
}

void READRMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readrmas", entry);
    INPUTFIELDS::request(t, kResultFields);
    std::vector<ResultMaskEntry> entries = readMask(t, resultRow, false, status);
    if (status > 0) return;
    replaceResultMask(std::move(entries), "#rmaske", t.name);
}

void READSMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readsmas", entry);
    t.stream = true;
    INPUTFIELDS::request(t, kSaveFields);
    std::vector<SaveMaskEntry> entries = readMask(t, saveRow, true, status);
    if (status > 0) return;
    SAVE_MASK.allocated = true;
    SAVE_MASK.entries = std::move(entries);
}
