// Builds the precompiled headers the tests reuse (tests/CMakeLists.txt); nothing of its own.
