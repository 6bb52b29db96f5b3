// The file hooks through which the result writers hand their tables and
// shapes to shapelib: the default file access, with the first write, seek,
// flush or close that fails noted (its reason from the operating system),
// every write after it refused, and shapelib's own messages kept off the
// console. A writer starts a file set with begin(), asks failed() while it
// writes and after it has closed the files, and reports reason() with the
// file's name: one message, not one per record.
#pragma once

#include <shapefil.h>

#include <string>

namespace SHAPEHOOKS {

// The hooks, with the record of failures emptied.
SAHooks* begin();
// True once a file operation through the hooks failed.
bool failed();
// Why: the operating system's text of the first failure (or shapelib's
// message when it gave no error number).
std::string reason();

}  // namespace SHAPEHOOKS
