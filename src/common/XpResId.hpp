#pragma once

#include "platform/toolkit/ResId.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>

class ResMgr;

// The address of one of the library's own resources. The first call
// creates the library's resource manager (set "kestrel569", language
// 1023); every call answers a record carrying the low 16 bits of the
// number and that manager.
KESTREL_EXPORT ResId XpResId(std::uint32_t id);

// The library's resource manager (created by the first call of either).
KESTREL_EXPORT ResMgr* XpGetResMgr();

// The text resource of that number, looked up as a dialog under
// construction would (local texts of its resource first). A missing
// number gives an empty text and one line on standard error.
KESTREL_EXPORT String XpResString(std::uint32_t id);
