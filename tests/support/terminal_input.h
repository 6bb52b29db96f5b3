// Standard input as a terminal while the object lives: a pseudo-terminal
// takes the place of descriptor 0, so that the console counts a person as
// there; what the test types arrives on it as lines a person types.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

class TerminalInput {
  public:
    TerminalInput() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* name = ::ptsname(master_);
        const int terminal = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
        if (terminal < 0) return;
        saved_ = ::dup(STDIN_FILENO);
        if (saved_ >= 0 && ::dup2(terminal, STDIN_FILENO) == STDIN_FILENO) ready_ = ::isatty(STDIN_FILENO) == 1;
        ::close(terminal);
        forgetEnd();
    }
    ~TerminalInput() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
        if (master_ >= 0) ::close(master_);
        forgetEnd();
    }
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Standard input is the terminal.
    bool ready() const { return ready_; }
    // Types a line (the line end added) and waits, up to 30 s, until it
    // can be read; false when it does not arrive.
    bool typeLine(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
        return waiting(30000);
    }
    // Whether a typed line is there unread (looked for at once).
    static bool lineWaiting() { return waiting(0); }

  private:
    static bool waiting(int milliseconds) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        return ::poll(&p, 1, milliseconds) > 0 && (p.revents & POLLIN) != 0;
    }
    // The end of input that an earlier read met belongs to the descriptor
    // replaced.
    static void forgetEnd() {
        std::clearerr(stdin);
        std::cin.clear();
    }
    int master_ = -1;
    int saved_ = -1;
    bool ready_ = false;
};
