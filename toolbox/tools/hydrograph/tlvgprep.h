// Tool Tlvgprep: a two-column hydrograph text (a header line with the two
// column titles, then one pair a line) as a line graphics file beside it
// (".lin" for its extension): a time graph counted from 1 January 2000 when
// the first title is a date word ("Datum", "Date", "Dat." in any case; the
// column then holds dates dd.mm.yyyy), else an x/y graph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace HYDROGRAPH {

// The most points of a converted file (its curve's count field has 4
// columns).
inline constexpr int32_t kMostTextPoints = 9999;

// The tool: file the text (blank: the user chooses a ".txt" of the
// project's folder). Status 0 also after a cancel.
void TLVGPREP(std::string_view file, int32_t& status);
// The converter of one text into the line file output. An existing output
// is replaced only after the user agrees, through a temporary file, so
// that a failure leaves it as it was. Fewer than 2 points: DEDADUR 150, no
// file, status 0; more than kMostTextPoints: DEDADUR 160; a line that
// cannot be read: TLVTOOLS 20; a date that is none: TLVTOOLS 70.
void TLVGPRE(const std::string& input, const std::string& output, int32_t& status);
// Whether the first column title selects dates.
bool dateTitle(std::string_view title);
// The output name: ".lin" for an extension among the last four
// characters, else behind the name.
std::string lineFileName(std::string_view input);

}  // namespace HYDROGRAPH
