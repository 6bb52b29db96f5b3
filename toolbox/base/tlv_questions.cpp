#include "tlv_questions.h"

#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "tlv_text.h"

namespace TLV {
namespace QUESTIONS {
namespace {

Note g_note;

std::string noteState() {
    return SUBSYSTEM::StateText()("count", g_note.count)("last", g_note.last).text();
}

}  // namespace

void unanswered(std::string_view question) {
    const std::string text = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(question));
    if (text.empty()) return;
    ++g_note.count;
    g_note.last = text;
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
    if (CONSOLE::atEnd()) unanswered(asked);
    return answer;
}

}  // namespace QUESTIONS
}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_questions, TLV::QUESTIONS::clear)
VELDRA_SUBSYSTEM_STATE(toolbox_questions, TLV::QUESTIONS::noteState)
