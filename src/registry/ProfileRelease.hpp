#pragma once

#include "platform/tools/Export.hpp"

// Releases the shared printer-defaults profile (XpDefaults::release),
// writing every edit made since it was last written. A write that fails is
// shown as an error box not tied to a window (text 1075: the file and why),
// so that nobody takes lost edits for saved ones; false then.
KESTREL_EXPORT bool ReleaseProfileShowingFailure();
