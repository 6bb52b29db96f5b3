// Runs a program on a project (a whole-run case, the example, the large-model
// benchmark): in a folder, with its input from /dev/null and its console
// output (standard output and errors) in a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace regression {

// argv[0] is the program's path, or a name looked up on PATH. settings are
// "NAME=value" entries added to the environment of this process, each in
// place of an entry of its name. The exit status, or -1 (with the reason in
// error) when the program could not start or did not end by itself.
// peakKilobytes, when given, receives the peak resident memory of the
// program. input, when given, is the file the program reads as its standard
// input (a person's answers), else /dev/null.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
               const std::filesystem::path& console, std::string& error,
               const std::vector<std::string>& settings = {}, long* peakKilobytes = nullptr,
               const std::filesystem::path& input = {});

}  // namespace regression
