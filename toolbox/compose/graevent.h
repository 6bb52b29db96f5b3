// The prompt field of the screen page: the button bar at the foot of the
// page with its command buttons, the message strip just above it, and the
// mouse dialogues built on them: waiting for a button, marking a line,
// picking and confirming a point, picking a point of a point set and
// showing its name or number and value.
//
// The bar and the strip span the view window (the screen's widened page
// window) when the text size mode is 1 or 2 and the window is at most twice
// as wide as high, otherwise the page window of the page opener; they
// stand above the page window's bottom: the bar from 0.5 to 2.5 button
// text heights (1.25 text heights at 1.25 base text heights), the strip
// (the prompt line, GRALEG) from 3 to 5 text heights.
//
// Only the screen window waits for the mouse; on any other device the
// waits return at once. A wait that ends without a click (a menu command,
// or no input left) ends the dialogue: it never loops.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace COMPOSE {

// The most buttons of the bar and the most characters of a button text.
constexpr int32_t kButtons = 11;
constexpr int32_t kButtonText = 24;
// The length of a message of the message strip.
constexpr int32_t kMessageLength = 60;

// mode 2: clears the bar's strip only. Any other mode: draws the bar with
// a button for each of the first n texts (at most kButtons; the texts cut
// to kButtonText characters, and all of them to what one button's width
// holds when the strip is narrow), centred on the strip, each button v + 1
// character widths wide for the longest text of v characters, its text
// centred in the stroke font. A text in double quotes is drawn without
// them. Records the buttons' bounds for GRAEVASK and the screen's rectangle
// picker, sets the button count and clears the pending window command, and
// waits a third of a second so that a click meant for the earlier screen
// is not taken for a button. The text height is the base text height and
// the clipping switch on afterwards.
void GRAEVENT(std::span<const std::string> texts, int32_t n, int32_t mode);

// Waits for a click on a button of the bar and returns its number 1..n (a
// click on the bound between two buttons counts for the left one; clicks
// elsewhere are ignored). 0 when no bar is shown, on any other device than
// the screen, and when the wait ends without a click.
void GRAEVASK(int32_t& button);

// Lets the user mark a straight line in the plan window with two clicks;
// clicks outside the plan window ask for both points again. Two points
// closer than 1 % of the plan window's width in x and its height in y
// become one. True once a line was marked; false when a wait ended without
// a click (the points then stand at the centre of the plan window).
bool GRALIN(double& x1, double& y1, double& x2, double& y2);

// Shows the text and the point's integer coordinates, waits for a click
// (the point moves there) and asks whether to use it; No starts again from
// the clicked point. True when the point was accepted; false when a wait
// ended without a click (x, y keep the last point).
bool GRAPKT(std::string_view text, double& x, double& y);

// Picks a point in the plan window. (x, y) is first moved into the plan
// window (to its centre in the axis where it lies outside) and onto the
// nearest point of the set; then the mouse picks (a wait that ends without
// a click leaves that position). result is true when the user chose a
// command of a mode menu during the wait (mode unchanged). Otherwise, with
// mode 2, the point of the set nearest to the pick is identified: its name
// (or, for a blank name, the text and its number) and its value (unless
// its magnitude is 5e37 or more) are shown in the message strip and mode
// returns its index 1..n, or 0 when the set is empty. Names are 16
// characters packed into four words a point. The set is cut to the
// shortest of its arrays.
void GRAPOINT(std::string_view text, double& x, double& y, std::span<const int32_t> numbers,
              std::span<const double> xs, std::span<const double> ys, std::span<const float> values,
              std::span<const int32_t> names, int32_t n, int32_t& mode, bool& result);

// The message of GRAPKT for a point: the text trimmed, a blank, the integer
// parts of x and y (cut toward zero) right-aligned in 8 columns and
// separated by ", " (a number wider than that whole, 8 asterisks for one
// that is no number).
std::string pointMessage(std::string_view text, double x, double y);

// The message of GRAPOINT for an identified point: the text trimmed, a
// blank and the name, or for a blank name the number right-aligned in 5
// columns (whole when it is wider); then, when the value's
// magnitude is below 5e37, ", " and the value (ISOENCOD) in 12 characters.
std::string pickMessage(std::string_view text, int32_t number, std::string_view name, float value);

}  // namespace COMPOSE
