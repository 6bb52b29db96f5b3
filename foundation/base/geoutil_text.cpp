/*
 * Turns the text fields of files and input lines into numbers, cleans and compares lines, and
 * converts text between code pages. The token readers GEOINT, GEOREA and GEOREA8 share one path:
 * starredToken may reject the front token, takeToken cuts it off the caller's text, and
 * readIntegerField or readRealField judges its characters. Each call shortens the text, so
 * repeated calls walk through a line. The conversions are built from the one letter table of
 * codePageLetters, as a byte map or as replacement texts. Output strings mostly work as
 * fixed-width fields: a target that is not empty keeps its length, and an empty one gets its
 * length from the arguments.
 */
#include "geoutil_text.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "face.h"
#include "fixedtext.h"
#include "mcpu.h"
#include "utilit90.h"

// ---------------------------------------------------------------------------
// Text fields, numbers and code pages

namespace {

// Left-adjusts the text (its length stays) and finds the token; returns the
// token and removes it from the text.
std::string takeToken(std::string& text, bool integerTokens, bool colonStays, bool& blank) {
    const size_t length = text.size();
    // A text of blanks only is reported through blank, not through the empty token, because an
    // empty token also stands for a colon at the front.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        blank = true;
        text.assign(length, ' ');
        return {};
    }
    text = FIXEDTEXT::fit(text.substr(first), length);
    // Stars are blanked in the whole text, not just in the front token, so they also separate
    // integers: "5*3" gives 5 now and leaves 3 for the next call.
    if (integerTokens) {
        const size_t lastNb = text.find_last_not_of(' ');
        for (size_t i = 0; i <= lastNb; ++i) {
            if (text[i] == '*') text[i] = ' ';
        }
    }
    // Searched again because the stars may have been the only characters: "***" is blank by now
    // and counts as an empty text.
    const size_t lastNb = text.find_last_not_of(' ');
    if (lastNb == std::string::npos) {
        blank = true;
        return {};
    }
    blank = false;
    // The delimiter is looked for from the first character that is not a
    // blank: asterisks turned into blanks at the front ("**5") belong to the
    // token.
    const size_t from = text.find_first_not_of(' ');
    const size_t firstBlank = text.find(' ', from);
    const size_t firstColon = text.find(':', from);
    size_t c = firstBlank;  // 0-based index of the delimiter (position c - 1)
    if (firstColon != std::string::npos && (firstBlank == std::string::npos || firstColon < firstBlank)) {
        c = firstColon;
    }
    // The minimum also settles the case where no delimiter was found and c is still npos. A run of
    // more than 20 characters is split: its first 20 form this token and the rest is read by the
    // next call.
    c = std::min({c, static_cast<size_t>(20), lastNb + 1});
    std::string token = text.substr(0, c);
    if (c == 0) {
        // A colon at the front: an empty token; the colon is dropped so that
        // the next call moves on, or stays.
        if (colonStays) return token;
        c = 1;
    }
    // The delimiter itself stays at the front of what is left: "12:30" gives "12" and leaves
    // ":30". The next call then meets the colon first and gets an empty token.
    if (c > lastNb) {
        text.assign(length, ' ');
    } else {
        text = FIXEDTEXT::fit(text.substr(c, lastNb - c + 1), length);
    }
    return token;
}

}  // namespace

namespace {

// The characters of the field without its blanks, in a buffer of the
// caller's (fields are short; a longer field uses the fallback text).
class Packed {
  public:
    // The buffer is chosen by the length with blanks, which is never less than the number of
    // characters stored, so the loop needs no bounds check. data_ points into the object's own
    // storage; a copied or moved object would still point at the old one.
    explicit Packed(std::string_view field) {
        char* out =
            field.size() <= small_.size() ? small_.data() : (large_.resize(field.size()), large_.data());
        for (char c : field) {
            if (c != ' ') out[size_++] = c;
        }
        data_ = out;
    }
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    char operator[](size_t i) const { return data_[i]; }

  private:
    std::array<char, 64> small_;
    std::string large_;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Blanks are skipped wherever they stand, so "1 2" reads as 12 and "- 5" as -5. value is set only
// at the end, which leaves it 0 on every failure.
bool readIntegerField(std::string_view field, int32_t& value) {
    value = 0;
    bool negative = false;
    bool sign = false;
    bool digits = false;
    int64_t v = 0;
    for (const char c : field) {
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !sign && !digits) {
            sign = true;
            negative = c == '-';
            continue;
        }
        if (!isDigit(c)) return false;
        digits = true;
        v = v * 10 + (c - '0');
        // Stopping here keeps v small enough that the next multiplication by ten cannot overflow
        // 64 bits. The limit is one above the largest positive value because -2147483648 is valid;
        // the positive case is refused after the loop.
        if (v > 2147483648LL) return false;
    }
    if (sign && !digits) return false;  // a sign without digits
    if (!negative && v > 2147483647LL) return false;
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

// Works in two passes: the characters are checked and rewritten into a normal form, then
// std::from_chars converts that form. The sign is kept apart because from_chars accepts no leading
// plus.
bool readRealField(std::string_view field, double& value) {
    value = 0.0;
    const Packed s(field);
    if (s.size() == 0) return true;
    // The number without its sign in the form from_chars reads: digits with
    // a point, "e", exponent sign and digits. Its decimal magnitude (the
    // number of digits before the point from the first significant one, or
    // minus the zeros between the point and it) tells an underflow from an
    // overflow.
    std::array<char, 80> small;
    std::string large;
    // One character may be added to the field's own: the "e" that an exponent written with a sign
    // alone lacks, as in "1.5+3", which becomes "1.5e+3".
    char* normal = s.size() + 2 <= small.size() ? small.data() : (large.resize(s.size() + 2), large.data());
    size_t m = 0;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') negative = s[i++] == '-';
    bool digits = false;
    bool point = false;
    bool significant = false;
    int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c)) {
            digits = true;
            if (c != '0') significant = true;
            // Examples: "123.4" gives 3, "0.5" gives 0 and "0.001" gives -2. A number that is not
            // zero is therefore below ten to the power of magnitude.
            if (!point && significant) ++magnitude;
            if (point && !significant) --magnitude;
            normal[m++] = c;
        } else if (c == '.' && !point) {
            point = true;
            normal[m++] = c;
        } else {
            break;
        }
    }
    if (!digits) return false;
    int64_t exponent = 0;
    // Whatever ended the mantissa is treated as the start of an exponent. A stray character or a
    // second point, as in "12x" or "1.2.3", is not skipped here and fails the digit test below.
    if (i < s.size()) {
        const char c = s[i];
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') ++i;
        normal[m++] = 'e';
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            normal[m++] = s[i++];
        }
        bool exponentDigits = false;
        for (; i < s.size(); ++i) {
            if (!isDigit(s[i])) return false;
            exponentDigits = true;
            // The cap keeps a long row of exponent digits from overflowing; a value this large
            // lies far outside the double range anyway, and only the sign of its sum with
            // magnitude matters later.
            exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000000);
            normal[m++] = s[i];
        }
        if (!exponentDigits) return false;
        if (negativeExponent) exponent = -exponent;
    }
    double v = 0.0;
    const auto result = std::from_chars(normal, normal + m, v);
    // Checked before the range error, since from_chars also moves its pointer past a number that
    // is out of range. In that case "1e-400" has the sum 1 - 400 and reads as 0, while "1e400" has
    // 401 and fails.
    if (result.ptr != normal + m) return false;
    // Too small for a double reads as 0; too large is no number.
    if (result.ec == std::errc::result_out_of_range) return magnitude + exponent <= 0;
    if (result.ec != std::errc() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

void GEOINT(std::string& text, int32_t& value, int32_t& flag) {
    GEOINT(text, value, flag, TokenRules{});
}

namespace {
// A leading token that holds a star, taken from the text.
bool starredToken(std::string& text, const TokenRules& rules) {
    // Without starsFail the text is left untouched and the stars are dealt with later, as blanks.
    if (!rules.starsFail) return false;
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return false;
    // The token ends at a blank or colon as in takeToken, but without the limit of 20 characters.
    // A star behind that end belongs to a later token and does not count: "7 ***" passes now and
    // fails at the next call.
    const size_t to = std::min(text.find_first_of(" :", from), text.size());
    if (text.find('*', from) >= to) return false;
    text = FIXEDTEXT::fit(text.substr(to), text.size());
    return true;
}
}  // namespace

void GEOINT(std::string& text, int32_t& value, int32_t& flag, const TokenRules& rules) {
    value = 0;
    flag = 0;
    if (starredToken(text, rules)) {
        flag = -1;
        return;
    }
    bool blank = false;
    // (stars of the numbers after it stay theirs)
    std::string token = takeToken(text, !rules.starsFail, rules.colonStays, blank);
    // An empty text is no error here: value 0 with flag 0. A caller that must tell it from a
    // written zero has to look at the text before the call.
    if (blank) return;
    if (token.empty()) {
        // A colon at the front: nothing was read.
        flag = -1;
        return;
    }
    // Only the characters before a point count, and a comma ends the number
    // early, as in a formatted read.
    const size_t end = token.find_first_of(".,");
    if (end != std::string::npos) token = token.substr(0, end);
    // Nothing stood before the point, as in ".5": the value is 0 and the flag stays 0.
    if (token.empty()) return;
    if (!readIntegerField(token, value)) {
        value = 0;
        flag = -1;
    }
}

namespace {
// Returns false in two cases that callers tell apart by blank: true for an empty text, false for a
// colon at the front or a token that is no number.
bool readRealToken(std::string& text, double& value, bool colonStays, bool& blank) {
    std::string token = takeToken(text, false, colonStays, blank);
    if (blank) return false;
    if (token.empty()) return false;
    // Stars become blanks, which readRealField skips, so "12**" reads as 12 and a token of stars
    // alone as 0. "1,5" becomes "1.5".
    for (char& ch : token) {
        if (ch == ',') ch = '.';
        if (ch == '*') ch = ' ';
    }
    return readRealField(token, value);
}
}  // namespace

void GEOREA(std::string& text, float& value, int32_t& flag) {
    GEOREA(text, value, flag, TokenRules{});
}

void GEOREA(std::string& text, float& value, int32_t& flag, const TokenRules& rules) {
    if (starredToken(text, rules)) {
        value = 0.0f;
        flag = -1;
        return;
    }
    double v = 0.0;
    bool blank = false;
    const bool ok = readRealToken(text, v, rules.colonStays, blank);
    value = 0.0f;
    flag = 0;
    if (blank) return;
    // The limit is the largest finite float. The test has to come before the cast, because
    // converting a double beyond the float range is undefined.
    if (!ok || std::fabs(v) > 3.4028234663852886e38) {
        flag = -1;
        return;
    }
    value = static_cast<float>(v);
}

void GEOREA8(std::string& text, double& value, int32_t& flag) {
    GEOREA8(text, value, flag, TokenRules{});
}

void GEOREA8(std::string& text, double& value, int32_t& flag, const TokenRules& rules) {
    if (starredToken(text, rules)) {
        value = 0.0;
        flag = -1;
        return;
    }
    double v = 0.0;
    bool blank = false;
    const bool ok = readRealToken(text, v, rules.colonStays, blank);
    value = 0.0;
    flag = 0;
    // Only here does blankDoubleFails apply; GEOINT and GEOREA give flag 0 for a blank text under
    // any rules.
    if (blank) {
        if (rules.blankDoubleFails) flag = -1;
        return;
    }
    if (!ok || !std::isfinite(v)) {
        flag = -1;
        return;
    }
    value = v;
}

// With a tab stop of 1 each tab widens cleaned by one blank, so the columns of line and cleaned
// agree once the tabs in line are replaced as well.
void GEOLINE(std::string& line, std::string& cleaned) {
    GEOLINE(line, cleaned, 1);
    std::replace(line.begin(), line.end(), '\t', ' ');
}

void GEOLINE(std::string& line, std::string& cleaned, int32_t tabStop) {
    const size_t cr = line.find('\r');
    if (cr != std::string::npos) line[cr] = ' ';
    const size_t eof = line.find('\x1A');
    if (eof != std::string::npos) line[eof] = ' ';
    // Zero and negative tab stops count as 1, which also keeps the division below from dividing by
    // zero.
    const size_t stop = static_cast<size_t>(std::max(tabStop, 1));
    std::string expanded;
    for (char c : FIXEDTEXT::trimmedView(line)) {
        if (c == '\t') {
            // Moves to the next multiple of stop, at least one column on: with stop 8 a length of
            // 2 grows to 8, and a length of 8 to 16.
            expanded.resize((expanded.size() / stop + 1) * stop, ' ');
        } else {
            expanded.push_back(c);
        }
    }
    const size_t width = cleaned.empty() ? std::max(expanded.size(), line.size()) : cleaned.size();
    cleaned = FIXEDTEXT::fit(expanded, width);
}

bool GEOEQUAL(std::string_view first, std::string_view second) {
    return GEOEQUAL(first, second, 128);
}

// Both texts are cut to the limit first and trimmed afterwards, so blanks just before the cut do
// not count either: with limit 4, "ab  x" equals "AB". The case is changed in copies, and the
// arguments stay as they are.
bool GEOEQUAL(std::string_view first, std::string_view second, size_t limit) {
    std::string a = FIXEDTEXT::trimRight(first.substr(0, std::min(first.size(), limit)));
    std::string b = FIXEDTEXT::trimRight(second.substr(0, std::min(second.size(), limit)));
    UNCAPSLK(a);
    UNCAPSLK(b);
    return a == b;
}

const std::array<CodePageLetter, 8>& codePageLetters() {
    static const std::array<CodePageLetter, 8> kLetters = {{
        {0xE4, 0x84, "ae"},
        {0xF6, 0x94, "oe"},
        {0xFC, 0x81, "ue"},
        {0xC4, 0x8E, "Ae"},
        {0xD6, 0x99, "Oe"},
        {0xDC, 0x9A, "Ue"},
        {0xDF, 0xE1, "ss"},
        {0xB5, 0xE6, ""},
    }};
    return kLetters;
}

namespace CODEPAGE {

ByteMap identity() {
    ByteMap map{};
    for (size_t b = 0; b < map.size(); ++b) map[b] = static_cast<unsigned char>(b);
    return map;
}

// Bytes that are not in the letter table map to themselves, so two bytes can share a result: 0xE4
// and 0x84 both give 0x84. Mapping back with dosToWindows therefore need not restore the source.
ByteMap windowsToDos() {
    ByteMap map = identity();
    for (const auto& l : codePageLetters()) map[l.windows] = l.dos;
    return map;
}

ByteMap dosToWindows() {
    ByteMap map = identity();
    for (const auto& l : codePageLetters()) map[l.dos] = l.windows;
    return map;
}

std::string windowsMicro(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        const auto next = k + 1 < text.size() ? static_cast<unsigned char>(text[k + 1]) : 0;
        // Both bytes of a UTF-8 pair are consumed, which makes the result shorter than the text. A
        // lead byte at the very end sees 0 as its successor and is copied unchanged.
        if ((c == 0xC2 && next == 0xB5) || (c == 0xCE && next == 0xBC)) {
            out.push_back('\xB5');
            ++k;
        } else if (c == 0xE6) {
            out.push_back('\xB5');
        } else {
            out.push_back(text[k]);
        }
    }
    return out;
}

void mapBytes(std::string_view source, std::string& target, const ByteMap& map) {
    const size_t width = target.empty() ? source.size() : target.size();
    // The target is blanked before the source is read, so source must not be a view of target.
    target.assign(width, ' ');
    const std::string_view src = FIXEDTEXT::trimmedView(source);
    for (size_t i = 0; i < src.size() && i < width; ++i)
        target[i] = static_cast<char>(map[static_cast<unsigned char>(src[i])]);
}

// As in mapBytes, source must not view target, which is blanked first. The position out runs on
// even when put drops characters beyond the width, so the colon rule still works with the true
// column.
void transcribe(std::string_view source, std::string& target, const Transcription& rules) {
    const size_t width = target.empty() ? source.size() : target.size();
    target.assign(width, ' ');
    const std::string_view src = FIXEDTEXT::trimmedView(source);
    size_t out = 0;
    // Counts the places by which the line has moved right since the last colon that was pulled
    // back; replacements of one character do not move it.
    int32_t expansions = 0;
    auto put = [&](size_t pos, char ch) {
        if (pos < width) target[pos] = ch;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        const std::string& replacement = rules[static_cast<unsigned char>(c)];
        if (!replacement.empty()) {
            for (char r : replacement) put(out++, r);
            if (replacement.size() == 2) ++expansions;
        } else if (c == ':' && expansions == 1 && i >= 1 && src[i - 1] == ' ' && out >= 1) {
            // Overwrites the blank before the colon. With one byte for the umlaut, "Höhe :" has
            // its colon at index 5; "Hoehe " has moved out to 6, and stepping back puts the colon
            // at 5 again.
            out -= 1;
            put(out++, ':');
            expansions = 0;
        } else if (c == ':' && expansions == 2 && i >= 2 && src[i - 1] == ' ' && src[i - 2] == ' ' &&
                   out >= 2) {
            // Two places need two blanks to take back: in "Größe  :" the colon stands at index 7,
            // out has reached 9 and returns to 7. With fewer blanks or more than two replacements
            // the colon stays where it was pushed.
            out -= 2;
            put(out++, ':');
            expansions = 0;
        } else {
            put(out++, c);
        }
    }
}

Transcription plainLetters(bool dos, std::string_view micro) {
    Transcription rules{};
    // A letter whose plain text is empty takes the caller's micro text instead. Bytes without a
    // rule keep an empty string, which transcribe reads as "copy the byte".
    for (const auto& l : codePageLetters())
        rules[dos ? l.dos : l.windows] = std::string(*l.plain != '\0' ? std::string_view(l.plain) : micro);
    rules['\\'].assign(1, '/');
    return rules;
}

}  // namespace CODEPAGE

namespace {

// The engine's plain transcription: the program holds its texts in the
// Windows code page, so its letters are the ones transcribed (the console
// conversion happens later, in the console layer).
const CODEPAGE::Transcription& engineTranscription() {
    // Built once, at the first call, and shared by all later ones, as the table holds 256 strings.
    static const CODEPAGE::Transcription kRules = CODEPAGE::plainLetters(false, "mm");
    return kRules;
}

}  // namespace

// source and target must be separate strings, since mapBytes clears the target before it reads.
void GEOANTOAS(std::string_view source, std::string& target) {
    static const CODEPAGE::ByteMap kMap = CODEPAGE::windowsToDos();
    CODEPAGE::mapBytes(source, target, kMap);
}

void GEOASTOAT(std::string_view source, std::string& target) {
    CODEPAGE::transcribe(source, target, engineTranscription());
}

// width sets the centring and the length of result sets the size, and the two may differ. The
// blanks on the right come from the final fit.
void GEOCENTR(int32_t width, std::string_view text, std::string& result) {
    const size_t length = result.empty() ? static_cast<size_t>(std::max(width, 0)) : result.size();
    const std::string t = FIXEDTEXT::trimRight(text);
    const int32_t n = static_cast<int32_t>(t.size());
    // Width 10 and "abc" give 3 blanks in front. A text as wide as width or wider gives 0 or less
    // and starts in the first column, cut only where result ends.
    const int32_t k = (width - n) / 2;
    std::string out;
    if (k >= 1) out.assign(k, ' ');
    out += t;
    result = FIXEDTEXT::fit(out, length);
}

