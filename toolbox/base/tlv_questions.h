// The questions of the tool box that ended without an answer.
//
// A question ends without an answer when its dialog is closed by Cancel,
// Escape or the close box, when a file dialog chooses no file, when a
// console question meets the end of the input (its default is taken) and
// when a window waits for the user where no answer can come (the headless
// window with nothing more to do). Each such question is noted here with
// the text that asked it; a catalog error message shown after it clears
// the note, since the run then ended by that error rather than by the
// question. The note also keeps the error messages and the texts of the
// other messages shown since it was cleared. The program's entry reads the
// note after a tool started from the command line: a tool that returned
// without error, wrote no file and left a question unanswered was cancelled
// there; one that wrote files without a message naming them is reported by
// the entry. A warning is no account of what was written: a file it names
// (the table whose records it passed over) is still reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {
namespace QUESTIONS {

struct Note {
    int32_t count = 0;     // questions without an answer since the note was cleared
    std::string last;      // the text of the last of them
    // The first of them that ended its dialog, its file box or its window
    // without an answer (a console question takes its default instead
    // and the tool goes on): where the run was cancelled.
    std::string firstEnded;
    // The first picture that waited for the user where no answer can come
    // (a window without a display): why nothing was done.
    std::string firstWindow;
    int32_t errors = 0;    // error messages shown since the note was cleared
    bool reported = false;  // a tool said itself what it wrote (reported())
    // A message shown: its text, and whether it is a warning (or another
    // message that is no account of what was written).
    struct Said {
        std::string text;
        bool warning = false;
        std::string title;  // the box's title ("Traceback" for a traceback)
    };
    std::vector<Said> said;  // the messages shown (the last 64)
};

// Notes a question without an answer (a blank text notes nothing); ended:
// its dialog, file box or window ended without an answer, rather than a
// console question taking its default.
void unanswered(std::string_view question, bool ended = true);
// Notes a picture that waited for the user in a window without a display.
void waitedInVain(std::string_view title);
// Where the run was cancelled: the first picture that waited in vain, else
// the first question noted that ended without an answer, else the last
// question noted.
std::string cancelledAt();
// Notes an error message: the run ended by it, not by a question before
// it (the questions noted so far are forgotten).
void errorShown();
// The questions noted so far took their defaults as the tool meant them to
// (an unattended batch that asks nothing): the run did not end at them, so
// they are forgotten; the errors and the messages shown stay.
void defaultsTaken();
// Notes the text of a message shown (information, warning or error);
// warning: the message is a warning; title: the title of its box.
void said(std::string_view text, bool warning = false, std::string_view title = {});
// Notes that the running tool has said in its own words what it wrote (a
// count of maps, for example), so that nobody repeats it.
void reported();
// Notes that the last message shown, though it may name a file, is no
// account of what was written (the count of the values a table took, by
// the table's name): the files written are still named after it.
void lastSaidNoAccount();
// Whether a message shown so far that is no warning names the file (its
// path or its name); lastOnly: whether the last message shown does.
bool named(std::string_view file, bool lastOnly = false);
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
