// The listing frame shared by the parameter, input-parameter and result
// listings: the array menu, the derived fields, the display stage with the
// field preparation and the area menu of the magnifiers, and the end step.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DIAPRINT {

// One entry of an array menu: its text (10 characters, blank-padded) and
// its code.
struct MenuEntry {
    std::string text;
    int32_t code = 0;
};

// The field chosen for display.
struct Choice {
    std::string array;    // named array shown
    std::string caption;  // up to 60 characters
    float factor = 1.0f;  // display factor
    bool exponent = false;  // exponent cells (DIPRTE) instead of fixed (DIPRTF)
};

// What a listing's selection made of an entry code.
enum class Selected { None, Display, Done };

struct Listing {
    const char* name = "";      // traceback name
    int32_t titleWidth = 52;
    std::string title;          // title of the array menu
    bool areaZeroEnds = false;  // 0 in the area menu ends the listing
    float displayTime = 0.0f;   // model time in the header with magnifiers
    std::function<std::vector<MenuEntry>()> menu;
    std::function<Selected(int32_t code, Choice& choice, int32_t& status)> select;
    std::vector<std::string> ownArrays;  // start-up arrays deleted at the end
};

// Runs the listing until 0 in the array menu (status 0), an abort by the
// user ("e": OUTPUT 100) or a failure; the listing's name is added to the
// traceback on every failure.
void runListing(const Listing& listing, int32_t& status);

// The German or English text by the language switch; the German text with
// umlauts (console code page) when the console shows umlauts and one is
// given.
std::string text(const char* english, const char* german, const char* germanUmlauts = nullptr);

// Computes a derived field of n reals into "&print" in the work-area block
// of the given name: inputs chunks of n reals are taken and the free space
// checked (OUTPUT 10); compute fills them (the first receives the result).
bool derivedField(std::string_view block, int32_t inputs, int32_t& status,
                  const std::function<bool(std::vector<std::span<float>>&, int32_t&)>& compute);
// Reads row k of a (3, n) or (rows, n) real array into the buffer.
bool readRow(std::string_view name, int32_t k, std::span<float> buffer, int32_t& status);
// Derived fields of both start-ups.
// Whether the last of C > 1 components holds hydrogen-ion concentrations:
// the geochemistry table "input/<prefix>phre.dat" of the project exists.
bool geochemistry(int32_t components, int32_t& status);
// "&ph" from the component array: -log10 of every positive value.
bool phField(std::string_view component, int32_t& status);
// The pressure in kPa: 101.325 + 0.00980665 rho max(h - z, 0) with the
// given density (1000 for fresh water).
inline float pressure(float h, float z, float rho) {
    return 101.325f + 0.00980665f * rho * std::max(h - z, 0.0f);
}

// Component character c (1 to 15) of "123456789abcdef".
inline char component(int32_t c) {
    return "123456789abcdef"[c - 1];
}
// Number of finite volumes.
int32_t volumes();

// Writes text into a console line from the 1-based position on, growing
// the line when it is shorter.
void place(std::string& line, int32_t position, std::string_view text);
// The bit pattern of a real, as the number editors take it.
int32_t bitsOf(float value);

// The answer to a navigation prompt of the viewers: the prompt written
// after one blank (none when it is null), 12 characters read by INSKEY,
// lower-cased when asked, without trailing blanks (empty at the end of the
// input).
std::string navigationAnswer(const char* prompt, bool lowerCase);
// The command of a navigation key: r, l, u, d, t, b give -1 to -6; 0 for
// any other answer.
int32_t navigationKey(std::string_view answer);

}  // namespace DIAPRINT
