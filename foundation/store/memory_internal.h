// Helpers that the files of the memory store share among themselves
// (memory_catalogue.cpp, memory_access.cpp, memory_arrayfile.cpp, ...).
// Not for use outside the store: callers go through memory.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "memory.h"

namespace MEMORYMOD {

// ---------------------------------------------------------------------------
// Catalogue (memory_catalogue.cpp)

// Appends a looked-up name to the name history (the oldest of seven goes).
void recordHistory(const PackedName& name);
// Catalogue index of a packed name among the entries taken, 0 if none.
int32_t find(const PackedName& name);
// Packs the pool toward its bottom from the locked top on and sets the pool
// top; base is the word address of pool word 1.
void compact(int64_t base);
// Deletes an entry: frees its name, gives a slot back or recomputes the tops.
void deleteEntry(int32_t index);
// Number of dimensions: the highest of d2 to d4 that is 1 or more.
int32_t usedDimensions(const CatalogueEntry& e);

// ---------------------------------------------------------------------------
// Access (memory_access.cpp)

// Shows message number of section REFOPN with the name history.
void showHistoryMessage(int32_t number, int32_t& status);
// Index check of the typed operations: a catalogue index outside the
// catalogue, or of a free entry, names no array (message 12, label traced).
bool checkIndex(int32_t index, const char* label, int32_t& status);
// Stamps an untyped array with the type of its first typed access.
void stamp(CatalogueEntry& e, int32_t type);
// Closes a scratch block. The first failure keeps its status, and a failure
// adds the operation's label to the traceback.
void closeScratch(std::string_view block, const char* label, int32_t& status);
// Copies the first m characters of a text, blank-padded when it is shorter.
void copyPadded(std::byte* target, std::string_view text, int64_t m);
// Moves a section between an array and a buffer of bufferBytes bytes
// (direction 2 writes the array, any other value reads it).
void transferSection(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                     int32_t type, const std::array<int32_t, 8>& b, int32_t dimensions, int32_t& status);
// Moves a whole array; a buffer smaller than the array is refused.
void transferWhole(int64_t base, std::byte* buffer, size_t bufferBytes, int32_t index, int32_t direction,
                   int32_t type, int32_t& status);

// Element families of the typed section forms.
enum class Family { Integer, Real, Double, Logical };

// Sends a section of n dimensions (dimension 1 from lo to hi, the higher
// ones fixed at i2 to i4) through the section form of the family; buffer
// is read from (write) or filled (read).
void sectionMove(Family family, bool write, int32_t n, int32_t index, std::span<std::byte> buffer, int32_t lo,
                 int32_t hi, int32_t i2, int32_t i3, int32_t i4, int32_t& status);

// The bytes of a caller's buffer; write operations only read them.
template <class T>
std::byte* bytePointer(std::span<T> buffer) {
    return reinterpret_cast<std::byte*>(const_cast<std::remove_const_t<T>*>(buffer.data()));
}

// ---------------------------------------------------------------------------
// Files (memory_arrayfile.cpp)

// Type letters of the header line and the listing, by type code 1 to 5.
constexpr std::string_view kTypeLetters = "clird";

// Message 88 with the last 64 characters of the file name.
void ioError(std::string_view file, int32_t& status);
// Message 89: the file (its last 64 characters) that cannot be written and
// the reason the system gave for the error number.
void writeError(std::string_view file, int error, int32_t& status);
// A name holding the path separator is a path; any other a logical name.
// With hashPath (the readers), "#" followed by a path is that path.
bool resolveFile(std::string_view file, bool hashPath, std::string& path, int32_t& status);
// What is damaged in the header line of an array file: nothing, the line
// itself (no header line), its array name (one nameFromFileAccepted
// refuses), its type letter, its numbers (element length and extents that
// are no numbers), its element length (below 1, too large, or in the text
// form one the type's values cannot be written in) or its extents (a first
// extent below 1, or more bytes than an array of the store holds).
enum class HeaderFault { None, Line, Name, Type, Numbers, Length, Extents };
HeaderFault headerFault(const std::string& header, bool textForm);
// Message 3170: the array file (its last 64 characters) whose header is
// damaged and what is damaged in it.
void damagedHeader(std::string_view file, HeaderFault fault, int32_t& status);
// Message 3170 for an array file of the binary form that ends within its
// header record (its bytes, as far as they go, those the form begins
// with), saying how far it goes. False, with nothing said, for any other
// file.
bool cutInHeader(std::string_view file, int32_t& status);
// Reads the header line of an array file open on f from its first record;
// false when the record cannot be read or holds no header line.
bool readArrayFileHeader(std::FILE* f, std::string& header);
// True when a name read from a file (columns 3-10 of a header line) may
// name an array: it holds no control byte (which the name packing cannot
// carry back) and is not the name of one of the store's own scratch chunks
// ("&area" and three digits), which the reading operation itself holds and
// gives back when it ends. The readers refuse other names with message 88.
bool nameFromFileAccepted(std::string_view name);
// A right-justified decimal field; a number too wide fills it with "*".
void putNumber(std::string& line, size_t column, size_t width, int64_t value);
// The array files of whole arrays side by side (MEMOUTS); false, with nothing
// written and nothing shown, when the list cannot go so (fewer than two
// files, one CPU, a file given by a logical name, an array that does not
// exist whole, a temporary file that cannot be made): it then goes one file
// after the other.
bool writeArrayFilesSideBySide(std::span<const ArrayFileTarget> files,
                               const std::function<bool(size_t k)>& written, int32_t& status);

}  // namespace MEMORYMOD
