// The time-dependent parameter table "pa0z.dbf" of the new parameter model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/register/model_time.h"
#include "outpa00.h"
#include "output_files.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

// A record text of the table: fields written by name at the positions of
// the layout. Numbers go in by the one rule of a number in a field: with
// fewer decimals where the field is too narrow for them, and where it is
// too narrow even without them kept, their field blank, for the widening of
// the complete table.
class TimedRecord {
  public:
    // The columns are 1-based and are the running sum of the field widths: DATUM, 8 wide, starts
    // at 1, LUPE at 9, IS at 11. The sum of all widths is the length of a record. The fields are
    // copied into the object, so a temporary list may be passed.
    explicit TimedRecord(const std::vector<DBASE::ImageField>& fields) : fields_(fields) {
        int32_t position = 1;
        for (const auto& f : fields_) {
            start_.push_back(position);
            position += f.width;
        }
        length_ = position - 1;
    }
    // A blank record of the table, the record-th (0-based).
    std::string blank(int64_t record) {
        // The record number is kept because fixed and integer hand it on with each number, so that
        // a number too wide for its field can later be found again. A record must therefore be
        // started here before its fields are filled.
        record_ = record;
        return std::string(static_cast<size_t>(length_), ' ');
    }
    void put(std::string& text, std::string_view name, const std::string& value) const {
        const int32_t f = index(name);
        // A name outside the layout is ignored. The value overwrites as many characters as it has,
        // without regard to the width of the field, so a longer one runs on into the fields behind
        // it.
        if (f >= 0) text.replace(static_cast<size_t>(start_[static_cast<size_t>(f)] - 1), value.size(), value);
    }
    void fixed(std::string& text, std::string_view name, double value, int32_t decimals) {
        const int32_t f = index(name);
        if (f >= 0) put(text, name, numbers.fixed(value, width(f), decimals, record_, f));
    }
    // A level or thickness at two decimals, or those its value needs.
    void length(std::string& text, std::string_view name, double value) {
        const int32_t f = index(name);
        if (f < 0) return;
        // Two decimals are the starting point. When the value needs more, the field is declared
        // with them before the number is written, so that the widening knows of it.
        const int32_t decimals = PARTABLE::lengthDecimals(value, width(f), 2);
        if (decimals > 2) numbers.declare(f, decimals);
        fixed(text, name, value, decimals);
    }
    void integer(std::string& text, std::string_view name, int64_t value) {
        const int32_t f = index(name);
        if (f >= 0) put(text, name, numbers.integer(value, width(f), record_, f));
    }
    // Ew.d as the mantissa of the field and the exponent of the field after
    // it (every value fits them).
    void pair(std::string& text, std::string_view name, double value, int32_t width, int32_t decimals) const {
        // Only the mantissa field is looked up by name; the exponent goes to whichever field
        // follows it. KF1 must thus stay directly before KE1 in the layout, and likewise for the
        // other pairs.
        const int32_t f = index(name);
        if (f < 0) return;
        std::string mantissa, exponent;
        PARTABLE::exponentPair(value, width, decimals, mantissa, exponent);
        put(text, name, mantissa);
        put(text, fields_[static_cast<size_t>(f + 1)].name, exponent);
    }

    // Collects the numbers across all records. It is public because the caller widens the finished
    // table with it after the last record.
    PARTABLE::TableNumbers numbers;

  private:
    // Names are compared exactly, upper and lower case included; -1 means that the layout has no
    // such field.
    int32_t index(std::string_view name) const {
        for (size_t f = 0; f < fields_.size(); ++f)
            if (fields_[f].name == name) return static_cast<int32_t>(f);
        return -1;
    }
    int32_t width(int32_t f) const { return fields_[static_cast<size_t>(f)].width; }

    std::vector<DBASE::ImageField> fields_;
    std::vector<int32_t> start_;
    int32_t length_ = 0;
    int64_t record_ = 0;
};

}  // namespace

// Writes one record for each leading parameter record of the change list into a staged table,
// widens its fields where needed and then publishes it. On return status is 0 for success; the
// failures found here itself raise a zero status to 4.
void OUTPA0Z(std::string_view table, std::span<const int32_t> divizu, std::span<const float> contim,
             std::span<const int32_t> divindst, std::span<const int32_t> pavindst, std::span<const float> pavsto,
             std::span<const float> leakage, std::span<const float> parzne, std::span<const float> parzns,
             int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [&](const char* name) { CATERR(name); };
    const int32_t names = MEMNR(ARR::geopazz);

    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    // The progress caption stays empty when the path has no folder part, and otherwise takes at
    // most 12 characters of the file name.
    const std::string caption = cut == std::string::npos ? std::string() : "Write " + file.substr(0, 12);

    // This only warns; the table is written all the same.
    if (MODEL_TIME.timeUnit <= 5) {
        CONSOLE::writeLine("");
        CONSOLE::writeLine("Warning: Time is not realised for time dependent parameters");
        // The warning waits for Enter only where a person reads it.
        std::string answer;
        if (PERSONATCONSOLE()) CONSOLE::readLine(answer);
    }

    // The table is made complete in a folder beside its place.
    OUTPUTFILES::StagingFolder staging;
    if (!staging.create(path)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        return fail("outpa00");
    }
    const std::string staged = staging.path(file);
    // Header image and record form must be built from the same flag, otherwise the texts would not
    // line up with the columns that the header describes.
    const auto image = PARTABLE::timedImage(BUILD_INPUT.rechargeIdentifiers);
    TimedRecord form(PARTABLE::timedFields(BUILD_INPUT.rechargeIdentifiers));
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), staged, 0, status);
    if (status != 0) return fail("outpa00");
    GEOWORK(caption, 0.0f);

    auto abandon = [&] {
        // A table left open by a failure is given up, so that the dBase
        // layer is free for the next table.
        int32_t closing = 0;
        // The result of closing goes into a variable of its own, so that the status of the failure
        // that led here is kept.
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    };
    // The parameter records lead the change list; the terrain records after
    // them (conductivity -1) are not the table's.
    size_t count = 0;
    while (count < CHANGE_LIST.records.size() && CHANGE_LIST.records[count].kf != -1.0f) ++count;
    // Records are written one step late because the last one needs a mode of its own. Three
    // records go out with modes 1, 2 and 3, two with 1 and 3, and a single one with 3 alone.
    std::string held;
    int32_t mode = 1;
    const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
    for (size_t i = 0; i < count; ++i) {
        ChangeRecord& rec = CHANGE_LIST.records[i];
        GEOWORK(caption, 100.0f * static_cast<float>(i + 1) / static_cast<float>(count) + 0.1f);
        std::string record = form.blank(static_cast<int64_t>(i));
        const int32_t volume = rec.key;
        const int32_t row = rec.outputTime;
        // Both numbers are 1-based and are checked before they index divizu and contim. One bad
        // record gives up the whole table, and nothing is published.
        if (volume < 1 || static_cast<size_t>(volume) > divizu.size() || row < 1 ||
            static_cast<size_t>(row) > contim.size()) {
            OUTPUTWORK::pathMessage("OUTPUT", 20, path, status);
            if (status == 0) status = 4;
            abandon();
            return fail("outpa0z");
        }
        const size_t v = static_cast<size_t>(volume - 1);
        std::string date(10, ' ');
        float t = contim[static_cast<size_t>(row - 1)];
        GEODAT(date, t, 2);
        // The date text has the day at 0, the month at 3 and the year at 6, while a dBase date
        // field takes year, month, day: "31.12.2020" becomes "20201231".
        form.put(record, "DATUM", date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
        int32_t key = divizu[v], level = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, level, c, r, s);
        form.integer(record, "LUPE", level);
        form.integer(record, "IS", c);
        form.integer(record, "JZ", r);
        form.integer(record, "MG", s);
        form.fixed(record, "IDX", CELLKEY::cellIndex(keys, level, c, r, s), 0);
        const float thickness = rec.thickness;
        // A thickness of exactly plus or minus 0.01 leaves all parameter fields blank; only the
        // date, the cell, GWL and the texts are written. Within the block a zero mostly means "not
        // given" and leaves its field blank too.
        if (std::fabs(thickness) != 0.01f) {
            const float bottom = rec.zu;
            if (bottom != 0.0f) form.length(record, "ZU", bottom);
            if (thickness != 0.0f) {
                form.length(record, "M1", thickness);
                form.length(record, "ZO", bottom + thickness);
            }
            if (rec.gel != 0.0f) form.fixed(record, "GEL", rec.gel, 2);
            if (rec.kf != 0.0f) form.pair(record, "KF1", rec.kf, 8, 1);
            // Fault factors the record leaves open come from the volume's
            // first neighbour of each group, unless that is 1.
            const int32_t start = v < pavindst.size() ? pavindst[v] : 0;
            // divindst holds eight entries per volume, and entries 1 and 2 give the sizes of the
            // first two neighbour groups. With start 41 and sizes 2 and 2, the factors come from
            // pavsto at 0-based positions 40, 42 and 44.
            const int32_t c1 = divindst[v * 8 + 1], c2 = divindst[v * 8 + 2];
            const int32_t offsets[] = {0, c1, c1 + c2};
            static constexpr const char* kFactors[] = {"STX", "STY", "STZ"};
            for (int32_t d = 0; d < 3; ++d) {
                float factor = d == 0 ? rec.stx : d == 1 ? rec.sty : rec.stz;
                if (factor == 0.0f) {
                    const int64_t at = int64_t{start} + offsets[d] - 1;
                    // A position outside pavsto counts as 1, which leaves the field blank just as
                    // a stored 1 does.
                    const float stored = at >= 0 && static_cast<size_t>(at) < pavsto.size() ? pavsto[static_cast<size_t>(at)] : 1.0f;
                    if (stored != 1.0f) factor = stored;
                }
                if (factor != 0.0f) form.pair(record, kFactors[d], factor, 8, 1);
            }
            float leak = rec.leak;
            // The record's own value goes first; the value of the volume is used only where the
            // record has none and the array reaches that far.
            if (leak == 0.0f && v < leakage.size()) leak = leakage[v];
            if (leak != 0.0f) form.pair(record, "LEAK", leak, 8, 1);
            // parzne and parzns are indexed by the change list record, not by the volume as
            // leakage is.
            if (i < parzne.size() && parzne[i] != 0.0f) form.fixed(record, "NE", parzne[i], 3);
            if (i < parzns.size() && parzns[i] != 0.0f) form.fixed(record, "NS", parzns[i], 3);
            if (thickness > 0.0f) {
                // rec refers to the change list itself, so this value stays there after the table
                // is written.
                rec.p0 = 0.001f;
                form.pair(record, "S0", 0.001, 10, 3);
            }
            const float recharge = rec.gwn;
            if (recharge != 0.0f) {
                // The layout has either IGWF or GWR, never both, and a number put under the absent
                // name would be dropped silently. For IGWF the fraction is cut off, so 12.7 gives
                // 12.
                if (BUILD_INPUT.rechargeIdentifiers)
                    form.integer(record, "IGWF", static_cast<int64_t>(recharge));
                else
                    form.fixed(record, "GWR", recharge, 1);
            }
            // Zero is a real value here and is written; only a hugely negative number marks a
            // missing one.
            if (rec.h > -5.0e37f) form.fixed(record, "HAN", rec.h, 2);
            if (rec.mig != 0.0f) form.pair(record, "MIG1AN", rec.mig, 10, 3);
            if (rec.isot != 0) form.integer(record, "ISOT", rec.isot);
            if (rec.isoth != 0) form.integer(record, "ISOTH", rec.isoth);
        }
        std::string gwl(4, ' ');
        MOVITC(std::span<const int32_t>(&rec.gwl, 1), gwl, 4);
        form.put(record, "GWL", gwl.substr(0, 4));
        std::string soilAndComment(24, ' ');
        // Entry i + 1 of the array belongs to change list record i, so both must keep the same
        // order.
        MEMRC1(names, soilAndComment, static_cast<int32_t>(i + 1), static_cast<int32_t>(i + 1), status);
        if (status != 0) {
            abandon();
            return fail("outpa0z");
        }
        // The soil code and the comment, one text over both fields.
        form.put(record, "BODEN", soilAndComment.substr(0, 24));
        // One record behind: the held one goes when the next is ready.
        if (i > 0) {
            DBASE::DBWRITS(mode, held, status);
            if (status != 0) {
                abandon();
                return fail("outpa0z");
            }
            mode = 2;
        }
        held = record;
    }
    // Writes the record still held. With no records at all, held is empty and mode 0 is used
    // instead.
    DBASE::DBWRITS(count == 0 ? 0 : 3, held, status);
    if (status != 0) {
        abandon();
        return fail("outpa00");
    }
    // The widening works on the staged file, so it has to come after the last write and before the
    // file is published.
    if (const int error = form.numbers.widen(staged); error != 0) {
        OUTPUTWORK::cannotWrite(path, std::strerror(error), status);
        return fail("outpa00");
    }
    // Up to this point only the staged copy was written, so an earlier failure leaves the table at
    // the path as it was.
    if (!OUTPUTFILES::publishKeepingPrevious(staging, file, path)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        return fail("outpa00");
    }
    GEOWORK(caption, 100.0f);
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    // A status below 4 from the closing message does not count as a failure and is reset to 0.
    if (status >= 4) return fail("outpa00");
    status = 0;
}

namespace PARTABLE {

// The order of the fields matters: each exponent directly follows its mantissa, and BODEN and COM
// are neighbours because one text of 24 characters fills both. The elevation width applies to ZU,
// ZO, GEL and HAN and is at least 6.
std::vector<DBASE::ImageField> timedFields(bool classes, int32_t elevationWidth) {
    const int32_t w = std::max(elevationWidth, 6);
    std::vector<DBASE::ImageField> f = {
        {"DATUM", 'D', 8, 0}, {"LUPE", 'N', 2, 0},  {"IS", 'N', 3, 0},    {"JZ", 'N', 3, 0},
        {"MG", 'N', 2, 0},    {"IDX", 'N', 10, 0},  {"ZU", 'N', w, 2},    {"M1", 'N', 6, 2},
        {"ZO", 'N', w, 2},    {"GEL", 'N', w, 2},   {"KF1", 'N', 3, 1},   {"KE1", 'N', 3, 0},
        {"STX", 'N', 3, 1},   {"STXE", 'N', 3, 0},  {"STY", 'N', 3, 1},   {"STYE", 'N', 3, 0},
        {"STZ", 'N', 3, 1},   {"STZE", 'N', 3, 0},  {"LEAK", 'N', 3, 1},  {"LEAKE", 'N', 3, 0},
        {"NE", 'N', 5, 3},    {"NS", 'N', 5, 3},    {"S0", 'N', 5, 3},    {"S0E", 'N', 3, 0},
        {"GWR", 'N', 5, 1},   {"HAN", 'N', w, 2},   {"MIG1AN", 'N', 5, 3}, {"MIG1EAN", 'N', 3, 0},
        {"ISOT", 'N', 2, 0},  {"ISOTH", 'N', 2, 0}, {"GWL", 'C', 4, 0},   {"BODEN", 'C', 4, 0},
        {"COM", 'C', 20, 0}};
    // Index 24 is GWR. Its replacement is also 5 wide, so the columns behind it do not move; a
    // field inserted before it would require a new index.
    if (classes) f[24] = {"IGWF", 'N', 5, 0};
    return f;
}

std::vector<unsigned char> timedImage(bool classes, int32_t elevationWidth) {
    const auto fields = timedFields(classes, elevationWidth);
    std::vector<unsigned char> image = DBASE::tableImage(fields);
    image[29] = 0x10;
    int32_t position = 1;
    for (size_t k = 0; k < fields.size(); ++k) {
        // The field descriptors follow the 32-byte file header, 32 bytes each, so field 1 begins
        // at byte 64.
        unsigned char* d = &image[32 + 32 * k];
        // The column start is the same running sum that TimedRecord forms, of which the low byte
        // is stored. At an elevation width of 6 the last field, COM, starts at 132 and fits.
        d[12] = static_cast<unsigned char>(position & 0xFF);
        d[20] = 1;
        position += fields[k].width;
    }
    return image;
}

}  // namespace PARTABLE
