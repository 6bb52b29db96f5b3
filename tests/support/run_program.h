// Runs a program with an argument vector (no shell) in the current folder
// and waits for it, its standard output and error written into a file: the
// runner of the whole-run cases.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "example/runprogram.h"

// The exit status of the program, or -1 when it could not be started or
// did not end normally. The program is looked up on PATH unless the first
// argument names a path.
inline int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile) {
    std::string error;
    return regression::runProgram(arguments, ".", outputFile, error);
}

// Runs the built program with the arguments in the folder, its standard
// input closed, without a display, under a time-out of 300 s (the program
// must end by itself); the exit code, and its output in output.
inline int runProgramAlone(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                           std::string& output) {
    const std::filesystem::path out = folder / "program_output.txt";
    std::vector<std::string> all = {"timeout", "300"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
