// GDAL's ogrinfo as an independent reader of the shapefiles and tables the
// programs write: started with an argument vector, its output collected in
// a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"

extern char** environ;

namespace OGRINFO {

// Whether ogrinfo is on the PATH.
inline bool available() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path == nullptr ? "" : path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) / "ogrinfo")) return true;
        start = end + 1;
    }
    return false;
}

// The output of "ogrinfo -ro -al file" (output is the file that takes it);
// empty when ogrinfo cannot be started.
inline std::string read(const std::filesystem::path& file, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = "ogrinfo", ro = "-ro", al = "-al", path = file.string();
    char* argv[] = {program.data(), ro.data(), al.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "ogrinfo", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    return FILEBYTES::read(output);
}

// Runs "ogrinfo file -sql statement" (its output into the file output), as
// a user changes a table with GDAL; true when it ended with exit code 0.
inline bool sql(const std::filesystem::path& file, const std::string& statement,
                const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = "ogrinfo", path = file.string(), option = "-sql", text = statement;
    char* argv[] = {program.data(), path.data(), option.data(), text.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "ogrinfo", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The texts a listing of "ogrinfo -al" gives a field, one per feature in
// their order, as it prints them ("(null)" for an empty value).
inline std::vector<std::string> fieldTexts(const std::string& listing, const std::string& field) {
    std::vector<std::string> texts;
    const std::string key = "  " + field + " (";
    for (size_t at = listing.find(key); at != std::string::npos; at = listing.find(key, at + 1)) {
        const size_t equals = listing.find(") = ", at + key.size());
        const size_t end = listing.find('\n', at);
        if (equals == std::string::npos || equals > end) continue;
        texts.push_back(listing.substr(equals + 4, end - equals - 4));
    }
    return texts;
}

}  // namespace OGRINFO
