#pragma once

#include "platform/tools/Dir.hpp"
#include "platform/tools/DirEntry.hpp"
#include "platform/tools/String.hpp"

#include <vector>

// An unset path: relative, naming nothing (its text is empty).
inline DirEntry UnsetPath() { return DirEntry(); }
// True when path has been set to a real (absolute) path.
inline bool IsSetPath(const DirEntry& path) { return path.IsAbs(); }

// The record of one Type 1 font file that the font runs and dialogs
// exchange. A new record has its three paths unset and no name.
struct Type1FontFile {
    // The font file (".pfa" or ".pfb"); after installation its link in
    // pssoftfonts.
    DirEntry fontFile = UnsetPath();
    // The font file's status when it was found (its inode tells two names
    // of one file apart from two files).
    FileStat fileInfo;
    // The font's AFM file; after installation its link in fontmetrics/afm.
    DirEntry metricFile = UnsetPath();
    // The XLFD name, or the name pattern of its psstd.fonts entry; empty
    // when no name is known.
    String fontName;
    // The directory whose fonts.dir lists the font.
    DirEntry fontDir = UnsetPath();
};

// An ordered list of records. Whoever builds a list owns its records and
// deletes them (DeleteFontRecords); a copy holds the same pointers and owns
// nothing.
using Type1FontFileList = std::vector<Type1FontFile*>;

// Deletes every record of the list and empties it.
inline void DeleteFontRecords(Type1FontFileList& list) {
    for (Type1FontFile* record : list) delete record;
    list.clear();
}
