// The hydrograph file family "gangline.*" of a run: where the files lie,
// what each holds and how long its records are, for the engine that writes
// it and for every reader of the files in both programs (the engine's
// restart and result readers, the tool box's hydrograph tools).
//
// The files lie in the folder "save" of the save folder ("geosav") and are
// named "gangline." and an extension; while a run writes them, in the
// store of the run (running_store.h). Each is a record file of the work
// area (memory.h, MEMRECWT and MEMRECRD): equal-length logical records of
// n values of 4 bytes (integers, reals, packed text) or 8 bytes (balances),
// numbered from 1, little-endian, without headers or markers. A record of
// at most 32768 bytes is one physical record of exactly its length, record
// q starting at byte (q - 1) n w; a longer one is split into
// P = ceil(n w / 32768) parts of 32768 bytes, part i of record q being
// physical record (q - 1) P + i, the rest of the last part padding.
//
// gangline.inf holds one record of 18 integers, the header (Word below).
// Older files have fewer words (the count is the file length / 4): without
// word 16 balances are 4-byte reals, without word 17 well names 12
// characters.
//
// The series files, record q of each belonging to output time q (1 the
// start of the run), with N = B + W + L + R series (boundary-condition
// nodes, wells, surface waters, rivers, in the order of the names):
//   nam  record 1: N names of 12 characters (3 words each), the A balance-
//        area numbers, the M observation-well names of 16 characters (4
//        words), the K keyed-area triples, with "bgn" the P balance-group
//        names (8 characters, 2 words), the G boundary-group names (2 words)
//   tim  record 1: T times (reals), or in calendar models T dates of 12
//        characters (3 words: dd.mm.yyyy and two blanks)
//   hra, qra  N heads, N discharges (the lowest bit of a discharge flags an
//        unchanged discharge); qgr G group discharges; qfl F river-node
//        discharges; eig N C values (series fastest, then component)
//   bib  (C + 1) K balances; bil 6 (A + 1) balances; bgn, bgk, big
//        (b + L + R + 2 P) L balances, b = 7, 6, 5 (8-byte values)
//   res  4 L C values of the solute inflow into the surface waters; record q
//        holds the interval that ends at output time q + 1
//   peg, peq  2 M gauge heads or discharges (value 1 of every well, then
//        value 2); pem 2 M (C + E) gauge values (well fastest, then value,
//        then component or geochemistry value)
// A 4-byte value below -5e35 is no value; the writer marks it with the real
// nearest to -1e38 (bit pattern FE967699).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>


namespace GANGLINE {

constexpr int32_t kHeaderWords = 18;
using Header = std::array<int32_t, kHeaderWords>;

// The words of the header (0-based).
enum Word : int32_t {
    kSeries = 0,          // N
    kComponents = 1,      // C (0 without transport)
    kExtraValues = 2,     // E, further geochemistry values per observation well
    kTimesWritten = 3,    // k, the latest output time written
    kTimeUnit = 4,        // 1 s, 2 min, 3 h, 4 d, 5 a, 6 calendar dates
    kFlowUnit = 5,        // 1 m3/s, 2 m3/min, 3 m3/h, 4 m3/d
    kAreas = 6,           // A + 1
    kNodesAndWells = 7,   // B + W
    kWaters = 8,          // L
    kBalanceGroups = 9,   // P with a balance-group file, else 0
    kWells = 10,          // M
    kKeyedAreas = 11,     // K
    kGroups = 12,         // G
    kGroupVariant = 13,   // 7 bgn, 6 bgk, 5 big: set by readers, kept by the writer
    kRiverNodes = 14,     // F
    kNameFormat = 15,     // 1 one-character magnifier codes, 2 two characters
    kDoubleBalances = 16, // -1: balances are 8-byte reals
    kWellNameLength = 17  // 16
};

// The no-value mark and the limits below which a value counts as none (a
// group sum takes -5e37).
inline float noValue() {
    return std::bit_cast<float>(0xFE967699u);
}
constexpr float kNoValueLimit = -5.0e35f;
constexpr float kGroupLimit = -5.0e37f;

// The value width (4 or 8) and the values per record of a file of the
// family, from the header words and the number of time slots T; 0 values
// for an extension the family does not have, -1 when a count the shape
// uses is negative or the record would be longer than 2^31 - 1 values (a
// damaged header: no product of its counts overflows).
struct RecordShape {
    int32_t width = 4;
    int64_t values = 0;
};
RecordShape recordShape(std::string_view extension, std::span<const int32_t, kHeaderWords> header, int32_t T);

// The balance-group file's extension for a variant (7 "bgn", 6 "bgk", 5
// "big"; empty for another).
std::string_view groupExtension(int32_t variant);

// The common start of the files' paths: the save folder, "save", a
// separator and "gangline."; while the store of a run is open
// (running_store.h), its folder and "gangline.".
bool familyStem(std::string& stem, int32_t& status);

// Reads the header of gangline.inf: as many words as the file holds, at
// most 18; words is their number (0 when there is no such file). False,
// with REFOPN 88, when the file cannot be read.
bool readHeader(const std::string& file, Header& header, int32_t& words, int32_t& status);

// The name of a companion of the header file: the name cut after its last
// "." and the extension.
std::string companion(std::string_view info, std::string_view extension);

// Message number of the section with the first 64 characters of a file.
void fileMessage(std::string_view section, int32_t number, std::string_view file, int32_t& status);

// Whether a file exists; false with failed set when the test itself fails.
bool fileExists(const std::string& path, bool& failed);

// A header as a reader of an existing family completes it.
struct FamilyHeader {
    Header word{};
    int32_t length = 0;     // words taken from the file (at most 18)
    int64_t fileWords = 0;  // whole words the file holds (more than 18: words the header block leaves out)
    bool qgr = false;       // "gangline.qgr" exists
};

// Reads the header of a family (info: the header file): 14 words and more
// as the file holds them (at most 18: fileWords tells the caller of words
// beyond); a shorter header of an older writer by the companions it left:
// 12 words with "bib" or "bgk", else 11, and 13 with "qgr". A header of
// fewer than 16 words takes word 15 from word 13 as read, one of fewer than
// 17 has word 16 as 0; words the header lacks are 0. A failed existence test of a companion shows message 20 of
// the section with its name; a header the file does not hold, REFOPN 88.
bool readFamilyHeader(std::string_view info, std::string_view section, FamilyHeader& header, int32_t& status);

// Checks that a record file holds at least records logical records of n
// values of width bytes, as its header promised; REFOPN 88 with the last
// 64 characters of the file when it does not (a truncated file, or counts
// beyond its size), so that no record is read past the end of a file.
bool holdsRecords(const std::string& file, int64_t n, int32_t width, int64_t records, int32_t& status);
// Opens the work-area block "inpgang" with one chunk of the larger of L2
// values and L1 / 2 (rounded up) 8-byte words, seen as L1 words and as L2
// values, through which every record of a family passes; the caller closes
// the block (AREABCLS "inpgang"). False with the shortfall (free words,
// negative) when the work area is too small, the block then closed again.
bool openBuffer(int64_t L1, int64_t L2, std::span<int32_t>& words, std::span<double>& values, int64_t& shortfall,
                int32_t& status);

// REFOPN 88 with the last 64 characters of a file of the family that does
// not hold what its header says; status positive.
void damagedFile(std::string_view file, int32_t& status);

}  // namespace GANGLINE
