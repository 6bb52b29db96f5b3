// A stand-in coupling partner (WaSiM, SiWaPro) that takes the turns the
// engine hands it through the flag files of an exchange folder.
//
// A turn begins when the engine's flag "<partner>.inf" is there and names
// the partner on its first line; the engine writes its exchange files before
// it puts the flag in place. The stand-in then calls `answer`, puts its own
// flag "veldra.inf" in place whole (written under another name, renamed),
// and waits until the engine has taken the answer: the engine withdraws its
// flag before the answer's, so once "veldra.inf" is gone, a flag that is
// there again is the next turn's. (Looking only at whether both flags are
// there at one moment lets a turn that the engine is just closing be taken
// a second time, on the partner's own answer.)
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace xtest {

class TurnPartner {
  public:
    using Answer = std::function<void(int turn)>;

    ~TurnPartner() { stop(); }

    // Starts taking the turns of `partner` in `dir`; `marker` is the first
    // line of the answer's flag (the engine takes only "veldra").
    void start(const std::filesystem::path& dir, const std::string& partner, Answer answer,
               const std::string& marker = "veldra") {
        stop();
        running_ = true;
        thread_ = std::thread([this, dir, partner, answer = std::move(answer), marker]() {
            const std::filesystem::path flag = dir / (partner + ".inf"), reply = dir / "veldra.inf";
            for (int turn = 1; running_; ++turn) {
                if (!await([&] { return firstLine(flag) == partner; })) return;
                if (answer) answer(turn);
                // Counted before the engine can see the answer.
                ++turns_;
                {
                    std::ofstream out(dir / "veldra.part", std::ios::binary);
                    out << marker << "\r\n#eof\r\n";
                }
                std::error_code ec;
                std::filesystem::rename(dir / "veldra.part", reply, ec);
                if (!await([&] { return !std::filesystem::exists(reply, ec); })) return;
            }
        });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // The turns answered so far.
    int turns() const { return turns_; }
    void resetTurns() { turns_ = 0; }

  private:
    static std::string firstLine(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::string first;
        in >> first;
        return first;
    }
    // Looks at the folder until `condition` holds (true) or the stand-in is
    // stopped (false).
    bool await(const std::function<bool()>& condition) {
        while (running_) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> turns_{0};
};

}  // namespace xtest
