// Text, number and byte conversions and the code pages of the tool box.
//
// The tool box uses the engine's routines where they do the same
// (utilit90.h): MOVCTI and MOVITC (packed text), MOVCTL, MOVLTC, MOVATB,
// MOVATB4 and MOVATB8 (byte and word copies), CAPSLK and UNCAPSLK, LENGTH and
// LENGTH_S, ISOENCOD, ISOKET2 to ISOKET5 and WINKEL. This header holds what
// it does differently or in addition.
//
// Texts inside the tool box are held in the Windows code page 1252, the texts
// of drawings in the DOS code page 850. The four code-page routines convert
// the German letters, the micro sign and a few punctuation marks between
// them: each reads its source up to the last non-blank character and fills
// the target, blank-padded, to the target's own length (the source's length
// when the target is empty); what would fall beyond it is dropped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// A number written into a 20-character text as the message placeholders
// want it: kind 1 an integer (the word), 2 a single-precision real (the
// word's bits) in exponent form, 3 the same in fixed form, written again
// with one more decimal when the number leaves the field's first two
// columns blank. A width above 20 is set back to 20 in the caller's
// variable. Overflow gives asterisks over the width, an impossible format
// (decimals above 9) 20 asterisks, another kind 20 blanks.
std::string ENCODE(int32_t word, int32_t kind, int32_t& width, int32_t decimals);

// doubles(i) = reals(i) widened, i = 1..n.
void MOVATB4T8(std::span<const float> reals, std::span<double> doubles, int32_t n);
// The trimmed text without the label markup characters "{", "[", "]" and
// "}", into clean (blank-padded to its length; the text's length when it is
// empty).
void ISOKLAM(std::string_view text, std::string& clean);
// True when numbers are stored least significant byte first.
bool LINTEL();
// The entry of a layer in the tools' layer lists ("Select MGWL"): "MGWL"
// and the layer right-aligned in three characters (4X, I3 reads it back:
// "MGWL  1", "MGWL 12", "MGWL100"), blank-padded to the list's width.
std::string layerListEntry(int32_t layer, size_t width = 10);

// Windows letters to DOS letters, and a slash to a backslash.
void GEOANTOAS(std::string_view source, std::string& target);
// DOS letters to Windows letters, and a backslash to a slash.
void GEOASTOAN(std::string_view source, std::string& target);
// DOS umlauts and sharp s to two plain letters ("ae", ..., "ss"), the micro
// sign to "u", a backslash to a slash and "|" to "!", keeping the columns of
// colons behind blanks as far as the two-letter forms allow. Windows
// letters pass unchanged.
void GEOASTOAT(std::string_view source, std::string& target);
// DOS umlauts and sharp s to the German 7-bit set (ä {, ö |, ü }, Ä [, Ö \,
// Ü ], ß ~), the micro sign to "u" and a backslash to a slash; each source
// byte is replaced once.
void GEOASTOHP(std::string_view source, std::string& target);

}  // namespace TLV
