// The installation that the tool box's pages set up, made as a reader makes
// it: the commands of the block that docs/tools/README.md gives as "the
// first commands of every page" (the example's run laid into ~/talveron),
// run literally by the runner of the pages' commands (doc_commands.h) in a
// sandbox whose home folder is its own, and the blocks of other pages
// found by a command they hold.
#pragma once

#include <filesystem>
#include <string>

#include "doc_commands.h"
#include "doc_pages.h"
#include "example_run.h"

namespace PAGEINSTALL {

namespace fs = std::filesystem;

// The programs and the example's run for a session (the build's programs,
// the source tree); empty exampleRun with the reason in error.
inline DOCCOMMANDS::Setup setup(const fs::path& sources, const fs::path& veldra, const fs::path& talveron,
                                const std::string& exampleProject, std::string& error) {
    DOCCOMMANDS::Setup s;
    s.sources = sources;
    s.build = veldra.parent_path().parent_path();
    s.veldra = veldra;
    s.talveron = talveron;
    s.exampleRun = EXAMPLERUN::exampleRun(veldra.string(), exampleProject, error);
    return s;
}

// The first ```sh block of the page that holds the command; empty when
// the page has none.
inline std::string pageBlock(const fs::path& sources, const std::string& page, const std::string& command,
                             int* status = nullptr) {
    const DOCPAGES::Page p = DOCPAGES::readPage(sources, sources / page);
    for (const auto& b : p.blocks) {
        if (b.kind != "sh" || b.text.find(command) == std::string::npos) continue;
        if (status != nullptr) *status = b.has("status") ? std::stoi(b.option("status")) : 0;
        return b.text;
    }
    return {};
}

// The pages' set-up: the block of docs/tools/README.md that makes the
// installation. False with the failure (or the block missing) in failure.
inline bool install(const fs::path& sources, DOCCOMMANDS::Session& session, std::string& failure) {
    const std::string block = pageBlock(sources, "docs/tools/README.md", "make example-install");
    if (block.empty()) {
        failure = "docs/tools/README.md shows no set-up block with make example-install";
        return false;
    }
    return session.run(block, 0, failure);
}

}  // namespace PAGEINSTALL
