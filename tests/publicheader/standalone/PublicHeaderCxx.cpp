// The public headers compiled as C++, apart from the library's headers.
#include <kestrel/kestrel.h>

#include "publicheader/LayoutRows.h"

namespace {
const LayoutRow rows[] = {KESTREL_LAYOUT_ROWS};
}  // namespace

extern "C" size_t PublicLayoutCxx(const LayoutRow** out) {
    *out = rows;
    return sizeof rows / sizeof rows[0];
}
