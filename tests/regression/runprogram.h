// Runs a program of a whole-run case: in a folder, with its input from
// /dev/null and its console output (standard output and errors) in a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace regression {

// argv[0] is the program's path, or a name looked up on PATH. settings are
// "NAME=value" entries added to the environment of this process. The exit
// status, or -1 (with the reason in error) when the program could not start
// or did not end by itself.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
               const std::filesystem::path& console, std::string& error,
               const std::vector<std::string>& settings = {});

}  // namespace regression
