// Helpers of the tests of the plot file devices: running the independent
// readers (Ghostscript, GDAL, ezdxf, hp2xx) with an argument vector, their
// output captured in a file, and reading the pictures Ghostscript renders.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Runs the program (looked up on PATH) with the arguments, its standard
// output and error into the file (and its standard input from the file
// input, when one is named); the exit status, or -1 when it did not start
// or end normally.
inline int runCaptured(const std::vector<std::string>& arguments, const std::string& output,
                       const std::string& input = std::string()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether a program can be found on PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

inline std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of 8-bit red, green and blue, as Ghostscript's ppmraw writes it.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> data;
    bool read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxval = 0;
        in >> magic;
        const auto skip = [&] {
            in >> std::ws;
            while (in.peek() == '#') {
                std::string comment;
                std::getline(in, comment);
                in >> std::ws;
            }
        };
        skip();
        in >> width;
        skip();
        in >> height;
        skip();
        in >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return false;
        data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return static_cast<size_t>(in.gcount()) == data.size();
    }
    // Red, green and blue of the pixel in column c and row r (row 0 at the
    // top); white outside the picture.
    void at(int c, int r, int& red, int& green, int& blue) const {
        if (c < 0 || r < 0 || c >= width || r >= height) {
            red = green = blue = 255;
            return;
        }
        const size_t k = (static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)) * 3;
        red = data[k];
        green = data[k + 1];
        blue = data[k + 2];
    }
};
