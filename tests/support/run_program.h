// Runs a program with an argument vector (no shell) in the current folder
// and waits for it, its standard output and error written into a file: the
// runner of the whole-run cases.
#pragma once

#include <string>
#include <vector>

#include "runprogram.h"

// The exit status of the program, or -1 when it could not be started or
// did not end normally. The program is looked up on PATH unless the first
// argument names a path.
inline int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile) {
    std::string error;
    return regression::runProgram(arguments, ".", outputFile, error);
}
