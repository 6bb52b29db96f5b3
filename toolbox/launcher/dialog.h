// The common modal dialogs of the tool box: short questions and values,
// selection lists and mask-filtered selections.
//
// Each call creates its dialog from its template (dlgtemplates.h; the
// English twin for an English user), fills it, shows it modally, reads it
// back and releases it. A dialog that cannot be created gives the
// routine's fallback result and shows nothing. Cancel, Escape and the
// close box end a dialog as button 2.
//
// Questions that drop data when answered "yes" (DAFFIRM modes 2 and 3, the
// overwrite question of the file selector) answer "no" to Escape, the close
// box and a dialog that cannot be created.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace TLV {

// ---------------------------------------------------------------------------
// Messages, choices and values

// The yes/no questions of DAFFIRM (tlv_screen.h), installed as its hook:
// mode 2 template 111/211, "yes" left and the default; any other mode
// template 112, "yes" left, "no" right and the default. True only when the
// "yes" button closed the dialog.
bool affirmDialog(std::string_view text, int32_t mode);
// A choice between two buttons labelled by the caller: 1 for the left, 2
// for the right one. ALTERL: template 111/211, the left button the default
// (fallback 1); ALTERR: template 112, the right one (fallback 2). Escape
// and the close box count as button 2: the right button of ALTERL, the
// left one of ALTERR. unattended: where no answer can come (no display),
// ALTERL gives its left button, the default, and the run goes on.
int32_t ALTERL(std::string_view question, std::string_view left, std::string_view right, bool unattended = false);
int32_t ALTERR(std::string_view question, std::string_view left, std::string_view right);
// A one-line text (template 101 in both languages): the title trimmed in
// group box 1001, the text trimmed in field 1002. OK: the field's content,
// blank-padded or cut to the text's length (kept whole when the text is
// empty); Cancel and the fallback: all blanks.
void GETTEXT(std::string_view title, std::string& text);
// A number in the range lower..upper (template 101/201): the prompt in
// group box 1001, followed by " (lower...upper)" when both bounds are
// within +-5e37; field 1002 the value (GETENCOD). A text that is not a
// number brings the dialog back showing 0, a number outside the range (or
// NaN) brings it back with the old value; a blank field reads as 0. Cancel
// and the fallback: -1.0e38. A comma is read as a decimal point.
void GETVALUE(std::string_view prompt, float lower, float upper, float& value);
// Three options (template 14246): the title, the text, the first option
// selected. choice 1 or 2 from the radio buttons after OK, else 3 (also
// the fallback).
void SHOWSEENCFG(std::string_view text, std::string_view first, std::string_view second, std::string_view third,
                 std::string_view title, int32_t& choice);

// ---------------------------------------------------------------------------
// Selection lists. Names are compared with their case, trailing blanks not
// counting; texts read back from a field or a list are taken as 64
// characters. The results count names from 1.

// Single choice: GETSELCT the wide list (template 113/213), GETSELKT the
// narrow one (114/214). The position of the name in the "selected" field
// after OK (0 when it is no name), -1 after Cancel or when the dialog
// cannot be created, 0 for any other end. Selecting the name selected last
// (the current one at first) ends the dialog as OK does.
int32_t GETSELCT(std::string_view title, std::span<const std::string> names, int32_t count,
                 std::string_view current);
int32_t GETSELKT(std::string_view title, std::span<const std::string> names, int32_t count,
                 std::string_view current);
// Two names (template 119/219): selections alternate between the first and
// the second name, a new first name clearing the second. Result the first
// name's position (0 when none), second the second's (0 when none; kept
// when its text is no name); -1 with second 0 after Cancel; -1 with second
// untouched when the dialog cannot be created. With presetSecond, the
// name at the position second holds on entry (1 to count) stands in the
// second field from the start and stays there when a first name is
// selected, until a second name is selected (a range "from ... to the
// last date" needs only its first date).
int32_t GETSELK2(std::string_view title, std::string_view middle, std::span<const std::string> names, int32_t count,
                 std::string_view current, int32_t& second, bool presetSecond = false);
// The list routines of the dialogs above and of the project dialog
// (GETPROCB: the selected project name into field 1003).
void GETSELCB(PLATFORM::Dialog& dialog, int32_t control);
void GETSELKB(PLATFORM::Dialog& dialog, int32_t control);
void GETSEL2B(PLATFORM::Dialog& dialog, int32_t control);
void GETPROCB(PLATFORM::Dialog& dialog, int32_t control);

// ---------------------------------------------------------------------------
// Mask-filtered selections. The names (1 to 32 characters each) are copied
// into the named array &names for the call; the mask field filters them:
// "?" any one character, "*" any rest, every other character in its place
// regardless of letter case (A to Z only); a mask without "*" fits names of
// exactly its length. The list shows 5998 names a page and "..." when more
// fit; selecting "..." shows the next page.

// Filters &names with the working mask into the available list from the
// page start on; a full page advances the page start, no fitting name sets
// the working mask to "*".
void GETNAMES();
// One name or a range (template 127/227, middle text "to"/"bis"): result
// and second as GETSELK2; 0 (second 0) without showing the dialog when no
// name fits the saved mask; -1 on Cancel and on failure. OK keeps the
// mask for the next call, Cancel resets it to "*".
int32_t GETSELG2(std::string_view title, std::span<const std::string> names, int32_t count, std::string_view current,
                 int32_t& second);
// Several names moved from the available list to the chosen list
// (template 128/228): chosen(1..nchosen) in the order chosen (cut or
// blank-padded to the length of chosen[0]); nchosen 0 after OK with
// nothing chosen or when no name fits the saved mask (no dialog), -1 after
// Cancel and on failure. The limits: GETSELGA 8, GETSELBA the shared limit
// (4, 6 or 8), GETSELDB 100; a choice beyond the limit shows its message
// and changes nothing.
void GETSELGA(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen);
void GETSELBA(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen);
void GETSELDB(std::string_view title, std::span<const std::string> names, int32_t count,
              std::span<std::string> chosen, int32_t& nchosen);
// The control routines of the mask-filtered dialogs.
void GETSELGB(PLATFORM::Dialog& dialog, int32_t control);
void GETSELGC(PLATFORM::Dialog& dialog, int32_t control);
void GETSELBC(PLATFORM::Dialog& dialog, int32_t control);
void GETSELDC(PLATFORM::Dialog& dialog, int32_t control);

// Name comparison of the selection dialogs: equal after the shorter is
// blank-padded to the longer one's length, letters with their case.
bool sameName(std::string_view a, std::string_view b);
// What the selection dialogs read back from a field or a list: the text in
// 64 characters; the selected item of the list (blank when none is
// selected); the position (from 1) of the first of the count names equal
// to the text, 0 when none.
std::string readBackText(const std::string& text);
std::string selectionText(const PLATFORM::Dialog& dialog, int32_t list);
int32_t positionOfName(std::string_view text, std::span<const std::string> names, int32_t count);

}  // namespace TLV
