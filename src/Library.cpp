// The shared library is assembled from the module archives (see
// src/CMakeLists.txt); this file only gives the target a source of its own.
