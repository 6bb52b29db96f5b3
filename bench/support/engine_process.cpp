// The engine's benchmarks run in a process set up as the engine's own: what
// it frees stays for its later allocations, as the program sets first
// thing, so that a pass measured again and again finds the pages of the one
// before as it does in a run.
#include "foundation/base/storage.h"

namespace {

struct EngineStorage {
    EngineStorage() { keepFreedStorage(); }
} g_engineStorage;

}  // namespace
