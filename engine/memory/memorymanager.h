// The memory registry: named variables of the basic types, registered under
// a variable name and a memory path, with their storage.
//
// A variable is registered by an allocation (the registry obtains its
// storage and owns it), a check-in (storage that stays the caller's) or a
// copy into a copy path; it is then found by name and path (the entry
// registered first wins when several share both), queried, shared,
// copied, resized and released. Entries are only added; a released variable
// stays in the registry with its names, type text and item count until the
// clean-up MEM_DA destroys every entry. Four value counts (characters,
// logicals, integers, reals) feed the usage reports: allocation adds to
// them, reallocation and reassignment adjust them, release and check-in
// leave them alone.
//
// Names are compared without trailing blanks, case counts. A name longer
// than 16 or a path longer than 33 characters is stored cut (and the shared
// message text says so).
//
// Failures: the registry returns no status. Every failure is composed into
// the shared message text (ERRORLOGMOD::messageText), replacing what it
// held; nothing is shown and the program goes on. A refused operation
// changes nothing. The texts the registry composes:
//   missing variable     "Programming error in memory manager. Variable 'X' in 'P' cannot be
//                         assigned because it does not exist in memory manager."
//   storage refused      "Error trying to allocate memory. Path 'P' variable name 'X' size 'N'.
//                         Error message is '<system text>'. Status code is <code>."
//   wrong kind           "Programming error in memory manager. Variable 'X' in 'P' is <type
//                         text>, not <the kind asked for>."
//   released variable    "Programming error in memory manager. Variable 'X' in 'P' has no
//                         storage: it has been released."
//   owner released       "Programming error in memory manager. Variable 'X' in 'P' refers to
//                         the storage of 'Q/B', which has been released."
//   reference released   "Programming error in memory manager. A reference to variable 'X' in
//                         'P' is used after its storage has been released."
// and the texts named at the operations below.
//
// References: arrays and scalars reach the caller as MEMORYTYPEMODULE::Ptr
// (see memorytype.h), strings as std::unique_ptr<std::string> and string
// arrays as std::unique_ptr<std::vector<std::string>>, which the caller
// holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "memorytype.h"
#include "foundation/collections/modliste.h"

namespace MEMORYMANAGERMODULE {

using MEMORYTYPEMODULE::MEMORYTYPE;
using MEMORYTYPEMODULE::Ptr;
using StrPtr = std::unique_ptr<std::string>;
using Str1dPtr = std::unique_ptr<std::vector<std::string>>;

// --- Lookup and queries -----------------------------------------------------

// The entry of the variable (the first registered under the name and path)
// and whether it was found; a missing variable composes its message unless
// check is false.
void GET_FROM_MEMORYLIST(std::string_view name, std::string_view memPath, MEMORYTYPE*& entry, bool& found,
                         bool check = true);
// The type text; "UNKNOWN" for a missing variable.
void GET_MEM_TYPE(std::string_view name, std::string_view memPath, std::string& memType);
// 0 for a scalar, 1 to 3 for an array whose storage is set; -1 otherwise
// (strings, released variables, missing variables).
void GET_MEM_RANK(std::string_view name, std::string_view memPath, int32_t& rank);
// Bytes per value from the type word: STRING 1, LOGICAL, INTEGER and SINGLE
// 4, DOUBLE 8; -1 otherwise.
void GET_MEM_ELEM_SIZE(std::string_view name, std::string_view memPath, int32_t& size);
// The extents of an array whose storage is set, as many as the shape holds;
// scalars and strings leave the shape alone; a missing variable sets its
// first element to -1.
void GET_MEM_SHAPE(std::string_view name, std::string_view memPath, std::span<int32_t> shape);
// The item count; -1 for a missing variable.
void GET_ISIZE(std::string_view name, std::string_view memPath, int32_t& isize);

// --- Allocation (the family "mem_allocate") -----------------------------------
// Each obtains storage, lets the reference observe it and registers a new
// entry that owns it, with its type text ("INTEGER (4,3,2)"), item count
// and count increase. A negative extent is refused ("... cannot have the
// negative extent -3."); storage that cannot be had composes the storage
// message and registers nothing. Values start at 0 (not promised).

void ALLOCATE_LOGICAL(Ptr<bool, 0>& sclr, std::string_view name, std::string_view memPath);
// A string of ilen blanks; ilen below 1 composes "Programming error in
// allocate_str. ILEN must be greater than 0." and goes on with length 0.
void ALLOCATE_STR(StrPtr& sclr, int32_t ilen, std::string_view name, std::string_view memPath);
// nrow strings of ilen blanks (ILEN message of allocate_str1d as above).
void ALLOCATE_STR1D(Str1dPtr& astr, int32_t ilen, int32_t nrow, std::string_view name, std::string_view memPath);
void ALLOCATE_INT(Ptr<int32_t, 0>& sclr, std::string_view name, std::string_view memPath);
void ALLOCATE_INT1D(Ptr<int32_t, 1>& aint, int32_t nrow, std::string_view name, std::string_view memPath);
void ALLOCATE_INT2D(Ptr<int32_t, 2>& aint, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath);
void ALLOCATE_INT3D(Ptr<int32_t, 3>& aint, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath);
void ALLOCATE_DBL(Ptr<double, 0>& sclr, std::string_view name, std::string_view memPath);
void ALLOCATE_DBL1D(Ptr<double, 1>& adbl, int32_t nrow, std::string_view name, std::string_view memPath);
void ALLOCATE_DBL2D(Ptr<double, 2>& adbl, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath);
void ALLOCATE_DBL3D(Ptr<double, 3>& adbl, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath);
void ALLOCATE_SGL(Ptr<float, 0>& sclr, std::string_view name, std::string_view memPath);
void ALLOCATE_SGL1D(Ptr<float, 1>& asgl, int32_t nrow, std::string_view name, std::string_view memPath);
void ALLOCATE_SGL2D(Ptr<float, 2>& asgl, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath);
void ALLOCATE_SGL3D(Ptr<float, 3>& asgl, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath);

// --- Check-in -----------------------------------------------------------------
// Registers the caller's array without copying it: the entry refers to it,
// does not own it (owner flag false) and names the associated variable;
// the value counts do not change. An array that refers to no storage is
// refused ("... cannot be checked in: the array refers to no storage.").
void CHECKIN_INT1D(const Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                   std::string_view name2, std::string_view memPath2);
void CHECKIN_DBL1D(const Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                   std::string_view name2, std::string_view memPath2);

// --- Reallocation ---------------------------------------------------------------
// New storage of the new extents with the old values carried over (rank 1:
// the first min(old, new) values; rank 2: every old value at its pair of
// indices), the old storage released when the entry owned it, the entry
// made owner with the new type text and one more reallocation. Refused: a
// variable of another kind or without storage, a negative extent, a rank-2
// extent that would shrink ("... cannot be reallocated from INTEGER (3,2)
// to (2,3): an extent would shrink."), storage that cannot be had.
void REALLOCATE_INT1D(Ptr<int32_t, 1>& aint, int32_t nrow, std::string_view name, std::string_view memPath);
void REALLOCATE_DBL1D(Ptr<double, 1>& adbl, int32_t nrow, std::string_view name, std::string_view memPath);
void REALLOCATE_INT2D(Ptr<int32_t, 2>& aint, int32_t ncol, int32_t nrow, std::string_view name,
                      std::string_view memPath);
void REALLOCATE_DBL2D(Ptr<double, 2>& adbl, int32_t ncol, int32_t nrow, std::string_view name,
                      std::string_view memPath);
// nrow strings of ilen characters, the old rows kept and the new ones blank.
// A missing variable composes "Programming error, varible 'X' from 'P' is
// not defined in the memory manager. Use mem_allocate instead."; fewer rows
// or another string length than the array has are refused.
void REALLOCATE_STR1D(Str1dPtr& astr, int32_t ilen, int32_t nrow, std::string_view name, std::string_view memPath);

// --- Reference sharing and copies ---------------------------------------------------
// The reference observes the variable's storage; nothing is copied and the
// registry does not change.
void SETPTR_LOGICAL(Ptr<bool, 0>& sclr, std::string_view name, std::string_view memPath);
void SETPTR_INT(Ptr<int32_t, 0>& sclr, std::string_view name, std::string_view memPath);
void SETPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath);
void SETPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath);
void SETPTR_INT3D(Ptr<int32_t, 3>& aint, std::string_view name, std::string_view memPath);
void SETPTR_DBL(Ptr<double, 0>& sclr, std::string_view name, std::string_view memPath);
void SETPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath);
void SETPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath);
void SETPTR_DBL3D(Ptr<double, 3>& adbl, std::string_view name, std::string_view memPath);

// An independent copy of the variable's values: registered as the
// variable's name in the copy path (an allocation of its extents), or,
// without a copy path, owned by the reference alone.
void COPYPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy = std::nullopt);
void COPYPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy = std::nullopt);
void COPYPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy = std::nullopt);
void COPYPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath,
                   std::optional<std::string_view> memPathCopy = std::nullopt);
// Copies the values of a rank-1 double variable into the first elements of
// the caller's array; an array shorter than the variable is refused ("...
// has 5 values, more than the 3 elements of the array it is copied into.").
void COPY_DBL1D(std::span<double> adbl, std::string_view name, std::string_view memPath);

// Lets variable A (name, memPath) use the storage of variable B (name2,
// memPath2): A's own storage is released (and subtracted from the counts),
// the reference and A's entry observe B's storage, A is no longer owner and
// names B as its associated variable. Both must be of the member's kind.
void REASSIGNPTR_INT1D(Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2);
void REASSIGNPTR_INT2D(Ptr<int32_t, 2>& aint, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2);
void REASSIGNPTR_DBL1D(Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2);
void REASSIGNPTR_DBL2D(Ptr<double, 2>& adbl, std::string_view name, std::string_view memPath,
                       std::string_view name2, std::string_view memPath2);

// --- Deallocation ---------------------------------------------------------------------
// The entry of the storage is found, its reference emptied and the storage
// released when the entry owns it; the caller's reference is emptied. The
// entry stays registered and the counts stay. A reference to storage that
// was released already composes the reference-released message and changes
// nothing; an empty reference does nothing.

// Released when the variable is registered (found without message).
void DEALLOCATE_STR(StrPtr& sclr, std::string_view name, std::string_view memPath);
// Released when the variable is registered; otherwise "Programming error in
// deallocate_str1d. Variable 'X' in 'P' is not present in the memory
// manager but is associated." and the array is left alone.
void DEALLOCATE_STR1D(Str1dPtr& astr, std::string_view name, std::string_view memPath);
// Scalars: the first entry whose scalar reference is this storage; none
// found, nothing happens.
void DEALLOCATE_LOGICAL(Ptr<bool, 0>& sclr);
void DEALLOCATE_INT(Ptr<int32_t, 0>& sclr);
void DEALLOCATE_DBL(Ptr<double, 0>& sclr);
void DEALLOCATE_SGL(Ptr<float, 0>& sclr);
// Arrays: with name and path the variable is looked up (missing: its
// message) and must refer to this storage ("... does not refer to the
// storage that is to be released."); without them, the first entry that
// refers to this storage (an array of no values never matches). An array
// no entry refers to is left alone.
void DEALLOCATE_INT1D(Ptr<int32_t, 1>& aint, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_INT2D(Ptr<int32_t, 2>& aint, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_INT3D(Ptr<int32_t, 3>& aint, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_DBL1D(Ptr<double, 1>& adbl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_DBL2D(Ptr<double, 2>& adbl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_DBL3D(Ptr<double, 3>& adbl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_SGL1D(Ptr<float, 1>& asgl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_SGL2D(Ptr<float, 2>& asgl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);
void DEALLOCATE_SGL3D(Ptr<float, 3>& asgl, std::optional<std::string_view> name = std::nullopt,
                      std::optional<std::string_view> memPath = std::nullopt);

// --- Usage reports and clean-up -------------------------------------------------------
// Sets the print option from "NONE", "SUMMARY" or "ALL" (upper case) and
// confirms it on the output unit; another keyword leaves it and sets errmsg
// to "Unknown memory print option '<keyword>'.".
void MEM_SET_PRINT_OPTION(int32_t iout, std::string_view keyword, std::string& errmsg);
// Writes the report the print option asks for (summary per component or one
// line per variable), then the totals table.
void MEM_WRITE_USAGE(int32_t iout);
// The unit ("BYTES", "KILOBYTES", "MEGABYTES", "GIGABYTES", 10 characters)
// and its factor for a number of bytes.
void MEM_UNITS(double bytes, double& fact, std::string& cunits);
// Creates and defines the summary table with its six columns.
void MEM_SUMMARY_TABLE(int32_t iout, int32_t nrows, std::string_view cunits);
// Creates and defines the detail table with its five columns.
void MEM_DETAILED_TABLE(int32_t iout, int32_t nrows);
// Adds one row to the report table.
void MEM_SUMMARY_LINE(std::string_view component, double rchars, double rlog, double rint, double rreal,
                      double bytes);
// Writes the totals table for the bytes and releases the report table.
void MEM_SUMMARY_TOTAL(int32_t iout, double bytes);
// Releases the report table.
void MEM_CLEANUP_TABLE();
// Appends the component of every entry that the list does not hold yet.
void MEM_UNIQUE_ORIGINS(TYPEDLISTMODULE::LIST_CHAR& cunique);
// Destroys every entry (and the storage entries own) and empties the
// registry; the counts and the print option stay.
void MEM_DA();
// Composes the storage-refused message; the system's text is what the
// shared message text holds on entry.
void ALLOCATE_ERROR(std::string_view varname, std::string_view memPath, int32_t istat, int64_t isize);

// The registry's storage in bytes from the value counts.
double storedBytes();
// Sets the largest storage request in bytes (a larger one is refused as
// the system would refuse it); a negative limit restores no limit.
void setStorageLimit(int64_t bytes);

// Returns the registry to its start state (entries destroyed, counts 0,
// print option 0, no storage limit).
void reset();

}  // namespace MEMORYMANAGERMODULE

namespace MEMORY {
// Returns the whole subsystem (registry, set handlers, word parser) to its
// start state.
void reset();
}  // namespace MEMORY
