// The console held in memory while a test runs: reads take the given input,
// writes go to a buffer the test inspects. The terminal is restored on
// destruction.
#pragma once

#include <sstream>
#include <string>

#include "foundation/base/console.h"

class ConsoleCapture {
  public:
    // With terminal, the buffer stands for a terminal and keeps colour
    // sequences; otherwise it is a file and gets none.
    explicit ConsoleCapture(const std::string& input = "", bool terminal = false) : in_(input) {
        CONSOLE::redirect(&in_, &out_);
        CONSOLE::setTerminalOutput(terminal ? 1 : 0);
    }
    ~ConsoleCapture() {
        CONSOLE::redirect(nullptr, nullptr);
        CONSOLE::setTerminalOutput(-1);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Input for the next reads, in place of any input not read yet; an end
    // of input met before is forgotten.
    void feed(const std::string& text) {
        in_.clear();
        in_.str(text);
        CONSOLE::redirect(&in_, &out_);
    }
    // The output written so far.
    std::string output() const { return out_.str(); }
    // The output written so far, which is then forgotten.
    std::string take() {
        std::string text = out_.str();
        out_.str("");
        return text;
    }
    void clear() { out_.str(""); }

  private:
    std::istringstream in_;
    std::ostringstream out_;
};

// Whether the output holds the line whole: from the start of a line to its
// end, blanks included.
inline bool holdsLine(const std::string& output, const std::string& line) {
    return output.starts_with(line + "\n") || output.find("\n" + line + "\n") != std::string::npos;
}
