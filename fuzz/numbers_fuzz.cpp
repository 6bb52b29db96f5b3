// The number and text parsers: the token parsers over the whole text, the
// dBase field readers on the same characters (which must read a token as the
// token parsers do), magnifier fields and data-set names in both magnifier
// modes, double cell indexes, dates and the line and code-page routines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"

namespace {

// The input's first token as both parsers see it whole: up to 20
// characters, ended by a blank or colon; empty when it holds characters that
// the token parsers turn into others.
std::string plainToken(std::string_view text, std::string_view excluded) {
    const size_t end = std::min<size_t>(text.find_first_of(" :"), 20);
    const std::string_view token = text.substr(0, std::min(end, text.size()));
    if (token.empty() || token.find_first_of(excluded) != std::string_view::npos) return {};
    return std::string(token);
}

void tokenParsers(const std::string& text) {
    std::string rest = text;
    int32_t flag = 0;
    for (int32_t k = 0; k < 64 && !FIXEDTEXT::isBlank(rest); ++k) {
        int32_t value = 0;
        GEOINT(rest, value, flag);
    }
    rest = text;
    for (int32_t k = 0; k < 64 && !FIXEDTEXT::isBlank(rest); ++k) {
        float value = 0;
        GEOREA(rest, value, flag);
        FUZZ_CHECK(std::isfinite(value));
    }
    rest = text;
    for (int32_t k = 0; k < 64 && !FIXEDTEXT::isBlank(rest); ++k) {
        double value = 0;
        GEOREA8(rest, value, flag);
        FUZZ_CHECK(std::isfinite(value));
    }
}

// A token reads alike through the token parser and through the dBase field
// reader of its width: a real token (GEOREA8, DBREA82), and an integer
// token without a point or a comma (GEOINT, DBINT2; the token parser ends a
// number at a comma, the field reader refuses it).
template <class T>
void parsersAgree(std::string_view text, std::string_view excluded, void (*parse)(std::string&, T&, int32_t&),
                  void (*read)(std::string_view, int32_t, int32_t, T&, int32_t&)) {
    std::string token = plainToken(text, excluded);
    if (token.empty()) return;
    const std::string field = token;
    T parsed{};
    int32_t parsedFlag = 0;
    parse(token, parsed, parsedFlag);
    T fromField{};
    int32_t readFlag = 0;
    read(field, 1, static_cast<int32_t>(field.size()), fromField, readFlag);
    FUZZ_CHECK(parsedFlag == readFlag);
    FUZZ_CHECK(parsed == fromField);
}

void magnifiers(std::string_view text) {
    for (const MagnifierMode mode : {MagnifierMode::Narrow, MagnifierMode::Wide}) {
        RUN.magnifierMode = mode;
        int32_t magnifier = 0;
        int32_t status = 0;
        char code = ' ';
        GEOLUPRD(text, magnifier, code, status);
        const int32_t highest = mode == MagnifierMode::Wide ? 99 : 31;
        if (status == 0) {
            FUZZ_CHECK(magnifier >= 0 && magnifier <= highest);
            FUZZ_CHECK(static_cast<unsigned char>(code) == 32 + magnifier);
        }
        const int32_t number = LUPENNR(text);
        FUZZ_CHECK(number >= -1 && number <= highest);
    }
}

void cellIndex(const uint8_t* data, size_t size) {
    if (size < 8) return;
    double key = 0;
    std::memcpy(&key, data, 8);
    int32_t a = 0, b = 0, c = 0, d = 0;
    IDXFVPK(2, key, a, b, c, d);
    if (std::isnan(key)) FUZZ_CHECK(a == 0 && b == 0 && c == 0 && d == 0);
}

void textRoutines(const std::string& text) {
    std::string line = text;
    std::string cleaned(text.size(), ' ');
    GEOLINE(line, cleaned);
    FUZZ_CHECK(GEOEQUAL(text, text));
    std::string console(text.size(), ' ');
    GEOANTOAS(text, console);
    std::string ascii(text.size() + 8, ' ');
    GEOASTOAT(console, ascii);
    std::string date = text.substr(0, std::min<size_t>(10, text.size()));
    double time = 0;
    GEODAD(date, time, 1);
    FUZZ_CHECK(std::isfinite(time));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 512));
    tokenParsers(text);
    parsersAgree<double>(text, ",*", GEOREA8, DBASE::DBREA82);
    parsersAgree<int32_t>(text, ".*,", GEOINT, DBASE::DBINT2);
    magnifiers(text);
    cellIndex(data, size);
    textRoutines(text);
    return 0;
}
