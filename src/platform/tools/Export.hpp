#pragma once

// Marks what the shared library exports. Everything else is built with hidden
// visibility and stays internal to the library.
#define KESTREL_EXPORT __attribute__((visibility("default")))
