// The owner of the headless test programs' precompiled headers
// (tests/CMakeLists.txt): nothing of its own.
