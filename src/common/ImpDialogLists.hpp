#pragma once

#include "platform/tools/DirEntry.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <vector>

// What the directory and file lists of the choosers show, worked out from
// the file system alone (no controls involved).

// Indentation of one level of the directory list.
constexpr const char* CHOOSER_INDENT = "  ";

struct DirListContents {
    // One entry per level of the directory, from the root ("/") down to the
    // directory itself, each indented one step more than the one before,
    // then the directory's subdirectories indented one step more again.
    std::vector<String> entries;
    // How many of the entries are path levels (the directory's own entry is
    // the last of them).
    std::size_t pathLevels = 0;
};

// The directory list of the absolute directory dir. Subdirectories are
// sorted by byte order; names that are empty or begin with "." and entries
// that do not exist (dangling links) are left out. A link to a directory
// counts as a directory.
DirListContents MakeDirListContents(const DirEntry& dir);

// The directory that the entry at position pos of a list made by
// MakeDirListContents for dir stands for: for a path level the ancestor
// (pathLevels - pos - 1) levels above dir, else dir plus the entry's name
// (leading blanks removed, cut at its first "/").
DirEntry DirOfListEntry(const DirEntry& dir, std::size_t pathLevels, std::size_t pos,
                        const String& entry);

// The plain files of dir whose names match mask (alternatives split at
// separator, '\0' for none), sorted by byte order. Names beginning with "."
// are listed only when the mask does. The file system is taken to be case
// sensitive, so names are compared as they are.
std::vector<String> MakeFileListContents(const DirEntry& dir, const String& mask, char separator);
