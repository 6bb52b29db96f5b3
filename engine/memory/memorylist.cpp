// The registry list.
#include "memorylist.h"

namespace MEMORYLISTMODULE {

// Passes the four operations on to the generic list of LISTMODULE, wrapping the entry pointer in
// an ObjectRef when it is added and casting it back to MEMORYTYPE when it is read.
void ADD(MEMORYLISTTYPE& memorylist, MEMORYTYPEMODULE::MEMORYTYPE* entry) {
    LISTMODULE::ADD(memorylist.list, LISTMODULE::ObjectRef(entry));
}

MEMORYTYPEMODULE::MEMORYTYPE* GET(MEMORYLISTTYPE& memorylist, int32_t position) {
    return LISTMODULE::GET_ITEM_BY_INDEX(memorylist.list, position).as<MEMORYTYPEMODULE::MEMORYTYPE>();
}

int32_t COUNT(const MEMORYLISTTYPE& memorylist) {
    return LISTMODULE::COUNT(memorylist.list);
}

void CLEAR(MEMORYLISTTYPE& memorylist) {
    LISTMODULE::CLEAR(memorylist.list);
}

}  // namespace MEMORYLISTMODULE
