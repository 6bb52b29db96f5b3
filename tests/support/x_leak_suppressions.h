// The leak checker's suppressions of a test program that opens real windows:
// the X and font libraries keep allocations of their own to the end. Include
// this header in exactly one source file of such a test program.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\nleak:libxcb\nleak:libfontconfig.so\nleak:libfltk.so\nleak:libXft\nleak:libXrender\n"
           "leak:libfreetype\nleak:libexpat\n";
}
