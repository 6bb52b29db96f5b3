/*
 * Converts numbers and texts for the tool box. The four code-page routines hand their work to
 * CODEPAGE together with a table from the unnamed namespace; each table is built at its first use,
 * from the engine's tables plus the tool box's own punctuation changes, and then kept.
 */
#include "tlv_text.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/utilit90.h"

namespace TLV {

std::string layerListEntry(int32_t layer, size_t width) {
    char t[16];
    // The limits keep the number within its three columns: 1000 is written as "MGWL999" and -5 as
    // "MGWL  0".
    std::snprintf(t, sizeof t, "MGWL%3d", std::clamp(layer, 0, 999));
    return FIXEDTEXT::fit(t, width);
}

std::string ENCODE(int32_t word, int32_t kind, int32_t& width, int32_t decimals) {
    if (width > 20) width = 20;
    return ENCODEN(word, kind, width, decimals);
}

void MOVATB4T8(std::span<const float> reals, std::span<double> doubles, int32_t n) {
    // The shortest of n and the two spans decides, so neither is overrun; doubles beyond that keep
    // their values.
    const size_t count = std::min({static_cast<size_t>(std::max(n, 0)), reals.size(), doubles.size()});
    for (size_t i = 0; i < count; ++i) doubles[i] = reals[i];
}

void ISOKLAM(std::string_view text, std::string& clean) {
    // Taken before clean is overwritten, since its old length sets the result's width: "A{b}" into
    // an 8-character clean gives "Ab" and six blanks.
    const size_t width = clean.empty() ? text.size() : clean.size();
    std::string kept;
    for (char c : FIXEDTEXT::trimmedView(text)) {
        if (c != '{' && c != '[' && c != ']' && c != '}') kept.push_back(c);
    }
    clean = FIXEDTEXT::fit(kept, width);
}

bool LINTEL() {
    return std::endian::native == std::endian::little;
}

namespace {

// The DOS byte of a letter of the table (in its order: a, o, u umlaut, A,
// O, U umlaut, sharp s, micro sign).
unsigned char dosByte(size_t letter) {
    return codePageLetters()[letter].dos;
}

// The map with one byte more replaced.
CODEPAGE::ByteMap replacing(CODEPAGE::ByteMap map, unsigned char from, unsigned char to) {
    // The map is a copy, so the engine's shared table stays unchanged.
    map[from] = to;
    return map;
}

const CODEPAGE::ByteMap& windowsToDos() {
    // The CODEPAGE qualifier is needed: without it the function would call itself.
    static const CODEPAGE::ByteMap kMap = replacing(CODEPAGE::windowsToDos(), '/', '\\');
    return kMap;
}

const CODEPAGE::ByteMap& dosToWindows() {
    static const CODEPAGE::ByteMap kMap = replacing(CODEPAGE::dosToWindows(), '\\', '/');
    return kMap;
}

const CODEPAGE::ByteMap& dosToDin66003() {
    static const CODEPAGE::ByteMap kMap = [] {
        CODEPAGE::ByteMap map = CODEPAGE::identity();
        const unsigned char din[] = {'{', '|', '}', '[', '\\', ']', '~', 'u'};
        // The order of din must match the letter table, as entry k replaces letter k.
        for (size_t k = 0; k < std::size(din); ++k) map[dosByte(k)] = din[k];
        // Each byte is looked up once, so the backslash that stands for O umlaut is not turned
        // into a slash by this entry.
        return replacing(map, '\\', '/');
    }();
    return kMap;
}

const CODEPAGE::Transcription& dosToPlain() {
    static const CODEPAGE::Transcription kRules = [] {
        CODEPAGE::Transcription rules = CODEPAGE::plainLetters(true, "u");
        rules['|'].assign(1, '!');
        return rules;
    }();
    return kRules;
}

}  // namespace

void GEOANTOAS(std::string_view source, std::string& target) {
    CODEPAGE::mapBytes(source, target, windowsToDos());
}

void GEOASTOAN(std::string_view source, std::string& target) {
    CODEPAGE::mapBytes(source, target, dosToWindows());
}

void GEOASTOAT(std::string_view source, std::string& target) {
    CODEPAGE::transcribe(source, target, dosToPlain());
}

void GEOASTOHP(std::string_view source, std::string& target) {
    CODEPAGE::mapBytes(source, target, dosToDin66003());
}

}  // namespace TLV
