// A library preloaded into a program under test that ends it by a signal
// at a chosen step of putting files in place: each call of the program to
// create a temporary file or folder (mkstemp, mkdtemp), to rename a file
// (rename, renameat2) or to delete one (remove, unlink) is a step. At step
// INTERRUPT_AT the signal INTERRUPT_SIGNAL (default SIGTERM) is raised:
// before a rename or deletion is done, after a temporary file or folder is
// made. With INTERRUPT_PATH set, only the steps on a path that holds its
// text count. With INTERRUPT_COUNT set, the number of steps is written to that
// file when the program ends normally. The steps of a program are the same
// from run to run, so an interrupt at step n always meets the same point.
//
// With INTERRUPT_VERSIONS set (a folder), every content a file takes while
// the program runs is kept there, as file n with the line "n<TAB>path" in
// the folder's file "index": the file being renamed over a path, at each
// rename, and the files that the program changes in place (those of the
// folder "save" whose names begin with "gangline."), at each step where
// they changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

long g_steps = 0;
long g_at = -1;
int g_signal = SIGTERM;

void writeCount() {
    const char* file = std::getenv("INTERRUPT_COUNT");
    if (file == nullptr) return;
    if (std::FILE* f = std::fopen(file, "w")) {
        std::fprintf(f, "%ld\n", g_steps);
        std::fclose(f);
    }
}

__attribute__((constructor)) void readSettings() {
    if (const char* at = std::getenv("INTERRUPT_AT")) g_at = std::atol(at);
    if (const char* s = std::getenv("INTERRUPT_SIGNAL")) g_signal = std::atoi(s);
    std::atexit(writeCount);
}

std::string contentOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps a content of the path.
void keep(const std::string& path, const std::string& content) {
    static long kept = 0;
    const char* folder = std::getenv("INTERRUPT_VERSIONS");
    if (folder == nullptr) return;
    const std::string number = std::to_string(++kept);
    std::ofstream(std::string(folder) + "/" + number, std::ios::binary) << content;
    std::ofstream(std::string(folder) + "/index", std::ios::app) << number << '\t' << path << '\n';
}

// The files changed in place, kept when they changed since the last step.
void keepChanged() {
    if (std::getenv("INTERRUPT_VERSIONS") == nullptr) return;
    static std::map<std::string, std::string> last;
    DIR* folder = ::opendir("save");
    if (folder == nullptr) return;
    while (const dirent* e = ::readdir(folder)) {
        const std::string name = e->d_name;
        if (name.rfind("gangline.", 0) != 0) continue;
        const std::string path = "save/" + name;
        std::string content = contentOf(path);
        auto found = last.find(path);
        if (found != last.end() && found->second == content) continue;
        keep(path, content);
        last[path] = std::move(content);
    }
    ::closedir(folder);
}

void step(const char* path) {
    keepChanged();
    const char* text = std::getenv("INTERRUPT_PATH");
    if (text != nullptr && (path == nullptr || std::string(path).find(text) == std::string::npos)) return;
    if (++g_steps == g_at) std::raise(g_signal);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    step(to);
    if (std::getenv("INTERRUPT_VERSIONS") != nullptr) keep(to, contentOf(from));
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    step(to);
    if (std::getenv("INTERRUPT_VERSIONS") != nullptr && fromFolder == AT_FDCWD) keep(to, contentOf(from));
    return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder,
                                                                                     to, flags);
}

int remove(const char* file) {
    step(file);
    return next<int (*)(const char*)>("remove")(file);
}

int unlink(const char* file) {
    step(file);
    return next<int (*)(const char*)>("unlink")(file);
}

int mkstemp(char* pattern) {
    const int fd = next<int (*)(char*)>("mkstemp")(pattern);
    step(pattern);
    return fd;
}

int mkstemp64(char* pattern) {
    const int fd = next<int (*)(char*)>("mkstemp64")(pattern);
    step(pattern);
    return fd;
}

char* mkdtemp(char* pattern) {
    char* folder = next<char* (*)(char*)>("mkdtemp")(pattern);
    step(pattern);
    return folder;
}
}
