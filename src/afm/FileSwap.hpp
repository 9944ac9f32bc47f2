#pragma once

#include "platform/tools/DirEntry.hpp"

namespace kestrel {

using MoveFunction = int (*)(const DirEntry& from, const DirEntry& to);
// A rename that fails where its target exists: 0, or -1 with errno set.
using NoReplaceRename = int (*)(const char* from, const char* to);

// True when target itself bears one of the names the swap uses beside it
// (the extension "tmp" or "tp2"): writing the temporary file would truncate
// it, or the swap would delete it. Such a file cannot be rewritten in place.
bool isSwapName(const DirEntry& target);

// Renames from to to unless something is at to (then EEXIST): renameat2
// with RENAME_NOREPLACE, or, on a file system that lacks it, a hard link
// and the old name unlinked, which never replaces either. Answers 0 or an
// errno value. The rename can be replaced to test the fallback.
int moveNoReplace(const DirEntry& from, const DirEntry& to, NoReplaceRename rename = nullptr);

// Puts temp in the place of target: target is moved aside to its "tp2"
// sibling, temp moved to target's name, and the "tp2" file deleted. When
// the second move fails, temp is deleted and the "tp2" file moved back.
// A "tp2" file that existed before is never replaced or deleted: target is
// then replaced by temp directly. Answers 0, or 4 when the content could
// not be replaced. The move of temp can be replaced to test the failure
// path.
int replaceWithTemp(const DirEntry& target, const DirEntry& temp,
                    MoveFunction move = nullptr);

}  // namespace kestrel
