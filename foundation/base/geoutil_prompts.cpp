// The prompts of the programs: DAFFIRM and GEOWORK through the installed
// implementation, the console's implementation of both, and the selection
// of names by pattern (GEOSELCT). They stand above the messages (a mode 3
// message also goes to the protocol) and below the files.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "caterror.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "routine.h"
#include "state_text.h"
#include "subsystem.h"
#include "utilit90.h"
#include "work_job.h"

namespace {

bool english() {
    return INSTALL.language == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Console prompts, pauses and progress

namespace {
PromptServices g_prompts;
}  // namespace

PromptServices& promptServices() {
    return g_prompts;
}

void resetPrompts() {
    g_prompts = PromptServices{};
}

namespace {
std::string promptsState() {
    return SUBSYSTEM::StateText()("affirm", g_prompts.affirm)("work", g_prompts.work).text();
}
}  // namespace

bool DAFFIRM(std::string_view text, int32_t mode) {
    return g_prompts.affirm != nullptr ? g_prompts.affirm(text, mode) : consoleAffirm(text, mode);
}

void GEOWORK(std::string_view caption, float percent) {
    if (g_prompts.work != nullptr) {
        g_prompts.work(caption, percent);
    } else {
        consoleWork(caption, percent);
    }
}

WorkJob::WorkJob(std::string caption) : caption_(std::move(caption)) {
    GEOWORK(caption_, 0.0f);
}

WorkJob::~WorkJob() {
    finish();
}

void WorkJob::step(float percent) const {
    if (!finished_) GEOWORK(caption_, percent);
}

void WorkJob::step(std::string caption, float percent) {
    caption_ = std::move(caption);
    step(percent);
}

void WorkJob::finish() {
    if (finished_) return;
    finished_ = true;
    GEOWORK(caption_, 100.0f);
}

void WorkJob::finish(std::string caption) {
    if (!finished_) caption_ = std::move(caption);
    finish();
}

bool consoleAffirm(std::string_view text, int32_t mode) {
    CONSOLE::writeLine("");
    const std::string t = FIXEDTEXT::trimRight(text);
    switch (mode) {
        case 1:
            GEOPAUSE(t);
            break;
        case 2:
            CONSOLE::writeFree(t);
            break;
        case 3:
            CONSOLE::writeFree(t);
            CATLIN(text);
            break;
        default:
            break;
    }
    return true;
}

namespace {
// The progress line. Nothing here allocates: the random walk and the table
// readers call it from their loops.
struct ProgressState {
    static constexpr size_t kCaption = 32;
    std::array<char, kCaption> lastCaption = blanks();  // the caption, cut or blank-padded to 32
    bool lineFinished = true;
    int32_t nextThreshold = 0;
    int32_t blocksShown = 0;
    uint64_t writings = 0;  // the console's writings after the line's own last

    static std::array<char, kCaption> blanks() {
        std::array<char, kCaption> b;
        b.fill(' ');
        return b;
    }
    std::string_view caption() const { return FIXEDTEXT::trimmedView(std::string_view(lastCaption.data(), kCaption)); }
};
ProgressState g_progress;

void writeBlocks(int32_t n) {
    constexpr std::string_view kBlock = "\xE2\x96\x88";  // full block
    std::array<char, 3 * 50> bytes;
    size_t length = 0;
    for (int32_t k = 0; k < n && length + kBlock.size() <= bytes.size(); ++k, length += kBlock.size())
        std::copy(kBlock.begin(), kBlock.end(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    CONSOLE::writeRaw(std::string_view(bytes.data(), length));
}

// The head of a progress line: a blank, then the caption and a colon in 28
// columns.
void writeCaption(std::string_view text) {
    std::array<char, 29> header;
    header.fill(' ');
    const size_t length = std::min(text.size(), header.size() - 1);
    std::copy_n(text.begin(), length, header.begin() + 1);
    if (length + 1 < header.size()) header[length + 1] = ':';
    CONSOLE::write(std::string_view(header.data(), header.size()));
}
}  // namespace

void resetGeowork() {
    g_progress = ProgressState{};
}

void consoleWork(std::string_view caption, float percent) {
    auto& p = g_progress;
    bool start = percent == 0.0f;
    // Compared without trailing blanks; a caption longer than the 32
    // characters kept is never equal to them.
    const bool sameCaption = FIXEDTEXT::trimmedView(caption) == p.caption();
    if (!sameCaption) {
        if (!p.lineFinished) {
            CONSOLE::writeLine(" ");
            p.lineFinished = true;
        }
        p.nextThreshold = 0;
        percent = 0.0f;
        start = true;
    }
    // 99 per cent and above complete the line; the clamp keeps a huge or
    // undefined percentage from overflowing the conversion.
    int32_t k = 100;
    if (!(percent >= 99.0f)) k = percent > -1.0e6f ? static_cast<int32_t>(percent) + 1 : -1000000;
    if (start) {
        p.lineFinished = false;
        writeCaption(FIXEDTEXT::trimmedView(caption));
        p.blocksShown = 0;
        p.nextThreshold = 0;
    }
    // Something else wrote to the console since the line's last blocks (a
    // message): the line goes on below it, its caption and blocks shown
    // again, never inside the message.
    if (!start && !p.lineFinished && CONSOLE::writings() != p.writings) {
        if (!CONSOLE::atLineStart()) CONSOLE::writeLine("");
        writeCaption(p.caption());
        writeBlocks(p.blocksShown);
    }
    if (!p.lineFinished) {
        if (k > p.nextThreshold) {
            const int32_t h = std::min(k / 2 + 1, 50);
            if (h < 50 && h > p.blocksShown) {
                writeBlocks(h - p.blocksShown);
                p.blocksShown = h;
            }
            p.nextThreshold = k + 5;
        }
        if (k == 100) {
            const int32_t missing = 49 - p.blocksShown;
            if (missing > 0) {
                writeBlocks(missing);
                CONSOLE::writeLine("");
            } else {
                CONSOLE::writeLine(" ");
            }
            p.blocksShown = std::max(p.blocksShown, 49);
            p.lineFinished = true;
        }
    }
    // A table reader calls this once per record; the caption is only
    // compared without its trailing blanks, so an equal one is kept.
    if (!sameCaption) {
        p.lastCaption = ProgressState::blanks();
        const std::string_view kept = caption.substr(0, ProgressState::kCaption);
        std::copy(kept.begin(), kept.end(), p.lastCaption.begin());
    }
    p.writings = CONSOLE::writings();
}

void GEOSELCT(std::span<const std::string> names, int32_t n, std::span<std::string> selected, int32_t& count,
              int32_t& status, YesNoQuestion ask) {
    if (ask == nullptr) ask = AFFIRMW;
    status = 0;
    count = 0;
    n = std::min<int32_t>({n, static_cast<int32_t>(names.size()), static_cast<int32_t>(selected.size())});
    if (n < 0) n = 0;
    for (int32_t k = 0; k < n; ++k) selected[k] = std::string(12, ' ');
    auto finish = [&]() {
        int32_t next = 0;
        for (int32_t k = 0; k < n; ++k) {
            if (!FIXEDTEXT::trimRight(selected[k]).empty()) {
                std::string name = selected[k];
                selected[k] = std::string(12, ' ');
                selected[next++] = name;
            }
        }
        count = next;
    };
    const std::string_view prompt = english()
                                        ? "Enter name [full name | n?me??? | name* | enter --> return]: "
                                        : "Eingabe Name [voller Name | N?me??? | Name* | enter --> return]: ";
    while (true) {
        std::string promptLine = " ";
        promptLine += prompt;
        CONSOLE::write(promptLine);
        std::string line;
        if (!CONSOLE::readLine(line)) CONSOLE::writeLine("");
        const std::string pattern = FIXEDTEXT::fit(line, 12);
        if (FIXEDTEXT::trimRight(pattern).empty()) {
            finish();
            return;
        }
        const size_t star = pattern.find('*');
        int32_t refusals = 0;
        for (int32_t k = 0; k < n; ++k) {
            std::string copy = FIXEDTEXT::fit(names[k], 12);
            for (size_t c = 0; c < 12; ++c) {
                if (pattern[c] == '?') copy[c] = '?';
            }
            if (star != std::string::npos) copy = FIXEDTEXT::fit(copy.substr(0, star) + "*", 12);
            if (FIXEDTEXT::trimRight(copy) != FIXEDTEXT::trimRight(pattern)) continue;
            if (FIXEDTEXT::fit(selected[k], 12) == FIXEDTEXT::fit(names[k], 12)) continue;
            const std::string name = FIXEDTEXT::fit(names[k], 12);
            const std::string question =
                english() ? "Do you want to select " + name : "Soll " + name + " selektiert werden";
            if (ask(question, true)) {
                selected[k] = name;
                refusals = 0;
            } else if (++refusals >= 10) {
                if (ask(english() ? "Continue" : "Suche fortsetzen", true)) {
                    refusals = 0;
                } else {
                    finish();
                    return;
                }
            }
        }
        if (CONSOLE::atEnd()) {
            finish();
            return;
        }
    }
}

VELDRA_SUBSYSTEM(progress, resetGeowork)
VELDRA_SUBSYSTEM_AT(prompts, resetPrompts, kUnits)
VELDRA_SUBSYSTEM_STATE(prompts, promptsState)
