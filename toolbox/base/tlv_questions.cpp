#include "tlv_questions.h"

#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "tlv_text.h"

namespace TLV {
namespace QUESTIONS {
namespace {

Note g_note;

constexpr size_t kSaidKept = 64;

std::string noteState() {
    return SUBSYSTEM::StateText()("count", g_note.count)("last", g_note.last)("errors", g_note.errors)(
               "reported", g_note.reported)("said", g_note.said.size())
        .text();
}

}  // namespace

void unanswered(std::string_view question, bool ended) {
    const std::string text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(question));
    if (text.empty()) return;
    ++g_note.count;
    g_note.last = text;
    if (ended && g_note.firstEnded.empty()) g_note.firstEnded = text;
}

void waitedInVain(std::string_view title) {
    const std::string text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(title));
    const bool english = INSTALL.language == 1;
    const std::string said = (text.empty() ? std::string(english ? "The picture" : "Das Bild") : text) +
                             (english ? " (the window has no display)" : " (das Fenster hat kein Display)");
    unanswered(said);
    if (g_note.firstWindow.empty()) g_note.firstWindow = said;
}

std::string cancelledAt() {
    if (!g_note.firstWindow.empty()) return g_note.firstWindow;
    return g_note.firstEnded.empty() ? g_note.last : g_note.firstEnded;
}

void errorShown() {
    defaultsTaken();
    ++g_note.errors;
}

void defaultsTaken() {
    g_note.count = 0;
    g_note.last.clear();
    g_note.firstEnded.clear();
    g_note.firstWindow.clear();
}

void said(std::string_view text, bool warning, std::string_view title) {
    if (FIXEDTEXT::isBlank(text)) return;
    if (g_note.said.size() == kSaidKept) g_note.said.erase(g_note.said.begin());
    g_note.said.push_back({std::string(text), warning, std::string(title)});
}

void reported() {
    g_note.reported = true;
}

void lastSaidNoAccount() {
    if (!g_note.said.empty()) g_note.said.back().warning = true;
}

bool named(std::string_view file, bool lastOnly) {
    const std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty() || g_note.said.empty()) return false;
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t from = lastOnly ? g_note.said.size() - 1 : 0;
    for (size_t k = from; k < g_note.said.size(); ++k) {
        const Note::Said& message = g_note.said[k];
        if (!message.warning && message.text.find(name) != std::string::npos) return true;
    }
    return false;
}

const Note& note() {
    return g_note;
}

void clear() {
    g_note = Note{};
}

bool askAtConsole(std::string_view question, bool defaultAnswer, size_t width) {
    std::string asked;
    const bool answer = askYesNo(question, defaultAnswer, width, GEOASTOAT, &asked);
    // The end of the input stays: a question that met it had no answer.
    if (CONSOLE::atEnd()) unanswered(asked, false);
    return answer;
}

}  // namespace QUESTIONS
}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_questions, TLV::QUESTIONS::clear)
VELDRA_SUBSYSTEM_STATE(toolbox_questions, TLV::QUESTIONS::noteState)
