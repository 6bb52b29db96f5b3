// The questions of the tool box that ended without an answer.
//
// A question ends without an answer when its dialog is closed by Cancel,
// Escape or the close box, when a file dialog chooses no file, when a
// console question meets the end of the input (its default is taken) and
// when a window waits for the user where no answer can come (the headless
// window with nothing more to do). Each such question is noted here with
// the text that asked it; a catalog error message shown after it clears
// the note, since the run then ended by that error rather than by the
// question. The program's entry reads the note after a tool started from
// the command line: a tool that returned without error, wrote no file and
// left a question unanswered was cancelled there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {
namespace QUESTIONS {

struct Note {
    int32_t count = 0;     // questions without an answer since the note was cleared
    std::string last;      // the text of the last of them
};

// Notes a question without an answer (a blank text notes nothing).
void unanswered(std::string_view question);
// The note so far.
const Note& note();
// Forgets the questions noted so far (before a tool, and after an error
// message).
void clear();

// A yes/no question on the console (askYesNo, utilit90.h, with the plain
// letters of the tool box): its answer, the default at the end of the
// input, which notes the question as it was asked.
bool askAtConsole(std::string_view question, bool defaultAnswer, size_t width);

}  // namespace QUESTIONS
}  // namespace TLV
