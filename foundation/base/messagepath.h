// A path as a message shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The path in a message's field of width characters: the path without
// trailing blanks when it fits, else its end, the last width bytes begun at
// a whole character (a UTF-8 character is never cut inside, so the end may
// be a little shorter): the file's own name is what the reader needs, the
// start of the folder least. CatValues::a shows a path too long for its
// field so.
std::string shortenedPath(std::string_view path, size_t width = 64);
