// Write faults and kills at chosen steps of writing files. The calls of the
// C library that write to a file (write, pwrite, writev, fwrite, fputs,
// fflush, fclose), put it on disk (fsync, fdatasync), rename it or remove it
// are taken over in front of the C library: by a test program that links
// write_faults.cpp, or by any program that write_fault_shim (the same
// source as a library) is preloaded into. A call on a path that holds the
// armed text (or one of its texts, "|" between them) is a step, counted
// from 1 in the order the program makes them; at the armed step the call
// fails (a write or rename with the armed error, ENOSPC unless told; a sync
// or a removal with EIO), or the armed signal is raised before
// it is done (SIGKILL: a kill at exactly that step). A program makes the
// same steps from run to run, so a step number always meets the same point.
//
// A preloaded library takes its settings from the environment:
// WRITE_FAULT_PATH (the text), WRITE_FAULT_AT, WRITE_FAULT_ERRNO,
// WRITE_FAULT_SIGNAL, and WRITE_FAULT_LOG, a file to which every step is
// appended as a line "number<TAB>kind<TAB>path" (kind: write, flush, close,
// sync, rename, unlink).
#pragma once

#include <string>

namespace WRITEFAULTS {

// Counts the steps on paths holding pathText from now on; step at fails with
// error (or raises signal when it is not 0); each step is listed on the
// descriptor logDescriptor unless it is -1.
void arm(const std::string& pathText, long at, int error, int signal = 0, int logDescriptor = -1);
// No more steps are counted or failed.
void disarm();
// The steps counted since arm.
long steps();

}  // namespace WRITEFAULTS
