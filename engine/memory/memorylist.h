// The registry list: every registry entry in order of registration, held in
// a doubly linked list whose nodes refer to the entries. Adding never copies
// an entry and the list never destroys one: the registry's clean-up frees
// each entry before it clears the list.
#pragma once

#include <cstdint>

#include "list.h"
#include "memorytype.h"

namespace MEMORYLISTMODULE {

struct MEMORYLISTTYPE {
    LISTMODULE::ListType list;
};

// Appends the entry.
void ADD(MEMORYLISTTYPE& memorylist, MEMORYTYPEMODULE::MEMORYTYPE* entry);
// The entry at the 1-based position; nullptr when there is none or the
// node holds another type.
MEMORYTYPEMODULE::MEMORYTYPE* GET(MEMORYLISTTYPE& memorylist, int32_t position);
// The number of entries.
int32_t COUNT(const MEMORYLISTTYPE& memorylist);
// Removes all nodes; the entries stay alive.
void CLEAR(MEMORYLISTTYPE& memorylist);

}  // namespace MEMORYLISTMODULE
