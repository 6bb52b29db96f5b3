// Value lists, date lists and time statistics: a keyword's values stand in
// its own row of the control data set or in a small table of up to five
// values (or dates) per row; the statistics spans of "#tsta" are pairs of
// start and end times.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "statistics_spans.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "subinp_transport.h"

namespace {

// The list of reals: five reals with their powers of ten in a row. Only
// the first is required: a table for fewer values may end its rows after
// the last value it holds.
constexpr INPUTFIELDS::List kRealFields{std::to_array<FieldRequest>({{"real1", kFieldReal, true},
                                                                    {"exp1", kFieldInteger, false},
                                                                    {"real2", kFieldReal, false},
                                                                    {"exp2", kFieldInteger, false},
                                                                    {"real3", kFieldReal, false},
                                                                    {"exp3", kFieldInteger, false},
                                                                    {"real4", kFieldReal, false},
                                                                    {"exp4", kFieldInteger, false},
                                                                    {"real5", kFieldReal, false},
                                                                    {"exp5", kFieldInteger, false},
                                                                    {"com", kFieldText, false}})};
constexpr std::array<std::array<int32_t, 2>, 5> kRealSlots{{{kRealFields.slot("real1"), kRealFields.slot("exp1")},
                                                            {kRealFields.slot("real2"), kRealFields.slot("exp2")},
                                                            {kRealFields.slot("real3"), kRealFields.slot("exp3")},
                                                            {kRealFields.slot("real4"), kRealFields.slot("exp4")},
                                                            {kRealFields.slot("real5"), kRealFields.slot("exp5")}}};
// The list of dates: five dates in a row. Only the first is required, as
// in the list of reals: a table for fewer dates may end its rows after the
// last date it holds.
constexpr INPUTFIELDS::List kDateFields{std::to_array<FieldRequest>({{"datum1", kFieldDate, true},
                                                                    {"datum2", kFieldDate, false},
                                                                    {"datum3", kFieldDate, false},
                                                                    {"datum4", kFieldDate, false},
                                                                    {"datum5", kFieldDate, false},
                                                                    {"com", kFieldText, false}})};
constexpr std::array<int32_t, 5> kDateSlots{kDateFields.slot("datum1"), kDateFields.slot("datum2"),
                                            kDateFields.slot("datum3"), kDateFields.slot("datum4"),
                                            kDateFields.slot("datum5")};

constexpr float kDropped = -1.0e38f;

std::vector<ListPlace> g_listPlaces;

const SpoolEntry& spoolEntry(int32_t entry) {
    return SPOOL_TABLE[static_cast<size_t>(std::clamp(entry, 1, kSpoolSlots))];
}

// The entry gives its value in its own row.
bool direct(const SpoolEntry& e) {
    return e.sw == "  ";
}

// Seconds from the run's start date to a date text (dd.mm.yyyy); false
// for a date that is not valid.
bool modelTimeOfDate(std::string_view text, float& time) {
    std::string date = FIXEDTEXT::fit(text, 10);
    double absolute = 0.0;
    GEODAD(date, absolute, 1);
    time = absolute == 0.0 ? 0.0f : static_cast<float>(absolute - MODEL_REFERENCE_DATE);
    return absolute != 0.0;
}

}  // namespace

const std::vector<ListPlace>& LISTPLACES() {
    return g_listPlaces;
}

void READREAF(Folder, Folder, int32_t& entry, float factor, std::span<float> values, int32_t& count,
              int32_t& status) {
    status = 0;
    g_listPlaces.clear();
    const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), values.size()));
    count = 0;
    const SpoolEntry& e = spoolEntry(entry);
    if (direct(e)) {
        if (capacity < 1) return;
        values[0] = static_cast<float>(e.value) * factor;
        count = 1;
        return;
    }
    InputTable t = tableOfEntry("readreaf", entry);
    INPUTFIELDS::request(t, kRealFields);
    int32_t stored = 0;
    // Which of the value fields the table has (known at its first record).
    std::array<bool, 5> present{};
    READTABLEUNTIL(
        t,
        [&](int32_t&) {
            for (size_t k = 0; k < kRealSlots.size(); ++k)
                present[k] = DBASE::DBFIELDL(INPUTFIELDS::field(kRealSlots[k][0]).name) > 0;
        },
        [&](int32_t record, int32_t&) {
            for (size_t k = 0; k < kRealSlots.size(); ++k) {
                const auto& [real, power] = kRealSlots[k];
                // A field the table lacks, or leaves blank, holds no value.
                if (!present[k] || INPUTFIELDS::field(real).missing) continue;
                // A full list ends the reading at once.
                if (stored == capacity) return false;
                values[static_cast<size_t>(stored++)] =
                    scaledValue(INPUTFIELDS::field(real).realValue, INPUTFIELDS::field(power).intValue, factor);
                g_listPlaces.push_back({FIXEDTEXT::trimRight(t.name), record, INPUTFIELDS::field(real).name});
            }
            return true;
        },
        status);
    if (status > 0) return;
    if (t.rejected > 0) {
        status = -1;
        return;
    }
    count = stored;
}

void READDATM(Folder, Folder, int32_t& entry, std::span<float> values, int32_t& count, int32_t& status) {
    status = 0;
    g_listPlaces.clear();
    const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), values.size()));
    count = 0;
    const SpoolEntry& e = spoolEntry(entry);
    if (direct(e)) {
        if (capacity < 1) return;
        float time = 0.0f;
        if (!modelTimeOfDate(e.date, time)) {
            INPWAR(400, CatValues(), "datum", allowedDates(), status);
            if (status > 0) {
                CATERR("readdatm");
                return;
            }
            status = -1;
        }
        values[0] = time;
        count = 1;
        return;
    }
    InputTable t = tableOfEntry("readdatm", entry);
    INPUTFIELDS::request(t, kDateFields);
    int32_t dates = 0;
    bool warned = false;
    // Which of the date fields the table has (known at its first record).
    std::array<bool, 5> present{};
    READTABLEUNTIL(
        t,
        [&](int32_t&) {
            for (size_t k = 0; k < kDateSlots.size(); ++k)
                present[k] = DBASE::DBFIELDL(INPUTFIELDS::field(kDateSlots[k]).name) > 0;
        },
        [&](int32_t record, int32_t& s) {
            for (size_t k = 0; k < kDateSlots.size(); ++k) {
                const DBASE::Request& r = INPUTFIELDS::field(kDateSlots[k]);
                if (!present[k] || r.missing || FIXEDTEXT::isBlank(r.textValue)) continue;
                if (++dates > capacity) {
                    INPWAR(2010, CatValues(), s);
                    warned = true;
                    return false;
                }
                float time = 0.0f;
                const bool valid = modelTimeOfDate(r.textValue, time);
                values[static_cast<size_t>(dates - 1)] = time;
                g_listPlaces.push_back({FIXEDTEXT::trimRight(t.name), record, r.name});
                if (!valid) {
                    // The row's further dates are passed over.
                    INPWAR(400, CatValues(), r.name, allowedDates(), s);
                    warned = true;
                    return true;
                }
            }
            return true;
        },
        status);
    if (status > 0) return;
    if (warned || t.rejected > 0) {
        status = -1;
        return;
    }
    count = dates;
}

void READTSTATS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    const bool calendar = MODEL_TIME.timeUnit == 6;
    InputTable t = tableOfEntry("readtstats", entry);
    INPUTFIELDS::request(t, calendar ? INPUTFIELDS::kDateSpanFields : INPUTFIELDS::kTimeSpanFields);
    TABLEOPEN(t, status);
    if (status > 0) return;
    STATISTICS_SPANS = StatisticsSpans{};
    if (t.records == 0) {
        TABLECLOSE(t, status);
        if (status <= 0) status = 1;
        return;
    }
    std::vector<StatisticsSpan> spans(static_cast<size_t>(t.records));
    const float factor = static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
    const std::string table = FIXEDTEXT::fit(FIXEDTEXT::trimRight(spoolEntry(entry).table), 12);
    bool warned = false;
    for (int32_t i = 1; i <= t.records; ++i) {
        const RowKind kind = TABLEROW(t, i, status);
        if (status > 0) return;
        StatisticsSpan& span = spans[static_cast<size_t>(i - 1)];
        // A template row spans nothing, nor does a row that the table layer
        // rejected (its values are not those of the table).
        if (kind != RowKind::Use) {
            span.start = kDropped;
            continue;
        }
        if (calendar) {
            span.startText = INPUTFIELDS::field(INPUTFIELDS::kSpanStartDate).textValue.substr(0, 10);
            span.endText = INPUTFIELDS::field(INPUTFIELDS::kSpanEndDate).textValue.substr(0, 10);
            modelTimeOfDate(span.startText, span.start);
            modelTimeOfDate(span.endText, span.end);
        } else {
            span.start = static_cast<float>(INPUTFIELDS::field(INPUTFIELDS::kSpanStartTime).realValue) * factor;
            span.end = static_cast<float>(INPUTFIELDS::field(INPUTFIELDS::kSpanEndTime).realValue) * factor;
        }
        if (!(span.start < span.end)) {
            CatValues values;
            values.a(table, 12);
            INPWAR(607, values, status);
            if (status > 0) {
                int32_t ignored = 0;
                DBASE::DBCLOS(ignored);
                CATERR("readtstats");
                return;
            }
            warned = true;
        }
        if (span.start > MODEL_TIME.runLength || span.end < MODEL_TIME.startTime) span.start = kDropped;
    }
    TABLECLOSE(t, status);
    if (status > 0) return;
    std::vector<StatisticsSpan> retained;
    for (const StatisticsSpan& span : spans) {
        if (span.start != kDropped) retained.push_back(span);
    }
    STATISTICS_SPANS.allocated = true;
    STATISTICS_SPANS.entries = retained.empty() ? std::move(spans) : std::move(retained);
    status = warned || t.rejected > 0 ? -1 : 0;
}
