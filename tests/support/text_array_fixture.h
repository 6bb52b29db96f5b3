// Fixture of the tests on text arrays: an open store and helpers that
// define a text array from lines and read its lines back.
#pragma once

#include "store_fixture.h"

class TextArrayFixture : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }

    // Defines a text array of 72-character lines holding the given lines.
    int32_t textArray(std::string_view name, const std::vector<std::string>& lines) {
        const int32_t index = define(name, MEMORYMOD::kCharacter, 72, static_cast<int32_t>(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k) {
            int32_t status = 0;
            const int32_t p = static_cast<int32_t>(k + 1);
            MEMWC1(index, lines[k], p, p, status);
        }
        return index;
    }

    // The lines of a character array without trailing blanks (none when
    // the name is not defined).
    std::vector<std::string> lines(std::string_view name) {
        std::vector<std::string> result;
        const int32_t index = MEMNR(name);
        if (index == 0) return result;
        for (int32_t p = 1; p <= MEMORYMOD::entry(index).d1; ++p) {
            std::string line(72, ' ');
            int32_t status = 0;
            MEMRC1(index, line, p, p, status);
            result.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        return result;
    }
};
