// The case file (case.cfg) of a whole-run case: one statement per line,
// blank lines and lines starting with "#" ignored.
//
//   run veldra run          the command line: a program the harness knows
//                           ("veldra") and its arguments, split at blanks
//   status 0                the exit status the run must end with (default 0)
//   project ../../../example  the project folder, relative to the case
//                           folder (default: the case folder itself)
//   overlay changed         a folder of the case whose files replace (or
//                           join) those of the project's copy, at the same
//                           place below it: a variant of a shared project
//   absolute 1e-9           the tolerances of every compared number
//   relative 1e-6           (both required)
//   text protokol.txt       a file to compare, relative to the project
//   dbf result/heads.dbf    folder, and its kind: text, dbf (dBase table),
//   array save/heads.bin    array (the store's binary array file),
//   arraytext save/heads.txt  arraytext (its text form), reals or doubles
//   reals save/gangline.hra record=302  (a file of 4-byte reals or 8-byte
//                           doubles, record=n its values per record, which
//                           name the place of a difference); absolute=x and
//                           relative=y after the name set the file's own
//                           tolerances
//   mask protokol.txt Time: +[0-9.]+   a regular expression (the rest of the
//                           line) whose matches the comparison of that text
//                           file leaves out
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "compare.h"

namespace regression {

struct Case {
    std::vector<std::string> command;  // program name, then its arguments
    int expectedStatus = 0;
    std::filesystem::path project;  // relative to the case folder; empty: the case folder
    std::filesystem::path overlay;  // relative to the case folder; empty: none
    std::vector<FileCheck> files;
};

// Reads the text of a case file; false with "line N: reason" in error.
bool parseCase(std::string_view text, Case& result, std::string& error);

}  // namespace regression
