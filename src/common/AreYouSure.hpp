#pragma once

#include "platform/tools/Export.hpp"

class Window;

// Asks a yes/no question (text id, or the general confirmation 1040 for -1;
// titled with text 1036; No preselected). False only when the answer is No.
KESTREL_EXPORT bool AreYouSure(Window* parent, int textId);
