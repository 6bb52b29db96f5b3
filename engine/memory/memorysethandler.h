// Handlers of registered variables: a procedure with a context object of
// the caller's choice, called when someone announces that the variable was
// set (ON_MEMORY_SET). The registry entry keeps the handler's index (1 for
// the first handler registered); the handler records live in this module's
// list, in order of registration, and are never removed while the registry
// runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "list.h"

namespace MEMORYSETHANDLERMODULE {

// A handler: called with its context; it sets the status.
using SetHandler = void (*)(LISTMODULE::ObjectRef context, int32_t& status);

struct EVENTHANDLERDATATYPE {
    SetHandler handler = nullptr;
    LISTMODULE::ObjectRef handlerContext;  // the caller's object, not copied
};

// Appends a handler record and makes it the variable's handler. A variable
// that is not registered gets the registry's missing-variable message and
// no handler.
void MEM_REGISTER_HANDLER(std::string_view varName, std::string_view memPath, SetHandler handler,
                          LISTMODULE::ObjectRef handlerContext);
// Calls the variable's handler with its context; status 0 when the
// variable has none. A variable that is not registered gets the registry's
// missing-variable message and status 1.
void ON_MEMORY_SET(std::string_view varName, std::string_view memPath, int32_t& status);

struct State {
    LISTMODULE::ListType handlers;  // EVENTHANDLERDATATYPE records
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Destroys the records.
    ~State();
};
State& state();
// Destroys every handler record.
void reset();

}  // namespace MEMORYSETHANDLERMODULE
