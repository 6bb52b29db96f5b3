// The balances between balance classes ("#bilanz").
//
// The parameter tables give cells balance classes, codes of up to four
// characters, which the input driver keeps in the named array "geobln" (one
// packed integer per class). Each row of the balance table names a balance
// and the class the flow leaves and the class it enters. The reader stores
// the names in "geoblkn" (3 packed integers per balance) and the positions of
// the two classes in "geobln" in "geoblki" (2 per balance, 0 for a class
// that is not there).
#include <algorithm>
#include <array>
#include <string>

#include "foundation/dbase/dbopen.h"
#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

// The table's fields, and their request slots.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>(
    {{"name", kFieldText, true}, {"bilvon", kFieldText, true}, {"bilnach", kFieldText, true},
     {"com", kFieldText, false}})};
constexpr int32_t kName = kFields.slot("name"), kFrom = kFields.slot("bilvon"), kTo = kFields.slot("bilnach");
using INPUTFIELDS::field;

int32_t packed4(std::string_view text) {
    std::array<int32_t, 1> word{};
    MOVCTI(FIXEDTEXT::fit(text, 4), word, 4);
    return word[0];
}

}  // namespace

void READBILA(Folder, Folder, int32_t& entry, std::span<int32_t> classes, int32_t& status) {
    status = 0;
    const int32_t source = MEMNR(ARR::geobln);
    if (source == 0) {
        INPWAR(960, CatValues(), status);
        if (status > 0) {
            CATERR("readbila");
            return;
        }
        status = -1;
        return;
    }
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(source, length, d1, d2, d3, d4, status);
    const int32_t count = std::min(d1, static_cast<int32_t>(classes.size()));
    if (status <= 0 && count > 0)
        MEMRI1(source, classes.subspan(0, static_cast<size_t>(count)), 1, count, status);
    if (status > 0) {
        CATERR("readbila");
        return;
    }
    const std::span<const int32_t> known = classes.subspan(0, static_cast<size_t>(std::max(count, 0)));
    // The position of a class among the known ones, 0 when it is not there
    // (after INPUT 970).
    const auto position = [&](const std::string& code, InputTable& t, int32_t& s) {
        const int32_t word = packed4(code);
        const auto it = std::find(known.begin(), known.end(), word);
        if (it != known.end()) return static_cast<int32_t>(it - known.begin()) + 1;
        INPWAR(970, CatValues().a(code, 4), s);
        t.warned = true;
        return 0;
    };

    InputTable t = tableOfEntry("readbila", entry);
    INPUTFIELDS::request(t, kFields);
    int32_t taken = 0;
    int32_t names = 0;
    int32_t positions = 0;
    READTABLE(
        t,
        [&](int32_t, int32_t& s) {
            const std::string name = FIXEDTEXT::fit(field(kName).textValue, 12);
            const std::string from = FIXEDTEXT::fit(field(kFrom).textValue, 4);
            const std::string to = FIXEDTEXT::fit(field(kTo).textValue, 4);
            if (std::any_of(name.begin(), name.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
                // The name is kept all the same.
                INPWAR(15, CatValues(), s);
                if (s > 0) return;
            }
            std::array<int32_t, 3> nameWords{};
            MOVCTI(name, nameWords, 12);
            std::array<int32_t, 2> at{};
            at[0] = position(from, t, s);
            if (s > 0) return;
            at[1] = position(to, t, s);
            if (s > 0) return;
            if (taken == 0) {
                // Room for every row but the template rows met so far; the
                // balances of rows not taken have a blank name and no class.
                const int32_t n = t.records - t.templates;
                MEMDEF(ARR::geoblkn, MEMORYMOD::kInteger, 4, 3, n, 0, 0, names, s);
                if (s <= 0) MEMDEF(ARR::geoblki, MEMORYMOD::kInteger, 4, 2, n, 0, 0, positions, s);
                std::vector<int32_t> blank(static_cast<size_t>(3) * n, packed4("    "));
                if (s <= 0) MEMWTI(names, blank, s);
                blank.assign(static_cast<size_t>(2) * n, 0);
                if (s <= 0) MEMWTI(positions, blank, s);
                if (s > 0) return;
            }
            ++taken;
            MEMWI2(names, nameWords, 1, 3, taken, taken, s);
            if (s <= 0) MEMWI2(positions, at, 1, 2, taken, taken, s);
        },
        status);
    if (status > 0) return;
    status = READERSTATUS(t);
}
