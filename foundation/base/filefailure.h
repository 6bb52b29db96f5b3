// The one message of a file that cannot be written (or read): the catalog
// message that the writer gives ("I/O-error during write:" and the
// file), and below it the reason the system gave ("No space left on
// device"), in the engine's console and protocol as in the tool box's
// message box. Every writer's failure path shows its failure through here,
// so that a full disk, a read-only folder or a missing folder is named with
// the file and the system's words, once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FILEFAILURE {

// The name a message gives the file: a file written in a staging folder
// (".staged.XXXXXX", safefile.h) is named as the file it stands for, beside
// the folder; every other path as it is, trailing blanks removed.
std::string shownName(std::string_view path);

// The system's reason for the error number (EIO's when it is 0).
std::string reason(int error);

// Shows message number of the section with the file (its last 64
// characters, as shownName names it) as its one value and the reason for
// error on the line below the message's own; status positive.
void show(std::string_view section, int32_t number, std::string_view file, int error, int32_t& status);
// The same with the reason as a text (a reader's or writer's own words).
void show(std::string_view section, int32_t number, std::string_view file, std::string_view why,
          int32_t& status);

// The lines that the message being shown takes below its own: a program
// that shows messages its own way (the tool box's boxes) takes them when
// it shows the message; otherwise they are written after it as lines of
// the console and the protocol.
std::vector<std::string> takeFollowingLines();

}  // namespace FILEFAILURE
