// The file access that shapelib works through when it writes the result
// shapefiles: shapelib's I/O hooks over a buffered file of our own.
//
// shapelib positions its file before every shape it appends, on a stream
// that can also read; the C library then reads the block at that position
// back before it writes, and a shapefile of a million shapes is read once
// while it is written. Here a position at the end of what was written
// costs nothing: the bytes collect in a buffer of a megabyte and go to the
// file in large sequential writes, and only a real read (shapelib reads the
// headers it has just written when it opens the files) or a move elsewhere
// writes the buffer out first.
#pragma once

#include <shapefil.h>

#include <string>

namespace SHAPEIO {

// The hooks; their error hook keeps the first message for takeError.
SAHooks hooks();

// The first message that shapelib gave through the hooks since the last
// call, or the failure of a write (also one that shapelib does not look
// at, such as the last one when a file is closed), and forgets it (empty
// when none).
std::string takeError();

}  // namespace SHAPEIO
