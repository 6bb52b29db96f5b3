// Release of registered variables.
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memorymanager.h"
#include "memorymanager_internal.h"

namespace MEMORYMANAGERMODULE {

using MEMORYTYPEMODULE::Kind;
using MEMORYTYPEMODULE::PtrAccess;
using namespace internal;

namespace {

// Detaches the entry from the storage and releases it when the entry owns
// it; the caller's reference is emptied in both cases.
template <class T, int Rank>
void release(Ptr<T, Rank>& ref, MEMORYTYPE& entry) {
    // The entry itself stays registered: nothing here takes it out of the registry list or the
    // index, so it can still be found by name and path afterwards.
    MEMORYTYPEMODULE::dropStorage(entry);
    PtrAccess::empty(ref);
}

// False (after the message) when the reference refers to storage that was
// released already; true when it refers to storage or to nothing.
template <class T, int Rank>
bool notReleased(const Ptr<T, Rank>& ref) {
    // An empty reference passes with true; the callers either return at once for it or compare it
    // with the storage of the named entry.
    if (!ref.released()) return true;
    MEMORYTYPEMODULE::releasedReference(ref.name(), ref.path());
    return false;
}

// The entry is found through the storage alone, as no name is passed for a scalar. An empty
// reference, or storage that no entry of this kind holds, ends the call without a message and
// changes nothing.
template <class T>
void deallocateScalar(Ptr<T, 0>& ref, Kind kind) {
    if (!notReleased(ref)) return;
    const auto block = PtrAccess::block(ref);
    if (!block) return;
    if (MEMORYTYPE* entry = findByStorage(block.get(), kind)) release(ref, *entry);
}

// There are two ways to the entry. With both a name and a path it is looked up by key and then
// checked against the reference; with either one absent, the storage is the key and the search
// goes by block and kind. The first way reports a missing entry, a wrong kind or a mismatch, while
// the second returns quietly when nothing matches.
template <class T, int Rank>
void deallocateArray(Ptr<T, Rank>& ref, std::optional<std::string_view> name, std::optional<std::string_view> memPath,
                     Kind kind) {
    if (!notReleased(ref)) return;
    const auto block = PtrAccess::block(ref);
    MEMORYTYPE* entry = nullptr;
    if (name.has_value() && memPath.has_value()) {
        entry = lookup(*name, *memPath);
        if (entry == nullptr) return;
        if (entry->kind != kind) {
            programmingError(*entry, "is " + std::string(entry->memtype.trimmed()) + ", not " +
                                         MEMORYTYPEMODULE::describe(kind) + ".");
            return;
        }
        // Either side may be empty. Both empty is the finished case just below; one empty side, or
        // two different blocks, is a mismatch, so a named entry is not released through a
        // reference to other storage.
        const auto storage = MEMORYTYPEMODULE::storageOf(*entry);
        if (block == nullptr && storage == nullptr) {
            // Released already through another reference: only the entry's
            // reference to storage gone with its owner is let go.
            MEMORYTYPEMODULE::dropStorage(*entry);
            return;
        }
        if (storage.get() != block.get()) {
            programmingError(*entry, "does not refer to the storage that is to be released.");
            return;
        }
    } else {
        if (!block) return;
        entry = findByStorage(block.get(), kind);
        if (entry == nullptr) return;
    }
    release(ref, *entry);
}

}  // namespace

// The name and path decide here: the string is destroyed when an entry is registered under them,
// and neither its kind nor its storage is compared. Without an entry the string stays with the
// caller and no message is given.
void DEALLOCATE_STR(StrPtr& sclr, std::string_view name, std::string_view memPath) {
    if (!sclr) return;
    if (find(name, memPath) != nullptr) sclr.reset();
}

// Works like the scalar form, except that an array without an entry is reported; it then stays
// allocated.
void DEALLOCATE_STR1D(Str1dPtr& astr, std::string_view name, std::string_view memPath) {
    if (!astr) return;
    if (find(name, memPath) != nullptr) {
        astr.reset();
        return;
    }
    ERRORLOGMOD::setMessageText("Programming error in deallocate_str1d. Variable '" + FIXEDTEXT::trimRight(name) +
                                "' in '" + FIXEDTEXT::trimRight(memPath) + "' is not " +
                                "present in the memory manager but is associated.");
}

// The kind passed on has to be the one the variable was registered with, because the search by
// storage skips entries of another kind.
void DEALLOCATE_LOGICAL(Ptr<bool, 0>& sclr) {
    deallocateScalar(sclr, Kind::Logical);
}

void DEALLOCATE_INT(Ptr<int32_t, 0>& sclr) {
    deallocateScalar(sclr, Kind::Int);
}

void DEALLOCATE_DBL(Ptr<double, 0>& sclr) {
    deallocateScalar(sclr, Kind::Dbl);
}

void DEALLOCATE_SGL(Ptr<float, 0>& sclr) {
    deallocateScalar(sclr, Kind::Sgl);
}

// Passing only one of name and path has the same effect as passing neither: the entry is searched
// by storage.
void DEALLOCATE_INT1D(Ptr<int32_t, 1>& aint, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(aint, name, memPath, Kind::Int1d);
}

void DEALLOCATE_INT2D(Ptr<int32_t, 2>& aint, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(aint, name, memPath, Kind::Int2d);
}

void DEALLOCATE_INT3D(Ptr<int32_t, 3>& aint, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(aint, name, memPath, Kind::Int3d);
}

void DEALLOCATE_DBL1D(Ptr<double, 1>& adbl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(adbl, name, memPath, Kind::Dbl1d);
}

void DEALLOCATE_DBL2D(Ptr<double, 2>& adbl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(adbl, name, memPath, Kind::Dbl2d);
}

void DEALLOCATE_DBL3D(Ptr<double, 3>& adbl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(adbl, name, memPath, Kind::Dbl3d);
}

void DEALLOCATE_SGL1D(Ptr<float, 1>& asgl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(asgl, name, memPath, Kind::Sgl1d);
}

void DEALLOCATE_SGL2D(Ptr<float, 2>& asgl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(asgl, name, memPath, Kind::Sgl2d);
}

void DEALLOCATE_SGL3D(Ptr<float, 3>& asgl, std::optional<std::string_view> name,
                      std::optional<std::string_view> memPath) {
    deallocateArray(asgl, name, memPath, Kind::Sgl3d);
}

}  // namespace MEMORYMANAGERMODULE
