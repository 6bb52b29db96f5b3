/*
 * Starts another program with posix_spawnp, waits for it to end and turns its wait status into a
 * return value. The redirections and the change of folder are queued as file actions, which the
 * child carries out before it runs the program, so this process keeps its own folder and streams.
 */
#include "runprogram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace regression {

int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
               const std::filesystem::path& console, std::string& error, const std::vector<std::string>& settings,
               long* peakKilobytes, const std::filesystem::path& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = input.empty() ? std::string("/dev/null") : input.string();
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Descriptor 2 shares the open file of descriptor 1, so both streams have one write position
    // and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // File actions run in the order they were added, so relative input and console paths are
    // resolved in the caller's folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A setting takes the place of an inherited entry of its name.
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const auto& s : settings) {
            const size_t equals = s.find('=');
            // The "=" is part of the comparison: LANG=C replaces an inherited LANG= entry but
            // leaves LANGUAGE= alone.
            replaced = replaced || (equals != std::string::npos && entry.substr(0, equals + 1) == s.substr(0, equals + 1));
        }
        if (!replaced) environment.push_back(*e);
    }
    for (const auto& s : settings) environment.push_back(const_cast<char*>(s.c_str()));
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            error = std::string("cannot wait for the program: ") + std::strerror(errno);
            return -1;
        }
    }
    if (peakKilobytes != nullptr) *peakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = "the program ended on signal " + std::to_string(WTERMSIG(status));
    return -1;
}

}  // namespace regression
