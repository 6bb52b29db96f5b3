// The dialog templates of the tool box's common dialogs: caption, size and
// controls of each, by template number. German templates are numbered
// 1xx, their English twins 100 higher (2xx); a template without a twin
// (14246) is shown in both languages.
//
//   101/201  "Eingabe"/"Input": OK 1, Cancel 2, group box 1001 (the
//            prompt), edit field 1002
//   102/202  "TALVERON-Projektwahl"/"TALVERON project selection": OK 1,
//            edit field 1003, list 1004
//   108/208  "TALVERON-Dateiauswahlbox"/"TALVERON file selector box": OK 1,
//            Cancel 2, mode text 1051, name field 1052, files 1053,
//            extensions 1054 under its label 1057, folders 1055, drives
//            1056, folder text 1050
//   111/211  "Auswahl"/"Selection": button 1 left (default), button 2
//            right, question 10751
//   112/212  "Auswahl"/"Selection": button 2 left, button 1 right
//            (default), question 10761
//   113/213  "Auswahl"/"Selection": OK, Cancel, title 10771, wide list
//            1079, selected 10781
//   114/214  the same, narrow: title 1080, selected 1081, list 1082
//   115/215  "Eingabe"/"Input": OK, Cancel, group box 1083, fields 10841,
//            1085, 1086, check boxes 10745, 10752, 10762
//   119/219  "Auswahl"/"Selection": OK, Cancel, title 1102, list 1106,
//            first name 1103, middle text 1104, second name 1105
//   127/227  "Auswahl"/"Selection": OK, Cancel, title 1161, mask 1166,
//            list 1165, first name 1162, middle text 1163, second 1164
//   128/228  "Auswahl"/"Selection": OK, Cancel, title 1167, mask 1168,
//            available 1169, chosen 1170
//   14246    (the caller's title): OK 1, text 10882, radio buttons 10842,
//            10893, 10894
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "toolbox/platform/plt_dialog.h"

namespace TLV {

// The template of the number, nullptr for a number the program does not
// hold (or while templates are refused, below).
const PLATFORM::DialogTemplate* dialogTemplate(int32_t id);
// The template number for the language switch: the English twin (German
// number + 100) when the language is English (1) and the twin exists,
// else the German number.
int32_t templateForLanguage(int32_t germanId);
// Adds a table of further templates (the option dialogs' own), searched
// after the common ones by dialogTemplate and templateForLanguage; a table
// added twice counts once. The tables live as long as the program.
void addDialogTemplates(std::span<const PLATFORM::DialogTemplate> table);
// Creates a dialog from the template; nullptr when it cannot be created.
std::unique_ptr<PLATFORM::Dialog> createDialog(int32_t id);
// The selection dialog (114, English 214) as the tool list shows it: its
// controls sized for the tools' descriptions; nullptr as createDialog.
std::unique_ptr<PLATFORM::Dialog> createToolListDialog();
// While set, no dialog can be created: every dialog routine then gives its
// fallback result (tests of the fallbacks).
void refuseDialogs(bool refuse);

}  // namespace TLV
