// A second process of a test, for what two programs do side by side: the
// body runs in a forked copy of the test process and the two sides take
// turns by events sent through pipes (one byte each way), never by waiting
// a fixed time. The body's return value is the second process's exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class SecondProcess {
  public:
    // The second process's side of the pipes.
    class Channel {
      public:
        Channel(int toFirst, int fromFirst) : toFirst_(toFirst), fromFirst_(fromFirst) {}
        // Tells the first process that the event has happened.
        void tell(char event) const {
            if (::write(toFirst_, &event, 1) != 1) ::_exit(90);
        }
        // Waits until the first process sends an event; its byte.
        char await() const {
            char event = 0;
            if (::read(fromFirst_, &event, 1) != 1) ::_exit(91);
            return event;
        }

      private:
        int toFirst_, fromFirst_;
    };

    explicit SecondProcess(const std::function<int(const Channel&)>& body) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            ::_exit(body(Channel(up[1], down[0])));
        }
        ::close(up[1]);
        ::close(down[0]);
        fromSecond_ = up[0];
        toSecond_ = down[1];
    }
    ~SecondProcess() { end(); }
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Waits for the next event of the second process: its byte, 0 when the
    // process ended without sending one.
    char await() const {
        char event = 0;
        return ::read(fromSecond_, &event, 1) == 1 ? event : 0;
    }
    // Sends an event to the second process.
    void tell(char event) const {
        if (toSecond_ >= 0 && ::write(toSecond_, &event, 1) != 1) {
        }
    }
    // Waits for the second process to end: its exit code, -1 when it did
    // not exit by itself.
    int end() {
        if (pid_ <= 0) return code_;
        if (toSecond_ >= 0) ::close(toSecond_);
        int status = 0;
        code_ = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (fromSecond_ >= 0) ::close(fromSecond_);
        pid_ = 0;
        toSecond_ = fromSecond_ = -1;
        return code_;
    }

  private:
    pid_t pid_ = -1;
    int fromSecond_ = -1, toSecond_ = -1;
    int code_ = -1;
};
