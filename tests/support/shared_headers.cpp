// The target that precompiles the headers the test programs share (see
// tests/CMakeLists.txt); it holds no code of its own.
