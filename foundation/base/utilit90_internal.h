// Helpers that the files of utilit90.h share.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The first 64 characters of a text, packed as a message value of 16 words.
void packName64(std::string_view text, std::span<int32_t, 16> words);

// The time of day in seconds (GIBTIM's reading), for the clock readers and
// the timed phases.
double wallSeconds();
