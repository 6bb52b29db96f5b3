// Readers and set-up steps that are not built yet. Each reports the keyword
// of the current entry (INPUT 3030) and returns the warning status -1, so
// that the walk goes on, every such keyword is named, and the input phase
// ends with INPUT 45 instead of running without the data. Building a reader
// means moving its definition from here into the file of its topic.
#include "caterror.h"
#include "dbopen.h"
#include "fixedtext.h"
#include "runsettings.h"
#include "subinp.h"
#include "subinp_readers.h"

void READERPENDING(std::string_view what, int32_t& status) {
    CatValues values;
    values.a(WALK.keyword, 7).a(what, 8);
    INPWAR(3030, values, status);
    if (status <= 0) status = -1;
}
