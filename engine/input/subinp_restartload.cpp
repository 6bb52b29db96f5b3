// The end of the input phase for a restart or a fresh run: the restart load
// replaces the initial state by the saved state of the restart time, the
// clean-up of a fresh run deletes the saved results of its start time, and
// the file copy of the input phase.
#include "caterror.h"
#include "fixedtext.h"
#include "geoutil.h"
#include "memory.h"
#include "subinp.h"

void INPCOPY(std::string_view source, std::string_view target, int32_t& status) {
    GEOCOPY(source, target, status);
    if (status > 0) CATERR("inpcopy");
}

int32_t LOADSAVED(std::string_view path, std::initializer_list<std::string_view> expected,
                  std::string_view routine, int32_t& status) {
    std::string stored;
    MEMINNAM(stored, path, status);
    if (status > 0) {
        CATERR(routine);
        return 0;
    }
    const std::string_view name = FIXEDTEXT::trimmedView(stored);
    bool known = false;
    for (std::string_view e : expected) known = known || name == e;
    if (!known) {
        CatValues values;
        values.a(expected.size() > 0 ? *expected.begin() : std::string_view(), 8).a(pathTail64(path), 64);
        CATMESS("INPUT", 28, values, status);
        if (status == 0) status = 4;
        CATERR(routine);
        return 0;
    }
    MEMIN(stored, path, status);
    const int32_t index = status > 0 ? 0 : MEMNR(name);
    if (status > 0 || index == 0) {
        if (status == 0) status = 4;
        CATERR(routine);
    }
    return index;
}
