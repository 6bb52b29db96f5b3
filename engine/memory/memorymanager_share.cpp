// Reference sharing and copies of registered variables.
#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memorymanager.h"
#include "memorymanager_internal.h"

namespace MEMORYMANAGERMODULE {

using MEMORYTYPEMODULE::Block;
using MEMORYTYPEMODULE::Kind;
using MEMORYTYPEMODULE::PtrAccess;
using namespace internal;

namespace {

// Works on variables already in the registry: it points a caller's Ptr at a variable's storage,
// copies the values, or makes one variable share another's storage. The exported functions fix the
// element type, rank and Kind and pass the work to three templates: setReference, copyReference
// and reassign. These look the entry up by name and path and obtain its storage for the requested
// Kind before they change anything. A failed lookup or storage request therefore leaves the
// caller's reference and the entries as they were. Only reassign alters an existing entry, and it
// must then keep the entry's storage, item count, type text and master fields in step.
template <class T, int Rank>
void setReference(Ptr<T, Rank>& ref, std::string_view name, std::string_view memPath, Kind kind) {
    const MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) return;
    const auto block = typedStorageFor<T>(*entry, kind);
    if (!block) return;
    PtrAccess::point(ref, block, entry->name.trimmed(), entry->path.trimmed());
}

template <class T, int Rank>
void copyReference(Ptr<T, Rank>& ref, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy, Kind kind) {
    // The entry and its storage are settled before ref is emptied, so a failed request does not
    // cost the caller the reference it already had.
    const MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) return;
    const auto source = typedStorageFor<T>(*entry, kind);
    if (!source) return;
    // From here on the old reference is gone. The local source pointer keeps the values alive
    // through the copy, even if ref held the last other hold on them.
    PtrAccess::empty(ref);
    if (memPathCopy.has_value()) {
        // Registered like an allocation of the source's extents under the
        // source's name in the copy path.
        allocate(ref, source->extents, entry->name.trimmed(), *memPathCopy, kind);
    } else {
        // Without a copy path no registry entry is made: ref becomes the sole owner of the new
        // block, labelled with the source's name and path, and the values go when ref is reset or
        // destroyed.
        auto block = obtain<T>(entry->name.trimmed(), entry->path.trimmed(), Rank, source->extents, source->size,
                               source->size);
        if (block) PtrAccess::own(ref, std::move(block), entry->name.trimmed(), entry->path.trimmed());
    }
    // Both branches leave their result in ref, so a copy that got no storage shows up here as an
    // empty block and nothing is written.
    const auto target = PtrAccess::block(ref);
    if (!target) return;
    // The block is contiguous in Fortran order, so one flat copy serves every rank: a 3 by 4 array
    // is copied as 12 values. A source of size 0 copies nothing.
    std::copy(source->data(), source->data() + source->size, target->data());
}

template <class T, int Rank>
void reassign(Ptr<T, Rank>& ref, std::string_view name, std::string_view memPath, std::string_view name2,
              std::string_view memPath2, Kind kind) {
    // Entry A is the variable that gives up its storage, entry B the one whose storage is shared.
    // Both must be found before either is touched.
    MEMORYTYPE* entryA = lookup(name, memPath);
    MEMORYTYPE* entryB = lookup(name2, memPath2);
    if (entryA == nullptr || entryB == nullptr) return;
    // typedStorageFor below only examines B, so A's kind is tested here. A's kind field is not
    // rewritten later, and the count reduced below is chosen by kind, so both rely on this match.
    if (entryA->kind != kind) {
        programmingError(*entryA, "is " + std::string(entryA->memtype.trimmed()) + ", not " +
                                      MEMORYTYPEMODULE::describe(kind) + ".");
        return;
    }
    const auto shared = typedStorageFor<T>(*entryB, kind);
    if (!shared) return;
    // Going on with A equal to B would drop the entry's owned storage and record the variable as
    // its own master. The local pointer would then be the last hold on the values, and they would
    // vanish on return.
    if (entryA == entryB) {
        // A variable shares its own storage: only the reference changes.
        PtrAccess::point(ref, shared, entryA->name.trimmed(), entryA->path.trimmed());
        return;
    }
    // A's own storage is given back; storage it only observed stays with
    // its owner.
    if (entryA->master) {
        // The size has to be read before observeStorage drops the block. If A owns 10 values and B
        // has 25, the count for this kind falls by 10 and A's isize becomes 25; B's values are not
        // counted a second time.
        if (const auto own = MEMORYTYPEMODULE::storageOf(*entryA)) countOf(kind) -= own->size;
    }
    // Drops whatever A held, then observes B's block. Other references that pointed at storage A
    // owned are not moved along; only ref is set to the new block.
    MEMORYTYPEMODULE::observeStorage(*entryA, shared);
    PtrAccess::point(ref, shared, entryA->name.trimmed(), entryA->path.trimmed());
    entryA->isize = static_cast<int32_t>(shared->size);
    entryA->memtype.assign(typeText(typeWord(kind), Rank, shared->extents));
    // The flag must agree with the storage reference: A now observes, so a later reassign of A
    // will not subtract B's values from the count.
    entryA->master = false;
    entryA->mastername.assign(name2);
    entryA->masterPath.assign(memPath2);
}

}  // namespace

// In all the SETPTR functions the Kind has to agree with the Ptr's element type and rank. The
// template takes T and Rank from the argument and Kind separately, and the signature does not tie
// them together.
void SETPTR_LOGICAL(Ptr<bool, 0>& sclr, std::string_view name, std::string_view memPath) {
    setReference(sclr, name, memPath, Kind::Logical);
}

void SETPTR_INT(Ptr<int32_t, 0>& sclr, std::string_view name, std::string_view memPath) {
    setReference(sclr, name, memPath, Kind::Int);
}

void SETPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath) {
    setReference(aint, name, memPath, Kind::Int1d);
}

void SETPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath) {
    setReference(aint, name, memPath, Kind::Int2d);
}

void SETPTR_INT3D(Ptr<int32_t, 3>& aint, std::string_view name, std::string_view memPath) {
    setReference(aint, name, memPath, Kind::Int3d);
}

void SETPTR_DBL(Ptr<double, 0>& sclr, std::string_view name, std::string_view memPath) {
    setReference(sclr, name, memPath, Kind::Dbl);
}

void SETPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath) {
    setReference(adbl, name, memPath, Kind::Dbl1d);
}

void SETPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath) {
    setReference(adbl, name, memPath, Kind::Dbl2d);
}

void SETPTR_DBL3D(Ptr<double, 3>& adbl, std::string_view name, std::string_view memPath) {
    setReference(adbl, name, memPath, Kind::Dbl3d);
}

// The COPYPTR functions give a registered copy when memPathCopy is present and a copy owned by
// aint alone when it is empty. Later changes to the source do not reach either copy.
void COPYPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy) {
    copyReference(aint, name, memPath, memPathCopy, Kind::Int1d);
}

void COPYPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy) {
    copyReference(aint, name, memPath, memPathCopy, Kind::Int2d);
}

void COPYPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy) {
    copyReference(adbl, name, memPath, memPathCopy, Kind::Dbl1d);
}

void COPYPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy) {
    copyReference(adbl, name, memPath, memPathCopy, Kind::Dbl2d);
}

void COPY_DBL1D(std::span<double> adbl, std::string_view name, std::string_view memPath) {
    const MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) return;
    const auto source = typedStorageFor<double>(*entry, Kind::Dbl1d);
    if (!source) return;
    // The size is cast to a signed type so that both sides compare as int64_t. Five values into 3
    // elements are refused with nothing written; five values into 8 elements fill the first 5 and
    // leave the other 3 unchanged.
    if (static_cast<int64_t>(adbl.size()) < source->size) {
        programmingError(*entry, "has " + std::to_string(source->size) + " values, more than the " +
                                     std::to_string(adbl.size()) + " elements of the array it is copied into.");
        return;
    }
    std::copy(source->data(), source->data() + source->size, adbl.begin());
}

// In the REASSIGNPTR functions the first name and path give the variable that changes, the second
// pair the one that keeps its storage. The extents may differ, since the first variable takes over
// those of the second.
void REASSIGNPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2) {
    reassign(aint, name, memPath, name2, memPath2, Kind::Int1d);
}

void REASSIGNPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2) {
    reassign(aint, name, memPath, name2, memPath2, Kind::Int2d);
}

void REASSIGNPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2) {
    reassign(adbl, name, memPath, name2, memPath2, Kind::Dbl1d);
}

void REASSIGNPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2) {
    reassign(adbl, name, memPath, name2, memPath2, Kind::Dbl2d);
}

}  // namespace MEMORYMANAGERMODULE
