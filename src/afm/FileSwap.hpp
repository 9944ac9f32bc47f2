#pragma once

#include "platform/tools/DirEntry.hpp"

namespace kestrel {

using MoveFunction = int (*)(const DirEntry& from, const DirEntry& to);

// Puts temp in the place of target: target is moved aside to its "tp2"
// sibling, temp moved to target's name, and the "tp2" file deleted. When
// the second move fails, temp is deleted and the "tp2" file moved back.
// Answers 0, or 4 when the content could not be replaced. The move
// function can be replaced to test the failure path.
// True when target itself bears one of the names the swap uses beside it
// (the extension "tmp" or "tp2"): writing the temporary file would truncate
// it, or the swap would delete it. Such a file cannot be rewritten in place.
bool isSwapName(const DirEntry& target);

int replaceWithTemp(const DirEntry& target, const DirEntry& temp,
                    MoveFunction move = nullptr);

}  // namespace kestrel
