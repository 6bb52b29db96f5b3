// Handlers of registered variables.
#include "memorysethandler.h"

#include <string>

#include "foundation/base/caterror.h"
#include "memorymanager.h"

namespace MEMORYSETHANDLERMODULE {
namespace {
// Keeps the set handlers of registered variables in one list and calls them on request.
// MEM_REGISTER_HANDLER appends a record and stores its position in the registry entry;
// ON_MEMORY_SET follows that position back to the record. The entry holds only a number, so the
// list order must stay as it was at registration.
State g_state;
}  // namespace

State& state() {
    return g_state;
}

State::~State() {
    LISTMODULE::CLEAR(handlers, true);
}

void reset() {
    LISTMODULE::CLEAR(g_state.handlers, true);
}

void MEM_REGISTER_HANDLER(std::string_view varName, std::string_view memPath, SetHandler handler,
                          LISTMODULE::ObjectRef handlerContext) {
    MEMORYMANAGERMODULE::MEMORYTYPE* entry = nullptr;
    bool found = false;
    MEMORYMANAGERMODULE::GET_FROM_MEMORYLIST(varName, memPath, entry, found);
    if (!found) return;
    // Created only once the variable is known, so a failed lookup leaves no stray record in the
    // list.
    auto* record = new EVENTHANDLERDATATYPE;
    record->handler = handler;
    record->handlerContext = handlerContext;
    LISTMODULE::ADD(g_state.handlers, LISTMODULE::ObjectRef(record));
    // The count after adding is the new record's 1-based position: the third handler gets 3, and 0
    // stays free for "no handler". Registering again for the same variable replaces the index,
    // while the earlier record keeps its place.
    entry->setHandlerIdx = LISTMODULE::COUNT(g_state.handlers);
}

void ON_MEMORY_SET(std::string_view varName, std::string_view memPath, int32_t& status) {
    MEMORYMANAGERMODULE::MEMORYTYPE* entry = nullptr;
    bool found = false;
    MEMORYMANAGERMODULE::GET_FROM_MEMORYLIST(varName, memPath, entry, found);
    if (!found) {
        status = 1;
        return;
    }
    if (entry->setHandlerIdx == 0) {
        status = 0;
        return;
    }
    const auto* record =
        LISTMODULE::GET_ITEM_BY_INDEX(g_state.handlers, entry->setHandlerIdx).as<EVENTHANDLERDATATYPE>();
    if (record == nullptr || record->handler == nullptr) {
        ERRORLOGMOD::setMessageText("Programming error in memory manager. The set handler " +
                                    std::to_string(entry->setHandlerIdx) + " of variable '" +
                                    std::string(entry->name.trimmed()) + "' in '" +
                                    std::string(entry->path.trimmed()) + "' does not exist.");
        status = 1;
        return;
    }
    // The status is not preset on this path; the caller gets what the handler puts there.
    record->handler(record->handlerContext, status);
}

}  // namespace MEMORYSETHANDLERMODULE
