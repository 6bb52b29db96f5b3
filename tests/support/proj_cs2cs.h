// PROJ's cs2cs as the independent reference of coordinate transforms:
// started with an argument vector (no shell), the points read from a file,
// its output collected in a file and parsed into rows of numbers.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace CS2CS {

// Whether a program is on the PATH.
inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path == nullptr ? "" : path;
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) / program, ec))
            return true;
        start = end + 1;
    }
    return false;
}

inline bool available() {
    return onPath("cs2cs");
}

// Starts program with the arguments (program first), standard input from
// input and standard output into output; the rows of numbers it wrote,
// empty when it failed.
inline std::vector<std::vector<double>> runOnFile(std::vector<std::string> args, const std::filesystem::path& input,
                                                  const std::filesystem::path& output, bool fileArgument) {
    if (fileArgument) args.push_back(input.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!fileArgument) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::vector<double>> rows;
    std::ifstream out(output);
    std::string line;
    while (std::getline(out, line)) {
        std::istringstream s(line);
        std::vector<double> row;
        std::string word;
        while (s >> word) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (end == word.c_str() || *end != '\0') break;
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Transforms the points (two coordinates each, in the order cs2cs expects)
// from the source to the target definition (each a list of "+key=value"
// words, or one "EPSG:n"); the rows of numbers that cs2cs wrote, empty
// when it failed.
inline std::vector<std::vector<double>> transform(const std::vector<std::string>& from,
                                                  const std::vector<std::string>& to,
                                                  const std::vector<std::pair<double, double>>& points,
                                                  const std::filesystem::path& folder, bool inverse = false) {
    const std::filesystem::path input = folder / "cs2cs_in.txt", output = folder / "cs2cs_out.txt";
    {
        std::ofstream in(input);
        in.precision(17);
        for (const auto& p : points) in << p.first << ' ' << p.second << '\n';
    }
    std::vector<std::string> args = {"cs2cs", "-f", "%.10f"};
    if (inverse) args.push_back("-I");
    args.insert(args.end(), from.begin(), from.end());
    args.push_back("+to");
    args.insert(args.end(), to.begin(), to.end());
    return runOnFile(args, input, output, true);
}

// PROJ's cct on a pipeline (its words, "+proj=pipeline" first): the points
// as x y z t (z and t 0); the rows of numbers it wrote (x y z t), empty
// when it failed.
inline std::vector<std::vector<double>> cct(const std::vector<std::string>& pipeline,
                                            const std::vector<std::pair<double, double>>& points,
                                            const std::filesystem::path& folder, bool inverse = false) {
    const std::filesystem::path input = folder / "cct_in.txt", output = folder / "cct_out.txt";
    {
        std::ofstream in(input);
        in.precision(17);
        for (const auto& p : points) in << p.first << ' ' << p.second << " 0 0\n";
    }
    std::vector<std::string> args = {"cct", "-d", "6"};
    if (inverse) args.push_back("-I");
    args.insert(args.end(), pipeline.begin(), pipeline.end());
    return runOnFile(args, input, output, true);
}

// The pipeline words from Gauss-Krueger zone gk (Bessel, the zone in front
// of the easting) through hgridshift on the grid file to UTM zone utm
// (GRS80, utm - 30 in front of the easting), the axes easting, northing.
inline std::vector<std::string> gaussKruegerToUtm(int gk, int utm, const std::string& grid) {
    return {"+proj=pipeline", "+step", "+inv", "+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(3 * gk), "+k=1",
            "+x_0=" + std::to_string(gk * 1000000 + 500000), "+y_0=0", "+ellps=bessel", "+step", "+proj=hgridshift",
            "+grids=" + grid, "+step", "+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(6 * utm - 183),
            "+k=0.9996", "+x_0=" + std::to_string((utm - 30) * 1000000 + 500000), "+y_0=0", "+ellps=GRS80"};
}

}  // namespace CS2CS
