// A program that a test starts and goes on beside: started with an
// argument vector (no shell) in a folder, its standard input closed, its
// standard output and error written into a file; the test waits for a text
// in that output (the event it needs, with a generous limit), ends the
// program or waits for its end.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class BackgroundProgram {
  public:
    BackgroundProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                      const std::filesystem::path& output)
        : output_(output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            end();
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The output so far.
    std::string output() const {
        std::ifstream in(output_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Waits until the output holds the text (true), the program has ended
    // or the limit has passed (false).
    bool waitFor(const std::string& text, double limitSeconds = 300.0) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (output().find(text) != std::string::npos) return true;
            if (ended()) return output().find(text) != std::string::npos;
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limitSeconds)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Sends the signal (the program's own ending of an interrupted run).
    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }
    // Waits for the end: the exit code, 128 + the signal that ended it, -1
    // when it was never started.
    int end() {
        if (pid_ <= 0) return code_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
        return code_;
    }

  private:
    // Whether the program has ended (its exit code is then kept).
    bool ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done != pid_) return false;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
        return true;
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    int code_ = -1;
};
