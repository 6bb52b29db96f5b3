// The time-dependent parameter table "pa0z.dbf" of the new parameter model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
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
#include "foundation/register/model_time.h"
#include "outpa00.h"
#include "output_files.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

namespace {

// Writes text into the record from the 1-based position on.
void put(std::string& record, int32_t position, const std::string& text) {
    record.replace(static_cast<size_t>(position - 1), text.size(), text);
}

void putPair(std::string& record, int32_t position, double value, int32_t width, int32_t decimals,
             int32_t mantissaWidth) {
    std::string mantissa, exponent;
    PARTABLE::exponentPair(value, width, decimals, mantissa, exponent);
    put(record, position, mantissa);
    put(record, position + mantissaWidth, exponent);
}

}  // namespace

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
    const std::string caption = cut == std::string::npos ? std::string() : "Write " + file.substr(0, 12);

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
    const auto image = PARTABLE::timedImage(BUILD_INPUT.rechargeIdentifiers);
    DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), staged, 0, status);
    if (status != 0) return fail("outpa00");
    GEOWORK(caption, 0.0f);

    auto abandon = [&] {
        // A table left open by a failure is given up, so that the dBase
        // layer is free for the next table.
        int32_t closing = 0;
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    };
    // The parameter records lead the change list; the terrain records after
    // them (conductivity -1) are not the table's.
    size_t count = 0;
    while (count < CHANGE_LIST.records.size() && CHANGE_LIST.records[count].kf != -1.0f) ++count;
    std::string held;
    int32_t mode = 1;
    for (size_t i = 0; i < count; ++i) {
        ChangeRecord& rec = CHANGE_LIST.records[i];
        GEOWORK(caption, 100.0f * static_cast<float>(i + 1) / static_cast<float>(count) + 0.1f);
        std::string record(151, ' ');
        const int32_t volume = rec.key;
        const int32_t row = rec.outputTime;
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
        put(record, 1, date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
        int32_t key = divizu[v], level = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, level, c, r, s);
        put(record, 9, PARTABLE::integer(level, 2) + PARTABLE::integer(c, 3) + PARTABLE::integer(r, 3) +
                           PARTABLE::integer(s, 2));
        put(record, 19, PARTABLE::cellKey(level, c, r, s));
        const float thickness = rec.thickness;
        if (std::fabs(thickness) != 0.01f) {
            const float bottom = rec.zu;
            if (bottom != 0.0f) put(record, 29, PARTABLE::fixed(bottom, 6, 2));
            if (thickness != 0.0f) {
                put(record, 35, PARTABLE::fixed(thickness, 6, 2));
                put(record, 41, PARTABLE::fixed(bottom + thickness, 6, 2));
            }
            if (rec.gel != 0.0f) put(record, 47, PARTABLE::fixed(rec.gel, 6, 2));
            if (rec.kf != 0.0f) putPair(record, 53, rec.kf, 8, 1, 3);
            // Fault factors the record leaves open come from the volume's
            // first neighbour of each group, unless that is 1.
            const int32_t start = v < pavindst.size() ? pavindst[v] : 0;
            const int32_t c1 = divindst[v * 8 + 1], c2 = divindst[v * 8 + 2];
            const int32_t offsets[] = {0, c1, c1 + c2};
            for (int32_t d = 0; d < 3; ++d) {
                float factor = d == 0 ? rec.stx : d == 1 ? rec.sty : rec.stz;
                if (factor == 0.0f) {
                    const int64_t at = int64_t{start} + offsets[d] - 1;
                    const float stored = at >= 0 && static_cast<size_t>(at) < pavsto.size() ? pavsto[static_cast<size_t>(at)] : 1.0f;
                    if (stored != 1.0f) factor = stored;
                }
                if (factor != 0.0f) putPair(record, 59 + 6 * d, factor, 8, 1, 3);
            }
            float leak = rec.leak;
            if (leak == 0.0f && v < leakage.size()) leak = leakage[v];
            if (leak != 0.0f) putPair(record, 77, leak, 8, 1, 3);
            if (i < parzne.size() && parzne[i] != 0.0f) put(record, 83, PARTABLE::fixed(parzne[i], 5, 3));
            if (i < parzns.size() && parzns[i] != 0.0f) put(record, 88, PARTABLE::fixed(parzns[i], 5, 3));
            if (thickness > 0.0f) {
                rec.p0 = 0.001f;
                putPair(record, 93, 0.001, 10, 3, 5);
            }
            const float recharge = rec.gwn;
            if (recharge != 0.0f) {
                put(record, 101, BUILD_INPUT.rechargeIdentifiers ? PARTABLE::integer(static_cast<int64_t>(recharge), 5)
                                                                 : PARTABLE::fixed(recharge, 5, 1));
            }
            if (rec.h > -5.0e37f) put(record, 106, PARTABLE::fixed(rec.h, 6, 2));
            if (rec.mig != 0.0f) putPair(record, 112, rec.mig, 10, 3, 5);
            if (rec.isot != 0) put(record, 120, PARTABLE::integer(rec.isot, 2));
            if (rec.isoth != 0) put(record, 122, PARTABLE::integer(rec.isoth, 2));
        }
        std::string gwl(4, ' ');
        MOVITC(std::span<const int32_t>(&rec.gwl, 1), gwl, 4);
        put(record, 124, gwl.substr(0, 4));
        std::string soilAndComment(24, ' ');
        MEMRC1(names, soilAndComment, static_cast<int32_t>(i + 1), static_cast<int32_t>(i + 1), status);
        if (status != 0) {
            abandon();
            return fail("outpa0z");
        }
        put(record, 128, soilAndComment.substr(0, 24));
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
    DBASE::DBWRITS(count == 0 ? 0 : 3, held, status);
    if (status != 0) {
        abandon();
        return fail("outpa00");
    }
    if (!OUTPUTFILES::publishKeepingPrevious(staging, file, path)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        return fail("outpa00");
    }
    GEOWORK(caption, 100.0f);
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    if (status >= 4) return fail("outpa00");
    status = 0;
}

namespace PARTABLE {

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
    if (classes) f[24] = {"IGWF", 'N', 5, 0};
    return f;
}

std::vector<unsigned char> timedImage(bool classes, int32_t elevationWidth) {
    const auto fields = timedFields(classes, elevationWidth);
    std::vector<unsigned char> image = DBASE::tableImage(fields);
    image[29] = 0x10;
    int32_t position = 1;
    for (size_t k = 0; k < fields.size(); ++k) {
        unsigned char* d = &image[32 + 32 * k];
        d[12] = static_cast<unsigned char>(position & 0xFF);
        d[20] = 1;
        position += fields[k].width;
    }
    return image;
}

}  // namespace PARTABLE
