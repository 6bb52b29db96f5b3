// Appending to a line graphics file, in either of its forms: the file is
// copied beside itself, the new lines or records go to the end of the copy
// (a binary file's end record is moved behind them), and the copy replaces
// the file when it is closed, so that a failed append leaves the file as it
// was. Both programs append through it; each keeps its own messages and the
// pending comment and attribute lines of its annex.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "linefile_layout.h"
#include "foundation/base/safefile.h"

namespace LINEFILE {

class Appender {
  public:
    // Opens the existing file for appending; false when it is missing,
    // unreadable, or of the other form than binary names (nothing open
    // then; the name and the form the switch names are kept for the
    // caller's message).
    bool open(std::string_view file, bool binary);
    bool isOpen() const { return open_; }
    Form form() const { return form_; }
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = std::string(name); }

    // The next record at the end (binary form).
    bool putRecord(const Record& r);
    // The next line, without trailing blanks, ended by lineEnd (text form).
    bool putLine(std::string_view line, std::string_view lineEnd);
    // The element: its header, the attribute lines (attribute(k) for k =
    // 0 .. attributes - 1, two to a line or record) and its points (in the
    // text form each point line from pointLine).
    bool element(const ElementHeader& h, int32_t attributes, const std::function<const std::string&(int32_t)>& attribute,
                 std::span<const double> x, std::span<const double> y,
                 const std::function<std::string(double, double)>& pointLine, std::string_view lineEnd);
    // Moves the end record behind the records appended, cuts what stood
    // after it, and puts the copy in place of the file.
    bool close();
    // Gives the copy up (the file stays as it was) and forgets the file.
    void discard();

  private:
    std::FILE* handle() const;

    bool open_ = false;
    SAFEFILE::Replacement file_;
    Form form_ = Form::Text;
    std::string name_;
    int32_t next_ = 0;  // binary: the number of the next record to write
};

}  // namespace LINEFILE
