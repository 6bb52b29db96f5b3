// Registry entries and their storage.
#include "memorytype.h"

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "table.h"

namespace MEMORYTYPEMODULE {

// Manages how registry entries hold storage, and supplies the texts and table rows that describe
// them. An entry is in one of three states: it owns a block, observes a block owned elsewhere, or
// has none. holdStorage and observeStorage both go through dropStorage first, which keeps the two
// references exclusive and the block's owner and borrowers fields correct. The query functions
// only read this state.
int32_t rankOf(Kind kind) {
    switch (kind) {
        case Kind::Logical:
        case Kind::Int:
        case Kind::Dbl:
        case Kind::Sgl:
            return 0;
        case Kind::Int1d:
        case Kind::Dbl1d:
        case Kind::Sgl1d:
            return 1;
        case Kind::Int2d:
        case Kind::Dbl2d:
        case Kind::Sgl2d:
            return 2;
        case Kind::Int3d:
        case Kind::Dbl3d:
        case Kind::Sgl3d:
            return 3;
        default:
            return -1;
    }
}

std::string describe(Kind kind) {
    switch (kind) {
        case Kind::Logical:
            return "a logical scalar";
        case Kind::Int:
            return "an integer scalar";
        case Kind::Dbl:
            return "a double scalar";
        case Kind::Sgl:
            return "a single scalar";
        case Kind::Int1d:
        case Kind::Int2d:
        case Kind::Int3d:
            return "a rank-" + std::to_string(rankOf(kind)) + " integer array";
        case Kind::Dbl1d:
        case Kind::Dbl2d:
        case Kind::Dbl3d:
            return "a rank-" + std::to_string(rankOf(kind)) + " double array";
        case Kind::Sgl1d:
        case Kind::Sgl2d:
        case Kind::Sgl3d:
            return "a rank-" + std::to_string(rankOf(kind)) + " single array";
        case Kind::Str:
            return "a string";
        case Kind::Str1d:
            return "a string array";
        default:
            return "nothing";
    }
}

// Empty name and path mean an array that was never labelled, such as one from Ptr::make, so the
// message speaks of "An array" instead of a variable.
void badAccess(std::string_view name, std::string_view path, std::string_view what) {
    std::string line = "Programming error in memory manager. ";
    if (name.empty() && path.empty()) {
        line += "An array ";
    } else {
        line += "Variable '" + std::string(name) + "' in '" + std::string(path) + "' ";
    }
    line += what;
    line += ".";
    CATLIN(line);
    CONSOLE::writeFree(line);
    CONSOLE::stopProgram(1);
}

void releasedReference(std::string_view name, std::string_view path) {
    ERRORLOGMOD::setMessageText("Programming error in memory manager. A reference to variable '" + std::string(name) +
                                "' in '" + std::string(path) + "' is used after its storage has been released.");
}

MEMORYTYPE::~MEMORYTYPE() {
    dropStorage(*this);
}

// The result is a shared pointer, so the block stays alive for as long as the caller keeps it,
// even if its owner lets go meanwhile.
std::shared_ptr<BlockBase> storageOf(const MEMORYTYPE& entry) {
    if (entry.owned) return entry.owned;
    if (entry.observing) return entry.observed.lock();
    return {};
}

// The observing flag is what separates a released reference from one never set: a weak pointer
// reports expired in both cases.
bool storageReleased(const MEMORYTYPE& entry) {
    return !entry.owned && entry.observing && entry.observed.expired();
}

// The block is passed by value, so handing an entry the block it already owns does not destroy it
// in dropStorage. The owner is written afterwards because the drop clears it. An empty block
// leaves the entry without storage.
void holdStorage(MEMORYTYPE& entry, std::shared_ptr<BlockBase> block) {
    dropStorage(entry);
    if (!block) return;
    block->owner = &entry;
    entry.owned = std::move(block);
}

void observeStorage(MEMORYTYPE& entry, const std::shared_ptr<BlockBase>& block) {
    dropStorage(entry);
    if (!block) return;
    // Each increment is matched by the decrement in dropStorage, which also runs from the
    // destructor.
    ++block->borrowers;
    entry.observed = block;
    entry.observing = true;
}

void dropStorage(MEMORYTYPE& entry) {
    if (entry.owned) {
        // The block can outlive the entry while someone else holds a shared pointer, so its link
        // back to the entry is cut first, but only if it still names this entry.
        if (entry.owned->owner == &entry) entry.owned->owner = nullptr;
        entry.owned.reset();
    }
    if (entry.observing) {
        // If the owner has already released the block there is no borrower count left to lower,
        // and only the entry's own fields are cleared.
        if (const auto block = entry.observed.lock()) --block->borrowers;
        entry.observed.reset();
        entry.observing = false;
    }
}

void TABLE_ENTRY(const MEMORYTYPE& entry, TABLEMODULE::TABLETYPE& table) {
    TABLEMODULE::ADD_STRING(table, entry.path.str());
    TABLEMODULE::ADD_STRING(table, entry.name.str());
    const std::string type = entry.memtype.str();
    // Cuts the extents off the type text: "DOUBLE (10)" gives "DOUBLE". A text without " (" is
    // used whole, up to the 16 characters of the column.
    const size_t open = type.find(" (");
    std::string dataType = open == std::string::npos ? type : type.substr(0, open);
    TABLEMODULE::ADD_STRING(table, FIXEDTEXT::fit(dataType, 16));
    TABLEMODULE::ADD_INTEGER(table, entry.isize);
    if (entry.master) {
        TABLEMODULE::ADD_STRING(table, FIXEDTEXT::fit("--", MEMORYHELPERMODULE::LENMEMADDRESS));
    } else {
        TABLEMODULE::ADD_STRING(table, MEMORYHELPERMODULE::CREATE_MEM_ADDRESS(entry.masterPath.str(), entry.mastername.str()));
    }
}

bool MT_ASSOCIATED(const MEMORYTYPE& entry) {
    return rankOf(entry.kind) >= 0 && storageOf(entry) != nullptr;
}

}  // namespace MEMORYTYPEMODULE
