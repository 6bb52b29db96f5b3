// Single and double numbers below the smallest normal one flushed to zero,
// as results and as operands, for as long as the guard lives: the engine's
// main sets this mode for the whole run, a test sets it around the code it
// checks.
//
//     const flushed::Denormals flushed;  // the engine's arithmetic until the scope ends
#pragma once

#include <pmmintrin.h>
#include <xmmintrin.h>

namespace flushed {

struct Denormals {
    unsigned int saved = _mm_getcsr();
    Denormals() {
        _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
        _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    }
    ~Denormals() { _mm_setcsr(saved); }
    Denormals(const Denormals&) = delete;
    Denormals& operator=(const Denormals&) = delete;
};

}  // namespace flushed
