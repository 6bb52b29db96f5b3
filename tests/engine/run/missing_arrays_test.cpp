#include <gtest/gtest.h>

#include "missing_array_model.h"

namespace {
using namespace missingarrays;

std::string firstError(const std::string& text) {
    size_t pos = 0;
    while ((pos = text.find(" Message ", pos)) != std::string::npos) {
        const size_t end = text.find("\n\n", pos);
        const std::string block = text.substr(pos, end == std::string::npos ? 400 : end - pos);
        if (block.find("Error") != std::string::npos) return block;
        pos += 9;
    }
    return "";
}

TEST(MissingArrays, Explore) {
    const fs::path root = fs::path("/dev/shm") / "i41b_probe";
    fs::remove_all(root);
    ASSERT_TRUE(writeModel(root / "base"));
    ASSERT_TRUE(writeModel(root / "base2"));
    const Outcome base = runModel(root / "base", RunOptions{true, "", ""});
    ASSERT_EQ(base.status, 0);
    runModel(root / "base2", RunOptions{});
    const auto baseResults = results(root / "base");
    std::cout << "BASE vs BASE2: " << firstDifference(baseResults, results(root / "base2")) << "\n";
    std::vector<std::string> names;
    const char* only = std::getenv("ONLY");
    for (const auto& n : base.found)
        if (n.rfind("&area", 0) != 0 && n != "*memcat*" && (only == nullptr || n == only)) names.push_back(n);
    auto isInput = [&](const std::string& n) {
        return std::find(base.inputArrays.begin(), base.inputArrays.end(), n) != base.inputArrays.end();
    };
    std::vector<Outcome> outcomes(names.size()), refs(names.size());
    const size_t parallel = 12;
    for (size_t start = 0; start < names.size(); start += parallel) {
        const size_t stop = std::min(names.size(), start + parallel);
        std::vector<pid_t> kids, refKids;
        for (size_t i = start; i < stop; ++i) {
            ASSERT_TRUE(writeModel(root / names[i]));
            kids.push_back(startRun(root / names[i], RunOptions{false, names[i], ""}));
            if (isInput(names[i])) {
                ASSERT_TRUE(writeModel(root / ("del_" + names[i])));
                refKids.push_back(startRun(root / ("del_" + names[i]), RunOptions{false, "", names[i]}));
            } else {
                refKids.push_back(0);
            }
        }
        for (size_t i = start; i < stop; ++i) {
            outcomes[i] = finishRun(kids[i - start], root / names[i]);
            if (refKids[i - start] > 0) refs[i] = finishRun(refKids[i - start], root / ("del_" + names[i]));
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const Outcome& o = outcomes[i];
        std::string err = firstError(o.console);
        std::replace(err.begin(), err.end(), '\n', '|');
        std::string cmp;
        if (o.finished && o.status == 0) {
            cmp = isInput(names[i]) ? "vsDEL[" + std::to_string(refs[i].status) + "]: " +
                                          firstDifference(results(root / names[i]), results(root / ("del_" + names[i])))
                                    : "vsBASE: " + firstDifference(results(root / names[i]), baseResults);
        }
        std::cout << "NAME " << names[i] << (isInput(names[i]) ? " input" : " built") << " fin=" << o.finished
                  << " code=" << o.exitCode << " sig=" << o.signal << " status=" << o.status << " " << cmp
                  << " :: " << err.substr(0, 200) << "\n";
    }
}
}  // namespace
